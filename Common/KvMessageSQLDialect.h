#pragma once
// The statement texts of the message store in the five SQL dialects a connection can name. The
// unread and the all-messages selects differ in how they join the dictionaries and read READFLAG
// (an integer 0/1, or a Boolean in Firebird 3.0 and MS Access); delete and send are common.
#include "framework/core/Component.h"

class TKvMessageSQLDialect : public TComponent {
    Q_OBJECT
public:
    explicit TKvMessageSQLDialect(QObject* AOwner = nullptr) : TComponent(AOwner) {}
    virtual QString GetSqlAllMessages() const = 0;
    virtual QString GetSqlUnreadedMessages() const = 0;
    virtual QString GetSqlDeleteMessages() const = 0;
    virtual QString GetSqlReadMessage() const = 0;
    virtual QString GetSqlReadAllMessages() const = 0;
    virtual QString GetSqlSendMessage() const = 0;
    QString SqlAllMessages() const { return GetSqlAllMessages(); }
    QString SqlUnreadedMessages() const { return GetSqlUnreadedMessages(); }
    QString SqlDeleteMessages() const { return GetSqlDeleteMessages(); }
    QString SqlReadMessage() const { return GetSqlReadMessage(); }
    QString SqlReadAllMessages() const { return GetSqlReadAllMessages(); }
    QString SqlSendMessage() const { return GetSqlSendMessage(); }

    // The dialect of a name, compared exactly: any other name (the empty one too) gives ANSI SQL-92.
    static TKvMessageSQLDialect* Create(const QString& AName, QObject* AOwner = nullptr);
    // The five names, in the order they are compared.
    static QStringList DialectNames();
};

// The parts every dialect shares.
class TKvMessageCommonSQLDialect : public TKvMessageSQLDialect {
    Q_OBJECT
public:
    using TKvMessageSQLDialect::TKvMessageSQLDialect;
    QString GetSqlDeleteMessages() const override;
    QString GetSqlSendMessage() const override;
};

class TKvMessageAnsi89SQLDialect : public TKvMessageCommonSQLDialect {
    Q_OBJECT
public:
    using TKvMessageCommonSQLDialect::TKvMessageCommonSQLDialect;
    static QString GetSqlDialectName() { return QStringLiteral("ANSI SQL-89"); }
    QString GetSqlAllMessages() const override;
    QString GetSqlUnreadedMessages() const override;
    QString GetSqlReadMessage() const override;
    QString GetSqlReadAllMessages() const override;
};

class TKvMessageAnsi92SQLDialect : public TKvMessageCommonSQLDialect {
    Q_OBJECT
public:
    using TKvMessageCommonSQLDialect::TKvMessageCommonSQLDialect;
    static QString GetSqlDialectName() { return QStringLiteral("ANSI SQL-92"); }
    QString GetSqlAllMessages() const override;
    QString GetSqlUnreadedMessages() const override;
    QString GetSqlReadMessage() const override;
    QString GetSqlReadAllMessages() const override;
};

class TKvMessageFirebird2SQLDialect : public TKvMessageAnsi92SQLDialect {
    Q_OBJECT
public:
    using TKvMessageAnsi92SQLDialect::TKvMessageAnsi92SQLDialect;
    static QString GetSqlDialectName() { return QStringLiteral("Firebird 2.x"); }
};

class TKvMessageFirebird3SQLDialect : public TKvMessageCommonSQLDialect {
    Q_OBJECT
public:
    using TKvMessageCommonSQLDialect::TKvMessageCommonSQLDialect;
    static QString GetSqlDialectName() { return QStringLiteral("Firebird 3.0"); }
    QString GetSqlAllMessages() const override;
    QString GetSqlUnreadedMessages() const override;
    QString GetSqlReadMessage() const override;
    QString GetSqlReadAllMessages() const override;
};

class TKvMessageMSAccessSQLDialect : public TKvMessageCommonSQLDialect {
    Q_OBJECT
public:
    using TKvMessageCommonSQLDialect::TKvMessageCommonSQLDialect;
    static QString GetSqlDialectName() { return QStringLiteral("MS Access"); }
    QString GetSqlAllMessages() const override;
    QString GetSqlUnreadedMessages() const override;
    QString GetSqlReadMessage() const override;
    QString GetSqlReadAllMessages() const override;
};
