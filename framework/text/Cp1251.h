#pragma once
// Code page 1251, the encoding of every configuration file, day file and WIN1251 database text.
#include <QByteArray>
#include <QString>

class TCp1251 {
public:
    // Total: every byte maps to a character (0x98, unassigned, maps to U+0098 and back).
    static QString Decode(const QByteArray& bytes);
    static QString Decode(const char* data, qsizetype size);
    static QChar DecodeByte(unsigned char byte);

    // Strict: a character outside the code page raises EEncodingError naming it, its position
    // and, when given, the file or field it was meant for.
    static QByteArray Encode(const QString& text, const QString& where = QString());

    // True when every character of text can be encoded; otherwise badPos gets the first bad one.
    static bool CanEncode(const QString& text, qsizetype* badPos = nullptr);
    static bool CanEncode(QChar c);
    // The byte of one character, or -1 when it has none.
    static int EncodeChar(QChar c);
};
