#pragma once
// The logging categories of the framework folders.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKvCore)
Q_DECLARE_LOGGING_CATEGORY(lcKvText)
Q_DECLARE_LOGGING_CATEGORY(lcKvPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcKvUi)
