#pragma once
// The hot-key dialog: composes a text such as CTRL+SHIFT+F5 for a button string.
#include <QDialog>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class TKvComPanel;

class TShortCutDialogForm : public QDialog {
    Q_OBJECT
public:
    explicit TShortCutDialogForm(QWidget* parent = nullptr);

    // Shows the dialog on AShortCut; on OK writes the composed text back and answers true.
    // OK without a key raises "Не определена клавиша".
    bool Choose(QString& AShortCut);

    // The key names of the list, in order.
    static QStringList KeyNames();

private:
    struct TUi {
        QCheckBox* chbCtrl = nullptr;
        QCheckBox* chbAlt = nullptr;
        QCheckBox* chbShift = nullptr;
        QListWidget* ListBox1 = nullptr;
        TKvComPanel* pnlButtons = nullptr;
    };
    TUi FUi;
};
