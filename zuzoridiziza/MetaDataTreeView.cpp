// The main window: what is shown for the selected node.
#include "zuzoridiziza/MetaDataTree.h"
#include "framework/ui/DataText.h"

#include "Common/KvEnvironment.h"
#include "Common/KvEnvironmentEdit.h"
#include "data/KvMetaLink.h"
#include "data/KvMetaLinkEdit.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurityAdapter.h"
#include "reports/KvDBGrid.h"
#include "data/KvMenuDataSet.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "data/KvStoredProc.h"
#include "foundation/KvIniFile.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "script/meta/KvMetaScript.h"
#include "zuzoridiziza/DocUtils.h"
#include "zuzoridiziza/FitColumns.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <tuple>

namespace {
QString YesNoText(bool AValue)
{
    return AValue ? QStringLiteral("Да") : QStringLiteral("Нет");
}

QString TechnologyText(TDataTechnology AValue)
{
    switch (AValue) {
    case dtBDE: return QStringLiteral("BDE");
    case dtADO: return QStringLiteral("ADO");
    case dtCDE: return QStringLiteral("CDE");
    case dtClient: return QStringLiteral("ClientDataset");
    case dtCustom: return QStringLiteral("Custom");
    case dtIBX: return QStringLiteral("IBX");
    default: return QString();
    }
}

QString DataTypeText(TDataType AValue)
{
    switch (AValue) {
    case dtTable: return QStringLiteral("Таблица");
    case dtQuery: return QStringLiteral("Запрос");
    case dtQueryTable: return QStringLiteral("Запрос и таблица");
    }
    return QString();
}

QString FilterTypeText(TFilterType AValue)
{
    switch (AValue) {
    case ftFilter: return QStringLiteral("Фильтр");
    case ftQueryString: return QStringLiteral("Строка SQL");
    case ftQueryParam: return QStringLiteral("Параметр SQL запроса");
    }
    return QString();
}

QString GoAfterInsertText(TKvGoAfterInsert AValue)
{
    switch (AValue) {
    case aiNone: return QStringLiteral("Оставаться на текущей");
    case aiLast: return QStringLiteral("Перейти в конец таблицы");
    case aiInserted: return QStringLiteral("Перейти на добавленную запись");
    }
    return QString();
}

// A stored password is never shown, only whether there is one: any user may log in to this
// program, login passwords are kept as hashes that decode to nothing readable, and a connection's
// password would be handed to whoever reads the window.
QString MaskedPassword(const QString& AStored)
{
    return AStored.isEmpty() ? QString() : QStringLiteral("********");
}
} // namespace

void TfrmMetaDataTree::ShowProps(const QList<QPair<QString, QString>>& ARows, int AButtonTuneHeight)
{
    FUi.vleProps->setRowCount(0);
    for (const auto& row : ARows) {
        const int r = FUi.vleProps->rowCount();
        FUi.vleProps->insertRow(r);
        FUi.vleProps->setItem(r, 0, new QTableWidgetItem(row.first));
        FUi.vleProps->setItem(r, 1, new QTableWidgetItem(row.second));
    }
    FUi.pgcProperties->setCurrentWidget(FUi.tbsProps);
    FUi.pgcButtonTune->setVisible(AButtonTuneHeight > 0);
    FUi.pgcButtonTune->setCurrentWidget(FUi.tbsBtnNone);
    if (AButtonTuneHeight > 0)
        FUi.pgcButtonTune->setMinimumHeight(AButtonTuneHeight);
}

QStringList TfrmMetaDataTree::PropertyRows() const
{
    QStringList rows;
    for (int r = 0; r < FUi.vleProps->rowCount(); ++r)
        rows << FUi.vleProps->item(r, 0)->text() + QLatin1Char('=') + FUi.vleProps->item(r, 1)->text();
    return rows;
}

void TfrmMetaDataTree::ShowList(TDataSource* ASource)
{
    FUi.grdList->SetDataSource(ASource);
    FUi.grdList->Prepare();
    KvFitColumns(FUi.grdList);
    FUi.pgcProperties->setCurrentWidget(FUi.tbsList);
}

void TfrmMetaDataTree::ShowNode(QTreeWidgetItem* ANode)
{
    TNodeData* d = NodeData(ANode);
    if (!d)
        return;
    QTreeWidgetItem* window = GetWindowNode(ANode);
    const QString file = window ? WindowFile(window) : QString();
    const QString section = d->FIsDetail ? QStringLiteral("DELTASOURCE") : QStringLiteral("DATASOURCE");
    const QString nodePath = GetNodePath(ANode, true);
    FUi.StatusPanel->setText(QStringLiteral("  ") + nodePath);
    // The node's path names the configuration's items: data, not our words.
    KvMarkDataParts(FUi.StatusPanel, {nodePath});
    auto listOf = [this](TDataSet* ADataSet) {
        FListSource->SetDataSet(ADataSet);
        ShowList(FListSource);
    };
    switch (d->FNodeType) {
    case nkVariables:
        ShowVariables();
        break;
    case nkVariable:
        ShowProps({{QStringLiteral("Название"), d->FName},
                   {QStringLiteral("Имя поля"), d->FFieldName},
                   {QStringLiteral("Тип"), d->FRunType},
                   {QStringLiteral("Название дейсвия"), d->FActionName},
                   {QStringLiteral("Тип действия"), d->FActionType}},
                  0);
        break;
    case nkScripts:
        DefineTable(cdsList, QString::fromUtf8(KvFieldsScripts));
        // Room for a script's whole name.
        cdsList->FieldByName(QStringLiteral("NAME"))->SetDisplayWidth(25);
        for (int i = 0; i < ANode->childCount(); ++i) {
            const TNodeData* s = NodeData(ANode->child(i));
            cdsList->AppendRecord({s->FName, s->FDescription});
        }
        cdsList->First();
        listOf(cdsList);
        break;
    case nkScript: {
        FUi.memSQL->clear();
        if (const TScript* s = KvMetaScript->GetScriptByName(d->FName))
            FUi.memSQL->setPlainText(s->Text());
        FUi.pgcProperties->setCurrentWidget(FUi.tbsSQL);
        break;
    }
    case nkRoles:
    case nkUsers:
        listOf(SecurityList(d->FNodeType == nkRoles));
        break;
    case nkRole:
    case nkUser:
        ShowSecurityItem(d);
        break;
    case nkMenuGroup:
        FillMenuRows(ANode->text(0));
        listOf(cdsList);
        break;
    case nkWindow:
        ShowProps({{QStringLiteral("Процедура"), d->FRunType},
                   {QStringLiteral("Доступность"), d->FSwitches},
                   {QStringLiteral("Параметры"), d->FFile},
                   {QStringLiteral("Код пункта"), QString::number(d->FCode)},
                   {QStringLiteral("Описание"), d->FDescription}},
                  0);
        break;
    case nkSource:
        ShowSource(file, section);
        break;
    case nkTables:
        FillTablesTable(file, section, cdsTables);
        listOf(cdsTables);
        break;
    case nkTable:
        ShowProps({{QStringLiteral("База данных"), d->FDatabase},
                   {QStringLiteral("Имя"), d->FName},
                   {QStringLiteral("Алиас"), d->FAlias},
                   {QStringLiteral("Индекс"), d->FIndex},
                   {QStringLiteral("Связи"), d->FRelation}},
                  0);
        break;
    case nkFields:
        FillFieldsTable(file, section, cdsFields);
        listOf(cdsFields);
        break;
    case nkField:
        ShowProps({{QStringLiteral("Имя"), d->FName},
                   {QStringLiteral("Подпись"), d->FCaption},
                   {QStringLiteral("Переключатели"), d->FSwitches}},
                  0);
        break;
    case nkSQL:
        KvMetaSource->LoadFromFile(file, section);
        FUi.memSQL->clear();
        FUi.memSQL->setPlainText(KvMetaSource->SQL().Text());
        FUi.pgcProperties->setCurrentWidget(FUi.tbsSQL);
        break;
    case nkButtons:
        LoadButtons(file, d->FIsDetail);
        listOf(ButtonsParams);
        break;
    case nkButton:
        ShowProps({{QStringLiteral("Процедура"), d->FRunType},
                   {QStringLiteral("Тип"), d->FSwitches},
                   {QStringLiteral("Клавиша"), d->FHotKey},
                   {QStringLiteral("Картинка"), d->FPicName},
                   {QStringLiteral("Описание"), d->FDescription}},
                  0);
        ShowButtonPage(ANode, file);
        break;
    case nkLinks:
        FillLinksTable(file, QStringLiteral("EXTRA_LINK"), cdsLinks);
        listOf(cdsLinks);
        break;
    case nkLinkParam:
        ShowProps({{QStringLiteral("Имя"), d->FName},
                   {QStringLiteral("Тип"), d->FRunType},
                   {QStringLiteral("Поле извлечения"), d->FFieldFrom},
                   {QStringLiteral("Поле вставки"), d->FFieldTo},
                   {QStringLiteral("Знак"), d->FSign},
                   {QStringLiteral("Значение"), d->FValue},
                   {QStringLiteral("Переключатели"), d->FSwitches}},
                  0);
        break;
    case nkConnections:
        listOf(cdsConnections);
        break;
    case nkConnection:
        ShowConnection(d);
        break;
    case nkRunParams:
        FillLinksTableFromText(d->FParams, cdsLinks);
        listOf(cdsLinks);
        break;
    default:
        FUi.pgcProperties->setCurrentWidget(FUi.tbsNone);
        break;
    }
    ShowDependencies(ANode);
    ShowRawValues(d);
}

void TfrmMetaDataTree::ShowRawValues(const TNodeData* d)
{
    FUi.edtName->setText(d->FName);
    FUi.edtCaption->setText(d->FCaption);
    FUi.edtSwitch->setText(d->FSwitches);
    FUi.edtCode->setText(QString::number(d->FCode));
    FUi.edtFile->setText(d->FFile);
    FUi.edtRunType->setText(d->FRunType);
    FUi.edtIndex->setText(d->FIndex);
    FUi.edtAlias->setText(d->FAlias);
    FUi.edtRelation->setText(d->FRelation);
    FUi.edtNodeType->setText(QString::number(d->FNodeType));
    FUi.edtIsDetail->setText(d->FIsDetail ? QStringLiteral("True") : QStringLiteral("False"));
    FUi.edtFBtnWndCode->setText(QString::number(d->FWindowId));
    QStringList lines;
    for (int i = 0; i < d->DependenceCount(); ++i) {
        const TDependence* r = d->GetDependence(i);
        lines << QString::number(r->FKind) + QStringLiteral(" | ") + r->FIdent + QStringLiteral(" | ") +
                     DependenceKindName(r->FKind) + QStringLiteral(" | ") + r->FDescription;
    }
    FUi.memDeps->setPlainText(lines.join(QLatin1Char('\n')));
}

// The environment's editor re-reads the environment and starts on its variables.
void TfrmMetaDataTree::ShowVariables()
{
    FUi.frmEnvEdit->Environment = KvEnvironment;
    FUi.frmEnvEdit->Prepare();
    FUi.frmEnvEdit->Pages()->setCurrentIndex(1);
    FUi.frmEnvEdit->Pages()->setCurrentIndex(0);
    FUi.pgcProperties->setCurrentWidget(FUi.tbsVars);
}

// All roles or all users of the security store, with our captions: our own copy, which stays
// whatever another reader of the store does with its lists.
TDataSet* TfrmMetaDataTree::SecurityList(bool ARoles)
{
    TKvUlvoSecurityAdapter* adapter = Adapter();
    if (!adapter)
        return nullptr;
    TClientDataSet* data = cdsSecurityList;
    KvTakeStoreList(ARoles ? adapter->GetAllRoles() : adapter->GetAllUsersDoc(), data);
    data->FieldByName(QStringLiteral("CODE"))->SetDisplayLabel(QStringLiteral("Код"));
    data->FieldByName(QStringLiteral("NAME"))->SetDisplayLabel(QStringLiteral("Наименование"));
    if (!ARoles) {
        data->FieldByName(QStringLiteral("ENAB"))->SetDisplayLabel(QStringLiteral("Включен"));
        data->FieldByName(QStringLiteral("PASS"))->SetDisplayLabel(QStringLiteral("Пароль"));
        data->FieldByName(QStringLiteral("PASS"))->SetVisible(false);
    }
    return data;
}

// A role with its users, or a user with his roles (our own copy, as above).
void TfrmMetaDataTree::ShowSecurityItem(const TNodeData* d)
{
    if (d->FNodeType == nkRole)
        ShowProps({{QStringLiteral("Код"), QString::number(d->FCode)}, {QStringLiteral("Имя"), d->FName}}, 300);
    else
        ShowProps({{QStringLiteral("Код"), QString::number(d->FCode)},
                   {QStringLiteral("Имя"), d->FName},
                   {QStringLiteral("Пароль"), MaskedPassword(d->FPassword)},
                   {QStringLiteral("Включен"), YesNoText(d->FEnabled)}},
                  300);
    TDataSet* detail = nullptr;
    if (TKvUlvoSecurityAdapter* adapter = Adapter()) {
        srcDetailData->SetDataSet(nullptr);
        KvTakeStoreList(d->FNodeType == nkRole ? adapter->GetUsersForRole(d->FCode) : adapter->GetRolesForUser(d->FCode),
                        cdsDetailData);
        detail = cdsDetailData;
    }
    srcDetailData->SetDataSet(detail);
    FUi.grdDetailData->Prepare();
    FUi.pnlDetailCaption->setText(d->FNodeType == nkRole
                                  ? QStringLiteral("Пользователи, подключенные к роли '") + d->FName + QLatin1Char('\'')
                                  : QStringLiteral("Роли пользователя '") + d->FName + QLatin1Char('\''));
    KvMarkDataParts(FUi.pnlDetailCaption, {d->FName});
    FUi.pgcButtonTune->setCurrentWidget(FUi.tbsDetailData);
}

// The rows of one menu group in a copy of the menu table.
void TfrmMetaDataTree::FillMenuRows(const QString& AGroup)
{
    // The group's rows in a copy of the menu table (the filter done by hand, so that a quote in
    // a group name cannot break it).
    KvMenuDataSet->SetFiltered(false);
    KvCopyRecords(KvMenuDataSet, cdsList, 0);
    for (KvMenuDataSet->First(); !KvMenuDataSet->Eof(); KvMenuDataSet->Next()) {
        if (KvMenuDataSet->Group() != AGroup)
            continue;
        cdsList->Append();
        for (int i = 0; i < cdsList->FieldCount(); ++i)
            cdsList->Fields(i)->SetAsString(KvMenuDataSet->Fields(i)->AsString());
        cdsList->Post();
    }
    cdsList->First();
    const QList<std::tuple<const char*, const char*, int>> labels = {
        {"Group", "Группа", 15},     {"Name", "Имя", 40},          {"RunType", "Процедура", 20},
        {"File", "Параметры", 25},    {"Switches", "Досупность", 10}, {"Code", "Код пункта", 0}};
    for (const auto& [name, label, width] : labels) {
        if (TField* f = cdsList->FindField(QString::fromLatin1(name))) {
            f->SetDisplayLabel(QString::fromUtf8(label));
            if (width > 0)
                f->SetDisplayWidth(width);
        }
    }
    if (TField* f = cdsList->FindField(QStringLiteral("Description")))
        f->SetVisible(false);
}

// The data source of a window's parameter file.
void TfrmMetaDataTree::ShowSource(const QString& AFile, const QString& ASection)
{
    KvMetaSource->LoadFromFile(AFile, ASection);
    const TKvMetaData* m = KvMetaSource->MetaData();
    ShowProps({{QStringLiteral("Доступ к данным"), TechnologyText(m->DataTechnology)},
               {QStringLiteral("Алиас"), KvMetaSource->DataBaseName()},
               {QStringLiteral("Путь к данным"), m->Path},
               {QStringLiteral("Тип источника"), DataTypeText(m->DataType)},
               {QStringLiteral("Фильтрация"), FilterTypeText(m->DetailFilterType)},
               {QStringLiteral("Поле в ведущей таблице"), m->DetailFieldNameFrom},
               {QStringLiteral("Поле в детализированной"), m->DetailFieldNameTo},
               {QStringLiteral("Редактирование в таблице"), YesNoText(m->Editing)},
               {QStringLiteral("Проверять фильтр"), YesNoText(m->CheckFilter)},
               {QStringLiteral("Обновлять источник"), YesNoText(m->RefreshAfterPost)},
               {QStringLiteral("После добавления"), GoAfterInsertText(m->GoAfterInsert)}},
              0);
}

// A window's buttons (or its detail's) with our captions.
void TfrmMetaDataTree::LoadButtons(const QString& AFile, bool ADetail)
{
    ButtonsParams->LoadFromFile(AFile, ADetail ? QStringLiteral("BUTTONS_FOR_DETAIL") : QStringLiteral("BUTTONS"));
    const QList<std::tuple<const char*, const char*, int>> labels = {
        {"Caption", "Подпись", 35}, {"ProcName", "Процедура", 27}, {"PicName", "Картинка", 25},
        {"HotKey", "Клавиша", 12},  {"Type", "Тип", 12},          {"Code", "Код", 6}};
    for (const auto& [name, label, width] : labels) {
        if (TField* f = ButtonsParams->FindField(QString::fromLatin1(name))) {
            f->SetDisplayLabel(QString::fromUtf8(label));
            f->SetDisplayWidth(width);
        }
    }
    if (TField* f = ButtonsParams->FindField(QStringLiteral("Description")))
        f->SetVisible(false);
}

// A connection's properties and its scripts.
void TfrmMetaDataTree::ShowConnection(const TNodeData* d)
{
    ShowProps({{QStringLiteral("Активность"), YesNoText(d->FActive)},
               {QStringLiteral("Алиас"), d->FAlias},
               {QStringLiteral("Тип"), d->FConnectionType},
               {QStringLiteral("Логин"), d->FLogin},
               {QStringLiteral("Пароль"), MaskedPassword(d->FPassword)},
               {QStringLiteral("Параметры"), d->FParams},
               {QStringLiteral("Тип авторизаци"), d->FAuthType}},
              300);
    QString text;
    if (!d->FScriptBegin.trimmed().isEmpty())
        text = QStringLiteral("Скрипт после подключения:\r\n") + d->FScriptBegin;
    if (!text.isEmpty())
        text += QStringLiteral("\r\n") + QString(100, QLatin1Char('-')) + QStringLiteral("\r\n\r\n");
    if (!d->FScriptEnd.trimmed().isEmpty())
        text += QStringLiteral("Скрипт до отключения:\r\n") + d->FScriptEnd;
    if (text.isEmpty())
        text = QStringLiteral("Нет скриптов");
    FUi.memText->setPlainText(text);
    FUi.pgcButtonTune->setCurrentWidget(FUi.tbsText);
}

void TfrmMetaDataTree::ShowButtonPage(QTreeWidgetItem* ANode, const QString& AFileName)
{
    const TNodeData* d = NodeData(ANode);
    const QString section = QStringLiteral("BUTTON_ID") + QString::number(d->FCode);
    if (d->IsInnerWindow()) {
        FUi.pgcButtonTune->setVisible(true);
        KvMetaLink->LoadFromFile(AFileName, section);
        FUi.frmLinkEdit->Prepare(KvMetaLink);
        TKvIniFile ini(AFileName);
        const QString code = ini.ReadString(section, QStringLiteral("WINDOW_ID"), QString());
        FUi.edtBtnWndCode->setText(code);
        FUi.edtBtnWndName->setText(GetWindowCaption(code));
        FUi.pgcButtonTune->setCurrentWidget(FUi.tbsBtnMetaLink);
    } else if (d->IsInnerStoredProc()) {
        FUi.pgcButtonTune->setVisible(true);
        TKvStoredProc proc;
        proc.LoadFromFile(AFileName, section);
        FUi.edtProcName->setText(proc.StoredProc());
        FUi.edtProcBegin->setText(proc.ScriptBegin());
        FUi.vleProcParam->setRowCount(0);
        for (int i = 0; i < proc.Parameters().Count(); ++i) {
            FUi.vleProcParam->insertRow(i);
            FUi.vleProcParam->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
            FUi.vleProcParam->setItem(i, 1, new QTableWidgetItem(proc.Parameters()[i]));
        }
        FillLinksTable(AFileName, section, cdsLinks);
        srcList->SetDataSet(cdsLinks);
        FUi.grdProcLinks->Prepare();
        FUi.pgcButtonTune->setCurrentWidget(FUi.tbsBtnStoredProc);
    } else if (d->IsInnerCallVariable()) {
        FUi.pgcButtonTune->setVisible(true);
        TKvIniFile ini(AFileName);
        FUi.edtBtnVarName->setText(ini.ReadString(QStringLiteral("ENVIRONMENT_BUTTON"), section, QString()));
        FUi.pgcButtonTune->setCurrentWidget(FUi.tbsBtnVar);
    }
}

void TfrmMetaDataTree::ShowDependencies(QTreeWidgetItem* ANode)
{
    // Upper: the items that refer to the node; lower: the node's own references.
    const TNodeData* d = NodeData(ANode);
    cdsDeps->DisableControls();
    cdsDeps->EmptyDataSet();
    for (const auto& r : FindReferences(ANode))
        cdsDeps->AppendRecord({DependenceKindName(r->FKind), r->FIdent, r->FDescription, GetNodePath(r->FNode, false)});
    cdsDeps->First();
    cdsDeps->EnableControls();
    cdsDeps2->DisableControls();
    cdsDeps2->EmptyDataSet();
    for (int i = 0; i < d->DependenceCount(); ++i) {
        const TDependence* r = d->GetDependence(i);
        cdsDeps2->AppendRecord({DependenceKindName(r->FKind), r->FIdent, r->FDescription, GetNodePath(r->FNode, false)});
    }
    cdsDeps2->First();
    cdsDeps2->EnableControls();
}

void TfrmMetaDataTree::btnGoToItemClick()
{
    bool ok = false;
    const int code = FUi.edtBtnWndCode->text().trimmed().toInt(&ok);
    if (QTreeWidgetItem* node = FindWindowNode(ok ? code : -1)) {
        FUi.trvMetaData->setCurrentItem(node);
        node->setExpanded(true);
    }
}
