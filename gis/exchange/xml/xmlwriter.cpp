/*
 * Turns schema declarations and whole element trees into the lines of an XML file. Start opens the
 * file, WriteToXML encodes and writes whatever the other methods put together, and Finish commits
 * or discards it. DoIt keeps that order and calls the header and root steps as virtual methods, so
 * TXMLSave replaces those and shares the file handling. Level is common state: a start tag left
 * open raises it and its end tag lowers it. Escaping comes before encoding, so the "&" of a
 * reference made while encoding is not escaped again.
 */
#include "gis/exchange/xml/xmlwriter.h"

#include "core/values/values.h"
#include "gis/exchange/xml/schema.h"
#include "gis/exchange/xml/xmlstream.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/savefile.h"
#include "platform/ui/userinteraction.h"

#include <QRegularExpression>

KAVRA_IMPLEMENT(TXMLSaver, "XML")
KAVRA_IMPLEMENT(TXMLSave, "XML")

namespace {

// Characters XML 1.0 cannot hold at all (not even as references) are left out.
bool Representable(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Works on UTF-16 units and copies what needs no escape. Quotes are escaped in attributes alone,
// since there they would end the value; in an attribute a tab becomes "&#9;" and a line feed
// "&#10;", because a parser turns the raw characters into blanks.
QString Escape(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            continue;
        case '\'':
            out += attribute ? QLatin1String("&apos;") : QLatin1String("'");
            continue;
        case '\t':
        case '\n':
        case '\r':
            // An attribute's line ends and tabs survive only as references.
            if (attribute)
                out += QStringLiteral("&#%1;").arg(int(c.unicode()));
            else
                out += c;
            continue;
        default:
            break;
        }
        // A pair is copied whole before the next test, which drops surrogates: U+1F332 arrives as
        // D83C DF32 and would otherwise vanish. Only a surrogate without its partner falls through
        // and is left out.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c.isSurrogate() || !Representable(c.unicode())) continue;
        out += c;
    }
    return out;
}

}  // namespace

QString TXMLSaver::EscapeText(const QString& text) { return Escape(text, false); }
QString TXMLSaver::EscapeAttribute(const QString& text) { return Escape(text, true); }

TXMLSaver::TXMLSaver() = default;
TXMLSaver::~TXMLSaver() = default;

void TXMLSaver::DescribeClass(TClassBuilder<TXMLSaver>& b)
{
    using S = TXMLSaver;
    b.prop(
        "RootElement", [](S* s) { return s->RootElement; },
        [](S* s, const QString& v) { s->RootElement = v; });
    b.prop(
         "DTD", [](S* s) -> TElement* { return s->DTD(); },
         [](S* s, TElement* v) { s->SetDTD(dynamic_cast<TDTDModel*>(v)); })
        .never();
    b.prop(
        "LevelSpaceString", [](S* s) { return s->LevelSpaceString(); },
        [](S* s, const QString& v) { s->SetLevelSpaceString(v); });
    b.prop(
        "XSD", [](S* s) { return s->XSD; }, [](S* s, bool v) { s->XSD = v; });
}

// The model is made on first use, so callers such as SaveActualDTDElementSTART can use the result
// without a null test.
TDTDModel* TXMLSaver::DTD()
{
    if (!m_dtd) {
        m_dtd = new TDTDModel();
        AddElement(m_dtd);
    }
    return m_dtd;
}

void TXMLSaver::SetDTD(TDTDModel* model)
{
    if (model == m_dtd) return;
    ExchangeFieldElement(m_dtd, model);
}

// Replaces the former indentation; an empty description leaves none. "#9,**" gives a tab and two
// blanks. Only the low eight bits of a code count, so "#300" gives character 44, and a "#" part
// that is no number gives character 20.
void TXMLSaver::SetLevelSpaceString(const QString& description)
{
    m_levelSpace.clear();
    if (description.isEmpty()) return;
    for (const QString& part : description.split(QLatin1Char(','))) {
        if (part.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const int code = part.mid(1).toInt(&ok);
            m_levelSpace += QChar(ok ? (code & 0xFF) : 20);
        } else {
            m_levelSpace += QString(part.size(), QLatin1Char(' '));
        }
    }
}

// The string is repeated once per level; zero and negative levels give no indentation, which
// TXMLSave relies on when it starts at -1.
QString TXMLSaver::GetLevelSpace() const { return Level <= 0 ? QString() : m_levelSpace.repeated(Level); }

// Any encoding name other than UTF-8 is written through the code page 1250 table. Characters below
// 0x80 bypass the table; without a table all the others become references.
QByteArray TXMLSaver::Encode(const QString& text) const
{
    if (Encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0) return text.toUtf8();
    const dx::encoding::SingleByteTable* table = dx::encoding::singleByteTable("CP1250");
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        if (table) {
            const auto it = table->fromUnicode.constFind(c.unicode());
            if (it != table->fromUnicode.constEnd()) {
                out += it.value();
                continue;
            }
        }
        // The reference must carry the whole code point, so a surrogate pair is joined and its
        // second half skipped. U+2192 is written as "&#8594;".
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text[++i]);
        out += "&#" + QByteArray::number(quint32(code)) + ';';
    }
    return out;
}

void TXMLSaver::Start()
{
    m_failed = false;
    m_file = std::make_unique<dx::paths::TSaveFile>(FileName);
    if (!m_file->open(QIODevice::WriteOnly)) {
        // The reason is copied first, because it belongs to the file object that the next line
        // destroys. With m_file null, a later WriteToXML raises instead of writing to a file that
        // never opened.
        const QString why = m_file->errorString();
        m_file.reset();
        throw Exception(QStringLiteral("Soubor ") + FileName + QStringLiteral(" nelze zapsat: ") + why);
    }
    Level = 0;
}

void TXMLSaver::WriteToXML(const QString& aText)
{
    if (!m_file)
        throw Exception(QStringLiteral("Soubor ") + FileName + QStringLiteral(" není otevřen k zápisu"));
    const QByteArray bytes = Encode(aText);
    if (m_file->write(bytes) != bytes.size()) {
        // A short write counts as a failure too. The flag outlives the exception, so a caller that
        // catches it and still calls Finish does not commit a truncated file.
        m_failed = true;
        throw Exception(
            QStringLiteral("Soubor ") + FileName + QStringLiteral(" nelze zapsat: ") + m_file->errorString());
    }
}

void TXMLSaver::WriteLnToXML(const QString& aText) { WriteToXML(aText + QStringLiteral("\r\n")); }

void TXMLSaver::Finish()
{
    if (!m_file) return;
    // Moving the file out leaves m_file null however this ends, so a second Finish does nothing.
    // After a failed write there is no second exception, as WriteToXML has already raised one.
    std::unique_ptr<dx::paths::TSaveFile> file = std::move(m_file);
    if (m_failed) {
        file->cancelWriting();
        return;
    }
    if (!file->commit())
        throw Exception(
            QStringLiteral("Soubor ") + FileName + QStringLiteral(" nelze zapsat: ") + file->errorString());
}

void TXMLSaver::SaveHeader()
{
    WriteLnToXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"") + Encoding + QStringLiteral("\" ?>"));
}

void TXMLSaver::SaveRootElement() { WriteLnToXML(QLatin1Char('<') + RootElement + QStringLiteral("/>")); }

void TXMLSaver::DoIt()
{
    try {
        Start();
        SaveHeader();
        // Start may have thrown after dropping m_file itself, hence the null test in the handler.
        // Finish stays outside the try because it takes the file over and deals with its own
        // failure.
        SaveRootElement();
    } catch (...) {
        // Nothing half written takes the file's name.
        if (m_file) m_file->cancelWriting();
        m_file.reset();
        throw;
    }
    Finish();
}

// The indentation is taken before the level rises, so the tag stands at its parent's depth. An
// empty element closes itself with "/>" and leaves Level alone; SaveDTDElementEND skips it by the
// same test, and the two must agree or the levels drift.
void TXMLSaver::SaveDTDElementSTART(TDTDModelElement* Value)
{
    if (!Value) return;
    QString line = GetLevelSpace() + QLatin1Char('<') + Value->GetName();
    Txs_Attributes* attributes = Value->Attributes();
    for (int i = 0; i < attributes->Count(); ++i)
        if (Txs_Attribute* a = attributes->GetAttribute(i))
            line += QLatin1Char(' ') + a->GetName() + QStringLiteral("=\"") + EscapeAttribute(a->Value)
                + QLatin1Char('"');
    if (Value->Empty())
        line += QLatin1Char('/');
    else
        IncLevel();
    line += QLatin1Char('>');
    WriteLnToXML(line);
}

void TXMLSaver::SaveDTDElementEND(TDTDModelElement* Value)
{
    if (!Value || Value->Empty()) return;
    DecLevel();
    WriteLnToXML(GetLevelSpace() + QStringLiteral("</") + Value->GetName() + QLatin1Char('>'));
}

void TXMLSaver::SaveActualDTDElementSTART()
{
    // With no current element the caller learns of it through Error, not by an exception, and
    // nothing is written. The END counterpart simply returns.
    if (!DTD()->ActualElement) {
        Error = 2;
        return;
    }
    SaveDTDElementSTART(DTD()->ActualElement);
}

void TXMLSaver::SaveActualDTDElementEND()
{
    if (DTD()->ActualElement) SaveDTDElementEND(DTD()->ActualElement);
}

// ---------------------------------------------------------------- TXMLSave

void TXMLSave::DoIt()
{
    auto* doc = dynamic_cast<TXML_FileElement*>(Input());
    if (!doc) {
        dx::ui::ui().message(QStringLiteral("xml input is not valid XML element!"));
        return;
    }
    if (FileName.isEmpty()) {
        dx::ui::ui().message(QStringLiteral("xml FileName err!: \"") + FileName + QLatin1Char('"'));
        return;
    }
    // A document read as UTF-8 is written so; any other in the program's
    // own code page. The declaration says which.
    const QString declared = dx::xml::DeclaredEncoding(doc->Header.toLatin1());
    // Decided before the base DoIt runs, since both SaveHeader and Encode read Encoding. A header
    // naming iso-8859-2 therefore leads to Windows-1250, and one naming nothing to UTF-8.
    Encoding = declared.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 || declared.isEmpty()
        ? QStringLiteral("UTF-8")
        : QStringLiteral("Windows-1250");
    TXMLSaver::DoIt();
    PostTextMsg(84, FileName);
    ProcessPendingMessages();
}

// Keeps the document's own declaration, with whatever else it holds, and changes only the encoding
// named in it. A header that is not a declaration is replaced by the standard one.
void TXMLSave::SaveHeader()
{
    auto* doc = dynamic_cast<TXML_FileElement*>(Input());
    QString header = doc ? doc->Header : QString();
    if (!header.startsWith(QLatin1String("<?xml"))) {
        TXMLSaver::SaveHeader();
        return;
    }
    static const QRegularExpression enc(QStringLiteral("encoding\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    const QString named = QStringLiteral("encoding=\"") + Encoding + QLatin1Char('"');
    if (enc.match(header).hasMatch()) {
        header.replace(enc, named);
    } else {
        // XML wants the encoding after the version, so version="1.0" is followed by
        // encoding="UTF-8". Without a version it goes in at 5, the length of "<?xml".
        static const QRegularExpression version(QStringLiteral("version\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
        const QRegularExpressionMatch m = version.match(header);
        if (m.hasMatch())
            header.insert(m.capturedEnd(), QLatin1Char(' ') + named);
        else
            header.insert(5, QLatin1Char(' ') + named);
    }
    WriteLnToXML(header);
}

void TXMLSave::SaveRootElement()
{
    // Starting at -1 puts the root's children at level 0, in the same column as the root;
    // grandchildren are the first to be indented, by two blanks.
    Level = -1;
    SetLevelSpaceString(QStringLiteral("**"));
    if (auto* doc = dynamic_cast<TXML_FileElement*>(Input()))
        if (TXML_NodeElement* root = doc->RootNode()) SaveXMLELement(root);
}

void TXMLSave::SaveXMLELement(TXML_NodeElement* aELement)
{
    // Iterative, so that a deeply nested document cannot exhaust the stack.
    struct Frame {
        TXML_NodeElement* node;
        int next;
    };
    std::vector<Frame> stack;
    // Writes an element's first line and returns true if it is left open, with the level raised
    // and an end tag still owed. An element without child nodes is finished on one line: "/>" when
    // it has no text, else the text and end tag. Text beside children follows the start tag
    // directly.
    const auto open = [&](TXML_NodeElement* n) {
        QString line = GetLevelSpace() + QLatin1Char('<') + n->GetName();
        if (!n->NoAttributes()) {
            TStringListElement* list = n->Attributes();
            for (int i = 0; i < list->Count(); ++i)
                line += QLatin1Char(' ') + TXML_NodeElement::WrittenName(list->GetNameAtIndex(i))
                    + QStringLiteral("=\"") + EscapeAttribute(list->GetString(i)) + QLatin1Char('"');
        }
        bool children = false;
        for (int i = 0; i < n->Count() && !children; ++i)
            children = dynamic_cast<TXML_NodeElement*>(n->Get(i)) != nullptr;
        if (!children) {
            line += n->Text.isEmpty() ? QStringLiteral("/>")
                                      : QLatin1Char('>') + EscapeText(n->Text) + QStringLiteral("</")
                    + n->GetName() + QLatin1Char('>');
            WriteLnToXML(line);
            return false;
        }
        line += QLatin1Char('>');
        if (!n->Text.isEmpty()) line += EscapeText(n->Text);
        WriteLnToXML(line);
        IncLevel();
        return true;
    };
    if (!aELement || !open(aELement)) return;
    stack.push_back({aELement, 0});
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.node->Count()) {
            // The level drops before the indentation is taken, so the end tag lines up with its
            // start tag.
            DecLevel();
            WriteLnToXML(GetLevelSpace() + QStringLiteral("</") + f.node->GetName() + QLatin1Char('>'));
            stack.pop_back();
            continue;
        }
        // The index moves on before push_back, which may reallocate the stack and leave f
        // dangling; f must not be used after the push. Items that are not nodes are skipped, and
        // finished one-line elements are never pushed.
        auto* child = dynamic_cast<TXML_NodeElement*>(f.node->Get(f.next++));
        if (child && open(child)) stack.push_back({child, 0});
    }
}
