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
    const auto isQuote = [](QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); };
    qsizetype i = 0;
    // The text from i up to the delimiter or a line break; i is left on that character.
    const auto toDelimiter = [&] {
        const qsizetype from = i;
        while (i < n && AText.at(i) != ADelimiter && AText.at(i) != QLatin1Char('\r') && AText.at(i) != QLatin1Char('\n'))
            ++i;
        return AText.mid(from, i - from);
    };
    while (i < n) {
        // A piece in quotes opens with its quote (blanks before it aside); any other piece is
        // taken as it stands, its blanks and quotes included.
        qsizetype start = i;
        while (start < n && AText.at(start) == QLatin1Char(' '))
            ++start;
        QString piece;
        bool quoted = false;
        if (start < n && isQuote(AText.at(start))) {
            quoted = true;
            const QChar q = AText.at(start);
            i = start + 1;
            while (i < n) {
                if (AText.at(i) == q) {
                    if (i + 1 < n && AText.at(i + 1) == q) {
                        piece += q;
                        i += 2;
                        continue;
                    }
                    break;
                }
                piece += AText.at(i++);
            }
            ++i; // past the closing quote
            // What follows the closing quote up to the delimiter: blanks are dropped, anything
            // else belongs to the piece.
            piece += toDelimiter().trimmed();
        } else {
            piece = toDelimiter();
        }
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
        // Only what would split wrongly goes in double quotes: a piece holding the delimiter or
        // a line break, and one whose first character (blanks aside) is a quote.
        const QString lead = piece.trimmed();
        const bool quote = piece.contains(ADelimiter) || piece.contains(QLatin1Char('\r')) ||
                           piece.contains(QLatin1Char('\n')) ||
                           (!lead.isEmpty() && (lead.at(0) == QLatin1Char('\'') || lead.at(0) == QLatin1Char('"')));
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
