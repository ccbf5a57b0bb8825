/*
 * Draws map sheets on a device. The class test lets two kinds of element through, and Process
 * tells them apart: a grid gets its current sheet filled as a highlight, a single sheet gets its
 * outline and, if wanted, the lines dividing it into sections. Colours and switches are properties
 * published by DescribeClass, and RegisterSheetInterpretClass has to run before the class can be
 * found in the registry.
 */
#include "gis/processing/imports/model/sheetinterpret.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/processing/imports/model/transforms.h"
#include "gis/render/devices/device.h"

#include <QBrush>
#include <QPen>

#include <memory>

KAVRA_IMPLEMENT(TInterpretMap_SK, "t_Map_SK")

namespace {

// Compares the exact class, so elements of derived classes are refused; null gives false.
bool IsGridOrSheet(TElement* e)
{
    return e && (&e->ClassType() == &TMaps_SK::StaticClass() || &e->ClassType() == &TMap_SK::StaticClass());
}

void SolidPen(TDevice* device, qint32 color)
{
    QPen pen(ColorToQColor(color));
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(1);
    device->SetPen(pen);
}

// Linear step from a to b: a quarter of the way from (0, 0) to (8, 4) is (2, 1).
TDoubleCoord Between(const dx::sheets::TSheetCorner& a, const dx::sheets::TSheetCorner& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

void TInterpretMap_SK::DescribeClass(TClassBuilder<TInterpretMap_SK>& b)
{
    using T = TInterpretMap_SK;
    b.prop(
        "ShowSections", [](T* t) { return t->ShowSections; }, [](T* t, bool v) { t->ShowSections = v; });
    b.prop(
        "Color", [](T* t) { return t->Color; }, [](T* t, qint32 v) { t->Color = v; });
    b.prop(
        "SectionsColor", [](T* t) { return t->SectionsColor; }, [](T* t, qint32 v) { t->SectionsColor = v; });
    b.prop(
        "NoSelect", [](T* t) { return t->NoSelect; }, [](T* t, bool v) { t->NoSelect = v; });
}

bool TInterpretMap_SK::IsItsClass(TElement* element) { return IsGridOrSheet(element); }

bool TInterpretMap_SK::QProcessBefore(TElement* element) { return IsGridOrSheet(element); }

void TInterpretMap_SK::Process(TElement* element)
{
    TDevice* device = Device();
    if (!device) return;
    if (auto* grid = dynamic_cast<TMaps_SK*>(element)) {
        TMap_SK* actual = grid->ActualMap();
        if (NoSelect || !actual) return;
        const dx::sheets::TSheetSK& s = actual->Sheet();
        std::unique_ptr<TAreaElement> quad(new TAreaElement());
        quad->SetCoords(
            {{s.c1.x, s.c1.y}, {s.c2.x, s.c2.y}, {s.c3.x, s.c3.y}, {s.c4.x, s.c4.y}, {s.c1.x, s.c1.y}});
        quad->RecalculateRect();
        device->SetPen(QPen(Qt::NoPen));
        device->SetBrush(QBrush(ColorToQColor(255)));
        device->Polygon(quad.get());
        // The brush is cleared so that shapes drawn later are not filled; the pen is set anew
        // before a sheet is drawn.
        device->SetBrush(QBrush(Qt::NoBrush));
        return;
    }
    auto* sheet = dynamic_cast<TMap_SK*>(element);
    if (!sheet) return;
    const TDoubleRect r = sheet->DoubleRect();
    const TDoubleRect& v = Rect();
    // Skips sheets wholly outside the drawn rectangle; one that just touches it is still drawn.
    if (!NoRect() && (r.MaxX < v.MinX || r.MinX > v.MaxX || r.MaxY < v.MinY || r.MinY > v.MaxY)) return;
    const dx::sheets::TSheetSK& s = sheet->Sheet();
    auto line = [device](TDoubleCoord a, TDoubleCoord b) {
        device->MoveTo(a.X, a.Y);
        device->LineTo(b.X, b.Y);
    };
    if (ShowSections) {
        SolidPen(device, SectionsColor);
        // Columns from the north edge (1-2) to the south edge (4-3), rows
        // from the west edge (1-4) to the east edge (2-3).
        for (int i = 1; i < 4; ++i) line(Between(s.c1, s.c2, i / 4.0), Between(s.c4, s.c3, i / 4.0));
        // Three inner lines one way and four the other give 4 by 5, 20 sections.
        for (int i = 1; i < 5; ++i) line(Between(s.c1, s.c4, i / 5.0), Between(s.c2, s.c3, i / 5.0));
    }
    // The outline comes last and covers the ends of the section lines.
    SolidPen(device, Color);
    device->MoveTo(s.c1.x, s.c1.y);
    device->LineTo(s.c2.x, s.c2.y);
    device->LineTo(s.c3.x, s.c3.y);
    device->LineTo(s.c4.x, s.c4.y);
    device->LineTo(s.c1.x, s.c1.y);
}

void RegisterSheetInterpretClass() { RegisterKavraClass<TInterpretMap_SK>(); }
