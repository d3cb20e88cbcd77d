#pragma once
// The report's own data sources (meta sources with a caption that names them in tags and markers,
// optionally the detail of another source), the lists that hold sources and named data sets, and
// the report wizard's selection items.
//
// A detail's SQL may name its master's fields as macros "[Master.FIELD]". Record values never go
// into the SQL text: in code a macro becomes the bound parameter :"[Master.FIELD]" that the report
// answers from the master's current record; inside a quoted literal the value goes in with its
// apostrophes doubled; in comments and quoted identifiers the macro rules of the data layer apply.
#include "data/KvMetaSource.h"
#include "foundation/KvConst.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

#include "framework/db/firebird/IBDatabase.h"

class TExtKvMetaSource : public TKvMetaSource {
    Q_OBJECT
public:
    explicit TExtKvMetaSource(QObject* AOwner = nullptr);

    TExtKvMetaSource* MasterSource = nullptr; // resolved by the report from MasterName
    QString MasterName;
    TMacroReplaceEvent OnReplaceSQL;
    TDataSet* MasterDataSet = nullptr;
    bool Rollable = true;
    bool UniDirectional = false;

    bool IsDetail() const { return !MasterName.isEmpty(); }
    void SetCaption(const QString& ACaption);

    void CopyInformationTo(TExtKvMetaSource* AAcceptor) const;
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection) override;
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) override;
    QString DoSQLTextReplace(const QString& ASql) override;

    // The parameter marker that stands for the master macro "[AMacro]" in the SQL text.
    static QString MasterParamMarker(const QString& AMacro);
    // True when AParamName is such a parameter; AMacro gets the macro's text.
    static bool IsMasterParamName(const QString& AParamName, QString* AMacro = nullptr);
    // The value of a master macro ("Master.FIELD", the master compared without case) for the
    // current master record: "0" for a null integer, the field's text otherwise; before the
    // master's data set exists "0" for each meta field of the master. False for another name.
    bool MasterMacroValue(const QString& AMacro, QString& AValue) const;
};

// The report's sources; owns them (a source deleted elsewhere leaves the list).
class TKvExportDataSourceList {
public:
    TKvExportDataSourceList();
    ~TKvExportDataSourceList();
    TKvExportDataSourceList(const TKvExportDataSourceList&) = delete;
    TKvExportDataSourceList& operator=(const TKvExportDataSourceList&) = delete;

    int Count() const;
    TExtKvMetaSource* Items(int AIndex) const { return GetMetaSource(AIndex); }
    TExtKvMetaSource* GetMetaSource(int AIndex) const;
    void SetMetaSource(int AIndex, TExtKvMetaSource* AValue);
    void Add(TExtKvMetaSource* ASource);
    // Frees the source at AIndex.
    void Delete(int AIndex);
    // Frees every source.
    void Clear();
    int IndexOf(const TExtKvMetaSource* ASource) const;

    // The first source whose caption equals AName exactly; nullptr when none.
    TExtKvMetaSource* FindByName(const QString& AName) const;
    // The captions of the sources whose master name equals AMasterSourceName exactly.
    void FillDetailSources(const QString& AMasterSourceName, QStringList& ASourceNameList) const;
    bool IBXTechnologyExists() const;

    // The application's connections ("ALIAS | TECHNOLOGY | connection string" lines).
    QStringList& AdoConnectionList() { return FAdoConnectionList; }
    const QStringList& AdoConnectionList() const { return FAdoConnectionList; }
    void InitAdoConnectionList();
    TIBTransaction* IBTransaction() const { return FIBTransaction; }
    void SetIBTransaction(TIBTransaction* AValue);
    const TDBConnectEvent& OnDBConnect() const { return FOnDBConnect; }
    void SetOnDBConnect(const TDBConnectEvent& AValue);

private:
    void Compact() const;
    mutable QList<QPointer<TExtKvMetaSource>> FItems;
    QStringList FAdoConnectionList;
    QPointer<TIBTransaction> FIBTransaction;
    TDBConnectEvent FOnDBConnect;
};

// Named data sets (a name may repeat; look-ups take the first); owns none of them.
class TKvExportDataSetList {
public:
    int Count() const { return int(FItems.size()); }
    QString Names(int AIndex) const { return FItems.at(AIndex).first; }
    TDataSet* Items(int AIndex) const { return GetDataSet(AIndex); }
    TDataSet* GetDataSet(int AIndex) const { return FItems.at(AIndex).second; }
    void Add(const QString& AName, TDataSet* ADataSet) { FItems.append({AName, ADataSet}); }
    void Delete(int AIndex) { FItems.removeAt(AIndex); }
    void Clear() { FItems.clear(); }
    int IndexOf(const QString& AName) const;
    bool Contains(const TDataSet* ADataSet) const;
    TDataSet* FindByName(const QString& AName) const;
    void Assign(const TKvExportDataSetList& AOther) { FItems = AOther.FItems; }

private:
    QList<QPair<QString, QPointer<TDataSet>>> FItems;
};

// The report wizard's selection for one source.
class TExportSourceItem {
public:
    QStringList FieldsList;       // chosen field names in template order
    QStringList FieldCaptionList; // their captions
    QString GroupField;           // empty for none
    QString Name;
    bool RollChecked = false;

    void CopyInformationTo(TExportSourceItem* ADest) const;
    // The tag of a field of this source in templates, "[SOURCE.FIELD]".
    QString FieldTag(const QString& AField) const { return QStringLiteral("[%1.%2]").arg(Name, AField); }
    // The caption of the chosen field AIndex (empty when it has none).
    QString FieldCaption(int AIndex) const { return FieldCaptionList.value(AIndex); }
    bool IsGroupField(const QString& AField) const { return !GroupField.isEmpty() && GroupField == AField; }
};

class TWizardSourcesList {
public:
    int Count() const { return int(FItems.size()); }
    TExportSourceItem* GetExportSource(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TExportSourceItem* Add();
    void Clear() { FItems.clear(); }
    // ADest's items replaced by copies of these; nothing when ADest is null.
    void CopyInformationTo(TWizardSourcesList* ADest) const;

private:
    std::vector<std::unique_ptr<TExportSourceItem>> FItems;
};
