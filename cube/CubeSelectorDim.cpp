#include "cube/CubeSelectorDim.h"

#include "cube/CubeCommon.h"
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
    CubeSetHelpTopic(this, hcCubeSelectorDim);
    setWindowTitle(QStringLiteral("Измерение"));
    resize(416, 166);
    FCaption = windowTitle();
    auto* grid = new QGridLayout(this);
    FUi.cbxCondition = new QComboBox(this);
    FUi.cbxCondition->setObjectName(QStringLiteral("cbxCondition"));
    FUi.cbxCondition->setToolTip(QStringLiteral("Имя поля"));
    FUi.cbxCondition->addItems({QStringLiteral("Содержит"), QStringLiteral("Не содержит"), QStringLiteral("Равно"),
                            QStringLiteral("Не равно"), QStringLiteral("Начинается с"),
                            QStringLiteral("Не начинается с"), QStringLiteral("Заканчивается на"),
                            QStringLiteral("Не заканчивается на"), QStringLiteral("Условие выбора")});
    FUi.cbxCondition->setCurrentIndex(-1);
    FUi.cbxSearchList = new QComboBox(this);
    FUi.cbxSearchList->setObjectName(QStringLiteral("cbxSearchList"));
    FUi.cbxSearchList->setEditable(true);
    FUi.cbxSearchList->setToolTip(QStringLiteral("Искомое значение"));
    FUi.cbxSearchList->setMaxVisibleItems(10);
    FUi.cbxSearchList->setInsertPolicy(QComboBox::NoInsert);
    FUi.rgrUse = new TKvRadioGroup(QStringLiteral("rgrUse"),
                               {QStringLiteral("&Выделить элементы"), QStringLiteral("&Добавить к выделенным"),
                                QStringLiteral("&Снять выделение")},
                               this);
    FUi.rgrRegister = new TKvRadioGroup(QStringLiteral("rgrRegister"),
                                    {QStringLiteral("&Учитывать регистр"), QStringLiteral("&Не учитывать регистр")}, this);
    grid->addWidget(FUi.cbxCondition, 0, 0);
    grid->addWidget(FUi.cbxSearchList, 0, 1);
    grid->addWidget(FUi.rgrUse, 1, 0);
    grid->addWidget(FUi.rgrRegister, 1, 1);
    grid->addWidget(new TKvDialogButtons(this), 2, 0, 1, 2);
}

void TfrmCubeSelectorDim::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    setWindowTitle(FCaption + QStringLiteral(" - ") + FDimensionLabel);
    if (FRegistry) {
        FUi.cbxCondition->setCurrentIndex(FRegistry->ReadInteger(QStringLiteral("SelectorDimCondition"), 0));
        FUi.rgrUse->SetItemIndex(FRegistry->ReadInteger(QStringLiteral("SelectorDimUse"), 0));
        FUi.rgrRegister->SetItemIndex(FRegistry->ReadInteger(QStringLiteral("SelectorDimRegister"), 1));
        const QString text = FRegistry->ReadString(QStringLiteral("SelectorDimText"), QString());
        FUi.cbxSearchList->clear();
        const int count = FRegistry->ReadInteger(QStringLiteral("SelectorDimListCount"), 0);
        for (int i = 0; i < count; ++i) {
            const QString entry = FRegistry->ReadString(QStringLiteral("SelectorDimList_%1").arg(i), QString());
            if (!entry.trimmed().isEmpty())
                FUi.cbxSearchList->addItem(entry);
        }
        FUi.cbxSearchList->setEditText(text);
    }
    FUi.cbxSearchList->setFocus();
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
    const QString text = FUi.cbxSearchList->currentText();
    if (!text.trimmed().isEmpty()) {
        const int at = FUi.cbxSearchList->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (at >= 0)
            FUi.cbxSearchList->removeItem(at);
        FUi.cbxSearchList->insertItem(0, text);
        while (FUi.cbxSearchList->count() > kHistoryMax)
            FUi.cbxSearchList->removeItem(FUi.cbxSearchList->count() - 1);
        FUi.cbxSearchList->setEditText(text);
    }
    if (FCheckListBox) {
        FCheckListBox->setUpdatesEnabled(false);
        const bool caseSensitive = FUi.rgrRegister->ItemIndex() == 0;
        const int use = FUi.rgrUse->ItemIndex();
        for (int i = 0; i < FCheckListBox->count(); ++i) {
            QListWidgetItem* item = FCheckListBox->item(i);
            const bool accepted = Accept(item->text(), text, FUi.cbxCondition->currentIndex(), caseSensitive);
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
        FRegistry->WriteInteger(QStringLiteral("SelectorDimCondition"), FUi.cbxCondition->currentIndex());
        FRegistry->WriteInteger(QStringLiteral("SelectorDimUse"), FUi.rgrUse->ItemIndex());
        FRegistry->WriteInteger(QStringLiteral("SelectorDimRegister"), FUi.rgrRegister->ItemIndex());
        FRegistry->WriteString(QStringLiteral("SelectorDimText"), text);
        const int count = qMin(FUi.cbxSearchList->count(), kHistoryMax);
        FRegistry->WriteInteger(QStringLiteral("SelectorDimListCount"), count);
        for (int i = 0; i < count; ++i)
            FRegistry->WriteString(QStringLiteral("SelectorDimList_%1").arg(i), FUi.cbxSearchList->itemText(i));
    }
    QDialog::done(r);
}
