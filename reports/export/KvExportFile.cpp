#include "reports/export/KvExportFile_p.h"

#include "framework/core/Exception.h"
#include "framework/platform/FileReplace.h"
#include "framework/platform/PrivateFolder.h"
#include "framework/platform/SystemErrors.h"
#include "framework/platform/SystemInfo.h"
#include "framework/text/Cp1251.h"
#include "framework/text/FormatSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>

void KvExportFail(const QString& AText) { throw EKvException(AText); }

QString KvExportWriteError(const QString& AFileName, const QString& AReason)
{
    return QStringLiteral("Не удалось записать файл '%1': %2").arg(QDir::toNativeSeparators(AFileName), KvWriteErrorCause(AFileName, AReason));
}

QString KvExportScratchTemplate(const QString& APrefix)
{
    return KvTempFolder() + APrefix + QStringLiteral("XXXXXX");
}

QString KvExportScratchError(const QString& AReason)
{
    return QStringLiteral("Не удалось создать временную папку в %1: %2")
        .arg(QDir::toNativeSeparators(SpecialFolder(sfTemp)), KvSystemErrorText(AReason));
}

QString KvWriteFailure(const QFileDevice& AFile, int AErrno)
{
    if (AErrno == ENOSPC || AErrno == EDQUOT)
        return KvSystemErrorText(AErrno);
    if (AFile.error() == QFileDevice::NoError && AErrno != 0)
        return KvSystemErrorText(AErrno);
    return AFile.errorString();
}

// ---- TKvExportTarget ----

TKvExportTarget::TKvExportTarget(const QString& AFileName, const QString& ASuffix) : FFileName(AFileName)
{
    const QFileInfo info(AFileName);
    if (AFileName.trimmed().isEmpty())
        KvExportFail(QStringLiteral("Не указано имя файла"));
    if (!info.absoluteDir().exists())
        KvExportFail(KvExportWriteError(AFileName, QStringLiteral("папка не существует")));
    // A file the user made read-only is not replaced.
    if (KvIsReadOnlyFile(AFileName))
        KvExportFail(KvExportWriteError(AFileName, QStringLiteral("файл только для чтения")));
    // What an export killed half-way left beside the file goes now.
    KvRemoveStaleScratch(AFileName);
    QTemporaryFile tmp(KvScratchTemplate(AFileName, ASuffix));
    tmp.setAutoRemove(false);
    if (!tmp.open())
        KvExportFail(KvExportWriteError(AFileName, tmp.errorString()));
    FTempName = tmp.fileName();
    tmp.close();
}

TKvExportTarget::~TKvExportTarget() { Discard(); }

void TKvExportTarget::Commit()
{
    if (FDone)
        return;
    // rename(2) replaces an existing file in one step: the target is either the old or the new one,
    // with the old one's rights.
    QString reason;
    if (!KvReplaceFile(FTempName, FFileName, &reason)) {
        Discard();
        KvExportFail(KvExportWriteError(FFileName, reason));
    }
    FDone = true;
}

void TKvExportTarget::Discard()
{
    if (FDone)
        return;
    FDone = true;
    if (!FTempName.isEmpty())
        QFile::remove(FTempName);
}

// ---- TKvTextStream ----

namespace {

// The file a message names: the target for a target's temporary file (".name.XXXXXX.part").
QString ShownName(const QString& APath)
{
    const QString target = KvScratchTarget(APath);
    return target.isEmpty() ? APath : target;
}

} // namespace

TKvTextStream::TKvTextStream(const QString& APath, TEncoding AEncoding)
    : FFile(APath), FEncoding(AEncoding), FUtf8(QStringConverter::Utf8)
{
    FBuffer.reserve(1 << 17);
    // Unbuffered: the stream keeps its own buffer, and each write reaches the file at once, so
    // that its error is the file's.
    errno = 0;
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        KvExportFail(KvExportWriteError(ShownName(APath), KvWriteFailure(FFile, errno)));
}

TKvTextStream::~TKvTextStream() { FFile.close(); }

void TKvTextStream::Write(const QString& AText)
{
    if (FEncoding == teCp1251) {
        FBuffer += TCp1251::Encode(AText, FFile.fileName());
    } else {
        // Encoded straight into the buffer, without a temporary array per call.
        const qsizetype old = FBuffer.size();
        FBuffer.resize(old + FUtf8.requiredSpace(AText.size()));
        char* end = FUtf8.appendToBuffer(FBuffer.data() + old, AText);
        FBuffer.truncate(end - FBuffer.constData());
    }
    if (FBuffer.size() >= 1 << 16)
        Flush();
}

void TKvTextStream::Write(const QByteArray& ABytes)
{
    FBuffer += ABytes;
    if (FBuffer.size() >= 1 << 16)
        Flush();
}

char* TKvTextStream::Room(qsizetype ASize)
{
    const qsizetype old = FBuffer.size();
    if (FBuffer.capacity() < old + ASize)
        FBuffer.reserve(qMax(FBuffer.capacity() * 2, old + ASize));
    FBuffer.resize(old + ASize);
    return FBuffer.data() + old;
}

void TKvTextStream::Written(const char* AEnd)
{
    FBuffer.truncate(AEnd - FBuffer.constData());
    if (FBuffer.size() >= 1 << 16)
        Flush();
}

void TKvTextStream::Flush()
{
    // A disk that fills up takes part of a write without an error: the rest is written again
    // until the system names the cause.
    const char* p = FBuffer.constData();
    qint64 left = FBuffer.size();
    while (left > 0) {
        errno = 0;
        const qint64 n = FFile.write(p, left);
        if (n <= 0)
            KvExportFail(KvExportWriteError(ShownName(FFile.fileName()), KvWriteFailure(FFile, errno)));
        p += n;
        left -= n;
    }
    FBuffer.truncate(0); // keeps the capacity
}

QIODevice* TKvTextStream::Device()
{
    Flush();
    return &FFile;
}

void TKvTextStream::Close()
{
    Flush();
    errno = 0;
    if (!FFile.flush())
        KvExportFail(KvExportWriteError(ShownName(FFile.fileName()), KvWriteFailure(FFile, errno)));
    FFile.close();
}

// ---- Values ----

bool KvIsIntegerType(TFieldType AType)
{
    switch (AType) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return true;
    default:
        return false;
    }
}

bool KvIsNumberType(TFieldType AType)
{
    switch (AType) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return true;
    default:
        return KvIsIntegerType(AType);
    }
}

bool KvIsDateType(TFieldType AType)
{
    return AType == ftDate || AType == ftTime || AType == ftDateTime || AType == ftTimeStamp;
}

double KvExportNumber(const TKvExportValue& AValue)
{
    if (AValue.Value.typeId() == QMetaType::Bool)
        return AValue.Value.toBool() ? 1 : 0;
    if (AValue.Value.typeId() == QMetaType::QDateTime)
        return QDateTimeToDateTime(AValue.Value.toDateTime());
    if (AValue.Value.typeId() == QMetaType::QDate)
        return QDateTimeToDateTime(AValue.Value.toDate().startOfDay(Qt::UTC));
    return AValue.Value.toDouble();
}

QString KvInvariantNumber(double AValue)
{
    if (std::isfinite(AValue) && AValue == std::floor(AValue) && std::fabs(AValue) < 1e15)
        return QString::number(qint64(AValue));
    return QString::number(AValue, 'g', 15);
}

namespace {
bool IsWholeValue(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Long:
        return true;
    default:
        return false;
    }
}
} // namespace

QString KvExportNumberText(const TKvExportValue& AValue)
{
    if (IsWholeValue(AValue.Value))
        return QString::number(AValue.Value.toLongLong());
    return KvInvariantNumber(KvExportNumber(AValue));
}

bool KvIsLongWhole(const TKvExportValue& AValue)
{
    if (!IsWholeValue(AValue.Value))
        return false;
    const qlonglong v = AValue.Value.toLongLong();
    return v <= -1000000000000000LL || v >= 1000000000000000LL;
}

QString KvIsoDate(double ADateTime, TFieldType AType)
{
    const QDateTime dt = DateTimeToQDateTime(ADateTime);
    switch (AType) {
    case ftDate:
        return dt.date().toString(Qt::ISODate);
    case ftTime:
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    default:
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
}

QString KvExportBaseName(const QString& AFileName) { return QFileInfo(AFileName).completeBaseName(); }

QString KvXmlEscape(const QString& AText)
{
    QString out;
    out.reserve(AText.size() + 8);
    for (const QChar c : AText) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\t': case '\n': case '\r': out += c; break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
    return out;
}
