#pragma once
// Reading the XML answers of remote services safely: the document's own encoding (windows-1251
// included) is honoured, and a document that declares entities or refers to an outside DTD is
// refused before anything of it is used, so no file or address named by a service is opened and
// no entity is expanded.
#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>

#include <memory>
#include <vector>

// "Документ XML объявляет сущности или внешнее описание (DTD); такие документы не принимаются"
extern const QString KvXmlEntityRefused;

// Hands the bytes of an XML document to a reader. A document declared "windows-1251" (or one
// without a declaration that is not valid UTF-8) is decoded through the code page first.
void KvXmlSetInput(QXmlStreamReader& AReader, const QByteArray& AData);

// Called on every DTD token: raises EKvException with KvXmlEntityRefused when the document type
// declares an entity or names an outside DTD.
void KvXmlCheckDtd(const QXmlStreamReader& AReader);

// Raises EKvException for a reader that stopped on an error (an undeclared entity included).
void KvXmlCheckError(const QXmlStreamReader& AReader);

// The deepest nesting of elements KvXmlParse accepts; a deeper document is refused.
constexpr int KvXmlMaxDepth = 256;

// A small element tree for short answers (login, table list, metadata, errors).
struct TKvXmlElement {
    TKvXmlElement() = default;
    TKvXmlElement(const TKvXmlElement&) = delete;
    TKvXmlElement& operator=(const TKvXmlElement&) = delete;
    // Frees the subtree without recursion, so that no nesting can overflow the stack.
    ~TKvXmlElement();

    QString Name;
    QXmlStreamAttributes Attributes;
    QString Text; // the element's own character data, joined
    std::vector<std::unique_ptr<TKvXmlElement>> Children;

    bool HasAttribute(const QString& AName) const { return Attributes.hasAttribute(AName); }
    QString Attribute(const QString& AName) const { return Attributes.value(AName).toString(); }
    const TKvXmlElement* FirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
};

// The root element of a whole document; raises on malformed XML, a refused DTD or elements nested
// deeper than KvXmlMaxDepth.
std::unique_ptr<TKvXmlElement> KvXmlParse(const QByteArray& AData);
