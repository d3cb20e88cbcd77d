// The profile editor and the print dialog.
#include "zuzoridiziza/ProfileListEdit.h"

#include "foundation/KvIniFile.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvCp1251Field.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvControlTypes.h"
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/DialogService.h"
#include "reports/KvRTFExport.h"
#include "zuzoridiziza/MetaDataTree.h"

#include <QIcon>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {
constexpr int StateRole = Qt::UserRole + 2;

struct TSectionNode {
    const char* Text;
    QList<const char*> Items;
};

const QList<TSectionNode>& SystemSections()
{
    static const QList<TSectionNode> sections = {
        {"Титульный лист", {"Название системы", "Заставка", "Компания - разработчик", "Дата"}},
        {"Содержание", {}},
        {"Общие настройки",
         {"Основной файл помощи", "Каталог удаленного конфигурирования", "Алиасы", "Скрипты загрузки",
          "Скрипты выгрузки", "Переменные подстановок", "Переменные окружения"}},
        {"Меню",
         {"Разделы главного меню", "Подменю GridWindow", "Подменю CubeWindow", "Подменю ReportWindow",
          "Подменю MasterDetailWindow", "Подменю PlanWindow", "Подменю ChartWindow", "Полный список подменю"}},
        {"Настройки окон", {}},
        {"Функции (кнопки)", {"Общий перечень функций", "Функции по пунктам меню"}},
        {"Подключаемые модули", {}},
        {"Описание меню", {}},
        {"Описание кнопок", {}}};
    return sections;
}

const QList<TSectionNode>& RolesSections()
{
    static const QList<TSectionNode> sections = {
        {"Титульный лист", {"Название системы", "Заставка", "Компания разработчик", "Дата"}},
        {"Содержание", {}},
        {"Перечень ролей", {}},
        {"Описание ролей", {}},
        {"Перечень пользователей", {}},
        {"Роли пользователей", {}},
        {"Пункты меню и функции пользователей", {}}};
    return sections;
}

// A tree of the editor: a press of the right button keeps the selection, so the pop-up menu
// acts on every selected node (Shift and Ctrl extend it as usual; a plain press, on the state
// picture as on the text, selects one node and switches nothing). Space switches the selected
// nodes, as the double click does.
class TSelectionTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    std::function<void()> OnToggleCurrent; // the Space key

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& AIndex,
                                                         const QEvent* AEvent) const override
    {
        if (AEvent && (AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseButtonRelease) &&
            static_cast<const QMouseEvent*>(AEvent)->button() == Qt::RightButton)
            return QItemSelectionModel::NoUpdate;
        return QTreeWidget::selectionCommand(AIndex, AEvent);
    }

    // A right press opens the pop-up menu and leaves the selected node where it was: the menu's
    // "Включить/выключить" acts on that node, not on the node under the pointer.
    void mousePressEvent(QMouseEvent* AEvent) override
    {
        if (AEvent->button() != Qt::RightButton) {
            QTreeWidget::mousePressEvent(AEvent);
            return;
        }
        const QPersistentModelIndex selected = currentIndex();
        QTreeWidget::mousePressEvent(AEvent);
        if (selected.isValid() && currentIndex() != selected)
            selectionModel()->setCurrentIndex(selected, QItemSelectionModel::NoUpdate);
    }

    void keyPressEvent(QKeyEvent* AEvent) override
    {
        if (AEvent->key() == Qt::Key_Space && AEvent->modifiers() == Qt::NoModifier && OnToggleCurrent) {
            OnToggleCurrent();
            return;
        }
        QTreeWidget::keyPressEvent(AEvent);
    }
};

QTreeWidget* MakeTree(QWidget* AParent, const QString& AName)
{
    auto* tree = new TSelectionTree(AParent);
    tree->setObjectName(AName);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setRootIsDecorated(true);
    return tree;
}

void FillSectionTree(QTreeWidget* ATree, const QString& ARootText, const QList<TSectionNode>& ASections)
{
    ATree->clear();
    auto* root = new QTreeWidgetItem(ATree, {ARootText});
    root->setData(0, StateRole, -1);
    for (const TSectionNode& s : ASections) {
        auto* section = new QTreeWidgetItem(root, {QString::fromUtf8(s.Text)});
        section->setData(0, StateRole, 0);
        for (const char* item : s.Items)
            (new QTreeWidgetItem(section, {QString::fromUtf8(item)}))->setData(0, StateRole, 0);
    }
}

// A margin edit with its label above it, in the cell ARow, ACol of the group's two columns.
QLineEdit* MarginEdit(QWidget* AParent, QGridLayout* ALayout, int ARow, int ACol, const QString& ALabel,
                      const QString& AName)
{
    auto* edit = new QLineEdit(AParent);
    edit->setObjectName(AName);
    // Only the keys 0 to 9 (and backspace).
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    auto* label = new QLabel(ALabel, AParent);
    label->setBuddy(edit);
    ALayout->addWidget(label, ARow * 2, ACol);
    ALayout->addWidget(edit, ARow * 2 + 1, ACol);
    return edit;
}

// A file edit of the page "Общее": its label above it, its button choosing the document's file.
TKvComboEdit* FileEdit(QWidget* AParent, QVBoxLayout* ALayout, const QString& ALabel, const QString& AName)
{
    ALayout->addWidget(new QLabel(ALabel, AParent));
    auto* edit = new TKvComboEdit(AParent);
    edit->setObjectName(AName);
    edit->Edit()->setToolTip(QStringLiteral("В этот файл будет сохранен экспорт"));
    // The document is written to the file, which need not exist yet: the button asks through the
    // save dialog, starting in the folder of the file named in the edit.
    edit->Button()->setIcon(KvPicture(QStringLiteral("EDIT_OPEN")));
    edit->OnExecute = [edit](QObject*) {
        const QString current = edit->Text().trimmed();
        const QString name = Dialogs().SaveFileName(QStringLiteral("RTF (*.rtf)|*.rtf|Все файлы|*.*"),
                                                    current.isEmpty() ? QString() : QFileInfo(current).path(),
                                                    QStringLiteral("rtf"), QFileInfo(current).fileName());
        if (!name.isEmpty())
            edit->SetText(name);
    };
    ALayout->addWidget(edit);
    return edit;
}

// The place of AName in a chooser sorted by name without regard to case.
int SortedIndex(const QComboBox* ACombo, const QString& AName)
{
    int i = 0;
    while (i < ACombo->count() && ACombo->itemText(i).compare(AName, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

int MarginValue(const QLineEdit* AEdit, int ADefault)
{
    bool ok = false;
    const int value = AEdit->text().trimmed().toInt(&ok);
    return ok ? value : ADefault;
}
} // namespace

TfrmProfileListEdit::TfrmProfileListEdit(TfrmMetaDataTree* AOwner) : QDialog(AOwner), FMainForm(AOwner)
{
    setObjectName(QStringLiteral("frmProfileListEdit"));
    setWindowTitle(QStringLiteral("Security."));
    resize(489, 496);
    gProgressTotal = 0;
    gProgressDone = 0;
    for (int i = 0; i < 2; ++i) {
        FStateImages[i] = QImage(16, 16, QImage::Format_ARGB32);
        FStateImages[i].fill(Qt::transparent);
        QPainter p(&FStateImages[i]);
        p.setPen(Qt::black);
        p.drawRect(2, 2, 11, 11);
        if (i == 0) {
            p.drawLine(4, 8, 7, 11);
            p.drawLine(7, 11, 12, 4);
        }
    }
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Профиль"), this));
    FUi.cbxProfiles = new QComboBox(this);
    FUi.cbxProfiles->setObjectName(QStringLiteral("cbxProfiles"));
    FUi.cbxProfiles->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FUi.cbxProfiles->setMinimumContentsLength(16);
    top->addWidget(FUi.cbxProfiles, 1);
    FUi.tlbProfiles = new QToolBar(this);
    FUi.actAddProfile =
        FUi.tlbProfiles->addAction(QStringLiteral("Добавить профиль"), this, [this] { actAddProfileExecute(); });
    FUi.actEditProfile =
        FUi.tlbProfiles->addAction(QStringLiteral("Переименовать профиль"), this, [this] { actEditProfileExecute(); });
    FUi.actDelProfile =
        FUi.tlbProfiles->addAction(QStringLiteral("Удалить профиль"), this, [this] { actDelProfileExecute(); });
    FUi.actAddProfile->setObjectName(QStringLiteral("actAddProfile"));
    FUi.actEditProfile->setObjectName(QStringLiteral("actEditProfile"));
    FUi.actDelProfile->setObjectName(QStringLiteral("actDelProfile"));
    // The commands are pictures, their captions the hints.
    FUi.actAddProfile->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    FUi.actEditProfile->setIcon(QIcon::fromTheme(QStringLiteral("edit-rename")));
    FUi.actDelProfile->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
    top->addWidget(FUi.tlbProfiles);
    layout->addLayout(top);
    connect(FUi.cbxProfiles, qOverload<int>(&QComboBox::activated), this, [this](int) { cbxProfilesChange(); });

    FUi.pgcProfile = new QTabWidget(this);
    FUi.pgcProfile->setObjectName(QStringLiteral("pgcProfile"));
    FUi.tbsCommon = new QWidget(FUi.pgcProfile);
    {
        auto* l = new QVBoxLayout(FUi.tbsCommon);
        auto* files = new QGroupBox(QStringLiteral("  Файлы  "), FUi.tbsCommon);
        auto* fl = new QVBoxLayout(files);
        FUi.edtFileSystem = FileEdit(files, fl, QStringLiteral("Имя файла документации по системе"),
                                     QStringLiteral("edtFileSystem"));
        FUi.edtFileRoles = FileEdit(files, fl, QStringLiteral("Имя файла документации по ролям"),
                                    QStringLiteral("edtFileRoles"));
        l->addWidget(files);
        // The four margins in two columns, so that the page fits the form's height.
        auto* margins = new QGroupBox(QStringLiteral("  Отступы  "), FUi.tbsCommon);
        auto* ml = new QGridLayout(margins);
        FUi.edtMarginTop =
            MarginEdit(margins, ml, 0, 0, QStringLiteral("Отступ сверху"), QStringLiteral("edtMarginTop"));
        FUi.edtMarginLeft =
            MarginEdit(margins, ml, 0, 1, QStringLiteral("Отступ слева"), QStringLiteral("edtMarginLeft"));
        FUi.edtMarginRight =
            MarginEdit(margins, ml, 1, 0, QStringLiteral("Отступ справа"), QStringLiteral("edtMarginRight"));
        FUi.edtMarginBottom =
            MarginEdit(margins, ml, 1, 1, QStringLiteral("Отступ снизу"), QStringLiteral("edtMarginBottom"));
        l->addWidget(margins);
        FUi.chbPrintImages = new QCheckBox(QStringLiteral("Печатать картинки"), FUi.tbsCommon);
        l->addWidget(FUi.chbPrintImages);
        l->addStretch();
    }
    FUi.pgcProfile->addTab(FUi.tbsCommon, QStringLiteral("Общее"));

    auto treePage = [this](QTreeWidget*& ATree, const QString& AName, const QString& ATitle, const QString& ADocCaption,
                           int AKind) {
        auto* page = new QWidget(FUi.pgcProfile);
        auto* l = new QVBoxLayout(page);
        auto* bar = new QToolBar(page);
        ATree = MakeTree(page, AName);
        QTreeWidget* tree = ATree;
        if (auto* selection = dynamic_cast<TSelectionTree*>(tree)) {
            selection->OnToggleCurrent = [this, tree] { ToggleSelected(tree); };
        }
        QAction* toggle = bar->addAction(QStringLiteral("Включить/выключить"), this, [this, tree] { ToggleSelected(tree); });
        QAction* include =
            bar->addAction(QStringLiteral("Включить выделенные"), this, [this, tree] { SetSelectedState(tree, 0); });
        QAction* exclude =
            bar->addAction(QStringLiteral("Выключить выделенные"), this, [this, tree] { SetSelectedState(tree, 1); });
        FUi.TreeActions << toggle << include << exclude;
        toggle->setIcon(QIcon::fromTheme(QStringLiteral("checkbox")));
        include->setIcon(QIcon::fromTheme(QStringLiteral("edit-select-all")));
        exclude->setIcon(QIcon::fromTheme(QStringLiteral("edit-select-none")));
        auto* menu = new QMenu(tree);
        menu->setObjectName(AName + QStringLiteral("Menu"));
        if (AKind >= 0) {
            QAction* expand = bar->addAction(QStringLiteral("Распахнуть все"), tree, &QTreeWidget::expandAll);
            expand->setShortcut(Qt::Key_F7);
            QAction* collapse = bar->addAction(QStringLiteral("Свернуть все"), this, [tree] {
                tree->collapseAll();
                if (tree->topLevelItemCount())
                    tree->topLevelItem(0)->setExpanded(true);
            });
            collapse->setShortcut(Qt::Key_F8);
            expand->setIcon(QIcon::fromTheme(QStringLiteral("expand-all")));
            collapse->setIcon(QIcon::fromTheme(QStringLiteral("collapse-all")));
            bar->addSeparator();
            QAction* document = bar->addAction(ADocCaption, this, [this, AKind] { AskForDocument(AKind); });
            document->setObjectName(AName + QStringLiteral("Document"));
            document->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
            if (AKind == 0)
                document->setToolTip(QStringLiteral("Подготовить Документация по настройке системы"));
            // The document settings (F12) and the document itself (F5) have keys but no place on
            // screen: their commands stay visible to Qt (a hidden action takes no key) and are
            // reached only through their keys while the tree has the focus.
            auto keyCommand = [this, tree](const QString& ACaption, const QString& AObjectName, Qt::Key AKey,
                                           std::function<void()> ARun) {
                auto* a = new QAction(ACaption, tree);
                a->setObjectName(AObjectName);
                a->setShortcut(AKey);
                a->setShortcutContext(Qt::WidgetShortcut);
                KvConnect(a, &QAction::triggered, this, [ARun](bool) { ARun(); });
                tree->addAction(a);
                return a;
            };
            const QString section = AKind == 0 ? QStringLiteral("DOC__SYSTEM") : QStringLiteral("DOC__ROLES");
            QAction* settings = keyCommand(QStringLiteral("Настройка документации"), AName + QStringLiteral("DocTune"),
                                           Qt::Key_F12, [this, section] { EditDocumentSettings(section); });
            QAction* print = keyCommand(QStringLiteral("Печать"), AName + QStringLiteral("Print"), Qt::Key_F5,
                                        [this, AKind] { AskForDocument(AKind); });
            menu->addActions({toggle, include, exclude, expand, collapse});
            menu->addSeparator();
            // Their menu entries do not show.
            for (QAction* command : {settings, print}) {
                QAction* entry = menu->addAction(command->text());
                entry->setShortcut(command->shortcut());
                entry->setVisible(false);
                connect(entry, &QAction::triggered, command, &QAction::trigger);
                if (command == settings)
                    menu->addSeparator();
            }
        } else {
            menu->addAction(toggle);
            menu->addSeparator();
            menu->addActions({include, exclude});
        }
        tree->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tree, &QWidget::customContextMenuRequested, menu,
                [tree, menu](const QPoint& APos) { menu->popup(tree->viewport()->mapToGlobal(APos)); });
        connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree] { ToggleSelected(tree); });
        l->addWidget(bar);
        l->addWidget(tree);
        FUi.pgcProfile->addTab(page, ATitle);
    };
    treePage(FUi.trvSystem, QStringLiteral("trvSystem"), QStringLiteral("Документация по системе"),
             QStringLiteral("Подготовить документацию по настройке системы"), 0);
    treePage(FUi.trvRoles, QStringLiteral("trvRoles"), QStringLiteral("Документация по ролям"),
             QStringLiteral("Подготовить документацию по настройке ролей"), 1);
    treePage(FUi.trvButtons, QStringLiteral("trvButtons"), QStringLiteral("Фильтр"), QString(), -1);
    layout->addWidget(FUi.pgcProfile, 1);

    auto* bottom = new QHBoxLayout;
    FUi.btnSetDefaultTunes = new QPushButton(QStringLiteral("Установить по умолчанию"), this);
    FUi.btnSetDefaultTunes->setObjectName(QStringLiteral("btnSetDefaultTunes"));
    connect(FUi.btnSetDefaultTunes, &QPushButton::clicked, this, [this] { btnSetDefaultTunesClick(); });
    bottom->addWidget(FUi.btnSetDefaultTunes);
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->OnOkClick = [this](QObject*) {
        if (KvComPanel1OkClick())
            accept();
    };
    bottom->addWidget(FUi.KvComPanel1, 1);
    layout->addLayout(bottom);
    BuildTrees();
    // Wide enough for every page's tab, the profile's commands and the buttons below.
    resize(std::max({width(), layout->sizeHint().width(), FUi.pgcProfile->tabBar()->sizeHint().width() + 24}),
           height());
}

TfrmProfileListEdit::~TfrmProfileListEdit() = default;

void TfrmProfileListEdit::BuildTrees()
{
    FillSectionTree(FUi.trvSystem, QStringLiteral("Документация по системе"), SystemSections());
    FillSectionTree(FUi.trvRoles, QStringLiteral("Документация по ролям"), RolesSections());
    for (QTreeWidget* tree : {FUi.trvSystem, FUi.trvRoles})
        for (QTreeWidgetItem* node : TreeNodes(tree))
            SetNodeState(node, NodeState(node));
}

int TfrmProfileListEdit::SystemNodeCount() const
{
    return TreeNodes(FUi.trvSystem).size();
}

int TfrmProfileListEdit::RolesNodeCount() const
{
    return TreeNodes(FUi.trvRoles).size();
}

QList<QTreeWidgetItem*> TfrmProfileListEdit::TreeNodes(QTreeWidget* ATree)
{
    QList<QTreeWidgetItem*> result;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        result << node;
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    for (int i = 0; i < ATree->topLevelItemCount(); ++i)
        walk(ATree->topLevelItem(i));
    return result;
}

QTreeWidgetItem* TfrmProfileListEdit::NodeByNumber(QTreeWidget* ATree, int ANumber)
{
    const QList<QTreeWidgetItem*> nodes = TreeNodes(ATree);
    return ANumber >= 0 && ANumber < nodes.size() ? nodes[ANumber] : nullptr;
}

int TfrmProfileListEdit::NodeState(const QTreeWidgetItem* ANode)
{
    return ANode ? ANode->data(0, StateRole).toInt() : -1;
}

void TfrmProfileListEdit::SetNodeState(QTreeWidgetItem* ANode, int AState)
{
    if (!ANode || NodeState(ANode) < 0)
        return;
    ANode->setData(0, StateRole, AState);
    auto* form = ANode->treeWidget() ? qobject_cast<TfrmProfileListEdit*>(ANode->treeWidget()->window()) : nullptr;
    if (form)
        ANode->setIcon(0, QIcon(QPixmap::fromImage(form->FStateImages[AState ? 1 : 0])));
}

void TfrmProfileListEdit::BuildButtonFilter()
{
    FUi.trvButtons->clear();
    QMap<QString, QString> captions; // lower-cased, without duplicates, sorted
    for (QTreeWidgetItem* window : FMainForm->WindowNodes()) {
        for (bool detail : {false, true}) {
            QTreeWidgetItem* folder = TfrmMetaDataTree::FindChildByKind(window, nkButtons, detail);
            for (int i = 0; folder && i < folder->childCount(); ++i) {
                const QString caption = folder->child(i)->text(0);
                if (!captions.contains(caption.toLower()))
                    captions.insert(caption.toLower(), caption);
            }
        }
    }
    QStringList sorted = captions.values();
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (const QString& caption : sorted) {
        auto* node = new QTreeWidgetItem(FUi.trvButtons, {caption});
        node->setData(0, StateRole, 0);
        SetNodeState(node, 0);
    }
}

void TfrmProfileListEdit::PrepareForm()
{
    BuildButtonFilter();
    FUi.pgcProfile->setCurrentIndex(0);
    FUi.cbxProfiles->clear();
    if (FProfileList) {
        QList<QPair<QString, TProfile*>> entries;
        for (int i = 0; i < FProfileList->Count(); ++i)
            entries.append({FProfileList->Items(i)->Name, FProfileList->Items(i)});
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
        for (const auto& e : entries)
            FUi.cbxProfiles->addItem(e.first, QVariant::fromValue(reinterpret_cast<quintptr>(e.second)));
    }
    if (FUi.cbxProfiles->count() > 0)
        FUi.cbxProfiles->setCurrentIndex(0);
    cbxProfilesChange();
}

void TfrmProfileListEdit::cbxProfilesChange()
{
    if (FCurrentProfile)
        StoreProfile();
    const int index = FUi.cbxProfiles->currentIndex();
    FCurrentProfile =
        index >= 0 ? reinterpret_cast<TProfile*>(FUi.cbxProfiles->itemData(index).value<quintptr>()) : nullptr;
    ShowProfile();
}

void TfrmProfileListEdit::ShowTreeStates(QTreeWidget* ATree, const QStringList& AItems)
{
    const QList<QTreeWidgetItem*> nodes = TreeNodes(ATree);
    for (QTreeWidgetItem* node : nodes)
        SetNodeState(node, 1);
    for (const QString& line : AItems) {
        bool ok = false;
        const int n = line.trimmed().toInt(&ok);
        if (ok && n >= 0 && n < nodes.size())
            SetNodeState(nodes[n], 0);
    }
}

void TfrmProfileListEdit::ShowProfile()
{
    if (!FCurrentProfile) {
        FUi.pgcProfile->hide();
        ActionListUpdate();
        return;
    }
    FUi.pgcProfile->show();
    FUi.edtFileSystem->SetText(FCurrentProfile->FileSystem);
    FUi.edtFileRoles->SetText(FCurrentProfile->FileRoles);
    FUi.edtMarginLeft->setText(QString::number(FCurrentProfile->MarginLeft));
    FUi.edtMarginRight->setText(QString::number(FCurrentProfile->MarginRight));
    FUi.edtMarginTop->setText(QString::number(FCurrentProfile->MarginTop));
    FUi.edtMarginBottom->setText(QString::number(FCurrentProfile->MarginBottom));
    FUi.chbPrintImages->setChecked(FCurrentProfile->PrintImages);
    ShowTreeStates(FUi.trvSystem, FCurrentProfile->SysItems);
    ShowTreeStates(FUi.trvRoles, FCurrentProfile->RoleItems);
    for (QTreeWidgetItem* node : TreeNodes(FUi.trvButtons)) {
        bool excluded = false;
        for (const QString& caption : FCurrentProfile->ExcButtons)
            if (caption.compare(node->text(0), Qt::CaseInsensitive) == 0)
                excluded = true;
        SetNodeState(node, excluded ? 1 : 0);
    }
    ActionListUpdate();
}

QStringList TfrmProfileListEdit::IncludedNumbers(QTreeWidget* ATree) const
{
    QStringList result;
    const QList<QTreeWidgetItem*> nodes = TreeNodes(ATree);
    for (int i = 0; i < nodes.size(); ++i)
        if (NodeState(nodes[i]) == 0)
            result << QString::number(i);
    return result;
}

void TfrmProfileListEdit::StoreProfile()
{
    if (!FCurrentProfile)
        return;
    FCurrentProfile->FileSystem = FUi.edtFileSystem->Text();
    FCurrentProfile->FileRoles = FUi.edtFileRoles->Text();
    FCurrentProfile->MarginLeft = MarginValue(FUi.edtMarginLeft, 1300);
    FCurrentProfile->MarginRight = MarginValue(FUi.edtMarginRight, 500);
    FCurrentProfile->MarginTop = MarginValue(FUi.edtMarginTop, 500);
    FCurrentProfile->MarginBottom = MarginValue(FUi.edtMarginBottom, 500);
    FCurrentProfile->PrintImages = FUi.chbPrintImages->isChecked();
    FCurrentProfile->SysItems = IncludedNumbers(FUi.trvSystem);
    FCurrentProfile->RoleItems = IncludedNumbers(FUi.trvRoles);
    FCurrentProfile->ExcButtons.clear();
    for (QTreeWidgetItem* node : TreeNodes(FUi.trvButtons))
        if (NodeState(node) == 1)
            FCurrentProfile->ExcButtons << node->text(0);
}

bool TfrmProfileListEdit::Editable() const
{
    return FCurrentProfile && FCurrentProfile->Name != KvDefaultProfileName;
}

void TfrmProfileListEdit::ActionListUpdate()
{
    const bool editable = Editable();
    FUi.actEditProfile->setEnabled(editable);
    FUi.actDelProfile->setEnabled(editable);
    for (QAction* a : FUi.TreeActions)
        a->setEnabled(editable);
    FUi.chbPrintImages->setEnabled(editable);
    FUi.tbsCommon->setEnabled(editable);
    FUi.btnSetDefaultTunes->setEnabled(editable);
    FUi.actAddProfile->setEnabled(true);
    // The edit boxes of a read-only profile look like the button face, whatever the style.
    for (QLineEdit* edit : {FUi.edtFileSystem->Edit(), FUi.edtFileRoles->Edit(), FUi.edtMarginTop,
                            FUi.edtMarginLeft, FUi.edtMarginRight, FUi.edtMarginBottom}) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, editable ? this->palette().color(QPalette::Active, QPalette::Base)
                                                  : this->palette().color(QPalette::Active, QPalette::Button));
        edit->setPalette(palette);
    }
}

void TfrmProfileListEdit::actAddProfileExecute()
{
    QString name = FLastName;
    for (;;) {
        if (!Dialogs().InputQuery(QStringLiteral("Новый профиль"), QStringLiteral("Имя профиля"), name))
            return;
        FLastName = name;
        if (name.trimmed().isEmpty()) {
            Dialogs().ShowMessage(QStringLiteral("Имя не задано."));
            continue;
        }
        if (FProfileList->Exists(name)) {
            Dialogs().ShowMessage(QStringLiteral("Уже есть профиль с именем ") + name);
            continue;
        }
        if (!KvAcceptCp1251Field(QStringLiteral("Имя профиля"), name))
            continue;
        break;
    }
    TProfile* profile = FProfileList->AddProfile(name);
    // The chooser is sorted: the new name takes its place among the others.
    const int index = SortedIndex(FUi.cbxProfiles, name);
    FUi.cbxProfiles->insertItem(index, name, QVariant::fromValue(reinterpret_cast<quintptr>(profile)));
    FUi.cbxProfiles->setCurrentIndex(index);
    cbxProfilesChange();
    for (QTreeWidget* tree : {FUi.trvSystem, FUi.trvRoles})
        for (QTreeWidgetItem* node : TreeNodes(tree))
            SetNodeState(node, 0);
    FUi.edtFileSystem->SetText(TProfileList::OutputFolder() + QStringLiteral("Документация по системе"));
    FUi.edtFileRoles->SetText(TProfileList::OutputFolder() + QStringLiteral("Документация по ролям"));
    FUi.edtMarginTop->setText(QStringLiteral("500"));
    FUi.edtMarginBottom->setText(QStringLiteral("500"));
    FUi.edtMarginLeft->setText(QStringLiteral("1300"));
    FUi.edtMarginRight->setText(QStringLiteral("500"));
    ActionListUpdate();
}

void TfrmProfileListEdit::actEditProfileExecute()
{
    const int index = FUi.cbxProfiles->currentIndex();
    if (index < 0)
        return;
    auto* profile = reinterpret_cast<TProfile*>(FUi.cbxProfiles->itemData(index).value<quintptr>());
    QString name = profile->Name;
    for (;;) {
        if (!Dialogs().InputQuery(QStringLiteral("Изменить имя"), QStringLiteral("Имя профиля"), name))
            return;
        if (name.trimmed().isEmpty()) {
            Dialogs().ShowMessage(QStringLiteral("Имя не задано."));
            continue;
        }
        if (KvAcceptCp1251Field(QStringLiteral("Имя профиля"), name))
            break;
    }
    profile->Name = name;
    FUi.cbxProfiles->setItemText(index, name);
    ActionListUpdate();
}

void TfrmProfileListEdit::actDelProfileExecute()
{
    if (FUi.cbxProfiles->count() == 0)
        return;
    // A declined delete changes nothing: the profile stays chosen with what is typed on the form.
    if (!YesNo(QStringLiteral("Удалить профиль?")))
        return;
    const int index = FUi.cbxProfiles->currentIndex();
    auto* profile = reinterpret_cast<TProfile*>(FUi.cbxProfiles->itemData(index).value<quintptr>());
    if (profile == FCurrentProfile)
        FCurrentProfile = nullptr;
    FProfileList->DeleteProfile(profile);
    FUi.cbxProfiles->removeItem(index);
    if (FUi.cbxProfiles->count() > 0)
        FUi.cbxProfiles->setCurrentIndex(0);
    FCurrentProfile = nullptr;
    cbxProfilesChange();
}

void TfrmProfileListEdit::btnSetDefaultTunesClick()
{
    if (!Editable())
        return;
    if (!YesNo(QStringLiteral("Установить для текущего профиля настройки по умолчанию?")))
        return;
    FCurrentProfile->SetDefaults(SystemNodeCount(), RolesNodeCount());
    ShowProfile();
}

bool TfrmProfileListEdit::CheckProfileTexts()
{
    for (int i = 0; i < FUi.cbxProfiles->count(); ++i) {
        auto* profile = reinterpret_cast<TProfile*>(FUi.cbxProfiles->itemData(i).value<quintptr>());
        if (!profile)
            continue;
        const bool system = !KvCp1251FieldError(QString(), profile->FileSystem).isEmpty();
        const bool roles = !KvCp1251FieldError(QString(), profile->FileRoles).isEmpty();
        if (!system && !roles)
            continue;
        if (profile != FCurrentProfile) {
            FUi.cbxProfiles->setCurrentIndex(i);
            cbxProfilesChange();
        }
        FUi.pgcProfile->setCurrentWidget(FUi.tbsCommon);
        if (system)
            return KvAcceptCp1251Field(QStringLiteral("Имя файла документации по системе"), profile->FileSystem,
                                       FUi.edtFileSystem->Edit());
        return KvAcceptCp1251Field(QStringLiteral("Имя файла документации по ролям"), profile->FileRoles,
                                   FUi.edtFileRoles->Edit());
    }
    return true;
}

bool TfrmProfileListEdit::KvComPanel1OkClick()
{
    StoreProfile();
    if (!CheckProfileTexts())
        return false;
    const bool settings = !FDocSettingsSections.isEmpty();
    if (!SaveProfiles && !settings)
        return true;
    // One write of the profile file: a file that cannot be written (read-only, a full disk) leaves
    // it as it was and the editor open with every change, the document settings included.
    const QString file = FMainForm->ProfileFileName();
    try {
        TKvIniFile ini(file, true);
        for (const QString& section : FDocSettingsSections) {
            TKvRTFExport writer(this);
            writer.LoadFromIni(*FDocSettings, section);
            writer.SaveToIni(ini, section);
        }
        if (SaveProfiles)
            SaveProfiles(ini);
        if (settings && QFile::exists(file))
            QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::WriteOwner);
        ini.UpdateFile();
    } catch (const std::exception& e) {
        if (settings)
            Application()->HandleException(
                EKvException(QStringLiteral("Ошиибка при сохранении.\r") + QString::fromUtf8(e.what())), this);
        else
            Application()->HandleException(e, this);
        return false;
    }
    FDocSettingsSections.clear();
    FSaved = true;
    return true;
}

void TfrmProfileListEdit::AskForDocument(int AKind)
{
    const QString question = AKind == 0 ? QStringLiteral("Подготовить документацию по системе?")
                                        : QStringLiteral("Подготовить документацию по ролям?");
    if (!YesNo(question))
        return;
    if (!KvComPanel1OkClick())
        return;
    (AKind == 0 ? FPrintSystem : FPrintRoles) = true;
    accept();
}

void TfrmProfileListEdit::EditDocumentSettings(const QString& ASection)
{
    // The settings form edits a writer of its own: what it confirms waits for the editor's OK, and
    // the editor's Cancel leaves the profile file as it was.
    TKvRTFExport writer(this);
    if (FDocSettingsSections.contains(ASection))
        writer.LoadFromIni(*FDocSettings, ASection);
    else
        writer.LoadFromFile(FMainForm->ProfileFileName(), ASection);
    if (!writer.EditComponent())
        return;
    if (!FDocSettings)
        FDocSettings = std::make_unique<TKvIniFile>(QString());
    writer.SaveToIni(*FDocSettings, ASection);
    if (!FDocSettingsSections.contains(ASection))
        FDocSettingsSections << ASection;
}

void TfrmProfileListEdit::ToggleSelected(QTreeWidget* ATree)
{
    // The selected node, the one the keyboard stands on; the other nodes of a wider selection
    // are for "Включить выделенные" and "Выключить выделенные".
    ToggleNode(ATree->currentItem());
}

void TfrmProfileListEdit::ToggleNode(QTreeWidgetItem* ANode)
{
    if (!Editable() || !ANode)
        return;
    const int state = NodeState(ANode);
    if (state >= 0)
        SetNodeState(ANode, state == 0 ? 1 : 0);
}

void TfrmProfileListEdit::SetSelectedState(QTreeWidget* ATree, int AState)
{
    if (!Editable())
        return;
    for (QTreeWidgetItem* node : ATree->selectedItems())
        SetNodeState(node, AState);
}

int TfrmProfileListEdit::EditProfiles()
{
    PrepareForm();
    FUi.trvSystem->topLevelItem(0)->setExpanded(true);
    FUi.trvRoles->topLevelItem(0)->setExpanded(true);
    return Dialogs().ExecModal(this);
}

QString TfrmProfileListEdit::BuildExcludeFilter(const TProfile* AProfile)
{
    if (!AProfile)
        return QString();
    QString text;
    for (const QString& line : AProfile->ExcButtons)
        text += line + QStringLiteral("\r\n");
    // Trimmed of blanks and control characters at both ends.
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) <= QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) <= QLatin1Char(' '))
        --end;
    text = text.mid(begin, end - begin);
    if (text.isEmpty())
        return QString();
    return QStringLiteral("Caption<>'") + text.replace(QStringLiteral("\r\n"), QStringLiteral("' AND Caption<>'")) +
           QLatin1Char('\'');
}

void TfrmProfileListEdit::SelectProfileAndPrint(int AKind)
{
    setWindowTitle(QStringLiteral("Печать документации ") +
                   (AKind == 0 ? QStringLiteral("по системе") : QStringLiteral("по ролям")));
    FUi.btnSetDefaultTunes->hide();
    PrepareForm();
    FUi.pgcProfile->setVisible(false);
    FUi.tlbProfiles->hide();
    FUi.pgcProfile->setMaximumHeight(0);
    adjustSize();
    if (Dialogs().ExecModal(this) != QDialog::Accepted)
        return;
    if (AKind == 0)
        PrintSystemDoc();
    else if (AKind == 1)
        PrintRolesDoc();
}
