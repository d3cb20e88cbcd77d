#include "data/KvQueryBuilder.h"

#include "framework/core/Exception.h"

namespace {
const QString kCRLF = QStringLiteral("\r\n");
const QString kIndent = QStringLiteral("  ");
} // namespace

TKvQueryBuilder::TKvQueryBuilder(QObject* AOwner, TKvSQLStandard AStandard)
    : TComponent(AOwner), FSQLStandard(AStandard)
{
}

QString TKvQueryBuilder::MakeIdent(int AWhitespaceCount, bool ALineBreak)
{
    return (ALineBreak ? kCRLF : QString()) + QString(qMax(0, AWhitespaceCount), QLatin1Char(' '));
}

QString TKvQueryBuilder::MakeIdentifier(const QString& AName) const
{
    return FSQLDict_Field_LeftBracket + AName + FSQLDict_Field_RightBracket;
}

void TKvQueryBuilder::AddSelectField(const QString& AFieldExpr, const QString& AFieldAlias)
{
    QString item = AFieldExpr;
    if (!AFieldAlias.isEmpty() && AFieldAlias != AFieldExpr)
        item += QStringLiteral(" AS ") + MakeIdentifier(AFieldAlias);
    FSelectSection += (FSelectSection.isEmpty() ? kIndent : QLatin1Char(',') + kCRLF + kIndent) + item;
}

void TKvQueryBuilder::AddWhereCondition(const QString& ACondition)
{
    FWhereSection += (FWhereSection.isEmpty() ? kIndent : QStringLiteral(" AND ") + kCRLF + kIndent) + ACondition;
}

void TKvQueryBuilder::AddOrderBy(const QString& AOrderByItem)
{
    if (!FOrderBySection.isEmpty())
        FOrderBySection += QStringLiteral(", ");
    FOrderBySection += AOrderByItem;
}

void TKvQueryBuilder::AddInsertColumn(const QString& AColumnName)
{
    FInsertSection += (FInsertSection.isEmpty() ? kIndent : QLatin1Char(',') + kIndent) + MakeIdentifier(AColumnName);
}

void TKvQueryBuilder::AddValuesItem(const QString& AValue)
{
    FValuesSection += (FValuesSection.isEmpty() ? kIndent : QLatin1Char(',') + kCRLF + kIndent) + AValue;
}

void TKvQueryBuilder::AddInsertColumnAndValue(const QString& AColumnName, const QString& AValue)
{
    AddInsertColumn(AColumnName);
    AddValuesItem(AValue);
}

void TKvQueryBuilder::AddSetItem(const QString& AFieldName, const QString& AValue)
{
    FSetSection += (FSetSection.isEmpty() ? kIndent : QLatin1Char(',') + kCRLF + kIndent) + MakeIdentifier(AFieldName)
                   + QStringLiteral(" = ") + AValue;
}

void TKvQueryBuilder::InnerJoin(const QString& ATableExpr, const QString& ATableAlias, const QString& AJoinCondition)
{
    Join(ATableExpr, ATableAlias, AJoinCondition, jtInner);
}

QString TKvQueryBuilder::JoinWord(TKvJoinType AJoinType)
{
    switch (AJoinType) {
    case jtCross: return QStringLiteral("CROSS JOIN");
    case jtInner: return QStringLiteral("JOIN");
    case jtLeftOuter: return QStringLiteral("LEFT JOIN");
    case jtRightOuter: return QStringLiteral("RIGHT JOIN");
    case jtFullOuter: return QStringLiteral("FULL JOIN");
    }
    return QStringLiteral("JOIN");
}

QString TKvQueryBuilder::MainFromPart() const
{
    if (FMainTable.isEmpty())
        throw EKvException(KvQueryBuilderMsg::NoMainTable);
    QString part = FMainTable;
    if (!FMainTableAlias.isEmpty() && FMainTableAlias != FMainTable)
        part += QLatin1Char(' ') + FMainTableAlias;
    return part;
}

void TKvQueryBuilder::Join(const QString& ATableExpr, const QString& ATableAlias, const QString& AJoinCondition,
                           TKvJoinType AJoinType)
{
    if (FFromSection.isEmpty())
        FFromSection = MainFromPart();
    QString table = ATableExpr;
    if (!ATableAlias.isEmpty() && ATableAlias != ATableExpr)
        table += QLatin1Char(' ') + ATableAlias;
    if (FSQLStandard == stSQL92) {
        const QString word = JoinWord(AJoinType);
        QString part = kCRLF + kIndent + word + QLatin1Char(' ') + table;
        if (AJoinType != jtCross) {
            if (AJoinCondition.isEmpty())
                throw EKvException(KvQueryBuilderMsg::JoinNeedsCondition.arg(word));
            part += QStringLiteral(" ON ") + AJoinCondition;
        }
        FFromSection += part;
    } else {
        FFromSection += QLatin1Char(',') + kCRLF + kIndent + table;
        if (!AJoinCondition.isEmpty()) {
            if (FWhereSection.isEmpty())
                FWhereSection = AJoinCondition;
            else
                FWhereSection += QStringLiteral(" AND") + kCRLF + kIndent + AJoinCondition;
        }
    }
}

QString TKvQueryBuilder::MakeSelectSQL()
{
    const QString from = FFromSection.isEmpty() ? MainFromPart() : FFromSection;
    QString sql = QStringLiteral("SELECT") + kCRLF + (FSelectSection.isEmpty() ? QStringLiteral("*") : FSelectSection)
                  + kCRLF + QStringLiteral("FROM") + kCRLF + kIndent + from;
    const std::pair<const char*, const QString*> parts[] = {
        {"WHERE", &FWhereSection}, {"GROUP BY", &FGroupBySection}, {"HAVING", &FHavingSection},
        {"ORDER BY", &FOrderBySection}};
    for (const auto& p : parts)
        if (!p.second->isEmpty())
            sql += kCRLF + QLatin1String(p.first) + kCRLF + kIndent + *p.second;
    return sql;
}

QString TKvQueryBuilder::MakeInsertSQL()
{
    QString sql = QStringLiteral("INSERT INTO ") + MakeIdentifier(FMainTable);
    if (!FInsertSection.isEmpty())
        sql += QLatin1Char('(') + kCRLF + FInsertSection + kCRLF + QLatin1Char(')');
    if (!FValuesSection.isEmpty())
        sql += kCRLF + QStringLiteral("VALUES (") + kCRLF + FValuesSection + kCRLF + QLatin1Char(')');
    if (!FInsertFromSection.isEmpty())
        sql += kCRLF + FInsertFromSection;
    return sql;
}

QString TKvQueryBuilder::MakeUpdateSQL()
{
    QString sql = QStringLiteral("UPDATE ") + MakeIdentifier(FMainTable);
    if (!FSetSection.isEmpty())
        sql += kCRLF + QStringLiteral("SET") + kCRLF + FSetSection;
    if (!FWhereSection.isEmpty())
        sql += kCRLF + QStringLiteral("WHERE") + kCRLF + FWhereSection;
    return sql;
}

QString TKvQueryBuilder::MakeDeleteSQL()
{
    QString sql = QStringLiteral("DELETE FROM ") + MakeIdentifier(FMainTable);
    if (!FWhereSection.isEmpty())
        sql += kCRLF + QStringLiteral("WHERE") + kCRLF + FWhereSection;
    return sql;
}
