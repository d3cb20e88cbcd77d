#include "Platform/KvGridWindowParts.h"

#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Platform/KvContainerWindowParts.h"
#include "reports/KvDBGrid.h"
#include "Platform/KvDataWindow.h"
#include "Platform/KvGridRecordEditor.h"
#include "Platform/KvGridWindowSource.h"
#include "data/KvDBEditDlg.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaFilter.h"
#include "data/KvMetaSource.h"
#include "foundation/KvIniFile.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSource.h"
#include "framework/platform/Paths.h"

#include <QAction>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>

TKvIniClientDataSet* KvCreateButtonTable(QObject* AOwner, const QString& AName, bool AWithParameters)
{
    auto* table = new TKvIniClientDataSet(AOwner);
    table->setObjectName(AName);
    table->FieldDefs().Add(QStringLiteral("Caption"), ftString, 100);
    table->FieldDefs().Add(QStringLiteral("PicName"), ftString, 100);
    table->FieldDefs().Add(QStringLiteral("HotKey"), ftString, 20);
    table->FieldDefs().Add(QStringLiteral("ProcName"), ftString, 100);
    table->FieldDefs().Add(QStringLiteral("Type"), ftString, 100);
    table->FieldDefs().Add(QStringLiteral("Code"), ftInteger);
    table->FieldDefs().Add(QStringLiteral("Description"), ftMemo);
    if (AWithParameters)
        table->FieldDefs().Add(QStringLiteral("Parameters"), ftString, 20);
    table->SetActive(true);
    return table;
}

void KvNumberNewButtons(TKvIniClientDataSet* ATable, int& ACounter, const bool& ANumbering)
{
    int* counter = &ACounter;
    const bool* numbering = &ANumbering;
    ATable->BeforeInsert = [counter](TDataSet*) { ++*counter; };
    ATable->BeforeCancel = [counter](TDataSet*) { --*counter; };
    ATable->BeforePost = [counter, numbering](TDataSet* ds) {
        if (*numbering && ds->State() == dsInsert)
            ds->FieldByName(QStringLiteral("Code"))->SetAsInteger(*counter);
    };
}

int KvMaxButtonCode(TKvIniClientDataSet* ATable)
{
    int code = 0;
    for (ATable->First(); !ATable->Eof(); ATable->Next())
        code = qMax(code, ATable->FieldByName(QStringLiteral("Code"))->AsInteger());
    ATable->First();
    return code;
}

QAction* KvBuildGridButtons(TKvDBGrid* AGrid, TKvIniClientDataSet* ATable, QObject* AActionOwner,
                            const TNotifyEvent& AClick, const QStringList* ANamedFilters, int AWindowTag)
{
    QAction* autoAction = KvBuildContainerButtons(
        AGrid, ATable, AActionOwner, AClick,
        [AGrid, ANamedFilters](const QString& AProcName, QString& AItems, TNotifyEvent&) {
            if (AProcName == QLatin1String("Component.RunSort"))
                AItems = QStringLiteral("Без сортировки.;-;") + AGrid->KnowIndexFieldCaptions();
            else if (AProcName == QLatin1String("Component.RunNamedFilter") && ANamedFilters)
                AItems = QStringLiteral("Без фильтра;-;") + ANamedFilters->join(QLatin1Char(';'));
            else
                return false;
            return true;
        },
        AWindowTag);
    AGrid->Prepare();
    return autoAction;
}

int KvRefreshButtonTable(TKvDBGrid* AGrid, TKvIniClientDataSet* ATable)
{
    return KvRefreshContainerTable(AGrid, ATable);
}

bool KvTakeModalMarker(QString& AParameters, QString& AField, QString& AValue)
{
    const QString marker = QStringLiteral("_show_modal_");
    const QString open = marker + QLatin1Char('|');
    const QString close = QLatin1Char('|') + marker;
    const int p = AParameters.indexOf(open);
    if (p < 0)
        return false;
    const int e = AParameters.indexOf(close, p + open.size());
    const int end = e < 0 ? AParameters.size() : e;
    const QString inner = AParameters.mid(p + open.size(), end - p - open.size());
    AParameters = AParameters.left(p) + QLatin1Char(' ') + (e < 0 ? QString() : AParameters.mid(e + close.size()));
    const int bar = inner.indexOf(QLatin1Char('|'));
    AField = (bar < 0 ? inner : inner.left(bar)).trimmed();
    QString value = bar < 0 ? QString() : inner.mid(bar + 1);
    const int bar2 = value.indexOf(QLatin1Char('|'));
    if (bar2 >= 0)
        value = value.left(bar2);
    AValue = value.trimmed();
    return true;
}

void KvBindPickGrid(TKvDBGrid* AGrid, TKvDataWindow* AWindow, const TNotifyEvent& AAccept)
{
    QPointer<TKvDataWindow> window(AWindow);
    AGrid->DBGrid->OnDblClick = [window, AAccept](QObject* s) {
        if (window)
            AAccept(s);
    };
    auto gridKeys = AGrid->DBGrid->OnKeyPressed;
    AGrid->DBGrid->OnKeyPressed = [window, AAccept, gridKeys](QKeyEvent* e) {
        if (window && e->modifiers() == Qt::NoModifier) {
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

QStringList KvFilteredFields(TKvMetaFilter* AFilter, TDataSet* ADataSet)
{
    QStringList r;
    if (!AFilter || !ADataSet)
        return r;
    for (int i = 0; i < ADataSet->FieldCount(); ++i) {
        const QString name = ADataSet->Fields(i)->FieldName();
        if (AFilter->ColumnTitleColor(name, clBlack, clRed) == clRed)
            r << name;
    }
    return r;
}

QString KvUserCopyFile(const QString& AUserLocalDir, const QString& AIniFile)
{
    if (AUserLocalDir.isEmpty() || AIniFile.isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(AUserLocalDir) + QStringLiteral("parameters/") + ExtractFileName(AIniFile);
}

QString KvDefaultCopyFile(const QString& ADefaultLocalDir, const QString& AIniFile)
{
    if (ADefaultLocalDir.isEmpty() || AIniFile.isEmpty())
        return QString();
    return IncludeTrailingPathDelimiter(ADefaultLocalDir) + ExtractFileName(AIniFile);
}

bool KvUserMayAdminister()
{
    return gUlvoApp && gUlvoApp->Security() && gUlvoApp->Security()->Allow_AdminMode();
}

void KvRefreshAfterFilter(IKvWindowSource* ASource, TKvDBGrid* AGrid)
{
    // The source's own data set: the grid shows none while it is closed.
    TDataSource* data = ASource ? ASource->AsDataSource() : nullptr;
    TDataSet* ds = data ? data->DataSet() : nullptr;
    if (ds && !ds->Active())
        ASource->RefreshWithBookmark();
    else
        AGrid->Refresh();
}

void KvUnsetUserFilter(TKvMetaFilter* AFilter, IKvWindowSource* ASource, TKvDBGrid* AGrid)
{
    AGrid->SaveColumnsToMemory();
    AFilter->UnsetFilter();
    KvRefreshAfterFilter(ASource, AGrid);
    AGrid->LoadColumnsFromMemory();
    AGrid->PaintColumns(QStringList());
}

void KvSaveWindowSource(TKvIniFile* AIniFile, IKvWindowSource* ASource, const QString& ASection)
{
    if (!ASource)
        return;
    AIniFile->EraseSection(ASection);
    ASource->SaveToIni(AIniFile, ASection);
}

void KvAuditRecordEditor(TKvDataWindow* AWindow, IKvRecordEditor* AEditor)
{
    if (!AEditor)
        return;
    QPointer<TKvDataWindow> window(AWindow);
    auto audit = [window, AEditor](const QString& AAction, const QString& ARunName, QWidget* AForm) {
        if (window)
            window->AddEvent(AAction, ARunName, AForm, true, AEditor->RecordValues());
    };
    AEditor->OnShowDialog = [audit](QWidget* ADialog) {
        audit(QStringLiteral("Начать редактирование"), QStringLiteral("Dialog.Execute"), ADialog);
    };
    AEditor->OnCloseDialog = [audit](QWidget* ADialog) {
        audit(QStringLiteral("Завершить редактирование"), QStringLiteral("Dialog.Execute"), ADialog);
    };
    AEditor->OnDeleteRecord = [audit, window](QWidget*) {
        audit(QStringLiteral("Удаление"), QStringLiteral("Inner.Delete"), window.data());
    };
}

void KvSetGridEditFont(const QFont& AFont, IKvRecordEditor* AEditor, TKvDBGrid* AGrid, TKvMetaFilter* AFilter)
{
    if (auto* editor = dynamic_cast<TKvGridRecordEditor*>(AEditor))
        if (TKvDBEditDlg* dialog = editor->Dialog())
            dialog->SetEditFont(AFont);
    if (AGrid->LocateManager)
        AGrid->LocateManager->SetEditFont(AFont);
    if (AFilter)
        AFilter->EditFont() = TFont::FromQFont(AFont);
}
