#include "data/KvMenuDataSet.h"
#include "framework/ui/PlainText.h"

#include "Common/KvBitmapsBin.h"
#include "framework/db/Field.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
const QString fGroup = QStringLiteral("Group");
const QString fName = QStringLiteral("Name");
const QString fRunType = QStringLiteral("RunType");
const QString fFile = QStringLiteral("File");
const QString fFileUsing = QStringLiteral("FileUsing");
const QString fCode = QStringLiteral("Code");
const QString fSwitches = QStringLiteral("Switches");
const QString fDescription = QStringLiteral("Description");
const QString fParameter = QStringLiteral("Parameter");
} // namespace

TKvMenuDataSet::TKvMenuDataSet(QObject* AOwner) : TKvIniClientDataSet(AOwner)
{
    setObjectName(QStringLiteral("MainMenu"));
    FormDataSet();
    BeforeInsert = [this](TDataSet*) { DataSetBeforeInsert(); };
    AfterInsert = [this](TDataSet*) { DataSetAfterInsert(); };
}

TKvMenuDataSet::~TKvMenuDataSet() = default;

void TKvMenuDataSet::FormDataSet()
{
    Close();
    FieldDefs().Clear();
    // A row with an empty group or name still loads: one broken row must not empty the menu.
    FieldDefs().Add(fGroup, ftString, 50);
    FieldDefs().Add(fName, ftString, 50);
    FieldDefs().Add(fRunType, ftString, 50);
    FieldDefs().Add(fFile, ftString, 50);
    FieldDefs().Add(fFileUsing, ftInteger);
    FieldDefs().Add(fCode, ftInteger);
    FieldDefs().Add(fSwitches, ftString, 20);
    FieldDefs().Add(fDescription, ftMemo);
    FieldDefs().Add(fParameter, ftString, 1500);
    CreateDataSet();
    for (const auto& [name, width] : {std::pair{fGroup, 20}, {fName, 20}, {fRunType, 10}, {fFile, 20}})
        FieldByName(name)->SetDisplayWidth(width);
}

void TKvMenuDataSet::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    FLoading = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{FLoading};
    TKvIniClientDataSet::LoadFromFile(AFileName, ASection);
}

void TKvMenuDataSet::ClearData()
{
    // Whether the table is open, not the Active property as last set (the table is opened by
    // FormDataSet, which does not set it).
    if (TDataSet::Active())
        EmptyDataSet();
    FGroups.clear();
}

QString TKvMenuDataSet::Group() const { return FieldByName(fGroup)->AsString(); }
QString TKvMenuDataSet::Name() const { return FieldByName(fName)->AsString(); }
QString TKvMenuDataSet::RunType() const { return FieldByName(fRunType)->AsString(); }
QString TKvMenuDataSet::File() const { return FieldByName(fFile)->AsString(); }
int TKvMenuDataSet::Code() const { return FieldByName(fCode)->AsInteger(); }
QString TKvMenuDataSet::Switches() const { return FieldByName(fSwitches)->AsString(); }
QString TKvMenuDataSet::Description() const { return FieldByName(fDescription)->AsString(); }
QString TKvMenuDataSet::Parameter() const { return FieldByName(fParameter)->AsString(); }

void TKvMenuDataSet::CollectGroup()
{
    FGroups.clear();
    TField* group = FieldByName(fGroup);
    const int count = RecordCount();
    for (int row = 0; row < count; ++row) {
        const QString g = RecordValue(row, group).toString();
        if (!FGroups.contains(g, Qt::CaseSensitive))
            FGroups.append(g);
    }
}

void TKvMenuDataSet::DataSetBeforeInsert()
{
    if (FLoading)
        return;
    FNextGroup = RecordCount() > 0 && !IsEmpty() ? Group() : QString();
    TField* code = FieldByName(fCode);
    int max = 0;
    const int count = RecordCount();
    for (int row = 0; row < count; ++row)
        max = std::max(max, RecordValue(row, code).toInt());
    FNextCode = max + 1;
}

void TKvMenuDataSet::DataSetAfterInsert()
{
    if (FLoading)
        return;
    FieldByName(fCode)->SetAsInteger(FNextCode);
    FieldByName(fGroup)->SetAsString(FNextGroup);
}

void TKvMenuDataSet::MakeMenu(QMenuBar* AMenuBar)
{
    if (!AMenuBar)
        return;
    FMenu = AMenuBar;
    // The groups' menus of the last build go with their items. Later: a rebuild may be asked by
    // one of their own items while it is being chosen.
    for (QAction* top : FMenu->actions())
        if (QMenu* group = top->menu(); group && group->parent() == FMenu)
            group->deleteLater();
    FMenu->clear();
    CollectGroup();
    for (const QString& group : FGroups) {
        auto* item = new QMenu(group, FMenu);
        item->setObjectName(QStringLiteral("MenuGroup_") + QString::number(FGroups.indexOf(group)));
        // Every "-" row draws its line, also one that ends its group (the rows after it hidden).
        item->setSeparatorsCollapsible(false);
        MakeSubMenu(item, group);
        if (item->actions().isEmpty()) {
            delete item; // an empty group leaves the menu
            continue;
        }
        FMenu->addMenu(item);
    }
    if (OnMenuMade)
        OnMenuMade(FMenu);
}

void TKvMenuDataSet::MakeSubMenu(QMenu* AItem, const QString& AGroup)
{
    TField* group = FieldByName(fGroup);
    TField* name = FieldByName(fName);
    TField* code = FieldByName(fCode);
    TField* switches = FieldByName(fSwitches);
    TField* runType = FieldByName(fRunType);
    TField* description = FieldByName(fDescription);
    const int count = RecordCount();
    for (int row = 0; row < count; ++row) {
        if (RecordValue(row, group).toString() != AGroup)
            continue;
        const QString sw = RecordValue(row, switches).toString();
        if (sw == QLatin1String("HIDE"))
            continue;
        const QString caption = RecordValue(row, name).toString();
        const int rowCode = RecordValue(row, code).toInt();
        QAction* action;
        if (caption == QLatin1String("-")) {
            action = AItem->addSeparator();
        } else {
            action = AItem->addAction(caption);
            const QString hint = RecordValue(row, description).toString();
            action->setStatusTip(hint.isEmpty() ? QStringLiteral("Пункт меню: ") + caption : hint);
            action->setToolTip(KvPlainToolTip(action->statusTip()));
            if (FBitmapsBin) {
                const int index =
                    FBitmapsBin->GetIndexByName(QStringLiteral("MAIN_MENU_PIC_") + RecordValue(row, runType).toString().toUpper());
                if (index >= 0)
                    action->setIcon(QIcon(FBitmapsBin->GetPixmap(index)));
            }
            connect(action, &QAction::triggered, this, [this, action] { RunMenuItem(action); });
        }
        action->setData(rowCode);
        action->setProperty("RunType", RecordValue(row, runType).toString().trimmed().toUpper());
        action->setEnabled(sw != QLatin1String("DISABLE"));
    }
}

bool TKvMenuDataSet::LocateCode(int ACode)
{
    if (!TDataSet::Active())
        return false;
    return Locate(fCode, ACode);
}

void TKvMenuDataSet::Fire(int ACode, TKvMenuLaunchType ALaunchType)
{
    if (LocateCode(ACode) && RunMenuProgram)
        RunMenuProgram(this, ALaunchType);
}

void TKvMenuDataSet::RunMenuItem(QObject* Sender)
{
    auto* action = qobject_cast<QAction*>(Sender);
    if (!action)
        return;
    Fire(action->data().toInt(), ltCommon);
}

void TKvMenuDataSet::ClickMenuItem(int ACode) { Fire(ACode, ltCommon); }
void TKvMenuDataSet::ClickMenuItemDesign(int ACode) { Fire(ACode, ltDesign); }

int TKvMenuDataSet::MenuWindowId(const QString& AWindow)
{
    bool ok = false;
    const int number = AWindow.toInt(&ok);
    if (ok && number >= 0)
        return number;
    const int dot = AWindow.indexOf(QLatin1Char('.'));
    const QString group = dot >= 0 ? AWindow.left(dot) : QString();
    QString item = AWindow;
    const int at = item.indexOf(group + QLatin1Char('.'));
    if (at >= 0)
        item.remove(at, group.size() + 1);
    if (!TDataSet::Active())
        return -1;
    TField* g = FieldByName(fGroup);
    TField* n = FieldByName(fName);
    TField* c = FieldByName(fCode);
    const int count = RecordCount();
    for (int row = 0; row < count; ++row)
        if (RecordValue(row, g).toString().compare(group, Qt::CaseInsensitive) == 0 &&
            RecordValue(row, n).toString().compare(item, Qt::CaseInsensitive) == 0)
            return RecordValue(row, c).toInt();
    return -1;
}
