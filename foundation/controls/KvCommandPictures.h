#pragma once
// The pictures of the standard commands, from the icon theme.
#include <QIcon>
#include <QString>

// The icon theme's picture of a command by its button procedure ("Inner.Add", "Component.RunFind"),
// for a command whose configuration names no picture; empty for a procedure without one.
QIcon KvCommandPicture(const QString& AProcedure);
