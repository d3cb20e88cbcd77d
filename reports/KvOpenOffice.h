#pragma once
// TKvOpenOffice: the grid window's "ExportOpenOffice" button. Its settings are a template report's
// (the window keeps them in the button's section, edited with the report editor); ExportToBlank
// makes a copy of the spreadsheet template beside the output path and opens it through the office
// engine. The copy keeps the template's own extension; an existing copy is opened as it is.
#include "reports/KvBaseExport.h"

#include <memory>

namespace KvOffice {
class ISheetDocument;
}

class TKvOpenOffice : public TKvBaseExport {
    Q_OBJECT
public:
    explicit TKvOpenOffice(QObject* AOwner = nullptr);
    ~TKvOpenOffice() override;

    // The copy opens in a visible office window only with this flag of the service's own (the
    // report settings' VisibleExport is not consulted); false after creation.
    bool OfficeVisibleExport() const { return FOfficeVisibleExport; }
    void SetOfficeVisibleExport(bool AValue) { FOfficeVisibleExport = AValue; }

    // Connects to the office: the documents are opened through the engine from now on (the engine
    // starts on the first document). Always true.
    bool Connect();
    // Lets the office go; documents open stay open. Always true.
    bool Disconnect();
    bool Connected() const { return FConnected; }
    // Opens an existing document (hidden unless OfficeVisibleExport) and makes it the current one;
    // FileName becomes AFileName. Not connected: the message "OpenOffice не подключен"; no such
    // file: "Такого файла не существует: " with the name; both answer false.
    bool OpenFile(const QString& AFileName);
    // Stores a copy of the current document under AFileName in the format of its extension;
    // FileName becomes AFileName. Without a document the message "Нет документа" and false.
    bool SaveAsFile(const QString& AFileName);
    // Shows or hides the current document's window; the last value given (true after creation).
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    // A stop handler for a progress window: only raises the flag.
    void StopExport(QObject* Sender);
    bool Stop() const { return FStop; }

    // The copy's name: OutPath followed by "NEW_1" and the template's extension (".ods" when it
    // has none); OutPath is a prefix, usually a folder with its trailing separator.
    QString BlankFileName() const;
    // Nothing when the template is not set or OutPath is "\". The template is copied unless the
    // copy is there; then Connect and OpenFile with the copy, which stays open (the template's
    // name stays FileName). Without a copy (the template is missing too) OpenFile's message with
    // the copy's name. The engine's errors (not installed) are raised.
    void ExportToBlank();
    // The copy last opened (nullptr before the first).
    KvOffice::ISheetDocument* Document() const { return FDocument.get(); }

private:
    bool FOfficeVisibleExport = false;
    bool FConnected = false;
    bool FVisible = true;
    bool FStop = false;
    std::unique_ptr<KvOffice::ISheetDocument> FDocument;
};
