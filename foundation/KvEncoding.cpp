#include "foundation/KvEncoding.h"

#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/text/Cp1251.h"
#include "framework/text/StringList.h"

#include <array>

namespace {

// The alphabet of the scrambled text: 62 distinct characters, none of them "-".
const char kAlphabet[] = "Mejh2D5ZsoaRm91YzUdVt6WHEuc4GBIwySAP3JxXfnp7gkCOlv8LTqQFNK0rbi";
constexpr int M = 62;
static_assert(sizeof(kAlphabet) == M + 1, "the alphabet has 62 characters");

// The character table: each of the 256 characters of code page 1251 gets a code of decimal
// digits without "0" (the separator). Frequent characters come first and get the short codes.
struct Tables {
    std::array<QString, 256> codeOfByte;
    QHash<QString, int> byteOfCode;
    QList<int> order; // bytes in table order

    Tables()
    {
        QList<int> bytes;
        auto addRange = [&](int from, int to) {
            for (int b = from; b <= to; ++b)
                if (!bytes.contains(b))
                    bytes.append(b);
        };
        addRange('0', '9');
        addRange('a', 'z');
        addRange('A', 'Z');
        addRange(0xE0, 0xFF); // а..я
        addRange(0xC0, 0xDF); // А..Я
        addRange(0, 255);
        int n = 0;
        for (int b : bytes) {
            QString code;
            do {
                code = QString::number(++n);
            } while (code.contains(QLatin1Char('0')));
            codeOfByte[b] = code;
            byteOfCode.insert(code, b);
        }
        order = bytes;
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

int AlphabetIndex(QChar c)
{
    for (int i = 0; i < M; ++i)
        if (c == QLatin1Char(kAlphabet[i]))
            return i;
    return -1;
}

} // namespace

QString KvEncoding::Encode(const QString& Value)
{
    if (Value.isEmpty())
        return QString();
    const Tables& t = tables();
    QString digits;
    for (qsizetype i = 0; i < Value.size(); ++i) {
        const int b = TCp1251::EncodeChar(Value.at(i));
        if (b < 0)
            throw EEncodingError(QStringLiteral("Символ «%1» (U+%2) не может входить в пароль")
                                     .arg(Value.at(i))
                                     .arg(Value.at(i).unicode(), 4, 16, QLatin1Char('0')));
        digits += t.codeOfByte[b];
        digits += QLatin1Char('0');
    }
    while (digits.size() % 5 != 0)
        digits += QLatin1Char('0');
    QStringList blocks;
    for (qsizetype i = 0; i < digits.size(); i += 5) {
        const int n = digits.mid(i, 5).toInt();
        blocks.append(QLatin1Char(kAlphabet[n % M]) + QString::number(n / M));
    }
    return blocks.join(QLatin1Char('-'));
}

QString KvEncoding::Decode(const QString& Value)
{
    if (Value.isEmpty())
        return QString();
    QString digits;
    for (const QString& block : Value.split(QLatin1Char('-'))) {
        if (block.isEmpty())
            return QString();
        const int i = AlphabetIndex(block.at(0));
        if (i < 0)
            return QString();
        const QString qText = KvTrim(block.mid(1));
        bool ok = false;
        const qint64 q = qText.toLongLong(&ok);
        if (!ok || q < 0 || q > 99999 / M)
            return QString();
        const qint64 n = q * M + i;
        if (n > 99999)
            return QString();
        const QString s = QString::number(n);
        digits += s.size() > 4 ? s : QLatin1Char('0') + s;
    }
    const Tables& t = tables();
    QString result;
    for (const QString& piece : digits.split(QLatin1Char('0'), Qt::SkipEmptyParts)) {
        auto it = t.byteOfCode.constFind(piece);
        if (it != t.byteOfCode.constEnd())
            result += TCp1251::DecodeByte(static_cast<unsigned char>(it.value()));
    }
    return result;
}

void KvEncoding::GetCharsLists(TStringList* AOutComeList, TStringList* ACharList)
{
    if (!AOutComeList || !ACharList)
        return;
    AOutComeList->Clear();
    ACharList->Clear();
    AOutComeList->SetCaseSensitive(true);
    ACharList->SetCaseSensitive(true);
    for (int i = 0; i < M; ++i)
        AOutComeList->Add(QString::number(i) + QLatin1Char('=') + QLatin1Char(kAlphabet[i]));
    const Tables& t = tables();
    for (int b : t.order)
        ACharList->Add(QString(TCp1251::DecodeByte(static_cast<unsigned char>(b))) + QLatin1Char('=') + t.codeOfByte[b]);
}

bool KVComparePassword(const QString& AModel, const QString& APassword, bool AStrongMatch)
{
    const QString model = KvTrim(AModel);
    const QString password = KvTrim(APassword);
    if (AStrongMatch)
        return model == password;
    // A user without a password is let in whatever is typed.
    if (model.isEmpty())
        return true;
    return KvStrToLatin(KvUpperCase(model)) == KvStrToLatin(KvUpperCase(password));
}
