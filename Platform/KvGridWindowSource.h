#pragma once
// What the grid window needs of its configured data source and of the record edit dialog, and
// where it gets them: the program installs factories that build the window's meta source and its
// edit dialog; tests install their own.
#include "reports/KvDBGridSource.h"
#include "framework/core/Events.h"

#include <functional>
#include <memory>

class QFont;
class QObject;
class QWidget;
class TDataSet;
class TDataSource;
class TKvDBGrid;
class TKvIniFile;
class IKvScriptHost;
class TKvMetaSource;

// A query parameter's value by name (Sender, name, value, null when empty); false: not known here.
using TKvNamedParamEvent = std::function<bool(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                              bool& ANullIfEmpty)>;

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
    // The configured meta source behind the data (nullptr for a plain data source).
    virtual TKvMetaSource* MetaSource() { return nullptr; }
    // Where query parameters the source does not know take their values (the window's link).
    virtual void SetNamedParamEvent(const TKvNamedParamEvent& AEvent) { Q_UNUSED(AEvent); }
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
    // The dialog's texts take the window's variables through AReplace.
    virtual void SetReplaceVariables(const std::function<QString(const QString&)>& AReplace) { Q_UNUSED(AReplace); }
    // The dialog's edit font.
    virtual void SetEditFont(const QFont& AFont) { Q_UNUSED(AFont); }
    // Whether a letter typed into a choice cell starts the search list (the user's profile).
    virtual void SetFastChoose(bool AValue) { Q_UNUSED(AValue); }
    // The texts a Yes/No field stores for its two states.
    virtual void SetCheckedTexts(const QString& AChecked, const QString& AUnchecked)
    {
        Q_UNUSED(AChecked);
        Q_UNUSED(AUnchecked);
    }
    // The configured scripts the dialog runs (after the source has opened).
    virtual void SetMetaScript(IKvScriptHost* AScripts) { Q_UNUSED(AScripts); }
    // The dialog built again over the source's fields (after the source opened or was rebuilt).
    virtual void Prepare() {}
    std::function<void(QWidget* ADialog)> OnShowDialog;
    std::function<void(QWidget* ADialog)> OnCloseDialog;
    // Before a deletion, and once the database has done it (never for one it refused).
    std::function<void(QWidget* ADialog)> OnDeleteRecord;
    std::function<void(QWidget* ADialog)> OnRecordDeleted;
};

struct TKvGridWindowFactories {
    // A new meta source owned by AOwner (the window).
    std::function<IKvWindowSource*(QObject* AOwner)> Source;
    // The edit dialog over that source (owned by the window).
    std::function<std::unique_ptr<IKvRecordEditor>(IKvWindowSource* ASource)> Editor;
};

void KvSetGridWindowFactories(const TKvGridWindowFactories& AFactories);
const TKvGridWindowFactories& KvGridWindowFactories();
