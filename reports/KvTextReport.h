#pragma once
// The text back ends of the template reports: TKvTextReport fills text templates (HTML, plain text,
// XML or any other text file), TKvRTFReport fills RTF templates. The whole template is held in
// memory; tags and roll blocks are replaced in it and the result is written out byte for byte
// (through a temporary file renamed over the output, so a failed or stopped run leaves no partial
// file). The document is held as the code page 1251 characters of its bytes, which maps every byte
// to one character and back.
//
// Besides the common markers the text back ends know "[NOTNULL]" ... "[/NOTNULL]": a block that is
// blank after the fill is removed, otherwise it loses its markers. Values of an HTML report are
// written HTML-escaped; those of a TXT report as they are.
#include "reports/KvBaseExport.h"

class TKvTextReport : public TKvBaseExport {
    Q_OBJECT
public:
    explicit TKvTextReport(QObject* AOwner = nullptr);

    void Execute() override;
    void Open() override;
    void OpenDoc(const QString& AFileName) override;
    void SaveDocument(const QString& AFileName) override;
    void EditTemplate() override;
    // The template opens in its own application: tags and markers are typed there.
    void OpenEditTemplate() override { EditTemplate(); }
    void OpenTemplateDoc(const QString& AFileName) override;
    void Close() override;
    void GotoBeginDocument() override;
    void ResetSelectionRange() override;
    void ResetGroup() override;
    bool CheckRollable(const QString& MetaSourceName) override;
    bool FillText(const QString& aTagStart, const QString& aTagEnd, const QString& MetaSourceName,
                  TDataSet* aDataSet) override;
    void ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag) override;
    void GroupBy(const QString& aSourceName) override;
    void DeleteGroup(const QString& aSourceName) override;
    void DeleteNullStr() override;
    void CreateTemplate() override;
    bool IsTextBackEnd() const override { return true; }

    // The document as it stands (code page 1251 characters of its bytes).
    const QString& Document() const { return FDocument; }
    void SetDocument(const QString& AText) { FDocument = AText; }
    const QString& SelectionRange() const { return FSelectionRange; }

    bool FindRange(const QString& aTagStart, const QString& aTagEnd);
    QString FindInterval(const QString& aTagStart, const QString& aTagEnd) const;
    static QString FindInterval(const QString& aRange, const QString& aTagStart, const QString& aTagEnd);
    QString ProcessDetailFill(const QString& ARange, const QStringList& ASourceList, TDataSet* AMasterDataSet);

protected:
    // Replaces every occurrence of the tag's text in the working range (the whole document when
    // there is none) by the value as given.
    void ReplaceInRange(TTag* aTag, const QString& aValue);

    QString FGroupStr;
    QString FDocument;
    QString FSelectionRange;
    bool FHasRange = false; // a working range is set (it may be empty text)
    int FCurPos = 0;
    int FBeginPos = -1;

private:
    void BindDetail(TExtKvMetaSource* ASource, TDataSet* AMasterDataSet, int AIndex);
};

class TKvRTFReport : public TKvTextReport {
    Q_OBJECT
public:
    explicit TKvRTFReport(QObject* AOwner = nullptr);

    void ReplaceTag(TTag* aTag, const QString& aValue, bool AEscapeFlag) override;
    void InsertPicture(TTag* ATag, const QString& AFileName) override;
    // An RTF template holds its letters as \'hh escapes: they are read as letters, so that tags
    // and markers with Cyrillic source names are found, and written back as escapes.
    void OpenDoc(const QString& AFileName) override;
    void SaveDocument(const QString& AFileName) override;
    // \'hh escapes of bytes 128 and above as the letters; escaped backslashes and \bin data kept.
    static QString DecodeHighEscapes(const QString& ARtf);
    // Letters of code page 1251 above 127 as \'hh (the inverse of DecodeHighEscapes).
    static QString EncodeHighLetters(const QString& ARtf);

    // A value as RTF text: letters of code page 1251 as \'HH, any other as \uN?, a backslash before
    // every backslash and brace, every line end as "{\par}".
    static QString EncodeRTF(const QString& AStr);
};
