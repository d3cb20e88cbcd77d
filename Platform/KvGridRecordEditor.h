#pragma once
// TKvGridRecordEditor: the record edit dialog of a grid window behind the window's editor seam.
// The dialog is built again over the window's meta source before each command (the source may
// have been opened again since), keeps the grid's column layout across the re-read, and reports
// its showing, closing and deletions to the window.
#include "Platform/KvGridWindowSource.h"

#include <QPointer>

class QObject;
class TKvDBEditDlg;
class TKvMetaSource;

class TKvGridRecordEditor : public IKvRecordEditor {
public:
    TKvGridRecordEditor(TKvMetaSource* ASource, QObject* AOwner);
    ~TKvGridRecordEditor() override;

    TKvDBEditDlg* Dialog() const { return FDialog; }

    void Add(TKvDBGrid* AGrid) override;
    void AddMaket(TKvDBGrid* AGrid) override;
    void Edit(TKvDBGrid* AGrid) override;
    void Delete(TKvDBGrid* AGrid) override;
    // The edited record's fields: "NAME|caption=value" entries joined by "$FD$".
    QString RecordValues() const override;
    bool RunFieldCommand(const QString& AName) override;
    void SetReplaceVariables(const std::function<QString(const QString&)>& AReplace) override;
    void SetEditFont(const QFont& AFont) override;
    void SetFastChoose(bool AValue) override;
    void SetCheckedTexts(const QString& AChecked, const QString& AUnchecked) override;
    void SetMetaScript(IKvScriptHost* AScripts) override;
    void Prepare() override;

private:
    bool Ready();

    QPointer<TKvDBEditDlg> FDialog;
    QPointer<TKvMetaSource> FSource;
};
