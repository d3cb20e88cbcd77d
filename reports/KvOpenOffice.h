#pragma once
// TKvOpenOffice: the grid window's "ExportOpenOffice" button. Its settings are a template report's
// (the window keeps them in the button's section, edited with the report editor); ExportToBlank
// makes a copy of the spreadsheet template beside the output path and opens it in the desktop's
// program. The copy keeps the template's own extension; an existing copy is opened as it is.
#include "reports/KvBaseExport.h"

class TKvOpenOffice : public TKvBaseExport {
    Q_OBJECT
public:
    explicit TKvOpenOffice(QObject* AOwner = nullptr);

    // The copy's name: OutPath followed by "NEW_1" and the template's extension (".ods" when it
    // has none); OutPath is a prefix, usually a folder with its trailing separator.
    QString BlankFileName() const;
    // Nothing when the template is not set or OutPath is "\". EKvTemplateNotFound when neither
    // the template nor an earlier copy is there.
    void ExportToBlank();
};
