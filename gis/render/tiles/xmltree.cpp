/*
 * Builds an element tree in one forward pass over the reader's tokens, then answers lookups among
 * a node's direct children. A stack of raw pointers marks the path from the root to the current
 * element, while the nodes themselves are owned by their parents. A document over a limit or with
 * an error gives a null root and the reason; the part built so far is dropped.
 */
#include "gis/render/tiles/xmltree.h"

#include <QXmlStreamReader>

// An empty ns matches every namespace, so it cannot ask for elements that have none.
const TXmlNode* TXmlNode::Child(const QString& localName, const QString& ns) const
{
    for (const auto& c : children)
        if (c->name == localName && (ns.isEmpty() || c->namespaceUri == ns)) return c.get();
    return nullptr;
}

QString TXmlNode::ChildText(const QString& localName, const QString& ns) const
{
    const TXmlNode* c = Child(localName, ns);
    return c ? c->text : QString();
}

std::vector<const TXmlNode*> TXmlNode::Children(const QString& localName, const QString& ns) const
{
    std::vector<const TXmlNode*> found;
    for (const auto& c : children)
        if (c->name == localName && (ns.isEmpty() || c->namespaceUri == ns)) found.push_back(c.get());
    return found;
}

std::unique_ptr<TXmlNode> ReadXmlTree(const QByteArray& bytes, QString* error)
{
    QXmlStreamReader reader(bytes);
    std::unique_ptr<TXmlNode> root;
    std::vector<TXmlNode*> open;  // the elements entered and not yet ended
    int elements = 0;
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return nullptr;
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (int(open.size()) >= kMaxXmlDepth) return fail(QStringLiteral("XML: příliš hluboké vnoření"));
            if (++elements > kMaxXmlElements) return fail(QStringLiteral("XML: příliš mnoho prvků"));
            auto node = std::make_unique<TXmlNode>();
            node->name = reader.name().toString();
            node->namespaceUri = reader.namespaceUri().toString();
            node->attributes = reader.attributes();
            // Taken before the move: the node stays at its address when its owner moves into the
            // tree or a children vector grows.
            TXmlNode* raw = node.get();
            if (open.empty()) {
                if (root) return fail(QStringLiteral("XML: více kořenových prvků"));
                root = std::move(node);
            } else {
                open.back()->children.push_back(std::move(node));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                // Trimmed only at the end, because text arrives in pieces around child elements:
                // <a>x<b>y</b>z</a> gives a the text "xz" and b the text "y".
                open.back()->text = open.back()->text.trimmed();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty()) open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    // Checked before the root, since a document cut short may already have one.
    if (reader.hasError())
        return fail(QStringLiteral("XML: %1 (řádek %2)").arg(reader.errorString()).arg(reader.lineNumber()));
    if (!root) return fail(QStringLiteral("XML: dokument nemá kořenový prvek"));
    return root;
}
