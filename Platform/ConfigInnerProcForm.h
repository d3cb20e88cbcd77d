#pragma once
// TConfigInnerProcForm: the link of a button that opens another window ("Inner.GridWindow",
// "Inner.PrintReport", ...): the menu item whose window opens ("WINDOW_ID") and the parameters
// passed to it (a TKvMetaLink), both in the button's section of the window parameter file.
#include <QDialog>

class QPushButton;
class TKvComPanel;
class TKvMenuDataSet;
class TKvMetaLink;

class TConfigInnerProcForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfigInnerProcForm(QWidget* AOwner = nullptr);

    // Reads the section, shows the dialog modally; OK writes the link, then "WINDOW_ID".
    void Run(const QString& AFileName, const QString& ASectionName, const QString& AProcName);

    TKvMenuDataSet* Menu() const { return FMenu; }
    void SetMenu(TKvMenuDataSet* AValue) { FMenu = AValue; }
    int WindowID() const { return FWindowID; }
    const QString& ProcName() const { return FProcName; }

    void Button1Click(); // "Настроить ссылку"
    void Button2Click(); // "Выбрать окно"
    void KvComPanel1OkClick();

private:
    // The dialog's widgets and its link, as the constructor makes them.
    struct TUi {
        TKvComPanel* KvComPanel1 = nullptr;
        TKvMetaLink* KvMetaLink1 = nullptr;
        QPushButton* Button1 = nullptr;
        QPushButton* Button2 = nullptr;
    };
    TUi FUi;
    QString FFileName;
    QString FSectionName;
    int FWindowID = -1;
    QString FProcName;
    TKvMenuDataSet* FMenu = nullptr;
    bool FSaved = false;
};
