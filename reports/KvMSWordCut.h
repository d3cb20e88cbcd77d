#pragma once
// TKvMSWordCut: fills a copy of a configured document with the values of one record. The user
// picks where the copy goes; in the copy every "[MASTER.FIELD]" is replaced by that field's value
// in the current record of DataSource and every "[DETAIL.FIELD]" by its value in the current
// record of DetailSource; the filled copy is then shown with the desktop's program for its type.
// The copy is edited as a file (Word .docx, OpenDocument .odt, RTF: see TKvWordDocument); other
// formats are refused with advice to save the document in one of them.
//
// Settings (one section of a settings file): "WORDCUT__FILENAME" (the source document) and
// "WORDCUT__DEST_DIR" (the folder of the copies; a relative one is taken in the program's folder).
// They are edited in the settings form (TFormTKvMSWordCutCGF::ShowMe, reports/KvMSWordCutEdit.h).
#include "framework/core/Component.h"
#include "framework/db/DataSource.h"

#include <QFile>
#include <QPointer>
#include <functional>


class TKvMSWordCut : public TComponent {
    Q_OBJECT
public:
    explicit TKvMSWordCut(QObject* AOwner = nullptr);
    ~TKvMSWordCut() override;

    // The answer of GetTempFileName when the user cancelled the save dialog.
    static QString CancelMode() { return QStringLiteral("$_kv_cancel_mode$"); }
    // Values longer than this end the replacements of their data set.
    static constexpr int MaxValueLength = 5000;

    // The master and detail record sources (cleared when they are destroyed).
    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* AValue) { FDataSource = AValue; }
    TDataSource* DetailSource() const { return FDataSourceDetail; }
    void SetDetailSource(TDataSource* AValue) { FDataSourceDetail = AValue; }
    QString Document() const { return FDocument; }
    void SetDocument(const QString& AValue) { FDocument = AValue; }
    QString TempDir() const { return FTempDir; }
    void SetTempDir(const QString& AValue) { FTempDir = AValue; }
    // The texts of the last failure (kept until the next failure).
    const QString& Error() const { return FError; }
    const QString& ErrorAdvanced() const { return FErrorAdvanced; }

    // Shows the filled copy; by default the desktop's program for the file's type opens it.
    std::function<void(const QString& AFileName)> OnShowDocument;

    void LoadFromFile(const QString& AFileName, const QString& ASectionName);
    void SaveToFile(const QString& AFileName, const QString& ASectionName);
    // Fills a copy of the document for the current records; false with Error and ErrorAdvanced
    // set on a reported failure, true also when the user cancelled. A failure while replacing or
    // writing the copy raises. The copy is filled and cleaned in a scratch file beside the chosen
    // name and takes that name only when it is whole: after any failure nothing new is left there
    // (a file the user chose to replace stays as it was).
    bool QuickCutWords();
    // The copy's name after the save dialog, the document copied there; empty on a failure (texts
    // in Error and ErrorAdvanced), CancelMode() when the user cancelled.
    QString GetTempFileName();
    // The folder of the copies: TempDir, a relative one inside the program's folder.
    QString TargetFolder() const;
    // The settings form over Document and TempDir; true when confirmed (the texts taken over).
    // ASave writes them from the form's OK, which keeps the form open when it fails.
    bool Config(const std::function<void()>& ASave = {});
    // Calls AProc with Sender; an exception when there is no procedure.
    void RunProc(const std::function<void(QObject*)>& AProc, QObject* Sender);

private:
    void SetError(const QString& AError, const QString& AAdvanced = QString());
    // Opens the document for a copy to ATarget; false when ATarget is the document itself, a file
    // the user made read-only, or the document cannot be read.
    bool OpenSourceFor(const QString& ATarget, QFile& AIn) const;
    // Copies the document to ATarget through a temporary file; false on a failure.
    bool CopyDocument(const QString& ATarget) const;
    // The save dialog over the proposed copy: the chosen name, empty on a failure (texts in Error
    // and ErrorAdvanced), CancelMode() when the user cancelled. Nothing is copied.
    QString ChooseCopyName();
    // Copies the document into a new scratch file beside ATarget (its name in AScratch); false on
    // a failure.
    bool CopyToScratch(const QString& ATarget, QString& AScratch) const;

    QPointer<TDataSource> FDataSource;
    QPointer<TDataSource> FDataSourceDetail;
    QString FDocument;
    QString FError;
    QString FErrorAdvanced;
    QString FTempDir;
};
