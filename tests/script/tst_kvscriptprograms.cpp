#include <QtTest>
class TstKvScriptPrograms : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TstKvScriptPrograms)
#include "tst_kvscriptprograms.moc"
