#include "Platform/KvWindowMetaSource.h"

#include "data/KvExtraLink.h"
#include "data/KvMetaSourceSQL.h"
#include "foundation/KvUtils.h"
#include "framework/db/DataSet.h"

#include <QDate>

TKvWindowMetaSource::TKvWindowMetaSource(QObject* AOwner) : TKvMetaSource(AOwner)
{
    OnSetNamedParamStringValue = [this](QObject* Sender, const QString& AName, QString& AValue, bool& ANullIfEmpty) {
        ANullIfEmpty = true;
        if (FindParameter(AName, AValue))
            return true;
        return OnNamedParam ? OnNamedParam(Sender, AName, AValue, ANullIfEmpty) : false;
    };
}

TKvWindowMetaSource::~TKvWindowMetaSource() = default;

void TKvWindowMetaSource::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    TKvMetaSource::LoadFromIni(AIniFile, ASection);
}

void TKvWindowMetaSource::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    TKvMetaSource::SaveToIni(AIniFile, ASection);
}

bool TKvWindowMetaSource::Prepare(const QString& AParametersText)
{
    FParametersText = AParametersText;
    // A source without a technology of its own holds its rows itself.
    if (MetaData()->DataTechnology == dtCustom)
        MetaData()->DataTechnology = dtClient;
    return TKvMetaSource::Prepare();
}

bool TKvWindowMetaSource::FindParameter(const QString& AName, QString& AValue) const
{
    bool found = false;
    const QString name = AName.trimmed().toUpper();
    for (const TKvLinkParameterItems& p : KvParseLinkParameters(FParametersText))
        if (p.Name.trimmed().toUpper() == name) {
            // A value written as an SQL string literal stands for the text inside it.
            AValue = KvLinkPlainText(p.Value);
            // A date of the working period or of a date question goes to the query in ISO form,
            // which every back end compares as a date (SQLite keeps dates as ISO text).
            const bool dateParameter = KvSwitchOn(p.Switch, QStringLiteral("INPUT_DATE")) ||
                                       (KvSwitchOn(p.Switch, QStringLiteral("APP_VARIABLE")) &&
                                        p.FieldFrom.trimmed().startsWith(QLatin1String("DATE"), Qt::CaseInsensitive));
            const QDate date = QDate::fromString(AValue.trimmed(), QStringLiteral("dd.MM.yyyy"));
            if (dateParameter && date.isValid())
                AValue = date.toString(Qt::ISODate);
            found = true;
        }
    return found;
}

QStringList TKvWindowMetaSource::MetaFieldNames() const
{
    QStringList r;
    for (int i = 0; i < MetaFields().Count(); ++i)
        r << MetaFields().GetMetaField(i)->FieldNameSolid().trimmed();
    return r;
}

bool TKvWindowMetaSource::MetaFieldInfo(const QString& AFieldName, QString& ACaption, QString& ASwitches) const
{
    const QString name = AFieldName.trimmed();
    for (int i = 0; i < MetaFields().Count(); ++i) {
        const TKvMetaField* mf = MetaFields().GetMetaField(i);
        if (mf->FieldNameSolid().trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            ACaption = mf->FieldCaption;
            ASwitches = mf->FieldSwitch;
            return true;
        }
    }
    return false;
}

QString TKvWindowMetaSource::GetKeyFields() const
{
    return TKvMetaSource::GetKeyFields();
}

QString TKvWindowMetaSource::GetKeyValue() const
{
    TDataSet* main = DataSet();
    if (!main || !main->Active() || main->IsEmpty())
        return QString();
    for (const QString& key : TKvMetaSource::GetKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!main->FindField(key))
            return QString();
    return TKvMetaSource::GetKeyValue();
}

void TKvWindowMetaSource::SetKeyValue(const QString& AValue)
{
    TDataSet* main = DataSet();
    if (AValue.isEmpty() || !main || !main->Active() || main->IsEmpty())
        return;
    for (const QString& key : TKvMetaSource::GetKeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!main->FindField(key))
            return;
    TKvMetaSource::SetKeyValue(AValue);
}

void TKvWindowMetaSource::RefreshWithBookmark()
{
    const QString key = GetKeyValue();
    TKvMetaSource::RefreshWithBookmark();
    // A reopened query has new bookmarks: the key value finds the record again. A record that is
    // gone (deleted) is not searched for past the last row: the cursor stays at its place.
    if (!key.isEmpty() && GetKeyValue() != key) {
        TDataSet* main = DataSet();
        const TBookmark place = main && main->Active() && !main->IsEmpty() ? main->Bookmark() : TBookmark();
        SetKeyValue(key);
        if (GetKeyValue() != key && !place.isEmpty() && main->BookmarkValid(place))
            main->GotoBookmark(place);
    }
}

void TKvWindowMetaSource::OrderByFieldNumber(int AFieldNumber)
{
    SQLPart().OrderByFieldNumber(AFieldNumber);
}

QStringList TKvWindowMetaSource::GetNamedFilters() const
{
    QStringList r;
    for (int i = 0; i < NamedFilters().Count(); ++i)
        r << NamedFilters().GetItem(i)->FilterName;
    return r;
}

void TKvWindowMetaSource::ApplyNamedFilter(const QString& AName)
{
    TKvMetaSource::ApplyNamedFilter(AName);
    TKvMetaSource::Prepare();
}

bool TKvWindowMetaSource::IsQuerySource() const
{
    return DataType() == dtQuery || DataType() == dtQueryTable;
}

QString TKvWindowMetaSource::QueryText() const
{
    TDataSet* main = DataSet();
    if (!main || !IsQuerySource())
        return SQL().Text();
    return const_cast<TKvWindowMetaSource*>(this)->SQLPart().GetQuerySQL(main);
}

void TKvWindowMetaSource::SetFindCondition(const QString& ACondition, const QString& AParamName,
                                           const QVariant& AValue)
{
    TDataSet* main = DataSet();
    if (!main || !IsQuerySource())
        return;
    // The value reaches the query only as the bound parameter AParamName.
    SetFindParamName(ACondition.isEmpty() ? QString() : AParamName);
    SetFindParamValue(ACondition.isEmpty() ? QString() : AValue.toString());
    ReopenWithSQL(KvReplaceSQLLike(SQLPart().GetQuerySQL(main), ACondition));
}

void TKvWindowMetaSource::ReopenWithSQL(const QString& ASql)
{
    TDataSet* main = DataSet();
    if (!main)
        return;
    TKvDataTechnology* tech = GetInternalDataTechnology();
    // The grid takes the reopened query as one change and keeps its columns.
    const TDataSourceUpdate reopen(this);
    main->Close();
    tech->SetQuerySQL(main, ASql);
    tech->RestartTransactionForDataSet(main);
    InternalFillQueryParamNames();
    DoSetParameterValues();
    const std::exception_ptr kept = OpenKeepingReadRows(main);
    BuildCaptions();
    if (kept)
        std::rethrow_exception(kept);
}
