// The anchor of the start-up benchmark: what a Qt developer would write for a program with a login:
// the roles store opened with SQLite, the user's salted PBKDF2-SHA256 hash checked with libcrypto,
// then a main window with a menu bar shown, and the program ends.
// Arguments: the roles store, the user's name and password.
#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sqlite3.h>

namespace {

// The stored "pbkdf2-sha256$rounds$salt$key" of the user, or an empty array.
QByteArray StoredHash(const char* store, const char* user)
{
    sqlite3* db = nullptr;
    QByteArray hash;
    if (sqlite3_open_v2(store, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT PASSWORD FROM USERS_DICT WHERE UPPER(NAME) = UPPER(?)", -1, &st, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(st, 1, user, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                hash = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return hash;
}

bool Verify(const QByteArray& stored, const QByteArray& password)
{
    const QList<QByteArray> parts = stored.split('$');
    if (parts.size() != 4 || parts.at(0) != "pbkdf2-sha256")
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2));
    const QByteArray expected = QByteArray::fromHex(parts.at(3));
    QByteArray key(expected.size(), Qt::Uninitialized);
    return PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                             reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                             parts.at(1).toInt(), EVP_sha256(), int(key.size()),
                             reinterpret_cast<unsigned char*>(key.data()))
               == 1
           && CRYPTO_memcmp(key.constData(), expected.constData(), size_t(key.size())) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4 || !Verify(StoredHash(argv[1], argv[2]), QByteArray(argv[3]).toUpper()))
        return 1;
    QMainWindow window;
    for (const char* title : {"Файл", "Справочники", "Документы", "Отчеты", "Окна", "Справка"})
        window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("Открыть"));
    window.resize(1024, 700);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
