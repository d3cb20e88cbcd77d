#pragma once
// The sections of a display format ("positive;negative;zero"): split at each ";" outside quoted
// texts, quotes kept.

#include <QString>
#include <QStringList>

QStringList KvFormatSections(const QString& AFormat);
