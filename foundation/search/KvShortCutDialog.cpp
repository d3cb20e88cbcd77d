#include "foundation/search/KvShortCutDialog.h"

#include "foundation/controls/KvComPanel.h"
#include "framework/core/Exception.h"
#include "framework/core/DialogService.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QVBoxLayout>

QStringList TShortCutDialogForm::KeyNames()
{
    QStringList keys;
    for (int i = 1; i <= 12; ++i)
        keys << QStringLiteral("F%1").arg(i);
    keys << QStringLiteral("DEL") << QStringLiteral("INS") << QStringLiteral("HOME") << QStringLiteral("END")
         << QStringLiteral("PGUP") << QStringLiteral("PGDOWN") << QStringLiteral("LEFT") << QStringLiteral("RIGHT")
         << QStringLiteral("UP") << QStringLiteral("DOWN") << QStringLiteral("SPACE") << QStringLiteral("BACKSPACE");
    for (char c = 'A'; c <= 'Z'; ++c)
        keys << QString(QLatin1Char(c));
    for (char c = '1'; c <= '9'; ++c)
        keys << QString(QLatin1Char(c));
    keys << QStringLiteral("0");
    return keys;
}

TShortCutDialogForm::TShortCutDialogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ShortCutDialogForm"));
    setWindowTitle(QStringLiteral("Выбор горячей клавиши"));
    resize(258, 219);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(8, 8, 8, 8);
    auto makeBox = [&](const QString& name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        box->setLayoutDirection(Qt::RightToLeft); // caption left of the box
        top->addWidget(box);
        return box;
    };
    FUi.chbCtrl = makeBox(QStringLiteral("chbCtrl"), QStringLiteral("CTRL+"));
    FUi.chbAlt = makeBox(QStringLiteral("chbAlt"), QStringLiteral("ALT+"));
    FUi.chbShift = makeBox(QStringLiteral("chbShift"), QStringLiteral("SHIFT+"));
    layout->addLayout(top);
    FUi.ListBox1 = new QListWidget(this);
    FUi.ListBox1->setObjectName(QStringLiteral("ListBox1"));
    FUi.ListBox1->addItems(KeyNames());
    layout->addWidget(FUi.ListBox1, 1);
    FUi.pnlButtons = new TKvComPanel(this);
    layout->addWidget(FUi.pnlButtons);
    connect(FUi.ListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
}

bool TShortCutDialogForm::Choose(QString& AShortCut)
{
    QString text = AShortCut.toUpper();
    const QString mods[] = {QStringLiteral("CTRL+"), QStringLiteral("ALT+"), QStringLiteral("SHIFT+")};
    QCheckBox* boxes[] = {FUi.chbCtrl, FUi.chbAlt, FUi.chbShift};
    for (int i = 0; i < 3; ++i) {
        const int p = text.indexOf(mods[i]);
        boxes[i]->setChecked(p >= 0);
        if (p >= 0)
            text.remove(p, mods[i].size());
    }
    FUi.ListBox1->setCurrentRow(-1);
    FUi.ListBox1->clearSelection();
    for (int i = 0; i < FUi.ListBox1->count(); ++i) {
        if (FUi.ListBox1->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
            FUi.ListBox1->setCurrentRow(i);
            break;
        }
    }
    if (Dialogs().ExecModal(this) != mrOk)
        return false;
    QListWidgetItem* key = FUi.ListBox1->currentItem();
    if (!key || !key->isSelected())
        throw EKvException(QStringLiteral("Не определена клавиша"));
    QString result;
    for (int i = 0; i < 3; ++i)
        if (boxes[i]->isChecked())
            result += mods[i];
    AShortCut = result + key->text();
    return true;
}
