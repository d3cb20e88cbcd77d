// Fuzzes the settings-file reader: any bytes load; the written image reads back to itself; lists,
// counters and escapes never fail on what was read.
#include "fuzz/FuzzSupport.h"
#include "foundation/KvIniFile.h"
#include "framework/text/Cp1251.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

QString ScratchFile(const char* name)
{
    return kvfuzz::Scratch() + QLatin1String(name) + QStringLiteral(".ini");
}

void Put(const QString& path, const QByteArray& bytes)
{
    kvfuzz::Scratch(); // made again after the last input's end removed it
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::TInputScratch scratch;
    static const QString input = ScratchFile("in");
    static const QString again = ScratchFile("again");
    Put(input, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    try {
        TKvIniFile ini(input);
        // A name that stands twice reads the first section of that name (letter case aside): each
        // name is read once, so that a file of thousands of repeated sections costs its length.
        const QStringList sections = ini.ReadSections();
        QSet<QString> seen;
        for (const QString& s : sections) {
            const QString key = s.toUpper();
            if (seen.contains(key))
                continue;
            seen.insert(key);
            for (const QString& ident : ini.ReadSection(s)) {
                ini.ReadString(s, ident, QString());
                ini.ReadInteger(s, ident, 0);
                ini.ReadBinaryStream(s, ident);
                ini.ReadStrings(s, ident);
            }
            TKvIniFile::ReadStringFromStrings(ini.ReadSectionValues(s), QStringLiteral("A"), QString());
        }
        const QString image = ini.ImageText();
        const QByteArray imageBytes = TCp1251::Encode(image);
        Put(again, imageBytes);
        TKvIniFile reread(again);
        // An image whose bytes begin like a UTF-8 byte order mark, or that are valid UTF-8 (comments
        // that held other bytes are not part of the image), may read back as UTF-8 by design: such a
        // file is what an editor saved in UTF-8.
        QStringDecoder utf8(QStringDecoder::Utf8);
        (void)utf8.decode(imageBytes);
        bool ascii = true;
        for (const char c : imageBytes)
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        const bool readAsUtf8 = imageBytes.startsWith("\xEF\xBB\xBF") || (!ascii && !utf8.hasError());
        if (reread.ImageText() != image && !readAsUtf8) {
            std::fprintf(stderr, "image does not read back to itself\n");
            std::abort();
        }
        // Values written after loading read back unchanged, except that token texts written as plain
        // text read back as their characters.
        const QString value = QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(qMin<size_t>(size, 64)));
        QString clean;
        for (const QChar c : value)
            if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && TCp1251::CanEncode(c))
                clean += c;
        reread.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Value"), clean);
        if (reread.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Value"), QString()) != TKvIniFile::UnescapeValue(clean))
            std::abort();
        reread.GetGenerator(QStringLiteral("Fuzz"), QStringLiteral("Counter"));
    } catch (const std::exception&) {
        // A clear error is an acceptable answer to damaged input.
    }
    return 0;
}
