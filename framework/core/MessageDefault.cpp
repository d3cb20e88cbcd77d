#include "framework/core/MessageDefault.h"

#include "framework/core/MarkedText.h"

TModalResult MessageBoxWithDefault(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                   TMsgDlgType type, TMsgDlgBtn defaultButton)
{
    TDialogService& service = Dialogs();
    if (auto* withDefault = dynamic_cast<TDefaultButtonMessages*>(&service))
        return withDefault->DoMessageBoxWithDefault(caption, KvShownMessageText(text), buttons, type, defaultButton);
    return service.MessageBox(caption, text, buttons, type);
}
