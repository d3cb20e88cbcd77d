#pragma once
// What the environment's actions ask of the user (IKvEnvironmentUi), and the dialogs that ask it
// in the running program. The environment (Common/KvEnvironment.h) takes the dialogs when nothing
// else is installed; this unit knows nothing of the environment.
#include <QString>
#include <QStringList>

// What the actions ask of the user. The program uses the dialogs below; tests install a fake.
class IKvEnvironmentUi {
public:
    enum TListResult { lrChosen, lrClosed };
    virtual ~IKvEnvironmentUi() = default;
    // OK/Cancel question; true for OK.
    virtual bool YesNo(const QString& text) = 0;
    // Input box titled "Ввод строки"; false on cancel.
    virtual bool InputString(const QString& caption, const QString& prompt, QString& value) = 0;
    // File-save dialog starting with value as file name; value becomes the full name.
    virtual bool InputFileName(QString& value) = 0;
    // Folder dialog "Выбор каталога" starting at value.
    virtual bool InputDirectory(const QString& caption, QString& value) = 0;
    // Date dialog starting at value read as a date and time; value becomes the text of the date.
    virtual bool InputDate(QString& value) = 0;
    // Period dialog of the range type Any; begin and end as date texts, rangeText the period text.
    virtual bool InputRange(QString& begin, QString& end, QString& rangeText) = 0;
    // Strings dialog titled caption over list with index preselected; with allowEdit the user may
    // add, edit and delete lines. lrChosen with index set when a line was chosen.
    virtual TListResult ChooseFromList(const QString& caption, QStringList& list, int& index, bool allowEdit) = 0;
};

// The dialogs of the running program, over the dialog service.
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
