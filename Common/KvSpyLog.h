#pragma once
// The audit recorder: every user action in a data window becomes an event (who, what, when, on
// which computer, in which window, with which data) with a captioned screenshot. Events wait in a
// buffer and are appended as TAB-separated lines to one day file per user and day in the log
// folder, the screenshot as a JPEG file in a folder of the user. When the log folder cannot be
// written the events go to the user's local log folder as well. The recorder also loads day files
// into a log database (see TKvSpyLogDB).
#include "foundation/KvConst.h"
#include "foundation/KvHostServices.h"
#include "framework/core/Component.h"
#include "framework/text/FormatSettings.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class TClientDataSet;
class TKvSpyLogDB;
class TLongOperation;

// The text for a store in code page 1251: each character the code page lacks as the day file
// writes it ("Müller" as "M&#252;ller"); every other character as it is.
QString KvSpyLogCp1251Text(const QString& AText);

// One event of the audit trail.
class TKvLogEvent {
public:
    TKvLogEvent() = default;
    TKvLogEvent(const TKvLogEvent&) = delete;
    TKvLogEvent& operator=(const TKvLogEvent&) = delete;

    QString ActionName;
    TDateTime ByDate = 0;  // the date part of the clock when the event was recorded
    TDateTime ByTime = 0;  // the time of day (with milliseconds)
    QString User;
    QString FormCaption;   // empty without a form
    QString ComputerName;
    QString PicFileName;   // the picture path as read back from a day file
    QString RunName;
    QString Remark;
    int CodeWindow = -1;
    QString FormInitCaption;
    QString Data;          // "NAME|Caption=value" entries joined by "$FD$"
    quint64 Sequence = 0;  // the order in which the program's recorders took their events
    // The form the event was recorded for, while it lives: an edit dialog's opening event holds
    // back its window's later events only while that dialog is still shown.
    QPointer<QWidget> Form;

    // The screenshot as compressed JPEG. Empty when no picture is kept.
    QByteArray Image() const;
    bool HasImage() const { return !FImageBytes.isEmpty(); }
    void SetImage(QByteArray jpeg);
    void ClearImage();

    // The picture path relative to the folder the line goes to: the (safe) user name, "\", the
    // date "yyyymmdd", a blank, the time "hhmmss", a blank, the milliseconds "zzz" and ".jpg".
    QString GetImageFileName() const;
    QString ImageFileName() const { return GetImageFileName(); }
    // The day-file line: twelve fields joined by TAB, CR LF at the end. TAB, CR, LF and the
    // characters code page 1251 lacks are written as "&#number;" (and a "&" before "#" too), so
    // no value can add a field or a line or fail the write; ParseString reads them back.
    QString ToString() const;
    // Fills the fields from a day-file line (without its line end): today for a date, the present
    // time for a time and -1 for a window code that does not parse.
    void ParseString(const QString& AString);
    // The number of TAB-separated fields of a line (a complete line has twelve).
    static int FieldCount(const QString& ALine);

private:
    QByteArray FImageBytes;
};

// The buffer: events in the order of recording, each under its run name.
class TKvLogEvents {
public:
    TKvLogEvents() = default;
    ~TKvLogEvents() { EventsClear(); }
    TKvLogEvents(const TKvLogEvents&) = delete;
    TKvLogEvents& operator=(const TKvLogEvents&) = delete;

    int Count() const { return int(FItems.size()); }
    const QString& Strings(int AIndex) const { return FItems.at(size_t(AIndex)).first; }
    TKvLogEvent* KvLogEvent(int AIndex) const { return FItems.at(size_t(AIndex)).second.get(); }
    TKvLogEvent* Items(int AIndex) const { return KvLogEvent(AIndex); }
    void Add(const QString& ARunName, std::unique_ptr<TKvLogEvent> AEvent);
    void EventsClear() { FItems.clear(); }
    // Drops the first ACount events (those a flush took).
    void RemoveFirst(int ACount) { FItems.erase(FItems.begin(), FItems.begin() + std::min(size_t(ACount), FItems.size())); }

private:
    std::vector<std::pair<QString, std::unique_ptr<TKvLogEvent>>> FItems;
};

class TKvSpyLog : public TComponent, public IKvAuditSink {
    Q_OBJECT
public:
    explicit TKvSpyLog(QObject* AOwner = nullptr);
    // Writes the buffer (waits for pending screenshots first). A failing local write is logged,
    // never thrown out of the destructor.
    ~TKvSpyLog() override;

    // Records one event (the parameters in this order). The screenshot is the client area of
    // AForm when one is given and KeepImage is set.
    void AddEvent(const QString& AUser, const QString& AAction, const QString& ARunName, QWidget* AForm,
                  int ACodeWindow, const QString& AFormInitCaption, const QString& AData, const QString& ARemark);
    // IKvAuditSink.
    void AddEvent(const TKvAuditEvent& AEvent) override;
    // Writes every buffered event and empties the buffer, together with the events that the
    // program's other recorders still hold (each window has its own): all in the order they were
    // taken, so a day file shared by the user's windows reads in time order. A failing write to
    // the log folder sends that event and the recorder's later ones of the flush to the local
    // folder too; a failing local write raises after every event was tried and the buffers were
    // emptied.
    void SaveEventList() override;
    // Appends one line to the day file of AUser and AByDate in APath and stores the picture.
    void SaveEvent(const QString& APath, const QString& AUser, const QString& AImageFileName, const QString& AString,
                   TDateTime AByDate, const QByteArray& AImage);
    // The day file's path: APath + "ddmmyyyy" + " " + the safe user name + ".log".
    static QString LogFileName(const QString& APath, TDateTime ADate, const QString& AUser);
    // Appends the bytes of a line to the day file (created when missing). A file whose last line
    // was cut short (a crash) gets its line end first, so the new line stays whole.
    static void AppendToLogFile(const QString& AFileName, const QByteArray& ALine);
    // Burns the caption band (60 pixels, four white bold lines on black) into the bitmap.
    static void AddImageCaption(QImage& ABitMap, const TKvLogEvent& ALogEvent);
    // The client area of a form as a picture.
    static QImage FormImage(QWidget* AForm);
    // The four lines of the band, and the band drawn from them (safe on a worker thread).
    static QStringList CaptionLines(const TKvLogEvent& ALogEvent);
    static void DrawCaption(QImage& ABitMap, const QStringList& ALines);
    // Creates APath + the safe user name (with missing parents) when it does not exist.
    static void CreateImageFolder(const QString& APath, const QString& AUser);

    // ---- Loading day files into a log database ----
    // Loads the day files of the period (all of them when ADateBegin is 0), then decodes the
    // field values and loads the method names.
    void SaveToDBDirect(TKvSpyLogDB* ALogDB, TDateTime ADateBegin, TDateTime ADateEnd);
    // Loads one day file; bad lines are reported to AErrorList (when given) and skipped.
    void LoadLogFileToDatabase(const QString& AFileName, TKvSpyLogDB* ALogDB, QStringList* AErrorList);
    // Decodes the data of the edit, deletion and procedure-call events of the period.
    void DecodeFieldValues(TKvSpyLogDB* ALogDB, QStringList* AErrorList, TDateTime ADateBegin, TDateTime ADateEnd);
    // Replaces the method names of the database by those of "method_names.ini".
    void LoadMethodNames(TKvSpyLogDB* ALogDB, QStringList* AErrorList);
    // Splits a text at a delimiter: two delimiters in a row give an empty entry, one at the end none.
    static void StringToStringList(const QString& AString, QStringList& AStringList, const QString& ADelimiter);

    // Settings.
    QString Computer() const { return FComputer; }
    void SetComputer(const QString& AValue) { FComputer = AValue; }
    TKvLogEvents& LogEvents() { return FLogEvents; }
    const QString& LogFilePath() const { return FLogFilePath; }
    void SetLogFilePath(const QString& AValue) { FLogFilePath = AValue; }
    const QString& RemotePath() const { return FRemotePath; }
    void SetRemotePath(const QString& AValue) { FRemotePath = AValue; }
    int CompressionQuality() const { return FCompressionQuality; }
    void SetCompressionQuality(int AValue) { FCompressionQuality = AValue; }
    bool ForceWrite() const { return FForceWrite; }
    void SetForceWrite(bool AValue) { FForceWrite = AValue; }
    bool KeepImage() const { return FKeepImage; }
    void SetKeepImage(bool AValue) { FKeepImage = AValue; }
    TProgressNotifyEvent OnEventSave;
    TProgressNotifyEvent OnEventLoadFile;
    bool AddCaption() const { return FAddCaption; }
    void SetAddCaption(bool AValue) { FAddCaption = AValue; }
    int MaxEventsCount() const { return FMaxEventsCount; }
    void SetMaxEventsCount(int AValue) { FMaxEventsCount = AValue; }
    TClientDataSet* ClientDataSet() const { return FClientDataSet; }
    bool InterruptLoad() const { return FInterruptLoad; }
    void SetInterruptLoad(bool AValue) { FInterruptLoad = AValue; }
    const QString& ErrorFileName() const { return FErrorFileName; }
    void SetErrorFileName(const QString& AValue) { FErrorFileName = AValue; }
    // The last load could not write the log database at all (its first step failed): nothing of
    // the database changed.
    bool LoadRefused() const { return FLoadRefused; }
    bool ErrorShow() const { return FErrorShow; }
    void SetErrorShow(bool AValue) { FErrorShow = AValue; }
    const QString& LogFilePathLocal() const { return FLogFilePathLocal; }
    void SetLogFilePathLocal(const QString& AValue) { FLogFilePathLocal = AValue; }
    bool WriteLogLocal() const { return FWriteLogLocal; }
    void SetWriteLogLocal(bool AValue) { FWriteLogLocal = AValue; }
    // The window a load belongs to (its long operation and stop button); the recorder itself
    // when none is set.
    QObject* LoadWindow() const { return FLoadWindow ? FLoadWindow.data() : const_cast<TKvSpyLog*>(this); }
    void SetLoadWindow(QObject* AWindow) { FLoadWindow = AWindow; }

private:
    void ScanCatalog(const QString& AMask, TKvSpyLogDB* ALogDB, QStringList* AErrorList, int& ACounter, int AMax);
    // Pumps the interface; a stop request of the load's long operation sets InterruptLoad.
    void PumpLoad();
    // Writes one event of a flush (the I-th of ACount) with this recorder's folders.
    void WriteEvent(TKvLogEvent* AEvent, int AIndex, int ACount);
    // The log folder failed during the flush under way: this recorder's later events go to the
    // local folder, too.
    bool FFlushFailed = false;
    // Set by the destructor: nothing waits any more.
    bool FClosing = false;
    // The buffer reached MaxEventsCount and its write is on its way.
    bool FFullWritePending = false;

    QString FComputer;
    TKvLogEvents FLogEvents;
    QString FLogFilePath;
    QString FRemotePath;
    int FCompressionQuality = 50;
    bool FForceWrite = false;
    bool FKeepImage = true;
    bool FAddCaption = true;
    int FMaxEventsCount = 30;
    TClientDataSet* FClientDataSet = nullptr;
    bool FInterruptLoad = false;
    QString FErrorFileName = QStringLiteral("ErrorLog.txt");
    bool FErrorShow = false;
    bool FLoadRefused = false;
    QString FLogFilePathLocal;
    bool FWriteLogLocal = false;
    QPointer<QObject> FLoadWindow;
    TLongOperation* FLoadOperation = nullptr;
};

// Texts of the recorder and the loader.
namespace KvSpyLogText {
inline const QString IncompleteLine = QStringLiteral("Неполная строка журнала: полей %1 из 12");
inline const QString CutLine = QStringLiteral("Неполная строка журнала: нет конца строки");
} // namespace KvSpyLogText
