#pragma once
// TKvIniClientDataSet: a client data set whose records live in settings-file sections.
//
// Stored under a section S: S holds "RecordCount"; record i is section S + "_" + i with one key
// per field: string fields as strings, integer fields as integers, float fields as floats, memo
// fields as string lists (the list form of the settings files). Other types are not stored.
#include "foundation/KvIniFile.h"
#include "framework/db/ClientDataSet.h"

#include <functional>

using TExchangeProcess = std::function<void(int ACurrent, int ATotal)>;

class TKvIniClientDataSet : public TClientDataSet, public IKvIniSerializable {
    Q_OBJECT
public:
    explicit TKvIniClientDataSet(QObject* AOwner = nullptr);

    // -1: no limit. More records in a file than this warns and loads the first ones.
    int MaxItemsCount() const { return FMaxItemsCount; }
    void SetMaxItemsCount(int v) { FMaxItemsCount = v; }
    const QString& FileName() const { return FFileName; }

    // Active as last set. Setting true with field definitions creates the set empty and opens
    // it; a failure is shown in an error box and Active reads false.
    bool Active() const { return FActive; }
    void SetActive(bool AValue);

    virtual void LoadFromFile(const QString& AFileName, const QString& ASection);
    virtual void SaveToFile(const QString& AFileName, const QString& ASection);
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection) override;
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) override;

    TExchangeProcess OnLoadFromFileProcess;
    TExchangeProcess OnSaveToFileProcess;

private:
    int FMaxItemsCount = -1;
    QString FFileName;
    bool FActive = false;
};
