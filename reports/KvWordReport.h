#pragma once
// TKvWordReport: the Word back end of the template reports (report type Word; the report editor
// also uses it to edit RTF templates), served by LibreOffice Writer through the office engine.
// .doc, .docx, .rtf and .odt templates are filled; the output keeps the format of its extension
// (.doc, .docx, .rtf, .odt), and an output name of another extension is written as a Word 97
// document, or as RTF with FileFormat 6.
//
// A roll section runs from "[ROLLTEXT.S]" to "[/ROLLTEXT.S]" (searched from the document's start,
// without case, literally). When the start marker stands in a table, the table rows from its row
// to the end marker's row (or the table's last row) are the section ("table mode"); otherwise the
// text between the markers, copied with its formatting. Each record fills the first section left,
// after a copy of it has been put right behind it for a record that may follow; the copy left over
// after the last record is removed. Tags are replaced in the section and in the first page's
// header and footer, literally and whole, whatever their length. A value is never read as a tag or
// a marker: one that could be is written sealed and turned back when the fill is done.
#include "reports/KvOfficeReport.h"

#include <QSet>

class TKvWordReport : public TKvOfficeReport {
    Q_OBJECT
public:
    explicit TKvWordReport(QObject* AOwner = nullptr);
    ~TKvWordReport() override;

    // 0: Word document, 6: rich text format (an owner of type RTF sets 6).
    int FileFormat = 0;

    void ResetSelectionRange() override;
    bool FillText(const QString& aTagStart, const QString& aTagEnd, const QString& MetaSourceName,
                  TDataSet* aDataSet) override;
    void ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag) override;
    void GroupBy(const QString& aSourceName) override;
    void ResetGroup() override { FGroupStr.clear(); }
    void CreateTemplate() override;
    void OpenDoc(const QString& AFileName) override;
    void OpenTemplateDoc(const QString& AFileName) override;
    void SaveDocument(const QString& AFileName) override;
    void InsertTag(const QString& ATag) override;
    void InsertRollTags(const QString& ATagStart, const QString& ATagEnd) override;

    KvOffice::ITextDocument* Document() const { return FDoc.get(); }
    // The section from the first start marker to the first end marker of the document; null
    // without a start marker; EKvEndTagNotFound "Завершаюший тэг %s не найден" without an end one.
    KvOffice::TTextRange FindInterval(const QString& ATagStart, const QString& ATagEnd);

protected:
    bool ShowsFill() const override { return VisibleExport(); }
    void RaiseNotInstalled(const QString& ADetails) override;
    KvOffice::IDocument* CurrentDocument() const override { return FDoc.get(); }
    void DropDocument() override;
    void FillRun() override;

private:
    // Writes the values written sealed back as they are, in the body and in the first page's
    // header and footer.
    void RevealSealedValues();

    std::unique_ptr<KvOffice::ITextDocument> FDoc;
    // The values written sealed in this run.
    QSet<QString> FSealedValues;
    KvOffice::TTextRange FSelectionRange;
    QString FGroupStr;
};
