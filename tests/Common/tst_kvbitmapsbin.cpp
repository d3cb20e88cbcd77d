// The picture store "bitmap.bin": round trip, scaling, index errors and damaged files.
#include "Common/KvBitmapsBin.h"
#include "framework/text/Cp1251.h"
#include "framework/testsupport/TestSupport.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// A store whose question is answered from the test.
class TAskingStore : public TKvBitmapsBin {
public:
    bool Answer = true;
    QStringList Questions;

protected:
    bool Confirm(const QString& question) override
    {
        Questions.append(question);
        return Answer;
    }
};

QImage Picture(int w, int h, QRgb corner, QRgb body)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(body);
    img.setPixel(0, 0, corner);
    return img;
}

QByteArray Bmp(const QImage& img)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    return bytes;
}

QByteArray Int(qint32 v)
{
    char b[4];
    qToLittleEndian<qint32>(v, b);
    return QByteArray(b, 4);
}

QByteArray Entry(const QString& name, const QByteArray& picture)
{
    const QByteArray n = TCp1251::Encode(name);
    return Int(n.size()) + n + Int(picture.size()) + picture;
}

void WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

class TestKvBitmapsBin : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString Path(const QString& name) const { return FDir.filePath(name); }

private slots:
    // What the command containers read: names without regard to case, the transparent
    // colour (silver for added pictures) cleared, nothing (not an error) for unknown pictures.
    void asPictureStore()
    {
        TAskingStore store;
        store.AddPicture(QStringLiteral("Открыть"), Picture(16, 16, qRgb(0xC0, 0xC0, 0xC0), qRgb(10, 20, 30)));
        const IKvPictureStore& pictures = store;
        QCOMPARE(pictures.Count(), 1);
        QCOMPARE(pictures.Name(0), QStringLiteral("Открыть"));
        QCOMPARE(pictures.Name(1), QString());
        QCOMPARE(pictures.IndexOf(QStringLiteral("ОТКРЫТЬ")), 0);
        const QImage image = pictures.ImageByName(QStringLiteral("открыть"));
        QCOMPARE(image.size(), QSize(16, 16));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        QCOMPARE(image.pixel(5, 5), qRgb(10, 20, 30));
        QVERIFY(pictures.ImageByName(QStringLiteral("нет такой")).isNull());
        QVERIFY(pictures.Image(-1).isNull());
    }

    void roundTrip()
    {
        TAskingStore store;
        QCOMPARE(store.AddPicture(QStringLiteral("Открыть"), Picture(16, 16, qRgb(255, 0, 255), qRgb(10, 20, 30))), 0);
        QCOMPARE(store.AddPicture(QStringLiteral("SAVE two"), Picture(16, 16, qRgb(1, 2, 3), qRgb(200, 100, 50))), 1);
        QVERIFY(store.Questions.isEmpty());
        QList<int> saving;
        store.OnSaving = [&](int total, int current) { saving << total << current; };
        store.SaveToFile(Path("rt.bin"));
        QCOMPARE(saving, (QList<int>{2, 1, 2, 2}));

        TKvBitmapsBin loaded;
        int loadingCalls = 0;
        loaded.OnLoading = [&](int, int) { ++loadingCalls; };
        loaded.LoadFromFile(Path("rt.bin"));
        QCOMPARE(loadingCalls, 2);
        QCOMPARE(loaded.BitmapsNames(), (QStringList{QStringLiteral("Открыть"), QStringLiteral("SAVE two")}));
        QCOMPARE(loaded.FileName(), Path("rt.bin"));
        for (int i = 0; i < 2; ++i) {
            const QImage a = store.GetBitmap(i);
            const QImage b = loaded.GetBitmap(i);
            QCOMPARE(b.size(), QSize(16, 16));
            QCOMPARE(b.pixel(5, 5), a.pixel(5, 5));
            // After loading, each picture's top-left pixel is its transparent colour.
            QCOMPARE(loaded.TransparentColor(i), a.pixel(0, 0));
        }
        QCOMPARE(store.TransparentColor(0), qRgb(0xC0, 0xC0, 0xC0));
    }

    void fileWritesWindowsBitmaps()
    {
        QFile f(Path("rt.bin"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray data = f.readAll();
        QCOMPARE(qFromLittleEndian<qint32>(data.constData()), 2);
        QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 4), 7);
        QCOMPARE(data.mid(8, 7), TCp1251::Encode(QStringLiteral("Открыть")));
        QCOMPARE(data.mid(19, 2), QByteArray("BM"));
    }

    void largePictureInFileIsScaledWithoutQuestion()
    {
        QImage big = Picture(32, 32, qRgb(0, 255, 0), qRgb(0, 0, 200));
        WriteFile(Path("big.bin"), Int(1) + Entry(QStringLiteral("big"), Bmp(big)));
        TAskingStore store;
        store.LoadFromFile(Path("big.bin"));
        QCOMPARE(store.Count(), 1);
        QVERIFY(store.Questions.isEmpty());
        QCOMPARE(store.GetBitmap(0).size(), QSize(16, 16));
        QCOMPARE(store.GetBitmap(0).pixel(8, 8), qRgb(0, 0, 200));
    }

    void addingLargePictureAsks()
    {
        TAskingStore store;
        store.Answer = false;
        QCOMPARE(store.AddPicture(QStringLiteral("x"), Picture(32, 32, 0, 0)), -1);
        QCOMPARE(store.Count(), 0);
        QCOMPARE(store.Questions, QStringList{QStringLiteral("Размеры картинки [32 x 32] нестандартные, масштабировать до [16 x 16]?")});
        store.Answer = true;
        QCOMPARE(store.AddPicture(QStringLiteral("x"), Picture(32, 32, 0, 0)), 0);
        QCOMPARE(store.GetBitmap(0).size(), QSize(16, 16));
        // Replacing a picture asks the same way; a refusal keeps the old one.
        store.Answer = false;
        store.SetPicture(0, Picture(8, 8, qRgb(9, 9, 9), qRgb(9, 9, 9)));
        QCOMPARE(store.GetBitmap(0).pixel(4, 4), qRgb(0, 0, 0));
        QCOMPARE(store.AddPicture(QStringLiteral("null"), QImage()), -1);
    }

    void emptyAndSkippedEntries()
    {
        TKvBitmapsBin store;
        WriteFile(Path("zero.bin"), QByteArray());
        store.LoadFromFile(Path("zero.bin"));
        QCOMPARE(store.Count(), 0);
        WriteFile(Path("n0.bin"), Int(0));
        store.LoadFromFile(Path("n0.bin"));
        QCOMPARE(store.Count(), 0);

        const QByteArray pic = Bmp(Picture(16, 16, 0, qRgb(1, 1, 1)));
        WriteFile(Path("skip.bin"), Int(3) + Entry("a", pic) + Entry("empty", QByteArray()) + Entry("c", pic));
        store.LoadFromFile(Path("skip.bin"));
        QCOMPARE(store.BitmapsNames(), (QStringList{"a", "c"}));
    }

    void missingFileKeepsStore()
    {
        TKvBitmapsBin store;
        store.LoadFromFile(Path("rt.bin"));
        store.LoadFromFile(Path("nothing.bin"));
        QCOMPARE(store.Count(), 2);
        QCOMPARE(store.FileName(), Path("rt.bin"));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("detail");
        const QByteArray pic = Bmp(Picture(16, 16, 0, qRgb(1, 1, 1)));
        const QByteArray good = Int(1) + Entry("a", pic);
        QTest::newRow("truncated in picture") << good.left(good.size() - 10) << "больше остатка файла";
        QTest::newRow("truncated in count") << QByteArray("\x01\x00", 2) << "обрывается";
        QTest::newRow("truncated after name") << Int(1) + Int(5) + QByteArray("abcde\x01\x00", 7) << "обрывается";
        QTest::newRow("count beyond file") << Int(1000000) + Entry("a", pic) << "неверное число записей";
        QTest::newRow("negative count") << Int(-1) << "неверное число записей";
        QTest::newRow("name length beyond file") << Int(1) + Int(0x7FFFFFFF) + QByteArray(8, 'x') << "больше остатка";
        QTest::newRow("negative picture size") << Int(1) + Int(1) + QByteArray("a") + Int(-5) << "отрицательный размер";
        QTest::newRow("not a bitmap") << Int(1) + Entry("a", QByteArray(60, 'z')) << "неверная картинка";
        QTest::newRow("count zeroed before an entry") << Int(0) + Entry("a", pic) << "число записей 0";
        QTest::newRow("filled with zeros") << QByteArray(4096, '\0') << "число записей 0";
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, detail);
        TKvBitmapsBin store;
        store.LoadFromFile(Path("rt.bin"));
        WriteFile(Path("bad.bin"), data);
        KV_EXPECT_THROW(store.LoadFromFile(Path("bad.bin")), EKvBitmapsBinError, detail);
        // The good store is still there, whole, and still belongs to its own file.
        QCOMPARE(store.FileName(), Path("rt.bin"));
        QCOMPARE(store.BitmapsNames(), (QStringList{QStringLiteral("Открыть"), QStringLiteral("SAVE two")}));
        QCOMPARE(store.GetBitmap(1).size(), QSize(16, 16));
    }

    // A file that could not be read is written over only with the user's yes, whichever file the
    // store was read from before and whatever name the save is given; other files are not asked
    // about. A good reading of the file makes it an ordinary file again.
    void unreadFileIsWrittenOverOnlyWhenAllowed()
    {
        const QByteArray damaged = Int(0) + Entry("a", Bmp(Picture(16, 16, 0, qRgb(1, 1, 1))));
        WriteFile(Path("unread.bin"), damaged);
        TAskingStore store;
        store.LoadFromFile(Path("rt.bin"));
        KV_EXPECT_THROW(store.LoadFromFile(Path("unread.bin")), EKvBitmapsBinError, "число записей 0");
        QVERIFY(store.UnreadReason(Path("unread.bin")).contains(QStringLiteral("число записей 0")));
        store.Answer = false;
        QVERIFY_THROWS_EXCEPTION(EAbort, store.SaveToFile(Path("unread.bin")));
        QVERIFY_THROWS_EXCEPTION(EAbort, store.SaveToFile(FDir.path() + QStringLiteral("/./unread.bin")));
        QCOMPARE(store.Questions.size(), 2);
        QVERIFY(store.Questions.at(0).contains(QStringLiteral("повреждён: число записей 0")));
        QVERIFY(store.Questions.at(0).contains(QStringLiteral("Записать картинки поверх этого файла?")));
        QFile file(Path("unread.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
        file.close();
        store.SaveToFile(Path("elsewhere.bin"));
        QCOMPARE(store.Questions.size(), 2);
        store.Answer = true;
        store.SaveToFile(Path("unread.bin"));
        store.SaveToFile(Path("unread.bin"));
        QCOMPARE(store.Questions.size(), 3);
        TKvBitmapsBin again;
        again.LoadFromFile(Path("unread.bin"));
        QCOMPARE(again.Count(), 2);
        // Unread again, then read whole: an ordinary file, saved without a question.
        QFile::copy(Path("unread.bin"), Path("good.bin"));
        WriteFile(Path("unread.bin"), damaged);
        KV_EXPECT_THROW(store.LoadFromFile(Path("unread.bin")), EKvBitmapsBinError, "число записей 0");
        QVERIFY(QFile::remove(Path("unread.bin")) && QFile::copy(Path("good.bin"), Path("unread.bin")));
        store.LoadFromFile(Path("unread.bin"));
        store.SaveToFile(Path("unread.bin"));
        QCOMPARE(store.Questions.size(), 3);
    }

    // What follows the last entry (a workstation's store written by another program may end so)
    // is not read: the entries load, and saving writes every one of them back.
    void bytesAfterTheLastEntryAreIgnored()
    {
        const QByteArray pic = Bmp(Picture(16, 16, qRgb(4, 5, 6), qRgb(70, 80, 90)));
        const QByteArray pic2 = Bmp(Picture(16, 16, qRgb(1, 2, 3), qRgb(200, 10, 20)));
        for (const QByteArray& tail : {QByteArray(3, '\0'), QByteArray("\x05\x00\x00\x00junk", 8), Int(1) + Entry("x", pic)}) {
            WriteFile(Path("tail.bin"), Int(2) + Entry(QStringLiteral("Открыть"), pic) + Entry("b", pic2) + tail);
            TKvBitmapsBin store;
            store.LoadFromFile(Path("tail.bin"));
            QCOMPARE(store.BitmapsNames(), (QStringList{QStringLiteral("Открыть"), QStringLiteral("b")}));
            QCOMPARE(store.GetBitmap(1).pixel(5, 5), qRgb(200, 10, 20));
            store.SaveToFile(Path("tail.bin"));
            TKvBitmapsBin again;
            again.LoadFromFile(Path("tail.bin"));
            QCOMPARE(again.BitmapsNames(), store.BitmapsNames());
            QCOMPARE(again.GetBitmap(0).pixel(5, 5), qRgb(70, 80, 90));
            QCOMPARE(again.GetBitmap(1).pixel(5, 5), qRgb(200, 10, 20));
            QFile saved(Path("tail.bin"));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QVERIFY(!saved.readAll().endsWith(tail));
        }
    }

    void namesAndIndexErrors()
    {
        TKvBitmapsBin store;
        KV_EXPECT_THROW(store.GetName(0), EKvException, "TKvBitmapsBin: неверный индекс. Элементы отсутствуют");
        store.LoadFromFile(Path("rt.bin"));
        KV_EXPECT_THROW(store.GetBitmap(2), EKvException, "TKvBitmapsBin: неверный индекс. Допустимые пределы: [0, 1]");
        KV_EXPECT_THROW(store.RemovePicture(-1), EKvException, "Допустимые пределы: [0, 1]");
        QCOMPARE(store.GetIndexByName(QStringLiteral("оТКРЫТЬ")), 0);
        QCOMPARE(store.GetIndexByName(QStringLiteral("none")), -1);
        store.SetName(1, QStringLiteral("ОТКРЫТЬ"));
        QCOMPARE(store.GetIndexByName(QStringLiteral("открыть")), 0); // the first of two equal names
        store.RemovePicture(0);
        QCOMPARE(store.GetIndexByName(QStringLiteral("открыть")), 0);
    }

    // A store whose pictures were all removed is written as it is: an empty store, which reads
    // back empty.
    void savingEmptyStoreWritesIt()
    {
        QFile::remove(Path("empty.bin"));
        QVERIFY(QFile::copy(Path("rt.bin"), Path("empty.bin")));
        TKvBitmapsBin store;
        store.LoadFromFile(Path("empty.bin"));
        QVERIFY(store.Count() > 0);
        store.Clear();
        store.SaveToFile(Path("empty.bin"));
        QCOMPARE(QFileInfo(Path("empty.bin")).size(), 4);
        store.AddPicture(QStringLiteral("x"), QImage(16, 16, QImage::Format_RGB32));
        store.LoadFromFile(Path("empty.bin"));
        QCOMPARE(store.Count(), 0);
    }

    void nameUpToNul()
    {
        TKvBitmapsBin store;
        store.LoadFromFile(Path("rt.bin"));
        store.SetName(0, QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
        store.SaveToFile(Path("nul.bin"));
        TKvBitmapsBin loaded;
        loaded.LoadFromFile(Path("nul.bin"));
        QCOMPARE(loaded.GetName(0), QStringLiteral("ab"));
    }
};

QTEST_MAIN(TestKvBitmapsBin)
#include "tst_kvbitmapsbin.moc"
