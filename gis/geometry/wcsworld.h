#pragma once
// The world the application creates: the element model's world that also
// carries the process-wide colour palette and the library of coordinate
// systems.
#include "core/tools/world.h"

class TWCS;
class TWCSLibrary;

class TWCSWorld : public TWorld {
    KAVRA_CLASS(TWCSWorld, TWorld)
public:
    TWCSWorld();
    ~TWCSWorld() override;
    static void DescribeClass(TClassBuilder<TWCSWorld>& b);
    TElement* ColorPalette() const { return m_palette; }
    // Keeps the palette element and lists it as a child of the world.
    void SetColorPalette(TElement* palette);

    // The library of coordinate systems; the first read makes one and lists
    // it as a child of the world.
    TWCSLibrary* DEZLibrary();
    // Frees the world's own library (the one listed as its child), then
    // keeps the given one without listing it: that one stays its giver's.
    // None leaves the world without a library until the next read.
    void SetDEZLibrary(TWCSLibrary* library);
    // The system with the ID from the library (made for 1 and 2), or none.
    TWCS* GetIDWCS(quint8 id);

private:
    TElement* m_palette = nullptr;
    quint32 m_library = 0;  // reference number: a library freed elsewhere reads as none
};

// The process-wide colour palette that every new world receives; none until
// the rendering side provides one.
TElement* ProcessColorPalette();
void SetProcessColorPalette(TElement* palette);

// The rendering side's preparation of that palette, run by every new world
// before it takes the palette: makes the palette when it is missing and
// refills it with the default colours. Installed when rendering registers;
// without one the palette is taken as it is.
using TColorPaletteInitializer = void (*)();
void SetColorPaletteInitializer(TColorPaletteInitializer initializer);
