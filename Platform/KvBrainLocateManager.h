#pragma once
// The search over the item columns of a planning grid: the item captions of the header row are
// tested column by column and the first match becomes the current column.
#include "foundation/search/TsSearch.h"

#include <QPointer>

class TKvBrainGrid;

class TKvBrainLocateManager : public TLocateManager {
    Q_OBJECT
public:
    explicit TKvBrainLocateManager(QObject* AOwner = nullptr);

    TKvBrainGrid* BrainGrid() const { return FBrainGrid; }
    void SetBrainGrid(TKvBrainGrid* AValue) { FBrainGrid = AValue; }

    void FillFieldList(TfrmLocateDlg* ALocateDlg) override;
    void Find(bool AQuickMode, QChar ANewChar) override;
    void FindAgain() override;
    bool RunFind(bool AFirst, TfrmLocateDlg* ALocateDlg) override;
    bool Accept(const QString& AFieldText, const QString& ASearchText) override;

    // The search text RunFind tests (taken from the dialog when one is given).
    QString SearchText;

private:
    QPointer<TKvBrainGrid> FBrainGrid;
};
