#pragma once
// Base64 of texts (RFC 4648 alphabet, "=" padding, no line breaks) over their code-page-1251
// bytes: how the configuration program stores the mail password.
#include <QChar>
#include <QString>

// The character of a 6-bit number; the number is taken modulo 64.
QChar KvBase64Char(int AValue);
// EEncodingError for a character that code page 1251 cannot hold.
QString KvEncodeBase64(const QString& AText);
// Characters outside the alphabet are skipped; "=" in the third (fourth) place of a group ends
// the text after the group's first (second) byte; a last group of fewer than four characters is
// dropped.
QString KvDecodeBase64(const QString& AText);
