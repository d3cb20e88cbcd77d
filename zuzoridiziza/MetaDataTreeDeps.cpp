// The main window: references between configuration items, made while the tree is built and
// rolled up to the root.
#include "zuzoridiziza/MetaDataTree.h"

#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "data/KvMenuDataSet.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvExtraLink.h"
#include "data/KvMetaSource.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/db/bde/Session.h"

#include <QTreeWidget>

QString TfrmMetaDataTree::GetWindowCaption(int ACode) const
{
    QString result = KvWindowNotFound;
    if (!MenuNoFilter->TDataSet::Active())
        return result;
    const TBookmark mark = MenuNoFilter->Bookmark();
    for (MenuNoFilter->First(); !MenuNoFilter->Eof(); MenuNoFilter->Next())
        if (MenuNoFilter->Code() == ACode) {
            result = MenuNoFilter->Group() + QStringLiteral(" - ") + MenuNoFilter->Name();
            break;
        }
    if (MenuNoFilter->BookmarkValid(mark))
        MenuNoFilter->GotoBookmark(mark);
    return result;
}

QString TfrmMetaDataTree::GetWindowCaption(const QString& ACode) const
{
    bool ok = false;
    const int code = ACode.trimmed().toInt(&ok);
    return GetWindowCaption(ok ? code : -1);
}

QTreeWidgetItem* TfrmMetaDataTree::GetWindowNode(QTreeWidgetItem* ANode)
{
    for (QTreeWidgetItem* node = ANode; node; node = node->parent())
        if (const TNodeData* d = NodeData(node); d && d->FNodeType == nkWindow)
            return node;
    return nullptr;
}

QString TfrmMetaDataTree::GetNodePath(const QTreeWidgetItem* ANode, bool AWithRoot)
{
    if (!ANode)
        return QString();
    if (!ANode->parent())
        return AWithRoot ? ANode->text(0) : QString();
    const QString parent = GetNodePath(ANode->parent(), AWithRoot);
    return parent.isEmpty() ? ANode->text(0) : parent + QStringLiteral(" \\ ") + ANode->text(0);
}

void TfrmMetaDataTree::AddWindowDependence(QTreeWidgetItem* ANode, const QString& AIdent)
{
    if (AIdent.isEmpty())
        return;
    NodeData(ANode)->AddDependence(nkWindow, AIdent, GetWindowCaption(AIdent), ANode);
}

void TfrmMetaDataTree::AddLinkDependencies(const QString& AFileName, const QString& ASection, QTreeWidgetItem* ANode,
                                           int AIndex)
{
    if (!ANode)
        return;
    TKvExtraLink link;
    link.LoadFromFile(AFileName, ASection);
    const TKvExtraParameters& parameters = link.ExtraParameters();
    for (int i = 0; i < parameters.Count(); ++i) {
        if (AIndex != -1 && i != AIndex)
            continue;
        const TKvExtraParameter& p = *parameters.Items(i);
        if (p.SwitchOn(QStringLiteral("INPUT_WINDOW")))
            AddWindowDependence(ANode, KvSwitchParam(p.ParamSwitch, QStringLiteral("INPUT_WINDOW"), 0, QStringLiteral("-")));
        if (p.SwitchOn(QStringLiteral("APP_VARIABLE"))) {
            const TKvEnvVariables& vars = KvEnvironment->Variables();
            for (int v = 0; v < vars.Count(); ++v)
                if (vars.Items(v)->VarName.compare(p.ParamFieldFrom, Qt::CaseInsensitive) == 0) {
                    NodeData(ANode)->AddDependence(nkVariable, p.ParamFieldFrom, vars.Items(v)->VarActionName, ANode);
                    break;
                }
        }
    }
}

void TfrmMetaDataTree::AddVariableDependencies(QTreeWidgetItem* ANode)
{
    const TNodeData* d = NodeData(ANode);
    QString code;
    // "HIDEWINDOW" first: it does not begin with "WINDOW".
    if (d->FActionType.startsWith(QLatin1String("WINDOW")))
        code = KvSwitchParam(d->FActionType, QStringLiteral("WINDOW"), 0, QStringLiteral("-"));
    else if (d->FActionType.startsWith(QLatin1String("HIDEWINDOW")))
        code = KvSwitchParam(d->FActionType, QStringLiteral("HIDEWINDOW"), 0, QStringLiteral("-"));
    AddWindowDependence(ANode, code);
}

void TfrmMetaDataTree::AddFieldDependencies(QTreeWidgetItem* ANode)
{
    const QString switches = NodeData(ANode)->FSwitches;
    if (KvSwitchOn(switches, QStringLiteral("WINDOW")))
        AddWindowDependence(ANode, KvSwitchParam(switches, QStringLiteral("WINDOW"), 0, QStringLiteral("-")));
    AddTextVariableDependencies(switches, ANode);
}

void TfrmMetaDataTree::AddTextVariableDependencies(const QString& AText, QTreeWidgetItem* ANode)
{
    if (!AText.contains(QLatin1Char('[')))
        return;
    const TKvEnvVariables& vars = KvEnvironment->Variables();
    for (int i = 0; i < vars.Count(); ++i) {
        const TKvEnvVariable* v = vars.Items(i);
        if (AText.contains(QLatin1Char('[') + v->VarName + QLatin1Char(']'), Qt::CaseInsensitive))
            NodeData(ANode)->AddDependence(nkVariable, v->VarName, v->VarActionName, ANode);
    }
}

void TfrmMetaDataTree::AddApplicationVariableDependencies()
{
    // The program's title and its about text name variables in brackets; the environment panel of
    // the main window lists the variables it shows. The records are the root's, and each says
    // which of the three makes it, so that the variable lists it among what depends on it.
    if (!gUlvoApp || !FRootNode)
        return;
    const TKvEnvVariables& vars = KvEnvironment->Variables();
    auto add = [this](const TKvEnvVariable* AVariable, const QString& AHolder, const QString& AText) {
        const int i = NodeData(FRootNode)->AddDependence(nkVariable, AVariable->VarName, AVariable->VarActionName,
                                                         FRootNode);
        TDependence* r = NodeData(FRootNode)->GetDependence(i);
        r->FHolder = AHolder;
        r->FHolderText = AText;
    };
    auto named = [&vars, &add](const QString& AText, const QString& AHolder) {
        for (int i = 0; i < vars.Count(); ++i)
            if (AText.contains(QLatin1Char('[') + vars.Items(i)->VarName + QLatin1Char(']'), Qt::CaseInsensitive))
                add(vars.Items(i), AHolder, AText);
    };
    named(gUlvoApp->CaptionText, QStringLiteral("Заголовок программы"));
    for (const QString& line : gUlvoApp->AboutList())
        named(line, QStringLiteral("О программе"));
    const TKvIniFile ini(gUlvoApp->RemotePath() + QStringLiteral("remote.ini"));
    const QStringList shown = ini.ReadStrings(QStringLiteral("ENVIRONMENT_PANEL"), QStringLiteral("PANEL_VARNAME"));
    for (const QString& name : shown)
        for (int i = 0; i < vars.Count(); ++i)
            if (vars.Items(i)->VarName.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                add(vars.Items(i), QStringLiteral("Панель окружения"), name.trimmed());
                break;
            }
}

void TfrmMetaDataTree::AddConnectionDependencies(QTreeWidgetItem* ANode, TKvConnectionDescriptor* ADescriptor)
{
    AddTextVariableDependencies(ADescriptor->ScriptBegin(), ANode);
    AddTextVariableDependencies(ADescriptor->ScriptEnd(), ANode);
    if (ADescriptor->ConnectionType() == QLatin1String("BDE")) {
        try {
            AddTextVariableDependencies(Session().GetAliasParams(ADescriptor->Alias()).join(QStringLiteral("\r\n")),
                                        ANode);
        } catch (const std::exception&) {
            // An alias that BDE does not know leaves no records.
        }
    }
}

void TfrmMetaDataTree::AddSourceScriptDependencies(QTreeWidgetItem* ANode, TKvMetaSource* ASource)
{
    const TKvMetaData* m = ASource->MetaData();
    const QList<QPair<QString, QString>> events = {
        {m->AfterOpenScript, QStringLiteral("Открытие")},
        {m->BeforeEditScript, QStringLiteral("До редактирования")},
        {m->AfterEditScript, QStringLiteral("После редактирования")},
        {m->BeforeInsertScript, QStringLiteral("До вставки")},
        {m->AfterInsertScript, QStringLiteral("После вставки")},
        {m->BeforeDeleteScript, QStringLiteral("До удаления")},
        {m->AfterDeleteScript, QStringLiteral("После удаления")},
        {m->OnChangeScript, QStringLiteral("Изменение")}};
    for (const auto& e : events)
        if (!e.first.isEmpty())
            NodeData(ANode)->AddDependence(nkScript, e.first, e.second, ANode);
}

void TfrmMetaDataTree::CollectDependencies(QTreeWidgetItem* ANode)
{
    TNodeData* own = NodeData(ANode);
    for (int i = 0; i < ANode->childCount(); ++i) {
        QTreeWidgetItem* child = ANode->child(i);
        CollectDependencies(child);
        const TNodeData* d = NodeData(child);
        for (int j = 0; j < d->DependenceCount(); ++j) {
            const TDependence* r = d->GetDependence(j);
            own->AddDependence(r->FKind, r->FIdent, r->FDescription, r->FNode);
        }
    }
}

namespace {
QString NodeKey(const TNodeData* d)
{
    switch (d->FNodeType) {
    case nkVariable:
    case nkScript: return d->FName;
    case nkWindow: return QString::number(d->FCode);
    case nkConnection: return d->FAlias;
    default: return QString();
    }
}
} // namespace

std::vector<std::unique_ptr<TDependence>> TfrmMetaDataTree::FindReferences(QTreeWidgetItem* ANode) const
{
    std::vector<std::unique_ptr<TDependence>> result;
    const TNodeData* d = NodeData(ANode);
    if (!d || !FRootNode)
        return result;
    const QString key = NodeKey(d);
    if (key.isNull())
        return result;
    const TNodeData* root = NodeData(FRootNode);
    for (int i = 0; i < root->DependenceCount(); ++i) {
        const TDependence* r = root->GetDependence(i);
        if (r->FKind != d->FNodeType || r->FIdent != key)
            continue;
        if (!r->FHolder.isEmpty()) {
            result.push_back(std::make_unique<TDependence>(nkRoot, r->FHolder, r->FHolderText, r->FNode));
        } else if (QTreeWidgetItem* window = GetWindowNode(r->FNode)) {
            const int code = NodeData(window)->FCode;
            result.push_back(std::make_unique<TDependence>(nkWindow, QString::number(code), GetWindowCaption(code), r->FNode));
        } else if (const TNodeData* holder = NodeData(r->FNode); holder && holder->FNodeType == nkVariable) {
            result.push_back(std::make_unique<TDependence>(nkVariable, holder->FName, holder->FActionName, r->FNode));
        } else if (holder && holder->FNodeType == nkConnection) {
            result.push_back(std::make_unique<TDependence>(nkConnection, holder->FAlias, holder->FAlias, r->FNode));
        }
    }
    return result;
}

bool TfrmMetaDataTree::IsReferenced(QTreeWidgetItem* ANode) const
{
    const TNodeData* d = NodeData(ANode);
    if (!d || !FRootNode)
        return false;
    QString key;
    if (d->FNodeType == nkVariable)
        key = d->FName;
    else if (d->FNodeType == nkWindow)
        key = QString::number(d->FCode);
    const TNodeData* root = NodeData(FRootNode);
    for (int i = 0; i < root->DependenceCount(); ++i) {
        const TDependence* r = root->GetDependence(i);
        if (r->FKind == d->FNodeType && r->FIdent == key)
            return true;
    }
    return false;
}

QTreeWidgetItem* TfrmMetaDataTree::FindWindowNode(int ACode) const
{
    for (QTreeWidgetItem* node : AllNodes())
        if (const TNodeData* d = NodeData(node); d && d->FNodeType == nkWindow && d->FCode == ACode)
            return node;
    return nullptr;
}

QTreeWidgetItem* TfrmMetaDataTree::FindButtonNode(QTreeWidgetItem* AParent, int ACode)
{
    return FindChildNode(AParent, ACode, nkButton);
}

QTreeWidgetItem* TfrmMetaDataTree::FindChildNode(QTreeWidgetItem* AParent, int ACode, int AKind)
{
    if (!AParent)
        return nullptr;
    for (int i = 0; i < AParent->childCount(); ++i) {
        const TNodeData* d = NodeData(AParent->child(i));
        if (d && d->FCode == ACode && (AKind == 0 || d->FNodeType == AKind))
            return AParent->child(i);
    }
    return nullptr;
}

QTreeWidgetItem* TfrmMetaDataTree::FindChildByKind(QTreeWidgetItem* AParent, int AKind, bool AIsDetail)
{
    if (!AParent)
        return nullptr;
    for (int i = 0; i < AParent->childCount(); ++i) {
        const TNodeData* d = NodeData(AParent->child(i));
        if (d && d->FNodeType == AKind && d->FIsDetail == AIsDetail)
            return AParent->child(i);
    }
    return nullptr;
}
