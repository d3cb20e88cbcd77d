#pragma once
// The common part of the report back ends that work through the office engine (Word, Excel and
// OpenOffice Calc): the output written through a temporary file, the engines, and the editor's tag
// commands when no template is open in an office window.
//
// A run fills a copy of the template loaded in the engine's hidden session (in the visible one,
// shown, when the back end shows its fill); the filled document is
// stored under the output name and then closed, and the output opens in the desktop's program. A
// run that is stopped or fails closes its document without saving and writes nothing.
#include "reports/KvBaseExport.h"
#include "reports/office/KvOffice.h"

class EWordNotInstalled : public EKvException {
public:
    using EKvException::EKvException;
};
class EExcelNotInstalled : public EKvException {
public:
    using EKvException::EKvException;
};
class EKvEndTagNotFound : public EKvException {
public:
    using EKvException::EKvException;
};

// Stores a copy of ADocument under AFileName through a scratch file of the same folder that then
// takes the name's place; the extension chooses the format, or AFallbackExt when the name's own is
// not one of this kind. EKvException when the folder takes no file.
void KvStoreOfficeDocument(KvOffice::IDocument* ADocument, const QString& AFileName, const QString& AFallbackExt,
                           KvOffice::TDocKind AKind);

class TKvOfficeReport : public TKvBaseExport {
    Q_OBJECT
public:
    explicit TKvOfficeReport(QObject* AOwner = nullptr);
    ~TKvOfficeReport() override;

    // Values go into the documents as text: the encoding of the text reports does not apply.
    bool UsesEncoding() const override { return false; }
    // Shows the open document (the visible session's window).
    void Show() override;
    // Opens the template in the visible session for the user to edit.
    void EditTemplate() override;
    // The desktop's program opens a finished output (tests replace it).
    static std::function<void(const QString&)>& OnShowOutput();

    // Opens a copy of the template for a run; a missing template is reported before the office
    // engine is loaded.
    void Open() override;
    // Opens the template in the visible session.
    void OpenEditTemplate() override;
    // A run: the template opened, filled (FillRun), stored under the output name and closed;
    // the output then opens in the desktop's program. Stopped or failed, the copy is dropped.
    void Execute() override;
    // Closes a run's document unsaved (a template open for editing stays open in its window).
    void Close() override;

protected:
    // The headless engine; when it is missing, the back end's own "not installed" error.
    KvOffice::IEngine* Engine();
    KvOffice::IEngine* EditEngine();
    // Whether a run's document fills in the visible session's window, shown from the start, so the
    // user watches it fill (the report's VisibleExport, for the back ends that offer it).
    virtual bool ShowsFill() const { return false; }
    // The engine a run's document opens in: the visible one when the fill is shown.
    KvOffice::IEngine* RunEngine() { return ShowsFill() ? EditEngine() : Engine(); }
    [[noreturn]] virtual void RaiseNotInstalled(const QString& ADetails) = 0;
    // The back end's open document (a run's output or a template being edited), or null.
    virtual KvOffice::IDocument* CurrentDocument() const = 0;
    // Forgets the document and what the back end keeps of it (it is closed, or left to its window).
    virtual void DropDocument() = 0;
    // Fills the open template of a run (the whole of it while the run is active).
    virtual void FillRun() = 0;
    // Stores the document under AFileName through a temporary file of the same folder; the
    // extension chooses the format, or AFallbackExt when the name's own is not one of this kind.
    void StoreOutput(KvOffice::IDocument* ADocument, const QString& AFileName, const QString& AFallbackExt,
                     KvOffice::TDocKind AKind);
    // Opens the output in the desktop's program.
    void ShowOutput(const QString& AFileName);
    // The name a document given AFileName is stored under: its macros replaced (the Calc back end
    // takes it as given).
    virtual QString StoreName(const QString& AFileName) const { return PrepareFileName(AFileName); }
    // True when a template is open in the visible session (the document is still there).
    bool EditingOpen(KvOffice::IDocument* ADocument) const;

    bool FEditing = false; // the document is a template open for editing
    bool FOutputStored = false; // the last SaveDocument wrote its file
};
