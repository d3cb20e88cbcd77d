#pragma once
// The rows below are written as brace lists that name only the columns a case needs.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// Configuration folders for the documentation program's tests: small folders written by a test
// (window files, menu, variables, scripts, connections) and a fresh copy of the demo, with the
// application object pointed at them and the main window loaded.
#include "data/MenuFixture.h"
#include "framework/testsupport/ConfigFolderBuilder.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestSupport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TfrmMetaDataTree;
class TKvUlvoSecurityAdapter;
class QTreeWidget;
class QTreeWidgetItem;

using TZuzMenuRow = TFixtureMenuRow;

struct TZuzButton {
    QString Caption;
    QString ProcName;
    int Code = 0;
    QString HotKey;
    QString PicName;
    QString Description;
};

struct TZuzLinkParam {
    QString Name;
    QString Type = QStringLiteral("FILTER");
    QString FieldFrom;
    QString FieldTo;
    QString Sign = QStringLiteral("=");
    QString Value;
    QString Switch;
};

struct TZuzVariable {
    QString Name;
    QString ActionName;
    QString ActionType;
};

// A fresh copy of the demo in the folder "demo" of AFolders, the workstation and BDE settings
// pointed at it and the application object (gUlvoApp, made anew) prepared on it; the copy's
// folder, or an empty text when the demo could not be built.
QString ZuzPrepareDemo(TTestFolders& AFolders);

// Writers of the configuration files ("menu.ini": WriteMenu).
TConfigFile& ZuzWriteButtons(TConfigFile& AFile, const QString& ASection, const QList<TZuzButton>& AButtons);
TConfigFile& ZuzWriteLinks(TConfigFile& AFile, const QString& ASection, const QList<TZuzLinkParam>& AParams);
// A query source: fields "name|caption|switch", tables "name|alias", SQL lines, event scripts
// ("AFTEROPEN_SCRIPT=NAME").
TConfigFile& ZuzWriteSource(TConfigFile& AFile, const QString& ASection, const QStringList& AFields,
                            const QStringList& ATables = {}, const QStringList& ASql = {},
                            const QStringList& AScripts = {});
void ZuzWriteVariables(TConfigFolderBuilder& ACfg, const QList<TZuzVariable>& AVariables);
// Scripts "NAME|description|text".
void ZuzWriteScripts(TConfigFolderBuilder& ACfg, const QStringList& AScripts);
// Connections "ALIAS|TYPE|active|script begin|script end[|password]".
void ZuzWriteAliases(TConfigFolderBuilder& ACfg, const QStringList& AConnections);

// The application object over a folder; the security type none unless a store is given.
struct TZuzApp {
    explicit TZuzApp(const QString& AConfigFolder);
    ~TZuzApp();
};

// A loaded main window over a folder written by the test (every base file present, so that
// loading shows no message).
struct TZuzWindow {
    TTestFolders Folders;
    std::unique_ptr<TConfigFolderBuilder> Cfg;
    std::unique_ptr<TZuzApp> App;
    TfrmMetaDataTree* Form = nullptr;
    TZuzWindow();
    ~TZuzWindow();
    // Writes the base files that the test has not written, then loads the window. With AFillStore
    // the folder gets a users-and-roles store ("roles.mdb") that the function fills first.
    TfrmMetaDataTree* Load(const std::function<void(TKvUlvoSecurityAdapter*)>& AFillStore = {});
};

// The node at a path of texts below the root ("МЕНЮ/Группа/Окно/Кнопки"); nullptr when none.
QTreeWidgetItem* ZuzNode(TfrmMetaDataTree* AForm, const QString& APath);
QStringList ZuzChildTexts(QTreeWidgetItem* ANode);

// The configuration tree of the main window.
QTreeWidget* ZuzTree(const TfrmMetaDataTree* AForm);

class QTableView;
// What a shown table hides from its user, as a user reads it: a scroll bar to reach columns, the
// last column's title cut or beyond the table's edge, a text wider than its column, a text of the
// last column taller when wrapped than its row. An empty text when everything shows whole.
QString ZuzTableHides(const QTableView* AView);
