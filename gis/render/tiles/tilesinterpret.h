#pragma once
// The renderer of tile layers and what it shares with the web map layers'
// renderer: drawing one tile picture on a device, whole when the tile lies
// inside the view, else only its part inside the view, cut out through a
// private page and projection fitted to the tile.
#include "gis/render/interpret.h"

#include <QImage>

class TGis_KavraTilesLayer;
class TGis_KavraTilesMatrix;
class TPageProjection;
class T_Page;

// The private page and projection a tile renderer cuts tiles with: made as
// children of the renderer on construction (and again when freed).
class TTileCutter {
public:
    explicit TTileCutter(TEntity* owner);
    // Draws the picture of the tile's model rectangle on the device. The
    // destination is the device rectangle of the tile; a tile that passes
    // the view is cut at the view's edges, in the picture through the
    // private projection and on the device through the device's.
    void Draw(TDevice* device, const TDoubleRect& tile, const TDoubleRect& view, const QImage& image);

private:
    T_Page* Page();
    TPageProjection* Projection();
    TEntity* m_owner;
    quint32 m_page = 0;
    quint32 m_projection = 0;
};

// Tiles of fewer device pixels than this on either side are not drawn, as
// nothing that small is: a pyramid or a server listing its finest matrix
// first would otherwise make a view at a small scale walk its tiles by the
// million.
inline constexpr qint32 kMinTilePixels = 3;
bool TileTooSmall(const TPageProjection& projection, double tileWidth, double tileHeight);

// The part of a picture as a picture that reads the same pixels (no copy
// of them for pictures of whole bytes a pixel; a copy otherwise). Valid
// while the picture lives and is not changed.
QImage PictureView(const QImage& image, const QRect& part);

// A picture of a PNG tile as it is drawn: its colours combined with the
// background colour (bitwise or; black leaves them), its transparency kept.
QImage TilePictureOnBackground(const QImage& png, qint32 background);

// Draws TGis_KavraTilesLayer: the matrix that suits the device scale (the
// first whose tile is at most 500 device pixels wide, else the last) and of
// it the tiles that meet the view, read from the layer's folder; a missing
// tile is passed over. PNG tiles are combined with the background colour
// (Color when UseColor is on, else black). It never goes into the layer's
// children.
class TGis_KavraTilesLayerInterpret : public TRectInterpret {
    KAVRA_CLASS(TGis_KavraTilesLayerInterpret, TRectInterpret)
public:
    TGis_KavraTilesLayerInterpret();
    static void DescribeClass(TClassBuilder<TGis_KavraTilesLayerInterpret>& b);

    qint32 Color = 0;
    bool UseColor = false;

    bool IsItsClass(TElement* element) override;
    bool QGoInside(TElement*) override { return false; }
    bool CanUniGoInside(TElement*) override { return false; }
    void Process(TElement* element) override;

    // The index of the matrix a layer is drawn with at the device's scale;
    // -1 when a child that is not a matrix comes first (nothing is drawn).
    static int ChooseMatrix(TGis_KavraTilesLayer* layer, const TPageProjection& projection);

private:
    void DrawMatrix(TGis_KavraTilesLayer* layer, TGis_KavraTilesMatrix* matrix, bool png, qint32 background);
    TTileCutter m_cutter;
};
