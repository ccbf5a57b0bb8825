#pragma once
// The renderers of the page furniture of maps and print layouts: views
// (a map frame drawing its own model at its own scale through a universal
// renderer of its own), plain texts and text blocks, drawn rectangles, the
// grab handles of a selected frame and the sheet outlines of the state map
// series. Every coordinate handed to the device is a model coordinate of
// the sheet unless said otherwise.
#include "gis/render/interpret.h"

#include <QFont>
#include <QPen>

class TInterpretScript;
class TUniversalInterpret;

// Qt's pen and brush for the styles and colours drawn rectangles keep.
Qt::PenStyle PenStyleToQt(qint32 style);
Qt::BrushStyle BrushStyleToQt(qint32 style);
// A font of the family with the engine's style bits (1 bold, 2 italic,
// 4 underline, 8 strike-out).
QFont FontWithStyle(const QString& family, qint32 style);

// Draws a TView: its model, through a universal renderer of its own, in
// the part of the view's frame that is visible, at the view's centre, at
// the view's scale times the sheet's, turned by the view's angle and with
// the view's virtual scale. The device's projection and clipping are put
// back afterwards, also when drawing the model fails.
class TViewInterpret : public TInterpret {
    KAVRA_CLASS(TViewInterpret, TInterpret)
public:
    static void DescribeClass(TClassBuilder<TViewInterpret>& b);

    // The universal renderer, made on first use as a sub-renderer.
    TUniversalInterpret* Interpret();
    // Its script; when it has none, the default one the class-to-renderer
    // builder "TUniversalOrvikScriptCreator" makes (none while that builder
    // is not registered).
    TInterpretScript* InterpretScript();
    // Only a script is taken (anything else is ignored).
    void SetInterpretScript(TElement* script);

    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    // Into an entity that is neither a view nor a text.
    bool QGoInside(TElement* element) override;
    void Process(TElement* element) override;

private:
    quint32 m_ui = 0;
};

// Draws a TText with its upper left corner at (MinX, MaxY): on a canvas in
// the text's font with the rectangle's height as the character height (a
// text under 2 pixels is left out), in its colour and turned by its
// orientation. A legend table is a text made of rows: the universal
// renderer goes on into them.
class TTextInterpret : public TInterpret {
    KAVRA_CLASS(TTextInterpret, TInterpret)
public:
    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    bool CanUniGoInside(TElement* element) override;
    void Process(TElement* element) override;
};

// Draws a TTextBlock: its lines from the top of its rectangle, one line
// height apart, as long as a line's place is not below the rectangle.
class TTextBlockInterpret : public TInterpret {
    KAVRA_CLASS(TTextBlockInterpret, TInterpret)
public:
    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    void Process(TElement* element) override;
};

// Draws a TDrawRectangle with its pen (its width in model units) and brush.
class TDrawRectInterpret : public TRectInterpret {
    KAVRA_CLASS(TDrawRectInterpret, TRectInterpret)
public:
    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    void Process(TElement* element) override;
};

// Draws the eight grab handles of a selected frame: black squares of 10
// device pixels with a grey outline at its corners and the middles of its
// edges, whatever the scale.
class TSelectedElementInterpret : public TRectInterpret {
    KAVRA_CLASS(TSelectedElementInterpret, TRectInterpret)
public:
    static constexpr int kHandleSize = 10;
    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    void Process(TElement* element) override;
};

// Draws the sheets of the state map series (the classes TSMO_2 and below
// them, known by their names) as outlines in the colour of their scale,
// labelled with their names while the device's scale is below a
// threshold of their scale.
class TSMO_Interpret : public TRectInterpret {
    KAVRA_CLASS(TSMO_Interpret, TRectInterpret)
public:
    // The colour and label threshold of a sheet's class; false for an
    // element that is no sheet of the series.
    static bool SheetStyle(const TElement* element, qint32& color, double& labelBelow);

    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QGoInside(TElement*) override { return true; }
    bool CanUniGoInside(TElement*) override { return false; }
    void Process(TElement* element) override;
};

// Registers the renderers of this folder (once).
void RegisterSheetInterpretClasses();
