#include "reports/KvRTFExportEdit.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/db/Field.h"
#include "reports/KvRTFExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
QLineEdit* NumberEdit(QWidget* AParent, const QString& AName)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(AName);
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
    setFixedSize(467, 403);
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1);

    // Document parameters.
    auto* page1 = new QWidget;
    auto* p1 = new QVBoxLayout(page1);
    auto* sizes = new QGroupBox(QStringLiteral("  Размеры  "), page1);
    auto* sizesForm = new QFormLayout(sizes);
    ComboBox1 = new QComboBox(sizes);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Книжная"), QStringLiteral("Альбомная"), QStringLiteral("Другая")});
    LabeledEdit2 = NumberEdit(sizes, QStringLiteral("LabeledEdit2"));
    LabeledEdit1 = NumberEdit(sizes, QStringLiteral("LabeledEdit1"));
    sizesForm->addRow(QStringLiteral("Ориентация"), ComboBox1);
    sizesForm->addRow(QStringLiteral("Высота"), LabeledEdit2);
    sizesForm->addRow(QStringLiteral("Длина"), LabeledEdit1);
    p1->addWidget(sizes);

    auto* files = new QGroupBox(QStringLiteral("  Файлы  "), page1);
    auto* filesLayout = new QVBoxLayout(files);
    auto fileEdit = [&](const QString& AName, const QString& ACaption, const QString& AHint) {
        auto* e = new TKvComboEdit(files);
        e->setObjectName(AName);
        e->SetEditType(TKvComboEdit::etFile);
        e->SetCaption(ACaption);
        e->setToolTip(AHint);
        filesLayout->addWidget(e);
        return e;
    };
    KvComboEdit1 = fileEdit(QStringLiteral("KvComboEdit1"), QStringLiteral("Заголовк документа"),
                            QStringLiteral("Содержимое этого документа будет отображено в начале экспортируемой части"));
    KvComboEdit2 = fileEdit(QStringLiteral("KvComboEdit2"), QStringLiteral("Подвал документа"),
                            QStringLiteral("Содержимое этого документа будет отображено в конце экспортируемой части"));
    KvComboEdit3 = fileEdit(QStringLiteral("KvComboEdit3"), QStringLiteral("Результат экспорта"),
                            QStringLiteral("В этот файл будет сохранен экспорт"));
    auto* globalRow = new QHBoxLayout;
    globalRow->addWidget(new QLabel(QStringLiteral("Путь к шаблонам"), files));
    Edit1 = new QLineEdit(files);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    globalRow->addWidget(Edit1);
    auto* speed = new QToolButton(files);
    speed->setObjectName(QStringLiteral("SpeedButton1"));
    speed->setText(QStringLiteral("?"));
    connect(speed, &QToolButton::clicked, this, [this] { KvGuard([&] { SpeedButton1Click(); }); });
    globalRow->addWidget(speed);
    filesLayout->addLayout(globalRow);
    p1->addWidget(files);

    auto* margins = new QGroupBox(QStringLiteral("  Отступы  "), page1);
    auto* marginsForm = new QFormLayout(margins);
    LabeledEdit3 = NumberEdit(margins, QStringLiteral("LabeledEdit3"));
    LabeledEdit4 = NumberEdit(margins, QStringLiteral("LabeledEdit4"));
    LabeledEdit5 = NumberEdit(margins, QStringLiteral("LabeledEdit5"));
    LabeledEdit6 = NumberEdit(margins, QStringLiteral("LabeledEdit6"));
    marginsForm->addRow(QStringLiteral("Отступ сверху"), LabeledEdit3);
    marginsForm->addRow(QStringLiteral("Отступ слева"), LabeledEdit4);
    marginsForm->addRow(QStringLiteral("Отступ справа"), LabeledEdit5);
    marginsForm->addRow(QStringLiteral("Отступ снизу"), LabeledEdit6);
    p1->addWidget(margins);

    auto* columns = new QGroupBox(QStringLiteral(" Колонки "), page1);
    auto* columnsForm = new QFormLayout(columns);
    edtMaxColumnWidth = NumberEdit(columns, QStringLiteral("edtMaxColumnWidth"));
    cbxAutosize = new QCheckBox(QStringLiteral("Авторазмер"), columns);
    cbxAutosize->setObjectName(QStringLiteral("cbxAutosize"));
    cbxAutosize->setEnabled(false);
    columnsForm->addRow(QStringLiteral("Максимальная ширина"), edtMaxColumnWidth);
    columnsForm->addRow(cbxAutosize);
    p1->addWidget(columns);
    PageControl1->addTab(page1, QStringLiteral("Параметры документа"));

    // Fields and functions.
    auto* page2 = new QWidget;
    auto* p2 = new QVBoxLayout(page2);
    auto* fields = new QGroupBox(QStringLiteral("  Список полей для замены  "), page2);
    auto* fieldsLayout = new QVBoxLayout(fields);
    Memo1 = new QPlainTextEdit(fields);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    fieldsLayout->addWidget(Memo1);
    p2->addWidget(fields);
    auto* funcs = new QGroupBox(QStringLiteral("  Встроенные функции  "), page2);
    auto* funcsLayout = new QVBoxLayout(funcs);
    TreeView1 = new QTreeWidget(funcs);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { KvGuard([&] { TreeView1Change(); }); });
    Memo2 = new QPlainTextEdit(funcs);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    funcsLayout->addWidget(TreeView1);
    funcsLayout->addWidget(Memo2);
    p2->addWidget(funcs);
    PageControl1->addTab(page2, QStringLiteral("Дополнительно"));

    // Information.
    Memo3 = new QPlainTextEdit;
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setReadOnly(true);
    QFont bold = Memo3->font();
    bold.setBold(true);
    Memo3->setFont(bold);
    Memo3->setPlainText(QStringLiteral("ВНИМАНИЕ !\n\nДокументы, подставляемые до и после основного доумента \n"
                                       "создаются в MSWord  и сохраняются в формате RTF.\n\n"
                                       "При описании функции или поля для замены в документах, \n"
                                       "необходимо пользоваться функцией MSWord - \"Вставить поле\", "
                                       "тип поля - комментарий (comments)."));
    PageControl1->addTab(Memo3, QStringLiteral("Информация"));

    KvComPanel1 = new TKvComPanel(this);
    KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    KvComPanel1->SetShowBtnAll(false);
    KvComPanel1->OnOkClick = [this](QObject*) {
        DefineProps();
        done(mrOk);
    };
    KvComPanel1->OnCancelClick = [this](QObject*) { done(mrCancel); };
    layout->addWidget(KvComPanel1);

    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, [this] { KvGuard([&] { ComboBox1Change(); }); });
    for (QLineEdit* e : {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4, LabeledEdit5, LabeledEdit6,
                         edtMaxColumnWidth})
        e->installEventFilter(this);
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
    Edit1->setText(w->GlobalPath());
    LabeledEdit4->setText(QString::number(w->Page().MarginLeft));
    LabeledEdit5->setText(QString::number(w->Page().MarginRight));
    LabeledEdit3->setText(QString::number(w->Page().MarginTop));
    LabeledEdit6->setText(QString::number(w->Page().MarginBottom));
    LabeledEdit2->setText(QString::number(w->Page().PageHeight()));
    LabeledEdit1->setText(QString::number(w->Page().PageWidth()));
    ComboBox1->setCurrentIndex(int(w->Page().PageOrientation()));
    KvComboEdit1->SetText(w->TitlePath());
    KvComboEdit2->SetText(w->FooterPath());
    KvComboEdit3->SetText(w->OutPutFile());
    edtMaxColumnWidth->setText(QString::number(w->MaxColumnWidth()));
    cbxAutosize->setChecked(w->TBLAutoSize());
    if (ALists) {
        TreeView1->clear();
        QStringList names;
        w->GetBuildInFuncs(&names);
        for (const QString& n : names)
            TreeView1->addTopLevelItem(new QTreeWidgetItem(QStringList{n}));
        if (TreeView1->topLevelItemCount() > 0)
            TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
        QStringList lines;
        if (TDataSet* data = w->OuterData()) {
            for (int i = 0; i < data->FieldCount(); ++i)
                lines << QLatin1Char('[') + data->Fields(i)->FieldName() + QLatin1Char(']');
        } else {
            QPalette pal = Memo1->palette();
            pal.setColor(QPalette::Text, Qt::red);
            Memo1->setPalette(pal);
            lines << QStringLiteral("Внешний источник данных не подключен.");
        }
        Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    }
    FFilling = false;
}

void TFormRTFExportCfg::DefineProps()
{
    TKvRTFExport* w = FRTFExport;
    if (!w)
        return;
    TRTFPage& page = w->Page();
    page.MarginLeft = ToInt(LabeledEdit4, page.MarginLeft);
    page.MarginRight = ToInt(LabeledEdit5, page.MarginRight);
    page.MarginTop = ToInt(LabeledEdit3, page.MarginTop);
    page.MarginBottom = ToInt(LabeledEdit6, page.MarginBottom);
    page.SetPageHeight(ToInt(LabeledEdit2, page.PageHeight()));
    page.SetPageWidth(ToInt(LabeledEdit1, page.PageWidth()));
    switch (ComboBox1->currentIndex()) {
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
    w->SetTitlePath(KvComboEdit1->Text());
    w->SetFooterPath(KvComboEdit2->Text());
    w->SetOutPutFile(KvComboEdit3->Text());
    w->SetMaxColumnWidth(ToInt(edtMaxColumnWidth, 0));
    w->SetTBLAutoSize(cbxAutosize->isChecked());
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
    Memo2->clear();
    if (FRTFExport && TreeView1->currentItem())
        Memo2->setPlainText(FRTFExport->GetDescrBuildInFunc(TreeView1->currentItem()->text(0)).replace(QLatin1Char('\r'), QLatin1Char('\n')));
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
        const bool navigation = key->text().isEmpty() && key->key() != Qt::Key_Backspace;
        if (!digit && !backspace && !navigation)
            return true;
        if ((digit || backspace) && (AObject == LabeledEdit1 || AObject == LabeledEdit2))
            ComboBox1->setCurrentIndex(2);
    }
    return QDialog::eventFilter(AObject, AEvent);
}

bool TKvRTFExport::EditComponent()
{
    TFormRTFExportCfg form;
    form.SetRTFExport(this);
    return Dialogs().ExecModal(&form) == mrOk;
}
