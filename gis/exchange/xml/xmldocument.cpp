#include "gis/exchange/xml/xmldocument.h"

#include "core/text/textutils.h"
#include "core/values/values.h"
#include "gis/exchange/xml/xmlstream.h"

#include <vector>

KAVRA_IMPLEMENT(TXML_FileElement, "XML")
KAVRA_IMPLEMENT(TXML_NodeElement, "XML")
KAVRA_IMPLEMENT(TXMLTool, "XML")
KAVRA_IMPLEMENT(TXMLLoader, "XML")
KAVRA_IMPLEMENT(TXMLLoad, "XML")

// ---------------------------------------------------------------- TXML_FileElement

void TXML_FileElement::DescribeClass(TClassBuilder<TXML_FileElement>& b)
{
    using F = TXML_FileElement;
    b.prop(
        "Header", [](F* f) { return f->Header; }, [](F* f, const QString& v) { f->Header = v; });
}

TXML_NodeElement* TXML_FileElement::NewNode(const QString& aNodeName)
{
    auto* node = new TXML_NodeElement();
    node->SetName(aNodeName);
    AddElement(node);
    return node;
}

TXML_NodeElement* TXML_FileElement::NewNode_Text(const QString& aNodeName, const QString& aText)
{
    TXML_NodeElement* node = NewNode(aNodeName);
    node->Text = aText;
    return node;
}

TXML_NodeElement* TXML_FileElement::RootNode()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* n = dynamic_cast<TXML_NodeElement*>(Get(i))) return n;
    return nullptr;
}

// ---------------------------------------------------------------- TXML_NodeElement

TXML_NodeElement::~TXML_NodeElement() { TSuperList::FreeItem(m_attributes); }

void TXML_NodeElement::DescribeClass(TClassBuilder<TXML_NodeElement>& b)
{
    using N = TXML_NodeElement;
    b.prop(
        "Text", [](N* n) { return n->Text; }, [](N* n, const QString& v) { n->Text = v; });
    b.prop(
         "Attributes", [](N* n) -> TElement* { return n->Attributes(); },
         [](N* n, TElement* v) { n->SetAttributes(dynamic_cast<TStringListElement*>(v)); })
        .never();
    b.writeOnly("NextAttribute", [](N* n, const QString& v) { n->SetNextAttribute(v); }).never();
    b.prop(
         "NoAttributes", [](N* n) { return n->NoAttributes(); }, [](N* n, bool v) { n->SetNoAttributes(v); })
        .never();
}

TXML_NodeElement* TXML_NodeElement::NewNode(const QString& aNodeName)
{
    auto* node = new TXML_NodeElement();
    node->SetName(aNodeName);
    AddElement(node);
    return node;
}

TXML_NodeElement* TXML_NodeElement::NewNode_Text(const QString& aNodeName, const QString& aText)
{
    TXML_NodeElement* node = NewNode(aNodeName);
    node->Text = aText;
    return node;
}

TStringListElement* TXML_NodeElement::Attributes()
{
    if (!m_attributes) m_attributes = new TStringListElement();
    return m_attributes;
}

void TXML_NodeElement::SetAttributes(TStringListElement* list)
{
    if (list == m_attributes) return;
    TSuperList::FreeItem(m_attributes);
    m_attributes = list;
}

void TXML_NodeElement::SetNoAttributes(bool v)
{
    if (v) SetAttributes(nullptr);
}

int TXML_NodeElement::AttributeCount() const { return m_attributes ? m_attributes->Count() : 0; }

QString TXML_NodeElement::StoredName(const QString& writtenName)
{
    const QString upper = writtenName.toUpper();
    if (upper == QLatin1String("ID") || upper == QLatin1String("VALUE") || upper == QLatin1String("NAME"))
        return QLatin1Char('@') + writtenName;
    return writtenName;
}

QString TXML_NodeElement::WrittenName(const QString& storedName)
{
    return storedName.startsWith(QLatin1Char('@')) ? storedName.mid(1) : storedName;
}

void TXML_NodeElement::SetAttribute(const QString& name, const QString& value)
{
    const QString stored = StoredName(name);
    TStringListElement* list = Attributes();
    // Exact names: two attributes differing in letter case are two items.
    for (int i = 0; i < list->Count(); ++i)
        if (list->GetNameAtIndex(i) == stored) {
            list->PutString(i, value);
            return;
        }
    list->AddNameString(stored, value);
}

QString TXML_NodeElement::Attribute(const QString& name)
{
    if (!m_attributes) return {};
    for (int i = 0; i < m_attributes->Count(); ++i)
        if (m_attributes->GetNameAtIndex(i).compare(name, Qt::CaseInsensitive) == 0)
            return m_attributes->GetString(i);
    return {};
}

void TXML_NodeElement::SetNextAttribute(const QString& text)
{
    QString name, value;
    if (!SplitNameValue(text, name, value)) {
        Attributes()->AddNameString(text.trimmed(), QString());
        return;
    }
    if (!value.isEmpty() && (value[0] == QLatin1Char('"') || value[0] == QLatin1Char('\''))) {
        const QChar q = value[0];
        QString inner = value.mid(1);
        if (inner.endsWith(q)) inner.chop(1);
        value = inner.replace(QString(2, q), QString(q));
    }
    Attributes()->AddNameString(name, value);
}

// ---------------------------------------------------------------- TXMLTool

void TXMLTool::DescribeClass(TClassBuilder<TXMLTool>& b)
{
    using T = TXMLTool;
    b.prop(
        "FileName", [](T* t) { return t->FileName; }, [](T* t, const QString& v) { t->FileName = v; });
    b.prop(
        "Comment", [](T* t) { return t->Comment; }, [](T* t, const QString& v) { t->Comment = v; });
}

QString TXMLTool::NumberToPropertyName(int number)
{
    return number == 0 ? QStringLiteral("FileName") : QStringLiteral("Comment");
}

QString TXMLTool::StrToXML(const QString& Value)
{
    QString out;
    out.reserve(Value.size());
    for (const QChar c : Value) switch (c.unicode()) {
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += c;
        }
    return out;
}

QString TXMLTool::XMLToStr(const QString& Value)
{
    QString s = Value;
    qsizetype semicolon = -1;
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (c == QLatin1Char(';')) {
            semicolon = i;
        } else if (c == QLatin1Char('&') && semicolon >= 0) {
            const QString name = s.mid(i + 1, semicolon - i - 1).toLower();
            QChar r;
            if (name == QLatin1String("lt"))
                r = QLatin1Char('<');
            else if (name == QLatin1String("gt"))
                r = QLatin1Char('>');
            else if (name == QLatin1String("amp"))
                r = QLatin1Char('&');
            else if (name == QLatin1String("apos"))
                r = QLatin1Char('\'');
            else if (name == QLatin1String("quot"))
                r = QLatin1Char('"');
            if (!r.isNull()) s.replace(i, semicolon - i + 1, QString(r));
            semicolon = -1;
        }
    }
    return s;
}

// ---------------------------------------------------------------- TXMLLoader

void TXMLLoader::DescribeClass(TClassBuilder<TXMLLoader>& b)
{
    b.readOnly("XMLSize", [](TXMLLoader* t) {
         return qint32(qMin<qint64>(t->XMLSize(), INT32_MAX));
     }).never();
}

void TXMLLoader::CreateOutput()
{
    auto* out = new TOwnerEntity();
    out->SetName(QStringLiteral("XML"));
    SetOutput(out);
}

TElement* TXMLLoader::CreateSubElement(const QString& aName, TElement* aElement)
{
    (void)aName;
    (void)aElement;
    return nullptr;
}

void TXMLLoader::AddParam(TElement* aElement, const QString& aName, const QString& aParam)
{
    if (auto* list = dynamic_cast<TStringListElement*>(aElement)) list->AddNameString(aName, aParam);
}

void TXMLLoader::Progress(dx::xml::TXmlStream& in)
{
    if (!m_progress || in.Position() <= m_lastReported) return;
    m_lastReported = in.Position();
    SetProgress(int(qMin<qint64>(m_lastReported, INT32_MAX)));
}

void TXMLLoader::DoIt()
{
    std::unique_ptr<dx::xml::TXmlStream> in;
    if (auto* text = dynamic_cast<TStringElement*>(Input()))
        in = std::make_unique<dx::xml::TXmlStream>(FileName, text->GetAsString());
    else
        in = std::make_unique<dx::xml::TXmlStream>(FileName);
    ReadFrom(*in);
}

void TXMLLoader::ReadFrom(dx::xml::TXmlStream& stream)
{
    dx::xml::TXmlStream* in = &stream;
    m_size = in->Size();
    m_lastReported = 0;
    m_progress = m_size > 256;
    if (m_progress) {
        StartProgress(QStringLiteral("xml"), 0, int(qMin<qint64>(m_size, INT32_MAX)));
        SetProgressText(FileName);
    }
    CreateOutput();
    Start();
    // The open elements, innermost last; an element the loader made no
    // object for stands as none (what is inside it has no parent).
    std::vector<TElement*> open {Output()};
    QString pending;
    bool pendingCData = false;
    const auto flush = [&] {
        TElement* parent = open.back();
        if (parent && (pendingCData || !pending.trimmed().isEmpty())) SetElementText(parent, pending);
        pending.clear();
        pendingCData = false;
    };
    try {
        for (;;) {
            const QXmlStreamReader::TokenType t = in->Next();
            QXmlStreamReader& r = in->Reader();
            if (t == QXmlStreamReader::EndDocument) break;
            switch (t) {
            case QXmlStreamReader::StartDocument: {
                const QString header = in->Declaration();
                if (!header.isEmpty()) SetXMLHeader(header);
                break;
            }
            case QXmlStreamReader::Characters:
                // The document's own top level holds no text.
                if (open.size() > 1) {
                    pending += r.text();
                    pendingCData = pendingCData || r.isCDATA();
                }
                break;
            case QXmlStreamReader::StartElement: {
                flush();
                TElement* parent = open.back();
                const QString name = r.qualifiedName().toString();
                TElement* element = CreateSubElement(name, parent);
                if (element) {
                    if (auto* p = dynamic_cast<TEntity*>(parent)) p->AddElement(element);
                    for (const QXmlStreamAttribute& a : r.attributes())
                        AddParam(element, a.qualifiedName().toString(), a.value().toString());
                    open.push_back(element);
                } else {
                    auto* temporary = new TStringListElement();
                    temporary->SetName(name);
                    for (const QXmlStreamAttribute& a : r.attributes())
                        AddParam(temporary, a.qualifiedName().toString(), a.value().toString());
                    ProcessElement(temporary);
                    TSuperList::FreeItem(temporary);
                    open.push_back(nullptr);
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                flush();
                if (open.size() > 1) open.pop_back();
                break;
            default:
                break;
            }
            Progress(*in);
        }
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}

// ---------------------------------------------------------------- TXMLLoad

void TXMLLoad::DoIt()
{
    PostTextMsg(83, FileName);
    ProcessPendingMessages();
    TXMLLoader::DoIt();
}

void TXMLLoad::CreateOutput()
{
    auto* doc = new TXML_FileElement();
    doc->SetName(FileName);
    SetOutput(doc);
}

TElement* TXMLLoad::CreateSubElement(const QString& aName, TElement* aElement)
{
    (void)aElement;
    auto* node = new TXML_NodeElement();
    node->SetName(aName);
    return node;
}

void TXMLLoad::SetElementText(TElement* aElement, const QString& aText)
{
    if (auto* node = dynamic_cast<TXML_NodeElement*>(aElement)) node->Text = aText;
}

void TXMLLoad::SetXMLHeader(const QString& aHeader)
{
    if (auto* doc = dynamic_cast<TXML_FileElement*>(Output())) doc->Header = aHeader;
}

void TXMLLoad::AddParam(TElement* aElement, const QString& aName, const QString& aParam)
{
    if (auto* node = dynamic_cast<TXML_NodeElement*>(aElement))
        node->SetAttribute(aName, aParam);
    else
        TXMLLoader::AddParam(aElement, aName, aParam);
}
