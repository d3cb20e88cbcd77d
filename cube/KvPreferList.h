#pragma once
// Named layouts of a cube: the dimensions on the rows and on the columns, which facts are visible
// and, on request, the dimension filters. The cube component keeps them in its section of the
// window's parameter file and applies them to its engine.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TCubeEngine;

class TKvPreferItem {
public:
    const QString& PreferName() const { return FPreferName; }
    void SetPreferName(const QString& v) { FPreferName = v; }
    // Per fact, in the order of the engine's facts: "Да" (visible) or "Нет" (hidden).
    QStringList& PreferCasesVisible() { return FPreferCasesVisible; }
    // The row dimensions' names, outermost first.
    QStringList& PreferHorizontal() { return FPreferHorizontal; }
    // The column dimensions' names, outermost first.
    QStringList& PreferVertical() { return FPreferVertical; }
    bool KeepFilters() const { return FKeepFilters; }
    void SetKeepFilters(bool v) { FKeepFilters = v; }
    // With KeepFilters: one line per accepted value of each dimension filter, "dimension|value".
    QStringList& FilterStr() { return FFilterStr; }

private:
    QString FPreferName;
    QStringList FPreferCasesVisible;
    QStringList FPreferHorizontal;
    QStringList FPreferVertical;
    bool FKeepFilters = false;
    QStringList FFilterStr;
};

// The layouts, one line each (the line's text is the layout's name, or "name=" after editing in
// the strings dialog), each line owning its layout.
class TKvPreferList {
public:
    static const QString& Yes();
    static const QString& No();

    int Count() const { return int(FLines.size()); }
    QString Strings(int Index) const { return FLines.at(size_t(Index)).Text; }
    // The layout of a line; nullptr for a line without one (added in the strings dialog).
    TKvPreferItem* Items(int Index) const { return FLines.at(size_t(Index)).Item.get(); }
    // A line with a new, empty layout of that name.
    TKvPreferItem* AddItem(const QString& Name);
    // A line without a layout.
    void AddLine(const QString& Text);
    // Frees every layout and empties the list.
    void ClearList() { FLines.clear(); }
    // The lines after the strings dialog: line j has the text ALines[j] and the layout of the line
    // AOrigins[j] had (none for -1, a line added there); a line left out loses its layout.
    void Rearrange(const QStringList& ALines, const QList<int>& AOrigins);
    // Gives every line without a layout a new empty one, and every layout the name its line
    // holds up to the first "=" (trimmed): the list after the strings dialog.
    void SyncWithLines();

    // Keys S + "PREFERCOUNT", S + "PREFERNAME_i", S + "HORIZONTAL_i", S + "VERTICAL_i",
    // S + "CASEVISIBLE_i", S + "KEEPFILTER_i", S + "FILTERSTR_i" in the section S. Keys of
    // layouts beyond the count are left as they are.
    void SaveToFile(const QString& AFileName, const QString& ASection) const;
    // Replaces the layouts by those of the file.
    void LoadFromFile(const QString& AFileName, const QString& ASection);

    // The names in list order joined by ";".
    QString KnowPreferItems() const;
    // Stores the engine's rows, columns and fact visibility (and, with KeepFilters, its
    // dimension filters) in every layout named AItem.
    void KeepPreferItem(const QString& AItem, TCubeEngine& Engine);
    // Puts every layout named AItem on the engine: its rows and columns, its fact visibility
    // (fact i visible when line i is "Да"; facts beyond the lines keep theirs). Builds nothing.
    void SharePreferItem(const QString& AItem, TCubeEngine& Engine) const;
    void DeletePreferItem(const QString& AItem);
    // The layout's filter lines from the engine's dimension filters.
    static void SaveFilters(TKvPreferItem* APreferItem, TCubeEngine& Engine);

private:
    struct TLine {
        QString Text;
        std::unique_ptr<TKvPreferItem> Item;
    };
    std::vector<TLine> FLines;
};
