// The user profile's editor offscreen: the controls show the profile, OK writes them back, Cancel
// changes nothing (the quick panel included), and the font samples.
#include "Common/UlvoUserProfile.h"
#include "Common/UlvoUserProfileEdit.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {

struct TQuickPanelLog {
    int Executed = 0;
    int Applied = 0;
    bool Answer = true;
};

class TFakeQuickPanelEditor : public TKvQuickPanelEditor {
public:
    explicit TFakeQuickPanelEditor(TQuickPanelLog* log) : FLog(log) {}
    bool Execute() override
    {
        ++FLog->Executed;
        return FLog->Answer;
    }
    void Apply() override { ++FLog->Applied; }

private:
    TQuickPanelLog* FLog;
};

TFont Font(const QString& name, int size)
{
    TFont f;
    f.Name = name;
    f.Size = size;
    return f;
}

} // namespace

class TestUlvoUserProfileEdit : public QObject {
    Q_OBJECT
    TQuickPanelLog FLog;
    QObject FQuickPanel;

private slots:
    void init()
    {
        FLog = TQuickPanelLog();
        KvSetQuickPanelEditorFactory([this](QObject* panel, QWidget*) -> std::unique_ptr<TKvQuickPanelEditor> {
            if (panel != &FQuickPanel)
                return nullptr;
            return std::make_unique<TFakeQuickPanelEditor>(&FLog);
        });
    }
    void cleanup() { KvSetQuickPanelEditorFactory(nullptr); }

    void controlsShowTheProfileAndOkWritesThem()
    {
        TKvUlvoUserProfile profile;
        profile.FindColumnType = fcFirst;
        profile.FastWork = true;
        profile.QuickPanelMode = false;
        profile.QuickPanel = &FQuickPanel;
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmUserProfile"), [](QDialog* d) {
            auto* f = static_cast<TfrmUserProfile*>(d);
            if (!KvChild<QRadioButton>(f, "rbFindFirst")->isChecked() ||
                !KvChild<QCheckBox>(f, "chkFastWork")->isChecked() ||
                KvChild<QPushButton>(f, "btnQuickPanel")->isEnabled())
                return int(mrCancel);
            KvChild<QRadioButton>(f, "rbFindSelected")->setChecked(true);
            KvChild<QCheckBox>(f, "chkFastWork")->setChecked(false);
            KvChild<QCheckBox>(f, "chkCloseWindowOnCall")->setChecked(true);
            KvChild<QCheckBox>(f, "chkFastChoose")->setChecked(true);
            KvChild<QCheckBox>(f, "chkQuickPanelMode")->setChecked(true);
            if (!KvChild<QPushButton>(f, "btnQuickPanel")->isEnabled())
                return int(mrCancel);
            KvChild<QPushButton>(f, "btnQuickPanel")->click();
            KvChild<QPushButton>(f, "btnGridFont")->click();
            return int(mrOk);
        });
        dialogs.ExpectFont(Font(QStringLiteral("DejaVu Sans"), 12));
        QVERIFY(KvEditUserProfile(profile));
        dialogs.VerifyAllUsed();
        QCOMPARE(profile.FindColumnType, fcSelected);
        QVERIFY(!profile.FastWork);
        QVERIFY(profile.CloseWindowOnCall);
        QVERIFY(profile.FastChoose);
        QVERIFY(profile.QuickPanelMode);
        QCOMPARE(profile.GridFont.Name, QStringLiteral("DejaVu Sans"));
        QCOMPARE(profile.GridFont.Size, 12);
        QCOMPARE(profile.EditFont.Name, QStringLiteral("MS Sans Serif"));
        QCOMPARE(FLog.Executed, 1);
        QCOMPARE(FLog.Applied, 1);
    }

    void cancelChangesNothingNotEvenTheQuickPanel()
    {
        TKvUlvoUserProfile profile;
        profile.QuickPanelMode = true;
        profile.QuickPanel = &FQuickPanel;
        TTestDialogService dialogs;
        dialogs.ExpectModal(QStringLiteral("frmUserProfile"), [](QDialog* d) {
            auto* f = static_cast<TfrmUserProfile*>(d);
            KvChild<QPushButton>(f, "btnQuickPanel")->click();
            KvChild<QCheckBox>(f, "chkShowEnvPanel")->setChecked(true);
            return int(mrCancel);
        });
        QVERIFY(!KvEditUserProfile(profile));
        QVERIFY(!profile.ShowEnvPanel);
        QCOMPARE(FLog.Executed, 1);
        QCOMPARE(FLog.Applied, 0);
    }

    void quickPanelCancelledInsideIsNotApplied()
    {
        FLog.Answer = false;
        TKvUlvoUserProfile profile;
        profile.QuickPanelMode = true;
        profile.QuickPanel = &FQuickPanel;
        TfrmUserProfile form;
        form.Tune(&profile);
        KvChild<QPushButton>(&form, "btnQuickPanel")->click();
        form.Apply(&profile);
        QCOMPARE(FLog.Applied, 0);
    }

    void doubleClickOnTheMenuSampleChangesTheMenuFont()
    {
        TKvUlvoUserProfile profile;
        TfrmUserProfile form;
        form.Tune(&profile);
        TTestDialogService dialogs;
        dialogs.ExpectFont(Font(QStringLiteral("Liberation Serif"), 14));
        QTest::mouseDClick(KvChild<QLabel>(&form, "pnlMenuFont"), Qt::LeftButton);
        dialogs.ExpectFont(Font(QStringLiteral("Carlito"), 9), false); // a cancelled font dialog
        KvChild<QPushButton>(&form, "btnEditFont")->click();
        dialogs.VerifyAllUsed();
        form.Apply(&profile);
        QCOMPARE(profile.MenuFont.Name, QStringLiteral("Liberation Serif"));
        QCOMPARE(profile.GridFont.Name, QStringLiteral("MS Sans Serif"));
        QCOMPARE(profile.EditFont.Name, QStringLiteral("MS Sans Serif"));
        QCOMPARE(KvChild<QLabel>(&form, "pnlMenuFont")->font().pointSize(), 14);
    }

    // Each page is shown in a dialog of its own height: the short pages leave no empty area
    // under their last group, the tallest is not squeezed.
    void eachPageFillsTheDialog()
    {
        TKvUlvoUserProfile profile;
        TfrmUserProfile form;
        form.Tune(&profile);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < KvChild<QTabWidget>(&form, "pcPages")->count(); ++i) {
            KvChild<QTabWidget>(&form, "pcPages")->setCurrentIndex(i);
            QCoreApplication::processEvents();
            QWidget* page = KvChild<QTabWidget>(&form, "pcPages")->widget(i);
            int bottom = 0;
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible())
                    bottom = std::max(bottom, w->geometry().bottom());
            const int empty = page->height() - bottom;
            QVERIFY2(empty >= 0 && empty < 30, qPrintable(QStringLiteral("page %1: %2 empty pixels under its groups")
                                                              .arg(KvChild<QTabWidget>(&form, "pcPages")->tabText(i))
                                                              .arg(empty)));
        }
    }
};

QTEST_MAIN(TestUlvoUserProfileEdit)
#include "tst_ulvouserprofileedit.moc"
