#pragma once
// Event types: public std::function members, empty when not set.
#include <QString>
#include <functional>

class QObject;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;
using TProgressEvent = std::function<void(QObject* Sender, qint64 Current, qint64 Max, const QString& Text)>;
