// The about window: the application object loads "about.dll" from the library folder (the demo's
// about library, a library without the export, no library at all) and the demo's library shows
// the caption and version, the about text and the login picture fitted by the two picture flags.
#include "Common/UlvoApplication.h"
#include "framework/core/Exception.h"
#include "framework/testsupport/ShownText.h"
#include "framework/testsupport/TestDialogService.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kDemoLibraries = QStringLiteral(KV_DEMO_DLL);
const QString kNoExport = QStringLiteral(KV_NOEXPORT_DLL);

// The application object as the programs set it before showing the about window.
std::unique_ptr<TKvUlvoApplication> NewApp(const QString& APicture, bool AProportional, bool AStretch)
{
    auto app = std::make_unique<TKvUlvoApplication>();
    app->CaptionText = QStringLiteral("Склад");
    app->ApplicationVersion = QStringLiteral("1.2");
    app->LogoFileName = APicture;
    app->ImageProportional = AProportional;
    app->ImageStretch = AStretch;
    return app;
}

} // namespace

class TestAbout : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void cleanup() { qunsetenv("KV_LIBRARY_PATH"); }

    // The three outcomes of loading the library: its window, or the error that names its file.
    void loadsTheLibrary_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("error");
        QTest::newRow("with the export") << kDemoLibraries << QString();
        QTest::newRow("without the export") << kNoExport << QStringLiteral("Модуль поврежден:\r") + kNoExport + "/about.so";
        QTest::newRow("no library") << FDir.path()
                                    << QStringLiteral("Модуль отсутствует или поврежден:\r") + FDir.path() + "/about.so";
    }

    void loadsTheLibrary()
    {
        QFETCH(QString, folder);
        QFETCH(QString, error);
        qputenv("KV_LIBRARY_PATH", folder.toUtf8());
        TTestDialogService dialogs;
        auto app = NewApp(QString(), false, false);
        QString shown;
        if (error.isEmpty())
            dialogs.ExpectModal(QStringLiteral("frmAbout"), [&](QDialog* d) {
                shown = d->findChild<QLabel*>(QStringLiteral("lblCaption"))->text() + QLatin1Char('|')
                        + d->findChild<QPlainTextEdit*>(QStringLiteral("memAbout"))->toPlainText();
                return int(mrOk);
            });
        try {
            app->ShowAbout(QStringLiteral("Учёт товаров\rвторая строка"));
            QVERIFY2(error.isEmpty(), "no error raised");
        } catch (const EKvException& e) {
            QCOMPARE(e.Message(), error);
            return;
        }
        const QStringList lines = shown.split(QLatin1Char('\n'));
        QCOMPARE(lines.value(0), QStringLiteral("Склад 1.2|Учёт товаров"));
        QCOMPARE(lines.value(1), QStringLiteral("вторая строка"));
        QCOMPARE(lines.value(3), KvUlvoProgramName);
        QVERIFY(lines.contains(QStringLiteral("User: ")));
    }

    // The caption line shows the program's caption as it is written: markup, an entity and "&" are
    // drawn as typed, the same pixels as a plain label of that text.
    void captionLineShowsItsTextAsTyped()
    {
        qputenv("KV_LIBRARY_PATH", kDemoLibraries.toUtf8());
        TTestDialogService dialogs;
        auto app = NewApp(QString(), false, false);
        app->CaptionText = QStringLiteral("<b>Склад</b> &amp; <i>Ко</i><br>");
        QString shown;
        QImage drawn, plain;
        dialogs.ExpectModal(QStringLiteral("frmAbout"), [&](QDialog* d) {
            auto* label = d->findChild<QLabel*>(QStringLiteral("lblCaption"));
            shown = KvLabelShows(label);
            d->show();
            QApplication::processEvents();
            drawn = label->grab().toImage();
            QLabel reference(label->text());
            reference.setTextFormat(Qt::PlainText);
            reference.setFont(label->font());
            reference.setAlignment(label->alignment());
            reference.setWordWrap(true);
            reference.setPalette(label->palette());
            reference.resize(label->size());
            plain = reference.grab().toImage();
            return int(mrOk);
        });
        app->ShowAbout(QString());
        dialogs.VerifyAllUsed();
        QCOMPARE(shown, QStringLiteral("<b>Склад</b> &amp; <i>Ко</i><br> 1.2"));
        QVERIFY(!drawn.isNull());
        // The ink of the line: where its dark pixels lie.
        const auto ink = [](const QImage& AImage) {
            QRect box;
            for (int y = 0; y < AImage.height(); ++y)
                for (int x = 0; x < AImage.width(); ++x)
                    if (qGray(AImage.pixel(x, y)) < 110)
                        box |= QRect(x, y, 1, 1);
            return box;
        };
        const QRect drawnInk = ink(drawn), plainInk = ink(plain);
        QVERIFY(drawnInk.width() > 100);
        QVERIFY2(std::abs(drawnInk.left() - plainInk.left()) <= 1 && std::abs(drawnInk.right() - plainInk.right()) <= 1
                     && std::abs(drawnInk.top() - plainInk.top()) <= 1 && std::abs(drawnInk.bottom() - plainInk.bottom()) <= 1,
                 qPrintable(QStringLiteral("drawn %1..%2, plain %3..%4").arg(drawnInk.left()).arg(drawnInk.right())
                                .arg(plainInk.left()).arg(plainInk.right())));
    }

    // The login picture (a BMP or JPEG file, as the login window reads it) is fitted to the
    // window's frame (380 x 160) as on the login window: shown
    // as it is, stretched, or stretched in proportion; a missing picture leaves the frame out.
    void fitsThePicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("proportional");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<QSize>("size");
        QTest::newRow("as it is") << "logo.bmp" << false << false << QSize(100, 40);
        QTest::newRow("proportional alone") << "logo.bmp" << true << false << QSize(100, 40);
        QTest::newRow("stretched") << "logo.bmp" << false << true << QSize(380, 160);
        QTest::newRow("in proportion") << "logo.bmp" << true << true << QSize(380, 152);
        QTest::newRow("missing picture") << "none.bmp" << true << true << QSize();
        QTest::newRow("not a picture") << "bad.bmp" << false << true << QSize();
    }

    void fitsThePicture()
    {
        QFETCH(QString, file);
        QFETCH(bool, proportional);
        QFETCH(bool, stretch);
        QFETCH(QSize, size);
        QDir(FDir.path()).mkpath("pics");
        QImage image(100, 40, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QVERIFY(image.save(FDir.filePath("pics/logo.bmp")));
        QFile bad(FDir.filePath("pics/bad.bmp"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        bad.close();
        qputenv("KV_LIBRARY_PATH", kDemoLibraries.toUtf8());
        TTestDialogService dialogs;
        // The picture's name as the configuration gives it: in its folder, with a Windows separator.
        auto app = NewApp("pics\\" + file, proportional, stretch);
        app->SetRemotePath(FDir.path() + "/");
        QSize shown(-1, -1);
        dialogs.ExpectModal(QStringLiteral("frmAbout"), [&](QDialog* d) {
            auto* picture = d->findChild<QLabel*>(QStringLiteral("imgPicture"));
            shown = picture ? picture->pixmap().size() : QSize();
            return int(mrOk);
        });
        app->ShowAbout(QString());
        QCOMPARE(shown, size);
    }
};

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
