// The record edit dialog behind the grid window's record-editor seam: the grid's commands reach
// the dialog, the window hears of its showing, closing and deleting, and the audit gets the
// record's values.
#include "reports/KvDBGrid.h"
#include "Platform/KvGridRecordEditor.h"
#include "data/KvDBEditDlg.h"
#include "data/KvMetaSource.h"
#include "framework/db/ClientDataSet.h"
#include "framework/testsupport/TestDialogService.h"

#include <QtTest>

class TestKvGridRecordEditor : public QObject {
    Q_OBJECT

private slots:
    void gridCommandsReachTheDialog()
    {
        QObject window;
        auto* data = new TClientDataSet(&window);
        data->FieldDefs().Add("NAME", ftString, 20, false);
        data->FieldDefs().Add("QTY", ftInteger, 0, false);
        data->CreateDataSet();
        if (!data->Active())
            data->Open();
        data->Append();
        data->FieldByName("NAME")->SetAsString("Иванов");
        data->FieldByName("QTY")->SetAsInteger(1);
        data->Post();
        auto* ms = new TKvMetaSource(&window);
        ms->MetaData()->DataTechnology = dtClient;
        ms->MetaData()->DataType = dtTable;
        ms->MetaData()->MetaFields.AddMetaField("NAME", "Имя", "", "1", "10");
        ms->MetaData()->MetaFields.AddMetaField("QTY", "Количество", "", "2", "10");
        ms->SetClientDataSet(data);
        QVERIFY(ms->Prepare());
        TKvDBGrid grid;
        grid.SetDataSource(ms);
        TKvGridRecordEditor editor(ms, &window);
        editor.Dialog()->Prepare();
        QStringList events;
        editor.OnShowDialog = [&](QWidget* d) { events << "show:" + d->objectName(); };
        editor.OnCloseDialog = [&](QWidget* d) { events << "close:" + d->objectName(); };
        editor.OnDeleteRecord = [&](QWidget*) { events << "delete"; };
        editor.OnRecordDeleted = [&](QWidget*) { events << "deleted"; };
        TTestDialogService dialogs;
        dialogs.ExpectModal("EditDlg", [&](QDialog* d) {
            data->FieldByName("QTY")->SetAsInteger(5);
            [&] { QCOMPARE(editor.RecordValues(), QString("NAME|Имя=Иванов$FD$QTY|Количество=5")); }();
            d->done(mrOk);
            return d->result();
        });
        editor.Edit(&grid);
        QCOMPARE(data->FieldByName("QTY")->AsInteger(), 5);
        editor.Delete(&grid);
        QCOMPARE(data->RecordCount(), 0);
        QCOMPARE(events, (QStringList{"show:EditDlg", "close:EditDlg", "delete", "deleted"}));
        dialogs.VerifyAllUsed();
    }
};

QTEST_MAIN(TestKvGridRecordEditor)
#include "tst_kvgridrecordeditor.moc"
