#pragma once
// The fact dialog of the cube: which facts are visible and how each is aggregated.
// TCubeAggDialog runs the form TfrmCubeAggType on an engine and rebuilds the engine's facts when
// the user confirms a change.
#include "cube/CubeCommon.h"
#include "framework/core/Component.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>

class QListWidget;
class TCubeEngine;
class TKvRadioGroup;

// The picture of an aggregation in the fact lists.
QIcon CubeAggregationIcon(TAggregationType AType);

class TfrmCubeAggType : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCubeAggType(QWidget* AOwner = nullptr);

    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    void SetCubeEngine(TCubeEngine* v) { FCubeEngine = v; }

    QListWidget* ListView;
    TKvRadioGroup* RadioGroup;

    // Fills the list from the engine (done when the form shows).
    void FormShow();
    // The aggregation a row holds.
    TAggregationType RowAggregation(int ARow) const;
    // A double click on a row steps its aggregation.
    void StepAggregation(int ARow);
    // Applies the list to the engine and closes with OK.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void SetRowAggregation(int ARow, TAggregationType AType);
    void SelectionChanged();
    void AggregationClicked(int AIndex);

    QPointer<TCubeEngine> FCubeEngine;
    bool FShown = false;
};

class TCubeAggDialog : public TComponent {
    Q_OBJECT
public:
    explicit TCubeAggDialog(QObject* AOwner = nullptr) : TComponent(AOwner) {}
    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    void SetCubeEngine(TCubeEngine* v) { FCubeEngine = v; }
    // True when the user confirmed with OK.
    bool Execute();

private:
    QPointer<TCubeEngine> FCubeEngine;
};
