#pragma once
// The SQL text editor of the data forms: a plain text editor with a line-number gutter and an SQL
// highlighter (comments green and italic, quoted strings on a sky-blue background, key words in
// bold; the Firebird dialect adds its own words).
#include <QPlainTextEdit>
#include <QSet>
#include <QSyntaxHighlighter>

enum TKvSQLDialect { sdStandard, sdFirebird };

class TKvSQLHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TKvSQLHighlighter(QTextDocument* ADocument = nullptr);
    TKvSQLDialect Dialect() const { return FDialect; }
    void SetDialect(TKvSQLDialect AValue);
    bool IsKeyWord(const QString& AWord) const;

    QTextCharFormat CommentFormat, StringFormat, KeyWordFormat;

protected:
    void highlightBlock(const QString& AText) override;

private:
    TKvSQLDialect FDialect = sdStandard;
    QSet<QString> FKeyWords;
};

class TKvSQLEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TKvSQLEditor(QWidget* AParent = nullptr);
    TKvSQLHighlighter* Highlighter() const { return FHighlighter; }
    int GutterWidth() const;

    // The point size of the text; SetFontSize keeps it at 1 at least.
    int FontSize() const;
    void SetFontSize(int APoints);
    // Inserts at the caret.
    void InsertText(const QString& AText);
    // From the caret (or the start), without case; selects the match. False when not found.
    bool FindText(const QString& AText, bool AFromStart);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    class TGutter;
    void PaintGutter(QPaintEvent* AEvent);
    void UpdateGutterWidth();
    void UpdateGutter(const QRect& ARect, int ADy);

    TKvSQLHighlighter* FHighlighter;
    TGutter* FGutter;
};
