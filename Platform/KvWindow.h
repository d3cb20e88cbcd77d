#pragma once
// TKvWindow: the base of every window the main window shows in its MDI area (data windows,
// plug-in windows, the admin window). It carries the window's identifier (the menu code), its
// parameter file and its initial caption, keeps the placement of each window per user in the
// local "parameters/common.ini", and gives every window Escape (close) and Enter (accept a pick).
#include "framework/core/DialogService.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMdiArea;
class QMdiSubWindow;
class TKvIniFile;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// What a window asks of the main window it lives in (the info panel's tabs, the MDI area).
class IKvWindowHost {
public:
    virtual ~IKvWindowHost() = default;
    virtual QMdiArea* MdiArea() const = 0;
    virtual void AddUniqueTab(const QString& ACaption) = 0;
    virtual void DeleteUniqueTab(const QString& ACaption) = 0;
    virtual void SelectTab(const QString& ACaption) = 0;
};

class TKvWindow : public QWidget {
    Q_OBJECT
public:
    // AOwner is the main window (nullptr for a free-standing window); the window itself starts
    // without a parent and becomes an MDI child through SetFormStyle.
    TKvWindow(QObject* AOwner, int AId);
    ~TKvWindow() override;

    int Tag() const { return FTag; }
    void SetTag(int AValue) { FTag = AValue; }
    const QString& IniFilePath() const { return FIniFilePath; }
    void SetIniFilePath(const QString& AValue) { FIniFilePath = AValue; }
    const QString& InitialCaption() const { return FInitialCaption; }
    void SetInitialCaption(const QString& AValue) { FInitialCaption = AValue; }
    QString Caption() const { return windowTitle(); }
    void SetCaption(const QString& AValue);
    QObject* Owner() const { return FOwner; }
    IKvWindowHost* Host() const;

    // The placement section of a window identifier.
    static QString PlacementSection(int AId);
    // The user's placement file ("parameters/common.ini" of the user's local folder).
    static QString PlacementFile();

    virtual void LoadLocationWindow(TKvIniFile* AIniFile, const QString& ASection);
    virtual void SaveLocationWindow(TKvIniFile* AIniFile, const QString& ASection);

    // MDI child or a window of its own (hidden until shown; a modal pick).
    bool IsMdiChild() const;
    void SetMdiChild(bool AValue);
    // The frame; null while the frame is being destroyed (it is then no QMdiSubWindow any more).
    QMdiSubWindow* MdiFrame() const;
    // Bounds relative to the MDI client area (the frame's when an MDI child).
    QRect Bounds() const;
    void SetBounds(const QRect& ARect);
    TWindowState WindowState() const;
    void SetWindowState(TWindowState AState);
    // Brings the window to the front (the frame when an MDI child).
    void BringToFront();
    // Closes the window as the user would (its close handling decides: free, hide, keep).
    bool Close();
    // Frees the window now: its hide handling (placement) runs first, then BeforeFree; its close
    // handling does not.
    void Free();
    // Closed for good and about to be freed (it no longer counts among the MDI children).
    bool Released() const { return FReleased; }

    // The modal pick: the window shown in a dialog of its own; Enter accepts.
    int ShowModal();
    void SetModalResult(int AResult);
    int ModalResult() const { return FModalResult; }

    // The program ends by its user: the window asks about the work its freeing would drop (button
    // settings not applied, typed plan cells, menu edits) as its own close asks: Yes saves, No
    // drops, Cancel keeps the window and the program open (false).
    virtual bool AskToKeepWork() { return true; }
    // The program ends with nobody to ask (a signal, a shut-down message): the work the window
    // drops, named for the log (empty: none); nothing is asked about it afterwards.
    virtual QStringList DropUnsavedWork() { return {}; }

    // Decides what closing does (caFree by default).
    std::function<void(TKvWindow* Sender, TCloseAction& Action)> OnClose;

protected:
    // Placement and tab bookkeeping when the window (its frame) is shown or hidden.
    virtual void WindowShown();
    virtual void WindowHidden();
    virtual void FormActivate();
    // The button editors shown exactly in admin mode, and activated once the window is set up:
    // at every activation and when the window is shown modally.
    virtual void ShowAdminTools() {}
    virtual void FormClose(TCloseAction& Action);
    // The window is freed without closing (the program ends, a modal pick is done, a cached
    // window is dropped): the last moment it is whole.
    virtual void BeforeFree() {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    QPointer<QObject> FOwner;
    // Kept as a widget: a frame being destroyed deletes this window while it is only a QWidget,
    // and no look at it may cast it to what it was.
    QPointer<QWidget> FFrame;
    QPointer<QDialog> FModalDialog;
    int FTag = 0;
    QString FIniFilePath;
    QString FInitialCaption;
    int FModalResult = 0;
    bool FFreeing = false;
    bool FReleased = false;
    // The frame's Show is being handled, and the saved state to take once it is shown.
    bool FShowing = false;
    QRect FPendingBounds;
    TWindowState FPendingState = wsNormal;
    // The saved bounds the client area was too small for, and the cut bounds the frame took for
    // them: while the user leaves the frame as it was cut, it grows back with the area (the main
    // window maximised after the start-up windows opened) and its saved bounds stay saved.
    QRect FSavedBounds;
    QRect FCutBounds;
    void FollowArea(const QSize& AClient);
};
