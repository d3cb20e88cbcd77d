#include "Platform/KvContainerWindowParts.h"

#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "Platform/KvButtonsTimer.h"
#include "Platform/KvDataWindow.h"
#include "Platform/KvGridWindowParts.h"
#include "Platform/KvWindowMetaSource.h"
#include "Platform/MainForm.h"
#include "data/KvConnectionList.h"
#include "data/KvExtraLink.h"
#include "data/KvIniClientDataSet.h"
#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/Published.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QPointer>

namespace {
const char* const kTag = "Tag";
}

void KvBindWindowSource(TKvDataWindow* AWindow, TKvWindowMetaSource* ASource, TKvExtraLink* ALink, bool ANamedParams)
{
    QPointer<TKvDataWindow> window(AWindow);
    QPointer<TKvWindowMetaSource> source(ASource);
    QPointer<TKvExtraLink> link(ALink);
    ASource->OnDBConnect = [window, source](QObject*, const QString& ADatabaseName) {
        TMainForm* main = KvOwnerMainForm(window);
        if (!main || !source)
            return;
        main->OrganizeConnection(source, ADatabaseName);
        if (TKvConnectionList* list = main->Connector())
            if (TKvConnectionDescriptor* d = list->GetDescriptorByAlias(ADatabaseName))
                if (d->Dictionary())
                    source->SetSQLDictionary(d->Dictionary());
    };
    ASource->OnSQLTextEvent = [window, link](QObject*, const QString& AText) {
        return window && link ? link->ReplaceTextInSql(AText) : AText;
    };
    if (ANamedParams)
        ASource->OnNamedParam = [window, link](QObject*, const QString& AName, QString& AValue,
                                               bool& ANullIfEmpty) {
            return window && link && KvLinkNamedParam(link, AName, AValue, ANullIfEmpty);
        };
    if (TMainForm* main = KvOwnerMainForm(AWindow))
        ASource->SetEnvironment(main->Environment());
}

void KvBindSourceReconnect(TKvDataWindow* AWindow, TKvWindowMetaSource* ASource)
{
    if (!gUlvoApp || !gUlvoApp->RestoreConnections)
        return;
    ASource->OnDBReconnect = [window = QPointer<TKvDataWindow>(AWindow)](QObject* ASender, const QString& AName) {
        if (TMainForm* main = KvOwnerMainForm(window))
            main->OrganizeReconnection(ASender, AName);
    };
}

int KvLoadButtonTable(TKvIniClientDataSet* ATable, const QString& AIniFile)
{
    TKvIniFile ini(AIniFile);
    ATable->LoadFromIni(&ini, QStringLiteral("BUTTONS"));
    return KvMaxButtonCode(ATable);
}

QAction* KvBuildContainerButtons(TKvContainer* AComponent, TKvIniClientDataSet* ATable, QObject* AActionOwner,
                                 const TNotifyEvent& AClick, const TKvDropDownRow& ADropDown, int AWindowTag)
{
    AComponent->ClearButtons();
    QAction* action = nullptr;
    for (ATable->First(); !ATable->Eof(); ATable->Next()) {
        auto text = [&](const char* name) { return ATable->FieldByName(QString::fromLatin1(name))->AsString(); };
        const QString type = text("Type");
        const QString proc = text("ProcName");
        const int code = ATable->FieldByName(QStringLiteral("Code"))->AsInteger();
        const QString buttonString = text("HotKey") + QStringLiteral(" | ") + text("Caption") + QStringLiteral(" | ") +
                                     text("PicName") + QStringLiteral(" | ") + type;
        if (type == QLatin1String("AUTO") && !action) {
            action = new QAction(AActionOwner);
            action->setProperty(kTag, code);
        }
        QString items;
        TNotifyEvent procedure = AClick;
        try {
            if (ADropDown && ADropDown(proc, items, procedure))
                AComponent->AddDropButton(buttonString, items, procedure, 0);
            else
                AComponent->AddButton(buttonString, AClick);
        } catch (const std::exception& e) {
            qWarning("Window %d: button %d skipped: %s", AWindowTag, code, e.what());
            continue;
        }
        TKvBillItem* item = AComponent->Bill.Items(AComponent->Bill.Count() - 1);
        item->CodeButton = code;
        item->ButtonProcedureName = proc;
        item->ButtonDescription = text("Description");
    }
    ATable->First();
    return action;
}

int KvRefreshContainerTable(TKvContainer* AComponent, TKvIniClientDataSet* ATable)
{
    const bool withParameters = ATable->FindField(QStringLiteral("Parameters")) != nullptr;
    QHash<int, QString> parameters;
    if (withParameters)
        for (ATable->First(); !ATable->Eof(); ATable->Next())
            parameters.insert(ATable->FieldByName(QStringLiteral("Code"))->AsInteger(),
                              ATable->FieldByName(QStringLiteral("Parameters"))->AsString());
    ATable->EmptyDataSet();
    int code = 0;
    for (int i = 0; i < AComponent->Bill.Count(); ++i) {
        const TKvBillItem* item = AComponent->Bill.Items(i);
        QVariantList row{item->Caption,  item->BitmapName, item->ShortCut, item->ButtonProcedureName,
                         item->Switch,   item->CodeButton, item->ButtonDescription};
        if (withParameters)
            row << parameters.value(item->CodeButton);
        ATable->AppendRecord(row);
        code = qMax(code, item->CodeButton);
    }
    ATable->First();
    return code;
}

bool KvTakeButtonPress(TKvDataWindow* AWindow, TKvContainer* AComponent, QObject* Sender, QString& AClass,
                       QString& AMethod, QString& AButtonID)
{
    bool ok = false;
    const int code = Sender ? Sender->property(kTag).toInt(&ok) : -1;
    if (!ok || code == -1)
        return false;
    const TKvBillItem* item = AComponent->Bill.FindByCodeButton(code);
    if (!item)
        return false;
    if (item->Switch == QLatin1String("REQUEST") &&
        Dialogs().MessageBox(QStringLiteral("Запрос"), item->Caption + QLatin1Char('?'), mbYes | mbNo,
                             mtConfirmation) != mrYes)
        return false;
    AWindow->AddEvent(item->Caption, item->ButtonProcedureName, AWindow, false);
    if (!KvSplitButtonProc(item->ButtonProcedureName, AClass, AMethod))
        return false;
    AButtonID = QStringLiteral("BUTTON_ID") + QString::number(code);
    return true;
}

bool KvRunWindowRequest(TKvDataWindow* AWindow, QObject* AComponent, TKvWindowMetaSource* ASource,
                        TKvExtraLink* ALink, TKvButtonsTimer* ATimer, const QString& AIniFile,
                        const QString& AComponentName, const QString& AMethodName, int AButtonID)
{
    try {
        if (AButtonID == -1) {
            if (AComponentName == QLatin1String("Component")) {
                KvRunNotifyEvent(AComponent, AMethodName, nullptr);
                return true;
            }
            if (AComponentName == QLatin1String("DataSource")) {
                KvRunNotifyEvent(ASource, AMethodName, nullptr);
                return true;
            }
            if (AComponentName == QLatin1String("KvExtraLink")) {
                KvRunNotifyEvent(ALink, AMethodName, nullptr);
                ALink->SaveToFile(AIniFile, QStringLiteral("EXTRA_LINK"));
                return true;
            }
            if (AComponentName == QLatin1String("ButtonsTimer")) {
                KvRunNotifyEvent(ATimer, AMethodName, ATimer);
                return true;
            }
            if (AComponentName == QLatin1String("SQLText")) {
                ASource->ShowSQLText(ASource->DataSet());
                return true;
            }
            return false;
        }
        if (AComponentName == QLatin1String("Inner"))
            if (TMainForm* main = KvOwnerMainForm(AWindow)) {
                main->Config(AIniFile, QStringLiteral("BUTTON_ID") + QString::number(AButtonID), AMethodName);
                return true;
            }
    } catch (const std::exception& e) {
        ShowException(QStringLiteral("Ошибка при запуске метода."), e);
    }
    return false;
}

void KvSaveWindowFile(const QString& AIniFile, TKvIniClientDataSet* ATable, bool AWithButtons,
                      TKvMetaSource* ASource, TKvButtonsTimer* ATimer)
{
    KvBackupWindowFile(AIniFile);
    TKvIniFile ini(AIniFile);
    if (AWithButtons)
        ATable->SaveToIni(&ini, QStringLiteral("BUTTONS"));
    ini.EraseSection(QStringLiteral("DATASOURCE"));
    ASource->SaveToIni(&ini, QStringLiteral("DATASOURCE"));
    ATimer->SaveToIni(&ini, QStringLiteral("KV_TIMER"));
    ini.UpdateFile();
}
