#include "Common/KvSpyLogDB.h"

#include "framework/db/DataSet.h"
#include "framework/db/Field.h"

TDataSet* TKvSpyLogDB::GetEditingResult(TDateTime ADateBegin, TDateTime ADateEnd)
{
    return OpenPeriodQuery(QStringLiteral("qryEditingResultAll"), QStringLiteral("qryEditingResultByDate"), ADateBegin,
                           ADateEnd);
}

int TKvSpyLogDB::GetEditingCount(TDateTime ADateBegin, TDateTime ADateEnd)
{
    return PeriodCount(QStringLiteral("qryEditingCountAll"), QStringLiteral("qryEditingCountByDate"), ADateBegin,
                       ADateEnd);
}

TDataSet* TKvSpyLogDB::GetDeleteOrProcedureResult(TDateTime ADateBegin, TDateTime ADateEnd)
{
    return OpenPeriodQuery(QStringLiteral("qryDelOrProcResultAll"), QStringLiteral("qryDelOrProcResultByDate"),
                           ADateBegin, ADateEnd);
}

int TKvSpyLogDB::GetDeleteOrProcedureCount(TDateTime ADateBegin, TDateTime ADateEnd)
{
    return PeriodCount(QStringLiteral("qryDelOrProcCountAll"), QStringLiteral("qryDelOrProcCountByDate"), ADateBegin,
                       ADateEnd);
}

int TKvSpyLogDB::PeriodCount(const QString& AAll, const QString& AByDate, TDateTime ADateBegin, TDateTime ADateEnd)
{
    TDataSet* q = OpenPeriodQuery(AAll, AByDate, ADateBegin, ADateEnd);
    const int count = q->FieldByName(QStringLiteral("REC_COUNT"))->AsInteger();
    q->Close();
    return count;
}

QStringList KvSplitKeyText(const QString& AText, QChar ADelimiter)
{
    QStringList result;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    while (i < n) {
        // Blanks before a piece are skipped.
        while (i < n && AText.at(i) == QLatin1Char(' '))
            ++i;
        QString piece;
        while (i < n) {
            const QChar c = AText.at(i);
            if (c == ADelimiter || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                break;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                const qsizetype close = AText.indexOf(c, i + 1);
                if (close < 0) {
                    piece += AText.mid(i + 1);
                    i = n;
                    break;
                }
                piece += AText.mid(i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
            piece += c;
            ++i;
        }
        if (!piece.isEmpty())
            result << piece;
        ++i; // past the delimiter or line break
    }
    return result;
}
