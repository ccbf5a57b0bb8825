/*
 * Walks over a layer of exchange-block lines and adds a point object for each symbol found,
 * leaving the lines as they are.
 */
#include "gis/tools/select/linesymbols.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geometry.h"

#include <numbers>

namespace {
const char* const kUnit = "t_LineSymbols";
}  // namespace

KAVRA_IMPLEMENT(TExtractSymbolsFromLines, kUnit)

void TExtractSymbolsFromLines::DescribeClass(TClassBuilder<TExtractSymbolsFromLines>& b)
{
    b.prop(
        "Group", [](TExtractSymbolsFromLines* t) { return t->Group; },
        [](TExtractSymbolsFromLines* t, qint32 v) { t->Group = v; });
}

void TExtractSymbolsFromLines::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input) return;
    // The tool owns the layer it makes here, and a given output is used as it stands.
    if (!Output()) {
        auto* points = new TPointCollection();
        AddElement(points);
        SetOutput(points);
    }
    auto* output = dynamic_cast<TEntity*>(Output());
    if (!output) return;
    for (int i = 0; i < input->Count(); ++i) {
        auto* line = dynamic_cast<TOrvikLineElement*>(input->Get(i));
        // Other kinds of object and symbols of zero or less are passed over.
        if (!line || line->Symbol <= 0) continue;
        TGeometry* shape = line->GetGeometry();
        auto* point = new TPointElement();
        point->SetX(line->X());
        point->SetY(line->Y());
        // A line without geometry counts as angle 0.
        point->SetAngle((shape ? shape->Angle() : 0) + std::numbers::pi / 2);
        auto* symbol = new TOrvikPointElement();
        symbol->SetGeometry(point);
        symbol->Barva = line->Barva;
        symbol->Znacka = line->Symbol;
        // Group has 32 bits; only -32768 to 32767 pass this cast unchanged.
        symbol->Druh = qint16(Group);
        output->AddElement(symbol);
    }
    // Once after the loop, when the points are all in.
    if (auto* rect = dynamic_cast<TRectEntity*>(output)) rect->Update();
}
