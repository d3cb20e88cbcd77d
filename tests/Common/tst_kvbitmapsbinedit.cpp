// The picture store editor, offscreen through the scripted dialog service: choose, add, rename,
// delete, save and export.
#include "Common/KvBitmapsBin.h"
#include "Common/KvBitmapsBinEdit.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QImage Filled(int side, QRgb color)
{
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(color);
    return img;
}

// A store of the pictures "a", "b", "c" saved to file.
void ThreeStore(TKvBitmapsBin& store, const QString& file)
{
    TTestDialogService dialogs;
    store.AddPicture(QStringLiteral("a"), Filled(16, qRgb(255, 0, 0)));
    store.AddPicture(QStringLiteral("b"), Filled(16, qRgb(0, 255, 0)));
    store.AddPicture(QStringLiteral("c"), Filled(16, qRgb(0, 0, 255)));
    store.SaveToFile(file);
    store.LoadFromFile(file);
}

QListWidgetItem* ItemByText(QListWidget* list, const QString& text)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    return items.isEmpty() ? nullptr : items.first();
}

QAction* Action(QObject* form, const char* name)
{
    return form->findChild<QAction*>(QLatin1String(name));
}

} // namespace

class TestKvBitmapsBinEdit : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;
    QString P(const QString& name) const { return FDir.filePath(name); }

private slots:
    void chooseMode()
    {
        TKvBitmapsBin store;
        ThreeStore(store, P("choose.bin"));
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("BitmapsBinEdit"), [](QDialog* d) {
            auto* form = static_cast<TBitmapsBinEdit*>(d);
            if (form->windowTitle() != QStringLiteral("Выбор картинки") || Action(form, "actAdd")->isVisible()
                || Action(form, "actDelete")->isEnabled() || !Action(form, "actExport")->isVisible())
                return int(mrCancel);
            ItemByText(form->List(), QStringLiteral("b"))->setSelected(true);
            return int(mrOk);
        });
        QString name = QStringLiteral("a");
        QVERIFY(store.ChoosePicture(name));
        QCOMPARE(name, QStringLiteral("b"));

        // OK with nothing selected, and Cancel: no choice, the name stays.
        dialogs.ExpectModal(QStringLiteral("BitmapsBinEdit"), [](QDialog*) { return int(mrOk); });
        dialogs.ExpectModal(QStringLiteral("BitmapsBinEdit"), [](QDialog* d) {
            static_cast<TBitmapsBinEdit*>(d)->List()->item(0)->setSelected(true);
            return int(mrCancel);
        });
        QVERIFY(!store.ChoosePicture(name));
        QVERIFY(!store.ChoosePicture(name));
        QCOMPARE(name, QStringLiteral("b"));
        dialogs.VerifyAllUsed();
    }

    // The list's pop-up menu: the commands in order, "-" for a separator, the three views last.
    void popupMenuInOrder()
    {
        TBitmapsBinEdit form;
        QStringList names;
        for (QAction* a : form.List()->actions())
            names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(names.join(QLatin1Char(' ')),
                 QStringLiteral("actAdd actChange actRename actDelete - actSave actLoad actSaveAs actExport actExportAll - "
                                "actViewIcons actViewList actViewTable"));
    }

    // The pop-up menu shows the chosen view as its default item.
    void popupMenuDefaultsToTheChosenView()
    {
        TBitmapsBinEdit form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto popup = [&form] {
            emit form.List()->customContextMenuRequested(QPoint(5, 5));
            auto* menu = form.findChild<QMenu*>(QStringLiteral("popMain"));
            QAction* item = menu ? menu->defaultAction() : nullptr;
            if (menu)
                menu->close();
            return item ? item->objectName() : QString();
        };
        QCOMPARE(popup(), QStringLiteral("actViewTable"));
        Action(&form, "actViewIcons")->trigger();
        QCOMPARE(popup(), QStringLiteral("actViewIcons"));
    }

    // The table view, which the editor opens in, heads its one column "Название"; the icon and
    // list views show no header.
    void tableViewHeadsItsColumn()
    {
        TBitmapsBinEdit form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* header = form.findChild<QHeaderView*>(QStringLiteral("hdrTable"));
        QVERIFY(header);
        QVERIFY(Action(&form, "actViewTable")->isChecked());
        QVERIFY(header->isVisible());
        QCOMPARE(header->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Название"));
        QCOMPARE(header->width(), form.List()->width());
        Action(&form, "actViewIcons")->trigger();
        QVERIFY(!header->isVisible());
        Action(&form, "actViewList")->trigger();
        QVERIFY(!header->isVisible());
        Action(&form, "actViewTable")->trigger();
        QVERIFY(header->isVisible());
    }

    void addPicture()
    {
        TKvBitmapsBin store;
        TBitmapsBinEdit form;
        form.SetBitmapsBin(&store);
        form.Init(cmEdit);
        QCOMPARE(form.CountLabel()->text(), QStringLiteral(" Всего картинок: 0 [16 x 16]"));
        QVERIFY(Filled(32, qRgb(1, 2, 3)).save(P("Big.BMP"), "BMP"));

        TTestDialogService dialogs;
        dialogs.ExpectFile(P("Big.BMP")).ExpectMessage(QStringLiteral("Размеры картинки [32 x 32] нестандартные"), mrNo);
        form.AddPicture();
        QCOMPARE(store.Count(), 0);

        dialogs.ExpectFile(P("Big.BMP")).ExpectMessage(QStringLiteral("нестандартные"), mrYes);
        form.AddPicture();
        QCOMPARE(store.BitmapsNames(), QStringList{"big"});
        QCOMPARE(form.List()->count(), 1);
        QCOMPARE(form.CountLabel()->text(), QStringLiteral(" Всего картинок: 1 [16 x 16]"));
        // No current file: saving stays off, whatever changed.
        QVERIFY(!Action(&form, "actSave")->isEnabled());

        dialogs.ExpectFile(QString()); // cancelled
        form.AddPicture();
        QCOMPARE(store.Count(), 1);
        dialogs.VerifyAllUsed();
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown extension") << "pic.GIF"
                                           << "Загружаемый файл не яляется файлом формата 'gif'\rили не поддерживается\r\rНеизвестный формат файла";
        QTest::newRow("portable network graphics")
            << "pic.png" << "Загружаемый файл не яляется файлом формата 'png'\rили не поддерживается\r\rНеизвестный формат файла";
        QTest::newRow("damaged bitmap") << "bad.bmp" << "Загружаемый файл не яляется файлом формата 'bmp'";
    }
    void unreadableFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFile f(P(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        QString name;
        KV_EXPECT_THROW(TBitmapsBinEdit::LoadPictureFile(P(file), name), EKvException, text);
    }

    void deleteRenameSave()
    {
        TKvBitmapsBin store;
        ThreeStore(store, P("edit.bin"));
        TBitmapsBinEdit form;
        form.SetBitmapsBin(&store);
        form.Init(cmEdit);
        QCOMPARE(form.List()->count(), 3);

        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Сначала необходимо выбрать картинку"));
        form.DeletePictures();

        ItemByText(form.List(), QStringLiteral("b"))->setSelected(true);
        dialogs.ExpectMessage(QStringLiteral("Удалить 'b' из списка?"), mrNo);
        form.DeletePictures();
        QCOMPARE(store.Count(), 3);
        dialogs.ExpectMessage(QStringLiteral("Удалить 'b' из списка?"), mrYes);
        form.DeletePictures();
        QCOMPARE(store.BitmapsNames(), (QStringList{"a", "c"}));
        QCOMPARE(form.CountLabel()->text(), QStringLiteral(" Всего картинок: 2 [16 x 16]"));
        QVERIFY(Action(&form, "actSave")->isEnabled());

        // The third picture is still shown and named through its lowered index.
        QListWidgetItem* c = ItemByText(form.List(), QStringLiteral("c"));
        QVERIFY(c);
        c->setText(QStringLiteral("синий"));
        QCOMPARE(store.GetName(1), QStringLiteral("синий"));
        QCOMPARE(store.GetBitmap(1).pixel(3, 3), qRgb(0, 0, 255));

        Action(&form, "actSave")->trigger();
        QVERIFY(!Action(&form, "actSave")->isEnabled());
        TKvBitmapsBin reread;
        reread.LoadFromFile(P("edit.bin"));
        QCOMPARE(reread.BitmapsNames(), (QStringList{"a", "синий"}));

        // Several selected: one question for all.
        form.List()->selectAll();
        dialogs.ExpectMessage(QStringLiteral("Удалить выделенные картинки из списка?"), mrYes);
        form.DeletePictures();
        QCOMPARE(store.Count(), 0);
        dialogs.VerifyAllUsed();
    }

    // Every picture selected with Ctrl+A, deleted with Ctrl+Del after the question, saved with
    // Ctrl+S: the file holds the empty store, and the save button greys because it was written.
    void deleteEverythingAndSave()
    {
        TKvBitmapsBin store;
        ThreeStore(store, P("all.bin"));
        TBitmapsBinEdit form;
        form.SetBitmapsBin(&store);
        form.Init(cmEdit);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        form.List()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form.List());
        QTest::keyClick(form.List(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form.List()->selectedItems().size(), 3);
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Удалить выделенные картинки из списка?"), mrYes);
        QTest::keyClick(form.List(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(form.List()->count(), 0);
        QCOMPARE(form.CountLabel()->text(), QStringLiteral(" Всего картинок: 0 [16 x 16]"));
        QVERIFY(Action(&form, "actSave")->isEnabled());
        QTest::keyClick(form.List(), Qt::Key_S, Qt::ControlModifier);
        dialogs.VerifyAllUsed();
        QVERIFY(!Action(&form, "actSave")->isEnabled());
        QFile file(P("all.bin"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(4, '\0'));
        TKvBitmapsBin reread;
        reread.LoadFromFile(P("all.bin"));
        QCOMPARE(reread.Count(), 0);
        // Closing asks nothing: the store is saved.
        form.close();
        dialogs.VerifyAllUsed();
    }

    void loadAnotherStore()
    {
        TKvBitmapsBin other;
        ThreeStore(other, P("other.bin"));
        QFile bad(P("bad.bin"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("\x05\x00\x00\x00", 4);
        bad.close();

        TKvBitmapsBin store;
        TBitmapsBinEdit form;
        form.SetBitmapsBin(&store);
        form.Init(cmEdit);
        TTestDialogService dialogs;
        dialogs.ExpectFile(P("other.bin"));
        form.Load();
        QCOMPARE(form.List()->count(), 3);
        QVERIFY(Action(&form, "actSave")->isEnabled());
        dialogs.ExpectFile(P("bad.bin"));
        KV_EXPECT_THROW(form.Load(), EKvException, "Загружаемый файл не является хранилищем картинок.");
        QCOMPARE(store.Count(), 3);
        dialogs.VerifyAllUsed();
    }

    void exportAll()
    {
        TKvBitmapsBin store;
        TBitmapsBinEdit form;
        form.SetBitmapsBin(&store);
        form.Init(cmEdit);
        TTestDialogService dialogs;
        dialogs.ExpectMessage(QStringLiteral("Сначала необходимо загрузить картинки"));
        form.ExportAll();

        ThreeStore(store, P("exp.bin"));
        store.SetName(0, QStringLiteral("Стрелка"));
        store.SetName(1, QStringLiteral("../escape"));
        QDir().mkpath(P("out"));
        dialogs.ExpectFile(P("out")).ExpectMessage(QStringLiteral("Выгрузка завершена."));
        form.ExportAll();
        QVERIFY(QFile::exists(P("out/стрелка.jpg")));
        QVERIFY(QFile::exists(P("out/.._escape.jpg")));
        QVERIFY(!QFile::exists(P("escape.jpg")));
        QCOMPARE(QImage(P("out/c.jpg")).size(), QSize(16, 16));
        dialogs.VerifyAllUsed();
    }
};

QTEST_MAIN(TestKvBitmapsBinEdit)
#include "tst_kvbitmapsbinedit.moc"
