#pragma once
// The dialogs through which the environment's actions ask the user, in the running program.
#include "Common/KvEnvironment.h"

class TKvEnvironmentDialogs : public IKvEnvironmentUi {
public:
    bool YesNo(const QString& text) override;
    bool InputString(const QString& caption, const QString& prompt, QString& value) override;
    bool InputFileName(QString& value) override;
    bool InputDirectory(const QString& caption, QString& value) override;
    bool InputDate(QString& value) override;
    bool InputRange(QString& begin, QString& end, QString& rangeText) override;
    TListResult ChooseFromList(const QString& caption, QStringList& list, int& index, bool allowEdit) override;
};

// The one instance the environment uses when nothing else is installed.
IKvEnvironmentUi* KvEnvironmentDialogs();
