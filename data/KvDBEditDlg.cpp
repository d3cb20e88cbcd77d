#include "data/KvDBEditDlg.h"
#include <QApplication>
#include "Common/KvSpyLogDB.h"
#include "framework/ui/PlainText.h"

#include "data/KvMetaData.h"
#include "data/KvMetaSource.h"
#include "data/KvMetaSourceEditing.h"
#include "data/KvMetaSourceViews.h"
#include "foundation/controls/KvCalculator.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvDBComboEdit.h"
#include "foundation/controls/KvDBControls.h"
#include "foundation/KvDataSetUtils.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/Field.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/db/sql/TransactionCalls.h"
#include "framework/platform/FileReplace.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/text/FormatSettings.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

const int kRowTag = 100;

int IntOr(const QString& AText, int ADefault)
{
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    return ok ? v : ADefault;
}

bool IsDateField(TFieldType AType)
{
    return AType == ftDate || AType == ftDateTime || AType == ftTimeStamp;
}

bool Editing(TDataSet* ADataSet)
{
    return ADataSet && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert);
}

// The text before the first "-" and the rest, both trimmed.
QPair<QString, QString> CutAtDash(const QString& AText)
{
    const int p = int(AText.indexOf(QLatin1Char('-')));
    if (p < 0)
        return {AText.trimmed(), QString()};
    return {AText.left(p).trimmed(), AText.mid(p + 1).trimmed()};
}

} // namespace

// ---- The cell ----

TKvDBCell::TKvDBCell(TKvDBEditDlg* ADialog, QWidget* AParent, TKvMetaField* AMetaField)
    : QFrame(AParent), FDialog(ADialog), FMetaField(AMetaField), FSource(ADialog->MetaSource())
{
    setFrameShape(QFrame::NoFrame);
    resize(width(), 50);
    FUi.Label = new QLabel(this);
    FUi.Label->setTextFormat(Qt::PlainText); // a field's caption
    FUi.Label->setObjectName(QStringLiteral("Label"));
    FUi.Label->move(5, 5);
}

QString TKvDBCell::Caption() const
{
    // The field's caption (a check box cell shows it on the box, its label hidden).
    return FMetaField ? FMetaField->FieldCaption : FUi.Label->text();
}

QString TKvDBCell::DataSetName() const
{
    return FMetaField->FieldNameSolid().trimmed();
}

QWidget* TKvDBCell::Control() const
{
    for (QWidget* w : std::initializer_list<QWidget*>{FUi.Edit, FUi.Memo, FUi.Date, FUi.CheckBox, FUi.LookUp,
                                                      FUi.ComboBox, FUi.File, FUi.Calculator, FUi.Script})
        if (w)
            return w;
    return nullptr;
}

QString TKvDBCell::ControlText() const
{
    if (FUi.CheckBox)
        return FUi.CheckBox->isChecked() ? FDialog->ValueChecked : FDialog->ValueUnChecked;
    if (FUi.Edit)
        return FUi.Edit->text();
    if (FUi.Memo)
        return FUi.Memo->toPlainText();
    if (FUi.ComboBox || FUi.LookUp)
        return (FUi.ComboBox ? static_cast<QComboBox*>(FUi.ComboBox) : FUi.LookUp)->currentText();
    for (TKvDBComboEdit* e : ComboEdits())
        if (e)
            return e->DBEdit()->text();
    return QString();
}

void TKvDBCell::FitWidth()
{
    // A cell is FIELDWIDTH x 8 pixels wide. It is made wider only where that width would cut a
    // text, which would show the user a wrong value or caption: its caption, a list's widest item,
    // a whole date (and time), each in the font it is shown in. Otherwise it keeps that width.
    QWidget* control = Control();
    int needed = width();
    if (!FUi.CheckBox) { // a check box shows the caption itself, its label is hidden
        FUi.Label->adjustSize();
        needed = qMax(needed, FUi.Label->width() + 10);
    }
    if (FUi.CheckBox)
        needed = qMax(needed, FUi.CheckBox->sizeHint().width() + 10);
    if (FUi.ComboBox) {
        const QFontMetrics metrics = FUi.ComboBox->fontMetrics();
        int widest = metrics.horizontalAdvance(FUi.ComboBox->currentText());
        for (int i = 0; i < FUi.ComboBox->count(); ++i)
            widest = qMax(widest, metrics.horizontalAdvance(FUi.ComboBox->itemText(i)));
        QStyleOptionComboBox option;
        option.initFrom(FUi.ComboBox);
        option.editable = true;
        const QSize box = FUi.ComboBox->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                                   QSize(widest + 8, metrics.height()), FUi.ComboBox);
        needed = qMax(needed, box.width() + 10);
    }
    if (FUi.Date) {
        const QFontMetrics metrics = FUi.Date->DBEdit()->fontMetrics();
        // A date (and time) in the locale's form, every digit the widest one of the font.
        QChar widest = QLatin1Char('0');
        for (char c = '1'; c <= '9'; ++c)
            if (metrics.horizontalAdvance(QLatin1Char(c)) > metrics.horizontalAdvance(widest))
                widest = QLatin1Char(c);
        QString date = DateToStr(EncodeDate(2000, 12, 28));
        if (date.size() < 10)
            date = QStringLiteral("28.12.2000"); // a four-digit year however the locale shortens it
        QString text = date + (FUi.Date->UseTime() ? QStringLiteral(" 23:58:58") : QString());
        for (QChar& c : text)
            if (c.isDigit())
                c = widest;
        // The edit's inner margins and caret, the choose button, the cell's margins.
        needed = qMax(needed, metrics.horizontalAdvance(text) + 8 + 20 + 10);
    }
    if (needed <= width())
        return;
    setFixedSize(needed, height());
    if (control)
        control->setGeometry(control->x(), control->y(), needed - 10, control->height());
}

void TKvDBCell::Fill()
{
    const TKvMetaField* mf = FMetaField;
    const QString solid = DataSetName();
    TDataSet* ed = FSource->EditDataSet();
    TField* field = ed->FindField(solid);
    const int cellWidth = IntOr(mf->FieldWidth, 20) * 8;
    FUi.Label->setText(mf->FieldCaption);
    FUi.Label->adjustSize();
    if (field && field->Required()) {
        QPalette p = FUi.Label->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        FUi.Label->setPalette(p);
    }
    // A READONLY field, and one whose column the server computes (its field read-only).
    const bool readOnly = mf->SwitchOn(QStringLiteral("READONLY")) || (field && field->ReadOnly());
    auto comboEdit = [&](TKvDBComboEdit::TEditType AType) {
        auto* e = new TKvDBComboEdit(this);
        e->SetEditType(AType);
        e->SetDataSource(FSource->EditSource());
        e->SetDataField(solid);
        e->SetReadOnly(readOnly);
        if (readOnly)
            e->SetColor(palette().color(QPalette::Button));
        KvConnect(e->DBEdit(), &QLineEdit::textEdited, this, [this](const QString&) { FDialog->CellChanged(this); });
        e->OnChange = [this](QObject*) { FDialog->CellChanged(this); };
        return e;
    };
    QWidget* control = nullptr;
    if (mf->SwitchOn(QStringLiteral("SCRIPT"))) {
        FUi.Script = comboEdit(TKvDBComboEdit::etScript);
        FUi.Script->OnExecute = [this](QObject*) { FDialog->RunFieldScript(this); };
        control = FUi.Script;
    } else if (mf->SwitchOn(QStringLiteral("CALCULATOR"))) {
        FUi.Calculator = comboEdit(TKvDBComboEdit::etCalculator);
        control = FUi.Calculator;
    } else if (mf->SwitchOn(QStringLiteral("LISTBOX"))) {
        FUi.ComboBox = new TKvDBComboBox(this);
        if (!readOnly)
            for (const QString& item : mf->SwitchValue(QStringLiteral("LISTBOX")).split(QLatin1Char('-')))
                FUi.ComboBox->addItem(item);
        FUi.ComboBox->SetDataSource(FSource->EditSource());
        FUi.ComboBox->SetDataField(solid);
        FUi.ComboBox->SetReadOnly(readOnly);
        FUi.ComboBox->OnChange = [this](QObject*) { FDialog->CellChanged(this); };
        KvConnect(FUi.ComboBox, QOverload<int>::of(&QComboBox::activated), this,
                  [this](int) { FDialog->CellChanged(this); });
        control = FUi.ComboBox;
    } else if (mf->SwitchOn(QStringLiteral("WINDOW")) || mf->SwitchOn(QStringLiteral("COMPLEX"))) {
        const bool window = mf->SwitchOn(QStringLiteral("WINDOW"));
        FUi.File = comboEdit(TKvDBComboEdit::etComplex);
        // Fast choose looks the typed name up in the related table and writes the code of the name
        // taken into the code field its relation names. A field without such a relation (a plain
        // field of the table, chosen from a window) has nothing to look up: letters typed into it
        // are its text, as in any edit.
        const bool related = mf->DotInName() && FSource->MetaTableRelations().FindByTableName(mf->ExtractTableName());
        FUi.File->SetFastChoose(FDialog->FastChoose && related);
        FUi.File->SetShowedResetButton(mf->SwitchOn(QStringLiteral("RESETBUTTON")));
        FUi.File->OnResetValue = [this](QObject*) { FDialog->ResetValue(this); };
        TKvMetaSource* source = FSource;
        if (window)
            FUi.File->OnExecute = [this](QObject*) { FDialog->CallModalWindow(this); };
        else
            FUi.File->OnExecute = [source](QObject* Sender) { TKvMetaSourceViews(*source).ChangeRelatedField(Sender); };
        FUi.File->OnFillDropList = [source](QObject* Sender, const QString& AFieldName, TStringList* AKeyCodes) {
            auto* box = qobject_cast<QComboBox*>(Sender);
            QStringList items, keys;
            source->FillDropList(AFieldName, box ? box->currentText() : QString(), items, keys);
            if (box)
                box->addItems(items);
            for (const QString& k : keys)
                AKeyCodes->Add(k);
            return !items.isEmpty();
        };
        control = FUi.File;
    } else if (mf->SwitchOn(QStringLiteral("FILENAME"))) {
        FUi.File = comboEdit(TKvDBComboEdit::etFile);
        control = FUi.File;
    } else if (mf->SwitchOn(QStringLiteral("SMALLREF"))) {
        FUi.LookUp = new TKvDBLookupComboBox(this);
        FUi.LookUp->SetDataSource(FSource->EditSource());
        FUi.LookUp->SetDataField(solid);
        FUi.LookUp->OnClick = [this](QObject*) { FDialog->CellChanged(this); };
        control = FUi.LookUp;
    } else if (mf->SwitchOn(QStringLiteral("CHECKBOX"))) {
        FUi.CheckBox = new TKvDBCheckBox(this);
        FUi.CheckBox->ValueChecked = FDialog->ValueChecked;
        FUi.CheckBox->ValueUnchecked = FDialog->ValueUnChecked;
        FUi.CheckBox->setText(KvNoMnemonic(mf->FieldCaption));
        FUi.CheckBox->SetDataSource(FSource->EditSource());
        FUi.CheckBox->SetDataField(solid);
        FUi.CheckBox->OnClick = [this](QObject*) { FDialog->CellChanged(this); };
        FUi.Label->hide();
        control = FUi.CheckBox;
    } else if (field && IsDateField(field->DataType())) {
        FUi.Date = comboEdit(TKvDBComboEdit::etDate);
        FUi.Date->SetUseTime(mf->SwitchOn(QStringLiteral("DATETIME")));
        control = FUi.Date;
    } else if (mf->SwitchOn(QStringLiteral("MEMO"))) {
        FUi.Memo = new TKvDBMemo(this);
        FUi.Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        FUi.Memo->SetDataSource(FSource->EditSource());
        FUi.Memo->SetDataField(solid);
        FUi.Memo->SetReadOnly(readOnly);
        FUi.Memo->OnChange = [this](QObject*) { FDialog->CellChanged(this); };
        control = FUi.Memo;
    } else {
        FUi.Edit = new TKvDBEdit(this);
        FUi.Edit->SetDataSource(FSource->EditSource());
        FUi.Edit->SetDataField(solid);
        FUi.Edit->SetReadOnly(readOnly);
        KvConnect(FUi.Edit, &QLineEdit::textEdited, this, [this](const QString&) { FDialog->CellChanged(this); });
        control = FUi.Edit;
    }
    if (readOnly && (FUi.Edit || FUi.Memo || FUi.ComboBox)) {
        QPalette p = control->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        control->setPalette(p);
    }
    control->setObjectName(MakeComponentName(QStringLiteral("edt"), solid));
    FCellWidth = cellWidth;
    Arrange();
}

void TKvDBCell::Arrange()
{
    // The label and the control in the cell's present font: the control just under the label,
    // the cell as high as both (a memo by its MEMO lines) and as wide as configured or wider.
    QWidget* control = Control();
    if (!control)
        return;
    FUi.Label->adjustSize();
    const int top = FUi.CheckBox ? 5 : FUi.Label->height() + 5;
    int controlHeight = control->sizeHint().height();
    if (FUi.Memo)
        controlHeight = IntOr(FMetaField->SwitchValue(QStringLiteral("MEMO")), 10) * 18;
    for (TKvDBComboEdit* e : ComboEdits())
        if (e) // a button edit is as high as its inner edit
            controlHeight = e->DBEdit()->sizeHint().height();
    control->setGeometry(5, top, FCellWidth - 10, controlHeight);
    const int height = FUi.Memo ? controlHeight + FUi.Label->height() + 10 : qMax(50, top + controlHeight + 5);
    setFixedSize(FCellWidth, height);
    FitWidth();
}

void TKvDBCell::TuneFont(const QFont& AFont)
{
    setFont(AFont);
    FUi.Label->setFont(AFont);
    if (QWidget* control = Control())
        control->setFont(AFont);
    // The cell was fitted to the font it was built in: it is fitted again to this one.
    Arrange();
}

std::array<TKvDBComboEdit*, 4> TKvDBCell::ComboEdits() const
{
    return {FUi.Date, FUi.File, FUi.Calculator, FUi.Script};
}

void TKvDBCell::UpdateRecord()
{
    UpdateEditRecord();
    if (FUi.Memo)
        FUi.Memo->UpdateRecord();
    if (FUi.ComboBox)
        FUi.ComboBox->UpdateRecord();
    for (TKvDBComboEdit* e : ComboEdits())
        if (e)
            e->DBEdit()->UpdateRecord();
}

void TKvDBCell::UpdateEditRecord()
{
    if (FUi.Edit)
        FUi.Edit->UpdateRecord();
}

bool TKvDBCell::CloseLookUp()
{
    if (!FUi.LookUp || !FUi.LookUp->view() || !FUi.LookUp->view()->isVisible())
        return false;
    FUi.LookUp->hidePopup();
    return true;
}

// ---- The page ----

TKvDBTabSheet::TKvDBTabSheet(QWidget* AParent) : QWidget(AParent)
{
    // A blank strip along the top and one along the left of the page, of the face the room of
    // the fields has: the tab widget's pane would show through them in a colour of its own (and
    // the tab widget takes the filling off its pages themselves, so the strips are on a face of
    // their own).
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* face = new QWidget(this);
    face->setObjectName(QStringLiteral("Face"));
    face->setAutoFillBackground(true);
    face->setBackgroundRole(QPalette::Window);
    outer->addWidget(face);
    auto* layout = new QVBoxLayout(face);
    layout->setContentsMargins(40, 20, 0, 0);
    FUi.ScrollBox = new QScrollArea(face);
    FUi.ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    FUi.ScrollBox->setFrameShape(QFrame::NoFrame);
    FUi.ScrollBox->setWidgetResizable(true);
    FUi.Inner = new QWidget(FUi.ScrollBox);
    auto* rows = new QVBoxLayout(FUi.Inner);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addStretch(1);
    FUi.ScrollBox->setWidget(FUi.Inner);
    layout->addWidget(FUi.ScrollBox);
}

QFrame* TKvDBTabSheet::AddRow(const QString& AName)
{
    auto* row = new QFrame(FUi.Inner);
    row->setObjectName(AName);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->setAlignment(Qt::AlignLeft);
    auto* rows = static_cast<QVBoxLayout*>(FUi.Inner->layout());
    rows->insertWidget(rows->count() - 1, row); // above the closing stretch
    FRows.append(row);
    return row;
}

void TKvDBTabSheet::SetPanelWidth(int AValue)
{
    FPanelWidth = AValue;
    FUi.Inner->setMinimumWidth(AValue);
}

int TKvDBTabSheet::SheetHeight() const
{
    int h = 0;
    for (const QFrame* row : FRows)
        h += row->minimumHeight();
    return h;
}

// ---- The window ----

TKvEditDlgWindow::TKvEditDlgWindow(TKvDBEditDlg* ADialog, QWidget* AParent) : QDialog(AParent), FDialog(ADialog)
{
    setObjectName(QStringLiteral("EditDlg"));
    // A dialog without a minimize button; it can grow to most of the screen, so its frame keeps the
    // maximize button. Qt's own dialog hints ask for neither button, so the hints are named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
}

void TKvEditDlgWindow::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    QCoreApplication::instance()->installEventFilter(this);
}

void TKvEditDlgWindow::hideEvent(QHideEvent* AEvent)
{
    QCoreApplication::instance()->removeEventFilter(this);
    QDialog::hideEvent(AEvent);
}

bool TKvEditDlgWindow::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The window sees the keys before its cells do: a list cell would take Ctrl+PageDown and
    // Ctrl+PageUp as a move to another entry and change the value.
    if (AEvent->type() == QEvent::KeyPress && AWatched->isWidgetType()
        && static_cast<QWidget*>(AWatched)->window() == this && PageKey(static_cast<QKeyEvent*>(AEvent)))
        return true;
    return QDialog::eventFilter(AWatched, AEvent);
}

bool TKvEditDlgWindow::PageKey(QKeyEvent* AEvent)
{
    if (AEvent->modifiers() != Qt::ControlModifier || !FDialog)
        return false;
    if (AEvent->key() == Qt::Key_PageDown)
        FDialog->NextPage();
    else if (AEvent->key() == Qt::Key_PageUp)
        FDialog->PreviousPage();
    else
        return false;
    return true;
}

void TKvEditDlgWindow::done(int AResult)
{
    bool close = false;
    KvGuard([&] { close = FDialog->CloseQuery(AResult); }, this);
    if (close) {
        // A field's script still running ends with the dialog: what it would write after the
        // dialog's OK or Cancel is never written.
        FDialog->StopFieldScripts();
        QDialog::done(AResult);
    }
}

void TKvEditDlgWindow::keyPressEvent(QKeyEvent* AEvent)
{
    if (!PageKey(AEvent))
        QDialog::keyPressEvent(AEvent);
}

// ---- The dialog ----

TKvDBEditDlg::TKvDBEditDlg(QObject* AOwner) : TComponent(AOwner)
{
    FEditDlg = new TKvEditDlgWindow(this);
    auto* layout = new QVBoxLayout(FEditDlg);
    FPageControl = new QTabWidget(FEditDlg);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(FPageControl, 1);
    FComPanel = new TKvComPanel(FEditDlg);
    FComPanel->setObjectName(QStringLiteral("ComPanel"));
    FComPanel->SetShowBtnAll(false);
    // The button panel keeps a font of its own: the edit font of the profile goes to the cells.
    QFont panelFont = QApplication::font(FComPanel);
    panelFont.setResolveMask(QFont::AllPropertiesResolved);
    FComPanel->setFont(panelFont);
    layout->addWidget(FComPanel);
}

TKvDBEditDlg::~TKvDBEditDlg()
{
    ClearDialog();
    delete FEditDlg;
}

QDialog* TKvDBEditDlg::EditDlg() const
{
    return FEditDlg;
}

QFont TKvDBEditDlg::EditFont() const
{
    return FEditDlg->font();
}

void TKvDBEditDlg::SetEditFont(const QFont& AFont)
{
    FEditDlg->setFont(AFont);
}

TKvDBCell* TKvDBEditDlg::CellByName(const QString& ADataSetName) const
{
    const QString name = KvUpperCase(ADataSetName.trimmed());
    for (TKvDBCell* c : FCells)
        if (KvUpperCase(c->DataSetName()) == name)
            return c;
    return nullptr;
}

bool TKvDBEditDlg::PageExists(const QString& APage) const
{
    const QString name = KvUpperCase(APage.trimmed());
    for (const TKvDBTabSheet* p : FPages)
        if (KvUpperCase(p->Caption().trimmed()) == name)
            return true;
    return false;
}

void TKvDBEditDlg::ActivatePage(const QString& APage)
{
    const QString name = KvUpperCase(APage.trimmed());
    for (TKvDBTabSheet* p : FPages)
        if (KvUpperCase(p->Caption().trimmed()) == name) {
            FPageControl->setCurrentWidget(p);
            return;
        }
    throw EKvException(QStringLiteral("Не найдена закладка: ") + APage);
}

void TKvDBEditDlg::ClearDialog()
{
    for (TKvDBCell* c : FCells)
        delete c;
    FCells.clear();
    FPageControl->clear();
    for (TKvDBTabSheet* p : FPages)
        delete p;
    FPages.clear();
}

void TKvDBEditDlg::Prepare()
{
    if (!FMetaSource) {
        Dialogs().ShowMessage(QStringLiteral("Не указан источник"));
        return;
    }
    TDataSet* ed = FMetaSource->EditDataSet();
    if (!ed) {
        Dialogs().ShowMessage(QStringLiteral("Не указана таблица редактирования"));
        return;
    }
    ClearDialog();
    TKvMetaFields& fields = FMetaSource->MetaFields();
    for (int i = 0; i < fields.Count(); ++i) {
        TKvMetaField* mf = fields.GetMetaField(i);
        const int order = IntOr(mf->FieldOrder, 0);
        if (order <= 0 || !ed->FindField(mf->FieldNameSolid().trimmed()))
            continue;
        auto* cell = new TKvDBCell(this, FEditDlg, mf);
        cell->SetLineRow(order);
        cell->SetPageName(mf->SwitchValue(QStringLiteral("PAGE")));
        cell->Fill();
        cell->hide();
        FCells.push_back(cell);
    }
    for (int i = 0; i < fields.Count(); ++i) {
        const QString page = fields.GetMetaField(i)->SwitchValue(QStringLiteral("PAGE"));
        if (PageExists(page))
            continue;
        auto* sheet = new TKvDBTabSheet(FPageControl);
        sheet->SetCaption(page);
        FPages.push_back(sheet);
        FPageControl->addTab(sheet, KvNoMnemonic(page)); // shown as configured: "&" is no shortcut
    }
    if (FPages.empty()) {
        auto* sheet = new TKvDBTabSheet(FPageControl);
        FPages.push_back(sheet);
        FPageControl->addTab(sheet, QString());
    }
    FPageControl->setCurrentIndex(0);
    FPageControl->tabBar()->setVisible(!(FPages.size() == 1 && FPages.front()->Caption().isEmpty()));
    for (TKvDBTabSheet* sheet : FPages) {
        int n = 0;
        for (const TKvDBCell* c : FCells)
            if (c->PageName() == sheet->Caption())
                n = qMax(n, c->LineRow());
        for (int r = 1; r <= n; ++r) {
            QFrame* row = sheet->AddRow(QStringLiteral("Line%1").arg(r));
            row->setProperty("Tag", kRowTag);
            auto* h = static_cast<QHBoxLayout*>(row->layout());
            int height = 0;
            for (TKvDBCell* c : FCells)
                if (c->PageName() == sheet->Caption() && c->LineRow() == r) {
                    c->setParent(row);
                    h->addWidget(c);
                    c->show();
                    height = qMax(height, c->height());
                }
            h->addStretch(1);
            row->setMinimumHeight(height);
            row->setFixedHeight(height);
        }
    }
    QPointer<TKvDBEditDlg> self(this);
    FMetaSource->OnReplaceScriptTextEvent = [self](const QString& AText) {
        return self ? self->ReplaceScriptText(AText) : AText;
    };
    TuneFont();
    if (FPages.size() > 1 && FPages.front()->Caption().isEmpty()) {
        FPages.front()->SetCaption(QStringLiteral("Основное"));
        FPageControl->setTabText(0, QStringLiteral("Основное"));
        for (TKvDBCell* c : FCells)
            if (c->PageName().isEmpty())
                c->SetPageName(QStringLiteral("Основное"));
    }
}

void TKvDBEditDlg::TuneFont()
{
    for (TKvDBCell* c : FCells)
        c->TuneFont(FEditDlg->font());
    // The page tabs in the button panel's font; the pages themselves hold the cells.
    QFont tabs = FComPanel->font();
    tabs.setResolveMask(QFont::AllPropertiesResolved);
    FPageControl->tabBar()->setFont(tabs);
    // Each row as high as its tallest cell in the new font.
    for (TKvDBTabSheet* sheet : FPages)
        for (QFrame* row : sheet->Rows()) {
            int height = 0;
            for (const TKvDBCell* c : FCells)
                if (c->parentWidget() == row)
                    height = qMax(height, c->height());
            row->setMinimumHeight(height);
            row->setFixedHeight(height);
        }
}

void TKvDBEditDlg::NextPage()
{
    const int n = FPageControl->count();
    if (n > 1)
        FPageControl->setCurrentIndex((FPageControl->currentIndex() + 1) % n);
}

void TKvDBEditDlg::PreviousPage()
{
    const int n = FPageControl->count();
    if (n > 1)
        FPageControl->setCurrentIndex((FPageControl->currentIndex() + n - 1) % n);
}

QString TKvDBEditDlg::Replace(const QString& AText) const
{
    return OnReplaceVariables ? OnReplaceVariables(AText) : AText;
}

bool TKvDBEditDlg::IsIBXEdit() const
{
    return FMetaSource && FMetaSource->DataTechnology() == dtIBX;
}

void TKvDBEditDlg::RunScript(const QString& AScriptName)
{
    if (FMetaSource && FMetaSource->OnExecuteScriptEvent)
        FMetaSource->ExecuteScript(AScriptName);
}

QVariant TKvDBEditDlg::PositionValues() const
{
    if (FPosistionValues.size() == 1)
        return FPosistionValues.first();
    return FPosistionValues;
}

// ---- Showing ----

void TKvDBEditDlg::TuneWindow()
{
    int widest = 0;
    for (TKvDBTabSheet* sheet : FPages) {
        for (const QFrame* row : sheet->Rows()) {
            int right = 0;
            for (const TKvDBCell* c : FCells)
                if (c->parentWidget() == row)
                    right += c->width();
            widest = qMax(widest, right);
        }
        sheet->SetPanelWidth(widest);
    }
    QRect screen(0, 0, 1024, 768);
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->availableGeometry();
    // Never narrower than its OK and Cancel buttons: a narrower window would cut their captions.
    const int width = qMin(qMax(widest + 95, FComPanel->ButtonsWidth() + 40), qRound(screen.width() * 0.9));
    // The height is the rows', the button panel's and 120 pixels for the tabs and margins; it is
    // not trimmed to the rows, since no text is cut by the room left below them.
    const int height = qMin((FPages.empty() ? 0 : FPages.front()->SheetHeight()) + FComPanel->sizeHint().height() + 120,
                            qRound(screen.height() * 0.8));
    FEditDlg->resize(width, height);
    NewRecordValues();
    FocusFirst();
    if (OnShowDialog)
        OnShowDialog(FEditDlg);
}

void TKvDBEditDlg::NewRecordValues()
{
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    if (!ed || ed->State() != dsInsert)
        return;
    const TSystemWrite fill(ed); // READONLY fields take the new record's values too
    TKvMetaFields& fields = FMetaSource->MetaFields();
    for (int i = 0; i < fields.Count(); ++i) {
        const TKvMetaField* mf = fields.GetMetaField(i);
        if (mf->SwitchOn(QStringLiteral("CALCULATED")))
            continue;
        TField* f = ed->FindField(mf->FieldNameSolid().trimmed());
        if (!f)
            continue;
        if (mf->SwitchOn(QStringLiteral("AUTOTODAY")))
            f->SetAsDateTime(Date());
        if (mf->SwitchOn(QStringLiteral("DEFAULT")))
            f->SetAsString(Replace(mf->SwitchValue(QStringLiteral("DEFAULT"))));
        if (mf->SwitchOn(QStringLiteral("NEXTSEQ")))
            f->SetAsLargeInt(FMetaSource->GetNextSeqValue(mf->SwitchValue(QStringLiteral("NEXTSEQ"))));
        if (mf->SwitchOn(QStringLiteral("AUTONUMBER")))
            f->SetAsLargeInt(
                FMetaSource->EditingPart().NextNumber(f->FieldName(), mf->SwitchValue(QStringLiteral("AUTONUMBER"))));
        if (mf->SwitchOn(QStringLiteral("AUTOZERO")))
            f->SetAsInteger(0);
        if (mf->SwitchOn(QStringLiteral("IFEMPTY")) && f->IsNull())
            f->SetAsString(Replace(mf->SwitchValue(QStringLiteral("IFEMPTY"))));
    }
}

void TKvDBEditDlg::FocusFirst()
{
    TKvMetaFields& fields = FMetaSource->MetaFields();
    if (fields.Count() == 0)
        return;
    TKvMetaField* target = fields.GetMetaField(0);
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.GetMetaField(i)->SwitchOn(QStringLiteral("FOCUS")))
            target = fields.GetMetaField(i);
    if (FPages.size() > 1) {
        const QString page = target->SwitchValue(QStringLiteral("PAGE"));
        ActivatePage(page.isEmpty() && !PageExists(page) ? FPages.front()->Caption() : page);
    }
    QWidget* control =
        FEditDlg->findChild<QWidget*>(MakeComponentName(QStringLiteral("edt"), target->FieldNameSolid().trimmed()));
    // A field without a cell (a hidden key first in the list) leaves the focus to the first cell
    // of the page shown, as a form gives it to its first control: the user types into the card.
    if (!control)
        if (auto* page = qobject_cast<TKvDBTabSheet*>(FPageControl->currentWidget()))
            for (QFrame* row : page->Rows()) {
                const auto cells = row->findChildren<TKvDBCell*>(QString(), Qt::FindDirectChildrenOnly);
                if (!cells.isEmpty()) {
                    control = cells.first()->Control();
                    break;
                }
            }
    if (!control)
        return;
    if (auto* e = qobject_cast<TKvDBComboEdit*>(control))
        control = e->DBEdit();
    KvFocusControl(control);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
}

// ---- Changes ----

void TKvDBEditDlg::CellChanged(TKvDBCell* ACell)
{
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    if (!FEditDlg->property("Showing").toBool() || !Editing(ed))
        return;
    const QString after = ACell->MetaField()->SwitchValue(QStringLiteral("AFTERCHANGE"));
    if (!after.isEmpty()) {
        const auto [name, value] = CutAtDash(after);
        const TSystemWrite fill(ed);
        ed->FieldByName(name)->SetAsString(value);
    }
    FChangedFieldName = ACell->DataSetName();
    FChangedFieldValue = ACell->ControlText();
    if (!FIsOnChangeScriptRunning && FMetaSource->OnExecuteScriptEvent) {
        FIsOnChangeScriptRunning = true;
        struct TReset {
            bool& Flag;
            ~TReset() { Flag = false; }
        } reset{FIsOnChangeScriptRunning};
        const TOwnScriptRuns runs(this);
        try {
            FMetaSource->ExecuteScript(FMetaSource->MetaData()->OnChangeScript);
            FScriptFailure.clear();
        } catch (const std::exception& e) {
            FScriptFailure = ExceptionMessage(e);
            throw;
        }
    }
}

QString TKvDBEditDlg::ReplaceScriptText(const QString& AText) const
{
    // Only a script run while the dialog is open is about the dialog's record and its controls;
    // any other event script (a delete from the grid, a later open) reads its own record.
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    if (!ed || !ed->Active() || !FEditDlg->property("Showing").toBool())
        return AText;
    QString text = AText;
    TKvMetaFields& fields = FMetaSource->MetaFields();
    for (int i = 0; i < fields.Count(); ++i) {
        const QString solid = fields.GetMetaField(i)->FieldNameSolid().trimmed();
        TField* f = ed->FindField(solid);
        if (!f)
            continue;
        const QString value = KvSameText(solid, FChangedFieldName) ? FChangedFieldValue : f->Text();
        text = KvReplaceScriptValue(text, QLatin1Char('[') + solid + QLatin1Char(']'), value);
    }
    return text;
}

// ---- Closing ----

bool TKvDBEditDlg::CloseQuery(int AModalResult)
{
    if (FClosed)
        return true;
    for (TKvDBCell* c : FCells)
        if (c->CloseLookUp())
            return false;
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    const bool ok = AModalResult == mrOk;
    if (ok && ed) {
        for (TKvDBCell* c : FCells) {
            // A value its field refuses is named in the error; the user is taken to it, on
            // whatever page it stands.
            try {
                c->UpdateRecord();
            } catch (...) {
                KvFocusControl(c->Control());
                throw;
            }
        }
        // A script of the fields did not run: what it was to fill would be saved as it stands.
        if (!FScriptFailure.isEmpty() && Editing(ed)) {
            Dialogs().ShowMessage(FScriptFailure + QStringLiteral("\r\nЗапись не сохранена."));
            return false;
        }
        for (int i = 0; i < ed->FieldCount(); ++i) {
            TField* f = ed->Fields(i);
            if (!f->Required())
                continue;
            TKvMetaField* mf = FMetaSource->MetaFields().MetaFieldByName(f->FieldName());
            // A text the user emptied is no value either: only the untouched field is null.
            if (mf->FieldOrder.trimmed().isEmpty() || !(f->IsNull() || f->AsString().isEmpty()))
                continue;
            // A new record's AUTOCODE field gets its code on this OK: nothing for the user to fill.
            if (ed->State() == dsInsert && mf->SwitchOn(QStringLiteral("AUTOCODE")))
                continue;
            // A hidden key filled through a reference field (CUSTOMER_ID through CUSTOMERS.NAME) is
            // named by the field the dialog shows for it, and the user is taken there.
            TKvDBCell* cell = CellByName(mf->FieldNameSolid());
            QString label = f->DisplayLabel();
            if (!cell)
                for (TKvDBCell* c : FCells)
                    if (c->MetaField() && c->MetaField()->DotInName()
                        && FMetaSource->MetaTableRelations().FindByTableName(c->MetaField()->ExtractTableName())
                        && KvUpperCase(OwnKeyField(c->MetaField())) == KvUpperCase(mf->FieldNameSolid().trimmed())) {
                        cell = c;
                        const TField* shown = ed->FindField(c->DataSetName());
                        label = shown ? shown->DisplayLabel() : c->Caption();
                        break;
                    }
            Dialogs().ShowMessage(QStringLiteral("Не указано поле: ") + label);
            if (cell)
                KvFocusControl(cell->Control());
            return false;
        }
    }
    if (Editing(ed)) {
        if (ok) {
            TKvMetaFields& fields = FMetaSource->MetaFields();
            for (int i = 0; i < fields.Count(); ++i) {
                const TKvMetaField* mf = fields.GetMetaField(i);
                if (mf->SwitchOn(QStringLiteral("AFTEROK")))
                    if (TField* f = ed->FindField(mf->FieldNameSolid().trimmed())) {
                        const TSystemWrite fill(ed);
                        f->SetAsString(mf->SwitchValue(QStringLiteral("AFTEROK")));
                    }
            }
            if (!BeforeOk())
                return false;
            if (FMetaSource->MetaData()->CheckFilter && !KvIsFilterOk(ed))
                throw EKvException(QStringLiteral("Не выполняется условие фильтрации. Исправте данные."));
            if (FMetaSource->OnExecuteScriptEvent) {
                try {
                    FMetaSource->ExecuteScript(FEditDialogType == dtEdit ? FMetaSource->MetaData()->AfterEditScript
                                                                         : FMetaSource->MetaData()->AfterInsertScript);
                } catch (const std::exception& e) {
                    Dialogs().ShowMessage(ExceptionMessage(e));
                    return false;
                }
            }
            // The POSITION fields are recorded as the record is posted: a key OK counted itself
            // (AUTOCODE) or a script set is the one the window then finds the record by.
            QStringList names;
            FPosistionValues.clear();
            for (int i = 0; i < fields.Count(); ++i) {
                const TKvMetaField* mf = fields.GetMetaField(i);
                if (!mf->SwitchOn(QStringLiteral("POSITION")))
                    continue;
                names << mf->FieldNameSolid().trimmed();
                TField* f = ed->FindField(names.last());
                FPosistionValues << (f ? f->Value() : QVariant());
            }
            FPosistionFields = names.join(QLatin1Char(';'));
            // A server that restarted under the dialog: the connection is mended and the record
            // posted again; while the server is away the dialog stays with what was typed.
            try {
                FMetaSource->RunWithReconnect([ed] { ed->Post(); });
            } catch (const EDatabaseError& e) {
                if (!e.Message().startsWith(msg::SqlRecordChanged))
                    throw;
                // Another workstation changed the record since it was read, and its change stays.
                // The user reloads the record (this edit is dropped) or goes on editing.
                // A question with the answers Yes and No (the system's YesNo asks OK or Cancel).
                if (!Dialogs().YesNo(e.Message() + QStringLiteral("\n\nПеречитать запись? Внесённые изменения будут потеряны.")))
                    return false;
                FMetaSource->EditingPart().UnSetRefsAlphabetically();
                ed->Cancel();
                ed->Refresh();
                // A query's shown rows are read apart from the edited set: they are read again,
                // so that the window shows the other's change (or the record gone).
                if (FMetaSource->DataType() != dtTable && FMetaSource->DataSet() != ed)
                    FMetaSource->RunWithReconnect([this] { FMetaSource->RefreshWithBookmark(); });
                FClosed = true;
                FClosedWithOk = false;
                return true;
            }
            FMetaSource->EditingPart().UnSetRefsAlphabetically();
            int action = 0; // caNone
            if (OnCloseDialog)
                OnCloseDialog(FEditDlg, action);
            if (FMetaSource->MetaData()->RefreshAfterPost && FMetaSource->DataType() == dtTable)
                FMetaSource->RefreshDataSet();
        } else {
            FMetaSource->EditingPart().UnSetRefsAlphabetically();
            ed->Cancel();
        }
    }
    FClosed = true;
    FClosedWithOk = ok;
    return true;
}

bool TKvDBEditDlg::BeforeOk()
{
    TDataSet* ed = FMetaSource->EditDataSet();
    const bool inserting = ed->State() == dsInsert;
    QString lastTarget;
    TKvMetaFields& fields = FMetaSource->MetaFields();
    for (int i = 0; i < fields.Count(); ++i) {
        TKvMetaField* mf = fields.GetMetaField(i);
        TField* f = ed->FindField(mf->FieldNameSolid().trimmed());
        if (!f)
            continue;
        // The values OK puts in are the system's: a READONLY field takes them as well.
        if (inserting && mf->SwitchOn(QStringLiteral("AUTOCODE"))) {
            const qint64 code = FMetaSource->EditingPart().NextCode(f->FieldName());
            const TSystemWrite fill(ed);
            f->SetAsLargeInt(code);
        }
        if (mf->SwitchOn(QStringLiteral("ASKOK"))) {
            const auto [askText, askValue] = CutAtDash(mf->SwitchValue(QStringLiteral("ASKOK")));
            const QString question = Replace(askText);
            const QString value = Replace(askValue);
            if (value.isEmpty())
                return true;
            if (!mf->SwitchOn(QStringLiteral("READONLY"))) {
                const int answer = YesNoCancel(question);
                if (answer == mrCancel)
                    return false;
                if (answer == mrYes) {
                    const TSystemWrite fill(ed);
                    f->SetAsString(value);
                }
            } else if (!YesNo(question)) {
                // A read-only field keeps its value: the question only decides whether to go on.
                return false;
            }
        }
        if (mf->SwitchOn(QStringLiteral("BEFOREOK"))) {
            const QString value = mf->SwitchValue(QStringLiteral("BEFOREOK"));
            if (value.contains(QLatin1Char('['))) {
                const QString replaced = Replace(value);
                if (!replaced.isEmpty()) {
                    const TSystemWrite fill(ed);
                    f->SetAsString(replaced);
                }
            }
        }
        if (mf->SwitchOn(QStringLiteral("FILENAME")) && !mf->SwitchValue(QStringLiteral("FILENAME")).isEmpty())
            CopyFileOfField(mf, lastTarget);
    }
    return true;
}

void TKvDBEditDlg::CopyFileOfField(TKvMetaField* AMetaField, QString& ALastTarget)
{
    TDataSet* ed = FMetaSource->EditDataSet();
    TField* f = ed->FieldByName(AMetaField->FieldNameSolid().trimmed());
    const QString source = f->AsString();
    const QFileInfo sourceInfo(source);
    if (source.isEmpty() || !sourceInfo.isFile())
        return;
    if (!ALastTarget.isEmpty() && QFileInfo(ALastTarget).absoluteFilePath() == sourceInfo.absoluteFilePath())
        return;
    // The new name: the configured pattern with every field macro replaced by that field's text,
    // each reduced to one file-name component, and the old file's extension.
    const QString pattern = Replace(AMetaField->SwitchValue(QStringLiteral("FILENAME")));
    QString name;
    int pos = 0;
    for (;;) {
        const int open = int(pattern.indexOf(QLatin1Char('['), pos));
        const int close = open < 0 ? -1 : int(pattern.indexOf(QLatin1Char(']'), open + 1));
        if (close < 0)
            break;
        const QString fieldName = pattern.mid(open + 1, close - open - 1).trimmed();
        TField* value = fieldName.isEmpty() ? nullptr : ed->FindField(fieldName);
        name += pattern.mid(pos, open - pos);
        name += value ? KvSafeFileName(value->Text()) : pattern.mid(open, close - open + 1);
        pos = close + 1;
    }
    name += pattern.mid(pos);
    if (!sourceInfo.suffix().isEmpty())
        name += QLatin1Char('.') + sourceInfo.suffix();
    QString folder = Replace(AMetaField->SwitchValue(QStringLiteral("FILEPATH"))).trimmed();
    if (folder.isEmpty())
        folder = sourceInfo.absolutePath();
    folder = KvResolvePath(folder);
    const QString target = QDir(folder).absoluteFilePath(QFileInfo(KvResolvePath(name)).fileName());
    if (QFileInfo(target).fileName().isEmpty() || !KvPathIsInside(target, folder))
        throw EKvException(QStringLiteral("Файл должен находиться в каталоге ") + folder + QStringLiteral(": ") + target);
    {
        const TSystemWrite fill(ed);
        f->SetAsString(name);
    }
    if (QFileInfo(target).absoluteFilePath() != sourceInfo.absoluteFilePath()) {
        // The copy goes to a temporary file of the target folder first, then over the old target.
        const QString temp = QDir(folder).absoluteFilePath(QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128)
                                                           + QStringLiteral(".tmp"));
        if (!QFile::copy(sourceInfo.absoluteFilePath(), temp))
            throw EKvException(QStringLiteral("Не удалось скопировать файл: ") + source);
        if (!KvReplaceFile(temp, target)) {
            QFile::remove(temp);
            throw EKvException(QStringLiteral("Не удалось скопировать файл: ") + target);
        }
    }
    ALastTarget = target;
}

// ---- The record commands ----

bool TKvDBEditDlg::Execute()
{
    FClosed = false;
    FClosedWithOk = false;
    FScriptFailure.clear();
    // The control changed last is one of this opening's.
    FChangedFieldName.clear();
    FChangedFieldValue.clear();
    // The configured scripts work on this dialog's record while it is open: a window that holds
    // two sources (a master and its lines) binds neither of them itself.
    if (FMetaScript)
        FMetaScript->SetMetaSource(FMetaSource);
    if (FMetaSource->OnExecuteScriptEvent)
        FMetaSource->ExecuteScript(FEditDialogType == dtEdit ? FMetaSource->MetaData()->BeforeEditScript
                                                             : FMetaSource->MetaData()->BeforeInsertScript);
    FMetaSource->EditingPart().SetRefsAlphabetically();
    TuneWindow();
    FEditDlg->setProperty("Showing", true);
    int result = mrCancel;
    try {
        result = Dialogs().ExecModal(FEditDlg);
    } catch (...) {
        FEditDlg->setProperty("Showing", false);
        if (!FClosed)
            CloseQuery(mrCancel);
        throw;
    }
    FEditDlg->setProperty("Showing", false);
    // A window that went without its close query (closed from outside) ends as it was answered,
    // or as a cancel when the record cannot be taken.
    if (!FClosed && result == mrOk) {
        bool taken = false;
        KvGuard([&] { taken = CloseQuery(mrOk); }, FEditDlg);
        if (!taken)
            FClosed = false;
    }
    if (!FClosed)
        CloseQuery(mrCancel);
    return FClosedWithOk;
}

void TKvDBEditDlg::CancelEdit()
{
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    if (Editing(ed))
        ed->Cancel();
    FMetaSource->EditingPart().UnSetRefsAlphabetically();
    FMetaSource->Rollback();
}

TDataSet* TKvDBEditDlg::BeginDialog(TEditDialogType AType, const QString& ATitle)
{
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    if (!ed)
        throw EKvException(QStringLiteral("Не указан источник"));
    if (FMetaSource->DataType() == dtQuery)
        return nullptr;
    FEditDialogType = AType;
    FEditDlg->setWindowTitle(ATitle);
    return ed;
}

bool TKvDBEditDlg::EndInsert(QObject* Sender, bool AOk, bool AQueryTable, TDataSet* AEdit,
                             const std::function<void(TKvGoAfterInsert)>& AGoAfterInsert)
{
    if (AOk) {
        FMetaSource->Commit();
        FMetaSource->RefreshDataSet();
        if (AQueryTable) {
            FMetaSource->CloseRelatedTables();
            if (OnRestoreGridLayout)
                OnRestoreGridLayout(Sender);
        }
        AGoAfterInsert(FMetaSource->MetaData()->GoAfterInsert);
    } else {
        CancelEdit();
        if (AQueryTable)
            FMetaSource->CloseRelatedTables();
    }
    if (AQueryTable && !IsIBXEdit())
        AEdit->SetFiltered(false);
    return AOk;
}

bool TKvDBEditDlg::Edit(QObject* Sender)
{
    TDataSet* ed = BeginDialog(dtEdit, QStringLiteral("Редактирование"));
    if (!ed)
        return false;
    TDataSet* main = FMetaSource->DataSet();
    if (FMetaSource->DataType() == dtTable) {
        if (ed->IsEmpty()) {
            Dialogs().ShowMessage(QStringLiteral("Нет ни одной записи для редактирования."));
            return false;
        }
        ed->Edit();
        try {
            return Execute();
        } catch (...) {
            if (Editing(ed))
                ed->Cancel();
            throw;
        }
    }
    if (!main || main->IsEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Нет ни одной записи для редактирования."));
        return false;
    }
    if (OnKeepGridLayout)
        OnKeepGridLayout(Sender);
    const QString key = FMetaSource->GetKeyValue();
    bool ok = false;
    try {
        FMetaSource->EditingPart().OpenEditDataSet(true);
        ed->Edit();
        ok = Execute();
    } catch (...) {
        CancelEdit();
        FMetaSource->CloseRelatedTables();
        throw;
    }
    if (ok) {
        FMetaSource->CloseRelatedTables();
        FMetaSource->Commit();
        FMetaSource->RefreshDataSet();
        FMetaSource->SetKeyValue(key);
        if (OnRestoreGridLayout)
            OnRestoreGridLayout(Sender);
    } else {
        if (Editing(ed))
            ed->Cancel();
        FMetaSource->CloseRelatedTables();
        FMetaSource->Rollback();
    }
    if (!IsIBXEdit())
        ed->SetFiltered(false);
    return ok;
}

QString TKvDBEditDlg::CurrentShownKey() const
{
    TDataSet* shown = FMetaSource ? FMetaSource->DataSet() : nullptr;
    if (!shown || !shown->Active() || shown->IsEmpty())
        return QString();
    try {
        return FMetaSource->GetKeyValue();
    } catch (const std::exception&) {
        return QString(); // a source without a key has no record to find again
    }
}

bool TKvDBEditDlg::Add(QObject* Sender)
{
    TDataSet* ed = BeginDialog(dtAdd, QStringLiteral("Добавление"));
    if (!ed)
        return false;
    const bool queryTable = FMetaSource->DataType() == dtQueryTable;
    // The shown set is opened anew after the insert: "stay on the current" finds its record again.
    const QString current = queryTable ? CurrentShownKey() : QString();
    bool ok = false;
    try {
        if (queryTable) {
            if (OnKeepGridLayout)
                OnKeepGridLayout(Sender);
            FMetaSource->EditingPart().OpenEditDataSet(false);
        }
        ed->Insert();
        FMetaSource->EditingPart().InsertNewValues();
        ok = Execute();
    } catch (...) {
        CancelEdit();
        throw;
    }
    TDataSet* main = FMetaSource->DataSet();
    const QString key = ok && queryTable ? FMetaSource->GetKeyValueInEditDataSet() : QString();
    return EndInsert(Sender, ok, queryTable, ed, [&](TKvGoAfterInsert AGo) {
        if (AGo == aiLast && main)
            main->Last();
        else if (AGo == aiInserted) {
            if (queryTable && !key.isEmpty())
                FMetaSource->SetKeyValue(key);
            else
                FMetaSource->EditingPart().GoInserted(FPosistionFields, PositionValues());
        } else if (AGo == aiNone && !current.isEmpty()) {
            FMetaSource->SetKeyValue(current);
        }
    });
}

bool TKvDBEditDlg::AddMaket(QObject* Sender)
{
    TDataSet* ed = BeginDialog(dtAddMaket, QStringLiteral("Добавление по образцу"));
    if (!ed)
        return false;
    const bool queryTable = FMetaSource->DataType() == dtQueryTable;
    TDataSet* shown = queryTable ? FMetaSource->DataSet() : ed;
    if (!shown || shown->IsEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Нет ни одной записи для добавления по образцу."));
        return false;
    }
    const QString current = queryTable ? CurrentShownKey() : QString();
    bool ok = false;
    try {
        if (queryTable) {
            if (OnKeepGridLayout)
                OnKeepGridLayout(Sender);
            FMetaSource->EditingPart().OpenEditDataSet(true);
        }
        QList<QPair<QString, QVariant>> copied;
        for (int i = 0; i < ed->FieldCount(); ++i) {
            TField* f = ed->Fields(i);
            if (f->Calculated() || f->Lookup())
                continue;
            const QVariant v = f->DataType() == ftLargeint && !f->IsNull() ? QVariant(f->AsString()) : f->Value();
            copied.append({f->FieldName(), v});
        }
        if (queryTable)
            FMetaSource->EditingPart().OpenEditDataSet(false);
        ed->Insert();
        FMetaSource->EditingPart().InsertNewValues();
        for (const auto& [name, value] : copied) {
            TField* f = ed->FindField(name);
            if (!f || f->ReadOnly())
                continue;
            if (f->DataType() == ftLargeint && !value.isNull())
                f->SetAsString(value.toString());
            else
                f->SetValue(value);
        }
        ok = Execute();
    } catch (...) {
        CancelEdit();
        throw;
    }
    return EndInsert(Sender, ok, queryTable, ed, [&](TKvGoAfterInsert AGo) {
        if (AGo == aiLast && ed->Active())
            ed->Last();
        else if (AGo == aiInserted)
            FMetaSource->EditingPart().GoInserted(FPosistionFields, PositionValues());
        else if (AGo == aiNone && !current.isEmpty())
            FMetaSource->SetKeyValue(current);
    });
}

bool TKvDBEditDlg::Delete(QObject* Sender)
{
    if (FMetaSource && FMetaSource->OnExecuteScriptEvent) {
        if (FMetaSource->DataType() == dtQueryTable && FMetaSource->EditDataSet()) {
            // The script sees the fields of the record being deleted: the edit data set stands on
            // it (its transaction, begun as it opens, goes on to the delete or ends with a refusal).
            TTransactionCalls calls([] {}, [] {},
                                    [this] {
                                        FMetaSource->CloseRelatedTables();
                                        FMetaSource->Rollback();
                                    });
            TTransactionGuard transaction(calls);
            FMetaSource->EditingPart().OpenEditDataSet(true);
            FMetaSource->ExecuteScript(FMetaSource->MetaData()->BeforeDeleteScript);
            transaction.Commit();
        } else {
            FMetaSource->ExecuteScript(FMetaSource->MetaData()->BeforeDeleteScript);
        }
    }
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    if (!ed)
        throw EKvException(QStringLiteral("Не указан источник"));
    bool deleted = false;
    if (FMetaSource->DataType() != dtQuery) {
        if (OnDeleteRecord)
            OnDeleteRecord(FEditDlg);
        if (FMetaSource->DataType() == dtTable) {
            if (!ed->IsEmpty()) {
                ed->Delete();
                deleted = true;
            }
            FMetaSource->Commit();
            if (deleted && OnRecordDeleted)
                OnRecordDeleted(FEditDlg);
        } else {
            if (OnKeepGridLayout)
                OnKeepGridLayout(Sender);
            {
                // The edit data set starts the meta source's transaction as it opens; the related
                // tables close before it ends, either way.
                TTransactionCalls calls([] {},
                                        [this] {
                                            FMetaSource->CloseRelatedTables();
                                            FMetaSource->Commit();
                                        },
                                        [this] {
                                            FMetaSource->CloseRelatedTables();
                                            FMetaSource->Rollback();
                                        });
                TTransactionGuard transaction(calls);
                FMetaSource->EditingPart().OpenEditDataSet(true);
                if (!ed->IsEmpty()) {
                    ed->Delete();
                    deleted = true;
                }
                transaction.Commit();
            }
            if (deleted && OnRecordDeleted)
                OnRecordDeleted(FEditDlg);
            FMetaSource->RefreshWithBookmark();
            if (OnRestoreGridLayout)
                OnRestoreGridLayout(Sender);
            if (!IsIBXEdit())
                ed->SetFiltered(false);
        }
    }
    RunScript(FMetaSource->MetaData()->AfterDeleteScript);
    return deleted;
}

// ---- Field buttons ----

QString TKvDBEditDlg::OwnKeyField(TKvMetaField* AMetaField) const
{
    return AMetaField->DotInName() ? FMetaSource->MetaTableRelations()
                                         .RelationByTableName(AMetaField->ExtractTableName())
                                         ->FieldName_From
                                   : AMetaField->FieldNameSolid().trimmed();
}

void TKvDBEditDlg::CallModalWindow(TKvDBCell* ACell)
{
    if (!OnCallModal) {
        Dialogs().ShowMessage(QStringLiteral("Не указано окно для вызова."));
        return;
    }
    TKvMetaFields& fields = FMetaSource->MetaFields();
    TKvMetaField* mf = nullptr;
    for (int i = 0; i < fields.Count() && !mf; ++i)
        if (fields.GetMetaField(i)->FieldNameSolid().trimmed() == ACell->DataSetName())
            mf = fields.GetMetaField(i);
    if (!mf)
        return;
    const auto [window, windowKeyField] = CutAtDash(mf->SwitchValue(QStringLiteral("WINDOW")));
    const QString ownKey = OwnKeyField(mf);
    QString windowKey = windowKeyField.isEmpty() ? ownKey : windowKeyField;
    QString ownKeys = ownKey;
    QString format;
    const bool related = mf->SwitchOn(QStringLiteral("RELATED"));
    if (related) {
        format = QLatin1Char('[') + windowKey + QLatin1Char(']');
        QStringList own, theirs;
        const QString upper = KvUpperCase(mf->FieldSwitch);
        int from = 0;
        for (;;) {
            const int p = int(upper.indexOf(QStringLiteral("RELATED"), from));
            if (p < 0)
                break;
            QString block = mf->FieldSwitch.mid(p + 7);
            const int semi = int(block.indexOf(QLatin1Char(';')));
            if (semi >= 0)
                block.truncate(semi);
            const auto [o, w] = CutAtDash(block);
            own << o;
            theirs << (w.isEmpty() ? o : w);
            from = p + 7;
        }
        ownKeys = own.join(QLatin1Char(';'));
        windowKey = theirs.join(QLatin1Char(';'));
    }
    TDataSet* ed = FMetaSource->EditDataSet();
    const QStringList ownList = ownKeys.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    TAskWindowRec request;
    request.Window = window;
    request.KeyFieldName = windowKey;
    // Several keys go as one text joined the way the pick gives them back; one key as it stands.
    if (ownList.size() > 1) {
        QStringList ownValues;
        for (const QString& name : ownList)
            ownValues << ed->FieldByName(name.trimmed())->AsString();
        request.Value = KvJoinKeyText(ownValues, QLatin1Char('|'));
    } else {
        request.Value = ownList.isEmpty() ? QString() : ed->FieldByName(ownList.first().trimmed())->AsString();
    }
    TField* cellField = ed->FieldByName(ACell->DataSetName());
    request.SelectedFieldName = cellField->FieldName();
    request.SelectedFieldCaption = cellField->DisplayLabel();
    request.SelectedFieldValue = cellField->Text();
    request.FormatDisplayStr = format;
    request.Accepted = true;
    const TAskWindowRec answer = OnCallModal(request);
    if (answer.Accepted) {
        if (!Editing(ed))
            ed->Edit();
        // One key takes the value whole; several split it as the pick joined them.
        const QStringList values = ownList.size() > 1 ? KvSplitKeyText(answer.Value, QLatin1Char('|'), true)
                                                      : QStringList{answer.Value};
        const TSystemWrite fill(ed); // the chosen keys, hidden and read-only ones too
        for (int i = 0; i < ownList.size(); ++i)
            ed->FieldByName(ownList.at(i).trimmed())->SetAsString(values.value(i));
        if (related)
            cellField->SetAsString(answer.DisplayStr);
    }
    if (FMetaScript)
        FMetaScript->SetMetaSource(FMetaSource);
    CellChanged(ACell);
}

void TKvDBEditDlg::ResetValue(TKvDBCell* ACell)
{
    if (!OnCallModal) {
        Dialogs().ShowMessage(QStringLiteral("Не указано окно для вызова."));
        return;
    }
    TKvMetaField* mf = ACell->MetaField();
    const QString key = OwnKeyField(mf);
    TKvMetaField* keyField = FMetaSource->MetaFields().MetaFieldByName(key);
    TDataSet* ed = FMetaSource->EditDataSet();
    if (!Editing(ed))
        ed->Edit();
    TField* f = ed->FieldByName(key);
    const TSystemWrite fill(ed);
    if (keyField->SwitchOn(QStringLiteral("DEFAULT")))
        f->SetAsString(keyField->SwitchValue(QStringLiteral("DEFAULT")).trimmed());
    else if (keyField->SwitchOn(QStringLiteral("IFEMPTY")))
        f->SetAsString(keyField->SwitchValue(QStringLiteral("IFEMPTY")).trimmed());
    else {
        f->Clear();
        if (TField* own = ed->FindField(ACell->DataSetName()); own && own != f && !own->Lookup() && !own->Calculated())
            own->Clear();
    }
    // A look-up name follows its key: the cell shows the name of the key just written (none
    // after a clear), not the one it showed before.
    if (TField* own = ed->FindField(ACell->DataSetName()); own && own != f && (own->Lookup() || own->Calculated()))
        ed->DataEvent(deFieldChange, reinterpret_cast<qintptr>(own));
    KvFocusControl(ACell->Control());
}

void TKvDBEditDlg::RunFieldScript(TKvDBCell* ACell)
{
    if (!FMetaScript)
        return;
    for (TKvDBCell* c : FCells)
        c->UpdateEditRecord();
    TDataSet* ed = FMetaSource->EditDataSet();
    // The window the dialog belongs to binds its source and link, whichever window bound them last.
    FMetaSource->DoBeforeExecuteScript();
    const TOwnScriptRuns runs(this);
    try {
        FMetaScript->ExecuteScriptFromField(ACell->MetaField()->SwitchValue(QStringLiteral("SCRIPT")),
                                            ed ? ed->FindField(ACell->DataSetName()) : nullptr);
        FScriptFailure.clear();
    } catch (const std::exception& e) {
        FScriptFailure = ExceptionMessage(e);
        throw;
    }
}

TKvDBEditDlg::TOwnScriptRuns::TOwnScriptRuns(TKvDBEditDlg* ADialog) : FDialog(ADialog)
{
    // The runs from here on are this dialog's: its closing stops them.
    FDepth = ADialog->FMetaScript ? ADialog->FMetaScript->RunningScripts() : -1;
    if (ADialog->FFieldScriptDepth < 0)
        ADialog->FFieldScriptDepth = FDepth;
}

TKvDBEditDlg::TOwnScriptRuns::~TOwnScriptRuns()
{
    if (FDialog->FFieldScriptDepth == FDepth)
        FDialog->FFieldScriptDepth = -1;
}

void TKvDBEditDlg::StopFieldScripts()
{
    if (FMetaScript && FFieldScriptDepth >= 0)
        FMetaScript->StopScriptsFrom(FFieldScriptDepth);
}

// ---- Field commands ----

TKvMetaField* TKvDBEditDlg::FirstWithSwitch(const QString& ASwitch) const
{
    TKvMetaFields& fields = FMetaSource->MetaFields();
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.GetMetaField(i)->SwitchOn(ASwitch))
            return fields.GetMetaField(i);
    return nullptr;
}

QString TKvDBEditDlg::ShownValue(TKvMetaField* AMetaField) const
{
    TDataSet* shown = FMetaSource->DataSet();
    TField* f = shown ? shown->FindField(AMetaField->FieldNameSolid().trimmed()) : nullptr;
    return f ? f->AsString().trimmed() : QString();
}

void TKvDBEditDlg::OpenFile()
{
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    TKvMetaField* mf = FMetaSource ? FirstWithSwitch(QStringLiteral("FILENAME")) : nullptr;
    if (!ed || !ed->Active() || !mf)
        return;
    const QString value = ShownValue(mf);
    if (value.isEmpty())
        Dialogs().ShowMessage(QStringLiteral("Не указан путь к файлу."));
    else if (QFileInfo(KvResolvePath(value)).isFile())
        Shell().OpenDocument(value);
    else
        Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + value);
}

void TKvDBEditDlg::CallMenu()
{
    TKvMetaField* mf = CallField(QStringLiteral("CALLMENU"));
    if (!mf || !OnCallMenu)
        return;
    TAskWindowRec request;
    request.Window = ShownValue(mf);
    OnCallMenu(request);
}

TKvMetaField* TKvDBEditDlg::CallField(const QString& ASwitch) const
{
    TDataSet* ed = FMetaSource ? FMetaSource->EditDataSet() : nullptr;
    return ed && ed->Active() ? FirstWithSwitch(ASwitch) : nullptr;
}

void TKvDBEditDlg::OpenShownAddress(const QString& ASwitch, const QString& AMissing,
                                    const std::function<QString(const QString&)>& AUrl)
{
    TKvMetaField* mf = CallField(ASwitch);
    if (!mf)
        return;
    const QString value = ShownValue(mf);
    if (value.isEmpty())
        Dialogs().ShowMessage(AMissing);
    else
        Shell().OpenUrl(AUrl(value));
}

void TKvDBEditDlg::CallEmail()
{
    OpenShownAddress(QStringLiteral("CALLEMAIL"), QStringLiteral("Не указан почтовый ящик."),
                     [](const QString& AValue) { return QStringLiteral("mailto:") + AValue; });
}

void TKvDBEditDlg::CallSite()
{
    // An address without a scheme is a web address.
    OpenShownAddress(QStringLiteral("CALLSITE"), QStringLiteral("Не указан сайт."), [](const QString& AValue) {
        return AValue.contains(QStringLiteral("://")) ? AValue : QStringLiteral("http://") + AValue;
    });
}
