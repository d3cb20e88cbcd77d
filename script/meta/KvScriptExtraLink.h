#pragma once
// The window link (TKvExtraLink) as a named link of the configured scripts: its configured
// parameters in full for the link chooser, the parameter input dialog handed by PrepareLinks,
// and its own editor.
#include "data/KvExtraLink.h"
#include "script/meta/KvMetaScript.h"

class TKvScriptExtraLink : public TKvExtraLink, public IKvScriptLinkDetails {
    Q_OBJECT
public:
    explicit TKvScriptExtraLink(QObject* AOwner = nullptr);

    QList<TKvScriptLinkParam> ScriptParameterDetails() const override;
    void SetScriptInputDialog(TKvDataInputDlg* ADialog) override { SetDataInputDlg(ADialog); }
    bool EditScriptLink() override { return EditComponent(); }
};

// Makes the named links of a TKvMetaScript; a link without a handed dialog asks with the one the
// provider gives when it asks.
TKvScriptLinkFactory KvScriptExtraLinkFactory(std::function<TKvDataInputDlg*()> ADialogProvider = {});
