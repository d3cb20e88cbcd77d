#include "data/KvMetaSourceEditing.h"

#include "data/KvMetaSource.h"
#include "data/KvMetaSourceSQL.h"
#include "data/KvQueryBuilder.h"
#include "data/KvMetaData.h"
#include "data/KvMetaFilter.h"
#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/sql/CustomSQLDataSet.h"
#include "framework/text/FormatSettings.h"

#include <QDate>
#include <QRegularExpression>

#include <limits>
#include <memory>

// ---- New records ----

void TKvMetaSourceEditing::InsertNewValues()
{
    TDataSet* ed = FSource.EditDataSet();
    if (!ed || ed->State() != dsInsert)
        return;
    // Technology defaults and link values are the system's: read-only fields take them too.
    const TSystemWrite fill(ed);
    FSource.GetInternalDataTechnology()->SetDefaultTableFields(ed);
    for (int i = 0; i < FSource.MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource.MetaFields().GetMetaField(i);
        if (mf->NewValue.isEmpty())
            continue;
        if (TField* f = ed->FindField(mf->FieldNameSolid().trimmed()))
            f->SetAsString(mf->NewValue);
    }
}

// ---- The edit data set of a QUERYTABLE source ----

void TKvMetaSourceEditing::OpenEditReferences()
{
    // The reference queries of a QUERYTABLE source's lookup fields hold whole lists (no key
    // parameter); they open with the edit data set, before it, so its lookups find their values.
    if (FSource.DataType() != dtQueryTable)
        return;
    const TKvMetaTableRelations& relations = FSource.MetaTableRelations();
    for (int i = 0; i < relations.Count(); ++i) {
        const TKvMetaTableRelation* r = relations.Items(i);
        if (r->RelationType != rtFindKey)
            continue;
        TDataSet* ds = FSource.TableDataSet(FSource.MetaTables().FindByAlias(r->TableName_To));
        if (ds && ds != FSource.EditDataSet() && !ds->Active())
            FSource.DoWithReconnect(ds, rtActiveTrue);
    }
}

void TKvMetaSourceEditing::SetKeyParams(TDataSet* AEditDataSet, TDataSet* AMain)
{
    auto* sqlSet = qobject_cast<TCustomSQLDataSet*>(AEditDataSet);
    if (!sqlSet)
        return;
    for (const QString& key : FSource.SQLPart().KeyFieldNames())
        if (TField* f = AMain->FindField(key))
            for (int i = 0; i < sqlSet->Params().Count(); ++i)
                if (TKvMetaSourceSQL::SameName(sqlSet->Params().Items(i).Name(), key))
                    sqlSet->Params().Items(i).SetValue(f->Value());
}

void TKvMetaSourceEditing::OpenEditDataSet(bool AOnCurrentRecord)
{
    TDataSet* ed = FSource.EditDataSet();
    TDataSet* main = FSource.DataSet();
    if (!ed || (AOnCurrentRecord && !main))
        throw EKvException(QStringLiteral("Не инициализирован набор данных."));
    if (ed->Active())
        ed->Close();
    ed->SetFiltered(false);
    OpenEditReferences();
    if (auto* sqlSet = qobject_cast<TCustomSQLDataSet*>(ed)) {
        for (int i = 0; i < sqlSet->Params().Count(); ++i)
            sqlSet->Params().Items(i).Clear();
        if (AOnCurrentRecord)
            SetKeyParams(ed, main);
    }
    FSource.DoWithReconnect(ed, rtActiveTrue);
    if (AOnCurrentRecord) {
        FSource.SQLPart().SetFilterToTable();
    } else if (main) {
        // A new record is judged by the filter of the rows the window shows (CHECKFILTER): a
        // record outside them would vanish from the window as it is saved.
        const QString filter = ShownRowsFilter(ed, main);
        ed->SetFilter(filter);
        ed->SetFiltered(!filter.isEmpty());
    }
}

namespace {

bool IsFilterWord(const QString& AWord)
{
    static const QStringList words{QStringLiteral("AND"),  QStringLiteral("OR"),   QStringLiteral("NOT"),
                                   QStringLiteral("IS"),   QStringLiteral("NULL"), QStringLiteral("LIKE"),
                                   QStringLiteral("IN"),   QStringLiteral("TRUE"), QStringLiteral("FALSE")};
    return words.contains(AWord.toUpper());
}

// A literal of the filter language for a bound value: numbers and truth values as they are,
// everything else quoted.
QString FilterLiteral(const TKvBoundValue& AValue)
{
    if (AValue.Value.isNull())
        return QStringLiteral("NULL");
    switch (AValue.Value.typeId()) {
    case QMetaType::Bool:
        return AValue.Value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return AValue.Value.toString();
    case QMetaType::QDate:
        return QLatin1Char('\'') + AValue.Value.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + AValue.Value.toDateTime().toString(Qt::ISODate) + QLatin1Char('\'');
    default:
        break;
    }
    QString text = AValue.Value.toString();
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString TKvMetaSourceEditing::SqlConditionAsFilter(TDataSet* AEdit, const QString& ACondition,
                                                   const QStringList& AMainAliases) const
{
    // The condition of the query's text in the filter language of the edit data set: a column
    // named with its table's alias becomes the edit data set's field, a parameter its value. A
    // condition on anything the edit data set does not hold cannot be judged here and is left out.
    QString text = ACondition.trimmed();
    if (text.startsWith(QStringLiteral("AND "), Qt::CaseInsensitive) || text.compare(QStringLiteral("AND"), Qt::CaseInsensitive) == 0)
        text = text.mid(3).trimmed();
    if (text.isEmpty())
        return QString();
    QString result;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            if (j >= n)
                return QString();
            if (c == QLatin1Char('"'))
                return QString();
            result += text.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char(':')) {
            qsizetype j = i + 1;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_')))
                ++j;
            const QString name = text.mid(i + 1, j - i - 1);
            bool found = false;
            for (const TKvBoundValue& v : FSource.UserFilterValues())
                if (TKvMetaSourceSQL::SameName(v.Name, name)) {
                    result += FilterLiteral(v);
                    found = true;
                    break;
                }
            if (!found)
                return QString();
            i = j;
            continue;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype j = i;
            while (j < n && (text[j].isLetterOrNumber() || text[j] == QLatin1Char('_') || text[j] == QLatin1Char('.')))
                ++j;
            const QString word = text.mid(i, j - i);
            qsizetype k = j;
            while (k < n && text[k].isSpace())
                ++k;
            if (k < n && text[k] == QLatin1Char('('))
                return QString(); // a function of the server
            if (IsFilterWord(word)) {
                result += word;
            } else {
                const qsizetype dot = word.lastIndexOf(QLatin1Char('.'));
                if (dot >= 0 && !AMainAliases.contains(word.left(dot).toUpper()))
                    return QString(); // a column of another table
                TField* f = AEdit->FindField(word.mid(dot + 1));
                if (!f || f->FieldKind() != fkData)
                    return QString();
                result += QLatin1Char('[') + f->FieldName() + QLatin1Char(']');
            }
            i = j;
            continue;
        }
        result += c;
        ++i;
    }
    return result.trimmed();
}

QString TKvMetaSourceEditing::ShownRowsFilter(TDataSet* AEdit, TDataSet* AMain)
{
    QStringList parts;
    if (AMain->Filtered() && !AMain->Filter().trimmed().isEmpty())
        parts << QLatin1Char('(') + AMain->Filter().trimmed() + QLatin1Char(')');
    // The named filter and the user filter of a query stand in its text between their tags.
    if (qobject_cast<TCustomSQLDataSet*>(AMain)) {
        const QString sql = FSource.SQLPart().GetQuerySQL(AMain);
        const QString named = KvGetStringByTags(sql, QLatin1String(KvNamedFilterBeginTag), QLatin1String(KvNamedFilterEndTag));
        const QString user = KvGetStringByTags(sql, KvUserFilterBegin, KvUserFilterEnd);
        // The names by which the query's text calls the edited table.
        QStringList aliases;
        if (const TKvMetaTable* table = FSource.MetaTables().Count() > 0 ? FSource.MainTable() : nullptr) {
            const QString name = table->TableName.trimmed().toUpper();
            aliases << name << table->GetTableAliasName().trimmed().toUpper();
            static const QRegularExpression from(QStringLiteral("\\b(?:FROM|JOIN)\\s+([A-Za-z_][\\w$]*)(?:\\s+(?:AS\\s+)?([A-Za-z_]\\w*))?"),
                                                 QRegularExpression::CaseInsensitiveOption);
            for (auto it = from.globalMatch(sql); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (m.captured(1).toUpper() == name && !m.captured(2).isEmpty())
                    aliases << m.captured(2).toUpper();
            }
        }
        for (const QString& condition : {named, user}) {
            const QString filter = SqlConditionAsFilter(AEdit, condition, aliases);
            if (!filter.isEmpty())
                parts << QLatin1Char('(') + filter + QLatin1Char(')');
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

void TKvMetaSourceEditing::GoInserted(const QString& APositionFields, const QVariant& APositionValues)
{
    TDataSet* main = FSource.DataSet();
    if (!main || APositionFields.trimmed().isEmpty())
        return;
    if (APositionValues.typeId() != QMetaType::QVariantList) {
        if (!main->Locate(APositionFields, APositionValues))
            Dialogs().ShowMessage(QStringLiteral("Не найдено") + APositionValues.toString());
        return;
    }
    if (!main->Locate(APositionFields, APositionValues))
        Dialogs().ShowMessage(QStringLiteral("Не найдено") + APositionFields);
}

// ---- Automatic numbers ----

namespace {

// The number after the largest one: keys are 64-bit, and past the largest there is none.
qint64 Following(qint64 AMax, const QString& AFieldName)
{
    if (AMax == std::numeric_limits<qint64>::max())
        throw EKvException(QStringLiteral("Нет следующего номера для поля '%1': достигнуто наибольшее значение %2")
                               .arg(AFieldName.trimmed())
                               .arg(AMax));
    return AMax + 1;
}

} // namespace

qint64 TKvMetaSourceEditing::NextNumber(const QString& ANumberFieldName, const QString& ADateFieldName)
{
    if (!FSource.Technology()->Behaviour().NextNumber)
        throw EKvException(QStringLiteral("Технология доступа %1 не поддерживает переключатель NEXTNUMBER")
                               .arg(KvDataTechnologyToString(FSource.DataTechnology())));
    TKvMetaSourceSQL::CheckIdentifier(ANumberFieldName.trimmed());
    TKvMetaSourceSQL::CheckIdentifier(ADateFieldName.trimmed());
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    std::unique_ptr<TKvQueryBuilder> builder(tech->CreateQueryBuilder());
    builder->SetMainTable(FSource.MainTable()->TableName);
    builder->AddSelectField(QStringLiteral("MAX(") + ANumberFieldName.trimmed() + QLatin1Char(')'), QString());
    builder->AddWhereCondition(ADateFieldName.trimmed() + QStringLiteral(" BETWEEN :BeginDate AND :EndDate"));
    std::unique_ptr<TDataSet> query(tech->CreateQuery(builder->MakeSelectSQL()));
    if (!query)
        return 1;
    int year = 0, month = 0, day = 0;
    DecodeDate(Date(), year, month, day);
    tech->SetParamValue(query.get(), 0, QDate(year, 1, 1));
    tech->SetParamValue(query.get(), 1, QDate(year, 12, 31));
    query->Open();
    const QVariant v = query->Fields(0)->Value();
    const qint64 result = v.isNull() ? 1 : Following(query->Fields(0)->AsLargeInt(), ANumberFieldName);
    query->Close();
    tech->RollbackForDataSet(query.get());
    return result;
}

qint64 TKvMetaSourceEditing::NextCode(const QString& ACodeFieldName)
{
    const TKvTechnologyBehaviour& behaviour = FSource.Technology()->Behaviour();
    if (behaviour.RowsInMemory) {
        TDataSet* main = FSource.DataSet();
        TField* f = main ? main->FindField(ACodeFieldName.trimmed()) : nullptr;
        if (!f)
            return 1;
        main->FetchMore(-1);
        qint64 best = 0;
        bool any = false;
        for (int row = 0; row < main->ViewRowCount(); ++row) {
            const QVariant v = main->RecordValue(row, f);
            if (v.isNull())
                continue;
            const qint64 n = v.toLongLong();
            if (!any || n > best)
                best = n;
            any = true;
        }
        return any ? Following(best, ACodeFieldName) : 1;
    }
    if (!behaviour.NextCodeByQuery)
        throw EKvException(QStringLiteral("Технология доступа %1 не поддерживает переключатель NEXTCODE")
                               .arg(KvDataTechnologyToString(FSource.DataTechnology())));
    TKvMetaSourceSQL::CheckIdentifier(ACodeFieldName.trimmed());
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    std::unique_ptr<TKvQueryBuilder> builder(tech->CreateQueryBuilder());
    builder->SetMainTable(FSource.MainTable()->TableName);
    builder->AddSelectField(QStringLiteral("MAX(") + ACodeFieldName.trimmed() + QLatin1Char(')'), QString());
    std::unique_ptr<TDataSet> query(tech->CreateQuery(builder->MakeSelectSQL()));
    if (!query)
        return 1;
    query->Open();
    const QVariant v = query->Fields(0)->Value();
    const qint64 result = v.isNull() ? 1 : Following(query->Fields(0)->AsLargeInt(), ACodeFieldName);
    query->Close();
    return result;
}

// ---- Reference lists in alphabetical order while a record is edited ----

void TKvMetaSourceEditing::ForEachSmallRef(
    const std::function<void(const TKvMetaField*, TKvMetaTable*, TDataSet*)>& AAction)
{
    for (int i = 0; i < FSource.MetaFields().Count(); ++i) {
        const TKvMetaField* mf = FSource.MetaFields().GetMetaField(i);
        if (!mf->DotInName() || !mf->SwitchOn(QStringLiteral("SMALLREF")))
            continue;
        TKvMetaTable* table = FSource.TableOf(mf);
        if (TDataSet* ref = FSource.TableDataSet(table))
            AAction(mf, table, ref);
    }
}

void TKvMetaSourceEditing::SetRefsAlphabetically()
{
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    ForEachSmallRef([tech](const TKvMetaField* AField, TKvMetaTable*, TDataSet* ARef) {
        tech->SetTableIndex(AField->ExtractFieldName().trimmed(), ARef);
        if (ARef->Active())
            ARef->Last();
    });
}

void TKvMetaSourceEditing::UnSetRefsAlphabetically()
{
    TKvDataTechnology* tech = FSource.GetInternalDataTechnology();
    ForEachSmallRef([tech](const TKvMetaField*, TKvMetaTable* ATable, TDataSet* ARef) {
        tech->SetTableIndex(ATable->TableIndexFieldName.trimmed(), ARef);
    });
}
