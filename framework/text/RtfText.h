#pragma once
// Plain text as RTF text: the one escaper of every RTF writer of the system.
//  - "\", "{" and "}" get a backslash;
//  - CR LF, a lone CR and a lone LF are one line end each, written as the caller's output needs;
//  - a tab is "\tab "; a no-break space is a letter like the others (\'a0 in code page 1251);
//  - other control characters (and the non-characters U+FFFE, U+FFFF) have no place in text and
//    are left out;
//  - letters outside ASCII go as \'hh of code page 1251 where the document is in that code page,
//    else as \uN? (N a signed 16-bit number, "?" for readers that do not know \u).
#include <QString>

enum class TRtfLineEnd {
    Drop,     // left out: the caller breaks its paragraphs itself
    Par,      // "\par ": a new paragraph
    ParGroup, // "{\par}": a new paragraph that needs no blank, whatever follows it
    Line,     // "\line ": a line break inside the paragraph (a table cell, a template value)
};

enum class TRtfLetters {
    CodePage1251, // \'hh for a letter of code page 1251, \uN? for any other
    Unicode,      // \uN? for every letter outside ASCII (a document of unknown code page)
};

struct TRtfTextRules {
    TRtfLineEnd LineEnd = TRtfLineEnd::Par;
    TRtfLetters Letters = TRtfLetters::CodePage1251;
    bool UpperHex = false; // \'C0 rather than \'c0
};

QString RtfEscape(const QString& AText, const TRtfTextRules& ARules = {});
