// The administrator edit lock across processes, the lock file names, the button clipboard
// prefix and the role restraint.
#include "Common/CommonProcedures.h"
#include "framework/core/DialogService.h"
#include "framework/platform/FileLock.h"
#include "framework/text/Cp1251.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

// The child: takes the lock, says so, and holds it until its input closes.
int HoldLock(const QString& file)
{
    std::unique_ptr<TFileLock> handle;
    const QString holder = CheckUlvoAccess(file, handle);
    std::printf("%s\n", holder.isEmpty() ? "locked" : qPrintable(QStringLiteral("busy ") + holder));
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    return 0;
}

// Records the message boxes asked for: caption, text, buttons and kind.
class TBoxRecorder : public TDialogService {
public:
    TBoxRecorder() { SetDialogs(this); }
    ~TBoxRecorder() override { SetDialogs(nullptr); }
    struct TBox {
        QString Caption, Text;
        TMsgDlgButtons Buttons;
        TMsgDlgType Type;
    };
    QList<TBox> Boxes;
    void ShowError(const QString&, const QString&, const QStringList&) override {}
    bool InputQuery(const QString&, const QString&, QString&) override { return false; }
    QString OpenFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString SaveFileName(const QString&, const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    QString SelectFolder(const QString&, const QString&) override { return {}; }
    bool ChooseColor(TColor&) override { return false; }
    bool ChooseFont(TFont&) override { return false; }
    int ExecModal(QDialog*) override { return mrCancel; }

protected:
    TModalResult DoMessageBox(const QString& caption, const QString& text, TMsgDlgButtons buttons,
                              TMsgDlgType type) override
    {
        Boxes.append({caption, text, buttons, type});
        return mrCancel;
    }
};

} // namespace

class TestCommonProcedures : public QObject {
    Q_OBJECT
    QTemporaryDir FDir;

    // Starts a holder process that reports itself as host; waits until it holds the lock.
    bool StartHolder(QProcess& p, const QString& file, const QString& host)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KV_HOSTNAME"), host);
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), file});
        if (!p.waitForStarted(5000) || !p.waitForReadyRead(5000))
            return false;
        return p.readLine().trimmed() == "locked";
    }

private slots:
    void init() { qputenv("KV_HOSTNAME", "second-host"); }

    void secondProcessSeesHolderUntilExit()
    {
        const QString file = FDir.filePath(QStringLiteral("tmp_access_check_file.access"));
        QProcess first;
        QVERIFY(StartHolder(first, file, QStringLiteral("первый-хост")));

        std::unique_ptr<TFileLock> handle;
        QCOMPARE(CheckUlvoAccess(file, handle), QStringLiteral("первый-хост"));
        QVERIFY(!handle);

        first.closeWriteChannel(); // the first program ends normally
        QVERIFY(first.waitForFinished(5000));
        QCOMPARE(CheckUlvoAccess(file, handle), QString());
        QVERIFY(handle);
        // The file names this host now, in the lock file's own form.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(TCp1251::Decode(f.readAll()),
                 QStringLiteral("[ADMIN__SECTION_ACCESS_NAME]\r\nADMIN__IDENT_ACCESS_NAME=second-host\r\n\r\n"));
    }

    void lockOfDeadProcessIsFree()
    {
        const QString file = FDir.filePath(QStringLiteral("window.access"));
        QProcess first;
        QVERIFY(StartHolder(first, file, QStringLiteral("crashing")));
        std::unique_ptr<TFileLock> handle;
        QCOMPARE(CheckUlvoAccess(file, handle), QStringLiteral("crashing"));
        first.kill(); // dies without releasing anything
        QVERIFY(first.waitForFinished(5000));
        QCOMPARE(CheckUlvoAccess(file, handle), QString());
    }

    void sameComputerTwiceIsBlocked()
    {
        const QString file = FDir.filePath(QStringLiteral("twice.access"));
        std::unique_ptr<TFileLock> first;
        std::unique_ptr<TFileLock> second;
        QCOMPARE(CheckUlvoAccess(file, first), QString());
        QCOMPARE(CheckUlvoAccess(file, second), QStringLiteral("second-host"));
        QVERIFY(!second);
        first.reset(); // closing the handle releases the lock
        QCOMPARE(CheckUlvoAccess(file, second), QString());
    }

    void holderThatCannotBeRead()
    {
        QCOMPARE(ReadAccessHolder(FDir.filePath(QStringLiteral("missing.access"))), QStringLiteral("Компьютер не определен"));
        std::unique_ptr<TFileLock> handle;
        QCOMPARE(CheckUlvoAccess(FDir.filePath(QStringLiteral("no/such/dir/x.access")), handle),
                 QStringLiteral("Компьютер не определен"));
        QVERIFY(!handle);
    }

    void lockFileNames_data()
    {
        QTest::addColumn<QString>("parameterFile");
        QTest::addColumn<QString>("lockFile");
        QTest::newRow("plain") << "/cfg/parameters/grid.ini" << "/cfg/parameters/grid.access";
        QTest::newRow("first .ini only") << "/cfg/a.ini.ini" << "/cfg/a.access.ini";
        QTest::newRow("no .ini") << "/cfg/a.txt" << "/cfg/a.txt";
    }
    void lockFileNames()
    {
        QFETCH(QString, parameterFile);
        QFETCH(QString, lockFile);
        QCOMPARE(KvWindowAccessFile(parameterFile), lockFile);
        QCOMPARE(KvConfigAccessFile(QStringLiteral("/cfg/")), QStringLiteral("/cfg/tmp_access_check_file.access"));
    }

    void buttonsBuffer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("no prefix") << "just text" << false << "";
        QTest::newRow("at start") << "KV_BTN_STANDARD_a|b" << true << "a|b";
        QTest::newRow("in the middle, first removed") << "xKV_BTN_STANDARD_yKV_BTN_STANDARD_" << true
                                                      << "xyKV_BTN_STANDARD_";
    }
    void buttonsBuffer()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(QString, buttons);
        QString out = QStringLiteral("unchanged");
        QCOMPARE(KvExtractButtonsBuffer(text, out), found);
        QCOMPARE(out, found ? buttons : QStringLiteral("unchanged"));
    }

    // The style flags choose the icon and the buttons of the box.
    void messageBox_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("type");
        QTest::newRow("information, OK") << 0x40 << int(mbOK) << int(mtInformation);
        QTest::newRow("stop, OK and Cancel") << 0x11 << int(mbOK | mbCancel) << int(mtError);
        QTest::newRow("abort, retry, ignore") << 0x12 << int(mbAbort | mbRetry | mbIgnore) << int(mtError);
        QTest::newRow("question, yes, no, cancel") << 0x23 << int(mbYes | mbNo | mbCancel) << int(mtConfirmation);
        QTest::newRow("question, yes and no") << 0x24 << int(mbYes | mbNo) << int(mtConfirmation);
        QTest::newRow("exclamation, retry and cancel") << 0x35 << int(mbRetry | mbCancel) << int(mtWarning);
        QTest::newRow("no flags") << 0 << int(mbOK) << int(mtInformation);
    }
    void messageBox()
    {
        QFETCH(int, style);
        QFETCH(int, buttons);
        QFETCH(int, type);
        TBoxRecorder boxes;
        _message(QStringLiteral("Заголовок"), QStringLiteral("Текст"), style);
        QCOMPARE(boxes.Boxes.size(), 1);
        QCOMPARE(boxes.Boxes[0].Caption, QStringLiteral("Заголовок"));
        QCOMPARE(boxes.Boxes[0].Text, QStringLiteral("Текст"));
        QCOMPARE(int(boxes.Boxes[0].Buttons), buttons);
        QCOMPARE(int(boxes.Boxes[0].Type), type);
    }

    void roleRestraint()
    {
        TRoleRestraint r;
        QVERIFY(r.AddButton(10));
        QVERIFY(r.AddButton(2));
        QVERIFY(r.AddButton(10));
        QVERIFY(!r.AddButton(-1));
        QCOMPARE(r.Buttons(), (QStringList{"10", "2"}));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--hold-lock") {
        QCoreApplication app(argc, argv);
        return HoldLock(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestCommonProcedures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_commonprocedures.moc"
