#include "foundation/search/KvCrayons.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

void Colour(QTextDocument* doc, int start, int length, const QColor& color, bool bold)
{
    QTextCursor c(doc);
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    QTextCharFormat f;
    f.setForeground(color);
    if (bold)
        f.setFontWeight(QFont::Bold);
    c.mergeCharFormat(f);
}

// Upper case character by character, so that positions stay those of the document.
QString Upper(const QString& s)
{
    QString u = s;
    for (QChar& c : u)
        c = c.toUpper();
    return u;
}

} // namespace

bool TKvCrayons::IsSeparator(QChar c)
{
    static const QString kSeparators = QStringLiteral(" :;.,=()[]<>+-'\"\n\r\t");
    return kSeparators.contains(c) || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

TKvCrayon* TKvCrayons::AddVariable(const QString& ACrayonName, const QString& AValue, const QString& ARemark,
                                   const QColor& AColor)
{
    auto c = std::make_unique<TKvCrayon>();
    c->CrayonName = QLatin1Char('[') + ACrayonName + QLatin1Char(']');
    c->Value = AValue;
    c->Remark = ARemark;
    c->Color = AColor;
    c->CrayonType = ctVariable;
    FItems.push_back(std::move(c));
    return FItems.back().get();
}

TKvCrayon* TKvCrayons::AddReservedWord(const QString& ACrayonName, const QColor& AColor)
{
    auto c = std::make_unique<TKvCrayon>();
    c->CrayonName = ACrayonName;
    c->Color = AColor;
    c->Bold = true;
    c->CrayonType = ctReservedWord;
    FItems.push_back(std::move(c));
    return FItems.back().get();
}

TKvCrayon* TKvCrayons::AddIncludeInside(const QString& AStringBegin, const QString& AStringEnd, const QColor& AColor)
{
    auto c = std::make_unique<TKvCrayon>();
    c->StringBegin = AStringBegin;
    c->StringEnd = AStringEnd;
    c->Color = AColor;
    c->CrayonType = ctIncludeInside;
    FItems.push_back(std::move(c));
    return FItems.back().get();
}

void TKvCrayons::Assign(const TKvCrayons& source)
{
    if (&source == this)
        return;
    FItems.clear();
    for (const auto& c : source.FItems)
        FItems.push_back(std::make_unique<TKvCrayon>(*c));
}

QString TKvCrayons::ReplaceVariables(const QString& AText) const
{
    QString text = AText;
    for (const auto& c : FItems)
        if (c->CrayonType == ctVariable && !c->CrayonName.isEmpty())
            text.replace(c->CrayonName, c->Value, Qt::CaseSensitive);
    return text;
}

void TKvCrayons::Paint(QTextDocument* doc, const QFont& defaultFont, const QColor& defaultColor, bool painted) const
{
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    QTextCharFormat base;
    base.setFont(defaultFont);
    base.setForeground(defaultColor);
    all.setCharFormat(base);
    if (!painted)
        return;

    const QString text = Upper(doc->toPlainText());
    const int n = text.size();
    // Reserved words: whole words without regard to case.
    for (const auto& c : FItems) {
        if (c->CrayonType != ctReservedWord || c->CrayonName.isEmpty())
            continue;
        const QString word = Upper(c->CrayonName);
        for (int p = text.indexOf(word); p >= 0; p = text.indexOf(word, p + word.size())) {
            const int after = p + word.size();
            if ((p > 0 && !IsSeparator(text.at(p - 1))) || (after < n && !IsSeparator(text.at(after))))
                continue;
            Colour(doc, p, word.size(), c->Color, true);
        }
    }
    // Spans: from a begin text to the next end text (an end of CR LF also matches at the end).
    for (const auto& c : FItems) {
        if (c->CrayonType != ctIncludeInside || c->StringBegin.isEmpty())
            continue;
        const QString begin = Upper(c->StringBegin);
        QString end = Upper(c->StringEnd);
        end.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QString hay = text + QLatin1Char('\n');
        int pos = 0;
        while (true) {
            const int b = hay.indexOf(begin, pos);
            if (b < 0)
                break;
            const int e = end.isEmpty() ? -1 : hay.indexOf(end, b + begin.size());
            if (e < 0)
                break;
            const int stop = qMin(e + int(end.size()), n);
            Colour(doc, b, stop - b, c->Color, false);
            pos = e + end.size();
        }
    }
    // Variables: every occurrence of the bracketed name, whole word or not.
    for (const auto& c : FItems) {
        if (c->CrayonType != ctVariable || c->CrayonName.isEmpty())
            continue;
        const QString name = Upper(c->CrayonName);
        for (int p = text.indexOf(name); p >= 0; p = text.indexOf(name, p + name.size()))
            Colour(doc, p, name.size(), c->Color, true);
    }
}
