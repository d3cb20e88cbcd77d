#pragma once
// The drop-down commands of the chart components: which entry was chosen, and a toggle's tick.
#include <QString>

class QObject;

// A chosen drop-down entry: its caption without the first "&", the entry ticked. Empty for any
// sender that is no menu entry.
QString ChosenCaption(QObject* Sender);
// Ticks (or clears) a toggle's entry when the sender is one.
void ShowOn(QObject* Sender, bool on);
