#pragma once
// A message box whose default button (the one Enter presses) the caller chooses. A dialog service that
// can show such a box also derives from TDefaultButtonMessages; any other service shows the plain box,
// so recorders and the silent service answer as they answer MessageBox.
#include "framework/core/DialogService.h"

class TDefaultButtonMessages {
public:
    virtual ~TDefaultButtonMessages() = default;
    // The text comes without the "~" markers of a reason.
    virtual TModalResult DoMessageBoxWithDefault(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                                 TMsgDlgType type, TMsgDlgBtn defaultButton) = 0;
};

// MessageBox of the installed service with defaultButton as its default; a default that is not among
// the buttons leaves the box's own choice.
TModalResult MessageBoxWithDefault(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                                   TMsgDlgType type, TMsgDlgBtn defaultButton);
