#include "Common/KvEnvironmentUi.h"
#include "foundation/KvUtils.h"

#include "Common/CommonProcedures.h"

#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/KvDateDlg.h"
#include "foundation/controls/KvRangeDlg.h"
#include "foundation/controls/KvRangeDlgEdit.h"
#include "foundation/search/KvStringsDialog.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/text/FormatSettings.h"

#include <QFileInfo>

IKvEnvironmentUi* KvEnvironmentDialogs()
{
    static TKvEnvironmentDialogs dialogs;
    return &dialogs;
}

bool TKvEnvironmentDialogs::YesNo(const QString& text)
{
    return KvAskOkCancel(text);
}

// The values of the environment are kept in its settings file: a text its code page cannot hold is
// refused while the user is still at the input, and asked for again.
bool TKvEnvironmentDialogs::InputString(const QString& caption, const QString& prompt, QString& value)
{
    QString typed = value;
    do {
        if (!Dialogs().InputQuery(caption, prompt, typed))
            return false;
    } while (!KvAcceptCp1251Field(prompt.isEmpty() ? caption : prompt, typed));
    value = typed;
    return true;
}

bool TKvEnvironmentDialogs::InputFileName(QString& value)
{
    // A value written with the configuration's macros opens where it resolves.
    const QFileInfo info(KvShownPath(value));
    QString folder = value.isEmpty() ? QString() : info.path();
    QString name = info.fileName();
    for (;;) {
        const QString file = Dialogs().SaveFileName(QStringLiteral("Все файлы|*.*"), folder, QString(), name);
        if (file.isEmpty())
            return false;
        if (KvAcceptCp1251Field(QStringLiteral("Имя файла"), file)) {
            value = file;
            return true;
        }
        folder = QFileInfo(file).path();
        name = QFileInfo(file).fileName();
    }
}

bool TKvEnvironmentDialogs::InputDirectory(const QString& caption, QString& value)
{
    QString start = KvShownPath(value);
    for (;;) {
        const QString folder = Dialogs().SelectFolder(caption, start);
        if (folder.isEmpty())
            return false;
        if (KvAcceptCp1251Field(caption, folder)) {
            value = folder;
            return true;
        }
        start = folder;
    }
}

bool TKvEnvironmentDialogs::InputDate(QString& value)
{
    TKvDateDialog dialog;
    TDateTime date = 0;
    if (!TryStrToDateTime(value, date))
        date = Now();
    dialog.SetDate(date);
    dialog.SetUseTime(true);
    if (!dialog.Execute())
        return false;
    value = DateTimeToStr(dialog.Date());
    return true;
}

bool TKvEnvironmentDialogs::InputRange(QString& begin, QString& end, QString& rangeText)
{
    TKvRangeDialog dialog;
    dialog.SetRangeType(TRangeTypeSet::Any);
    dialog.SetDateBegin(begin);
    dialog.SetDateEnd(end);
    if (!KvEditRange(dialog))
        return false;
    begin = dialog.DateBegin();
    end = dialog.DateEnd();
    rangeText = dialog.RangeStr();
    return true;
}

IKvEnvironmentUi::TListResult TKvEnvironmentDialogs::ChooseFromList(const QString& caption, QStringList& list,
                                                                   int& index, bool allowEdit)
{
    // The values are taken whole: a value may hold "=".
    TKvStringsDialog dialog;
    dialog.SetWholeLines(true);
    dialog.SetOptions(allowEdit ? TKvModifyOptions(moChoose | moAdd | moEdit | moDelete) : TKvModifyOptions(moChoose));
    int chosen = index;
    if (!dialog.ChooseString(chosen, list, caption) || chosen < 0 || chosen >= list.size())
        return lrClosed;
    index = chosen;
    return lrChosen;
}
