#pragma once
// TKvCDSTable and TKvCDSQuery: client data sets of a virtual database (TKvCDSDatabase).
//
// Server mode: opening describes the table (query) through the database's tunnel when it has no
// fields yet and loads its records; closing empties them; each open loads again. A load that
// breaks off (the service's error after some records, the user's stop) leaves the records read so
// far: an open then opens with them and raises the failure after. A posted insert
// or edit and a delete go to the service before they are stored, and a failure refuses the post
// or delete (the record stays in edit). The refresh the save brings right after a post (before the
// program returns to its event loop) does not reload; every later one does. Local
// mode: a table is a clone of the database's data set of its name.
#include "framework/db/ClientDataSet.h"

#include <QPointer>
#include <QStringList>

class TKvCDSDatabase;
class TKvCDSSession;

class TKvCDSTable : public TClientDataSet {
    Q_OBJECT
public:
    explicit TKvCDSTable(QObject* AOwner = nullptr);
    ~TKvCDSTable() override;

    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& AValue) { FDatabaseName = AValue; }
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& AValue) { FTableName = AValue; }
    TKvCDSSession* CurrentCDSSession() const { return FCDSSession; }
    void SetCurrentCDSSession(TKvCDSSession* AValue) { FCDSSession = AValue; }
    TKvCDSDatabase* Database() const { return FDatabase; }
    bool EnableRefresh() const { return FEnableRefresh; }
    bool LoadFlag() const { return FLoadFlag; }

    // Prepares the table for opening: looks its database up ("База данных с именем %1 не
    // найдена"); server mode: the field definitions from the tunnel; local mode: a clone of the
    // database's data set ("Таблица с именем %1 не найдена").
    void CreateTable();
    // The largest value of a field over the records; Null when there are none.
    QVariant MaxFieldValue(const QString& AFieldName);
    void SetFilterText(const QString& AValue);

protected:
    void InternalOpen() override;
    int InternalFetch(int ACount) override;
    void InternalPost(const TRecordValues& AOldRec, TRecordValues& ANewRec, bool AInserted) override;
    void InternalDelete(const TRecordValues& ARec) override;
    void InternalRefresh() override;
    bool InternalOpenKeepsReadRows() const override { return ServerMode(); }

private:
    bool ServerMode() const;
    TKvCDSDatabase* FindDatabase();

    QPointer<TKvCDSDatabase> FDatabase;
    QString FDatabaseName;
    QString FTableName;
    QPointer<TClientDataSet> FDBDataset;
    QPointer<TKvCDSSession> FCDSSession;
    bool FLoadFlag = false;
    bool FEnableRefresh = true;
    bool FNeedLoad = false;
};

class TKvCDSQuery : public TClientDataSet {
    Q_OBJECT
public:
    explicit TKvCDSQuery(QObject* AOwner = nullptr);
    ~TKvCDSQuery() override;

    const QStringList& SQL() const { return FSQL; }
    void SetSQL(const QStringList& AValue); // closes an open query
    const QString& DatabaseName() const { return FDatabaseName; }
    // A new name looks the database up in the query's session at once (null when none).
    void SetDatabaseName(const QString& AValue);
    TKvCDSSession* CurrentCDSSession() const { return FCDSSession; }
    void SetCDSSession(TKvCDSSession* AValue);
    void SetCurrentCDSSession(TKvCDSSession* AValue) { SetCDSSession(AValue); }
    TKvCDSDatabase* Database() const { return FDatabase; }
    bool EnableRefresh() const { return FEnableRefresh; }
    void SetFilterText(const QString& AValue);

protected:
    void InternalOpen() override;
    int InternalFetch(int ACount) override;
    void InternalRefresh() override;
    // Records of a server query are not sent anywhere: it is read-only.
    bool InternalCanModify() const override;
    bool InternalOpenKeepsReadRows() const override { return ServerMode(); }

private:
    bool ServerMode() const;

    QStringList FSQL;
    QString FDatabaseName;
    bool FLoadFlag = false;
    bool FEnableRefresh = true;
    bool FNeedLoad = false;
    QPointer<TKvCDSDatabase> FDatabase;
    QPointer<TKvCDSSession> FCDSSession;
};
