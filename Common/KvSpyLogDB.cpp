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

QStringList KvSplitKeyText(const QString& AText, QChar ADelimiter, bool AKeepEmpty)
{
    QStringList result;
    const qsizetype n = AText.size();
    qsizetype i = 0;
    while (i < n) {
        // Blanks before a piece are skipped.
        while (i < n && AText.at(i) == QLatin1Char(' '))
            ++i;
        QString piece;
        bool quoted = false;
        int plainBlanks = 0; // blanks at the piece's end outside quotes: dropped
        while (i < n) {
            const QChar c = AText.at(i);
            if (c == ADelimiter || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                break;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quoted = true;
                plainBlanks = 0;
                ++i;
                while (i < n) {
                    if (AText.at(i) == c) {
                        if (i + 1 < n && AText.at(i + 1) == c) {
                            piece += c;
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    piece += AText.at(i++);
                }
                ++i; // past the closing quote
                continue;
            }
            plainBlanks = c == QLatin1Char(' ') ? plainBlanks + 1 : 0;
            piece += c;
            ++i;
        }
        piece.chop(plainBlanks);
        if (!piece.isEmpty() || quoted || AKeepEmpty)
            result << piece;
        // A delimiter at the very end leaves one more (empty) piece when empty pieces are kept.
        if (AKeepEmpty && i == n - 1 && AText.at(i) == ADelimiter)
            result << QString();
        ++i; // past the delimiter or line break
    }
    return result;
}

QString KvJoinKeyText(const QStringList& APieces, QChar ADelimiter)
{
    QStringList out;
    for (const QString& piece : APieces) {
        const bool quote = piece.isEmpty() || piece.startsWith(QLatin1Char(' ')) || piece.endsWith(QLatin1Char(' ')) ||
                           piece.contains(ADelimiter) ||
                           piece.contains(QLatin1Char('\'')) || piece.contains(QLatin1Char('"')) ||
                           piece.contains(QLatin1Char('\r')) || piece.contains(QLatin1Char('\n'));
        if (!quote) {
            out << piece;
            continue;
        }
        QString q = piece;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        out << QLatin1Char('"') + q + QLatin1Char('"');
    }
    return out.join(ADelimiter);
}
