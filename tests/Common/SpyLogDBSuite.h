#pragma once
// The contract every log database keeps, written once and run against each back end: a test
// gives a fresh empty store (connected for writing), a way to read rows back with SQL, and the
// names of its tables and user column. Each check starts from an empty store.
#include "Common/KvSpyLog.h"
#include "Common/KvSpyLogDB.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

struct TSpyLogDBSuite {
    // A new store with empty tables, connected for writing; the suite frees it.
    std::function<TKvSpyLogDB*()> Create;
    // Rows of a SELECT as text, in the order the SQL gives.
    std::function<QList<QStringList>(TKvSpyLogDB* db, const QString& sql)> Select;
    QString History = QStringLiteral("HISTORY");
    QString FieldValues = QStringLiteral("FIELDVALUES");
    QString MethodNames = QStringLiteral("METHOD_NAMES");
    QString UserColumn = QStringLiteral("[USER]");

    static TKvLogEvent* MakeEvent(TKvLogEvent& e, const QString& action, const QString& runName, TDateTime date,
                                  int window, const QString& data, const QString& time = QStringLiteral("10:00:00"))
    {
        e.ActionName = action;
        e.RunName = runName;
        e.ByDate = date;
        e.ByTime = StrToTime(time);
        e.User = QStringLiteral("Иванов");
        e.ComputerName = QStringLiteral("WS-01");
        e.FormCaption = QStringLiteral("Склады");
        e.FormInitCaption = QStringLiteral("Справочник складов");
        e.CodeWindow = window;
        e.Data = data;
        e.PicFileName = QStringLiteral("Иванов\\20240115 100000 000.jpg");
        return &e;
    }

    int Count(TKvSpyLogDB* db, const QString& table, const QString& where = QString())
    {
        const auto rows = Select(db, QStringLiteral("SELECT COUNT(*) FROM ") + table
                                         + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
        return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
    }

    // The written events, oldest first: ACTIONNAME, REMARK, user, COMPUTERNAME, CODEWINDOW,
    // FORMCAPTION, FORMINITCAPTION, RUNNAME, LOGFILENAME, PICFILENAME, DATA.
    QList<QStringList> EventRows(TKvSpyLogDB* db)
    {
        return Select(db, QStringLiteral("SELECT ACTIONNAME, REMARK, %1, COMPUTERNAME, CODEWINDOW, FORMCAPTION, "
                                         "FORMINITCAPTION, RUNNAME, LOGFILENAME, PICFILENAME, DATA FROM %2 ORDER BY CODE")
                              .arg(UserColumn, History));
    }

    // Rows written from events come back with their fields; the long texts are cut to 50; the
    // picture path gets the log folder in front.
    void WriteEventAndPeriods()
    {
        std::unique_ptr<TKvSpyLogDB> db(Create());
        db->SetLogFilePath(QStringLiteral("/srv/log/"));
        TKvLogEvent e;
        const TDateTime d1 = EncodeDate(2024, 1, 15), d2 = EncodeDate(2024, 1, 16), d3 = EncodeDate(2024, 1, 17);
        db->StartTransaction();
        db->WriteEvent(QStringLiteral("a.log"), *MakeEvent(e, QString(60, QLatin1Char('A')), QStringLiteral("Inner.Delete"),
                                                          d1, 7, QStringLiteral("ID|Код=1")));
        e.Remark = QString(70, QLatin1Char('r'));
        db->WriteEvent(QStringLiteral("b.log"), *MakeEvent(e, QStringLiteral("Пересчёт"), QStringLiteral("Inner.RunStoredProc"),
                                                          d2, 7, QStringLiteral("ID|Код=2")));
        e.Remark.clear();
        db->WriteEvent(QStringLiteral("c.log"), *MakeEvent(e, QStringLiteral("Окно"), QStringLiteral("ShowWindow"), d3, -1, QString()));
        db->WriteEvent(QStringLiteral("c.log"), *MakeEvent(e, QStringLiteral("Удаление"), QStringLiteral("Inner.Delete"),
                                                          d3, 7, QStringLiteral("ID|Код=3")));
        db->Commit();

        const auto rows = EventRows(db.get());
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0][0], QString(50, QLatin1Char('A')));
        QCOMPARE(rows[1][1], QString(50, QLatin1Char('r')));
        QCOMPARE(rows[0][2], QStringLiteral("Иванов"));
        QCOMPARE(rows[0][3], QStringLiteral("WS-01"));
        QCOMPARE(rows[0][4], QStringLiteral("7"));
        QCOMPARE(rows[0][5], QStringLiteral("Склады"));
        QCOMPARE(rows[0][6], QStringLiteral("Справочник складов"));
        QCOMPARE(rows[0][8], QStringLiteral("a.log"));
        QCOMPARE(rows[0][9], QStringLiteral("/srv/log/Иванов\\20240115 100000 000.jpg"));
        QCOMPARE(rows[0][10], QStringLiteral("ID|Код=1"));

        // All dates, then a period with both ends included.
        QCOMPARE(db->GetDeleteOrProcedureCount(0, 0), 3);
        QCOMPARE(db->GetDeleteOrProcedureCount(d1, d2), 2);
        QCOMPARE(db->GetDeleteOrProcedureCount(d3, d3), 1);
        TDataSet* ds = db->GetDeleteOrProcedureResult(d2, d3);
        QVERIFY(ds && ds->Active());
        QStringList data;
        for (ds->First(); !ds->Eof(); ds->Next())
            data << ds->FieldByName(QStringLiteral("DATA"))->AsString();
        ds->Close();
        data.sort();
        QCOMPARE(data, (QStringList{QStringLiteral("ID|Код=2"), QStringLiteral("ID|Код=3")}));

        // The data of a code; none for an unknown code.
        const int first = Select(db.get(), QStringLiteral("SELECT MIN(CODE) FROM ") + History).first().value(0).toInt();
        QCOMPARE(db->GetHistoryDataByCode(first), QStringLiteral("ID|Код=1"));
        QCOMPARE(db->GetHistoryDataByCode(first + 100), QString());

        // Deleting a period keeps the other days.
        db->StartTransaction();
        db->DeleteHistory(d2, d3);
        db->Commit();
        QCOMPARE(Count(db.get(), History), 1);
        db->EmptyHistory();
        QCOMPARE(Count(db.get(), History), 0);
        db->Disconnect();
    }

    // The closing events of edits, all or in a period: only those whose opening is the event
    // before them and whose button, in the same window, the one before that.
    void EditingResult()
    {
        std::unique_ptr<TKvSpyLogDB> db(Create());
        TKvLogEvent e;
        const TDateTime d1 = EncodeDate(2024, 1, 15), d2 = EncodeDate(2024, 1, 16);
        const auto edit = [&](TDateTime d, int buttonWindow) {
            if (buttonWindow)
                db->WriteEvent(QString(), *MakeEvent(e, QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), d,
                                                     buttonWindow, QString()));
            db->WriteEvent(QString(), *MakeEvent(e, QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"),
                                                 d, 3, QStringLiteral("A|a=1")));
            db->WriteEvent(QString(), *MakeEvent(e, QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"),
                                                 d, 3, QStringLiteral("A|a=2")));
        };
        for (TDateTime d : {d1, d2}) {
            edit(d, 3);
            edit(d, 0); // no button: the event two before closes the edit before
        }
        edit(d2, 4); // the button of another window
        QCOMPARE(db->GetEditingCount(0, 0), 2);
        QCOMPARE(db->GetEditingCount(d2, d2), 1);
        TDataSet* ds = db->GetEditingResult(d1, d1);
        QCOMPARE(ds->FieldByName(QStringLiteral("DATA"))->AsString(), QStringLiteral("A|a=2"));
        ds->Next();
        QVERIFY(ds->Eof());
        ds->Close();
        db->Disconnect();
    }

    // Field values and method names go in as given; a method name added twice is kept at least once.
    void FieldValuesAndMethods()
    {
        std::unique_ptr<TKvSpyLogDB> db(Create());
        db->AddFieldValues(5, QStringLiteral("NAME|Имя"), QStringLiteral("Склад"), QStringLiteral("Склад №2"),
                           QStringLiteral("NAME"), QStringLiteral("Имя"));
        db->AddMethod(QStringLiteral("Inner.Delete"), QStringLiteral("Удаление"));
        db->AddMethod(QStringLiteral("Inner.Delete"), QStringLiteral("Удаление"));
        const auto rows = Select(db.get(), QStringLiteral("SELECT CODE_HISTORY, FIELDNAME_FULL, OLDVALUE, NEWVALUE, FIELDNAME, "
                                                          "FIELDCAPTION FROM ")
                                                + FieldValues);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], (QStringList{QStringLiteral("5"), QStringLiteral("NAME|Имя"), QStringLiteral("Склад"),
                                       QStringLiteral("Склад №2"), QStringLiteral("NAME"), QStringLiteral("Имя")}));
        QVERIFY(Count(db.get(), MethodNames, QStringLiteral("NAME_ENG = 'Inner.Delete'")) >= 1);
        db->EmptyMethods();
        db->EmptyFieldValues();
        QCOMPARE(Count(db.get(), MethodNames), 0);
        QCOMPARE(Count(db.get(), FieldValues), 0);
        db->Disconnect();
    }

    // Rows of the recorder's table go in as events: dates and times are read from their text (one
    // that does not read is stored as NULL), the long texts are cut to 50, the picture path is kept.
    void CopyEvents()
    {
        std::unique_ptr<TKvSpyLogDB> db(Create());
        db->SetLogFilePath(QStringLiteral("/srv/log/"));
        TClientDataSet table;
        for (const char* name : {"ACTIONNAME", "BYDATE", "BYTIME", "USER", "FORMCAPTION", "FORMINITCAPTION",
                                 "COMPUTERNAME", "RUNNAME", "REMARK", "LOGFILENAME", "PICFILENAME", "DATA"})
            table.FieldDefs().Add(QString::fromLatin1(name), ftString, 100);
        table.FieldDefs().Add(QStringLiteral("CODEWINDOW"), ftInteger, 0);
        table.CreateDataSet();
        const TDateTime day = EncodeDate(2024, 1, 15);
        table.AppendRecord({QString(60, QLatin1Char('A')), DateToStr(day), QStringLiteral("10:30:00"),
                            QStringLiteral("Иванов"), QStringLiteral("Склады"), QStringLiteral("Справочник складов"),
                            QStringLiteral("WS-01"), QStringLiteral("Inner.Delete"), QString(70, QLatin1Char('r')),
                            QStringLiteral("a.log"), QStringLiteral("Иванов\\1.jpg"), QStringLiteral("ID|Код=1"), 7});
        table.AppendRecord({QStringLiteral("Окно"), QStringLiteral("не дата"), QStringLiteral("не время"),
                            QStringLiteral("Петров"), QString(), QString(), QStringLiteral("WS-02"),
                            QStringLiteral("ShowWindow"), QString(), QStringLiteral("b.log"), QString(), QString(), -1});
        db->StartTransaction();
        db->CopyEventsFromDataSet(&table);
        db->Commit();

        const auto rows = EventRows(db.get());
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0], (QStringList{QString(50, QLatin1Char('A')), QString(50, QLatin1Char('r')), QStringLiteral("Иванов"),
                                       QStringLiteral("WS-01"), QStringLiteral("7"), QStringLiteral("Склады"),
                                       QStringLiteral("Справочник складов"), QStringLiteral("Inner.Delete"),
                                       QStringLiteral("a.log"), QStringLiteral("Иванов\\1.jpg"), QStringLiteral("ID|Код=1")}));
        QCOMPARE(rows[1][2], QStringLiteral("Петров"));
        QCOMPARE(rows[1][4], QStringLiteral("-1"));
        QCOMPARE(Count(db.get(), History, QStringLiteral("BYDATE IS NULL AND BYTIME IS NULL")), 1);
        QCOMPARE(db->GetDeleteOrProcedureCount(day, day), 1);
        db->Disconnect();
    }

    // Day files of three days loaded for a period and for all dates, in calendar order; the edits
    // and deletions decoded; the method names loaded.
    void LoadAndDecode(const QString& folder)
    {
        const QString log = folder + QStringLiteral("log/");
        const QString remote = folder + QStringLiteral("cfg/");
        QDir().mkpath(log);
        QDir().mkpath(remote);
        auto write = [](const QString& path, const QString& text) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(TCp1251::Encode(text));
        };
        auto line = [](const QString& action, const QString& date, const QString& run, int window, const QString& data) {
            return QStringList{action, date, QStringLiteral("10:00:00"), QStringLiteral("Иванов"), QStringLiteral("Склады"),
                               QStringLiteral("WS-01"), run, QStringLiteral("Иванов\\x.jpg"), QString(),
                               QString::number(window), QStringLiteral("Склады"), data}
                       .join(QLatin1Char('\t'))
                + QStringLiteral("\r\n");
        };
        write(log + QStringLiteral("16012024 Иванов.log"),
              line(QStringLiteral("Изменить"), QStringLiteral("16.01.2024"), QStringLiteral("Inner.Edit"), 3, QString())
                  + line(QStringLiteral("Начать редактирование"), QStringLiteral("16.01.2024"), QStringLiteral("Dialog.Execute"), 3,
                         QStringLiteral("ID|Код=7$FD$NAME|Имя=Старое$FD$NAME|Имя=Дубль"))
                  + line(QStringLiteral("Завершить редактирование"), QStringLiteral("16.01.2024"), QStringLiteral("Dialog.Execute"),
                         3, QStringLiteral("ID|Код=7$FD$NAME|Имя=Новое$FD$NEW|Добавлено=x")));
        write(log + QStringLiteral("15012024 Петров.log"),
              line(QStringLiteral("Удаление"), QStringLiteral("15.01.2024"), QStringLiteral("Inner.Delete"), 3,
                   QStringLiteral("ID|Код=9$FD$NAME|Имя=Удалённое")));
        write(log + QStringLiteral("17012024 Иванов.log"),
              line(QStringLiteral("Окно"), QStringLiteral("17.01.2024"), QStringLiteral("ShowWindow"), -1, QString()));
        write(remote + QStringLiteral("method_names.ini"),
              QStringLiteral("[PROCEDURES_TKvDBGrid]\r\nInner.Delete=Удаление\tзаписи\r\n\r\nInner.Edit = Изменение \r\n"));

        std::unique_ptr<TKvSpyLogDB> db(Create());
        db->SetLogFilePath(log);
        db->SetRemotePath(remote);
        TKvSpyLog spy;
        spy.SetLogFilePath(log);
        spy.SetRemotePath(remote);
        spy.SetErrorFileName(folder + QStringLiteral("ErrorLog.txt"));
        QStringList progress;
        spy.OnEventLoadFile = [&](QObject*, int cur, int max, const QString& text) {
            progress << QStringLiteral("%1/%2 %3").arg(cur).arg(max).arg(text);
        };

        // A period of two days: the first two files, in calendar order.
        spy.SaveToDBDirect(db.get(), EncodeDate(2024, 1, 15), EncodeDate(2024, 1, 16));
        QCOMPARE(progress.mid(0, 2), (QStringList{QStringLiteral("1/1 Загрузка файла:  15012024 Петров.log"),
                                                  QStringLiteral("2/1 Загрузка файла:  16012024 Иванов.log")}));
        // The decoding reports each edit and each deletion with its time and user.
        for (const QString& caption : {QStringLiteral("Редактирование записей:  "), QStringLiteral("Удаление записей:  ")}) {
            const QRegularExpression line(QStringLiteral("^0/0 ") + caption + QStringLiteral("\\S+ (Иванов|Петров)$"));
            QVERIFY2(progress.indexOf(line) >= 0, qPrintable(progress.join(QLatin1Char('\n'))));
        }
        db->Connect(false);
        QCOMPARE(Count(db.get(), History), 4);
        const auto order = Select(db.get(), QStringLiteral("SELECT RUNNAME FROM %1 ORDER BY CODE").arg(History));
        QCOMPARE(order.first().first(), QStringLiteral("Inner.Delete"));

        // The edit's fields go under the button's code, old values from the opening event (the
        // first of a doubled name), new ones from the closing event.
        const auto edit = Select(db.get(),
                                 QStringLiteral("SELECT H.RUNNAME, F.FIELDNAME_FULL, F.OLDVALUE, F.NEWVALUE, F.FIELDNAME, F.FIELDCAPTION "
                                                "FROM %1 F JOIN %2 H ON H.CODE = F.CODE_HISTORY WHERE H.RUNNAME = 'Inner.Edit' "
                                                "ORDER BY F.FIELDNAME_FULL")
                                     .arg(FieldValues, History));
        QCOMPARE(edit.size(), 3);
        QCOMPARE(edit[0], (QStringList{QStringLiteral("Inner.Edit"), QStringLiteral("ID|Код"), QStringLiteral("7"),
                                       QStringLiteral("7"), QStringLiteral("ID"), QStringLiteral("Код")}));
        QCOMPARE(edit[1].mid(1), (QStringList{QStringLiteral("NAME|Имя"), QStringLiteral("Старое"), QStringLiteral("Новое"),
                                              QStringLiteral("NAME"), QStringLiteral("Имя")}));
        QCOMPARE(edit[2].mid(1, 3), (QStringList{QStringLiteral("NEW|Добавлено"), QString(), QStringLiteral("x")}));
        // A deletion keeps the deleted values as old values under its own code.
        const auto del = Select(db.get(),
                                QStringLiteral("SELECT F.FIELDNAME, F.OLDVALUE, F.NEWVALUE FROM %1 F JOIN %2 H ON H.CODE = F.CODE_HISTORY "
                                               "WHERE H.RUNNAME = 'Inner.Delete' ORDER BY F.FIELDNAME")
                                    .arg(FieldValues, History));
        QCOMPARE(del.size(), 2);
        QCOMPARE(del[0], (QStringList{QStringLiteral("ID"), QStringLiteral("9"), QString()}));
        QCOMPARE(del[1], (QStringList{QStringLiteral("NAME"), QStringLiteral("Удалённое"), QString()}));
        // Method names: the caption up to the TAB, trimmed; headings and empty lines skipped.
        const auto methods =
            Select(db.get(), QStringLiteral("SELECT NAME_ENG, NAME_RUS FROM %1 ORDER BY NAME_ENG").arg(MethodNames));
        QCOMPARE(methods, (QList<QStringList>{{QStringLiteral("Inner.Delete"), QStringLiteral("Удаление")},
                                              {QStringLiteral("Inner.Edit"), QStringLiteral("Изменение")}}));
        db->Disconnect();
        QVERIFY(!QFile::exists(folder + QStringLiteral("ErrorLog.txt")));

        // All files: the period's rows are replaced, not doubled.
        spy.SaveToDBDirect(db.get(), 0, 0);
        db->Connect(false);
        QCOMPARE(Count(db.get(), History), 5);
        const auto dates = Select(db.get(), QStringLiteral("SELECT RUNNAME FROM %1 ORDER BY CODE").arg(History));
        QCOMPARE(dates.first().first(), QStringLiteral("Inner.Delete"));
        QCOMPARE(dates.last().first(), QStringLiteral("ShowWindow"));
        db->Disconnect();
    }
};
