#include "framework/ui/QtDialogService.h"

#include "framework/core/Application.h"
#include "framework/core/FrameworkMessages.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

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
    box.setText(text);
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
    box.setText(msg::ApplicationError);
    box.setInformativeText(message);
    if (!context.isEmpty())
        box.setDetailedText(context.join(QLatin1Char('\n')));
    box.addButton(msg::ButtonOk, QMessageBox::AcceptRole);
    box.exec();
}

bool TQtDialogService::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    QInputDialog dialog(ActiveParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(msg::ButtonOk);
    dialog.setCancelButtonText(msg::ButtonCancel);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

static QString RunFileDialog(QFileDialog::AcceptMode mode, const QString& filter, const QString& folder,
                             const QString& defaultExt, const QString& fileName, const QString& caption)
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
    if (!start.isEmpty()) {
        QDir dir(QDir::cleanPath(QFileInfo(start).absoluteFilePath()));
        while (!dir.exists() && !dir.isRoot())
            dir.setPath(QFileInfo(dir.absolutePath()).absolutePath());
        start = dir.absolutePath();
    }
    QFileDialog dialog(ActiveParent(), caption, start, KvConvertFilter(filter));
    dialog.setAcceptMode(mode);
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
    const QFileInfo given(folder);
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

QString TQtDialogService::SelectFolder(const QString& caption, const QString& folder)
{
    QFileDialog dialog(ActiveParent(), caption.isEmpty() ? msg::SelectFolder : caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool TQtDialogService::ChooseColor(TColor& color)
{
    QColorDialog dialog(ColorToQColor(color), ActiveParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    color = QColorToColor(dialog.selectedColor());
    return true;
}

bool TQtDialogService::ChooseFont(TFont& font)
{
    QFontDialog dialog(font.ToQFont(), ActiveParent());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    font = TFont::FromQFont(dialog.selectedFont(), font.Color);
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
