#pragma once
// The button catalogue of the admin editors: which button types (switches), procedures and
// component editors a button of a component class may have, and which procedures and switches a
// menu row may have. Filled once from "method_names.ini"; the editors only read it.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TKvComboEdit;
class TKvIniFile;

// The class of entries every component may use, and the menu editor's own class.
inline const QString KvAnyoneClass = QStringLiteral("ANYONE");
inline const QString KvMenuConfigClass = QStringLiteral("TKvMenuConfig");

// One catalogue entry.
class TKvButtonConfigItem {
public:
    const QString& NickName() const { return FNickName; }
    // Refuses a value that is empty after trimming; keeps the value untrimmed.
    void SetNickName(const QString& AValue);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue) { FCaption = AValue; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& AValue) { FDescription = AValue; }
    const QString& ClassBelong() const { return FClassBelong; }
    void SetClassBelong(const QString& AValue);
    int Tag() const { return FTag; }
    void SetTag(int AValue) { FTag = AValue; }

    // Whether the entry serves a component of the class (its own class or "ANYONE"), or, for
    // the menu editor, a menu row (only the menu editor's class).
    bool AppliesTo(const QString& AComponentClass) const;
    bool AppliesToMenu() const { return FClassBelong == KvMenuConfigClass; }

private:
    QString FNickName;
    QString FCaption;
    QString FDescription;
    QString FClassBelong;
    int FTag = 0;
};

// An owned list of entries; an entry's Tag is its index.
class TKvButtonsConfigItems {
public:
    TKvButtonsConfigItems() = default;
    TKvButtonsConfigItems(const TKvButtonsConfigItems&) = delete;
    TKvButtonsConfigItems& operator=(const TKvButtonsConfigItems&) = delete;

    // Appends an entry of the class (validated); the caller sets the other fields.
    TKvButtonConfigItem* Add(const QString& AClassBelong);
    int Count() const { return int(FList.size()); }
    TKvButtonConfigItem* Item(int AIndex) const;
    void CheckBounds(int AIndex) const;

    // The first entry whose nickname is AValue and that applies (to the component class, or to
    // menu rows when AMenu); -1 when none.
    int FindShown(const QString& AValue, const QString& AComponentClass, bool AMenu = false) const;
    // The chooser lines "caption=description" of the entries that apply, in list order, with
    // the entries' positions.
    void ChooserLines(const QString& AComponentClass, bool AMenu, QStringList& ALines, QList<int>& ATags) const;
    // The nickname of the entry at ATag; empty for -1 or a position outside the list.
    QString NickNameAt(int ATag) const;

    // Adds the keys of one section of "method_names.ini": value = caption, TAB, description.
    void AddSection(const TKvIniFile& AIniFile, const QString& ASection, const QString& ABelong);

private:
    std::vector<std::unique_ptr<TKvButtonConfigItem>> FList;
};

// The component classes of "method_names.ini", in the order their sections are read.
const QStringList& KvButtonsConfigClasses();

// Fills the three catalogues from the sections "EDITORS_", "SWITCHES_" and "PROCEDURES_" + class
// of a "method_names.ini" (a missing file leaves them empty).
void KvLoadButtonsCatalogue(const QString& AFileName, TKvButtonsConfigItems& AComponents,
                            TKvButtonsConfigItems& ASwitches, TKvButtonsConfigItems& AProcedures);

// The option fields of the editors that show a catalogue entry: the field's "Tag" property holds
// the entry's position (-1 for none), its text the caption and its hint the fixed hint, a
// carriage return and the description.
int KvOptionTag(const TKvComboEdit* AField);
void KvSetOptionTag(TKvComboEdit* AField, int ATag);
void KvShowOptionEntry(TKvComboEdit* AField, const QString& AFixedHint, const TKvButtonsConfigItems* AList,
                       const QString& AValue, const QString& AComponentClass, bool AMenu = false);
// Clears the field: no text, tag -1, the fixed hint.
void KvClearOptionEntry(TKvComboEdit* AField, const QString& AFixedHint);
// Offers the entries that apply through AChoose (index in/out over the lines); on a confirmed line
// the field shows the chosen entry and its nickname is returned in ANickName.
bool KvChooseOptionEntry(TKvComboEdit* AField, const QString& AFixedHint, const TKvButtonsConfigItems* AList,
                         const QString& AComponentClass, bool AMenu,
                         const std::function<bool(int& AIndex, QStringList& ALines)>& AChoose,
                         QString& ANickName);
