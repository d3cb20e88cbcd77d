#pragma once
// A message may mark the reason in the user's words between two "~" (the error window shows that
// part as its main text). Everywhere else the markers are not shown.
#include "framework/core/Exception.h"

#include <QString>

// AText without its "~" markers: each pair of "~" goes, the text between them stays; a single
// "~" without its pair (a file name such as "~report.doc") stays as it is.
QString UnmarkedText(const QString& AText);

// The reason a message marks between its first two "~"; a message that marks none gives its
// first line without markers. For the places that have room for a line only (the status line).
QString MarkedReason(const QString& AText);

// A text shown as given: a script's own message, whose "~" are its own words. While one lives,
// the message boxes show their texts with every "~" (the program's own marked messages are not
// shown from inside a script's call).
class TKvTextAsGiven {
public:
    TKvTextAsGiven();
    ~TKvTextAsGiven();
    TKvTextAsGiven(const TKvTextAsGiven&) = delete;
    TKvTextAsGiven& operator=(const TKvTextAsGiven&) = delete;
};
bool KvTextAsGiven();
// AText as a message box shows it: without its markers, unless a TKvTextAsGiven lives.
QString KvShownMessageText(const QString& AText);

// An error whose message marks no reason: a script's RaiseException, whose "~" are its own. The
// error window shows it as given.
class EKvAsGiven : public EKvException {
public:
    using EKvException::EKvException;
};
