#pragma once
// TKvOpenOffice: the spreadsheet service of the office engine. It connects, creates or opens a
// spreadsheet document, stores a copy of it under a file name, chooses sheets, writes cell texts
// and shows or hides the document's window. Two users: the Calc report back end owns one and does
// its document work through it; the grid window's "ExportOpenOffice" button owns one too, whose
// settings are a template report's (kept in the button's section, edited with the report editor):
// ExportToBlank makes a copy of the spreadsheet template beside the output path and opens it. The
// copy is always "NEW_1.ods" (converted to that format); an existing copy is opened as it is.
#include "reports/KvBaseExport.h"
#include "reports/office/KvOffice.h"

#include <memory>

class TKvOpenOffice : public TKvBaseExport {
    Q_OBJECT
public:
    explicit TKvOpenOffice(QObject* AOwner = nullptr);
    ~TKvOpenOffice() override;

    // The documents open in a visible office window only with this flag of the service's own (the
    // report settings' VisibleExport is not consulted); false after creation.
    bool OfficeVisibleExport() const { return FOfficeVisibleExport; }
    void SetOfficeVisibleExport(bool AValue) { FOfficeVisibleExport = AValue; }

    // Connects to the office: the documents are opened through the engine from now on (the engine
    // starts on the first document). Always true.
    bool Connect();
    // Lets the office go; documents open stay open. Always true.
    bool Disconnect();
    bool Connected() const { return FConnected; }
    // A new empty spreadsheet (hidden unless OfficeVisibleExport) becomes the current document,
    // its first sheet the current one; FileName becomes empty. Always true. The engine's errors
    // (not installed) are raised.
    bool CreateFile();
    // Opens an existing document (hidden unless OfficeVisibleExport) and makes it the current one,
    // its first sheet the current one; FileName becomes AFileName. Not connected: the message
    // "OpenOffice не подключен"; no such file: "Такого файла не существует: " with the name; both
    // answer false. AAsCopy: a private copy of the file is the document (a run's, which the user
    // may watch fill without the file itself being the one shown).
    bool OpenFile(const QString& AFileName, bool AAsCopy = false);
    // Stores a copy of the current document under AFileName in the format of its extension (one
    // the engine does not write: the format of the file opened last, or Calc's own), through a
    // scratch file beside it; FileName becomes AFileName. Without a document the message
    // "Нет документа" and false; a failing store is raised.
    bool SaveAsFile(const QString& AFileName);
    // Closes the current document without saving. Always true.
    bool CloseFile();
    // Forgets the current document: hidden, it is closed; a template open in a visible window
    // stays there for the user.
    void ReleaseDocument();
    // The address of a file: a name already in the form "file:///..." keeps it (the scheme in
    // lower case), any other name becomes the encoded address of the file, "\" read as "/".
    static QString FileNameToURL(const QString& FileName);
    // A named argument for an office call.
    static KvOffice::TPropertyValue MakepPropertyValue(const QString& APropertyName, const QVariant& APropertyValue);
    // Runs an office command on the current document's window.
    void RunDispatch(const QString& ACommand, const QVector<KvOffice::TPropertyValue>& AParams = {});
    // The first sheet becomes the one that cell calls address (SheetIndex is not changed).
    void InitSheets();
    // Sheet number Value (from 1) becomes current, shown in the window and addressed by the cell
    // calls; SheetIndex becomes Value.
    void SetSheetIndex(int Value);
    int SheetIndex() const { return FSheetIndex; }
    // The text of cell (X column, Y row, both from 0) of the current sheet.
    void WriteCellText(const QString& AValue, int X, int Y);
    // The text of a cell of the current sheet named as "B5". A name that is no cell, or a cell the
    // office refuses, shows "Не могу найти ячеку: " with the name; nothing is raised.
    void WriteCellTextByName(const QString& AName, const QString& AValue);
    // Shows or hides the current document's window; the last value given (true after creation).
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    // A stop handler for a progress window: only raises the flag.
    void StopExport(QObject* Sender);
    bool Stop() const { return FStop; }

    // The copy's name: OutPath followed by "NEW_1.ods", whatever the template's format; OutPath is
    // a prefix, usually a folder with its trailing separator.
    QString BlankFileName() const;
    // Nothing when the template is not set or OutPath is "\". The template is copied unless the
    // copy is there; then Connect and OpenFile with the copy, which stays open (the template's
    // name stays FileName). Without a copy (the template is missing too) OpenFile's message with
    // the copy's name. The engine's errors (not installed) are raised, and so is the failure to
    // copy a template that is there.
    void ExportToBlank();
    // The current document (nullptr before the first and after CloseFile).
    KvOffice::ISheetDocument* Document() const { return FDocument.get(); }

private:
    KvOffice::IEngine* DocumentEngine() const;
    void Adopt(std::unique_ptr<KvOffice::ISheetDocument> ADocument);

    bool FOfficeVisibleExport = false;
    bool FConnected = false;
    bool FVisible = true;
    bool FStop = false;
    int FSheetIndex = 0;
    std::unique_ptr<KvOffice::ISheetDocument> FDocument;
};
