#include "framework/ui/QtDialogService.h"
#include "framework/ui/PlainText.h"

#include "framework/platform/SystemInfo.h"
#include "framework/ui/StandardColors.h"

#include "framework/core/Application.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/MarkedText.h"
#include "framework/platform/PrivateFolder.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QHeaderView>
#include <QTreeView>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct TButtonInfo {
    TMsgDlgBtn Button;
    TModalResult Result;
    const QString* Text;
    QMessageBox::ButtonRole Role;
};

const TButtonInfo kButtons[] = {
    {mbYes, mrYes, &msg::ButtonYes, QMessageBox::YesRole},
    {mbNo, mrNo, &msg::ButtonNo, QMessageBox::NoRole},
    {mbOK, mrOk, &msg::ButtonOk, QMessageBox::AcceptRole},
    {mbCancel, mrCancel, &msg::ButtonCancel, QMessageBox::RejectRole},
    {mbAbort, mrAbort, &msg::ButtonAbort, QMessageBox::RejectRole},
    {mbRetry, mrRetry, &msg::ButtonRetry, QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, &msg::ButtonIgnore, QMessageBox::AcceptRole},
    {mbAll, mrAll, &msg::ButtonAll, QMessageBox::AcceptRole},
    {mbNoToAll, mrNoToAll, &msg::ButtonNoToAll, QMessageBox::NoRole},
    {mbYesToAll, mrYesToAll, &msg::ButtonYesToAll, QMessageBox::YesRole},
    {mbClose, mrClose, &msg::ButtonClose, QMessageBox::RejectRole},
};

QWidget* ActiveParent() { return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow(); }

// One of Qt's dialogs shown as a part of another window (the font lists of the font dialog). The
// keys that end a dialog end the window the user sees: Escape and Enter that the part's own
// controls leave go to the outer window (its Cancel, its default button) and never to the inner
// dialog, which would hide itself and leave the window without it. Whatever else ends the inner
// dialog ends the outer one with the same answer.
class TEmbeddedDialog : public QObject {
public:
    TEmbeddedDialog(QDialog* AInner, QDialog* AOuter) : QObject(AInner), FOuter(AOuter)
    {
        AInner->setWindowFlags(Qt::Widget);
        AInner->installEventFilter(this);
        QObject::connect(AInner, &QDialog::finished, AOuter, [AOuter](int AResult) {
            AOuter->done(AResult == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
        });
    }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() != QEvent::KeyPress)
            return QObject::eventFilter(AWatched, AEvent);
        auto* key = static_cast<QKeyEvent*>(AEvent);
        const bool plain = key->modifiers() == Qt::NoModifier ||
                           (key->modifiers() == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
        if (!plain || (key->key() != Qt::Key_Escape && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return QObject::eventFilter(AWatched, AEvent);
        QCoreApplication::sendEvent(FOuter, AEvent);
        return true;
    }

private:
    QDialog* FOuter;
};

} // namespace

TModalResult TQtDialogService::DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                          TMsgDlgType type)
{
    return DoMessageBoxWithDefault(caption, text, buttons, type, TMsgDlgBtn(0));
}

TModalResult TQtDialogService::DoMessageBoxWithDefault(const QString& caption, const QString& text,
                                                       TMsgDlgButtons buttons, TMsgDlgType type,
                                                       TMsgDlgBtn defaultButton)
{
    QMessageBox box(ActiveParent());
    box.setWindowTitle(caption.isEmpty() ? Application()->Title() : caption);
    // The text is a message, often with a value of the data in it: shown as it stands.
    box.setTextFormat(Qt::PlainText);
    box.setText(KvShownLines(text));
    switch (type) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
    }
    if (buttons == TMsgDlgButtons())
        buttons = mbOK;
    QHash<QAbstractButton*, TModalResult> results;
    TModalResult escape = mrCancel;
    for (const TButtonInfo& b : kButtons)
        if (buttons.testFlag(b.Button)) {
            QPushButton* button = box.addButton(*b.Text, b.Role);
            results.insert(button, b.Result);
            if (b.Result == mrCancel || (b.Result == mrNo && !buttons.testFlag(mbCancel)))
                box.setEscapeButton(button);
            if (b.Result == mrOk && !buttons.testFlag(mbCancel))
                escape = mrOk;
            if (b.Button == defaultButton)
                box.setDefaultButton(button);
        }
    box.exec();
    return results.value(box.clickedButton(), escape);
}

void TQtDialogService::ShowError(const QString& caption, const QString& message, const QStringList& context)
{
    QMessageBox box(ActiveParent());
    box.setWindowTitle(caption.isEmpty() ? Application()->Title() : caption);
    box.setIcon(QMessageBox::Critical);
    box.setTextFormat(Qt::PlainText);
    box.setText(msg::ApplicationError);
    // The reason as plain words, as in a message box: the "~" marking it are for the error window.
    box.setInformativeText(KvShownLines(KvShownMessageText(message)));
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    if (!context.isEmpty())
        box.setDetailedText(KvShownMessageText(context.join(QLatin1Char('\n'))));
    box.addButton(msg::ButtonOk, QMessageBox::AcceptRole);
    box.exec();
}

bool TQtDialogService::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(ActiveParent());
    dialog.setWindowTitle(caption);
    dialog.setTextValue(value);
    dialog.setOkButtonText(msg::ButtonOk);
    dialog.setCancelButtonText(msg::ButtonCancel);
    // The prompt is shown as it stands: its label is the edit's buddy, where an "&" would be a
    // shortcut.
    dialog.setLabelText(prompt);
    if (auto* label = dialog.findChild<QLabel*>())
        KvSetPlainText(label, prompt);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

// The folder a file or folder dialog starts in: the one asked for, or its nearest existing
// parent; a dialog asked for no folder starts in the user's documents (never in the folder the
// program happened to be started from), and so does a relative one (the folder of a bare file
// name, ".") count from the documents.
static QString FromDocuments(const QString& APath)
{
    QString documents = SpecialFolder(sfDocuments);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return APath.isEmpty() ? documents : QDir(documents).filePath(APath);
}

static QString StartFolder(const QString& AFolder)
{
    const QString start = FromDocuments(AFolder);
    QDir dir(QDir::cleanPath(QFileInfo(start).absoluteFilePath()));
    while (!dir.exists() && !dir.isRoot())
        dir.setPath(QFileInfo(dir.absolutePath()).absolutePath());
    return dir.absolutePath();
}

namespace {

// "байт" after a number, in its Russian form: 1 байт, 2 байта, 5 байт.
QString BytesText(qint64 ABytes)
{
    const qint64 last = ABytes % 10, lastTwo = ABytes % 100;
    const bool few = last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14);
    return QLocale().toString(ABytes) + (few ? QStringLiteral(" байта") : QStringLiteral(" байт"));
}

// The sizes and dates of the file dialog's detail view in the program's Russian format, whatever
// the desktop's locale (Qt's file model writes them in the desktop's): "561 байт", "3,0 кБ",
// "17.12.2026 20:51". Sorting stays the file model's own, by the real sizes and times.
class TRussianFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& AIndex, int ARole) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (ARole == Qt::DisplayRole && files && (AIndex.column() == 1 || AIndex.column() == 3)) {
            const QModelIndex source = mapToSource(AIndex);
            if (AIndex.column() == 3)
                return QLocale().toString(files->lastModified(source), QStringLiteral("dd.MM.yyyy hh:mm"));
            if (files->isDir(source))
                return QString();
            const qint64 size = files->size(source);
            return size < 1024 ? BytesText(size) : QLocale().formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat);
        }
        return QIdentityProxyModel::data(AIndex, ARole);
    }
};

// The columns of the dialog's detail view read whole: the size, type and date columns are as wide
// as their longest text (a type "Документ Microsoft Word", a whole date), whatever width the
// dialog's saved state gives them, and the name column takes the rest of the view, so that the
// date never lies beyond the dialog's edge, maximised or not. The dialog opens wide enough for a
// name column of Qt's own opening width beside the others (within the screen), and widens so when
// a folder's entries, read in the background, need more, until the user sizes it himself.
class TWholeColumns : public QObject {
public:
    TWholeColumns(QFileDialog* ADialog, QTreeView* AView) : QObject(ADialog), FDialog(ADialog), FView(AView)
    {
        QHeaderView* header = AView->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column : {1, 2, 3})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        ADialog->installEventFilter(this);
        if (auto* files = ADialog->findChild<QFileSystemModel*>())
            connect(files, &QFileSystemModel::directoryLoaded, this, [this] { FitLater(); });
    }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched == FDialog && AEvent->type() == QEvent::Show)
            FitLater();
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    void FitLater()
    {
        QTimer::singleShot(0, this, [this] { Fit(); });
    }

    // The width the view needs to show every column whole with a name column of Qt's own opening
    // width.
    int NeededWidth() const
    {
        int need = QFontMetrics(FView->font()).horizontalAdvance(QString(26, QLatin1Char('w')));
        for (int column : {1, 2, 3})
            need += qMax(FView->header()->sectionSizeHint(column), static_cast<const QAbstractItemView*>(FView)->sizeHintForColumn(column));
        return need;
    }

    void Fit()
    {
        if (!FDialog->isVisible() || !FView->isVisible() || (FDialog->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        // A dialog the user has sized stays as he left it.
        if (FFitWidth >= 0 && FDialog->width() != FFitWidth)
            return;
        const int more = NeededWidth() - FView->viewport()->width();
        FFitWidth = FDialog->width();
        if (more <= 0)
            return;
        QScreen* screen = FDialog->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        const int frame = FDialog->frameGeometry().width() - FDialog->width();
        int width = FDialog->width() + more;
        if (room.isValid())
            width = qMin(width, room.width() - frame);
        if (width <= FDialog->width())
            return;
        FDialog->resize(width, FDialog->height());
        FFitWidth = FDialog->width();
        // Still whole on the screen: moved left as far as its new width asks.
        if (room.isValid() && FDialog->frameGeometry().right() > room.right())
            FDialog->move(qMax(room.left(), FDialog->x() - (FDialog->frameGeometry().right() - room.right())), FDialog->y());
    }

    QFileDialog* FDialog;
    QTreeView* FView;
    int FFitWidth = -1;
};

} // namespace

// The file and folder dialogs' detail view: sizes and dates in Russian, every column whole.
static void ShowTypesWhole(QFileDialog& ADialog)
{
    ADialog.setProxyModel(new TRussianFileColumns(&ADialog));
    if (auto* view = ADialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        new TWholeColumns(&ADialog, view);
}

static QString RunFileDialog(QFileDialog::AcceptMode mode, const QString& filter, const QString& folder,
                             const QString& defaultExt, const QString& fileName, const QString& caption,
                             bool AAskOverwrite = true)
{
    // A proposed name with a folder part starts the dialog in that folder with the bare name
    // typed: the dialog would otherwise cut the leading "/" off a path outside its folder, and the
    // name would then count from the current folder. A folder that does not exist gives way to
    // its nearest existing parent.
    QString start = folder;
    QString name = fileName;
    if (QFileInfo(name).isAbsolute() && !QFileInfo(name).fileName().isEmpty()) {
        start = QFileInfo(name).absolutePath();
        name = QFileInfo(name).fileName();
    }
    start = StartFolder(start);
    KvPrepareQtSettingsFile(); // the dialog keeps its state there
    QFileDialog dialog(ActiveParent(), caption, start, KvConvertFilter(filter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The file types read as the program names them, without the masks Qt would add.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    ShowTypesWhole(dialog);
    dialog.setAcceptMode(mode);
    if (!AAskOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QString ext = defaultExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (!ext.isEmpty())
        dialog.setDefaultSuffix(ext);
    if (!name.isEmpty())
        dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString TQtDialogService::OpenFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                                       const QString& caption)
{
    // A folder that names a file that is there starts the dialog beside it with the file chosen.
    const QFileInfo given(folder.isEmpty() ? QString() : FromDocuments(folder));
    const bool file = given.isFile();
    return RunFileDialog(QFileDialog::AcceptOpen, filter, file ? given.absolutePath() : folder, defaultExt,
                         file ? given.absoluteFilePath() : QString(), caption.isEmpty() ? msg::OpenFile : caption);
}

QString TQtDialogService::SaveFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                                       const QString& fileName, const QString& caption)
{
    return RunFileDialog(QFileDialog::AcceptSave, filter, folder, defaultExt, fileName,
                         caption.isEmpty() ? msg::SaveFile : caption);
}

QString TQtDialogService::SaveFileNameAskedByCaller(const QString& filter, const QString& folder,
                                                    const QString& defaultExt, const QString& fileName,
                                                    const QString& caption)
{
    return RunFileDialog(QFileDialog::AcceptSave, filter, folder, defaultExt, fileName,
                         caption.isEmpty() ? msg::SaveFile : caption, false);
}

QString TQtDialogService::SelectFolder(const QString& caption, const QString& folder)
{
    KvPrepareQtSettingsFile(); // the dialog keeps its state there
    QFileDialog dialog(ActiveParent(), caption.isEmpty() ? msg::SelectFolder : caption, StartFolder(folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    ShowTypesWhole(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool TQtDialogService::ChooseColor(TColor& color)
{
    KvPrepareQtSettingsFile(); // custom colours are kept there
    QColorDialog dialog(ColorToQColor(color), ActiveParent());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    color = QColorToColor(dialog.selectedColor());
    return true;
}

namespace {
// The family's own name of its style that is as slanted and as bold as AFont. Qt's font dialog
// looks the font's style up by its translated name ("Полужирный"), which no family's list of
// styles holds, and would start on the regular style: OK would then lose the bold the user
// never touched.
QString StyleOf(const QString& AFamily, const QFont& AFont)
{
    QString best;
    int bestDistance = 0;
    for (const bool slantMatters : {true, false}) {
        for (const QString& style : QFontDatabase::styles(AFamily)) {
            // ("Oblique" is slanted too, though not italic to the database.)
            if (slantMatters && QFontDatabase::font(AFamily, style, 12).italic() != AFont.italic())
                continue;
            const int distance = qAbs(QFontDatabase::weight(AFamily, style) - int(AFont.weight()));
            if (best.isEmpty() || distance < bestDistance) {
                best = style;
                bestDistance = distance;
            }
        }
        if (!best.isEmpty())
            break;
    }
    return best;
}

QIcon Swatch(const QColor& AColor)
{
    QPixmap p(16, 12);
    p.fill(AColor);
    QPainter painter(&p);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 11);
    return QIcon(p);
}
} // namespace

bool TQtDialogService::ChooseFont(TFont& font)
{
    // Qt's font dialog has no colour: it is shown with the colour box of the desktop's font
    // dialogs under it ("Цвет:"), which keeps the font's own colour until another is chosen.
    QDialog dialog(ActiveParent());
    dialog.setObjectName(QStringLiteral("FontDialog"));
    auto* layout = new QVBoxLayout(&dialog);
    // The dialog lists the fonts installed here; a font this desktop lacks ("MS Sans Serif" of a
    // Windows configuration) is shown as the one that stands in for it in the windows, and in
    // its own style.
    QFont seed = font.ToQFont();
    if (!QFontDatabase::families().contains(seed.family(), Qt::CaseInsensitive))
        seed.setFamily(QFontInfo(seed).family());
    const QString style = StyleOf(seed.family(), seed);
    if (!style.isEmpty())
        seed.setStyleName(style);
    auto* fonts = new QFontDialog(seed, &dialog);
    fonts->setObjectName(QStringLiteral("Fonts"));
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    new TEmbeddedDialog(fonts, &dialog);
    const QString shownFamily = fonts->currentFont().family();
    dialog.setWindowTitle(fonts->windowTitle());
    layout->addWidget(fonts);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Цвет:"), &dialog);
    auto* colours = new QComboBox(&dialog);
    colours->setObjectName(QStringLiteral("cbxFontColor"));
    label->setBuddy(colours);
    int current = -1;
    // The standard colours, as the desktop's font dialogs name them.
    for (const TKvStandardColor& c : KvStandardColors) {
        if (c.Color == font.Color)
            current = colours->count();
        colours->addItem(Swatch(ColorToQColor(c.Color)), QString::fromUtf8(c.Name), QVariant::fromValue(qint64(c.Color)));
    }
    if (current < 0) {
        // The font's own colour (a system colour among them) stays as it is unless another is chosen.
        current = colours->count();
        colours->addItem(Swatch(ColorToQColor(font.Color)), QStringLiteral("Текущий"), QVariant::fromValue(qint64(font.Color)));
    }
    colours->addItem(QStringLiteral("Другой…"));
    colours->setCurrentIndex(current);
    int chosen = current;
    QObject::connect(colours, qOverload<int>(&QComboBox::activated), &dialog, [&, colours](int AIndex) {
        if (AIndex != colours->count() - 1) {
            chosen = AIndex;
            return;
        }
        QColorDialog pick(ColorToQColor(TColor(colours->itemData(chosen).toLongLong())), &dialog);
        pick.setOption(QColorDialog::DontUseNativeDialog);
        if (pick.exec() == QDialog::Accepted) {
            const TColor c = QColorToColor(pick.selectedColor());
            colours->insertItem(AIndex, Swatch(pick.selectedColor()), QStringLiteral("Выбранный"),
                                QVariant::fromValue(qint64(c)));
            chosen = AIndex;
        }
        colours->setCurrentIndex(chosen);
    });
    row->addWidget(label);
    row->addWidget(colours, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(&dialog);
    // OK is the default button in so many words: the font lists' own hidden OK is one too, and
    // the button box would not make another.
    buttons->addButton(msg::ButtonOk, QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(msg::ButtonCancel, QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QFont picked = fonts->currentFont();
    TFont result = TFont::FromQFont(picked, TColor(colours->itemData(chosen).toLongLong()));
    // Unless another font was picked, the font keeps its own name (and character set): only what
    // the user changed changes.
    if (picked.family() == shownFamily)
        result.Name = font.Name;
    result.Charset = font.Charset;
    font = result;
    return true;
}

int TQtDialogService::ExecModal(QDialog* dialog)
{
    if (!dialog)
        return mrCancel;
    QPointer<QDialog> guard(dialog);
    const int result = dialog->exec();
    // Closing the window is a cancel, as in the VCL.
    return guard && result != QDialog::Rejected ? result : mrCancel;
}

void InstallQtDialogService()
{
    static TQtDialogService service;
    SetDialogs(&service);
}
