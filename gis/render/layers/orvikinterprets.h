#pragma once
// Renderers of the exchange blocks' map objects: texts in stroke fonts,
// points as the point symbols of Fonty.txt or as crosses, lines plain or
// with the line symbols of linzn.txt (and a point symbol on them), areas
// filled in their colour or with the area symbols of Srafy.txt. Each object's colour index goes
// through the engine palette; a layer of the renderer's kind can force the
// colour and the symbol of the objects that follow it.
#include "gis/render/interpret.h"
#include "gis/render/layers/devicesymbols.h"

class TGeometryElementCollection;

// What the Orvik renderers share: the layer's colour and symbol overrides
// (copied from every layer of the renderer's kind met in the walk, kept
// until the next one) and whether background colour draws.
class TInterpretOrvObject : public TRectInterpret {
    KAVRA_CLASS(TInterpretOrvObject, TRectInterpret)
public:
    static void DescribeClass(TClassBuilder<TInterpretOrvObject>& b);

    qint32 Color() const { return m_color; }
    void SetColor(qint32 v) { m_color = v; }
    bool UseColor() const { return m_useColor; }
    void SetUseColor(bool v) { m_useColor = v; }
    qint16 Symbol() const { return m_symbol; }
    void SetSymbol(qint16 v) { m_symbol = v; }
    bool UseSymbol() const { return m_useSymbol; }
    void SetUseSymbol(bool v) { m_useSymbol = v; }
    bool FillBackGround() const { return m_fillBackGround; }
    void SetFillBackGround(bool v) { m_fillBackGround = v; }
    bool ScaleOK() const { return true; }

protected:
    // Takes over the layer's overrides (the low 16 bits of its symbol).
    void CopyCollection(TGeometryElementCollection* collection);
    // Sends the text to the protocol (engine message 8).
    void Protocol(const QString& text);

private:
    qint32 m_color = 0;
    bool m_useColor = false;
    qint16 m_symbol = 0;
    bool m_useSymbol = false;
    bool m_fillBackGround = false;
};

// Texts in the stroke fonts of the symbol directory, in the object's colour
// or the layer's; a font file that failed to open is told once per text
// and nothing more is drawn.
class TInterpretOrvTextu : public TInterpretOrvObject {
    KAVRA_CLASS(TInterpretOrvTextu, TInterpretOrvObject)
public:
    TInterpretOrvTextu();
    ~TInterpretOrvTextu() override;

    bool IsItsClass(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    // The font object on the device, when missing.
    void Reset(TDevice* device) override;
    void Close() override;
    void Process(TElement* element) override;
    // The page white, the device reset, the walk, the device closed.
    void On_tm_ReView(TKavraMessage* message, bool& handled) override;

protected:
    // The font object; none before Reset or without a projection.
    TTextFont* TextFont() const { return m_font.get(); }

private:
    TTextFontHandle m_font;
};

// Points in the object's colour: with a symbol of 1000 or more and the
// point symbols of Fonty.txt that symbol at the point, turned by the
// shape's angle; else an 11-unit cross.
class TInterpretOrvBodu : public TInterpretOrvObject {
    KAVRA_CLASS(TInterpretOrvBodu, TInterpretOrvObject)
public:
    TInterpretOrvBodu();
    ~TInterpretOrvBodu() override;

    TPointSymbolSet* Symbols() const { return m_symbols.get(); }

    bool IsItsClass(TElement* element) override;
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    // The point symbols of the symbol directory when Fonty.txt is there.
    void Reset(TDevice* device) override;
    void Close() override;
    void Process(TElement* element) override;

private:
    TPointSymbolHandle m_symbols;
};

// Lines: with a symbol of 1000 or more the line symbol of linzn.txt, else a
// plain polyline (thick for symbols above 3), optionally with vertex marks;
// an object's point symbol (Symbol above 999) at the shape's reference
// point, across the line's direction.
class TInterpretOrvLinii : public TInterpretOrvObject {
    KAVRA_CLASS(TInterpretOrvLinii, TInterpretOrvObject)
public:
    static void DescribeClass(TClassBuilder<TInterpretOrvLinii>& b);
    TInterpretOrvLinii();
    ~TInterpretOrvLinii() override;

    bool SimpleLines() const { return m_simpleLines; }
    void SetSimpleLines(bool v) { m_simpleLines = v; }
    bool LinePoints() const { return m_linePoints; }
    void SetLinePoints(bool v) { m_linePoints = v; }
    qint32 LinePointsColor() const { return m_linePointsColor; }
    void SetLinePointsColor(qint32 v) { m_linePointsColor = v; }
    bool UseLinePointsColor() const { return m_useLinePointsColor; }
    void SetUseLinePointsColor(bool v) { m_useLinePointsColor = v; }
    qint32 ThinLine() const { return m_thinLine; }
    qint32 ThickLine() const { return m_thickLine; }
    TLinioveZnacky* LinioveZnacky() const { return m_library.get(); }
    TPointSymbolSet* Symbols() const { return m_symbols.get(); }

    bool IsItsClass(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    bool QProcessBefore(TElement* element) override;
    bool CanUniGoInside(TElement* element) override;
    // Pen widths from the device; the library over linzn.txt and the point
    // symbols of Fonty.txt of the symbol directory when the files are there.
    void Reset(TDevice* device) override;
    void Close() override;
    void Process(TElement* element) override;

private:
    void DrawLinePoints(std::span<const TDoubleCoord> vertices);

    TLineSymbolLibrary m_library;
    TPointSymbolHandle m_symbols;
    bool m_simpleLines = false;
    bool m_linePoints = false;
    qint32 m_linePointsColor = 0;
    bool m_useLinePointsColor = false;
    qint32 m_thinLine = 1;
    qint32 m_thickLine = 1;
};

// Areas: symbols 1..999 fill in the object's colour with a black outline,
// 1000 and more with the area symbol of Srafy.txt; 0 and below draw nothing.
class TInterpretOrvPloch : public TInterpretOrvObject {
    KAVRA_CLASS(TInterpretOrvPloch, TInterpretOrvObject)
public:
    static void DescribeClass(TClassBuilder<TInterpretOrvPloch>& b);
    TInterpretOrvPloch();
    ~TInterpretOrvPloch() override;

    bool DrawBorder() const { return m_drawBorder; }
    void SetDrawBorder(bool v) { m_drawBorder = v; }
    qint32 BorderColor() const { return m_borderColor; }
    void SetBorderColor(qint32 v) { m_borderColor = v; }
    qint32 BorderSymbol() const { return m_borderSymbol; }
    void SetBorderSymbol(qint32 v) { m_borderSymbol = v; }
    TPlosneZnacky* PlosneZnacky() const { return m_library.get(); }

    bool IsItsClass(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    bool QProcessBefore(TElement* element) override;
    bool CanUniGoInside(TElement* element) override;
    void Reset(TDevice* device) override;
    void Close() override;
    void Process(TElement* element) override;

private:
    TAreaSymbolLibrary m_library;
    bool m_drawBorder = false;
    qint32 m_borderColor = 0;
    qint32 m_borderSymbol = 0;
};
