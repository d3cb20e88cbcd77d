#include "reports/KvRTFExportEdit.h"
#include "framework/ui/PlainText.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/Field.h"
#include "reports/KvRTFExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QLineEdit* NumberEdit(QWidget* AParent, const QString& AName)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(AName);
    // Only digits reach the number, pasted or dropped as well as typed (the keys are sorted out
    // by the form's filter).
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    return e;
}

int ToInt(const QLineEdit* AEdit, int AOld)
{
    bool ok = false;
    const int v = AEdit->text().trimmed().toInt(&ok);
    return ok ? v : AOld;
}
} // namespace

TFormRTFExportCfg::TFormRTFExportCfg(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("FormRTFExportCfg"));
    setWindowTitle(QStringLiteral("Параметры RTF-экспорта"));
    setFixedSize(459, 376);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(2);
    FUi.PageControl1 = new QTabWidget(this);
    FUi.PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(FUi.PageControl1);

    // Document parameters: the sizes and the margins side by side, each edit with its caption above
    // it, the files below them and the columns last, so that the page holds them all within the
    // dialog's fixed size.
    auto* page1 = new QWidget;
    auto* p1 = new QVBoxLayout(page1);
    p1->setContentsMargins(4, 4, 4, 4);
    p1->setSpacing(4);
    auto group = [](const QString& ATitle, QWidget* AParent) {
        auto* g = new QGroupBox(ATitle, AParent);
        auto* grid = new QGridLayout(g);
        grid->setContentsMargins(6, 2, 6, 4);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(1);
        return std::pair{g, grid};
    };
    // A caption above its edit, in two rows of the grid.
    auto labeled = [](QGridLayout* AGrid, int ARow, int ACol, const QString& ACaption, QWidget* AEdit, int ASpan = 1) {
        auto* label = new QLabel(ACaption, AGrid->parentWidget());
        label->setBuddy(AEdit);
        AGrid->addWidget(label, ARow, ACol, 1, ASpan);
        AGrid->addWidget(AEdit, ARow + 1, ACol, 1, ASpan);
    };
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    p1->addLayout(top);
    auto [sizes, sizesGrid] = group(QStringLiteral("  Размеры  "), page1);
    FUi.ComboBox1 = new QComboBox(sizes);
    FUi.ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    FUi.ComboBox1->addItems({QStringLiteral("Книжная"), QStringLiteral("Альбомная"), QStringLiteral("Другая")});
    FUi.LabeledEdit2 = NumberEdit(sizes, QStringLiteral("LabeledEdit2"));
    FUi.LabeledEdit1 = NumberEdit(sizes, QStringLiteral("LabeledEdit1"));
    labeled(sizesGrid, 0, 0, QStringLiteral("Ориентация"), FUi.ComboBox1, 2);
    labeled(sizesGrid, 2, 0, QStringLiteral("Высота"), FUi.LabeledEdit2);
    labeled(sizesGrid, 2, 1, QStringLiteral("Длина"), FUi.LabeledEdit1);
    top->addWidget(sizes);

    auto [margins, marginsGrid] = group(QStringLiteral("  Отступы  "), page1);
    FUi.LabeledEdit3 = NumberEdit(margins, QStringLiteral("LabeledEdit3"));
    FUi.LabeledEdit4 = NumberEdit(margins, QStringLiteral("LabeledEdit4"));
    FUi.LabeledEdit5 = NumberEdit(margins, QStringLiteral("LabeledEdit5"));
    FUi.LabeledEdit6 = NumberEdit(margins, QStringLiteral("LabeledEdit6"));
    labeled(marginsGrid, 0, 0, QStringLiteral("Отступ сверху"), FUi.LabeledEdit3);
    labeled(marginsGrid, 0, 1, QStringLiteral("Отступ слева"), FUi.LabeledEdit4);
    labeled(marginsGrid, 2, 0, QStringLiteral("Отступ справа"), FUi.LabeledEdit5);
    labeled(marginsGrid, 2, 1, QStringLiteral("Отступ снизу"), FUi.LabeledEdit6);
    top->addWidget(margins);

    auto [files, filesGrid] = group(QStringLiteral("  Файлы  "), page1);
    filesGrid->setVerticalSpacing(3);
    int fileRow = 0;
    auto fileEdit = [&](const QString& AName, const QString& ACaption, const QString& AHint) {
        auto* e = new TKvComboEdit(files);
        e->setObjectName(AName);
        e->SetEditType(TKvComboEdit::etFile);
        e->setToolTip(KvPlainToolTip(AHint));
        e->setFixedHeight(qMax(e->Edit()->minimumSizeHint().height(), e->findChild<QToolButton*>()->minimumSizeHint().height()));
        // The caption stands in the grid's first column, beside its chooser.
        auto* label = new QLabel(ACaption, files);
        label->setBuddy(e->Edit());
        filesGrid->addWidget(label, fileRow, 0, Qt::AlignRight | Qt::AlignVCenter);
        filesGrid->addWidget(e, fileRow, 1, 1, 2);
        ++fileRow;
        return e;
    };
    FUi.KvComboEdit1 = fileEdit(QStringLiteral("KvComboEdit1"), QStringLiteral("Заголовк документа"),
                            QStringLiteral("Содержимое этого документа будет отображено в начале экспортируемой части"));
    FUi.KvComboEdit2 = fileEdit(QStringLiteral("KvComboEdit2"), QStringLiteral("Подвал документа"),
                            QStringLiteral("Содержимое этого документа будет отображено в конце экспортируемой части"));
    FUi.KvComboEdit3 = fileEdit(QStringLiteral("KvComboEdit3"), QStringLiteral("Результат экспорта"),
                            QStringLiteral("В этот файл будет сохранен экспорт"));
    FUi.Edit1 = new QLineEdit(files);
    FUi.Edit1->setObjectName(QStringLiteral("Edit1"));
    FUi.Edit1->setReadOnly(true);
    auto* globalLabel = new QLabel(QStringLiteral("Путь к шаблонам"), files);
    globalLabel->setBuddy(FUi.Edit1);
    auto* speed = new QToolButton(files);
    speed->setObjectName(QStringLiteral("SpeedButton1"));
    speed->setText(QStringLiteral("?"));
    connect(speed, &QToolButton::clicked, this, [this] { KvGuard([&] { SpeedButton1Click(); }); });
    filesGrid->addWidget(globalLabel, fileRow, 0, Qt::AlignRight | Qt::AlignVCenter);
    filesGrid->addWidget(FUi.Edit1, fileRow, 1);
    filesGrid->addWidget(speed, fileRow, 2);
    p1->addWidget(files);

    auto [columns, columnsGrid] = group(QStringLiteral(" Колонки "), page1);
    FUi.edtMaxColumnWidth = NumberEdit(columns, QStringLiteral("edtMaxColumnWidth"));
    FUi.cbxAutosize = new QCheckBox(QStringLiteral("Авторазмер"), columns);
    FUi.cbxAutosize->setObjectName(QStringLiteral("cbxAutosize"));
    FUi.cbxAutosize->setEnabled(false);
    auto* widthLabel = new QLabel(QStringLiteral("Максимальная ширина"), columns);
    widthLabel->setBuddy(FUi.edtMaxColumnWidth);
    columnsGrid->addWidget(widthLabel, 0, 0);
    columnsGrid->addWidget(FUi.edtMaxColumnWidth, 0, 1);
    columnsGrid->addWidget(FUi.cbxAutosize, 0, 2);
    columnsGrid->setColumnStretch(3, 1);
    p1->addWidget(columns);
    p1->addStretch();
    FUi.PageControl1->addTab(page1, QStringLiteral("Параметры документа"));

    // Fields and functions.
    auto* page2 = new QWidget;
    auto* p2 = new QVBoxLayout(page2);
    p2->setContentsMargins(4, 4, 4, 4);
    p2->setSpacing(4);
    auto* fields = new QGroupBox(QStringLiteral("  Список полей для замены  "), page2);
    auto* fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(6, 2, 6, 4);
    FUi.Memo1 = new QPlainTextEdit(fields);
    FUi.Memo1->setObjectName(QStringLiteral("Memo1"));
    FUi.Memo1->setReadOnly(true);
    fieldsLayout->addWidget(FUi.Memo1);
    p2->addWidget(fields, 2);
    auto* funcs = new QGroupBox(QStringLiteral("  Встроенные функции  "), page2);
    auto* funcsLayout = new QVBoxLayout(funcs);
    funcsLayout->setContentsMargins(6, 2, 6, 4);
    funcsLayout->setSpacing(3);
    FUi.TreeView1 = new QTreeWidget(funcs);
    FUi.TreeView1->setObjectName(QStringLiteral("TreeView1"));
    FUi.TreeView1->setHeaderHidden(true);
    FUi.TreeView1->setRootIsDecorated(false);
    connect(FUi.TreeView1, &QTreeWidget::currentItemChanged, this, [this] { KvGuard([&] { TreeView1Change(); }); });
    FUi.Memo2 = new QPlainTextEdit(funcs);
    FUi.Memo2->setObjectName(QStringLiteral("Memo2"));
    FUi.Memo2->setReadOnly(true);
    funcsLayout->addWidget(FUi.TreeView1);
    funcsLayout->addWidget(FUi.Memo2);
    p2->addWidget(funcs, 5);
    FUi.PageControl1->addTab(page2, QStringLiteral("Дополнительно"));

    // Information.
    FUi.Memo3 = new QPlainTextEdit;
    FUi.Memo3->setObjectName(QStringLiteral("Memo3"));
    FUi.Memo3->setReadOnly(true);
    QFont bold = FUi.Memo3->font();
    bold.setBold(true);
    FUi.Memo3->setFont(bold);
    FUi.Memo3->setPlainText(QStringLiteral("ВНИМАНИЕ !\n\nДокументы, подставляемые до и после основного доумента \n"
                                       "создаются в MSWord  и сохраняются в формате RTF.\n\n"
                                       "При описании функции или поля для замены в документах, \n"
                                       "необходимо пользоваться функцией MSWord - \"Вставить поле\", \n"
                                       "тип поля - комментарий (comments)."));
    FUi.PageControl1->addTab(FUi.Memo3, QStringLiteral("Информация"));

    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    FUi.KvComPanel1->SetShowBtnAll(false);
    FUi.KvComPanel1->OnOkClick = [this](QObject*) {
        DefineProps();
        done(mrOk);
    };
    FUi.KvComPanel1->OnCancelClick = [this](QObject*) { done(mrCancel); };
    layout->addWidget(FUi.KvComPanel1);

    connect(FUi.ComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { KvGuard([&] { ComboBox1Change(); }); });
    for (QLineEdit* e : {FUi.LabeledEdit1, FUi.LabeledEdit2, FUi.LabeledEdit3, FUi.LabeledEdit4, FUi.LabeledEdit5, FUi.LabeledEdit6,
                         FUi.edtMaxColumnWidth})
        e->installEventFilter(this);
    // A size pasted into the width or the height is a size of its own, as a typed one is.
    for (QLineEdit* e : {FUi.LabeledEdit1, FUi.LabeledEdit2})
        connect(e, &QLineEdit::textEdited, this, [this] { FUi.ComboBox1->setCurrentIndex(2); });
}

void TFormRTFExportCfg::SetRTFExport(TKvRTFExport* AExport)
{
    FRTFExport = AExport;
    if (FRTFExport)
        FillFields(true);
}

void TFormRTFExportCfg::FillFields(bool ALists)
{
    FFilling = true;
    TKvRTFExport* w = FRTFExport;
    FUi.Edit1->setText(w->GlobalPath());
    FUi.LabeledEdit4->setText(QString::number(w->Page().MarginLeft));
    FUi.LabeledEdit5->setText(QString::number(w->Page().MarginRight));
    FUi.LabeledEdit3->setText(QString::number(w->Page().MarginTop));
    FUi.LabeledEdit6->setText(QString::number(w->Page().MarginBottom));
    FUi.LabeledEdit2->setText(QString::number(w->Page().PageHeight()));
    FUi.LabeledEdit1->setText(QString::number(w->Page().PageWidth()));
    FUi.ComboBox1->setCurrentIndex(int(w->Page().PageOrientation()));
    FUi.KvComboEdit1->SetText(w->TitlePath());
    FUi.KvComboEdit2->SetText(w->FooterPath());
    FUi.KvComboEdit3->SetText(w->OutPutFile());
    FUi.edtMaxColumnWidth->setText(QString::number(w->MaxColumnWidth()));
    FUi.cbxAutosize->setChecked(w->TBLAutoSize());
    if (ALists) {
        FUi.TreeView1->clear();
        QStringList names;
        w->GetBuildInFuncs(&names);
        for (const QString& n : names)
            FUi.TreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{n}));
        if (FUi.TreeView1->topLevelItemCount() > 0)
            FUi.TreeView1->setCurrentItem(FUi.TreeView1->topLevelItem(0));
        QStringList lines;
        if (TDataSet* data = w->OuterData()) {
            for (int i = 0; i < data->FieldCount(); ++i)
                lines << QLatin1Char('[') + data->Fields(i)->FieldName() + QLatin1Char(']');
        } else {
            QPalette pal = FUi.Memo1->palette();
            pal.setColor(QPalette::Text, Qt::red);
            FUi.Memo1->setPalette(pal);
            lines << QStringLiteral("Внешний источник данных не подключен.");
        }
        FUi.Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    }
    FFilling = false;
}

void TFormRTFExportCfg::DefineProps()
{
    TKvRTFExport* w = FRTFExport;
    if (!w)
        return;
    TRTFPage& page = w->Page();
    page.MarginLeft = ToInt(FUi.LabeledEdit4, page.MarginLeft);
    page.MarginRight = ToInt(FUi.LabeledEdit5, page.MarginRight);
    page.MarginTop = ToInt(FUi.LabeledEdit3, page.MarginTop);
    page.MarginBottom = ToInt(FUi.LabeledEdit6, page.MarginBottom);
    page.SetPageHeight(ToInt(FUi.LabeledEdit2, page.PageHeight()));
    page.SetPageWidth(ToInt(FUi.LabeledEdit1, page.PageWidth()));
    switch (FUi.ComboBox1->currentIndex()) {
    case 0:
        page.SetPageOrientation(poBook);
        break;
    case 1:
        page.SetPageOrientation(poAlbum);
        break;
    default:
        page.SetPageOrientation(poCustom);
        break;
    }
    w->SetTitlePath(FUi.KvComboEdit1->Text());
    w->SetFooterPath(FUi.KvComboEdit2->Text());
    w->SetOutPutFile(FUi.KvComboEdit3->Text());
    w->SetMaxColumnWidth(ToInt(FUi.edtMaxColumnWidth, 0));
    w->SetTBLAutoSize(FUi.cbxAutosize->isChecked());
}

void TFormRTFExportCfg::ComboBox1Change()
{
    if (FFilling || !FRTFExport)
        return;
    DefineProps();
    FillFields(false);
}

void TFormRTFExportCfg::TreeView1Change()
{
    FUi.Memo2->clear();
    if (FRTFExport && FUi.TreeView1->currentItem())
        FUi.Memo2->setPlainText(FRTFExport->GetDescrBuildInFunc(FUi.TreeView1->currentItem()->text(0)).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void TFormRTFExportCfg::SpeedButton1Click()
{
    Dialogs().MessageBox(Application()->Title(),
                         QStringLiteral("ВНИМАНИЕ!\nЕсли задан глобальный путь, в пути к документам, подключаемым до и\n"
                                        "после экспорта используется только название файла."),
                         mbOK, mtInformation);
}

bool TFormRTFExportCfg::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        const bool digit = key->text().size() == 1 && key->text().at(0).isDigit() && key->text().at(0).unicode() < 128;
        const bool backspace = key->key() == Qt::Key_Backspace;
        // Only a letter typed into the number is dropped: Ctrl+A and the other editing keys, Tab,
        // Enter and Esc (the dialog's) go their way.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool typed = !command && !key->text().isEmpty() && key->text().at(0).isPrint();
        if (typed && !digit)
            return true;
        if ((digit || backspace) && (AObject == FUi.LabeledEdit1 || AObject == FUi.LabeledEdit2))
            FUi.ComboBox1->setCurrentIndex(2);
    }
    return QDialog::eventFilter(AObject, AEvent);
}

bool TKvRTFExport::EditComponent()
{
    TFormRTFExportCfg form;
    form.SetRTFExport(this);
    return Dialogs().ExecModal(&form) == mrOk;
}
