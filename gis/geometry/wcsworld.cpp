#include "gis/geometry/wcsworld.h"

namespace {
TElement* g_palette = nullptr;
}

TElement* ProcessColorPalette() { return g_palette; }
void SetProcessColorPalette(TElement* palette) { g_palette = palette; }

KAVRA_IMPLEMENT(TWCSWorld, "Geometry")

void TWCSWorld::DescribeClass(TClassBuilder<TWCSWorld>& b)
{
    b.prop("ColorPalette", &TWCSWorld::ColorPalette, &TWCSWorld::SetColorPalette);
}

TWCSWorld::TWCSWorld() { SetColorPalette(ProcessColorPalette()); }

TWCSWorld::~TWCSWorld()
{
    // The process palette outlives any world that lists it.
    if (m_palette && m_palette == g_palette) RemoveElement(m_palette);
}

void TWCSWorld::SetColorPalette(TElement* palette)
{
    m_palette = palette;
    if (palette && IndexOf(palette) < 0) AddElement(palette);
}
