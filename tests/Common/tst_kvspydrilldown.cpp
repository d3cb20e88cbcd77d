// The record history and deletion windows over the MS Access log database, the screenshot panel
// and viewer, and the installed audit records of the error window and the application.
#include "Common/KvAuditRecorder.h"
#include "Common/KvSpyDrillDown.h"
#include "Common/KvSpyLog.h"
#include "Common/KvSpyLogDBAccess.h"
#include "Common/KvSpyPreview.h"
#include "Common/KvSpyScreen.h"
#include "Common/UlvoApplication.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/core/Application.h"
#include "framework/db/DataSource.h"
#include "framework/testsupport/ManualClock.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"
#include "framework/ui/DBGridModel.h"
#include "framework/ui/KvApplication.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include "foundation/controls/KvContainer.h"
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScreen>
#include <QStyle>
#include "framework/ui/DBGridColumns.h"
#include <QRegularExpression>
#include <QtTest>

#include <optional>

namespace {

TDateTime At(int h, int m, int s, int ms)
{
    return EncodeDate(2024, 1, 15) + (h * 3600000.0 + m * 60000.0 + s * 1000.0 + ms) / 86400000.0;
}

// The texts of one column of a grid, by its title.
QStringList Column(QTableView* grid, const QString& title)
{
    QAbstractItemModel* m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title) {
            QStringList values;
            for (int r = 0; r < m->rowCount(); ++r)
                values << m->data(m->index(r, c)).toString();
            return values;
        }
    return {QStringLiteral("<no column %1>").arg(title)};
}

QStringList Titles(QTableView* grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

QString SavePicture(const QString& path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(path, "JPEG");
    return path;
}

} // namespace

class TestKvSpyDrillDown : public QObject {
    Q_OBJECT

    QTemporaryDir* FDir = nullptr;
    TManualClock* FClock = nullptr;
    TKvSpyLogDBAccess* FDB = nullptr;
    QWidget* FForm = nullptr;
    QString Root() const { return FDir->path() + QLatin1Char('/'); }

    // One edit of a record of window 5: the button, the opening and the closing of the dialog.
    void Edit(TKvSpyLog& spy, const QString& oldData, const QString& newData)
    {
        FClock->SetNow(FClock->Now() + 1.0 / 86400);
        spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), FForm, 5, {}, {}, {});
        FClock->SetNow(FClock->Now() + 1.0 / 86400);
        spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), FForm,
                     5, {}, oldData, {});
        FClock->SetNow(FClock->Now() + 1.0 / 86400);
        spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"),
                     FForm, 5, {}, newData, {});
    }

private slots:
    // The commands' pictures as the program has them (a tool bar of pictures only, as wide as the
    // window's 725 pixels).
    void initTestCase() { InstallIconTheme(); }
    void init()
    {
        FDir = new QTemporaryDir();
        FClock = new TManualClock(At(10, 0, 0, 0));
        FForm = new QWidget();
        FForm->setWindowTitle(QStringLiteral("Склады"));
        FForm->resize(120, 80);
        const QString log = Root() + QStringLiteral("log/");
        QDir().mkpath(log);
        {
            TKvSpyLog spy;
            spy.SetLogFilePath(log);
            Edit(spy, QStringLiteral("ID|Код=1$FD$NAME|Имя=Склад$FD$KIND|Вид=A"),
                 QStringLiteral("ID|Код=1$FD$NAME|Имя=Склад 1$FD$KIND|Вид=A"));
            Edit(spy, QStringLiteral("ID|Код=2$FD$NAME|Имя=Цех$FD$KIND|Вид=B"),
                 QStringLiteral("ID|Код=2$FD$NAME|Имя=Цех$FD$KIND|Вид=C"));
            Edit(spy, QStringLiteral("ID|Код=1$FD$NAME|Имя=Склад 1$FD$KIND|Вид=A"),
                 QStringLiteral("ID|Код=1$FD$NAME|Имя=Склад 2$FD$KIND|Вид=A"));
            FClock->SetNow(FClock->Now() + 1.0 / 86400);
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Удаление"), QStringLiteral("Inner.Delete"), FForm, 5, {},
                         QStringLiteral("ID|Код=2$FD$NAME|Имя=Цех"), {});
        }
        FDB = new TKvSpyLogDBAccess();
        FDB->SetRemotePath(Root() + QStringLiteral("cfg/"));
        FDB->SetLogFilePath(log);
        TKvSpyLog loader;
        loader.SetLogFilePath(log);
        loader.SetRemotePath(Root() + QStringLiteral("cfg/"));
        loader.SetErrorFileName(Root() + QStringLiteral("ErrorLog.txt"));
        loader.SaveToDBDirect(FDB, 0, 0);
    }
    void cleanup()
    {
        delete FDB;
        delete FForm;
        delete FClock;
        delete FDir;
    }

    // One key field: the edits of that record, newest first, with their field values.
    void historyOneKey()
    {
        TTestDialogService dialogs;
        QStringList actions, times, changed;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            actions = Column(KvChild<QTableView>(form, "grdMaster"), QStringLiteral("Действие"));
            times = Column(KvChild<QTableView>(form, "grdMaster"), QStringLiteral("Время"));
            changed = Titles(KvChild<QTableView>(form, "grdMaster"));
            form->DetailDataSet()->First();
            return int(mrCancel);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        QCOMPARE(actions, (QStringList{QStringLiteral("Изменить"), QStringLiteral("Изменить")}));
        QCOMPARE(times, (QStringList{QStringLiteral("10:00:07"), QStringLiteral("10:00:01")}));
        QCOMPARE(changed, (QStringList{QStringLiteral("Дата"), QStringLiteral("Время"), QStringLiteral("Пользователь"),
                                       QStringLiteral("Компьютер"), QStringLiteral("Действие")}));
    }

    // The field values' columns fit the event the user clicks in the list: a long old value of
    // an earlier edit is shown whole, not cut at the width the first event's values gave.
    void detailColumnsFitTheClickedEvent()
    {
        const QString longName = QStringLiteral("Центральный склад готовой продукции на Лесной улице");
        {
            FClock->SetNow(At(9, 0, 0, 0));
            TKvSpyLog spy;
            spy.SetLogFilePath(Root() + QStringLiteral("log/"));
            spy.SetKeepImage(false);
            Edit(spy, QStringLiteral("ID|Код=1$FD$NAME|Имя=") + longName, QStringLiteral("ID|Код=1$FD$NAME|Имя=Склад"));
            Edit(spy, QStringLiteral("ID|Код=1$FD$NAME|Имя=Склад"), QStringLiteral("ID|Код=1$FD$NAME|Имя=Склад 3"));
        }
        TKvSpyLog loader;
        loader.SetLogFilePath(Root() + QStringLiteral("log/"));
        loader.SetRemotePath(Root() + QStringLiteral("cfg/"));
        loader.SetErrorFileName(Root() + QStringLiteral("ErrorLog.txt"));
        loader.SaveToDBDirect(FDB, 0, 0);
        TTestDialogService dialogs;
        QStringList oldValues, cut;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            auto* list = KvChild<QTableView>(d, "grdMaster");
            auto* values = KvChild<QTableView>(d, "grdDetail");
            // The list opens on the newest edit; the one before it changed the long name.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
            QCoreApplication::processEvents();
            oldValues = Column(values, QStringLiteral("Старое значение"));
            QAbstractItemModel* m = values->model();
            for (int c = 0; c < m->columnCount() - 1; ++c) // the last one takes the rest
                for (int r = 0; r < m->rowCount(); ++r) {
                    const QString text = m->data(m->index(r, c)).toString();
                    if (values->columnWidth(c) < values->fontMetrics().horizontalAdvance(text))
                        cut << text;
                }
            return int(mrCancel);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        dialogs.VerifyAllUsed();
        QVERIFY2(oldValues.contains(longName), qPrintable(oldValues.join('|')));
        QCOMPARE(cut, QStringList());
    }

    // The list's columns are 10, 10, 25, 25 and 30 characters of the grid's font wide when it
    // opens, after F11 and after a font of its own; a border the user drags stays where it was
    // left through F11, and the other columns stay as they were.
    void listColumnsKeepTheirWidths()
    {
        TTestDialogService dialogs;
        QList<int> opened, refreshed, expected, dragged, again, bigger, biggerExpected;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            d->show();
            auto* grid = KvChild<QTableView>(d, "grdMaster");
            auto widths = [grid] {
                QList<int> r;
                for (int c = 0; c < grid->model()->columnCount(); ++c)
                    r << grid->columnWidth(c);
                return r;
            };
            auto refresh = [grid] {
                grid->setFocus();
                QTest::keyClick(grid, Qt::Key_F11);
                QCoreApplication::processEvents();
            };
            for (int chars : {10, 10, 25, 25, 30})
                expected << GridCharsToPixels(chars, grid->font());
            opened = widths();
            refresh();
            refreshed = widths();
            // The border after "Пользователь", dragged 23 pixels to the right.
            QHeaderView* header = grid->horizontalHeader();
            const QPoint from(header->sectionViewportPosition(2) + header->sectionSize(2) - 1, header->height() / 2);
            QTest::mouseMove(header->viewport(), from);
            QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
            for (int x = 5; x <= 23; x += 6)
                QTest::mouseMove(header->viewport(), from + QPoint(x, 0));
            QTest::mouseMove(header->viewport(), from + QPoint(23, 0));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, from + QPoint(23, 0));
            dragged = widths();
            refresh();
            again = widths();
            // A larger font: every column in its characters of that font (the dragged one too).
            QFont font = grid->font();
            font.setPointSize(font.pointSize() + 6);
            grid->setFont(font);
            bigger = widths();
            for (int chars : {10, 10, 25, 25, 30})
                biggerExpected << GridCharsToPixels(chars, font);
            return int(mrCancel);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        dialogs.VerifyAllUsed();
        QCOMPARE(opened, expected);
        QCOMPARE(refreshed, expected);
        QCOMPARE(dragged.size(), 5);
        QVERIFY2(dragged.at(2) >= expected.at(2) + 15, qPrintable(QString::number(dragged.at(2))));
        for (int c : {0, 1, 3, 4})
            QCOMPARE(dragged.at(c), expected.at(c));
        QCOMPARE(again, dragged);
        QCOMPARE(bigger.size(), 5);
        for (int c : {0, 1, 3, 4})
            QCOMPARE(bigger.at(c), biggerExpected.at(c));
        QVERIFY(bigger.at(2) > dragged.at(2));
    }

    // Every title of the list stands whole within the window as it opens (725 pixels wide, the
    // columns 10, 10, 25, 25 and 30 characters): the place its text is drawn in its section, by
    // the header's own alignment, ends inside the header's visible part and is as wide as the
    // text needs in the header's (bold) font.
    void listTitlesShowWhole()
    {
        TTestDialogService dialogs;
        QStringList cut;
        int viewWidth = 0;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            d->show();
            if (!QTest::qWaitForWindowExposed(d))
                cut << QStringLiteral("<not shown>");
            QCoreApplication::processEvents();
            auto* grid = KvChild<QTableView>(d, "grdMaster");
            QHeaderView* header = grid->horizontalHeader();
            viewWidth = header->viewport()->width();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < grid->model()->columnCount(); ++c) {
                if (header->isSectionHidden(c))
                    continue;
                const QString title = grid->model()->headerData(c, Qt::Horizontal).toString();
                const QVariant own = grid->model()->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
                const Qt::Alignment align = own.isValid() ? Qt::Alignment(own.toInt()) : header->defaultAlignment();
                const QRect section(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
                const int needs = HeaderTitlePixels(header, title) - 2 * margin - 1;
                const QRect text = QStyle::alignedRect(header->layoutDirection(), align, QSize(needs, header->height()),
                                                       section.adjusted(margin, 0, -margin, 0));
                if (text.left() < section.left() || text.right() >= viewWidth || section.width() < needs + 2 * margin)
                    cut << QStringLiteral("%1: text %2..%3 in section %4..%5, view %6")
                               .arg(title)
                               .arg(text.left())
                               .arg(text.right())
                               .arg(section.left())
                               .arg(section.right())
                               .arg(viewWidth);
            }
            return int(mrCancel);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        dialogs.VerifyAllUsed();
        QVERIFY(viewWidth > 0);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // The list's buttons: the picture, find, find again, the sort drop-down over the shown
    // columns, loading and refresh. Sorting by time puts the oldest edit first; "Без сортировки."
    // gives the newest first again; the search moves to the row holding the text.
    void listButtonsSortAndFind()
    {
        TTestDialogService dialogs;
        QStringList captions, sortEntries, sorted, unsorted;
        QString found;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            for (int i = 0; i < KvChild<TKvContainer>(form, "ButtonPanel")->Bill.Count(); ++i)
                captions << KvChild<TKvContainer>(form, "ButtonPanel")->Bill.Items(i)->Caption;
            QToolButton* sort = KvChild<TKvContainer>(form, "ButtonPanel")->Bill.Items(4)->ToolButton;
            if (!sort || !sort->menu())
                return int(mrCancel);
            for (QAction* a : sort->menu()->actions())
                sortEntries << (a->isSeparator() ? QStringLiteral("-") : QStringLiteral("[%1]").arg(a->text()));
            auto pick = [sort](const QString& caption) {
                for (QAction* a : sort->menu()->actions())
                    if (a->text() == caption)
                        a->trigger();
            };
            pick(QStringLiteral("Время"));
            sorted = Column(KvChild<QTableView>(form, "grdMaster"), QStringLiteral("Время"));
            pick(QStringLiteral("Без сортировки."));
            unsorted = Column(KvChild<QTableView>(form, "grdMaster"), QStringLiteral("Время"));
            KvChild<QAction>(form, "actFind")->trigger();
            found = form->MasterDataSet()->FieldByName(QStringLiteral("BYTIME"))->AsString();
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmLocateDlg"), [](QDialog* d) {
            auto* fields = d->findChild<QComboBox*>(QStringLiteral("cbxFieldList"));
            auto* text = d->findChild<QComboBox*>(QStringLiteral("cbxSearchList"));
            if (!fields || !text)
                return int(mrCancel);
            fields->setCurrentIndex(fields->findText(QStringLiteral("Время")));
            text->setEditText(QStringLiteral("10:00:01"));
            return int(mrOk);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        dialogs.VerifyAllUsed();
        QCOMPARE(captions, (QStringList{QStringLiteral("Редактируемая запись"), QStringLiteral("-"), QStringLiteral("Найти"),
                                        QStringLiteral("Продолжить поиск"), QStringLiteral("Сортировка"), QStringLiteral("-"),
                                        QStringLiteral("Загрузка лог-файлов в базу данных"), QStringLiteral("-"),
                                        QStringLiteral("Обновить")}));
        // The line after "Без сортировки." is a separator, not an entry named "-".
        QCOMPARE(sortEntries, (QStringList{QStringLiteral("[Без сортировки.]"), QStringLiteral("-"), QStringLiteral("[Дата]"),
                                           QStringLiteral("[Время]"), QStringLiteral("[Пользователь]"),
                                           QStringLiteral("[Компьютер]"), QStringLiteral("[Действие]")}));
        QCOMPARE(sorted, (QStringList{QStringLiteral("10:00:01"), QStringLiteral("10:00:07")}));
        QCOMPARE(unsorted, (QStringList{QStringLiteral("10:00:07"), QStringLiteral("10:00:01")}));
        QCOMPARE(found, QStringLiteral("10:00:01"));
    }

    // The window as the user meets it: the list's columns 10, 10, 25, 25 and 30 characters wide;
    // Ctrl+F in the field values' grid searches that grid (its own columns in the dialog), which
    // stands in the middle of the screen wherever the window was moved to; F3 in the list goes
    // on with the list.
    void gridsHaveTheirOwnSearch()
    {
        TTestDialogService dialogs;
        QList<int> widths, expected;
        QStringList searched;
        QPoint dialogCentre, screenCentre;
        QString detailRow;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            form->show();
            if (!QTest::qWaitForWindowExposed(form))
                return int(mrCancel);
            auto* master = KvChild<QTableView>(form, "grdMaster");
            auto* detail = KvChild<QTableView>(form, "grdDetail");
            for (int c = 0; c < master->model()->columnCount(); ++c)
                widths << master->columnWidth(c);
            for (int chars : {10, 10, 25, 25, 30})
                expected << GridCharsToPixels(chars, master->font());
            form->move(0, 0);
            screenCentre = form->screen()->availableGeometry().center();
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form))
                return int(mrCancel);
            detail->setFocus();
            QTest::keyClick(detail, Qt::Key_F, Qt::ControlModifier);
            detailRow = form->DetailDataSet()->FieldByName(QStringLiteral("FIELDCAPTION"))->AsString();
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form))
                return int(mrCancel);
            master->setFocus();
            QTest::keyClick(master, Qt::Key_F3);
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmLocateDlg"), [&](QDialog* d) {
            d->show();
            [&] { QVERIFY(QTest::qWaitForWindowExposed(d)); }();
            dialogCentre = d->frameGeometry().center();
            auto* fields = d->findChild<QComboBox*>(QStringLiteral("cbxFieldList"));
            for (int i = 0; fields && i < fields->count(); ++i)
                searched << fields->itemText(i);
            if (fields)
                fields->setCurrentIndex(fields->findText(QStringLiteral("Поле")));
            d->findChild<QComboBox*>(QStringLiteral("cbxSearchList"))->setEditText(QStringLiteral("Вид"));
            d->hide();
            return int(mrOk);
        });
        // F3 in the list goes on with the text looked for last; the list has no "Вид".
        dialogs.ExpectMessage(QStringLiteral("не найдена"));
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        dialogs.VerifyAllUsed();
        QCOMPARE(widths, expected);
        QCOMPARE(searched, (QStringList{QStringLiteral("Поле"), QStringLiteral("Старое значение"),
                                        QStringLiteral("Новое значение")}));
        QCOMPARE(detailRow, QStringLiteral("Вид"));
        QVERIFY2((dialogCentre - screenCentre).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(dialogCentre.x()).arg(dialogCentre.y())
                                .arg(screenCentre.x()).arg(screenCentre.y())));
    }

    // A record without history: the list is empty, and a search in it, or the next one with F3,
    // says the text was not found.
    void searchInAnEmptyList()
    {
        TTestDialogService dialogs;
        int rows = -1;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            form->show();
            if (!QTest::qWaitForWindowExposed(form))
                return int(mrCancel);
            auto* master = KvChild<QTableView>(form, "grdMaster");
            rows = master->model()->rowCount();
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form))
                return int(mrCancel);
            master->setFocus();
            QTest::keyClick(master, Qt::Key_F, Qt::ControlModifier);
            QTest::keyClick(master, Qt::Key_F3);
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmLocateDlg"), [](QDialog* d) {
            d->findChild<QComboBox*>(QStringLiteral("cbxSearchList"))->setEditText(QStringLiteral("Иванов"));
            return int(mrOk);
        });
        dialogs.ExpectMessage(QStringLiteral("'Иванов' не найдена"));
        dialogs.ExpectMessage(QStringLiteral("'Иванов' не найдена"));
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("99"));
        dialogs.VerifyAllUsed();
        QCOMPARE(rows, 0);
    }

    // Three key fields: any key's field with its value before or after the change; the detail
    // grid shows the selected event's fields.
    void historyThreeKeys()
    {
        TTestDialogService dialogs;
        QStringList times, fields, oldValues, newValues;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            times = Column(KvChild<QTableView>(form, "grdMaster"), QStringLiteral("Время"));
            form->MasterDataSet()->Last(); // the oldest edit
            fields = Column(KvChild<QTableView>(form, "grdDetail"), QStringLiteral("Поле"));
            oldValues = Column(KvChild<QTableView>(form, "grdDetail"), QStringLiteral("Старое значение"));
            newValues = Column(KvChild<QTableView>(form, "grdDetail"), QStringLiteral("Новое значение"));
            return int(mrCancel);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        // "ID" 1 matches the first and third edit, "KIND" C only the second (its new value).
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID;NAME;KIND"), QStringLiteral("1|нет такого|C"));
        QCOMPARE(times, (QStringList{QStringLiteral("10:00:07"), QStringLiteral("10:00:04"), QStringLiteral("10:00:01")}));
        QCOMPARE(fields, (QStringList{QStringLiteral("Код"), QStringLiteral("Имя"), QStringLiteral("Вид")}));
        QCOMPARE(oldValues, (QStringList{QStringLiteral("1"), QStringLiteral("Склад"), QStringLiteral("A")}));
        QCOMPARE(newValues, (QStringList{QStringLiteral("1"), QStringLiteral("Склад 1"), QStringLiteral("A")}));
    }

    // Key values are bound: a quote in a value finds nothing and breaks nothing; a count
    // mismatch or no key opens no window.
    void historyKeysAreValues()
    {
        TTestDialogService dialogs;
        int rows = -1;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            rows = KvChild<QTableView>(d, "grdMaster")->model()->rowCount();
            return int(mrCancel);
        });
        {
            TfrmSpyDrillDown form;
            form.SetSpyLogDB(FDB);
            form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1' OR '1'='1"));
        }
        QCOMPARE(rows, 0);
        dialogs.ExpectMessage(QStringLiteral("Количество полей не совпадает с количеством значений."));
        {
            TfrmSpyDrillDown form;
            form.SetSpyLogDB(FDB);
            form.ShowRecordUpdateHistory(5, QStringLiteral("ID;NAME"), QStringLiteral("1||"));
            form.ShowRecordUpdateHistory(5, QString(), QString());
        }
        QList<QPair<QString, QVariant>> params;
        TfrmSpyDrillDown form;
        QCOMPARE(form.MakeCondition(7, QStringLiteral("A;B"), QStringLiteral("x|'y|z'"), &params),
                 QStringLiteral(" WHERE H.CODEWINDOW = :A_CODE_WINDOW AND ("
                                "(FIELDVALUES.FIELDNAME=:A_FIELD_NAME_0 AND  (FIELDVALUES.OLDVALUE=:A_FIELD_VALUE_0 OR "
                                "FIELDVALUES.NEWVALUE=:A_FIELD_VALUE_0)) OR "
                                "(FIELDVALUES.FIELDNAME=:A_FIELD_NAME_1 AND  (FIELDVALUES.OLDVALUE=:A_FIELD_VALUE_1 OR "
                                "FIELDVALUES.NEWVALUE=:A_FIELD_VALUE_1)))"));
        QCOMPARE(params.at(3).second.toString(), QStringLiteral("y|z"));
        QCOMPARE(params.last().second.toInt(), 7);
    }

    // Key values joined by "|" as the record history, the window's key and a pick hand them on:
    // only a value that would split wrongly (a "|", a line break, a quote it opens with) goes in
    // double quotes; O'Brien, outer blanks and an empty value go as they are; every one comes
    // back whole.
    void keyTextsJoinPlainly_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("joined");
        QTest::newRow("apostrophe") << QStringList{"5", "O'Brien"} << "5|O'Brien";
        QTest::newRow("quotes inside") << QStringList{"ООО \"Вектор\""} << "ООО \"Вектор\"";
        QTest::newRow("outer blanks") << QStringList{" a ", "b  "} << " a |b  ";
        QTest::newRow("empty") << QStringList{"", "x"} << "|x";
        QTest::newRow("separator") << QStringList{"a|b", "c"} << "\"a|b\"|c";
        QTest::newRow("line break") << QStringList{"Тверь\nРжев"} << "\"Тверь\nРжев\"";
        QTest::newRow("opens with a quote") << QStringList{"'Ромашка'", "\"x\" y"} << "\"'Ромашка'\"|\"\"\"x\"\" y\"";
    }
    void keyTextsJoinPlainly()
    {
        QFETCH(QStringList, values);
        const QString joined = KvJoinKeyText(values, QLatin1Char('|'));
        QTEST(joined, "joined");
        QCOMPARE(KvSplitKeyText(joined, QLatin1Char('|'), true), values);
    }

    // The edit's three screenshots in the viewer, in the order of their paths; the slide show
    // runs to the last and stops there.
    void allPicturesAndSlideShow()
    {
        TTestDialogService dialogs;
        QStringList counters;
        int files = 0;
        bool runningAtLast = false, stopped = false;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            KvChild<QAction>(d, "actShowPicture")->trigger();
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmSpyPreview"), [&](QDialog* d) {
            auto* viewer = static_cast<TfrmSpyPreview*>(d);
            files = int(viewer->ScreenImage()->FileList().size());
            counters << KvChild<QLabel>(viewer, "lblCurrentItem")->text();
            KvChild<QAction>(viewer, "actSlideShow")->trigger();
            counters << KvChild<QLabel>(viewer, "lblCurrentItem")->text();
            viewer->tmrSlideShowTimer();
            viewer->tmrSlideShowTimer();
            counters << KvChild<QLabel>(viewer, "lblCurrentItem")->text();
            runningAtLast = viewer->SlideShow();
            viewer->tmrSlideShowTimer();
            stopped = !viewer->SlideShow() && !KvChild<QAction>(viewer, "actSlideShow")->isChecked();
            counters << KvChild<QLabel>(viewer, "lblCurrentItem")->text();
            KvChild<QAction>(viewer, "actSlideShow")->trigger(); // starts again at the first
            counters << KvChild<QLabel>(viewer, "lblCurrentItem")->text();
            return int(mrCancel);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        QCOMPARE(files, 3);
        QVERIFY(runningAtLast);
        QVERIFY(stopped);
        QCOMPARE(counters, (QStringList{QStringLiteral("1 из 3"), QStringLiteral("1 из 3"), QStringLiteral("3 из 3"),
                                        QStringLiteral("3 из 3"), QStringLiteral("1 из 3")}));
    }

    // The viewer draws each screenshot stretched over the whole image: the edit dialog's narrow
    // shots beside the window's wide one fill it too.
    void picturesAreStretchedToTheImage()
    {
        QWidget window, dialog;
        for (auto [form, colour, width] : {std::tuple{&window, QColor(Qt::green), 400}, std::tuple{&dialog, QColor(Qt::red), 100}}) {
            form->setAutoFillBackground(true);
            QPalette p = form->palette();
            p.setColor(QPalette::Window, colour);
            form->setPalette(p);
            form->resize(width, 240); // with the caption band: 400 x 300 and 100 x 300
        }
        {
            TKvSpyLog spy;
            spy.SetLogFilePath(Root() + QStringLiteral("log/"));
            spy.SetAddCaption(true);
            const QString data = QStringLiteral("ID|Код=9$FD$NAME|Имя=Узкий");
            FClock->SetNow(At(11, 0, 0, 0));
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Изменить"), QStringLiteral("Inner.Edit"), &window, 6, {}, {}, {});
            FClock->SetNow(At(11, 0, 1, 0));
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"),
                         &dialog, 6, {}, data, {});
            FClock->SetNow(At(11, 0, 2, 0));
            spy.AddEvent(QStringLiteral("Иванов"), QStringLiteral("Завершить редактирование"),
                         QStringLiteral("Dialog.Execute"), &dialog, 6, {}, data, {});
        }
        TKvSpyLog loader;
        loader.SetLogFilePath(Root() + QStringLiteral("log/"));
        loader.SetRemotePath(Root() + QStringLiteral("cfg/"));
        loader.SetErrorFileName(Root() + QStringLiteral("ErrorLog.txt"));
        loader.SaveToDBDirect(FDB, 0, 0);

        // Where the screenshot of the moment is drawn: in each of the rows 50 and 200 of the
        // image, the columns holding the shot's own colour.
        auto spans = [](QLabel* AImage, const QColor& AColour) {
            const QImage shot = AImage->grab().toImage();
            QStringList found;
            for (int y : {50, 200}) {
                int first = -1, last = -1;
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (qAbs(c.red() - AColour.red()) < 60 && qAbs(c.green() - AColour.green()) < 60 &&
                        qAbs(c.blue() - AColour.blue()) < 60) {
                        if (first < 0)
                            first = x;
                        last = x;
                    }
                }
                found << QStringLiteral("%1..%2").arg(first).arg(last);
            }
            return QStringLiteral("%1x%2: ").arg(shot.width()).arg(shot.height()) + found.join(QLatin1Char(' '));
        };
        TTestDialogService dialogs;
        QStringList drawn;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            KvChild<QAction>(d, "actShowPicture")->trigger();
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmSpyPreview"), [&](QDialog* d) {
            auto* viewer = static_cast<TfrmSpyPreview*>(d);
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            drawn << spans(viewer->ScreenImage()->Image(), Qt::green);
            KvChild<QAction>(viewer, "actGoAhead")->trigger();
            drawn << spans(viewer->ScreenImage()->Image(), Qt::red);
            return int(mrCancel);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowRecordUpdateHistory(6, QStringLiteral("ID"), QStringLiteral("9"));
        dialogs.VerifyAllUsed();
        // The image takes the first shot's size; the narrow one is drawn over all of it.
        QCOMPARE(drawn, (QStringList{QStringLiteral("400x300: 0..399 0..399"), QStringLiteral("400x300: 0..399 0..399")}));
    }

    // The deletions of a window with the deleted values; the single screenshot, and a missing one.
    void deleteHistory()
    {
        TTestDialogService dialogs;
        QStringList actions, oldValues;
        QString label, counter;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            actions = Column(KvChild<QTableView>(form, "grdMaster"), QStringLiteral("Действие"));
            oldValues = Column(KvChild<QTableView>(form, "grdDetail"), QStringLiteral("Старое значение"));
            KvChild<QAction>(form, "actShowPicture")->trigger();
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmSpyPreview"), [&](QDialog* d) {
            auto* viewer = static_cast<TfrmSpyPreview*>(d);
            label = viewer->ScreenImage()->ImageLavel()->text();
            counter = KvChild<QLabel>(viewer, "lblCurrentItem")->text();
            return int(mrCancel);
        });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.ShowDeleteHistory(5);
        QCOMPARE(form.windowTitle(), QStringLiteral("История удаления записей"));
        QCOMPARE(actions, QStringList{QStringLiteral("Удаление")});
        QCOMPARE(oldValues, (QStringList{QStringLiteral("2"), QStringLiteral("Цех")}));
        QCOMPARE(counter, QStringLiteral("1 из 1"));
        QVERIFY(label.endsWith(QStringLiteral("Иванов/20240115 100010 000.jpg")));

        QDir(Root() + QStringLiteral("log/Иванов")).removeRecursively();
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            static_cast<TfrmSpyDrillDown*>(d)->ShowGridPicture();
            return int(mrCancel);
        });
        dialogs.ExpectMessage(QStringLiteral("Файл не найден: "));
        TfrmSpyDrillDown again;
        again.SetSpyLogDB(FDB);
        again.ShowDeleteHistory(5);
    }

    // The first button of each list, pressed by the mouse: the screenshot's path, shown in the
    // viewer or in "Файл не найден: ", is the one this system names (the log stores it with "\").
    void picturePathsAsTheSystemNamesThem()
    {
        const QString folder = Root() + QStringLiteral("log/Иванов/");
        const auto pressFirstButton = [](QDialog* d) {
            QToolButton* button = KvChild<TKvContainer>(d, "ButtonPanel")->Bill.Items(0)->ToolButton;
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
        };
        TTestDialogService dialogs;
        QString label;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            pressFirstButton(d);
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmSpyPreview"), [&](QDialog* d) {
            label = static_cast<TfrmSpyPreview*>(d)->ScreenImage()->ImageLavel()->text();
            return int(mrCancel);
        });
        {
            TfrmSpyDrillDown form;
            form.SetSpyLogDB(FDB);
            form.ShowDeleteHistory(5);
        }
        QCOMPARE(label, folder + QStringLiteral("20240115 100010 000.jpg"));

        QDir(folder).removeRecursively();
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            pressFirstButton(d);
            return int(mrCancel);
        });
        dialogs.ExpectMessage(QStringLiteral("Файл не найден: "));
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            pressFirstButton(d);
            return int(mrCancel);
        });
        dialogs.ExpectMessage(QStringLiteral("Файл не найден: "));
        {
            TfrmSpyDrillDown form;
            form.SetSpyLogDB(FDB);
            form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        }
        {
            TfrmSpyDrillDown form;
            form.SetSpyLogDB(FDB);
            form.ShowDeleteHistory(5);
        }
        dialogs.VerifyAllUsed();
        const QStringList shown = dialogs.Shown().filter(QStringLiteral("Файл не найден"));
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown[0].endsWith(QStringLiteral("Файл не найден: ") + folder + QStringLiteral("20240115 100007 000.jpg")),
                 qPrintable(shown[0]));
        QVERIFY2(shown[1].endsWith(QStringLiteral("Файл не найден: ") + folder + QStringLiteral("20240115 100010 000.jpg")),
                 qPrintable(shown[1]));
    }

    // The load from the history window: the period dialog, then the list refreshed.
    void collectData()
    {
        const QString log = Root() + QStringLiteral("log/");
        {
            TKvSpyLog spy;
            spy.SetLogFilePath(log);
            spy.SetKeepImage(false);
            Edit(spy, QStringLiteral("ID|Код=1"), QStringLiteral("ID|Код=1"));
        }
        TTestDialogService dialogs;
        int before = 0, after = 0;
        QStringList shown; // what the status bar showed of each file, and what was hidden
        QTimer watch;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            auto* form = static_cast<TfrmSpyDrillDown*>(d);
            form->show();
            before = KvChild<QTableView>(form, "grdMaster")->model()->rowCount();
            // The file's name stands whole beside the bar, which begins right of it.
            auto* caption = KvChild<QLabel>(form, "ProgressCaption");
            auto* bar = KvChild<QProgressBar>(form, "ProgressBar");
            QObject::connect(&watch, &QTimer::timeout, [&, caption, bar] {
                const QString text = caption->text();
                if (!text.startsWith(QStringLiteral("Загрузка файла")) || shown.contains(text))
                    return;
                shown << text;
                const int room = caption->contentsRect().width() - 2 * caption->margin();
                if (caption->fontMetrics().horizontalAdvance(text) > room)
                    shown << QStringLiteral("cut: %1 pixels for %2").arg(room).arg(caption->fontMetrics().horizontalAdvance(text));
                if (bar->x() < caption->geometry().right())
                    shown << QStringLiteral("covered: the bar begins at %1").arg(bar->x());
            });
            watch.start(0);
            KvChild<QAction>(form, "actCollectData")->trigger();
            after = KvChild<QTableView>(form, "grdMaster")->model()->rowCount();
            watch.stop();
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmShadowLoad"), [](QDialog*) { return int(mrOk); });
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.SpyLog()->SetErrorFileName(Root() + QStringLiteral("ErrorLog.txt"));
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        QCOMPARE(before, 2);
        QCOMPARE(after, 3);
        QVERIFY2(!shown.isEmpty(), "no file was reported");
        QVERIFY2(shown.filter(QRegularExpression(QStringLiteral("^(cut|covered)"))).isEmpty(), qPrintable(shown.join('\n')));
    }

    // A log database that cannot be written (made read-only, or held by another program): the
    // load tells why, and both lists keep their columns and rows.
    void loadIntoAStoreThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("told");
        QTest::newRow("read-only") << false << QStringLiteral("only");
        QTest::newRow("held") << true << QStringLiteral("locked");
    }
    void loadIntoAStoreThatCannotBeWritten()
    {
        QFETCH(bool, held);
        QFETCH(QString, told);
        const QString file = FDB->DatabaseFile();
        // Made immutable (which binds root as well), or held by another connection.
        std::optional<QSqlDatabase> holder;
        if (held) {
            holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder->setDatabaseName(file);
            QVERIFY(holder->open());
        } else if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file}) != 0) {
            QSKIP("chattr is not available");
        }
        const auto release = qScopeGuard([&] {
            if (holder) {
                QSqlQuery(*holder).exec(QStringLiteral("ROLLBACK"));
                holder->close();
                holder.reset();
                QSqlDatabase::removeDatabase(QStringLiteral("holder"));
            } else {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
            }
        });
        TTestDialogService dialogs;
        QStringList before, after;
        bool taken = !held;
        const auto lists = [](QDialog* d) {
            return QStringList{Titles(KvChild<QTableView>(d, "grdMaster")).join(','),
                               QString::number(KvChild<QTableView>(d, "grdMaster")->model()->rowCount()),
                               Titles(KvChild<QTableView>(d, "grdDetail")).join(','),
                               QString::number(KvChild<QTableView>(d, "grdDetail")->model()->rowCount())};
        };
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            d->show();
            before = lists(d);
            if (holder) // another program takes the store once the history is shown
                taken = QSqlQuery(*holder).exec(QStringLiteral("BEGIN EXCLUSIVE"));
            KvChild<QAction>(d, "actCollectData")->trigger();
            after = lists(d);
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmShadowLoad"), [](QDialog*) { return int(mrOk); });
        dialogs.ExpectMessage(told);
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.SpyLog()->SetErrorFileName(Root() + QStringLiteral("ErrorLog.txt"));
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        dialogs.VerifyAllUsed();
        qInfo().noquote() << "told:" << dialogs.Shown().value(2);
        QVERIFY(taken);
        QCOMPARE(before.value(1), QStringLiteral("2"));
        QCOMPARE(after, before);
    }

    // The status bar's stop button pressed once the first of two day files is loaded asks the
    // system's question (OK and Cancel, the program's title); OK ends the load before the field
    // values are decoded, so the record's history stays empty; Cancel lets the load go on.
    void stopAsksAndEndsTheLoad_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("rows");
        QTest::newRow("ok stops") << int(mrOk) << 0;
        QTest::newRow("cancel goes on") << int(mrCancel) << 3;
    }
    void stopAsksAndEndsTheLoad()
    {
        QFETCH(int, answer);
        QFETCH(int, rows);
        {
            TKvSpyLog spy; // a second day file, of today: one more edit of the record
            spy.SetLogFilePath(Root() + QStringLiteral("log/"));
            spy.SetKeepImage(false);
            Edit(spy, QStringLiteral("ID|Код=1"), QStringLiteral("ID|Код=1"));
        }
        TTestDialogService dialogs;
        int after = 0;
        QTimer stopper;
        dialogs.ExpectModal(QStringLiteral("frmSpyDrillDown"), [&](QDialog* d) {
            auto* caption = KvChild<QLabel>(d, "ProgressCaption");
            auto* stop = KvChild<QToolButton>(d, "btnStop");
            // Pressed once the first file is reported.
            QObject::connect(&stopper, &QTimer::timeout, [&, caption, stop] {
                if (caption->text().startsWith(QStringLiteral("Загрузка файла"))) {
                    stopper.stop();
                    QTest::mouseClick(stop, Qt::LeftButton);
                }
            });
            stopper.start(0);
            KvChild<QAction>(d, "actCollectData")->trigger();
            after = KvChild<QTableView>(d, "grdMaster")->model()->rowCount();
            return int(mrCancel);
        });
        dialogs.ExpectModal(QStringLiteral("frmShadowLoad"), [](QDialog*) { return int(mrOk); });
        dialogs.ExpectMessage(QStringLiteral("Прервать загрузку?"), TModalResult(answer));
        TfrmSpyDrillDown form;
        form.SetSpyLogDB(FDB);
        form.SpyLog()->SetErrorFileName(Root() + QStringLiteral("ErrorLog.txt"));
        form.ShowRecordUpdateHistory(5, QStringLiteral("ID"), QStringLiteral("1"));
        dialogs.VerifyAllUsed();
        QCOMPARE(dialogs.Shown().filter(QStringLiteral("Прервать загрузку?")),
                 QStringList{Application()->Title() + QStringLiteral(": Прервать загрузку?")});
        QCOMPARE(after, rows);
    }

    // The panel's navigation and the viewer's zoom within 10 to 500 per cent.
    void panelAndZoom()
    {
        TKvSpyScreenImage panel;
        panel.GoLast();
        QCOMPARE(panel.ItemIndex(), -1);
        const QString a = SavePicture(Root() + QStringLiteral("b.jpg"), 40, 20);
        const QString b = SavePicture(Root() + QStringLiteral("a.jpg"), 40, 20);
        panel.AddFile(a);
        panel.AddFile(b);
        panel.AddFile(a);
        QCOMPARE(panel.FileList(), (QStringList{b, a}));
        panel.GoFirst();
        QCOMPARE(panel.PictureFileName(), b);
        panel.GoBack();
        QCOMPARE(panel.ItemIndex(), 0);
        panel.LabelMouseClick(panel.ImageLavel()->width()); // right half: ahead
        QCOMPARE(panel.ItemIndex(), 1);
        panel.GoAhead();
        QCOMPARE(panel.ItemIndex(), 1);
        panel.LabelMouseClick(0);
        QCOMPARE(panel.ItemIndex(), 0);

        TfrmSpyPreview viewer;
        auto* shown = new TKvSpyScreenImage(&viewer);
        shown->LoadPicture(SavePicture(Root() + QStringLiteral("big.jpg"), 200, 100));
        viewer.SetScreenImage(shown);
        viewer.FormShow();
        QCOMPARE(shown->ImageSize(), QSize(200, 100));
        KvChild<QAction>(&viewer, "actZoomIn")->trigger();
        QCOMPARE(viewer.Scale(), 110);
        QCOMPARE(shown->ImageSize(), QSize(220, 110));
        viewer.SetScale(500);
        KvChild<QAction>(&viewer, "actZoomIn")->trigger();
        QCOMPARE(viewer.Scale(), 500);
        QCOMPARE(shown->ImageSize(), QSize(1000, 500));
        viewer.SetScale(10);
        KvChild<QAction>(&viewer, "actZoomOut")->trigger();
        QCOMPARE(viewer.Scale(), 10);
        QCOMPARE(shown->ImageSize(), QSize(20, 10));
        viewer.SetScale(100);
        for (int i = 0; i < 5; ++i) {
            QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(&viewer, &wheel);
        }
        QCOMPARE(viewer.Scale(), 125);
        QCOMPARE(KvChild<QLabel>(&viewer, "lblCurrentItem")->text(), QStringLiteral("1 из 1"));
    }

    // The viewer's keys on the shown window: Page Down and Page Up, End and Home move, Enter
    // starts and stops the slide show (the pop-up menu names it), Esc and Space close.
    void viewerKeys()
    {
        const QString a = SavePicture(Root() + QStringLiteral("k1.jpg"), 40, 20);
        const QString b = SavePicture(Root() + QStringLiteral("k2.jpg"), 40, 20);
        for (const Qt::Key closer : {Qt::Key_Escape, Qt::Key_Space}) {
            TfrmSpyPreview viewer;
            auto* panel = new TKvSpyScreenImage(&viewer);
            panel->AddFile(a);
            panel->AddFile(b);
            panel->SetItemIndex(0);
            viewer.SetScreenImage(panel);
            viewer.FormShow();
            viewer.show();
            QVERIFY(QTest::qWaitForWindowActive(&viewer));
            auto* counter = KvChild<QLabel>(&viewer, "lblCurrentItem");
            QTest::keyClick(&viewer, Qt::Key_PageDown);
            QCOMPARE(counter->text(), QStringLiteral("2 из 2"));
            QTest::keyClick(&viewer, Qt::Key_PageUp);
            QCOMPARE(counter->text(), QStringLiteral("1 из 2"));
            QTest::keyClick(&viewer, Qt::Key_End);
            QCOMPARE(counter->text(), QStringLiteral("2 из 2"));
            QTest::keyClick(&viewer, Qt::Key_Home);
            QCOMPARE(counter->text(), QStringLiteral("1 из 2"));
            QAction* slideShow = KvChild<QAction>(&viewer, "actSlideShow");
            QCOMPARE(slideShow->shortcut(), QKeySequence(Qt::Key_Return));
            QTest::keyClick(&viewer, Qt::Key_Return);
            QVERIFY(viewer.SlideShow());
            QTest::keyClick(&viewer, Qt::Key_Return);
            QVERIFY(!viewer.SlideShow());
            QTest::keyClick(&viewer, closer);
            QVERIFY(!viewer.isVisible());
        }
    }

    // The installed records: the error window's OK writes one event with its screenshot to the
    // log folder; the application's local error record goes to the local "log" folder.
    void installedRecords()
    {
        TTestFolders folders;
        TKvUlvoApplication app;
        app.InsideLogFilePath = Root() + QStringLiteral("applog/");
        QDir().mkpath(Root() + QStringLiteral("applog"));
        app.Security()->SetUserCaption(QStringLiteral("Петров"));
        KvInstallAuditRecorder(&app);
        TKvAuditEvent event;
        event.UserName = QStringLiteral("Петров");
        event.Action = QStringLiteral("Сообщение об ошибке");
        event.RunName = QStringLiteral("Application.Error");
        event.Form = FForm;
        event.Remark = QStringLiteral("Деление на ноль");
        ErrorAuditSink()->AddEvent(event);
        QFile day(Root() + QStringLiteral("applog/15012024 Петров.log"));
        QVERIFY(day.open(QIODevice::ReadOnly));
        QVERIFY(day.readAll().contains("Application.Error"));
        QCOMPARE(QDir(Root() + QStringLiteral("applog/Петров")).entryList(QDir::Files).size(), 1);

        QDir().mkpath(app.AppLocalDir() + QStringLiteral("log"));
        app.WriteLocalLogEvent(QStringLiteral("Не могу удалить"));
        QFile local(app.AppLocalDir() + QStringLiteral("log/15012024 Петров.log"));
        QVERIFY(local.open(QIODevice::ReadOnly));
        QVERIFY(local.readAll().contains("Ulvo Application Error"));
        QVERIFY(!QFileInfo::exists(app.AppLocalDir() + QStringLiteral("log/Петров")));
        SetErrorAuditSink(nullptr);

        // A data window's recorder takes the application's log settings.
        app.LogForceWrite = true;
        app.LogKeepImage = false;
        app.LogMaxEventsCount = 25;
        QObject owner;
        TKvSpyLog* spy = KvCreateWindowSpyLog(&owner, &app, Root() + QStringLiteral("applog/"), true);
        QCOMPARE(spy->parent(), &owner);
        QVERIFY(spy->ForceWrite() && !spy->KeepImage() && spy->WriteLogLocal());
        QCOMPARE(spy->MaxEventsCount(), 25);
        QCOMPARE(spy->LogFilePathLocal(), app.AppLocalDir() + QStringLiteral("log/"));
    }
};

QTEST_MAIN(TestKvSpyDrillDown)
#include "tst_kvspydrilldown.moc"
