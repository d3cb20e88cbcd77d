#pragma once
// Key names as the configuration files write them: "Ctrl+", "Shift+", "Alt+" in any order and the
// Delphi key names (BkSp, Tab, Esc, Enter, Space, PgUp, PgDn, End, Home, Left, Up, Right, Down,
// Ins, Del, F1-F12, letters, digits) or the aliases Return, Escape, Backspace, PgDown, PageUp,
// PageDown, Insert, Delete, all without case.
#include <QKeySequence>
#include <QList>
#include <QString>

// The shortcut, or an empty sequence for text that names none.
QKeySequence TextToShortCut(const QString& text);
// "Shift+Ctrl+Alt+Key" with the Delphi key names; empty for an empty or unnamed shortcut.
QString ShortCutToText(const QKeySequence& shortcut);
// The key sequences an action binds for the shortcut: Enter also binds the keypad's Enter.
QList<QKeySequence> ShortCutKeys(const QKeySequence& shortcut);
