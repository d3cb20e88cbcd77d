#include <QtTest>
class TstKvScriptFunc : public QObject { Q_OBJECT };
QTEST_GUILESS_MAIN(TstKvScriptFunc)
#include "tst_kvscriptfunc.moc"
