#pragma once
// The dialog and editor routines of the toolbox: questions, text search in a memo, colouring of
// words in a rich-text editor, and the letter metrics of a font.
#include <QColor>
#include <QFont>
#include <QString>

class QPlainTextEdit;
class QTextEdit;
class QWidget;

// OK/Cancel question with the application's title; true on OK.
bool YesNo(const QString& Value);
// Yes/No/Cancel question; the modal result of the pressed button (mrYes 6, mrNo 7, mrCancel 2).
int YesNoCancel(const QString& Value);

// Finds AFindText without regard to case from ALastPosition on and selects it; repeated calls
// with the same position variable step through the occurrences.
bool KvFindTextInMemo(QPlainTextEdit* AMemo, QString& AFindText, int& ALastPosition);
bool KvFindTextInMemo(QTextEdit* AMemo, QString& AFindText, int& ALastPosition);

// Makes the next occurrence of AWord bold in AColor; APosition becomes -1 when there is none.
void KvPaintRichWord(QTextEdit* ARich, const QString& AWord, int& APosition, bool ACheckSpace, const QColor& AColor);
// Colours the next span from AStringBegin to AStringEnd; APosition becomes -1 when there is none.
void KvPaintRichInside(QTextEdit* ARichEdit, const QString& AStringBegin, const QString& AStringEnd, int& APosition,
                       const QColor& AColor);

// The average character width of a font over the fixed sample text, rounded up, and the height
// of one line of it.
// Puts a window in the middle of the screen it stands on (its parent's, else the primary one),
// wherever its parent window is; called as it is shown.
void KvCentreOnScreen(QWidget* AWindow);

int KvCalculateLetterWidth(const QFont& AFont);
int KvCalculateLetterHeight(const QFont& AFont);
QString KvLetterSampleText();
