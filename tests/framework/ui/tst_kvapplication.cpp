#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Graphics.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/KvApplication.h"
#include "framework/core/MessageDefault.h"
#include "framework/ui/QtDialogService.h"
#include "framework/testsupport/ShownText.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTableView>
#include <QDialog>
#include <QDialogButtonBox>
#include <QIcon>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QFontDatabase>
#include <QTemporaryDir>
#include <QTreeView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

// An object whose event handler throws, as a careless override would.
class TThrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw EKvException("сбой в обработчике");
        return QObject::event(e);
    }
};

// Presses the button with this text in the next modal window.
static void PressLater(const QString& text)
{
    QTimer::singleShot(0, [text] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        for (auto b : modal->findChildren<QAbstractButton*>())
            if (b->text() == text) {
                b->click();
                return;
            }
    });
}

class TestKvApplication : public QObject {
    Q_OBJECT
private slots:
    void notifyIsTheLastNet()
    {
        QStringList errors;
        Application()->OnException = [&](QObject*, const std::exception& e) {
            errors << EKvException::CreateFromException(e).Message();
        };
        TThrower thrower;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
        QCOMPARE(errors, QStringList{"сбой в обработчике"});
        Application()->OnException = nullptr;
    }

    // Qt's own buttons speak Russian in the programs' application, and the commands find their
    // pictures in the icon theme.
    void qtTextsInRussianAndThemePictures()
    {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close | QDialogButtonBox::Apply);
        QStringList texts;
        for (QAbstractButton* b : box.buttons())
            texts << b->text().remove(QLatin1Char('&'));
        texts.sort();
        // Qt's Russian translation leaves "OK" in Latin letters; the programs say "ОК".
        QCOMPARE(texts, (QStringList{"Закрыть", "ОК", "Отмена", "Применить"}));
        QVERIFY(!QIcon::fromTheme(QStringLiteral("document-save")).isNull());
    }

    // Qt's own widgets follow the Russian locale whatever the desktop's: a calendar names the days
    // of the week and the months in Russian, numbers are written with a decimal comma.
    void qtWidgetsFollowTheRussianLocale()
    {
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2026, 3, 1));
        auto* view = calendar.findChild<QTableView*>();
        QVERIFY(view);
        QStringList days;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            days << view->model()->index(0, c).data().toString();
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QVERIFY2(!days.join(' ').contains(latin), qPrintable(days.join(' ')));
        QVERIFY2(days.join(' ').contains(QStringLiteral("вт"), Qt::CaseInsensitive), qPrintable(days.join(' ')));
        QDoubleSpinBox spin;
        spin.setValue(1.5);
        QCOMPARE(spin.text(), QStringLiteral("1,50"));
    }

    void qtMessageBoxAnswers_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::newRow("yes") << "Да" << int(mrYes);
        QTest::newRow("no") << "Нет" << int(mrNo);
        QTest::newRow("cancel") << "Отмена" << int(mrCancel);
    }
    void qtMessageBoxAnswers()
    {
        QFETCH(QString, press);
        QFETCH(int, result);
        PressLater(press);
        QCOMPARE(int(Dialogs().YesNoCancel("Сохранить изменения?")), result);
    }

    // Enter answers the button the caller makes the default; the text shows without its markers.
    void qtMessageBoxDefaultButton_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("result");
        QTest::newRow("no") << int(mbNo) << int(mrNo);
        QTest::newRow("yes") << int(mbYes) << int(mrYes);
        QTest::newRow("cancel") << int(mbCancel) << int(mrCancel);
    }
    void qtMessageBoxDefaultButton()
    {
        QFETCH(int, button);
        QFETCH(int, result);
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(int(MessageBoxWithDefault(QStringLiteral("Запрос"), QStringLiteral("~Сохранить~ изменения?"),
                                           mbYes | mbNo | mbCancel, mtConfirmation, TMsgDlgBtn(button))),
                 result);
        QCOMPARE(shown, QStringLiteral("Сохранить изменения?"));
    }

    // The box on the screen shows a marked reason without its "~".
    void qtMessageBoxShowsNoMarkers()
    {
        QString shown;
        QTimer::singleShot(0, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            shown = box->text();
            box->escapeButton() ? box->escapeButton()->click() : box->reject();
        });
        Dialogs().MessageBox(QStringLiteral("Ошибка"),
                             QStringLiteral("~Нарушена ссылочная целостность~ (FOREIGN KEY)\n~Запись не удалена~"),
                             mbOK, mtError);
        QCOMPARE(shown, QStringLiteral("Нарушена ссылочная целостность (FOREIGN KEY)\nЗапись не удалена"));
    }

    // A message, the error box's message and an input prompt holding a value are drawn as they
    // stand: markup stays, "&" stays an ampersand (no shortcut), a CR starts a new line.
    void qtDialogsShowValuesAsTheyStand_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("label"); // the object name of the label that shows the text
        for (const char* kind : {"message", "error", "input"})
            QTest::newRow(kind) << kind
                                << (QByteArray(kind) == "message" ? "qt_msgbox_label"
                                    : QByteArray(kind) == "error" ? "qt_msgbox_informativelabel" : "");
    }
    void qtDialogsShowValuesAsTheyStand()
    {
        QFETCH(QString, kind);
        QFETCH(QString, label);
        const QString value = QStringLiteral("Строка '<b>жирно</b> & <i>Рога' не найдена.\rВторая строка");
        QString shown = QStringLiteral("no dialog");
        QTimer::singleShot(0, [&shown, label] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            QLabel* l = nullptr;
            for (QLabel* c : modal->findChildren<QLabel*>())
                if (c->objectName() == label || (label.isEmpty() && !c->text().isEmpty()))
                    l = c;
            shown = l ? KvLabelShows(l) : QStringLiteral("no label");
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QString input;
        if (kind == QLatin1String("message"))
            Dialogs().ShowMessage(value);
        else if (kind == QLatin1String("error"))
            Dialogs().ShowError(QStringLiteral("Ошибка"), value, {});
        else
            Dialogs().InputQuery(QStringLiteral("Ввод"), value, input);
        QCOMPARE(shown, QStringLiteral("Строка '<b>жирно</b> & <i>Рога' не найдена.\nВторая строка"));
    }

    void qtInputQuery()
    {
        QTimer::singleShot(0, [] {
            auto dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dlg) {
                dlg->setTextValue("новое");
                dlg->accept();
            }
        });
        QString value = "старое";
        QVERIFY(Dialogs().InputQuery("Ввод", "Имя:", value));
        QCOMPARE(value, QStringLiteral("новое"));
    }

    // The font dialog has the colour box: a colour chosen in it comes back with the font; a font
    // whose colour is not among the box's colours keeps it when another font is chosen.
    void qtChooseFontHasColour()
    {
        QStringList offered;
        auto answer = [&offered](bool APickRed) {
            QTimer::singleShot(0, [APickRed, &offered] {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal)
                    return;
                auto* colours = modal->findChild<QComboBox*>(QStringLiteral("cbxFontColor"));
                auto* buttons = modal->findChild<QDialogButtonBox*>();
                if (!colours || !buttons)
                    return;
                offered.clear();
                for (int i = 0; i < colours->count(); ++i)
                    offered << colours->itemText(i);
                if (APickRed) {
                    // "Красный", the tenth colour of the box, by the keys.
                    colours->setFocus();
                    QTest::keyClick(colours, Qt::Key_Home);
                    for (int i = 0; i < 9; ++i)
                        QTest::keyClick(colours, Qt::Key_Down);
                }
                for (QAbstractButton* b : buttons->buttons())
                    if (b->text() == QStringLiteral("ОК"))
                        QTest::mouseClick(b, Qt::LeftButton);
            });
        };
        TFont font;
        font.Name = QStringLiteral("DejaVu Sans");
        font.Size = 10;
        QCOMPARE(font.Color, clWindowText);
        answer(false);
        QVERIFY(Dialogs().ChooseFont(font));
        QCOMPARE(font.Color, clWindowText);
        // The sixteen standard colours by their Russian names, the font's own colour, another.
        QCOMPARE(offered.join(QLatin1Char(',')),
                 QStringLiteral("Черный,Бордовый,Зеленый,Оливковый,Темно-синий,Фиолетовый,Сине-зеленый,Серый,"
                                "Серебряный,Красный,Салатовый,Желтый,Синий,Розовый,Голубой,Белый,Текущий,Другой…"));
        QCOMPARE(font.Size, 10);
        answer(true);
        QVERIFY(Dialogs().ChooseFont(font));
        QCOMPARE(font.Color, TColor(0x0000FF));
        QCOMPARE(font.Size, 10);

        // A font this desktop does not have ("MS Sans Serif" of a Windows configuration) is shown
        // as the installed one standing in for it; unless the user picks another font, its name
        // stays as it was, whether nothing or only its colour changed.
        TFont windows;
        windows.Name = QStringLiteral("MS Sans Serif");
        windows.Size = 8;
        QVERIFY(!QFontDatabase::families().contains(windows.Name));
        answer(false);
        QVERIFY(Dialogs().ChooseFont(windows));
        QCOMPARE(windows.Name, QStringLiteral("MS Sans Serif"));
        QCOMPARE(windows.Size, 8);
        answer(true);
        QVERIFY(Dialogs().ChooseFont(windows));
        QCOMPARE(windows.Name, QStringLiteral("MS Sans Serif"));
        QCOMPARE(windows.Color, TColor(0x0000FF));
    }

    void qtExecModal()
    {
        QDialog form;
        QTimer::singleShot(0, &form, [&form] { form.done(mrYes); });
        QCOMPARE(Dialogs().ExecModal(&form), int(mrYes));
        QTimer::singleShot(0, &form, [&form] { form.reject(); });
        QCOMPARE(Dialogs().ExecModal(&form), int(mrCancel));
    }

    // The real file and folder dialogs of a program that names no folder of their own start in the
    // user's documents, not in the folder the program was started from; their texts are Russian, the
    // folders' type among them, and a type's name shows whole in its column.
    void fileDialogsSpeakRussianAndStartInDocuments()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString documents = QDir(dir.filePath(QStringLiteral("Документы"))).absolutePath();
        QVERIFY(QDir().mkpath(documents + QStringLiteral("/Архив")));
        {
            QFile f(documents + QStringLiteral("/отчёт.docx"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(561, 'x'));
        }
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("source"))));
        const QString previousDocuments = qEnvironmentVariable("KV_DOCUMENTS");
        qputenv("KV_DOCUMENTS", QFile::encodeName(documents));
        const QString previousCurrent = QDir::currentPath();
        QDir::setCurrent(dir.filePath(QStringLiteral("source")));
        TQtDialogService real;
        TDialogService* previous = InstalledDialogs();
        SetDialogs(&real);
        QStringList seen;
        QTimer answer;
        int ticks = 0;
        QObject::connect(&answer, &QTimer::timeout, [&seen, &ticks] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files)
                return;
            auto* view = files->findChild<QTreeView*>(QStringLiteral("treeView"));
            auto* model = files->findChild<QFileSystemModel*>();
            if (!view || !model)
                return;
            const QModelIndex folder = model->index(files->directory().absolutePath());
            // The folder's entries are read in the background: waited for, but a folder without
            // them (another one than asked) is seen too in the end.
            if (model->rowCount(folder) < (files->fileMode() == QFileDialog::Directory ? 1 : 2) && ++ticks < 100)
                return;
            QStringList types;
            bool cut = false;
            for (int r = 0; r < model->rowCount(folder); ++r) {
                const QString type = model->index(r, 2, folder).data().toString();
                const int need = view->fontMetrics().horizontalAdvance(type);
                cut = cut || view->columnWidth(2) < need;
                types << type + (view->columnWidth(2) < need ? QStringLiteral(" (cut)") : QString());
            }
            // The column takes its width once the view has laid the entries' kinds out.
            if (cut && ++ticks < 100)
                return;
            ticks = 0;
            types.sort();
            // The file's size and date as the view shows them, in Russian whatever the desktop's
            // locale, and whole in their columns.
            QStringList shown;
            const QModelIndex listed = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(listed); ++r) {
                if (view->model()->index(r, 0, listed).data().toString() != QStringLiteral("отчёт.docx"))
                    continue;
                for (int c : {1, 3}) {
                    const QString text = view->model()->index(r, c, listed).data().toString();
                    shown << text + (view->columnWidth(c) < view->fontMetrics().horizontalAdvance(text) ? QStringLiteral(" (cut)")
                                                                                                       : QString());
                }
            }
            seen << files->directory().absolutePath() + QStringLiteral(" | ") + types.join(QStringLiteral(", ")) +
                        (shown.isEmpty() ? QString() : QStringLiteral(" | ") + shown.join(QStringLiteral(", ")));
            files->reject();
        });
        answer.start(50);
        Dialogs().OpenFileName(QStringLiteral("Все файлы|*.*"), QString(), QString(), QStringLiteral("Открыть файл"));
        Dialogs().SelectFolder(QStringLiteral("Выбор каталога настройки"), QString());
        answer.stop();
        SetDialogs(previous);
        QDir::setCurrent(previousCurrent);
        qputenv("KV_DOCUMENTS", QFile::encodeName(previousDocuments));
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen.at(0).startsWith(documents + QStringLiteral(" | ")), qPrintable(seen.at(0)));
        QVERIFY2(seen.at(0).contains(QStringLiteral("Папка")) && !seen.at(0).contains(QStringLiteral("Folder")),
                 qPrintable(seen.at(0)));
        QVERIFY2(!seen.at(0).contains(QStringLiteral("(cut)")), qPrintable(seen.at(0)));
        const QString written =
            QFileInfo(documents + QStringLiteral("/отчёт.docx")).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        QVERIFY2(seen.at(0).endsWith(QStringLiteral(" | 561 байт, ") + written), qPrintable(seen.at(0)));
        QCOMPARE(seen.at(1), documents + QStringLiteral(" | Папка"));
    }


    // What the detail view of an open file dialog shows cut: each row's name, size, type and date
    // and each column's title, read against its column in the view's font, and each column against
    // the view's width (a column reached only by the scroll bar is not seen). Empty when all is
    // whole.
    static QStringList CutColumns(QFileDialog* ADialog)
    {
        QStringList cut;
        auto* view = ADialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view || !view->isVisible())
            return {QStringLiteral("no detail view")};
        QHeaderView* header = view->header();
        const int width = view->viewport()->width();
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < 4; ++c) {
            const QString title = view->model()->headerData(c, Qt::Horizontal).toString();
            const int pos = header->sectionViewportPosition(c);
            const int size = header->sectionSize(c);
            if (pos < 0 || pos + size > width)
                cut << QStringLiteral("'%1' at %2..%3 of %4 px").arg(title).arg(pos).arg(pos + size).arg(width);
            if (header->fontMetrics().horizontalAdvance(title) + 2 * margin > size)
                cut << QStringLiteral("title '%1' in %2 px").arg(title).arg(size);
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r) {
                const QModelIndex index = view->model()->index(r, c, root);
                QStyleOptionViewItem option;
                option.initFrom(view);
                option.font = view->font();
                option.rect = view->visualRect(index);
                option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
                const int need = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
                if (need > view->columnWidth(c))
                    cut << QStringLiteral("'%1' in %2 of %3 px").arg(index.data().toString()).arg(view->columnWidth(c)).arg(need);
            }
        }
        return cut;
    }

    // The file and folder dialogs show each entry's name, size, type and date whole, within the
    // dialog, as they open (on this 800-pixel screen) and maximised.
    void fileDialogColumnsWhole_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("entries");
        QTest::newRow("open") << "open" << 5;
        QTest::newRow("save") << "save" << 5;
        QTest::newRow("folder") << "folder" << 2;
    }
    void fileDialogColumnsWhole()
    {
        QFETCH(QString, kind);
        QFETCH(int, entries);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.path();
        for (const QString& sub : {QStringLiteral("Архив"), QStringLiteral("Сканы")})
            QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + sub));
        for (const auto& [name, size] : {std::pair{QStringLiteral("отчёт.docx"), 561},
                                         std::pair{QStringLiteral("Ведомость за декабрь.xlsx"), 3561},
                                         std::pair{QStringLiteral("письмо.odt"), 18530}}) {
            QFile f(folder + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(size, 'x'));
        }
        TQtDialogService real;
        TDialogService* previous = InstalledDialogs();
        SetDialogs(&real);
        QStringList opening, maximised;
        QString frame;
        QTimer answer;
        int ticks = 0;
        bool asked = false;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files)
                return;
            auto* view = files->findChild<QTreeView*>(QStringLiteral("treeView"));
            // The folder's entries are read in the background; then the dialog takes its width.
            if ((!view || view->model()->rowCount(view->rootIndex()) < entries || ++ticks < 6) && ticks < 200)
                return;
            if (!asked) {
                asked = true;
                opening = CutColumns(files);
                const QRect room = files->screen()->availableGeometry();
                if (!room.contains(files->frameGeometry()))
                    frame = QStringLiteral("%1 px wide at %2 on a screen of %3 px").arg(files->frameGeometry().width())
                                .arg(files->frameGeometry().x()).arg(room.width());
                files->showMaximized();
                ticks = 0;
                return;
            }
            const bool whole = files->windowState() & Qt::WindowMaximized;
            if ((!whole || ++ticks < 4) && ++ticks < 100)
                return;
            maximised = whole ? CutColumns(files) : QStringList{QStringLiteral("the dialog was not maximised")};
            files->reject();
        });
        answer.start(50);
        if (kind == QLatin1String("open"))
            Dialogs().OpenFileName(QStringLiteral("Все файлы|*.*"), folder, QString(), QString());
        else if (kind == QLatin1String("save"))
            Dialogs().SaveFileName(QStringLiteral("Все файлы|*.*"), folder, QString(), QStringLiteral("итоги.docx"), QString());
        else
            Dialogs().SelectFolder(QString(), folder);
        answer.stop();
        SetDialogs(previous);
        QVERIFY(asked);
        QVERIFY2(opening.isEmpty(), qPrintable(QStringLiteral("as it opens: ") + opening.join(QStringLiteral("; "))));
        QVERIFY2(frame.isEmpty(), qPrintable(frame));
        QVERIFY2(maximised.isEmpty(), qPrintable(QStringLiteral("maximised: ") + maximised.join(QStringLiteral("; "))));
    }

    // Only the Qt dialog service may open Qt's standard dialogs directly.
    void noDirectStandardDialogs()
    {
        const QString root = QStringLiteral(KV_SOURCE_DIR);
        static const QRegularExpression re(
            QStringLiteral(R"(QMessageBox::(information|warning|critical|question|about)\s*\(|QFileDialog::get\w+\s*\(|QInputDialog::get\w+\s*\(|QColorDialog::getColor|QFontDialog::getFont)"));
        QStringList offenders;
        for (const QString& folder : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (folder == "build" || folder.startsWith('.') || folder == "tests")
                continue;
            QDirIterator it(root + '/' + folder, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path.endsWith("framework/ui/QtDialogService.cpp"))
                    continue;
                QFile f(path);
                if (f.open(QIODevice::ReadOnly) && re.match(QString::fromUtf8(f.readAll())).hasMatch())
                    offenders << path.mid(root.size() + 1);
            }
        }
        QVERIFY2(offenders.isEmpty(), qPrintable("Standard dialogs outside Dialogs(): " + offenders.join(", ")));
    }
};

int main(int argc, char** argv)
{
    TKvApplication app(argc, argv);
    TestKvApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_kvapplication.moc"
