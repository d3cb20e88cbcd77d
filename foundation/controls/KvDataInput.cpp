#include "foundation/controls/KvDataInput.h"
#include "framework/core/Application.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/text/FormatSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

#include <climits>
#include <optional>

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
    return KvMaskedText(AEdit);
}

// The counter: a spin box the user may also empty. A plain spin box puts its last number back
// when it loses the focus with an empty text, so an emptied NOTNULL counter would pass the check.
// Here an empty text stays empty (and reads as an empty value) until a number is typed, stepped
// or set. A value given to the cell is shown as it is, also an empty one or one beyond the
// counter's limits (the limits are set after the value), until the user changes it or leaves the
// counter, which then holds the nearest number within its limits.
class TKvCounterEdit : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    bool Empty() const { return FEmpty; }
    void SetNumber(int AValue)
    {
        FEmpty = false;
        FGiven.reset();
        setValue(AValue);
        // The same number again leaves the text as it was: show it.
        lineEdit()->setText(textFromValue(value()));
    }
    // Shows AText as the counter's text; a number among it is also the counter's number.
    void SetGiven(const QString& AText)
    {
        FEmpty = AText.trimmed().isEmpty();
        FGiven.reset();
        bool ok = false;
        const int number = AText.trimmed().toInt(&ok);
        if (ok)
            setValue(number);
        if (!FEmpty)
            FGiven = AText;
        lineEdit()->setText(AText);
    }
    void stepBy(int ASteps) override
    {
        FGiven.reset();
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
        if (FGiven && AText != *FGiven)
            FGiven.reset();
        FEmpty = AText.trimmed().isEmpty();
        return FEmpty ? value() : QSpinBox::valueFromText(AText);
    }
    QString textFromValue(int AValue) const override
    {
        if (FGiven)
            return *FGiven;
        return FEmpty ? QString() : QSpinBox::textFromValue(AValue);
    }
    void focusOutEvent(QFocusEvent* AEvent) override
    {
        if (FGiven) {
            FGiven.reset();
            lineEdit()->setText(textFromValue(value()));
        }
        QSpinBox::focusOutEvent(AEvent);
    }

private:
    mutable bool FEmpty = false;
    mutable std::optional<QString> FGiven;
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
    FUi.Label = new QLabel(this);
    FUi.Label->setTextFormat(Qt::PlainText); // a field's caption
    FUi.Label->setObjectName(QStringLiteral("Label"));
    FUi.Label->move(5, 5);
    const int top = FUi.Label->sizeHint().height() + 5;
    FUi.Edit = new QLineEdit(this);
    FUi.Edit->setObjectName(QStringLiteral("Edit"));
    FUi.Date = new TKvComboEdit(this);
    FUi.Date->setObjectName(QStringLiteral("Date"));
    FUi.Date->SetEditType(TKvComboEdit::etDate);
    FUi.ComboBox = new QComboBox(this);
    FUi.ComboBox->setObjectName(QStringLiteral("ComboBox"));
    FUi.ComboBox->setEditable(false);
    FUi.Window = new TKvComboEdit(this);
    FUi.Window->setObjectName(QStringLiteral("Window"));
    FUi.Window->SetEditType(TKvComboEdit::etComplex);
    FUi.Window->Edit()->setReadOnly(true);
    FUi.Window->OnExecute = [this](QObject*) { CallModalWindow(); };
    FUi.Counter = new TKvCounterEdit(this);
    FUi.Counter->setObjectName(QStringLiteral("Counter"));
    FUi.Counter->setRange(INT_MIN, INT_MAX);
    FUi.CheckBox = new QCheckBox(this);
    FUi.CheckBox->setObjectName(QStringLiteral("CheckBox"));
    FUi.MaskEdit = new QLineEdit(this);
    FUi.MaskEdit->setObjectName(QStringLiteral("MaskEdit"));
    FUi.Memo = new QPlainTextEdit(this);
    FUi.Memo->setObjectName(QStringLiteral("Memo"));
    for (QWidget* w : {static_cast<QWidget*>(FUi.Edit), static_cast<QWidget*>(FUi.Date),
                       static_cast<QWidget*>(FUi.ComboBox), static_cast<QWidget*>(FUi.Window),
                       static_cast<QWidget*>(FUi.Counter), static_cast<QWidget*>(FUi.CheckBox),
                       static_cast<QWidget*>(FUi.MaskEdit)})
        w->setGeometry(5, top, 390, 21);
    FUi.Memo->setGeometry(5, top, 390, DefaultMemoHeight);
    resize(400, CellHeight);
    SetInputType(itString);
}

QString TKvInputCell::Caption() const
{
    return FUi.Label->text();
}

void TKvInputCell::SetCaption(const QString& AValue)
{
    FUi.Label->setText(AValue);
    FUi.Label->adjustSize();
}

QWidget* TKvInputCell::Element() const
{
    switch (FInputType) {
    case itString:
    case itFloat: return FUi.Edit;
    case itDate: return FUi.Date;
    case itCheck: return FUi.CheckBox;
    case itWindow: return FUi.Window;
    case itEditMask: return FUi.MaskEdit;
    case itList: return FUi.ComboBox;
    case itCounter: return FUi.Counter;
    case itMemo: return FUi.Memo;
    }
    return FUi.Edit;
}

void TKvInputCell::SetInputType(TValueInputType AValue)
{
    FInputType = AValue;
    for (QWidget* w : {static_cast<QWidget*>(FUi.Edit), static_cast<QWidget*>(FUi.Date),
                       static_cast<QWidget*>(FUi.ComboBox), static_cast<QWidget*>(FUi.Window),
                       static_cast<QWidget*>(FUi.Counter), static_cast<QWidget*>(FUi.CheckBox),
                       static_cast<QWidget*>(FUi.MaskEdit), static_cast<QWidget*>(FUi.Memo)})
        w->setVisible(false);
    Element()->setVisible(true);
}

void TKvInputCell::SetMemoLines(int AValue)
{
    FMemoLines = AValue;
    FUi.Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int initial = FUi.Memo->height();
    FUi.Memo->resize(FUi.Memo->width(), AValue * MemoLineHeight);
    resize(width(), qMax(CellHeight - initial, CellHeight) + FUi.Memo->height());
}

QString TKvInputCell::Value() const
{
    switch (FInputType) {
    case itString:
    case itFloat: return FUi.Edit->text();
    case itDate: return FUi.Date->Text();
    case itCheck: return FUi.CheckBox->isChecked() ? QStringLiteral("Да") : QStringLiteral("Нет");
    case itWindow: return FValue;
    case itEditMask: return MaskedText(FUi.MaskEdit);
    case itList: return FUi.ComboBox->currentText();
    case itCounter: return static_cast<TKvCounterEdit*>(FUi.Counter)->Empty() ? QString() : FUi.Counter->text();
    case itMemo: return FUi.Memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    }
    return FValue;
}

void TKvInputCell::SetValue(const QString& AValue)
{
    FValue = AValue;
    switch (FInputType) {
    case itString:
    case itFloat: FUi.Edit->setText(AValue); break;
    case itDate: FUi.Date->SetText(AValue); break;
    case itCheck: FUi.CheckBox->setChecked(AValue == QStringLiteral("Да")); break;
    case itWindow: break;
    case itEditMask: FUi.MaskEdit->setText(AValue); break;
    case itList:
        for (int i = FUi.ComboBox->count() - 1; i >= 0; --i)
            if (FUi.ComboBox->itemText(i) == AValue) {
                FUi.ComboBox->setCurrentIndex(i);
                break;
            }
        break;
    case itCounter: static_cast<TKvCounterEdit*>(FUi.Counter)->SetGiven(AValue); break;
    case itMemo: {
        QString text = AValue;
        FUi.Memo->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        break;
    }
    }
}

void TKvInputCell::SetDisplayStr(const QString& AValue)
{
    FDisplayStr = AValue;
    FUi.Window->SetText(AValue);
}

void TKvInputCell::SetListItems(const QStringList& AItems)
{
    FUi.ComboBox->clear();
    FUi.ComboBox->addItems(AItems);
}

void TKvInputCell::SetEditMask(const QString& AMask)
{
    const QString typed = FUi.MaskEdit->text();
    FUi.MaskEdit->setInputMask(AMask);
    FUi.MaskEdit->setText(typed);
}

void TKvInputCell::SetCounterMinimum(int AValue)
{
    FUi.Counter->setMinimum(AValue);
}

void TKvInputCell::SetCounterMaximum(int AValue)
{
    FUi.Counter->setMaximum(AValue);
}

void TKvInputCell::SetWindow(const QString& AName, const QString& AFormatDisplayStr, const QString& AKeyFieldName)
{
    FWindowName = AName;
    FFormatDisplayStr = AFormatDisplayStr;
    FKeyFieldName = AKeyFieldName;
}

QString TKvInputCell::CheckValue() const
{
    const TValueInputType t = FInputType;
    if (t == itCheck || t == itWindow)
        return {};
    const QString value = Value();
    if (FNotNull) {
        const bool empty = t == itDate ? value == EmptyDate : value.trimmed().isEmpty();
        if (empty)
            return QStringLiteral("Необходимо ввести поле ") + Caption();
    }
    // A date typed past the calendar ("99.12.2025") is refused here: it would reach the query as
    // no date at all and select what the user never asked for.
    if (t == itDate && value != EmptyDate) {
        TDateTime date;
        if (!TryStrToDate(value.trimmed(), date))
            return QStringLiteral("'%1' — неверная дата").arg(value.trimmed());
    }
    if (t != itString && t != itMemo)
        return {};
    if (FMinLength >= 0 && value.size() < FMinLength)
        return QStringLiteral("Слишком короткая строка. Символов не менее ") + QString::number(FMinLength);
    if (FMaxLength >= 0 && value.size() > FMaxLength)
        return QStringLiteral("Слишком длинная строка. Символов не более ") + QString::number(FMaxLength);
    return {};
}

void TKvInputCell::CallModalWindow()
{
    if (!FDataInputDlg->OnCallWindow) {
        Dialogs().MessageBox(Application()->Title(), QStringLiteral("Не указано окно для вызова."), mbOK, mtInformation);
        return;
    }
    TAskWindowRec request;
    request.Window = FWindowName;
    request.Caption = QStringLiteral("Введите значения");
    request.KeyFieldName = FKeyFieldName;
    request.Value = FValue;
    request.FormatDisplayStr = FFormatDisplayStr;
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
        cell->SetNotNull(true);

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
            cell->SetMemoLines(IntOr(KvSwitchParam(ASwitch, word, 0, QStringLiteral("-")), 10));
        } else if (t.type == itList) {
            QStringList items;
            for (int i = 0;; ++i) {
                const QString item = KvSwitchParam(ASwitch, word, i, QStringLiteral("-"));
                if (item.isEmpty())
                    break;
                items << item;
            }
            cell->SetListItems(items);
        }
    }
    if (KvSwitchOn(ASwitch, QStringLiteral("MAXLENGTH")))
        cell->SetMaxLength(IntOr(KvSwitchParam(ASwitch, QStringLiteral("MAXLENGTH"), 0, QStringLiteral("-")), -1));
    if (KvSwitchOn(ASwitch, QStringLiteral("MINLENGTH")))
        cell->SetMinLength(IntOr(KvSwitchParam(ASwitch, QStringLiteral("MINLENGTH"), 0, QStringLiteral("-")), -1));
    cell->SetValue(AValue);
    if (KvSwitchOn(ASwitch, QStringLiteral("INPUT_EDITMASK"))) {
        const QString mask = KvSwitchParam(ASwitch, QStringLiteral("INPUT_EDITMASK"), 0, QStringLiteral("-"))
                                 .replace(QLatin1Char('~'), QLatin1Char(';'));
        cell->SetEditMask(KvDelphiMaskToQt(mask));
    }
    if (KvSwitchOn(ASwitch, QStringLiteral("INPUT_COUNTER"))) {
        int v = 0;
        if (TryInt(KvSwitchParam(ASwitch, QStringLiteral("INPUT_COUNTER"), 0, QStringLiteral("-")), v)) {
            cell->SetCounterMinimum(v);
            if (TryInt(KvSwitchParam(ASwitch, QStringLiteral("INPUT_COUNTER"), 1, QStringLiteral("-")), v))
                cell->SetCounterMaximum(v);
        }
    }
    if (KvSwitchOn(ASwitch, QStringLiteral("INPUT_WINDOW"))) {
        const QString w = QStringLiteral("INPUT_WINDOW");
        const QString dash = QStringLiteral("-");
        cell->SetWindow(KvSwitchParam(ASwitch, w, 0, dash), KvSwitchParam(ASwitch, w, 1, dash),
                        KvSwitchParam(ASwitch, w, 2, dash));
        cell->SetDisplayStr(dlg->FindLastDisplay(cell->Value(), cell->WindowName()));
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
        const QString failure = FInputCells->Items(i)->CheckValue();
        if (!failure.isEmpty())
            return failure;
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
    // Only values the user confirmed are offered again: what was typed into a dialog he
    // cancelled (a name he changed his mind about) never comes back as his last choice, and the
    // values of his last confirmed input stay.
    if (AModalResult != mrOk)
        return true;
    FLastCaptionList.clear();
    FLastValueList.clear();
    FLastWindowNameList.clear();
    FLastDisplayStrList.clear();
    for (int i = 0; i < FInputCells->Count(); ++i) {
        const TKvInputCell* cell = FInputCells->Items(i);
        FLastCaptionList << cell->Caption();
        FLastValueList << cell->Value();
        FLastWindowNameList << cell->WindowName();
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
    ini.UpdateFile();
}

void TKvDataInputDlg::LoadValuesFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    FLastCaptionList = ini.ReadStrings(ASection, QStringLiteral("LAST_CAPTION"));
    FLastValueList = ini.ReadStrings(ASection, QStringLiteral("LAST_VALUES"));
    FLastDisplayStrList = ini.ReadStrings(ASection, QStringLiteral("LAST_DISPLAY_STR"));
    FLastWindowNameList = ini.ReadStrings(ASection, QStringLiteral("LAST_WINDOW_NAME"));
}
