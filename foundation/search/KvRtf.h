#pragma once
// A small RTF reader and writer for the rich editor: paragraphs, fonts, sizes, bold, italic,
// underline, strike-out and text colours. Text goes out in code page 1251 through \'hh escapes;
// characters outside the code page as \uN. Tables, pictures and other destinations are read as
// plain paragraphs or skipped.
#include <QByteArray>
#include <QString>

class QTextDocument;

class TKvRtf {
public:
    // True when data starts (after blanks) with "{\rtf".
    static bool IsRtf(const QByteArray& data);

    // The document as an RTF file.
    static QByteArray FromDocument(const QTextDocument* doc);

    // Replaces the document's content by the RTF text. A text that is not RTF raises
    // EConvertError; unbalanced groups at the end are tolerated.
    static void ToDocument(const QByteArray& rtf, QTextDocument* doc);

    // Plain text of an RTF file (paragraphs joined by "\n").
    static QString PlainText(const QByteArray& rtf);
};
