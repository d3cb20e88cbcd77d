#pragma once
// The data windows' side of their button editors: binding an editor to its window and the
// window's host, showing it in admin mode, and the close question. Every window kind with a button
// editor (grid, master-detail, plan, cube, chart) calls these at the same steps.
#include <QString>

class QWidget;
class TKvButtonsConfig;
class TKvContainer;
class TKvDataWindow;
class IKvDataWindowHost;

// The editor's inputs from the window and its host (the window's initialisation, for a
// user allowed to administer): codes and captions, the standard sets of the configuration's
// "standard_buttons.ini", the catalogue, the window file, the picture store, the lock and the role
// dialogs. A standard file that cannot be read leaves the sets empty.
void KvBindButtonsEditor(TKvButtonsConfig* AEditor, TKvDataWindow* AWindow, IKvDataWindowHost* AHost,
                         const QString& AConfigFolder);
// Activates an editor that is not active yet while the host is in admin mode; a failure
// is shown, the window stays usable.
void KvActivateButtonsEditor(TKvButtonsConfig* AEditor, IKvDataWindowHost* AHost);
// Shows the editor exactly in admin mode and activates it once the window is initialised. The
// editor shares a splitter with the window's component: hiding the editor hides the splitter's
// handle with it, while the splitter itself (it holds the component) always stays visible.
void KvShowButtonsEditor(TKvButtonsConfig* AEditor, IKvDataWindowHost* AHost, bool AWindowInited);
// The close question of a window whose editor holds changes: "Сохранить настройку кнопок?"; Yes
// applies the buttons. False when the window must stay open (Cancel). A failure counts as No.
bool KvAskSaveButtons(TKvButtonsConfig* AEditor, const QString& AWindowCaption);
