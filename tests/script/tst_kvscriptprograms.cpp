// Small programs run from script files: each file leaves its result in the variable OUT, and the
// file of the same name with ".out" holds the expected text.
#include "ScriptTestUtil.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class TstKvScriptPrograms : public QObject {
    Q_OBJECT
private slots:
    void programs_data();
    void programs();
};

void TstKvScriptPrograms::programs_data()
{
    QTest::addColumn<QString>("path");
    QDir dir(QString::fromLocal8Bit(qgetenv("KV_SCRIPT_DATA")));
    const QStringList files = dir.entryList({QStringLiteral("*.kvs")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString& f : files)
        QTest::newRow(qPrintable(f)) << dir.filePath(f);
}

void TstKvScriptPrograms::programs()
{
    QFETCH(QString, path);
    QFile script(path);
    QVERIFY(script.open(QIODevice::ReadOnly));
    QFile expected(path.left(path.size() - 3) + QStringLiteral("out"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    TKvScriptCalc c;
    SetFunctions(&c);
    bool ok = c.Execute(script.readAll().toStdString());
    QVERIFY2(ok, qPrintable(scriptError(c) + QStringLiteral(" at line %1").arg(c.ErrLineNo)));
    TVar out;
    QVERIFY(c.VarByName("OUT", out));
    QCOMPARE(out.Text(), QString::fromUtf8(expected.readAll()).trimmed());
}

QTEST_GUILESS_MAIN(TstKvScriptPrograms)
#include "tst_kvscriptprograms.moc"
