#pragma once
// The desktop renderer: draws a desktop and everything on it. The sheet
// itself is painted first (its brush and pen), then the walk goes into it
// and hands each element to the renderers of the page furniture, made with
// the renderer in this order by their registered names: the selection
// frame, rectangles, views, texts and text blocks, then the raster renderer
// (only while raster support is on; a renderer that cannot be made
// switches it off) and the picture renderer. A renderer whose class is not
// registered in this program is left out, and so are the elements that
// only it would draw.
#include "gis/render/interpret.h"

class TDrawRectangle;

class TDesktopInterpret : public TInterpret {
    KAVRA_CLASS(TDesktopInterpret, TInterpret)
public:
    TDesktopInterpret();

    void CreateSubInterprets() override;
    // Desktops and what derives from them.
    bool IsItsClass(TElement* element) override;
    // The selection frame, desktops, texts, text blocks, rectangles,
    // pictures and views.
    bool QProcessBefore(TElement* element) override;
    // Any entity but a view or a text (a legend table, which is a text
    // holding rows, is entered).
    bool QGoInside(TElement* element) override;
    bool QProcessAfter(TElement*) override { return false; }
    // Lets waiting messages run, then walks.
    void DoIt() override;
    void Process(TElement* element) override;
};

// Paints the rectangle with its brush and outlines it with its pen (width
// in model units) on the device.
void DrawRectangleOn(TDevice* device, const TDrawRectangle& rect);

void RegisterDesktopInterpretClasses();
