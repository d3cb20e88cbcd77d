#include "Common/KvSpyLogDBParams.h"

#include "Common/KvSpyLog.h"
#include "framework/db/Field.h"
#include "framework/db/sql/CustomSQLDataSet.h"

#include <QStringList>

namespace {

// Constant: the stores build their statement texts during static initialisation.
constexpr QLatin1String kLineEnd(",\r\n");

// The columns of a history row after CODE; a null entry is the store's user column.
const char* const kHistoryColumns[] = {"ACTIONNAME",      "BYDATE",       "BYTIME",  nullptr, "CODEWINDOW",
                                       "FORMCAPTION",     "FORMINITCAPTION", "COMPUTERNAME", "RUNNAME",
                                       "REMARK",          "LOGFILENAME",  "PICFILENAME", "DATA"};

QStringList HistoryLines(const QString& ALead, const QString& AUser)
{
    QStringList lines;
    for (const char* column : kHistoryColumns)
        lines << ALead + (column ? QString::fromLatin1(column) : AUser);
    return lines;
}

QString Cut50(const QString& AText) { return AText.left(50); }

TParam& Param(TCustomSQLDataSet* AQuery, const char* AName) { return AQuery->ParamByName(QString::fromLatin1(AName)); }

} // namespace

QString KvSpyLogHistorySelect(const QString& APrefix, const QString& AUserColumn)
{
    const QString lead = QStringLiteral("  ") + APrefix;
    return QStringLiteral("SELECT\r\n") + lead + QStringLiteral("CODE") + kLineEnd
           + HistoryLines(lead, AUserColumn).join(kLineEnd);
}

QString KvSpyLogHistoryInsert(const QString& ATable, const QString& AUserColumn, const QString& AUserParam)
{
    return QStringLiteral("INSERT INTO %1 (\r\n").arg(ATable) + HistoryLines(QStringLiteral("  "), AUserColumn).join(kLineEnd)
           + QStringLiteral(")\r\nVALUES (\r\n") + HistoryLines(QStringLiteral("  :"), AUserParam).join(kLineEnd)
           + QLatin1Char(')');
}

void KvSpyLogBindEvent(TCustomSQLDataSet* AQuery, const QString& AUserParam, const QString& ALogFileName,
                       const QString& APicturePath, const TKvLogEvent& AEvent)
{
    Param(AQuery, "ACTIONNAME").SetAsString(Cut50(AEvent.ActionName));
    Param(AQuery, "BYDATE").SetAsDate(AEvent.ByDate);
    Param(AQuery, "BYTIME").SetAsTime(AEvent.ByTime);
    AQuery->ParamByName(AUserParam).SetAsString(AEvent.User);
    Param(AQuery, "CODEWINDOW").SetAsInteger(AEvent.CodeWindow);
    Param(AQuery, "FORMCAPTION").SetAsString(AEvent.FormCaption);
    Param(AQuery, "FORMINITCAPTION").SetAsString(AEvent.FormInitCaption);
    Param(AQuery, "COMPUTERNAME").SetAsString(AEvent.ComputerName);
    Param(AQuery, "RUNNAME").SetAsString(AEvent.RunName);
    Param(AQuery, "REMARK").SetAsString(Cut50(AEvent.Remark));
    Param(AQuery, "LOGFILENAME").SetAsString(ALogFileName);
    Param(AQuery, "PICFILENAME").SetAsString(APicturePath + AEvent.PicFileName);
    Param(AQuery, "DATA").SetAsMemo(AEvent.Data);
}

void KvSpyLogBindEventRow(TCustomSQLDataSet* AQuery, const QString& AUserParam, TDataSet* ARow)
{
    const auto text = [ARow](const char* AName) { return ARow->FieldByName(QString::fromLatin1(AName))->AsString(); };
    TParam& byDate = Param(AQuery, "BYDATE");
    TParam& byTime = Param(AQuery, "BYTIME");
    TDateTime date = 0;
    if (TryStrToDate(text("BYDATE"), date))
        byDate.SetAsDate(date);
    else
        byDate.Clear();
    try {
        byTime.SetAsTime(StrToTime(text("BYTIME")));
    } catch (const std::exception&) {
        byTime.Clear();
    }
    Param(AQuery, "ACTIONNAME").SetAsString(Cut50(text("ACTIONNAME")));
    AQuery->ParamByName(AUserParam).SetAsString(text("USER"));
    Param(AQuery, "CODEWINDOW").SetAsInteger(ARow->FieldByName(QStringLiteral("CODEWINDOW"))->AsInteger());
    Param(AQuery, "FORMCAPTION").SetAsString(text("FORMCAPTION"));
    Param(AQuery, "FORMINITCAPTION").SetAsString(text("FORMINITCAPTION"));
    Param(AQuery, "COMPUTERNAME").SetAsString(text("COMPUTERNAME"));
    Param(AQuery, "RUNNAME").SetAsString(text("RUNNAME"));
    Param(AQuery, "REMARK").SetAsString(Cut50(text("REMARK")));
    Param(AQuery, "LOGFILENAME").SetAsString(text("LOGFILENAME"));
    Param(AQuery, "PICFILENAME").SetAsString(text("PICFILENAME"));
    Param(AQuery, "DATA").SetAsMemo(text("DATA"));
}

void KvSpyLogBindFieldValues(TCustomSQLDataSet* AQuery, int ACodeHistory, const QString& AFieldNameFull,
                             const QString& AOldValue, const QString& ANewValue, const QString& AFieldName,
                             const QString& AFieldCaption)
{
    Param(AQuery, "CODE_HISTORY").SetAsInteger(ACodeHistory);
    Param(AQuery, "FIELDNAME_FULL").SetAsString(AFieldNameFull);
    Param(AQuery, "OLDVALUE").SetAsString(AOldValue);
    Param(AQuery, "NEWVALUE").SetAsString(ANewValue);
    Param(AQuery, "FIELDNAME").SetAsString(AFieldName);
    Param(AQuery, "FIELDCAPTION").SetAsString(AFieldCaption);
}

void KvSpyLogBindPeriod(TCustomSQLDataSet* AQuery, TDateTime ADateBegin, TDateTime ADateEnd)
{
    Param(AQuery, "ADateBegin").SetAsDate(ADateBegin);
    Param(AQuery, "ADateEnd").SetAsDate(ADateEnd);
}
