// The chooser of templates and link parameters.
#include "script/meta/KvMetaScriptTpl.h"
#include "framework/ui/PlainText.h"

#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/DialogService.h"
#include "framework/ui/TableFit.h"
#include "script/meta/KvScriptHighlighter.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Columns of the link grid.
enum { colNumber, colName, colType, colFieldFrom, colFieldTo, colSign, colValue, colSwitch, kColumns };
} // namespace

TfrmTemplates::TfrmTemplates(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmTemplates"));
    resize(600, 360);
    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    body->addLayout(left);
    pnlLang = new QWidget(this);
    auto* langLayout = new QHBoxLayout(pnlLang);
    langLayout->setContentsMargins(0, 0, 0, 0);
    langLayout->addWidget(new QLabel(QStringLiteral("Язык"), pnlLang));
    cbxLang = new QComboBox(pnlLang);
    cbxLang->addItems({LANG_NAME[tlPascal], LANG_NAME[tlSQL]});
    langLayout->addWidget(cbxLang, 1);
    left->addWidget(pnlLang);
    tlbLinks = new QToolBar(this);
    left->addWidget(tlbLinks);
    ListBox = new QListWidget(this);
    // The list of names stays narrow beside the template's text or the link's parameters.
    ListBox->setFixedWidth(160);
    left->addWidget(ListBox, 1);

    pages = new QStackedWidget(this);
    rchTemplate = new QPlainTextEdit(pages);
    rchTemplate->setReadOnly(true);
    rchTemplate->setObjectName(QStringLiteral("rchTemplate"));
    KvAddScriptCrayons((new TKvScriptHighlighter(rchTemplate->document()))->Crayons());
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(9);
    rchTemplate->setFont(f);
    pages->addWidget(rchTemplate);
    grdLinks = new QTableWidget(pages);
    grdLinks->setObjectName(QStringLiteral("grdLinks"));
    grdLinks->setColumnCount(kColumns);
    grdLinks->setHorizontalHeaderLabels({QStringLiteral("NUMBER"), QStringLiteral("Имя"), QStringLiteral("Тип"),
                                         QStringLiteral("Поле извлечения"), QStringLiteral("Поле вставки"),
                                         QStringLiteral("Знак"), QStringLiteral("Значение"), QStringLiteral("Переключатели")});
    grdLinks->setColumnHidden(colNumber, true);
    grdLinks->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLinks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdLinks->horizontalHeader()->setStretchLastSection(true);
    pages->addWidget(grdLinks);
    body->addWidget(pages, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    root->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The link commands are picture buttons (caption as hint), so that all four stand above the
    // narrow list.
    auto linkAction = [this](const char* name, const QString& caption, const char* picture,
                             void (TfrmTemplates::*slot)()) {
        auto* a = new QAction(QIcon::fromTheme(QString::fromLatin1(picture)), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(KvPlainToolTip(caption));
        connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
        tlbLinks->addAction(a);
    };
    tlbLinks->setToolButtonStyle(Qt::ToolButtonIconOnly);
    tlbLinks->setIconSize(QSize(16, 16));
    linkAction("actAddLink", QStringLiteral("Добавить связь"), "list-add", &TfrmTemplates::AddLink);
    linkAction("actRenameLink", QStringLiteral("Переименовать связь"), "edit-rename", &TfrmTemplates::RenameLink);
    linkAction("actDeleteLink", QStringLiteral("Удалить связь"), "edit-delete", &TfrmTemplates::DeleteLink);
    linkAction("actEditLink", QStringLiteral("Редактировать связь"), "document-edit", &TfrmTemplates::EditLink);

    connect(cbxLang, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { FillTemplates(); });
    connect(ListBox, &QListWidget::currentRowChanged, this, [this] { ShowCurrent(); });
    connect(ListBox, &QListWidget::itemDoubleClicked, this, [this] {
        if (!FLinksMode)
            accept();
    });
    connect(grdLinks, &QTableWidget::cellDoubleClicked, this, [this] {
        if (grdLinks->rowCount() > 0)
            accept();
    });
}

TfrmTemplates::~TfrmTemplates() = default;

void TfrmTemplates::PrepareTemplates(TTemplateLang ALang)
{
    FLinksMode = false;
    setWindowTitle(QStringLiteral("Вставка шаблона"));
    pnlLang->show();
    tlbLinks->hide();
    pages->setCurrentWidget(rchTemplate);
    cbxLang->setCurrentIndex(int(ALang));
    FillTemplates();
}

int TfrmTemplates::ShowTemplates(TTemplateLang ALang)
{
    PrepareTemplates(ALang);
    return Dialogs().ExecModal(this);
}

void TfrmTemplates::FillTemplates()
{
    if (FLinksMode || !FMetaScript)
        return;
    ListBox->clear();
    for (int i = 0; i < FMetaScript->TemplateCount(); ++i)
        if (int(FMetaScript->Template(i)->Lang()) == cbxLang->currentIndex())
            ListBox->addItem(FMetaScript->Template(i)->Name());
    if (ListBox->count())
        ListBox->setCurrentRow(0);
    ShowCurrent();
}

void TfrmTemplates::PrepareLinks()
{
    FLinksMode = true;
    setWindowTitle(QStringLiteral("Связи"));
    pnlLang->hide();
    tlbLinks->show();
    pages->setCurrentWidget(grdLinks);
    ListBox->clear();
    if (FMetaScript) {
        FMetaScript->PrepareLinks();
        for (int i = 0; i < FMetaScript->LinkCount(); ++i)
            ListBox->addItem(FMetaScript->Link(i)->Name());
    }
    if (ListBox->count())
        ListBox->setCurrentRow(0);
    ShowCurrent();
    // Without a link the grid is empty, and still its titles show whole.
    grdLinks->resizeColumnsToContents();
    KvWidenToShowColumns(this, grdLinks);
}

int TfrmTemplates::ShowLinks()
{
    PrepareLinks();
    return Dialogs().ExecModal(this);
}

void TfrmTemplates::ShowCurrent()
{
    QListWidgetItem* it = ListBox->currentItem();
    if (!FLinksMode) {
        QString code;
        if (it && FMetaScript)
            for (int i = 0; i < FMetaScript->TemplateCount(); ++i)
                if (FMetaScript->Template(i)->Name() == it->text()
                    && int(FMetaScript->Template(i)->Lang()) == cbxLang->currentIndex())
                    code = FMetaScript->Template(i)->Code();
        rchTemplate->setPlainText(code);
        return;
    }
    grdLinks->setRowCount(0);
    // The link commands follow the list whatever it now shows, no link included.
    UpdateLinkActions();
    IKvScriptLink* link = it && FMetaScript ? FMetaScript->GetLinkByName(it->text()) : nullptr;
    if (!link)
        return;
    QList<TKvScriptLinkParam> params;
    if (auto* details = dynamic_cast<IKvScriptLinkDetails*>(link))
        params = details->ScriptParameterDetails();
    else
        for (const auto& p : link->ScriptParameters()) {
            TKvScriptLinkParam d;
            d.Name = p.first;
            d.Value = p.second;
            params << d;
        }
    grdLinks->setRowCount(params.size());
    for (int r = 0; r < params.size(); ++r) {
        const TKvScriptLinkParam& p = params[r];
        const QString cells[kColumns] = {QString::number(r), p.Name, p.Type, p.FieldFrom, p.FieldTo, p.Sign, p.Value, p.Switch};
        for (int c = 0; c < kColumns; ++c)
            grdLinks->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (!params.isEmpty())
        grdLinks->setCurrentCell(0, colName);
    // Each column as wide as its title and values; the form widens for them, as far as the screen allows.
    grdLinks->resizeColumnsToContents();
    if (isVisible())
        KvWidenToShowColumns(this, grdLinks);
}

void TfrmTemplates::UpdateLinkActions()
{
    bool any = ListBox->currentItem() != nullptr;
    for (const char* name : {"actRenameLink", "actDeleteLink", "actEditLink"})
        if (auto* a = findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(any);
}

void TfrmTemplates::EditLink()
{
    QListWidgetItem* it = ListBox->currentItem();
    IKvScriptLink* link = it && FMetaScript ? FMetaScript->GetLinkByName(it->text()) : nullptr;
    auto* details = dynamic_cast<IKvScriptLinkDetails*>(link);
    if (!details) {
        Dialogs().ShowMessage(QStringLiteral("У связи нет редактора."));
        return;
    }
    if (details->EditScriptLink())
        ShowCurrent();
}

QString TfrmTemplates::GetResultString() const
{
    if (!FLinksMode)
        return rchTemplate->toPlainText();
    QListWidgetItem* it = ListBox->currentItem();
    int row = grdLinks->currentRow();
    if (!it || row < 0 || !grdLinks->item(row, colName))
        return QString();
    return QLatin1Char('[') + it->text() + QLatin1Char('.') + grdLinks->item(row, colName)->text() + QLatin1Char(']');
}

void TfrmTemplates::AddLink()
{
    QString name;
    if (!FMetaScript || !Dialogs().InputQuery(QStringLiteral("Добавить связь"), QStringLiteral("Имя связи"), name))
        return;
    IKvScriptLink* link = FMetaScript->AddLink(name);
    if (!link)
        return;
    ListBox->addItem(link->Name());
    ListBox->setCurrentRow(ListBox->count() - 1);
}

void TfrmTemplates::RenameLink()
{
    QListWidgetItem* it = ListBox->currentItem();
    if (!it || !FMetaScript)
        return;
    QString name = it->text();
    if (!Dialogs().InputQuery(QStringLiteral("Переименовать связь"), QStringLiteral("Имя связи"), name))
        return;
    if (FMetaScript->RenameLink(it->text(), name))
        it->setText(name);
}

void TfrmTemplates::DeleteLink()
{
    QListWidgetItem* it = ListBox->currentItem();
    if (!it || !FMetaScript || !YesNo(QStringLiteral("Удалить связь '%1'?").arg(it->text())))
        return;
    if (!FMetaScript->DeleteLink(it->text()))
        return;
    delete ListBox->takeItem(ListBox->row(it));
    if (ListBox->count())
        ListBox->setCurrentRow(0);
    ShowCurrent();
}
