#include "zuzoridiziza/Search.h"

#include "foundation/controls/KvComPanel.h"

#include <QCheckBox>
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
    layout->addWidget(new QLabel(QStringLiteral("Текст для поиска"), this));
    edtText = new QLineEdit(this);
    layout->addWidget(edtText);
    auto* group = new QGroupBox(QStringLiteral(" Область поиска "), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto box = [&](const QString& ACaption) {
        auto* b = new QCheckBox(ACaption, group);
        b->setChecked(true);
        groupLayout->addWidget(b);
        return b;
    };
    chbButtons = box(QStringLiteral("Кнопки"));
    chbTables = box(QStringLiteral("Таблицы"));
    chbFields = box(QStringLiteral("Поля"));
    chbSQL = box(QStringLiteral("Тексты запросов"));
    chbLinks = box(QStringLiteral("Связи"));
    layout->addWidget(group);
    KvComPanel1 = new TKvComPanel(this);
    layout->addWidget(KvComPanel1);
}

void TfrmSearch::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    edtText->setFocus();
}
