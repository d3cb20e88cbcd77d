#pragma once
// TfrmCubeSelectorDim: the condition dialog of the cube's filter dialog. Ticks or unticks the
// values of one dimension's check list by a text condition (contains, equals, begins with, ends
// with and their negations), with or without regard to letter case. With a registry object it
// remembers its choices and the last 20 search texts.
#include <QDialog>

class QComboBox;
class QListWidget;
class TKvRadioGroup;
class TTsRegistry;

enum TCondition { cnInclude, cnNonInclude, cnEqual, cnNonEqual, cnBegin, cnNonBegin, cdEnd, cdNonEnd };

class TfrmCubeSelectorDim : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHistoryMax = 20;

    explicit TfrmCubeSelectorDim(QWidget* AOwner = nullptr);

    const QString& DimensionLabel() const { return FDimensionLabel; }
    void SetDimensionLabel(const QString& v) { FDimensionLabel = v; }
    QListWidget* CheckListBox() const { return FCheckListBox; }
    void SetCheckListBox(QListWidget* v) { FCheckListBox = v; }
    TTsRegistry* Registry() const { return FRegistry; }
    void SetRegistry(TTsRegistry* v) { FRegistry = v; }

    // ACondition is the index of the condition list; any index past the eight conditions accepts nothing.
    virtual bool Accept(const QString& AValue, const QString& ASearchText, int ACondition, bool ACaseSensitive) const;

    // OK: applies the condition to the check list, remembers the search text, closes with OK.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct TUi {
        QComboBox* cbxCondition = nullptr;
        QComboBox* cbxSearchList = nullptr;
        TKvRadioGroup* rgrUse = nullptr;
        TKvRadioGroup* rgrRegister = nullptr;
    };
    TUi FUi;
    QString FDimensionLabel;
    QListWidget* FCheckListBox = nullptr;
    TTsRegistry* FRegistry = nullptr;
    QString FCaption;
};
