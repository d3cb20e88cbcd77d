#pragma once
// The picture store of a configuration: named 16 x 16 pictures of menus and buttons, kept in
// the binary file "bitmap.bin" of the configuration folder.
#include "foundation/KvHostServices.h"
#include "framework/core/Exception.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <QVector>

#include <functional>

// A store file that is truncated, oversized or damaged.
class EKvBitmapsBinError : public EKvException {
public:
    using EKvException::EKvException;
};

class TKvBitmapsBin : public QObject, public IKvPictureStore {
    Q_OBJECT
public:
    using TProgressEvent = std::function<void(int total, int current)>;
    using TNotifyEvent = std::function<void(QObject* sender)>;

    // Limits of a store file and of each picture in it.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    static constexpr int MaxPictureSide = 4096;

    explicit TKvBitmapsBin(QObject* owner = nullptr);
    ~TKvBitmapsBin() override;

    void LoadFromFile(const QString& fileName) { LoadData(fileName); }
    // Reads a store file. A missing file changes nothing. A damaged one raises
    // EKvBitmapsBinError and leaves the store as it was; the file is remembered as unread.
    virtual void LoadData(const QString& file);
    void SaveToFile(const QString& fileName) { SaveData(fileName); }
    // Writes the store, an empty one as a file without entries. A file that could not be read
    // is written over only when the user agrees (AskOverwrite); otherwise EAbort, nothing written.
    virtual void SaveData(const QString& file);
    // Whether the file may be written: true for any file but one whose reading failed; for that
    // one the user is asked, and a yes makes it writable from then on.
    bool AskOverwrite(const QString& file);
    // Why the file could not be read; empty when it was read or never tried.
    QString UnreadReason(const QString& file) const;
    // Empties the store and makes it the store of the file, as after reading an empty one (the
    // editor's start over a file that could not be read).
    void StartEmpty(const QString& file);

    // Draws source into dest scaled to 16 x 16 over silver. With request and a source of
    // another size, asks first; a refusal gives false and leaves dest untouched.
    virtual bool ScaleBitmap(QImage& dest, const QImage& source, bool request);

    // Appends the picture (scaled with the question) under the name; the new index, or -1.
    int AddPicture(const QString& name, const QImage& picture);
    int Count() const override { return FNames.size(); }
    // The store as the command containers see it: unknown names and indexes give nothing.
    QString Name(int index) const override { return index >= 0 && index < Count() ? FNames.at(index) : QString(); }
    int IndexOf(const QString& name) const override { return GetIndexByName(name); }
    QImage Image(int index) const override;
    int GetCount() const { return Count(); }
    QImage GetBitmap(int index) const;
    // The picture with its transparent colour masked out, for views and tool bars.
    QPixmap GetPixmap(int index) const;
    QRgb TransparentColor(int index) const;
    QString GetName(int index) const;
    int GetIndexByName(const QString& name) const;
    void SetName(int index, const QString& name);
    void SetPicture(int index, const QImage& picture);
    void RemovePicture(int index);
    void Clear();

    const QStringList& BitmapsNames() const { return FNames; }
    const QString& FileName() const { return FFileName; }
    const QString& CurrentPath() const { return FCurrentPath; }
    int PictureWidth() const { return 16; }
    int PictureHeight() const { return 16; }

    // Offers the pictures in the editor for a pick (the editor's choose mode).
    bool ChoosePicture(QString& pictureName);

    TProgressEvent OnLoading;
    TProgressEvent OnSaving;
    TNotifyEvent OnBeginLoad;
    TNotifyEvent OnBeginSave;

    // The name of the class in index errors.
    static QString ClassName() { return QStringLiteral("TKvBitmapsBin"); }

protected:
    // Asks the user a yes/no question through the dialog service.
    virtual bool Confirm(const QString& question);

private:
    // Reads an existing store file (LoadData).
    void ReadData(const QString& file);
    void CheckExist(int index) const;
    // The picture with its transparent colour made transparent.
    QImage MaskedImage(int index) const;

    QString FCurrentPath;
    QStringList FNames;
    QVector<QImage> FBitmaps;
    QVector<QRgb> FTransparent;
    QString FFileName;
    // The files whose last reading failed, with the reason.
    QHash<QString, QString> FUnread;
};
