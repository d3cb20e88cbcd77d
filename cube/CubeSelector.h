#pragma once
// The filter dialog of the cube: for every dimension the values the cube keeps (a check list per
// dimension), and the fact filter that keeps only the values of one dimension whose aggregated
// fact passes a comparison. TCubeSelectorDialog runs the form TfrmCubeSelector on an engine;
// OK replaces the engine's filters and builds it.
#include "cube/CubeCommon.h"
#include "framework/core/Component.h"

#include <QDialog>
#include <QPointer>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
class TCubeEngine;
class TKvRadioGroup;
class TTsRegistry;

class TfrmCubeSelector : public QDialog {
    Q_OBJECT
public:
    // The state pictures of the list rows.
    enum TStateImage { siFacts = 0, siFactsFiltered = 1, siAllTicked = 2, siSomeUnticked = 3 };
    static constexpr int kStateRole = Qt::UserRole + 1;

    explicit TfrmCubeSelector(QWidget* AOwner = nullptr);

    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    void SetCubeEngine(TCubeEngine* v) { FCubeEngine = v; }
    TTsRegistry* Registry() const { return FRegistry; }
    void SetRegistry(TTsRegistry* v) { FRegistry = v; }
    int SelectedDim() const { return FSelectedDim; }

    // Builds the lists from the engine (done once, when the form shows).
    void FormShow();
    // The value list of a dimension row (1 ... dimension count).
    QListWidget* CheckList(int ARow) const;
    // The current dimension's check list; nullptr with the facts row selected.
    QListWidget* CurrentCheckList() const;
    void SelectRow(int ARow);
    void SelectAll();
    void UnselectAll();
    void InvertSelect();
    void AdvancedMode();
    // Recounts a dimension row: its state picture and the ticked and total counts.
    void Recount(int ARow);
    // OK: replaces the engine's filters and builds it. A minimum or maximum that is no number
    // is reported and keeps the form open with the engine untouched.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FilterTypeChanged();
    void DimensionChanged();
    void ToggleRow(int ARow);
    void SetStateImage(int ARow, int AImage);

    // The form's widgets and commands, as the constructor lays them out.
    struct TUi {
        QTreeWidget* ListView = nullptr;
        QWidget* pnlCases = nullptr;
        QLabel* lblDimension = nullptr;
        QLabel* lblCase = nullptr;
        QLabel* lblAggregationType = nullptr;
        QLabel* lblFilterType = nullptr;
        QLabel* lblMin = nullptr;
        QLabel* lblMax = nullptr;
        QComboBox* cbxDimension = nullptr;
        QComboBox* cbxCase = nullptr;
        QComboBox* cbxFilterType = nullptr;
        QLineEdit* edtMin = nullptr;
        QLineEdit* edtMax = nullptr;
        TKvRadioGroup* rgpAggeregation = nullptr;
        QToolBar* ToolBar = nullptr;
        QMenu* PopupMenu = nullptr;
        QAction* actSelectAll = nullptr;
        QAction* actUnselectAll = nullptr;
        QAction* actInvertSelect = nullptr;
        QAction* actAdvancedMode = nullptr;
    };
    TUi FUi;

    QPointer<TCubeEngine> FCubeEngine;
    int FSelectedDim = 0;
    TTsRegistry* FRegistry = nullptr;
    std::vector<QListWidget*> FCheckLists; // by dimension, in cache order
    QStringList FDimensionNames;           // the cache names of the dimensions
    QStringList FCaseNames;                // the cache names of the facts
    bool FShown = false;
};

class TCubeSelectorDialog : public TComponent {
    Q_OBJECT
public:
    explicit TCubeSelectorDialog(QObject* AOwner = nullptr) : TComponent(AOwner) {}
    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    void SetCubeEngine(TCubeEngine* v) { FCubeEngine = v; }
    TTsRegistry* Registry() const { return FRegistry; }
    void SetRegistry(TTsRegistry* v) { FRegistry = v; }
    // True when the user confirmed with OK; false without an engine (no form shown).
    bool Execute();

private:
    QPointer<TCubeEngine> FCubeEngine;
    TTsRegistry* FRegistry = nullptr;
};
