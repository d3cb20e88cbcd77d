// The real dialogs of the configuration program's window, as its user meets them: the font, colour,
// file, folder, strings, input and message dialogs are opened by the window's own buttons and
// double clicks and ended with Esc, Enter, OK or Cancel (or a double click on a row), then the
// settings the window saves, the pending pictures and the files written are read back: what the
// user took is kept, and Esc or Cancel changes nothing.
#include "RuradFixture.h"
#include "RealDialogs.h"

#include "Common/KvBitmapsBin.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/KvApplication.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace {

using TStep = TRealDialogs::TStep;

// Brings the pages that hold AWidget to the front by clicking their tabs, outermost first.
void Reveal(QWidget* AWidget)
{
    QList<std::pair<QTabWidget*, QWidget*>> pages;
    for (QWidget* w = AWidget; w; w = w->parentWidget()) {
        QWidget* stack = w->parentWidget();
        auto* tabs = qobject_cast<QTabWidget*>(stack ? stack->parentWidget() : nullptr);
        if (tabs && tabs->indexOf(w) >= 0)
            pages.prepend({tabs, w});
    }
    for (const auto& [tabs, page] : pages)
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(tabs->indexOf(page)).center());
}

// The window shown and holding the keyboard, as the user has it after the login.
TfrmUlvoConfiguration* OpenShown(TRuradFixture& AFixture)
{
    TfrmUlvoConfiguration* w = AFixture.Open();
    if (!w)
        return nullptr;
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

void Click(QWidget* AWidget)
{
    Reveal(AWidget);
    QTest::mouseClick(AWidget, Qt::LeftButton, {}, AWidget->rect().center());
}

void DoubleClick(QWidget* AWidget)
{
    Reveal(AWidget);
    QTest::mouseDClick(AWidget, Qt::LeftButton, {}, AWidget->rect().center());
}

// The fields of Qt's dialogs the user types into.
QLineEdit* FontSizeEdit(QWidget* ADialog)
{
    // The size is the one field of the font lists that takes typing (family and style are read-only).
    for (QLineEdit* e : ADialog->findChildren<QLineEdit*>())
        if (e->isVisible() && !e->isReadOnly() && e->validator())
            return e;
    return nullptr;
}
QLineEdit* HtmlColourEdit(QWidget* ADialog)
{
    for (QLineEdit* e : ADialog->findChildren<QLineEdit*>())
        if (e->isVisible() && e->text().startsWith(QLatin1Char('#')))
            return e;
    return nullptr;
}
QLineEdit* FileNameEdit(QWidget* ADialog) { return ADialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
QLineEdit* FirstEdit(QWidget* ADialog) { return ADialog->findChild<QLineEdit*>(); }

// How the user ends a dialog: "Esc", "Enter", "OK" (the dialog's accepting button), "Cancel";
// the program's own dialogs name their buttons "Ок" and "Отмена".
TStep Ending(const QString& AName, bool AOwnButtons = false)
{
    if (AName == QLatin1String("Esc"))
        return TRealDialogs::Key(Qt::Key_Escape);
    if (AName == QLatin1String("Enter"))
        return TRealDialogs::Key(Qt::Key_Return);
    if (AOwnButtons)
        return TRealDialogs::Press(AName == QLatin1String("OK") ? QStringLiteral("Ок") : QStringLiteral("Отмена"));
    if (AName == QLatin1String("OK"))
        return TRealDialogs::PressRole(QDialogButtonBox::AcceptRole);
    return TRealDialogs::PressRole(QDialogButtonBox::RejectRole);
}

// The four endings; "keeps": the dialog's answer is taken.
void AddEndings(const QString& APrefix = QString())
{
    const QString prefix = APrefix.isEmpty() ? QString() : APrefix + QStringLiteral(", ");
    QTest::newRow(qPrintable(prefix + "Esc")) << APrefix << "Esc" << false;
    QTest::newRow(qPrintable(prefix + "Enter")) << APrefix << "Enter" << true;
    QTest::newRow(qPrintable(prefix + "OK")) << APrefix << "OK" << true;
    QTest::newRow(qPrintable(prefix + "Cancel")) << APrefix << "Cancel" << false;
}

void EndingColumns()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("keeps");
}

} // namespace

class TestRuradRealDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(!QApplication::activeModalWidget()); }

    // The caption font: "Шрифт" or a double click on the caption sample; a size typed into the
    // font lists, then the ending. Esc and Enter right away (the lists have the keyboard) are rows
    // too. Only the size the user typed changes: the bold style stays, and a font this desktop
    // lacks keeps its name.
    void fontDialog_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("keeps");
        QTest::addColumn<QString>("family");
        const QString windows = QStringLiteral("MS Sans Serif");
        for (const QString opener : {QStringLiteral("Шрифт"), QStringLiteral("pnlCaption")}) {
            QTest::newRow(qPrintable(opener + ", Esc")) << opener << "Esc" << false << windows;
            QTest::newRow(qPrintable(opener + ", Enter")) << opener << "Enter" << true << windows;
            QTest::newRow(qPrintable(opener + ", OK")) << opener << "OK" << true << windows;
            QTest::newRow(qPrintable(opener + ", Cancel")) << opener << "Cancel" << false << windows;
        }
        QTest::newRow("Шрифт, Esc at once") << "Шрифт" << "Esc at once" << false << windows;
        QTest::newRow("pnlCaption, Enter at once") << "pnlCaption" << "Enter at once" << true << windows;
        QTest::newRow("installed font, OK") << "Шрифт" << "OK" << true << "DejaVu Sans";
        QTest::newRow("installed font, Esc") << "Шрифт" << "Esc" << false << "DejaVu Sans";
    }
    void fontDialog()
    {
        QFETCH(QString, opener);
        QFETCH(QString, ending);
        QFETCH(bool, keeps);
        QFETCH(QString, family);
        TRuradFixture f(TKeys{{"AUTHORIZATION_TITLE_FONT_FontName", family},
                              {"AUTHORIZATION_TITLE_FONT_FontStyle", "fsbold,"},
                              {"AUTHORIZATION_TITLE_FONT_FontSize", "14"},
                              {"AUTHORIZATION_TITLE_FONT_FontColor", "255"}});
        TfrmUlvoConfiguration* w = OpenShown(f);
        QVERIFY(w);
        const bool typed = !ending.endsWith(QLatin1String(" at once"));
        {
            TRealDialogs dialogs;
            dialogs.Then(typed ? TRealDialogs::Both(TRealDialogs::TypeInto(FontSizeEdit, QStringLiteral("22")), Ending(ending))
                               : Ending(ending.section(QLatin1Char(' '), 0, 0)));
            if (opener == QLatin1String("Шрифт"))
                Click(KvChild<QPushButton>(w, "btnCaptionFont"));
            else
                DoubleClick(KvChild<QLabel>(w, "pnlCaption"));
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Выбор шрифта")});
        }
        const int size = typed && keeps ? 22 : 14;
        QCOMPARE(KvChild<QLabel>(w, "pnlCaption")->font().pointSize(), size);
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("AUTHORIZATION_TITLE_FONT_FontSize"), QString::number(size));
        QCOMPARE(f.Key("AUTHORIZATION_TITLE_FONT_FontName"), family);
        QCOMPARE(f.Key("AUTHORIZATION_TITLE_FONT_FontStyle"), QStringLiteral("fsbold,"));
        QCOMPARE(f.Key("AUTHORIZATION_TITLE_FONT_FontColor"), QStringLiteral("255"));
    }

    // "Фон панелей", or a double click on its swatch: a colour typed into the colour dialog's
    // HTML field, then the ending.
    void colourDialog_data()
    {
        EndingColumns();
        AddEndings(QStringLiteral("Background"));
        AddEndings(QStringLiteral("Background_color"));
    }
    void colourDialog()
    {
        QFETCH(QString, opener);
        QFETCH(QString, ending);
        QFETCH(bool, keeps);
        TRuradFixture f(TKeys{{"AUTHORIZATION_BG_COLOR", "255"}});
        TfrmUlvoConfiguration* w = OpenShown(f);
        QVERIFY(w);
        {
            TRealDialogs dialogs;
            dialogs.Then(TRealDialogs::Both(TRealDialogs::TypeInto(HtmlColourEdit, QStringLiteral("#123456")), Ending(ending)));
            if (opener == QLatin1String("Background"))
                Click(KvChild<QPushButton>(w, "Background"));
            else
                DoubleClick(KvChild<QWidget>(w, "Background_color"));
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles.size(), 1);
        }
        const TColor colour = keeps ? TColor(0x563412) : TColor(0x0000FF);
        QCOMPARE(TfrmUlvoConfiguration::ColorOf(KvChild<QWidget>(w, "Panel2")), colour);
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("AUTHORIZATION_BG_COLOR"), QString::number(colour));
    }

    // The login picture: "Загрузить" or a click on the picture; the file's path typed into the
    // open dialog, or its folder typed, entered and the file's row double-clicked.
    void openFileDialog_data()
    {
        EndingColumns();
        AddEndings(QStringLiteral("btnPicLoad"));
        QTest::newRow("ApplicationPicture, Esc") << "ApplicationPicture" << "Esc" << false;
        QTest::newRow("btnPicLoad, double click") << "btnPicLoad" << "double click" << true;
    }
    void openFileDialog()
    {
        QFETCH(QString, opener);
        QFETCH(QString, ending);
        QFETCH(bool, keeps);
        TRuradFixture f(TKeys{{"LOGO_FILENAME", "logo.bmp"}});
        f.Picture(QStringLiteral("config/logo.bmp"), "BMP");
        const QString chosen = f.Picture(QStringLiteral("photo.bmp"), "BMP");
        TfrmUlvoConfiguration* w = OpenShown(f);
        QVERIFY(w);
        {
            TRealDialogs dialogs;
            if (ending == QLatin1String("double click"))
                dialogs.Then(TRealDialogs::Both(TRealDialogs::Both(TRealDialogs::TypeInto(FileNameEdit, f.Folders.Root()),
                                                                   TRealDialogs::Key(Qt::Key_Return)),
                                                TRealDialogs::DoubleClickRow(QStringLiteral("photo.bmp"))));
            else
                dialogs.Then(TRealDialogs::Both(TRealDialogs::TypeInto(FileNameEdit, chosen), Ending(ending)));
            Click(KvChild<QWidget>(w, qPrintable(opener)));
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
        }
        QCOMPARE(f.Pending(), keeps ? QStringList{QStringLiteral("try_bitmap.bmp")} : QStringList());
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("LOGO_FILENAME"), keeps ? QStringLiteral("bitmap.bmp") : QStringLiteral("logo.bmp"));
        QCOMPARE(QFileInfo::exists(f.Config + QStringLiteral("logo.bmp")), !keeps);
    }

    // The log folder's button: a folder's path typed into the folder dialog, then the ending.
    void folderDialog_data()
    {
        EndingColumns();
        AddEndings();
    }
    void folderDialog()
    {
        QFETCH(QString, ending);
        QFETCH(bool, keeps);
        TRuradFixture f;
        const QString chosen = f.Folders.Root() + QStringLiteral("logs");
        QVERIFY(QDir().mkpath(chosen));
        TfrmUlvoConfiguration* w = OpenShown(f);
        QVERIFY(w);
        auto* path = KvChild<TKvComboEdit>(w, "edtLogFilePath");
        {
            TRealDialogs dialogs;
            dialogs.Then(TRealDialogs::Both(TRealDialogs::TypeInto(FileNameEdit, chosen), Ending(ending)));
            Click(path->Button());
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Выбор каталога")});
        }
        const QString expected = keeps ? chosen : QStringLiteral("%REMOTE_PATH%log\\");
        QCOMPARE(path->Text(), expected);
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("LOGFILE_PATH"), expected);
    }

    // "%" beside the log folder: the strings dialog of the path variables; a click on the first
    // row, then the ending; a double click chooses the row clicked.
    void stringsDialog_data()
    {
        EndingColumns();
        AddEndings();
        QTest::newRow("double click") << QString() << "double click" << true;
    }
    void stringsDialog()
    {
        QFETCH(QString, ending);
        QFETCH(bool, keeps);
        TRuradFixture f(TKeys{{"LOGFILE_PATH", "log"}});
        TfrmUlvoConfiguration* w = OpenShown(f);
        QVERIFY(w);
        auto* path = KvChild<TKvComboEdit>(w, "edtLogFilePath");
        const bool twice = ending == QLatin1String("double click");
        {
            TRealDialogs dialogs;
            if (twice)
                dialogs.Then(TRealDialogs::DoubleClickRow(QStringLiteral("%APP_PATH%")));
            else
                dialogs.Then(TRealDialogs::Both(TRealDialogs::ClickRow(QStringLiteral("%REMOTE_PATH%")), Ending(ending, true)));
            Click(KvChild<QToolButton>(w, "btnPathVars"));
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Выберите переменную")});
        }
        // The variable goes in where the field's caret stood (its start: the field was not entered).
        const QString expected = !keeps ? QStringLiteral("log")
                                 : twice ? QStringLiteral("%APP_PATH%log")
                                         : QStringLiteral("%REMOTE_PATH%log");
        QCOMPARE(path->Text(), expected);
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("LOGFILE_PATH"), expected);
    }

    // "Изменить" beside the audit connection string: the input box, a string typed over the old
    // one, then the ending.
    void inputBox_data()
    {
        EndingColumns();
        AddEndings();
    }
    void inputBox()
    {
        QFETCH(QString, ending);
        QFETCH(bool, keeps);
        TRuradFixture f(TKeys{{"LOGFILE_ADOCONNECTION_STR", "Provider=OLD"}});
        TfrmUlvoConfiguration* w = OpenShown(f);
        QVERIFY(w);
        {
            TRealDialogs dialogs;
            dialogs.Then(TRealDialogs::Both(TRealDialogs::TypeInto(FirstEdit, QStringLiteral("Provider=NEW;Data Source=x")),
                                            Ending(ending)));
            Click(KvChild<QPushButton>(w, "Button1"));
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Ручной ввод строки подключения")});
        }
        const QString expected = keeps ? QStringLiteral("Provider=NEW;Data Source=x") : QStringLiteral("Provider=OLD");
        QCOMPARE(KvChild<QLineEdit>(w, "edtADOAccessString")->text(), expected);
        QVERIFY(f.Close(mrYes));
        QCOMPARE(f.Key("LOGFILE_ADOCONNECTION_STR"), expected);
    }

    // Closing the window asks "Сохранить изменения?": Yes (and Enter, its first button) saves the
    // title typed, No closes without saving, Esc and Cancel keep the window open and save nothing.
    void saveQuestion_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saves");
        QTest::newRow("Esc") << "Esc" << false << false;
        QTest::newRow("Enter") << "Enter" << true << true;
        QTest::newRow("Да") << "Да" << true << true;
        QTest::newRow("Нет") << "Нет" << true << false;
        QTest::newRow("Отмена") << "Отмена" << false << false;
    }
    void saveQuestion()
    {
        QFETCH(QString, ending);
        QFETCH(bool, closes);
        QFETCH(bool, saves);
        TRuradFixture f;
        TfrmUlvoConfiguration* w = OpenShown(f);
        QVERIFY(w);
        const QByteArray before = f.RemoteBytes();
        auto* title = KvChild<QLineEdit>(w, "edtProgrammName");
        Click(title);
        QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(title, QStringLiteral("Stock"));
        {
            TRealDialogs dialogs;
            dialogs.Then(ending == QLatin1String("Esc")     ? TRealDialogs::Key(Qt::Key_Escape)
                         : ending == QLatin1String("Enter") ? TRealDialogs::Key(Qt::Key_Return)
                                                            : TRealDialogs::Press(ending));
            // The window's close box.
            QCOMPARE(w->close(), closes);
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles, QStringList{QStringLiteral("Запрос")});
        }
        QCOMPARE(w->isVisible(), !closes);
        if (saves)
            QCOMPARE(f.Key("AUTHORIZATION_PROGRAMM_TITLE"), QStringLiteral("Stock"));
        else
            QCOMPARE(f.RemoteBytes(), before);
        if (!closes) {
            QVERIFY(f.Close(mrNo));
            QCOMPARE(f.RemoteBytes(), before);
        }
    }

    // The button pictures' store ("Картинки к кнопкам", "Изменить"): Ctrl+Shift+S there opens
    // the save dialog; a path typed, then the ending; Esc closes the store's window. Only the
    // file the user named is written, and only when the user took it.
    void saveFileDialog_data()
    {
        EndingColumns();
        AddEndings();
    }
    void saveFileDialog()
    {
        QFETCH(QString, ending);
        QFETCH(bool, keeps);
        TRuradFixture f;
        {
            TKvBitmapsBin store;
            QImage picture(16, 16, QImage::Format_RGB32);
            picture.fill(Qt::blue);
            store.AddPicture(QStringLiteral("синий"), picture);
            store.SaveToFile(f.Config + QStringLiteral("bitmap.bin"));
        }
        QFile storeFile(f.Config + QStringLiteral("bitmap.bin"));
        QVERIFY(storeFile.open(QIODevice::ReadOnly));
        const QByteArray store = storeFile.readAll();
        storeFile.close();
        const QString copy = f.Folders.Root() + QStringLiteral("copy.bin");
        TfrmUlvoConfiguration* w = OpenShown(f);
        QVERIFY(w);
        {
            TRealDialogs dialogs;
            dialogs.Then(TRealDialogs::Keys({QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_S)}))
                .Then(TRealDialogs::Both(TRealDialogs::TypeInto(FileNameEdit, copy), Ending(ending)))
                .Then(TRealDialogs::Key(Qt::Key_Escape));
            Click(KvChild<QPushButton>(w, "btnChangeBin"));
            QVERIFY2(dialogs.Done(), qPrintable(dialogs.Report()));
            QCOMPARE(dialogs.Titles.size(), 3);
        }
        QCOMPARE(QFileInfo::exists(copy), keeps);
        if (keeps) {
            QFile written(copy);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), store);
        }
        QVERIFY(storeFile.open(QIODevice::ReadOnly));
        QCOMPARE(storeFile.readAll(), store);
        QVERIFY(f.Close(mrNo));
    }
};

int main(int argc, char** argv)
{
    // The programs' application: Qt's own dialogs with their Russian texts.
    TKvApplication app(argc, argv);
    TestRuradRealDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_rurad_realdialogs.moc"
