#pragma once
// The multiple-choice dialog: moves entries between an "available" and a "chosen" list.
#include <QDialog>
#include <QListWidget>

class QLabel;
class QPushButton;
class TKvComPanel;

// A list box that drags its selected entry to its partner and takes drops from it.
class TKvChoiceListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TKvChoiceListBox(QWidget* parent = nullptr);
    // The list whose entries this one takes by drag and drop.
    void SetPartner(QListWidget* APartner) { FPartner = APartner; }
    std::function<void()> OnDropFromPartner;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QListWidget* FPartner = nullptr;
};

class TKvMultiStringDialog : public QDialog {
    Q_OBJECT
public:
    explicit TKvMultiStringDialog(QWidget* parent = nullptr);

    // On OK AListTo becomes the chosen entries in their order and the answer is true.
    bool ChooseMultiString(const QStringList& AListFrom, QStringList& AListTo, const QString& AWindowCaption,
                           const QString& AFromCaption, const QString& AToCaption);

    void MoveRight();    // ">"
    void MoveLeft();     // "<"
    void MoveAllRight(); // ">>"
    void MoveAllLeft();  // "<<"

private:
    struct TUi {
        QLabel* lblFrom = nullptr;
        QLabel* lblTo = nullptr;
        TKvChoiceListBox* lbxFrom = nullptr;
        TKvChoiceListBox* lbxTo = nullptr;
        QPushButton* btnRight = nullptr;
        QPushButton* btnLeft = nullptr;
        QPushButton* btnAllRight = nullptr;
        QPushButton* btnAllLeft = nullptr;
        TKvComPanel* pnlButtons = nullptr;
    };
    QStringList Chosen() const;
    void FillAvailable();
    static void SelectRow(QListWidget* list, int row);

    TUi FUi;
    QStringList FFrom;
};
