#pragma once
// A message may mark the reason in the user's words between two "~" (the error window shows that
// part as its main text). Everywhere else the markers are not shown.
#include <QString>

// AText without its "~" markers: each pair of "~" goes, the text between them stays; a single
// "~" without its pair (a file name such as "~report.doc") stays as it is.
QString UnmarkedText(const QString& AText);
