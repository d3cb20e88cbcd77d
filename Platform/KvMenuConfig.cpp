#include "Platform/KvMenuConfig.h"
#include "Platform/KvWindowKinds.h"

#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Platform/KvButtonConfigDescription.h"
#include "data/KvMenuDataSet.h"
#include "data/KvMetaLink.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvCp1251Field.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Events.h"
#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/text/TextFile.h"
#include "script/meta/KvMetaScript.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kProcedureHint = QStringLiteral("Процедура для пункта меню");
const QString kSwitchHint = QStringLiteral("Расширенные возможности пункта меню");
const QString kParamHint = QStringLiteral("Парметры вызова");
const QString kFileHint = QStringLiteral("Файл с настройки окна");
const QString kCodeHint = QStringLiteral("Уникальный код пункта меню");
const QString kFileUsingHint = QStringLiteral("Сколько пунктов меню используют выбранный файл");
const QString kPicturePrefix = QStringLiteral("MAIN_MENU_PIC_");
const QString kMenuSection = QStringLiteral("MAIN_MENU");
const QString kTreeWidthKey = QStringLiteral("TreePanelWidth");
const QString kWindowFilter = QStringLiteral("Параметры окон (*.ini)|*.ini|Все файлы|*.*");
const QString kDelimiter = QStringLiteral("-");

// The hourglass for the length of a block.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Lets the editor walk every row of the menu table: a role filter set on it must neither hide
// rows from the tree nor drop them when the tree is written back.
class TUnfiltered {
public:
    explicit TUnfiltered(TKvMenuDataSet* ATable) : FTable(ATable), FFiltered(ATable->Filtered())
    {
        if (FFiltered)
            FTable->SetFiltered(false);
    }
    ~TUnfiltered()
    {
        if (FFiltered)
            FTable->SetFiltered(true);
    }
    TUnfiltered(const TUnfiltered&) = delete;
    TUnfiltered& operator=(const TUnfiltered&) = delete;

private:
    TKvMenuDataSet* FTable;
    bool FFiltered;
};

} // namespace

TKvMenuConfig::TKvMenuConfig(QWidget* AOwner) : TKvToolsConfig(AOwner)
{
    setObjectName(QStringLiteral("KvMenuConfig"));
    setToolTip(QStringLiteral("Настройка пунктов меню"));
}

TKvMenuConfig::~TKvMenuConfig()
{
    MainTree()->blockSignals(true);
}

TKvMenuItemDescription* TKvMenuConfig::Description(QTreeWidgetItem* ANode) const
{
    auto it = FDescriptions.find(ANode);
    return it == FDescriptions.end() ? nullptr : it->second.get();
}

int TKvMenuConfig::Level(const QTreeWidgetItem* ANode)
{
    int level = 0;
    for (const QTreeWidgetItem* p = ANode ? ANode->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

bool TKvMenuConfig::IsWindowMethod(const QString& AMethod)
{
    return KvWindowNames(wnMenuWindow).contains(AMethod);
}

// ---- Activation -----------------------------------------------------------------------------

void TKvMenuConfig::SetActive(bool AValue)
{
    if (!AValue) {
        TKvToolsConfig::SetActive(false);
        return;
    }
    if (!BitmapsBin())
        throw EKvException(ClassName() + QStringLiteral(": не задан контейнер с картинками"));
    if (!FMenuDataSet)
        throw EKvException(ClassName() + QStringLiteral(": не задан компонент меню"));
    if (!FSwitches)
        throw EKvException(ClassName() + QStringLiteral(": не задан набор переключателей"));
    if (!FProcedures)
        throw EKvException(ClassName() + QStringLiteral(": не задан набор процедур"));
    TKvToolsConfig::SetActive(true);
    FillData();
}

void TKvMenuConfig::SetChanged(bool AValue)
{
    TKvToolsConfig::SetChanged(AValue && !Blocked());
    if (!Changed())
        FMenuChanged = false;
    else if (!FStoreEdit)
        FMenuChanged = true;
    if (FActionSave)
        FActionSave->setEnabled(Changed() && !Blocked());
}

// ---- Interface ------------------------------------------------------------------------------

void TKvMenuConfig::PrepareInterface()
{
    TKvToolsConfig::PrepareInterface();
    MainTree()->setRootIsDecorated(true);
    SetTreeWidth(320);
}

void TKvMenuConfig::PrepareMainImageList()
{
    TKvToolsConfig::PrepareMainImageList();
    AddPictures({"MENU_CONFIG__ADD_GROUP", "MENU_CONFIG__ADD_ITEM", "MENU_CONFIG__ADD_DELIMITER",
                 "MENU_CONFIG__DELETE", "MENU_CONFIG__STANDARD", "MENU_CONFIG__BUILD_MENU",
                 "MENU_CONFIG__IMPORT_INI_FILE", "MENU_CONFIG__RUN", "MENU_CONFIG__EDIT_NAME",
                 "MENU_CONFIG__EDIT_DESCRIPTION", "MENU_CONFIG_ENVIRONMENT", "MENU_CONFIG_METASCRIPT",
                 "MENU_CONFIG__RUN_DESIGN", "ADMIN_WINDOW_ROLES", "MENU_CONFIG__COPY_WINDOW",
                 "MENU_CONFIG__COPY_ITEM"});
}

void TKvMenuConfig::PrepareActions()
{
    TKvToolsConfig::PrepareActions();
    // Ctrl+F9 and Ctrl+F10 each belong to two commands; the key runs the first of the two that is
    // enabled.
    static const TKvToolsActionDef<TKvMenuConfig> defs[] = {
        {"ActionEditName", "Редактировать", "Изменить имя пункта или раздела меню", 8, "F2",
         &TKvMenuConfig::ExecuteEditName},
        {"ActionEditDescription", "Описание", "Изменить описание для пункта меню", 9, "F3",
         &TKvMenuConfig::ExecuteEditDescription},
        {"ActionAddItem", "Добавить пункт", "Добавиь пункт меню", 1, "Ctrl+F2", &TKvMenuConfig::ExecuteAddItem},
        {"ActionAddDelimiter", "Добавить разделитель", "Добавиь разделитель", 2, "Alt+F2",
         &TKvMenuConfig::ExecuteAddDelimiter},
        {"ActionAddGroup", "Добавить раздел", "Добавиь раздел меню", 0, "Shift+F2", &TKvMenuConfig::ExecuteAddGroup},
        {"ActionAddStandardMenu", "Добавить стандартные разделы", "Добавиь стандартные разделы", 4, "Ctrl+Shift+F2",
         &TKvMenuConfig::ExecuteAddStandardMenu},
        {"ActionDelete", "Удалить", "Удалить пункт или раздел меню", 3, "F8", &TKvMenuConfig::ExecuteDelete},
        {"Delimiter1", "-", "", -1, "", nullptr},
        {"ActionRunProcedure", "Открыть окно", "Выполнить процедуру пункта меню", 7, "F5",
         &TKvMenuConfig::ExecuteRunProcedure},
        {"ActionRunProcedureDesign", "Открыть окно для настройки", "Вызвать в режиме настройки", 12, "Ctrl+F8",
         &TKvMenuConfig::ExecuteRunProcedureDesign},
        {"Delimiter2", "-", "", -1, "", nullptr},
        {"ActionRunCopyFormMenuItem", "Скопировать из пункта меню", "Скопировать из настройки пункта меню", 15,
         "Ctrl+F10", &TKvMenuConfig::ExecuteCopyFromMenuItem},
        {"ActionRunCopyFormIni", "Скопировать из файла", "Скопировать из файла настройки", 14, "Ctrl+F9",
         &TKvMenuConfig::ExecuteCopyFromIni},
        {"Delimiter3", "-", "", -1, "", nullptr},
        {"ActionRunEnvironment", "Переменные окружения", "Вызвать редактор переменных окружения", 10, "Ctrl+F9",
         &TKvMenuConfig::ExecuteEnvironment},
        {"ActionRunMetaScript", "Скрипты", "Вызвать редактор скриптов", 11, "Ctrl+F10",
         &TKvMenuConfig::ExecuteMetaScript},
        {"Delimiter4", "-", "", -1, "", nullptr},
        {"ActionRunGrantWindowRoles", "Предоствление ролей", "Настроить роли для доступ к окну ", 13, "Ctrl+F4",
         &TKvMenuConfig::ExecuteGrantWindowRoles},
        {"ActionSave", "Сохранить", "Сохранить меню", 5, "F12", &TKvMenuConfig::SaveChanges},
    };
    AddActions(this, defs);
    FActionEditName = Action(QStringLiteral("ActionEditName"));
    FActionEditDescription = Action(QStringLiteral("ActionEditDescription"));
    FActionRunProcedure = Action(QStringLiteral("ActionRunProcedure"));
    FActionRunProcedureDesign = Action(QStringLiteral("ActionRunProcedureDesign"));
    FActionRunCopyFormIni = Action(QStringLiteral("ActionRunCopyFormIni"));
    FActionRunCopyFormMenuItem = Action(QStringLiteral("ActionRunCopyFormMenuItem"));
    FActionSave = Action(QStringLiteral("ActionSave"));
    FActionGrantWindowRoles = Action(QStringLiteral("ActionRunGrantWindowRoles"));
    FActionGrantWindowRoles->setEnabled(false);
    FActionSave->setEnabled(false);
}

void TKvMenuConfig::PrepareTools()
{
    TKvToolsConfig::PrepareTools();
    PlaceActions();
}

void TKvMenuConfig::PrepareOptionPanel()
{
    QFrame* panel = MainOptionPanel();
    panel->resize(320, 211);
    struct TField {
        TKvComboEdit** Field;
        const char* Name;
        int Top;
        const char* Caption;
        const QString* Hint;
        const char* Picture;
        void (TKvMenuConfig::*Choose)();
    };
    const TField fields[] = {
        {&FOptionsProcedure, "FOptionsProcedure", 20, "Процедура", &kProcedureHint, "MENU_CONFIG__PROCEDRUE",
         &TKvMenuConfig::ChooseProcedure},
        {&FOptionSwitch, "FOptionSwitch", 50, "Доступность", &kSwitchHint, "MENU_CONFIG__SWITCH",
         &TKvMenuConfig::ChooseSwitch},
        {&FOptionParam, "FOptionParam", 80, "Параметры", &kParamHint, "MENU_CONFIG__PARAMETERS",
         &TKvMenuConfig::ChooseParameters},
        {&FOptionFile, "FOptionFile", 110, "Файл настроек", &kFileHint, "MENU_CONFIG__IMPORT_INI_FILE",
         &TKvMenuConfig::ChooseParametersFile},
        {&FFileUsing, "FFileUsing", 170, "Использование", &kFileUsingHint, "MENU_CONFIG__FILE_COUNT",
         &TKvMenuConfig::ChooseFileUsing},
    };
    for (const TField& f : fields) {
        auto choose = f.Choose;
        *f.Field = AddOptionField(QString::fromLatin1(f.Name), f.Top, QString::fromUtf8(f.Caption), *f.Hint,
                                  QString::fromLatin1(f.Picture), [this, choose] {
                                      if (!Blocked())
                                          (this->*choose)();
                                  });
    }
    auto* label = new QLabel(QStringLiteral("Код пункта"), panel);
    label->setGeometry(10, 143, 115, 16);
    label->show();
    FOptionCode = new QLineEdit(panel);
    FOptionCode->setObjectName(QStringLiteral("FOptionCode"));
    FOptionCode->setReadOnly(true);
    FOptionCode->setBackgroundRole(QPalette::Button);
    FOptionCode->setToolTip(kCodeHint);
    FOptionCode->setGeometry(130, 140, 160, 21);
    FOptionCode->show();
    ChangeAccess(false);
}

void TKvMenuConfig::ClearOptionsFields()
{
    TKvToolsConfig::ClearOptionsFields();
    if (!FOptionsProcedure)
        return;
    KvClearOptionEntry(FOptionsProcedure, kProcedureHint);
    KvClearOptionEntry(FOptionSwitch, kSwitchHint);
    FOptionParam->SetText(QString());
    FOptionFile->SetText(QString());
    FOptionCode->clear();
    FFileUsing->SetText(QString());
}

// ---- Filling --------------------------------------------------------------------------------

void TKvMenuConfig::SetNodePicture(QTreeWidgetItem* ANode, const QString& ARunType)
{
    const int index = BitmapsBin() && !ARunType.isEmpty() ? BitmapsBin()->GetIndexByName(kPicturePrefix + ARunType) : -1;
    ANode->setIcon(0, index >= 0 ? QIcon(BitmapsBin()->GetPixmap(index)) : QIcon());
}

QTreeWidgetItem* TKvMenuConfig::AddItemNode(QTreeWidgetItem* AParent, int AIndex, const QString& AText,
                                           std::unique_ptr<TKvMenuItemDescription> AData)
{
    QTreeWidgetItem* node = InsertNode(AParent, AIndex, AText);
    // A node added at the item level raised MaxCode: a new item takes that code.
    if (AData->Code < 0)
        AData->Code = MaxCode();
    node->setFlags(node->flags() & ~Qt::ItemIsDropEnabled);
    FDescriptions[node] = std::move(AData);
    return node;
}

void TKvMenuConfig::FillData()
{
    const bool blocked = MainTree()->blockSignals(true);
    ClearTree();
    MainTree()->blockSignals(blocked);
    ClearOptionsFields();
    ChangeAccess(false);
    if (!FMenuDataSet || !FMenuDataSet->TDataSet::Active())
        return;
    TUnfiltered all(FMenuDataSet);
    TKvMenuDataSet* t = FMenuDataSet;
    TField* group = t->FieldByName(QStringLiteral("Group"));
    TField* name = t->FieldByName(QStringLiteral("Name"));
    TField* runType = t->FieldByName(QStringLiteral("RunType"));
    TField* file = t->FieldByName(QStringLiteral("File"));
    TField* code = t->FieldByName(QStringLiteral("Code"));
    TField* switches = t->FieldByName(QStringLiteral("Switches"));
    TField* description = t->FieldByName(QStringLiteral("Description"));
    TField* parameter = t->FieldByName(QStringLiteral("Parameter"));
    TField* fileUsing = t->FieldByName(QStringLiteral("FileUsing"));
    QTreeWidgetItem* section = nullptr;
    QString lastGroup;
    MainTree()->blockSignals(true);
    const int count = t->RecordCount();
    for (int row = 0; row < count; ++row) {
        const QString g = t->RecordValue(row, group).toString();
        if (!section || g != lastGroup) {
            section = InsertNode(nullptr, -1, g);
            lastGroup = g;
        }
        const int rowCode = t->RecordValue(row, code).toInt();
        if (rowCode > MaxCode())
            SetMaxCode(rowCode);
        const QString rt = t->RecordValue(row, runType).toString();
        QString f = t->RecordValue(row, file).toString();
        QString p = t->RecordValue(row, parameter).toString();
        if (rt == QLatin1String("CALLVARMETHOD") && p.isEmpty() && !f.isEmpty()) {
            p = f;
            f.clear();
        }
        auto data = std::make_unique<TKvMenuItemDescription>(rowCode, rt, t->RecordValue(row, switches).toString(), f,
                                                             t->RecordValue(row, description).toString(), p,
                                                             t->RecordValue(row, fileUsing).toInt());
        QTreeWidgetItem* node = AddItemNode(section, -1, t->RecordValue(row, name).toString(), std::move(data));
        SetNodePicture(node, rt);
    }
    MainTree()->blockSignals(false);
    MainTree()->expandAll();
}

QList<QTreeWidgetItem*> TKvMenuConfig::ItemNodes() const
{
    QList<QTreeWidgetItem*> result;
    for (int i = 0; i < MainTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* section = MainTree()->topLevelItem(i);
        for (int j = 0; j < section->childCount(); ++j)
            result.append(section->child(j));
    }
    return result;
}

// ---- Tree events ----------------------------------------------------------------------------

void TKvMenuConfig::MainTreeNodeAdded(QTreeWidgetItem* ANode)
{
    if (Level(ANode) == 1)
        SetMaxCode(MaxCode() + 1);
}

void TKvMenuConfig::MainTreeDeletion(QTreeWidgetItem* ANode)
{
    FDescriptions.erase(ANode);
}

void TKvMenuConfig::MainTreeDblClick()
{
    if (FActionRunProcedure && FActionRunProcedure->isEnabled())
        FActionRunProcedure->trigger();
}

void TKvMenuConfig::MainDescriptionFieldDblClick()
{
    if (FActionEditDescription && FActionEditDescription->isEnabled())
        FActionEditDescription->trigger();
}

void TKvMenuConfig::MainTreeDrawItem(QTreeWidgetItem* ANode, QStyleOptionViewItem& AOption)
{
    if (Level(ANode) == 0) {
        AOption.font.setBold(true);
        return;
    }
    const TKvMenuItemDescription* d = Description(ANode);
    if (!d || (d->Switch != QLatin1String("HIDE") && d->Switch != QLatin1String("DISABLE")))
        return;
    KvDrawEntryGreyed(AOption);
}

void TKvMenuConfig::ShowFileUsing(const TKvMenuItemDescription* AData)
{
    FFileUsing->SetText(QStringLiteral("Всего: ") + QString::number(AData->FileUsing));
    QFont font = FFileUsing->Edit()->font();
    font.setBold(AData->FileUsing >= 2);
    FFileUsing->Edit()->setFont(font);
    QPalette palette = FFileUsing->Edit()->palette();
    palette.setColor(QPalette::Text, AData->FileUsing >= 2 ? Qt::red : Qt::black);
    FFileUsing->Edit()->setPalette(palette);
}

void TKvMenuConfig::MainTreeOnChange(QTreeWidgetItem* ANode)
{
    if (!FOptionsProcedure || !FActionEditName)
        return;
    ClearOptionsFields();
    const bool free = !Blocked();
    const QList<QAction*> itemActions{FActionEditDescription,   FActionRunProcedure,  FActionRunProcedureDesign,
                                      FActionEditName,          FActionGrantWindowRoles, FActionRunCopyFormIni,
                                      FActionRunCopyFormMenuItem};
    TKvMenuItemDescription* d = Description(ANode);
    if (ANode && d && ANode->text(0) != kDelimiter) {
        for (QAction* action : itemActions)
            action->setEnabled(free);
        ChangeAccess(true);
        FOptionFile->SetText(d->ParametersFile);
        ShowFileUsing(d);
        FOptionCode->setText(QString::number(d->Code));
        MainDescriptionField()->setPlainText(d->Description);
        FOptionParam->SetText(d->Parameters);
        KvShowOptionEntry(FOptionSwitch, kSwitchHint, FSwitches, d->Switch, QString(), true);
        KvShowOptionEntry(FOptionsProcedure, kProcedureHint, FProcedures, d->RunProcedure, QString(), true);
        return;
    }
    ChangeAccess(false);
    for (QAction* action : itemActions)
        action->setEnabled(false);
    // A section can be renamed; a delimiter cannot.
    FActionEditName->setEnabled(ANode && !d && free);
}

// ---- Adding and deleting --------------------------------------------------------------------

bool TKvMenuConfig::InsertItem(QTreeWidgetItem*& AParent, int& AIndex) const
{
    QTreeWidgetItem* selected = SelectedNode();
    if (!selected)
        return false;
    if (Level(selected) == 0) {
        AParent = selected;
        AIndex = 0;
    } else {
        AParent = selected->parent();
        AIndex = AParent->indexOfChild(selected) + 1;
    }
    return true;
}

void TKvMenuConfig::ExecuteAddItem()
{
    SetChanged(true);
    QTreeWidgetItem* parent = nullptr;
    int index = -1;
    if (!InsertItem(parent, index))
        return;
    TWaitCursor wait;
    const QString file = GetNextParametersFile();
    QTreeWidgetItem* node =
        AddItemNode(parent, index, QStringLiteral("Новый пункт"),
                    std::make_unique<TKvMenuItemDescription>(-1, QStringLiteral("GridWindow"), QString(), file,
                                                             QString(), QString(), 1));
    SetNodePicture(node, QStringLiteral("GridWindow"));
    MainTree()->setCurrentItem(node);
}

void TKvMenuConfig::ExecuteAddDelimiter()
{
    SetChanged(true);
    QTreeWidgetItem* parent = nullptr;
    int index = -1;
    if (!InsertItem(parent, index))
        return;
    QTreeWidgetItem* node = AddItemNode(parent, index, kDelimiter,
                                        std::make_unique<TKvMenuItemDescription>(-1, QString(), QString(), QString(),
                                                                                 QString(), QString(), 0));
    MainTree()->setCurrentItem(node);
}

void TKvMenuConfig::ExecuteAddGroup()
{
    SetChanged(true);
    // Right after the selected section, or after the section of the selected item; with nothing
    // selected there is no place for a section.
    QTreeWidgetItem* selected = SelectedNode();
    if (!selected)
        return;
    QTreeWidgetItem* section = Level(selected) == 0 ? selected : selected->parent();
    const int index = MainTree()->indexOfTopLevelItem(section) + 1;
    QTreeWidgetItem* node = InsertNode(nullptr, index, QStringLiteral("Новый раздел"));
    MainTree()->setCurrentItem(node);
}

void TKvMenuConfig::ExecuteAddStandardMenu()
{
    struct TStandard {
        const char* Section;
        const char* Item;
        const char* RunType;
    };
    static const TStandard items[] = {
        {"Файл", "Выход", "QUIT"},
        {"Окно", "Упорядочить окна", "CASCADE"},
        {"Окно", "Выстроить по горизонтали", "HORIZONTAL"},
        {"Окно", "Выстроить по вертикали", "VERTICAL"},
        {"Окно", "Поменять окна местами", "EXCHANGE"},
        {"Окно", "Свернуть все окна", "MINIMIZE_ALL"},
        {"Окно", "Восстановить все окна", "MAXIMIZE_ALL"},
        {"Окно", "Закрыть все окна", "CLOSE_ALL"},
        {"Помощь", "Справка", "HELP"},
        {"Помощь", "О прграмме", "ABOUT"},
    };
    for (const TStandard& s : items) {
        const QString sectionName = QString::fromUtf8(s.Section);
        const QString itemName = QString::fromUtf8(s.Item);
        const QString runType = QString::fromLatin1(s.RunType);
        QTreeWidgetItem* section = FindItem(sectionName, 0);
        if (section && FindItem(itemName, 1))
            continue;
        if (!section)
            section = InsertNode(nullptr, -1, sectionName);
        QTreeWidgetItem* node =
            AddItemNode(section, -1, itemName,
                        std::make_unique<TKvMenuItemDescription>(-1, runType, QString(), QString(), QString(),
                                                                 QString(), 0));
        SetNodePicture(node, runType);
    }
    MainTree()->expandAll();
    SetChanged(true);
}

void TKvMenuConfig::ExecuteDelete()
{
    SetChanged(true);
    QTreeWidgetItem* selected = SelectedNode();
    if (!selected)
        return;
    const QString what = Level(selected) == 0 ? QStringLiteral("группу меню '") : QStringLiteral("пункт меню '");
    if (!Request(QStringLiteral("Удалить ") + what + selected->text(0) + QStringLiteral("'?")))
        return;
    DeleteNode(selected);
    CalculateAllFileUsing();
    // The node now current shows its own fields.
    MainTreeOnChange(SelectedNode());
}

void TKvMenuConfig::ExecuteEditName()
{
    if (QTreeWidgetItem* selected = SelectedNode())
        MainTree()->editItem(selected, 0);
}

void TKvMenuConfig::ExecuteEditDescription()
{
    TKvMenuItemDescription* d = Description(SelectedNode());
    if (!d)
        return;
    QString text = MainDescriptionField()->toPlainText();
    if (!EditStrings(text))
        return;
    MainDescriptionField()->setPlainText(text);
    d->Description = text;
    SetChanged(true);
}

// ---- Look-ups and file usage ----------------------------------------------------------------

QTreeWidgetItem* TKvMenuConfig::FindItem(const QString& AItemName, int ALevel) const
{
    for (int i = 0; i < MainTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* section = MainTree()->topLevelItem(i);
        if (ALevel == 0 && section->text(0).compare(AItemName, Qt::CaseInsensitive) == 0)
            return section;
        if (ALevel != 1)
            continue;
        for (int j = 0; j < section->childCount(); ++j)
            if (section->child(j)->text(0).compare(AItemName, Qt::CaseInsensitive) == 0)
                return section->child(j);
    }
    return nullptr;
}

QTreeWidgetItem* TKvMenuConfig::FindItemByCode(int ACode) const
{
    for (QTreeWidgetItem* node : ItemNodes())
        if (const TKvMenuItemDescription* d = Description(node); d && d->Code == ACode)
            return node;
    return nullptr;
}

QString TKvMenuConfig::ParametersFilePath(const QString& AFileName) const
{
    QString folder = FWindowParametersPath;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    // The configuration comes from Windows: a file is found without regard to case.
    try {
        return KvResolvePath(folder + AFileName);
    } catch (const std::exception&) {
        return folder + AFileName;
    }
}

QString TKvMenuConfig::GetNextParametersFile()
{
    QSet<QString> used;
    for (QTreeWidgetItem* node : ItemNodes())
        if (const TKvMenuItemDescription* d = Description(node))
            used.insert(d->ParametersFile);
    int n = 0;
    while (used.contains(QStringLiteral("window_config_%1.ini").arg(n)))
        ++n;
    const QString name = QStringLiteral("window_config_%1.ini").arg(n);
    if (!FWindowParametersPath.isEmpty()) {
        const QString path = ParametersFilePath(name);
        if (QFileInfo::exists(path))
            QFile::remove(path);
    }
    return name;
}

int TKvMenuConfig::CalculateFileUsing(const QString& AFileName) const
{
    int count = 0;
    for (QTreeWidgetItem* node : ItemNodes())
        if (const TKvMenuItemDescription* d = Description(node); d && d->ParametersFile == AFileName)
            ++count;
    return count;
}

void TKvMenuConfig::CalculateAllFileUsing()
{
    for (QTreeWidgetItem* node : ItemNodes())
        if (TKvMenuItemDescription* d = Description(node))
            d->FileUsing = IsWindowMethod(d->RunProcedure) ? CalculateFileUsing(d->ParametersFile) : 0;
}

void TKvMenuConfig::ShowUsingFiles(const QString& AFileName)
{
    QList<QTreeWidgetItem*> nodes;
    QStringList lines;
    for (QTreeWidgetItem* node : ItemNodes())
        if (const TKvMenuItemDescription* d = Description(node); d && d->ParametersFile == AFileName) {
            nodes.append(node);
            lines.append(node->text(0) + QLatin1Char('=') + node->parent()->text(0));
        }
    int index = nodes.indexOf(SelectedNode());
    if (!ChooseString(index, lines, QStringLiteral("Переход на пункт меню")) || index < 0 || index >= nodes.size())
        return;
    MainTree()->setCurrentItem(nodes.at(index));
}

// ---- Option fields --------------------------------------------------------------------------

void TKvMenuConfig::ChooseProcedure()
{
    QTreeWidgetItem* selected = SelectedNode();
    TKvMenuItemDescription* d = Description(selected);
    if (!d || !FProcedures) {
        MainTree()->viewport()->update();
        return;
    }
    const QString before = FOptionsProcedure->Text();
    int position = -1;
    QString nick;
    const bool chosen = KvChooseOptionEntry(
        FOptionsProcedure, kProcedureHint, FProcedures, QString(), true,
        [this, &position](int& AIndex, QStringList& ALines) {
            const bool ok = ChooseString(AIndex, ALines, QStringLiteral("Выбор процедуры"));
            position = AIndex;
            return ok;
        },
        nick);
    if (chosen) {
        SetChanged(true);
        d->RunProcedure = nick;
        SetNodePicture(selected, nick);
        // The first six entries are the window openers, which need a parameter file.
        if (position > 5) {
            if (FOptionsProcedure->Text() != before)
                FOptionFile->SetText(QString());
        } else if (FOptionFile->Text().isEmpty()) {
            FOptionFile->SetText(GetNextParametersFile());
        }
        d->ParametersFile = FOptionFile->Text();
    }
    MainTree()->viewport()->update();
}

void TKvMenuConfig::ChooseSwitch()
{
    TKvMenuItemDescription* d = Description(SelectedNode());
    if (!d || !FSwitches)
        return;
    QString nick;
    if (KvChooseOptionEntry(FOptionSwitch, kSwitchHint, FSwitches, QString(), true,
                            [this](int& AIndex, QStringList& ALines) {
                                return ChooseString(AIndex, ALines, QStringLiteral("Выбор переключателя"));
                            },
                            nick)) {
        SetChanged(true);
        d->Switch = nick;
        MainTree()->viewport()->update();
    }
}

void TKvMenuConfig::ChooseParameters()
{
    TKvMenuItemDescription* d = Description(SelectedNode());
    if (!d)
        return;
    if (d->RunProcedure == QLatin1String("CALLVARMETHOD")) {
        if (!FEnvironment)
            return;
        QStringList names;
        int index = -1;
        for (int i = 0; i < FEnvironment->Variables().Count(); ++i) {
            const QString name = FEnvironment->Variables().Items(i)->VarName;
            if (name == d->Parameters)
                index = i;
            names.append(name);
        }
        const QStringList offered = names;
        if (ChooseString(index, names, QStringLiteral("Выбор переменной")) && index >= 0 && index < offered.size()) {
            d->Parameters = offered.at(index);
            FOptionParam->SetText(d->Parameters);
            SetChanged(true);
        }
    } else if (d->RunProcedure == QLatin1String("CALLDATERANGE")) {
        d->Parameters.clear();
        FOptionParam->SetText(QString());
        SetChanged(true);
    } else if (IsWindowMethod(d->RunProcedure)) {
        TKvMetaLink link(this);
        link.SetParametersText(d->Parameters);
        if (link.EditLink()) {
            d->Parameters = link.GetParametersText();
            FOptionParam->SetText(d->Parameters);
            SetChanged(true);
        }
    }
}

void TKvMenuConfig::ChooseParametersFile()
{
    QTreeWidgetItem* selected = SelectedNode();
    TKvMenuItemDescription* d = Description(selected);
    if (!d)
        return;
    if (IsWindowMethod(d->RunProcedure)) {
        const QString file = Dialogs().OpenFileName(kWindowFilter, FWindowParametersPath, QStringLiteral("ini"));
        if (file.isEmpty())
            return;
        // A name the menu file cannot hold is refused before it is taken.
        if (!KvAcceptCp1251Field(QStringLiteral("Файл настроек"), QFileInfo(file).fileName()))
            return;
        d->ParametersFile = QFileInfo(file).fileName();
        CalculateAllFileUsing();
        MainTreeOnChange(selected);
        SetChanged(true);
    } else if (d->RunProcedure == QLatin1String("CALLSHELLFILE")) {
        QString value = d->ParametersFile;
        do {
            if (!Dialogs().InputQuery(QStringLiteral("Имя файла"),
                                      QStringLiteral("Введите полный путь к вызываемому файлу"), value))
                return;
        } while (!KvAcceptCp1251Field(QStringLiteral("Имя файла"), value));
        d->ParametersFile = value;
        FOptionFile->SetText(value);
        SetChanged(true);
    } else if (d->RunProcedure == QLatin1String("HELP")) {
        const QString folder = FMenuDataSet ? FMenuDataSet->HelpPath() : QString();
        QStringList files;
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries)
            if (entry.suffix().compare(QLatin1String("hlp"), Qt::CaseInsensitive) == 0)
                files.append(entry.fileName());
        if (files.isEmpty()) {
            Dialogs().ShowMessage(QStringLiteral("В каталоге") + folder + QStringLiteral(" нет ни одного файла помощи."));
            return;
        }
        const QStringList offered = files;
        int index = offered.indexOf(d->ParametersFile);
        if (!ChooseString(index, files, QStringLiteral("Выберите файл помощи")) || index < 0 || index >= offered.size())
            return;
        d->ParametersFile = offered.at(index);
        FOptionFile->SetText(d->ParametersFile);
        SetChanged(true);
    }
}

void TKvMenuConfig::ChooseFileUsing()
{
    if (const TKvMenuItemDescription* d = Description(SelectedNode()))
        ShowUsingFiles(d->ParametersFile);
}

// ---- Copying window files -------------------------------------------------------------------

void TKvMenuConfig::CopyWindowFile(const QString& ASourcePath, const TKvMenuItemDescription* ATarget)
{
    if (ATarget->ParametersFile.trimmed().isEmpty())
        throw EKvException(QStringLiteral("Не задан файл настроек пункта меню."));
    const QString target = ParametersFilePath(ATarget->ParametersFile);
    // A stored name must not lead the write out of the parameters folder.
    if (!KvPathIsInside(target, FWindowParametersPath))
        throw EKvException(QStringLiteral("Файл настроек вне каталога параметров окон: ") + ATarget->ParametersFile);
    QFile source(ASourcePath);
    if (!source.open(QIODevice::ReadOnly))
        throw EKvException(QStringLiteral("Не удалось открыть файл '") + ASourcePath + QStringLiteral("'."));
    const QByteArray bytes = source.readAll();
    source.close();
    if (QFileInfo(ASourcePath).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
        WriteFileAtomic(target, bytes);
    // The report settings that go with a window file: the same name with ".report" for ".ini".
    auto companion = [](const QString& APath) {
        QString path = APath;
        const int at = path.indexOf(QLatin1String(".ini"), 0, Qt::CaseInsensitive);
        if (at < 0)
            return QString();
        path.replace(at, 4, QStringLiteral(".report"));
        try {
            return KvResolvePath(path);
        } catch (const std::exception&) {
            return path;
        }
    };
    const QString targetCompanion = companion(target);
    const QString sourceCompanion = companion(ASourcePath);
    if (targetCompanion.isEmpty() || targetCompanion == sourceCompanion)
        return;
    if (QFileInfo::exists(targetCompanion))
        QFile::remove(targetCompanion);
    if (!sourceCompanion.isEmpty() && QFileInfo::exists(sourceCompanion))
        QFile::copy(sourceCompanion, targetCompanion);
}

void TKvMenuConfig::ExecuteCopyFromIni()
{
    const TKvMenuItemDescription* d = Description(SelectedNode());
    if (!d)
        return;
    const QString file = Dialogs().OpenFileName(kWindowFilter, FWindowParametersPath, QStringLiteral("ini"));
    if (file.isEmpty())
        return;
    CopyWindowFile(file, d);
    Dialogs().MessageBox(QStringLiteral("Сообщение"),
                         QStringLiteral("Файл '") + d->ParametersFile + QStringLiteral("' изменен"), mbOK, mtInformation);
}

void TKvMenuConfig::ExecuteCopyFromMenuItem()
{
    const TKvMenuItemDescription* d = Description(SelectedNode());
    if (!d || !OnChooseMenuItem)
        return;
    int code = -1;
    if (!OnChooseMenuItem(FActionRunCopyFormMenuItem, code, d->RunProcedure))
        return;
    const TKvMenuItemDescription* source = Description(FindItemByCode(code));
    if (!source)
        return;
    if (source->ParametersFile.trimmed().isEmpty())
        throw EKvException(QStringLiteral("У выбранного пункта меню нет файла настроек."));
    const QString path = ParametersFilePath(source->ParametersFile);
    if (!KvPathIsInside(path, FWindowParametersPath))
        throw EKvException(QStringLiteral("Файл настроек вне каталога параметров окон: ") + source->ParametersFile);
    CopyWindowFile(path, d);
}

// ---- Running --------------------------------------------------------------------------------

void TKvMenuConfig::RunSelected(bool ADesign)
{
    const TKvMenuItemDescription* d = Description(SelectedNode());
    if (!d || !FMenuDataSet)
        return;
    const int code = d->Code;
    if (Changed()) {
        if (!YesNo(QStringLiteral("Сохранить меню?")))
            return;
        SaveChanges();
    }
    if (ADesign)
        FMenuDataSet->ClickMenuItemDesign(code);
    else
        FMenuDataSet->ClickMenuItem(code);
}

void TKvMenuConfig::ExecuteRunProcedure()
{
    RunSelected(false);
}

void TKvMenuConfig::ExecuteRunProcedureDesign()
{
    RunSelected(true);
}

void TKvMenuConfig::ExecuteGrantWindowRoles()
{
    QTreeWidgetItem* selected = SelectedNode();
    const TKvMenuItemDescription* d = Description(selected);
    if (d && OnGrantWindowRole)
        OnGrantWindowRole(FActionGrantWindowRoles, d->Code, selected->text(0));
}

void TKvMenuConfig::ExecuteEnvironment()
{
    if (!FEnvironment)
        return;
    FEnvironment->Options = eoListEdit;
    if (FEnvironment->EditComponent()) {
        FEnvironmentChanged = true;
        FStoreEdit = true;
        SetChanged(true);
        FStoreEdit = false;
    }
}

void TKvMenuConfig::ExecuteMetaScript()
{
    if (!FMetaScript)
        return;
    FMetaScript->SetMetaSource(nullptr);
    if (FMetaScript->EditComponent()) {
        FMetaScriptChanged = true;
        FStoreEdit = true;
        SetChanged(true);
        FStoreEdit = false;
    }
}

// ---- Saving ---------------------------------------------------------------------------------

void TKvMenuConfig::SaveChanges()
{
    if (!FMenuDataSet)
        return;
    MainTree()->CommitEdit();
    const bool changed = Changed();
    const bool menuChanged = FMenuChanged;
    TKvToolsConfig::SaveChanges();
    if (StartFormMenu)
        StartFormMenu(this);
    std::unique_ptr<TWaitCursor> wait = std::make_unique<TWaitCursor>();
    try {
        {
            TUnfiltered all(FMenuDataSet);
            TKvMenuDataSet* t = FMenuDataSet;
            t->DisableControls();
            try {
                t->EmptyDataSet();
                for (QTreeWidgetItem* node : ItemNodes()) {
                    const TKvMenuItemDescription* d = Description(node);
                    if (!d)
                        continue;
                    t->Append();
                    t->FieldByName(QStringLiteral("Code"))->SetAsInteger(d->Code);
                    t->FieldByName(QStringLiteral("Group"))->SetAsString(node->parent()->text(0));
                    t->FieldByName(QStringLiteral("Name"))->SetAsString(node->text(0));
                    t->FieldByName(QStringLiteral("RunType"))->SetAsString(d->RunProcedure);
                    t->FieldByName(QStringLiteral("File"))->SetAsString(d->ParametersFile);
                    t->FieldByName(QStringLiteral("Switches"))->SetAsString(d->Switch);
                    t->FieldByName(QStringLiteral("Description"))->SetAsString(d->Description);
                    t->FieldByName(QStringLiteral("Parameter"))->SetAsString(d->Parameters);
                    t->FieldByName(QStringLiteral("FileUsing"))->SetAsInteger(d->FileUsing);
                    t->Post();
                }
            } catch (...) {
                if (t->State() != dsBrowse)
                    t->Cancel();
                t->EnableControls();
                throw;
            }
            t->EnableControls();
            t->SaveToFile(t->FileName(), kMenuSection);
        }
        FMenuDataSet->MakeMenu(FMenuDataSet->Menu());
        SaveSplitter();
    } catch (...) {
        // The menu was not written: the edits stay, to be saved by the next close or save.
        TKvToolsConfig::SetChanged(changed);
        FMenuChanged = menuChanged;
        wait.reset();
        if (EndFormMenu)
            EndFormMenu(this);
        throw;
    }
    SetChanged(false);
    wait.reset();
    if (EndFormMenu)
        EndFormMenu(this);
}

// ---- Splitter -------------------------------------------------------------------------------

int TKvMenuConfig::TreeWidth() const
{
    // A splitter that was never laid out has no sizes of its own yet.
    if (auto* splitter = qobject_cast<QSplitter*>(MainTree()->parentWidget()); splitter && splitter->isVisible())
        if (const int width = splitter->sizes().value(0); width > 0)
            return width;
    return WantedTreeWidth();
}

void TKvMenuConfig::LoadSplitter()
{
    if (!FMenuDataSet || FMenuDataSet->FileName().isEmpty())
        return;
    const TKvIniFile ini(FMenuDataSet->FileName());
    const int width = std::max(20, ini.ReadInteger(kMenuSection, kTreeWidthKey, TreeWidth()));
    SetTreeWidth(width);
}

void TKvMenuConfig::SaveSplitter()
{
    if (!FMenuDataSet || FMenuDataSet->FileName().isEmpty())
        return;
    TKvIniFile ini(FMenuDataSet->FileName());
    ini.WriteInteger(kMenuSection, kTreeWidthKey, TreeWidth());
    ini.UpdateFile();
}
