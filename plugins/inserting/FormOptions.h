#pragma once
// The options dialog of a copy button: the source alias, login, password and query, the target
// alias, login, password and table, the statements run before the insertion and the relation of
// fields. It reads and writes the "PROD__" keys of the button's section.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTabWidget;
class TDataSource;
class TDatabase;
class TDBGridModel;
class TKvComPanel;
class TKvIniFile;
class TTable;
class TValueListEditor;

class TFormOptions : public QDialog {
    Q_OBJECT
public:
    explicit TFormOptions(QWidget* AParent = nullptr);
    ~TFormOptions() override;

    // Fills the controls from the section (lists of aliases are filled as well).
    void LoadOptions(const TKvIniFile& AIni, const QString& ASection);
    void SaveOptions(const QString& AFileName, const QString& ASection);
    // The file and section OK saves to while the dialog is open: a text the file cannot hold or a
    // file that cannot be written keeps the dialog open with what was typed. None: OK only closes.
    void SetTarget(const QString& AFileName, const QString& ASection)
    {
        FFileName = AFileName;
        FSection = ASection;
    }
    void done(int AResult) override;
    // True once OK saved the options.
    bool Saved() const { return FSaved; }

    // Lists fill only when empty.
    void FillAliases(QComboBox* ACombo);
    void FillTables(const QString& AAlias, QComboBox* ACombo);
    void ShowTableData();
    void ConnectDatabase();

    void ComboBox1DropDown(QComboBox* ASender);
    void ComboBox3DropDown();
    void ToolButton2Click();
    void ToolButton3Click();

private:
    // The dialog's widgets, as the constructor lays them out.
    struct TUi {
        QTabWidget* PageControl1 = nullptr;
        QComboBox* ComboBox1 = nullptr; // source alias
        QLineEdit* LabeledEdit1 = nullptr;
        QLineEdit* LabeledEdit2 = nullptr;
        QPlainTextEdit* Memo1 = nullptr;
        QComboBox* ComboBox2 = nullptr; // target alias
        QLineEdit* LabeledEdit3 = nullptr;
        QLineEdit* LabeledEdit4 = nullptr;
        QComboBox* ComboBox3 = nullptr; // target table
        QTableView* DBGrid1 = nullptr;
        QPlainTextEdit* Memo2 = nullptr;
        TValueListEditor* ValueListEditor1 = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
    QString FFileName;
    QString FSection;
    bool FSaved = false;
    bool CheckTexts();

    TDatabase* Database1 = nullptr;
    TTable* Table1 = nullptr;
    TDataSource* DataSource1 = nullptr;
    TDBGridModel* GridModel = nullptr;
};

// Config of the copy library: the dialog on the file and section; raises for an empty file name.
bool InsertingConfig(const QString& AFileName, const QString& ASection);
