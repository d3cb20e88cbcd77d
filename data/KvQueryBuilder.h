#pragma once
// Assembles the text of one SELECT, INSERT, UPDATE or DELETE statement from sections filled item
// by item. The layout (line breaks, two-blank indents, order of the parts) is fixed: the texts are
// shown to administrators and compared in tests.
#include "framework/core/Component.h"

#include <QString>

enum TKvSQLStandard { stSQL89, stSQL92 };
enum TKvJoinType { jtCross, jtInner, jtLeftOuter, jtRightOuter, jtFullOuter };

namespace KvQueryBuilderMsg {
inline const QString NoMainTable = QStringLiteral("Не установлена главная таблица для формирования SELECT-запроса");
inline const QString JoinNeedsCondition = QStringLiteral("Соединение %1 требует условие связи");
} // namespace KvQueryBuilderMsg

class TKvQueryBuilder : public TComponent {
    Q_OBJECT
public:
    explicit TKvQueryBuilder(QObject* AOwner = nullptr, TKvSQLStandard AStandard = stSQL89);

    TKvSQLStandard SQLStandard() const { return FSQLStandard; }
    void SetSQLStandard(TKvSQLStandard AValue) { FSQLStandard = AValue; }
    const QString& SQLDict_Field_LeftBracket() const { return FSQLDict_Field_LeftBracket; }
    void SetSQLDict_Field_LeftBracket(const QString& AValue) { FSQLDict_Field_LeftBracket = AValue; }
    const QString& SQLDict_Field_RightBracket() const { return FSQLDict_Field_RightBracket; }
    void SetSQLDict_Field_RightBracket(const QString& AValue) { FSQLDict_Field_RightBracket = AValue; }
    const QString& MainTable() const { return FMainTable; }
    void SetMainTable(const QString& AValue) { FMainTable = AValue; }
    const QString& MainTableAlias() const { return FMainTableAlias; }
    void SetMainTableAlias(const QString& AValue) { FMainTableAlias = AValue; }

    // The sections as built so far; each may also be set whole.
    const QString& SelectSection() const { return FSelectSection; }
    void SetSelectSection(const QString& AValue) { FSelectSection = AValue; }
    const QString& FromSection() const { return FFromSection; }
    void SetFromSection(const QString& AValue) { FFromSection = AValue; }
    const QString& WhereSection() const { return FWhereSection; }
    void SetWhereSection(const QString& AValue) { FWhereSection = AValue; }
    const QString& GroupBySection() const { return FGroupBySection; }
    void SetGroupBySection(const QString& AValue) { FGroupBySection = AValue; }
    const QString& HavingSection() const { return FHavingSection; }
    void SetHavingSection(const QString& AValue) { FHavingSection = AValue; }
    const QString& OrderBySection() const { return FOrderBySection; }
    void SetOrderBySection(const QString& AValue) { FOrderBySection = AValue; }
    const QString& InsertSection() const { return FInsertSection; }
    void SetInsertSection(const QString& AValue) { FInsertSection = AValue; }
    const QString& ValuesSection() const { return FValuesSection; }
    void SetValuesSection(const QString& AValue) { FValuesSection = AValue; }
    const QString& InsertFromSection() const { return FInsertFromSection; }
    void SetInsertFromSection(const QString& AValue) { FInsertFromSection = AValue; }
    const QString& SetSection() const { return FSetSection; }
    void SetSetSection(const QString& AValue) { FSetSection = AValue; }

    void AddSelectField(const QString& AFieldExpr, const QString& AFieldAlias = QString());
    void AddWhereCondition(const QString& ACondition);
    void AddOrderBy(const QString& AOrderByItem);
    void AddInsertColumn(const QString& AColumnName);
    void AddValuesItem(const QString& AValue);
    void AddInsertColumnAndValue(const QString& AColumnName, const QString& AValue);
    void AddSetItem(const QString& AFieldName, const QString& AValue);
    void InnerJoin(const QString& ATableExpr, const QString& ATableAlias, const QString& AJoinCondition);

    virtual void Join(const QString& ATableExpr, const QString& ATableAlias, const QString& AJoinCondition,
                      TKvJoinType AJoinType);
    // Blanks (after a line break when asked).
    static QString MakeIdent(int AWhitespaceCount, bool ALineBreak = false);
    virtual QString MakeIdentifier(const QString& AName) const;
    virtual QString MakeSelectSQL();
    virtual QString MakeInsertSQL();
    virtual QString MakeUpdateSQL();
    virtual QString MakeDeleteSQL();

    // The join words of SQL-92: "CROSS JOIN", "JOIN", "LEFT JOIN", "RIGHT JOIN", "FULL JOIN".
    static QString JoinWord(TKvJoinType AJoinType);

private:
    // The main table with its alias when it differs; raises without a main table.
    QString MainFromPart() const;

    TKvSQLStandard FSQLStandard = stSQL89;
    QString FSQLDict_Field_LeftBracket;
    QString FSQLDict_Field_RightBracket;
    QString FMainTable;
    QString FMainTableAlias;
    QString FSelectSection;
    QString FFromSection;
    QString FWhereSection;
    QString FGroupBySection;
    QString FHavingSection;
    QString FOrderBySection;
    QString FInsertSection;
    QString FValuesSection;
    QString FInsertFromSection;
    QString FSetSection;
};
