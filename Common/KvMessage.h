#pragma once
// Internal messages between the users of a configuration: one message in memory, the kinds of
// recipient and message, and the exception of the message layer (English texts).
#include "framework/core/Component.h"
#include "framework/core/Exception.h"
#include "framework/text/FormatSettings.h"

#include <QStringList>

// The message back end of a configuration (TMessagePluginType, KV_MESSAGE_PLUGINS) is declared
// with the application object (Common/UlvoApplication.h).

// Recipient kinds; the value is the code stored in CODE_AIMTYPE.
enum TAimType { atUser = 1, atGroup = 2, atComputer = 3 };
// Message types; the value is the code stored in CODE_MESSAGETYPE. A shut-down message is obeyed
// only when its sender is an administrator.
// Scoped: the dialog kinds of the framework use the same short names.
enum class TMessageType { mtInfo = 1, mtTip = 2, mtWarning = 3, mtError = 4, mtShutdown = 5 };
// Importance codes run from 1 (very low) to 5 (very high).

class EKvMessage : public Exception {
public:
    using Exception::Exception;
};

class TKvMessage : public TComponent {
    Q_OBJECT
public:
    explicit TKvMessage(QObject* AOwner = nullptr) : TComponent(AOwner) {}

    int Code_Message = 0;
    int Code_Importance = 0;
    int Code_AimType = 0;
    int Code_MessageType = 0;
    QString Text;
    TDateTime Date = 0;
    QString Sender;
    QString Computer;
    QString Aim;
    // Display names; the store sends only the codes.
    QString AimType;
    QString MessageType;
    QString Importance;
    QString ReportFile;
    QString Link;
    bool ReadFlag = false;
};

// Whether a received message may shut the program down: only a shut-down message whose sender is
// the administrator.
bool KvMayObeyShutdown(const TKvMessage& AMessage);
