#pragma once
// The reversible password scrambler of the settings files and the users tables, and the
// comparison of a stored password with a typed one.
#include <QString>

class TStringList;

class KvEncoding {
public:
    // The scrambled text: blocks of one alphabet character and a number, joined by "-". Every
    // character of code page 1251 has a code; any other character raises EEncodingError.
    // An empty password gives an empty text.
    static QString Encode(const QString& Value);
    // The password of a scrambled text; empty when the text is malformed. Never raises.
    static QString Decode(const QString& Value);
    // Fills the alphabet ("index=character") and the character table ("character=code").
    static void GetCharsLists(TStringList* AOutComeList, TStringList* ACharList);
};

// Strong: equal after trimming, with case. Weak (the login's form): case and keyboard layout do
// not matter, and an empty stored password matches whatever is typed.
bool KVComparePassword(const QString& AModel, const QString& APassword, bool AStrongMatch);
