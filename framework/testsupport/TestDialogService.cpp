#include "framework/testsupport/TestDialogService.h"
#include "framework/core/MarkedText.h"

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

static const char* KindName(TDialogKind kind)
{
    switch (kind) {
    case dkMessage: return "message";
    case dkInput: return "input";
    case dkOpenFile: return "open file";
    case dkSaveFile: return "save file";
    case dkFolder: return "folder";
    case dkColor: return "colour";
    case dkFont: return "font";
    case dkModal: return "modal form";
    }
    return "?";
}

TTestDialogService::TTestDialogService() : FPrevious(InstalledDialogs()) { SetDialogs(this); }

TTestDialogService::~TTestDialogService()
{
    VerifyAllUsed();
    if (InstalledDialogs() == this)
        SetDialogs(FPrevious);
}

void TTestDialogService::VerifyAllUsed()
{
    if (FQueue.isEmpty())
        return;
    QStringList left;
    for (const TExpectation& e : FQueue)
        left << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(KindName(e.Kind)), e.Text);
    FQueue.clear();
    QTest::qFail(qPrintable(QStringLiteral("Expected dialogs not shown: %1").arg(left.join(QStringLiteral(", ")))),
                 __FILE__, __LINE__);
}

TTestDialogService& TTestDialogService::ExpectMessage(const QString& textPart, TModalResult answer)
{
    TExpectation e;
    e.Kind = dkMessage;
    e.Text = textPart;
    e.Answer = answer;
    FQueue.append(e);
    return *this;
}

TTestDialogService& TTestDialogService::ExpectInput(const QString& textPart, const QString& value, bool ok)
{
    TExpectation e;
    e.Kind = dkInput;
    e.Text = textPart;
    e.Value = value;
    e.Ok = ok;
    FQueue.append(e);
    return *this;
}

TTestDialogService& TTestDialogService::ExpectModal(const QString& objectName, std::function<int(QDialog*)> fn)
{
    TExpectation e;
    e.Kind = dkModal;
    e.Text = objectName;
    e.Modal = std::move(fn);
    FQueue.append(e);
    return *this;
}

TTestDialogService& TTestDialogService::ExpectFile(const QString& path)
{
    TExpectation e;
    e.Kind = dkOpenFile;
    e.Text = path;
    e.Value = path;
    FQueue.append(e);
    return *this;
}

TTestDialogService& TTestDialogService::ExpectColor(TColor color, bool ok)
{
    TExpectation e;
    e.Kind = dkColor;
    e.Text = ColorToString(color);
    e.Color = color;
    e.Ok = ok;
    FQueue.append(e);
    return *this;
}

TTestDialogService& TTestDialogService::ExpectFont(const TFont& font, bool ok)
{
    TExpectation e;
    e.Kind = dkFont;
    e.Text = font.Name;
    e.Font = font;
    e.Ok = ok;
    FQueue.append(e);
    return *this;
}

bool TTestDialogService::Take(TDialogKind kind, const QString& what, const QString& match, TExpectation& out)
{
    FShown << what;
    auto fail = [&](const QString& why) {
        QTest::qFail(qPrintable(QStringLiteral("Unexpected %1 dialog: %2 (%3)")
                                    .arg(QString::fromLatin1(KindName(kind)), what, why)),
                     __FILE__, __LINE__);
        return false;
    };
    if (FQueue.isEmpty())
        return fail(QStringLiteral("nothing expected"));
    const TExpectation& next = FQueue.first();
    const bool fileKind = kind == dkOpenFile || kind == dkSaveFile || kind == dkFolder;
    const bool kindOk = fileKind ? next.Kind == dkOpenFile : next.Kind == kind;
    if (!kindOk)
        return fail(QStringLiteral("expected %1 '%2'").arg(QString::fromLatin1(KindName(next.Kind)), next.Text));
    const bool textKind = kind == dkMessage || kind == dkInput || kind == dkModal;
    if (textKind && !match.contains(next.Text, Qt::CaseInsensitive))
        return fail(QStringLiteral("expected '%1'").arg(next.Text));
    out = FQueue.takeFirst();
    return true;
}

TModalResult TTestDialogService::DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                            TMsgDlgType)
{
    TExpectation e;
    const QString what = caption + QStringLiteral(": ") + text;
    if (!Take(dkMessage, what, what, e))
        return buttons == TMsgDlgButtons(mbOK) ? mrOk : mrCancel;
    return TModalResult(e.Answer);
}

void TTestDialogService::ShowError(const QString& caption, const QString& message, const QStringList& context)
{
    TExpectation e;
    // What the program's error box shows: the reason without its "~" markers.
    const QString what = caption + QStringLiteral(": ") + KvShownMessageText(message)
        + (context.isEmpty() ? QString() : QLatin1Char('\n') + KvShownMessageText(context.join(QLatin1Char('\n'))));
    Take(dkMessage, what, what, e);
}

bool TTestDialogService::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    TExpectation e;
    const QString what = caption + QStringLiteral(": ") + prompt;
    if (!Take(dkInput, what, what, e) || !e.Ok)
        return false;
    value = e.Value;
    return true;
}

QString TTestDialogService::OpenFileName(const QString& filter, const QString&, const QString&, const QString&)
{
    TExpectation e;
    return Take(dkOpenFile, QStringLiteral("open: ") + filter, QString(), e) ? e.Value : QString();
}

QString TTestDialogService::SaveFileName(const QString& filter, const QString& folder, const QString&,
                                         const QString& fileName, const QString&)
{
    SaveFolder = folder;
    SaveName = fileName;
    TExpectation e;
    return Take(dkSaveFile, QStringLiteral("save: ") + filter, QString(), e) ? e.Value : QString();
}

QString TTestDialogService::SelectFolder(const QString& caption, const QString&)
{
    TExpectation e;
    return Take(dkFolder, QStringLiteral("folder: ") + caption, QString(), e) ? e.Value : QString();
}

bool TTestDialogService::ChooseColor(TColor& color)
{
    TExpectation e;
    if (!Take(dkColor, QStringLiteral("colour"), QString(), e) || !e.Ok)
        return false;
    color = e.Color;
    return true;
}

bool TTestDialogService::ChooseFont(TFont& font)
{
    TExpectation e;
    if (!Take(dkFont, QStringLiteral("font"), QString(), e) || !e.Ok)
        return false;
    font = e.Font;
    return true;
}

int TTestDialogService::ExecModal(QDialog* dialog)
{
    TExpectation e;
    const QString name = dialog ? dialog->objectName() : QString();
    // An unexpected form is named with the texts it shows (an error window's message).
    QString shown = QStringLiteral("modal: ") + name;
    if (dialog)
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().trimmed().isEmpty())
                shown += QStringLiteral(" | ") + label->text().trimmed();
    if (dialog)
        for (const QPlainTextEdit* memo : dialog->findChildren<QPlainTextEdit*>())
            if (!memo->toPlainText().trimmed().isEmpty())
                shown += QStringLiteral(" | ") + memo->toPlainText().trimmed();
    if (!Take(dkModal, shown, name, e))
        return mrCancel;
    if (e.Text.compare(name, Qt::CaseInsensitive) != 0) {
        QTest::qFail(qPrintable(QStringLiteral("Modal form '%1' shown, '%2' expected").arg(name, e.Text)), __FILE__,
                     __LINE__);
        return mrCancel;
    }
    return e.Modal ? e.Modal(dialog) : mrOk;
}
