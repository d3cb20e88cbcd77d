// The gallery's picture checks find what a user would see broken: a table whose model answers a
// cell's text as a variant Qt takes for null (the delegate paints nothing), a blank window, a
// child widget over its sibling or outside its parent; and they keep quiet on a sound window.
#include "framework/testsupport/ScreenShots.h"

#include <QAbstractTableModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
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

} // namespace

class TestScreenShots : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

private slots:
    void initTestCase() { qputenv("KV_SHOTS_DIR", FDir.path().toUtf8()); }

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
};

QTEST_MAIN(TestScreenShots)
#include "tst_screenshots.moc"
