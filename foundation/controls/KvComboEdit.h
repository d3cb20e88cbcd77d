#pragma once
// The labelled edit with a button: type a value or pick it with a calendar, a file or folder
// dialog or the caller's own chooser.
#include "foundation/controls/KvControlTypes.h"

#include <QFrame>
#include <QPointer>

#include <QLabel>
class QLineEdit;
class QToolButton;

class TKvComboEdit : public QFrame {
    Q_OBJECT
public:
    enum TEditType { etSimple, etComplex, etDate, etFile, etDirectory };
    enum TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };

    explicit TKvComboEdit(QWidget* AOwner = nullptr);
    ~TKvComboEdit() override;

    QLineEdit* Edit() const { return FEdit; }
    QToolButton* Button() const { return FButton; }
    QLabel* Label() const { return FLabel; }

    TEditType EditType() const { return FEditType; }
    void SetEditType(TEditType AValue);
    // The edit's text as typed; with a mask, unfilled places are blanks ("  .  .    ").
    QString Text() const;
    void SetText(const QString& AValue);
    QString Caption() const;
    void SetCaption(const QString& AValue);
    int LabelSpacing() const { return FLabelSpacing; }
    void SetLabelSpacing(int AValue);
    TLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TLabelPosition AValue);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    bool Showen() const { return FShowen; }
    void SetShowen(bool AValue);
    // A date edit's calendar also asks for the time.
    bool UseTime() const { return FUseTime; }
    void SetUseTime(bool AValue) { FUseTime = AValue; }
    // The file dialog's first folder (when the edit names no file yet) and its file filter.
    const QString& InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString& AValue) { FInitialDir = AValue; }
    const QString& Filter() const { return FFilter; }
    void SetFilter(const QString& AValue) { FFilter = AValue; }
    // A file edit for a file that is to be made: the button opens a save dialog instead of an
    // open dialog, which leaves the question whether to replace an existing file to the owner
    // (asked when the file is written).
    bool SaveDialog() const { return FSaveDialog; }
    void SetSaveDialog(bool AValue) { FSaveDialog = AValue; }
    // A path as the file system knows it (the configuration's macros replaced); the path itself
    // when it cannot be resolved on this workstation.
    static QString ResolvedPath(const QString& APath);

    TNotifyEvent OnExecute;
    TNotifyEvent BeforeChoose;
    TNotifyEvent AfterChoose;
    TNotifyEvent OnChange;

    void Execute(QObject* Sender);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void moveEvent(QMoveEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;
    void focusInEvent(QFocusEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;

private:
    void PlaceLabel();
    void LayoutEdit();
    QLineEdit* FEdit = nullptr;
    QToolButton* FButton = nullptr;
    QPointer<QLabel> FLabel;
    TEditType FEditType = etSimple;
    TLabelPosition FLabelPosition = lpLeft;
    int FLabelSpacing = 5;
    bool FEnabled = true;
    bool FShowen = true;
    bool FUseTime = false;
    bool FSaveDialog = false;
    QString FInitialDir;
    QString FFilter;
};
