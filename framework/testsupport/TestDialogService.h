#pragma once
// A dialog service that answers from a script. Expectations are used in order; a dialog nobody
// expected, or one that does not match the next expectation, fails the test, and so does an
// expectation left unused when the service is destroyed. Installs itself for its lifetime.
#include "framework/core/DialogService.h"

#include <QList>
#include <functional>

class TTestDialogService : public TDialogService {
public:
    TTestDialogService();
    ~TTestDialogService() override;
    TTestDialogService(const TTestDialogService&) = delete;
    TTestDialogService& operator=(const TTestDialogService&) = delete;

    // A message box, ShowMessage, YesNo or the error window whose caption or text contains textPart
    // (without case); answer is what the user pressed.
    TTestDialogService& ExpectMessage(const QString& textPart, TModalResult answer = mrOk);
    // An input query whose caption or prompt contains textPart: value typed, false = cancelled.
    TTestDialogService& ExpectInput(const QString& textPart, const QString& value, bool ok = true);
    // A modal form by objectName: fn fills it and returns the modal result (no event loop runs).
    TTestDialogService& ExpectModal(const QString& objectName, std::function<int(QDialog*)> fn);
    // An open, save or folder dialog; an empty path is a cancel.
    TTestDialogService& ExpectFile(const QString& path);
    TTestDialogService& ExpectColor(TColor color, bool ok = true);
    TTestDialogService& ExpectFont(const TFont& font, bool ok = true);

    // What was shown, in order ("caption: text" for messages, the filter for files...).
    const QStringList& Shown() const { return FShown; }
    int Pending() const { return int(FQueue.size()); }
    // The folder and file name the last save dialog proposed.
    QString SaveFolder;
    QString SaveName;
    // Fails the running test if expectations are left; clears them.
    void VerifyAllUsed();

    void ShowError(const QString& caption, const QString& message, const QStringList& context) override;
    bool InputQuery(const QString& caption, const QString& prompt, QString& value) override;
    QString OpenFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                         const QString& caption) override;
    QString SaveFileName(const QString& filter, const QString& folder, const QString& defaultExt,
                         const QString& fileName, const QString& caption) override;
    QString SelectFolder(const QString& caption, const QString& folder) override;
    bool ChooseColor(TColor& color) override;
    bool ChooseFont(TFont& font) override;
    int ExecModal(QDialog* dialog) override;

protected:
    TModalResult DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                              TMsgDlgType type) override;

private:
    struct TExpectation {
        TDialogKind Kind = dkMessage;
        QString Text;
        int Answer = mrOk;
        QString Value;
        bool Ok = true;
        TColor Color = 0;
        TFont Font;
        std::function<int(QDialog*)> Modal;
    };
    // The next expectation if it is of the kind (files: open, save or folder) and matches;
    // otherwise fails the test and returns nullptr.
    bool Take(TDialogKind kind, const QString& what, const QString& match, TExpectation& out);

    QList<TExpectation> FQueue;
    QStringList FShown;
    TDialogService* FPrevious;
};
