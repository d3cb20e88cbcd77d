#include "rurad/KvBase64.h"

#include "framework/text/Cp1251.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int IndexOf(QChar c)
{
    const ushort u = c.unicode();
    if (u >= 'A' && u <= 'Z')
        return u - 'A';
    if (u >= 'a' && u <= 'z')
        return u - 'a' + 26;
    if (u >= '0' && u <= '9')
        return u - '0' + 52;
    if (u == '+')
        return 62;
    if (u == '/')
        return 63;
    return -1;
}
} // namespace

QChar KvBase64Char(int AValue)
{
    return QLatin1Char(kAlphabet[AValue & 63]);
}

QString KvEncodeBase64(const QString& AText)
{
    const QByteArray bytes = TCp1251::Encode(AText);
    QString out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (qsizetype i = 0; i < bytes.size(); i += 3) {
        const int rest = int(bytes.size() - i);
        const uint b0 = uchar(bytes[i]);
        const uint b1 = rest > 1 ? uchar(bytes[i + 1]) : 0;
        const uint b2 = rest > 2 ? uchar(bytes[i + 2]) : 0;
        out += KvBase64Char(int(b0 >> 2));
        out += KvBase64Char(int(((b0 & 3) << 4) | (b1 >> 4)));
        out += rest > 1 ? KvBase64Char(int(((b1 & 15) << 2) | (b2 >> 6))) : QLatin1Char('=');
        out += rest > 2 ? KvBase64Char(int(b2 & 63)) : QLatin1Char('=');
    }
    return out;
}

QString KvDecodeBase64(const QString& AText)
{
    QByteArray bytes;
    int group[4];
    int n = 0;
    for (const QChar c : AText) {
        int v;
        if (c == QLatin1Char('='))
            v = -2;
        else if ((v = IndexOf(c)) < 0)
            continue;
        group[n++] = v;
        if (n < 4)
            continue;
        n = 0;
        // "=" in the first two places carries no bits: read it as zero.
        const uint a = uint(qMax(group[0], 0)), b = uint(qMax(group[1], 0));
        bytes.append(char((a << 2) | (b >> 4)));
        if (group[2] == -2)
            break;
        const uint c3 = uint(group[2]);
        bytes.append(char(((b & 15) << 4) | (c3 >> 2)));
        if (group[3] == -2)
            break;
        bytes.append(char(((c3 & 3) << 6) | uint(group[3])));
    }
    return TCp1251::Decode(bytes);
}
