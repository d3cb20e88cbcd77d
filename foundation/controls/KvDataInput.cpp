#include "foundation/controls/KvDataInput.h"
#include "framework/core/Application.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <climits>

namespace {
const QString EmptyDate = QStringLiteral("  .  .    ");
const int CellHeight = 50;
const int MemoLineHeight = 18;
const int DefaultMemoHeight = 89;

bool TryInt(const QString& AText, int& AValue)
{
    bool ok = false;
    AValue = AText.trimmed().toInt(&ok);
    return ok;
}

int IntOr(const QString& AText, int ADefault)
{
    int v = 0;
    return TryInt(AText, v) ? v : ADefault;
}

QString MaskedText(const QLineEdit* AEdit)
{
    return AEdit->inputMask().isEmpty() ? AEdit->text() : AEdit->displayText();
}

// The counter: a spin box the user may also empty. A plain spin box puts its last number back
// when it loses the focus with an empty text, so an emptied NOTNULL counter would pass the check.
// Here an empty text stays empty (and reads as an empty value) until a number is typed, stepped
// or set.
class TKvCounterEdit : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    bool Empty() const { return FEmpty; }
    void SetNumber(int AValue)
    {
        FEmpty = false;
        setValue(AValue);
        // The same number again leaves the text as it was: show it.
        lineEdit()->setText(textFromValue(value()));
    }
    void stepBy(int ASteps) override
    {
        if (FEmpty) {
            FEmpty = false;
            lineEdit()->setText(textFromValue(value()));
        }
        QSpinBox::stepBy(ASteps);
    }

protected:
    QValidator::State validate(QString& AInput, int& APos) const override
    {
        if (AInput.trimmed().isEmpty())
            return QValidator::Acceptable;
        return QSpinBox::validate(AInput, APos);
    }
    int valueFromText(const QString& AText) const override
    {
        FEmpty = AText.trimmed().isEmpty();
        return FEmpty ? value() : QSpinBox::valueFromText(AText);
    }
    QString textFromValue(int AValue) const override
    {
        return FEmpty ? QString() : QSpinBox::textFromValue(AValue);
    }

private:
    mutable bool FEmpty = false;
};

// Cuts a "value|display" parameter at its first "|".
void CutValueDisplay(const QString& AParam, QString& AValue, QString& ADisplay)
{
    const int p = AParam.indexOf(QLatin1Char('|'));
    AValue = (p < 0 ? AParam : AParam.left(p)).trimmed();
    ADisplay = p < 0 ? QString() : AParam.mid(p + 1);
}
} // namespace

TKvInputCell::TKvInputCell(QWidget* AParent, TKvDataInputDlg* ADialog) : QFrame(AParent), FDataInputDlg(ADialog)
{
    setFrameShape(QFrame::NoFrame);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("Label"));
    FLabel->move(5, 5);
    const int top = FLabel->sizeHint().height() + 5;
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FDate = new TKvComboEdit(this);
    FDate->setObjectName(QStringLiteral("Date"));
    FDate->SetEditType(TKvComboEdit::etDate);
    FComboBox = new QComboBox(this);
    FComboBox->setObjectName(QStringLiteral("ComboBox"));
    FComboBox->setEditable(false);
    FWindow = new TKvComboEdit(this);
    FWindow->setObjectName(QStringLiteral("Window"));
    FWindow->SetEditType(TKvComboEdit::etComplex);
    FWindow->Edit()->setReadOnly(true);
    FWindow->OnExecute = [this](QObject*) { CallModalWindow(); };
    FCounter = new TKvCounterEdit(this);
    FCounter->setObjectName(QStringLiteral("Counter"));
    FCounter->setRange(INT_MIN, INT_MAX);
    FCheckBox = new QCheckBox(this);
    FCheckBox->setObjectName(QStringLiteral("CheckBox"));
    FMaskEdit = new QLineEdit(this);
    FMaskEdit->setObjectName(QStringLiteral("MaskEdit"));
    FMemo = new QPlainTextEdit(this);
    FMemo->setObjectName(QStringLiteral("Memo"));
    for (QWidget* w : {static_cast<QWidget*>(FEdit), static_cast<QWidget*>(FDate),
                       static_cast<QWidget*>(FComboBox), static_cast<QWidget*>(FWindow),
                       static_cast<QWidget*>(FCounter), static_cast<QWidget*>(FCheckBox),
                       static_cast<QWidget*>(FMaskEdit)})
        w->setGeometry(5, top, 390, 21);
    FMemo->setGeometry(5, top, 390, DefaultMemoHeight);
    resize(400, CellHeight);
    SetInputType(itString);
}

QString TKvInputCell::Caption() const
{
    return FLabel->text();
}

void TKvInputCell::SetCaption(const QString& AValue)
{
    FLabel->setText(AValue);
    FLabel->adjustSize();
}

QWidget* TKvInputCell::Element() const
{
    switch (FInputType) {
    case itString:
    case itFloat: return FEdit;
    case itDate: return FDate;
    case itCheck: return FCheckBox;
    case itWindow: return FWindow;
    case itEditMask: return FMaskEdit;
    case itList: return FComboBox;
    case itCounter: return FCounter;
    case itMemo: return FMemo;
    }
    return FEdit;
}

void TKvInputCell::SetInputType(TValueInputType AValue)
{
    FInputType = AValue;
    for (QWidget* w : {static_cast<QWidget*>(FEdit), static_cast<QWidget*>(FDate),
                       static_cast<QWidget*>(FComboBox), static_cast<QWidget*>(FWindow),
                       static_cast<QWidget*>(FCounter), static_cast<QWidget*>(FCheckBox),
                       static_cast<QWidget*>(FMaskEdit), static_cast<QWidget*>(FMemo)})
        w->setVisible(false);
    Element()->setVisible(true);
}

void TKvInputCell::SetMemoLines(int AValue)
{
    FMemoLines = AValue;
    const int initial = FMemo->height();
    FMemo->resize(FMemo->width(), AValue * MemoLineHeight);
    resize(width(), qMax(CellHeight - initial, CellHeight) + FMemo->height());
}

QString TKvInputCell::Value() const
{
    switch (FInputType) {
    case itString:
    case itFloat: return FEdit->text();
    case itDate: return FDate->Text();
    case itCheck: return FCheckBox->isChecked() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case itWindow: return FValue;
    case itEditMask: return MaskedText(FMaskEdit);
    case itList: return FComboBox->currentText();
    case itCounter: return static_cast<TKvCounterEdit*>(FCounter)->Empty() ? QString() : FCounter->text();
    case itMemo: return FMemo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return FValue;
}

void TKvInputCell::SetValue(const QString& AValue)
{
    FValue = AValue;
    switch (FInputType) {
    case itString:
    case itFloat: FEdit->setText(AValue); break;
    case itDate: FDate->SetText(AValue); break;
    case itCheck: FCheckBox->setChecked(AValue == QStringLiteral("Да")); break;
    case itWindow: break;
    case itEditMask: FMaskEdit->setText(AValue); break;
    case itList:
        for (int i = FComboBox->count() - 1; i >= 0; --i)
            if (FComboBox->itemText(i) == AValue) {
                FComboBox->setCurrentIndex(i);
                break;
            }
        break;
    case itCounter: static_cast<TKvCounterEdit*>(FCounter)->SetNumber(IntOr(AValue, FCounter->value())); break;
    case itMemo: {
        QString text = AValue;
        FMemo->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        break;
    }
    }
}

void TKvInputCell::SetDisplayStr(const QString& AValue)
{
    FDisplayStr = AValue;
    FWindow->SetText(AValue);
}

void TKvInputCell::CallModalWindow()
{
    if (!FDataInputDlg->OnCallWindow) {
        Dialogs().MessageBox(Application()->Title(), QStringLiteral("Не указано окно для вызова."), mbOK, mtInformation);
        return;
    }
    TAskWindowRec request;
    request.Window = WindowName;
    request.Caption = QStringLiteral("Введите значения");
    request.KeyFieldName = KeyFieldName;
    request.Value = FValue;
    request.FormatDisplayStr = FormatDisplayStr;
    request.Accepted = true;
    const TAskWindowRec answer = FDataInputDlg->OnCallWindow(request);
    if (answer.Accepted) {
        FValue = answer.Value;
        SetDisplayStr(answer.DisplayStr);
    }
}

TKvInputCell* TKvInputCells::AddCell(const QString& ACaption, const QString& AValue, const QString& ASwitch)
{
    TKvDataInputDlg* dlg = FDataInputDlg;
    auto* cell = new TKvInputCell(dlg->InputWindow(), dlg);
    cell->setObjectName(QStringLiteral("Cell%1").arg(FCells.size()));
    cell->SetCaption(ACaption);
    cell->move(20, Height() + 10);
    if (KvSwitchOn(ASwitch, QStringLiteral("NOTNULL")))
        cell->NotNull = true;

    static const struct {
        const char* word;
        TValueInputType type;
    } types[] = {{"INPUT_STRING", itString},     {"INPUT_MEMO", itMemo},         {"INPUT_FLOAT", itFloat},
                 {"INPUT_DATE", itDate},         {"INPUT_LISTBOX", itList},      {"INPUT_CHECKBOX", itCheck},
                 {"INPUT_EDITMASK", itEditMask}, {"INPUT_WINDOW", itWindow},     {"INPUT_COUNTER", itCounter}};
    for (const auto& t : types) {
        const QString word = QString::fromLatin1(t.word);
        if (!KvSwitchOn(ASwitch, word))
            continue;
        cell->SetInputType(t.type);
        if (t.type == itMemo) {
            cell->FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            cell->SetMemoLines(IntOr(KvSwitchParam(ASwitch, word, 0, QStringLiteral("-")), 10));
        } else if (t.type == itList) {
            cell->FComboBox->clear();
            for (int i = 0;; ++i) {
                const QString item = KvSwitchParam(ASwitch, word, i, QStringLiteral("-"));
                if (item.isEmpty())
                    break;
                cell->FComboBox->addItem(item);
            }
        }
    }
    if (KvSwitchOn(ASwitch, QStringLiteral("MAXLENGTH")))
        cell->MaxLength = IntOr(KvSwitchParam(ASwitch, QStringLiteral("MAXLENGTH"), 0, QStringLiteral("-")), -1);
    if (KvSwitchOn(ASwitch, QStringLiteral("MINLENGTH")))
        cell->MinLength = IntOr(KvSwitchParam(ASwitch, QStringLiteral("MINLENGTH"), 0, QStringLiteral("-")), -1);
    cell->SetValue(AValue);
    if (KvSwitchOn(ASwitch, QStringLiteral("INPUT_EDITMASK"))) {
        const QString mask = KvSwitchParam(ASwitch, QStringLiteral("INPUT_EDITMASK"), 0, QStringLiteral("-"))
                                 .replace(QLatin1Char('~'), QLatin1Char(';'));
        const QString typed = cell->FMaskEdit->text();
        cell->FMaskEdit->setInputMask(KvDelphiMaskToQt(mask));
        cell->FMaskEdit->setText(typed);
    }
    if (KvSwitchOn(ASwitch, QStringLiteral("INPUT_COUNTER"))) {
        int v = 0;
        if (TryInt(KvSwitchParam(ASwitch, QStringLiteral("INPUT_COUNTER"), 0, QStringLiteral("-")), v)) {
            cell->FCounter->setMinimum(v);
            if (TryInt(KvSwitchParam(ASwitch, QStringLiteral("INPUT_COUNTER"), 1, QStringLiteral("-")), v))
                cell->FCounter->setMaximum(v);
        }
    }
    if (KvSwitchOn(ASwitch, QStringLiteral("INPUT_WINDOW"))) {
        const QString w = QStringLiteral("INPUT_WINDOW");
        cell->WindowName = KvSwitchParam(ASwitch, w, 0, QStringLiteral("-"));
        cell->FormatDisplayStr = KvSwitchParam(ASwitch, w, 1, QStringLiteral("-"));
        cell->KeyFieldName = KvSwitchParam(ASwitch, w, 2, QStringLiteral("-"));
        cell->SetDisplayStr(dlg->FindLastDisplay(cell->Value(), cell->WindowName));
    }
    FCells.append(cell);
    const bool byDefault = KvSwitchOn(ASwitch, QStringLiteral("DEFAULT"));
    if (!byDefault)
        dlg->AcceptLastValues(cell);
    if (cell->InputType() == itWindow) {
        if (KvSwitchOn(ASwitch, QStringLiteral("IFEMPTY")) && cell->Value().trimmed().isEmpty()) {
            QString value, display;
            CutValueDisplay(KvSwitchParam(ASwitch, QStringLiteral("IFEMPTY"), 0, QStringLiteral(";")), value, display);
            cell->SetValue(value);
            cell->SetDisplayStr(display);
        }
        if (byDefault) {
            QString value, display;
            CutValueDisplay(KvSwitchParam(ASwitch, QStringLiteral("DEFAULT"), 0, QStringLiteral(";")), value, display);
            if (dlg->OnVariableEvent) {
                value = dlg->OnVariableEvent(KvNoBracket(value));
                display = dlg->OnVariableEvent(KvNoBracket(display));
            }
            cell->SetValue(value);
            cell->SetDisplayStr(display);
        }
    }
    cell->show();
    dlg->UpdateWindowHeight();
    return cell;
}

void TKvInputCells::ClearCells()
{
    qDeleteAll(FCells);
    FCells.clear();
}

int TKvInputCells::Height() const
{
    int h = 0;
    for (const TKvInputCell* c : FCells)
        h += c->height();
    return h;
}

TKvInputWindow::TKvInputWindow(TKvDataInputDlg* ADialog, QWidget* AParent) : QDialog(AParent), FDialog(ADialog)
{
}

void TKvInputWindow::done(int AResult)
{
    if (!FDialog->CloseInputWindow(AResult))
        return;
    QDialog::done(AResult);
}

TKvDataInputDlg::TKvDataInputDlg(QObject* AOwner) : QObject(AOwner)
{
    FInputWindow = new TKvInputWindow(this, nullptr);
    FInputWindow->setObjectName(QStringLiteral("DataInputWindow"));
    FInputWindow->setWindowTitle(QStringLiteral("Введите данные"));
    FComPanel = new TKvComPanel(FInputWindow);
    FInputCells = new TKvInputCells(this);
    UpdateWindowHeight();
}

TKvDataInputDlg::~TKvDataInputDlg()
{
    delete FInputCells;
    delete FInputWindow;
}

void TKvDataInputDlg::UpdateWindowHeight()
{
    const int h = FInputCells->Height() + 87;
    FInputWindow->setFixedSize(440, h);
    FComPanel->setGeometry(0, h - FComPanel->height(), 440, FComPanel->height());
}

void TKvDataInputDlg::Prepare()
{
    if (FInputCells->Count() > 0)
        FInputCells->Items(0)->Element()->setFocus();
}

bool TKvDataInputDlg::Execute()
{
    return Dialogs().ExecModal(FInputWindow) == mrOk;
}

QString TKvDataInputDlg::FindLastDisplay(const QString& AValue, const QString& AWindow) const
{
    QString result;
    const int n = qMin(FLastValueList.size(), qMin(FLastWindowNameList.size(), FLastDisplayStrList.size()));
    for (int i = 0; i < n; ++i)
        if (FLastValueList.at(i) == AValue && FLastWindowNameList.at(i) == AWindow)
            result = FLastDisplayStrList.at(i);
    return result;
}

bool TKvDataInputDlg::AcceptLastValues(TKvInputCell* ACell)
{
    if (ACell->Caption().isEmpty())
        return false;
    bool result = false;
    for (int i = 0; i < FLastCaptionList.size(); ++i) {
        if (FLastCaptionList.at(i) != ACell->Caption())
            continue;
        if (i >= FLastValueList.size() || i >= FLastDisplayStrList.size() || i >= FLastWindowNameList.size())
            continue;
        ACell->SetValue(FLastValueList.at(i));
        ACell->SetDisplayStr(FLastDisplayStrList.at(i));
        result = true;
    }
    return result;
}

QString TKvDataInputDlg::CheckCells() const
{
    for (int i = 0; i < FInputCells->Count(); ++i) {
        const TKvInputCell* cell = FInputCells->Items(i);
        const TValueInputType t = cell->InputType();
        if (t == itCheck || t == itWindow)
            continue;
        const QString value = cell->Value();
        if (cell->NotNull) {
            const bool empty = t == itDate ? value == EmptyDate : value.trimmed().isEmpty();
            if (empty)
                return QStringLiteral("Необходимо ввести поле ") + cell->Caption();
        }
        if (t != itString && t != itMemo)
            continue;
        if (cell->MinLength >= 0 && value.size() < cell->MinLength)
            return QStringLiteral("Слишком короткая строка. Символов не менее ") + QString::number(cell->MinLength);
        if (cell->MaxLength >= 0 && value.size() > cell->MaxLength)
            return QStringLiteral("Слишком длинная строка. Символов не более ") + QString::number(cell->MaxLength);
    }
    return {};
}

bool TKvDataInputDlg::CloseInputWindow(int AModalResult)
{
    if (AModalResult == mrOk) {
        const QString failure = CheckCells();
        if (!failure.isEmpty()) {
            Dialogs().MessageBox(Application()->Title(), failure, mbOK, mtInformation);
            return false;
        }
    }
    FLastCaptionList.clear();
    FLastValueList.clear();
    FLastWindowNameList.clear();
    FLastDisplayStrList.clear();
    for (int i = 0; i < FInputCells->Count(); ++i) {
        const TKvInputCell* cell = FInputCells->Items(i);
        FLastCaptionList << cell->Caption();
        FLastValueList << cell->Value();
        FLastWindowNameList << cell->WindowName;
        FLastDisplayStrList << cell->DisplayStr();
    }
    return true;
}

void TKvDataInputDlg::SaveValuesToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    AIniFile->WriteStrings(ASection, QStringLiteral("LAST_CAPTION"), FLastCaptionList, QString());
    AIniFile->WriteStrings(ASection, QStringLiteral("LAST_VALUES"), FLastValueList, QString());
    AIniFile->WriteStrings(ASection, QStringLiteral("LAST_DISPLAY_STR"), FLastDisplayStrList, QString());
    AIniFile->WriteStrings(ASection, QStringLiteral("LAST_WINDOW_NAME"), FLastWindowNameList, QString());
}

void TKvDataInputDlg::SaveValuesToFile(const QString& AFileName, const QString& ASection) const
{
    TKvIniFile ini(AFileName);
    SaveValuesToIni(&ini, ASection);
}

void TKvDataInputDlg::LoadValuesFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    FLastCaptionList = ini.ReadStrings(ASection, QStringLiteral("LAST_CAPTION"));
    FLastValueList = ini.ReadStrings(ASection, QStringLiteral("LAST_VALUES"));
    FLastDisplayStrList = ini.ReadStrings(ASection, QStringLiteral("LAST_DISPLAY_STR"));
    FLastWindowNameList = ini.ReadStrings(ASection, QStringLiteral("LAST_WINDOW_NAME"));
}
