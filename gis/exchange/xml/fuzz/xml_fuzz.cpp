// libFuzzer target of the XML reader and the schema loader: any bytes as
// an XML document, read through the streamed reader in small chunks into a
// document tree, then walked as a schema into a schema model whose every
// attribute checks a few values. Reading ends in a tree or in the reader's
// error, never in a crash, a hang or an unbounded recursion; a second
// reading gives the same tree; every check answers the same twice.
#include "gis/exchange/xml/schema.h"
#include "gis/exchange/xml/xmldocument.h"
#include "gis/exchange/xml/xmlstream.h"
#include "gis/exchange/xml/xsdload.h"

#include "core/values/values.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "xml_fuzz: %s\n", what);
    std::abort();
}

QString Dump(TEntity* e)
{
    QString out;
    std::vector<std::pair<TEntity*, int>> stack {{e, 0}};
    while (!stack.empty()) {
        auto& [node, depth] = stack.back();
        TEntity* n = node;
        const int d = depth;
        stack.pop_back();
        out += QString(d, QLatin1Char(' ')) + n->GetName();
        if (auto* x = dynamic_cast<TXML_NodeElement*>(n)) {
            out += QLatin1Char('|') + x->Text;
            if (!x->NoAttributes())
                for (int i = 0; i < x->Attributes()->Count(); ++i)
                    out += QLatin1Char(' ') + x->Attributes()->GetNameAtIndex(i) + QLatin1Char('=')
                        + x->Attributes()->GetString(i);
        }
        out += QLatin1Char('\n');
        for (int i = n->Count() - 1; i >= 0; --i)
            if (auto* c = dynamic_cast<TEntity*>(n->Get(i))) stack.push_back({c, d + 1});
    }
    return out;
}

// The tree of the bytes, or none when the reader refused them.
TXML_FileElement* Read(const QByteArray& bytes, qint64 chunk, QString& error)
{
    dx::xml::TXmlStream::ChunkSize() = chunk;
    TXMLLoad loader;
    loader.SetStatusBit(TTool::stNoProgress, true);
    loader.FileName = QStringLiteral("fuzz.xml");
    dx::xml::TXmlStream in(loader.FileName, bytes, false);
    try {
        loader.ReadFrom(in);
    } catch (const dx::xml::EXmlError& e) {
        error = e.Message();
        if (error.isEmpty()) Fail("an error without a message");
    }
    auto* doc = dynamic_cast<TXML_FileElement*>(loader.Output());
    if (!doc) Fail("no document made");
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error1, error2;
    TXML_FileElement* doc = Read(bytes, 7, error1);
    TXML_FileElement* again = Read(bytes, 4096, error2);
    if (error1.isEmpty() != error2.isEmpty()) Fail("the chunk size changes whether the document reads");
    if (error1.isEmpty() && Dump(doc) != Dump(again)) Fail("the chunk size changes the tree");
    delete again;

    TXSDLoad xsd;
    xsd.SetStatusBit(TTool::stNoProgress, true);
    xsd.xsdPath = QStringLiteral("/nonexistent-xsd-folder");
    try {
        xsd.ProcessXML(doc);
    } catch (const dx::xml::EXmlError&) {
        // An include names a file that is not there.
    }
    auto* model = dynamic_cast<TDTDModel*>(xsd.Output());
    if (!model) Fail("no schema model made");
    TDTDElements* list = model->DTDElements();
    for (int i = 0; i < list->Count(); ++i) {
        auto* d = dynamic_cast<TDTDModelElement*>(list->Get(i));
        if (!d) continue;
        (void)d->Empty();
        Txs_Attributes* attributes = d->Attributes();
        for (int k = 0; k < attributes->Count(); ++k)
            if (Txs_Attribute* a = attributes->GetAttribute(k))
                for (const char* v : {"", "A", "12", "1,5", "-3.25", "abc12"}) {
                    QString err, again;
                    const bool ok = a->CheckRestriction(QString::fromLatin1(v), err);
                    if (a->CheckRestriction(QString::fromLatin1(v), again) != ok || again != err)
                        Fail("a check answered twice differently");
                }
    }
    delete model;
    delete doc;
    return 0;
}
