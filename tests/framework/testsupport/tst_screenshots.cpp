// The gallery's picture checks find what a user would see broken: a table whose model answers a
// cell's text as a variant Qt takes for null (the delegate paints nothing), a blank window, a
// child widget over its sibling or outside its parent; and they keep quiet on a sound window.
#include "framework/testsupport/ScreenShots.h"
#include "framework/testsupport/ShotReading.h"
#include "framework/ui/DataText.h"
#include "framework/ui/KvApplication.h"
#include "framework/ui/WindowTitle.h"

#include <QAbstractTableModel>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QScrollArea>
#include <QToolButton>
#include <QValueAxis>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Three rows of two texts; with FNullText the text is written into the storage of a variant built
// empty of type QString: Qt 6 still reports it as null, and item delegates paint nothing.
class TTextModel : public QAbstractTableModel {
public:
    bool FNullText = false;
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 3; }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const QString text = QStringLiteral("Товар %1-%2").arg(i.row()).arg(i.column());
        if (!FNullText)
            return text;
        QVariant v(QMetaType::fromType<QString>());
        *static_cast<QString*>(const_cast<void*>(v.constData())) = text;
        return v;
    }
};

// A generated placeholder picture: a framed square of one colour holding a letter.
QIcon Placeholder(QRgb AColour, const QString& ALetter)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(AColour));
    painter.setBrush(QColor(AColour).lighter(170));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, ALetter);
    painter.end();
    return QIcon(pixmap);
}

// A window holding one widget that its text fits (AFits) or does not.
QWidget* Cut(const QString& AKind, bool AFits)
{
    const QString text = QStringLiteral("Установить по умолчанию");
    auto* window = new QWidget;
    window->resize(600, 300);
    const int w = AFits ? 400 : 60;
    if (AKind == QLatin1String("label")) {
        (new QLabel(text, window))->setGeometry(10, 10, w, 30);
    } else if (AKind == QLatin1String("wrapped label")) {
        auto* l = new QLabel(text + QStringLiteral(" и сохранить настройки окна"), window);
        l->setWordWrap(true);
        l->setGeometry(10, 10, AFits ? 400 : 120, 20);
    } else if (AKind == QLatin1String("button")) {
        (new QPushButton(text, window))->setGeometry(10, 10, w, 30);
    } else if (AKind == QLatin1String("check box")) {
        (new QCheckBox(text, window))->setGeometry(10, 10, w, 30);
    } else if (AKind == QLatin1String("radio button")) {
        (new QRadioButton(text, window))->setGeometry(10, 10, w, 30);
    } else if (AKind == QLatin1String("tool button")) {
        auto* b = new QToolButton(window);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setGeometry(10, 10, AFits ? 400 : 60, 30);
    } else if (AKind == QLatin1String("tab")) {
        auto* tabs = new QTabWidget(window);
        tabs->addTab(new QWidget, text);
        tabs->addTab(new QWidget, QStringLiteral("Параметры"));
        tabs->tabBar()->setUsesScrollButtons(false);
        tabs->setGeometry(10, 10, AFits ? 500 : 150, 200);
    } else if (AKind == QLatin1String("group box")) {
        (new QGroupBox(text, window))->setGeometry(10, 10, w, 100);
    } else if (AKind == QLatin1String("header section")) {
        auto* model = new QStandardItemModel(2, 2, window);
        model->setHorizontalHeaderLabels({text, QStringLiteral("Сумма")});
        auto* view = new QTableView(window);
        view->setModel(model);
        view->horizontalHeader()->resizeSection(0, AFits ? 250 : 60);
        view->horizontalHeader()->resizeSection(1, 80);
        view->setGeometry(10, 10, 450, 200);
    } else if (AKind == QLatin1String("highlighted header")) {
        // The title fits in the header's font but not in the bold one of the current column.
        auto* model = new QStandardItemModel(2, 2, window);
        model->setHorizontalHeaderLabels({text, QStringLiteral("Сумма")});
        auto* view = new QTableView(window);
        view->setModel(model);
        view->horizontalHeader()->setHighlightSections(true);
        QFont bold = view->horizontalHeader()->font();
        bold.setBold(true);
        const int margin = view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, view->horizontalHeader());
        const int plain = view->horizontalHeader()->fontMetrics().horizontalAdvance(text) + 2 * margin + 1;
        view->horizontalHeader()->resizeSection(0, AFits ? QFontMetrics(bold).horizontalAdvance(text) + 2 * margin + 1 : plain);
        view->horizontalHeader()->resizeSection(1, 80);
        view->setGeometry(10, 10, 450, 200);
        view->setCurrentIndex(model->index(0, 0));
    } else if (AKind == QLatin1String("tree item")) {
        // A menu tree: a group with an item below it, and a picture before each.
        auto* tree = new QTreeWidget(window);
        tree->setHeaderHidden(true);
        QPixmap picture(16, 16);
        picture.fill(Qt::darkGreen);
        auto* group = new QTreeWidgetItem(tree, {QStringLiteral("Справочники")});
        group->setIcon(0, QIcon(picture));
        auto* item = new QTreeWidgetItem(group, {text});
        item->setIcon(0, QIcon(picture));
        group->setExpanded(true);
        tree->setGeometry(10, 10, AFits ? 400 : 160, 200);
    } else if (AKind == QLatin1String("header at the edge")) {
        auto* model = new QStandardItemModel(2, 3, window);
        model->setHorizontalHeaderLabels({QStringLiteral("Клиент"), QStringLiteral("Дата"), QStringLiteral("Сумма")});
        auto* view = new QTableView(window);
        view->setModel(model);
        view->setHorizontalScrollBarPolicy(AFits ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        for (int c = 0; c < 3; ++c)
            view->horizontalHeader()->resizeSection(c, 150);
        view->setGeometry(10, 10, 400, 200);
    }
    return window;
}

} // namespace

class TestScreenShots : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase()
    {
        qputenv("KV_SHOTS_DIR", FDir.path().toUtf8());
        InstallIconTheme();
        QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("server-database")));
    }

    void emptyCellsAreFound_data()
    {
        QTest::addColumn<bool>("nullText");
        QTest::addColumn<int>("faults");
        QTest::newRow("plain text") << false << 0;
        QTest::newRow("text in a null variant") << true << 6;
    }
    void emptyCellsAreFound()
    {
        QFETCH(bool, nullText);
        QFETCH(int, faults);
        TTextModel model;
        model.FNullText = nullText;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new QTableView;
        view->setModel(&model);
        layout->addWidget(view);
        window.resize(400, 250);
        // The faulty variant still reads as text: only the picture tells.
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Товар 0-0"));
        const QStringList found = KvShots::Check(&window, QStringLiteral("table"));
        QCOMPARE(found.size(), faults);
        QVERIFY(QFile::exists(FDir.filePath(QStringLiteral("table.png"))));
        if (faults)
            QVERIFY2(found.first().contains(QStringLiteral("[0, 0] 'Товар 0-0' shows no text")), qPrintable(found.first()));
    }

    void blankWindowIsFound()
    {
        QWidget blank;
        blank.resize(300, 200);
        QVERIFY(KvShots::Check(&blank, QStringLiteral("blank")).contains(QStringLiteral("blank: the window is blank")));
        QWidget filled;
        auto* layout = new QVBoxLayout(&filled);
        layout->addWidget(new QLabel(QStringLiteral("Клиенты и их заказы за выбранный период")));
        layout->addWidget(new QPushButton(QStringLiteral("Обновить")));
        filled.resize(300, 200);
        QCOMPARE(KvShots::Check(&filled, QStringLiteral("filled")), QStringList());
    }

    void misplacedChildrenAreFound_data()
    {
        QTest::addColumn<QRect>("second");
        QTest::addColumn<QString>("fault");
        QTest::newRow("beside") << QRect(110, 10, 80, 30) << QString();
        QTest::newRow("over its sibling") << QRect(50, 20, 80, 30) << QStringLiteral("lies over");
        QTest::newRow("outside its parent") << QRect(250, 10, 80, 30) << QStringLiteral("lies outside its parent");
    }
    void misplacedChildrenAreFound()
    {
        QFETCH(QRect, second);
        QFETCH(QString, fault);
        QWidget window;
        window.resize(300, 100);
        auto* a = new QPushButton(QStringLiteral("Добавить"), &window);
        a->setGeometry(10, 10, 80, 30);
        auto* b = new QPushButton(QStringLiteral("Удалить"), &window);
        b->setGeometry(second);
        window.show();
        const QStringList found = KvShots::Misplaced(&window);
        if (fault.isEmpty())
            QCOMPARE(found, QStringList());
        else
            QVERIFY2(found.size() == 1 && found.first().contains(fault), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Each kind of widget, once wide enough for its text and once too narrow.
    void cutTextsAreFound_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"label", "wrapped label", "button", "check box", "radio button", "tool button", "tab",
                                 "group box", "header section", "highlighted header", "header at the edge", "tree item"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void cutTextsAreFound()
    {
        QFETCH(QString, kind);
        for (bool fits : {true, false}) {
            std::unique_ptr<QWidget> window(Cut(kind, fits));
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            const QStringList found = KvShots::CutTexts(window.get());
            if (fits)
                QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
            else
                QVERIFY2(found.size() == 1 && found.first().startsWith(QStringLiteral("cut text: ")),
                         qPrintable(kind + QStringLiteral(": ") + found.join(QLatin1Char('\n'))));
        }
    }

    // A page of fields in a scroll area: found when it scrolls though its window could grow to show
    // it whole; not when it fits, nor when even the whole screen would not hold it, nor for a
    // picture shown at its own size.
    void scrollingPagesAreFound_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("found");
        QTest::newRow("fields that fit") << "fields" << 150 << false;
        QTest::newRow("fields that scroll") << "fields" << 400 << true;
        QTest::newRow("fields taller than the screen") << "fields" << 10000 << false;
        QTest::newRow("a picture") << "picture" << 400 << false;
    }
    void scrollingPagesAreFound()
    {
        QFETCH(QString, content);
        QFETCH(int, height);
        QFETCH(bool, found);
        QWidget window;
        window.resize(400, 250);
        auto* layout = new QVBoxLayout(&window);
        auto* area = new QScrollArea(&window);
        area->setObjectName(QStringLiteral("ScrollBox"));
        layout->addWidget(area);
        auto* page = new QWidget;
        page->setMinimumHeight(height);
        if (content == QLatin1String("fields")) {
            auto* fields = new QVBoxLayout(page);
            fields->addWidget(new QLabel(QStringLiteral("Договор")));
            fields->addStretch();
            area->setWidgetResizable(true);
        } else {
            page->resize(300, height);
        }
        area->setWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList pages = KvShots::ScrollingPages(&window);
        if (found)
            QVERIFY2(pages.size() == 1 && pages.first().startsWith(QStringLiteral("scrolling page: ")),
                     qPrintable(pages.join(QLatin1Char('\n'))));
        else
            QVERIFY2(pages.isEmpty(), qPrintable(pages.join(QLatin1Char('\n'))));
        QCOMPARE(KvShots::Reading(&window).filter(QStringLiteral("scrolling page: ")), pages);
    }

    // A window's title has to fit its frame with the frame's buttons: a dialog is made as wide as
    // its title as it is shown (an input box too), and a window narrower than its title is found.
    void windowTitlesAreChecked()
    {
        const QString title = QStringLiteral("Критерий поиска библиотек провайдеров");
        QDialog dialog;
        dialog.setWindowTitle(title);
        dialog.resize(120, 80);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(dialog.frameGeometry().width() >= KvTitleBarWidth(title),
                 qPrintable(QStringLiteral("%1 < %2").arg(dialog.frameGeometry().width()).arg(KvTitleBarWidth(title))));
        QVERIFY2(KvShots::CutTexts(&dialog).isEmpty(), qPrintable(KvShots::CutTexts(&dialog).join(QLatin1Char('\n'))));

        QInputDialog input;
        input.setWindowTitle(QStringLiteral("Новый справочник источников"));
        input.setLabelText(QStringLiteral("Имя"));
        input.show();
        QVERIFY(QTest::qWaitForWindowExposed(&input));
        QVERIFY2(KvShots::CutTexts(&input).isEmpty(), qPrintable(KvShots::CutTexts(&input).join(QLatin1Char('\n'))));

        // A message box sets its own fixed size as it is shown; it takes its title's width too
        // (a question captioned with the application's long title was cut by the frame).
        QMessageBox box;
        const QString appTitle = QStringLiteral("Канцтовары: учёт заказов Северо-Запад 1.0");
        box.setWindowTitle(appTitle);
        box.setText(QStringLiteral("Удалить?"));
        box.addButton(QMessageBox::Yes);
        box.addButton(QMessageBox::No);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QVERIFY2(box.frameGeometry().width() >= KvTitleBarWidth(appTitle),
                 qPrintable(QStringLiteral("%1 < %2").arg(box.frameGeometry().width()).arg(KvTitleBarWidth(appTitle))));
        QVERIFY2(KvShots::CutTexts(&box).isEmpty(), qPrintable(KvShots::CutTexts(&box).join(QLatin1Char('\n'))));

        QWidget narrow;
        narrow.setWindowTitle(title);
        narrow.resize(120, 80);
        narrow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&narrow));
        const QStringList found = KvShots::CutTexts(&narrow);
        QVERIFY2(found.size() == 1 && found.first().startsWith(QStringLiteral("cut text: ")) &&
                     found.first().contains(QStringLiteral("window title")),
                 qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Buttons on a panel that its layout leaves without width (a panel of fixed-place buttons with
    // no size of its own beside a stretching text) are not seen at all.
    void buttonsWithoutRoomAreFound()
    {
        for (bool room : {true, false}) {
            QWidget window;
            auto* layout = new QHBoxLayout(&window);
            layout->addWidget(new QLabel(QStringLiteral("Подсказка")), 1);
            auto* panel = new QWidget;
            (new QPushButton(QStringLiteral("Отмена"), panel))->setGeometry(5, 5, 75, 25);
            if (room)
                panel->setMinimumWidth(85);
            layout->addWidget(panel);
            window.resize(300, 60);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QStringList found = KvShots::CutTexts(&window);
            if (room)
                QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
            else
                QVERIFY2(found.size() == 1 && found.first().contains(QStringLiteral("'Отмена' (a panel holding it has no room)")),
                         qPrintable(found.join(QLatin1Char('\n'))));
        }
    }

    // Words: the dictionary's, the word list's (the system's own, whatever their spelling) and the
    // allowed Latin names pass; a misspelt word, an English one and a word mixing Latin and
    // Cyrillic letters are reported.
    void wordsAreChecked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("Russian") << QStringLiteral("Настройка интерфейса: ёлка, ещё") << QStringList();
        QTest::newRow("own words") << QStringLiteral("При экспорта в Internet Exporer, FileUsing") << QStringList();
        QTest::newRow("allowed names") << QStringLiteral("Экспорт в CSV, html и LibreOffice") << QStringList();
        QTest::newRow("misspelt") << QStringLiteral("Настройкка окна") << QStringList{QStringLiteral("spelling: 'Настройкка'")};
        // Paths and file names are data: their words are not read, the words around them are.
        QTest::newRow("file names") << QStringLiteral("orders.ini Код: 10, файл /home/user/Отчёт за год.txt и Отчёт_2025.xlsx")
                                    << QStringList();
        QTest::newRow("word beside a file name")
            << QStringLiteral("Ошибкка в price_log.ini, Ед. изм.") << QStringList{QStringLiteral("spelling: 'Ошибкка'"), QStringLiteral("spelling: 'изм'")};
        QTest::newRow("English") << QStringLiteral("Отмена / Cancel") << QStringList{QStringLiteral("English: 'Cancel'")};
        // "Настройка" with a Latin "c".
        const QString mixed = QStringLiteral("На") + QLatin1Char('c') + QStringLiteral("тройка");
        QTest::newRow("Latin letter in a Russian word")
            << mixed << QStringList{QStringLiteral("spelling: '%1' (Latin and Cyrillic letters)").arg(mixed)};
    }
    void wordsAreChecked()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, faults);
        QTemporaryDir dir;
        QFile words(dir.filePath(QStringLiteral("words.txt")));
        QVERIFY(words.open(QIODevice::WriteOnly));
        words.write("# the system's own\nэкспорта   # kept as it stands\nExporer Internet\nFileUsing\n");
        words.close();
        QFile latin(dir.filePath(QStringLiteral("latin.txt")));
        QVERIFY(latin.open(QIODevice::WriteOnly));
        latin.write("CSV HTML # formats\nLibreOffice\n");
        latin.close();
        KvShots::TWordCheck check;
        QString error;
        QVERIFY2(check.Load(words.fileName(), latin.fileName(), &error), qPrintable(error));
        QCOMPARE(check.Check(text), faults);
    }

    // The words of a window are read where a user reads them: labels, buttons, titles, menus.
    void wordsOfAWindow()
    {
        QTemporaryDir dir;
        QFile empty(dir.filePath(QStringLiteral("empty.txt")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        KvShots::TWordCheck check;
        QVERIFY(check.Load(empty.fileName(), empty.fileName()));
        QWidget window;
        window.setWindowTitle(QStringLiteral("Настройки"));
        auto* bar = new QMenuBar(&window);
        bar->addMenu(QStringLiteral("&Файл"))->addAction(QStringLiteral("Save"));
        (new QPushButton(QStringLiteral("Cancel"), &window))->setGeometry(10, 40, 100, 30);
        (new QLabel(QStringLiteral("Имя полльзователя"), &window))->setGeometry(10, 80, 200, 30);
        // A table whose column titles are values of the data (goods read from the database) is
        // marked so, and its titles are not read; the titles of a table that is not marked are.
        for (bool data : {true, false}) {
            auto* table = new QTableWidget(1, 1, &window);
            table->setHorizontalHeaderLabels({data ? QStringLiteral("Stapler") : QStringLiteral("Price")});
            table->setGeometry(data ? 10 : 160, 120, 140, 60);
            if (data)
                KvMarkDataText(table->horizontalHeader());
        }
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList found = KvShots::Words(&window, check);
        for (QString& f : found)
            f = f.section(QStringLiteral(" in "), 0, 0);
        found.sort();
        QCOMPARE(found, (QStringList{QStringLiteral("English: 'Cancel'"), QStringLiteral("English: 'Price'"),
                                      QStringLiteral("English: 'Save'"), QStringLiteral("spelling: 'полльзователя'")}));
    }

    // Names and paths a label shows as data (its mark, framework/ui/DataText.h) are not read as words:
    // all of its text when marked true, the parts it lists otherwise; the rest is still read.
    void dataIsNotReadAsWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QStringList>("faults");
        const QString path = QStringLiteral("МЕТАДАННЫЕ \\ СКРИПТЫ \\ ORDER_TOTAL");
        QTest::newRow("unmarked") << path << QVariant() << QStringList{QStringLiteral("English: 'ORDER'"), QStringLiteral("English: 'TOTAL'")};
        QTest::newRow("all of it") << path << QVariant(true) << QStringList();
        QTest::newRow("marked false") << path << QVariant(false)
                                      << QStringList{QStringLiteral("English: 'ORDER'"), QStringLiteral("English: 'TOTAL'")};
        QTest::newRow("a name") << QStringLiteral("Роли пользователя 'intern'") << QVariant(QStringList{QStringLiteral("intern")})
                                << QStringList();
        QTest::newRow("a name beside a misspelt word") << QStringLiteral("Ролли пользователя 'intern'")
                                                       << QVariant(QStringList{QStringLiteral("intern")})
                                                       << QStringList{QStringLiteral("spelling: 'Ролли'")};
    }
    void dataIsNotReadAsWords()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, data);
        QFETCH(QStringList, faults);
        QTemporaryDir dir;
        QFile empty(dir.filePath(QStringLiteral("empty.txt")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        KvShots::TWordCheck check;
        QVERIFY(check.Load(empty.fileName(), empty.fileName()));
        QWidget window;
        auto* label = new QLabel(text, &window);
        label->setGeometry(10, 10, 380, 30);
        if (data.isValid())
            label->setProperty(KvDataTextProperty, data);
        window.resize(400, 50);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList found = KvShots::Words(&window, check);
        for (QString& f : found)
            f = f.section(QStringLiteral(" in "), 0, 0);
        found.sort();
        QCOMPARE(found, faults);
    }

    // A chart's name along its axis that runs out of the chart's view (turned, in a low chart) is
    // a cut text; whole inside the view it is none.
    void chartTextsOutOfTheViewAreCut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("cut");
        QTest::newRow("room for the name") << QSize(600, 700) << false;
        QTest::newRow("low chart") << QSize(600, 200) << true;
    }
    void chartTextsOutOfTheViewAreCut()
    {
        QFETCH(QSize, size);
        QFETCH(bool, cut);
        const QString name = QStringLiteral("АО «Пишущие принадлежности»");
        auto* chart = new QChart;
        auto* bars = new QBarSeries;
        auto* set = new QBarSet(QStringLiteral("Скидка"));
        *set << 5 << 7;
        bars->append(set);
        chart->addSeries(bars);
        auto* x = new QBarCategoryAxis;
        x->append({QStringLiteral("ИП Орлов"), name});
        x->setLabelsAngle(-90);
        x->setTruncateLabels(false);
        chart->addAxis(x, Qt::AlignBottom);
        bars->attachAxis(x);
        QWidget window;
        auto* view = new QChartView(chart, &window);
        view->setGeometry(QRect(QPoint(), size));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList found = KvShots::CutTexts(&window);
        if (!cut)
            QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        else
            QVERIFY2(found.size() == 1 && found.first().startsWith(QStringLiteral("cut text: ")) && found.first().contains(name),
                     qPrintable(found.join(QLatin1Char('\n'))));
    }

    void chartsDrawnTwiceAreFound_data()
    {
        QTest::addColumn<bool>("secondAxis");
        QTest::addColumn<QString>("axisTitle");
        QTest::addColumn<QString>("fault");
        QTest::newRow("one axis a side") << false << QStringLiteral("Сумма") << QString();
        QTest::newRow("two axes on the left") << true << QStringLiteral("Сумма") << QStringLiteral("2 axes on one side");
        QTest::newRow("title drawn twice") << false << QStringLiteral("Продажи") << QStringLiteral("drawn twice: ");
    }
    void chartsDrawnTwiceAreFound()
    {
        QFETCH(bool, secondAxis);
        QFETCH(QString, axisTitle);
        QFETCH(QString, fault);
        auto* chart = new QChart;
        chart->setTitle(QStringLiteral("Продажи"));
        auto* series = new QLineSeries;
        series->append(0, 1);
        series->append(1, 3);
        chart->addSeries(series);
        auto* x = new QValueAxis;
        auto* y = new QValueAxis;
        y->setTitleText(axisTitle);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        if (secondAxis) {
            auto* again = new QValueAxis;
            chart->addAxis(again, Qt::AlignLeft);
            series->attachAxis(again);
        }
        QWidget window;
        auto* view = new QChartView(chart, &window);
        view->setGeometry(0, 0, 400, 300);
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList found = KvShots::ChartsDrawnTwice(&window);
        if (fault.isEmpty())
            QCOMPARE(found, QStringList());
        else
            QVERIFY2(found.size() == 1 && found.first().contains(fault), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // A generated placeholder is told from real pictures: an icon of the icon theme (a framed
    // one among them), a configuration's picture, a plain square of one colour.
    void placeholderPicturesAreFound()
    {
        QVERIFY(KvShots::IsPlaceholderPicture(Placeholder(0x2060c0, QStringLiteral("A"))));
        QVERIFY(KvShots::IsPlaceholderPicture(Placeholder(0x208080, QStringLiteral("S"))));
        InstallIconTheme();
        // "checkmark" is a white check mark on a framed green square: a real picture, not a letter.
        for (const char* name : {"document-save", "edit-delete", "configure", "view-filter", "list-add", "document-export",
                                 "checkmark"}) {
            const QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
            QVERIFY2(!icon.isNull(), name);
            QVERIFY2(!KvShots::IsPlaceholderPicture(icon), name);
        }
        QPixmap plain(16, 16);
        plain.fill(Qt::darkGreen);
        QVERIFY(!KvShots::IsPlaceholderPicture(QIcon(plain)));
        QVERIFY(!KvShots::IsPlaceholderPicture(QIcon()));

        QWidget window;
        auto* bar = new QMenuBar(&window);
        QMenu* menu = bar->addMenu(QStringLiteral("Окно"));
        menu->addAction(Placeholder(0x604090, QStringLiteral("E")), QStringLiteral("Окружение"));
        menu->addAction(QIcon::fromTheme(QStringLiteral("configure")), QStringLiteral("Настройка"));
        auto* b = new QToolButton(&window);
        b->setIcon(Placeholder(0xc0a000, QStringLiteral("G")));
        b->setToolTip(QStringLiteral("Группа"));
        b->setGeometry(10, 40, 24, 24);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList found = KvShots::PlaceholderPictures(&window);
        found.sort();
        QCOMPARE(found.size(), 2);
        // Without the program's icon a window shows Qt's logo.
        const QIcon programIcon = QGuiApplication::windowIcon();
        QGuiApplication::setWindowIcon(QIcon());
        const QStringList logo = KvShots::PlaceholderPictures(&window);
        QGuiApplication::setWindowIcon(programIcon);
        QVERIFY2(logo.size() == 3 && logo.join(QLatin1Char('\n')).contains(QStringLiteral("no window icon")),
                 qPrintable(logo.join(QLatin1Char('\n'))));
        QVERIFY2(found.join(QLatin1Char('\n')).contains(QStringLiteral("'Окружение'")), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(found.join(QLatin1Char('\n')).contains(QStringLiteral("'Группа'")), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Exemptions take out the findings their rule names, and a rule without its reason or one that
    // exempts nothing is itself reported; the report lists each finding once.
    void exemptionsAndReport()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("exempt.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# picture | finding | why\n"
                   "admin-.* | cut text: .*Комментарий | the column is narrow as the user left it\n"
                   "main | cut text: .*Имя |\n"
                   "nothing | spelling: 'xyz' | kept for nothing\n");
        file.close();
        KvShots::TExemptions exemptions;
        QVERIFY(exemptions.Load(file.fileName()));
        const QStringList faults = {
            QStringLiteral("admin-menu: cut text: a/b/QHeaderView 'Комментарий'"),
            QStringLiteral("main: cut text: a/b/QLabel 'Имя'"),
            QStringLiteral("main: spelling: 'Настройкка' in a/QLabel 'Настройкка'"),
            QStringLiteral("orders: spelling: 'Настройкка' in b/QPushButton 'Настройкка окна'"),
        };
        const QStringList kept = exemptions.Apply(faults);
        QCOMPARE(kept, faults.mid(1));
        const QStringList unused = exemptions.Unused();
        QCOMPARE(unused.size(), 2);
        QVERIFY(unused[0].startsWith(QStringLiteral("exemption without its reason: main")));
        QVERIFY(unused[1].startsWith(QStringLiteral("exemption that exempts nothing: nothing")));
        QCOMPARE(KvShots::Report(kept),
                 (QStringList{QStringLiteral("cut text: a/b/QLabel 'Имя' [main]"),
                              QStringLiteral("spelling: 'Настройкка' in a/QLabel 'Настройкка' [2 pictures, first main]")}));
    }
};

QTEST_MAIN(TestScreenShots)
#include "tst_screenshots.moc"
