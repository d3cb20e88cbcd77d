#pragma once
// The text back ends of the template reports: TKvTextReport fills text templates (HTML, plain text,
// XML or any other text file), TKvRTFReport fills RTF templates. The whole template is held in
// memory; tags and roll blocks are replaced in it (a roll section is read once into its texts and
// tag places, and every record written from them) and the result is written out byte for byte
// (through a temporary file renamed over the output, so a failed or stopped run leaves no partial
// file). The document is held as the code page 1251 characters of its bytes, which maps every byte
// to one character and back; a UTF-8 text report (ENCODING 1) holds a UTF-8 template as its
// characters, so that its tags are found whatever their letters, and writes them back as UTF-8.
//
// Besides the common markers the text back ends know "[NOTNULL]" ... "[/NOTNULL]": a block that is
// blank after the fill is removed, otherwise it loses its markers. Values of an HTML report are
// written HTML-escaped; those of a TXT report as they are.
#include "reports/KvBaseExport.h"

#include <limits>
#include <vector>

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
    // The values go in as they are when the document holds characters, not bytes.
    bool UsesEncoding() const override { return !FDocumentUtf8; }

    // The document as it stands (code page 1251 characters of its bytes, or the characters of a
    // UTF-8 template).
    const QString& Document() const { return FDocument; }
    void SetDocument(const QString& AText) { FDocument = AText; }
    const QString& SelectionRange() const { return FSelectionRange; }

    bool FindRange(const QString& aTagStart, const QString& aTagEnd);
    QString FindInterval(const QString& aTagStart, const QString& aTagEnd) const;
    static QString FindInterval(const QString& aRange, const QString& aTagStart, const QString& aTagEnd);
    QString ProcessDetailFill(const QString& ARange, const QStringList& ASourceList, TDataSet* AMasterDataSet);

protected:
    // A text report in UTF-8 holds and writes its template in UTF-8 (RTF keeps its code page).
    virtual bool TextInUtf8() const { return EncodingIndex() == etUTF_8; }
    // Replaces every occurrence of the tag's text in the working range (the whole document when
    // there is none) by the value as given. The value goes in sealed (ProtectValue): no later
    // tag, marker or pass reads it as template text.
    void ReplaceInRange(TTag* aTag, const QString& aValue);
    // The values stand sealed (ProtectValue) while the document is filled; they are turned back
    // (RevealValues) before the blocks "[NOTNULL]" are judged and the document is written.
    void RevealSealed();
    mutable bool FSealed = false; // a value was written sealed since the last RevealSealed

    QString FGroupStr;
    QString FDocument;
    bool FDocumentUtf8 = false; // FDocument holds the characters of a UTF-8 file
    QString FSelectionRange;
    bool FHasRange = false; // a working range is set (it may be empty text)
    int FCurPos = 0;
    int FBeginPos = -1;

private:
    // A roll section read once: its literal texts and the places of its source's tags. The tags
    // take their places in the tag list's order, each in the text the tags before it left, as
    // replacing them one after another in the text would; a record's values then fill the places
    // and the parts are written one after another, the section never searched again.
    struct TSectionPart {
        QString Text; // the literal text, or the tag's text as the template spells it
        int Slot = -1; // the tag's position in Tags, -1 for a literal
        qsizetype LastLead = -1; // where in Text the last character that begins a tag or marker stands
    };
    struct TCompiledSection {
        std::vector<TSectionPart> Parts;
        std::vector<TTag*> Tags; // every tag of the source, in the tag list's order
        bool HasGroup = false; // the section holds its source's group start
        // The characters that begin a tag or a marker of the report (case folded), and the
        // length of the longest of them (see AppendValue).
        QString Leads;
        qsizetype Longest = 0;
    };
    TCompiledSection CompileSection(const QString& ASection, const QString& ASourceName) const;
    // Fills the section with the current record of the data set and appends the result to AOut,
    // the details filled inside it.
    // ALastLead, when given, carries AppendValue's place of the last character that may begin a
    // tag or a marker from one record to the next written into the same AOut (kLeadUnknown: not
    // known yet, looked up in AOut).
    static constexpr qsizetype kLeadUnknown = std::numeric_limits<qsizetype>::min();
    void FillCompiled(const TCompiledSection& ASection, const QString& ASourceName, TDataSet* ADataSet,
                      const QStringList& ADetails, QString& AOut, qsizetype* ALastLead = nullptr);
    void AppendCompiled(QString& AOut, qsizetype* ALastLead = nullptr) const;
    // Appends a record's value to AOut, sealed only as far as a later search could misread it: a
    // value holding no character that begins a tag or a marker goes in as it is, unless the text
    // before it ends near such a character, when its first character is sealed so that nothing
    // begun before it can continue into it; any other value is sealed whole.
    // ALastLead is where in AOut the last such character stands (-1: none seen; the text before
    // AOut counts as one), kept as the record's text is appended.
    void AppendValue(QString& AOut, const QString& AValue, qsizetype& ALastLead) const;
    bool IsLead(const TCompiledSection& ASection, QChar AChar) const;

    void BindDetail(TExtKvMetaSource* ASource, TDataSet* AMasterDataSet, int AIndex);

    // While a record of a compiled section is filled, the tags' values go to its places.
    const TCompiledSection* FCompiled = nullptr;
    std::vector<QString> FSlotValues;
    std::vector<char> FSlotFilled;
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
    bool TextInUtf8() const override { return false; }
    // \'hh escapes of bytes 128 and above as the letters; escaped backslashes and \bin data kept.
    static QString DecodeHighEscapes(const QString& ARtf);
    // Letters of code page 1251 above 127 as \'hh (the inverse of DecodeHighEscapes).
    static QString EncodeHighLetters(const QString& ARtf);

    // A value as RTF text: letters of code page 1251 as \'HH, any other as \uN?, a backslash before
    // every backslash and brace, every line end as "{\par}".
    static QString EncodeRTF(const QString& AStr);
};
