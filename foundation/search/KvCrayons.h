#pragma once
// Crayons of the rich editor: reserved words, begin/end spans and bracketed variables, each with
// a colour, and the painter that colours a text document by them.
#include <QColor>
#include <QFont>
#include <QString>
#include <memory>
#include <vector>

class QTextDocument;

enum TKvCrayonType { ctVariable, ctReservedWord, ctIncludeInside };

class TKvCrayon {
public:
    QString Value;       // a variable's value
    QString CrayonName;  // the word, or for a variable its name in square brackets
    QString Remark;
    QColor Color;
    bool Bold = false;   // reserved words are painted bold
    QString StringEnd;
    QString StringBegin;
    TKvCrayonType CrayonType = ctReservedWord;
};

class TKvCrayons {
public:
    TKvCrayons() = default;
    TKvCrayons(const TKvCrayons& other) { Assign(other); }
    TKvCrayons& operator=(const TKvCrayons& other)
    {
        Assign(other);
        return *this;
    }

    int Count() const { return int(FItems.size()); }
    TKvCrayon* Items(int i) const { return FItems.at(size_t(i)).get(); }

    // A variable crayon named "[" + ACrayonName + "]".
    TKvCrayon* AddVariable(const QString& ACrayonName, const QString& AValue, const QString& ARemark,
                           const QColor& AColor);
    TKvCrayon* AddReservedWord(const QString& ACrayonName, const QColor& AColor);
    TKvCrayon* AddIncludeInside(const QString& AStringBegin, const QString& AStringEnd, const QColor& AColor);
    void Assign(const TKvCrayons& source);
    void CrayonsClear() { FItems.clear(); }

    // Every occurrence of each variable's bracketed name, in list order, replaced by its value
    // (exact, case-sensitive).
    QString ReplaceVariables(const QString& AText) const;

    // Gives the whole document the default font and colour; when painted, colours it by the
    // crayons in three passes (reserved words, spans, variables), a later pass winning.
    void Paint(QTextDocument* doc, const QFont& defaultFont, const QColor& defaultColor, bool painted) const;

    // True when c is a word boundary of the whole-word test.
    static bool IsSeparator(QChar c);

private:
    std::vector<std::unique_ptr<TKvCrayon>> FItems;
};
