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

    // The copy's name: OutPath followed by "NEW_1" and the template's extension (".ods" when it
    // has none); OutPath is a prefix, usually a folder with its trailing separator.
    QString BlankFileName() const;
    // Nothing when the template is not set or OutPath is "\". The template is copied unless the
    // copy is there; the copy is opened through the office engine (hidden unless
    // OfficeVisibleExport) and stays open. Without a copy (the template is missing too) the
    // message "Такого файла не существует: " with the copy's name. The engine's errors (not
    // installed) are raised.
    void ExportToBlank();
    // The copy last opened (nullptr before the first).
    KvOffice::ISheetDocument* Document() const { return FDocument.get(); }

private:
    bool FOfficeVisibleExport = false;
    std::unique_ptr<KvOffice::ISheetDocument> FDocument;
};
