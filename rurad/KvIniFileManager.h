#pragma once
// What the configuration program adds to the settings file: copying a whole file into another,
// Base64 values, and the section manager "Управление файлом" (rename, add, add by template and
// delete sections of a working copy; show a section's keys).
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class TKvIniFile;

// ADest gets ASource's flags, loses every section and takes every section, key and value of
// ASource in file order. Null on either side does nothing.
void KvIniCopyInformationTo(TKvIniFile* ASource, TKvIniFile* ADest);
// The stored value Base64-decoded, or ADefault itself when the stored value equals it (a
// missing key included).
QString KvReadStringBase64(const TKvIniFile* AIni, const QString& ASection, const QString& AIdent,
                           const QString& ADefault);
void KvWriteStringBase64(TKvIniFile* AIni, const QString& ASection, const QString& AIdent, const QString& AValue);
// The section manager on a working copy named like the file with "~" appended (the copy is
// written beside the file and kept). True on OK, AIni then holding the edited sections; the
// caller's freeing (or UpdateFile) writes it. ASave, when given, writes AIni from the dialog's OK:
// a failure is told and the dialog stays open with its edits.
bool KvIniFileManager(TKvIniFile* AIni, QWidget* AParent = nullptr, const std::function<void()>& ASave = {});
// The working copy's file name: "~" after the file name.
QString KvIniWorkingCopyName(const QString& AFileName);

class TfrmKvIniFileManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmKvIniFileManager(QWidget* AParent = nullptr);
    ~TfrmKvIniFileManager() override;

    TKvIniFile* IniFile() const { return FIniFile; }
    void SetIniFile(TKvIniFile* AValue) { FIniFile = AValue; }

    void PrepareGrid();
    // One row per section of the file, in file order.
    void Tune();
    void CashSectionRead(const QString& ASection);
    void CashSectionWrite(const QString& ASection);
    // The current row's section into the name/value grid.
    void ShowSection();
    // The grid's section names, in row order.
    QStringList RowNames() const;
    QString CurrentName() const;

    void RunEdit();
    void RunAdd();
    void RunAddMaket();
    void RunDelete();

    // Called at OK; a failure keeps the dialog open.
    std::function<void()> Save;
    bool Saved() const { return FSaved; }
    void done(int AResult) override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool HasRows() const;
    void AppendRow(const QString& AName);

    struct Ui;
    std::unique_ptr<Ui> ui;
    bool FSaved = false;
    TKvIniFile* FIniFile = nullptr;
    QStringList FParamNames;
    QStringList FParamValues;
};
