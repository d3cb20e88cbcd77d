// The main window: the search in the window parameter files.
#include "zuzoridiziza/MetaDataTree.h"
#include "framework/ui/DataText.h"

#include "foundation/KvIniFile.h"
#include "framework/core/DialogService.h"
#include "framework/core/LongOperation.h"
#include "framework/text/TextFile.h"
#include "zuzoridiziza/Search.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
constexpr int HitNodeRole = Qt::UserRole + 1;

// The sections of a settings file in file order, each with its keys and values as stored.
struct TRawSection {
    QString Name;
    QList<QPair<QString, QString>> Keys;
};

QList<TRawSection> ReadRawIni(const QString& AFileName)
{
    QList<TRawSection> result;
    const QStringList lines = ReadTextFile(AFileName).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            result.append({trimmed.mid(1, trimmed.size() - 2), {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || result.isEmpty())
            continue;
        result.last().Keys.append({line.left(eq).trimmed(), line.mid(eq + 1)});
    }
    return result;
}

bool StartsNoCase(const QString& AText, const char* APrefix)
{
    return AText.startsWith(QLatin1String(APrefix), Qt::CaseInsensitive);
}

// The number after the first "_Line_" of a key; -1 when there is none.
int LineIndex(const QString& AKey)
{
    const int pos = AKey.indexOf(QLatin1String("_Line_"));
    if (pos < 0)
        return -1;
    bool ok = false;
    const int n = AKey.mid(pos + 6).toInt(&ok);
    return ok ? n : -1;
}
} // namespace

TSearchHit TfrmMetaDataTree::LocateSearchHit(const QString& AFileName, QTreeWidgetItem* AWindowNode,
                                             const QString& ASection, const QString& AKey) const
{
    TSearchHit hit;
    hit.Node = AWindowNode;
    int index = -1;
    if (AKey.contains(QLatin1String("_Line_")))
        index = LineIndex(AKey);
    if (ASection.startsWith(QLatin1String("BUTTON_ID"))) {
        const QString rest = ASection.mid(9);
        const int bar = rest.indexOf(QLatin1Char('_'));
        bool ok = false;
        const int n = (bar < 0 ? rest : rest.left(bar)).toInt(&ok);
        index = ok ? n : -1;
    }
    if (ASection.startsWith(QLatin1String("BUTTONS_"))) {
        TKvIniFile ini(AFileName);
        index = ini.ReadInteger(ASection, QStringLiteral("Code"), -1);
    }
    auto intoFolder = [&](QTreeWidgetItem* AFolder) {
        if (!AFolder)
            return;
        hit.Node = AFolder;
        if (index >= 0 && index <= AFolder->childCount() - 1) {
            hit.Node = AFolder->child(index);
            hit.Final = true;
        }
    };
    if (ASection == QLatin1String("EXTRA_LINK")) {
        intoFolder(FindChildByKind(AWindowNode, nkLinks, false));
    } else if (ASection == QLatin1String("DATASOURCE") || ASection == QLatin1String("DELTASOURCE")) {
        const bool detail = ASection == QLatin1String("DELTASOURCE");
        if (QTreeWidgetItem* source = FindChildByKind(AWindowNode, nkSource, detail)) {
            hit.Node = source;
            if (AKey.startsWith(QLatin1String("TABLE")))
                intoFolder(FindChildByKind(source, nkTables, detail));
            else if (AKey.startsWith(QLatin1String("FIELD")))
                intoFolder(FindChildByKind(source, nkFields, detail));
            else if (AKey.startsWith(QLatin1String("SQL"))) {
                if (QTreeWidgetItem* sql = FindChildByKind(source, nkSQL, detail)) {
                    hit.Node = sql;
                    TKvIniFile ini(AFileName);
                    const int lines = ini.ReadInteger(ASection, QStringLiteral("SQL_Lines"), 0);
                    hit.Final = index >= 0 && index <= lines - 1;
                }
            }
        }
    } else if (ASection.startsWith(QLatin1String("BUTTONS_")) || ASection.startsWith(QLatin1String("BUTTON_ID"))) {
        const bool detail = ASection.startsWith(QLatin1String("BUTTONS_FOR_DETAIL_"));
        if (QTreeWidgetItem* folder = FindChildByKind(AWindowNode, nkButtons, detail)) {
            hit.Node = folder;
            if (QTreeWidgetItem* button = FindButtonNode(folder, index)) {
                hit.Node = button;
                hit.Final = true;
            }
        }
    }
    if (index == -1)
        hit.Final = true;
    return hit;
}

int TfrmMetaDataTree::RunSearch(const QString& AText, bool AButtons, bool ALinks, bool AFields, bool ATables, bool ASQL)
{
    TLongOperation operation(this);
    FUi.panResult->show();
    if (FUi.panResult->height() < 100) {
        if (auto* splitter = qobject_cast<QSplitter*>(FUi.panResult->parentWidget())) {
            const int total = splitter->height();
            splitter->setSizes({qMax(1, total - 100), 100});
        }
    }
    FUi.lbxResult->clear();
    FFoundFlags.clear();
    int hits = 0;
    const QList<QTreeWidgetItem*> nodes = AllNodes();
    for (int i = 0; i < nodes.size(); ++i) {
        ShowProgress(nullptr, i + 1, nodes.size(),
                     QStringLiteral("  Поиск '") + AText + QStringLiteral("' в метаданных..."));
        const TNodeData* d = NodeData(nodes[i]);
        if (!d || d->FNodeType != nkWindow)
            continue;
        const QString file = WindowFile(nodes[i]);
        if (!QFileInfo(file).isFile())
            continue;
        for (const TRawSection& section : ReadRawIni(file)) {
            if (!AButtons && (StartsNoCase(section.Name, "BUTTONS_") || StartsNoCase(section.Name, "BUTTONS_FOR_DETAIL_") ||
                              StartsNoCase(section.Name, "BUTTON_ID")))
                continue;
            if (!ALinks && section.Name == QLatin1String("EXTRA_LINK"))
                continue;
            const bool source = section.Name == QLatin1String("DATASOURCE") || section.Name == QLatin1String("DELTASOURCE");
            for (const auto& key : section.Keys) {
                if (source && ((!AFields && StartsNoCase(key.first, "FIELD")) ||
                               (!ATables && StartsNoCase(key.first, "TABLE")) ||
                               (!ASQL && StartsNoCase(key.first, "SQL"))))
                    continue;
                if (!key.second.contains(AText, Qt::CaseInsensitive))
                    continue;
                ++hits;
                const TSearchHit hit = LocateSearchHit(file, nodes[i], section.Name, key.first);
                FFoundFlags.resize(hits);
                FFoundFlags.setBit(hits - 1, hit.Final);
                auto* item = new QListWidgetItem(d->FFile + QLatin1Char('(') + nodes[i]->text(0) +
                                                 QStringLiteral(") -> ") + section.Name + QStringLiteral(" -> ") +
                                                 key.first + QStringLiteral(" = ") + key.second);
                item->setData(HitNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(hit.Node)));
                if (!hit.Final)
                    item->setForeground(QColor(255, 0, 0));
                FUi.lbxResult->addItem(item);
                FUi.lbxResult->setCurrentItem(item);
                QCoreApplication::processEvents();
            }
        }
    }
    FUi.StatusPanel->setText(QStringLiteral("  Готово"));
    KvMarkDataParts(FUi.StatusPanel, {});
    return hits;
}

void TfrmMetaDataTree::actSearchExecute()
{
    if (!FTreeLoaded)
        return;
    if (Dialogs().ExecModal(FSearch) != QDialog::Accepted)
        return;
    const QString text = FSearch->SearchText().trimmed();
    if (text.isEmpty())
        return;
    const int hits = RunSearch(text, FSearch->InButtons(), FSearch->InLinks(), FSearch->InFields(),
                               FSearch->InTables(), FSearch->InSQL());
    if (hits > 0)
        Dialogs().ShowMessage(QStringLiteral("Поиск завершен. Найдено: ") + QString::number(hits));
    else
        Dialogs().ShowMessage(QStringLiteral("Строка '") + text + QStringLiteral("' не найдена."));
}

void TfrmMetaDataTree::lbxResultDblClick()
{
    QListWidgetItem* item = FUi.lbxResult->currentItem();
    if (!item)
        return;
    FUi.pgcNodeInfo->setCurrentWidget(FUi.tbsProperties);
    auto* node = reinterpret_cast<QTreeWidgetItem*>(item->data(HitNodeRole).value<quintptr>());
    if (node)
        FUi.trvMetaData->setCurrentItem(node);
    const int row = FUi.lbxResult->row(item);
    if (row >= 0 && row < FFoundFlags.size() && !FFoundFlags.testBit(row))
        Dialogs().ShowMessage(QStringLiteral("Не найден конечный элемент."));
}
