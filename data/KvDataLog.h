#pragma once
// The logging category of the data layer: failures that nobody can be shown (in destructors, in
// clean-up after another error) are written here.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKvData)
