#pragma once
// The editor of a grid's colouring rules ("Настройка цветов").
#include "foundation/search/KvGridColor.h"

#include <QDialog>
#include <QVector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolBar;
class TField;
class TKvComPanel;

class TfrmGridColor : public QDialog {
    Q_OBJECT
public:
    // fields: the grid's fields; rules: the working copy the editor changes.
    TfrmGridColor(const QVector<TField*>& fields, TGridColor* rules, QWidget* parent = nullptr);

    // Step 1 of showing: drops rules of missing fields, adds a default rule when none is left,
    // selects the first rule and fills the controls.
    void ShowRules();

    void RunAdd();
    void RunDelete();
    void RunDeleteAll();
    void RunUp();
    void RunDown();
    void RunExport();
    void RunImport();
    // "Общий фон" (Ctrl+B, not shown): the grid's background colour in the colour dialog.
    void RunCommonBackground();

    // The signs offered, in the order shown, and the text of a sign.
    static QVector<TSign> OfferedSigns();
    static QString SignText(TSign sign);

protected:
    // The dialog's command keys reach their commands also from the text fields, whose own key
    // bindings (Ctrl+E: to the end of the line) would take them first.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

public:
    // OK takes the rules only when the window's settings file (code page 1251) can hold every
    // rule's value; otherwise the rule is shown and the user told, the dialog open.
    void accept() override;

private:
    QVector<TField*> VisibleFields() const;
    TField* FieldByLabel(const QString& label) const;
    TField* FieldByName(const QString& name) const;
    void FillList();
    void ShowRule();
    void WriteBack();
    void SetColorBox(QComboBox* box, TColor color);
    TColor ColorOf(QComboBox* box) const;
    void ChooseColor(QComboBox* box);

    // The form's widgets and commands, as the constructor lays them out.
    struct TUi {
        QTabWidget* pgcMain = nullptr;
        QToolBar* ToolBar = nullptr;
        QListWidget* lbxRules = nullptr;
        QGroupBox* gbxCondition = nullptr;
        QGroupBox* gbxColouring = nullptr;
        QComboBox* cbxColumn = nullptr;
        QComboBox* cbxSign = nullptr;
        QLineEdit* edtValue = nullptr;
        QComboBox* cbxFontColor = nullptr;
        QComboBox* cbxBackColor = nullptr;
        QPushButton* btnFontColor = nullptr;
        QPushButton* btnBackColor = nullptr;
        QCheckBox* chbWholeRow = nullptr;
        QLabel* pnlSample = nullptr;
        QComboBox* cbxFocusColumn = nullptr;
        QLineEdit* edtFixedCols = nullptr;
        QMenu* popRules = nullptr;
        QAction* actAdd = nullptr;
        QAction* actAddByPattern = nullptr;
        QAction* actDelete = nullptr;
        QAction* actDeleteAll = nullptr;
        QAction* actUp = nullptr;
        QAction* actDown = nullptr;
        QAction* actCommonBackground = nullptr;
        QAction* actExport = nullptr;
        QAction* actImport = nullptr;
        TKvComPanel* pnlButtons = nullptr;
    };
    TUi FUi;

    QVector<TField*> FFields;
    TGridColor* FRules;
    bool FUpdating = false;
};
