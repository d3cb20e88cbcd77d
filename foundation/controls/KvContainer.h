#pragma once
// The command container under every component of a data window: a list of commands, each
// described by a button string, turned into a tool bar, a popup menu and actions. The tool bar,
// the menu and the caption are its own; tests find them by their object names ("ToolBar",
// "PopupMenu", "CaptionPanel").
#include "foundation/controls/KvControlTypes.h"

#include <QFrame>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class TShortcutDispatcher;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

// A configured button string cut into its five columns (the button editors fill it).
struct TKvButton {
    QString rHotKey;
    QString rCaption;
    QString rPicName;
    QString rType;
    QString rProcName;
    int rCode = -1;

    // Cuts a button string at "|" into the five texts; rCode becomes -1.
    static TKvButton FromString(const QString& AButtonString);
};

// The columns of a button string, each trimmed; a column the string lacks is empty. A hot key
// that names no key is kept as written and gives no shortcut.
struct TKvButtonColumns {
    QString HotKey;
    QString Caption;
    QString Picture;
    QString Switch;
    QString Procedure;
    static TKvButtonColumns Parse(const QString& AButtonString);
};

// The drop-down list of a command is one text of captions parted by ";" ("-" a line between
// them). A caption that holds ";" or a double quote, that is "-" itself or that has spaces at an
// end is written in double quotes (a quote inside doubled) and comes back whole, never as a line.
QString KvDropDownItem(const QString& ACaption);
// The list's captions joined as one drop-down text.
QString KvDropDownItems(const QStringList& ACaptions);
struct TKvDropDownEntry {
    QString Caption;
    bool Line = false; // "-": a line, no entry
};
// The entries of a drop-down text in order.
QList<TKvDropDownEntry> KvSplitDropDown(const QString& AText);
// The caption of the chosen entry of a drop-down list (an action of the list), as the list was
// given it: "&" in it is a character, not a shortcut mark. For another action, its text without
// its first "&"; empty for anything else.
QString KvDropDownCaption(QObject* ASender);

// One command of the container.
class TKvBillItem {
public:
    bool SubMenu = false;
    int CheckMenu = 0;
    QString SubMenuStr;
    TNotifyEvent ButtonProcedure;
    QString ButtonProcedureName;
    QString Caption;
    QString ShortCut;
    QString Switch;
    QString BitmapName;
    QString ButtonDescription;
    bool ButtonHide = false;
    bool Checked = false;
    bool DropDown = false;
    int SubMenuItemIndex = -1;
    bool Default = false;
    int CodeButton = -1;
    // The icon theme's picture the window chose for the command (a report's by its kind), shown
    // when the configuration gives the command no picture of its own.
    QString ThemePicture;

    // The controls built for the command by PrepareButtons (null until then).
    QPointer<QToolButton> ToolButton;   // null for hidden commands and separators
    QPointer<QAction> ToolBarItem;      // the tool-bar entry (a separator for "-"); null when hidden
    QPointer<QAction> MenuItem;         // the popup-menu entry
    QPointer<QAction> Action;           // the action that runs the command

    const QString& ButtonStr() const { return FButtonStr; }
    // Parses the columns; setting the same text again does nothing.
    void SetButtonStr(const QString& AValue);
    // The hint: the caption, or the caption, "|" and the description.
    QString Hint() const;

private:
    QString FButtonStr;
};

// The commands in order of addition; owns them.
class TKvBill {
public:
    int Count() const { return int(FItems.size()); }
    TKvBillItem* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TKvBillItem* FindByCodeButton(int ACode) const;
    TKvBillItem* Add(std::unique_ptr<TKvBillItem> AItem);
    void Clear() { FItems.clear(); }

private:
    std::vector<std::unique_ptr<TKvBillItem>> FItems;
};

class TKvContainer : public QFrame {
    Q_OBJECT
public:
    explicit TKvContainer(QWidget* AOwner = nullptr);
    ~TKvContainer() override;

    // The commands; PrepareButtons turns them into controls.
    TKvBill Bill;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnModified;

    // The actions in the order PrepareButtons created them (the last command first).
    const QList<QAction*>& Actions() const { return FActionList; }
    // The default command's index in Actions() and its procedure (-1 and none without one).
    int DefaultAction() const { return FDefaultAction; }
    const TNotifyEvent& DefaultProcedure() const { return FDefaultProcedure; }
    // The pictures loaded from the program's resources (none while a picture store is set).
    int ImageCount() const { return int(FImageList.size()); }
    bool Modified() const { return FModified; }
    // The width the tool bar asks for to show every command.
    int ButtonsWidth() const;

    IKvPictureStore* BitmapsBin() const { return FBitmapsBin; }
    void SetBitmapsBin(IKvPictureStore* AValue);

    void AddButton(const QString& AButtonString, TNotifyEvent AProcedure);
    void AddDropButton(const QString& AButtonString, const QString& AMenuItems, TNotifyEvent AProcedure,
                       int ASelectedItem);
    TKvBillItem* AddCommonButton(const QString& AButtonString, const QString& AMenuItems,
                                 TNotifyEvent AProcedure, int ASelectedItem);
    void AddButtonLine();
    void AddMenuLine();

    virtual void SetModified(bool AValue);
    void DoModify();
    virtual void ClearButtons();
    virtual void PrepareButtons();
    virtual void Prepare();
    virtual void FormButtons() {}

    // Calls AProc with Sender, or shows "Метод  не найден." when it is not set.
    void RunProc(const TNotifyEvent& AProc, QObject* Sender);
    // The click of a drop-down tool button: steps to the next entry of its list and runs it.
    void ButtonDropClick(QObject* Sender);

    // Whether the tool bar is wanted; it takes room only while it holds a visible command.
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool AValue);
    bool ShowCaptions() const;
    void SetShowCaptions(bool AValue);
    bool ShowButtonsLine() const { return FShowButtonsLine; }
    void SetShowButtonsLine(bool AValue);
    QString ComponentCaption() const;
    void SetComponentCaption(const QString& AValue);

    // The separator strings of AddButtonLine and AddMenuLine.
    static const QString ButtonLineString;
    static const QString MenuLineString;

protected:
    void MakeDropDown(TKvBillItem* AItem, QMenu* AMenuItem);
    // Shows the commands' pop-up menu at a point of the screen (the component's context menu).
    void ShowPopupMenu(const QPoint& AGlobalPos);
    // Runs the default command's action, when there is one (a double click or Enter on the
    // component).
    void TriggerDefaultAction();
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    struct TUi {
        QToolBar* ToolBar = nullptr;
        QMenu* PopupMenu = nullptr;
        QLabel* CaptionPanel = nullptr;
    };
    // Removes the built controls (tool bar, pop-up menu, actions, drop-down lists and pictures),
    // keeping the commands of Bill.
    void ClearControls();
    // Shows the tool bar when it is wanted and has a command to show.
    void UpdateToolBar();
    // The tool bar's rows: the bar itself, then the rows its buttons wrapped onto.
    QToolBar* NewToolBarRow(const QString& AName);
    QList<QToolBar*> ToolBarRows() const;
    QList<int> EntryWidths(QList<QAction*>& AEntries, int& AMargins, int& ASpacing) const;
    void WrapToolBar();
    void ShowToolBarRows();

    IKvPictureStore* FBitmapsBin = nullptr;
    bool FShowButtonsLine = false;
    bool FShowButtons = true;
    QList<QMenu*> FOwnMenus; // drop-down lists and sub-menus built by PrepareButtons
    QList<QAction*> FActionList;
    // The commands' keys come before the same keys of the widgets holding the container (an MDI
    // frame's "Close" on Ctrl+F4 and Ctrl+W), on which Qt would run neither.
    TShortcutDispatcher* FKeys = nullptr;
    // Pictures loaded from the program's resources when no picture store is set.
    QList<QIcon> FImageList;
    TNotifyEvent FDefaultProcedure;
    int FDefaultAction = -1;
    bool FModified = false;
    TUi FUi;
    QList<QToolBar*> FRows;
    QList<int> FRowOfEntry; // the row of each tool-bar entry, in command order (-1: a line left out)
    bool FWrapping = false;
};
