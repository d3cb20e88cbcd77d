#include "data/KvSafeXml.h"

#include "framework/core/Exception.h"
#include "framework/text/Cp1251.h"

#include <QRegularExpression>
#include <QStringDecoder>

const QString KvXmlEntityRefused =
    QStringLiteral("Документ XML объявляет сущности или внешнее описание (DTD); такие документы не принимаются");

namespace {

// The encoding named by the XML declaration, lower case; empty when there is none.
QString DeclaredEncoding(const QByteArray& AData)
{
    const QByteArray head = AData.left(200);
    if (!head.trimmed().startsWith("<?xml"))
        return {};
    const int end = head.indexOf("?>");
    const QString decl = QString::fromLatin1(end > 0 ? head.left(end) : head);
    static const QRegularExpression rx(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = rx.match(decl);
    return m.hasMatch() ? m.captured(1).trimmed().toLower() : QString();
}

bool IsValidUtf8(const QByteArray& AData)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString s = decoder.decode(AData);
    Q_UNUSED(s);
    return !decoder.hasError();
}

} // namespace

void KvXmlSetInput(QXmlStreamReader& AReader, const QByteArray& AData)
{
    const QString enc = DeclaredEncoding(AData);
    const bool cp1251 = enc == QLatin1String("windows-1251") || enc == QLatin1String("cp1251")
                        || (enc.isEmpty() && !IsValidUtf8(AData));
    if (cp1251)
        AReader.addData(TCp1251::Decode(AData));
    else
        AReader.addData(AData);
}

void KvXmlCheckDtd(const QXmlStreamReader& AReader)
{
    if (!AReader.entityDeclarations().isEmpty() || !AReader.dtdSystemId().isEmpty()
        || !AReader.dtdPublicId().isEmpty() || AReader.text().contains(QLatin1String("<!ENTITY"))
        || AReader.text().contains(QLatin1String("SYSTEM")) || AReader.text().contains(QLatin1String("PUBLIC")))
        throw EKvException(KvXmlEntityRefused);
}

void KvXmlCheckError(const QXmlStreamReader& AReader)
{
    if (!AReader.hasError())
        return;
    // An entity the document uses without declaring it is an outside reference too.
    if (AReader.error() == QXmlStreamReader::NotWellFormedError
        && AReader.errorString().contains(QLatin1String("entity"), Qt::CaseInsensitive))
        throw EKvException(KvXmlEntityRefused);
    throw EKvException(QStringLiteral("Ошибка в документе XML (строка %1, позиция %2): %3")
                           .arg(AReader.lineNumber())
                           .arg(AReader.columnNumber())
                           .arg(AReader.errorString()));
}

TKvXmlElement::~TKvXmlElement()
{
    std::vector<std::unique_ptr<TKvXmlElement>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TKvXmlElement> e = std::move(pending.back());
        pending.pop_back();
        for (auto& child : e->Children)
            pending.push_back(std::move(child));
        e->Children.clear();
    }
}

std::unique_ptr<TKvXmlElement> KvXmlParse(const QByteArray& AData)
{
    QXmlStreamReader reader;
    KvXmlSetInput(reader, AData);
    std::unique_ptr<TKvXmlElement> root;
    std::vector<TKvXmlElement*> stack;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            KvXmlCheckDtd(reader);
            break;
        case QXmlStreamReader::EntityReference:
            throw EKvException(KvXmlEntityRefused);
        case QXmlStreamReader::StartElement: {
            if (int(stack.size()) >= KvXmlMaxDepth)
                throw EKvException(QStringLiteral("Документ XML вложен глубже %1 уровней (строка %2); такие документы не принимаются")
                                       .arg(KvXmlMaxDepth)
                                       .arg(reader.lineNumber()));
            auto e = std::make_unique<TKvXmlElement>();
            e->Name = reader.name().toString();
            e->Attributes = reader.attributes();
            TKvXmlElement* raw = e.get();
            if (stack.empty())
                root = std::move(e);
            else
                stack.back()->Children.push_back(std::move(e));
            stack.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!stack.empty())
                stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!stack.empty())
                stack.back()->Text += reader.text();
            break;
        default:
            break;
        }
    }
    KvXmlCheckError(reader);
    if (!root)
        throw EKvException(QStringLiteral("Ответ сервера не содержит документа XML"));
    return root;
}
