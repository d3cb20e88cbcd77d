#pragma once
// The keyboard layouts of the desktop: on X11 the groups of the X keyboard extension (XKB), each
// named by its layout ("us", "ru", ...). Elsewhere (no X display, as in tests offscreen) there are
// no groups and the functions answer nothing.
#include <QString>
#include <QStringList>

// The layouts of the X keyboard's groups in group order (e.g. {"us", "ru"}); empty without X.
QStringList KvKeyboardLayouts();
// The group in force (from 0), -1 without X.
int KvKeyboardGroup();
// Locks the X keyboard to group AGroup; false without X or for a group that is not there.
bool KvLockKeyboardGroup(int AGroup);
