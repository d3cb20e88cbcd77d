#pragma once
// What the configuration program adds to a connection's SQL dictionary: copying, the standard
// terms, export to and import from a section of the presets file "dictionary.ini", and the
// editor "Настройка словаря" that the connection list dialog opens.
#include <QDialog>

#include <memory>

class TKvSQLDictionary;

// AAcceptor's terms replaced by ASource's, in order, and its presets file set; the preset name
// is not copied. Null does nothing.
void KvCopyDictionary(const TKvSQLDictionary* ASource, TKvSQLDictionary* AAcceptor);
// True when a term has exactly this name (with case).
bool KvIsTermPresents(const TKvSQLDictionary* ADictionary, const QString& AName);
// Adds each standard term whose name is missing.
void KvFillDictionary(TKvSQLDictionary* ADictionary);
// Into (from) a section of an existing presets file that the user picks; false when the file
// does not exist or nothing is picked. Export writes the file at once.
bool KvExportDictionary(TKvSQLDictionary* ADictionary, const QString& AFileName);
bool KvImportDictionary(TKvSQLDictionary* ADictionary, const QString& AFileName);
// The editor on a copy; true and the copy taken over on OK.
bool KvEditDictionary(TKvSQLDictionary* ADictionary, QWidget* AParent = nullptr);

class TfrmKvSQLDictionary : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvSQLDictionary(QWidget* AParent = nullptr);
    ~TfrmKvSQLDictionary() override;

    TKvSQLDictionary* Dictionary() const { return FDictionary; }
    void PrepareGrid();
    // The grid from the dictionary, the current row kept by name.
    void Tune();
    // The dictionary from the grid (empty rows too), the current row kept by name.
    void Apply();

    void RunAdd();
    void RunDelete();
    void RunFill();
    void RunClear();
    void RunUp();
    void RunDown();
    void RunImport();
    void RunExport();
    void RunDictionaries();

public slots:
    // Any result but Cancel takes the grid into the dictionary first.
    void done(int AResult) override;

private:
    QString CurrentName() const;
    void GotoName(const QString& AName);
    bool PresetsFileExists();

    struct Ui;
    std::unique_ptr<Ui> ui;
    TKvSQLDictionary* FDictionary;
};
