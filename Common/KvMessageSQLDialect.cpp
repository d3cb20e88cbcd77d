#include "Common/KvMessageSQLDialect.h"

#include "Common/KvSqlLines.h"

namespace {

const auto Sql = KvSqlLines;

const char* kColumns = R"(
SELECT
  MSG.CODE_MESSAGE,
  MSG.CODE_IMPORTANCE,
  MSG.CODE_AIMTYPE,
  MSG.CODE_MESSAGETYPE,
  MSG.BYDATE,
  MSG.ATEXT,
  MSG.SENDERNAME,
  MSG.COMPUTER,
  MSG.AIM,
)";

const char* kNames = R"(
  MSG_T.NAME AS MESSAGETYPE_NAME,
  MSG_I.NAME AS IMPORTANCE_NAME,
  MSG_AIMTYPE.NAME AS AIMTYPE_NAME,
  MSG.REPORT_FILE,
  MSG.LINK
)";

const char* kJoins92 = R"(
FROM ULVO_MESSAGE MSG
JOIN ULVO_IMPORTANCE MSG_I ON MSG_I.CODE_IMPORTANCE = MSG.CODE_IMPORTANCE
JOIN ULVO_MESSAGETYPE MSG_T ON MSG_T.CODE_MESSAGETYPE = MSG.CODE_MESSAGETYPE
JOIN ULVO_AIMTYPE MSG_AIMTYPE ON MSG_AIMTYPE.CODE_AIMTYPE = MSG.CODE_AIMTYPE
)";

const char* kJoinsAccess = R"(
FROM (((ULVO_MESSAGE MSG
INNER JOIN ULVO_IMPORTANCE MSG_I ON MSG_I.CODE_IMPORTANCE = MSG.CODE_IMPORTANCE)
INNER JOIN ULVO_MESSAGETYPE MSG_T ON MSG_T.CODE_MESSAGETYPE = MSG.CODE_MESSAGETYPE)
INNER JOIN ULVO_AIMTYPE MSG_AIMTYPE ON MSG_AIMTYPE.CODE_AIMTYPE = MSG.CODE_AIMTYPE)
)";

const char* kAllWhere = R"(
WHERE (MSG.CODE_AIMTYPE = 1 AND MSG.AIM = :AUSERNAME)
   OR (MSG.CODE_AIMTYPE = 2 AND MSG.AIM = :AGROUPNAME)
   OR (MSG.CODE_AIMTYPE = 3 AND MSG.AIM = :ACOMPUTERNAME)
ORDER BY MSG.BYDATE DESC
)";

QString UnreadWhere(const char* ATest)
{
    return Sql(ATest) + QStringLiteral("\r\n") + Sql(R"(
  AND ((MSG.CODE_AIMTYPE = 1 AND MSG.AIM = :AUSERNAME)
    OR (MSG.CODE_AIMTYPE = 2 AND MSG.AIM = :AGROUPNAME)
    OR (MSG.CODE_AIMTYPE = 3 AND MSG.AIM = :ACOMPUTERNAME)
      )
ORDER BY MSG.BYDATE
)");
}

QString Join(std::initializer_list<QString> AParts)
{
    QStringList parts(AParts);
    return parts.join(QStringLiteral("\r\n"));
}

const QString kReadFlag = QStringLiteral("  MSG.READFLAG,");
const QString kReadFlagCase = Sql(R"(
  CASE
    WHEN MSG.READFLAG IS TRUE
    THEN 1
    ELSE 0
  END AS READFLAG,
)");
const QString kReadFlagIif = QStringLiteral("  IIF(MSG.READFLAG, 1, 0) AS READFLAG,");

QString ReadAll(const char* ASet, const char* ATest)
{
    return Join({QStringLiteral("UPDATE ULVO_MESSAGE"), QString::fromLatin1(ASet), QString::fromLatin1(ATest),
                 Sql(R"(
  (   (CODE_AIMTYPE = 1 AND AIM = :AUSERNAME)
   OR (CODE_AIMTYPE = 2 AND AIM = :AGROUPNAME)
   OR (CODE_AIMTYPE = 3 AND AIM = :ACOMPUTERNAME) )
)")});
}

} // namespace

TKvMessageSQLDialect* TKvMessageSQLDialect::Create(const QString& AName, QObject* AOwner)
{
    if (AName == TKvMessageAnsi89SQLDialect::GetSqlDialectName())
        return new TKvMessageAnsi89SQLDialect(AOwner);
    if (AName == TKvMessageAnsi92SQLDialect::GetSqlDialectName())
        return new TKvMessageAnsi92SQLDialect(AOwner);
    if (AName == TKvMessageFirebird2SQLDialect::GetSqlDialectName())
        return new TKvMessageFirebird2SQLDialect(AOwner);
    if (AName == TKvMessageFirebird3SQLDialect::GetSqlDialectName())
        return new TKvMessageFirebird3SQLDialect(AOwner);
    if (AName == TKvMessageMSAccessSQLDialect::GetSqlDialectName())
        return new TKvMessageMSAccessSQLDialect(AOwner);
    return new TKvMessageAnsi92SQLDialect(AOwner);
}

QStringList TKvMessageSQLDialect::DialectNames()
{
    return {TKvMessageAnsi89SQLDialect::GetSqlDialectName(), TKvMessageAnsi92SQLDialect::GetSqlDialectName(),
            TKvMessageFirebird2SQLDialect::GetSqlDialectName(), TKvMessageFirebird3SQLDialect::GetSqlDialectName(),
            TKvMessageMSAccessSQLDialect::GetSqlDialectName()};
}

// ---- common ----

QString TKvMessageCommonSQLDialect::GetSqlDeleteMessages() const
{
    return Sql(R"(
DELETE FROM ULVO_MESSAGE
WHERE (CODE_AIMTYPE = 1 AND AIM = :AUSERNAME)
   OR (CODE_AIMTYPE = 2 AND AIM = :AGROUPNAME)
   OR (CODE_AIMTYPE = 3 AND AIM = :ACOMPUTERNAME)
)");
}

QString TKvMessageCommonSQLDialect::GetSqlSendMessage() const
{
    return Sql(R"(
INSERT INTO ULVO_MESSAGE (
    CODE_IMPORTANCE,
    CODE_AIMTYPE,
    CODE_MESSAGETYPE,
    ATEXT,
    SENDERNAME,
    COMPUTER,
    AIM,
    REPORT_FILE,
    LINK
)
VALUES (
    :CODE_IMPORTANCE,
    :CODE_AIMTYPE,
    :CODE_MESSAGETYPE,
    :ATEXT,
    :SENDERNAME,
    :COMPUTER,
    :AIM,
    :REPORT_FILE,
    :LINK
)
)");
}

// ---- ANSI SQL-89 ----

namespace {
const char* kFrom89 = R"(
FROM ULVO_MESSAGE MSG,
     ULVO_IMPORTANCE MSG_I,
     ULVO_MESSAGETYPE MSG_T,
     ULVO_AIMTYPE MSG_AIMTYPE
WHERE (MSG_I.CODE_IMPORTANCE = MSG.CODE_IMPORTANCE)
  AND (MSG_T.CODE_MESSAGETYPE = MSG.CODE_MESSAGETYPE)
  AND (MSG_AIMTYPE.CODE_AIMTYPE = MSG.CODE_AIMTYPE)
)";
const char* kRecipients89 = R"(
  AND ((MSG.CODE_AIMTYPE = 1 AND MSG.AIM = :AUSERNAME)
    OR (MSG.CODE_AIMTYPE = 2 AND MSG.AIM = :AGROUPNAME)
    OR (MSG.CODE_AIMTYPE = 3 AND MSG.AIM = :ACOMPUTERNAME)
      )
)";
const char* kReadMessage01 = R"(
UPDATE ULVO_MESSAGE
SET READFLAG = 1
WHERE READFLAG = 0 AND CODE_MESSAGE = :CODE_MESSAGE
)";
} // namespace

QString TKvMessageAnsi89SQLDialect::GetSqlAllMessages() const
{
    return Join({Sql(kColumns), kReadFlag, Sql(kNames), Sql(kFrom89), Sql(kRecipients89),
                 QStringLiteral("ORDER BY MSG.BYDATE DESC")});
}

QString TKvMessageAnsi89SQLDialect::GetSqlUnreadedMessages() const
{
    return Join({Sql(kColumns), kReadFlag, Sql(kNames), Sql(kFrom89), QStringLiteral("  AND (MSG.READFLAG = 0)"),
                 Sql(kRecipients89), QStringLiteral("ORDER BY MSG.BYDATE")});
}

QString TKvMessageAnsi89SQLDialect::GetSqlReadMessage() const { return Sql(kReadMessage01); }

QString TKvMessageAnsi89SQLDialect::GetSqlReadAllMessages() const
{
    return ReadAll("SET READFLAG = 1", "WHERE READFLAG = 0 AND");
}

// ---- ANSI SQL-92 and Firebird 2.x ----

QString TKvMessageAnsi92SQLDialect::GetSqlAllMessages() const
{
    return Join({Sql(kColumns), kReadFlag, Sql(kNames), Sql(kJoins92), Sql(kAllWhere)});
}

QString TKvMessageAnsi92SQLDialect::GetSqlUnreadedMessages() const
{
    return Join({Sql(kColumns), kReadFlag, Sql(kNames), Sql(kJoins92), UnreadWhere("WHERE MSG.READFLAG = 0")});
}

QString TKvMessageAnsi92SQLDialect::GetSqlReadMessage() const { return Sql(kReadMessage01); }

QString TKvMessageAnsi92SQLDialect::GetSqlReadAllMessages() const
{
    return ReadAll("SET READFLAG = 1", "WHERE READFLAG = 0 AND");
}

// ---- Firebird 3.0 ----

QString TKvMessageFirebird3SQLDialect::GetSqlAllMessages() const
{
    return Join({Sql(kColumns), kReadFlagCase, Sql(kNames), Sql(kJoins92), Sql(kAllWhere)});
}

QString TKvMessageFirebird3SQLDialect::GetSqlUnreadedMessages() const
{
    return Join({Sql(kColumns), kReadFlagCase, Sql(kNames), Sql(kJoins92), UnreadWhere("WHERE MSG.READFLAG IS FALSE")});
}

QString TKvMessageFirebird3SQLDialect::GetSqlReadMessage() const
{
    return Sql(R"(
UPDATE ULVO_MESSAGE
SET READFLAG = TRUE
WHERE READFLAG IS FALSE AND CODE_MESSAGE = :CODE_MESSAGE
)");
}

QString TKvMessageFirebird3SQLDialect::GetSqlReadAllMessages() const
{
    return ReadAll("SET READFLAG = TRUE", "WHERE READFLAG IS FALSE AND");
}

// ---- MS Access ----

QString TKvMessageMSAccessSQLDialect::GetSqlAllMessages() const
{
    return Join({Sql(kColumns), kReadFlagIif, Sql(kNames), Sql(kJoinsAccess), Sql(kAllWhere)});
}

QString TKvMessageMSAccessSQLDialect::GetSqlUnreadedMessages() const
{
    return Join({Sql(kColumns), kReadFlagIif, Sql(kNames), Sql(kJoinsAccess), UnreadWhere("WHERE MSG.READFLAG = FALSE")});
}

QString TKvMessageMSAccessSQLDialect::GetSqlReadMessage() const
{
    return Sql(R"(
UPDATE ULVO_MESSAGE
SET READFLAG = TRUE
WHERE READFLAG = FALSE AND CODE_MESSAGE = :CODE_MESSAGE
)");
}

QString TKvMessageMSAccessSQLDialect::GetSqlReadAllMessages() const
{
    return ReadAll("SET READFLAG = TRUE", "WHERE (READFLAG = FALSE) AND");
}
