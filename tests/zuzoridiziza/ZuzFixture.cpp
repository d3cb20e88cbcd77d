#include "ZuzFixture.h"
#include "DemoCopy.h"

#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityAdapter.h"
#include "Common/UlvoSecurityMSAccess.h"
#include "foundation/KvEncoding.h"
#include "zuzoridiziza/MetaDataTree.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTreeWidget>

TConfigFile& ZuzWriteButtons(TConfigFile& AFile, const QString& ASection, const QList<TZuzButton>& AButtons)
{
    AFile.Section(ASection).Key(QStringLiteral("RecordCount"), QString::number(AButtons.size()));
    for (int i = 0; i < AButtons.size(); ++i) {
        const TZuzButton& b = AButtons[i];
        AFile.Section(ASection + QStringLiteral("_%1").arg(i))
            .Key(QStringLiteral("Caption"), b.Caption)
            .Key(QStringLiteral("PicName"), b.PicName)
            .Key(QStringLiteral("HotKey"), b.HotKey)
            .Key(QStringLiteral("ProcName"), b.ProcName)
            .Key(QStringLiteral("Type"), QString())
            .Key(QStringLiteral("Code"), QString::number(b.Code))
            .Key(QStringLiteral("Description_Lines"), b.Description.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"))
            .Key(QStringLiteral("Description"), QString())
            .Key(QStringLiteral("Description_Line_0"), b.Description);
    }
    return AFile;
}

TConfigFile& ZuzWriteLinks(TConfigFile& AFile, const QString& ASection, const QList<TZuzLinkParam>& AParams)
{
    AFile.Section(ASection).Key(QStringLiteral("PARAM_COUNT"), QString::number(AParams.size()));
    for (int i = 0; i < AParams.size(); ++i) {
        const TZuzLinkParam& p = AParams[i];
        const QString n = QString::number(i);
        AFile.Key(QStringLiteral("PARAM_NAME_Line_") + n, p.Name)
            .Key(QStringLiteral("PARAM_TYPE_Line_") + n, p.Type)
            .Key(QStringLiteral("PARAM_FIELDFROM_Line_") + n, p.FieldFrom)
            .Key(QStringLiteral("PARAM_FIELDTO_Line_") + n, p.FieldTo)
            .Key(QStringLiteral("PARAM_SIGN_Line_") + n, p.Sign)
            .Key(QStringLiteral("PARAM_VALUE_Line_") + n, p.Value)
            .Key(QStringLiteral("PARAM_SWITCH_Line_") + n, p.Switch);
    }
    return AFile;
}

TConfigFile& ZuzWriteSource(TConfigFile& AFile, const QString& ASection, const QStringList& AFields,
                            const QStringList& ATables, const QStringList& ASql, const QStringList& AScripts)
{
    AFile.Section(ASection).Key(QStringLiteral("FIELD_COUNT"), QString::number(AFields.size()));
    for (int i = 0; i < AFields.size(); ++i) {
        const QStringList parts = AFields[i].split(QLatin1Char('|'));
        const QString n = QString::number(i);
        AFile.Key(QStringLiteral("FIELDNAME_Line_") + n, parts.value(0))
            .Key(QStringLiteral("FIELDCAPTION_Line_") + n, parts.value(1))
            .Key(QStringLiteral("FIELDWIDTH_Line_") + n, QStringLiteral("10"))
            .Key(QStringLiteral("FIELDORDER_Line_") + n, QStringLiteral("1"))
            .Key(QStringLiteral("FIELDSWITCH_Line_") + n, parts.value(2));
    }
    AFile.Key(QStringLiteral("TABLE_CNT"), QString::number(ATables.size()));
    for (int i = 0; i < ATables.size(); ++i) {
        const QStringList parts = ATables[i].split(QLatin1Char('|'));
        const QString n = QString::number(i);
        AFile.Key(QStringLiteral("TABLENAME_Line_") + n, parts.value(0))
            .Key(QStringLiteral("TABLEALIASNAME_Line_") + n, parts.value(1));
    }
    AFile.Key(QStringLiteral("SQL_Lines"), QString::number(ASql.size())).Key(QStringLiteral("SQL"), QString());
    for (int i = 0; i < ASql.size(); ++i)
        AFile.Key(QStringLiteral("SQL_Line_") + QString::number(i), ASql[i]);
    AFile.Key(QStringLiteral("DATABASENAME"), QStringLiteral("ORDERS"))
        .Key(QStringLiteral("DATATECHNOLOGY"), QStringLiteral("BDE_TYPE"))
        .Key(QStringLiteral("DATATYPE"), ATables.isEmpty() ? QStringLiteral("QUERY") : QStringLiteral("QUERYTABLE"));
    for (const QString& script : AScripts)
        AFile.Key(script.section(QLatin1Char('='), 0, 0), script.section(QLatin1Char('='), 1));
    return AFile;
}

namespace {
void WriteList(TConfigFile& AFile, const QString& AKey, const QStringList& AValues)
{
    AFile.Key(AKey + QStringLiteral("_Lines"), QString::number(AValues.size())).Key(AKey, QString());
    for (int i = 0; i < AValues.size(); ++i)
        AFile.Key(AKey + QStringLiteral("_Line_") + QString::number(i), AValues[i]);
}
} // namespace

void ZuzWriteVariables(TConfigFolderBuilder& ACfg, const QList<TZuzVariable>& AVariables)
{
    TConfigFile& f = ACfg.File(QStringLiteral("envvar.ini"));
    f.Section(QStringLiteral("ENVIRONMENT"));
    QStringList names, actions, fields, values, types, defaults, detected, actNames, actTypes, actFields, actValues,
        actRemarks;
    for (const TZuzVariable& v : AVariables) {
        names << v.Name;
        actions << v.ActionName;
        fields << v.Name;
        values << QString();
        types << QStringLiteral("Локальная");
        defaults << QString();
        detected << QStringLiteral("FALSE");
        if (!v.ActionName.isEmpty()) {
            actNames << v.ActionName;
            actTypes << v.ActionType;
            actFields << v.Name;
            actValues << QString();
            actRemarks << QString();
        }
    }
    WriteList(f, QStringLiteral("VARNAME"), names);
    WriteList(f, QStringLiteral("VARACTIONNAME"), actions);
    WriteList(f, QStringLiteral("VARFIELDNAME"), fields);
    WriteList(f, QStringLiteral("VARVALUE"), values);
    WriteList(f, QStringLiteral("VAR_TYPE"), types);
    WriteList(f, QStringLiteral("VARDEFAULTVALUE"), defaults);
    WriteList(f, QStringLiteral("VARDETECTED"), detected);
    WriteList(f, QStringLiteral("ACTNAME"), actNames);
    WriteList(f, QStringLiteral("ACTTYPE"), actTypes);
    WriteList(f, QStringLiteral("ACTFIELDNAMES"), actFields);
    WriteList(f, QStringLiteral("ACTFIELDVALUES"), actValues);
    WriteList(f, QStringLiteral("ACTREMARK"), actRemarks);
}

void ZuzWriteScripts(TConfigFolderBuilder& ACfg, const QStringList& AScripts)
{
    TConfigFile& f = ACfg.File(QStringLiteral("metascript.ini"));
    f.Section(QStringLiteral("METASCRIPT")).Key(QStringLiteral("SCRIPT_COUNT"), QString::number(AScripts.size()));
    for (int i = 0; i < AScripts.size(); ++i) {
        const QStringList parts = AScripts[i].split(QLatin1Char('|'));
        const QString p = QStringLiteral("SCRIPT%1_").arg(i);
        f.Key(p + QStringLiteral("NAME"), parts.value(0))
            .Key(p + QStringLiteral("TEXT"), parts.value(2))
            .Key(p + QStringLiteral("DESCR"), parts.value(1))
            .Key(p + QStringLiteral("TABCOUNT"), QStringLiteral("0"));
    }
    f.Key(QStringLiteral("EXTRALINK_COUNT"), QStringLiteral("0"));
}

void ZuzWriteAliases(TConfigFolderBuilder& ACfg, const QStringList& AConnections)
{
    TConfigFile& f = ACfg.File(QStringLiteral("aliases.ini"));
    f.Section(QStringLiteral("ALIASES_INFO")).Key(QStringLiteral("CONNECTION_COUNT"), QString::number(AConnections.size()));
    for (int i = 0; i < AConnections.size(); ++i) {
        const QStringList parts = AConnections[i].split(QLatin1Char('|'));
        const QString n = QString::number(i);
        f.Key(QStringLiteral("ALIAS_") + n, parts.value(0))
            .Key(QStringLiteral("LOGIN_") + n, QStringLiteral("SYSDBA"))
            .Key(QStringLiteral("PASSWORD_") + n, KvEncoding::Encode(parts.value(5)))
            .Key(QStringLiteral("TYPE_") + n, parts.value(1))
            .Key(QStringLiteral("PARAM_") + n, QString())
            .Key(QStringLiteral("ACTIVE_") + n, parts.value(2))
            .Key(QStringLiteral("AUTH_TYPE_") + n, QStringLiteral("0"))
            .Key(QStringLiteral("SCRIPT_BEGIN_") + n, parts.value(3))
            .Key(QStringLiteral("SCRIPT_END_") + n, parts.value(4));
    }
}

TZuzApp::TZuzApp(const QString& AConfigFolder)
{
    delete gUlvoApp;
    gUlvoApp = new TKvUlvoApplication();
    gUlvoApp->SetRemotePath(AConfigFolder);
    // The settings as a login reads them, where the folder has them.
    const QString remote = AConfigFolder + QStringLiteral("remote.ini");
    if (QFile::exists(remote))
        gUlvoApp->LoadFromFile(remote, KvConfigSection);
    gUlvoApp->Security()->SetSecurityType(estNone);
}

TZuzApp::~TZuzApp()
{
    delete gUlvoApp;
    gUlvoApp = nullptr;
}

TZuzWindow::TZuzWindow() : Cfg(std::make_unique<TConfigFolderBuilder>(Folders.Root() + QStringLiteral("config")))
{
}

TZuzWindow::~TZuzWindow()
{
    delete Form;
    App.reset();
}

TfrmMetaDataTree* TZuzWindow::Load(const std::function<void(TKvUlvoSecurityAdapter*)>& AFillStore)
{
    const QString written = Cfg->Write();
    for (const char* name : {"menu.ini", "envvar.ini", "metascript.ini", "aliases.ini"}) {
        const QString path = written + QLatin1String(name);
        if (!QFile::exists(path)) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        }
    }
    QDir().mkpath(written + QStringLiteral("parameters"));
    QFile::copy(QStringLiteral(KV_SOURCE_DIR "/demo/config/bitmap.bin"), written + QStringLiteral("bitmap.bin"));
    App = std::make_unique<TZuzApp>(written);
    if (AFillStore) {
        TMSAccessSecurityAdapter::CreateDatabase(written + QStringLiteral("roles.mdb"));
        gUlvoApp->Security()->ResetSecurity();
        gUlvoApp->Security()->SetSecurityType(estMSAccess);
        gUlvoApp->Security()->SetRemotePath(written);
        TKvUlvoSecurityAdapter* adapter = gUlvoApp->Security()->SecurityAdapter();
        adapter->Connect(true);
        adapter->StartTransaction();
        AFillStore(adapter);
        adapter->Commit();
        adapter->Disconnect();
    }
    Form = new TfrmMetaDataTree();
    Form->actRefreshTreeExecute();
    return Form;
}

QTreeWidgetItem* ZuzNode(TfrmMetaDataTree* AForm, const QString& APath)
{
    QTreeWidgetItem* node = AForm->RootNode();
    for (const QString& part : APath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == part) {
                next = node->child(i);
                break;
            }
        node = next;
    }
    return node;
}

QTreeWidget* ZuzTree(const TfrmMetaDataTree* AForm)
{
    return KvChild<QTreeWidget>(AForm, "trvMetaData");
}

QStringList ZuzChildTexts(QTreeWidgetItem* ANode)
{
    QStringList texts;
    for (int i = 0; ANode && i < ANode->childCount(); ++i)
        texts << ANode->child(i)->text(0);
    return texts;
}

QString ZuzPrepareDemo(TTestFolders& AFolders)
{
    QString error;
    const QString demo = KvBuildDemoCopy(AFolders, QStringLiteral(KV_SOURCE_DIR), &error, QString(), QStringLiteral("demo"));
    if (demo.isEmpty()) {
        qWarning("%s", qPrintable(error));
        return QString();
    }
    delete gUlvoApp;
    gUlvoApp = new TKvUlvoApplication();
    gUlvoApp->Prepare();
    return demo;
}

QString ZuzTableHides(const QTableView* AView)
{
    const QString name = AView->objectName() + QStringLiteral(" of ") +
                         (AView->parentWidget() ? AView->parentWidget()->objectName() : QString());
    if (AView->horizontalScrollBar()->maximum() > 0)
    {
        QStringList widths;
        for (int c = 0; c < AView->horizontalHeader()->count(); ++c)
            widths << QString::number(AView->horizontalHeader()->isSectionHidden(c) ? -1 : AView->columnWidth(c));
        return name + QStringLiteral(": scrolls sideways by %1 (columns %2 in %3 px)")
                          .arg(AView->horizontalScrollBar()->maximum())
                          .arg(widths.join(QLatin1Char(' ')))
                          .arg(AView->viewport()->width());
    }
    const QHeaderView* header = AView->horizontalHeader();
    int last = -1;
    for (int v = header->count() - 1; v >= 0 && last < 0; --v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            last = header->logicalIndex(v);
    if (last < 0)
        return name + QStringLiteral(": no column");
    QFont bold = header->font();
    bold.setBold(true);
    const QString title = AView->model()->headerData(last, Qt::Horizontal).toString();
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(title) + 6;
    const int start = header->sectionViewportPosition(last);
    if (titleWidth > header->sectionSize(last) || start + header->sectionSize(last) > AView->viewport()->width() + 1)
        return name + QStringLiteral(": the title '%1' (%2 px) in a section of %3 px at %4, the table %5 px wide")
                          .arg(title)
                          .arg(titleWidth)
                          .arg(header->sectionSize(last))
                          .arg(start)
                          .arg(AView->viewport()->width());
    // The room of a cell's text: the cell less the item's text margins.
    const int margins = 2 * (AView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AView) + 1);
    const QFontMetrics metrics(AView->font());
    const QAbstractItemModel* m = AView->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = m->index(r, c).data().toString();
            if (text.isEmpty())
                continue;
            const int room = AView->columnWidth(c) - margins;
            if (c != last && metrics.horizontalAdvance(text) > room)
                return name + QStringLiteral(": '%1' wider than its column (%2 px)").arg(text).arg(room);
            if (c == last) {
                const int height = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text).height();
                if (height > AView->rowHeight(r))
                    return name + QStringLiteral(": '%1' needs %2 px wrapped, its row has %3 px")
                                      .arg(text)
                                      .arg(height)
                                      .arg(AView->rowHeight(r));
            }
        }
    return QString();
}
