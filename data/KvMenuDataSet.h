#pragma once
// TKvMenuDataSet: the configured main menu as a table ("menu.ini", section "MAIN_MENU"): one row
// per item with its group (the top-level menu), name, run type, window file, code, switches,
// description and parameter text. Builds the main menu from the rows the role filter lets
// through and runs a row when its item is chosen.
#include "data/KvIniClientDataSet.h"
#include "foundation/KvConst.h"

#include <QMenuBar>
#include <QPointer>
#include <QStringList>

#include <functional>

class QMenu;
class QMenuBar;
class TKvBitmapsBin;

class TKvMenuDataSet : public TKvIniClientDataSet {
    Q_OBJECT
public:
    explicit TKvMenuDataSet(QObject* AOwner = nullptr);
    ~TKvMenuDataSet() override;

    // Defines the columns and creates the (empty) table.
    void FormDataSet();
    void LoadFromFile(const QString& AFileName, const QString& ASection) override;
    // Empties the table and the group list.
    void ClearData();
    // The distinct groups of the visible rows, in the order of their first row.
    void CollectGroup();
    const QStringList& Groups() const { return FGroups; }

    // Builds (or rebuilds) the items of AMenuBar from the visible rows.
    void MakeMenu(QMenuBar* AMenuBar);
    // After every MakeMenu, with the menu bar it filled.
    std::function<void(QMenuBar*)> OnMenuMade;
    void MakeSubMenu(QMenu* AItem, const QString& AGroup);
    QMenuBar* Menu() const { return FMenu; }

    // Runs the row of the menu item (its data holds the code).
    void RunMenuItem(QObject* Sender);
    void ClickMenuItem(int ACode);
    void ClickMenuItemDesign(int ACode);
    // The code of a row named by its code ("12") or by "group.name" (without case); -1 when none.
    int MenuWindowId(const QString& AWindow);
    // Makes the row of that code current; false when the visible rows have none.
    bool LocateCode(int ACode);

    TKvMenuRunProgramEvent RunMenuProgram;
    TKvBitmapsBin* BitmapsBin() const { return FBitmapsBin; }
    void SetBitmapsBin(TKvBitmapsBin* AValue) { FBitmapsBin = AValue; }
    const QString& HelpPath() const { return FHelpPath; }
    void SetHelpPath(const QString& AValue) { FHelpPath = AValue; }

    // Field values of the current row.
    QString Group() const;
    QString Name() const;
    QString RunType() const;
    QString File() const;
    int Code() const;
    QString Switches() const;
    QString Description() const;
    QString Parameter() const;

private:
    void DataSetBeforeInsert();
    void DataSetAfterInsert();
    void Fire(int ACode, TKvMenuLaunchType ALaunchType);

    QStringList FGroups;
    QPointer<QMenuBar> FMenu;
    int FNextCode = 1;
    // While the file loads every row brings its own code: no search for the next one per row.
    bool FLoading = false;
    QString FNextGroup;
    TKvBitmapsBin* FBitmapsBin = nullptr;
    QString FHelpPath;
};
