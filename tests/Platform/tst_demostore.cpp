// The demo's roles store as demo/build-demo.sh makes it: for the owner and the group only, and
// every user's password hash with a salt of its own, new on every build.
#include "DemoCopy.h"
#include "foundation/KvPasswordHash.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// NAME -> PASSWORD of a freshly built demo; its store's mode in AMode.
QMap<QString, QString> BuildDemo(const QString& ATarget, mode_t& AMode)
{
    QString error;
    if (!KvRunDemoBuild(ATarget, QStringLiteral(KV_SOURCE_DIR), &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    const QString store = ATarget + QStringLiteral("/config/roles.mdb");
    struct stat st {};
    AMode = ::stat(QFile::encodeName(store).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
    QMap<QString, QString> users;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        db.setDatabaseName(store);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT NAME, PASSWORD FROM USERS_DICT"), db);
            while (q.next())
                users.insert(q.value(0).toString(), q.value(1).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    return users;
}

QString Salt(const QString& AHash)
{
    return AHash.section(QLatin1Char('$'), 2, 2);
}

} // namespace

class TestDemoStore : public QObject {
    Q_OBJECT
private slots:
    void ownSaltPerUserAndBuild()
    {
        QTemporaryDir dir;
        mode_t first = 0, second = 0;
        const auto a = BuildDemo(dir.filePath(QStringLiteral("a")), first);
        const auto b = BuildDemo(dir.filePath(QStringLiteral("b")), second);
        QCOMPARE(a.keys(), (QStringList{QStringLiteral("intern"), QStringLiteral("manager"), QStringLiteral("viewer")}));
        QCOMPARE(first, mode_t(0660));
        QCOMPARE(second, mode_t(0660));
        QSet<QString> salts;
        for (const auto* users : {&a, &b})
            for (const QString& hash : *users) {
                QVERIFY(KvPasswordHash::IsHash(hash));
                salts.insert(Salt(hash));
            }
        QCOMPARE(salts.size(), 6);
        // The passwords stay what the demo documents.
        QVERIFY(KvPasswordHash::Verify(a.value(QStringLiteral("manager")), QStringLiteral("manager")));
        QVERIFY(KvPasswordHash::Verify(a.value(QStringLiteral("viewer")), QStringLiteral("viewer")));
        QVERIFY(KvPasswordHash::Verify(a.value(QStringLiteral("intern")), QStringLiteral("viewer")));
        QVERIFY(!KvPasswordHash::Verify(a.value(QStringLiteral("manager")), QStringLiteral("viewer")));
    }
};

QTEST_MAIN(TestDemoStore)
#include "tst_demostore.moc"
