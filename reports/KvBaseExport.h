#pragma once
// TKvBaseExport: a template report. It holds the configuration of one report (template and output
// file, report type, flags, tags, its own data sources) and runs it: MakeReport makes a back end of
// the report's type, copies the settings into it and executes it. A back end implements the
// document operations (the virtual members below); the fill loop that drives them lives here.
//
// Template markers: a tag's text (by convention "[SOURCE.FIELD]"), roll sections
// "[ROLLTEXT.SOURCE]" ... "[/ROLLTEXT.SOURCE]" (repeated per record) and group sections
// "[GROUP.SOURCE]" ... "[/GROUP.SOURCE]" (kept only when they differ from the last one shown).
//
// A run stays on the interface thread: it processes pending events at each data set, source and
// record and stops when Active is cleared (StopExport); a stopped run saves nothing.
#include "foundation/KvConst.h"
#include "framework/core/Component.h"
#include "framework/core/Exception.h"
#include "reports/KvReportSources.h"
#include "reports/KvReportTags.h"

#include <QVector>
#include <bitset>
#include <utility>
#include <functional>
#include <memory>

class TDataSet;
class TIBTransaction;

// With a fixed underlying type: a number outside the list read from a settings file is a value of
// the type (refused by name where a report is made), not undefined behaviour.
enum TTypeReport : int { trWord = 0, trExcel = 1, trHTML = 2, trTXT = 3, trOpenOffice = 4, trRTF = 5 };
enum TEncodingText { etANSI = 0, etUTF_8 = 1 };

using TSetNamedParamStringValueEvent = TKvSetNamedParamStringValue;

class EKvTemplateNotFound : public EKvException {
public:
    using EKvException::EKvException;
};
class EKvEmptySourceName : public EKvException {
public:
    using EKvException::EKvException;
};
class EKvDuplicateSourceName : public EKvException {
public:
    using EKvException::EKvException;
};
class EKvNotOpenTemplate : public EKvException {
public:
    using EKvException::EKvException;
};
// A report type whose back end is not part of this build.
class EKvReportTypeUnavailable : public EKvException {
public:
    using EKvException::EKvException;
};

class TKvBaseExport : public TComponent {
    Q_OBJECT
public:
    explicit TKvBaseExport(QObject* AOwner = nullptr);
    ~TKvBaseExport() override;

    // ---- Settings ----
    TTypeReport TypeReport() const { return FTypeReport; }
    void SetTypeReport(TTypeReport AValue) { FTypeReport = AValue; }
    TEncodingText EncodingIndex() const { return FEncodingIndex; }
    void SetEncodingIndex(TEncodingText AValue) { FEncodingIndex = AValue; }
    std::bitset<256>& ExportedSheets() { return FExportedSheets; }
    const std::bitset<256>& ExportedSheets() const { return FExportedSheets; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    QString OutPath() const { return FOutPath; }
    void SetOutPath(const QString& AValue) { FOutPath = AValue; }
    QString NewFileName() const { return FNewFileName; }
    void SetNewFileName(const QString& AValue) { FNewFileName = AValue; }
    int RollSourceIndex() const { return FRollSourceIndex; }
    void SetRollSourceIndex(int AValue) { FRollSourceIndex = AValue; }

    bool CheckedTag = false;
    bool EnabledRoll = false;
    bool EnabledQueryReplace = false;
    bool EnabledFileNameReplaceDlg = false;
    bool ShowTagProcessFlag = false;
    bool EnableDeleteGroup = true;

    bool Active() const { return FActive; }
    void SetActive(bool AValue) { FActive = AValue; }
    bool VisibleExport() const { return FVisibleExport; }
    void SetVisibleExport(bool AValue) { FVisibleExport = AValue; }
    bool StartedSQL() const { return FStartedSQL; }
    void SetStartedSQL(bool AValue) { FStartedSQL = AValue; }
    bool IsEndPage() const { return FIsEndPage; }
    void SetIsEndPage(bool AValue) { FIsEndPage = AValue; }

    TTagList& Tags() { return FTags; }
    const TTagList& Tags() const { return FTags; }
    TWizardSourcesList& WizardSourcesList() { return FWizardSourcesList; }
    TKvExportDataSetList& DataSetList() { return FDataSetList; }
    TKvExportDataSetList& ExternalDataSetList() { return FExternalDataSetList; }
    const TKvExportDataSetList& ExternalDataSetList() const { return FExternalDataSetList; }
    TKvExportDataSourceList& DataSourceList() { return FDataSourceList; }
    const TKvExportDataSourceList& DataSourceList() const { return FDataSourceList; }

    // ---- Events ----
    TProgressNotifyEvent OnRecordExport;
    TNotifyEvent OnEndExport;
    TMacroReplaceEvent OnParamReplace;
    // Macros in the SQL of the report's sources; values go in by the SQL value rules. Without it the
    // sources use OnParamReplace.
    TMacroReplaceEvent OnSqlParamReplace;
    // The replacement a source's SQL gets: OnSqlParamReplace, else OnParamReplace.
    TMacroReplaceEvent SqlReplaceEvent() const { return OnSqlParamReplace ? OnSqlParamReplace : OnParamReplace; }
    TSetNamedParamStringValueEvent OnSetNamedParamStringValue;
    const TDBConnectEvent& OnDBConnect() const { return FOnDBConnect; }
    // Stores the handler and hands it to every source.
    void SetOnDBConnect(const TDBConnectEvent& AValue);
    void SetRecordExport(const TProgressNotifyEvent& AValue) { OnRecordExport = AValue; }

    // ---- Public operations ----
    // The report editor on a copy; true when confirmed and taken over. ASave, when given, saves the
    // copy from the editor's OK: a failure is told and the editor stays open with what was typed.
    bool EditComponent(const std::function<void(TKvBaseExport* ACopy)>& ASave = {});
    // The settings in section ASection of a settings file, each source in ASection + "_SOURCE_" + i.
    void SaveToFile(const QString& AFileName, const QString& ASection);
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    // The icon theme's picture of the kind of report set in section ASection of a settings file
    // (an OpenOffice report by its template: a text or a spreadsheet).
    static QString KindPictureName(const QString& AFileName, const QString& ASection);
    void AddDataSet(const QString& AName, TDataSet* ADataSet) { FDataSetList.Add(AName, ADataSet); }
    void AddExternalDataSet(const QString& AName, TDataSet* ADataSet) { FExternalDataSetList.Add(AName, ADataSet); }
    void ClearExternalDataSet() { FExternalDataSetList.Clear(); }
    // One run; raises when the output folder is missing and passes database errors on.
    void MakeReport();
    // Stops a run: clears Active here and on the back end of the run.
    void StopExport(QObject* Sender);
    bool RunWizard();
    // The template files the wizard has written on this report since the last call, with what each
    // held before (nothing for a file it made): the report editor puts them back on "Отмена".
    struct TWrittenTemplate {
        QString Path;
        bool Existed = false;
        QByteArray Before;
    };
    QVector<TWrittenTemplate> TakeWizardWrites() { return std::exchange(FWizardWrites, {}); }
    // Puts the files back as they were before the wizard wrote them (the last written first).
    static void RestoreTemplates(const QVector<TWrittenTemplate>& AWrites);
    void CopyInformationTo(TKvBaseExport* AAcceptor) const;
    // A new back end of TypeReport owned by this report (the caller frees it).
    // EKvReportTypeUnavailable for a type that has no back end in this build.
    [[nodiscard]] TKvBaseExport* CreateReport();
    TExtKvMetaSource* AddMetaSource(const QString& AName);
    bool DoSetNamedParamStringValue(QObject* Sender, const QString& AParamName, QString& AParamValue,
                                    bool& ANullIfEmpty);

    // ---- Back ends ----
    using TBackEndFactory = std::function<TKvBaseExport*(TKvBaseExport* AOwner)>;
    // Registers the back end of a report type (replaces one registered before).
    static void RegisterBackEnd(TTypeReport AType, const TBackEndFactory& AFactory);
    static bool BackEndAvailable(TTypeReport AType);
    // "Word", "Excel", "HTML", "TXT", "OpenOffice", "RTF".
    static QString TypeReportName(TTypeReport AType);

    // ---- Document operations of the back ends ----
    virtual void ResetSelectionRange() {}
    virtual void GotoBeginDocument() {}
    virtual bool CheckRollable(const QString& MetaSourceName);
    virtual bool FillText(const QString& aTagStart, const QString& aTagEnd, const QString& MetaSourceName,
                          TDataSet* aDataSet);
    virtual void ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag);
    virtual void GroupBy(const QString& aSourceName);
    virtual void ResetGroup() {}
    virtual void DeleteGroup(const QString& aSourceName);
    virtual void InsertStringInCell(const QString& AStr, const QString& ACell, int ANumSheet);
    virtual void CreateTemplate() {}
    virtual void DeleteNullStr() {}
    virtual void InsertPicture(TTag* ATag, const QString& AFileName);
    virtual void Open() {}
    virtual void OpenDoc(const QString& AFileName);
    virtual void OpenTemplateDoc(const QString& AFileName);
    virtual void OpenEditTemplate() {}
    virtual void SaveDocument(const QString& AFileName);
    virtual void Close() {}
    virtual void InsertTag(const QString& ATag);
    virtual void InsertRollTags(const QString& ATagStart, const QString& ATagEnd);
    virtual void EditTemplate();
    virtual void Execute() {}
    virtual void Show() {}
    // True for the text back ends, which fill details inside their own roll.
    virtual bool IsTextBackEnd() const { return false; }
    // Whether values are turned into the bytes of the report's encoding (the text back ends);
    // documents of an office suite take them as they are.
    virtual bool UsesEncoding() const { return true; }

    // ---- Used by the back ends ----
    void FillTemplate();
    void FillDocument(const QString& MetaSourceName, TDataSet* aDataSet);
    void FillEmptySource(const QString& MetaSourceName);
    void FillEnd(const QString& MetaSourceName, TDataSet* aDataSet);
    void FillDetails(TDataSet* AMasterDataSet, const QStringList& ADetailSourceNames, const QString& APrefix);
    void Save();
    void OpenDocument(const QString& AFileName);
    void OpenTemplate(const QString& AFileName);
    QString PrepareFileName(const QString& AFileName) const;
    QString DoParamReplace(const QString& AText) const;
    void DoProgress(int ACurrent, int AMax, const QString& AMessage);
    int GetCountTagsBySourceName(const QString& ASourceName) const;
    bool IsMaster(const TExtKvMetaSource* MetaSource) const;
    // No automation servers on this platform: always false.
    static bool IsObjectActive(const QString& ClassName);
    bool QueryReplaceDoc(const QString& AFileName);

    // The report whose run this back end serves (its owner), or this report itself.
    TKvBaseExport* OwnerReport() const;
    // A run goes on while this instance and the report that owns it are active.
    bool RunActive() const;
    // Lets the interface process pending events (the stop button).
    static void ProcessMessages();
    // The number of records a roll over ADataSet will fill: every row read first, so that a
    // progress bar's maximum is the data set's whole size, not the rows a window has read so far.
    static int RollRecordCount(TDataSet* ADataSet);

    static QString RollStart(const QString& ASource);
    static QString RollEnd(const QString& ASource);
    static QString GroupStart(const QString& ASource);
    static QString GroupEnd(const QString& ASource);

protected:
    // Prepares source i for a fill ("Master_%d_" prefix) unless StartedSQL.
    void PrepareSource(TExtKvMetaSource* ASource, int AIndex);
    static void FirstRecord(TExtKvMetaSource* ASource, TDataSet* ADataSet);
    // The message box a back end shows for an error of its run.
    static void ShowRunError(const std::exception& E);
    // The value that ReplaceTag and InsertStringInCell are writing, as a number (Valid only for
    // a number field's value): a spreadsheet writes it as a number shown as the window shows it.
    const TTagNumber& TagNumber() const { return FTagNumber; }
    // A value written into a document is data, never a tag or a marker: while the document is
    // filled its characters stand as characters of the supplementary private use plane (U+F0000
    // plus the UTF-16 unit), which no tag or marker holds; RevealValues turns them back.
    static QString ProtectValue(const QString& AValue);
    static void AppendProtected(QString& AOut, QStringView AValue); // AOut += ProtectValue(AValue)
    static void RevealValues(QString& AText);

private:
    void ResolveMasters();
    // Fills every tag of the source with its value from ADataSet, or with an empty value when
    // AHasValues is false (a source without data), reporting progress as it goes.
    void FillSourceTags(const QString& MetaSourceName, TDataSet* ADataSet, bool AHasValues);

    TWizardSourcesList FWizardSourcesList;
    TTagList FTags;
    TTagNumber FTagNumber;
    TTypeReport FTypeReport = trWord;
    std::bitset<256> FExportedSheets;
    TEncodingText FEncodingIndex = etANSI;
    QString FFileName;
    TKvExportDataSetList FDataSetList;
    TKvExportDataSetList FExternalDataSetList;
    TKvExportDataSourceList FDataSourceList;
    int FRollSourceIndex = 0;
    QString FOutPath;
    TDBConnectEvent FOnDBConnect;
    bool FActive = false;
    bool FVisibleExport = false;
    bool FStartedSQL = false;
    bool FIsEndPage = false;
    QString FNewFileName;
    QVector<TWrittenTemplate> FWizardWrites;
};
