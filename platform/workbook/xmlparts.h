#pragma once
// The XML parts of a package as the workbook keeps them: a part split into
// its root element's start, its children (each the exact text it had,
// whitespace before it included) and its end, so that a part is written
// back with the children the model changed made anew and all others as
// they were. Also the escaping and attribute helpers of the writer.
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

namespace dx::workbook {

struct TXmlChild {
    QString name;  // local name, "" for what stands after the last child
    QString raw;   // the exact text, whitespace before it included
};

struct TXmlDoc {
    QString head;      // everything up to and including the root's start tag
    QString prefix;    // the root's namespace prefix with ":", usually ""
    QString rootName;  // qualified
    std::vector<TXmlChild> children;
    QString tail;             // what follows the last child
    bool selfClosed = false;  // the root had no content ("<a/>")
    bool bom = false;

    // The index of the first child of that local name, -1 when none.
    int find(const QString& name) const;
    // Puts raw as the child of that name, after the children the order
    // lists before it; replaces the first child of that name if there is
    // one. An empty raw takes the child away.
    void put(const QString& name, const QString& raw, const QStringList& order);
    QByteArray bytes() const;
};

// Called with the reader at the start tag of a child of the root; reads
// the whole child (to its end tag) and returns true, or returns false to
// have it skipped. text is the whole part and tokenStart the offset of the
// child's start tag in it.
using TChildReader = std::function<bool(QXmlStreamReader& reader, const QString& text, qint64 tokenStart)>;

// Splits an XML part; throws EWorkbookError naming the part when it is no
// well-formed XML, has a document type declaration, nests deeper than
// allowed or is not in UTF-8.
TXmlDoc ParseXmlDoc(const QByteArray& bytes, const QString& part, const TChildReader& reader = {});

// A container element (fonts, borders, cellXfs, sst): its start tag, its
// items' exact texts (whitespace before each included) and its end.
struct TXmlContainer {
    QString startTag;
    std::vector<QString> items;
    std::vector<QString> texts;  // per item: the text of its "t" elements outside "rPh"
    QString end;
    QString qualifiedName;

    QString raw() const;
};

// Reads a container whose start tag the reader has just read (tokenStart:
// where it began in text) up to its end tag.
TXmlContainer ReadContainer(
    QXmlStreamReader& reader, const QString& text, qint64 tokenStart, bool collectTexts);

QString EscapeText(QStringView text);
QString EscapeAttribute(QStringView text);
// The attributes of the reader's current start tag, as name="value" pairs
// each with a blank before it, leaving out the names given.
QString AttributesText(const QXmlStreamReader& reader, const QStringList& leaveOut = {});
// The value of an attribute in the first start tag of an element's text;
// empty when it has none.
QString AttributeOf(const QString& element, const QString& name);
// The element's text with the attribute set in its first start tag.
QString WithAttribute(const QString& element, const QString& name, const QString& value);

// Text of a string cell with the spreadsheet's "_xHHHH_" escapes of
// control characters undone / applied.
QString DecodeEscapes(const QString& text);
QString EncodeEscapes(const QString& text);

}  // namespace dx::workbook
