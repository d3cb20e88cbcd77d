#include "Common/KvSpyLog.h"
#include "framework/db/sql/TransactionCalls.h"

#include "Common/KvSpyLogDB.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/core/LongOperation.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"
#include "framework/text/TextFile.h"
#include "framework/platform/PrivateFolder.h"

#include <QBackingStore>
#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <exception>
#include <cmath>
#include <functional>

namespace {

const QString FieldDelimiter = QStringLiteral("$FD$");

// A character written as its number between "&#" and ";" ("&#10;", "&#10003;"): each that code
// page 1251 lacks ("ü", "✓"), and with AFieldBreaks also TAB, CR, LF and a "&" that opens "&#".
QString EscapedText(const QString& AText, bool AFieldBreaks)
{
    QString out;
    out.reserve(AText.size());
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = AText.at(i);
        char32_t code = c.unicode();
        bool escape = AFieldBreaks
            && (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')
                || (c == QLatin1Char('&') && i + 1 < n && AText.at(i + 1) == QLatin1Char('#')));
        if (c.isHighSurrogate() && i + 1 < n && AText.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, AText.at(i + 1));
            ++i;
            escape = true;
        } else if (!escape && !TCp1251::CanEncode(c)) {
            escape = true;
        }
        if (escape)
            out += QStringLiteral("&#") + QString::number(quint32(code)) + QLatin1Char(';');
        else
            out += c;
    }
    return out;
}

// A field of a day-file line. TAB, CR and LF would add a field or a line, and a character that
// code page 1251 lacks cannot be written: each is written as its number, and so is a "&" that
// opens "&#", so that reading the line back gives the text as typed.
QString FieldText(const QString& AText) { return EscapedText(AText, true); }

// A field as read from a day file: each "&#number;" becomes its character again.
QString FieldValue(const QString& AText)
{
    if (!AText.contains(QLatin1String("&#")))
        return AText;
    QString out;
    out.reserve(AText.size());
    const qsizetype n = AText.size();
    qsizetype i = 0;
    while (i < n) {
        if (AText.at(i) == QLatin1Char('&') && i + 2 < n && AText.at(i + 1) == QLatin1Char('#')) {
            qsizetype j = i + 2;
            while (j < n && j - i - 2 < 7 && AText.at(j).isDigit() && AText.at(j).unicode() < 128)
                ++j;
            bool ok = false;
            const uint code = j > i + 2 && j < n && AText.at(j) == QLatin1Char(';')
                                  ? AText.mid(i + 2, j - i - 2).toUInt(&ok)
                                  : 0;
            if (ok && code <= 0x10FFFF) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                i = j + 1;
                continue;
            }
        }
        out += AText.at(i++);
    }
    return out;
}

QByteArray EncodeJpeg(const QImage& AImage, int AQuality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    AImage.save(&buffer, "JPEG", AQuality);
    return bytes;
}

// The lines of a day file: split at line ends (CR LF, or a lone LF); ACut tells whether the last
// line has no line end (a write cut short).
QStringList DayFileLines(const QString& AText, bool& ACut)
{
    QStringList lines = AText.split(QLatin1Char('\n'));
    ACut = !lines.isEmpty() && !lines.last().isEmpty();
    if (!ACut)
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// One entry of a data field: "NAME|Caption=value".
struct TDataEntry {
    QString FullName;
    QString FieldName;
    QString Caption;
};

TDataEntry SplitEntry(const QString& AEntry)
{
    TDataEntry e;
    const qsizetype eq = AEntry.indexOf(QLatin1Char('='));
    e.FullName = eq < 0 ? AEntry : AEntry.left(eq);
    const qsizetype bar = e.FullName.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        e.FieldName = KvTrim(e.FullName);
    } else {
        e.FieldName = KvTrim(e.FullName.left(bar));
        QString rest = e.FullName.mid(bar + 1);
        const qsizetype bar2 = rest.indexOf(QLatin1Char('|'));
        if (bar2 >= 0)
            rest = rest.left(bar2);
        e.Caption = KvTrim(rest);
    }
    return e;
}

// The value of the first entry with that full name (names compared without case); empty when none.
QString EntryValue(const QStringList& AEntries, const QString& AFullName)
{
    for (const QString& entry : AEntries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (entry.left(eq).compare(AFullName, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    return QString();
}

QString UserColumnText(TDataSet* ADataSet)
{
    TField* f = ADataSet->FindField(QStringLiteral("USER"));
    if (!f)
        f = ADataSet->FindField(QStringLiteral("ULVO_USER"));
    return f ? f->AsString() : QString();
}

// Calendar order of day files: by the date at the start of the name ("ddmmyyyy"), then by name.
bool DayFileLess(const QString& A, const QString& B)
{
    auto key = [](const QString& name) {
        const QString d = name.left(8);
        bool ok = d.size() == 8;
        for (QChar c : d)
            ok = ok && c.isDigit();
        return ok ? d.mid(4, 4) + d.mid(2, 2) + d.left(2) : QStringLiteral("99999999");
    };
    const QString ka = key(A), kb = key(B);
    if (ka != kb)
        return ka < kb;
    return A.compare(B, Qt::CaseInsensitive) < 0;
}

} // namespace

QString KvSpyLogCp1251Text(const QString& AText)
{
    return TCp1251::CanEncode(AText) ? AText : EscapedText(AText, false);
}

// ---- TKvLogEvent ----

QByteArray TKvLogEvent::Image() const { return FImageBytes; }

void TKvLogEvent::SetImage(QByteArray jpeg) { FImageBytes = std::move(jpeg); }

void TKvLogEvent::ClearImage() { FImageBytes.clear(); }

QString TKvLogEvent::GetImageFileName() const
{
    return KvSafeFileName(User.trimmed()) + QLatin1Char('\\') + FormatDateTime(QStringLiteral("yyyymmdd"), ByDate)
        + QLatin1Char(' ') + FormatDateTime(QStringLiteral("hhnnss"), ByTime) + QLatin1Char(' ')
        + FormatDateTime(QStringLiteral("zzz"), ByTime) + QStringLiteral(".jpg");
}

QString TKvLogEvent::ToString() const
{
    const QStringList fields{FieldText(ActionName),  DateToStr(ByDate),        TimeToStr(ByTime),
                             FieldText(User),        FieldText(FormCaption),   FieldText(ComputerName),
                             FieldText(RunName),     FieldText(GetImageFileName()), FieldText(Remark),
                             QString::number(CodeWindow), FieldText(FormInitCaption), FieldText(Data)};
    return fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
}

void TKvLogEvent::ParseString(const QString& AString)
{
    int pos = 1;
    auto next = [&]() { return FieldValue(KvFindWord(AString, QLatin1Char('\t'), pos)); };
    ActionName = next();
    const QString date = next();
    const QString time = next();
    if (!TryStrToDate(date, ByDate))
        ByDate = Date();
    try {
        ByTime = StrToTime(time);
    } catch (const std::exception&) {
        ByTime = Time();
    }
    User = next();
    FormCaption = next();
    ComputerName = next();
    RunName = next();
    PicFileName = next();
    Remark = next();
    if (!TryStrToInt(next(), CodeWindow))
        CodeWindow = -1;
    FormInitCaption = next();
    // The data field is the rest of the line.
    Data = pos <= AString.size() ? FieldValue(KvTrim(AString.mid(pos - 1))) : QString();
    ClearImage();
}

int TKvLogEvent::FieldCount(const QString& ALine)
{
    return int(ALine.count(QLatin1Char('\t'))) + 1;
}

// ---- TKvLogEvents ----

void TKvLogEvents::Add(const QString& ARunName, std::unique_ptr<TKvLogEvent> AEvent)
{
    FItems.emplace_back(ARunName, std::move(AEvent));
}

// ---- TKvSpyLog ----

namespace {
// The recorders alive in the program (they live on the interface thread) and the count of the
// events they took.
std::vector<TKvSpyLog*>& LiveRecorders()
{
    static std::vector<TKvSpyLog*> recorders;
    return recorders;
}
quint64 gEventsTaken = 0;
bool gFlushing = false;
// What the user is told when the log folder takes no event.
const QString LogNotWritten = QStringLiteral("Событие не записано в журнал: %1");
const QString LogWrittenLocally =
    QStringLiteral("Событие не записано в папку журнала: %1\nСобытия записываются в локальную папку %2");
// The log folders whose failure the user has been told of: once each, until a write there
// succeeds again.
QStringList& ToldLogFolders()
{
    static QStringList folders;
    return folders;
}
} // namespace

TKvSpyLog::TKvSpyLog(QObject* AOwner) : TComponent(AOwner), FComputer(KvComputerName())
{
    LiveRecorders().push_back(this);
    FClientDataSet = new TClientDataSet(this);
    struct TColumnDef {
        const char* Name;
        TFieldType Type;
        int Size;
        int Width; // 0: hidden
    };
    static const TColumnDef columns[] = {
        {"ACTIONNAME", ftString, 100, 20}, {"BYDATE", ftString, 100, 10},     {"BYTIME", ftString, 100, 10},
        {"USER", ftString, 100, 20},       {"FORMCAPTION", ftString, 100, 20}, {"FORMINITCAPTION", ftString, 100, 20},
        {"CODEWINDOW", ftInteger, 0, 10},  {"COMPUTERNAME", ftString, 100, 20}, {"RUNNAME", ftString, 100, 0},
        {"REMARK", ftMemo, 0, 0},          {"LOGFILENAME", ftString, 100, 30}, {"PICFILENAME", ftString, 100, 30},
        {"DATA", ftString, 1000, 30}};
    for (const TColumnDef& c : columns)
        FClientDataSet->FieldDefs().Add(QString::fromLatin1(c.Name), c.Type, c.Size);
    FClientDataSet->CreateDataSet();
    for (const TColumnDef& c : columns) {
        TField* f = FClientDataSet->FieldByName(QString::fromLatin1(c.Name));
        if (c.Width > 0)
            f->SetDisplayWidth(c.Width);
        else
            f->SetVisible(false);
    }
}

TKvSpyLog::~TKvSpyLog()
{
    FClosing = true; // an edit left open is written as it stands
    try {
        SaveEventList();
    } catch (const std::exception& e) {
        qCWarning(lcKvCommon) << "Audit events could not be written:" << ExceptionMessage(e);
    }
    auto& recorders = LiveRecorders();
    recorders.erase(std::remove(recorders.begin(), recorders.end(), this), recorders.end());
}

void TKvSpyLog::AddEvent(const TKvAuditEvent& AEvent)
{
    AddEvent(AEvent.UserName, AEvent.Action, AEvent.RunName, AEvent.Form, AEvent.WindowCode, AEvent.InitialCaption,
             AEvent.Data, AEvent.Remark);
}

void TKvSpyLog::AddEvent(const QString& AUser, const QString& AAction, const QString& ARunName, QWidget* AForm,
                         int ACodeWindow, const QString& AFormInitCaption, const QString& AData,
                         const QString& ARemark)
{
    QImage bitmap;
    if (AForm && FKeepImage)
        bitmap = FormImage(AForm);

    auto event = std::make_unique<TKvLogEvent>();
    const TDateTime now = Now();
    const double day = std::floor(now);
    event->ActionName = AAction;
    event->ByDate = day;
    event->ByTime = now - day;
    event->User = AUser;
    if (AForm)
        event->FormCaption = AForm->windowTitle();
    event->Form = AForm;
    event->RunName = ARunName;
    event->ComputerName = FComputer;
    event->Remark = QString(ARemark).replace(QStringLiteral("\r\n"), QStringLiteral(" "));

    // The caption band and the compression, at once: copying the pixels of a shown form is
    // cheap, and compressing in place measured faster than handing the picture to a worker.
    if (FKeepImage && !bitmap.isNull()) {
        if (FAddCaption)
            DrawCaption(bitmap, CaptionLines(*event));
        event->SetImage(EncodeJpeg(bitmap, FCompressionQuality));
    }
    event->CodeWindow = ACodeWindow;
    event->FormInitCaption = AFormInitCaption;
    event->Data = AData;
    event->Sequence = ++gEventsTaken;

    FLogEvents.Add(ARunName, std::move(event));
    if (FForceWrite)
        SaveEventList();
    else if (FLogEvents.Count() >= FMaxEventsCount && !FFullWritePending) {
        // A full buffer is written once the action that filled it has run its course, when the
        // program's loop has control again: a button that opens an edit dialog is then held with
        // the dialog's opening, and the edit stays one block however the count falls.
        FFullWritePending = true;
        QTimer::singleShot(0, this, [this] {
            FFullWritePending = false;
            if (FLogEvents.Count() >= FMaxEventsCount)
                KvGuard([this] { SaveEventList(); });
        });
    }
}

QImage TKvSpyLog::FormImage(QWidget* AForm)
{
    // A shown window already holds its pixels in its backing store: pending repaints are done and
    // the form's part is copied, which costs far less than painting the whole form again. Only
    // where the backing store is a plain image in memory; otherwise the form is painted anew.
    QWidget* top = AForm->window();
    static const bool rasterStore = QGuiApplication::platformName() == QLatin1String("xcb")
        || QGuiApplication::platformName() == QLatin1String("offscreen");
    if (rasterStore && AForm->isVisible() && top->backingStore()) {
        QCoreApplication::sendPostedEvents(top, QEvent::UpdateRequest);
        QPaintDevice* device = top->backingStore()->paintDevice();
        if (device && device->devType() == QInternal::Image) {
            const auto* store = static_cast<const QImage*>(device);
            const qreal ratio = store->devicePixelRatio();
            const QPoint origin = AForm->mapTo(top, QPoint(0, 0));
            const QRect area(QPointF(origin * ratio).toPoint(), QSizeF(AForm->size() * ratio).toSize());
            if (store->rect().contains(area))
                return store->copy(area).convertToFormat(QImage::Format_RGB32);
        }
    }
    return AForm->grab().toImage();
}

QStringList TKvSpyLog::CaptionLines(const TKvLogEvent& ALogEvent)
{
    return {QStringLiteral("Дата: ") + DateToStr(ALogEvent.ByDate) + QStringLiteral("   Время: ") + TimeToStr(ALogEvent.ByTime),
            QStringLiteral("Пользователь: ") + ALogEvent.User + QStringLiteral("   Компьютер: ") + ALogEvent.ComputerName,
            QStringLiteral("Действие: ") + ALogEvent.ActionName + QStringLiteral("   Окно: ") + ALogEvent.FormCaption,
            QStringLiteral("Метод: ") + ALogEvent.RunName + QStringLiteral("   Примечания: ") + ALogEvent.Remark};
}

void TKvSpyLog::DrawCaption(QImage& ABitMap, const QStringList& ALines)
{
    if (ABitMap.isNull())
        return;
    const int oldHeight = ABitMap.height();
    QImage image(ABitMap.width(), oldHeight + 60, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.drawImage(0, 0, ABitMap);
    painter.fillRect(0, oldHeight, image.width(), 60, Qt::black);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (int i = 0; i < ALines.size() && i < 4; ++i)
        painter.drawText(QRect(0, oldHeight + 15 * i, image.width(), 15),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ALines.at(i));
    painter.end();
    ABitMap = image;
}

void TKvSpyLog::AddImageCaption(QImage& ABitMap, const TKvLogEvent& ALogEvent)
{
    DrawCaption(ABitMap, CaptionLines(ALogEvent));
}

namespace {
bool IsEditOpening(const TKvLogEvent* AEvent)
{
    return AEvent->RunName == QLatin1String("Dialog.Execute") && AEvent->ActionName == QStringLiteral("Начать редактирование");
}
// The edit dialog that the opening event AEvent was recorded for is still open. A dialog ended
// without its closing event (Cancel, Esc, its close button, a record read again, an error) is
// hidden or gone: the edit is over and holds nothing back.
bool EditStillOpen(const TKvLogEvent* AEvent)
{
    return AEvent->Form && AEvent->Form->isVisible();
}
bool IsEditClosing(const TKvLogEvent* AEvent)
{
    return AEvent->RunName == QLatin1String("Dialog.Execute") && AEvent->ActionName == QStringLiteral("Завершить редактирование");
}
// The edit dialog opened by event AIndex was opened by a button: the event before it, which
// begins the edit's block.
bool OpenedByButton(const TKvLogEvents& AEvents, int AIndex)
{
    return AIndex > 0 && AEvents.KvLogEvent(AIndex - 1)->RunName != QLatin1String("Dialog.Execute");
}
} // namespace

void TKvSpyLog::SaveEventList()
{
    // A write that a progress handler starts again adds to the flush under way.
    if (FLogEvents.Count() == 0 || gFlushing)
        return;
    // The events of every recorder, in the order they were taken: each window keeps its own
    // buffer, and a buffer written alone would put its events after later ones of other windows.
    // An edit stays one block, as the loader and the record history read it: the button, the
    // dialog opened and the dialog closed, one after another. What happened while the dialog was
    // open (an error written at once, a timer's button) follows the block, and an edit whose
    // dialog is still shown waits in its buffer with its button (unless its recorder writes every
    // event at once or is closing). An edit ended without its closing event (the dialog cancelled)
    // holds nothing back.
    struct TItem {
        TKvSpyLog* Log;
        TKvLogEvent* Event;
        quint64 Block; // the sequence of the event that begins its block
    };
    std::vector<TItem> events;
    std::vector<std::pair<TKvSpyLog*, int>> holders;
    for (TKvSpyLog* log : LiveRecorders()) {
        const int count = log->FLogEvents.Count();
        int taken = count;
        if (!log->FForceWrite && !log->FClosing)
            for (int i = count - 1; i >= 0; --i) {
                const TKvLogEvent* event = log->FLogEvents.KvLogEvent(i);
                if (IsEditClosing(event))
                    break;
                if (IsEditOpening(event)) {
                    if (EditStillOpen(event))
                        taken = OpenedByButton(log->FLogEvents, i) ? i - 1 : i;
                    break;
                }
            }
        if (taken == 0)
            continue;
        holders.emplace_back(log, taken);
        log->FFlushFailed = false;
        quint64 openBlock = 0;
        for (int i = 0; i < taken; ++i) {
            TKvLogEvent* event = log->FLogEvents.KvLogEvent(i);
            quint64 block = event->Sequence;
            if (IsEditOpening(event)) {
                if (OpenedByButton(log->FLogEvents, i))
                    block = events.back().Block;
                openBlock = block;
            } else if (IsEditClosing(event) && openBlock != 0) {
                block = openBlock;
                openBlock = 0;
            }
            events.push_back({log, event, block});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const TItem& A, const TItem& B) {
        return A.Block != B.Block ? A.Block < B.Block : A.Event->Sequence < B.Event->Sequence;
    });
    // The buffers are emptied also when a local write raises.
    struct TClearGuard {
        std::vector<std::pair<TKvSpyLog*, int>>& Holders;
        ~TClearGuard()
        {
            for (const auto& [log, taken] : Holders)
                log->FLogEvents.RemoveFirst(taken);
            gFlushing = false;
        }
    } guard{holders};
    gFlushing = true;
    // A local write that fails does not cost the rest of the flush: every event is still tried,
    // and the first failure is raised at the end to the one who flushes (the action that added
    // the event, or the window that closes).
    const int count = int(events.size());
    std::exception_ptr failed;
    for (int i = 0; i < count; ++i) {
        try {
            events[size_t(i)].Log->WriteEvent(events[size_t(i)].Event, i, count);
        } catch (...) {
            if (!failed)
                failed = std::current_exception();
        }
    }
    if (failed)
        std::rethrow_exception(failed);
}

void TKvSpyLog::WriteEvent(TKvLogEvent* AEvent, int AIndex, int ACount)
{
    const QString line = AEvent->ToString();
    const QByteArray image = FKeepImage ? AEvent->Image() : QByteArray();
    bool& notWritten = FFlushFailed;
    QString failure;
    try {
        if (FLogFilePath.isEmpty())
            throw EKvException(QStringLiteral("Не задана папка журнала"));
        SaveEvent(FLogFilePath, AEvent->User, AEvent->GetImageFileName(), line, AEvent->ByDate, image);
        ToldLogFolders().removeAll(FLogFilePath);
    } catch (const std::exception& e) {
        notWritten = true;
        failure = ExceptionMessage(e);
        qCInfo(lcKvCommon) << "Audit event not written to the log folder:" << failure;
    }
    const bool local = !FLogFilePathLocal.isEmpty() && (notWritten || FWriteLogLocal);
    if (local) {
        if (!DirectoryExists(FLogFilePathLocal))
            ForceDirectories(FLogFilePathLocal);
        SaveEvent(FLogFilePathLocal, AEvent->User, AEvent->GetImageFileName(), line, AEvent->ByDate, image);
    }
    if (OnEventSave)
        OnEventSave(this, AIndex, ACount - 1, QStringLiteral("Сохранение события ") + AEvent->FormCaption);
    if (failure.isEmpty() || FLogFilePath.isEmpty())
        return;
    // Without a local folder the event is written nowhere: the one who writes shows it, each time.
    if (!local)
        throw EKvException(LogNotWritten.arg(failure));
    // With one the event waits there and the action goes on: the log folder that failed is told
    // of once, when the action has run its course.
    if (!ToldLogFolders().contains(FLogFilePath)) {
        ToldLogFolders() << FLogFilePath;
        const QString text = LogWrittenLocally.arg(failure, FLogFilePathLocal);
        QTimer::singleShot(0, QCoreApplication::instance(), [text] { Dialogs().Warning(text); });
    }
}

QString TKvSpyLog::LogFileName(const QString& APath, TDateTime ADate, const QString& AUser)
{
    return APath + FormatDateTime(QStringLiteral("ddmmyyyy"), ADate) + QLatin1Char(' ') + KvSafeFileName(AUser)
        + QStringLiteral(".log");
}

void TKvSpyLog::AppendToLogFile(const QString& AFileName, const QByteArray& ALine)
{
    QFile file(KvResolvePath(AFileName));
    // A new day file is for the configuration's group only, like the rest of the log.
    try {
        KvCreateStoreFile(file.fileName());
    } catch (const EKvException&) {
        // Reported by the open below.
    }
    if (!file.open(QIODevice::ReadWrite))
        throw EKvException(QStringLiteral("Не удалось открыть файл журнала %1: %2").arg(AFileName, KvSystemErrorText(file.errorString())));
    QByteArray bytes;
    const qint64 size = file.size();
    if (size > 0) {
        char last = 0;
        if (!file.seek(size - 1) || !file.getChar(&last))
            throw EKvException(QStringLiteral("Не удалось прочитать файл журнала %1: %2").arg(AFileName, KvSystemErrorText(file.errorString())));
        if (last != '\n')
            bytes = QByteArrayLiteral("\r\n");
    }
    bytes += ALine;
    if (!file.seek(size) || file.write(bytes) != bytes.size() || !file.flush())
        throw EKvException(QStringLiteral("Не удалось записать файл журнала %1: %2").arg(AFileName, KvSystemErrorText(file.errorString())));
    file.close();
}

void TKvSpyLog::SaveEvent(const QString& APath, const QString& AUser, const QString& AImageFileName,
                          const QString& AString, TDateTime AByDate, const QByteArray& AImage)
{
    const QString fileName = LogFileName(APath, AByDate, AUser);
    const QByteArray line = TCp1251::Encode(AString, fileName);
    // The picture first: a line is written only with the picture it names.
    QString picture;
    if (FKeepImage) {
        CreateImageFolder(APath, AUser);
        if (!AImage.isEmpty()) { // an event without a form has no picture
            picture = KvResolvePath(APath + AImageFileName);
            // A new file per event (only an event of the same millisecond replaces one): written directly.
            QFile file(picture);
            try {
                KvCreateStoreFile(picture);
            } catch (const EKvException&) {
                // Reported by the open below.
            }
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(AImage) != AImage.size()
                || !file.flush()) {
                const QString reason = KvSystemErrorText(file.errorString());
                file.close();
                QFile::remove(picture); // no part of a picture stays
                throw EKvException(QStringLiteral("Не удалось сохранить снимок экрана %1: %2").arg(picture, reason));
            }
        }
    }
    try {
        AppendToLogFile(fileName, line);
    } catch (...) {
        if (!picture.isEmpty())
            QFile::remove(picture); // a picture no line names
        throw;
    }
}

void TKvSpyLog::CreateImageFolder(const QString& APath, const QString& AUser)
{
    const QString folder = APath + KvSafeFileName(AUser.trimmed());
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
        throw EKvException(QStringLiteral("Не удалось создать папку %1").arg(folder));
}

// ---- Loading ----

void TKvSpyLog::StringToStringList(const QString& AString, QStringList& AStringList, const QString& ADelimiter)
{
    AStringList.clear();
    QString rest = AString;
    while (!rest.isEmpty()) {
        const qsizetype p = rest.indexOf(ADelimiter);
        if (p < 0) {
            AStringList.append(rest);
            break;
        }
        AStringList.append(rest.left(p));
        rest = rest.mid(p + ADelimiter.size());
    }
}

void TKvSpyLog::PumpLoad()
{
    if (FLoadOperation) {
        try {
            FLoadOperation->Pump();
        } catch (const EOperationInterrupted&) {
            FInterruptLoad = true;
        }
    } else {
        Application()->ProcessMessages();
    }
}

void TKvSpyLog::SaveToDBDirect(TKvSpyLogDB* ALogDB, TDateTime ADateBegin, TDateTime ADateEnd)
{
    FLoadRefused = false;
    QStringList errors;
    errors << QStringLiteral("====================== ЗАГРУЗКА ") + DateToStr(Date())
                  + QStringLiteral(" ======================");
    ALogDB->Connect(true);
    struct TDisconnectGuard {
        TKvSpyLogDB* Db;
        TKvSpyLog* Log;
        ~TDisconnectGuard()
        {
            Log->FLoadOperation = nullptr;
            try {
                Db->Disconnect();
            } catch (const std::exception& e) {
                qCWarning(lcKvCommon) << "Log database not closed:" << ExceptionMessage(e);
            }
        }
    } guard{ALogDB, this};
    TLongOperation operation(LoadWindow());
    FLoadOperation = &operation;

    const TDateTime lastDay = ADateEnd == 0 ? Date() : std::floor(ADateEnd);
    bool rangeOk = true;
    try {
        TTransactionCalls calls([ALogDB] { ALogDB->StartTransaction(); }, [ALogDB] { ALogDB->Commit(); },
                                [ALogDB] { ALogDB->Rollback(); });
        TTransactionGuard transaction(calls);
        if (lastDay < ADateBegin)
            throw EKvException(QStringLiteral("Неправильно указан диапазон дат загрузки."));
        ALogDB->DeleteHistory(ADateBegin, lastDay);
        transaction.Commit();
    } catch (const std::exception& e) {
        rangeOk = false;
        FLoadRefused = true;
        errors << QString() << ExceptionMessage(e);
        if (FErrorShow)
            Dialogs().ShowMessage(ExceptionMessage(e));
    }

    if (rangeOk) {
        FInterruptLoad = false;
        QStringList masks;
        if (ADateBegin > 0) {
            for (TDateTime day = std::floor(ADateBegin); day <= lastDay; day += 1)
                masks << FLogFilePath + FormatDateTime(QStringLiteral("ddmmyyyy"), day) + QStringLiteral("*.log");
        } else {
            masks << FLogFilePath + QStringLiteral("*.log");
        }
        int total = 0;
        for (const QString& mask : masks)
            total += KvFileCount(mask, 0x3F);
        int counter = 1;
        for (const QString& mask : masks) {
            if (FInterruptLoad)
                break;
            ScanCatalog(mask, ALogDB, &errors, counter, total);
        }
        DecodeFieldValues(ALogDB, &errors, ADateBegin, lastDay);
        LoadMethodNames(ALogDB, &errors);
    }

    if (errors.size() > 1) {
        WriteTextFile(KvResolvePath(FErrorFileName), errors.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    }
}

void TKvSpyLog::ScanCatalog(const QString& AMask, TKvSpyLogDB* ALogDB, QStringList* AErrorList, int& ACounter, int AMax)
{
    QStringList entries;
    KvFindFiles(AMask, entries);
    std::stable_sort(entries.begin(), entries.end(), DayFileLess);
    for (const QString& entry : entries) {
        PumpLoad();
        if (FInterruptLoad)
            return;
        LoadLogFileToDatabase(FLogFilePath + entry, ALogDB, AErrorList);
        if (OnEventLoadFile)
            OnEventLoadFile(this, ACounter, AMax - 1, QStringLiteral("Загрузка файла:  ") + entry);
        ++ACounter;
    }
}

void TKvSpyLog::LoadLogFileToDatabase(const QString& AFileName, TKvSpyLogDB* ALogDB, QStringList* AErrorList)
{
    QFile file(KvResolvePath(AFileName));
    if (!file.open(QIODevice::ReadOnly))
        throw EKvException(QStringLiteral("Не удалось прочитать файл %1: %2").arg(AFileName, KvSystemErrorText(file.errorString())));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EKvException(QStringLiteral("Не удалось прочитать файл %1: %2").arg(AFileName, KvSystemErrorText(file.errorString())));
    file.close();
    bool cut = false;
    const QStringList lines = DayFileLines(TCp1251::Decode(bytes), cut);

    TKvLogEvent event;
    ALogDB->StartTransaction();
    const int count = int(lines.size());
    for (int i = 0; i < count; ++i) {
        const QString& line = lines.at(i);
        try {
            if (cut && i == count - 1)
                throw EKvException(KvSpyLogText::CutLine);
            // A line of another field count (a field that held a TAB or a line break, from a
            // writer that let them through) would put its values into the wrong columns: it is
            // reported instead of loaded shifted.
            const int fields = TKvLogEvent::FieldCount(line);
            if (fields != 12)
                throw EKvException(KvSpyLogText::IncompleteLine.arg(fields));
            event.ParseString(line);
            ALogDB->WriteEvent(AFileName, event);
        } catch (const std::exception& e) {
            if (AErrorList) {
                ALogDB->Commit();
                ALogDB->StartTransaction();
                *AErrorList << QString()
                            << QStringLiteral("%1   Ошибка загрузки файла: %2").arg(DateTimeToStr(Now()), AFileName)
                            << QStringLiteral("Строка %1: %2").arg(i + 1).arg(line)
                            << QStringLiteral("Сообщение: %1").arg(ExceptionMessage(e));
            }
        }
        if (count <= 50 || i % 10 == 0)
            PumpLoad();
    }
    ALogDB->Commit();
}

void TKvSpyLog::DecodeFieldValues(TKvSpyLogDB* ALogDB, QStringList* AErrorList, TDateTime ADateBegin,
                                  TDateTime ADateEnd)
{
    QStringList oldValues;
    QStringList newValues;
    QString dataInHand;
    // Each event of a report whose count is ACount: its entries are read, the progress says
    // ACaption with the time and the user, and AWrite stores the field values of the event's CODE.
    const auto decode = [&](int ACount, TDataSet* AEvents, const QString& ACaption,
                            const std::function<void(int)>& AWrite) {
        AEvents->First();
        int row = 0;
        while (!AEvents->Eof()) {
            PumpLoad();
            if (FInterruptLoad)
                break;
            const int code = AEvents->FieldByName(QStringLiteral("CODE"))->AsInteger();
            dataInHand = AEvents->FieldByName(QStringLiteral("DATA"))->AsString();
            StringToStringList(dataInHand, newValues, FieldDelimiter);
            if (OnEventLoadFile)
                OnEventLoadFile(this, row, ACount - 1,
                                ACaption + AEvents->FieldByName(QStringLiteral("BYTIME"))->AsString()
                                    + QLatin1Char(' ') + UserColumnText(AEvents));
            AWrite(code);
            // Each event's values are kept as soon as they are whole: a load stopped later, the
            // program killed included, leaves the events decoded so far complete.
            ALogDB->CommitRetaining();
            AEvents->Next();
            ++row;
        }
        AEvents->Close();
    };
    ALogDB->StartTransaction();
    try {
        int n = ALogDB->GetEditingCount(ADateBegin, ADateEnd);
        if (n > 0)
            decode(n, ALogDB->GetEditingResult(ADateBegin, ADateEnd), QStringLiteral("Редактирование записей:  "),
                   [&](int code) {
                       const QString oldData = ALogDB->GetHistoryDataByCode(code - 1);
                       StringToStringList(oldData, oldValues, FieldDelimiter);
                       for (const QString& entry : newValues) {
                           const TDataEntry e = SplitEntry(entry);
                           ALogDB->AddFieldValues(code - 2, e.FullName, EntryValue(oldValues, e.FullName),
                                                  EntryValue(newValues, e.FullName), e.FieldName, e.Caption);
                       }
                   });
        n = ALogDB->GetDeleteOrProcedureCount(ADateBegin, ADateEnd);
        if (n > 0)
            decode(n, ALogDB->GetDeleteOrProcedureResult(ADateBegin, ADateEnd), QStringLiteral("Удаление записей:  "),
                   [&](int code) {
                       for (const QString& entry : newValues) {
                           const TDataEntry e = SplitEntry(entry);
                           ALogDB->AddFieldValues(code, e.FullName, EntryValue(newValues, e.FullName), QString(),
                                                  e.FieldName, e.Caption);
                       }
                   });
    } catch (const std::exception& e) {
        // The values of the event that failed go with it; those of the events before it stay.
        try {
            ALogDB->Rollback();
        } catch (const std::exception& r) {
            qCWarning(lcKvCommon) << "Field values of a failed event not rolled back:" << ExceptionMessage(r);
        }
        if (AErrorList)
            *AErrorList << QString() << QStringLiteral("Ошибка распаковки строки данных %1: ").arg(dataInHand)
                        << QStringLiteral("Сообщение: %1 ").arg(ExceptionMessage(e));
    }
    ALogDB->Commit();
}

void TKvSpyLog::LoadMethodNames(TKvSpyLogDB* ALogDB, QStringList* AErrorList)
{
    ALogDB->StartTransaction();
    try {
        ALogDB->EmptyMethods();
        const QString fileName = KvAddPathSlash(FRemotePath) + QStringLiteral("method_names.ini");
        QFile file(KvResolvePath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            throw EKvException(QStringLiteral("Не удалось открыть файл %1: %2").arg(fileName, KvSystemErrorText(file.errorString())));
        bool cut = false;
        const QStringList lines = DayFileLines(TCp1251::Decode(file.readAll()), cut);
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const QString name = KvTrim(line.left(eq));
            if (name.isEmpty())
                continue;
            // The caption of the first line of that name, up to its first TAB.
            QString caption;
            for (const QString& other : lines) {
                const qsizetype e2 = other.indexOf(QLatin1Char('='));
                if (e2 >= 0 && KvTrim(other.left(e2)).compare(name, Qt::CaseInsensitive) == 0) {
                    caption = other.mid(e2 + 1);
                    break;
                }
            }
            ALogDB->AddMethod(name, KvCutWord(caption, QLatin1Char('\t')));
        }
    } catch (const std::exception& e) {
        if (AErrorList)
            *AErrorList << QString() << QStringLiteral("Ошибка загрузки списка имен методов: ")
                        << QStringLiteral("Сообщение: %1").arg(ExceptionMessage(e));
    }
    ALogDB->Commit();
}
