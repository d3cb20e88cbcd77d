#include "Common/KvBitmapsBin.h"

#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/platform/SystemErrors.h"
#include "framework/text/Cp1251.h"
#include "framework/text/TextFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

namespace {

const QRgb kSilver = qRgb(0xC0, 0xC0, 0xC0);

// Reads "bitmap.bin" from memory with a check of every size against what is left.
class TStoreReader {
public:
    TStoreReader(const QByteArray& data, const QString& file)
        : FData(data)
        , FFile(file)
    {
    }

    qint32 ReadInt(const QString& what)
    {
        if (Left() < 4)
            Fail(QStringLiteral("файл обрывается (%1)").arg(what));
        const qint32 v = qFromLittleEndian<qint32>(FData.constData() + FPos);
        FPos += 4;
        return v;
    }

    QByteArray ReadBytes(qint32 size, const QString& what)
    {
        if (size < 0)
            Fail(QStringLiteral("отрицательный размер (%1)").arg(what));
        if (size > Left())
            Fail(QStringLiteral("размер %1 больше остатка файла (%2)").arg(size).arg(what));
        const QByteArray bytes = FData.mid(FPos, size);
        FPos += size;
        return bytes;
    }

    qint64 Left() const { return FData.size() - FPos; }

    [[noreturn]] void Fail(const QString& detail) const
    {
        throw EKvBitmapsBinError(QStringLiteral("Файл '%1' не является хранилищем картинок или повреждён: %2")
                                     .arg(FFile, detail));
    }

private:
    const QByteArray& FData;
    QString FFile;
    qint64 FPos = 0;
};

QImage Scaled16(const QImage& source)
{
    QImage dest(16, 16, QImage::Format_RGB32);
    dest.fill(kSilver);
    QPainter p(&dest);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(0, 0, 16, 16), source);
    p.end();
    return dest;
}

} // namespace

TKvBitmapsBin::TKvBitmapsBin(QObject* owner)
    : QObject(owner)
{
}

TKvBitmapsBin::~TKvBitmapsBin() = default;

namespace {
// The key under which a file is remembered: its full path.
QString FileKey(const QString& file)
{
    return QFileInfo(file).absoluteFilePath();
}
} // namespace

void TKvBitmapsBin::LoadData(const QString& file)
{
    if (!QFile::exists(file))
        return;
    try {
        ReadData(file);
    } catch (const Exception& e) {
        FUnread.insert(FileKey(file), e.Message());
        throw;
    }
    FUnread.remove(FileKey(file));
}

bool TKvBitmapsBin::AskOverwrite(const QString& file)
{
    const auto it = FUnread.constFind(FileKey(file));
    if (it == FUnread.constEnd())
        return true;
    // The reason names the file.
    const QString question =
        it.value() + QStringLiteral("\r\rЗаписать картинки поверх этого файла? То, что в нём было, пропадёт.");
    if (!Confirm(question))
        return false;
    FUnread.remove(FileKey(file));
    return true;
}

QString TKvBitmapsBin::UnreadReason(const QString& file) const
{
    return FUnread.value(FileKey(file));
}

void TKvBitmapsBin::StartEmpty(const QString& file)
{
    Clear();
    FFileName = file;
    FCurrentPath = file;
}

void TKvBitmapsBin::ReadData(const QString& file)
{
    QFile f(file);
    if (f.size() > MaxFileSize)
        throw EKvBitmapsBinError(QStringLiteral("Файл '%1' не является хранилищем картинок или повреждён: "
                                                "размер %2 байт больше допустимого")
                                     .arg(file)
                                     .arg(f.size()));
    if (!f.open(QIODevice::ReadOnly))
        throw EKvBitmapsBinError(QStringLiteral("Не удалось открыть файл '%1': %2").arg(file, KvSystemErrorText(f.errorString())));
    const QByteArray data = f.readAll();
    f.close();

    if (OnBeginLoad)
        OnBeginLoad(this);

    // Everything is read aside first, so that a damaged file never replaces a good store.
    QStringList names;
    QVector<QImage> bitmaps;
    QVector<QRgb> transparent;
    if (!data.isEmpty()) {
        TStoreReader in(data, file);
        const qint32 n = in.ReadInt(QStringLiteral("число записей"));
        if (n < 0 || qint64(n) * 8 > in.Left())
            in.Fail(QStringLiteral("неверное число записей %1").arg(n));
        // A store without entries is its count alone: a zero count with more behind it is a
        // damaged count (or a file filled with zeros), not an empty store.
        if (n == 0 && in.Left() > 0)
            in.Fail(QStringLiteral("число записей 0, а за ним ещё %1 байт").arg(in.Left()));
        for (qint32 i = 1; i <= n; ++i) {
            if (OnLoading)
                OnLoading(n, i);
            const QString entry = QStringLiteral("запись %1").arg(i);
            const qint32 l = in.ReadInt(entry);
            const QString name = TCp1251::Decode(in.ReadBytes(l, entry));
            const qint32 s = in.ReadInt(entry);
            const QByteArray bmp = in.ReadBytes(s, entry);
            if (s == 0)
                continue;
            QBuffer buffer;
            buffer.setData(bmp);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer, "BMP");
            const QSize size = reader.size();
            if (!size.isValid() || size.width() > MaxPictureSide || size.height() > MaxPictureSide)
                in.Fail(QStringLiteral("неверная картинка (%1)").arg(entry));
            const QImage image = reader.read();
            if (image.isNull())
                in.Fail(QStringLiteral("неверная картинка (%1): %2").arg(entry, KvSystemErrorText(reader.errorString())));
            const QImage scaled = Scaled16(image);
            names.append(name);
            bitmaps.append(scaled);
            transparent.append(scaled.pixel(0, 0));
        }
        // What follows the last entry is not read: a workstation's store may end so, and the
        // entries are whole without it (saving writes them alone).
    }
    FNames = names;
    FBitmaps = bitmaps;
    FTransparent = transparent;
    FFileName = file;
    FCurrentPath = file;
}

void TKvBitmapsBin::SaveData(const QString& file)
{
    if (!AskOverwrite(file))
        throw EAbort();
    // An empty store is written too (no entries): the administrator who deleted every picture
    // and saved gets what the editor showed.
    if (OnBeginSave)
        OnBeginSave(this);
    QByteArray out;
    auto putInt = [&out](qint32 v) {
        char b[4];
        qToLittleEndian<qint32>(v, b);
        out.append(b, 4);
    };
    const int n = Count();
    putInt(n);
    for (int i = 0; i < n; ++i) {
        if (OnSaving)
            OnSaving(n, i + 1);
        QString name = FNames.at(i);
        const int nul = name.indexOf(QChar(0));
        if (nul >= 0)
            name.truncate(nul);
        const QByteArray nameBytes = TCp1251::Encode(name, file);
        putInt(qint32(nameBytes.size()));
        out.append(nameBytes);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        FBitmaps.at(i).convertToFormat(QImage::Format_RGB32).save(&buffer, "BMP");
        putInt(qint32(bmp.size()));
        out.append(bmp);
    }
    QString error;
    if (!TryWriteFileAtomic(file, out, error))
        throw EKvBitmapsBinError(QStringLiteral("Не удалось записать файл '%1': %2").arg(file, error));
}

bool TKvBitmapsBin::ScaleBitmap(QImage& dest, const QImage& source, bool request)
{
    if (request && (source.width() != 16 || source.height() != 16)) {
        const QString q = QStringLiteral("Размеры картинки [%1 x %2] нестандартные, масштабировать до [16 x 16]?")
                              .arg(source.width())
                              .arg(source.height());
        if (!Confirm(q))
            return false;
    }
    dest = Scaled16(source);
    return true;
}

int TKvBitmapsBin::AddPicture(const QString& name, const QImage& picture)
{
    if (picture.isNull())
        return -1;
    QImage scaled;
    if (!ScaleBitmap(scaled, picture, true))
        return -1;
    FBitmaps.append(scaled);
    FTransparent.append(kSilver);
    FNames.append(name);
    return FNames.size() - 1;
}

void TKvBitmapsBin::CheckExist(int index) const
{
    if (index >= 0 && index < Count())
        return;
    if (Count() == 0)
        throw EKvException(ClassName() + QStringLiteral(": неверный индекс. Элементы отсутствуют"));
    throw EKvException(ClassName() + QStringLiteral(": неверный индекс. Допустимые ") + QStringLiteral("пределы: [")
                       + QStringLiteral("0, ") + QString::number(Count() - 1) + QStringLiteral("]"));
}

QImage TKvBitmapsBin::GetBitmap(int index) const
{
    CheckExist(index);
    return FBitmaps.at(index).copy();
}

QImage TKvBitmapsBin::Image(int index) const
{
    if (index < 0 || index >= Count())
        return QImage();
    return MaskedImage(index);
}

QPixmap TKvBitmapsBin::GetPixmap(int index) const
{
    CheckExist(index);
    return QPixmap::fromImage(MaskedImage(index));
}

QImage TKvBitmapsBin::MaskedImage(int index) const
{
    QImage image = FBitmaps.at(index).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = FTransparent.at(index) | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    return image;
}

QRgb TKvBitmapsBin::TransparentColor(int index) const
{
    CheckExist(index);
    return FTransparent.at(index);
}

QString TKvBitmapsBin::GetName(int index) const
{
    CheckExist(index);
    return FNames.at(index);
}

int TKvBitmapsBin::GetIndexByName(const QString& name) const
{
    for (int i = 0; i < FNames.size(); ++i)
        if (FNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TKvBitmapsBin::SetName(int index, const QString& name)
{
    CheckExist(index);
    FNames[index] = name;
}

void TKvBitmapsBin::SetPicture(int index, const QImage& picture)
{
    CheckExist(index);
    QImage scaled;
    if (picture.isNull() || !ScaleBitmap(scaled, picture, true))
        return;
    FBitmaps[index] = scaled;
    FTransparent[index] = kSilver;
}

void TKvBitmapsBin::RemovePicture(int index)
{
    CheckExist(index);
    FNames.removeAt(index);
    FBitmaps.removeAt(index);
    FTransparent.removeAt(index);
}

void TKvBitmapsBin::Clear()
{
    FNames.clear();
    FBitmaps.clear();
    FTransparent.clear();
}

bool TKvBitmapsBin::Confirm(const QString& question)
{
    return Dialogs().MessageBox(Application()->Title(), question, mbYes | mbNo, mtConfirmation) == mrYes;
}
