// The window link as a named link of the configured scripts.
#include "script/meta/KvScriptExtraLink.h"

TKvScriptExtraLink::TKvScriptExtraLink(QObject* AOwner) : TKvExtraLink(AOwner) {}

QList<TKvScriptLinkParam> TKvScriptExtraLink::ScriptParameterDetails() const
{
    QList<TKvScriptLinkParam> result;
    const TKvExtraParameters& params = ExtraParameters();
    for (int i = 0; i < params.Count(); ++i) {
        const TKvExtraParameter* p = params.Items(i);
        TKvScriptLinkParam d;
        d.Name = p->ParamName;
        // An overlay has no type word here, and the range signs no sign.
        d.Type = p->ParamType == ptOverlay ? QString() : KvParamTypeWord(p->ParamType);
        d.Sign = p->ParamSign >= snInside ? QString() : KvParamSignWord(p->ParamSign);
        d.FieldFrom = p->ParamFieldFrom;
        d.FieldTo = p->ParamFieldTo;
        d.Value = p->ParamValue;
        d.Switch = p->ParamSwitch;
        result << d;
    }
    return result;
}

TKvScriptLinkFactory KvScriptExtraLinkFactory(std::function<TKvDataInputDlg*()> ADialogProvider)
{
    return [ADialogProvider]() {
        auto link = std::make_unique<TKvScriptExtraLink>();
        link->DataInputDlgProvider = ADialogProvider;
        return std::unique_ptr<IKvScriptLink>(std::move(link));
    };
}
