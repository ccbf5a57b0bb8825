// The embedded map component's copy and move of a map object between two
// layers of geometry elements.
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "gis/component/kavra01.h"
#include "gis/geometry/area.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"

#include <memory>
#include <vector>

namespace {

// Copies or moves one map object between two geometry collections and answers with a numeric code,
// 0 meaning done. Copying clones the object's shape first, recursively for areas and flat for
// lines, then the object itself, and joins the two before the target receives them. Moving hands
// over the same object without cloning. Both check the source, then the target, then the object,
// so the first failing check decides the answer.
enum CopyResult {
    copy_Done = 0,
    copy_NoSource = 1,
    copy_NoTarget = 2,
    copy_NoGeometry = 4,
    copy_NotAreaOrLine = 5
};

// The span only views the element's own storage, so the vertices are copied into a vector that the
// new shape can be given.
std::vector<TDoubleCoord> Vertices(TPolyElement* poly)
{
    const std::span<const TDoubleCoord> view = poly->CoordsView();
    return std::vector<TDoubleCoord>(view.begin(), view.end());
}

// An area ring by ring: its own vertices, its holes (each an area in turn)
// and, for a multi-area, each part.
TAreaElement* CopyArea(TAreaElement* source)
{
    std::unique_ptr<TAreaElement> copy(dynamic_cast<TAreaElement*>(CloneElement(source)));
    if (!copy) return nullptr;
    // A multi-area gets no vertices of its own here; each part is copied by recursion, so nested
    // parts and their holes follow too.
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(source)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (auto* part = dynamic_cast<TAreaElement*>(multi->Get(i)))
                if (TAreaElement* partCopy = CopyArea(part)) copy->AddElement(partCopy);
    } else {
        copy->SetCoords(Vertices(source));
    }
    if (THolesEntity* holes = source->Holes())
        for (int i = 0; i < holes->Count(); ++i)
            if (auto* hole = dynamic_cast<TAreaElement*>(holes->Get(i)))
                if (TAreaElement* holeCopy = CopyArea(hole)) copy->AddHole(holeCopy);
    // Runs last because the rectangle depends on the vertices, parts and holes added above.
    copy->RecalculateRect();
    return copy.release();
}

// A line vertex by vertex, with its rectangle and label recomputed.
TPolyLineElement* CopyLine(TPolyLineElement* source)
{
    auto* copy = dynamic_cast<TPolyLineElement*>(CloneElement(source));
    if (!copy) return nullptr;
    copy->SetCoords(Vertices(source));
    copy->RecalculateRect();
    copy->CalculateLabelProps();
    return copy;
}

}  // namespace

int TKavra01::CopyGeometryFromTo(TElement* geometry, TEntity* from, TEntity* to)
{
    if (!dynamic_cast<TGeometryElementCollection*>(from)) return copy_NoSource;
    auto* target = dynamic_cast<TGeometryElementCollection*>(to);
    if (!target) return copy_NoTarget;
    auto* element = dynamic_cast<TGeometryElement*>(geometry);
    // A null or foreign object is reported through Error alone, as the return value is still 0.
    // Error is not reset on success, so callers clear it beforehand.
    if (!element) {
        Error = err_NoNumber;
        return copy_Done;
    }
    TGeometry* shape = element->GetGeometry();
    if (!shape) return copy_NoGeometry;
    TGeometry* shapeCopy = nullptr;
    if (auto* area = dynamic_cast<TAreaElement*>(shape))
        shapeCopy = CopyArea(area);
    else if (auto* line = dynamic_cast<TPolyLineElement*>(shape))
        shapeCopy = CopyLine(line);
    // Also reached when cloning the area or line gave null.
    if (!shapeCopy) return copy_NotAreaOrLine;
    // The same class with the same published values and its own copy of
    // the attributes.
    std::unique_ptr<TGeometryElement> copy(dynamic_cast<TGeometryElement*>(CloneElement(element)));
    // shapeCopy is still a raw pointer owned by nobody, so this exit must delete it.
    if (!copy) {
        delete shapeCopy;
        return copy_NotAreaOrLine;
    }
    element->AfterCopy(copy.get());
    copy->SetGeometry(shapeCopy);
    // The copy needs an identity apart from the original, which stays in its layer.
    copy->CreateUUID();
    copy->SetTimeStamp(NowAsDateTime());
    copy->SetUID(m_uid);
    target->AddAndUpdateRect(copy.release());
    return copy_Done;
}

int TKavra01::MoveGeometryFromTo(TElement* geometry, TEntity* from, TEntity* to)
{
    auto* source = dynamic_cast<TGeometryElementCollection*>(from);
    if (!source) return copy_NoSource;
    auto* target = dynamic_cast<TGeometryElementCollection*>(to);
    if (!target) return copy_NoTarget;
    auto* element = dynamic_cast<TGeometryElement*>(geometry);
    if (!element) {
        Error = err_NoNumber;
        return copy_Done;
    }
    target->AddAndUpdateRect(element);
    // The old UUID must be recorded as deleted from the source before CreateUUID below replaces
    // it.
    source->AddDeletedUUID(element->UUID());
    source->RemoveElement(element);
    element->CreateUUID();
    return copy_Done;
}
