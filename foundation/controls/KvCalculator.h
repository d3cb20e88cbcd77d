#pragma once
// The small four-function calculator that pops up under a data-bound edit; as a popup it closes
// when it loses the focus.
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class TfrmCalculator : public QDialog {
    Q_OBJECT
public:
    enum TCalcMode { cmInput, cmSetOperation, cmResult, cmError };
    enum TCalcOperation { coNone, coAddition, coSubtraction, coDivision, coMultiplication };

    explicit TfrmCalculator(QWidget* AOwner = nullptr);

    TCalcMode CalcMode() const { return FCalcMode; }
    void SetCalcMode(TCalcMode AValue);
    TCalcOperation CalcOperation() const { return FCalcOperation; }
    void SetCalcOperation(TCalcOperation AValue);
    const QString& CurrentStr() const { return FCurrentStr; }
    void SetCurrentStr(const QString& AValue);
    double OutValue() const { return FResult; }
    // Takes the result text when OK is pressed on a result.
    std::function<void(const QString&)> OnGetResult;

    // One key or button character: digits, ",", ".", "*", "+", "-", "/", and '\b' for backspace.
    void Press(QChar AChar);
    void Clear();
    void Ok();
    void ChangeSign();
    void BackButton();
    // The button with that caption ("7", "+/-", "<-", "C", "Ok"...).
    QPushButton* ButtonByCaption(const QString& ACaption) const;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    struct TUi {
        QLabel* lblSign = nullptr;
        QLabel* lblNumber = nullptr;
        QPushButton* btnOk = nullptr;
    };
    bool Calculate();
    void Append(QChar AChar);
    TUi FUi;
    TCalcMode FCalcMode = cmInput;
    TCalcOperation FCalcOperation = coNone;
    double FResult = 0;
    double FCurrent = 0;
    QString FCurrentStr;
    QList<QPushButton*> FButtons;
};
