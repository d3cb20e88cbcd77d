#pragma once
// TKvEnvironmentPanel: the panel along the bottom of the main window. Under a row of tabs (one
// per open data window; choosing one brings its window forward) it shows the user's unread
// internal messages, the current values of the environment variables the administrator chose for
// it, and a hint memo. It is the user's way to read, send, list and mark internal messages; each
// message command holds the message reader's polling back while it uses the message adapter.
// Its layout and chosen variables are the section "ENVIRONMENT_PANEL" of the configuration's
// "remote.ini", which only an administrator changes (splitters and the variable chooser show in
// administrator mode only).
#include <QFrame>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QToolButton;
class TDataSet;
class TKvDBGrid;
class TKvEnvironment;
class TKvMessage;
class TKvMessageAdapter;
class TKvMessageReader;

// A thin bar that resizes the widget it controls when dragged: a vertical bar changes the width
// of the widget on its left, a horizontal bar the height of the widget below it.
class TKvPanelSplitter : public QFrame {
    Q_OBJECT
public:
    TKvPanelSplitter(Qt::Orientation AOrientation, QWidget* AParent = nullptr);

    QWidget* Control = nullptr;
    int MinSize = 20;
    int MaxSize = 10000;
    // After the control took a new size through the bar.
    std::function<void()> OnMoved;

    Qt::Orientation Orientation() const { return FOrientation; }
    // Moves the bar by ADelta pixels (right or up makes the control bigger), as a drag does.
    void MoveBy(int ADelta);

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    Qt::Orientation FOrientation;
    bool FDragging = false;
    int FLast = 0;
};

class TKvEnvironmentPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int DefaultHeight = 70;
    static constexpr int DefaultListWidth = 250;
    static constexpr int ButtonColumnWidth = 16;

    explicit TKvEnvironmentPanel(QWidget* AParent = nullptr);
    ~TKvEnvironmentPanel() override;

    // Not owned; the panel forgets an environment or reader that is destroyed.
    TKvEnvironment* Environment() const;
    void SetEnvironment(TKvEnvironment* AValue);
    TKvMessageReader* MessageReader() const;
    // Connects the reader's notice of new messages to ReadMessages.
    void SetMessageReader(TKvMessageReader* AValue);
    // The adapter of the reader, or null.
    TKvMessageAdapter* MessageAdapter() const;

    // The users and the roles offered as recipients when a message is sent.
    void SetRecipients(const QStringList& AUsers, const QStringList& ARoles);
    // The text of the hint memo beside the lists.
    QString MemoText() const;
    void SetMemoText(const QString& AText);

    bool AdminMode() const { return FAdminMode; }
    void SetAdminMode(bool AValue);
    bool AdminMessages() const { return FAdminMessages; }
    void SetAdminMessages(bool AValue);
    // Set when the administrator changed the layout or the chosen variables.
    bool PanelChanged() const { return FPanelChanged; }
    void SetPanelChanged(bool AValue) { FPanelChanged = AValue; }

    // A tab was chosen (its caption).
    std::function<void(const QString& ACaption)> OnShowWindow;
    // How a shut-down message ends the program: when not set, the program's own exit without its
    // questions, asked for once the interface thread's loop has control again.
    std::function<void()> OnTerminate;
    // The shut-down messages the program obeys are marked read as it ends, while the message
    // connection is still open (the main window's exit calls it; a failure is logged).
    void MarkObeyedShutdownsRead();

    // The chosen variable names, in order.
    const QStringList& VariableNames() const { return FVariableNames; }
    void SetVariableNames(const QStringList& AValue) { FVariableNames = AValue; }
    int PanelHeight() const;
    void SetPanelHeight(int AValue);
    int MessagesWidth() const;
    void SetMessagesWidth(int AValue);
    int VariablesWidth() const;
    void SetVariablesWidth(int AValue);

    // The settings section (only when the file exists) and its writing.
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection);
    void UpdateSplitters();
    // The current values of the chosen variables; a name that is no variable raises the
    // environment's error.
    void ShowVariables();
    // Administrator only: the two-list choice of the shown variables.
    void ChooseVariables();

    // Tabs of the open windows, found by exact caption.
    bool AddUniqueTab(const QString& ACaption, QObject* AWindow);
    void SelectTab(const QString& ACaption);
    void DeleteUniqueTab(const QString& ACaption);
    QStringList TabCaptions() const;
    QString CurrentTab() const;
    // The caption a tab was added with (its shown text has each "&" doubled).
    QString TabCaption(int AIndex) const;
    QObject* TabWindow(int AIndex) const;

    // The listed unread messages (one per line of Messages).
    int MessageCount() const { return int(FMessages.size()); }
    TKvMessage* MessageAt(int AIndex) const;
    // Fills the list from the adapter's unread set; obeys a shut-down message.
    void ReadMessages();
    void ClearMessages();
    void RunMessageClick();
    // The message commands: nothing without a reader or adapter; EKvMessage without a message
    // connection alias; the reader is held for the whole command, also when it fails.
    void RunMessageEdit();
    void RunMessageSend();
    void RunMessageDelete();
    void RunMessageRefresh();
    void RunClearMessages();
    void RunAllMessages();
    // The commands of the all-messages window; Sender is the grid or a control inside it.
    void RunViewMessagesSetReadFlag(QObject* Sender);
    void RunViewMessagesDeleteAll(QObject* Sender);
    void RunViewMessagesClose(QObject* Sender);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    class TCommand;
    // Places the shown buttons of the messages column in their order.
    void ArrangeMessageButtons();
    // The alias check and the adapter of a message command; null when there is no adapter.
    TKvMessageAdapter* CommandAdapter();
    int SelectedLine() const;
    // Moves the unread set onto the message of a line; false when it is not there any more.
    bool LocateLine(TDataSet* AUnread, int ALine) const;
    void LayoutChanged();
    TKvPanelSplitter* ColumnSplitter(const QString& AName, QWidget* AControl);
    void TabChanged(int AIndex);
    static TKvDBGrid* FindGrid(QObject* ASender);

    // The panel's parts and commands, as the constructor lays them out.
    struct TUi {
        QTabBar* TabSet = nullptr;
        QListWidget* Messages = nullptr;
        QListWidget* Variables = nullptr;
        QPlainTextEdit* HintIfo = nullptr;
        QWidget* MessagesPanel = nullptr;
        QWidget* VariablesPanel = nullptr;
        QWidget* VariablesButtons = nullptr; // the column with the variable chooser
        TKvPanelSplitter* MessagesSplitter = nullptr;
        TKvPanelSplitter* VariablesSplitter = nullptr;
        QToolButton* btnSend = nullptr;
        QToolButton* btnDelete = nullptr;
        QToolButton* btnRefresh = nullptr;
        QToolButton* btnAll = nullptr;
        QToolButton* btnClear = nullptr;
        QToolButton* btnTune = nullptr;
        QMenu* MessagesMenu = nullptr;
        QAction* miAll = nullptr;
        QAction* miView = nullptr;
        QAction* miSend = nullptr;
        QAction* miDelete = nullptr;
        QAction* miRefresh = nullptr;
        QAction* miClear = nullptr;
    };
    TUi FUi;

    QPointer<TKvEnvironment> FEnvironment;
    QStringList FUsersList;
    QStringList FRolesList;
    QPointer<TKvMessageReader> FMessageReader;
    QStringList FVariableNames;
    std::vector<std::unique_ptr<TKvMessage>> FMessages;
    // The codes of the shut-down messages obeyed, to be marked read as the program ends.
    QList<int> FObeyedShutdowns;
    QList<QPointer<QObject>> FTabWindows;
    bool FAdminMode = false;
    bool FAdminMessages = false;
    bool FPanelChanged = false;
    bool FUpdatingTabs = false;
    // The data set of the open all-messages window.
    std::unique_ptr<TDataSet> FAllMessages;
};
