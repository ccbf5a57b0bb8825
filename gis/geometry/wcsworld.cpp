#include "gis/geometry/wcsworld.h"

#include "gis/geometry/wcs.h"

namespace {
TElement* g_palette = nullptr;
TColorPaletteInitializer g_paletteInitializer = nullptr;
}  // namespace

TElement* ProcessColorPalette() { return g_palette; }
void SetProcessColorPalette(TElement* palette) { g_palette = palette; }
void SetColorPaletteInitializer(TColorPaletteInitializer initializer) { g_paletteInitializer = initializer; }

KAVRA_IMPLEMENT(TWCSWorld, "Geometry")

void TWCSWorld::DescribeClass(TClassBuilder<TWCSWorld>& b)
{
    b.prop("ColorPalette", &TWCSWorld::ColorPalette, &TWCSWorld::SetColorPalette);
    // Reading makes the library; the library is saved as the world's child.
    b.prop("DEZLibrary", &TWCSWorld::DEZLibrary, &TWCSWorld::SetDEZLibrary).never();
}

TWCSWorld::TWCSWorld()
{
    if (g_paletteInitializer) g_paletteInitializer();
    SetColorPalette(ProcessColorPalette());
}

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

TWCSLibrary* TWCSWorld::DEZLibrary()
{
    auto* library = dynamic_cast<TWCSLibrary*>(ElementFromHandle(m_library));
    if (!library) {
        library = new TWCSLibrary();
        AddElement(library);
        m_library = ElementHandle(library);
    }
    return library;
}

void TWCSWorld::SetDEZLibrary(TWCSLibrary* library)
{
    TElement* old = ElementFromHandle(m_library);
    m_library = ElementHandle(library);
    // A library the world was given is not its child and not its to free.
    if (old && old != library && IndexOf(old) >= 0) FreeElement(old);
}

TWCS* TWCSWorld::GetIDWCS(quint8 id) { return DEZLibrary()->GetWCSID(id); }
