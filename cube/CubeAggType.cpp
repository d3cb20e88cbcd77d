#include "cube/CubeAggType.h"

#include "cube/CubeEngine.h"
#include "foundation/controls/KvDialogButtons.h"
#include "foundation/search/TsSearch.h"
#include "framework/core/DialogService.h"
#include "framework/core/MessageCaption.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
constexpr int kAggRole = Qt::UserRole + 1;

const QStringList& AggregationNames()
{
    static const QStringList names{QStringLiteral("Сумма"), QStringLiteral("Минимум"), QStringLiteral("Максимум"),
                                   QStringLiteral("Среднее"), QStringLiteral("Количество")};
    return names;
}
} // namespace

QIcon CubeAggregationIcon(TAggregationType AType)
{
    static const char* const marks[] = {"Σ", "↓", "↑", "x̄", "#"};
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    QFont f = p.font();
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0, 0, 128));
    p.drawText(pix.rect(), Qt::AlignCenter, QString::fromUtf8(marks[int(AType)]));
    return QIcon(pix);
}

TfrmCubeAggType::TfrmCubeAggType(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmCubeAggType"));
    CubeSetHelpTopic(this, hcCubeAggType);
    setWindowTitle(QStringLiteral("Рассчитанные факты"));
    resize(400, 292);
    setMinimumSize(400, 220);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    ListView = new QListWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setMinimumWidth(200);
    RadioGroup = new TKvRadioGroup(QStringLiteral("RadioGroup"), AggregationNames(), this);
    if (auto* box = RadioGroup->findChild<QGroupBox*>())
        box->setTitle(QStringLiteral(" Тип агрегации "));
    RadioGroup->setFixedWidth(149);
    RadioGroup->setMinimumHeight(131);
    top->addWidget(ListView, 1);
    top->addWidget(RadioGroup, 0, Qt::AlignTop);
    outer->addLayout(top, 1);
    outer->addWidget(new TKvDialogButtons(this));
    connect(ListView, &QListWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    connect(ListView, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { StepAggregation(ListView->row(item)); });
    for (int i = 0; i < RadioGroup->Count(); ++i)
        connect(RadioGroup->Button(i), &QRadioButton::clicked, this, [this, i] { AggregationClicked(i); });
}

void TfrmCubeAggType::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !FShown) {
        FShown = true;
        FormShow();
    }
}

void TfrmCubeAggType::FormShow()
{
    ListView->clear();
    if (!FCubeEngine)
        return;
    TCubeCases& cases = FCubeEngine->Cases();
    for (int i = 0; i < cases.Count(); ++i) {
        const TCubeCase* c = cases.Items(i);
        const QString label = FCubeEngine->CubeSource() ? FCubeEngine->CubeSource()->GetLabelByFieldName(c->FieldName())
                                                        : c->FieldName();
        auto* item = new QListWidgetItem(label.isEmpty() ? c->FieldName() : label, ListView);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c->Visible() ? Qt::Checked : Qt::Unchecked);
        SetRowAggregation(i, c->AggregationType());
    }
    if (ListView->count() > 0) {
        ListView->setCurrentRow(0);
        ListView->item(0)->setSelected(true);
    }
    SelectionChanged();
}

TAggregationType TfrmCubeAggType::RowAggregation(int ARow) const
{
    return TAggregationType(ListView->item(ARow)->data(kAggRole).toInt());
}

void TfrmCubeAggType::SetRowAggregation(int ARow, TAggregationType AType)
{
    QListWidgetItem* item = ListView->item(ARow);
    item->setData(kAggRole, int(AType));
    item->setIcon(CubeAggregationIcon(AType));
}

void TfrmCubeAggType::SelectionChanged()
{
    const QList<QListWidgetItem*> selected = ListView->selectedItems();
    RadioGroup->setEnabled(!selected.isEmpty());
    if (selected.isEmpty())
        return;
    const int first = selected.first()->data(kAggRole).toInt();
    bool same = true;
    for (QListWidgetItem* item : selected)
        same = same && item->data(kAggRole).toInt() == first;
    RadioGroup->SetItemIndex(same ? first : -1);
}

void TfrmCubeAggType::AggregationClicked(int AIndex)
{
    for (QListWidgetItem* item : ListView->selectedItems())
        SetRowAggregation(ListView->row(item), TAggregationType(AIndex));
}

void TfrmCubeAggType::StepAggregation(int ARow)
{
    if (ARow < 0 || ARow >= ListView->count())
        return;
    const TAggregationType next = TAggregationType((int(RowAggregation(ARow)) + 1) % 5);
    SetRowAggregation(ARow, next);
    RadioGroup->SetItemIndex(int(next));
}

void TfrmCubeAggType::done(int r)
{
    if (r == QDialog::Accepted && FCubeEngine) {
        TCubeCases& cases = FCubeEngine->Cases();
        bool changed = false;
        bool anyVisible = false;
        const int n = qMin(cases.Count(), ListView->count());
        for (int i = 0; i < n; ++i) {
            TCubeCase* c = cases.Items(i);
            const TAggregationType agg = RowAggregation(i);
            const bool visible = ListView->item(i)->checkState() == Qt::Checked;
            changed = changed || c->AggregationType() != agg || c->Visible() != visible;
            c->SetAggregationType(agg);
            c->SetVisible(visible);
            anyVisible = anyVisible || visible;
        }
        if (!anyVisible && n > 0) {
            cases.Items(0)->SetVisible(true);
            changed = true;
        }
        if (changed)
            FCubeEngine->BuildCases();
    }
    QDialog::done(r);
}

bool TCubeAggDialog::Execute()
{
    if (!FCubeEngine)
        return false;
    if (FCubeEngine->Cases().Count() == 0) {
        Dialogs().MessageBox(MessageCaption(), CubeTexts().SmsgCubeAggNoCases, mbOK, mtError);
        return false;
    }
    TfrmCubeAggType form;
    form.SetCubeEngine(FCubeEngine);
    return Dialogs().ExecModal(&form) == mrOk;
}
