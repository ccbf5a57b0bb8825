#pragma once
// Renderers of areas. TGeometryAreaElementInterpret draws map objects whose
// shape is an area or a multi-part area: filled with a plain colour, with
// an area symbol of Srafy.txt (a hatch anchored to the area's upper left
// corner), or with a colour forced by the renderer or by the layer, and
// outlined when asked. Its family differs only in the map object class it
// draws and in where colour and symbol come from. TAreaElementInterpret
// and TAreaAsLineInterpret draw bare areas (not map objects).
//
// Symbol codes: 0 or less draws nothing, 1..999 a plain fill in the
// element's colour, 1000 and above the area symbol of that code.
//
// A plain layer (exactly TGeometryElementCollection) may force a colour or
// a symbol on what it holds: its UseColor, Color, UseSymbol and Symbol are
// in force while the walk is inside that layer, and the renderer's own
// settings return when the walk leaves it, so that one layer's override
// never reaches the next layer.
#include "gis/render/interpret.h"

#include <map>
#include <memory>
#include <vector>

class TAreaElement;
class TPlosnaZnacka;
class TPlosneZnacky;

class TGeometryAreaElementInterpret : public TRectInterpret {
    KAVRA_CLASS(TGeometryAreaElementInterpret, TRectInterpret)
public:
    TGeometryAreaElementInterpret();
    ~TGeometryAreaElementInterpret() override;
    static void DescribeClass(TClassBuilder<TGeometryAreaElementInterpret>& b);

    // The renderer's own settings (what a script gives it).
    bool UseColor() const { return m_own.useColor; }
    void SetUseColor(bool v) { m_own.useColor = v; }
    qint32 Color() const { return m_own.color; }
    void SetColor(qint32 v) { m_own.color = v; }
    bool UseSymbol() const { return m_own.useSymbol; }
    void SetUseSymbol(bool v) { m_own.useSymbol = v; }
    qint32 Symbol() const { return m_own.symbol; }
    void SetSymbol(qint32 v) { m_own.symbol = v; }
    bool DrawBorder() const { return m_drawBorder; }
    void SetDrawBorder(bool v) { m_drawBorder = v; }
    qint32 BorderColor() const { return m_borderColor; }
    void SetBorderColor(qint32 v) { m_borderColor = v; }
    // Above 1: a pen 3 pixels wide, else 1.
    qint32 BorderSymbol() const { return m_borderSymbol; }
    void SetBorderSymbol(qint32 v) { m_borderSymbol = v; }

    // The exact class of map object drawn.
    virtual TElementClass GetElementClass();
    // The element's colour index (10 here) and symbol code (1 here).
    virtual qint32 Get_Color(TElement* element);
    virtual qint32 Get_Symbol(TElement* element);

    // Exactly TAreaCollection or exactly GetElementClass.
    bool IsItsClass(TElement* element) override;
    // Into every entity that is not exactly of GetElementClass.
    bool QGoInside(TElement* element) override;
    // A plain layer takes effect (and is not drawn); a map object of the
    // class with a shape worth drawing is drawn; false on any failure.
    bool QProcessBefore(TElement* element) override;
    // Leaving a plain layer gives back the settings in force before it.
    bool QProcessAfter(TElement* element) override;
    void Process(TElement* element) override;
    // Reads the area symbols from Srafy.txt of the symbol directory (once
    // per reset, each symbol on its first use).
    void Reset(TDevice* device) override;
    void Close() override;
    void BeforeDoIt() override;
    // Into an area layer (exactly TAreaCollection) that meets the view.
    bool CanUniGoInside(TElement* element) override;
    // Every symbol of the library at once (for a symbol chooser).
    void ReadAllSymbols();
    TPlosneZnacky* Symbols() const { return m_symbols.get(); }

private:
    struct Settings {
        bool useColor = false;
        qint32 color = 0;
        bool useSymbol = false;
        qint32 symbol = 0;
    };
    struct Entered {
        quint32 layer = 0;
        Settings before;
    };
    // The area symbol of the code; none when the library lacks it.
    TPlosnaZnacka* SymbolOf(qint32 code);
    void DrawArea(TDevice* device, TAreaElement* area, qint32 colorIndex, qint32 symbol);

    Settings m_own;
    // In force: the own settings, or the innermost plain layer's.
    Settings m_active;
    std::vector<Entered> m_entered;
    bool m_drawBorder = false;
    qint32 m_borderColor = 0;
    qint32 m_borderSymbol = 0;
    std::unique_ptr<TPlosneZnacky> m_symbols;
    std::map<qint32, TPlosnaZnacka*> m_known;  // none: the file lacks it
};

// Forest units: colour and symbol are the unit's Barva and Znacka.
class Tgis_ForestUnitInterpret : public TGeometryAreaElementInterpret {
    KAVRA_CLASS(Tgis_ForestUnitInterpret, TGeometryAreaElementInterpret)
public:
    TElementClass GetElementClass() override;
    qint32 Get_Color(TElement* element) override;
    qint32 Get_Symbol(TElement* element) override;
};

// Cadastre elements: colour and symbol are the element's Barva and Znacka.
class Tgis_KatastralElementInterpret : public TGeometryAreaElementInterpret {
    KAVRA_CLASS(Tgis_KatastralElementInterpret, TGeometryAreaElementInterpret)
public:
    TElementClass GetElementClass() override;
    qint32 Get_Color(TElement* element) override;
    qint32 Get_Symbol(TElement* element) override;
};

#define DX_AREA_INTERPRET(Name, Base)                                                                        \
    class Name : public Base {                                                                               \
        KAVRA_CLASS(Name, Base)                                                                              \
    public:                                                                                                  \
        TElementClass GetElementClass() override;                                                            \
    };
DX_AREA_INTERPRET(Tgis_PorostniSkupinaInterpret, Tgis_ForestUnitInterpret)
DX_AREA_INTERPRET(TSRFPlochaInterpret, Tgis_ForestUnitInterpret)
DX_AREA_INTERPRET(TTezPlochaInterpret, Tgis_ForestUnitInterpret)
DX_AREA_INTERPRET(Tgis_PorostInterpret, Tgis_ForestUnitInterpret)
DX_AREA_INTERPRET(Tgis_LSInterpret, Tgis_ForestUnitInterpret)
DX_AREA_INTERPRET(Tgis_OddeleniInterpret, Tgis_ForestUnitInterpret)
DX_AREA_INTERPRET(Tgis_UserAreaElementInterpret, Tgis_ForestUnitInterpret)
DX_AREA_INTERPRET(Tgis_LTInterpret, Tgis_ForestUnitInterpret)
DX_AREA_INTERPRET(Tgis_SkupinaParcelInterpret, Tgis_KatastralElementInterpret)
DX_AREA_INTERPRET(Tgis_ParcelaInterpret, Tgis_KatastralElementInterpret)
DX_AREA_INTERPRET(Tgis_ParcelaCastInterpret, Tgis_KatastralElementInterpret)
DX_AREA_INTERPRET(Tgis_KatastrInterpret, Tgis_KatastralElementInterpret)
#undef DX_AREA_INTERPRET

// Bare areas: simple ones filled in Color, the parts of a multi-part area
// in MultiColor, outlined in black, with a red cross at the reference point.
class TAreaElementInterpret : public TRectInterpret {
    KAVRA_CLASS(TAreaElementInterpret, TRectInterpret)
public:
    static void DescribeClass(TClassBuilder<TAreaElementInterpret>& b);

    qint32 Color() const { return m_color; }
    void SetColor(qint32 v) { m_color = v; }
    qint32 MultiColor() const { return m_multiColor; }
    void SetMultiColor(qint32 v) { m_multiColor = v; }

    bool IsItsClass(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    bool CanUniGoInside(TElement*) override { return false; }
    bool QProcessBefore(TElement* element) override;
    void Process(TElement* element) override;

private:
    qint32 m_color = 0xFFFF00;
    qint32 m_multiColor = 0x0000FF;
};

// Bare areas as their outline only, in Color.
class TAreaAsLineInterpret : public TAreaElementInterpret {
    KAVRA_CLASS(TAreaAsLineInterpret, TAreaElementInterpret)
public:
    void Process(TElement* element) override;
};
