#pragma once
// The shared vocabulary of the platform: enumerations (settings store their ordinals), the modal
// window request, the alias record, the event types and the table of text separators.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class TDataSet;
class TStringList;

// Comparison sign of colouring rules, link parameters and CompareParts.
enum TSign { snEqual, snGreater, snLess, snNotEqual, snGreaterEqual, snLessEqual, snInside, snInsideLeft, snInsideRight };
// The data access library of a meta source.
enum TDataTechnology { dtBDE, dtADO, dtCDE, dtClient, dtCustom, dtWebService, dtIBX };
// What a meta source repeats once after reconnecting.
enum TKvRecconectType { rtActiveTrue, rtFieldDefsUpdate };
// The kind of data set of a meta source.
enum TDataType { dtTable, dtQuery, dtQueryTable };
// The kind of relation between meta tables.
enum TRelationType { rtNone, rtFilter, rtFindKey };
// Target format of a grid or report export.
enum TExportFormat { efExcel, efWord, efHTML, efPDF, efDOCX };
// How a detail meta source follows its master.
enum TFilterType { ftFilter, ftQueryString, ftQueryParam };
// The kind of a link parameter.
enum TParameterType { ptFilter, ptInfo, ptSpecial, ptOverlay };
// Direction of a cell move in the planning grid.
enum TDirection { diLeft, diRight, diUp, diDown };
// The kind of an input cell of the parameter input dialog.
enum TValueInputType { itString, itDate, itFloat, itCheck, itWindow, itEditMask, itList, itCounter, itMemo };
// Keyboard layout.
enum TKvLanguage { laRus, laEng };
// Where the cursor goes after an insert through the edit dialog.
enum TKvGoAfterInsert { aiNone, aiLast, aiInserted };
// A menu row launched normally or in design mode.
enum TKvMenuLaunchType { ltCommon, ltDesign };
// Which part of a command text KvExtractFileParam returns.
enum TKvFilePart { fpWhole, fpFile, fpParams };
// Target alphabet of KvTransLiterate.
enum TKvTranslitereationType { tltCyrillic, tltLatinic };

// The stored texts of TFilterType.
QString FilterTypeToString(TFilterType AType);
// ftFilter for an unknown text.
TFilterType StringToFilterType(const QString& AText);

// The request and the answer of a modal window call.
struct TAskWindowRec {
    QString Window;           // a menu row's code, or its group and name joined by "."
    QString Caption;
    QString KeyFieldName;
    QString Value;
    QString FormatDisplayStr; // how the chosen record is shown
    QString DisplayStr;
    QString SelectedFieldName;
    QString SelectedFieldCaption;
    QString SelectedFieldValue;
    bool Accepted = false;
};

// One BDE alias as the configuration program saves it.
struct TAliasInfo {
    QString Name;
    QString Driver;
    QString Server;
    QString User;
    QString Path;
    QString Default;
};

// Event types: empty means not set.
using TKvMenuRunProgramEvent = std::function<bool(QObject* Sender, TKvMenuLaunchType ALaunchType)>;
using TKvChooseMenuItem = std::function<bool(QObject* Sender, int& ACode, const QString& AMethod)>;
using TKvGrantWindowRolesEvent = std::function<bool(QObject* Sender, int AWindowId, const QString& Caption)>;
using TKvGrantButtonRolesEvent =
    std::function<bool(QObject* Sender, int AWindowId, int AButtonId, const QString& Caption)>;
using TProgressNotifyEvent =
    std::function<void(QObject* Sender, int ACurrent, int AMax, const QString& AMessage)>;
using TCallVariableEvent = std::function<QString(const QString& AVarName)>;
using TReplaceTextEvent = std::function<QString(const QString& AText)>;
using TMacroReplaceEvent = std::function<QString(QObject* Sender, const QString& AText)>;
using TCallWindowEvent = std::function<TAskWindowRec(const TAskWindowRec& AWindow)>;
using TFindDataSetByName = std::function<TDataSet*(const QString& AName)>;
using TShowWindowEvent = std::function<void(const QString& ACaption)>;
using TDBConnectEvent = std::function<void(QObject* Sender, const QString& ADatabaseName)>;
using TFillDropListEvent =
    std::function<bool(QObject* Sender, const QString& AFielldName, TStringList* AKeyCodes)>;
using TKvShowMemoText = std::function<void(QObject* Sender, const QString& AText)>;

// The characters that end a word: blank : ; . , = ( ) [ ] < > + - ' " LF CR.
const QStringList& KvTextSparators();
// True when c is one of the text separators.
bool KvIsTextSeparator(QChar c);
