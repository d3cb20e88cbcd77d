#include "Platform/KvButtonsConfig.h"
#include "framework/ui/PlainText.h"
#include "foundation/controls/KvCommandPictures.h"

#include "Common/CommonProcedures.h"
#include "Common/KvBitmapsBin.h"
#include "Platform/KvButtonConfigDescription.h"
#include "Platform/GridFormPlugin.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvStandardButtonsConfig.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/search/KvShortCutDialog.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/core/Graphics.h"
#include "framework/platform/Library.h"
#include "framework/text/StringList.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kProcedureHint = QStringLiteral("Название процедуры, запускаемый при нажатии на кнопку");
const QString kSwitchHint = QStringLiteral("Расширенные возможности кнопки");
const QString kShortCutHint = QStringLiteral("Горячая клавиша для кнопки");
const QString kPictureHint = QStringLiteral("Картинки на кнопке");
const char* const kTagProperty = "Tag";
const int kPictureRole = Qt::UserRole + 1;

} // namespace

TKvButtonsConfig::TKvButtonsConfig(QWidget* AOwner) : TKvToolsConfig(AOwner)
{
    setObjectName(QStringLiteral("KvButtonsConfig"));
}

TKvButtonsConfig::~TKvButtonsConfig()
{
    // The nodes go with the tree; their descriptions with the map.
    MainTree()->blockSignals(true);
}

QString TKvButtonsConfig::ComponentClass() const
{
    return FKvComponent ? QString::fromLatin1(FKvComponent->metaObject()->className()) : QString();
}

TKvButtonDescription* TKvButtonsConfig::Description(QTreeWidgetItem* ANode) const
{
    auto it = FDescriptions.find(ANode);
    return it == FDescriptions.end() ? nullptr : it->second.get();
}

void TKvButtonsConfig::LoadFromFile(const QString& AFileName, const QString& ASectionName)
{
    if (!FKvComponent)
        throw EKvException(ClassName() + QStringLiteral(": не задан компонент для редактирования"));
    FIniFilePath = AFileName;
    FSectionName = ASectionName;
    const TKvIniFile ini(AFileName);
    FStandardButtons = ini.ReadStrings(ASectionName, QStringLiteral("STANDARD_BUTTONS_") + ComponentClass());
}

void TKvButtonsConfig::SetActive(bool AValue)
{
    if (!AValue) {
        TKvToolsConfig::SetActive(false);
        return;
    }
    if (!BitmapsBin())
        throw EKvException(ClassName() + QStringLiteral(": не задан контейнер с картинками"));
    auto fail = [this](const char* AText) { throw EKvException(ClassName() + QString::fromUtf8(AText)); };
    if (!FKvComponent)
        fail(": не задан компонент для редактирования");
    if (FStandardButtons.isEmpty())
        fail(": не загружены стандартные кнопки");
    if (!FSwitches)
        fail(": не задан набор переключателей");
    if (!FProcedures)
        fail(": не задан набор процедур");
    if (!FComponents)
        fail(": не задан набор компонентов");
    if (!ButtonProcedure)
        fail(": не задано событие клика по кнопке");
    TKvToolsConfig::SetActive(true);
    FillData();
}

void TKvButtonsConfig::SetChanged(bool AValue)
{
    TKvToolsConfig::SetChanged(AValue);
    if (FActionSave)
        FActionSave->setEnabled(AValue && !Blocked());
}

void TKvButtonsConfig::MakeWarning(const QString& AWarningText)
{
    TKvToolsConfig::MakeWarning(AWarningText);
    if (FComponentsItem)
        FComponentsItem->setEnabled(false);
}

void TKvButtonsConfig::PrepareInterface()
{
    TKvToolsConfig::PrepareInterface();
    MainTree()->setRootIsDecorated(false);
}

void TKvButtonsConfig::PrepareMainImageList()
{
    TKvToolsConfig::PrepareMainImageList();
    AddPictures({"ADMIN_EDIT_NAME", "ADMIN_ADD", "ADMIN_DELIMITER", "ADMIN_DELL", "ADMIN_DELL_EM_ALL",
                 "ADMIN_STANDARD", "ADMIN_CALL_EDITOR", "ADMIN_SOURCE_EDIT", "ADMIN_APPLY",
                 "ADMIN_EDIT_BUTTON_DESCRIPTION", "ADMIN_COPY_TO_CLIPBOARD", "ADMIN_PASTE_FROM_CLIPBOARD",
                 "ADMIN_BUTTON_CUT", "ADMIN_WINDOW_ROLES", "ADMIN_BUTTON_ROLES"});
}

void TKvButtonsConfig::PrepareActions()
{
    TKvToolsConfig::PrepareActions();
    // "Применить" carries F10 as "Настроить кнопку" does; the key runs the first of the two that
    // is enabled.
    static const TKvToolsActionDef<TKvButtonsConfig> defs[] = {
        {"ActionAddButton", "Новая кнопка", "Добавить новую кнопку или выбрать из стандартных", 1, "F3",
         &TKvButtonsConfig::ExecuteAddButton},
        {"ActionAddStandardButtons", "Добавить группу", "Добавить стандартный набор кнопок", 5, "Shift+F3",
         &TKvButtonsConfig::ExecuteAddStandardButtons},
        {"ActionAddDelimiter", "Добавить разделитель", "Добавить разделитель", 2, "Ctrl+F3",
         &TKvButtonsConfig::ExecuteAddDelimiter},
        {"Delimiter1", "-", "", -1, "", nullptr},
        {"ActionDeleteButton", "Удалить", "Удалить выделенную кнопку", 3, "F8", &TKvButtonsConfig::ExecuteDeleteButton},
        {"ActionDellAllButtons", "Удалить все", "Удалить все кнопки компонента", 4, "Ctrl+F8",
         &TKvButtonsConfig::ExecuteDeleteAllButtons},
        {"Delimiter2", "-", "", -1, "", nullptr},
        {"ActionCopyToClipboard", "Копировать кнопку", "Копировать кнопку в буфер", 10, "Ctrl+C",
         &TKvButtonsConfig::ExecuteCopyToClipboard},
        {"ActionPasteFromClipboard", "Вставить кнопку", "Вставить кнопку из буфера", 11, "Ctrl+V",
         &TKvButtonsConfig::ExecutePasteFromClipboard},
        {"ActionCutToClipBoard", "Вырезать кнопку", "Вырезать кнопку", 12, "Ctrl+X",
         &TKvButtonsConfig::ExecuteCutToClipboard},
        {"Delimiter3", "-", "", -1, "", nullptr},
        {"ActionEditButtonCaption", "Редактировать", "Изменить название кнопки", 0, "F2",
         &TKvButtonsConfig::ExecuteEditButtonCaption},
        {"ActionEditButtonDescription", "Описание", "Изменить описание для кнопки", 9, "Ctrl+F2",
         &TKvButtonsConfig::ExecuteEditButtonDescription},
        {"Delimiter4", "-", "", -1, "", nullptr},
        {"ActionFunctionConfig", "Настроить кнопку", "Вызвать редактор функции для кнопки", 6, "F10",
         &TKvButtonsConfig::ExecuteFunctionConfig},
        {"ActionConfigComponent", "Настроить компонент", "Вызвать редактор настройки компонента", 7, "F9",
         &TKvButtonsConfig::ExecuteConfigComponent},
        {"Delimiter5", "-", "", -1, "", nullptr},
        {"ActionSetWindowRoles", "Роли для окна", "Указать роли для этого окна", 13, "F4",
         &TKvButtonsConfig::ExecuteSetWindowRoles},
        {"ActionSetButtonRoles", "Роли для кнопок", "Указать роли для кнопки", 14, "Ctrl+F4",
         &TKvButtonsConfig::ExecuteSetButtonRoles},
        {"ActionBuildButtons", "Применить", "Расположить собранные кнопки на компоненте", 8, "F10",
         &TKvButtonsConfig::ApplyButtons},
    };
    AddActions(this, defs);
    FActionEditName = Action(QStringLiteral("ActionEditButtonCaption"));
    FActionEditDescription = Action(QStringLiteral("ActionEditButtonDescription"));
    FActionRunFuncConfig = Action(QStringLiteral("ActionFunctionConfig"));
    FActionSave = Action(QStringLiteral("ActionBuildButtons"));
    FActionGrantWindowRoles = Action(QStringLiteral("ActionSetWindowRoles"));
    FActionGrantButtonRoles = Action(QStringLiteral("ActionSetButtonRoles"));
    FActionEditComponent = Action(QStringLiteral("ActionConfigComponent"));
    FActionSave->setEnabled(false);
    FActionGrantButtonRoles->setEnabled(false);
    FActionEditName->setEnabled(false);
    FActionEditDescription->setEnabled(false);
    FActionRunFuncConfig->setEnabled(false);
}

void TKvButtonsConfig::PrepareTools()
{
    TKvToolsConfig::PrepareTools();
    FComponentsToolButton = nullptr;
    FComponentsItem = nullptr;
    // "Настроить компонент" is a tool button with the component editors as its drop-down list,
    // and a submenu of the popup menu.
    PlaceActions([this](QAction* action) {
        if (action != FActionEditComponent)
            return false;
        FComponentsToolButton = new QToolButton(MainToolBar());
        FComponentsToolButton->setObjectName(QStringLiteral("ComponentsToolButton"));
        FComponentsToolButton->setDefaultAction(action);
        FComponentsToolButton->setPopupMode(QToolButton::MenuButtonPopup);
        MainToolBar()->addWidget(FComponentsToolButton);
        QMenu* sub = MainPopupMenu()->addMenu(action->icon(), action->text());
        sub->setObjectName(QStringLiteral("ComponentsItem"));
        FComponentsItem = sub->menuAction();
        FComponentsItem->setToolTip(action->toolTip());
        if (Blocked())
            FComponentsItem->setEnabled(false);
        return true;
    });
    if (Active())
        PrepareEditComponentList();
}

void TKvButtonsConfig::PrepareOptionPanel()
{
    QFrame* panel = MainOptionPanel();
    panel->resize(320, panel->height());
    struct TField {
        TKvComboEdit** Field;
        int Top;
        const char* Caption;
        const QString* Hint;
        const char* Picture;
        void (TKvButtonsConfig::*Choose)();
    };
    const TField fields[] = {
        {&FOptionProcedure, 20, "Процедура", &kProcedureHint, "ADMIN_BUTTON_PROCEDURE_SELECT",
         &TKvButtonsConfig::ChooseProcedure},
        {&FOptionSwitch, 50, "Тип", &kSwitchHint, "ADMIN_BUTTON_SWITCH_SELECT", &TKvButtonsConfig::ChooseSwitch},
        {&FOptionShortCut, 80, "Клавиша", &kShortCutHint, "ADMIN_BUTTON_HOTKEY_SELECT",
         &TKvButtonsConfig::ChooseShortCut},
        {&FOptionPicture, 110, "Картинка", &kPictureHint, "ADMIN_BUTTON_PICTURE_SELECT",
         &TKvButtonsConfig::ChoosePicture},
    };
    for (const TField& f : fields) {
        auto choose = f.Choose;
        *f.Field = AddOptionField(
            QStringLiteral("FOption") + QString::fromLatin1(f.Picture).section(QLatin1Char('_'), 2, 2), f.Top,
            QString::fromUtf8(f.Caption), *f.Hint, QString::fromLatin1(f.Picture), [this, choose] { (this->*choose)(); });
    }
    ChangeAccess(false);
}

void TKvButtonsConfig::ClearOptionsFields()
{
    TKvToolsConfig::ClearOptionsFields();
    if (!FOptionProcedure)
        return;
    KvClearOptionEntry(FOptionProcedure, kProcedureHint);
    KvClearOptionEntry(FOptionSwitch, kSwitchHint);
    FOptionShortCut->SetText(QString());
    FOptionPicture->SetText(QString());
    FOptionPicture->setToolTip(kPictureHint);
}

void TKvButtonsConfig::FillData()
{
    const bool blocked = MainTree()->blockSignals(true);
    ClearTree();
    MainTree()->blockSignals(blocked);
    ClearOptionsFields();
    ChangeAccess(false);
    if (FKvComponent) {
        for (int i = 0; i < FKvComponent->Bill.Count(); ++i) {
            const TKvBillItem* item = FKvComponent->Bill.Items(i);
            if (item->CodeButton > MaxCode())
                SetMaxCode(item->CodeButton);
            QTreeWidgetItem* node = InsertNode(nullptr, -1, item->Caption);
            TKvButtonDescription* d = Description(node);
            d->Code = item->CodeButton;
            d->RunProcedure = item->ButtonProcedureName;
            d->Switch = item->Switch;
            d->PictureName = item->BitmapName;
            d->Shortcut = item->ShortCut;
            d->Description = item->ButtonDescription;
            SetNodePicture(node, d->PictureName, item->Action ? item->Action->icon() : QIcon());
        }
    }
    if (FComponentsToolButton && FComponentsItem)
        PrepareEditComponentList();
    FAppliedImage = ButtonsImage();
}

QString TKvButtonsConfig::ButtonsImage() const
{
    QStringList image;
    for (int i = 0; i < MainTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = MainTree()->topLevelItem(i);
        const TKvButtonDescription* d = Description(node);
        image << QStringList{node->text(0), d ? QString::number(d->Code) : QString(), d ? d->RunProcedure : QString(),
                             d ? d->Switch : QString(), d ? d->PictureName : QString(), d ? d->Shortcut : QString(),
                             d ? d->Description : QString()}
                     .join(QLatin1Char('\t'));
    }
    return image.join(QLatin1Char('\n'));
}

bool TKvButtonsConfig::HasUnappliedEdit()
{
    if (!Changed())
        return false;
    MainTree()->CommitEdit();
    return ButtonsImage() != FAppliedImage;
}

// A buttons timer of the catalogue is offered only where the window has it: the detail grid's
// timer belongs to the master-detail window alone.
bool TKvButtonsConfig::WindowHasTimer(const QString& ANickName) const
{
    if (!ANickName.startsWith(QLatin1String("ButtonsTimer")) || !FKvComponent)
        return true;
    for (QObject* o = FKvComponent->parent(); o; o = o->parent())
        if (o->findChild<QObject*>(ANickName, Qt::FindDirectChildrenOnly))
            return true;
    return false;
}

void TKvButtonsConfig::PrepareEditComponentList()
{
    QMenu* sub = FComponentsItem ? FComponentsItem->menu() : nullptr;
    if (sub)
        sub->clear();
    delete FComponentsMenu;
    FComponentsMenu = new QMenu(this);
    FComponentsMenu->setObjectName(QStringLiteral("ComponentsMenu"));
    if (FComponents) {
        const QString cls = ComponentClass();
        for (int i = 0; i < FComponents->Count(); ++i) {
            const TKvButtonConfigItem* entry = FComponents->Item(i);
            if (!entry->AppliesTo(cls) || !WindowHasTimer(entry->NickName()))
                continue;
            const int tag = entry->Tag();
            for (QMenu* menu : {sub, FComponentsMenu}) {
                if (!menu)
                    continue;
                // The catalogue's caption as written: an "&" in it is no shortcut mark.
                QAction* a = menu->addAction(KvNoMnemonic(entry->Caption()));
                a->setToolTip(KvPlainToolTip(entry->Description()));
                a->setProperty(kTagProperty, tag);
                KvConnect(a, &QAction::triggered, this, [this, tag](bool) { OnEditComponentCall(tag); });
            }
        }
    }
    if (FComponentsToolButton)
        FComponentsToolButton->setMenu(FComponentsMenu);
}

void TKvButtonsConfig::SetNodePicture(QTreeWidgetItem* ANode, const QString& APictureName, const QIcon& AShown)
{
    const int index = BitmapsBin() && !APictureName.isEmpty() ? BitmapsBin()->IndexOf(APictureName) : -1;
    ANode->setData(0, kPictureRole, index);
    if (index >= 0) {
        ANode->setIcon(0, QIcon(BitmapsBin()->GetPixmap(index)));
        return;
    }
    const TKvButtonDescription* d = Description(ANode);
    ANode->setIcon(0, !AShown.isNull() ? AShown : d ? KvCommandPicture(d->RunProcedure) : QIcon());
}

// ---- Tree events ----------------------------------------------------------------------------

void TKvButtonsConfig::MainTreeNodeAdded(QTreeWidgetItem* ANode)
{
    SetMaxCode(MaxCode() + 1);
    FDescriptions[ANode] = std::make_unique<TKvButtonDescription>();
}

void TKvButtonsConfig::MainTreeDeletion(QTreeWidgetItem* ANode)
{
    FDescriptions.erase(ANode);
}

void TKvButtonsConfig::MainTreeDblClick()
{
    if (FActionRunFuncConfig && FActionRunFuncConfig->isEnabled())
        FActionRunFuncConfig->trigger();
}

void TKvButtonsConfig::MainDescriptionFieldDblClick()
{
    if (FActionEditDescription && FActionEditDescription->isEnabled())
        FActionEditDescription->trigger();
}

void TKvButtonsConfig::MainTreeDrawItem(QTreeWidgetItem* ANode, QStyleOptionViewItem& AOption)
{
    const TKvButtonDescription* d = Description(ANode);
    if (!d || d->Switch != QLatin1String("HIDE"))
        return;
    KvDrawEntryGreyed(AOption);
}

void TKvButtonsConfig::EnableForSelection(QTreeWidgetItem* ANode)
{
    const bool free = !Blocked();
    const bool delimiter = ANode && ANode->text(0) == QLatin1String("-");
    const bool button = ANode && !delimiter;
    FActionEditName->setEnabled(button && free);
    FActionEditDescription->setEnabled(button && free);
    FActionRunFuncConfig->setEnabled(button && free);
    if (button)
        FActionGrantWindowRoles->setEnabled(free);
    FActionGrantButtonRoles->setEnabled(ANode && free);
}

void TKvButtonsConfig::MainTreeOnChange(QTreeWidgetItem* ANode)
{
    if (!FOptionProcedure)
        return;
    ClearOptionsFields();
    EnableForSelection(ANode);
    TKvButtonDescription* d = ANode ? Description(ANode) : nullptr;
    if (!d || ANode->text(0) == QLatin1String("-")) {
        ChangeAccess(false);
        return;
    }
    ChangeAccess(true);
    FOptionShortCut->SetText(d->Shortcut);
    FOptionPicture->SetText(d->PictureName);
    FOptionPicture->setToolTip(KvPlainToolTip(kPictureHint + QLatin1Char('\r') + d->PictureName));
    MainDescriptionField()->setPlainText(d->Description);
    KvShowOptionEntry(FOptionSwitch, kSwitchHint, FSwitches, d->Switch, ComponentClass());
    KvShowOptionEntry(FOptionProcedure, kProcedureHint, FProcedures, d->RunProcedure, ComponentClass());
}

// ---- Commands -------------------------------------------------------------------------------

QTreeWidgetItem* TKvButtonsConfig::AddNodeAfterSelection(const QString& AText)
{
    QTreeWidgetItem* selected = SelectedNode();
    const int index = selected ? NodeIndex(selected) + 1 : -1;
    QTreeWidgetItem* node = InsertNode(nullptr, index, AText);
    Description(node)->Code = MaxCode();
    MainTree()->setCurrentItem(node);
    SetChanged(true);
    return node;
}

void TKvButtonsConfig::ExecuteAddButton()
{
    AddNodeAfterSelection(QStringLiteral("Новая кнопка"));
}

void TKvButtonsConfig::ExecuteAddDelimiter()
{
    AddNodeAfterSelection(QStringLiteral("-"));
}

void TKvButtonsConfig::ExecuteAddStandardButtons()
{
    TStandardButtonsConfigForm form(this);
    form.SetStandardList(FStandardButtons);
    form.SetKvButtonsConfigSwitchesList(FSwitches);
    form.SetKvButtonsConfigProceduresList(FProcedures);
    form.SetKvComponent(FKvComponent);
    form.SetBitmapsBin(BitmapsBin());
    bool listChanged = false;
    QStringList buttons;
    if (form.Run(FIniFilePath, FSectionName, listChanged, buttons)) {
        InsertButtons(buttons.join(QLatin1Char('\n')));
        SetChanged(true);
    }
    if (listChanged)
        form.GetStandardList(FStandardButtons);
}

bool TKvButtonsConfig::DeleteSelectedWithQuestion()
{
    QTreeWidgetItem* selected = SelectedNode();
    if (!selected)
        return false;
    if (!Request(QStringLiteral("Удалить кнопку '") + selected->text(0) + QStringLiteral("'?")))
        return false;
    DeleteNode(selected);
    return true;
}

void TKvButtonsConfig::ExecuteDeleteButton()
{
    if (!SelectedNode())
        return;
    DeleteSelectedWithQuestion();
    SetChanged(true);
}

void TKvButtonsConfig::ExecuteDeleteAllButtons()
{
    if (MainTree()->topLevelItemCount() > 0 && Request(QStringLiteral("Удалить все кнопки?"))) {
        ClearOptionsFields();
        ClearTree();
    }
    SetChanged(true);
}

QString TKvButtonsConfig::SelectedTransferString() const
{
    QTreeWidgetItem* selected = SelectedNode();
    if (!selected || !FOptionProcedure)
        return QString();
    const QString sep = QStringLiteral(" | ");
    return FOptionShortCut->Text() + sep + selected->text(0) + sep + FOptionPicture->Text() + sep +
           (FSwitches ? FSwitches->NickNameAt(KvOptionTag(FOptionSwitch)) : QString()) + sep +
           (FProcedures ? FProcedures->NickNameAt(KvOptionTag(FOptionProcedure)) : QString()) + sep;
}

void TKvButtonsConfig::ExecuteCopyToClipboard()
{
    if (SelectedNode())
        _set_buffer(SelectedTransferString());
}

void TKvButtonsConfig::ExecutePasteFromClipboard()
{
    QString text;
    if (!_get_buffer(text))
        return;
    InsertButtons(text);
    SetChanged(true);
}

void TKvButtonsConfig::ExecuteCutToClipboard()
{
    if (!SelectedNode())
        return;
    ExecuteCopyToClipboard();
    DeleteSelectedWithQuestion();
    SetChanged(true);
}

void TKvButtonsConfig::ExecuteEditButtonCaption()
{
    if (QTreeWidgetItem* selected = SelectedNode())
        MainTree()->editItem(selected, 0);
}

void TKvButtonsConfig::ExecuteEditButtonDescription()
{
    QTreeWidgetItem* selected = SelectedNode();
    TKvButtonDescription* d = Description(selected);
    if (!d)
        return;
    QString text = d->Description;
    if (!EditStrings(text))
        return;
    MainDescriptionField()->setPlainText(text);
    d->Description = text;
    SetChanged(true);
}

TKvButton TKvButtonsConfig::ExtractButton(const QString& AButtonString)
{
    return TKvButton::FromString(AButtonString);
}

void TKvButtonsConfig::InsertButtons(const QString& AButtonsStrings)
{
    QTreeWidgetItem* selected = SelectedNode();
    int index = selected ? NodeIndex(selected) + 1 : MainTree()->topLevelItemCount();
    for (const QString& line : SplitLines(AButtonsStrings)) {
        if (line.trimmed().isEmpty())
            continue;
        const TKvButton b = ExtractButton(line);
        QTreeWidgetItem* node = InsertNode(nullptr, index++, b.rCaption);
        TKvButtonDescription* d = Description(node);
        d->RunProcedure = b.rProcName;
        d->Switch = b.rType;
        d->PictureName = b.rPicName;
        d->Shortcut = b.rHotKey;
        d->Code = MaxCode();
        SetNodePicture(node, d->PictureName);
    }
}

void TKvButtonsConfig::ExecuteFunctionConfig()
{
    const TKvButtonDescription* d = Description(SelectedNode());
    if (!d)
        return;
    const int dot = d->RunProcedure.indexOf(QLatin1Char('.'));
    const QString module = dot < 0 ? QString() : d->RunProcedure.left(dot);
    QString method = d->RunProcedure;
    const int at = method.indexOf(module + QLatin1Char('.'));
    if (at >= 0)
        method.remove(at, module.size() + 1);
    if (module != QLatin1String("Inner") && module != QLatin1String("Component")) {
        RunConfig(d->RunProcedure, QStringLiteral("BUTTON_ID") + QString::number(d->Code));
        return;
    }
    if (!ParentRunMethod || !ParentRunMethod(FKvComponent, module, method, d->Code))
        throw EKvException(QStringLiteral("Конфигурирование не предусмотрено"));
}

void TKvButtonsConfig::RunConfig(const QString& AButtonProcedure, const QString& AButtonID)
{
    if (IniFile.isEmpty())
        throw EKvException(QStringLiteral("Не определен файл конфигурации"));
    const int dot = AButtonProcedure.indexOf(QLatin1Char('.'));
    const QString module = (dot < 0 ? QString() : AButtonProcedure.left(dot)) + QStringLiteral(".dll");
    const QString procedure = dot < 0 ? AButtonProcedure : AButtonProcedure.mid(dot + 1);
    TPluginConfigFunc config = nullptr;
    try {
        // Only the program's library folder: a name with a separator is refused there.
        const TLibrary library = TLibrary::Load(module);
        // A library built for another contract is not called.
        if (KvPluginLibraryFits(library.TryFunction(QStringLiteral("KvPluginInterface"))))
            config = reinterpret_cast<TPluginConfigFunc>(library.TryFunction(QStringLiteral("Config")));
    } catch (const std::exception&) {
        throw EKvException(QStringLiteral("dll не найдена: ") + module);
    }
    if (!config)
        throw EKvException(QStringLiteral("Функция '") + procedure + QStringLiteral("' не найдена") +
                           QLatin1Char('\r') + QStringLiteral("Модуль: ") + module);
    if (!config(IniFile, AButtonID, procedure, ParentForm))
        throw EKvException(QStringLiteral("Настройка не предусмотрена"));
}

void TKvButtonsConfig::ExecuteConfigComponent()
{
    if (FComponentsMenu && !FComponentsMenu->actions().isEmpty())
        FComponentsMenu->actions().first()->trigger();
}

void TKvButtonsConfig::OnEditComponentCall(int ATag)
{
    if (!ParentRunMethod)
        throw EKvException(ClassName() + QStringLiteral(": не задана процедура запуска настройки компонента"));
    const QString nick = FComponents ? FComponents->NickNameAt(ATag) : QString();
    if (!ParentRunMethod(FKvComponent, nick, QStringLiteral("EditComponent"), -1))
        throw EKvException(QStringLiteral("Конфигурирование не предусмотрено"));
}

void TKvButtonsConfig::ExecuteSetWindowRoles()
{
    if (OnGrantWindowRole)
        OnGrantWindowRole(FActionGrantWindowRoles, CodeWindow, WindowCaption);
}

void TKvButtonsConfig::ExecuteSetButtonRoles()
{
    QTreeWidgetItem* selected = SelectedNode();
    if (!selected)
        return;
    if (Changed()) {
        if (!YesNo(QStringLiteral("Необходимо сохранить кнопки. Продолжить?")))
            return;
        ApplyButtons();
    }
    const TKvButtonDescription* d = Description(selected);
    if (OnGrantButtonRole && d)
        OnGrantButtonRole(FActionGrantButtonRoles, CodeWindow, d->Code, selected->text(0));
}

// ---- Choosers -------------------------------------------------------------------------------

void TKvButtonsConfig::ChooseProcedure()
{
    TKvButtonDescription* d = Description(SelectedNode());
    if (!d)
        return;
    QString nick;
    if (KvChooseOptionEntry(FOptionProcedure, kProcedureHint, FProcedures, ComponentClass(), false,
                            [this](int& i, QStringList& l) { return ChooseString(i, l, QStringLiteral("Выбор процедуры")); },
                            nick)) {
        d->RunProcedure = nick;
        SetChanged(true);
    }
}

void TKvButtonsConfig::ChooseSwitch()
{
    TKvButtonDescription* d = Description(SelectedNode());
    if (!d)
        return;
    QString nick;
    if (KvChooseOptionEntry(FOptionSwitch, kSwitchHint, FSwitches, ComponentClass(), false,
                            [this](int& i, QStringList& l) {
                                return ChooseString(i, l, QStringLiteral("Выбор переключателей"));
                            },
                            nick)) {
        d->Switch = nick;
        MainTree()->viewport()->update();
        SetChanged(true);
    }
}

void TKvButtonsConfig::ChooseShortCut()
{
    TKvButtonDescription* d = Description(SelectedNode());
    if (!d)
        return;
    TShortCutDialogForm dialog(this);
    QString text = FOptionShortCut->Text();
    if (!dialog.Choose(text))
        return;
    FOptionShortCut->SetText(text);
    d->Shortcut = text;
    SetChanged(true);
}

void TKvButtonsConfig::ChoosePicture()
{
    QTreeWidgetItem* selected = SelectedNode();
    TKvButtonDescription* d = Description(selected);
    if (!d || !BitmapsBin())
        return;
    QString name = FOptionPicture->Text();
    if (!BitmapsBin()->ChoosePicture(name))
        return;
    FOptionPicture->SetText(name);
    FOptionPicture->setToolTip(KvPlainToolTip(kPictureHint + QLatin1Char('\r') + name));
    d->PictureName = name;
    SetNodePicture(selected, name);
    SetChanged(true);
}

// ---- Applying -------------------------------------------------------------------------------

void TKvButtonsConfig::ApplyButtons()
{
    MainTree()->CommitEdit();
    QList<QPair<QString, const TKvButtonDescription*>> list;
    for (int i = 0; i < MainTree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = MainTree()->topLevelItem(i);
        list.append({node->text(0), Description(node)});
    }
    BuildButtons(list);
    SetChanged(false);
    FAppliedImage = ButtonsImage();
}

void TKvButtonsConfig::BuildButtons(const QList<QPair<QString, const TKvButtonDescription*>>& AButtonsList)
{
    if (!FKvComponent)
        throw EKvException(ClassName() + QStringLiteral(": не задан компонент для редактирования"));
    FKvComponent->ClearButtons();
    QStringList errors;
    for (const auto& entry : AButtonsList) {
        const TKvButtonDescription* d = entry.second;
        if (!d)
            continue;
        const QString sep = QStringLiteral(" | ");
        const QString command = d->Shortcut + sep + entry.first + sep + d->PictureName + sep + d->Switch;
        try {
            QString items;
            TNotifyEvent procedure = ButtonProcedure;
            if (DropDownRow && DropDownRow(d->RunProcedure, items, procedure)) {
                FKvComponent->AddDropButton(command, items, procedure, DropDownChecked);
            } else if (d->RunProcedure == QLatin1String("Component.RunSort")) {
                auto* grid = qobject_cast<TKvDBGrid*>(FKvComponent);
                FKvComponent->AddDropButton(command,
                                            QStringLiteral("Без сортировки.;-;") +
                                                (grid ? grid->KnowIndexFieldCaptions() : QString()),
                                            ButtonProcedure, 0);
            } else if (d->RunProcedure == QLatin1String("Component.RunScale")) {
                FKvComponent->AddDropButton(command,
                                            QStringLiteral("200 %;150 %;100 %;75 %;50 %;25 %;10 %;-;Ширина страницы;"
                                                           "Страница целиком;Две страницы"),
                                            ButtonProcedure, 3);
            } else if (d->RunProcedure == QLatin1String("Component.RunGraphType")) {
                FKvComponent->AddDropButton(
                    command, QStringLiteral("Полоса;Область;Пирог;Блок;Горизонтальный блок;Точка;Линия"),
                    ButtonProcedure, 0);
            } else if (d->RunProcedure == QLatin1String("Component.RunMarkType")) {
                FKvComponent->AddDropButton(command, QStringLiteral("Без меток;-;Подпись;Значение;Процент;"),
                                            ButtonProcedure, 0);
            } else {
                FKvComponent->AddButton(command, ButtonProcedure);
            }
        } catch (const std::exception& e) {
            // A button whose string the container refuses (an empty caption, an unknown key) is
            // left out and reported after the others are built.
            errors << QString::fromUtf8(e.what());
            continue;
        }
        TKvBillItem* item = FKvComponent->Bill.Items(FKvComponent->Bill.Count() - 1);
        item->ButtonProcedureName = d->RunProcedure;
        item->CodeButton = d->Code;
        item->ButtonDescription = d->Description;
    }
    FKvComponent->Prepare();
    if (!errors.isEmpty())
        throw EKvException(QStringLiteral("Не все кнопки построены."), errors);
}

void TKvButtonsConfig::BuildStandardButtons()
{
    if (!FKvComponent)
        throw EKvException(ClassName() + QStringLiteral(": не задан компонент для редактирования"));
    if (FStandardButtons.isEmpty())
        throw EKvException(ClassName() + QStringLiteral(": не загружен стандартный набор кнопок"));
    const QString group = FStandardButtons.first().section(QLatin1Char('='), 0, 0);
    std::vector<std::unique_ptr<TKvButtonDescription>> owned;
    QList<QPair<QString, const TKvButtonDescription*>> list;
    for (int i = 0; i < FStandardButtons.size(); ++i) {
        QString line = FStandardButtons.at(i);
        if (line.section(QLatin1Char('='), 0, 0) != group)
            break;
        line.remove(line.indexOf(group + QLatin1Char('=')), group.size() + 1);
        const TKvButton b = ExtractButton(line);
        auto d = std::make_unique<TKvButtonDescription>();
        d->Code = i;
        d->RunProcedure = b.rProcName;
        d->Switch = b.rType;
        d->PictureName = b.rPicName;
        d->Shortcut = b.rHotKey;
        list.append({b.rCaption, d.get()});
        owned.push_back(std::move(d));
    }
    BuildButtons(list);
}
