#pragma once
// The settings file of the whole system: an ini file held in memory, written back as a whole
// after a change. Values are escaped so that quotes, tabs, line breaks and outer blanks survive.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <exception>

class TKvIniFile;
class TStringList;
class TFont;

// A component that keeps itself in one section of a settings file.
class IKvIniSerializable {
public:
    virtual ~IKvIniSerializable() = default;
    virtual void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection) = 0;
    virtual void SaveToIni(TKvIniFile* AIniFile, const QString& ASection) = 0;
};

class TKvIniFile {
public:
    // Loads the file into memory; a missing file gives an empty image. A file that exists but
    // cannot be read raises EKvException. With AKeepUntouched, a section that nothing writes to or
    // deletes from is written back as the file held it, its ";" comments and spacing byte for byte,
    // and so are the lines before the first section (a file read as UTF-8 is written anew whole).
    explicit TKvIniFile(const QString& FileName, bool AKeepUntouched = false);
    // Writes the image back when anything changed; a failure here is only logged (call
    // UpdateFile first to get it as an exception). An object left by an exception writes nothing,
    // so a file is never left with only the first part of a save.
    virtual ~TKvIniFile();

    TKvIniFile(const TKvIniFile&) = delete;
    TKvIniFile& operator=(const TKvIniFile&) = delete;

    const QString& FileName() const { return FFileName; }
    bool FastSaving() const { return FFastSaving; }
    void SetFastSaving(bool value) { FFastSaving = value; }
    bool SafeSaving() const { return FSafeSaving; }
    void SetSafeSaving(bool value) { FSafeSaving = value; }
    bool Updating() const { return FUpdating; }

    // Strings. Section names and idents are matched without regard to case.
    virtual QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    virtual void WriteString(const QString& Section, const QString& Ident, const QString& Value);

    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;
    void WriteBool(const QString& Section, const QString& Ident, bool Value);

    // Two upper-case hexadecimal digits per byte; a value that is not hexadecimal reads as empty.
    QByteArray ReadBinaryStream(const QString& Section, const QString& Name) const;
    void WriteBinaryStream(const QString& Section, const QString& Name, const QByteArray& Value);

    // Numbers and dates in the fixed regional format; a value that does not convert gives Default.
    double ReadFloat(const QString& Section, const QString& Name, double Default) const;
    void WriteFloat(const QString& Section, const QString& Name, double Value);
    double ReadDate(const QString& Section, const QString& Name, double Default) const;
    void WriteDate(const QString& Section, const QString& Name, double Value);
    double ReadDateTime(const QString& Section, const QString& Name, double Default) const;
    void WriteDateTime(const QString& Section, const QString& Name, double Value);
    double ReadTime(const QString& Section, const QString& Name, double Default) const;
    void WriteTime(const QString& Section, const QString& Name, double Value);

    // The idents of a section, the section names, the raw (still escaped) entry lines.
    QStringList ReadSection(const QString& Section) const;
    QStringList ReadSections() const;
    QStringList ReadSectionValues(const QString& Section) const;
    void ReadSection(const QString& Section, TStringList* Strings) const;
    void ReadSections(TStringList* Strings) const;
    void ReadSectionValues(const QString& Section, TStringList* Strings) const;
    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;

    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Ident);

    // Writes the whole image to the file now, atomically; raises EKvException (or EEncodingError)
    // on failure and leaves the old file intact. Clears Updating on success.
    void UpdateFile();

    // Lists: N_Lines = count, N = default line, N_Line_<i> = lines.
    void WriteStrings(const QString& ASectionName, const QString& AValueName, const QStringList& AStrings,
                      const QString& ADefaultValue = QString());
    QStringList ReadStrings(const QString& ASectionName, const QString& AValueName) const;
    void WriteStrings(const QString& ASectionName, const QString& AValueName, const TStringList* AStrings,
                      const QString& ADefaultValue = QString());
    // Nothing when AStrings is null; otherwise cleared and filled as ReadStrings reads.
    void ReadFillStrings(const QString& ASectionName, const QString& AValueName, TStringList* AStrings) const;

    // The list AValueName of ASection written into the file AFileName in place: the list's own
    // lines are replaced where they stand (a line whose value stays keeps its bytes), and every
    // other line of the file, blanks and comments included, stays byte for byte, in the file's
    // encoding (code page 1251 or UTF-8) and with its line ends. Raises as UpdateFile does.
    static void WriteStringsInPlace(const QString& AFileName, const QString& ASection, const QString& AValueName,
                                    const QStringList& AStrings);

    // Fonts: N_FontName, N_FontStyle ("fsbold," ...), N_FontSize, N_FontColor. Reading starts from
    // the default (or the font itself) and only adds the styles found.
    void WriteFont(const QString& ASection, const QString& Ident, const TFont& AFont);
    TFont ReadFont(const QString& ASection, const QString& Ident, const TFont& ADefault) const;
    void ReadFillFont(const QString& ASection, const QString& Ident, TFont* AFont) const;

    // Counter: returns the stored number (1 when missing) and stores the next one.
    int GetGenerator(const QString& ASection, const QString& Ident);

    // Operations on entry lines ("ident=value") as ReadSectionValues gives them.
    static QString ReadStringFromStrings(const QStringList& AStrings, const QString& Ident,
                                         const QString& Default, bool ASafeSaving = true);
    static int ReadIntegerFromStrings(const QStringList& AStrings, const QString& Ident, int Default);
    static bool ReadBoolFromStrings(const QStringList& AStrings, const QString& Ident, bool Default);
    static QString ReadStringFromStrings(const TStringList* AStrings, const QString& Ident,
                                         const QString& Default, bool ASafeSaving = true);
    static int ReadIntegerFromStrings(const TStringList* AStrings, const QString& Ident, int Default);
    static bool ReadBoolFromStrings(const TStringList* AStrings, const QString& Ident, bool Default);

    // The escape tokens of stored values.
    static QString EscapeValue(const QString& AValue);
    static QString UnescapeValue(const QString& AValue);
    // The integer form of stored values: decimal, or hexadecimal behind "0x", "0X" or "$".
    static bool TryParseInteger(const QString& AText, int& AValue);

    // The text of the whole image as it is written to the file.
    QString ImageText() const;

protected:
    // Raw access without escaping, for classes built on this one.
    const QString* FindValue(const QString& Section, const QString& Ident) const;
    void SetValue(const QString& Section, const QString& Ident, const QString& Value);
    void MarkUpdated() { FUpdating = true; }
    void ClearUpdated() { FUpdating = false; }
    // Empties the image; with AReadFile true reads the file again (a missing file gives an empty image).
    void ResetImage(bool AReadFile);

private:
    struct Line {
        QString Ident;   // empty for a line without "="
        QString Value;   // the value, or the whole text of a line without "="
        bool IsEntry = false;
        bool Deleted = false;
    };
    struct TSectionData {
        QString Name;
        QVector<Line> Lines;
        QHash<QString, int> Index; // upper-cased ident -> first live entry
        bool Deleted = false;
        bool HasDuplicates = false;
        int Live = 0;
        // The section's text in FRawText, from its "[" line to the next section's (-1: none), and
        // whether anything changed it since.
        qsizetype RawBegin = -1;
        qsizetype RawEnd = -1;
        bool Touched = false;
    };

    void Load(const QByteArray& bytes);
    void AddLine(TSectionData& s, Line line);
    TSectionData* FindSection(const QString& name);
    const TSectionData* FindSection(const QString& name) const;
    TSectionData& AddSection(const QString& name);
    void RebuildSectionIndex();
    static void RebuildKeyIndex(TSectionData& s);
    static void CheckName(const QString& name, bool isIdent);

    QString FFileName;
    QString FPath;
    QVector<TSectionData> FSections;
    QHash<QString, int> FSectionIndex;
    QStringList FPreamble; // lines before the first section, kept so that nothing stored is lost
    // With FKeepUntouched, the text as read (code page 1251 files only) and the end of its lines
    // before the first section.
    bool FKeepUntouched = false;
    QString FRawText;
    qsizetype FRawPreambleEnd = 0;
    bool FFastSaving = true;
    bool FSafeSaving = true;
    bool FUpdating = false;
    // The exceptions in flight when the object was made: more at its end means it is left by one.
    int FUncaught = std::uncaught_exceptions();
    bool FHasDuplicateSections = false;
};
