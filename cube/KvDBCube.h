#pragma once
// TKvDBCube: the component of the cube window. A command container that turns the window's meta
// source into an OLAP cube: the switches of the meta fields name the dimensions ("CUBE_DIM"),
// the facts ("CUBE_SUM" ... "CUBE_COUNT", "CUBE_FORMAT") and the dates with their splits
// ("CUBE_YEAR" ... "CUBE_DAY"); it builds an engine over them and shows it in a cube grid. Its
// commands transpose, filter, choose facts, switch to percentages, show a cell's records, draw a
// chart, find a row, export the table as HTML, and keep named layouts; it keeps its layout in a
// section of the window's parameter file.
#include "cube/CubeEngine.h"
#include "cube/CubeGrid.h"
#include "data/KvMetaSource.h"
#include "cube/CubeSource.h"
#include "cube/KvPreferList.h"
#include "foundation/controls/KvContainer.h"
#include "foundation/search/TsSearch.h"

#include <QPointer>
#include <QStringList>
#include <memory>


class TKvIniFile;

class TKvDBCube;

// The find manager of the cube grid: searches the row headers.
class TCubeLocateManager : public TLocateManager {
    Q_OBJECT
public:
    explicit TCubeLocateManager(QObject* AOwner = nullptr);
    TCubeGrid* CubeGrid() const { return FCubeGrid; }
    void SetCubeGrid(TCubeGrid* v) { FCubeGrid = v; }

    void FillFieldList(TfrmLocateDlg* ALocateDlg) override;
    void Find(bool AQuickMode, QChar ANewChar) override;
    void FindAgain() override;
    bool RunFind(bool AFirst, TfrmLocateDlg* ALocateDlg) override;
    // The texts of Find's messages go through the dialog service.

private:
    QPointer<TCubeGrid> FCubeGrid;
};

class TKvDBCube : public TKvContainer {
    Q_OBJECT
public:
    explicit TKvDBCube(QWidget* AOwner = nullptr);
    ~TKvDBCube() override;

    TCubeEngine* CubeEngine() const { return FCubeEngine; }
    TCubeSource* CubeSource() const { return FCubeSource; }
    TCubeGrid* CubeGrid() const { return FCubeGrid; }
    TCubeLocateManager* CubeLocateManager() const { return FCubeLocateManager; }
    TKvMetaSource* MetaSource() const { return FMetaSource; }
    void SetMetaSource(TKvMetaSource* v) { FMetaSource = v; }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& v) { FTitle = v; }
    bool Active() const { return FActive; }
    TKvPreferList& PreferList() { return FPreferList; }
    const QString& ExportFileName() const { return FExportFileName; }
    void SetExportFileName(const QString& v) { FExportFileName = v; }
    const QString& ExportDir() const { return FExportDir; }
    void SetExportDir(const QString& v) { FExportDir = v; }
    TNotifyEvent AfterBuild() const { return FCubeEngine->AfterBuild; }
    void SetAfterBuild(const TNotifyEvent& v) { FCubeEngine->AfterBuild = v; }
    // The saved section as read by the last LoadFromIni (key=value lines).
    const QStringList& TuneStrings() const { return FTuneStrings; }

    // Defines the cube from the meta source; nothing without a parent.
    void Build();
    // Loads the cache, activates the source and builds the engine.
    void Tune();
    void Prepare() override;
    void FormButtons() override;
    bool IsCubeReady() const;

    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection);
    virtual void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    virtual void SaveToIni(TKvIniFile* AIniFile, const QString& ASection);
    void ExecuteDefaultAction(QObject* Sender);

    // Saved layouts.
    QString KnowPreferItems() const { return FPreferList.KnowPreferItems(); }
    void KeepPreferItem(const QString& AItem) { FPreferList.KeepPreferItem(AItem, *FCubeEngine); }
    void SharePreferItem(const QString& AItem) { FPreferList.SharePreferItem(AItem, *FCubeEngine); }
    void DeletePreferItem(const QString& AItem) { FPreferList.DeletePreferItem(AItem); }

    // Commands.
    void RunTranspose(QObject* Sender);
    void RunFilter(QObject* Sender);
    void RunFacts(QObject* Sender);
    void RunPercent(QObject* Sender);
    void RunDrillDown(QObject* Sender);
    void RunChart(QObject* Sender);
    void RunFind(QObject* Sender);
    void RunFindAgain(QObject* Sender);
    void RunExportWord(QObject* Sender);
    void RunExportExcel(QObject* Sender);
    void RunExportHTML(QObject* Sender);
    void RunRefresh(QObject* Sender);
    void RunPrefer(QObject* Sender);
    void RunPreferTune(QObject* Sender);
    void RunShowPreferItems(QObject* Sender);

private:
    void Export(const QString& ATypeName, const QString& AExtension);
    void ApplyTuneStrings();
    QString TuneValue(const QString& AKey, const QString& ADefault) const;

    QPointer<QWidget> FForm;
    TCubeSource* FCubeSource;
    TCubeEngine* FCubeEngine;
    TCubeGrid* FCubeGrid;
    TCubeLocateManager* FCubeLocateManager;
    QPointer<TKvMetaSource> FMetaSource;
    QString FTitle;
    QStringList FTuneStrings;
    bool FActive = false;
    TKvPreferList FPreferList;
    QString FExportFileName;
    QString FExportDir;
};
