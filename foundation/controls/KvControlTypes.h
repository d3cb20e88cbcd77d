#pragma once
// Helpers the foundation controls share: key names, pictures, edit masks.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QKeySequence>

#include "framework/core/DialogService.h"
#include "framework/core/Events.h"
#include "foundation/KvHostServices.h"

class QObject;
class QLineEdit;
class QWidget;

// The key of a hot-key text ("F3", "Esc", "Ctrl+F", "Shift+Ctrl+A"); an empty sequence when the
// text names no key.
QKeySequence KvHotKeyToShortCut(const QString& AText);

void KvBeep();

// Gives AControl the focus as the user would reach it: every tab page or stacked page that holds
// it is turned to first, and every scroll box scrolled to it. A control on a page not shown takes
// no focus, and the next key typed would go nowhere.
void KvFocusControl(QWidget* AControl);

// A picture of the program's resources by name, without regard to case; "NONE" and an empty
// name give an empty picture.
QIcon KvPicture(const QString& AName);

// Converts an edit mask written in Delphi letters ("!99/99/0000;1;_") to a QLineEdit input mask.
QString KvDelphiMaskToQt(const QString& AMask);

// The value of a mask edit as the user typed it: the mask's literals in their places, every place
// not typed yet a blank (never the mask's placeholder character); an edit without a mask gives its
// text.
QString KvMaskedText(const QLineEdit* AEdit);
