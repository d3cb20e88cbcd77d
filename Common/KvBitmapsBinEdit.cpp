#include "Common/KvBitmapsBinEdit.h"
#include "framework/ui/PlainText.h"

#include "Common/KvBitmapsBin.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kPictureFilter =
    QStringLiteral("Картинки (*.bmp;*.jpg;*.jpeg;*.ico)|*.bmp;*.jpg;*.jpeg;*.ico|Все файлы|*.*");
const QString kStoreFilter = QStringLiteral("Контейнер (*.bin)|*.bin|Все файлы|*.*");
const QString kBitmapFilter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
constexpr int kIndexRole = Qt::UserRole + 1;

// Shows the busy pointer while it lives.
class TBusyCursor {
public:
    TBusyCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
};

} // namespace

TBitmapsBinEdit::TBitmapsBinEdit(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BitmapsBinEdit"));
    setWindowTitle(QStringLiteral("Хранилище картинок"));
    resize(520, 420);
    auto* layout = new QVBoxLayout(this);
    FToolBar = new QToolBar(this);
    FToolBar->setObjectName(QStringLiteral("tbMain"));
    layout->addWidget(FToolBar);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("lvPictures"));
    FList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FList->setSortingEnabled(true);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The pop-up menu holds the list's commands (FList->actions(), in their order) with the chosen
    // view as its default item.
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("popMain"));
    connect(FList, &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& pos) {
        popup->clear();
        popup->addActions(FList->actions());
        for (QAction* a : FList->actions())
            if (a->isCheckable() && a->isChecked())
                popup->setDefaultAction(a);
        popup->popup(FList->viewport()->mapToGlobal(pos));
    });
    // The table view heads its one column; the header stands right over the list.
    auto* headerModel = new QStandardItemModel(0, 1, this);
    headerModel->setHorizontalHeaderLabels({QStringLiteral("Название")});
    auto* header = new QHeaderView(Qt::Horizontal, this);
    header->setObjectName(QStringLiteral("hdrTable"));
    header->setModel(headerModel);
    header->setStretchLastSection(true);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(header->fontMetrics().height()
                           + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4);
    auto* listBox = new QVBoxLayout;
    listBox->setSpacing(0);
    listBox->addWidget(header);
    listBox->addWidget(FList, 1);
    layout->addLayout(listBox, 1);

    auto* add = AddCommand("actAdd", "Добавить картинку", "Ctrl+Ins", &TBitmapsBinEdit::AddPicture);
    auto* change = AddCommand("actChange", "Изменить картинку", "Ctrl+F2", &TBitmapsBinEdit::ChangePicture);
    auto* rename = AddCommand("actRename", "Изменить название", "F2", &TBitmapsBinEdit::RenamePicture);
    auto* del = AddCommand("actDelete", "Удалить", "Ctrl+Del", &TBitmapsBinEdit::DeletePictures);
    FSave = AddCommand("actSave", "Сохранить", "Ctrl+S", &TBitmapsBinEdit::Save);
    FSave->setEnabled(false);
    auto* load = AddCommand("actLoad", "Загрузить", "Ctrl+O", &TBitmapsBinEdit::Load);
    auto* exportOne = AddCommand("actExport", "Экспорт картинки", QString(), &TBitmapsBinEdit::ExportPicture);
    FToolBar->addSeparator();
    auto* views = new QActionGroup(this);
    for (const auto& [name, caption, mode] :
         {std::tuple<const char*, const char*, QListView::ViewMode>{"actViewIcons", "Значки", QListView::IconMode},
          {"actViewList", "Список", QListView::ListMode},
          {"actViewTable", "Таблица", QListView::ListMode}}) {
        auto* view = new QAction(QString::fromUtf8(caption), views);
        view->setObjectName(QLatin1String(name));
        view->setCheckable(true);
        const QListView::ViewMode m = mode;
        const bool wrap = QLatin1String(name) == QLatin1String("actViewList");
        const bool table = QLatin1String(name) == QLatin1String("actViewTable");
        connect(view, &QAction::triggered, this, [this, m, wrap, header, table] {
            FList->setViewMode(m);
            FList->setWrapping(wrap || m == QListView::IconMode);
            header->setVisible(table);
        });
        FToolBar->addAction(view);
        if (QLatin1String(name) == QLatin1String("actViewTable"))
            view->setChecked(true);
    }
    FToolBar->addSeparator();
    auto* exportAll = AddCommand("actExportAll", "Выгрузить все картинки", QString(), &TBitmapsBinEdit::ExportAll);
    auto* saveAs = new QAction(QStringLiteral("Сохранить как..."), this);
    saveAs->setObjectName(QStringLiteral("actSaveAs"));
    saveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    connect(saveAs, &QAction::triggered, this, [this] { KvGuard([this] { SaveAs(); }, this); });
    addAction(saveAs);
    // The list's pop-up menu: the editing commands, the store's files and exports, the views.
    for (QAction* a : FList->actions())
        FList->removeAction(a);
    auto separator = [this] {
        auto* a = new QAction(FList);
        a->setSeparator(true);
        return a;
    };
    FList->addActions({add, change, rename, del, separator(), FSave, load, saveAs, exportOne, exportAll, separator()});
    FList->addActions(views->actions());
    FEditActions = {add, change, rename, del, FSave, saveAs, load};
    // The commands' pictures, from the icon theme; the tool bar shows only them, with the captions
    // as hints.
    const QList<std::pair<QAction*, const char*>> pictures{
        {add, "list-add"},         {change, "insert-image"},   {rename, "edit-rename"},
        {del, "edit-delete"},      {FSave, "document-save"},   {load, "document-open"},
        {exportOne, "document-export"}, {exportAll, "document-save-all"}};
    for (const auto& [action, name] : pictures)
        action->setIcon(QIcon::fromTheme(QString::fromLatin1(name)));
    for (QAction* view : views->actions()) {
        view->setToolTip(KvPlainToolTip(view->text()));
        const QString name = view->objectName();
        view->setIcon(QIcon::fromTheme(name == QLatin1String("actViewIcons")  ? QStringLiteral("view-list-icons")
                                       : name == QLatin1String("actViewList") ? QStringLiteral("view-list-text")
                                                                              : QStringLiteral("view-list-details")));
    }
    FToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (FFilling || !FBitmapsBin)
            return;
        KvGuard([this, item] {
            FBitmapsBin->SetName(item->data(kIndexRole).toInt(), item->text());
            SetChanged();
        }, this);
    });
    connect(FList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (!FList->selectedItems().isEmpty())
            accept();
    });

    auto* bottom = new QHBoxLayout;
    FCountLabel = new QLabel(this);
    FCountLabel->setObjectName(QStringLiteral("lblCount"));
    bottom->addWidget(FCountLabel, 1);
    // The count beside the buttons leaves them their room (the panel has no width of its own).
    auto* buttons = new TKvComPanel(this);
    buttons->setMinimumWidth(buttons->ButtonsWidth());
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
}

TBitmapsBinEdit::~TBitmapsBinEdit() = default;

QAction* TBitmapsBinEdit::AddCommand(const QString& objectName, const QString& caption, const QString& shortcut,
                                     void (TBitmapsBinEdit::*slot)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(objectName);
    action->setToolTip(KvPlainToolTip(caption));
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence(shortcut));
    connect(action, &QAction::triggered, this, [this, slot] { KvGuard([this, slot] { (this->*slot)(); }, this); });
    FToolBar->addAction(action);
    FList->addAction(action);
    return action;
}

void TBitmapsBinEdit::Init(TBitmapsBinCallMode ACallMode)
{
    FCallMode = ACallMode;
    const bool edit = ACallMode == cmEdit;
    for (QAction* a : FEditActions) {
        a->setVisible(edit);
        a->setEnabled(edit && a != FSave);
    }
    FillList();
}

void TBitmapsBinEdit::FillList()
{
    FFilling = true;
    FList->clear();
    if (FBitmapsBin)
        for (int i = 0; i < FBitmapsBin->Count(); ++i) {
            auto* item = new QListWidgetItem(QIcon(FBitmapsBin->GetPixmap(i)), FBitmapsBin->GetName(i));
            item->setData(kIndexRole, i);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            FList->addItem(item);
        }
    FList->setStyleSheet(FList->count() > 0 ? QStringLiteral("QListWidget { background: #d3d3d3; }") : QString());
    FFilling = false;
    UpdateCount();
}

void TBitmapsBinEdit::UpdateCount()
{
    const int n = FBitmapsBin ? FBitmapsBin->Count() : 0;
    FCountLabel->setText(QStringLiteral(" Всего картинок: %1 [16 x 16]").arg(n));
}

void TBitmapsBinEdit::SetChanged()
{
    if (FCallMode == cmEdit && FBitmapsBin && !FBitmapsBin->FileName().isEmpty())
        FSave->setEnabled(true);
}

bool TBitmapsBinEdit::Modified() const
{
    return FSave->isEnabled();
}

QString TBitmapsBinEdit::SelectedName() const
{
    const QList<QListWidgetItem*> items = FList->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

bool TBitmapsBinEdit::NeedSelection()
{
    if (!FList->selectedItems().isEmpty())
        return true;
    Dialogs().MessageBox(Application()->Title(), QStringLiteral("Сначала необходимо выбрать картинку"), mbOK,
                         mtInformation);
    return false;
}

QImage TBitmapsBinEdit::LoadPictureFile(const QString& fileName, QString& name)
{
    const QFileInfo info(fileName);
    const QString ext = info.suffix().toLower();
    try {
        QByteArray format;
        if (ext == QLatin1String("jpeg") || ext == QLatin1String("jpg"))
            format = "JPEG";
        else if (ext == QLatin1String("bmp"))
            format = "BMP";
        else if (ext == QLatin1String("ico"))
            format = "ICO";
        else if (ext == QLatin1String("emf") || ext == QLatin1String("wmf"))
            throw EKvException(QStringLiteral("Метафайлы не поддерживаются"));
        else
            throw EKvException(QStringLiteral("Неизвестный формат файла"));
        QImageReader reader(fileName, format);
        const QSize size = reader.size();
        if (size.isValid() && (size.width() > TKvBitmapsBin::MaxPictureSide || size.height() > TKvBitmapsBin::MaxPictureSide))
            throw EKvException(QStringLiteral("Картинка слишком велика"));
        const QImage image = reader.read();
        if (image.isNull())
            throw EKvException(reader.errorString());
        name = info.fileName().toLower();
        name.chop(ext.size() + (ext.isEmpty() ? 0 : 1));
        return image;
    } catch (const Exception& e) {
        throw EKvException(QStringLiteral("Загружаемый файл не яляется файлом формата '%1'\rили не поддерживается\r\r%2")
                               .arg(ext, e.Message()));
    }
}

void TBitmapsBinEdit::AddPicture()
{
    const QString file = Dialogs().OpenFileName(kPictureFilter, QString(), QString());
    if (file.isEmpty() || !FBitmapsBin)
        return;
    QString name;
    const QImage image = LoadPictureFile(file, name);
    TBusyCursor busy;
    const int index = FBitmapsBin->AddPicture(name, image);
    if (index < 0)
        return;
    FFilling = true;
    auto* item = new QListWidgetItem(QIcon(FBitmapsBin->GetPixmap(index)), name);
    item->setData(kIndexRole, index);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    FList->addItem(item);
    FFilling = false;
    UpdateCount();
    SetChanged();
}

void TBitmapsBinEdit::ChangePicture()
{
    if (!NeedSelection())
        return;
    QListWidgetItem* item = FList->selectedItems().first();
    const QString file = Dialogs().OpenFileName(kPictureFilter, QString(), QString());
    if (file.isEmpty())
        return;
    QString name;
    const QImage image = LoadPictureFile(file, name);
    const int index = item->data(kIndexRole).toInt();
    const QImage before = FBitmapsBin->GetBitmap(index);
    FBitmapsBin->SetPicture(index, image);
    if (FBitmapsBin->GetBitmap(index) == before)
        return;
    item->setIcon(QIcon(FBitmapsBin->GetPixmap(index)));
    SetChanged();
}

void TBitmapsBinEdit::RenamePicture()
{
    if (!NeedSelection())
        return;
    FList->editItem(FList->selectedItems().first());
}

void TBitmapsBinEdit::DeletePictures()
{
    if (!NeedSelection())
        return;
    const QList<QListWidgetItem*> items = FList->selectedItems();
    const QString question = items.size() == 1
                                 ? QStringLiteral("Удалить '%1' из списка?").arg(items.first()->text())
                                 : QStringLiteral("Удалить выделенные картинки из списка?");
    if (Dialogs().MessageBox(Application()->Title(), question, mbYes | mbNo, mtConfirmation) != mrYes)
        return;
    // From the highest index down, so that every index still names its picture.
    QList<QListWidgetItem*> sorted = items;
    std::sort(sorted.begin(), sorted.end(), [](QListWidgetItem* a, QListWidgetItem* b) {
        return a->data(kIndexRole).toInt() > b->data(kIndexRole).toInt();
    });
    FFilling = true;
    for (QListWidgetItem* item : sorted) {
        const int index = item->data(kIndexRole).toInt();
        FBitmapsBin->RemovePicture(index);
        delete item;
        for (int i = 0; i < FList->count(); ++i) {
            QListWidgetItem* other = FList->item(i);
            const int k = other->data(kIndexRole).toInt();
            if (k > index)
                other->setData(kIndexRole, k - 1);
        }
    }
    FFilling = false;
    UpdateCount();
    SetChanged();
}

void TBitmapsBinEdit::Save()
{
    if (!FBitmapsBin || FBitmapsBin->FileName().isEmpty())
        return;
    FBitmapsBin->SaveToFile(FBitmapsBin->FileName());
    FSave->setEnabled(false);
}

void TBitmapsBinEdit::SaveAs()
{
    const QString file = Dialogs().SaveFileName(kStoreFilter, QString(), QStringLiteral("bin"));
    if (file.isEmpty() || !FBitmapsBin)
        return;
    FBitmapsBin->SaveToFile(file);
}

void TBitmapsBinEdit::Load()
{
    const QString file = Dialogs().OpenFileName(kStoreFilter, QString(), QStringLiteral("bin"));
    if (file.isEmpty() || !FBitmapsBin)
        return;
    FList->setUpdatesEnabled(false);
    try {
        FBitmapsBin->LoadFromFile(file);
    } catch (const Exception& e) {
        FList->setUpdatesEnabled(true);
        throw EKvException(QStringLiteral("Загружаемый файл не является хранилищем картинок.\r\r") + e.Message());
    }
    FillList();
    FList->setUpdatesEnabled(true);
    SetChanged();
}

void TBitmapsBinEdit::ExportPicture()
{
    if (!NeedSelection())
        return;
    QListWidgetItem* item = FList->selectedItems().first();
    QString file = Dialogs().SaveFileName(kBitmapFilter, QString(), QStringLiteral("bmp"), item->text());
    if (file.isEmpty())
        return;
    if (!file.contains(QLatin1String(".bmp")))
        file += QStringLiteral(".bmp");
    KvSaveImageFile(file, FBitmapsBin->GetBitmap(item->data(kIndexRole).toInt()), "BMP");
}

void TBitmapsBinEdit::ExportAll()
{
    if (!FBitmapsBin || FBitmapsBin->Count() == 0) {
        Dialogs().MessageBox(Application()->Title(), QStringLiteral("Сначала необходимо загрузить картинки"), mbOK,
                             mtInformation);
        return;
    }
    const QString folder = Dialogs().SelectFolder(QStringLiteral("Выбор каталога"), QString());
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (int i = 0; i < FBitmapsBin->Count(); ++i) {
        // One safe name component per picture, inside the chosen folder.
        const QString file = dir.filePath(KvSafeFileName(FBitmapsBin->GetName(i).toLower() + QStringLiteral(".jpg")));
        if (!KvPathIsInside(file, dir.path()))
            throw EKvException(QStringLiteral("Недопустимое имя файла '%1'").arg(file));
        KvSaveImageFile(file, FBitmapsBin->GetBitmap(i), "JPEG", 90);
    }
    Dialogs().ShowMessage(QStringLiteral("Выгрузка завершена."));
}

void TBitmapsBinEdit::done(int result)
{
    if (FCallMode == cmEdit && Modified()) {
        const TModalResult answer = Dialogs().YesNoCancel(QStringLiteral("Сохранить изменения?"));
        if (answer == mrCancel)
            return;
        if (answer == mrYes && !KvGuard([this] { Save(); }, this))
            return;
    }
    QDialog::done(result);
}

// ---- the store's entry ----

bool TKvBitmapsBin::ChoosePicture(QString& pictureName)
{
    TBitmapsBinEdit form;
    {
        TBusyCursor busy;
        form.setWindowTitle(QStringLiteral("Выбор картинки"));
        form.SetBitmapsBin(this);
        form.InitialPictureName = pictureName;
        form.Init(cmChoose);
    }
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    const QString chosen = form.SelectedName();
    if (chosen.isEmpty())
        return false;
    pictureName = chosen;
    return true;
}
