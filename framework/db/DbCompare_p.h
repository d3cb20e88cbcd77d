#pragma once
// Value comparison shared by the record store, indexes, Locate and filters.
#include <QString>
#include <QVariant>

class QCollator;

// The collation of display text (Russian rules, independent of the process locale).
const QCollator& DbCollator(bool caseInsensitive);
// Code point comparison (optionally without case), or collation; -1, 0 or 1.
int DbCompareStrings(const QString& a, const QString& b, bool caseInsensitive, bool collate);
// Null first; numbers as numbers; strings by code point; mixed kinds by their text.
int DbCompareVariants(const QVariant& a, const QVariant& b, bool caseInsensitive);
bool DbIsNull(const QVariant& v);
