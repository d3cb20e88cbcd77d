#pragma once
// TFormRTFExportCfg: the settings dialog of an RTF writer (page, margins, title, footer and output
// files, column width) with the field placeholders and built-in functions that title and footer
// documents may use. It works on the writer directly; OK applies the form.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class TKvComboEdit;
class TKvComPanel;
class TKvRTFExport;

class TFormRTFExportCfg : public QDialog {
    Q_OBJECT
public:
    explicit TFormRTFExportCfg(QWidget* AOwner = nullptr);

    // The writer to edit (not owned); the form shows it at once.
    void SetRTFExport(TKvRTFExport* AExport);
    TKvRTFExport* RTFExport() const { return FRTFExport; }

    void ComboBox1Change();
    void TreeView1Change();
    void SpeedButton1Click();

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    // The form's widgets, as the constructor lays them out.
    struct TUi {
        QTabWidget* PageControl1 = nullptr;
        QComboBox* ComboBox1 = nullptr;         // orientation
        QLineEdit* LabeledEdit1 = nullptr;      // width
        QLineEdit* LabeledEdit2 = nullptr;      // height
        QLineEdit* LabeledEdit3 = nullptr;      // top
        QLineEdit* LabeledEdit4 = nullptr;      // left
        QLineEdit* LabeledEdit5 = nullptr;      // right
        QLineEdit* LabeledEdit6 = nullptr;      // bottom
        TKvComboEdit* KvComboEdit1 = nullptr;   // title
        TKvComboEdit* KvComboEdit2 = nullptr;   // footer
        TKvComboEdit* KvComboEdit3 = nullptr;   // output
        QLineEdit* Edit1 = nullptr;             // global folder, shown only
        QLineEdit* edtMaxColumnWidth = nullptr;
        QCheckBox* cbxAutosize = nullptr;
        QPlainTextEdit* Memo1 = nullptr;        // field placeholders
        QTreeWidget* TreeView1 = nullptr;       // built-in functions
        QPlainTextEdit* Memo2 = nullptr;        // the selected function's description
        QPlainTextEdit* Memo3 = nullptr;        // the note
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;

    void FillFields(bool ALists);
    void DefineProps();
    TKvRTFExport* FRTFExport = nullptr;
    bool FFilling = false;
};
