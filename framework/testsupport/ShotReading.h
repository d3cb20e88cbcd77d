#pragma once
// The reading checks of the screenshot gallery: what a reader of a window finds wrong in it. A
// text that does not fit its widget, a word that is misspelt or English, a chart that draws an axis
// or a title twice, a command whose picture is a generated placeholder.
#include <QIcon>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace KvShots {

// A text a user sees: the path of the widget showing it and the text (mnemonic "&" removed).
struct TShownText {
    QString Widget;
    QString Text;
};

// The texts AWindow shows that the programs or the configuration wrote: window titles, labels,
// buttons, check boxes, radio buttons, tool buttons, tabs, group box titles, header sections,
// menu bars and their menus, placeholder texts of line edits. The values of cells and edits are
// data and are not taken, nor the texts of a widget marked as showing data (KvMarkDataText), nor
// the parts of a text that a widget lists as data (KvMarkDataParts: names and paths of the
// configuration or of the user shown in a label).
QList<TShownText> ShownTexts(QWidget* AWindow);

// Texts that do not fit the rectangle of their widget in its font: "cut text: PATH 'TEXT'". Covers
// the window's title in its frame (KvTitleBarWidth of framework/ui/WindowTitle.h), labels, push buttons, check boxes, radio buttons, tool buttons showing text, tabs, group box
// titles, header sections (also those cut at the view's edge with no scroll bar to reach them),
// the items of trees drawn cut short with "…", menus wider than the screen and the texts of charts
// (title, axis labels and titles, legend, pie labels, marks) running out of the chart's view.
QStringList CutTexts(QWidget* AWindow);

// Pages of controls in a scroll area that show a scroll bar although their window has room to
// grow and show them whole: "scrolling page: PATH (...)". A picture shown at its size in a scroll
// area is meant to scroll and is not reported.
QStringList ScrollingPages(QWidget* AWindow);

// Charts whose axes lie twice on one side or whose title or axis title is drawn twice.
QStringList ChartsDrawnTwice(QWidget* AWindow);

// True when AIcon is a generated placeholder: a square framed in one colour, filled with a light
// tint of it, holding a letter drawn in the frame's colour.
bool IsPlaceholderPicture(const QIcon& AIcon);

// Commands of AWindow (buttons, tool buttons, menu and tool bar actions) showing a placeholder,
// and a window without an icon of its own (Qt's logo in its title bar).
QStringList PlaceholderPictures(QWidget* AWindow);

// The words of a text checked with Hunspell's Russian dictionary and the project's lists: a
// Cyrillic word must be known to the dictionary or the word list, a word of Latin letters must be
// in the word list (the system's own words) or the list of allowed names (formats, products).
// Paths and file names in a text are data and are not read.
class TWordCheck {
public:
    TWordCheck();
    ~TWordCheck();
    // Reads the lists: one word a line, "#" starts a comment. False with AError when the
    // dictionary or a list cannot be read.
    bool Load(const QString& AWordList, const QString& ALatinList, QString* AError = nullptr);
    // The faults of one text: "spelling: 'WORD'" for an unknown Cyrillic word, "English: 'WORD'"
    // for a Latin word not allowed.
    QStringList Check(const QString& AText) const;
    bool Loaded() const;

private:
    struct TDictionary;
    std::unique_ptr<TDictionary> FDictionary;
    QSet<QString> FWords;
    QSet<QString> FLatin;
};

// The word check that Check() of ScreenShots.h applies to every picture (none: words are not read).
void SetWordCheck(const TWordCheck* ACheck);
const TWordCheck* WordCheck();

// The faults of the words of every shown text of AWindow: "spelling: 'WORD' in PATH 'TEXT'".
QStringList Words(QWidget* AWindow, const TWordCheck& ACheck);

// Exemptions from the checks, one rule a line: "PICTURE | FAULT | WHY", the first two regular
// expressions matched against a fault's picture name and its finding, the third the reason; "#"
// starts a comment. A rule without its reason, or one that matches nothing, is reported by
// Unused() so that the list stays true.
class TExemptions {
public:
    bool Load(const QString& AFile, QString* AError = nullptr);
    // AFaults ("PICTURE: FINDING") without those a rule exempts.
    QStringList Apply(const QStringList& AFaults);
    // The rules that have no reason or exempted nothing.
    QStringList Unused() const;

private:
    struct TRule {
        QString Line;
        QString Picture;
        QString Fault;
        QString Why;
        bool Used = false;
    };
    QList<TRule> FRules;
};

// Each finding once: faults "PICTURE: FINDING" grouped by finding (a word by the word alone), with
// the number of pictures showing it and the first of them.
QStringList Report(const QStringList& AFaults);

// All reading checks of AWindow: cut texts, scrolling pages, charts, placeholders and, with a word
// check set, words.
QStringList Reading(QWidget* AWindow);

} // namespace KvShots
