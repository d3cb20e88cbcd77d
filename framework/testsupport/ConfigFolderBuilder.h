#pragma once
// Writes a configuration folder for a test, as it comes from Windows: code page 1251 with CR LF,
// names in whatever case the test gives, malformed files too.
//
//   TConfigFolderBuilder cfg(dir.path());
//   cfg.File("remote.ini").Section("Main").Key("Caption", "Склад").Line("garbage without =");
//   cfg.File("Forms/Клиенты.FRM").Text("...");
//   cfg.CopyData("pictures.bin", "pictures/sample.bin");   // from tests/data
//   cfg.SqliteDatabase("data.db", "CREATE TABLE T (ID INTEGER); INSERT INTO T VALUES (1);");
//   cfg.Write();
#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class TConfigFile {
public:
    explicit TConfigFile(const QString& name) : FName(name) {}

    // "[name]" (an empty line goes before every section but the first).
    TConfigFile& Section(const QString& name);
    TConfigFile& Key(const QString& key, const QString& value);
    // A line as it stands.
    TConfigFile& Line(const QString& line);
    // Text whose line ends become CR LF.
    TConfigFile& Text(const QString& text);
    // Bytes as they stand (broken encodings, NUL bytes, a missing last line end).
    TConfigFile& Bytes(const QByteArray& bytes);
    // Writes the text in UTF-8 instead of code page 1251.
    TConfigFile& Utf8(bool on = true);

    QString Name() const { return FName; }
    QByteArray Content() const;

private:
    struct TPart {
        bool Raw;
        QString Text;
        QByteArray Bytes;
    };
    QString FName;
    QList<TPart> FParts;
    bool FUtf8 = false;
    bool FHasSection = false;
};

class TConfigFolderBuilder {
public:
    explicit TConfigFolderBuilder(const QString& root);
    ~TConfigFolderBuilder();

    // The file (created on first use); name may hold sub-folders with "/".
    TConfigFile& File(const QString& name);
    // A copy of a file from the test data folder (KV_TEST_DATA, tests/data).
    TConfigFolderBuilder& CopyData(const QString& name, const QString& dataFile);
    // An SQLite database built from DDL and data statements (several, ";"-separated).
    TConfigFolderBuilder& SqliteDatabase(const QString& name, const QString& sql);
    TConfigFolderBuilder& Folder(const QString& name);

    // Writes every file; the root with a trailing "/".
    QString Write();
    QString Root() const { return FRoot; }
    QString PathOf(const QString& name) const { return FRoot + name; }

    static QString TestDataPath(const QString& dataFile);

private:
    QString FRoot;
    std::vector<std::unique_ptr<TConfigFile>> FFiles;
};
