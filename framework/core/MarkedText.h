#pragma once
// A message may mark the reason in the user's words between two "~" (the error window shows that
// part as its main text). Everywhere else the markers are not shown.
#include <QString>

// AText without its "~" markers: each pair of "~" goes, the text between them stays; a single
// "~" without its pair (a file name such as "~report.doc") stays as it is.
QString UnmarkedText(const QString& AText);

// The reason a message marks between its first two "~"; a message that marks none gives its
// first line without markers. For the places that have room for a line only (the status line).
QString MarkedReason(const QString& AText);
