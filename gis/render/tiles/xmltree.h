#pragma once
// A small element tree of an XML document read by Qt's stream reader, for
// the descriptions and capabilities documents the tile layers read: each
// element with its local name, namespace, attributes and the text directly
// inside it. Documents come from outside (a folder, a server), so the tree
// is built without recursion, elements nest at most kMaxXmlDepth deep and a
// document holds at most kMaxXmlElements elements; DTD entities are left to
// the reader's own expansion limit.
#include <QByteArray>
#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

inline constexpr int kMaxXmlDepth = 64;
inline constexpr int kMaxXmlElements = 200000;
// The most bytes of a capabilities document a server may send.
inline constexpr qint64 kMaxCapabilitiesBytes = 32 * 1024 * 1024;

struct TXmlNode {
    QString name;  // local name
    QString namespaceUri;
    QXmlStreamAttributes attributes;
    QString text;  // the character data directly inside, trimmed
    std::vector<std::unique_ptr<TXmlNode>> children;

    // The first child of the local name (in the namespace, when one is
    // given); none when there is none.
    const TXmlNode* Child(const QString& localName, const QString& ns = QString()) const;
    // The text of that child; empty when there is none.
    QString ChildText(const QString& localName, const QString& ns = QString()) const;
    // Every child of the local name, in document order.
    std::vector<const TXmlNode*> Children(const QString& localName, const QString& ns = QString()) const;
};

// The document's root element; none (and the reader's reason) when the
// bytes are no well-formed document or go beyond the limits above.
std::unique_ptr<TXmlNode> ReadXmlTree(const QByteArray& bytes, QString* error = nullptr);
