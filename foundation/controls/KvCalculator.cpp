#include "foundation/controls/KvCalculator.h"
#include "framework/core/Application.h"

#include "foundation/controls/KvControlTypes.h"
#include "framework/text/FormatSettings.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>

TfrmCalculator::TfrmCalculator(QWidget* AOwner) : QDialog(AOwner, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmCalculator"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(163, 122);
    auto* display = new QWidget(this);
    display->setGeometry(8, 6, 148, 20);
    display->setAutoFillBackground(true);
    QPalette pal = display->palette();
    pal.setColor(QPalette::Window, Qt::white);
    display->setPalette(pal);
    FUi.lblSign = new QLabel(display);
    FUi.lblSign->setObjectName(QStringLiteral("lblSign"));
    // The sign is as wide as the widest of the signs in the display's font (9 pixels at the
    // least), the number takes the rest.
    int signWidth = 9;
    for (const QChar sign : QStringLiteral("=+-*/"))
        signWidth = qMax(signWidth, FUi.lblSign->fontMetrics().horizontalAdvance(sign) + 2);
    FUi.lblSign->setGeometry(2, 0, signWidth, 20);
    FUi.lblNumber = new QLabel(display);
    FUi.lblNumber->setObjectName(QStringLiteral("lblNumber"));
    FUi.lblNumber->setGeometry(3 + signWidth, 0, 143 - signWidth, 20);
    FUi.lblNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const int xs[] = {8, 38, 68, 98, 128};
    const int ys[] = {30, 52, 74, 96};
    const char* const rows[4][5] = {{"7", "8", "9", "/", "C"},
                                    {"4", "5", "6", "*", "<-"},
                                    {"1", "2", "3", "+", "-"},
                                    {"0", "+/-", ",", nullptr, nullptr}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 5; ++c) {
            if (!rows[r][c])
                continue;
            const QString caption = QString::fromLatin1(rows[r][c]);
            auto* b = new QPushButton(caption, this);
            b->setObjectName(QStringLiteral("btn_%1_%2").arg(r).arg(c));
            b->setFocusPolicy(Qt::NoFocus);
            b->setGeometry(xs[c], ys[r], 28, 21);
            FButtons.append(b);
            if (caption == QLatin1String("C"))
                connect(b, &QPushButton::clicked, this, [this]() { Clear(); });
            else if (caption == QLatin1String("<-"))
                connect(b, &QPushButton::clicked, this, [this]() { BackButton(); });
            else if (caption == QLatin1String("+/-"))
                connect(b, &QPushButton::clicked, this, [this]() { ChangeSign(); });
            else
                connect(b, &QPushButton::clicked, this, [this, caption]() { Press(caption.at(0)); });
        }
    FUi.btnOk = new QPushButton(this);
    FUi.btnOk->setObjectName(QStringLiteral("btnOk"));
    FUi.btnOk->setFocusPolicy(Qt::NoFocus);
    FUi.btnOk->setGeometry(98, 96, 58, 21);
    FButtons.append(FUi.btnOk);
    KvConnect(FUi.btnOk, &QPushButton::clicked, this, [this](bool) { Ok(); });
    Clear();
}

QPushButton* TfrmCalculator::ButtonByCaption(const QString& ACaption) const
{
    if (ACaption == QLatin1String("Ok"))
        return FUi.btnOk;
    for (QPushButton* b : FButtons)
        if (b->text() == ACaption)
            return b;
    return nullptr;
}

void TfrmCalculator::Clear()
{
    SetCalcOperation(coNone);
    SetCalcMode(cmInput);
}

void TfrmCalculator::SetCalcMode(TCalcMode AValue)
{
    FCalcMode = AValue;
    FUi.btnOk->setIcon(QIcon());
    FUi.btnOk->setText(QStringLiteral("Ok"));
    switch (AValue) {
    case cmInput:
        SetCurrentStr(QStringLiteral("0"));
        break;
    case cmResult:
        FUi.lblSign->setText(QStringLiteral("="));
        FUi.btnOk->setText(QString());
        FUi.btnOk->setIcon(KvPicture(QStringLiteral("CALC_OK")));
        break;
    case cmError:
        FUi.lblSign->setText(QStringLiteral("="));
        FCurrentStr = QStringLiteral("#ОШИБКА");
        FUi.lblNumber->setText(FCurrentStr);
        break;
    case cmSetOperation:
        break;
    }
}

void TfrmCalculator::SetCalcOperation(TCalcOperation AValue)
{
    FCalcOperation = AValue;
    static const char* const signs[] = {"=", "+", "-", "/", "*"};
    FUi.lblSign->setText(QString::fromLatin1(signs[AValue]));
    if (AValue != coNone)
        SetCalcMode(cmSetOperation);
}

void TfrmCalculator::SetCurrentStr(const QString& AValue)
{
    const int first = AValue.indexOf(QLatin1Char(','));
    if (first >= 0 && AValue.indexOf(QLatin1Char(','), first + 1) >= 0)
        return;
    QString text = AValue;
    if (text == QLatin1String("-0") || text == QLatin1String("00") || text == QLatin1String("-") || text.isEmpty())
        text = QStringLiteral("0");
    FCurrentStr = text;
    FCurrent = StrToFloatDef(text, 0);
    FUi.lblNumber->setText(text);
}

bool TfrmCalculator::Calculate()
{
    double r = FResult;
    switch (FCalcOperation) {
    case coNone: r = FCurrent; break;
    case coAddition: r = FResult + FCurrent; break;
    case coSubtraction: r = FResult - FCurrent; break;
    case coMultiplication: r = FResult * FCurrent; break;
    case coDivision:
        if (FCurrent == 0) {
            KvBeep();
            SetCalcMode(cmError);
            return false;
        }
        r = FResult / FCurrent;
        break;
    }
    if (!std::isfinite(r)) {
        KvBeep();
        SetCalcMode(cmError);
        return false;
    }
    FResult = r;
    SetCurrentStr(FloatToStr(r));
    SetCalcMode(cmResult);
    return true;
}

void TfrmCalculator::Append(QChar AChar)
{
    QString text;
    if (FCurrentStr == QLatin1String("0") && AChar != QLatin1Char(','))
        text = QString(AChar);
    else
        text = FCurrentStr + AChar;
    if (text.size() >= 18) {
        KvBeep();
        return;
    }
    SetCurrentStr(text);
}

void TfrmCalculator::Press(QChar AChar)
{
    if (FCalcMode == cmError) {
        KvBeep();
        return;
    }
    const bool digit = AChar.isDigit();
    const bool comma = AChar == QLatin1Char(',') || AChar == QLatin1Char('.');
    const bool op = QStringLiteral("*+-/").contains(AChar);
    if ((digit || comma) && FCalcMode != cmInput)
        SetCalcMode(cmInput);
    if (op && FCalcMode == cmInput && !Calculate())
        return;
    if (AChar == QLatin1Char('\b')) {
        SetCurrentStr(FCurrentStr.left(FCurrentStr.size() - 1));
    } else if (op) {
        switch (AChar.toLatin1()) {
        case '*': SetCalcOperation(coMultiplication); break;
        case '+': SetCalcOperation(coAddition); break;
        case '-': SetCalcOperation(coSubtraction); break;
        default: SetCalcOperation(coDivision); break;
        }
    } else if (comma) {
        Append(QLatin1Char(','));
    } else if (digit) {
        Append(AChar);
    }
}

void TfrmCalculator::Ok()
{
    if (FCalcMode == cmError) {
        KvBeep();
        return;
    }
    if (FCalcMode == cmResult) {
        if (OnGetResult)
            OnGetResult(FCurrentStr);
        close();
        return;
    }
    if (Calculate())
        SetCalcOperation(coNone);
}

void TfrmCalculator::ChangeSign()
{
    if (FCalcMode == cmError)
        return;
    if (FCurrentStr.startsWith(QLatin1Char('-')))
        SetCurrentStr(FCurrentStr.mid(1));
    else
        SetCurrentStr(QLatin1Char('-') + FCurrentStr);
}

void TfrmCalculator::BackButton()
{
    if (FCalcMode == cmError)
        Clear();
    else
        Press(QLatin1Char('\b'));
}

void TfrmCalculator::keyPressEvent(QKeyEvent* AEvent)
{
    switch (AEvent->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        KvGuard([this] { Ok(); }, this);
        return;
    case Qt::Key_Backspace:
        Press(QLatin1Char('\b'));
        return;
    default:
        break;
    }
    const QString text = AEvent->text();
    if (text.size() == 1 && text.at(0) >= QLatin1Char('*') && text.at(0) <= QLatin1Char('9')) {
        Press(text.at(0));
        return;
    }
    QDialog::keyPressEvent(AEvent);
}
