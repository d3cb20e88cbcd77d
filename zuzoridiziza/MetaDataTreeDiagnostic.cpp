// The main window: the diagnostics of the loaded configuration.
#include "zuzoridiziza/MetaDataTree.h"

#include "Common/CommonProcedures.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurityAdapter.h"
#include "data/KvIniClientDataSet.h"
#include "foundation/search/KvTextEditor.h"
#include "framework/core/DialogService.h"
#include "framework/core/LongOperation.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "foundation/KvUtils.h"
#include "zuzoridiziza/DocUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSet>
#include <QTreeWidget>

void TfrmMetaDataTree::AddReportSection(QString& AReport, const QString& AHeader, const QStringList& AList) const
{
    AReport += AHeader + QString::number(AList.size()) + QStringLiteral("\n");
    for (const QString& line : AList)
        AReport += line + QStringLiteral("\n");
    AReport += QString(250, QLatin1Char('-')) + QStringLiteral("\n\n");
}

QTreeWidgetItem* TfrmMetaDataTree::FindWindowNodeByFile(const QString& AFileName) const
{
    for (QTreeWidgetItem* node : AllNodes())
        if (const TNodeData* d = NodeData(node); d && d->FNodeType == nkWindow && d->FFile == AFileName)
            return node;
    return nullptr;
}

bool TfrmMetaDataTree::IsWindowEnabledForRole(int AWindowCode, int ARoleCode)
{
    TKvUlvoSecurityAdapter* adapter = Adapter();
    return !adapter || adapter->IsMenuItemEnableForRole(AWindowCode, ARoleCode);
}

void TfrmMetaDataTree::CheckDuplicateHotKeys(QStringList& AList)
{
    AList.clear();
    TKvIniClientDataSet table;
    DefineButtonFields(&table, true, false);
    for (QTreeWidgetItem* node : AllNodes()) {
        const TNodeData* d = NodeData(node);
        if (!d || d->FNodeType != nkWindow || !QFileInfo(WindowFile(node)).isFile())
            continue;
        table.SetFiltered(false);
        table.LoadFromFile(WindowFile(node), QStringLiteral("BUTTONS"));
        if (table.RecordCount() <= 1)
            continue;
        QStringList keys;
        QList<QPair<QString, QString>> rows; // key, caption in row order
        for (table.First(); !table.Eof(); table.Next()) {
            const QString key = table.FieldByName(QStringLiteral("HotKey"))->AsString();
            keys << key;
            rows << qMakePair(key, table.FieldByName(QStringLiteral("Caption"))->AsString());
        }
        for (const QString& key : keys) {
            if (key.isEmpty())
                continue;
            QStringList captions;
            for (const auto& row : rows)
                if (row.first == key)
                    captions << row.second;
            if (captions.size() <= 1)
                continue;
            const QString line = QStringLiteral("  Окно: ") + node->parent()->text(0) + QStringLiteral(" - ") +
                                 node->text(0) + QStringLiteral("   Клавиша: ") + key + QStringLiteral("   Повторений: ") +
                                 QString::number(captions.size()) + QStringLiteral(" (") +
                                 captions.join(QStringLiteral(", ")) + QLatin1Char(')');
            if (!AList.contains(line))
                AList << line;
        }
    }
}

void TfrmMetaDataTree::CheckStandardHotKeys(QStringList& AList)
{
    AList.clear();
    TClientDataSet standard;
    FillStandardButtonsTable(KvAddPathSlash(FConfigFolder), &standard);
    for (QTreeWidgetItem* node : AllNodes()) {
        const TNodeData* d = NodeData(node);
        if (!d || d->FNodeType != nkButton || !node->parent() || !node->parent()->parent())
            continue;
        QTreeWidgetItem* window = node->parent()->parent();
        const QString cls = RunTypeToComponentClass(NodeData(window)->FRunType);
        for (standard.First(); !standard.Eof(); standard.Next()) {
            if (standard.FieldByName(QStringLiteral("CLASS"))->AsString() != cls ||
                standard.FieldByName(QStringLiteral("PROC"))->AsString() != d->FRunType)
                continue;
            const QString key = standard.FieldByName(QStringLiteral("HOTKEY"))->AsString();
            if (key != d->FHotKey)
                AList << QStringLiteral("  Окно: ") + window->parent()->text(0) + QStringLiteral(" - ") +
                             window->text(0) + QStringLiteral("   Кнопка: ") + node->text(0) +
                             QStringLiteral("   Действие: ") + d->FRunType + QStringLiteral("   Клавиша: ") +
                             d->FHotKey + QStringLiteral("   Стандарт: ") + key;
            break;
        }
    }
}

void TfrmMetaDataTree::CheckButtonRoles(QTreeWidgetItem* AButtonNode, QStringList& AList)
{
    const TNodeData* d = NodeData(AButtonNode);
    if (!d->IsInnerWindow() || !AButtonNode->parent() || !AButtonNode->parent()->parent())
        return;
    TKvUlvoSecurityAdapter* adapter = Adapter();
    if (!adapter)
        return;
    const int calling = NodeData(AButtonNode->parent()->parent())->FCode;
    // A button of the detail grid is granted under its stored code.
    TDataSet* roles = adapter->GetRolesForButton(calling, KvStoredButtonCode(d->FCode, d->FIsDetail));
    if (!roles->Active())
        roles->Open();
    for (roles->First(); !roles->Eof(); roles->Next()) {
        const int role = roles->FieldByName(QStringLiteral("CODE_ROLES_DICT"))->AsInteger();
        if (!IsWindowEnabledForRole(d->FWindowId, role))
            AList << QStringLiteral("   Роль: ") + roles->FieldByName(QStringLiteral("NAME"))->AsString() +
                         QStringLiteral(",     Окно: ") + GetWindowCaption(calling) + QStringLiteral(",     Кнопка: ") +
                         AButtonNode->text(0) + QStringLiteral(",     Недоступно окно: ") +
                         GetWindowCaption(d->FWindowId);
    }
    roles->Close();
}

void TfrmMetaDataTree::CheckRoleAccess(QStringList& AList)
{
    AList.clear();
    if (SecurityNone())
        return;
    const TNodeData* menu = NodeData(FMenuNode);
    for (int i = 0; i < menu->DependenceCount(); ++i) {
        QTreeWidgetItem* node = menu->GetDependence(i)->FNode;
        if (const TNodeData* d = NodeData(node); d && d->FNodeType == nkButton)
            CheckButtonRoles(node, AList);
    }
}

QString TfrmMetaDataTree::DiagnosticReport()
{
    TLongOperation operation(this);
    QString report;
    QStringList list;
    const int total = 8;
    ShowProgress(nullptr, 1, total, QStringLiteral("  Проверка повторяющихся сочетаний клавиш ..."));
    CheckDuplicateHotKeys(list);
    AddReportSection(report, QStringLiteral("ПОВТОРЯЮЩИХСЯ СОЧЕТАНИЙ КЛАВИШ: "), list);

    ShowProgress(nullptr, 2, total, QStringLiteral("  Проверка различающихся сочетаний клавиш ..."));
    CheckStandardHotKeys(list);
    AddReportSection(report, QStringLiteral("РАЗЛИЧАЮЩИХСЯ СОЧЕТАНИЙ КЛАВИШ: "), list);

    ShowProgress(nullptr, 3, total, QStringLiteral("  Поиск лишних файлов..."));
    list.clear();
    const QStringList files = QDir(GetParametersPath())
                                  .entryList({QStringLiteral("*.ini")}, QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                             QDir::NoDotAndDotDot);
    for (const QString& name : files)
        if (!FindWindowNodeByFile(name))
            list << QStringLiteral("     ") + name;
    AddReportSection(report, QStringLiteral("НЕИСПОЛЬЗУЕМЫХ ФАЙЛОВ: "), list);

    ShowProgress(nullptr, 4, total, QStringLiteral("  Поиск потерянных ссылок..."));
    list.clear();
    const TNodeData* root = NodeData(FRootNode);
    for (int i = 0; i < root->DependenceCount(); ++i) {
        const TDependence* r = root->GetDependence(i);
        if (r->FKind == nkWindow && r->FDescription == KvWindowNotFound)
            list << QStringLiteral("     Код: ") + r->FIdent + QStringLiteral("  узел: ") + GetNodePath(r->FNode, true);
    }
    AddReportSection(report, QStringLiteral("ССЫЛОК НА НЕСУЩЕСТВУЮЩИЕ ОКНА: "), list);
    list.clear();
    for (QTreeWidgetItem* node : AllNodes()) {
        const TNodeData* d = NodeData(node);
        if (d && d->FNodeType == nkWindow && d->IsWindowRunType() && !QFileInfo(WindowFile(node)).isFile())
            list << QStringLiteral("     Файл: ") + d->FFile + QStringLiteral("  узел: ") + GetNodePath(node, true);
    }
    AddReportSection(report, QStringLiteral("ССЫЛОК НА НЕСУЩЕСТВУЮЩИЕ ФАЙЛЫ: "), list);

    ShowProgress(nullptr, 5, total, QStringLiteral("  Поиск неиспользуемых переменных..."));
    list.clear();
    for (int i = 0; i < FVarsNode->childCount(); ++i)
        if (!IsReferenced(FVarsNode->child(i)))
            list << QStringLiteral("     ") + FVarsNode->child(i)->text(0);
    AddReportSection(report, QStringLiteral("НЕИСПОЛЬЗУЕМЫХ ПЕРЕМЕННЫХ: "), list);

    ShowProgress(nullptr, 6, total, QStringLiteral("  Поиск неиспользуемых окон..."));
    list.clear();
    for (QTreeWidgetItem* node : AllNodes()) {
        const TNodeData* d = NodeData(node);
        if (d && d->FNodeType == nkWindow &&
            (d->FSwitches == QLatin1String("DISABLE") || d->FSwitches == QLatin1String("HIDE")) && !IsReferenced(node))
            list << QStringLiteral("     Окно: ") + GetWindowCaption(d->FCode) + QStringLiteral("   Код: ") +
                        QString::number(d->FCode) + QStringLiteral("   Файл: ") + d->FFile;
    }
    AddReportSection(report, QStringLiteral("НЕИСПОЛЬЗУЕМЫХ ОКОН: "), list);

    ShowProgress(nullptr, 7, total, QStringLiteral("  Проверка доступности окон ..."));
    CheckRoleAccess(list);
    AddReportSection(report, QStringLiteral("ОШИБОК ПОДКЛЮЧЕНИЯ РОЛЕЙ: "), list);
    ShowProgress(nullptr, total, total, QStringLiteral("  Готово"));
    return report;
}

void TfrmMetaDataTree::actDiagnosticExecute()
{
    if (!FTreeLoaded)
        return;
    const QString report = DiagnosticReport();
    TfrmTextEditor editor(this);
    editor.setObjectName(QStringLiteral("frmDiagnostic"));
    editor.setWindowTitle(QStringLiteral("Диагностика"));
    editor.resize(750, 550);
    editor.SetReadOnly(true);
    editor.SetText(report);
    Dialogs().ExecModal(&editor);
}
