#pragma once
// The world the application creates: the element model's world that also
// carries the process-wide colour palette.
#include "core/tools/world.h"

class TWCSWorld : public TWorld {
    KAVRA_CLASS(TWCSWorld, TWorld)
public:
    TWCSWorld();
    ~TWCSWorld() override;
    static void DescribeClass(TClassBuilder<TWCSWorld>& b);
    TElement* ColorPalette() const { return m_palette; }
    // Keeps the palette element and lists it as a child of the world.
    void SetColorPalette(TElement* palette);

private:
    TElement* m_palette = nullptr;
};

// The process-wide colour palette that every new world receives; none until
// the rendering side provides one.
TElement* ProcessColorPalette();
void SetProcessColorPalette(TElement* palette);
