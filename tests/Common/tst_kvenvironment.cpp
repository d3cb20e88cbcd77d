// The environment: its files, the variable actions (against a fake user interface) and the
// replacement of variables in texts and SQL.
#include "Common/KvEnvironment.h"
#include "foundation/KvIniFile.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QAction>
#include <QDialog>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Answers the actions' dialogs from the test and records what was asked.
class TFakeUi : public IKvEnvironmentUi {
public:
    bool Ok = true;
    QString Answer;
    QString RangeBegin, RangeEnd, RangeText;
    QStringList EditedList;   // the list after the user's edits (when set)
    bool ListEdited = false;
    int ChosenIndex = -1;     // -1: closed without choosing
    bool YesNoAnswer = true;
    QStringList Calls;
    bool LastAllowEdit = false;
    int LastPreselected = -2;

    bool YesNo(const QString& text) override
    {
        Calls << QStringLiteral("YesNo:") + text;
        return YesNoAnswer;
    }
    bool InputString(const QString& caption, const QString& prompt, QString& value) override
    {
        Calls << QStringLiteral("InputString:%1:%2:%3").arg(caption, prompt, value);
        if (Ok)
            value = Answer;
        return Ok;
    }
    bool InputFileName(QString& value) override
    {
        Calls << QStringLiteral("InputFileName:") + value;
        if (Ok)
            value = Answer;
        return Ok;
    }
    bool InputDirectory(const QString& caption, QString& value) override
    {
        Calls << QStringLiteral("InputDirectory:%1:%2").arg(caption, value);
        if (Ok)
            value = Answer;
        return Ok;
    }
    bool InputDate(QString& value) override
    {
        Calls << QStringLiteral("InputDate:") + value;
        if (Ok)
            value = Answer;
        return Ok;
    }
    bool InputRange(QString& begin, QString& end, QString& rangeText) override
    {
        Calls << QStringLiteral("InputRange:%1:%2").arg(begin, end);
        begin = RangeBegin; // a dialog may change its fields even when it is cancelled
        end = RangeEnd;
        rangeText = RangeText;
        return Ok;
    }
    TListResult ChooseFromList(const QString& caption, QStringList& list, int& index, bool allowEdit) override
    {
        Calls << QStringLiteral("ChooseFromList:") + caption;
        LastAllowEdit = allowEdit;
        LastPreselected = index;
        if (ListEdited)
            list = EditedList;
        if (ChosenIndex < 0)
            return lrClosed;
        index = ChosenIndex;
        return lrChosen;
    }
};

void WriteRaw(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// One action and one variable of it, of the given kind and type.
void OneVariable(TKvEnvironment& env, const QString& kind, const QString& type = KvEnvVarType::Local,
                 const QString& fieldNames = QStringLiteral("VALUE"))
{
    env.Actions().AddAction(QStringLiteral("Act"), kind, fieldNames, QString(), QString());
    env.Variables().AddVariable(QStringLiteral("V"), QStringLiteral("Act"), QStringLiteral("VALUE"), QString(), type,
                                QString(), false);
}

} // namespace

class TestKvEnvironment : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }

private slots:
    void definitionsRoundTrip()
    {
        TKvEnvironment env;
        QStringList list{QStringLiteral("один"), QStringLiteral("two words")};
        env.Actions().AddAction(QStringLiteral("Выбор"), QStringLiteral("INPUTLIST"), QStringLiteral("VALUE"),
                                QStringLiteral("один"), QStringLiteral("remark"), &list);
        env.Actions().AddAction(QStringLiteral("Период"), QStringLiteral("INPUTRANGEDLG"),
                                QStringLiteral("BEGIN;END;TEXT"), QStringLiteral("01.01.2024|31.01.2024|январь"),
                                QString());
        env.Variables().AddVariable(QStringLiteral("CHOICE"), QStringLiteral("Выбор"), QStringLiteral("VALUE"),
                                    QStringLiteral("один"), KvEnvVarType::Server, QStringLiteral("def"), true);
        env.Variables().AddVariable(QStringLiteral("DATE_B"), QStringLiteral("Период"), QStringLiteral("BEGIN"),
                                    QString(), KvEnvVarType::Local, QString(), false);
        env.SaveToFile(Path("envvar.ini"), QStringLiteral("ENVIRONMENT"));
        env.SaveListsToFile(Path("envvar.ini"), QStringLiteral("ACT_LISTS"));

        {
            TKvIniFile ini(Path("envvar.ini"));
            // The definition lists are written in this order, one after the other.
            const QStringList keys = ini.ReadSection(QStringLiteral("ENVIRONMENT"));
            QStringList counts;
            for (const QString& k : keys)
                if (k.endsWith(QLatin1String("_Lines")))
                    counts << k.chopped(6);
            QCOMPARE(counts, (QStringList{"VARNAME", "VARACTIONNAME", "VARFIELDNAME", "VARVALUE", "VAR_TYPE",
                                          "VARDEFAULTVALUE", "VARDETECTED", "ACTNAME", "ACTTYPE", "ACTFIELDNAMES",
                                          "ACTFIELDVALUES", "ACTREMARK"}));
            QCOMPARE(ini.ReadStrings(QStringLiteral("ENVIRONMENT"), QStringLiteral("VARDETECTED")),
                     (QStringList{"TRUE", "FALSE"}));
            QCOMPARE(ini.ReadStrings(QStringLiteral("ACT_LISTS"), QStringLiteral("ACTVALUELIST0")), list);
        }

        TKvEnvironment loaded;
        loaded.LoadFromFile(Path("envvar.ini"), QStringLiteral("ENVIRONMENT"));
        loaded.LoadListsFromFile(Path("envvar.ini"), QStringLiteral("ACT_LISTS"));
        QCOMPARE(loaded.Variables().Count(), 2);
        const TKvEnvVariable* v = loaded.Variables().VariableByName(QStringLiteral("CHOICE"));
        QVERIFY(v);
        QCOMPARE(v->VarActionName, QStringLiteral("Выбор"));
        QCOMPARE(v->VarType, KvEnvVarType::Server);
        QCOMPARE(v->VarDefaultValue, QStringLiteral("def"));
        QCOMPARE(v->VarValue, QString()); // values and the detected flag are not read from definitions
        QVERIFY(!v->VarDetected);
        const TKvEnvAction* a = loaded.Actions().ActionByName(QStringLiteral("Период"));
        QCOMPARE(a->ActFieldNames, QStringLiteral("BEGIN;END;TEXT"));
        QCOMPARE(a->ActFieldValues, QStringLiteral("01.01.2024|31.01.2024|январь"));
        QCOMPARE(loaded.Actions().Items(0)->ActValueList, list);
        QCOMPARE(loaded.Actions().Items(0)->ActRemark, QStringLiteral("remark"));
    }

    void unequalListsAreRefused()
    {
        WriteRaw(Path("bad.ini"), QStringLiteral("[ENVIRONMENT]\r\nVARNAME_Lines=2\r\nVARNAME_Line_0=A\r\nVARNAME_Line_1=B\r\n"
                                                 "VARACTIONNAME_Lines=1\r\nVARFIELDNAME_Lines=2\r\nVAR_TYPE_Lines=2\r\n"));
        TKvEnvironment env;
        env.Variables().AddVariable(QStringLiteral("KEEP"), QString(), QString(), QString(), QString(), QString(), false);
        KV_EXPECT_THROW(env.LoadFromFile(Path("bad.ini"), QStringLiteral("ENVIRONMENT")), EKvEnvironmentError,
                        "Environment. Сбой. Не совпадает количество строк.");
        QCOMPARE(env.Variables().Count(), 1);
        QCOMPARE(env.Variables().Items(0)->VarName, QStringLiteral("KEEP"));
    }

    void shortDefaultsAreEmpty()
    {
        WriteRaw(Path("short.ini"), QStringLiteral("[E]\r\nVARNAME_Lines=2\r\nVARNAME_Line_0=A\r\nVARNAME_Line_1=B\r\n"
                                                   "VARACTIONNAME_Lines=2\r\nVARFIELDNAME_Lines=2\r\nVAR_TYPE_Lines=2\r\n"
                                                   "VARDEFAULTVALUE_Lines=1\r\nVARDEFAULTVALUE_Line_0=5\r\n"));
        TKvEnvironment env;
        env.LoadFromFile(Path("short.ini"), QStringLiteral("E"));
        QCOMPARE(env.Variables().Items(0)->VarDefaultValue, QStringLiteral("5"));
        QCOMPARE(env.Variables().Items(1)->VarDefaultValue, QString());
    }

    void valuesOfOneType()
    {
        TKvEnvironment env;
        env.Variables().AddVariable("L1", "", "VALUE", "", KvEnvVarType::Local, "5", false);
        env.Variables().AddVariable("L2", "", "VALUE", "", KvEnvVarType::Local, "5", false);
        env.Variables().AddVariable("S1", "", "VALUE", "server", KvEnvVarType::Server, "", false);
        TKvIniFile ini(Path("values.ini"));
        ini.WriteStrings("SEC", "FORCE_VARNAME", {"L2", "S1", "L2", "L1"});
        ini.WriteStrings("SEC", "FORCE_VARVALUE", {"6", "x", "7", ""});
        env.LoadVariablesFromIni(&ini, "SEC", KvEnvVarType::Local);
        // An empty stored value: the default, not detected; a stored one (the last line wins): detected.
        QCOMPARE(env.Variables().Items(0)->VarValue, QStringLiteral("5"));
        QVERIFY(!env.Variables().Items(0)->VarDetected);
        QCOMPARE(env.Variables().Items(1)->VarValue, QStringLiteral("7"));
        QVERIFY(env.Variables().Items(1)->VarDetected);
        QCOMPARE(env.Variables().Items(2)->VarValue, QStringLiteral("server")); // other type untouched

        TKvEnvironment empty;
        empty.Variables().AddVariable("E", "", "VALUE", "", KvEnvVarType::Local, "", false);
        empty.LoadVariablesFromIni(&ini, "SEC", KvEnvVarType::Local);
        QVERIFY(!empty.Variables().Items(0)->VarDetected);

        env.SaveVariablesToIni(&ini, "OUT", KvEnvVarType::Local);
        QCOMPARE(ini.ReadStrings("OUT", "FORCE_VARNAME"), (QStringList{"L1", "L2"}));
        QCOMPARE(ini.ReadStrings("OUT", "FORCE_VARVALUE"), (QStringList{"5", "7"}));
    }

    void actionResultsAndLists()
    {
        TKvEnvironment env;
        env.Actions().AddAction("A", "YESNO", "VALUE", "old", "");
        env.Actions().AddAction("B", "INPUTLIST", "VALUE", "", "");
        TKvIniFile ini(Path("acts.ini"));
        ini.WriteStrings("R", "ACTNAME", {"A", "X", "A"});
        ini.WriteStrings("R", "ACTFIELDVALUES", {"1", "2"}); // shorter than the names
        env.LoadActValuesFromIni(&ini, "R");
        QCOMPARE(env.Actions().Items(0)->ActFieldValues, QStringLiteral("1"));
        ini.WriteStrings("L", "ACTVALUELIST1", {"a", "b", "c", "d", "e"});
        env.LoadListsFromIni(&ini, "L");
        QCOMPARE(env.Actions().Items(1)->ActValueList.size(), 5);
        QVERIFY(env.Actions().Items(0)->ActValueList.isEmpty());
    }

    void saveWithoutFileNameWritesNothing()
    {
        TKvEnvironment env;
        env.Variables().AddVariable("A", "", "", "", "", "", false);
        env.SaveToFile(FDir.path() + QLatin1Char('/'), "ENVIRONMENT");
        env.SaveVariablesToFile(QString(), "X", KvEnvVarType::Local);
        QVERIFY(!QFile::exists(FDir.path() + "/.ini"));
    }

    void readOnlyFileIsWritten()
    {
        TKvEnvironment env;
        env.Variables().AddVariable("A", "", "", "1", KvEnvVarType::Local, "", false);
        WriteRaw(Path("ro.ini"), QString());
        QFile::setPermissions(Path("ro.ini"), QFileDevice::ReadOwner);
        env.SaveVariablesToFile(Path("ro.ini"), "S", KvEnvVarType::Local);
        TKvIniFile ini(Path("ro.ini"));
        QCOMPARE(ini.ReadStrings("S", "FORCE_VARVALUE"), QStringList{"1"});
    }

    void addVariableGeneratesName()
    {
        TKvEnvVariables vars;
        vars.AddVariable("A", "", "", "", "", "", false);
        vars.AddVariable("B", "", "", "", "", "", false);
        QCOMPARE(vars.AddVariable("", "", "", "", "", "", false)->VarName, QStringLiteral("%NEW_VAR_N_ 1%"));
        QVERIFY(vars.VariableByName("a") == nullptr); // exact names
    }

    void actions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("dialogOk");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("call");

        QTest::newRow("yes") << "YESNO" << "" << true << true << "Да" << "YesNo:Act";
        QTest::newRow("no still succeeds") << "YESNO" << "" << true << false << "Нет" << "YesNo:Act";
        QTest::newRow("input string") << "INPUTSTRING" << "was" << true << true << "answer"
                                      << "InputString:Ввод строки:Act:was";
        QTest::newRow("input string cancelled") << "INPUTSTRING" << "was" << false << false << "was"
                                                << "InputString:Ввод строки:Act:was";
        QTest::newRow("file name") << "INPUTFILENAME" << "/tmp/a.txt" << true << true << "answer"
                                   << "InputFileName:/tmp/a.txt";
        QTest::newRow("file name cancelled") << "INPUTFILENAME" << "/tmp/a.txt" << false << false << "/tmp/a.txt"
                                             << "InputFileName:/tmp/a.txt";
        QTest::newRow("directory gets a separator") << "INPUTDIRECTORY" << "" << true << true << "answer/"
                                                    << "InputDirectory:Выбор каталога:";
        QTest::newRow("date") << "INPUTDATE" << "01.02.2024" << true << true << "answer" << "InputDate:01.02.2024";
        QTest::newRow("unknown kind fails") << "SOMETHING" << "x" << false << true << "x" << "";
    }
    void actions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, before);
        QFETCH(bool, ok);
        QFETCH(bool, dialogOk);
        QFETCH(QString, result);
        QFETCH(QString, call);
        TFakeUi ui;
        ui.Ok = dialogOk;
        ui.YesNoAnswer = dialogOk;
        ui.Answer = QStringLiteral("answer");
        TKvEnvironment env;
        env.SetUi(&ui);
        OneVariable(env, kind);
        env.Actions().Items(0)->ActFieldValues = before;
        env.Variables().Items(0)->VarValue = before;
        QCOMPARE(env.CallVariable("V"), ok);
        QCOMPARE(env.Actions().Items(0)->ActFieldValues, result);
        QCOMPARE(ui.Calls.value(0), call);
        // A successful action gives its result to the variable, which is then detected.
        QCOMPARE(env.Variables().Items(0)->VarValue, ok ? result : before);
        QCOMPARE(env.Variables().Items(0)->VarDetected, ok);
    }

    void fieldsOfMultiValueResult()
    {
        TFakeUi ui;
        ui.RangeBegin = "01.03.2024";
        ui.RangeEnd = "31.03.2024";
        ui.RangeText = "март 2024";
        TKvEnvironment env;
        env.SetUi(&ui);
        env.Actions().AddAction("P", "INPUTRANGEDLG", "BEGIN; END ;TEXT", "01.01.2024|31.01.2024|январь", "");
        env.Variables().AddVariable("B", "P", "BEGIN", "", KvEnvVarType::Local, "", false);
        env.Variables().AddVariable("E", "P", "END", "", KvEnvVarType::Local, "", false);
        env.Variables().AddVariable("T", "P", "TEXT", "", KvEnvVarType::Local, "", false);
        QVERIFY(env.CallVariable("E"));
        QCOMPARE(ui.Calls.value(0), QStringLiteral("InputRange:01.01.2024:31.01.2024"));
        QCOMPARE(env.GetVariableValue("B"), QStringLiteral("01.03.2024"));
        QCOMPARE(env.GetVariableValue("E"), QStringLiteral("31.03.2024"));
        QCOMPARE(env.GetVariableValue("T"), QStringLiteral("март 2024"));

        // Cancelled: begin and end stay, the period text is emptied, the variables keep their values.
        ui.Ok = false;
        ui.RangeBegin = "x";
        QVERIFY(!env.CallVariable("B"));
        QCOMPARE(env.Actions().Items(0)->ActFieldValues, QStringLiteral("01.03.2024|31.03.2024|"));
        QCOMPARE(env.GetVariableValue("T"), QStringLiteral("март 2024"));
    }

    void listAction()
    {
        TFakeUi ui;
        TKvEnvironment env;
        env.SetUi(&ui);
        OneVariable(env, "INPUTLIST");
        TKvEnvAction* a = env.Actions().Items(0);
        a->ActValueList = QStringList{"a", "b", "a", "c"};
        a->ActFieldValues = "a";
        ui.ListEdited = true;
        ui.EditedList = QStringList{"a", "b", "a", "c", "new"};
        ui.ChosenIndex = 4;
        QVERIFY(env.CallVariable("V"));
        QCOMPARE(ui.LastPreselected, 2); // the last line equal to the current result
        QVERIFY(!ui.LastAllowEdit);
        QCOMPARE(a->ActValueList.size(), 5);
        QCOMPARE(env.GetVariableValue("V"), QStringLiteral("new"));

        env.Options |= eoListEdit;
        a->ActFieldValues = "missing";
        ui.ChosenIndex = -1;
        ui.EditedList = QStringList{"z"};
        QVERIFY(!env.CallVariable("V"));
        QVERIFY(ui.LastAllowEdit);
        QCOMPARE(ui.LastPreselected, 0);
        QCOMPARE(a->ActValueList.size(), 5); // closed without choosing: the edits are dropped

        // Every line deleted and closed: the question decides whether the empty list is kept.
        ui.EditedList.clear();
        ui.YesNoAnswer = false;
        QVERIFY(!env.CallVariable("V"));
        QCOMPARE(a->ActValueList.size(), 5);
        QCOMPARE(ui.Calls.last(), QStringLiteral("YesNo:Были удалены все стоки. Сохранить?"));
        ui.YesNoAnswer = true;
        QVERIFY(!env.CallVariable("V"));
        QVERIFY(a->ActValueList.isEmpty());
        QCOMPARE(a->ActFieldValues, QStringLiteral("missing"));
    }

    // The list action through the program's own dialogs: the strings dialog titled with the
    // action's name, its editing commands only with list editing, and a value that holds "="
    // offered and taken whole.
    void listActionInTheStringsDialog_data()
    {
        QTest::addColumn<bool>("listEdit");
        QTest::newRow("choose only") << false;
        QTest::newRow("list editing") << true;
    }
    void listActionInTheStringsDialog()
    {
        QFETCH(bool, listEdit);
        TTestDialogService dialogs;
        TKvEnvironment env;
        OneVariable(env, "INPUTLIST");
        if (listEdit)
            env.Options |= eoListEdit;
        TKvEnvAction* a = env.Actions().Items(0);
        a->ActValueList = QStringList{"Склад=2", "Касса"};
        a->ActFieldValues = "Касса";
        QString title;
        QStringList nodes;
        int preselected = -1;
        bool add = false, edit = false, del = false;
        dialogs.ExpectModal(QStringLiteral("KvStringsDialog"), [&](QDialog* d) {
            title = d->windowTitle();
            auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                nodes << tree->topLevelItem(i)->text(0);
            preselected = tree->indexOfTopLevelItem(tree->currentItem());
            add = KvChild<QAction>(d, "actAdd")->isEnabled();
            edit = KvChild<QAction>(d, "actEdit")->isEnabled();
            del = KvChild<QAction>(d, "actDelete")->isEnabled();
            tree->setCurrentItem(tree->topLevelItem(0));
            return int(mrOk);
        });
        QVERIFY(env.CallVariable("V"));
        dialogs.VerifyAllUsed();
        QCOMPARE(title, QStringLiteral("Act"));
        QCOMPARE(nodes, (QStringList{"Склад=2", "Касса"}));
        QCOMPARE(preselected, 1);
        QCOMPARE(QList<bool>({add, edit, del}), QList<bool>({listEdit, listEdit, listEdit}));
        QCOMPARE(env.GetVariableValue("V"), QStringLiteral("Склад=2"));
        QCOMPARE(a->ActValueList, (QStringList{"Склад=2", "Касса"}));
    }

    void windowActions()
    {
        TKvEnvironment env;
        OneVariable(env, "WINDOW Клиенты", KvEnvVarType::Local, "ID");
        env.Variables().Items(0)->VarFieldName = "ID";
        env.Actions().AddAction("H", "HIDEWINDOW Клиенты", "ID", "7", "");
        QVERIFY(!env.CallVariable("V")); // no handler: nothing happens

        QList<TAskWindowRec> requests;
        bool accept = true;
        env.OnCallWindow = [&](const TAskWindowRec& r) {
            requests << r;
            TAskWindowRec answer = r;
            answer.Accepted = accept;
            answer.Value = "42";
            return answer;
        };
        env.Actions().Items(0)->ActFieldValues = "1";
        QVERIFY(env.CallVariable("V"));
        QCOMPARE(requests.last().Window, QStringLiteral("Клиенты"));
        QCOMPARE(requests.last().KeyFieldName, QStringLiteral("ID"));
        QCOMPARE(requests.last().Value, QStringLiteral("1"));
        QVERIFY(requests.last().Accepted);
        QCOMPARE(env.GetVariableValue("V"), QStringLiteral("42"));

        accept = false;
        QVERIFY(!env.CallAction("Act", QString(), QString()));
        QVERIFY(env.CallAction("H", QString(), QString())); // a hidden pick succeeds in any case
        QVERIFY(!requests.last().Accepted);
        QCOMPARE(env.Actions().Items(1)->ActFieldValues, QStringLiteral("7"));

        // A pick of several fields: each piece of the picked values is trimmed.
        env.Actions().AddAction("W", "WINDOW Клиенты", "NAME; CITY", "", "");
        env.Variables().AddVariable("N", "W", "NAME", "", KvEnvVarType::Local, "", false);
        env.Variables().AddVariable("C", "W", "CITY", "", KvEnvVarType::Local, "", false);
        env.OnCallWindow = [](const TAskWindowRec& r) {
            TAskWindowRec answer = r;
            answer.Value = QStringLiteral(" a |c ");
            return answer;
        };
        QVERIFY(env.CallVariable("N"));
        QCOMPARE(QStringList({env.GetVariableValue("N"), env.GetVariableValue("C")}), QStringList({"a", "c"}));
    }

    void systemValuesAndEnvironmentVariables()
    {
        TKvEnvironment env;
        OneVariable(env, "OUTVARIABLE SYS_TIME", KvEnvVarType::Dynamic);
        QVERIFY(!env.CallVariable("V")); // no handler
        int tick = 0;
        QStringList asked;
        env.OnCallVariable = [&](TKvEnvAction*, const QString& name) {
            asked << name;
            return QString::number(++tick);
        };
        // A dynamic variable runs its action on every read.
        QCOMPARE(env.GetVariableValue("V"), QStringLiteral("1"));
        QCOMPARE(env.GetVariableValue("V"), QStringLiteral("2"));
        QCOMPARE(asked.first(), QStringLiteral("SYS_TIME"));
        // ... but once per replacement, however often the text names it.
        QCOMPARE(env.ReplaceVariables("[V]-[V]"), QStringLiteral("3-3"));

        qputenv("KV_ENV_TEST_VALUE", "from env");
        env.Actions().AddAction("G", "GETENVVAR KV_ENV_TEST_VALUE", "VALUE", "", "");
        QVERIFY(env.CallAction("G", QString(), QString()));
        QCOMPARE(env.Actions().Items(1)->ActFieldValues, QStringLiteral("from env"));
    }

    void restartEvent()
    {
        TFakeUi ui;
        TKvEnvironment env;
        env.SetUi(&ui);
        OneVariable(env, "INPUTSTRING", KvEnvVarType::Restart);
        int restarts = 0;
        bool restarted = true;
        env.OnRestartApplication = [&](QObject*) {
            ++restarts;
            return restarted;
        };
        ui.Ok = false;
        QVERIFY(!env.CallVariable("V"));
        QCOMPARE(restarts, 0);
        ui.Ok = true;
        ui.Answer = QStringLiteral("Урал");
        QVERIFY(env.CallVariable("V"));
        QCOMPARE(restarts, 1);
        QCOMPARE(env.GetVariableValue("V"), QStringLiteral("Урал"));
        // A restart that did not take place (a window kept open) leaves the value as it was.
        restarted = false;
        ui.Answer = QStringLiteral("Юг");
        QVERIFY(!env.CallVariable("V"));
        QCOMPARE(restarts, 2);
        QCOMPARE(env.GetVariableValue("V"), QStringLiteral("Урал"));
        QCOMPARE(env.Actions().Items(0)->ActFieldValues, QStringLiteral("Урал"));
    }

    void missingNames()
    {
        TKvEnvironment env;
        env.Variables().AddVariable("V", "Nothing", "VALUE", "", KvEnvVarType::Local, "", false);
        KV_EXPECT_THROW(env.GetVariableValue("W"), EKvEnvironmentError, "Переменная не найдена W");
        KV_EXPECT_THROW(env.CallVariable("W"), EKvEnvironmentError, "Переменная не найдена W");
        KV_EXPECT_THROW(env.CallVariable("V"), EKvEnvironmentError, "Действие не найдено Nothing");
        KV_EXPECT_THROW(env.CallAction("Nope", QString(), QString()), EKvEnvironmentError, "Действие не найдено Nope");
    }

    void replaceVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("twice") << "[A] and [A]" << "1 and 1";
        // The first bracketed name that is no variable ends the replacement.
        QTest::newRow("other case is no variable") << "[a] [A]" << "[a] [A]";
        QTest::newRow("unknown before a variable") << "[USER_NAME] [B]" << "[USER_NAME] [B]";
        QTest::newRow("unknown after a variable") << "[A] [x] [B]" << "1 [x] [B]";
        // A variable replaced before that is replaced wherever its name stands, after it too.
        QTest::newRow("replaced variable after the unknown one")
            << "Регион: [РЕГИОН], нет: [X], снова: [РЕГИОН]" << "Регион: Урал, нет: [X], снова: Урал";
        QTest::newRow("variable of a value after the unknown one") << "[C] [x] [B] [A]" << "<two> [x] two [A]";
        QTest::newRow("unknown inside a value") << "[D] [A]" << "<[zz]> [A]";
        QTest::newRow("closing bracket first") << "a] [A]" << "a] [A]";
        QTest::newRow("no closing bracket") << "[A" << "[A";
        QTest::newRow("nested brackets") << "[[A]]" << "[[A]]";
        QTest::newRow("value naming another variable") << "[C]" << "<two>";
        QTest::newRow("value naming itself") << "[SELF]" << "x[SELF]y";
        QTest::newRow("cycle") << "[P]" << "p-q-[P]";
        QTest::newRow("empty name") << "[]" << "[]";
    }
    void replaceVariables()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TKvEnvironment env;
        auto add = [&](const QString& name, const QString& value) {
            env.Variables().AddVariable(name, "", "VALUE", value, KvEnvVarType::Local, "", false);
        };
        add("A", "1");
        add("B", "two");
        add("C", "<[B]>");
        add("D", "<[zz]>");
        add("SELF", "x[SELF]y");
        add("P", "p-[Q]");
        add("Q", "q-[P]");
        add("РЕГИОН", "Урал");
        QCOMPARE(env.ReplaceVariables(text), expected);
    }

    void replaceInSql_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected"); // empty: refused
        QTest::newRow("quoted literal doubles apostrophes")
            << "O'Brien" << "WHERE NAME = '[V]'" << "WHERE NAME = 'O''Brien'";
        QTest::newRow("injection inside literal stays a value")
            << "x' OR '1'='1" << "WHERE NAME = '[V]'" << "WHERE NAME = 'x'' OR ''1''=''1'";
        QTest::newRow("number outside literal") << "-12,5" << "WHERE ID = [V]" << "WHERE ID = -12.5";
        QTest::newRow("quote in a comment opens no literal") << "1 OR 1=1" << "/* it's */ WHERE ID = [V]" << "";
        QTest::newRow("quote in a line comment") << "1 OR 1=1" << "-- don't\r\nWHERE ID = [V]" << "";
        QTest::newRow("quote in an identifier") << "1 OR 1=1" << "SELECT \"it's\" FROM T WHERE ID = [V]" << "";
        QTest::newRow("value closing a comment") << "*/ DROP" << "/* [V] */ SELECT 1" << "";
        QTest::newRow("date outside literal") << "01.02.2024" << "WHERE D = [V]" << "WHERE D = 01.02.2024";
        QTest::newRow("null outside literal") << "null" << "WHERE D IS [V]" << "WHERE D IS null";
        QTest::newRow("quoted value outside literal") << "'a''b'" << "WHERE N = [V]" << "WHERE N = 'a''b'";
        QTest::newRow("text outside literal is refused") << "1 OR 1=1" << "WHERE ID = [V]" << "";
        QTest::newRow("after a closed literal") << "x" << "WHERE A = 'it''s' AND B = [V]" << "";
        QTest::newRow("a name that is no variable ends the replacement")
            << "1" << "SELECT [FIELD] FROM T WHERE ID = [V]" << "SELECT [FIELD] FROM T WHERE ID = [V]";
        QTest::newRow("non-variable brackets after it untouched") << "1" << "SELECT ID FROM T WHERE ID = [V] AND [FIELD] = 2"
                                                                 << "SELECT ID FROM T WHERE ID = 1 AND [FIELD] = 2";
        QTest::newRow("replaced after the name that ends the search, quoted as it stands")
            << "O'Brien" << "WHERE A = '[V]' AND [FIELD] = '[V]'" << "WHERE A = 'O''Brien' AND [FIELD] = 'O''Brien'";
        QTest::newRow("refused after the name that ends the search")
            << "1 OR 1=1" << "WHERE A = '[V]' AND [FIELD] = [V]" << "";
    }
    void replaceInSql()
    {
        QFETCH(QString, value);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        TKvEnvironment env;
        env.Variables().AddVariable("V", "", "VALUE", value, KvEnvVarType::Local, "", false);
        if (expected.isEmpty())
            KV_EXPECT_THROW(env.ReplaceVariablesInSql(sql), EKvEnvironmentError, "[V]");
        else
            QCOMPARE(env.ReplaceVariablesInSql(sql), expected);
    }

    void copyInformation()
    {
        TKvEnvironment env;
        env.Caption = "cap";
        QStringList list{"x"};
        env.Actions().AddAction("A", "YESNO", "VALUE", "Да", "r", &list);
        env.Variables().AddVariable("V", "A", "VALUE", "Да", KvEnvVarType::Server, "d", true);
        env.AddOutAction("line");
        env.Options = eoListEdit;
        env.OnCallVariable = [](TKvEnvAction*, const QString&) { return QStringLiteral("sys"); };
        TKvEnvironment copy;
        copy.Variables().AddVariable("OLD", "", "", "", "", "", false);
        env.CopyInformationTo(&copy);
        QCOMPARE(copy.Caption, QStringLiteral("cap"));
        QCOMPARE(copy.Variables().Count(), 1);
        QCOMPARE(copy.Variables().Items(0)->VarDefaultValue, QStringLiteral("d"));
        QVERIFY(copy.Variables().Items(0)->VarDetected);
        QCOMPARE(copy.Actions().Items(0)->ActValueList, list);
        QCOMPARE(copy.OutActions(), QStringList{"line"});
        QVERIFY(copy.Options.testFlag(eoListEdit));
        QVERIFY(copy.OnCallVariable);
        // A deep copy: changing the copy leaves the original alone.
        copy.Variables().Items(0)->VarValue = "changed";
        QCOMPARE(env.Variables().Items(0)->VarValue, QStringLiteral("Да"));
    }
};

QTEST_MAIN(TestKvEnvironment)
#include "tst_kvenvironment.moc"
