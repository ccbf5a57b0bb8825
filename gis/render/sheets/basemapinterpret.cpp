/*
 * Outlines map sheets level by level, from 1:200000 down to 1:10000. Process selects one sheet
 * after another on the element itself, asks it for the corners and hands them to DrawSheet, whose
 * answer decides whether the sheets inside are visited. The element's own scale and the drawing's
 * scale together limit the depth.
 */
#include "gis/render/sheets/basemapinterpret.h"

#include "core/model/registry.h"
#include "gis/mapspaces/mapszm.h"
#include "gis/render/devices/device.h"
#include "gis/render/sheets/sheetinterprets.h"

#include <QPen>
#include <cmath>

KAVRA_IMPLEMENT(TInterpretZM, "E_zm")

bool TInterpretZM::IsItsClass(TElement* element) { return element && element->Is<TMapsZM>(); }

bool TInterpretZM::QProcessBefore(TElement* element)
{
    return element && &element->ClassType() == &TMapsZM::StaticClass();
}

bool TInterpretZM::DrawSheet(const TCorns& c)
{
    TDoubleRect box = kEmptyDoubleRect;
    for (const TDoubleCoord& p : c) {
        box.MinX = std::min(box.MinX, p.X);
        box.MinY = std::min(box.MinY, p.Y);
        box.MaxX = std::max(box.MaxX, p.X);
        box.MaxY = std::max(box.MaxY, p.Y);
    }
    const TDoubleRect& v = Rect();
    // A box that just touches the view's edge still counts as meeting it.
    if (box.MaxX < v.MinX || box.MinX > v.MaxX || box.MaxY < v.MinY || box.MinY > v.MaxY) return false;
    TDevice* device = Device();
    device->MoveTo(c[0].X, c[0].Y);
    // Corner 3 lies opposite corner 0, so it comes before corner 2; in index order two of the
    // sides would become diagonals.
    device->LineTo(c[1].X, c[1].Y);
    device->LineTo(c[3].X, c[3].Y);
    device->LineTo(c[2].X, c[2].Y);
    device->LineTo(c[0].X, c[0].Y);
    return true;
}

void TInterpretZM::Process(TElement* element)
{
    auto* zm = dynamic_cast<TMapsZM*>(element);
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!zm || !projection) return;
    const double scale = projection->Scale();
    if (scale > 8000000) return;
    try {
        QPen pen(ColorToQColor(zm->Color()));
        pen.setStyle(PenStyleToQt(zm->PenStyle()));
        // Widths such as 0.4 or -3 become 0, which Qt treats as a cosmetic pen one pixel wide.
        pen.setWidth(std::max(0, int(std::lround(zm->PenWidth()))));
        device->SetPen(pen);
        device->SetXorMode(false);
        zm->SetMap100(0);
        zm->SetMap50(0);
        zm->SetMap25(0);
        zm->SetMap10(0);
        const int level = zm->Scale();
        for (int n = 1; n <= 35; ++n) {
            zm->SetMap200(n);
            // A number that does not read back has no sheet to draw; a sheet out of view also
            // spares the work on its inner sheets.
            if (zm->Map200() != n || !DrawSheet(zm->Corners(0))) continue;
            if (level <= 100000 && scale < 4000000)
                for (int q1 = 1; q1 <= 4; ++q1) {
                    zm->SetMap100(q1);
                    if (!DrawSheet(zm->Corners(1))) continue;
                    // With level 10000 and scale 1500000 the 1:50000 sheets are drawn but no
                    // parts, as 1500000 is under 2000000 yet not under 400000.
                    if (level > 50000 || scale >= 2000000) continue;
                    for (int q2 = 1; q2 <= 4; ++q2) {
                        zm->SetMap50(q2);
                        if (!DrawSheet(zm->Corners(2))) continue;
                        if (level == 25000 && scale < 1000000)
                            for (int q3 = 1; q3 <= 4; ++q3) {
                                zm->SetMap25(q3);
                                DrawSheet(zm->Corners(3));
                            }
                        else if (level == 10000 && scale < 400000)
                            for (int p = 1; p <= 25; ++p) {
                                zm->SetMap10(p);
                                DrawSheet(zm->Corners(4));
                            }
                    }
                }
            // Drops the finer selection before the next 1:200000 sheet is chosen, and leaves none
            // behind after the last.
            zm->SetMap100(0);
        }
    } catch (const std::exception&) {
    }
}

void RegisterBaseMapInterpretClasses() { RegisterKavraClass<TInterpretZM>(); }
