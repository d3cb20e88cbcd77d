#include "data/KvSQLEditor.h"

#include "framework/core/Graphics.h"

#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>

namespace {

const char* const kStandardWords[] = {
    "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AVG", "BEGIN", "BETWEEN", "BY", "CASE", "CAST", "CHAR",
    "CHARACTER", "CHECK", "COALESCE", "COLUMN", "COMMIT", "CONSTRAINT", "COUNT", "CREATE", "CROSS", "CURRENT_DATE",
    "CURRENT_TIME", "CURRENT_TIMESTAMP", "DATE", "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DESC", "DISTINCT",
    "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXISTS", "FALSE", "FLOAT", "FOREIGN", "FROM", "FULL", "GRANT",
    "GROUP", "HAVING", "IN", "INDEX", "INNER", "INSERT", "INT", "INTEGER", "INTO", "IS", "JOIN", "KEY", "LEFT",
    "LIKE", "MAX", "MIN", "NOT", "NULL", "NUMERIC", "ON", "OR", "ORDER", "OUTER", "PRECISION", "PRIMARY",
    "PROCEDURE", "REFERENCES", "RIGHT", "ROLLBACK", "SELECT", "SET", "SMALLINT", "SOME", "SUM", "TABLE", "THEN",
    "TIME", "TIMESTAMP", "TO", "TRUE", "UNION", "UNIQUE", "UPDATE", "USING", "VALUES", "VARCHAR", "VIEW", "WHEN",
    "WHERE", "WITH"};

const char* const kFirebirdWords[] = {
    "BLOB", "CONTAINING", "ENTRY_POINT", "EXECUTE", "EXCEPTION", "EXTERNAL", "FIRST", "GEN_ID", "GENERATOR",
    "IIF", "LIST", "NEXT", "RETURNING", "RETURNS", "ROWS", "SEQUENCE", "SKIP", "STARTING", "SUBSTRING",
    "SUSPEND", "TRIGGER", "UPPER", "VARIABLE", "WHILE", "DO", "FOR", "IF"};

enum TBlockState { bsNone = 0, bsComment = 1, bsString = 2 };

} // namespace

TKvSQLHighlighter::TKvSQLHighlighter(QTextDocument* ADocument) : QSyntaxHighlighter(ADocument)
{
    CommentFormat.setForeground(ColorToQColor(clGreen));
    CommentFormat.setFontItalic(true);
    StringFormat.setBackground(ColorToQColor(clSkyBlue));
    KeyWordFormat.setFontWeight(QFont::Bold);
    SetDialect(sdStandard);
}

void TKvSQLHighlighter::SetDialect(TKvSQLDialect AValue)
{
    FDialect = AValue;
    FKeyWords.clear();
    for (const char* w : kStandardWords)
        FKeyWords.insert(QString::fromLatin1(w));
    if (AValue == sdFirebird)
        for (const char* w : kFirebirdWords)
            FKeyWords.insert(QString::fromLatin1(w));
    rehighlight();
}

bool TKvSQLHighlighter::IsKeyWord(const QString& AWord) const
{
    return FKeyWords.contains(AWord.toUpper());
}

void TKvSQLHighlighter::highlightBlock(const QString& AText)
{
    int state = previousBlockState() < 0 ? bsNone : previousBlockState();
    int i = 0;
    const int n = int(AText.size());
    while (i < n) {
        if (state == bsComment) {
            const int end = int(AText.indexOf(QLatin1String("*/"), i));
            const int stop = end < 0 ? n : end + 2;
            setFormat(i, stop - i, CommentFormat);
            i = stop;
            if (end >= 0)
                state = bsNone;
            continue;
        }
        if (state == bsString) {
            int j = i;
            bool closed = false;
            while (j < n) {
                if (AText.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && AText.at(j + 1) == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            setFormat(i, j - i, StringFormat);
            i = j;
            if (closed)
                state = bsNone;
            continue;
        }
        const QChar c = AText.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && AText.at(i + 1) == QLatin1Char('*')) {
            state = bsComment;
            setFormat(i, 2, CommentFormat);
            i += 2;
        } else if (c == QLatin1Char('-') && i + 1 < n && AText.at(i + 1) == QLatin1Char('-')) {
            setFormat(i, n - i, CommentFormat);
            i = n;
        } else if (c == QLatin1Char('\'')) {
            state = bsString;
            setFormat(i, 1, StringFormat);
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (AText.at(j).isLetterOrNumber() || AText.at(j) == QLatin1Char('_')
                             || AText.at(j) == QLatin1Char('$')))
                ++j;
            if (IsKeyWord(AText.mid(i, j - i)))
                setFormat(i, j - i, KeyWordFormat);
            i = j;
        } else {
            ++i;
        }
    }
    setCurrentBlockState(state);
}

// ---------------------------------------------------------------------------------------------

class TKvSQLEditor::TGutter : public QWidget {
public:
    explicit TGutter(TKvSQLEditor* AEditor) : QWidget(AEditor), FEditor(AEditor) {}
    QSize sizeHint() const override { return QSize(FEditor->GutterWidth(), 0); }

protected:
    void paintEvent(QPaintEvent* AEvent) override { FEditor->PaintGutter(AEvent); }

private:
    TKvSQLEditor* FEditor;
};

TKvSQLEditor::TKvSQLEditor(QWidget* AParent) : QPlainTextEdit(AParent)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(13);
    setFont(font);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FHighlighter = new TKvSQLHighlighter(document());
    FGutter = new TGutter(this);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this](int) { UpdateGutterWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this, &TKvSQLEditor::UpdateGutter);
    UpdateGutterWidth();
}

int TKvSQLEditor::GutterWidth() const
{
    int digits = 1;
    for (int max = qMax(1, blockCount()); max >= 10; max /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * qMax(digits, 2);
}

void TKvSQLEditor::UpdateGutterWidth()
{
    setViewportMargins(GutterWidth(), 0, 0, 0);
}

void TKvSQLEditor::UpdateGutter(const QRect& ARect, int ADy)
{
    if (ADy)
        FGutter->scroll(0, ADy);
    else
        FGutter->update(0, ARect.y(), FGutter->width(), ARect.height());
    if (ARect.contains(viewport()->rect()))
        UpdateGutterWidth();
}

void TKvSQLEditor::resizeEvent(QResizeEvent* AEvent)
{
    QPlainTextEdit::resizeEvent(AEvent);
    const QRect cr = contentsRect();
    FGutter->setGeometry(QRect(cr.left(), cr.top(), GutterWidth(), cr.height()));
}

void TKvSQLEditor::PaintGutter(QPaintEvent* AEvent)
{
    QPainter painter(FGutter);
    painter.fillRect(AEvent->rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid).darker());
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    int bottom = top + qRound(blockBoundingRect(block).height());
    while (block.isValid() && top <= AEvent->rect().bottom()) {
        if (block.isVisible() && bottom >= AEvent->rect().top())
            painter.drawText(0, top, FGutter->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top = bottom;
        bottom = top + qRound(blockBoundingRect(block).height());
    }
}

int TKvSQLEditor::FontSize() const
{
    const QFont f = font();
    return f.pointSize() > 0 ? f.pointSize() : QFontInfo(f).pointSize();
}

void TKvSQLEditor::SetFontSize(int APoints)
{
    QFont f = font();
    f.setPointSize(qMax(1, APoints));
    setFont(f);
    UpdateGutterWidth();
}

void TKvSQLEditor::InsertText(const QString& AText)
{
    // At the caret, the text kept whole: a selection (a word found) stays in the text.
    QTextCursor cursor = textCursor();
    cursor.clearSelection();
    cursor.insertText(AText);
    setTextCursor(cursor);
}

bool TKvSQLEditor::FindText(const QString& AText, bool AFromStart)
{
    if (AText.isEmpty())
        return false;
    if (AFromStart) {
        QTextCursor c = textCursor();
        c.movePosition(QTextCursor::Start);
        setTextCursor(c);
    }
    return find(AText);
}
