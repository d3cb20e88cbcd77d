#include "Platform/KvEnvironmentPanel.h"
#include "framework/ui/PlainText.h"

#include "foundation/controls/KvUtilsUi.h"

#include "Common/KvEnvironment.h"
#include "Common/KvMessage.h"
#include "Common/KvMessageAdapter.h"
#include "Common/KvMessageDialogs.h"
#include "Common/KvMessageReader.h"
#include "Common/KvProgramStart.h"
#include "reports/KvDBGrid.h"
#include "foundation/search/KvChooseMultiString.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/sql/SqlMessages.h"
#include "foundation/controls/ErrorWindow.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/text/FormatSettings.h"

#include <QAction>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kNoMessageConnection = QStringLiteral("Не настроено соединение с базой данных сообщений");

const QColor kInfoBk(255, 255, 225);   // clInfoBk
const QColor kAppWorkSpace(171, 171, 171); // clAppWorkSpace

// The six 16-pixel pictures of the panel's buttons, drawn once.
QIcon PanelPicture(const QString& AName)
{
    static QHash<QString, QIcon> cache;
    if (const auto it = cache.constFind(AName); it != cache.constEnd())
        return *it;
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 48);
    const QColor blue(40, 100, 200);
    const QColor red(200, 40, 40);
    const QColor green(40, 150, 60);
    if (AName == QLatin1String("ENVPANEL_SEND")) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(250, 250, 240));
        p.drawRect(QRectF(1.5, 4.5, 12, 8));
        p.drawPolyline(QPolygonF({QPointF(1.5, 4.5), QPointF(7.5, 9), QPointF(13.5, 4.5)}));
        p.setPen(QPen(green, 2));
        p.drawLine(QPointF(9, 14), QPointF(15, 14));
    } else if (AName == QLatin1String("ENVPANEL_DELETE")) {
        p.setPen(QPen(red, 2.2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else if (AName == QLatin1String("ENVPANEL_REFRESH")) {
        p.setPen(QPen(blue, 2));
        p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
        p.setBrush(blue);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(9, 0.5), QPointF(13.5, 3.5), QPointF(9, 6.5)}));
    } else if (AName == QLatin1String("ENVPANEL_ALL")) {
        p.setPen(QPen(ink, 1));
        for (int i = 0; i < 3; ++i) {
            p.setBrush(i == 2 ? QColor(250, 250, 240) : QColor(220, 220, 210));
            p.drawRect(QRectF(1.5 + i * 2, 2.5 + i * 3, 10, 6));
        }
    } else if (AName == QLatin1String("ENVPANEL_CLEAR")) {
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(250, 250, 240));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(QPen(red, 1.6));
        for (int y : {5, 8, 11})
            p.drawLine(QPointF(4, y), QPointF(12, y));
    } else if (AName == QLatin1String("ENVPANEL_TUNE")) {
        p.setPen(QPen(ink, 1));
        for (int y : {3, 8, 13})
            p.drawLine(QPointF(1, y), QPointF(15, y));
        p.setBrush(blue);
        p.drawRect(QRectF(3, 1, 3, 4));
        p.drawRect(QRectF(9, 6, 3, 4));
        p.drawRect(QRectF(5, 11, 3, 4));
    }
    p.end();
    const QIcon icon(pix);
    cache.insert(AName, icon);
    return icon;
}

QToolButton* ColumnButton(QWidget* AParent, QGridLayout* ALayout, const QString& AName, const QString& APicture,
                          const QString& AHint)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(AName);
    b->setAutoRaise(true);
    b->setFixedSize(TKvEnvironmentPanel::ButtonColumnWidth, TKvEnvironmentPanel::ButtonColumnWidth);
    b->setIconSize(QSize(16, 16));
    b->setIcon(PanelPicture(APicture));
    b->setToolTip(KvPlainToolTip(AHint));
    b->setFocusPolicy(Qt::NoFocus);
    ALayout->addWidget(b, ALayout->count(), 0);
    return b;
}

// A sub-panel: the list on the left and a column of 16-pixel buttons on its right, one above the
// other from the top.
QWidget* SubPanel(QWidget* AParent, const QString& AName, QListWidget*& AList, QWidget*& AColumn,
                  QGridLayout*& AColumnLayout)
{
    auto* panel = new QWidget(AParent);
    panel->setObjectName(AName);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    AList = new QListWidget(panel);
    AList->setMinimumWidth(40);
    // A list box of lines in its own sunken box: a line longer than the list is cut at the box's
    // edge, which stands drawn between the cut text and the button column (a message is read whole
    // in the hint area by a click), and no horizontal scroll bar takes a line's room.
    AList->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    AList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AList->setTextElideMode(Qt::ElideNone);
    layout->addWidget(AList, 1);
    AColumn = new QWidget(panel);
    AColumn->setFixedWidth(TKvEnvironmentPanel::ButtonColumnWidth);
    AColumnLayout = new QGridLayout(AColumn);
    AColumnLayout->setContentsMargins(0, 0, 0, 0);
    AColumnLayout->setSpacing(0);
    layout->addWidget(AColumn);
    return panel;
}

// The first line of a message text, trimmed.
QString FirstLine(const QString& AText)
{
    int end = AText.size();
    for (QChar c : {QLatin1Char('\r'), QLatin1Char('\n')}) {
        const int at = AText.indexOf(c);
        if (at >= 0)
            end = std::min(end, at);
    }
    return AText.left(end).trimmed();
}

} // namespace

// ---- TKvPanelSplitter -----------------------------------------------------------------------

TKvPanelSplitter::TKvPanelSplitter(Qt::Orientation AOrientation, QWidget* AParent)
    : QFrame(AParent)
    , FOrientation(AOrientation)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kAppWorkSpace);
    setPalette(pal);
    if (AOrientation == Qt::Vertical) {
        setFixedWidth(3);
        setCursor(Qt::SizeHorCursor);
    } else {
        setFixedHeight(3);
        setCursor(Qt::SizeVerCursor);
    }
}

void TKvPanelSplitter::MoveBy(int ADelta)
{
    if (!Control || ADelta == 0)
        return;
    const int old = FOrientation == Qt::Vertical ? Control->width() : Control->height();
    const int size = std::clamp(old + ADelta, MinSize, std::max(MinSize, MaxSize));
    if (size == old)
        return;
    if (FOrientation == Qt::Vertical)
        Control->setFixedWidth(size);
    else
        Control->setFixedHeight(size);
    if (OnMoved)
        OnMoved();
}

void TKvPanelSplitter::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(AEvent);
    FDragging = true;
    const QPoint g = AEvent->globalPosition().toPoint();
    FLast = FOrientation == Qt::Vertical ? g.x() : g.y();
}

void TKvPanelSplitter::mouseMoveEvent(QMouseEvent* AEvent)
{
    if (!FDragging)
        return QFrame::mouseMoveEvent(AEvent);
    const QPoint g = AEvent->globalPosition().toPoint();
    const int now = FOrientation == Qt::Vertical ? g.x() : g.y();
    // Right makes the left control wider; up makes the control below higher.
    const int delta = FOrientation == Qt::Vertical ? now - FLast : FLast - now;
    FLast = now;
    KvGuard([&] { MoveBy(delta); });
}

void TKvPanelSplitter::mouseReleaseEvent(QMouseEvent* AEvent)
{
    FDragging = false;
    QFrame::mouseReleaseEvent(AEvent);
}

namespace {

// A list's background and text colours.
void ColourList(QListWidget* AList, const QColor& ABase, const QColor& AText)
{
    QPalette pal = AList->palette();
    pal.setColor(QPalette::Base, ABase);
    pal.setColor(QPalette::Text, AText);
    AList->setPalette(pal);
}

} // namespace

// ---- TKvEnvironmentPanel --------------------------------------------------------------------

// A hidden bar that resizes AControl, a column of the panel.
TKvPanelSplitter* TKvEnvironmentPanel::ColumnSplitter(const QString& AName, QWidget* AControl)
{
    auto* splitter = new TKvPanelSplitter(Qt::Vertical, this);
    splitter->setObjectName(AName);
    splitter->Control = AControl;
    splitter->MinSize = 40 + ButtonColumnWidth;
    splitter->OnMoved = [this] { LayoutChanged(); };
    splitter->setVisible(false);
    return splitter;
}

TKvEnvironmentPanel::TKvEnvironmentPanel(QWidget* AParent)
    : QFrame(AParent)
{
    setObjectName(QStringLiteral("KvEnvironmentPanel"));
    setMinimumHeight(20);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(DefaultHeight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    FUi.TabSet = new QTabBar(this);
    FUi.TabSet->setObjectName(QStringLiteral("TabSet"));
    FUi.TabSet->setExpanding(false);
    FUi.TabSet->setDocumentMode(true);
    FUi.TabSet->setDrawBase(false);
    FUi.TabSet->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(FUi.TabSet);

    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addLayout(row, 1);

    QWidget* messagesColumn = nullptr;
    QGridLayout* messagesButtons = nullptr;
    FUi.MessagesPanel = SubPanel(this, QStringLiteral("pnlMessages"), FUi.Messages, messagesColumn, messagesButtons);
    FUi.Messages->setObjectName(QStringLiteral("Messages"));
    ColourList(FUi.Messages, palette().color(QPalette::Base), Qt::red);
    FUi.btnSend = ColumnButton(messagesColumn, messagesButtons, QStringLiteral("btnSend"),
                               QStringLiteral("ENVPANEL_SEND"), QStringLiteral("Отправить"));
    FUi.btnDelete = ColumnButton(messagesColumn, messagesButtons, QStringLiteral("btnDelete"),
                                 QStringLiteral("ENVPANEL_DELETE"), QStringLiteral("Удалить"));
    FUi.btnRefresh = ColumnButton(messagesColumn, messagesButtons, QStringLiteral("btnRefresh"),
                                  QStringLiteral("ENVPANEL_REFRESH"), QStringLiteral("Обновить"));
    FUi.btnAll = ColumnButton(messagesColumn, messagesButtons, QStringLiteral("btnAll"), QStringLiteral("ENVPANEL_ALL"),
                              QStringLiteral("Все сообщения"));
    FUi.btnClear = ColumnButton(messagesColumn, messagesButtons, QStringLiteral("btnClear"),
                                QStringLiteral("ENVPANEL_CLEAR"), QStringLiteral("Удалить все"));
    FUi.btnAll->setVisible(false);
    ArrangeMessageButtons();
    row->addWidget(FUi.MessagesPanel);

    FUi.MessagesSplitter = ColumnSplitter(QStringLiteral("MessagesSplitter"), FUi.MessagesPanel);
    row->addWidget(FUi.MessagesSplitter);

    QGridLayout* variablesButtons = nullptr;
    FUi.VariablesPanel =
        SubPanel(this, QStringLiteral("pnlVariables"), FUi.Variables, FUi.VariablesButtons, variablesButtons);
    FUi.Variables->setObjectName(QStringLiteral("Variables"));
    FUi.VariablesButtons->setObjectName(QStringLiteral("VariablesButtons"));
    ColourList(FUi.Variables, palette().color(QPalette::Button), Qt::black);
    FUi.btnTune = ColumnButton(FUi.VariablesButtons, variablesButtons, QStringLiteral("btnTune"),
                               QStringLiteral("ENVPANEL_TUNE"), QStringLiteral("Выбор переменных"));
    variablesButtons->setRowStretch(variablesButtons->rowCount(), 1);
    FUi.VariablesButtons->setVisible(false);
    row->addWidget(FUi.VariablesPanel);

    FUi.VariablesSplitter = ColumnSplitter(QStringLiteral("VariablesSplitter"), FUi.VariablesPanel);
    row->addWidget(FUi.VariablesSplitter);

    FUi.HintIfo = new QPlainTextEdit(this);
    FUi.HintIfo->setObjectName(QStringLiteral("HintIfo"));
    FUi.HintIfo->setReadOnly(true);
    FUi.HintIfo->setFrameShape(QFrame::NoFrame);
    {
        QPalette pal = FUi.HintIfo->palette();
        pal.setColor(QPalette::Base, kInfoBk);
        FUi.HintIfo->setPalette(pal);
    }
    row->addWidget(FUi.HintIfo, 1);

    SetMessagesWidth(DefaultListWidth);
    SetVariablesWidth(DefaultListWidth);

    // The popup menu of the messages sub-panel.
    FUi.MessagesMenu = new QMenu(this);
    FUi.MessagesMenu->setObjectName(QStringLiteral("MessagesMenu"));
    FUi.miAll =
        FUi.MessagesMenu->addAction(PanelPicture(QStringLiteral("ENVPANEL_ALL")), QStringLiteral("Все сообщения"));
    FUi.miView = FUi.MessagesMenu->addAction(QStringLiteral("Просмотреть"));
    FUi.MessagesMenu->setDefaultAction(FUi.miView);
    FUi.miSend =
        FUi.MessagesMenu->addAction(PanelPicture(QStringLiteral("ENVPANEL_SEND")), QStringLiteral("Отправить"));
    FUi.miDelete =
        FUi.MessagesMenu->addAction(PanelPicture(QStringLiteral("ENVPANEL_DELETE")), QStringLiteral("Удалить"));
    FUi.miRefresh =
        FUi.MessagesMenu->addAction(PanelPicture(QStringLiteral("ENVPANEL_REFRESH")), QStringLiteral("Обновить"));
    FUi.miClear =
        FUi.MessagesMenu->addAction(PanelPicture(QStringLiteral("ENVPANEL_CLEAR")), QStringLiteral("Удалить все"));
    for (QWidget* w : {FUi.MessagesPanel, static_cast<QWidget*>(FUi.Messages)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { FUi.MessagesMenu->popup(w->mapToGlobal(p)); });
    }

    const QList<std::pair<QObject*, void (TKvEnvironmentPanel::*)()>> commands{
        {FUi.btnSend, &TKvEnvironmentPanel::RunMessageSend},
        {FUi.btnDelete, &TKvEnvironmentPanel::RunMessageDelete},
        {FUi.btnRefresh, &TKvEnvironmentPanel::RunMessageRefresh},
        {FUi.btnAll, &TKvEnvironmentPanel::RunAllMessages},
        {FUi.btnClear, &TKvEnvironmentPanel::RunClearMessages},
        {FUi.btnTune, &TKvEnvironmentPanel::ChooseVariables},
        {FUi.miAll, &TKvEnvironmentPanel::RunAllMessages},
        {FUi.miView, &TKvEnvironmentPanel::RunMessageEdit},
        {FUi.miSend, &TKvEnvironmentPanel::RunMessageSend},
        {FUi.miDelete, &TKvEnvironmentPanel::RunMessageDelete},
        {FUi.miRefresh, &TKvEnvironmentPanel::RunMessageRefresh},
        {FUi.miClear, &TKvEnvironmentPanel::RunClearMessages}};
    for (const auto& [control, method] : commands) {
        auto run = [this, m = method](auto&&...) { (this->*m)(); };
        if (auto* b = qobject_cast<QToolButton*>(control))
            KvConnect(b, &QToolButton::clicked, this, run);
        else if (auto* a = qobject_cast<QAction*>(control))
            KvConnect(a, &QAction::triggered, this, run);
    }

    KvConnect(FUi.Messages, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { RunMessageClick(); });
    KvConnect(FUi.Messages, &QListWidget::currentRowChanged, this, [this](int) { RunMessageClick(); });
    KvConnect(FUi.Messages, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        RunMessageEdit();
        FUi.Messages->setFocus();
    });
    FUi.Messages->installEventFilter(this);
    KvConnect(FUi.TabSet, &QTabBar::currentChanged, this, [this](int AIndex) { TabChanged(AIndex); });
}

void TKvEnvironmentPanel::SetRecipients(const QStringList& AUsers, const QStringList& ARoles)
{
    FUsersList = AUsers;
    FRolesList = ARoles;
}

QString TKvEnvironmentPanel::MemoText() const
{
    return FUi.HintIfo->toPlainText();
}

void TKvEnvironmentPanel::SetMemoText(const QString& AText)
{
    FUi.HintIfo->setPlainText(AText);
}

TKvEnvironmentPanel::~TKvEnvironmentPanel()
{
    if (FMessageReader)
        FMessageReader->OnNewMessages = nullptr;
}

TKvEnvironment* TKvEnvironmentPanel::Environment() const
{
    return FEnvironment;
}

void TKvEnvironmentPanel::SetEnvironment(TKvEnvironment* AValue)
{
    FEnvironment = AValue;
}

TKvMessageReader* TKvEnvironmentPanel::MessageReader() const
{
    return FMessageReader;
}

void TKvEnvironmentPanel::SetMessageReader(TKvMessageReader* AValue)
{
    if (FMessageReader && FMessageReader != AValue)
        FMessageReader->OnNewMessages = nullptr;
    FMessageReader = AValue;
    if (!AValue)
        return;
    QPointer<TKvEnvironmentPanel> self(this);
    AValue->OnNewMessages = [self](QObject*) {
        if (self)
            self->ReadMessages();
    };
}

TKvMessageAdapter* TKvEnvironmentPanel::MessageAdapter() const
{
    return FMessageReader ? FMessageReader->Adapter() : nullptr;
}

// ---- layout ---------------------------------------------------------------------------------

int TKvEnvironmentPanel::PanelHeight() const
{
    return maximumHeight() == minimumHeight() ? maximumHeight() : height();
}

void TKvEnvironmentPanel::SetPanelHeight(int AValue)
{
    setFixedHeight(std::max(AValue, 20));
}

int TKvEnvironmentPanel::MessagesWidth() const
{
    return FUi.MessagesPanel->maximumWidth();
}

void TKvEnvironmentPanel::SetMessagesWidth(int AValue)
{
    FUi.MessagesPanel->setFixedWidth(std::max(AValue, FUi.MessagesSplitter ? FUi.MessagesSplitter->MinSize : 0));
}

int TKvEnvironmentPanel::VariablesWidth() const
{
    return FUi.VariablesPanel->maximumWidth();
}

void TKvEnvironmentPanel::SetVariablesWidth(int AValue)
{
    FUi.VariablesPanel->setFixedWidth(std::max(AValue, FUi.VariablesSplitter ? FUi.VariablesSplitter->MinSize : 0));
}

void TKvEnvironmentPanel::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    if (AFileName.isEmpty() || !QFileInfo::exists(AFileName))
        return;
    TKvIniFile ini(AFileName);
    FVariableNames = ini.ReadStrings(ASection, QStringLiteral("PANEL_VARNAME"));
    SetPanelHeight(ini.ReadInteger(ASection, QStringLiteral("PANEL_HEIGHT"), DefaultHeight));
    SetMessagesWidth(ini.ReadInteger(ASection, QStringLiteral("PANEL_MESSAGES_WIDTH"), DefaultListWidth));
    SetVariablesWidth(ini.ReadInteger(ASection, QStringLiteral("PANEL_VARIABLES_WIDTH"), DefaultListWidth));
    UpdateSplitters();
}

void TKvEnvironmentPanel::SaveToFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    ini.WriteStrings(ASection, QStringLiteral("PANEL_VARNAME"), FVariableNames);
    ini.WriteInteger(ASection, QStringLiteral("PANEL_HEIGHT"), PanelHeight());
    ini.WriteInteger(ASection, QStringLiteral("PANEL_MESSAGES_WIDTH"), MessagesWidth());
    ini.WriteInteger(ASection, QStringLiteral("PANEL_VARIABLES_WIDTH"), VariablesWidth());
    ini.UpdateFile();
}

void TKvEnvironmentPanel::UpdateSplitters()
{
    // The bars follow their sub-panels in the row; only their visibility is ours.
    FUi.MessagesSplitter->setVisible(FAdminMode);
    FUi.VariablesSplitter->setVisible(FAdminMode);
}

void TKvEnvironmentPanel::SetAdminMode(bool AValue)
{
    FAdminMode = AValue;
    FUi.VariablesButtons->setVisible(AValue);
    FUi.miAll->setVisible(true);
    UpdateSplitters();
}

void TKvEnvironmentPanel::SetAdminMessages(bool AValue)
{
    FAdminMessages = AValue;
    FUi.btnAll->setVisible(AValue);
    ArrangeMessageButtons();
}

void TKvEnvironmentPanel::ArrangeMessageButtons()
{
    // The shown buttons close up in their order down the column, with no gap for a hidden one.
    QWidget* column = FUi.btnSend->parentWidget();
    auto* grid = qobject_cast<QGridLayout*>(column->layout());
    const QList<QToolButton*> buttons{FUi.btnSend, FUi.btnDelete, FUi.btnRefresh, FUi.btnAll, FUi.btnClear};
    for (QToolButton* b : buttons)
        grid->removeWidget(b);
    int n = 0;
    for (QToolButton* b : buttons)
        if (!b->isHidden())
            grid->addWidget(b, n++, 0);
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowStretch(r, 0);
    grid->setRowStretch(n, 1);
}

void TKvEnvironmentPanel::LayoutChanged()
{
    if (!FAdminMode)
        return;
    FPanelChanged = true;
    QPalette pal = FUi.HintIfo->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Base));
    FUi.HintIfo->setPalette(pal);
}

void TKvEnvironmentPanel::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    // Only the height is a setting of the panel; the width follows the main window.
    if (AEvent->oldSize().isValid() && AEvent->oldSize().height() != AEvent->size().height())
        LayoutChanged();
}

// ---- variables ------------------------------------------------------------------------------

void TKvEnvironmentPanel::ShowVariables()
{
    FUi.Variables->clear();
    if (!FEnvironment)
        return;
    for (const QString& name : std::as_const(FVariableNames)) {
        // The line is the value alone; the variable's name is its tool tip.
        const QString value = FEnvironment->GetVariableValue(name);
        auto* item = new QListWidgetItem(value);
        item->setData(Qt::UserRole, value);
        item->setToolTip(KvPlainToolTip(name));
        FUi.Variables->addItem(item);
    }
}

void TKvEnvironmentPanel::ChooseVariables()
{
    if (!FAdminMode || !FEnvironment)
        return;
    QStringList all;
    const TKvEnvVariables& vars = FEnvironment->Variables();
    for (int i = 0; i < vars.Count(); ++i)
        all << vars.Items(i)->VarName;
    QStringList chosen = FVariableNames;
    TKvMultiStringDialog dialog(this);
    if (!dialog.ChooseMultiString(all, chosen, QStringLiteral("Выбор списка"), QStringLiteral("Возможно"),
                                  QStringLiteral("Выбрано")))
        return;
    FVariableNames = chosen;
    FPanelChanged = true;
    ShowVariables();
}

// ---- tabs -----------------------------------------------------------------------------------

QString TKvEnvironmentPanel::TabCaption(int AIndex) const
{
    return FUi.TabSet->tabData(AIndex).toString();
}

bool TKvEnvironmentPanel::AddUniqueTab(const QString& ACaption, QObject* AWindow)
{
    const QScopedValueRollback<bool> updating(FUpdatingTabs, true);
    for (int i = FUi.TabSet->count() - 1; i >= 0; --i) {
        if (TabCaption(i) == ACaption) {
            if (AWindow && !FTabWindows.value(i))
                FTabWindows[i] = AWindow;
            FUi.TabSet->setCurrentIndex(i);
            return false;
        }
    }
    // The window's caption is shown as it stands ("&" is no shortcut) and kept as the tab's data:
    // the tab is found by it, not by the shown text.
    const int index = FUi.TabSet->addTab(KvNoMnemonic(ACaption));
    FUi.TabSet->setTabData(index, ACaption);
    FTabWindows.insert(index, AWindow);
    FUi.TabSet->setCurrentIndex(index);
    return true;
}

void TKvEnvironmentPanel::SelectTab(const QString& ACaption)
{
    const QScopedValueRollback<bool> updating(FUpdatingTabs, true);
    for (int i = 0; i < FUi.TabSet->count(); ++i) {
        if (TabCaption(i) == ACaption) {
            FUi.TabSet->setCurrentIndex(i);
            return;
        }
    }
}

void TKvEnvironmentPanel::DeleteUniqueTab(const QString& ACaption)
{
    const QScopedValueRollback<bool> updating(FUpdatingTabs, true);
    for (int i = FUi.TabSet->count() - 1; i >= 0; --i) {
        if (TabCaption(i) == ACaption) {
            FUi.TabSet->removeTab(i);
            FTabWindows.removeAt(i);
            return;
        }
    }
}

QStringList TKvEnvironmentPanel::TabCaptions() const
{
    QStringList result;
    for (int i = 0; i < FUi.TabSet->count(); ++i)
        result << TabCaption(i);
    return result;
}

QString TKvEnvironmentPanel::CurrentTab() const
{
    return FUi.TabSet->currentIndex() >= 0 ? TabCaption(FUi.TabSet->currentIndex()) : QString();
}

QObject* TKvEnvironmentPanel::TabWindow(int AIndex) const
{
    return AIndex >= 0 && AIndex < FTabWindows.size() ? FTabWindows[AIndex].data() : nullptr;
}

void TKvEnvironmentPanel::TabChanged(int AIndex)
{
    // Only the user's choice shows a window: the openers and the windows themselves select
    // their tabs while they are being shown already.
    if (FUpdatingTabs || AIndex < 0)
        return;
    if (OnShowWindow)
        OnShowWindow(TabCaption(AIndex));
}

// ---- messages -------------------------------------------------------------------------------

TKvMessage* TKvEnvironmentPanel::MessageAt(int AIndex) const
{
    return AIndex >= 0 && AIndex < MessageCount() ? FMessages[size_t(AIndex)].get() : nullptr;
}

void TKvEnvironmentPanel::ClearMessages()
{
    FUi.Messages->clear();
    FMessages.clear();
}

void TKvEnvironmentPanel::ReadMessages()
{
    TKvMessageAdapter* adapter = MessageAdapter();
    FUi.Messages->setUpdatesEnabled(false);
    const QSignalBlocker block(FUi.Messages);
    ClearMessages();
    bool shutdown = false;
    try {
        TDataSet* unread = adapter && adapter->Prepared() ? adapter->GetUnreadedMessages() : nullptr;
        if (unread && unread->Active()) {
            for (unread->First(); !unread->Eof(); unread->Next()) {
                auto message = std::make_unique<TKvMessage>();
                TKvCustomMessageAdapter::FillMessageFromDataSet(message.get(), unread);
                // A shut-down message ends the program of every user it reaches; only one the
                // administrator sent is obeyed. It stays unread until the program ends, so one
                // whose end never came (the program killed on the way) comes back.
                if (KvMayObeyShutdown(*message)) {
                    if (!FObeyedShutdowns.contains(message->Code_Message))
                        FObeyedShutdowns.append(message->Code_Message);
                    shutdown = true;
                }
                FUi.Messages->addItem(QLatin1Char('[') + DateToStr(message->Date) + QStringLiteral("] ") +
                                      FirstLine(message->Text));
                FMessages.push_back(std::move(message));
            }
        }
    } catch (...) {
        FUi.Messages->setUpdatesEnabled(true);
        throw;
    }
    FUi.Messages->setUpdatesEnabled(true);
    if (shutdown) {
        if (OnTerminate)
            OnTerminate();
        else
            // Not from inside the reader's notice: the program's exit waits for the reader.
            QTimer::singleShot(0, qApp, [] { KvRequestProgramEnd(); });
    }
}

void TKvEnvironmentPanel::MarkObeyedShutdownsRead()
{
    TKvMessageAdapter* adapter = MessageAdapter();
    if (FObeyedShutdowns.isEmpty() || !adapter)
        return;
    try {
        TKvMessageReaderPause pause(FMessageReader);
        while (!FObeyedShutdowns.isEmpty()) {
            adapter->ReadMessage(FObeyedShutdowns.first());
            FObeyedShutdowns.removeFirst();
        }
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "The shut-down message was not marked read: %s", e.what());
    }
}

void TKvEnvironmentPanel::RunMessageClick()
{
    const TKvMessage* message = MessageAt(SelectedLine());
    if (!message)
        FUi.HintIfo->clear();
    else
        FUi.HintIfo->setPlainText(message->Text);
}

int TKvEnvironmentPanel::SelectedLine() const
{
    const int row = FUi.Messages->currentRow();
    return row >= 0 && FUi.Messages->item(row) && FUi.Messages->item(row)->isSelected() ? row : -1;
}

bool TKvEnvironmentPanel::LocateLine(TDataSet* AUnread, int ALine) const
{
    // By the message's code: the set may have been read again since the line was made.
    const TKvMessage* message = MessageAt(ALine);
    if (!AUnread || AUnread->IsEmpty() || !message)
        return false;
    AUnread->First();
    return AUnread->Locate(KvMessageFields::Code_Message, message->Code_Message);
}

TKvMessageAdapter* TKvEnvironmentPanel::CommandAdapter()
{
    TKvMessageAdapter* adapter = MessageAdapter();
    if (!adapter)
        return nullptr;
    if (adapter->ConnectionAlias().isEmpty())
        throw EKvMessage(kNoMessageConnection);
    return adapter;
}

void TKvEnvironmentPanel::RunMessageEdit()
{
    TKvMessageAdapter* adapter = CommandAdapter();
    if (!adapter)
        return;
    TKvMessageReaderPause pause(FMessageReader);
    adapter->Prepare();
    const int line = SelectedLine();
    if (line < 0)
        return;
    TDataSet* unread = adapter->GetUnreadedMessages();
    if (!unread || unread->IsEmpty() || !LocateLine(unread, line))
        return;
    TfrmKvReadMessage dialog(this);
    dialog.setObjectName(QStringLiteral("frmKvReadMessage"));
    dialog.SetMessageAdapter(adapter);
    Dialogs().ExecModal(&dialog);
    adapter->CheckUnreadedMessages();
    ReadMessages();
}

namespace {

bool IsLostConnectionError(const std::exception& AError)
{
    const auto* db = dynamic_cast<const EDatabaseError*>(&AError);
    return (db && db->IsConnectionLost()) || QString::fromUtf8(AError.what()).contains(msg::SqlConnectionLost);
}

void SendFromDialog(TKvMessageAdapter* AAdapter, TfrmKvMessageSender& ADialog)
{
    std::unique_ptr<TKvMessage> message(AAdapter->CreateMessage());
    message->Code_AimType = ADialog.AimType();
    message->Aim = ADialog.Aim();
    message->Code_MessageType = ADialog.MessageType();
    message->Code_Importance = ADialog.Important();
    message->Text = ADialog.MessageText();
    message->Link = ADialog.Link();
    if (ADialog.SendAllFlag()) {
        AAdapter->SendMessageToUserList(message.get(), ADialog.UserList());
        return;
    }
    switch (message->Code_AimType) {
    case atUser:
        AAdapter->SendMessageToUser(message.get(), message->Aim);
        break;
    case atGroup:
        AAdapter->SendMessageToGroup(message.get(), message->Aim);
        break;
    case atComputer:
        AAdapter->SendMessageToComputer(message.get(), message->Aim);
        break;
    default:
        break;
    }
}

} // namespace

void TKvEnvironmentPanel::RunMessageSend()
{
    TKvMessageAdapter* adapter = CommandAdapter();
    if (!adapter)
        return;
    TKvMessageReaderPause pause(FMessageReader);
    adapter->Prepare();
    TfrmKvMessageSender dialog(this);
    dialog.setObjectName(QStringLiteral("frmKvMessageSender"));
    dialog.UserList() = FUsersList;
    dialog.GroupList() = FRolesList;
    dialog.ComputerList() = {QStringLiteral("localhost")};
    dialog.SetAdminMode(FAdminMessages);
    // Sent from the dialog's OK. A message store whose server restarted: the send goes again once
    // the connection is mended. Any refusal (the server away, a store that cannot hold the text)
    // is told by the dialog, which stays open as the user left it.
    dialog.Send = [adapter, &dialog] {
        try {
            SendFromDialog(adapter, dialog);
        } catch (const std::exception& e) {
            if (!IsLostConnectionError(e))
                throw;
            SendFromDialog(adapter, dialog);
        }
    };
    if (Dialogs().ExecModal(&dialog) == mrOk && !dialog.Sent())
        SendFromDialog(adapter, dialog); // a dialog service that answered for the dialog
}

void TKvEnvironmentPanel::RunMessageDelete()
{
    TKvMessageAdapter* adapter = CommandAdapter();
    if (!adapter)
        return;
    TKvMessageReaderPause pause(FMessageReader);
    adapter->Prepare();
    const int line = SelectedLine();
    TDataSet* unread = adapter->GetUnreadedMessages();
    if (line < 0 || !unread || unread->IsEmpty())
        return;
    if (!YesNo(QStringLiteral("Поменить сообщение прочитанным?")))
        return;
    if (LocateLine(unread, line)) {
        TKvMessage message;
        TKvCustomMessageAdapter::FillMessageFromDataSet(&message, unread);
        adapter->ReadMessage(message.Code_Message);
    }
    adapter->CheckUnreadedMessages();
    ReadMessages();
}

void TKvEnvironmentPanel::RunMessageRefresh()
{
    TKvMessageAdapter* adapter = CommandAdapter();
    if (!adapter)
        return;
    TKvMessageReaderPause pause(FMessageReader);
    adapter->Prepare();
    adapter->CheckUnreadedMessages();
    ReadMessages();
}

void TKvEnvironmentPanel::RunClearMessages()
{
    TKvMessageAdapter* adapter = CommandAdapter();
    if (!adapter)
        return;
    TKvMessageReaderPause pause(FMessageReader);
    if (!YesNo(QStringLiteral("Пометить все сообщения прочитанными?")))
        return;
    adapter->Prepare();
    adapter->ReadAllMessages();
    ClearMessages();
}

void TKvEnvironmentPanel::RunAllMessages()
{
    TKvMessageAdapter* adapter = CommandAdapter();
    if (!adapter)
        return;
    TKvMessageReaderPause pause(FMessageReader);
    adapter->Prepare();
    // After the form closes its data set is closed and freed; the form goes first.
    struct TRelease {
        std::unique_ptr<TDataSet>& Set;
        ~TRelease()
        {
            if (Set)
                Set->Close();
            Set.reset();
        }
    } release{FAllMessages};
    QDialog form(this);
    form.setObjectName(QStringLiteral("frmKvAllMessages"));
    form.setWindowTitle(QStringLiteral("Все сообщения"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize size(int(std::lround(area.width() * 0.9)), int(std::lround(area.height() * 0.8)));
        form.resize(size);
        form.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* source = new TDataSource(&form);
    FAllMessages.reset(adapter->GetAllMessages());
    source->SetDataSet(FAllMessages.get());
    auto* grid = new TKvDBGrid(&form);
    grid->setObjectName(QStringLiteral("grdMessages"));
    grid->SetDataSource(source);
    grid->ClearButtons();
    grid->FormButtons();
    QPointer<TKvEnvironmentPanel> self(this);
    auto bind = [self](void (TKvEnvironmentPanel::*m)(QObject*)) {
        return TNotifyEvent([self, m](QObject* Sender) {
            if (self)
                (self.data()->*m)(Sender);
        });
    };
    grid->AddButton(QStringLiteral("       | Прочитать   | OK          |         |"),
                    bind(&TKvEnvironmentPanel::RunViewMessagesSetReadFlag));
    grid->AddButtonLine();
    grid->AddButton(QStringLiteral("       | Удалить все | GRID_DELETE |         |"),
                    bind(&TKvEnvironmentPanel::RunViewMessagesDeleteAll));
    grid->AddButtonLine();
    grid->AddButton(QStringLiteral(" Esc   | Закрыть     | CLOSE       | DEFAULT |"),
                    bind(&TKvEnvironmentPanel::RunViewMessagesClose));
    grid->Prepare();
    layout->addWidget(grid);
    Dialogs().ExecModal(&form);
}

TKvDBGrid* TKvEnvironmentPanel::FindGrid(QObject* ASender)
{
    for (QObject* o = ASender; o; o = o->parent())
        if (auto* grid = qobject_cast<TKvDBGrid*>(o))
            return grid;
    return nullptr;
}

void TKvEnvironmentPanel::RunViewMessagesSetReadFlag(QObject* Sender)
{
    TKvDBGrid* grid = FindGrid(Sender);
    TDataSet* ds = grid ? grid->DataSet() : nullptr;
    TKvMessageAdapter* adapter = MessageAdapter();
    if (!ds || ds->IsEmpty() || !adapter)
        return;
    TField* flag = ds->FieldByName(KvMessageFields::ReadFlag);
    if (flag->AsBoolean())
        return;
    adapter->ReadMessage(ds->FieldByName(KvMessageFields::Code_Message)->AsInteger());
    ds->Edit();
    flag->SetAsBoolean(true);
    ds->Post();
    adapter->CheckUnreadedMessages();
    ReadMessages();
}

void TKvEnvironmentPanel::RunViewMessagesDeleteAll(QObject* Sender)
{
    TKvDBGrid* grid = FindGrid(Sender);
    TKvMessageAdapter* adapter = MessageAdapter();
    if (!grid || !adapter)
        return;
    adapter->DeleteAllMessages();
    std::unique_ptr<TDataSet> fresh(adapter->GetAllMessages());
    TDataSource* source = grid->DataSource();
    if (source)
        source->SetDataSet(fresh.get());
    if (FAllMessages)
        FAllMessages->Close();
    FAllMessages = std::move(fresh);
    ClearMessages();
}

void TKvEnvironmentPanel::RunViewMessagesClose(QObject* Sender)
{
    for (QObject* o = Sender; o; o = o->parent())
        if (auto* form = qobject_cast<QDialog*>(o)) {
            form->done(mrOk);
            return;
        }
}

bool TKvEnvironmentPanel::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FUi.Messages && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            KvGuard([this] { RunMessageEdit(); });
            FUi.Messages->setFocus();
            return true;
        }
    }
    return QFrame::eventFilter(AObject, AEvent);
}
