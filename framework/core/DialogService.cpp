#include "framework/core/DialogService.h"

#include "framework/core/FrameworkMessages.h"
#include "framework/core/Logging.h"
#include "framework/core/MarkedText.h"
#include "framework/core/MessageCaption.h"

namespace {

class TSilentDialogService : public TDialogService {
public:
    TModalResult DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                              TMsgDlgType) override
    {
        qCWarning(lcKvCore).noquote() << "message without a dialog service:" << caption << text;
        if (buttons == TMsgDlgButtons(mbOK))
            return mrOk;
        return mrCancel;
    }
    void ShowError(const QString& caption, const QString& message, const QStringList& context) override
    {
        qCWarning(lcKvCore).noquote() << "error without a dialog service:" << caption << message << context;
    }
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    QString OpenFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    bool ChooseColor(TColor&) override { return false; }
    bool ChooseFont(TFont&) override { return false; }
    int ExecModal(QDialog*) override { return mrCancel; }
};

TDialogService* gDialogs = nullptr;

} // namespace

TDialogService& Dialogs()
{
    static TSilentDialogService silent;
    return gDialogs ? *gDialogs : silent;
}

void SetDialogs(TDialogService* service) { gDialogs = service; }

TDialogService* InstalledDialogs() { return gDialogs; }

TModalResult TDialogService::MessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                        TMsgDlgType type)
{
    return DoMessageBox(caption, KvShownMessageText(text), buttons, type);
}

void TDialogService::ShowMessage(const QString& text)
{
    MessageBox(MessageCaption(), text, mbOK, mtInformation);
}

bool TDialogService::YesNo(const QString& text, const QString& caption)
{
    return MessageBox(caption.isEmpty() ? msg::Confirmation : caption, text, mbYes | mbNo, mtConfirmation)
        == mrYes;
}

TModalResult TDialogService::YesNoCancel(const QString& text, const QString& caption)
{
    return MessageBox(caption.isEmpty() ? msg::Confirmation : caption, text, mbYes | mbNo | mbCancel,
                      mtConfirmation);
}

void TDialogService::Warning(const QString& text) { MessageBox(msg::Warning, text, mbOK, mtWarning); }

// Each caption as written, then its masks in the parentheses Qt reads them from: "Текст
// (*.txt)|*.txt" gives "Текст (*.txt) (*.txt)". The file dialogs show the captions alone.
QString KvConvertFilter(const QString& delphiFilter)
{
    const QStringList parts = delphiFilter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // The caption stays as written ("Сжатые файлы изображений ( jpg )", "Текст (*.txt)"); the
        // masks follow in the parentheses Qt reads them from, which the dialog does not show.
        const QString caption = parts.at(i).trimmed();
        QStringList masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& m : masks) {
            m = m.trimmed();
            if (m == QLatin1String("*.*"))
                m = QStringLiteral("*");
        }
        out << QStringLiteral("%1 (%2)").arg(caption, masks.join(QLatin1Char(' ')));
    }
    if (out.isEmpty() && !delphiFilter.trimmed().isEmpty())
        out << delphiFilter.trimmed();
    return out.join(QStringLiteral(";;"));
}
