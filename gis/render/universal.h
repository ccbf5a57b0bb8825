#pragma once
// The universal renderer draws a whole map: one walk of the element tree per
// pass of its interpret script, and for every element the renderer the
// script chooses. Map layers may carry a renderer of their own for one
// element class; inside such a layer the script is not asked. Layers are
// drawn only within their scale range, when switched on and not wholly
// transparent. On a tile device the passes run once per tile.
//
// While it walks it shows what is drawn so far (message 52 to its owners, at
// most every 200 ms) and handles waiting messages, so that a break asked for
// meanwhile stops it after the current element. Each pass ends with message
// 3 (done) to the owners.
#include "gis/geometry/rectentity.h"
#include "gis/render/interpret.h"

#include <vector>

class TInterpretScript;
class TTickElement;
class TTileDevice;

// A map layer.
class TInterpretLayer : public TRectEntity {
    KAVRA_CLASS(TInterpretLayer, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TInterpretLayer>& b);

    QString Path;
    QString LayerType;
    bool AsText = false;
    bool VirtualData = false;
    double BackVirtualScale = 0;

    TInterpret* Interpret() const;
    // Owned: the previous one is freed; the layer's colour and symbol
    // settings are handed to the new one.
    virtual void SetInterpret(TInterpret* interpret);
    // The class name of the renderer; empty without one.
    QString InterpretName() const;
    // A registered renderer class: a new renderer of it (nothing when the
    // layer's renderer is already of it); any other text: no renderer.
    void SetInterpretName(const QString& name);
    TElementClass LayerClass() const { return m_layerClass; }
    void SetLayerClass(TElementClass cls) { m_layerClass = cls; }
    QString LayerClassName() const;
    void SetLayerClassName(const QString& name);
    bool SwitchedOff() const { return m_switchedOff; }
    void SetSwitchedOff(bool v) { m_switchedOff = v; }
    double MinScaleNumber() const { return m_minScale; }
    void SetMinScaleNumber(double v) { m_minScale = v; }
    double MaxScaleNumber() const { return m_maxScale; }
    void SetMaxScaleNumber(double v) { m_maxScale = v; }
    // Percent: 0 opaque, 100 not drawn.
    int Transparency() const { return m_transparency; }
    void SetTransparency(int v) { m_transparency = v; }
    // 0: the device's own.
    double VirtualScale() const { return m_virtualScale; }
    void SetVirtualScale(double v) { m_virtualScale = v; }
    bool UseColor() const { return m_useColor; }
    void SetUseColor(bool v);
    bool UseSymbol() const { return m_useSymbol; }
    void SetUseSymbol(bool v);
    qint32 Color() const { return m_color; }
    void SetColor(qint32 v);
    qint32 Symbol() const { return m_symbol; }
    void SetSymbol(qint32 v);
    void SetLayerInterpretForType() { }

    // Switched on, not wholly transparent, and the scale within the range
    // (both bounds excluded; 0 is no bound).
    bool VisibleAt(double scale) const;

private:
    void Tell(const char* name, qint32 value) const;

    quint32 m_interpret = 0;  // reference number of the owned renderer
    TElementClass m_layerClass = nullptr;
    bool m_switchedOff = false;
    double m_minScale = 0;
    double m_maxScale = 0;
    int m_transparency = 0;
    double m_virtualScale = 0;
    bool m_useColor = false;
    bool m_useSymbol = false;
    qint32 m_color = 0;
    qint32 m_symbol = 0;
};

// Layers; its rectangle grows by every rect entity added.
class TInterpretContainer : public TRectEntity {
    KAVRA_CLASS(TInterpretContainer, TRectEntity)
public:
    void AddElement(TElement* element) override;
};

class TUniversalInterpret : public TInterpret {
    KAVRA_CLASS(TUniversalInterpret, TInterpret)
public:
    static void DescribeClass(TClassBuilder<TUniversalInterpret>& b);

    TInterpretScript* Script() const;
    // Owned: the previous script is freed.
    void SetScript(TInterpretScript* script);
    bool Tile() const { return m_tile; }
    void SetTile(bool v) { m_tile = v; }
    bool TilePart() const { return m_tilePart; }
    void SetTilePart(bool v) { m_tilePart = v; }
    // Made on first use (a transparent tile device).
    TTileDevice* TileDevice();
    void SetTileDevice(TTileDevice* device);
    void SetFrameElement(TElement* element);
    // Made on first use, 200 ms.
    TTickElement* Timer();
    bool CanGoInside() const { return m_canGoInside; }
    void SetCanGoInside(bool v) { m_canGoInside = v; }
    bool InterpretByLayer() const { return m_interpretByLayer; }
    TElementClass LayerClass() const { return m_layerClass; }
    // The element renderer running now.
    TInterpret* CurrentInterpret() const;
    quint16 Counter() const { return m_counter; }
    // The item of a script last worked on, kept for the editors and with
    // the renderer in its model file; the drawing does not use it.
    TElement* LastScript() const { return ElementFromHandle(m_lastScript); }
    void SetLastScript(TElement* item) { m_lastScript = ElementHandle(item); }

    // A script, tile device or timer taken as a child while the renderer
    // has none (as a model file gives them back) becomes its own.
    void AddElement(TElement* element) override;
    void SetBreakWork(bool v) override;
    // Every pass (on a tile device: every pass on every tile).
    void DoIt() override;
    bool QGoInside(TElement* element) override;
    bool QProcessBefore(TElement* element) override;
    bool QProcessAfter(TElement* element) override;
    void Process(TElement* element) override;
    void BeforeDoIt() override;
    void AfterDoIt() override;
    // Clears the device (unless the message names a subtree), draws and
    // closes it; a drawing that runs is left alone.
    void On_tm_ReView(TKavraMessage* message, bool& handled) override;
    // Draws again only where the element lies (its rectangle and 10 model
    // units around it), the rest of the picture staying as it was.
    void On_tm_ReViewByElement(TKavraMessage* message, bool& handled) override;
    // Within the walk of an element's renderer: what is drawn so far is
    // shown and waiting messages handled as between elements, and a break
    // asked for stops that walk.
    void WatchWalk() override;
    void TransparencyBegin(int percent);
    void TransparencyEnd();

private:
    bool LayerVisible(const TInterpretLayer* layer) const;
    void RunPasses();
    // Ends the innermost layer entered: its renderer closed, the virtual
    // scale, the layer mode and the blending of the layer around it back.
    void LeaveLayer();
    void LeaveAllLayers();
    void RunOn(TInterpret* interpret, TElement* element);
    void Refresh();

    bool m_interpretByLayer = false;
    TElementClass m_layerClass = nullptr;
    quint32 m_layerInterpret = 0;
    bool m_tile = false;
    bool m_tilePart = false;
    quint32 m_tileDevice = 0;
    quint32 m_timer = 0;
    quint32 m_script = 0;
    quint32 m_lastScript = 0;  // not owned: a reference number
    bool m_canGoInside = false;
    quint32 m_current = 0;
    quint16 m_counter = 0;
    // A break ended the walk: the passes and tiles left are not drawn.
    bool m_broken = false;
    bool m_passDone = false;  // the walk of the pass came to its end
    // The layers the walk is inside, outermost first, with what each found
    // set when it was entered.
    struct TEnteredLayer {
        quint32 layer;
        bool interpretByLayer;
        TElementClass layerClass;
        quint32 layerInterpret;
        bool ownInterpret;  // the layer drew with its own renderer
        bool transparency;  // the layer began blending
    };
    std::vector<TEnteredLayer> m_layers;
};

// Registers the script, layer and universal renderer classes (once).
void RegisterUniversalInterpretClasses();
