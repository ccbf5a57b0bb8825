/*
 * Turns an XSD schema into a TDTDModel. DoIt notes the main file's folder, has LoadXML parse the
 * file into a document tree kept as a child of the loader, and passes the tree to ProcessXML,
 * which creates the model and starts Walk at the root. Walk visits nodes depth first and hands
 * them to Handle, which fills the model according to the node's local name. What a node means
 * depends on its ancestors, so a TWalk carries the current declaration and attribute downwards. An
 * include leads from Handle back into LoadXML and Walk.
 */
#include "gis/exchange/xml/xsdload.h"

#include "gis/exchange/xml/schema.h"
#include "platform/paths/rootpaths.h"

#include <QFileInfo>

#include <vector>

KAVRA_IMPLEMENT(TXSDLoad, "XML")

void TXSDLoad::DescribeClass(TClassBuilder<TXSDLoad>& b)
{
    using X = TXSDLoad;
    b.prop(
        "xsdPath", [](X* x) { return x->xsdPath; }, [](X* x, const QString& v) { x->xsdPath = v; });
    b.prop(
        "RootElementName", [](X* x) { return x->RootElementName; },
        [](X* x, const QString& v) { x->RootElementName = v; });
}

QString TXSDLoad::NumberToPropertyName(int number)
{
    if (number == 0) return QStringLiteral("FileName");
    if (number == 2) return QStringLiteral("RootElementName");
    return QStringLiteral("Comment");
}

// The temporary loader is a child of this tool while it runs and is freed on both paths. The
// document outlives it, and the caller must add it as a child to keep it owned. An exception
// passes on to the caller with the path left out of m_read.
TXML_FileElement* TXSDLoad::LoadXML(const QString& aFileName)
{
    auto* loader = new TXMLLoad();
    loader->FileName = aFileName;
    loader->Comment = Comment;
    AddElement(loader);
    TXML_FileElement* doc = nullptr;
    try {
        loader->DoIt();
        doc = dynamic_cast<TXML_FileElement*>(loader->Output());
    } catch (...) {
        TSuperList::FreeItem(loader->Output());
        FreeElement(loader);
        throw;
    }
    FreeElement(loader);
    // Recorded before the caller walks the document, so a file that includes itself, directly or
    // through others, is already listed when its include is met.
    m_read << QFileInfo(aFileName).absoluteFilePath();
    return doc;
}

void TXSDLoad::DoIt()
{
    StartProgress(Comment, 0, 0);
    SetProgressText(QStringLiteral("xsd loading..."));
    ProcessPendingMessages();
    xsdPath = QFileInfo(FileName).path();
    m_read.clear();
    TXML_FileElement* doc = LoadXML(FileName);
    if (doc) AddElement(doc);
    SetProgressText(QStringLiteral("xsd processing..."));
    ProcessPendingMessages();
    ProcessXML(doc);
}

void TXSDLoad::ProcessXML(TXML_FileElement* aXL)
{
    m_model = new TDTDModel();
    SetOutput(m_model);
    if (aXL) Walk(aXL, TWalk {}, 0);
    if (RootElementName.isEmpty()) RootElementName = QStringLiteral("DATAISLH");
    // Looked up after the walk, because the declaration may stand late in the schema. A name that
    // was not declared leaves the root null.
    m_model->RootElement = m_model->DTDElements()->Find(RootElementName);
}

void TXSDLoad::Walk(TEntity* top, TWalk state, int depth)
{
    // Children are walked with the state their parent left; a child's
    // changes do not reach its siblings. An explicit stack keeps a deeply
    // nested schema off the call stack.
    struct Frame {
        TEntity* node;
        int next;
        TWalk state;
    };
    std::vector<Frame> stack {{top, 0, state}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next >= f.node->Count()) {
            stack.pop_back();
            continue;
        }
        auto* child = dynamic_cast<TXML_NodeElement*>(f.node->Get(f.next++));
        if (!child) continue;
        // Handle changes a copy, which then goes into the child's own frame. f must not be used
        // after push_back, which can move the frames in memory.
        TWalk s = f.state;
        Handle(child, s, depth);
        stack.push_back({child, 0, s});
    }
}

namespace {

// A reference may come before the declaration it names. Whichever is met first creates the entry
// and the other finds the same object.
TDTDModelElement* GetOrCreate(TDTDModel* model, const QString& name)
{
    TDTDModelElement* d = model->DTDElements()->Find(name);
    if (!d) {
        d = new TDTDModelElement();
        d->SetName(name);
        model->DTDElements()->AddElement(d);
    }
    return d;
}

}  // namespace

void TXSDLoad::Handle(TXML_NodeElement* node, TWalk& state, int depth)
{
    const QString tag = node->GetName();
    const qsizetype colon = tag.indexOf(QLatin1Char(':'));
    const QString local = colon < 0 ? tag : tag.mid(colon + 1);
    const auto attr = [&](const char* name) { return node->Attribute(QLatin1String(name)); };
    // Tells an absent attribute from an empty one.
    const auto has = [&](const char* name) {
        if (node->NoAttributes()) return false;
        TStringListElement* list = node->Attributes();
        for (int i = 0; i < list->Count(); ++i)
            if (list->GetNameAtIndex(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    auto* currentUnion = dynamic_cast<Txs_Union*>(state.attribute);

    if (local == QLatin1String("element")) {
        const bool byRef = has("ref");
        if (!byRef && !has("@name")) return;
        TDTDModelElement* d = GetOrCreate(m_model, byRef ? attr("ref") : attr("@name"));
        if (state.declaration) {
            // An element that refers to itself is not made its own child. A reference also leaves
            // the state alone, while a named element takes over as the declaration for its
            // content.
            if (d != state.declaration) state.declaration->AddChildDeclaration(d);
            if (!byRef) state.declaration = d;
        } else {
            state.declaration = d;
        }
        if (has("type")) d->Setxs_Type(m_model->GetType(attr("type")));
    } else if (local == QLatin1String("include")) {
        const QString path = ExpandPathFrom(xsdPath, attr("schemaLocation"));
        // depth counts includes, not nested nodes: the main file is 0, and a file at depth 32 has
        // its own includes skipped.
        if (depth >= kMaxIncludeDepth || m_read.contains(QFileInfo(path).absoluteFilePath())) return;
        TXML_FileElement* doc = LoadXML(path);
        if (!doc) return;
        AddElement(doc);
        Walk(doc, TWalk {}, depth + 1);
    } else if (local == QLatin1String("complexType")) {
        // Content of a named type collects in the object that type= on an element also gets from
        // GetType, so use may precede definition. An unnamed type leaves the enclosing element as
        // the owner of its attributes.
        if (has("@name")) state.declaration = m_model->GetType(attr("@name"));
    } else if (local == QLatin1String("attribute")) {
        if (!has("@name") || !state.declaration) return;
        Txs_Attribute* a = state.declaration->Attributes()->AddAttribute(attr("@name"), QString());
        state.attribute = a;
        if (has("type")) a->Setxs_AType(m_model->AddSimleType(attr("type")));
    } else if (local == QLatin1String("union")) {
        auto* u = new Txs_Union();
        if (state.attribute)
            state.attribute->Setxs_AType(u);
        else
            m_model->AddElement(u);  // nobody's type: freed with the model
        state.attribute = u;
    } else if (local == QLatin1String("simpleType")) {
        // Inside a union the state stays on the union, so a member's facets are set through the
        // union's Restriction(). Elsewhere the type itself becomes the target of the facets below
        // it.
        if (has("@name")) {
            Txs_AttributeType* t = m_model->AddSimleType(attr("@name"));
            if (currentUnion)
                currentUnion->Setxs_AType(t);
            else
                state.attribute = t;
        } else if (state.attribute) {
            auto* t = new Txs_AttributeType();
            t->SetName(QStringLiteral("simpleType"));
            state.attribute->Setxs_AType(t);
            if (!currentUnion) state.attribute = t;
        }
    } else if (state.attribute) {
        Txs_Restriction* r = state.attribute->Restriction();
        if (!r) return;
        const bool value = has("@value");
        const QString v = attr("@value");
        if (local == QLatin1String("restriction")) {
            if (has("base")) r->base = attr("base");
        } else if (!value) {
            return;
        } else if (local == QLatin1String("enumeration")) {
            r->AddEnumeration(v);
        } else if (local == QLatin1String("pattern")) {
            r->SetPattern(v);
            r->UsePattern = true;
        } else if (local == QLatin1String("length")) {
            // Text that is no number gives 0. The flag marks the facet as present, so a limit of 0
            // still counts as set.
            r->_Length = v.trimmed().toInt();
            r->Use_Length = true;
        } else if (local == QLatin1String("minLength")) {
            r->minLength = v.trimmed().toInt();
            r->useminLength = true;
        } else if (local == QLatin1String("maxLength")) {
            r->maxLength = v.trimmed().toInt();
            r->usemaxLength = true;
        } else if (local == QLatin1String("minInclusive")) {
            r->minInclusive = v;
            r->UseminInclusive = true;
        } else if (local == QLatin1String("maxInclusive")) {
            r->maxInclusive = v;
            r->UsemaxInclusive = true;
        }
    }
}
