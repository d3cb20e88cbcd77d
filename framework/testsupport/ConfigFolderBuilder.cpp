#include "framework/testsupport/ConfigFolderBuilder.h"

#include "framework/core/Exception.h"
#include "framework/text/Cp1251.h"
#include "framework/text/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

TConfigFile& TConfigFile::Section(const QString& name)
{
    if (FHasSection)
        Line(QString());
    FHasSection = true;
    return Line(QLatin1Char('[') + name + QLatin1Char(']'));
}

TConfigFile& TConfigFile::Key(const QString& key, const QString& value)
{
    return Line(key + QLatin1Char('=') + value);
}

TConfigFile& TConfigFile::Line(const QString& line)
{
    FParts.append(TPart{false, line + QStringLiteral("\r\n"), QByteArray()});
    return *this;
}

TConfigFile& TConfigFile::Text(const QString& text)
{
    FParts.append(TPart{false, ToCrLf(text), QByteArray()});
    return *this;
}

TConfigFile& TConfigFile::Bytes(const QByteArray& bytes)
{
    FParts.append(TPart{true, QString(), bytes});
    return *this;
}

TConfigFile& TConfigFile::Utf8(bool on)
{
    FUtf8 = on;
    return *this;
}

QByteArray TConfigFile::Content() const
{
    QByteArray out;
    for (const TPart& p : FParts)
        out += p.Raw ? p.Bytes : (FUtf8 ? p.Text.toUtf8() : TCp1251::Encode(p.Text, FName));
    return out;
}

TConfigFolderBuilder::TConfigFolderBuilder(const QString& root) : FRoot(root)
{
    if (!FRoot.endsWith(QLatin1Char('/')))
        FRoot += QLatin1Char('/');
    QDir().mkpath(FRoot);
}

TConfigFolderBuilder::~TConfigFolderBuilder() = default;

TConfigFile& TConfigFolderBuilder::File(const QString& name)
{
    for (auto& f : FFiles)
        if (f->Name() == name)
            return *f;
    FFiles.push_back(std::make_unique<TConfigFile>(name));
    return *FFiles.back();
}

QString TConfigFolderBuilder::TestDataPath(const QString& dataFile)
{
    QString root = qEnvironmentVariable("KV_TEST_DATA");
    if (root.isEmpty())
        root = QStringLiteral("tests/data");
    return root + QLatin1Char('/') + dataFile;
}

TConfigFolderBuilder& TConfigFolderBuilder::CopyData(const QString& name, const QString& dataFile)
{
    const QString target = FRoot + name;
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    if (!QFile::copy(TestDataPath(dataFile), target))
        throw EKvException(QStringLiteral("test data '%1' could not be copied").arg(dataFile));
    return *this;
}

TConfigFolderBuilder& TConfigFolderBuilder::Folder(const QString& name)
{
    QDir().mkpath(FRoot + name);
    return *this;
}

TConfigFolderBuilder& TConfigFolderBuilder::SqliteDatabase(const QString& name, const QString& sql)
{
    const QString target = FRoot + name;
    QDir().mkpath(QFileInfo(target).path());
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(target).constData(), &db) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw EKvException(QStringLiteral("sqlite %1: %2").arg(name, error));
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw EKvException(QStringLiteral("sqlite %1: %2").arg(name, message));
    return *this;
}

QString TConfigFolderBuilder::Write()
{
    for (const auto& f : FFiles) {
        const QString target = FRoot + f->Name();
        QDir().mkpath(QFileInfo(target).path());
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EKvException(QStringLiteral("cannot write %1").arg(target));
        out.write(f->Content());
    }
    return FRoot;
}
