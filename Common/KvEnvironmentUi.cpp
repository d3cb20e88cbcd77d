#include "Common/KvEnvironmentUi.h"
#include "foundation/KvUtils.h"

#include "Common/CommonProcedures.h"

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

bool TKvEnvironmentDialogs::InputString(const QString& caption, const QString& prompt, QString& value)
{
    return Dialogs().InputQuery(caption, prompt, value);
}

bool TKvEnvironmentDialogs::InputFileName(QString& value)
{
    // A value written with the configuration's macros opens where it resolves.
    const QFileInfo info(KvShownPath(value));
    const QString file = Dialogs().SaveFileName(QStringLiteral("Все файлы|*.*"), value.isEmpty() ? QString() : info.path(),
                                                QString(), info.fileName());
    if (file.isEmpty())
        return false;
    value = file;
    return true;
}

bool TKvEnvironmentDialogs::InputDirectory(const QString& caption, QString& value)
{
    const QString folder = Dialogs().SelectFolder(caption, KvShownPath(value));
    if (folder.isEmpty())
        return false;
    value = folder;
    return true;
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
