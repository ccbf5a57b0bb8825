/*
 * Keeps the paths chosen for an import in three lists: blocks, libraries and rasters. The source
 * object remembers each list by handle rather than by pointer, makes it on first reading and adds
 * it to itself as a child. A list can be exchanged for one from outside, and being a child is what
 * decides whether the old one is freed.
 */
#include "gis/exchange/orvik/importsources.h"

#include "core/model/registry.h"

KAVRA_IMPLEMENT(TImportSourceNode, "C_ImpSrc")
KAVRA_IMPLEMENT(TImportSource, "C_ImpSrc")
KAVRA_IMPLEMENT(TOrvikImportBlocks, "C_ImpSrc")
KAVRA_IMPLEMENT(TOrvikImportLibraries, "C_ImpSrc")
KAVRA_IMPLEMENT(TOrvikImportRasters, "C_ImpSrc")
KAVRA_IMPLEMENT(TOrvikImportSource, "C_ImpSrc")

void TImportSourceNode::DescribeClass(TClassBuilder<TImportSourceNode>& b)
{
    using E = TImportSourceNode;
    b.prop(
        "SourcePath", [](E* e) { return e->SourcePath; }, [](E* e, const QString& v) { e->SourcePath = v; });
}

void TImportSource::AddItem(const QString& path)
{
    // An empty path adds no node.
    if (path.isEmpty()) return;
    auto* node = new TImportSourceNode();
    node->SourcePath = path;
    AddElement(node);
}

TImportSourceNode* TImportSource::GetItem(int index)
{
    // Gives null for an index out of range as well as for an element that is not a path node.
    return index >= 0 && index < Count() ? dynamic_cast<TImportSourceNode*>(Get(index)) : nullptr;
}

void TOrvikImportSource::DescribeClass(TClassBuilder<TOrvikImportSource>& b)
{
    using E = TOrvikImportSource;
    // Works as a command: writing a path calls the method, and reading gives an empty string.
    b.prop(
        "NewBlock", [](E*) { return QString(); }, [](E* e, const QString& v) { e->NewBlock(v); });
    b.prop(
        "NewLibrary", [](E*) { return QString(); }, [](E* e, const QString& v) { e->NewLibrary(v); });
    b.prop(
        "NewRaster", [](E*) { return QString(); }, [](E* e, const QString& v) { e->NewRaster(v); });
    b.prop(
        "Blocks", [](E* e) { return e->Blocks(); }, [](E* e, TOrvikImportBlocks* v) { e->SetBlocks(v); });
    b.prop(
        "Libraries", [](E* e) { return e->Libraries(); },
        [](E* e, TOrvikImportLibraries* v) { e->SetLibraries(v); });
    b.prop(
        "Rasters", [](E* e) { return e->Rasters(); }, [](E* e, TOrvikImportRasters* v) { e->SetRasters(v); });
    b.readOnly("NoBlocks", [](E* e) { return e->NoBlocks(); });
    b.readOnly("NoLibraries", [](E* e) { return e->NoLibraries(); });
    b.readOnly("NoRasters", [](E* e) { return e->NoRasters(); });
}

// Returns the list behind the handle. When the handle leads to no list of this type, a new one is
// made, added as a child and its handle stored, so later reads find the same list.
template <class L> L* TOrvikImportSource::List(quint32& handle)
{
    if (auto* held = dynamic_cast<L*>(ElementFromHandle(handle))) return held;
    auto* list = new L();
    AddElement(list);
    handle = ElementHandle(list);
    return list;
}

TOrvikImportBlocks* TOrvikImportSource::Blocks() { return List<TOrvikImportBlocks>(m_blocks); }
TOrvikImportLibraries* TOrvikImportSource::Libraries() { return List<TOrvikImportLibraries>(m_libraries); }
TOrvikImportRasters* TOrvikImportSource::Rasters() { return List<TOrvikImportRasters>(m_rasters); }

// The new handle is stored before the old list is freed, so the field never refers to a freed
// list. Null stores 0, and the next read makes a fresh list. Setting the list already held frees
// nothing.
void TOrvikImportSource::Replace(quint32& handle, TImportSource* list)
{
    TElement* old = ElementFromHandle(handle);
    handle = list ? ElementHandle(list) : 0;
    // Only a list of our own is freed; one given from outside stays its
    // giver's.
    if (old && old != list && IndexOf(old) >= 0) FreeElement(old);
}

// Works on the handle because asking through Blocks and its like would create the list just to
// count it. No list counts as empty.
bool TOrvikImportSource::IsEmptyList(quint32 handle)
{
    auto* list = dynamic_cast<TImportSource*>(ElementFromHandle(handle));
    return !list || list->Count() == 0;
}

void RegisterImportSourceClasses()
{
    RegisterKavraClass<TImportSourceNode>();
    RegisterKavraClass<TImportSource>();
    RegisterKavraClass<TOrvikImportBlocks>();
    RegisterKavraClass<TOrvikImportLibraries>();
    RegisterKavraClass<TOrvikImportRasters>();
    RegisterKavraClass<TOrvikImportSource>();
}
