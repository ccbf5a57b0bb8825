#pragma once
// The thematic layer: a map layer of the renderers that shows one data layer
// of a project (linked under it by its map's reset) with its own renderer and
// display settings, which it hands to its renderer by their names.
#include "gis/mapmodel/thematicmaps.h"
#include "gis/render/universal.h"

class TThematicLayer : public TInterpretLayer, public TThematicLayerFace {
    KAVRA_CLASS(TThematicLayer, TInterpretLayer)
public:
    static void DescribeClass(TClassBuilder<TThematicLayer>& b);

    // Area and line layers by their layer type ("ARE", "LIN", exactly).
    bool IsAreaLayer() const { return LayerType == QLatin1String("ARE"); }
    bool IsLineLayer() const { return LayerType == QLatin1String("LIN"); }

    // The inherited setter, then the text settings for a text layer, else
    // the vertex, thin-line and fill settings.
    void SetInterpret(TInterpret* interpret) override;
    // A renderer taken as a child while the layer has none becomes its own
    // (so a model file gives the layer its renderer back, with the
    // renderer's own settings).
    void AddElement(TElement* element) override;
    // True chooses the text renderer (of virtual attributes with
    // VirtualData) and hands it the text settings.
    void SetAsText(bool v);
    void SetVirtualData(bool v);

    void SetSimpleLines(bool v);
    void SetLinePoints(bool v);
    void SetLinePointsColor(qint32 v);
    void SetUseLinePointsColor(bool v);
    void SetTextSize(double v);
    void SetPropertyName(const QString& v);
    void SetFillBackGround(bool v);
    void SetBorderColor(qint32 v);
    void SetBorderSymbol(qint32 v);
    void SetDrawBorder(bool v);

    QString ThematicLayerName() const override { return LayerName; }
    void SetThematicLayerName(const QString& name) override { LayerName = name; }
    bool ThematicAsText() const override { return AsText; }
    // Releases the children but the layer's own renderer (also ClearIt).
    void ReleaseData() override;

    QString LayerName;
    QString Comment;
    bool SimpleLines = false;
    bool LinePoints = false;
    double TextSize = 0;
    QString PropertyName;
    QString ItemsString;
    bool FillBackGround = false;
    bool NoColor = false;
    QString SetupScript;
    qint32 LinePointsColor = 0;
    bool UseLinePointsColor = false;
    qint32 BorderColor = 0;
    qint32 BorderSymbol = 0;
    bool DrawBorder = false;

private:
    void PassBorder();
    void PassVertices();
    void PassThinLines();
    void PassFill();
    void PassText();
};

// Registers the thematic layer (once), after the maps and the renderers.
void RegisterThematicLayerClasses();
