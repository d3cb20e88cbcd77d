#pragma once
// TfrmMetaNamedFilter: edits one named filter of a meta source (its name and text).
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TKvComPanel;

class TfrmMetaNamedFilter : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMetaNamedFilter(QWidget* AParent = nullptr);

    QString FilterName() const;
    void SetFilterName(const QString& AValue);
    QString FilterText() const;
    void SetFilterText(const QString& AValue);
    // Shows the form modally; true on OK. Names and texts are taken as typed.
    bool Execute();

protected:
    void showEvent(QShowEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    struct TUi {
        QWidget* pnlTop = nullptr;
        QLineEdit* edtName = nullptr;
        QPlainTextEdit* memText = nullptr;
        TKvComPanel* ComPanel = nullptr;
    };
    TUi FUi;
};
