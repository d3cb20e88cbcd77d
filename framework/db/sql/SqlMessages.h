#pragma once
// Texts of the query layer and its back ends; tests compare against these. The part of a text
// between two "~" is the reason in the user's words: the error window shows it as its main text.
#include <QString>

namespace msg {

inline const QString SqlMixedParams = QStringLiteral("Нельзя смешивать позиционные и именованные параметры");
inline const QString SqlParamNotFound = QStringLiteral("Параметр '%1' не найден");
inline const QString SqlNoResultSet = QStringLiteral("Запрос не возвращает набор данных");
inline const QString SqlRecordChanged = QStringLiteral("Запись изменена или удалена другим пользователем");
// A change that waited longer than the lock timeout for another workstation's transaction.
inline const QString SqlRecordLocked =
    QStringLiteral("Запись изменяется другим пользователем: ожидание её освобождения превысило %1 с (%2)");
inline const QString SqlNoProcedures = QStringLiteral("Хранимые процедуры не поддерживаются базой данных SQLite");
inline const QString SqlDatabaseFileNotFound = QStringLiteral("~Файл базы данных '%1' не найден~");
inline const QString SqlNotConnected = QStringLiteral("Нет соединения с базой данных");
// A connection that could not be made: the reason in words (one of the SqlConnect… texts, or none),
// the server's or driver's own text on the lines after it (KvCannotConnectMessage).
inline const QString SqlCannotConnect = QStringLiteral("Не удалось подключиться к базе данных '%1'");
inline const QString SqlConnectLogin = QStringLiteral("неверное имя пользователя или пароль");
inline const QString SqlConnectNoServer =
    QStringLiteral("сервер базы данных не отвечает (он не запущен или недоступен по сети)");
inline const QString SqlConnectNoDatabase = QStringLiteral("база данных не найдена на сервере");
inline const QString SqlConnectNoDsn = QStringLiteral("источник данных ODBC не описан на этой рабочей станции");
inline const QString SqlConnectNoDriver = QStringLiteral("драйвер ODBC не установлен");
inline const QString SqlConnectShutdown = QStringLiteral("база данных закрыта администратором");
inline const QString SqlError = QStringLiteral("Ошибка выполнения SQL: %1");
// Refusals of the database: the reason in words, the driver's own text after it.
inline const QString SqlRefusedForeignKey =
    QStringLiteral("~Нарушена ссылочная целостность: запись связана с другими данными~ (%1)");
inline const QString SqlRefusedUnique = QStringLiteral("~Такая запись уже есть: нарушена уникальность ключа~ (%1)");
inline const QString SqlRefusedNotNull = QStringLiteral("~Не заполнено обязательное поле~ (%1)");
inline const QString SqlRefusedCheck = QStringLiteral("~Значение не прошло проверку базы данных~ (%1)");
inline const QString SqlRefused = QStringLiteral("~База данных отказала в изменении данных~ (%1)");
inline const QString SqlTransactionActive = QStringLiteral("Транзакция уже активна");
inline const QString SqlTransactionNotActive = QStringLiteral("Транзакция не активна");
inline const QString SqlUnknownDriver = QStringLiteral("Неизвестный драйвер базы данных '%1'");
inline const QString SqlParamCount = QStringLiteral("Ожидалось параметров: %1, передано: %2");
inline const QString SqlConnectionLost = QStringLiteral("~Соединение с базой данных потеряно~");
inline const QString SqlRowsChangedAfterLoss =
    QStringLiteral("~Соединение с базой данных было потеряно, и строки изменились: прочитаны не все строки, обновите данные~");
inline const QString SqlTableNameEmpty = QStringLiteral("Не задано имя таблицы");
inline const QString SqlBadIdentifier = QStringLiteral("Недопустимое имя '%1'");

inline const QString FbUnsupportedCharset = QStringLiteral("Кодировка '%1' не поддерживается");
inline const QString FbUnknownTpb = QStringLiteral("Неизвестный параметр транзакции '%1'");
inline const QString FbLibrary = QStringLiteral("Не удалось загрузить клиентскую библиотеку Firebird");

inline const QString BdeDriverUnsupported = QStringLiteral("Драйвер BDE '%1' не поддерживается");
inline const QString BdeAliasNotFound = QStringLiteral("Не найден алиас %1");
inline const QString BdeAliasExists = QStringLiteral("Алиас %1 уже существует");
inline const QString BdeNoDatabase = QStringLiteral("Не задана база данных");


inline const QString AccessDamaged =
    QStringLiteral("Файл '%1' — повреждённая или неполная база данных MS Access (%2); файл не изменён");
inline const QString AccessRow = QStringLiteral("Перенос базы данных MS Access '%1' в SQLite не выполнен: таблица '%2', "
                                               "строка %3: %4; файл не изменён");
inline const QString AccessStopped = QStringLiteral("Перенос базы данных MS Access '%1' в SQLite остановлен; файл не изменён");
// The reading process ended by a signal from outside (a kill, the system's shutdown or its memory
// killer): the file is not to blame.
inline const QString AccessInterrupted = QStringLiteral("Перенос базы данных MS Access '%1' в SQLite прерван: процесс "
                                                       "чтения завершён извне (сигнал %2); файл не изменён");
inline const QString AccessWrite = QStringLiteral("Не удалось записать файл '%1': %2");
inline const QString AccessNotAccess = QStringLiteral("Файл '%1' — не база данных MS Access");
inline const QString AdoExcel = QStringLiteral("Источник данных Excel не поддерживается");
inline const QString AdoProvider = QStringLiteral("Провайдер ADO '%1' не поддерживается");
inline const QString AdoBadString = QStringLiteral("Неверная строка подключения ADO: %1");
inline const QString AdoNoDataSource = QStringLiteral("В строке подключения не указан источник данных: %1");

} // namespace msg

// The message of a failed connection to ADatabase: the reason in the user's words marked as the
// message's reason, then the server's own text on the next line.
inline QString KvCannotConnectMessage(const QString& ADatabase, const QString& AReason, const QString& AServerText)
{
    QString text = QLatin1Char('~') + msg::SqlCannotConnect.arg(ADatabase);
    if (!AReason.isEmpty())
        text += QStringLiteral(": ") + AReason;
    text += QLatin1Char('~');
    if (!AServerText.trimmed().isEmpty())
        text += QLatin1Char('\n') + AServerText.trimmed();
    return text;
}
