#pragma once
// The editors of the parameter links: the window link's form with its configured parameters,
// the received ones and the caption template, and the grid helpers both link editors share.
#include "data/KvExtraLink.h"

#include <QDialog>

#include <functional>

class QAction;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class TKvComPanel;
class TKvCoolDBGrid;

// The parameter grid: columns NAME, TYPE, FROM, TO, SIGN, VALUE, SWITCH.
void KvPrepareLinkGrid(TKvCoolDBGrid* AGrid, int ASwitchWidth, const QStringList& AFromLines,
                       const QStringList& ASwitchLines);
// One row per parameter; the "Внутри" signs leave the sign cell empty.
void KvFillLinkGrid(TKvCoolDBGrid* AGrid, const QList<TKvLinkParameterItems>& AItems);
QList<TKvLinkParameterItems> KvReadLinkGrid(TKvCoolDBGrid* AGrid);
// Every cell of a link grid fits the configuration file's code page; otherwise the grid goes to
// the row, the user is told naming the column, and false.
bool KvAcceptLinkGridTexts(TKvCoolDBGrid* AGrid);
// The rows of a list of parameters.
QList<TKvLinkParameterItems> KvLinkItems(const TKvExtraParameters& AParameters);

class TfrmExtraLinkEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExtraLinkEdit(QWidget* AParent = nullptr);

    // Fills the form from the link (the link the form works on: the editor's copy).
    void Prepare(TKvExtraLink* ALink);
    // Writes the configured parameters and the caption template into the link.
    void Apply(TKvExtraLink* ALink);
    // Called at OK once the texts are accepted: a failure (a window file that cannot be written)
    // is told and the form stays open with every edit.
    std::function<void()> Save;
    bool Saved() const { return FSaved; }

    void GetValues();
    void InsertParameter();
    void ShowVariable();
    void ShowFilter();

private:
    void FillGrids();
    bool FSaved = false;

    struct TUi {
        QTabWidget* PageControl = nullptr;
        QToolBar* tbParams = nullptr;
        TKvCoolDBGrid* grdParams = nullptr;
        QToolBar* tbOut = nullptr;
        TKvCoolDBGrid* grdOut = nullptr;
        QLineEdit* edtCaption = nullptr;
        QLineEdit* edtResult = nullptr;
        QPushButton* btnInsertParam = nullptr;
        QPushButton* btnShowVariable = nullptr;
        TKvComPanel* pnlButtons = nullptr;
        QAction* actAdd = nullptr;
        QAction* actDelete = nullptr;
        QAction* actClear = nullptr;
        QAction* actGetValues = nullptr;
        QAction* actUp = nullptr;
        QAction* actDown = nullptr;
        QAction* actPrepare = nullptr;
        QAction* actShowFilter = nullptr;
    };
    TUi FUi;
    TKvExtraLink* FLink = nullptr;
};
