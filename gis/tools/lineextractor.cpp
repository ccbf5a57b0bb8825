/*
 * Gathers the polylines of an element tree into an output entity in two stages. DoIt starts the
 * inherited walk, which asks QGoInside and QProcessBefore about the elements and hands the lines
 * to Process; that only lists them in a temporary collector. After the walk the listed lines, or
 * copies of them, are added to the output, so the output does not change while the tree is being
 * walked. m_firstLines is set only during the walk, and m_inHole switches off the level limit
 * inside holes.
 */
#include "gis/tools/lineextractor.h"

#include "core/model/properties.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"

#include <memory>

namespace {

// A new line of the same class with the same stored values and vertices.
TPolyLineElement* CopyLine(TPolyLineElement* line)
{
    TElement* e = line->ClassType().create();
    auto* copy = dynamic_cast<TPolyLineElement*>(e);
    if (!copy) {
        delete e;
        return nullptr;
    }
    const TClassInfo& cls = line->ClassType();
    for (int i = 0; i < cls.PropCount(); ++i) {
        const TPropInfo* p = cls.PropAt(i);
        // Values travel as text, so object properties are left out, as are those that cannot be
        // read and written or are not stored; the copy keeps its defaults for them. A value that
        // fails to convert is skipped and the rest still follow.
        if (!p || !p->CanRead() || !p->CanWrite() || p->kind == tkClass || !p->IsStoredFor(line)) continue;
        try {
            TextToPropValue(copy, *p, PropValueToText(line, *p));
        } catch (const std::exception&) {
        }
    }
    const int n = line->CoordsCount();
    for (int i = 0; i < n; ++i) {
        const TDoubleCoord c = line->Coord(i);
        copy->AddXY(c.X, c.Y);
    }
    return copy;
}

}  // namespace

KAVRA_IMPLEMENT(TLineExtractor, "t_Lineextractor")

void TLineExtractor::DescribeClass(TClassBuilder<TLineExtractor>& b)
{
    b.prop(
        "CopyLines", [](TLineExtractor* t) { return t->CopyLines; },
        [](TLineExtractor* t, bool v) { t->CopyLines = v; });
    b.prop(
        "NoDuplicates", [](TLineExtractor* t) { return t->NoDuplicates; },
        [](TLineExtractor* t, bool v) { t->NoDuplicates = v; });
    b.prop(
        "MaxLevel", [](TLineExtractor* t) { return t->MaxLevel; },
        [](TLineExtractor* t, qint32 v) { t->MaxLevel = v; });
}

void TLineExtractor::SetOutput(TElement* e)
{
    TElement* old = Output();
    if (old == e) return;
    // The inherited setter runs first, so Output() no longer names the old element when it is
    // removed from the tool.
    TRecursor::SetOutput(e);
    if (old && IndexOf(old) >= 0) RemoveElement(old);
    if (e && IndexOf(e) < 0) AddElement(e);
}

void TLineExtractor::DoIt()
{
    if (!Output()) SetOutput(new TOwnerEntity());
    auto* output = dynamic_cast<TEntity*>(Output());
    if (!output) {
        PostTextMsg(tm_AddToProtocol, QStringLiteral("ERROR: LineExtractor expected TEntity at output!"));
        return;
    }
    // The collector only lists the lines: they keep their owners.
    auto collector = std::make_unique<TQuickEntity>();
    m_firstLines = collector.get();
    m_inHole = false;
    try {
        TRecursor::DoIt();
    } catch (...) {
        // Without this reset the pointer would outlive the collector, and a later call of Process
        // would use freed memory.
        m_firstLines = nullptr;
        collector->Clear();
        throw;
    }
    m_firstLines = nullptr;
    for (int i = 0; i < collector->Count(); ++i) {
        auto* line = dynamic_cast<TPolyLineElement*>(collector->Get(i));
        if (!line) continue;
        if (!CopyLines) {
            output->AddElement(line);
        } else if (TPolyLineElement* copy = CopyLine(line)) {
            output->AddElement(copy);
        }
    }
    collector->Clear();
}

bool TLineExtractor::QGoInside(TElement* element)
{
    auto* area = dynamic_cast<TAreaElement*>(element);
    if (area && !dynamic_cast<TMultiAreaElement*>(area)) {
        if (THolesEntity* holes = area->Holes()) {
            // The old value is restored and not simply cleared, because a hole can be met while
            // another hole is being walked.
            const bool saved = m_inHole;
            m_inHole = true;
            GoInside(holes);
            m_inHole = saved;
        }
    }
    // The root is at level 1, so a limit of 2 enters the root but not the entities directly in it.
    // The holes were walked above, before this return.
    if (!m_inHole && MaxLevel > 0 && Level >= MaxLevel) return false;
    if (!dynamic_cast<TEntity*>(element) || dynamic_cast<TPolyLineElement*>(element)) return false;
    // The children of a plain shape are its vertices, which hold no line
    // (and asking for them as elements would turn the shape into vertex
    // elements); areas made of lines and multi-areas hold lines and parts.
    if (dynamic_cast<TPolyElement*>(element))
        return dynamic_cast<TPolyLineAreaElement*>(element) || dynamic_cast<TMultiAreaElement*>(element);
    return true;
}

bool TLineExtractor::QProcessBefore(TElement* element) { return dynamic_cast<TPolyLineElement*>(element); }

void TLineExtractor::Process(TElement* element)
{
    if (!m_firstLines) return;
    // Only the same element counts as a duplicate; two separate lines with equal vertices are both
    // kept.
    if (NoDuplicates && m_firstLines->IndexOf(element) >= 0) return;
    m_firstLines->AddElement(element);
}
