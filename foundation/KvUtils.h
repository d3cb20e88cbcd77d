#pragma once
// The toolbox of the system: words and delimited text, switch strings, tags, keyboard layout and
// Latin spelling, files, folders and the machine, comparison by sign, and the SQL text rewriting
// of sort clauses, search markers and select lists. Positions are counted from 1; 0 means absent.
#include "foundation/KvConst.h"
#include "framework/db/FieldDefs.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class QImage;
class QObject;

// ---- Case and blanks ----
// Upper case as the system compares texts: every letter mapped one to one, except that
// "ё" is not counted as a letter and stays as it is.
QString KvUpperCase(const QString& AString);
// Removes leading and trailing blanks and control characters (every code up to 32).
QString KvTrim(const QString& AString);
QString KvTrimLeft(const QString& AString);
QString KvTrimRight(const QString& AString);
// Case-insensitive equality in the sense of KvUpperCase.
bool KvSameText(const QString& A, const QString& B);

// ---- Words and delimited text ----
// The text before the first Border, trimmed; ASource loses it and the Border. Without a Border:
// all of ASource, trimmed, and ASource becomes empty.
QString KvCutWord(QString& ASource, QChar Border);
QString KvCutWord(QString& ASource, const QString& Border);
// One field from AStartPosition up to the next ABorder, trimmed; AStartPosition moves past it.
QString KvFindWord(const QString& ASource, QChar ABorder, int& AStartPosition);
QString KvChangeWord(const QString& ASource, const QString& OldWord, const QString& NewWord);  // first, with case
QString KvChangeWordN(const QString& ASource, const QString& OldWord, const QString& NewWord); // first, without case
QString KvChangeWords(const QString& ASource, const QString& OldWord, const QString& NewWord); // all, with case
int KvPosN(const QString& APart, const QString& AString);
int PosEx(const QString& SubStr, const QString& S, int Offset = 1);
QString KvNoBracket(const QString& AString);
QString KvDropQuotes(const QString& AString);
bool KvIsAlpha(QChar Value);
// Decimal, or hexadecimal behind "$", "0x" or "0X" (eight digits fill the 32 bits).
bool KvTryStrToInt(const QString& AStr, int& AValue);
int KvInteger(const QString& AStr, int ADefault);
// Right-aligned in 15 characters with thousand separators and ANumber decimals.
QString KvFormatFloatToString(double AValue, int ANumber);
int ExtractYear(double ADate);
int DaysPerMonth(int AYear, int AMonth);

// The field type whose name ("ftString" ...) equals AStr exactly; ftUnknown for any other text.
TFieldType StrToFieldType(const QString& AStr);

// ---- Switch strings ----
bool KvSwitchOn(const QString& AString, const QString& ASwitch);
QString KvSwitchParam(const QString& AString, const QString& ASwitch, int AParamNo = 0,
                      const QString& ASeparator = QStringLiteral(","));
QString KvSwitchBlockByIndex(const QString& AString, const QString& ASwitch, int AIndex,
                             const QString& ASeparator = QStringLiteral(";"));

// ---- Tags ----
QString KvGetStringByTags(const QString& AString, const QString& ATagFrom, const QString& ATagTo);
// Raises EKvException "Не найдены теги для вставки ..." when a tag is missing.
QString KvReplaceStringByTags(const QString& AString, const QString& ANewVale, const QString& ATagFrom,
                              const QString& ATagTo);

// ---- Keyboard, letters and Latin spelling ----
// The keyboard layout: on an X desktop the X keyboard's group of the English ("us") or the
// Russian ("ru") layout; without X the process's own notion. The login dialog shows and sets it.
void KvTurnLanguage(TKvLanguage ALanguage);
TKvLanguage KvGetLanguage();
// The keyboard layout in force as a short name: "RU", "EN" for the English layout, else the
// desktop's name of the layout in capitals.
QString KvKeyboardLayoutName();
QString KvStrToLatin(const QString& AString);
QString KvTransLiterate(const QString& AString, TKvTranslitereationType AType);

// ---- Files, folders and the machine ----
void KvAddSlash(QString& AString);
QString KvAddPathSlash(const QString& APath);
QString KvAddHttpSlash(const QString& AAddress);
QString KvReplacePath(const QString& AFileName, const QString& APath);
QString KvExtractHostByPath(const QString& APath);
QString KvExtractFileParam(const QString& AFileString, TKvFilePart APprt);
// Names of the entries that match a folder with a mask ("dir/*.ini"); false when none.
bool KvFindFiles(const QString& APath, QStringList& AList);
// Windows-style attribute bits: 2 hidden, 16 folders; plain files always count.
int KvFileCount(const QString& APath, int AFileAttr);
// Deletes the matching files; each one that cannot be deleted is reported in a message box
// ("Не могу удалить файл " and its full name) and its full name goes to AFailed.
bool KvDeleteFiles(const QString& ADirectoryName, const QString& AMask, QStringList* AFailed = nullptr);
QString KvGetTempDir();
QString KvGetTempPath();
QString KvGetApplicationData();
QString KvGetCommonApplicationData();
// The special folder of a Windows CSIDL number (created when missing); empty for others.
QString KvGetWindowsPath(int CSIDL);
// The user's documents folder of the folder service (KV_DOCUMENTS, else the desktop's one), with a
// closing "/", created when missing: the folder save dialogs start in. Empty when it cannot be made.
QString KvDocumentsFolder();
qint64 KvAPIFreeSpace(const QString& AResource);
QString KvComputerName();
QString KvGetComputerNetName();
// True when the BDE alias registry answers; false on any error.
bool KvBDEExists();
// Every parameter line of the BDE alias AAlias that begins with AParamName and "=" becomes
// AParamName "=" AValue, and the alias is modified when any line changed (a parameter the alias
// lacks is not added); whether a line changed. An unknown alias raises the registry's error.
bool KvChangeAliasParam(const QString& AAlias, const QString& AParamName, const QString& AValue);
void KvLoadPixFromFile(const QString& AFileName, QImage& ABitmap);
// A path as the file system knows it, for a dialog, a question or a message (the configuration's
// macros replaced, "\\" as "/"); the path as written when this workstation cannot resolve it.
QString KvShownPath(const QString& APath);
// Saves the picture as BMP or JPEG by the name's extension (through KvSaveImageFile).
void KvSavePixToFile(const QString& AFileName, const QImage& ABitmap, int ACompression);
// Saves a picture in AFormat ("BMP", "JPEG") whole or not at all: written beside the file and
// renamed over it; EKvException with the reason on a failure (the old file stays).
void KvSaveImageFile(const QString& AFileName, const QImage& AImage, const char* AFormat, int AQuality = -1);
bool KvSetClipboardText(const QString& AText);

// ---- Comparison ----
bool CompareParts(const QVariant& APartOne, const QVariant& APartTwo, TSign ASign);

// Calls AObject's published notify method (looked up without case) with Sender; nothing for a null
// object. A missing method raises "Метод не найден."; an error of the method comes back as
// "Ошибка при запуске метода." with its message; a silent stop stays silent.
void KvRunNotifyEvent(QObject* AObject, const QString& AMethodName, QObject* Sender);

// ---- SQL text ----
QString MakeSQLOrder(const QString& ASQLText, const QString& AFieldName);
QString MakeSQLOrderByNumber(const QString& ASQLText, int AFieldNumber);
// Before the first GROUP BY, else before the first ORDER BY, else at the end (found without case).
QString KvInsertBeforeOrderBy(const QString& ASQL, const QString& AString);
QString KvReplaceSQLLike(const QString& ASQLText, const QString& ALikeExpr);
QString KvFindFieldFromSQL(const QString& AText, const QString& AFieldAlias);
bool KvIsSQLFieldNotSimple(const QString& AField);
QString KvReplaceQuotationMark(const QString& AString);

// ---- Values in script source ----
// Every "[name]" macro AMacro (case ignored) of a script text replaced by AValue so that the value
// stays a value: inside a string constant of its line, its text (a line break joins the constant
// through Chr); outside one, a number as the number (a decimal comma read as a point, a negative
// one in parentheses), "True" or "False" as the truth word, anything else a string constant of
// the value's text. A string constant cannot hold an apostrophe, and a script's SQL text writes
// its own quotes as "<QUOTE_0027>": the value's apostrophes, and a "<" of it that would begin one
// of the SQL text tokens, go in as marks of their own (KvScriptValueQuote, KvScriptValueLess).
// Whoever reads a script's string gets the value's own characters back (KvScriptPlainText); the
// SQL functions, after decoding the tokens, get the apostrophe doubled (KvScriptSqlText), so that
// the value stays one value of the statement. The marks are control characters no value keeps:
// a value's own ones go in as "?".
QString KvReplaceScriptValue(const QString& AText, const QString& AMacro, const QString& AValue);
inline constexpr QChar KvScriptValueQuote{0x01};
inline constexpr QChar KvScriptValueLess{0x02};
QString KvScriptPlainText(const QString& AText);
QString KvScriptSqlText(const QString& ADecodedSql);
