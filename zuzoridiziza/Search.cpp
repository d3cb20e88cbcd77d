#include "zuzoridiziza/Search.h"

#include "foundation/controls/KvComPanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TfrmSearch::TfrmSearch(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Поиск"));
    resize(295, 211);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("Текст для поиска"), this));
    FUi.edtText = new QLineEdit(this);
    FUi.edtText->setObjectName(QStringLiteral("edtText"));
    layout->addWidget(FUi.edtText);
    auto* group = new QGroupBox(QStringLiteral(" Область поиска "), this);
    // Two columns of boxes, in their order by rows: the dialog keeps its size with every caption whole.
    auto* groupLayout = new QGridLayout(group);
    groupLayout->setVerticalSpacing(0);
    int boxes = 0;
    auto box = [&](const QString& ACaption, const char* AName) {
        auto* b = new QCheckBox(ACaption, group);
        b->setObjectName(QLatin1String(AName));
        b->setChecked(true);
        groupLayout->addWidget(b, boxes / 2, boxes % 2);
        ++boxes;
        return b;
    };
    FUi.chbButtons = box(QStringLiteral("Кнопки"), "chbButtons");
    FUi.chbTables = box(QStringLiteral("Таблицы"), "chbTables");
    FUi.chbFields = box(QStringLiteral("Поля"), "chbFields");
    FUi.chbSQL = box(QStringLiteral("Тексты запросов"), "chbSQL");
    FUi.chbLinks = box(QStringLiteral("Связи"), "chbLinks");
    layout->addWidget(group);
    FUi.KvComPanel1 = new TKvComPanel(this);
    layout->addWidget(FUi.KvComPanel1);
}

void TfrmSearch::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    FUi.edtText->setFocus();
}

QString TfrmSearch::SearchText() const
{
    return FUi.edtText->text();
}

bool TfrmSearch::InButtons() const
{
    return FUi.chbButtons->isChecked();
}

bool TfrmSearch::InTables() const
{
    return FUi.chbTables->isChecked();
}

bool TfrmSearch::InFields() const
{
    return FUi.chbFields->isChecked();
}

bool TfrmSearch::InSQL() const
{
    return FUi.chbSQL->isChecked();
}

bool TfrmSearch::InLinks() const
{
    return FUi.chbLinks->isChecked();
}
