#include "Platform/KvGridPane.h"
#include "foundation/controls/KvContainer.h"

#include "framework/platform/PrivateFolder.h"
#include "Platform/KvButtonsConfig.h"
#include "Platform/KvButtonsTimer.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvDataWindow.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaFilter.h"
#include "data/KvMetaFilterSource.h"
#include "data/KvMetaLink.h"
#include "data/KvMetaSource.h"
#include "data/KvStoredProc.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Logging.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

TKvGridPane::TKvGridPane(TKvDataWindow* AWindow, TKvDBGrid* AGrid, const QString& ALayoutSection)
    : Grid(AGrid), LayoutSection(ALayoutSection), FWindow(AWindow)
{
}

TKvGridPane::~TKvGridPane()
{
    // The grid and the filter go before the data source they show.
    delete Grid;
    Grid = nullptr;
    delete Filter;
    Filter = nullptr;
}

TKvMetaSource* TKvGridPane::MetaSource() const
{
    return Source ? Source->MetaSource() : nullptr;
}

TDataSet* TKvGridPane::DataSet() const
{
    TDataSource* data = Source ? Source->AsDataSource() : nullptr;
    return data ? data->DataSet() : nullptr;
}

// ---- construction ----

void TKvGridPane::CreateButtonTable(const QString& AName, bool AWithParameters)
{
    Buttons = TKvDataWindow::CreateButtonTable(FWindow, AName, AWithParameters);
    TKvDataWindow::NumberNewButtons(Buttons, FCurrentRecord, FNumbering);
}

void TKvGridPane::CreateTimer(const QString& AName, int AInterval, const TNotifyEvent& AClick)
{
    Timer = new TKvButtonsTimer(FWindow);
    Timer->setObjectName(AName);
    Timer->SetKvComponent(Grid);
    Timer->SetInterval(AInterval);
    if (AClick)
        Timer->ButtonProcedure = AClick;
}

bool TKvGridPane::CreateSource()
{
    const TKvGridWindowFactories& factories = KvGridWindowFactories();
    if (!factories.Source)
        return false;
    Source = factories.Source(FWindow);
    if (!Source)
        return false;
    Grid->SetDataSource(Source->AsDataSource());
    if (TKvMetaSource* meta = MetaSource()) {
        Filter = new TKvMetaFilter(FWindow);
        Filter->SetMetaSource(new TKvMetaFilterSource(meta, Filter));
        MetaLink = new TKvMetaLink(FWindow);
        MetaLink->SetMetaSource(meta);
        StoredProc = new TKvStoredProc(FWindow);
        StoredProc->SetDataSource(meta);
    }
    return true;
}

void TKvGridPane::CreateEditor(const std::function<QString(const QString&)>& AReplace)
{
    const TKvGridWindowFactories& factories = KvGridWindowFactories();
    if (Source && factories.Editor)
        Editor = factories.Editor(Source);
    if (!Editor)
        return;
    Editor->SetReplaceVariables(AReplace);
    // The dialog's showing, closing and deletions are the window's audit events, each with the
    // edited record's values.
    IKvRecordEditor* editor = Editor.get();
    QPointer<TKvDataWindow> window = FWindow;
    auto audit = [window, editor](const QString& AAction, const QString& ARunName, QWidget* AForm) {
        if (window)
            window->AddEvent(AAction, ARunName, AForm, true, editor->RecordValues());
    };
    editor->OnShowDialog = [audit](QWidget* ADialog) {
        audit(QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), ADialog);
    };
    editor->OnCloseDialog = [audit](QWidget* ADialog) {
        audit(QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"), ADialog);
    };
    // A deletion is recorded once the database has done it, with the values the record had
    // before: one the database refuses leaves no "Удаление" behind.
    auto deleting = std::make_shared<QString>();
    editor->OnDeleteRecord = [editor, deleting](QWidget*) { *deleting = editor->RecordValues(); };
    editor->OnRecordDeleted = [window, deleting](QWidget*) {
        if (window)
            window->AddEvent(QStringLiteral("Удаление"), QStringLiteral("Inner.Delete"), window.data(), true, *deleting);
        deleting->clear();
    };
}

// ---- buttons ----

void TKvGridPane::LoadButtons(TKvIniFile* AIniFile, const QString& ASection)
{
    FNumbering = false;
    try {
        Buttons->LoadFromIni(AIniFile, ASection);
    } catch (...) {
        FNumbering = true;
        throw;
    }
    FNumbering = true;
    FCurrentRecord = TKvDataWindow::MaxButtonCode(Buttons);
}

void TKvGridPane::BuildButtons(const TNotifyEvent& AClick, const QStringList* ANamedFilters)
{
    // The same lists when the window opens and when the button editor applies its buttons.
    QPointer<TKvDBGrid> grid(Grid);
    const bool named = ANamedFilters != nullptr;
    const QStringList filters = named ? *ANamedFilters : QStringList();
    const auto dropDown = [grid, named, filters](const QString& AProcName, QString& AItems, TNotifyEvent&) {
        if (AProcName == QLatin1String("Component.RunSort") && grid) {
            AItems = QStringLiteral("Без сортировки.;-;") + grid->KnowIndexFieldCaptions();
        } else if (AProcName == QLatin1String("Component.RunNamedFilter") && named) {
            // The configured names as the source lists them: a "-" there is the list's line, and
            // a name with ';' is one entry.
            QStringList items;
            for (const QString& name : filters)
                items << (name == QLatin1String("-") ? name : KvDropDownItem(name));
            AItems = QStringLiteral("Без фильтра;-;") + items.join(QLatin1Char(';'));
        } else {
            return false;
        }
        return true;
    };
    AutoAction = TKvDataWindow::BuildButtonTable(Grid, Buttons, FWindow, AClick, dropDown,
                                                 FWindow ? FWindow->Tag() : 0,
                                                 FWindow ? FWindow->IniFilePath() : QString());
    if (ButtonsEditor)
        ButtonsEditor->DropDownRow = dropDown;
    Grid->Prepare();
    if (Source)
        Grid->SetKeyFields(Source->GetKeyFields());
}

void TKvGridPane::RefreshButtonTable()
{
    FNumbering = false;
    try {
        FCurrentRecord = TKvDataWindow::RefreshButtonTable(Grid, Buttons);
    } catch (...) {
        FNumbering = true;
        throw;
    }
    FNumbering = true;
}

bool TKvGridPane::ButtonsPartial() const
{
    return Buttons->Filtered();
}

bool TKvGridPane::SaveButtons(TKvIniFile* AIniFile, const QString& ASection)
{
    if (ButtonsPartial())
        return false;
    Buttons->SaveToIni(AIniFile, ASection);
    return true;
}

// ---- data and editing ----

void TKvGridPane::SaveSource(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!Source)
        return;
    AIniFile->EraseSection(ASection);
    Source->SaveToIni(AIniFile, ASection);
}

void TKvGridPane::SetEditFont(const QFont& AFont)
{
    if (Editor)
        Editor->SetEditFont(AFont);
    if (Grid->LocateManager)
        Grid->LocateManager->SetEditFont(AFont);
    if (Filter)
        Filter->EditFont() = TFont::FromQFont(AFont);
}

void TKvGridPane::SetGridFont(const QFont& AFont)
{
    if (Grid->DBGrid->font() != AFont)
        Grid->DBGrid->setFont(AFont);
}

void TKvGridPane::SetFastChoose(bool AValue)
{
    if (Editor)
        Editor->SetFastChoose(AValue);
}

void TKvGridPane::SetFindColumnType(TFindColumnType AValue)
{
    Grid->FindColumnType = AValue;
    Grid->LocateManager->FindColumnType = AValue;
}

namespace {

// Enter and Escape without modifiers, the keypad's Enter included.
bool IsPickKey(const QKeyEvent* AEvent)
{
    if ((AEvent->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int key = AEvent->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

// Keeps Enter and Escape for the pick grid while it has the keyboard: the picked window's
// buttons may carry them as hot keys ("Изменить" on Enter), and a shortcut would otherwise run
// before the grid sees the key.
class TPickKeysClaim : public QObject {
public:
    explicit TPickKeysClaim(QWidget* AGrid) : QObject(AGrid), FGrid(AGrid)
    {
        setObjectName(QStringLiteral("PickKeysClaim"));
        AGrid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AWatched != FGrid || AEvent->type() != QEvent::ShortcutOverride || QApplication::focusWidget() != FGrid)
            return false;
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (!IsPickKey(key))
            return false;
        // Accepted: no shortcut runs, and the key comes to the grid as a key press.
        key->accept();
        return true;
    }

private:
    QWidget* FGrid;
};

} // namespace

void TKvGridPane::BindPick(const TNotifyEvent& AAccept)
{
    QPointer<TKvDataWindow> window = FWindow;
    Grid->DBGrid->OnDblClick = [window, AAccept](QObject* s) {
        if (window)
            AAccept(s);
    };
    if (!Grid->DBGrid->findChild<QObject*>(QStringLiteral("PickKeysClaim"), Qt::FindDirectChildrenOnly))
        new TPickKeysClaim(Grid->DBGrid);
    auto gridKeys = Grid->DBGrid->OnKeyPressed;
    Grid->DBGrid->OnKeyPressed = [window, AAccept, gridKeys](QKeyEvent* e) {
        if (window && IsPickKey(e)) {
            if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
                AAccept(nullptr);
                return true;
            }
            if (e->key() == Qt::Key_Escape) {
                window->Close();
                return true;
            }
        }
        return gridKeys ? gridKeys(e) : false;
    };
}

// ---- the user filter ----

QStringList TKvGridPane::FilteredFields() const
{
    QStringList r;
    TDataSet* ds = DataSet();
    if (!Filter || !ds)
        return r;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        const QString name = ds->Fields(i)->FieldName();
        if (Filter->ColumnTitleColor(name, clBlack, clRed) == clRed)
            r << name;
    }
    return r;
}

void TKvGridPane::RefreshAfterFilter()
{
    // The source's own data set: the grid shows none while it is closed.
    TDataSet* ds = DataSet();
    if (ds && !ds->Active())
        Source->RefreshWithBookmark();
    else
        Grid->Refresh();
}

bool TKvGridPane::SetUserFilter()
{
    if (!Filter)
        return false;
    Grid->SaveColumnsToMemory();
    if (!Filter->SetFilter())
        return false;
    RefreshAfterFilter();
    Grid->LoadColumnsFromMemory();
    Grid->PaintColumns(FilteredFields());
    return true;
}

void TKvGridPane::UnsetUserFilter()
{
    if (!Filter)
        return;
    Grid->SaveColumnsToMemory();
    Filter->UnsetFilter();
    RefreshAfterFilter();
    Grid->LoadColumnsFromMemory();
    Grid->PaintColumns(QStringList());
}

void TKvGridPane::PrepareFilter()
{
    if (!Filter)
        return;
    // The choosers of reference fields pick their values in the windows they name, through the
    // host's modal call.
    if (FWindow)
        Filter->OnCallModal = FWindow->HostCallModal();
    try {
        Filter->Prepare();
    } catch (const std::exception& e) {
        qCWarning(lcKvRuntime, "Window %d: the user filter of %s is not ready: %s", FWindow ? FWindow->Tag() : 0,
                 qPrintable(Grid->objectName()), e.what());
    }
}

// ---- the column layout ----

void TKvGridPane::SaveLayout(const QString& AFile, bool ASharedFolder) const
{
    if (AFile.isEmpty())
        return;
    // The user's own copies live in a folder of the user's alone; the default copy's folder is
    // shared by every user of the configuration.
    if (ASharedFolder)
        QDir().mkpath(QFileInfo(AFile).absolutePath());
    else
        KvMakeUserFolder(QFileInfo(AFile).absolutePath());
    Grid->SaveToFile(AFile, LayoutSection);
}

bool TKvGridPane::LoadLayout(const QString& AFile) const
{
    if (AFile.isEmpty() || !QFile::exists(AFile))
        return false;
    Grid->LoadFromFile(AFile, LayoutSection);
    return true;
}
