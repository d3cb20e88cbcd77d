// Parameter links between windows: the window link's section and parameter text, its filter,
// macros, defaults and questions to the user; the menu link's text and the drill-down from a
// calling record to the called window's filter; the two link editors working on a copy.
#include "data/KvExtraLink.h"
#include "data/KvExtraLinkEdit.h"
#include "data/KvMetaLink.h"
#include "data/KvMetaLinkEdit.h"
#include "data/KvMetaSource.h"
#include "data/KvSqlMacros.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/ScreenInk.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/DBGridModel.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QApplication>
#include <QtTest>

namespace {

// A client data set with string and integer columns and the given rows.
TClientDataSet* MakeData(QObject* AOwner, const QList<QPair<QString, int>>& ARows, const QString& AName = "NAME",
                         const QString& ACode = "CODE")
{
    auto* ds = new TClientDataSet(AOwner);
    ds->FieldDefs().Add(AName, ftString, 40, false);
    ds->FieldDefs().Add(ACode, ftInteger, 0, false);
    ds->CreateDataSet();
    if (!ds->Active())
        ds->Open();
    for (const auto& [name, code] : ARows) {
        ds->Append();
        if (name == "<null>")
            ds->FieldByName(AName)->Clear();
        else
            ds->FieldByName(AName)->SetAsString(name);
        ds->FieldByName(ACode)->SetAsInteger(code);
        ds->Post();
    }
    ds->First();
    return ds;
}

// A client-technology meta source over a data set.
TKvMetaSource* MakeSource(QObject* AOwner, TClientDataSet* AData, const QStringList& AFields)
{
    auto* ms = new TKvMetaSource(AOwner);
    ms->MetaData()->DataTechnology = dtClient;
    for (const QString& f : AFields)
        ms->MetaData()->MetaFields.AddMetaField(f, f, QString(), "1", "10");
    ms->SetClientDataSet(AData);
    if (!ms->Prepare())
        qFatal("the source did not prepare");
    return ms;
}

QString Describe(const TKvExtraParameters& AList)
{
    QStringList out;
    for (int i = 0; i < AList.Count(); ++i) {
        const TKvExtraParameter* p = AList.Items(i);
        out << QStringList{p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                           KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch}
                   .join('|');
    }
    return out.join(" ; ");
}

QString Describe(const TKvMetaParameters& AList)
{
    QStringList out;
    for (int i = 0; i < AList.Count(); ++i) {
        const TKvMetaParameter* p = AList.Items(i);
        out << QStringList{p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                           KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch}
                   .join('|');
    }
    return out.join(" ; ");
}

} // namespace

class TestKvLinks : public QObject {
    Q_OBJECT

private slots:
    // The section: written keys, read back; older sections without PARAM_COUNT; missing signs.
    void sectionRoundTrip()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("window.ini");
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter("CLIENT", ptFilter, "ID", "CLIENT_ID", "5", "DEFAULT 7", snGreaterEqual);
        link.ExtraParameters().AddMetaParameter("NOTE", ptInfo, "", "", "line 1\r\nline 2\ttab", "INPUT_MEMO 3",
                                                snInsideLeft);
        link.CaptionTemplate = "Заказы [CLIENT]";
        link.OutParameters().AddMetaParameter("NOT_STORED", ptSpecial, "", "", "x", "", snEqual);
        link.SaveToFile(file, "EXTRA_LINK");
        {
            TKvIniFile ini(file);
            QCOMPARE(ini.ReadInteger("EXTRA_LINK", "PARAM_COUNT", -1), 2);
            QCOMPARE(ini.ReadInteger("EXTRA_LINK", "PARAM_SWITCH_Lines", -1), 2);
            QCOMPARE(ini.ReadString("EXTRA_LINK", "PARAM_NAME_Line_1", ""), QString("NOTE"));
            QCOMPARE(ini.ReadString("EXTRA_LINK", "PARAM_SIGN_Line_0", ""), QString(">="));
            QCOMPARE(ini.ReadString("EXTRA_LINK", "PARAM_TYPE_Line_1", ""), QString("INFO"));
        }
        TKvExtraLink back;
        back.OutParameters().AddMetaParameter("OLD", ptInfo, "", "", "", "", snEqual);
        back.LoadFromFile(file, "EXTRA_LINK");
        QCOMPARE(Describe(back.ExtraParameters()), Describe(link.ExtraParameters()));
        QCOMPARE(back.OutParameters().Count(), 0);
        QCOMPARE(back.CaptionTemplate, link.CaptionTemplate);

        // An older section: counts only under PARAM_NAME_Lines, no sign keys, unknown words.
        {
            TKvIniFile ini(file);
            ini.WriteInteger("OLD", "PARAM_NAME_Lines", 2);
            ini.WriteString("OLD", "PARAM_NAME_Line_0", "A");
            ini.WriteString("OLD", "PARAM_TYPE_Line_0", "info"); // case counts: FILTER
            ini.WriteString("OLD", "PARAM_NAME_Line_1", "B");
            ini.WriteString("OLD", "PARAM_TYPE_Line_1", "OVERLAY");
            ini.WriteString("OLD", "PARAM_SIGN_Line_1", "Внутри справа");
            ini.UpdateFile();
        }
        back.LoadFromFile(file, "OLD");
        QCOMPARE(Describe(back.ExtraParameters()), QString("A|FILTER|||=|| ; B|OVERLAY|||Внутри справа||"));
        // A missing file leaves the link as it was.
        back.LoadFromFile(dir.filePath("none.ini"), "EXTRA_LINK");
        QCOMPARE(back.ExtraParameters().Count(), 2);

        // The menu link writes no caption template and ignores one when reading.
        TKvMetaLink menu;
        menu.LoadFromFile(file, "EXTRA_LINK");
        QCOMPARE(menu.MetaParameters().Count(), 2);
        QCOMPARE(menu.MetaParameters().Items(1)->ParamSign, snInsideLeft);
        menu.SaveToFile(file, "MENU");
        TKvIniFile ini(file);
        QVERIFY(!ini.ValueExists("MENU", "CAPTION_TEMPLATE"));
        QCOMPARE(ini.ReadString("MENU", "PARAM_VALUE_Line_1", ""), QString("line 1\r\nline 2\ttab"));
    }

    // The parameter text reads back to the same parameters, whichever link wrote it.
    void parameterText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expectedValue");
        QTest::newRow("empty items") << "P" << "" << "";
        QTest::newRow("apostrophe") << "P" << "O'Brien" << "O'Brien";
        QTest::newRow("literal") << "P" << "'O''Brien'" << "'O''Brien'";
        QTest::newRow("line breaks inside") << "P" << "a\r\nb\nc" << "a\r\nb\nc";
        QTest::newRow("outer blanks go") << " P " << "  v  " << "v";
        QTest::newRow("tab becomes a blank") << "P" << "a\tb" << "a b";
    }
    void parameterText()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, expectedValue);
        TKvExtraLink link;
        link.OutParameters().AddMetaParameter(name, ptInfo, "", "", value, "", snEqual);
        link.OutParameters().AddMetaParameter("SECOND", ptFilter, "F", "T", "2", "ANYFILTER X=1", snLess);
        const QString text = link.OutParameters().ParametersText();
        QVERIFY(text.contains(QChar(15)));
        TKvExtraLink back;
        back.OutParameters().SetParametersText(text);
        QCOMPARE(back.OutParameters().Count(), 2);
        QCOMPARE(back.OutParameters().Items(0)->ParamName, name.trimmed());
        QCOMPARE(back.OutParameters().Items(0)->ParamValue, expectedValue);
        QCOMPARE(Describe(back.OutParameters()).section(" ; ", 1), QString("SECOND|FILTER|F|T|<|2|ANYFILTER X=1"));

        // The menu link's text (CR LF between parameters) reads the same.
        TKvMetaLink menu;
        menu.SetParametersText(text);
        const QString menuText = menu.GetParametersText();
        QVERIFY(menuText.contains("\r\n") && !menuText.contains(QChar(15)));
        TKvExtraLink fromMenu;
        fromMenu.OutParameters().SetParametersText(menuText);
        QCOMPARE(Describe(fromMenu.OutParameters()), Describe(back.OutParameters()));
    }

    void parameterTextEdges()
    {
        // The empty parameter keeps its seven items.
        TKvExtraLink link;
        link.OutParameters().AddMetaParameter("E", ptFilter, "", "", "", "", snEqual);
        QCOMPARE(link.OutParameters().ParametersText(), QString(" E \t FILTER \t  \t  \t = \t  \t  \t"));
        // A last item without its closing TAB is the rest of the text.
        link.OutParameters().SetParametersText(" A \t INFO \t F \t T \t <> \t 5 \t SW");
        QCOMPARE(Describe(link.OutParameters()), QString("A|INFO|F|T|<>|5|SW"));
        // "Внутри" reads as "=" in the menu link's text, as itself among OVERLAY parameters.
        const QString inside = " R \t OVERLAY \t  \t  \t Внутри \t 1 \t  \t";
        TKvMetaLink menu;
        menu.SetParametersText(inside);
        QCOMPARE(menu.MetaParameters().Items(0)->ParamSign, snEqual);
        menu.SetParametersText(QString());
        menu.AddOverlayParameters(inside + "\r\n X \t FILTER \t  \t  \t = \t 1 \t  \t");
        QCOMPARE(Describe(menu.MetaParameters()), QString("R|OVERLAY|||Внутри|1|"));
        // The window link keeps only the OVERLAY parameters of a text, appended.
        link.ExtraParameters().AddMetaParameter("R", ptInfo, "", "", "own", "", snEqual);
        link.AddOverlayParameters(inside);
        QCOMPARE(link.ExtraParameters().Count(), 2);
        QCOMPARE(link.GetAllParametersText(),
                 link.ExtraParameters().ParametersText() + link.OutParameters().ParametersText());
        KV_EXPECT_THROW(link.ExtraParameters().ParameterByName("nope"), EKvException, "Не найден параметер: nope");
        QCOMPARE(link.ExtraParameters().ParameterByName(" r ")->ParamValue, QString("own"));
    }

    // The filter of the FILTER parameters.
    void filter_data()
    {
        QTest::addColumn<QStringList>("params"); // name|type|to|sign|value|switch
        QTest::addColumn<QString>("expected");
        QTest::newRow("two terms, info adds nothing")
            << QStringList{"CLIENT_ID|FILTER|CLIENT_ID|=|5|", "NOTE|INFO|NOTE|=|x|", "SUM|FILTER|SUM|>=|100|"}
            << "CLIENT_ID='5'  AND SUM>='100' ";
        QTest::newRow("any filter in brackets")
            << QStringList{"A|FILTER|A|=|1|", "B|FILTER||=||ANYFILTER QTY > [A]"} << "A='1'  AND (QTY > 1) ";
        QTest::newRow("apostrophe doubled") << QStringList{"N|FILTER|NAME|=|O'Brien|"} << "NAME='O''Brien' ";
        QTest::newRow("literal kept") << QStringList{"N|FILTER|NAME|<>|'O''Brien'|"} << "NAME<>'O''Brien' ";
        QTest::newRow("null") << QStringList{"N|FILTER|NAME|=|NULL|"} << "NAME=NULL ";
        QTest::newRow("inside compares as equal") << QStringList{"N|FILTER|NAME|Внутри|x|"} << "NAME='x' ";
    }
    void filter()
    {
        QFETCH(QStringList, params);
        QFETCH(QString, expected);
        TKvExtraLink link;
        for (const QString& line : params) {
            const QStringList p = line.split('|');
            link.ExtraParameters().AddMetaParameter(p[0], KvParamTypeFromWord(p[1]), "", p[2], p[4], p[5],
                                                    KvParamSignFromWord(p[3]));
        }
        QCOMPARE(link.ExtraParameters().GetFilter(), expected);
    }

    // Macros: configured before received in texts, received first in the caption.
    void macros()
    {
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter("CODE", ptInfo, "", "", "own's", "", snEqual);
        link.OutParameters().AddMetaParameter("CODE", ptInfo, "", "", "got", "", snEqual);
        link.OutParameters().AddMetaParameter("NAME", ptFilter, "", "", "'O''Brien'", "", snEqual);
        link.OutParameters().AddMetaParameter("ID", ptFilter, "", "", "12", "", snEqual);
        link.OutParameters().AddMetaParameter("NOTHING", ptFilter, "", "", "NULL", "", snEqual);
        QCOMPARE(link.ReplaceText("n=[NOTHING]"), QString("n="));
        QCOMPARE(link.ReplaceText("x='[CODE]' n='[NAME]' [code] [NONE]"), QString("x='own''s' n='O''Brien' [code] [NONE]"));
        link.CaptionTemplate = "[CODE] / [NAME] / [NOTHING]";
        QCOMPARE(link.GetCaptionString(), QString("got / O'Brien / "));
        // SQL: values follow the SQL value rules.
        QCOMPARE(link.ReplaceTextInSql("WHERE NAME = [NAME] AND ID = [ID] AND NOTE LIKE '%[NAME]%'"),
                 QString("WHERE NAME = 'O''Brien' AND ID = 12 AND NOTE LIKE '%O''Brien%'"));
        KV_EXPECT_THROW(link.ReplaceTextInSql("WHERE C = [CODE]"), EKvSqlMacroError, "CODE");
        // A null received: NULL in the code, nothing inside a literal.
        QCOMPARE(link.ReplaceTextInSql("WHERE N = [NOTHING] OR NOTE = '[NOTHING]'"),
                 QString("WHERE N = NULL OR NOTE = ''"));
        // Application variables after the parameters, by the same rules.
        link.OnVariableEvent = [](const QString& AName) { return AName == "USER" ? QString("d'Artagnan") : QString("1"); };
        QCOMPARE(link.ExtraParameters().ReplaceVariablesToText("U = '[USER]' AND I = [ID] AND N = '[NOTHING]'"),
                 QString("U = 'd''Artagnan' AND I = 12 AND N = ''"));
    }

    // Defaults, outside values, the pressed button and the current record.
    void values()
    {
        QObject owner;
        TClientDataSet* data = MakeData(&owner, {{"Иванов", 1}, {"<null>", 2}});
        TKvMetaSource* ms = MakeSource(&owner, data, {"NAME", "CODE"});
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter("D", ptInfo, "", "", "old", "IFEMPTY none;DEFAULT [E]-x", snEqual);
        link.ExtraParameters().AddMetaParameter("E", ptInfo, "", "", "  ", "IFEMPTY e'1", snEqual);
        link.ExtraParameters().AddMetaParameter("W", ptInfo, "", "", "", "INPUT_WINDOW 5;IFEMPTY w", snEqual);
        link.ExtraParameters().AddMetaParameter("V", ptInfo, "USER", "", "", "APP_VARIABLE", snEqual);
        link.ExtraParameters().AddMetaParameter("B", ptInfo, "CODE", "", "", "CURRENT_BUTTON", snEqual);
        link.ExtraParameters().AddMetaParameter("C", ptInfo, "NAME", "", "", "CURRENT_FIELD", snEqual);
        link.ExtraParameters().AddMetaParameter("C2", ptInfo, "NAME", "", "", "CURRENT_FIELD;NOTNULL", snEqual);
        link.ReplaceDefault();
        QCOMPARE(link.ExtraParameters().Items(0)->ParamValue, QString("  -x")); // E was still blank
        QCOMPARE(link.ExtraParameters().Items(1)->ParamValue, QString("e'1"));
        QCOMPARE(link.ExtraParameters().Items(2)->ParamValue, QString());
        link.ReplaceDefault();
        QCOMPARE(link.ExtraParameters().Items(0)->ParamValue, QString("e''1-x"));
        link.ReadOutside(); // no event: nothing
        QCOMPARE(link.ExtraParameters().Items(3)->ParamValue, QString());
        link.OnVariableEvent = [](const QString& AName) { return "value of " + AName; };
        link.ReadOutside();
        QCOMPARE(link.ExtraParameters().Items(3)->ParamValue, QString("value of USER"));

        QVERIFY(!link.AddAnyValue("CURRENT_BUTTON", "CODE", "7")); // no source yet
        QVERIFY(!link.CheckAnySwitch("CURRENT_BUTTON"));
        link.SetMetaSource(ms);
        QVERIFY(link.AddAnyValue("CURRENT_BUTTON", "CODE", "7"));
        QVERIFY(!link.AddAnyValue("CURRENT_BUTTON", "CAPTION", "Открыть"));
        QCOMPARE(link.ExtraParameters().Items(4)->ParamValue, QString("7"));
        QVERIFY(link.CheckAnySwitch("CURRENT_BUTTON"));
        QVERIFY(link.AddCurrentFields());
        QCOMPARE(link.ExtraParameters().Items(5)->ParamValue, QString("Иванов"));
        QCOMPARE(link.ExtraParameters().Items(6)->ParamValue, QString()); // not exactly CURRENT_FIELD
        data->Next();
        link.AddCurrentFields();
        QCOMPARE(link.ExtraParameters().Items(5)->ParamValue, QString("NULL"));

        // The received record for reports; a name standing twice fails.
        // It holds what the received values stand for: a literal's text, NULL as a null.
        link.OutParameters().SetParametersText(" A \t INFO \t  \t  \t = \t 1 \t  \t B \t INFO \t  \t  \t = \t  \t  \t"
                                               " C \t INFO \t  \t  \t = \t 'O''Brien' \t  \t D \t INFO \t  \t  \t = \t NULL \t  \t");
        link.CreateSpecialClientDataSet(&owner);
        TClientDataSet* special = link.SpecialDataSet();
        QVERIFY(special && special->Active());
        QCOMPARE(special->objectName(), QString("SpecialClientDataSet"));
        QCOMPARE(special->FieldByName("A")->AsString(), QString("1"));
        QCOMPARE(special->FieldByName("B")->Size(), 1);
        QCOMPARE(special->FieldByName("C")->AsString(), QString("O'Brien"));
        QVERIFY(special->FieldByName("D")->IsNull());
        link.OutParameters().AddMetaParameter("A", ptInfo, "", "", "2", "", snEqual);
        QVERIFY_THROWS_EXCEPTION(std::exception, link.CreateSpecialClientDataSet(&owner));
    }

    // The questions to the user, through a faked input dialog.
    void talkToUser_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("currentField");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<QString>("value");
        QTest::newRow("ok") << int(mrOk) << false << true << "typed";
        QTest::newRow("cancel") << int(mrCancel) << false << false << "before";
        QTest::newRow("cancel with a current field") << int(mrCancel) << true << true << "before";
    }
    void talkToUser()
    {
        QFETCH(int, answer);
        QFETCH(bool, currentField);
        QFETCH(bool, expected);
        QFETCH(QString, value);
        QObject owner;
        TClientDataSet* data = MakeData(&owner, {{"Иванов", 1}});
        TKvMetaSource* ms = MakeSource(&owner, data, {"NAME", "CODE"});
        TTestDialogService dialogs;
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter("Ask", ptInfo, "", "", "before", "INPUT_STRING;NOTNULL", snEqual);
        link.ExtraParameters().AddMetaParameter("Quiet", ptInfo, "", "", "q", "", snEqual);
        if (currentField) {
            link.SetMetaSource(ms);
            link.ExtraParameters().AddMetaParameter("C", ptInfo, "NAME", "", "", "CURRENT_FIELD", snEqual);
        }
        // Without a dialog the link refuses.
        dialogs.ExpectMessage("Не указан компонент диалога с пользователем");
        QVERIFY(!link.TalkToUser());
        TKvDataInputDlg dlg;
        link.SetDataInputDlg(&dlg);
        link.CaptionDialog = "Заказы";
        dialogs.ExpectModal("DataInputWindow", [&](QDialog* d) {
            [&] {
                QCOMPARE(d->windowTitle(), QString("Заказы"));
                QCOMPARE(dlg.InputCells()->Count(), 1);
                QCOMPARE(dlg.InputCells()->Items(0)->Value(), QString("before"));
            }();
            dlg.InputCells()->Items(0)->SetValue("typed");
            return answer;
        });
        QCOMPARE(link.TalkToUser(), expected);
        QCOMPARE(link.ExtraParameters().Items(0)->ParamValue, value);
        if (currentField)
            QCOMPARE(link.ExtraParameters().Items(2)->ParamValue, QString("Иванов"));
        // Nothing to ask: true without a dialog shown.
        link.ExtraParameters().Items(0)->ParamSwitch = "NOTNULL";
        QVERIFY(link.TalkToUser());
        dialogs.VerifyAllUsed();
    }

    // The called window's data: filter, new-record values and variables.
    void activateParameters()
    {
        QObject owner;
        TClientDataSet* data = MakeData(&owner, {{"Иванов", 1}, {"O'Brien", 2}, {"O'Brien", 3}});
        TKvMetaSource* ms = MakeSource(&owner, data, {"NAME"}); // CODE has no meta field
        TTestDialogService dialogs;
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter("MIN", ptFilter, "", "CODE", "2", "", snGreaterEqual);
        link.OutParameters().AddMetaParameter("N", ptFilter, "", "NAME", "O'Brien", "", snEqual);
        link.OutParameters().AddMetaParameter(" ", ptInfo, "", "", "skipped", "", snEqual);
        dialogs.ExpectMessage("Не указан источник.");
        link.ActivateParameters();
        link.SetMetaSource(ms);
        link.ActivateParameters();
        QCOMPARE(data->Filter(), QString("CODE>='2'  AND NAME='O''Brien' "));
        QVERIFY(data->Filtered());
        QCOMPARE(data->RecordCount(), 2);
        QCOMPARE(ms->MetaFields().MetaFieldByName("NAME")->NewValue, QString("O'Brien"));
        QCOMPARE(ms->VariablesList().Count(), 2);
        QCOMPARE(ms->VariablesList().Strings(0), QString("MIN=2"));
        QCOMPARE(ms->VariablesList().Strings(1), QString("N=O'Brien"));
        // ">=" sets no new value; "=" needs a meta field.
        link.OutParameters().AddMetaParameter("X", ptFilter, "", "CODE", "1", "", snEqual);
        KV_EXPECT_THROW(link.ActivateParameters(), EKvException, "Не найдено поле: CODE");
        dialogs.VerifyAllUsed();
    }

    // A drill-down from a record with a string key reaches the called window's filter intact.
    void drillDownWithStringKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Иванов";
        QTest::newRow("apostrophe") << "O'Brien";
        QTest::newRow("literal-looking") << "'x'";
    }
    void drillDownWithStringKey()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString windowFile = dir.filePath("clients.ini");
        QObject owner;
        // The calling window: clients; the button's link passes the name and the code.
        TClientDataSet* clients = MakeData(&owner, {{"Петров", 1}, {name, 2}}, "NAME", "ID");
        TKvMetaSource* caller = MakeSource(&owner, clients, {"NAME", "ID"});
        {
            TKvMetaLink button;
            button.MetaParameters().AddMetaParameter("CLIENT", ptFilter, "NAME", "CUSTNAME", "=", "", "");
            button.MetaParameters().AddMetaParameter("CID", ptInfo, "ID", "", "=", "", "");
            button.SaveToFile(windowFile, "BUTTON_1");
        }
        TKvExtraLink callerLink; // the caller's own OVERLAY parameters travel on
        callerLink.OutParameters().AddMetaParameter("PERIOD", ptOverlay, "", "", "2026", "", snEqual);
        QVERIFY(clients->Locate("ID", 2));
        TKvMetaLink link;
        link.SetMetaSource(caller);
        const QString text =
            link.DrillDownText(windowFile, "BUTTON_1", callerLink.GetAllParametersText(), "NAME", clients->FieldByName("NAME")->AsString());
        QCOMPARE(link.MetaParameters().Count(), 0);

        // The called window: orders, filtered by the client's name.
        TClientDataSet* orders = MakeData(&owner, {{"Петров", 10}, {name, 11}, {name, 12}, {"Сидоров", 13}},
                                          "CUSTNAME", "QTY");
        TKvMetaSource* target = MakeSource(&owner, orders, {"CUSTNAME", "QTY"});
        TKvExtraLink received;
        received.SetMetaSource(target);
        received.OutParameters().SetParametersText(text);
        QString escaped = name;
        escaped.replace("'", "''");
        QCOMPARE(received.OutParameters().ParameterByName("CLIENT")->ParamValue, "'" + escaped + "'");
        QCOMPARE(received.OutParameters().ParameterByName("CID")->ParamValue, QString("2"));
        QCOMPARE(received.OutParameters().ParameterByName("NAME")->ParamValue, name); // SPECIAL: the text
        QCOMPARE(received.OutParameters().ParameterByName("PERIOD")->ParamType, ptOverlay);
        QCOMPARE(received.OutParameters().ParameterByName("$SelectedFieldValue$")->ParamValue, name);
        received.ActivateParameters();
        QCOMPARE(orders->RecordCount(), 2);
        orders->First();
        QCOMPARE(orders->FieldByName("QTY")->AsInteger(), 11);
        QCOMPARE(target->MetaFields().MetaFieldByName("CUSTNAME")->NewValue, name);
        // The same value in the called window's SQL and caption.
        QCOMPARE(received.ReplaceTextInSql("WHERE NAME = [CLIENT]"), "WHERE NAME = '" + escaped + "'");
        received.CaptionTemplate = "[CLIENT]";
        QCOMPARE(received.GetCaptionString(), name);
    }

    // The menu link's values from the record: quotes, numbers, NULL, TABs and line breaks.
    void menuLinkValues()
    {
        QObject owner;
        TClientDataSet* data = MakeData(&owner, {{"a\tb\r\nc", 5}, {"<null>", 6}});
        TKvMetaSource* ms = MakeSource(&owner, data, {"NAME", "CODE"});
        TKvMetaLink link;
        link.MetaParameters().AddMetaParameter("N", ptFilter, "NAME", "NAME", "=", "", "");
        link.MetaParameters().AddMetaParameter("C", ptInfo, "CODE", "", "=", "", "RANGE_BEGIN");
        link.MetaParameters().AddMetaParameter("S", ptSpecial, "CODE", "", "=", "keep", "");
        link.PrepareParameters(); // without a source: nothing
        QCOMPARE(link.MetaParameters().Items(0)->ParamValue, QString());
        QVERIFY(!link.HasParametersWithSwitch("RANGE_BEGIN"));
        link.SetMetaSource(ms);
        QVERIFY(link.HasParametersWithSwitch("RANGE_BEGIN"));
        link.PrepareParameters("RANGE_BEGIN");
        QCOMPARE(link.MetaParameters().Items(0)->ParamValue, QString());
        QCOMPARE(link.MetaParameters().Items(1)->ParamValue, QString("5"));
        link.PrepareParameters();
        QCOMPARE(link.MetaParameters().Items(0)->ParamValue, QString("'a b\r\nc'")); // only the TAB goes
        QCOMPARE(link.MetaParameters().Items(2)->ParamValue, QString("keep"));
        link.AddSpecialParameters();
        QCOMPARE(link.MetaParameters().ParameterByName("name")->ParamType, ptSpecial);
        QCOMPARE(link.MetaParameters().ParameterByName("NAME")->ParamValue, QString("a b c"));
        TKvExtraLink back;
        back.OutParameters().SetParametersText(link.GetParametersText());
        QCOMPARE(back.OutParameters().Count(), link.MetaParameters().Count());
        data->Next();
        link.PrepareParameters();
        QCOMPARE(link.MetaParameters().Items(0)->ParamValue, QString("NULL"));
        link.AddSelectedField("NAME", "Имя", "x");
        link.AddSelectedField("CODE", "Код", "y");
        QCOMPARE(link.MetaParameters().Count(), 8); // N, C, S, NAME, CODE and the three selected
        QCOMPARE(link.MetaParameters().ParameterByName("$SelectedFieldCaption$")->ParamValue, QString("Код"));
        QVERIFY(link.MetaParameters().DeleteMetaParameter(" $selectedfieldname$ "));
        QVERIFY(!link.MetaParameters().DeleteMetaParameter("$SelectedFieldName$"));
        // The calling window's own filter: values go in as literals.
        data->First();
        link.SetParametersText(" N \t FILTER \t NAME \t NAME \t = \t O'Brien \t  \t");
        link.ActivateParameters();
        QCOMPARE(data->Filter(), QString("NAME='O''Brien' "));
        QCOMPARE(ms->MetaFields().MetaFieldByName("NAME")->NewValue, QString("O'Brien"));
        // A number arrives as the record gave it, without quotes.
        link.SetParametersText(" C \t FILTER \t CODE \t CODE \t >= \t 6 \t  \t");
        link.ActivateParameters();
        QCOMPARE(data->Filter(), QString("CODE>=6 "));
        QCOMPARE(data->RecordCount(), 1);
        QCOMPARE(ms->MetaFields().MetaFieldByName("CODE")->NewValue, QString("6"));
        // A filter parameter without a field to fill names no field.
        link.SetParametersText(" A \t FILTER \t CODE \t  \t = \t 5 \t ANYFILTER CODE=5 \t");
        KV_EXPECT_THROW(link.ActivateParameters(), EKvException, "Не найдено поле: ");
    }

    // A FILTER value of several lines reaches the called window whole, and its filter finds the
    // record it came from.
    void filterValueOfSeveralLines()
    {
        QObject owner;
        TClientDataSet* data = MakeData(&owner, {{"Ленина 1\r\nкв. 5", 1}, {"Ленина 1 кв. 5", 2}}, "ADDR", "CODE");
        TKvMetaSource* ms = MakeSource(&owner, data, {"ADDR", "CODE"});
        TKvMetaLink link;
        link.SetMetaSource(ms);
        link.MetaParameters().AddMetaParameter("A", ptFilter, "ADDR", "ADDR", "=", "", "");
        link.PrepareParameters();
        TClientDataSet* target = MakeData(&owner, {{"Ленина 1 кв. 5", 10}, {"Ленина 1\r\nкв. 5", 11}}, "ADDR", "QTY");
        TKvMetaSource* called = MakeSource(&owner, target, {"ADDR", "QTY"});
        TKvExtraLink received;
        received.SetMetaSource(called);
        received.OutParameters().SetParametersText(link.GetParametersText());
        QCOMPARE(received.OutParameters().ParameterByName("A")->ParamValue, QString("'Ленина 1\r\nкв. 5'"));
        received.ActivateParameters();
        QCOMPARE(target->RecordCount(), 1);
        QCOMPARE(target->FieldByName("QTY")->AsInteger(), 11);
    }

    // The editors fill a form from the link and write back only on OK.
    void extraLinkEditor_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("ok") << int(mrOk);
        QTest::newRow("cancel") << int(mrCancel);
    }
    void extraLinkEditor()
    {
        QFETCH(int, answer);
        TTestDialogService dialogs;
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter("A", ptFilter, "F", "T", "1", "DEFAULT 9", snInside);
        link.OutParameters().AddMetaParameter("R", ptSpecial, "", "", "r", "", snEqual);
        link.CaptionTemplate = "cap [A]";
        const QString before = Describe(link.ExtraParameters());
        dialogs.ExpectModal("frmExtraLinkEdit", [&](QDialog* d) {
            auto* form = static_cast<TfrmExtraLinkEdit*>(d);
            [&] {
                QCOMPARE(form->windowTitle(), QString("Параметры фильтрации"));
                QCOMPARE(KvChild<TKvCoolDBGrid>(form, "grdOut")->DataSet()->RecordCount(), 1);
                TClientDataSet* rows = KvChild<TKvCoolDBGrid>(form, "grdParams")->DataSet();
                QCOMPARE(rows->RecordCount(), 1);
                QCOMPARE(rows->FieldByName("SIGN")->AsString(), QString()); // "Внутри" is not offered
                QCOMPARE(rows->FieldByName("SWITCH")->AsString(), QString("DEFAULT 9"));
            }();
            KvChild<QAction>(form, "actAdd")->trigger();
            TClientDataSet* rows = KvChild<TKvCoolDBGrid>(form, "grdParams")->DataSet();
            rows->Edit();
            rows->FieldByName("NAME")->SetAsString("B");
            rows->FieldByName("TYPE")->SetAsString("INFO");
            rows->FieldByName("SIGN")->SetAsString("<>");
            rows->Post();
            KvChild<QAction>(form, "actUp")->trigger();
            KvChild<QLineEdit>(form, "edtCaption")->setText("new [B]");
            // "Показать переменную" applies the form to the editor's copy only.
            dialogs.ExpectMessage("Осторожно", mrOk);
            KvChild<QPushButton>(form, "btnShowVariable")->click();
            [&] { QCOMPARE(KvChild<QLineEdit>(form, "edtResult")->text(), QString("new ")); }();
            QTest::mouseClick(KvChild<QPushButton>(form, answer == mrOk ? "btnOk" : "btnCancel"), Qt::LeftButton);
            return form->result();
        });
        QCOMPARE(link.EditComponent(), answer == mrOk);
        if (answer == mrOk) {
            QCOMPARE(Describe(link.ExtraParameters()), QString("B|INFO|||<>|| ; A|FILTER|F|T|=|1|DEFAULT 9"));
            QCOMPARE(link.CaptionTemplate, QString("new [B]"));
        } else {
            QCOMPARE(Describe(link.ExtraParameters()), before);
            QCOMPARE(link.CaptionTemplate, QString("cap [A]"));
        }
        QCOMPARE(link.OutParameters().Count(), 1);
        dialogs.VerifyAllUsed();
    }

    // The editors as the user works them: a click into a cell of the grid (its editor opens there),
    // the commands' keys pressed where the focus is, a value typed, then "Ок", "Отмена" or Esc.
    // The link takes what was done only on OK.
    void linkEditorsByKeys_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("Ок") << "ok";
        QTest::newRow("Отмена") << "cancel";
        QTest::newRow("Esc") << "escape";
    }
    void linkEditorsByKeys()
    {
        QFETCH(QString, end);
        const bool ok = end == "ok";
        auto finish = [&](QDialog* d) {
            if (end == "escape")
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            if (d->isVisible() && end == "escape") // the first Esc may only leave the cell
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            if (end == "ok" || end == "cancel")
                QTest::mouseClick(KvChild<QPushButton>(d, end == "ok" ? "btnOk" : "btnCancel"), Qt::LeftButton);
        };
        // Clicks the cell of the row's column (from 0) and types nothing.
        auto clickCell = [](TKvCoolDBGrid* grid, int row, int column) {
            const QModelIndex index = grid->model()->index(row, column);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
            QCoreApplication::processEvents();
        };
        auto key = [](int k, Qt::KeyboardModifiers m = {}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m);
            QCoreApplication::processEvents();
        };
        TTestDialogService dialogs;
        {
            TKvExtraLink link;
            link.ExtraParameters().AddMetaParameter("A", ptFilter, "F", "T", "1", "", snEqual);
            link.ExtraParameters().AddMetaParameter("B", ptInfo, "", "", "2", "", snEqual);
            link.ExtraParameters().AddMetaParameter("C", ptInfo, "", "", "3", "", snEqual);
            const QString before = Describe(link.ExtraParameters());
            QStringList seen;
            dialogs.ExpectModal("frmExtraLinkEdit", [&](QDialog* d) {
                d->show();
                d->activateWindow();
                [&] {
                    QVERIFY(QTest::qWaitForWindowActive(d));
                    auto* grid = KvChild<TKvCoolDBGrid>(d, "grdParams");
                    TClientDataSet* rows = grid->DataSet();
                    clickCell(grid, 1, 0); // B
                    key(Qt::Key_Up, Qt::ControlModifier); // "Поднять вверх"
                    seen << rows->FieldByName("NAME")->AsString() + QString::number(rows->RecNo());
                    clickCell(grid, 2, 0); // C
                    key(Qt::Key_Delete, Qt::ControlModifier); // "Удалить параметр"
                    seen << QString::number(rows->RecordCount());
                    key(Qt::Key_F3); // "Добавить параметр"
                    seen << QString::number(rows->RecordCount());
                    clickCell(grid, rows->RecordCount() - 1, 0);
                    QTest::keyClicks(QApplication::focusWidget(), "D");
                    key(Qt::Key_Tab);
                    dialogs.ExpectMessage("Осторожно, данные придется сохранить", mrCancel);
                    clickCell(grid, 0, 5);
                    key(Qt::Key_U, Qt::ControlModifier); // "Проставить значения", answered Cancel
                }();
                finish(d);
                return d->result();
            });
            QCOMPARE(link.EditComponent(), ok);
            dialogs.VerifyAllUsed();
            QCOMPARE(seen, (QStringList{"B1", "2", "3"}));
            QCOMPARE(Describe(link.ExtraParameters()),
                     ok ? QString("B|INFO|||=|2| ; A|FILTER|F|T|=|1| ; D|FILTER|||=||") : before);
        }
        {
            TKvMetaLink link;
            link.MetaParameters().AddMetaParameter("A", ptInfo, "F", "T", "=", "1", "");
            link.MetaParameters().AddMetaParameter("B", ptOverlay, "", "", ">", "2", "");
            link.MetaParameters().AddMetaParameter("C", ptInfo, "", "", "=", "3", "");
            const QString before = Describe(link.MetaParameters());
            QStringList seen;
            dialogs.ExpectModal("frmMetaLinkEdit", [&](QDialog* d) {
                d->show();
                d->activateWindow();
                [&] {
                    QVERIFY(QTest::qWaitForWindowActive(d));
                    auto* grid = KvChild<TKvCoolDBGrid>(d, "grdParams");
                    TClientDataSet* rows = grid->DataSet();
                    clickCell(grid, 0, 0); // A
                    key(Qt::Key_Down, Qt::ControlModifier); // "Строку вниз"
                    seen << rows->FieldByName("NAME")->AsString() + QString::number(rows->RecNo());
                    clickCell(grid, 2, 0); // C
                    key(Qt::Key_F8); // "Удалить строку"
                    seen << QString::number(rows->RecordCount());
                    key(Qt::Key_F2, Qt::ShiftModifier); // "Добавить строку"
                    seen << QString::number(rows->RecordCount());
                    clickCell(grid, rows->RecordCount() - 1, 0);
                    QTest::keyClicks(QApplication::focusWidget(), "D");
                    key(Qt::Key_Tab);
                }();
                finish(d);
                return d->result();
            });
            QCOMPARE(link.EditLink(), ok);
            dialogs.VerifyAllUsed();
            QCOMPARE(seen, (QStringList{"A2", "2", "3"}));
            QCOMPARE(Describe(link.MetaParameters()), ok ? QString("B|OVERLAY|||>|2| ; A|INFO|F|T|=|1| ; D|FILTER|||=||") : before);
        }
    }

    // The choice columns of both editors as the user meets them: a click on a cell of "Тип" drops
    // its four words down; "Переключатели" (and the window link's "Поле извлечния") show an ellipsis
    // button that opens "Выберите из списка", and the chosen switch is stored as its word, never as
    // its whole line; Ctrl+Enter in the cell opens the same list. The link takes it on OK.
    void choiceColumnsStoreTheWord()
    {
        TTestDialogService dialogs;
        // Clicks a cell of the first row and gives the cell editor that opened there.
        auto openCell = [](TKvCoolDBGrid* grid, const QString& AField) -> QWidget* {
            int column = -1;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->GridModel()->FieldAt(c) && grid->GridModel()->FieldAt(c)->FieldName() == AField)
                    column = c;
            if (column < 0)
                return nullptr;
            const QModelIndex index = grid->model()->index(0, column);
            grid->scrollTo(index);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
            // A click on the current cell opens its editor once the time of a double click is over.
            QTest::qWaitFor([&] {
                QWidget* focus = QApplication::focusWidget();
                return focus && grid->viewport()->isAncestorOf(focus);
            }, 5000);
            QWidget* editor = QApplication::focusWidget();
            while (editor && editor->parentWidget() != grid->viewport())
                editor = editor->parentWidget();
            return editor;
        };
        // The window link's lists show each line whole (word, "=", description), the meta link's
        // the words; a line cut short by the list's edge counts as not shown.
        auto pick = [&dialogs](const QString& AName, QStringList* AShown = nullptr) {
            dialogs.ExpectModal("KvStringsDialog", [AName, AShown](QDialog* d) {
                auto* tree = KvChild<QTreeWidget>(d, "TreeView1");
                if (AShown)
                    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                        QTreeWidgetItem* item = tree->topLevelItem(i);
                        const int text = tree->fontMetrics().horizontalAdvance(item->text(0));
                        *AShown << (tree->columnWidth(0) >= text ? item->text(0) : QStringLiteral("cut: ") + item->text(0));
                    }
                auto found = tree->findItems(AName, Qt::MatchExactly);
                if (found.isEmpty())
                    found = tree->findItems(AName + QLatin1Char('='), Qt::MatchStartsWith);
                if (found.isEmpty() || d->windowTitle() != "Выберите из списка")
                    return int(mrCancel);
                tree->setCurrentItem(found.first());
                return int(mrOk);
            });
        };
        auto clickEllipsis = [](QWidget* editor) {
            QToolButton* button = editor ? editor->findChild<QToolButton*>() : nullptr;
            if (button && button->isVisible())
                QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
            return button && !qobject_cast<QComboBox*>(editor);
        };
        auto typeItems = [](QWidget* editor) {
            QStringList items;
            if (auto* combo = qobject_cast<QComboBox*>(editor))
                for (int i = 0; i < combo->count(); ++i)
                    items << combo->itemText(i);
            return items;
        };
        {
            TKvMetaLink link;
            link.MetaParameters().AddMetaParameter("A", ptInfo, "F", "T", "=", "1", "");
            QStringList types, shown;
            bool button = false;
            dialogs.ExpectModal("frmMetaLinkEdit", [&](QDialog* d) {
                d->show();
                d->activateWindow();
                if (!QTest::qWaitForWindowActive(d))
                    return int(mrCancel);
                auto* grid = KvChild<TKvCoolDBGrid>(d, "grdParams");
                types = typeItems(openCell(grid, "TYPE"));
                pick("RANGE_END", &shown);
                button = clickEllipsis(openCell(grid, "SWITCH"));
                QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
                return d->result();
            });
            QVERIFY(link.EditLink());
            dialogs.VerifyAllUsed();
            QCOMPARE(types, (QStringList{"FILTER", "INFO", "SPECIAL", "OVERLAY"}));
            QVERIFY(button);
            QCOMPARE(shown, (QStringList{"PLAN_BEGIN", "PLAN_END", "RANGE_BEGIN", "RANGE_END"}));
            QCOMPARE(Describe(link.MetaParameters()), QString("A|INFO|F|T|=|1|RANGE_END"));
        }
        {
            TKvExtraLink link;
            link.VariablesList().Add("РЕГИОН=Север");
            link.ExtraParameters().AddMetaParameter("A", ptInfo, "", "", "1", "", snEqual);
            bool fromButton = false, switchButton = false;
            QStringList fromShown, switchShown;
            dialogs.ExpectModal("frmExtraLinkEdit", [&](QDialog* d) {
                d->show();
                d->activateWindow();
                if (!QTest::qWaitForWindowActive(d))
                    return int(mrCancel);
                auto* grid = KvChild<TKvCoolDBGrid>(d, "grdParams");
                pick("РЕГИОН", &fromShown);
                fromButton = clickEllipsis(openCell(grid, "FROM"));
                // A switch typed by hand, then one chosen: the choice replaces the cell's text.
                QWidget* editor = openCell(grid, "SWITCH");
                QTest::keyClicks(QApplication::focusWidget(), "NOTNULL");
                pick("APP_VARIABLE", &switchShown);
                switchButton = clickEllipsis(editor);
                openCell(grid, "SWITCH");
                pick("IFEMPTY");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
                QCoreApplication::processEvents();
                QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
                return d->result();
            });
            QVERIFY(link.EditComponent());
            dialogs.VerifyAllUsed();
            QVERIFY(fromButton);
            QVERIFY(switchButton);
            QCOMPARE(fromShown, QStringList{"РЕГИОН=Север"});
            QCOMPARE(switchShown, KvExtraLinkSwitchLines());
            QCOMPARE(Describe(link.ExtraParameters()), QString("A|INFO|РЕГИОН||=|1|IFEMPTY"));
        }
    }

    // A switch typed into "Переключатели" and OK clicked while the cell is still being edited (no
    // Enter, no Tab): the link takes the switch, in both editors, also when a value typed first in
    // the row left it being edited.
    void openCellTakenAtOk_data()
    {
        QTest::addColumn<bool>("windowLink");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valueFirst");
        QTest::newRow("Параметры связи") << false << "PLAN_BEGIN" << false;
        QTest::newRow("Параметры фильтрации") << true << "APP_VARIABLE" << false;
        QTest::newRow("Параметры связи, значение") << false << "PLAN_BEGIN" << true;
        QTest::newRow("Параметры фильтрации, значение") << true << "APP_VARIABLE" << true;
    }
    void openCellTakenAtOk()
    {
        QFETCH(bool, windowLink);
        QFETCH(QString, typed);
        QFETCH(bool, valueFirst);
        TTestDialogService dialogs;
        TKvExtraLink extra;
        extra.ExtraParameters().AddMetaParameter("A", ptInfo, "", "", "1", "", snEqual);
        TKvMetaLink meta;
        meta.MetaParameters().AddMetaParameter("A", ptInfo, "F", "T", "=", "1", "");
        bool typedInTheCell = false;
        dialogs.ExpectModal(windowLink ? "frmExtraLinkEdit" : "frmMetaLinkEdit", [&](QDialog* d) {
            d->show();
            d->activateWindow();
            if (!QTest::qWaitForWindowActive(d))
                return int(mrCancel);
            auto* grid = KvChild<TKvCoolDBGrid>(d, "grdParams");
            // Clicks the cell of the field in the first row and types into the editor that opens.
            auto typeInto = [&](const char* AField, const QString& AText) {
                int column = -1;
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    if (grid->GridModel()->FieldAt(c) && grid->GridModel()->FieldAt(c)->FieldName() == AField)
                        column = c;
                const QModelIndex index = grid->model()->index(0, column);
                grid->scrollTo(index);
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
                // A click on the current cell opens its editor once the time of a double click is over.
                const bool open = QTest::qWaitFor([&] {
                    QWidget* focus = QApplication::focusWidget();
                    return focus && grid->viewport()->isAncestorOf(focus);
                }, 5000);
                if (open)
                    QTest::keyClicks(QApplication::focusWidget(), AText);
                return open;
            };
            // A value typed first leaves the row being edited when the switch's cell opens.
            typedInTheCell = (!valueFirst || typeInto("VALUE", "7")) && typeInto("SWITCH", typed);
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        QVERIFY(windowLink ? extra.EditComponent() : meta.EditLink());
        dialogs.VerifyAllUsed();
        QVERIFY(typedInTheCell);
        const QString value = valueFirst ? "7|" : "1|";
        if (windowLink)
            QCOMPARE(Describe(extra.ExtraParameters()), "A|INFO|||=|" + value + typed);
        else
            QCOMPARE(Describe(meta.MetaParameters()), "A|INFO|F|T|=|" + value + typed);
    }

    // The link editors open wide enough for their grids on a workstation's screen: with parameters
    // in them (their row markers shown) every column's title lies whole within the grid, the wide
    // "Переключатели" the last, and the editor within the screen. On a screen too narrow for all the
    // columns (the plain offscreen screen is 800 pixels wide) the editor takes the screen's width and
    // the grid scrolls to its last column, shown whole.
    void linkEditorsShowEveryColumn()
    {
        TKvExtraLink link;
        link.ExtraParameters().AddMetaParameter("Минимум", ptInfo, "", "", "50", "INPUT_COUNTER", snEqual);
        link.ExtraParameters().AddMetaParameter("Состояние", ptInfo, "", "", "Выполнен", "INPUT_LISTBOX", snEqual);
        TfrmExtraLinkEdit extra;
        extra.Prepare(&link);
        TKvMetaLink menuLink;
        menuLink.MetaParameters().AddMetaParameter("A", ptInfo, "F", "T", "=", "1", "PLAN_BEGIN");
        menuLink.MetaParameters().AddMetaParameter("B", ptOverlay, "", "", ">", "2", "");
        TfrmMetaLinkEdit meta;
        meta.Prepare(&menuLink);
        for (auto [form, grid] :
             {std::pair<QDialog*, TKvCoolDBGrid*>{&extra, KvChild<TKvCoolDBGrid>(&extra, "grdParams")},
              std::pair<QDialog*, TKvCoolDBGrid*>{&meta, KvChild<TKvCoolDBGrid>(&meta, "grdParams")}}) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            QCoreApplication::processEvents();
            QCOMPARE(grid->DataSet()->RecordCount(), 2);
            QVERIFY(!grid->verticalHeader()->isHidden());
            const int screenWidth = form->screen()->availableGeometry().width();
            const QStringList cut = KvColumnTitlesNotShown(grid);
            const QString last = grid->model()->headerData(grid->model()->columnCount() - 1, Qt::Horizontal).toString();
            if (!cut.isEmpty()) {
                QVERIFY2(form->frameGeometry().width() >= screenWidth - 16,
                         qPrintable(form->objectName() + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
                grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
                QCoreApplication::processEvents();
                const QStringList after = KvColumnTitlesNotShown(grid);
                QVERIFY2(!after.join(QLatin1Char(' ')).contains(last),
                         qPrintable(form->objectName() + QStringLiteral(": ") + after.join(QStringLiteral("; "))));
            }
            QVERIFY(form->frameGeometry().width() <= screenWidth);
            form->hide();
        }
    }

    // "Проставить значения" asks the user on the editor's copy: after Cancel the link keeps its values.
    void editorValuesStayOnTheCopy_data() { extraLinkEditor_data(); }
    void editorValuesStayOnTheCopy()
    {
        QFETCH(int, answer);
        TTestDialogService dialogs;
        TKvDataInputDlg input;
        TKvExtraLink link;
        link.SetDataInputDlg(&input);
        link.ExtraParameters().AddMetaParameter("ASK", ptInfo, "", "", "old", "INPUT_STRING", snEqual);
        dialogs.ExpectModal("frmExtraLinkEdit", [&](QDialog* d) {
            auto* form = static_cast<TfrmExtraLinkEdit*>(d);
            dialogs.ExpectMessage("Осторожно", mrOk);
            dialogs.ExpectModal("DataInputWindow", [&](QDialog*) {
                input.InputCells()->Items(0)->SetValue("new");
                return int(mrOk);
            });
            KvChild<QAction>(form, "actGetValues")->trigger();
            [&] {
                TClientDataSet* rows = KvChild<TKvCoolDBGrid>(form, "grdParams")->DataSet();
                QCOMPARE(rows->FieldByName("VALUE")->AsString(), QString("new"));
            }();
            return answer;
        });
        QCOMPARE(link.EditComponent(), answer == mrOk);
        QCOMPARE(link.ExtraParameters().Items(0)->ParamValue, answer == mrOk ? QString("new") : QString("old"));
        dialogs.VerifyAllUsed();
    }

    void metaLinkEditor_data() { extraLinkEditor_data(); }
    void metaLinkEditor()
    {
        QFETCH(int, answer);
        TTestDialogService dialogs;
        TKvMetaLink link;
        link.MetaParameters().AddMetaParameter("A", ptInfo, "F", "T", "Внутри слева", "1", "PLAN_BEGIN");
        link.MetaParameters().AddMetaParameter("B", ptOverlay, "", "", ">", "2", "");
        const QString before = Describe(link.MetaParameters());
        dialogs.ExpectModal("frmMetaLinkEdit", [&](QDialog* d) {
            auto* form = static_cast<TfrmMetaLinkEdit*>(d);
            [&] {
                QCOMPARE(form->windowTitle(), QString("Параметры связи"));
                QCOMPARE(KvChild<TKvCoolDBGrid>(form, "grdParams")->DataSet()->RecordCount(), 2);
            }();
            KvChild<TKvCoolDBGrid>(form, "grdParams")->DataSet()->Last();
            KvChild<QAction>(form, "actDelete")->trigger();
            QTest::mouseClick(KvChild<QPushButton>(form, answer == mrOk ? "btnOk" : "btnCancel"), Qt::LeftButton);
            return form->result();
        });
        QCOMPARE(link.EditLink(), answer == mrOk);
        QCOMPARE(Describe(link.MetaParameters()), answer == mrOk ? QString("A|INFO|F|T|=|1|PLAN_BEGIN") : before);
        dialogs.VerifyAllUsed();
    }

    // The named links of the scripts: parameters and questions.
    void scriptLink()
    {
        TTestDialogService dialogs;
        TKvDataInputDlg dlg;
        auto factory = KvExtraLinkFactory([&dlg] { return &dlg; });
        std::unique_ptr<IKvScriptLink> made = factory();
        auto* link = dynamic_cast<TKvExtraLink*>(made.get());
        QVERIFY(link);
        link->SetName("Period");
        QCOMPARE(made->Name(), QString("Period"));
        link->ExtraParameters().AddMetaParameter("FROM", ptInfo, "DATEBEGIN", "", "", "APP_VARIABLE;INPUT_DATE", snEqual);
        link->OutParameters().AddMetaParameter("R", ptInfo, "", "", "r", "", snEqual);
        link->OnVariableEvent = [](const QString& AName) { return AName == "DATEBEGIN" ? QString("01.01.2026") : QString(); };
        dialogs.ExpectModal("DataInputWindow", [](QDialog*) { return int(mrOk); });
        made->AskParameters();
        QCOMPARE(made->ScriptParameters(),
                 (QList<QPair<QString, QString>>{{"FROM", "01.01.2026"}, {"R", "r"}}));
        dialogs.VerifyAllUsed();
    }
};

QTEST_MAIN(TestKvLinks)
#include "tst_kvlinks.moc"
