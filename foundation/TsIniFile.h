#pragma once
// The quoted settings file of the settings and localization family (the base of the language
// file), the language file and the dormant localization manager: no language file is ever opened,
// so every component keeps its built-in Russian texts.
#include "foundation/KvIniFile.h"

#include <QObject>
#include <QStringList>

#include <functional>

class TStringList;

class TTsIniFile : public TKvIniFile {
public:
    explicit TTsIniFile(const QString& FileName);

    int Attributes = 0;
    // Default values (false, 0, empty texts and empty list lines) are not written.
    bool CheckDefault = true;
    // False after a failed flush: further flushes do nothing.
    bool CanModify = true;

    // Writes the file now; a failure clears CanModify and raises EKvException.
    void FlushFile();
    // Empties the image and reads the file again.
    void Refresh();
    // Moves the file to a backup (extension ".~" + the old one) and leaves an empty file.
    void ReCreate();

    void WriteBool(const QString& Section, const QString& Ident, bool Value);
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    void WriteString(const QString& Section, const QString& Ident, const QString& Value) override;
    // With "." as the decimal separator, whatever the regional format.
    double ReadFloat(const QString& Section, const QString& Ident, double Default) const;
    void WriteFloat(const QString& Section, const QString& Ident, double Value);

    QString ReadStringQuote(const QString& ASection, const QString& AKey, const QString& ADefault, QChar AQuote) const;
    void WriteStringQuote(const QString& ASection, const QString& AKey, QChar AQuote, const QString& AValue);
    // One line under K, several as K_Lines and K_Line_<i>, each quoted with the apostrophe.
    virtual QString ReadMessage(const QString& ASection, const QString& AKey, const QString& ADefault);
    void WriteMessage(const QString& ASection, const QString& AKey, const QString& AValue);
    void ReadStrings(const QString& ASection, const QString& AKey, QStringList& AStrings, const QString& ASuffixCount,
                     const QString& ASuffixLine) const;
    void WriteStrings(const QString& ASection, const QString& AKey, const QStringList& AStrings,
                      const QString& ASuffixCount, const QString& ASuffixLine);
    void ReadStringsQuote(const QString& ASection, const QString& AKey, QStringList& AStrings,
                          const QString& ASuffixCount, const QString& ASuffixLine, QChar AQuote) const;
    void WriteStringsQuote(const QString& ASection, const QString& AKey, const QStringList& AStrings,
                           const QString& ASuffixCount, const QString& ASuffixLine, QChar AQuote);

    static QString Unquote(const QString& AValue, QChar AQuote);

private:
    void DeleteList(const QString& ASection, const QString& AKey, const QString& ASuffixCount, const QString& ASuffixLine);
};

class TTsLocalization;

class TTsLangFile : public TTsIniFile {
public:
    explicit TTsLangFile(const QString& FileName);

    bool AutoCheckCommon = true;
    bool AutoWrite = true;
    int FontCharSet = 1; // DEFAULT_CHARSET: fonts keep their own
    TTsLocalization* Localization = nullptr;
    std::function<void(QObject* Sender, const QString& AKey, const QString& AValue, bool& AAccept)> OnWriteValue;
    QString SectionNameCommon = QStringLiteral("Common");
    bool SkipAction = true;

    // The common section first, then the given one; a text found nowhere is written with the
    // default when AutoWrite is set; the default when nothing was found.
    QString ReadMessage(const QString& ASection, const QString& AKey, const QString& ADefault) override;
    // Each member's text read as a message under AKey + the member's name, the current text as default.
    void ReadArrayOfString(const QString& ASection, const QString& AKey, const QStringList& ANames, QStringList& ATexts);
};

using TLocalizationProc = void (*)(TTsLangFile* ALangFile, const QString& ASection, const QString& AKeyPrefix);

class TTsLocalization {
public:
    TTsLocalization();
    ~TTsLocalization();

    bool AutoWrite = false;
    bool ChangeMenu = false;
    TTsLangFile* LangFile = nullptr; // stays null: no language file is opened
    QStringList ListMenu;
    QString RegistryAppName = QStringLiteral("Localization");
    QString RegistryPackageName = QStringLiteral("Common");
    QString LangFileName;
    QString PathLocalization;
    QList<TLocalizationProc> WhiteList;
    QList<QObject*> BlackList;

    // The names of the "*.lng" files of PathLocalization.
    void PrepareListMenu();
    bool CheckReady() const { return LangFile != nullptr; }
    void RegisterReadLocProc(TLocalizationProc ALocProc);
    void DeleteSkipObject(QObject* ASkipObject);
};

// The instance of the process, created on first use with the program's folder.
TTsLocalization* TsLocalization();
