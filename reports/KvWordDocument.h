#pragma once
// TKvWordDocument: a word-processor document whose tags ("[MASTER.NAME]" and the like) are
// replaced by values in the file itself. Word documents (.docx: the body, every header and every
// footer), OpenDocument texts (.odt: content.xml and styles.xml) and RTF files are understood.
//
// A word processor often splits what the user typed as one tag over several runs of text (a
// spelling mark, a change of formatting, a revision id). Tags are therefore looked for in the
// text of a whole paragraph; the value goes into the run where the tag starts, and the tag's other
// characters are removed from the runs that held them. Tabs and line breaks end a tag's text.
// Tags are matched without case (as a word processor's plain search does); values are written as
// text only: markup characters are escaped, line breaks and tabs become the format's own.
//
// Zip entries other than the text parts are kept as they are; the file is rewritten through a
// temporary file in its folder, so a failure leaves it as it was.
#include <QHash>
#include <QString>
#include <QVector>

#include <memory>

// Tags and their values. A tag is matched without case.
class TKvTagValues {
public:
    void Add(const QString& ATag, const QString& AValue);
    bool IsEmpty() const { return FValues.isEmpty(); }
    int Count() const { return int(FValues.size()); }
    // The value of the tag whose text (in any case) is ATag; nullptr when there is none.
    const QString* Find(const QString& ATag) const;
    int MaxTagLength() const { return FMaxLength; }

private:
    QHash<QString, QString> FValues; // upper-case tag -> value
    int FMaxLength = 0;
};

class TKvWordDocument {
public:
    enum TKind { wkUnsupported, wkDocx, wkOdt, wkRtf };
    // By the file name's extension, without case.
    static TKind KindOf(const QString& AFileName);

    TKvWordDocument(const QString& AFileName, TKind AKind);
    ~TKvWordDocument();
    TKvWordDocument(const TKvWordDocument&) = delete;
    TKvWordDocument& operator=(const TKvWordDocument&) = delete;

    // Reads the text parts. EKvException when the file cannot be read, is damaged or is not a
    // document of its kind.
    void Open();
    // Replaces the tags in every text part; the number of tags replaced.
    int Replace(const TKvTagValues& AValues);
    // Makes Save take out of the file what would run or be fetched when it is opened: macro
    // libraries (an OpenDocument's "Basic/", "Dialogs/" and "Scripts/" parts and their manifest
    // entries, a Word package's VBA project), macros bound to events (an OpenDocument's
    // "office:scripts" and every "event-listeners" element) and the link to an attached template
    // (Word's "w:attachedTemplate" with its relationship, RTF's "{\*\template ...}" group).
    void RemoveMacros() { FRemoveMacros = true; }
    // Writes the changed parts (nothing when none changed). EKvException on a failure; the file
    // then stays as it was.
    void Save();

    // The fillers of one text: a Word XML part, an OpenDocument XML part, a whole RTF file (its
    // bytes). EKvException when the text is not well formed. ACount (when given) gets the number of
    // tags replaced.
    // The macro removals of RemoveMacros on one text: an OpenDocument XML part, a Word package's
    // settings, relationships or content types, a whole RTF file.
    static QString RemoveOdfEvents(const QString& AXml);
    static QString RemoveAttachedTemplate(const QString& ASettings);
    static QString RemoveMacroRelations(const QString& ARels);
    static QString RemoveMacroContentTypes(const QString& ATypes);
    static QByteArray RemoveRtfTemplate(const QByteArray& ARtf);
    static QString FillWordXml(const QString& AXml, const TKvTagValues& AValues, int* ACount = nullptr);
    static QString FillOdfXml(const QString& AXml, const TKvTagValues& AValues, int* ACount = nullptr);
    static QByteArray FillRtf(const QByteArray& ARtf, const TKvTagValues& AValues, int* ACount = nullptr);

private:
    struct TPart {
        QString Name;
        QString Text;
        bool Changed = false;
    };
    void OpenZip();
    void SaveZip();
    bool IsTextPart(const QString& AName) const;

    QString FFileName;
    TKind FKind;
    QVector<TPart> FParts;
    QByteArray FRtf;
    bool FRtfChanged = false;
    bool FOpened = false;
    bool FRemoveMacros = false;
};
