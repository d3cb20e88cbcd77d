#pragma once
// The editor of a menu link: one grid of the parameters the calling side passes on.
#include "data/KvMetaLink.h"

#include <QDialog>

class QAction;
class QToolBar;
class TKvComPanel;
class TKvCoolDBGrid;

class TfrmMetaLinkEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMetaLinkEdit(QWidget* AParent = nullptr);

    void Prepare(const TKvMetaLink* ALink);
    // Types from their four words (any other text: FILTER), signs from the grid's words (an
    // empty or unknown sign: "=").
    void Apply(TKvMetaLink* ALink);

private:
    struct TUi {
        QToolBar* tbMain = nullptr;
        TKvCoolDBGrid* grdParams = nullptr;
        TKvComPanel* pnlButtons = nullptr;
        QAction* actAdd = nullptr;
        QAction* actDelete = nullptr;
        QAction* actClear = nullptr;
        QAction* actUp = nullptr;
        QAction* actDown = nullptr;
    };
    TUi FUi;
};
