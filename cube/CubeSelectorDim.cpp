#include "cube/CubeSelectorDim.h"

#include "foundation/controls/KvDialogButtons.h"
#include "foundation/TsReg.h"
#include "foundation/search/TsSearch.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

TfrmCubeSelectorDim::TfrmCubeSelectorDim(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmCubeSelectorDim"));
    setWindowTitle(QStringLiteral("Измерение"));
    resize(416, 166);
    FCaption = windowTitle();
    auto* grid = new QGridLayout(this);
    cbxCondition = new QComboBox(this);
    cbxCondition->setObjectName(QStringLiteral("cbxCondition"));
    cbxCondition->setToolTip(QStringLiteral("Имя поля"));
    cbxCondition->addItems({QStringLiteral("Содержит"), QStringLiteral("Не содержит"), QStringLiteral("Равно"),
                            QStringLiteral("Не равно"), QStringLiteral("Начинается с"),
                            QStringLiteral("Не начинается с"), QStringLiteral("Заканчивается на"),
                            QStringLiteral("Не заканчивается на"), QStringLiteral("Условие выбора")});
    cbxCondition->setCurrentIndex(-1);
    cbxSearchList = new QComboBox(this);
    cbxSearchList->setObjectName(QStringLiteral("cbxSearchList"));
    cbxSearchList->setEditable(true);
    cbxSearchList->setToolTip(QStringLiteral("Искомое значение"));
    cbxSearchList->setMaxVisibleItems(10);
    cbxSearchList->setInsertPolicy(QComboBox::NoInsert);
    rgrUse = new TKvRadioGroup(QStringLiteral("rgrUse"),
                               {QStringLiteral("&Выделить элементы"), QStringLiteral("&Добавить к выделенным"),
                                QStringLiteral("&Снять выделение")},
                               this);
    rgrRegister = new TKvRadioGroup(QStringLiteral("rgrRegister"),
                                    {QStringLiteral("&Учитывать регистр"), QStringLiteral("&Не учитывать регистр")}, this);
    grid->addWidget(cbxCondition, 0, 0);
    grid->addWidget(cbxSearchList, 0, 1);
    grid->addWidget(rgrUse, 1, 0);
    grid->addWidget(rgrRegister, 1, 1);
    grid->addWidget(new TKvDialogButtons(this), 2, 0, 1, 2);
}

void TfrmCubeSelectorDim::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    setWindowTitle(FCaption + QStringLiteral(" - ") + FDimensionLabel);
    if (FRegistry) {
        cbxCondition->setCurrentIndex(FRegistry->ReadInteger(QStringLiteral("SelectorDimCondition"), 0));
        rgrUse->SetItemIndex(FRegistry->ReadInteger(QStringLiteral("SelectorDimUse"), 0));
        rgrRegister->SetItemIndex(FRegistry->ReadInteger(QStringLiteral("SelectorDimRegister"), 1));
        const QString text = FRegistry->ReadString(QStringLiteral("SelectorDimText"), QString());
        cbxSearchList->clear();
        const int count = FRegistry->ReadInteger(QStringLiteral("SelectorDimListCount"), 0);
        for (int i = 0; i < count; ++i) {
            const QString entry = FRegistry->ReadString(QStringLiteral("SelectorDimList_%1").arg(i), QString());
            if (!entry.trimmed().isEmpty())
                cbxSearchList->addItem(entry);
        }
        cbxSearchList->setEditText(text);
    }
    cbxSearchList->setFocus();
}

bool TfrmCubeSelectorDim::Accept(const QString& AValue, const QString& ASearchText, int ACondition,
                                 bool ACaseSensitive) const
{
    const QString value = ACaseSensitive ? AValue : AValue.toUpper();
    const QString search = ACaseSensitive ? ASearchText : ASearchText.toUpper();
    // An empty search text occurs nowhere.
    const bool contains = !search.isEmpty() && value.contains(search);
    const bool begins = !search.isEmpty() && value.indexOf(search) == 0;
    const bool ends = value.right(search.size()) == search;
    switch (ACondition) {
    case cnInclude:
        return contains;
    case cnNonInclude:
        return !contains;
    case cnEqual:
        return value == search;
    case cnNonEqual:
        return value != search;
    case cnBegin:
        return begins;
    case cnNonBegin:
        return !begins;
    case cdEnd:
        return ends;
    case cdNonEnd:
        return !ends;
    default:
        return false;
    }
}

void TfrmCubeSelectorDim::done(int r)
{
    if (r != QDialog::Accepted) {
        QDialog::done(r);
        return;
    }
    const QString text = cbxSearchList->currentText();
    if (!text.trimmed().isEmpty()) {
        const int at = cbxSearchList->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (at >= 0)
            cbxSearchList->removeItem(at);
        cbxSearchList->insertItem(0, text);
        while (cbxSearchList->count() > kHistoryMax)
            cbxSearchList->removeItem(cbxSearchList->count() - 1);
        cbxSearchList->setEditText(text);
    }
    if (FCheckListBox) {
        FCheckListBox->setUpdatesEnabled(false);
        const bool caseSensitive = rgrRegister->ItemIndex() == 0;
        const int use = rgrUse->ItemIndex();
        for (int i = 0; i < FCheckListBox->count(); ++i) {
            QListWidgetItem* item = FCheckListBox->item(i);
            const bool accepted = Accept(item->text(), text, cbxCondition->currentIndex(), caseSensitive);
            if (use == 0)
                item->setCheckState(accepted ? Qt::Checked : Qt::Unchecked);
            else if (use == 1 && accepted)
                item->setCheckState(Qt::Checked);
            else if (use == 2 && accepted)
                item->setCheckState(Qt::Unchecked);
        }
        FCheckListBox->setUpdatesEnabled(true);
    }
    if (FRegistry) {
        FRegistry->WriteInteger(QStringLiteral("SelectorDimCondition"), cbxCondition->currentIndex());
        FRegistry->WriteInteger(QStringLiteral("SelectorDimUse"), rgrUse->ItemIndex());
        FRegistry->WriteInteger(QStringLiteral("SelectorDimRegister"), rgrRegister->ItemIndex());
        FRegistry->WriteString(QStringLiteral("SelectorDimText"), text);
        const int count = qMin(cbxSearchList->count(), kHistoryMax);
        FRegistry->WriteInteger(QStringLiteral("SelectorDimListCount"), count);
        for (int i = 0; i < count; ++i)
            FRegistry->WriteString(QStringLiteral("SelectorDimList_%1").arg(i), cbxSearchList->itemText(i));
    }
    QDialog::done(r);
}
