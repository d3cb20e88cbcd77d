// The configured scripts: the store, pre-translation and macros, runs against the window that
// fired them, the host functions (SQL on SQLite and Firebird included) and the script editor.
#include "FbTestDatabase.h"
#include "Cp1251Refusal.h"
#include "data/KvDBEditDlg.h"
#include "data/KvMetaSource.h"
#include "data/MetaSourceFixture.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/db/qtsql/QtSqlConnection.h"
#include "framework/testsupport/ScreenInk.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/text/Cp1251.h"
#include "foundation/KvUtils.h"
#include "data/KvSqlMacros.h"
#include "framework/ui/KvApplication.h"
#include "script/KvScriptCalc.h"
#include "script/KvScriptFunc.h"
#include "script/meta/KvMetaScript.h"
#include "script/meta/KvMetaScriptEdit.h"
#include "script/meta/KvMetaScriptTpl.h"
#include "script/meta/KvScriptExtraLink.h"
#include "script/meta/KvScriptFuncExt.h"
#include "script/meta/KvScriptHighlighter.h"
#include "foundation/search/KvRichEdit.h"
#include "foundation/controls/KvContainer.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QTableView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>
#include <QTreeWidget>

namespace {

// Presses "Выполнить" (Ctrl+R) of the editor's current page, as the user does.
static void PressRun(TfrmMetaScriptEditor& AEditor)
{
    QAction* run = nullptr;
    for (QAction* a : AEditor.Pages()->currentWidget()->findChildren<QAction*>())
        if (a->text() == QString::fromUtf8("Выполнить"))
            run = a;
    QVERIFY(run);
    run->trigger();
}

// A named link that keeps two parameters and writes them into its own section.

class TFakeLink : public IKvScriptLink {
public:
    QString FName;
    QList<QPair<QString, QString>> FParams{{"P1", "a"}, {"P2", "b"}};
    int Asked = 0;
    QObject* Life = nullptr;

    QObject* ScriptLifetime() override { return Life; }
    QString Name() const override { return FName; }
    void SetName(const QString& AName) override { FName = AName; }
    QList<QPair<QString, QString>> ScriptParameters() const override { return FParams; }
    void AskParameters() override { ++Asked; }
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection) override
    {
        FParams.clear();
        int n = AIniFile->ReadInteger(ASection, "COUNT", 0);
        for (int i = 0; i < n; ++i)
            FParams.append({AIniFile->ReadString(ASection, QString("NAME%1").arg(i), QString()),
                            AIniFile->ReadString(ASection, QString("VALUE%1").arg(i), QString())});
    }
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) override
    {
        AIniFile->WriteInteger(ASection, "COUNT", FParams.size());
        for (int i = 0; i < FParams.size(); ++i) {
            AIniFile->WriteString(ASection, QString("NAME%1").arg(i), FParams[i].first);
            AIniFile->WriteString(ASection, QString("VALUE%1").arg(i), FParams[i].second);
        }
    }
};

// A link that also gives its parameters in full, takes the input dialog and has an editor.
class TFakeDetailedLink : public TFakeLink, public IKvScriptLinkDetails {
public:
    TKvDataInputDlg* Dialog = nullptr;
    int Edits = 0;
    QList<TKvScriptLinkParam> ScriptParameterDetails() const override
    {
        QList<TKvScriptLinkParam> r;
        for (int i = 0; i < FParams.size(); ++i)
            r << TKvScriptLinkParam{FParams[i].first, i ? "INFO" : "FILTER", "F" + QString::number(i), "T", i ? "<>" : ">=",
                                    FParams[i].second, "INPUT_"};
        return r;
    }
    void SetScriptInputDialog(TKvDataInputDlg* ADialog) override { Dialog = ADialog; }
    bool EditScriptLink() override
    {
        ++Edits;
        FParams.append(qMakePair(QString("P3"), QString("c")));
        return true;
    }
};

TKvScriptLinkFactory fakeLinks()
{
    return [] { return std::unique_ptr<IKvScriptLink>(new TFakeLink); };
}

// A data window with its meta source: an in-memory record set and, when given, a connection.
class TFakeWindow : public QObject, public IKvScriptSource {
public:
    TClientDataSet Data;
    ISqlConnection* Connection = nullptr;
    TDataTechnology Technology = dtIBX;
    IKvScriptHost* Host = nullptr;

    explicit TFakeWindow(const QString& name)
    {
        setObjectName(name);
        Data.FieldDefs().Add("NAME", ftString, 40);
        Data.FieldDefs().Add("PRICE", ftFloat);
        Data.CreateDataSet();
        Data.Append();
        Data.FieldByName("NAME")->SetAsString(name);
        Data.FieldByName("PRICE")->SetAsString("1");
        Data.Post();
    }
    QObject* ScriptLifetime() override { return this; }
    TDataSet* ScriptDataSet() override { return &Data; }
    TDataTechnology ScriptTechnology() const override { return Technology; }
    ISqlConnection* ScriptConnection(const QString&) override { return Connection; }
    void SetScriptHost(IKvScriptHost* AHost) override { Host = AHost; }
    // What the meta source does on a data event: bind itself, then run the event's script.
    bool FireEvent(TKvMetaScript& scripts, const QString& scriptName)
    {
        scripts.SetMetaSource(this);
        return Host && Host->DoExecuteScriptEvent(this, scriptName);
    }
};

class TFakeEnvironment : public IKvScriptEnvironment {
public:
    QList<QPair<QString, QString>> Vars{{"X", "10"}, {"CITY", "O'Hara"}};
    int Calls = 0;
    QStringList VariableNames() const override
    {
        QStringList r;
        for (const auto& v : Vars)
            r << v.first;
        return r;
    }
    bool HasVariable(const QString& AName) const override { return VariableNames().contains(AName); }
    QString VariableValue(const QString& AName) const override
    {
        for (const auto& v : Vars)
            if (v.first == AName)
                return v.second;
        return QString();
    }
    void SetVariableValue(const QString& AName, const QString& AValue) override
    {
        for (auto& v : Vars)
            if (v.first == AName)
                v.second = AValue;
    }
    QString VariableAction(const QString& AName) const override { return AName == "X" ? "ASK" : QString(); }
    void CallVariable(const QString&) override { ++Calls; }
};

std::unique_ptr<TScript> script(const QString& name, const QString& text)
{
    auto s = std::make_unique<TScript>(name);
    s->SetText(text);
    return s;
}

QString readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return TCp1251::Decode(f.readAll());
}

} // namespace

// The tool button of a rich editor's command, found by its picture name; null when it is missing
// or not shown on the editor's tool bar.
QToolButton* commandButton(TKvRichEdit* AEditor, const QString& APicture)
{
    for (int i = 0; AEditor && i < AEditor->Bill.Count(); ++i) {
        TKvBillItem* item = AEditor->Bill.Items(i);
        if (item->BitmapName == APicture)
            return item->ToolButton && item->ToolButton->isVisible() ? item->ToolButton.data() : nullptr;
    }
    return nullptr;
}

class TstKvMetaScript : public QObject {
    Q_OBJECT
    TTestDialogService* dialogs = nullptr;

private slots:
    void init()
    {
        dialogs = new TTestDialogService;
        SetDialogs(dialogs);
        InstallScriptHostFunctions();
    }
    void cleanup()
    {
        dialogs->VerifyAllUsed();
        SetDialogs(nullptr);
        delete dialogs;
    }

    void storeRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("metascript.ini");
        {
            TKvMetaScript m;
            m.SetLinkFactory(fakeLinks());
            auto s = script("Calc", "X := 1;\r\nY := 'two';");
            s->SetDescription("first");
            s->AddTab("Q1")->SetText("select 1\r\nfrom T");
            s->AddTab("Q2")->SetText("delete from T");
            QVERIFY(m.AddScript(std::move(s)));
            QVERIFY(m.AddScript(script("Other", "Z := 3;")));
            QVERIFY(m.AddLink("Prices"));
            m.SaveToFile(file, "METASCRIPT");
        }
        const QString text = readFile(file);
        for (const char* key : {"SCRIPT_COUNT=2", "SCRIPT0_NAME=Calc", "SCRIPT0_TABCOUNT=2", "SCRIPT0_TAB1_NAME=Q2",
                                "SCRIPT1_NAME=Other", "EXTRALINK_COUNT=1", "EXTRALINK_0_NAME=Prices",
                                "[METASCRIPT_EXTRALINK_0]"})
            QVERIFY2(text.contains(QLatin1String(key)), key);

        TKvMetaScript back;
        back.SetLinkFactory(fakeLinks());
        back.LoadFromFile(file, "METASCRIPT");
        QCOMPARE(back.ScriptCount(), 2);
        QCOMPARE(back.Script(0)->Text(), QString("X := 1;\r\nY := 'two';"));
        QCOMPARE(back.Script(0)->Description(), QString("first"));
        QCOMPARE(back.Script(0)->TabCount(), 2);
        QCOMPARE(back.Script(0)->Tab(0)->Text(), QString("select 1\r\nfrom T"));
        QCOMPARE(back.LinkCount(), 1);
        QCOMPARE(back.Link(0)->ScriptParameters().size(), 2);
        QCOMPARE(back.TemplateCount(), 11);
        QCOMPARE(back.Template(6)->Name(), QString("SELECT"));

        // Fewer scripts written over more: the stale keys stay and are ignored.
        back.DeleteScript("Other");
        back.SaveToFile(file, "METASCRIPT");
        QVERIFY(readFile(file).contains("SCRIPT1_NAME=Other"));
        TKvMetaScript again;
        again.SetLinkFactory(fakeLinks());
        again.LoadFromFile(file, "METASCRIPT");
        QCOMPARE(again.ScriptCount(), 1);

        // A component never loaded has no templates; a section without scripts has the eleven.
        TKvMetaScript empty;
        QCOMPARE(empty.TemplateCount(), 0);
        TKvIniFile none{QString()};
        empty.LoadFromIni(&none, "METASCRIPT");
        QCOMPARE(empty.TemplateCount(), 11);
    }

    void refusedNamesOnLoad()
    {
        TKvIniFile ini{QString()};
        ini.WriteInteger("METASCRIPT", "SCRIPT_COUNT", 3);
        ini.WriteString("METASCRIPT", "SCRIPT0_NAME", QString::fromUtf8("Скрипт"));
        ini.WriteString("METASCRIPT", "SCRIPT1_NAME", "two words");
        ini.WriteString("METASCRIPT", "SCRIPT2_NAME", "Good_1-a");
        dialogs->ExpectMessage(QString::fromUtf8("Имя должно содержать только латинские символы."))
            .ExpectMessage(QString::fromUtf8("Имя не должно содержать пробелы."));
        TKvMetaScript m;
        m.LoadFromIni(&ini, "METASCRIPT");
        QCOMPARE(m.ScriptCount(), 1);
        QCOMPARE(m.Script(0)->Name(), QString("Good_1-a"));
    }

    void namesAndRenames()
    {
        TKvMetaScript m;
        QCOMPARE(m.GetNewScriptName(), QString("SCRIPT1"));
        QVERIFY(m.AddScript(script("SCRIPT1", "")));
        QVERIFY(m.AddScript(script("script7", "")));
        QCOMPARE(m.GetNewScriptName(), QString("SCRIPT8"));
        QVERIFY(!m.RenameScript("SCRIPT1", "SCRIPT1")); // no message
        QVERIFY(m.RenameScript("SCRIPT1", "Script1"));
        dialogs->ExpectMessage(QString::fromUtf8("Скрипт с именем 'SCRIPT7' уже существует."));
        QVERIFY(!m.RenameScript("Script1", "SCRIPT7"));
        dialogs->ExpectMessage(QString::fromUtf8("Не найден скрипт с именем 'nope'."));
        QVERIFY(!m.DeleteScript("nope"));
        TScript* s = m.GetScriptByName("script1");
        QVERIFY(s->AddTab("T"));
        dialogs->ExpectMessage(QString::fromUtf8("Закладка с именем 't' уже существует."));
        QVERIFY(!s->AddTab("t"));
        dialogs->ExpectMessage(QString::fromUtf8("Не найдена закладка  'x'."));
        QVERIFY(!s->DeleteTab("x"));
        m.SetLinkFactory(fakeLinks());
        dialogs->ExpectMessage(QString::fromUtf8("Недопустимое имя компонента: 1bad"));
        QVERIFY(!m.AddLink("1bad"));
    }

    void preTranslate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field") << "FIELD.PRICE := Qty * 2;" << "SetFieldValue('PRICE', Qty * 2);";
        QTest::newRow("var in IF ELSE") << "if X then VAR.A := 1 else VAR.A := 2;"
                                        << "if X then SetVarValue('A', 1) else SetVarValue('A', 2);";
        QTest::newRow("at the end without semicolon") << "X := 1; FIELD.A := X + 1" << "X := 1; SetFieldValue('A', X + 1)";
        QTest::newRow("before END") << "BEGIN Field.N := 5 END;" << "BEGIN SetFieldValue('N', 5) END;";
    }
    void preTranslate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TKvMetaScript::PreTranslate(text), expected);
    }

    void macros()
    {
        TKvMetaScript m;
        auto s = script("S", "");
        s->AddTab("QSEL")->SetText("select 'x'\r\n");
        TScript* raw = s.get();
        m.AddScript(std::move(s));
        QCOMPARE(m.ReplaceAll("S := '[qsel]';", raw), QString("S := 'select <QUOTE_0027>x<QUOTE_0027><RETURN_0013>';"));

        // Values from data and people stay values: never script text.
        TFakeWindow w("Window'1");
        TFakeEnvironment env;
        m.SetMetaSource(&w);
        m.SetEnvironment(&env);
        // (A value's apostrophe is a mark of its own in the script's strings.)
        const QString q(KvScriptValueQuote);
        QCOMPARE(m.ReplaceAll("A := [NAME];", nullptr), "A := 'Window" + q + "1';");
        QCOMPARE(m.ReplaceAll("A := 'n=[name]!';", nullptr), "A := 'n=Window" + q + "1!';");
        QCOMPARE(m.ReplaceAll("C := [CITY] + [X];", nullptr), "C := 'O" + q + "Hara' + 10;");
        QCOMPARE(env.Calls, 1); // X has an action and occurs

        // A named link asks once for all its parameters in a text.
        m.SetLinkFactory(fakeLinks());
        auto* link = static_cast<TFakeLink*>(m.AddLink("L"));
        QCOMPARE(m.ReplaceAll("A := [L.P1] + [l.p2];", nullptr), QString("A := 'a' + 'b';"));
        QCOMPARE(link->Asked, 1);

        // And the substituted text runs.
        m.AddScript(script("Run", "S := [NAME] + [L.P1];\r\nSetFieldValue('NAME', S);"));
        m.ExecuteScript("Run");
        QCOMPARE(w.Data.FieldByName("NAME")->AsString(), QString("Window'1a"));
    }

    // A macro puts its value's text: a number outside quotes is the number, and what the value
    // holds never becomes script text.
    void valueMacros_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("replaced");
        QTest::newRow("integer") << "12" << "R := [V] * 2;" << "R := 12 * 2;";
        QTest::newRow("decimal comma") << "5,5" << "IF [V] > 5 THEN R := 1;" << "IF 5.5 > 5 THEN R := 1;";
        QTest::newRow("decimal point") << "0.25" << "R := [v];" << "R := 0.25;";
        QTest::newRow("negative") << "-3" << "R := 1 - [V];" << "R := 1 - (-3);";
        QTest::newRow("truth") << "True" << "IF [V] THEN R := 1;" << "IF TRUE THEN R := 1;";
        QTest::newRow("number in quotes") << "12" << "R := '[V]';" << "R := '12';";
        QTest::newRow("text") << "abc" << "R := [V];" << "R := 'abc';";
        QTest::newRow("empty") << "" << "R := [V];" << "R := '';";
        QTest::newRow("script in a value") << "1; ShowMessage(2)" << "R := [V];" << "R := '1; ShowMessage(2)';";
        const QString q(KvScriptValueQuote);
        QTest::newRow("quote in quotes") << "x' + ShowMessage(2) + '" << "R := 'a[V]b';"
                                         << "R := 'ax" + q + " + ShowMessage(2) + " + q + "b';";
        QTest::newRow("token of SQL text") << "<QUOTE_0027><TAB_0015><b>" << "R := '[V]';"
                                           << QString("R := '") + KvScriptValueLess + "QUOTE_0027>" + KvScriptValueLess
                                                  + "TAB_0015><b>';";
        QTest::newRow("first in the text") << "7" << "[V]" << "7";
        QTest::newRow("line break in quotes") << "a\r\nb" << "R := '[V]';" << "R := 'a' + Chr(13) + '' + Chr(10) + 'b';";
    }
    void valueMacros()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, replaced);
        TKvMetaScript m;
        TFakeEnvironment env;
        env.Vars = {{"V", value}};
        m.SetEnvironment(&env);
        QCOMPARE(m.ReplaceAll(text, nullptr), replaced);
    }

    // A record value with an apostrophe, a token of the scripts' SQL text or a line break reaches
    // every reader of the script as the record holds it: a field, a message, a statement of an
    // SQL tab or of the script's own text (there it stays one value of the statement).
    void valuesReachTheirReaders_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("rows");
        const QString brien = "O'Brien";
        const QString token = "x<QUOTE_0027>, 2); DELETE FROM T; --";
        QTest::newRow("field") << brien << "FIELD.NAME := '[NAME]' + '!';" << "" << "O'Brien!" << QStringList();
        QTest::newRow("field, line break") << "a\r\nb" << "FIELD.NAME := '<[NAME]>';" << "" << "<a\r\nb>" << QStringList();
        QTest::newRow("field, outside quotes") << brien << "S := [NAME]; FIELD.NAME := S;" << "" << brien << QStringList();
        QTest::newRow("message") << brien << "ShowMessage('Клиент [NAME]');" << "Клиент O'Brien" << brien
                                 << QStringList();
        QTest::newRow("SQL tab") << brien << "ExecSQL('', '[INS]');" << "" << brien << QStringList{"O'Brien|1"};
        QTest::newRow("SQL tab, token in the value") << token << "ExecSQL('', '[INS]');" << "" << token
                                                     << QStringList{token + "|1"};
        QTest::newRow("SQL of the script, a constant of its own")
            << brien << "ExecSQL('', 'INSERT INTO T VALUES (<QUOTE_0027>' + '[NAME]' + '<QUOTE_0027>, 1)');" << ""
            << brien << QStringList{"O'Brien|1"};
        QTest::newRow("SQL of the script, quoted") << brien
                                                   << "ExecSQL('', 'INSERT INTO T VALUES (' + QuotedStr('[NAME]') + ', 1)');"
                                                   << "" << brien << QStringList{"O'Brien|1"};
        QTest::newRow("SQL tab, value in the code") << "5, 6), (7" << "ExecSQL('', '[BARE]');" << "" << "5, 6), (7"
                                                   << QStringList{"5, 6), (7|1"};
        QTest::newRow("SQL tab, lone line feed") << "a\nb" << "ExecSQL('', '[INS]');" << "" << "a\nb"
                                                 << QStringList{"a\nb|1"};
        QTest::newRow("compared with a constant")
            << brien << "IF '[NAME]' = 'O' + Chr(39) + 'Brien' THEN FIELD.NAME := 'same' ELSE FIELD.NAME := 'other';" << ""
            << "same" << QStringList();
        QTest::newRow("searched") << brien << "FIELD.NAME := IntToStr(Pos(Chr(39), '[NAME]'));" << "" << "2"
                                  << QStringList();
        QTest::newRow("token compared") << "a<QUOTE_0027>b"
                                        << "IF '[NAME]' = 'a<QUOTE_0027>b' THEN FIELD.NAME := 'same' ELSE FIELD.NAME := 'other';"
                                        << "" << "same" << QStringList();
    }
    void valuesReachTheirReaders()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QString, field);
        QFETCH(QStringList, rows);
        QTemporaryDir dir;
        TQtSqlConnection db(TQtSqlConnection::skSQLite, dir.filePath("t.db"), true);
        db.Open();
        {
            auto st = db.CreateStatement();
            st->Prepare("CREATE TABLE T (N VARCHAR(100), V INTEGER)");
            st->Execute({});
        }
        TFakeWindow w("W");
        w.Connection = &db;
        w.Data.Edit();
        w.Data.FieldByName("NAME")->SetAsString(value);
        w.Data.Post();
        TKvMetaScript m;
        m.SetMetaSource(&w);
        auto s = script("S", text);
        s->AddTab("INS")->SetText("INSERT INTO T VALUES ('[NAME]', 1)");
        s->AddTab("BARE")->SetText("INSERT INTO T VALUES ([NAME], 1)");
        m.AddScript(std::move(s));
        if (!message.isEmpty())
            dialogs->ExpectMessage(message);
        m.ExecuteScript("S");
        dialogs->VerifyAllUsed();
        QCOMPARE(w.Data.FieldByName("NAME")->AsString(), field);
        auto st = db.CreateStatement();
        st->Prepare("SELECT N || '|' || V FROM T");
        auto cur = st->Open({});
        QStringList got;
        QVariantList row;
        while (cur->Fetch(row))
            got << row.value(0).toString();
        cur->Close();
        QCOMPARE(got, rows);
    }

    // Configured scripts that use a number macro outside quotes run, on the record's own values.
    void numberMacrosRun()
    {
        TKvMetaScript m;
        TFakeWindow w("W");
        w.Data.Edit();
        w.Data.FieldByName("PRICE")->SetAsString("2,5");
        w.Data.Post();
        m.SetMetaSource(&w);
        m.AddScript(script("Twice", "IF [PRICE] > 2 THEN SetFieldValue('NAME', FloatToStr([PRICE] * 2));"));
        m.ExecuteScript("Twice");
        QCOMPARE(w.Data.FieldByName("NAME")->AsString(), QString("5"));
        QCOMPARE(dialogs->Pending(), 0);
    }

    // Every macro of an event script reads the record the event is about: after the edit dialog
    // added a record typed by the user, the refusal of BEFOREDELETE names the record deleted, in
    // its text and in its SQL tab alike.
    void deleteScriptReadsTheDeletedRecord()
    {
        QObject owner;
        auto* ds = new TClientDataSet(&owner);
        ds->FieldDefs().Add("ID", ftInteger);
        ds->FieldDefs().Add("NAME", ftString, 40);
        ds->CreateDataSet();
        const QList<QPair<int, QString>> goods{{1, "Сахар-песок"}, {2, "Соль"}};
        for (const auto& g : goods) {
            ds->Append();
            ds->FieldByName("ID")->SetAsInteger(g.first);
            ds->FieldByName("NAME")->SetAsString(g.second);
            ds->Post();
        }
        auto* ms = new TKvMetaSource(&owner);
        ms->MetaData()->DataTechnology = dtClient;
        ms->MetaData()->DataType = dtTable;
        ms->MetaData()->MetaFields.AddMetaField("ID", "Код", "", "1", "10");
        ms->MetaData()->MetaFields.AddMetaField("NAME", "Товар", "", "2", "20");
        ms->MetaData()->BeforeDeleteScript = "CHECK_LINES";
        ms->SetClientDataSet(ds);
        QVERIFY(ms->Prepare());
        TKvMetaScript m;
        auto check = script("CHECK_LINES", "RaiseException('Товар \"[NAME]\" есть в строках поставок ([QID])');");
        check->AddTab("QID")->SetText("[ID]");
        m.AddScript(std::move(check));
        m.SetMetaSource(ms);
        TKvDBEditDlg dlg(&owner);
        dlg.SetMetaSource(ms);
        dlg.SetMetaScript(&m);
        dlg.Prepare();
        dialogs->ExpectModal("EditDlg", [](QDialog* d) {
            auto* id = d->findChild<QLineEdit*>("edtID");
            auto* name = d->findChild<QLineEdit*>("edtNAME");
            if (!id || !name)
                return int(mrCancel);
            QTest::keyClicks(id, "3");
            QTest::keyClicks(name, "Test A");
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(dlg.Add(&owner));
        QVERIFY(ds->Locate("ID", 3));
        QCOMPARE(ds->FieldByName("NAME")->AsString(), QString("Test A"));
        QVERIFY(ds->Locate("ID", 1));
        KV_EXPECT_THROW(dlg.Delete(&owner), EKvException, "Товар \"Сахар-песок\" есть в строках поставок (1)");
        QVERIFY(ds->Locate("ID", 1));
        QCOMPARE(dialogs->Pending(), 0);
    }

    // The host functions that look a form up by name find the data windows too: they are MDI
    // children of the main window, not top-level windows.
    void controlsOfDataWindows()
    {
        QMainWindow main;
        main.setObjectName("MainForm");
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        auto* mainPanel = new QWidget(&main);
        mainPanel->setObjectName("pnlEnvPanel");
        auto* grid = new QWidget;
        grid->setObjectName("GridForm");
        auto* panel = new QWidget(grid);
        panel->setObjectName("Panel1");
        area->addSubWindow(grid)->show();
        main.show();
        QVERIFY(panel->isVisible());
        TKvMetaScript m;
        m.AddScript(script("Hide", "SetControlVisibility('gridform', 'Panel1', 0);"));
        m.ExecuteScript("Hide");
        QVERIFY(!panel->isVisible());
        m.AddScript(script("Show", "SetControlVisibility('GridForm', 'Panel1', 1);"));
        m.ExecuteScript("Show");
        QVERIFY(panel->isVisible());
        // The main form's own controls, by the main form's name and by SetControlColor.
        m.AddScript(script("Main", "SetControlVisibility('MainForm', 'pnlEnvPanel', 0); SetControlColor('pnlEnvPanel', clRed);"));
        m.ExecuteScript("Main");
        QVERIFY(!mainPanel->isVisibleTo(&main));
        QCOMPARE(mainPanel->palette().color(mainPanel->backgroundRole()), QColor(Qt::red));
        // A form that is not open, and a control the data window lacks.
        m.AddScript(script("None", "SetControlVisibility('PlanForm', 'Panel1', 0);"));
        dialogs->ExpectMessage(QString::fromUtf8("Не найдена форма PlanForm"))
            .ExpectMessage(QString::fromUtf8("Ошибка выполнения скрипта 'None'"));
        m.ExecuteScript("None");
        m.AddScript(script("Lacks", "SetControlVisibility('GridForm', 'Panel2', 0);"));
        dialogs->ExpectMessage(QString::fromUtf8("Не найден элемент управления Panel2 на форме GridForm"))
            .ExpectMessage(QString::fromUtf8("Ошибка выполнения скрипта 'Lacks'"));
        m.ExecuteScript("Lacks");
        QCOMPARE(dialogs->Pending(), 0);
    }

    // Two grid windows of one name are open: the script of each reaches a control of its own
    // window, never the one of the other window with the same name.
    void scriptReachesItsOwnWindowFirst()
    {
        QMainWindow main;
        main.setObjectName("MainForm");
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        QList<QWidget*> grids;
        QList<QWidget*> panels;
        for (int i = 0; i < 2; ++i) {
            auto* grid = new QWidget;
            grid->setObjectName("GridForm");
            auto* panel = new QWidget(grid);
            panel->setObjectName("Panel1");
            area->addSubWindow(grid)->show();
            grids << grid;
            panels << panel;
        }
        main.show();
        for (int own = 1; own >= 0; --own) {
            for (QWidget* p : panels)
                p->show();
            auto* source = new TKvMetaSource(grids[own]);
            TKvMetaScript m;
            m.SetMetaSource(source);
            m.AddScript(script("Hide", "SetControlVisibility('GridForm', 'Panel1', 0);"));
            m.ExecuteScript("Hide");
            QVERIFY2(!panels[own]->isVisibleTo(grids[own]), qPrintable(QString::number(own)));
            QVERIFY2(panels[1 - own]->isVisibleTo(grids[1 - own]), qPrintable(QString::number(own)));
            m.SetMetaSource(nullptr);
            delete source;
        }
        QCOMPARE(dialogs->Pending(), 0);
    }

    void hostFunctions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Chr of the low byte") << "R := Chr(321);" << "'A'";
        QTest::newRow("QuotedStr doubles") << "R := QuotedStr('O' + Chr(39) + 'K');" << "''O''K''";
        QTest::newRow("colours") << "R := clRed + clBlue;" << "16711935";
        QTest::newRow("DaysBetween") << "R := DaysBetween(EncodeDate(2024,1,2), EncodeDate(2024,1,1) + 0.9);" << "0";
        QTest::newRow("HoursBetween") << "R := HoursBetween(EncodeDate(2024,1,2), EncodeDate(2024,1,1) + 0.9);" << "2";
        QTest::newRow("GetAscii") << "R := GetAscii('A');" << "65";
        QTest::newRow("GetAscii of two fails") << "R := GetAscii('AB');" << "E7";
        QTest::newRow("SQLDecode by the SQL functions' tokens") << "R := CURRENT_CONNECTION;" << "'SCRIPT_CURRENT_CONNECTION'";
    }
    void hostFunctions()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TKvScriptCalc c;
        SetFunctions(&c);
        if (!c.Execute(text)) {
            QCOMPARE(QString("E%1").arg(c.ErrCode), expected);
            return;
        }
        TVar v;
        QVERIFY(c.VarByName("R", v));
        QCOMPARE(v.Numeric ? QString::fromStdString(ScriptFloatToStr(v.Num)) : "'" + v.Text() + "'", expected);
    }

    void environmentFunctions()
    {
        TKvMetaScript m;
        TFakeEnvironment env;
        m.SetEnvironment(&env);
        m.AddScript(script("S", "SetVarValue('X', GetVarValue('X') + '5'); CallVariable('X');"));
        m.ExecuteScript("S");
        QCOMPARE(env.VariableValue("X"), QString("105"));
        QCOMPARE(env.Calls, 1);
        m.AddScript(script("Bad", "Y := GetVarValue('x');"));
        dialogs->ExpectMessage(QString::fromUtf8("Переменная 'x' не найдена."))
            .ExpectMessage(QString::fromUtf8("Ошибка выполнения скрипта 'Bad'"));
        m.ExecuteScript("Bad");
    }

    void recordFunctions()
    {
        TKvMetaScript m;
        TFakeWindow w("W");
        m.SetMetaSource(&w);
        m.AddScript(script("S", "SetFieldValue('PRICE', 2.5); N := GetFieldValue('NAME'); Append(); SetFieldValue('NAME', N + '2'); Post();"));
        m.ExecuteScript("S");
        QCOMPARE(w.Data.RecordCount(), 2);
        QCOMPARE(w.Data.FieldByName("NAME")->AsString(), QString("W2"));
        w.Data.First();
        QCOMPARE(w.Data.FieldByName("PRICE")->AsFloat(), 2.5);
        m.AddScript(script("P", "Post();"));
        dialogs->ExpectMessage(QString::fromUtf8("Источник не находится в режиме dsEdit или dsInsert."))
            .ExpectMessage(QString::fromUtf8("Ошибка выполнения скрипта 'P'"));
        m.ExecuteScript("P");
    }

    void exceptionChannel()
    {
        TKvMetaScript m;
        int ends = 0;
        m.OnEndScript = [&](TKvMetaScript*, QString&) { ++ends; };
        m.AddScript(script("S", "RaiseException('stop it'); X := 1;"));
        KV_EXPECT_THROW(m.ExecuteScript("S"), EKvException, "stop it");
        QCOMPARE(ends, 0);
        m.AddScript(script("Quiet", "RaiseException('x'); SCRIPT_EXTERNALEXCEPTION := '';"));
        m.ExecuteScript("Quiet");
        QCOMPARE(ends, 1);
        m.AddScript(script("Blank", "   "));
        m.ExecuteScript("Blank");
        QCOMPARE(ends, 1);
    }

    void execSqlOnSqlite()
    {
        QTemporaryDir dir;
        TQtSqlConnection db(TQtSqlConnection::skSQLite, dir.filePath("t.db"), true);
        db.Open();
        {
            auto st = db.CreateStatement();
            st->Prepare("CREATE TABLE T (N VARCHAR(10), V INTEGER)");
            st->Execute({});
            st->Prepare("INSERT INTO T VALUES ('x', 1)");
            st->Execute({});
            st->Prepare("INSERT INTO T VALUES ('y', 2)");
            st->Execute({});
        }
        TFakeWindow w("W");
        w.Connection = &db;
        TKvMetaScript m;
        m.SetMetaSource(&w);
        m.AddScript(script("Del", "ExecSQL(CURRENT_CONNECTION, 'DELETE FROM T WHERE N = <QUOTE_0027>x<QUOTE_0027>');\r\n"
                                  "Q := OpenQuery('', 'SELECT COUNT(*) AS C FROM T'); N := StrToInt(FieldByName(Q, 'C'));\r\n"
                                  "IF N <> 1 THEN RaiseException('count ' + IntToStr(N));"));
        m.ExecuteScript("Del");
        auto st = db.CreateStatement();
        st->Prepare("SELECT COUNT(*) FROM T WHERE N = 'x'");
        auto cur = st->Open({});
        QVariantList row;
        QVERIFY(cur->Fetch(row));
        QCOMPARE(row.value(0).toInt(), 0);
        cur->Close();

        // A failing statement reaches the caller through the exception channel, after the rest ran.
        m.AddScript(script("Bad", "ExecSQL('', 'DELETE FROM NO_SUCH_TABLE'); Y := 1; SetFieldValue('NAME', 'ran');"));
        try {
            m.ExecuteScript("Bad");
            QFAIL("no exception");
        } catch (const EKvException& e) {
            QVERIFY2(e.Message().contains("NO_SUCH_TABLE", Qt::CaseInsensitive), qPrintable(e.Message()));
        }
        QCOMPARE(w.Data.FieldByName("NAME")->AsString(), QString("ran"));

        // A script that handles the failure itself.
        m.AddScript(script("Own", "SCRIPT_EXTERNALEXCEPTION := ''; ExecSQL('', 'DELETE FROM NO_SUCH_TABLE');"
                                  "IF SCRIPT_EXTERNALEXCEPTION <> '' THEN SetFieldValue('NAME', 'handled'); SCRIPT_EXTERNALEXCEPTION := '';"));
        m.ExecuteScript("Own");
        QCOMPARE(w.Data.FieldByName("NAME")->AsString(), QString("handled"));

        m.AddScript(script("Q", "X := FieldByName(5, 'C');"));
        dialogs->ExpectMessage(QString::fromUtf8("Параметр не является ссылкой на результат запроса"))
            .ExpectMessage(QString::fromUtf8("Ошибка выполнения скрипта 'Q'"));
        m.ExecuteScript("Q");

        w.Connection = nullptr; // a technology without SQL of scripts
        m.AddScript(script("None", "ExecSQL('', 'DELETE FROM T');"));
        dialogs->ExpectMessage(E_UNSUPPORTED_FUNCTION);
        m.ExecuteScript("None");
    }

    void execSqlOnFirebird()
    {
        KV_REQUIRE_FB_SERVER();
        TFbTestDatabase fb;
        fb.Exec("CREATE TABLE T (N VARCHAR(10))");
        fb.Exec("INSERT INTO T VALUES ('x')");
        std::unique_ptr<TFbConnection> db = fb.Connect();
        TFakeWindow w("W");
        w.Connection = db.get();
        TKvMetaScript m;
        m.SetMetaSource(&w);
        m.AddScript(script("Ins", "ExecSQL(CURRENT_CONNECTION, 'INSERT INTO T VALUES (<QUOTE_0027>y<QUOTE_0027>)');"
                                  "Q := OpenQuery('', 'SELECT N FROM T ORDER BY N'); C := RecordCount(Q);"
                                  "IF C <> 2 THEN RaiseException('count ' + IntToStr(C));"));
        m.ExecuteScript("Ins");
        m.AddScript(script("Bad", "ExecSQL('', 'INSERT INTO NO_SUCH_TABLE VALUES (1)');"));
        KV_EXPECT_THROW(m.ExecuteScript("Bad"), EKvException, "NO_SUCH_TABLE");
    }

    void eventRunsAgainstFiringWindow()
    {
        TKvMetaScript m;
        m.AddScript(script("OnEdit", "SetFieldValue('NAME', 'seen by ' + GetFieldValue('NAME'));"));
        TFakeWindow a("A"), b("B");
        m.SetMetaSource(&a); // A was activated last
        b.FireEvent(m, " OnEdit ");
        QCOMPARE(b.Data.FieldByName("NAME")->AsString(), QString("seen by B"));
        QCOMPARE(a.Data.FieldByName("NAME")->AsString(), QString("A"));
        QVERIFY(!b.FireEvent(m, "  "));
    }

    void closedWindowFailsClearly()
    {
        TKvMetaScript m;
        m.AddScript(script("S", "X := 1;"));
        auto* w = new TFakeWindow("W");
        m.SetMetaSource(w);
        delete w; // the window closed without unbinding
        // The caller learns it (a save stops there), and nothing of the closed window is reached.
        KV_EXPECT_THROW(m.ExecuteScript("S"), EKvException, "закрыто");
        TKvMetaScript copy;
        m.CopyInformationTo(&copy); // no freed source reached
        QCOMPARE(copy.ScriptCount(), 1);
    }

    void editorAddsRenamesDeletes()
    {
        TKvMetaScript m;
        m.SetLinkFactory(fakeLinks());
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        QVERIFY(!ed.ScriptText()->isEnabled());
        dialogs->ExpectInput(QString::fromUtf8("Имя скрипта"), "SCRIPT1");
        ed.AddScript();
        QCOMPARE(m.ScriptCount(), 1);
        QCOMPARE(ed.SelectedScriptName(), QString("SCRIPT1"));
        QVERIFY(ed.ScriptText()->isEnabled());
        ed.ScriptText()->setPlainText("S := [Q];");
        QVERIFY(ed.Changed());
        ed.SaveScript();
        QCOMPARE(m.Script(0)->Text(), QString("S := [Q];"));

        dialogs->ExpectInput(QString::fromUtf8("Имя закладки"), "Q");
        ed.AddSQLTab();
        QCOMPARE(ed.Pages()->count(), 3);
        TfrmMetaScriptEditor::PageEditor(ed.Pages()->currentWidget())->SetText("select 'a'");
        dialogs->ExpectInput(QString::fromUtf8("Новое имя"), "QQ");
        ed.EditSQLTab();
        QCOMPARE(ed.Pages()->tabText(2), QString("QQ"));
        QCOMPARE(m.Script(0)->Tab(0)->Name(), QString("QQ"));

        ed.Pages()->setCurrentIndex(0);
        ed.ScriptText()->setPlainText("S := '[qq]';");
        dialogs->ExpectModal("frmRichText", [](QDialog*) { return int(mrOk); });
        ed.RunPreviewScript();
        QCOMPARE(ed.LastPreview(), QString("S := 'select <QUOTE_0027>a<QUOTE_0027>';"));

        // A second script; leaving the first with unsaved edits asks, and Cancel stays.
        dialogs->ExpectMessage(QString::fromUtf8("Сохранить изменения"), mrNo);
        dialogs->ExpectInput(QString::fromUtf8("Имя скрипта"), "Second");
        ed.AddScript();
        QCOMPARE(m.ScriptCount(), 2);
        QCOMPARE(m.GetScriptByName("SCRIPT1")->Text(), QString("S := [Q];"));
        ed.ScriptText()->setPlainText("edited");
        dialogs->ExpectMessage(QString::fromUtf8("Сохранить изменения"), mrCancel);
        ed.Tree()->setCurrentItem(ed.Tree()->findItems("SCRIPT1", Qt::MatchExactly).value(0));
        QCOMPARE(ed.SelectedScriptName(), QString("Second"));

        dialogs->ExpectInput(QString::fromUtf8("Новое имя"), "Renamed");
        ed.EditScriptName();
        QVERIFY(m.GetScriptByName("Renamed"));
        ed.Pages()->setCurrentIndex(0);
        QVERIFY(!ed.Action("actDeleteSQLTab")->isEnabled());

        dialogs->ExpectMessage(QString::fromUtf8("Удалить скрипт 'Renamed'?"), mrOk);
        ed.DeleteScript();
        QCOMPARE(m.ScriptCount(), 1);
        QCOMPARE(ed.SelectedScriptName(), QString("SCRIPT1"));
        QCOMPARE(ed.Pages()->count(), 3);
        ed.Pages()->setCurrentIndex(2);
        dialogs->ExpectMessage(QString::fromUtf8("Удалить закладку 'QQ'?"), mrOk);
        ed.DeleteSQLTab();
        QCOMPARE(m.Script(0)->TabCount(), 0);
    }

    // An SQL page named with "&" shows the "&" (Alt with the next letter does not pick it), and
    // the page keeps its name through a rename, a save and a delete.
    void editorSqlPageNamesWithAmpersand()
    {
        TKvMetaScript m;
        m.SetLinkFactory(fakeLinks());
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        dialogs->ExpectInput(QString::fromUtf8("Имя скрипта"), "S");
        ed.AddScript();
        dialogs->ExpectInput(QString::fromUtf8("Имя закладки"), "R&D");
        ed.AddSQLTab();
        QCOMPARE(ed.Pages()->count(), 3);
        QVERIFY2(QKeySequence::mnemonic(ed.Pages()->tabText(2)).isEmpty(), qPrintable(ed.Pages()->tabText(2)));
        dialogs->ExpectInput(QString::fromUtf8("Новое имя"), "R&D; \"2\"");
        ed.EditSQLTab();
        QCOMPARE(m.Script(0)->Tab(0)->Name(), QString("R&D; \"2\""));
        ed.SaveScript();
        QCOMPARE(m.Script(0)->TabCount(), 1);
        QCOMPARE(m.Script(0)->Tab(0)->Name(), QString("R&D; \"2\""));
        ed.Pages()->setCurrentIndex(2);
        dialogs->ExpectMessage(QString::fromUtf8("Удалить закладку 'R&D; \"2\"'?"), mrOk);
        ed.DeleteSQLTab();
        QCOMPARE(m.Script(0)->TabCount(), 0);
    }

    // "Вставить переменную" answered with Cancel leaves the script unchanged: leaving it asks nothing;
    // a variable chosen is an edit of the text.
    void editorVariableChoiceCancelled()
    {
        TFakeEnvironment env;
        TKvMetaScript m;
        m.SetEnvironment(&env);
        m.AddScript(script("A", "X := 1;"));
        m.AddScript(script("B", "Y := 2;"));
        InstallIconTheme();
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        QCoreApplication::processEvents();
        QVERIFY(!ed.Changed());
        QVERIFY(commandButton(ed.ScriptEditor(), "RICHEDIT_VARIABLE"));
        dialogs->ExpectModal("KvStringsDialog", [](QDialog*) { return int(mrCancel); });
        QTest::mouseClick(commandButton(ed.ScriptEditor(), "RICHEDIT_VARIABLE"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(!ed.Changed());
        QVERIFY(!ed.Action("actSaveScript")->isEnabled());
        // Neither is colouring again nor writing the text to a file.
        QTest::mouseClick(commandButton(ed.ScriptEditor(), "RICHEDIT_REPAINT"), Qt::LeftButton);
        QTemporaryDir dir;
        dialogs->ExpectFile(dir.filePath("a.pas"));
        QTest::mouseClick(commandButton(ed.ScriptEditor(), "RICHEDIT_SAVE"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QVERIFY(QFile::exists(dir.filePath("a.pas")));
        QVERIFY(!ed.Changed());
        ed.Tree()->setCurrentItem(ed.Tree()->findItems("B", Qt::MatchExactly).value(0));
        QCOMPARE(ed.SelectedScriptName(), QString("B"));
        dialogs->VerifyAllUsed();

        // A variable chosen goes in at the caret and counts as an edit.
        dialogs->ExpectModal("KvStringsDialog", [](QDialog* d) {
            auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
            tree->setCurrentItem(tree->topLevelItem(1));
            tree->topLevelItem(1)->setSelected(true);
            return int(mrOk);
        });
        QTest::mouseClick(commandButton(ed.ScriptEditor(), "RICHEDIT_VARIABLE"), Qt::LeftButton);
        QVERIFY(ed.ScriptText()->toPlainText().contains("[CITY]"));
        QVERIFY(ed.Changed());
        QVERIFY(ed.Action("actSaveScript")->isEnabled());
        dialogs->VerifyAllUsed();
    }

    // Leaving an edited script by a click on another one in the tree asks; Cancel keeps the edited
    // script selected in the tree too (not only its text), No shows the clicked one and drops the edits.
    void editorClickAwayFromEditedScript()
    {
        TKvMetaScript m;
        m.AddScript(script("A", "X := 1;"));
        m.AddScript(script("B", "Y := 2;"));
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        ed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ed));
        QTreeWidget* tree = ed.Tree();
        QTextEdit* text = ed.ScriptText();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, " Z := 3;");
        QVERIFY(ed.Changed());
        auto clickOn = [&](const char* AName) {
            QTreeWidgetItem* it = tree->findItems(AName, Qt::MatchExactly).value(0);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(it).center());
            QCoreApplication::processEvents();
        };
        auto selected = [&] {
            QStringList names;
            for (QTreeWidgetItem* it : tree->selectedItems())
                names << it->text(0);
            return names.join(',');
        };
        dialogs->ExpectMessage(QString::fromUtf8("Сохранить изменения в скрипте 'A'?"), mrCancel);
        clickOn("B");
        QCOMPARE(ed.SelectedScriptName(), QString("A"));
        QCOMPARE(selected(), QString("A"));
        QCOMPARE(text->toPlainText(), QString("X := 1; Z := 3;"));
        QVERIFY(ed.Changed());

        dialogs->ExpectMessage(QString::fromUtf8("Сохранить изменения в скрипте 'A'?"), mrNo);
        clickOn("B");
        QCOMPARE(ed.SelectedScriptName(), QString("B"));
        QCOMPARE(selected(), QString("B"));
        QCOMPARE(text->toPlainText(), QString("Y := 2;"));
        QCOMPARE(m.GetScriptByName("A")->Text(), QString("X := 1;"));
        dialogs->VerifyAllUsed();
    }

    // "Выполнить" on an SQL page runs its query, macros replaced, on the bound window's connection,
    // and shows the rows in the meta source's data view under the data-set prefix "DS" + run count.
    void editorRunsSqlTab()
    {
        TOrdersDatabase db;
        TKvMetaSource window;
        DefineQuery(window, "SELECT ID, NAME FROM ORDERS ORDER BY ID");
        TKvMetaScript m;
        m.SetMetaSource(&window);
        auto s = script("S", "X := 1;");
        auto* tab = new TSQLTab("Q");
        tab->SetText("SELECT NAME, QTY FROM ORDERS WHERE ID >= [FIRST] ORDER BY ID");
        s->AddTab(std::unique_ptr<TSQLTab>(tab));
        tab = new TSQLTab("FIRST");
        tab->SetText("3");
        s->AddTab(std::unique_ptr<TSQLTab>(tab));
        tab = new TSQLTab("U");
        tab->SetText("UPDATE ORDERS SET QTY = 0");
        s->AddTab(std::unique_ptr<TSQLTab>(tab));
        m.AddScript(std::move(s));
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        ed.Pages()->setCurrentIndex(2);
        QStringList shown;
        auto readView = [&shown](QDialog* d) {
            auto* grid = d->findChild<QTableView*>("grdView");
            if (!grid)
                return int(mrCancel);
            auto* source = d->findChild<TDataSource*>();
            if (source && source->DataSet())
                shown << source->DataSet()->objectName();
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                shown << grid->model()->index(r, 0).data().toString() + "=" +
                             grid->model()->index(r, 1).data().toString();
            return int(mrCancel);
        };
        dialogs->ExpectModal("frmKvMetaSourceShow", readView);
        PressRun(ed);
        dialogs->VerifyAllUsed();
        QCOMPARE(shown, QStringList({"DS1MainQuery", "O'Neil=7", "O'Neil=5"}));
        // The next run is the second: its data sets take "DS2".
        shown.clear();
        dialogs->ExpectModal("frmKvMetaSourceShow", readView);
        PressRun(ed);
        dialogs->VerifyAllUsed();
        QCOMPARE(shown.value(0), QString("DS2MainQuery"));
        // A statement without rows is carried out, then reported: the page's own "Выполнить".
        ed.Pages()->setCurrentIndex(4);
        dialogs->ExpectMessage(QString::fromUtf8("Запрос не возвращает данных."));
        QAction* run = nullptr;
        for (QAction* a : ed.Pages()->currentWidget()->findChildren<QAction*>())
            if (a->text() == QString::fromUtf8("Выполнить"))
                run = a;
        QVERIFY(run);
        run->trigger();
        dialogs->VerifyAllUsed();
        TQuery q;
        q.SetDatabase(&db.Db);
        q.SetSQL("SELECT SUM(QTY) AS S FROM ORDERS");
        q.Open();
        QCOMPARE(q.FieldByName("S")->AsInteger(), 0);
        q.Close();
        // A bad query reaches the caller as the connection's error.
        TfrmMetaScriptEditor::PageEditor(ed.Pages()->currentWidget())->SetText("SELECT * FROM NO_SUCH_TABLE");
        KV_EXPECT_THROW(ed.RunExecuteSQL(), Exception, "NO_SUCH_TABLE");
        // Without a bound window there is no connection to run on.
        m.SetMetaSource(nullptr);
        dialogs->ExpectMessage(QString::fromUtf8("Не указан источник"));
        ed.RunExecuteSQL();
    }

    // An SQL page run from the editor takes the window's record by the value rules of SQL: a text
    // inside a literal with its apostrophe doubled, outside one as a literal of its own, a number
    // as it is; a text of the environment outside a literal is refused by name.
    void editorSqlTabTakesTheRecord()
    {
        TOrdersDatabase db;
        TKvMetaSource window;
        DefineQuery(window, "SELECT ID, NAME FROM ORDERS ORDER BY ID");
        QVERIFY(window.Prepare());
        QCOMPARE(window.ScriptDataSet()->FieldByName("NAME")->AsString(), QString("O'Neil"));
        TFakeEnvironment env;
        TKvMetaScript m;
        m.SetMetaSource(&window);
        m.SetEnvironment(&env);
        auto s = script("S", "X := 1;");
        s->AddTab("IN_QUOTES")->SetText("SELECT NAME, QTY FROM ORDERS WHERE NAME = '[NAME]' AND ID > [ID] ORDER BY ID");
        s->AddTab("BARE")->SetText("SELECT [NAME] AS N, QTY FROM ORDERS WHERE ID = [ID]");
        s->AddTab("ENV")->SetText("SELECT NAME, QTY FROM ORDERS WHERE NAME = [CITY]");
        m.AddScript(std::move(s));
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        auto run = [&](int page) {
            QStringList shown;
            ed.Pages()->setCurrentIndex(page);
            dialogs->ExpectModal("frmKvMetaSourceShow", [&shown](QDialog* d) {
                auto* grid = d->findChild<QTableView*>("grdView");
                for (int r = 0; grid && r < grid->model()->rowCount(); ++r)
                    shown << grid->model()->index(r, 0).data().toString() + "=" +
                                 grid->model()->index(r, 1).data().toString();
                return int(mrCancel);
            });
            PressRun(ed);
            dialogs->VerifyAllUsed();
            return shown;
        };
        QCOMPARE(run(2), QStringList({"O'Neil=7", "O'Neil=5"}));
        QCOMPARE(run(3), QStringList({"O'Neil=5"}));
        ed.Pages()->setCurrentIndex(4);
        KV_EXPECT_THROW(ed.RunExecuteSQL(), EKvSqlMacroError, "[CITY]");
    }

    // The editors colour the script language, SQL, strings, comments and environment variables,
    // and colouring is not an edit.
    void editorColours()
    {
        TFakeEnvironment env;
        TKvMetaScript m;
        m.SetEnvironment(&env);
        m.AddScript(script("S", "begin X := 'str' + [CITY]; { note\nstill note } end"));
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        QVERIFY(!ed.Changed());
        // The colour and weight of the character at a position of a line of the script text.
        auto at = [&](int line, int column) {
            QTextBlock b = ed.ScriptText()->document()->findBlockByNumber(line);
            for (const QTextLayout::FormatRange& r : b.layout()->formats())
                if (column >= r.start && column < r.start + r.length)
                    return QString("%1%2").arg(r.format.foreground().color().name(),
                                               r.format.fontWeight() == QFont::Bold ? " bold" : "");
            return QString("plain");
        };
        QCOMPARE(at(0, 0), QString("#000000 bold")); // begin
        QCOMPARE(at(0, 6), QString("plain"));        // X
        QCOMPARE(at(0, 12), QString("#008000"));     // 'str'
        QCOMPARE(at(0, 21), QString("#ff0000 bold")); // [CITY], a variable
        QCOMPARE(at(0, 30), QString("#800000"));     // { note
        QCOMPARE(at(1, 2), QString("#800000"));      // still note }, the comment goes on
        QCOMPARE(at(1, 14), QString("#000000 bold")); // end
        TKvCrayons c;
        KvAddScriptCrayons(c);
        QCOMPARE(c.Count(), 30);
    }

    // The editor as a user drives it, with keys and the tool buttons of its text: a script loaded
    // from a file (code page 1251), a word found and found again, a template and a function
    // inserted at the caret, the preview, and the run that asks to save first.
    void editorDrivenByKeysAndClicks()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("script.pas");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(TCp1251::Encode(QString::fromUtf8("begin\r\n  SetFieldValue('NAME', 'один');\r\n"
                                                       "  SetFieldValue('NAME', ('два'));\r\nend\r\n{ }")));
        }
        TKvMetaScript m;
        TKvIniFile none{QString()};
        m.LoadFromIni(&none, "METASCRIPT");
        m.AddScript(script("A", "X := 1;"));
        TFakeWindow w("W");
        m.SetMetaSource(&w);
        InstallIconTheme();
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        ed.show();
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        TKvRichEdit* editor = ed.ScriptEditor();
        QTextEdit* text = ed.ScriptText();
        text->setFocus();
        // Every command of the text is a button on its tool bar; the description's tab is hidden.
        for (const char* picture : {"RICHEDIT_OPEN", "RICHEDIT_SAVE", "GRID_FIND", "GRID_FIND_AGAIN", "RICHEDIT_FONT",
                                    "RICHEDIT_FONTPLUS", "RICHEDIT_FONTMINUS", "RICHEDIT_PAINTED", "RICHEDIT_REPAINT",
                                    "RICHEDIT_VARIABLE", "TEMPLATE", "FUNCTION", "EXTRALINK", "RICHEDIT_PREVIEW", "RUN"})
            QVERIFY2(commandButton(editor, picture), picture);
        // Their pictures and those of the editor's own commands are the icon theme's, not letters.
        for (const char* picture : {"RICHEDIT_OPEN", "GRID_FIND_AGAIN", "RICHEDIT_FONTPLUS", "RICHEDIT_PAINTED",
                                    "TEMPLATE", "FUNCTION", "EXTRALINK", "RUN"})
            QVERIFY2(!commandButton(editor, picture)->icon().name().isEmpty(), picture);
        for (const char* name : {"actAddScript", "actEditScriptName", "actDeleteScript", "actSaveScript", "actAddSQLTab",
                                 "actDeleteSQLTab", "actEditSQLTab"})
            QVERIFY2(ed.Action(name) && !ed.Action(name)->icon().name().isEmpty(), name);
        QVERIFY(!ed.Pages()->isTabVisible(1));
        QVERIFY(ed.Action("actPreTranslate") && !ed.Action("actPreTranslate")->isVisible());
        QVERIFY(ed.Action("actEditLinks") && !ed.Action("actEditLinks")->isVisible());

        dialogs->ExpectFile(file);
        QTest::mouseClick(commandButton(editor, "RICHEDIT_OPEN"), Qt::LeftButton);
        QVERIFY(text->toPlainText().startsWith(QString::fromUtf8("begin\n  SetFieldValue('NAME', 'один');")));
        QVERIFY(ed.Changed());

        // The larger font is a look, not an edit of the text; the colouring stays.
        const qreal size = editor->DefaultFont().pointSizeF();
        QTest::mouseClick(commandButton(editor, "RICHEDIT_FONTPLUS"), Qt::LeftButton);
        QCOMPARE(editor->DefaultFont().pointSizeF(), size + 2);
        QTest::keyClick(text, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(editor->DefaultFont().pointSizeF(), size);

        dialogs->ExpectInput(QString::fromUtf8("Введите строку"), "setfieldvalue");
        QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(text->textCursor().selectedText(), QString("SetFieldValue"));
        QCOMPARE(text->textCursor().block().blockNumber(), 1);
        QTest::keyClick(text, Qt::Key_F3);
        QCOMPARE(text->textCursor().selectedText(), QString("SetFieldValue"));
        QCOMPARE(text->textCursor().block().blockNumber(), 2);

        // A template into the comment of the last line.
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Left);
        dialogs->ExpectModal("frmTemplates", [](QDialog* d) {
            auto* t = static_cast<TfrmTemplates*>(d);
            const auto found = t->List()->findItems("array", Qt::MatchExactly);
            if (t->Lang()->currentIndex() != tlPascal || found.isEmpty())
                return int(mrCancel);
            t->List()->setCurrentItem(found.first());
            return int(mrOk);
        });
        QTest::keyClick(text, Qt::Key_I, Qt::ControlModifier);
        QVERIFY(text->toPlainText().endsWith("{ array[0..] of ;}"));

        // A function between the two brackets of the third line.
        QTest::keyClick(text, Qt::Key_Up);
        QTest::keyClick(text, Qt::Key_Up);
        QTest::keyClick(text, Qt::Key_End);
        for (int i = 0; i < 9; ++i)
            QTest::keyClick(text, Qt::Key_Left);
        dialogs->ExpectModal("dlgInsertFunction", [](QDialog* d) {
            auto* list = KvChild<QTreeWidget>(d, "TreeView1");
            const auto found = list->findItems("QuotedStr  -  ", Qt::MatchStartsWith);
            if (found.isEmpty())
                return int(mrCancel);
            list->setCurrentItem(found.first());
            return int(mrOk);
        });
        QTest::mouseClick(commandButton(editor, "FUNCTION"), Qt::LeftButton);
        QVERIFY2(text->toPlainText().contains(QString::fromUtf8("SetFieldValue('NAME', QuotedStr('два'));")),
                 qPrintable(text->toPlainText()));

        QString preview;
        dialogs->ExpectModal("frmRichText", [&](QDialog* d) {
            auto* shown = d->findChild<TKvRichEdit*>();
            preview = shown->Text() + (shown->RichEdit()->isReadOnly() ? "|read-only" : "");
            return int(mrOk);
        });
        QTest::keyClick(text, Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(preview.contains(QString::fromUtf8("QuotedStr('два')")) && preview.endsWith("|read-only"),
                 qPrintable(preview));

        // Running asks to save the edited text, then runs the saved script.
        dialogs->ExpectMessage(QString::fromUtf8("Сохранить изменения в скрипте 'A'?"), mrYes);
        QTest::keyClick(text, Qt::Key_R, Qt::ControlModifier);
        QVERIFY(m.Script(0)->Text().contains("QuotedStr"));
        QCOMPARE(w.Data.FieldByName("NAME")->AsString(), QString::fromUtf8("'два'"));
        QVERIFY(!ed.Changed());
    }

    void insertsTemplatesFunctionsAndLinkParameters()
    {
        TKvMetaScript m;
        m.SetLinkFactory(fakeLinks());
        TKvIniFile none{QString()};
        m.LoadFromIni(&none, "METASCRIPT");
        m.AddScript(script("A", "X := ;"));
        m.AddLink("L");
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        QTextCursor c = ed.ScriptText()->textCursor();
        c.setPosition(5);
        ed.ScriptText()->setTextCursor(c);

        dialogs->ExpectModal("frmTemplates", [](QDialog* d) {
            auto* t = static_cast<TfrmTemplates*>(d);
            if (t->Lang()->currentIndex() != tlPascal || t->List()->count() != 6)
                return int(mrCancel);
            t->List()->setCurrentRow(4); // "array"
            return int(mrOk);
        });
        ed.RunInsTemplate();
        QCOMPARE(ed.ScriptText()->toPlainText(), QString("X := array[0..] of ;;"));

        dialogs->ExpectModal("frmTemplates", [](QDialog* d) {
            auto* t = static_cast<TfrmTemplates*>(d);
            t->Grid()->setCurrentCell(1, 1);
            return t->Grid()->rowCount() == 2 ? int(mrOk) : int(mrCancel);
        });
        ed.RunInsLinkParam();
        QVERIFY(ed.ScriptText()->toPlainText().contains("[L.P2]"));

        dialogs->ExpectModal("dlgInsertFunction", [](QDialog* d) {
            auto* list = KvChild<QTreeWidget>(d, "TreeView1");
            auto found = list->findItems("QuotedStr  -  ", Qt::MatchStartsWith);
            if (found.isEmpty() || d->windowTitle() != QString::fromUtf8("Вставка функции"))
                return int(mrCancel);
            list->setCurrentItem(found.first());
            return int(mrOk);
        });
        ed.RunInsFunction();
        QVERIFY(ed.ScriptText()->toPlainText().contains("QuotedStr"));
    }

    // The link chooser opened from the script editor's "Вставить параметр связи": renaming, deleting and editing a
    // link are open only while the list holds a link to act on, none at first and none once the
    // last is deleted.
    void linkCommandsNeedALink()
    {
        TKvMetaScript m;
        m.SetLinkFactory(fakeLinks());
        m.AddScript(script("A", "X := ;"));
        TfrmMetaScriptEditor ed;
        ed.SetMetaScript(&m);
        ed.Prepare();
        ed.show();
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        ed.ScriptText()->setFocus();
        QStringList states;
        dialogs->ExpectModal("frmTemplates", [this, &states](QDialog* d) {
            auto open = [d] {
                QString text;
                for (const char* name : {"actRenameLink", "actDeleteLink", "actEditLink"})
                    text += KvChild<QAction>(d, name)->isEnabled() ? QLatin1Char('+') : QLatin1Char('-');
                return text;
            };
            states << open();
            dialogs->ExpectInput(QString::fromUtf8("Имя связи"), "First");
            KvChild<QAction>(d, "actAddLink")->trigger();
            states << open();
            dialogs->ExpectMessage(QString::fromUtf8("Удалить связь 'First'?"), mrOk);
            KvChild<QAction>(d, "actDeleteLink")->trigger();
            states << open();
            return int(mrCancel);
        });
        QAction* insertLink = nullptr;
        for (QAction* a : ed.findChildren<QAction*>())
            if (a->text() == QString::fromUtf8("Вставить параметр связи"))
                insertLink = a;
        QVERIFY(insertLink);
        QToolButton* button = nullptr;
        for (QToolButton* b : ed.findChildren<QToolButton*>())
            if (b->defaultAction() == insertLink && b->isVisible())
                button = b;
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        dialogs->VerifyAllUsed();
        QCOMPARE(states, QStringList({"---", "+++", "---"}));
        QCOMPARE(m.LinkCount(), 0);
    }

    // The chooser lists a link's parameters with their type and sign, opens the link's editor,
    // and every link gets the input dialog before it is shown or asked.
    void chooserShowsLinkDetails()
    {
        TKvMetaScript m;
        m.SetLinkFactory([] { return std::unique_ptr<IKvScriptLink>(new TFakeDetailedLink); });
        auto* input = new TKvDataInputDlg;
        m.SetDataInputDlg(input);
        QVERIFY(m.AddLink("L"));
        auto* link = dynamic_cast<TFakeDetailedLink*>(m.Link(0));
        TfrmTemplates t;
        t.SetMetaScript(&m);
        t.PrepareLinks();
        QCOMPARE(link->Dialog, input);
        auto row = [&](int r) {
            QStringList cells;
            for (int c = 0; c < t.Grid()->columnCount(); ++c)
                cells << t.Grid()->item(r, c)->text();
            return cells.join('|');
        };
        QCOMPARE(t.Grid()->columnCount(), 8);
        QVERIFY(t.Grid()->isColumnHidden(0));
        QCOMPARE(t.Grid()->horizontalHeaderItem(5)->text(), QString::fromUtf8("Знак"));
        QCOMPARE(row(0), QString("0|P1|FILTER|F0|T|>=|a|INPUT_"));
        QCOMPARE(row(1), QString("1|P2|INFO|F1|T|<>|b|INPUT_"));
        t.EditLink();
        QCOMPARE(link->Edits, 1);
        QCOMPARE(t.Grid()->rowCount(), 3);
        t.Grid()->setCurrentCell(2, 1);
        QCOMPARE(t.GetResultString(), QString("[L.P3]"));
        // The copy the editor works on keeps the dialog; a dialog that is gone is no longer handed.
        TKvMetaScript copy;
        m.CopyInformationTo(&copy);
        QCOMPARE(copy.DataInputDlg(), input);
        delete input;
        m.PrepareLinks();
        QCOMPARE(link->Dialog, nullptr);
    }

    // The window link serves as a named link: stored with the scripts, listed in full by the
    // chooser, given the input dialog.
    void windowLinksAsNamedLinks()
    {
        TKvMetaScript m;
        m.SetLinkFactory(KvScriptExtraLinkFactory());
        TKvDataInputDlg input;
        m.SetDataInputDlg(&input);
        auto* link = dynamic_cast<TKvScriptExtraLink*>(m.AddLink("L"));
        QVERIFY(link);
        link->ExtraParameters().AddMetaParameter("P1", ptFilter, "FROM1", "TO1", "5", "", snGreaterEqual);
        link->ExtraParameters().AddMetaParameter("P2", ptOverlay, "", "", "x", "INPUT_", snInside);
        TKvMetaScript copy;
        m.CopyInformationTo(&copy);
        QCOMPARE(copy.LinkCount(), 1);
        auto* copied = dynamic_cast<TKvScriptExtraLink*>(copy.Link(0));
        QVERIFY(copied);
        QCOMPARE(copied->ExtraParameters().Count(), 2);
        TfrmTemplates t;
        t.SetMetaScript(&copy);
        t.PrepareLinks();
        QCOMPARE(copied->DataInputDlg(), &input);
        QStringList rows;
        for (int r = 0; r < t.Grid()->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t.Grid()->columnCount(); ++c)
                cells << t.Grid()->item(r, c)->text();
            rows << cells.join('|');
        }
        QCOMPARE(rows, QStringList({"0|P1|FILTER|FROM1|TO1|>=|5|", "1|P2|||||x|INPUT_"}));
    }

    void chooserEditsLinks()
    {
        TKvMetaScript m;
        m.SetLinkFactory(fakeLinks());
        TfrmTemplates t;
        t.SetMetaScript(&m);
        t.PrepareLinks();
        dialogs->ExpectInput(QString::fromUtf8("Имя связи"), "First");
        t.AddLink();
        QCOMPARE(m.LinkCount(), 1);
        QCOMPARE(t.Grid()->rowCount(), 2);
        QCOMPARE(t.GetResultString(), QString("[First.P1]"));
        dialogs->ExpectInput(QString::fromUtf8("Имя связи"), "Second");
        t.RenameLink();
        QVERIFY(m.GetLinkByName("second"));
        dialogs->ExpectMessage(QString::fromUtf8("Удалить связь 'Second'?"), mrOk);
        t.DeleteLink();
        QCOMPARE(m.LinkCount(), 0);
        QCOMPARE(t.Grid()->rowCount(), 0);
    }

    // The links chooser shows its list of links beside the parameters' grid: each of the four link
    // commands has its button on the tool bar (none folded away), the list stays narrower than the
    // grid, and every column title of the grid shows whole.
    void chooserLinksLayout()
    {
        InstallIconTheme();
        for (const bool withLink : {false, true}) {
            TKvMetaScript m;
            m.SetLinkFactory([] { return std::unique_ptr<IKvScriptLink>(new TFakeDetailedLink); });
            if (withLink)
                m.AddLink("Prices");
            TfrmTemplates t;
            t.SetMetaScript(&m);
            t.PrepareLinks();
            t.show();
            QVERIFY(QTest::qWaitForWindowExposed(&t));
            QCoreApplication::processEvents();
            auto* bar = t.findChild<QToolBar*>();
            QVERIFY(bar);
            for (const char* name : {"actAddLink", "actRenameLink", "actDeleteLink", "actEditLink"}) {
                QWidget* button = bar->widgetForAction(t.findChild<QAction*>(name));
                QVERIFY2(button && button->isVisible() && bar->rect().contains(button->geometry()), name);
            }
            auto* list = t.findChild<QListWidget*>();
            QVERIFY2(list->width() < t.Grid()->width(),
                     qPrintable(QString("%1 / %2").arg(list->width()).arg(t.Grid()->width())));
            const QStringList cut = KvColumnTitlesNotShown(t.Grid());
            QVERIFY2(cut.isEmpty(), qPrintable(QString("%1: %2").arg(withLink).arg(cut.join("; "))));
        }
    }

    // A name or a text the script file cannot hold is refused in the editor, naming the field,
    // while the editor stays open with the new page and its text: an SQL page named "Запрос ✓" is
    // asked for again, a page text with "✓" is refused at OK, and the mended work is kept.
    void editorRefusesTextsTheFileCannotHold()
    {
        TKvMetaScript m;
        m.AddScript(script("A", "X := 1;"));
        TRealDialogs real;
        QString refusedName, refusedText;
        bool openAfterRefusal = false;
        real.Then([&](QWidget* d) {
            auto* ed = static_cast<TfrmMetaScriptEditor*>(d);
            ed->Tree()->setCurrentItem(ed->Tree()->topLevelItem(0));
            ed->Action("actAddSQLTab")->trigger();
            QTextEdit* page = TfrmMetaScriptEditor::PageEditor(ed->Pages()->currentWidget())->RichEdit();
            QTest::mouseClick(page->viewport(), Qt::LeftButton);
            KvTypeText(page, QStringLiteral("select '✓'"));
            QAbstractButton* ok = nullptr;
            for (QAbstractButton* b : ed->findChild<QDialogButtonBox*>()->buttons())
                if (ed->findChild<QDialogButtonBox*>()->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    ok = b;
            QTest::mouseClick(ok, Qt::LeftButton);
            openAfterRefusal = ed->isVisible() && KvWaitForFocus(page);
            QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(page, QStringLiteral("select 1"));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        real.Then(KvTypeAndEnter(QStringLiteral("Запрос ✓")));
        real.Then(KvReadAndPress(refusedName, QStringLiteral("ОК")));
        real.Then(KvTypeAndEnter(QStringLiteral("Запрос")));
        real.Then(KvReadAndPress(refusedText, QStringLiteral("ОК")));
        QVERIFY(m.EditComponent());
        QVERIFY2(real.Done(), qPrintable(real.Report()));
        QVERIFY2(refusedName.contains(QStringLiteral("Поле «Имя закладки»: символ «✓»")), qPrintable(refusedName));
        QVERIFY2(refusedText.contains(QStringLiteral("Поле «Запрос»: символ «✓»")), qPrintable(refusedText));
        QVERIFY(openAfterRefusal);
        QCOMPARE(m.Script(0)->TabCount(), 1);
        QCOMPARE(m.Script(0)->Tab(0)->Name(), QStringLiteral("Запрос"));
        QCOMPARE(m.Script(0)->Tab(0)->Text(), QStringLiteral("select 1"));
        QTemporaryDir dir;
        m.SaveToFile(dir.filePath("script.ini"), "SCRIPTS");
    }

    void editComponentWorksOnACopy()
    {
        TKvMetaScript m;
        m.AddScript(script("A", "X := 1;"));
        TFakeWindow w("W");
        m.SetMetaSource(&w);
        dialogs->ExpectModal("frmMetaScriptEditor", [](QDialog* d) {
            auto* ed = static_cast<TfrmMetaScriptEditor*>(d);
            ed->ScriptText()->setPlainText("X := 2;");
            return int(mrCancel);
        });
        QVERIFY(!m.EditComponent());
        QCOMPARE(m.Script(0)->Text(), QString("X := 1;"));
        QCOMPARE(w.Host, static_cast<IKvScriptHost*>(&m));
        dialogs->ExpectModal("frmMetaScriptEditor", [](QDialog* d) {
            auto* ed = static_cast<TfrmMetaScriptEditor*>(d);
            ed->ScriptText()->setPlainText("X := 3;");
            ed->AcceptEditor();
            return int(mrOk);
        });
        QVERIFY(m.EditComponent());
        QCOMPARE(m.Script(0)->Text(), QString("X := 3;"));
        QCOMPARE(w.Host, static_cast<IKvScriptHost*>(&m));
    }
};

QTEST_MAIN(TstKvMetaScript)
#include "tst_kvmetascript.moc"
