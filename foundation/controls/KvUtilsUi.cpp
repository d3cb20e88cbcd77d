#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/Application.h"

#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvControlTypes.h"
#include "foundation/KvUtils.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>

bool YesNo(const QString& Value)
{
    return Dialogs().MessageBox(Application()->Title(), Value, mbOK | mbCancel, mtConfirmation) == mrOk;
}

int YesNoCancel(const QString& Value)
{
    return Dialogs().MessageBox(Application()->Title(), Value, mbYes | mbNo | mbCancel, mtConfirmation);
}

namespace {

// Line breaks as the editors hold them.
QString EditorText(const QString& AText)
{
    QString t = AText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

bool FindIn(const QString& AText, const QString& AFind, int& ALastPosition, int& AStart)
{
    const QString text = KvUpperCase(AText);
    const QString find = KvUpperCase(AFind);
    if (find.isEmpty())
        return false;
    const int from = ALastPosition <= 0 ? 1 : ALastPosition;
    if (from > text.size())
        return false;
    const int p = int(text.mid(from - 1).indexOf(find)) + 1;
    if (p == 0)
        return false;
    AStart = ALastPosition == 0 ? p - 1 : p + ALastPosition - 2;
    ALastPosition += int(AFind.size()) + p - 1;
    return true;
}

template <class TEditor>
bool FindInEditor(TEditor* AMemo, QString& AFindText, int& ALastPosition)
{
    if (!AMemo)
        return false;
    int start = 0;
    if (!FindIn(AMemo->toPlainText(), EditorText(AFindText), ALastPosition, start))
        return false;
    QTextCursor cursor = AMemo->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + int(EditorText(AFindText).size()), QTextCursor::KeepAnchor);
    AMemo->setTextCursor(cursor);
    return true;
}

bool IsSeparator(QChar c)
{
    return KvIsTextSeparator(c);
}

void Colour(QTextEdit* AEditor, int AStart, int ALength, const QColor& AColor, bool ABold)
{
    QTextCursor cursor = AEditor->textCursor();
    cursor.setPosition(AStart);
    cursor.setPosition(AStart + ALength, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    if (ABold)
        format.setFontWeight(QFont::Bold);
    format.setForeground(AColor);
    cursor.mergeCharFormat(format);
    AEditor->setTextCursor(cursor);
}

} // namespace

bool KvFindTextInMemo(QPlainTextEdit* AMemo, QString& AFindText, int& ALastPosition)
{
    return FindInEditor(AMemo, AFindText, ALastPosition);
}

bool KvFindTextInMemo(QTextEdit* AMemo, QString& AFindText, int& ALastPosition)
{
    return FindInEditor(AMemo, AFindText, ALastPosition);
}

void KvPaintRichWord(QTextEdit* ARich, const QString& AWord, int& APosition, bool ACheckSpace, const QColor& AColor)
{
    const QString text = KvUpperCase(ARich->toPlainText());
    const QString word = KvUpperCase(AWord);
    const QString part = APosition > 0 ? text.mid(APosition - 1) : text;
    const int p = word.isEmpty() ? 0 : int(part.indexOf(word)) + 1;
    if (p == 0) {
        APosition = -1;
        return;
    }
    const int len = int(word.size());
    if (ACheckSpace) {
        bool whole = true;
        if (p > 1 && !IsSeparator(part.at(p - 2)))
            whole = false;
        const int after = p + len; // 1-based position of the character after the word
        if (after < part.size() && !IsSeparator(part.at(after - 1)))
            whole = false;
        if (!whole) {
            APosition += p + len;
            return;
        }
    }
    const int start = APosition != 0 ? p + APosition - 2 : p + APosition - 1;
    Colour(ARich, start, len, AColor, true);
    APosition += p + len;
}

void KvPaintRichInside(QTextEdit* ARichEdit, const QString& AStringBegin, const QString& AStringEnd, int& APosition,
                       const QColor& AColor)
{
    APosition += 1;
    const QString text = KvUpperCase(ARichEdit->toPlainText()) + QLatin1Char('\n');
    const QString begin = KvUpperCase(EditorText(AStringBegin));
    const QString end = KvUpperCase(EditorText(AStringEnd));
    const int b = int(text.indexOf(begin, qMax(APosition, 1) - 1)) + 1;
    if (b == 0 || begin.isEmpty()) {
        APosition = -1;
        return;
    }
    const int e = int(text.indexOf(end, b - 1 + int(begin.size()))) + 1;
    if (e == 0 || end.isEmpty()) {
        APosition = -1;
        return;
    }
    const int length = qMin(e + int(end.size()) - b, int(ARichEdit->toPlainText().size()) - (b - 1));
    Colour(ARichEdit, b - 1, length, AColor, false);
    APosition = e + int(end.size());
}

QString KvLetterSampleText()
{
    return QStringLiteral("абвгдежзийклмнопрстуфхцчшщъыьэюя.АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ."
                          "qwertyuiop[]asdfghjkl; zxcvbnm,./QWERTYUIOP[]ASDFGHJKL; ZXCVBNM,./"
                          "123456789~!@#$%^&*()_+|");
}

int KvCalculateLetterWidth(const QFont& AFont)
{
    const int width = QFontMetrics(AFont).horizontalAdvance(KvLetterSampleText());
    return int(std::ceil(width / 151.0));
}

int KvCalculateLetterHeight(const QFont& AFont)
{
    return QFontMetrics(AFont).height();
}

void KvCentreOnScreen(QWidget* AWindow)
{
    if (!AWindow)
        return;
    QScreen* screen = AWindow->parentWidget() ? AWindow->parentWidget()->screen() : AWindow->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = AWindow->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    AWindow->move(frame.topLeft());
}
