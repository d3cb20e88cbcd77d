#pragma once
// A small orders database in SQLite, registered as the BDE database "MAIN", and the three-table
// definition over it (STATES <- CUSTOMERS <- ORDERS, the main table last).
#include "data/KvMetaSource.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"

#include <QFile>
#include <QTemporaryDir>

class TOrdersDatabase {
public:
    TOrdersDatabase()
    {
        Db.SetDatabaseName(QStringLiteral("MAIN"));
        Db.SetDriverName(QStringLiteral("STANDARD"));
        Db.Params().Add(QStringLiteral("PATH=") + FDir.filePath(QStringLiteral("orders.sqlite")));
        QFile f(FDir.filePath(QStringLiteral("orders.sqlite")));
        f.open(QIODevice::WriteOnly);
        f.close();
        for (const char* sql : {
                 "CREATE TABLE STATES (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(40))",
                 "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), STATE_ID INTEGER)",
                 "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUST_ID INTEGER, QTY INTEGER, "
                 "NAME VARCHAR(40), PRICE DOUBLE PRECISION)",
                 "INSERT INTO STATES VALUES (1, 'Москва')",
                 "INSERT INTO STATES VALUES (2, 'Тверь')",
                 "INSERT INTO CUSTOMERS VALUES (1, 'Иванов', 1)",
                 "INSERT INTO CUSTOMERS VALUES (2, 'Петров', 2)",
                 "INSERT INTO CUSTOMERS VALUES (3, 'Сидоров', 1)",
                 "INSERT INTO ORDERS VALUES (1, 1, 5, 'O''Neil', 1.5)",
                 "INSERT INTO ORDERS VALUES (2, 1, 5, 'Smith', 2)",
                 "INSERT INTO ORDERS VALUES (3, 2, 7, 'O''Neil', 3)",
                 "INSERT INTO ORDERS VALUES (4, 3, 5, 'O''Neil', 4)"})
            Exec(QString::fromUtf8(sql));
    }
    ~TOrdersDatabase() { Db.Close(); }
    void Exec(const QString& sql)
    {
        TQuery q;
        q.SetDatabase(&Db);
        q.SetSQL(sql);
        q.ExecSQL();
    }
    QString Path() const { return FDir.path(); }

    TDatabase Db;

private:
    QTemporaryDir FDir;
};

// A query source of the alias MAIN over the statement.
inline void DefineQuery(TKvMetaSource& ms, const QString& sql)
{
    TKvMetaData& md = *ms.MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = dtQuery;
    md.DataBaseName = QStringLiteral("MAIN");
    md.SQL.SetText(sql);
}

inline void DefineOrdersTable(TKvMetaSource& ms, TDataType type = dtTable)
{
    TKvMetaData& md = *ms.MetaData();
    md.DataTechnology = dtBDE;
    md.DataType = type;
    md.DataBaseName = QStringLiteral("MAIN");
    md.MetaTables.AddMetaTable(QString(), QStringLiteral("STATES"), QString(), QStringLiteral("ID"), QStringLiteral("ST"));
    md.MetaTables.AddMetaTable(QString(), QStringLiteral("CUSTOMERS"), QStringLiteral("STATE_ID-ST"), QStringLiteral("ID"),
                               QStringLiteral("CUST"));
    md.MetaTables.AddMetaTable(QString(), QStringLiteral("ORDERS"), QStringLiteral("CUST_ID-CUST"), QStringLiteral("ID"),
                               QString());
    md.MetaFields.AddMetaField(QStringLiteral("ID"), QStringLiteral("Номер"), QStringLiteral("KEY"), QString(), QString());
    md.MetaFields.AddMetaField(QStringLiteral("CUST_ID"), QStringLiteral("Код клиента"), QStringLiteral("HIDE"), QString(),
                               QString());
    md.MetaFields.AddMetaField(QStringLiteral("QTY"), QStringLiteral("Количество"), QString(), QString(), QString());
    md.MetaFields.AddMetaField(QStringLiteral("NAME"), QStringLiteral("Имя"), QString(), QString(), QString());
    md.MetaFields.AddMetaField(QStringLiteral("PRICE"), QStringLiteral("Цена"), QString(), QString(), QString());
    md.MetaFields.AddMetaField(QStringLiteral("CUST.NAME"), QStringLiteral("Клиент"), QStringLiteral("COMPLEX NAME"),
                               QString(), QString());
}
