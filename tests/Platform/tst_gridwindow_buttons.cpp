// The grid window's procedures and buttons in the running program, on SQLite and on the Firebird
// test server: stored procedures with their links and macros, variables, the saved source
// settings, the button editor's run requests, named parameters, the buttons written back and
// the button timer.
#include "GridWindowFixture.h"

#include <QtTest>

class TestGridWindowButtons : public TGridWindowTest {
    Q_OBJECT

private slots:
    // The stored procedure's own link: its question (cancel runs nothing), the received values
    // through the special dataset, the grid's macros per record, the context of an error, and the
    // typed values kept in the user's copy.
    void storedProcedureLinkAndMacros_data()
    {
        QTest::addColumn<int>("dummy");
        QTest::newRow("Firebird") << 0;
    }
    void storedProcedureLinkAndMacros()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QVERIFY(f->DataSet()->Locate("ID", 5));
        KvChild<TKvDBGrid>(f, "Component")->DBGrid->SetSelectedIndex(1);
        KvChild<TKvExtraLink>(f, "KvExtraLink")->OutParameters().SetParametersText(
            KvLinkParameterLine({"WHO", "INFO", "", "", "=", "'Д''Артаньян'", ""}));
        const QString notes = "SELECT GOODS_ID || '#' || NOTE || '#' || M || '#' || WHO FROM NOTE_LOG ORDER BY GOODS_ID";
        QString title;
        FDialogs->ExpectModal("DataInputWindow", [&title](QDialog* d) {
            title = d->windowTitle();
            return int(mrCancel);
        });
        Press(f, 13);
        QCOMPARE(title, QStringLiteral("Заметка к O'Brien"));
        QCOMPARE(FDb->Rows("SELECT COUNT(*) FROM NOTE_LOG"), QStringList({"0"}));
        auto type = [f](const QString& value) {
            return [f, value](QDialog* d) {
                KvChild<TKvDataInputDlg>(f, "dlgStoredDialog")->InputCells()->Items(0)->SetValue(value);
                d->done(mrOk);
                return d->result();
            };
        };
        FDialogs->ExpectModal("DataInputWindow", type("It's new"));
        Press(f, 13);
        QCOMPARE(FDb->Rows(notes), QStringList({"5#It's new#NAME=O'Brien#Д'Артаньян 5:500"}));
        // Marked records: one question, each record with its own values.
        FDb->Exec("DELETE FROM NOTE_LOG");
        QVERIFY(f->DataSet()->Locate("ID", 1));
        Press(f, 7);
        Press(f, 7);
        FDialogs->ExpectModal("DataInputWindow", type("x"));
        Press(f, 13);
        QCOMPARE(FDb->Rows(notes), QStringList({"1#x#NAME=Скидка 50%#Д'Артаньян 1:10",
                                                "2#x#NAME=Скидка 505#Д'Артаньян 2:20"}));
        // An error names the window, the button, the window file and the section.
        QString details;
        FDialogs->ExpectModal("ErrorShowWindow", [&details](QDialog* d) {
            details = KvErrorWindowText(d);
            return int(mrOk);
        });
        Press(f, 14);
        QVERIFY2(details.startsWith(QStringLiteral("Ошибка запуска хранимой процедуры.")), qPrintable(details));
        for (const QString& line : {QStringLiteral("Окно: Справочники - Товары"), QStringLiteral("Кнопка: Нет процедуры"),
                                    QStringLiteral("Файл настройки: goods.ini"), QStringLiteral("ButtonID: BUTTON_ID14")})
            QVERIFY2(details.contains(line), qPrintable(details));
        FDialogs->VerifyAllUsed();
        // The last typed value is kept in the user's copy and offered again.
        const QString user = f->UserCopyFile();
        QPointer<TGridForm> closed(f);
        QVERIFY(f->MdiFrame());
        f->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        QVERIFY(TKvIniFile(user).ReadStrings("STORED_INPUTDIALOG", "LAST_VALUES").contains("x"));
        f = OpenGoods();
        QVERIFY(f);
        QVERIFY(KvChild<TKvDataInputDlg>(f, "dlgStoredDialog")->LastValues().contains("x"));
    }

    // A "CallVariable" button: the variable's action, then the new value reaches the link and the
    // data; a cancelled action or a button without a variable changes nothing.
    void callVariable()
    {
        TKvEnvironment* env = FFx->Form->Environment();
        env->Actions().AddAction(QStringLiteral("Цена не выше"), QStringLiteral("INPUTSTRING"), QStringLiteral("MAXPRICE"),
                                 QStringLiteral("300"), QString());
        env->Variables().AddVariable(QStringLiteral("MAXPRICE"), QStringLiteral("Цена не выше"),
                                     QStringLiteral("MAXPRICE"), QStringLiteral("300"), QString(), QString(), true);
        QAction* a = MenuAction(FFx->Form->menuBar(), QStringLiteral("Справочники"), QStringLiteral("Товары по цене"));
        QVERIFY(a);
        a->trigger();
        auto* f = qobject_cast<TGridForm*>(FFx->Form->FindWindow(6));
        QVERIFY(f && f->DataSet() && f->DataSet()->Active());
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "2", "3", "6", "7"}));
        Press(f, 16);
        FDialogs->ExpectInput(QStringLiteral("Цена не выше"), QStringLiteral("5"), false);
        Press(f, 15);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "2", "3", "6", "7"}));
        FDialogs->ExpectInput(QStringLiteral("Цена не выше"), QStringLiteral("10"), true);
        Press(f, 15);
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "6", "7"}));
        QString details;
        FDialogs->ExpectModal("ErrorShowWindow", [&details](QDialog* d) {
            details = KvErrorWindowText(d);
            return int(mrOk);
        });
        Press(f, 17);
        QVERIFY2(details.startsWith(QStringLiteral("Ошибка вызова переменной окружения.")), qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("NOSUCHVAR")), qPrintable(details));
        FDialogs->VerifyAllUsed();
        // A variable changed elsewhere: the main window's reload of changed windows reopens it.
        QVERIFY(!f->EnvVariablesChanged(env));
        env->Variables().VariableByName(QStringLiteral("MAXPRICE"))->VarValue = QStringLiteral("400");
        QVERIFY(f->EnvVariablesChanged(env));
        FFx->Form->ReloadCurrentWindows();
        QCOMPARE(Column(f->DataSet(), "ID"), QStringList({"1", "2", "3", "4", "6", "7"}));
        QVERIFY(!f->EnvVariablesChanged(env));
    }

    // Saving the window's source settings is written to the audit log once per page of the
    // editor but its result page, each page shown in its turn.
    void sourceSettingsSaveIsAudited()
    {
        struct TEvents : QObject, IKvAuditSink {
            QList<TKvAuditEvent>* Out;
            QStringList* Shown;
            TEvents(QList<TKvAuditEvent>* out, QStringList* shown, QObject* parent) : QObject(parent), Out(out), Shown(shown) {}
            void AddEvent(const TKvAuditEvent& AEvent) override
            {
                Out->append(AEvent);
                // The page the event's screenshot shows.
                auto* pages = AEvent.Form ? AEvent.Form->findChild<QTabWidget*>("pcMain") : nullptr;
                *Shown << (pages ? pages->tabText(pages->currentIndex()) : QString());
            }
            void SaveEventList() override {}
        };
        QList<TKvAuditEvent> events;
        QStringList shown;
        const TKvAuditRecorderFactory saved = KvAuditRecorderFactory();
        KvSetAuditRecorderFactory(
            [&events, &shown](TKvDataWindow* w) -> IKvAuditSink* { return new TEvents(&events, &shown, w); });
        TGridForm* f = OpenGoods();
        KvSetAuditRecorderFactory(saved);
        QVERIFY(f);
        events.clear();
        shown.clear();
        QStringList pages;
        FDialogs->ExpectModal("TfrmMetaSourceColumn", [&pages](QDialog* d) {
            auto* tabs = KvChild<QTabWidget>(d, "pcMain");
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->objectName() != "tsResult")
                    pages << tabs->tabText(i);
            QTest::mouseClick(KvChild<QPushButton>(d, "btnOk"), Qt::LeftButton);
            return d->result();
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "DataSource", "EditComponent", -1));
        QVERIFY(pages.size() >= 2);
        QCOMPARE(events.size(), pages.size());
        for (int i = 0; i < events.size(); ++i) {
            QCOMPARE(events[i].Action, QStringLiteral("Сохранить настройки источника"));
            QCOMPARE(events[i].RunName, QStringLiteral("MetaSource.Save"));
            QCOMPARE(events[i].WindowCode, 2);
            QCOMPARE(events[i].InitialCaption, pages[i]);
            QCOMPARE(shown[i], pages[i]);
            QCOMPARE(events[i].Remark, QString());
            QCOMPARE(events[i].Data, QString());
        }
        FDialogs->VerifyAllUsed();
    }

    // The button editor's run requests.
    void runRequestedProcedure()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        f->DataSet()->First();
        QVERIFY(f->RunRequestedProcedure(nullptr, "Component", "RunEnd", -1));
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 7);
        // Nothing for a component the window lacks, a component with a button code or an inner
        // method without one.
        QVERIFY(!f->RunRequestedProcedure(nullptr, "Chart", "EditComponent", -1));
        QVERIFY(!f->RunRequestedProcedure(nullptr, "Component", "RunHome", 4));
        QVERIFY(!f->RunRequestedProcedure(nullptr, "Inner", "RunStoredProc", -1));
        QCOMPARE(f->DataSet()->FieldByName("ID")->AsInteger(), 7);
        // A method that is not there.
        QString label;
        FDialogs->ExpectModal("ErrorShowWindow", [&label](QDialog* d) {
            label = KvErrorWindowText(d);
            return int(mrOk);
        });
        QVERIFY(!f->RunRequestedProcedure(nullptr, "Component", "NoSuchMethod", -1));
        QVERIFY2(label.startsWith(QStringLiteral("Ошибка при запуске метода.")), qPrintable(label));
        // The set-up of an inner procedure for the button's section.
        QStringList config;
        f->OnConfig = [&config](const QString& ini, const QString& id, const QString& method) {
            config = QStringList{ini, id, method};
            return true;
        };
        QVERIFY(f->RunRequestedProcedure(nullptr, "Inner", "RunStoredProc", 4));
        QCOMPARE(config, QStringList({f->IniFilePath(), "BUTTON_ID4", "RunStoredProc"}));
        // The link's editor: after it the link is written to the window file.
        QVERIFY(!TKvIniFile(f->IniFilePath()).SectionExists("EXTRA_LINK"));
        FDialogs->ExpectModal("frmExtraLinkEdit", [](QDialog* d) {
            d->done(mrOk);
            return d->result();
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "KvExtraLink", "EditComponent", -1));
        QVERIFY(TKvIniFile(f->IniFilePath()).SectionExists("EXTRA_LINK"));
        // The meta source's editor and the query's text, shown over the window's source.
        QString caption;
        FDialogs->ExpectModal("TfrmMetaSourceColumn", [&caption](QDialog* d) {
            caption = d->findChild<QLineEdit*>("edtCaption")->text();
            return int(mrCancel);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "DataSource", "EditComponent", -1));
        QCOMPARE(caption, f->MetaSource()->Caption());
        QString sql;
        FDialogs->ExpectModal("frmKvMetaSourceSQL", [&sql](QDialog* d) {
            sql = d->findChild<QPlainTextEdit*>("memSQL")->toPlainText();
            return int(mrOk);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "SQLText", "", -1));
        QVERIFY2(sql.contains("GOODS", Qt::CaseInsensitive), qPrintable(sql));
        // A many-buttons button: the chosen buttons, in order, replace its list.
        f->SaveButtonParameters("BUTTON_ID13", "7|1");
        QStringList offered;
        FDialogs->ExpectModal("KvMultiStringDialog", [&offered](QDialog* d) {
            auto* chosen = KvChild<QListWidget>(d, "lbxTo");
            for (int i = 0; i < chosen->count(); ++i)
                offered << chosen->item(i)->text();
            chosen->clear();
            chosen->addItems({"Изменить", "Отметить"});
            return int(mrOk);
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "Inner", "RunManyButtons", 13));
        QCOMPARE(offered, QStringList({"Отметить", "Добавить"}));
        QCOMPARE(f->LoadButtonParameters("BUTTON_ID13"), QStringLiteral("2|7"));
        FDialogs->VerifyAllUsed();
    }

    // Named query parameters from the window's link: configured, overridden by a received one of
    // the same name (names without case); a literal gives its text.
    void namedParametersFromTheLink()
    {
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        TKvExtraLink* link = KvChild<TKvExtraLink>(f, "KvExtraLink");
        link->ExtraParameters().AddMetaParameter("Limit", ptInfo, "", "", "1", "", snEqual);
        link->ExtraParameters().AddMetaParameter("ONLY_CONFIGURED", ptInfo, "", "", "c", "", snEqual);
        link->OutParameters().AddMetaParameter("LIMIT", ptInfo, "", "", "'O''Brien'", "", snEqual);
        struct TCase {
            const char* Name;
            bool Found;
            const char* Value;
        };
        for (const TCase& c : {TCase{"limit", true, "O'Brien"}, TCase{"ONLY_CONFIGURED", true, "c"},
                               TCase{"NONE", false, ""}}) {
            QString value;
            bool nullIfEmpty = false;
            QCOMPARE(f->DoSetNamedParamStringValue(nullptr, c.Name, value, nullIfEmpty), c.Found);
            QVERIFY(nullIfEmpty);
            if (c.Found)
                QCOMPARE(value, QString::fromUtf8(c.Value));
        }
    }

    // With changes saved (the admin window), a closing window writes its buttons as the grid has
    // them after keeping a backup; a table limited by roles is never written.
    void savesButtonsWithBackup()
    {
        FFx->Form->SetSaveChanges(true);
        auto closeWindow = [this](TGridForm* f) {
            QPointer<TGridForm> closed(f);
            f->MdiFrame()->close();
            QTRY_VERIFY(!closed);
        };
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        const QString file = f->IniFilePath();
        const QString backup = file.left(file.size() - 4) + QStringLiteral(".~ini");
        const QString count = TKvIniFile(file).ReadString("BUTTONS", "RecordCount", "");
        KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(3)->Caption = QStringLiteral("Убрать");
        closeWindow(f);
        QVERIFY(QFile::exists(backup));
        QCOMPARE(TKvIniFile(backup).ReadString("BUTTONS_2", "Caption", ""), QStringLiteral("Удалить"));
        QCOMPARE(TKvIniFile(file).ReadString("BUTTONS_2", "Caption", ""), QStringLiteral("Убрать"));
        QCOMPARE(TKvIniFile(file).ReadString("BUTTONS", "RecordCount", ""), count);
        f = OpenGoods();
        QVERIFY(f);
        KvChild<TKvIniClientDataSet>(f, "ButtonsParams")->SetFilter(QStringLiteral("Code=1"));
        KvChild<TKvIniClientDataSet>(f, "ButtonsParams")->SetFiltered(true);
        KvChild<TKvDBGrid>(f, "Component")->Bill.FindByCodeButton(1)->Caption = QStringLiteral("Новая");
        closeWindow(f);
        QCOMPARE(TKvIniFile(file).ReadString("BUTTONS", "RecordCount", ""), count);
        QCOMPARE(TKvIniFile(file).ReadString("BUTTONS_0", "Caption", ""), QStringLiteral("Добавить"));
    }

    // The window's button timer: its settings from "KV_TIMER", presses of its button through the
    // window's dispatch, none while its loading did not finish, its settings back at close.
    void buttonTimerPressesItsButton()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/goods.ini");
        auto writeTimer = [&file](const char* interval, const char* button) {
            TKvIniFile ini(file);
            ini.WriteString("KV_TIMER", "KVTIMER_INTERVAL", interval);
            ini.WriteString("KV_TIMER", "KVTIMER_TIMERBUTTON", button);
            ini.WriteString("KV_TIMER", "KVTIMER_ACTIVE", " true ");
            ini.UpdateFile();
        };
        writeTimer("30", "9"); // "В конец"
        FFx->Form->SetSaveChanges(true);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        QCOMPARE(QFileInfo(f->IniFilePath()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        TKvButtonsTimer* t = KvChild<TKvButtonsTimer>(f, "ButtonsTimer");
        QCOMPARE(t->Interval(), 30);
        QCOMPARE(t->TimerButton(), 9);
        QVERIFY(t->Active());
        QVERIFY(t->EnabledRun());
        QVERIFY(!t->ChangedSettings());
        TDataSet* ds = f->DataSet();
        ds->First();
        QTRY_COMPARE(ds->FieldByName("ID")->AsInteger(), 7);
        // Switched off (as while the window loads): the interval runs on, nothing is pressed.
        t->SetEnabled(false);
        ds->First();
        QTest::qWait(150);
        QVERIFY(t->Timer()->isActive());
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 1);
        t->SetEnabled(true);
        // The editor's run request reaches the timer's set-up dialog.
        FDialogs->ExpectModal(QStringLiteral("FormKvButtonsTimerConfig"), [](QDialog* d) {
            d->findChild<QLineEdit*>("edInterval")->setText(QStringLiteral("60"));
            d->findChild<QCheckBox*>("chbActive")->setChecked(false);
            d->findChild<QComboBox*>("cbButtons")->setCurrentIndex(4); // "Сортировка"
            d->findChild<QPushButton*>("btnOk")->click();
            return d->result();
        });
        QVERIFY(f->RunRequestedProcedure(nullptr, "ButtonsTimer", "EditComponent", -1));
        FDialogs->VerifyAllUsed();
        QCOMPARE(t->Interval(), 60000);
        QCOMPARE(t->TimerButton(), 5);
        QVERIFY(!t->Active());
        QVERIFY(!t->Timer()->isActive());
        QPointer<TGridForm> closed(f);
        f->MdiFrame()->close();
        QTRY_VERIFY(!closed);
        TKvIniFile ini(file);
        QCOMPARE(ini.ReadSection("KV_TIMER"),
                 QStringList({"KVTIMER_INTERVAL", "KVTIMER_TIMERBUTTON", "KVTIMER_ACTIVE"}));
        QCOMPARE(ini.ReadString("KV_TIMER", "KVTIMER_INTERVAL", ""), QStringLiteral("60000"));
        QCOMPARE(ini.ReadString("KV_TIMER", "KVTIMER_TIMERBUTTON", ""), QStringLiteral("5"));
        QCOMPARE(ini.ReadString("KV_TIMER", "KVTIMER_ACTIVE", ""), QStringLiteral("false"));
    }

    // A load that ends early (the data does not open) leaves the timer switched off.
    void buttonTimerStaysOffAfterAFailedLoad()
    {
        const QString file = FFx->Config + QStringLiteral("parameters/goods.ini");
        {
            TKvIniFile ini(file);
            ini.WriteString("KV_TIMER", "KVTIMER_INTERVAL", "30");
            ini.WriteString("KV_TIMER", "KVTIMER_TIMERBUTTON", "9");
            ini.WriteString("DATASOURCE", "SQL_Line_1", "FROM NO_SUCH_TABLE WHERE 1=1");
            ini.UpdateFile();
        }
        QStringList errors;
        auto note = [&errors](QDialog* d) {
            errors << KvErrorWindowText(d);
            return int(mrOk);
        };
        FDialogs->ExpectModal("ErrorShowWindow", note).ExpectModal("ErrorShowWindow", note);
        TGridForm* f = OpenGoods();
        QVERIFY(f);
        // The data error, then the window's "AUTO" button (pressed once) failing on closed data.
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Ошибка при инициализации источника данных.")),
                 qPrintable(errors[0]));
        QCOMPARE(KvChild<TKvButtonsTimer>(f, "ButtonsTimer")->TimerButton(), 9);
        QVERIFY(!KvChild<TKvButtonsTimer>(f, "ButtonsTimer")->EnabledRun());
        // No press of the timer's button: it would fail the same way with another error box.
        QTest::qWait(150);
        QCOMPARE(errors.size(), 2);
        FDialogs->VerifyAllUsed();
    }
};

QTEST_MAIN(TestGridWindowButtons)
#include "tst_gridwindow_buttons.moc"
