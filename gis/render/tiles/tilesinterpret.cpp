/*
 * Draws a tile layer on a device from the image files in its folder. Process picks one matrix for
 * the present scale, and DrawMatrix walks its columns from the left and its rows from the bottom,
 * limited to the view. Each tile file found is loaded, a PNG is mixed with the background colour,
 * and the cutter trims the picture at the edges of the view before stretching it onto the device.
 * The cutter's page and projection are children of the renderer, found by reference number and
 * created again when they are gone.
 */
#include "gis/render/tiles/tilesinterpret.h"

#include "core/model/registry.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/render/tiles/tiles.h"

#include <QFileInfo>
#include <QPainter>

#include <cmath>

namespace {
const char* const kUnit = "KavraTilesInterpret";

// The widest a tile of the chosen matrix may be on the device.
constexpr qint32 kMaxTilePixels = 500;
}  // namespace

bool TileTooSmall(const TPageProjection& projection, double tileWidth, double tileHeight)
{
    // One side below the limit is enough to call the tile too small.
    return projection.GetPageLengthHoriz1(tileWidth) < kMinTilePixels
        || projection.GetPageLengthVert1(tileHeight) < kMinTilePixels;
}

// ---------------------------------------------------------------- TTileCutter

QImage PictureView(const QImage& image, const QRect& part)
{
    const int depth = image.depth();
    // Below 8 bits several pixels share a byte, so a column has no address of its own; such images
    // are copied, as is a part reaching outside the image.
    if (depth < 8 || depth % 8 != 0 || !image.rect().contains(part)) return image.copy(part);
    const uchar* first = image.constBits() + qsizetype(part.top()) * image.bytesPerLine()
        + qsizetype(part.left()) * (depth / 8);
    // The view shares the pixels of the image and keeps its line length, so the image must outlive
    // the view and stay unchanged meanwhile.
    QImage view(first, part.width(), part.height(), image.bytesPerLine(), image.format());
    // The pixels of an indexed image are only numbers into this table, which the new view does not
    // have by itself.
    if (!image.colorTable().isEmpty()) view.setColorTable(image.colorTable());
    return view;
}

TTileCutter::TTileCutter(TEntity* owner) : m_owner(owner)
{
    // Both helpers are made at once; the accessors make them anew if they are freed later.
    Page();
    Projection();
}

T_Page* TTileCutter::Page()
{
    if (auto* page = dynamic_cast<T_Page*>(ElementFromHandle(m_page))) return page;
    auto* page = new T_Page();
    m_owner->AddElement(page);
    m_page = ElementHandle(page);
    return page;
}

TPageProjection* TTileCutter::Projection()
{
    if (auto* projection = dynamic_cast<TPageProjection*>(ElementFromHandle(m_projection))) return projection;
    auto* projection = new TPageProjection();
    m_owner->AddElement(projection);
    m_projection = ElementHandle(projection);
    return projection;
}

void TTileCutter::Draw(TDevice* device, const TDoubleRect& tile, const TDoubleRect& view, const QImage& image)
{
    TPageProjection* dp = device ? device->Projection() : nullptr;
    if (!dp || image.isNull()) return;
    qint32 left = dp->GetPageX(tile.MinX);
    // Device Y runs downwards, so the tile's MaxY gives its top edge.
    qint32 top = dp->GetPageY(tile.MaxY);
    qint32 right = dp->GetPageX(tile.MaxX);
    qint32 bottom = dp->GetPageY(tile.MinY);
    // A tile wholly inside the view needs no cutting and skips the helper projection.
    if (tile.MinX >= view.MinX && tile.MaxX <= view.MaxX && tile.MinY >= view.MinY
        && tile.MaxY <= view.MaxY) {
        device->StretchDrawDevice(left, top, right - left, bottom - top, image.rect(), image);
        return;
    }
    T_Page* page = Page();
    TPageProjection* pp = Projection();
    const double tileWidth = tile.MaxX - tile.MinX;
    const double tileHeight = tile.MaxY - tile.MinY;
    // Keeps the divisions below from a zero width or height; in this form the test refuses NaN
    // too.
    if (!(tileWidth > 0) || !(tileHeight > 0)) return;
    page->SetRect(0, 0, image.width(), image.height());
    page->SetClipRegion({0, 0, image.width(), image.height()});
    // The page is the image itself, in pixels per model unit, so pp turns model coordinates into
    // image pixels. A 256 pixel image of a tile 1000 wide has 0.256 pixels a unit, and a view edge
    // 500 into the tile falls at about pixel 128.
    page->SetResolution(image.width() / tileWidth, image.height() / tileHeight);
    pp->ChangeProjectionByRect(tile, page);
    qint32 sLeft = 0, sTop = 0, sRight = image.width(), sBottom = image.height();
    // Each cut edge moves in the image and on the device together, so the rest of the tile keeps
    // its place and scale.
    if (tile.MinX < view.MinX) {
        sLeft = pp->GetPageX(view.MinX);
        left = dp->GetPageX(view.MinX);
    }
    if (tile.MaxX > view.MaxX) {
        sRight = pp->GetPageX(view.MaxX);
        right = dp->GetPageX(view.MaxX);
    }
    if (tile.MaxY > view.MaxY) {
        sTop = pp->GetPageY(view.MaxY);
        top = dp->GetPageY(view.MaxY);
    }
    if (tile.MinY < view.MinY) {
        sBottom = pp->GetPageY(view.MinY);
        bottom = dp->GetPageY(view.MinY);
    }
    // Rounding can put an edge just outside the image, where the part would no longer be a valid
    // view.
    sLeft = std::clamp(sLeft, 0, image.width());
    sRight = std::clamp(sRight, 0, image.width());
    sTop = std::clamp(sTop, 0, image.height());
    sBottom = std::clamp(sBottom, 0, image.height());
    // A strip thinner than a pixel, or a tile outside the view, leaves nothing to draw.
    if (sRight <= sLeft || sBottom <= sTop || right <= left || bottom <= top) return;
    const QImage part = PictureView(image, QRect(sLeft, sTop, sRight - sLeft, sBottom - sTop));
    device->StretchDrawDevice(left, top, right - left, bottom - top, part.rect(), part);
}

QImage TilePictureOnBackground(const QImage& png, qint32 background)
{
    QImage picture = png.convertToFormat(QImage::Format_ARGB32);
    // No colour bits means nothing to mix in, as OR with 0 changes no pixel.
    if ((background & 0x00FFFFFF) == 0) return picture;
    const QColor bg = ColorToQColor(background);
    // The alpha bits are masked off, so each pixel keeps its own transparency.
    const QRgb orBits = qRgb(bg.red(), bg.green(), bg.blue()) & 0x00FFFFFF;
    for (int y = 0; y < picture.height(); ++y) {
        // scanLine detaches the picture when it still shares its pixels with the source, so the
        // source stays unchanged.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // A pixel 0x00000000 on red becomes 0x00FF0000, a white one stays white, and other colours
        // gain the bits of the background.
        for (int x = 0; x < picture.width(); ++x) line[x] |= orBits;
    }
    return picture;
}

// ---------------------------------------------------------------- TGis_KavraTilesLayerInterpret

KAVRA_IMPLEMENT(TGis_KavraTilesLayerInterpret, kUnit)

TGis_KavraTilesLayerInterpret::TGis_KavraTilesLayerInterpret() : m_cutter(this) { }

void TGis_KavraTilesLayerInterpret::DescribeClass(TClassBuilder<TGis_KavraTilesLayerInterpret>& b)
{
    using R = TGis_KavraTilesLayerInterpret;
    b.prop(
        "Color", [](R* r) { return r->Color; }, [](R* r, qint32 v) { r->Color = v; });
    b.prop(
        "UseColor", [](R* r) { return r->UseColor; }, [](R* r, bool v) { r->UseColor = v; });
}

bool TGis_KavraTilesLayerInterpret::IsItsClass(TElement* element)
{
    return ElementAs<TGis_KavraTilesLayer>(element) != nullptr;
}

int TGis_KavraTilesLayerInterpret::ChooseMatrix(
    TGis_KavraTilesLayer* layer, const TPageProjection& projection)
{
    const int n = layer->Count();
    for (int i = 0; i < n; ++i) {
        auto* matrix = dynamic_cast<TGis_KavraTilesMatrix*>(layer->Get(i));
        // A child that is no matrix, met before a fitting level, ends the choice and nothing is
        // drawn.
        if (!matrix) return -1;
        // Counts on the coarsest level coming first. At 0.25 pixels a metre, tiles of 4000 and
        // 1000 metres are 1000 and 250 pixels wide, so index 1 is taken.
        if (projection.GetPageLength(matrix->TileWidth) <= kMaxTilePixels) return i;
    }
    // When none fits, the last level is drawn even if its tiles are wider than the limit; a layer
    // without children gives -1.
    return n - 1;
}

void TGis_KavraTilesLayerInterpret::Process(TElement* element)
{
    TDevice* device = Device();
    auto* layer = ElementAs<TGis_KavraTilesLayer>(element);
    if (!device || !device->Projection() || !layer || layer->Error != 0) return;
    ProcessPendingMessages();
    // 0 stands for no background here, since TilePictureOnBackground leaves the colours alone for
    // it.
    const qint32 background = UseColor ? Color : 0;
    const bool png = layer->Ext.toUpper() == QLatin1String("PNG");
    const int index = ChooseMatrix(layer, *device->Projection());
    if (index < 0) return;
    if (auto* matrix = dynamic_cast<TGis_KavraTilesMatrix*>(layer->Get(index)))
        DrawMatrix(layer, matrix, png, background);
}

void TGis_KavraTilesLayerInterpret::DrawMatrix(
    TGis_KavraTilesLayer* layer, TGis_KavraTilesMatrix* matrix, bool png, qint32 background)
{
    const TDoubleRect& view = Rect();
    if (TileTooSmall(*Device()->Projection(), matrix->TileWidth, matrix->TileHeight)) return;
    const double stepX = matrix->TileWidth - matrix->OverX;
    const double stepY = matrix->TileHeight - matrix->OverY;
    // A matrix whose tiles do not advance (or are no numbers) has nothing
    // to walk.
    if (!(stepX > 0) || !(stepY > 0) || !std::isfinite(stepX) || !std::isfinite(stepY)) return;
    double left = matrix->MinX();
    double c0 = 0;
    if (view.MinX > left) {
        // Skips the columns left of the view: with the view at 3500, the matrix at 1000 and a step
        // of 990, 2500 / 990 gives column 2, which starts at 2980. An earlier column can reach
        // into the view only where this one covers it.
        c0 = std::trunc((view.MinX - left) / stepX);
        // Compared as double before the conversion to qint32, which a far-off view could otherwise
        // overflow.
        if (!(c0 < double(matrix->MatrixWidth))) return;
        left += c0 * stepX;
    }
    double right = left + matrix->TileWidth;
    for (qint32 column = qint32(c0); column < matrix->MatrixWidth; ++column) {
        double bottom = matrix->MinY();
        double r0 = 0;
        if (view.MinY > bottom) r0 = std::trunc((view.MinY - bottom) / stepY);
        // A view above the matrix leaves no rows to walk in this column.
        if (r0 < double(matrix->MatrixHeight)) {
            bottom += r0 * stepY;
            double top = bottom + matrix->TileHeight;
            for (qint32 row = qint32(r0); row < matrix->MatrixHeight; ++row) {
                // Strict comparisons leave out a tile that only touches the edge of the view.
                if (view.MaxX > left && view.MaxY > bottom && view.MinX < right && view.MinY < top) {
                    const QString file = layer->TileFileName(matrix, column, row);
                    // A pyramid may lack tiles, and a refused name comes back empty; both are
                    // passed over without an error.
                    if (QFileInfo(file).isFile()) {
                        QImage image(file);
                        if (!image.isNull()) {
                            if (png) image = TilePictureOnBackground(image, background);
                            m_cutter.Draw(Device(), {left, bottom, right, top}, view, image);
                        }
                        // Lets pending messages through after each file, as loading many tiles can
                        // take long.
                        ProcessPendingMessages();
                    }
                }
                bottom = top - matrix->OverY;
                // Rows only go upwards, so the remaining ones lie above the view as well.
                if (view.MaxY < bottom) break;
                top = bottom + matrix->TileHeight;
            }
        }
        left = right - matrix->OverX;
        // Columns only go to the right, so the whole walk is over here.
        if (view.MaxX < left) return;
        right = left + matrix->TileWidth;
    }
}
