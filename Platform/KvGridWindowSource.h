#pragma once
// What the grid window needs of its configured data source and of the record edit dialog, and
// where it gets them: the program installs factories that build the window's meta source and its
// edit dialog; tests install their own.
#include "reports/KvDBGridSource.h"
#include "framework/core/Events.h"

#include <functional>
#include <memory>

class TDataSet;
class TDataSource;
class TKvDBGrid;
class TKvIniFile;
class QObject;
class QWidget;

// The window's meta source: its section of the window file, its data and the grid's needs.
class IKvWindowSource : public IKvDBGridSource {
public:
    // The data source itself (the object implementing this interface).
    virtual TDataSource* AsDataSource() = 0;
    virtual void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection) = 0;
    virtual void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) = 0;
    // Opens the data with the parameters the window received (a link's parameters text); false
    // when the data did not open.
    virtual bool Prepare(const QString& AParametersText) = 0;
};

// The record edit dialog of a window: new record, new record copied from the current one, edit
// and delete of the current record; it tells the window when it shows and closes and when it
// deleted a record (the window's audit events).
class IKvRecordEditor {
public:
    virtual ~IKvRecordEditor() = default;
    virtual void Add(TKvDBGrid* AGrid) = 0;
    virtual void AddMaket(TKvDBGrid* AGrid) = 0;
    virtual void Edit(TKvDBGrid* AGrid) = 0;
    virtual void Delete(TKvDBGrid* AGrid) = 0;
    // The edited record's values for the audit log (empty when unknown).
    virtual QString RecordValues() const { return QString(); }
    // The edit dialog's field commands "OpenFile", "CallMenu", "CallEmail" and "CallSite" on the
    // current record; false for a name the editor does not know.
    virtual bool RunFieldCommand(const QString& AName)
    {
        Q_UNUSED(AName);
        return false;
    }
    std::function<void(QWidget* ADialog)> OnShowDialog;
    std::function<void(QWidget* ADialog)> OnCloseDialog;
    std::function<void(QWidget* ADialog)> OnDeleteRecord;
};

struct TKvGridWindowFactories {
    // A new meta source owned by AOwner (the window).
    std::function<IKvWindowSource*(QObject* AOwner)> Source;
    // The edit dialog over that source (owned by the window).
    std::function<std::unique_ptr<IKvRecordEditor>(IKvWindowSource* ASource)> Editor;
};

void KvSetGridWindowFactories(const TKvGridWindowFactories& AFactories);
const TKvGridWindowFactories& KvGridWindowFactories();
