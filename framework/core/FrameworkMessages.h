#pragma once
// Every text the framework itself shows; tests compare against these.
#include <QString>

namespace msg {

inline const QString OperationInterrupted = QStringLiteral("Операция прервана пользователем");
inline const QString EncodingError = QStringLiteral("Символ «%1» (U+%2) не представим в кодировке windows-1251");

// The data-set layer (framework/db).
inline const QString NotEditing = QStringLiteral("Набор данных не находится в режиме редактирования");
inline const QString FieldReadOnly = QStringLiteral("Поле '%1' нельзя изменять");
inline const QString InvalidFieldValue = QStringLiteral("'%1' — недопустимое значение для поля '%2'");
inline const QString FieldOutOfRange = QStringLiteral("Значение %1 вне допустимого диапазона поля '%2' (%3..%4)");
inline const QString FieldNotFound = QStringLiteral("Поле '%1' не найдено");
inline const QString FieldRequired = QStringLiteral("Поле '%1' должно иметь значение");
inline const QString DuplicateFieldName = QStringLiteral("Поле с именем '%1' уже существует");
inline const QString FieldTypeMismatch = QStringLiteral("Поле '%1' имеет другой тип");
inline const QString DataSetEmpty = QStringLiteral("Набор данных пуст");
inline const QString DataSetClosed = QStringLiteral("Набор данных закрыт");
inline const QString DataSetOpen = QStringLiteral("Операция невозможна на открытом наборе данных");
inline const QString DataSetReadOnly = QStringLiteral("Набор данных открыт только для чтения");
inline const QString NoFieldDefs = QStringLiteral("Не заданы поля набора данных");
inline const QString RecordNotFound = QStringLiteral("Запись не найдена");
inline const QString KeyViolation = QStringLiteral("Нарушение уникальности ключа в индексе '%1'");
inline const QString IndexNotFound = QStringLiteral("Индекс '%1' не найден");
inline const QString CircularDataLink = QStringLiteral("Циклическая ссылка между источниками данных");
inline const QString FieldCountMismatch = QStringLiteral("Число значений (%1) не совпадает с числом полей (%2)");
inline const QString NoIndexFields = QStringLiteral("Для поиска по ключу не заданы поля индекса");
inline const QString NotDataPacket = QStringLiteral("Файл '%1' не является пакетом данных: %2");
inline const QString FilterError = QStringLiteral("Ошибка в выражении фильтра (позиция %1): %2");
inline const QString FilterFieldNotData = QStringLiteral("Поле '%1' нельзя использовать в фильтре");
inline const QString FilterExpected = QStringLiteral("ожидалось %1");
inline const QString FilterUnexpected = QStringLiteral("неожиданный символ «%1»");
inline const QString FilterUnexpectedEnd = QStringLiteral("неожиданный конец выражения");
inline const QString FilterUnclosedString = QStringLiteral("не закрыта строка");
inline const QString FilterUnclosedComment = QStringLiteral("не закрыт комментарий");
inline const QString FilterUnknownFunction = QStringLiteral("неизвестная функция %1");
inline const QString FilterArgCount = QStringLiteral("неверное число аргументов функции %1");
inline const QString FilterNullCompare = QStringLiteral("сравнение с NULL допустимо только через = и <>");
inline const QString FilterBadLiteral = QStringLiteral("значение '%1' нельзя привести к типу поля '%2'");
inline const QString FilterTypeMismatch = QStringLiteral("несовместимые типы операндов");
inline const QString FilterNotBoolean = QStringLiteral("выражение не является условием");

// Numbers and dates.
inline const QString InvalidFloat = QStringLiteral("'%1' — неверное число");
inline const QString InvalidInteger = QStringLiteral("'%1' — неверное целое число");
inline const QString InvalidDate = QStringLiteral("'%1' — неверная дата");
inline const QString InvalidTime = QStringLiteral("'%1' — неверное время");
inline const QString InvalidDateParts = QStringLiteral("Неверная дата: год %1, месяц %2, день %3");
inline const QString InvalidTimeParts = QStringLiteral("Неверное время: %1:%2:%3.%4");

// String lists and text files.
inline const QString ListIndexError = QStringLiteral("Индекс списка вне границ (%1)");
inline const QString SortedListError = QStringLiteral("Операция не разрешена для сортированного списка");
inline const QString DuplicateString = QStringLiteral("Список не допускает дубликатов");
inline const QString FileReadError = QStringLiteral("~Не удалось прочитать файл '%1': %2~");
inline const QString FileWriteError = QStringLiteral("~Не удалось записать файл '%1': %2~");

// Components, application, dialogs, long operations.
inline const QString DuplicateComponentName = QStringLiteral("Компонент с именем '%1' уже существует");
inline const QString InvalidComponentName = QStringLiteral("'%1' — недопустимое имя компонента");
inline const QString ApplicationError = QStringLiteral("Ошибка при выполнении приложения.");
inline const QString OperationRunning = QStringLiteral("Операция уже выполняется");
inline const QString UnknownException = QStringLiteral("Неизвестная ошибка");
inline const QString Confirmation = QStringLiteral("Подтверждение");
inline const QString Warning = QStringLiteral("Предупреждение");
inline const QString Error = QStringLiteral("Ошибка");
inline const QString Information = QStringLiteral("Информация");
inline const QString ButtonYes = QStringLiteral("Да");
inline const QString ButtonNo = QStringLiteral("Нет");
inline const QString ButtonOk = QStringLiteral("ОК");
inline const QString ButtonCancel = QStringLiteral("Отмена");
inline const QString ButtonAbort = QStringLiteral("Прервать");
inline const QString ButtonRetry = QStringLiteral("Повторить");
inline const QString ButtonIgnore = QStringLiteral("Пропустить");
inline const QString ButtonAll = QStringLiteral("Все");
inline const QString ButtonNoToAll = QStringLiteral("Нет для всех");
inline const QString ButtonYesToAll = QStringLiteral("Да для всех");
inline const QString ButtonClose = QStringLiteral("Закрыть");
inline const QString Details = QStringLiteral("Подробности");
inline const QString SelectFolder = QStringLiteral("Выбор папки");
inline const QString OpenFile = QStringLiteral("Открыть файл");
inline const QString SaveFile = QStringLiteral("Сохранить файл");

// Colours, fonts, keys.
inline const QString InvalidColor = QStringLiteral("'%1' — неверный цвет");

// Paths and platform services.
inline const QString PathUnavailable = QStringLiteral("Путь '%1' недоступен на этой рабочей станции");
inline const QString LibraryLoadError = QStringLiteral("Не удалось загрузить библиотеку %1: %2");
inline const QString LibraryFunctionMissing = QStringLiteral("В библиотеке %1 нет функции %2");
inline const QString LibraryNameRefused = QStringLiteral("имя библиотеки должно быть без пути");
inline const QString LibraryNotFound = QStringLiteral("файл не найден в папке %1");
inline const QString UrlRefused = QStringLiteral("Адрес '%1' не открывается: допускаются только http, https и mailto");
inline const QString DocumentNotFound = QStringLiteral("Файл '%1' не найден");
inline const QString DocumentOpenError = QStringLiteral("Не удалось открыть '%1'");
inline const QString ProcessStartError = QStringLiteral("Не удалось запустить '%1': %2");
inline const QString EmptyCommand = QStringLiteral("пустая командная строка");
inline const QString FileLockError = QStringLiteral("Не удалось открыть файл блокировки '%1': %2");

} // namespace msg
