#pragma once
// The parameter input dialog: a modal window built at run time with one typed cell per value.
#include "foundation/KvConst.h"
#include "foundation/controls/KvControlTypes.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QObject>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TKvComboEdit;
class TKvComPanel;
class TKvDataInputDlg;
class TKvIniFile;

// One value of the dialog: a caption over the one editor of its input type. Its editors are its
// own; tests find them by their object names ("Label", "Edit", "Date", "ComboBox", "Window",
// "Counter", "CheckBox", "MaskEdit", "Memo").
class TKvInputCell : public QFrame {
    Q_OBJECT
public:
    TKvInputCell(QWidget* AParent, TKvDataInputDlg* ADialog);

    QString Caption() const;
    void SetCaption(const QString& AValue);
    QString Value() const;
    void SetValue(const QString& AValue);
    TValueInputType InputType() const { return FInputType; }
    void SetInputType(TValueInputType AValue);
    QWidget* Element() const;
    TKvDataInputDlg* DataInputDlg() const { return FDataInputDlg; }
    const QString& DisplayStr() const { return FDisplayStr; }
    void SetDisplayStr(const QString& AValue);
    // The memo's height in lines (it scrolls beyond them).
    void SetMemoLines(int AValue);
    int MemoLines() const { return FMemoLines; }
    // The entries of a list cell.
    void SetListItems(const QStringList& AItems);
    // The input mask of a masked cell (Qt's form); the text typed so far stays.
    void SetEditMask(const QString& AMask);
    // The bounds of a counter.
    void SetCounterMinimum(int AValue);
    void SetCounterMaximum(int AValue);
    // The window a window cell picks its value in: its name, the display format and the key field.
    void SetWindow(const QString& AName, const QString& AFormatDisplayStr, const QString& AKeyFieldName);
    const QString& WindowName() const { return FWindowName; }
    void CallModalWindow();

    // The checks of OK: a value must be given, a text at least and at most so long (-1: any).
    void SetNotNull(bool AValue) { FNotNull = AValue; }
    void SetMinLength(int AValue) { FMinLength = AValue; }
    void SetMaxLength(int AValue) { FMaxLength = AValue; }
    // The message of the first check the value fails, empty when it passes.
    QString CheckValue() const;

private:
    struct TUi {
        QLabel* Label = nullptr;
        QLineEdit* Edit = nullptr;
        TKvComboEdit* Date = nullptr;
        QComboBox* ComboBox = nullptr;
        TKvComboEdit* Window = nullptr;
        QSpinBox* Counter = nullptr;
        QCheckBox* CheckBox = nullptr;
        QLineEdit* MaskEdit = nullptr;
        QPlainTextEdit* Memo = nullptr;
    };
    TKvDataInputDlg* FDataInputDlg = nullptr;
    TValueInputType FInputType = itString;
    QString FValue;
    QString FDisplayStr;
    int FMemoLines = 0;
    bool FNotNull = false;
    int FMinLength = -1;
    int FMaxLength = -1;
    QString FWindowName;
    QString FKeyFieldName;
    QString FFormatDisplayStr;
    TUi FUi;
};

class TKvInputCells {
public:
    explicit TKvInputCells(TKvDataInputDlg* ADialog) : FDataInputDlg(ADialog) {}
    TKvInputCell* AddCell(const QString& ACaption, const QString& AValue, const QString& ASwitch);
    void ClearCells();
    int Count() const { return int(FCells.size()); }
    TKvInputCell* Items(int AIndex) const { return FCells.at(AIndex); }
    int Height() const;
    TKvDataInputDlg* DataInputDlg() const { return FDataInputDlg; }

private:
    TKvDataInputDlg* FDataInputDlg;
    QList<TKvInputCell*> FCells;
};

// The dialog's window: OK is refused while a cell fails its check.
class TKvInputWindow : public QDialog {
    Q_OBJECT
public:
    TKvInputWindow(TKvDataInputDlg* ADialog, QWidget* AParent);
    void done(int AResult) override;

private:
    TKvDataInputDlg* FDialog;
};

class TKvDataInputDlg : public QObject {
    Q_OBJECT
public:
    explicit TKvDataInputDlg(QObject* AOwner = nullptr);
    ~TKvDataInputDlg() override;

    TKvInputWindow* InputWindow() const { return FInputWindow; }
    TKvInputCells* InputCells() const { return FInputCells; }
    TKvComPanel* ComPanel() const { return FComPanel; }
    TCallWindowEvent OnCallWindow;
    TCallVariableEvent OnVariableEvent;

    // The cells of the last close, one entry per cell: its caption, value, display string and
    // window; the values file fills them too.
    const QStringList& LastCaptions() const { return FLastCaptionList; }
    const QStringList& LastValues() const { return FLastValueList; }
    const QStringList& LastDisplayStrs() const { return FLastDisplayStrList; }
    const QStringList& LastWindowNames() const { return FLastWindowNameList; }

    void Prepare();
    // Shows the window modally; true on OK.
    bool Execute();
    void SaveValuesToIni(TKvIniFile* AIniFile, const QString& ASection) const;
    void SaveValuesToFile(const QString& AFileName, const QString& ASection) const;
    void LoadValuesFromFile(const QString& AFileName, const QString& ASection);
    QString FindLastDisplay(const QString& AValue, const QString& AWindow) const;
    bool AcceptLastValues(TKvInputCell* ACell);
    // The close check of the window: false (with the message shown) when OK must be refused.
    bool CloseInputWindow(int AModalResult);
    // The first failing check's message, empty when all cells pass.
    QString CheckCells() const;
    void UpdateWindowHeight();

private:
    TKvInputWindow* FInputWindow = nullptr;
    TKvComPanel* FComPanel = nullptr;
    TKvInputCells* FInputCells = nullptr;
    QStringList FLastCaptionList;
    QStringList FLastValueList;
    QStringList FLastDisplayStrList;
    QStringList FLastWindowNameList;
};
