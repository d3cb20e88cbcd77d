#pragma once
// TKvToolsConfig: the common base of the in-place editors of admin mode (the button editor of a
// data window, the menu editor of the admin window). A panel with a tool bar, a tree of the
// edited items, an option area with a caption line and a read-only description; it keeps the
// changed flag, can be blocked (a red warning, no editing) and offers a yes/no question, a text
// editor and a list chooser. Subclasses decide what the tree holds and fill the tool bar, the
// actions, the pictures and the option area through the virtual operations.
#include <QFrame>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

#include <functional>
#include <initializer_list>

class QAction;
class QLabel;
class QMenu;
class TShortcutDispatcher;
class QPlainTextEdit;
class QSplitter;
class QStyleOptionViewItem;
class QToolBar;
class TKvBitmapsBin;
class TKvComboEdit;
class TKvToolsConfig;

// An entry that is not in force (a hidden or switched-off button or menu item, a menu item out of
// the user's roles) is drawn grey, and silver while selected: the selection's own text colour
// would make it look like any other.
void KvDrawEntryGreyed(QStyleOptionViewItem& AOption);

// One command of an editor's action table: a caption "-" makes a delimiter (no method); the
// picture is a position in the editor's image list (-1 none).
template <class TEditor>
struct TKvToolsActionDef {
    const char* Name;
    const char* Caption;
    const char* Hint;
    int Picture;
    const char* Key;
    void (TEditor::*Run)();
};

// The tree of the editor: asks the editor before an in-place edit and routes drags inside it.
class TKvToolsTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TKvToolsTree(TKvToolsConfig* AEditor);
    QTreeWidgetItem* ItemFromIndex(const QModelIndex& AIndex) const { return itemFromIndex(AIndex); }
    // A name being typed in place goes into its node and the edit ends (a command started by its
    // key or tool button while the edit is open acts on the name as typed).
    void CommitEdit();

protected:
    // A name typed in place that the configuration file cannot hold is refused at once: the node
    // keeps its name, the user is told, and the edit opens again on the typed text.
    void NameChanged(QTreeWidgetItem* ANode, int AColumn);
    bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

private:
    TKvToolsConfig* FEditor;
    // The node being named in place and its name before.
    QTreeWidgetItem* FNamedNode = nullptr;
    QString FNameBefore;
};

class TKvToolsConfig : public QFrame {
    Q_OBJECT
public:
    explicit TKvToolsConfig(QWidget* AOwner = nullptr);
    ~TKvToolsConfig() override;

    // Sets the parent; a parent rebuilds the layout, the actions, the tool bar and the fields.
    void SetParent(QWidget* AParent);

    bool Blocked() const { return FBlocked; }
    // Blocking shows the warning "Конфигурирование заблокировано с компьютера " + owner name.
    void SetBlocked(bool AValue);
    const QString& IniFileOwneerName() const { return FIniFileOwnerName; }
    void SetIniFileOwneerName(const QString& AValue) { FIniFileOwnerName = AValue; }
    bool Changed() const { return FChanged; }
    virtual void SetChanged(bool AValue);
    int MaxCode() const { return FMaxCode; }
    void SetMaxCode(int AValue) { FMaxCode = AValue; }
    TKvBitmapsBin* BitmapsBin() const { return FBitmapsBin; }
    void SetBitmapsBin(TKvBitmapsBin* AValue);
    bool Active() const { return FActive; }
    // Switching on without a picture store raises "<class>: не задан контейнер с картинками".
    virtual void SetActive(bool AValue);
    QString Caption() const;
    void SetCaption(const QString& AValue);

    TKvToolsTree* MainTree() const { return FMainTree; }
    QToolBar* MainToolBar() const { return FMainToolBar; }
    QMenu* MainPopupMenu() const { return FMainPopupMenu; }
    const QList<QAction*>& MainActionList() const { return FMainActionList; }
    QPlainTextEdit* MainDescriptionField() const { return FMainDescriptionField; }
    QFrame* MainOptionPanel() const { return FMainOptionPanel; }
    QList<QIcon>& MainImageList() { return FMainImageList; }
    QLabel* CaptionLabel() const { return FCaptionLabel; }
    // The red warning of the blocked state (null until shown).
    QLabel* WarningLabel() const { return FWarningLabel; }
    // The class name in the editor's messages.
    QString ClassName() const;
    // The selected tree node (null for none).
    QTreeWidgetItem* SelectedNode() const;
    // The command of that object name (null for none).
    QAction* Action(const QString& AName) const;

    // A yes/no question (caption "Запрос"); true on Yes.
    bool Request(const QString& ARequest);
    // The text in an editor form "Редактирование"; on OK AText takes the text.
    bool EditStrings(QString& AText);
    // The list chooser over "caption=description" lines; AIndex in and out.
    bool ChooseString(int& AIndex, QStringList& AValues, const QString& ACaption);

    // The splitter beside the tree was moved.
    void MainTreeWidthChange();
    void OptionPanelResize();

    // Tree items with the editor's node events.
    QTreeWidgetItem* InsertNode(QTreeWidgetItem* AParent, int AIndex, const QString& AText);
    void DeleteNode(QTreeWidgetItem* ANode);
    void ClearTree();
    // The node's index among its siblings.
    static int NodeIndex(QTreeWidgetItem* ANode);
    // Moves ANode to just before ABefore (under ABefore's parent); no node events.
    void MoveNodeBefore(QTreeWidgetItem* ANode, QTreeWidgetItem* ABefore);

    // The tree's events (virtual slots of the editors).
    virtual bool MainTreeBeforeEdit(QTreeWidgetItem* ANode);
    virtual bool MainTreeDragOver(QTreeWidgetItem* ATarget);
    virtual void MainTreeDragDrop(QTreeWidgetItem* ATarget);
    virtual void MainTreeDblClick() = 0;
    virtual void MainTreeDrawItem(QTreeWidgetItem* ANode, QStyleOptionViewItem& AOption) = 0;
    virtual void MainTreeOnChange(QTreeWidgetItem* ANode) = 0;
    virtual void MainTreeNodeAdded(QTreeWidgetItem* ANode) = 0;
    virtual void MainDescriptionFieldDblClick() = 0;
    virtual void MainTreeDeletion(QTreeWidgetItem* ANode) = 0;

    virtual void ChangeAccess(bool AAccess);
    virtual void ClearOptionsFields();
    virtual void MakeWarning(const QString& AWarningText);
    virtual void SaveChanges();

protected:
    // The tree's width while the option fields have their room: a subclass's own width, or the
    // width kept in its file.
    int WantedTreeWidth() const { return FTreeWidth; }
    void SetTreeWidth(int AWidth);
    virtual void PrepareInterface();
    virtual void PrepareTools();
    virtual void PrepareActions();
    virtual void PrepareMainImageList();
    virtual void FillData() = 0;
    virtual void PrepareOptionPanel() = 0;

    // Adds an action to the list (owned by the panel); a caption "-" makes a delimiter.
    QAction* AddAction(const QString& AName, const QString& ACaption, const QString& AHint, int AImageIndex,
                       const QString& AShortCut);
    // Adds the commands of the table in order, each running its method of AEditor; while the
    // editor is blocked they are all disabled.
    template <class TEditor, size_t N>
    void AddActions(TEditor* AEditor, const TKvToolsActionDef<TEditor> (&ADefs)[N])
    {
        for (const TKvToolsActionDef<TEditor>& d : ADefs) {
            QAction* action = AddAction(QString::fromLatin1(d.Name), QString::fromUtf8(d.Caption),
                                        QString::fromUtf8(d.Hint), d.Picture, QString::fromLatin1(d.Key));
            if (d.Run) {
                auto run = d.Run;
                OnTriggered(action, [AEditor, run] { (AEditor->*run)(); });
            }
        }
        DisableActionsWhileBlocked();
    }
    void OnTriggered(QAction* AAction, const std::function<void()>& ARun);
    void DisableActionsWhileBlocked();
    // Puts every command on the tool bar and the popup menu, delimiters as separators on both;
    // APlace, when given, may place a command itself (true) instead.
    void PlaceActions(const std::function<bool(QAction*)>& APlace = nullptr);
    // Appends the admin pictures of these names to the image list.
    void AddPictures(std::initializer_list<const char*> ANames);
    // A read-only option field of the option panel: caption at the left, value in the column at
    // 130 pixels, the picture on its button, tag -1; its button runs AChoose.
    TKvComboEdit* AddOptionField(const QString& AName, int ATop, const QString& ACaption, const QString& AHint,
                                 const QString& APicture, const std::function<void()>& AChoose);
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

    QWidget* FOptionHolder = nullptr;

private:
    bool FBlocked = false;
    QString FIniFileOwnerName;
    bool FChanged = false;
    int FMaxCode = 0;
    TKvBitmapsBin* FBitmapsBin = nullptr;
    TKvToolsTree* FMainTree = nullptr;
    QToolBar* FMainToolBar = nullptr;
    QMenu* FMainPopupMenu = nullptr;
    QList<QAction*> FMainActionList;
    QPlainTextEdit* FMainDescriptionField = nullptr;
    QFrame* FMainOptionPanel = nullptr;
    QList<QIcon> FMainImageList;
    bool FActive = false;
    QLabel* FCaptionLabel = nullptr;
    QLabel* FWarningLabel = nullptr;
    QSplitter* FSplitter = nullptr;
    // The tree's width as set or dragged while the option fields had their room; a narrow editor
    // squeezes the tree below it, and the tree takes it back when the room returns.
    int FTreeWidth = 200;
    QWidget* FClientPanel = nullptr;
    TShortcutDispatcher* FKeys = nullptr;
    bool FLaidOut = false;
};

// The pictures of the admin editors by name (ADMIN_ADD, ADMIN_DELL, ...), from the icon theme.
QIcon KvAdminPicture(const QString& AName);
