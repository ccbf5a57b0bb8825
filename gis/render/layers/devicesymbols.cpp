/*
 * Draws line, area and point symbols and stroke text on an output device. All of them end in one
 * sink, which sends strokes through the device in model coordinates, fills to its painter in
 * device units, and turns palette indexes into colours. The open functions check what drawing
 * needs and give an empty handle when it is lacking. Point symbols and text fonts keep a sink, and
 * so the device pointer, for the life of their handle, so the device must outlive it; line and
 * area symbols get a fresh sink for each draw.
 */
#include "gis/render/layers/devicesymbols.h"

#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/geometry/area.h"
#include "gis/geometry/geometry.h"
#include "gis/render/devices/device.h"
#include "gis/render/symbols/hatching.h"
#include "gis/render/symbols/linesymbols.h"
#include "gis/render/symbols/pointsymbols.h"
#include "gis/render/symbols/strokefont.h"
#include "platform/encoding/czechletters.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <vector>

namespace {
constexpr qint32 kBlack = 0x000000;

QPen SolidPen(qint32 color, int width)
{
    QPen pen(ColorToQColor(color));
    pen.setWidth(width);
    return pen;
}

// A symbol file of the symbol directory; empty when it is not there.
QString SymbolFile(const QString& name)
{
    const QString path = EngineServiceDirectory() + QLatin1Char('/') + name;
    return QFileInfo(path).isFile() ? path : QString();
}

// The symbols draw on the renderer's device: strokes in model coordinates
// through the device, fills and hatch runs in device units on its painter.
class TDeviceSymbolSink : public TSymbolSink {
public:
    explicit TDeviceSymbolSink(TDevice* device) : m_device(device) { }

    // Read from the projection at each call, so the sink follows a change of scale. The device
    // must have a projection whenever the scales are asked for.
    TSymbolScale Scales() const override { return TSymbolScale::Of(*m_device->Projection()); }
    // Fills and hatches pass over what lies beyond the page at once.
    bool DeviceClip(TRect& clip) const override
    {
        T_Page* page = m_device->Page();
        if (!page) return false;
        clip = page->ClipRegion();
        return true;
    }
    TSymbolColor PageColor() const override
    {
        return TSymbolColor::Rgb(m_device->Page() ? m_device->Page()->Color() : 0xFFFFFF);
    }
    void SetPenColor(TSymbolColor color) override
    {
        // Colour and width are both remembered and each change sets a whole new pen, so the two
        // may be set in either order.
        m_color = Resolve(color);
        Apply();
    }
    void SetPenWidth(qint32 width) override
    {
        // Qt takes a pen of width 0 as a cosmetic one-pixel pen, so 0 and negative widths are
        // raised to 1.
        m_width = std::max(1, width);
        Apply();
    }
    void MoveTo(TDoubleCoord p) override { m_device->MoveTo(p.X, p.Y); }
    void LineTo(TDoubleCoord p) override { m_device->LineTo(p.X, p.Y); }
    void FillPolygons(
        std::span<const TPoint> points, std::span<const int> lengths, TSymbolColor color) override
    {
        QPainter* painter = m_device->Handle();
        const qint32 c = Resolve(color);
        if (!painter || !IsColor(c)) return;
        QPainterPath path;
        // With the odd-even rule a ring inside another is a hole: of two nested rings only the
        // band between them is filled.
        path.setFillRule(Qt::OddEvenFill);
        size_t at = 0;
        for (const int n : lengths) {
            // Stops at the first length that does not fit, as the start of later rings would be
            // unknown. With 10 points and lengths 4, 4, 4 two rings are drawn, since 8 + 4 exceeds
            // 10.
            if (n <= 0 || at + size_t(n) > points.size()) break;
            QPolygon ring;
            for (int i = 0; i < n; ++i) ring << QPoint(points[at + i].X, points[at + i].Y);
            path.addPolygon(ring);
            path.closeSubpath();
            at += size_t(n);
        }
        // Saved and restored so that the missing pen, the brush and the render hint do not carry
        // over to the strokes that follow.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ColorToQColor(c));
        painter->drawPath(path);
        painter->restore();
    }
    // Draws with the pen set last. With vertical, s is the column and t0 to t1 the rows; otherwise
    // s is the row. A run from 3 to 5 is drawn to 6 and so covers 3, 4 and 5.
    void Run(bool vertical, qint32 s, qint32 t0, qint32 t1) override
    {
        // A thin line leaves out its end pixel: one beyond t1.
        if (vertical) {
            m_device->MoveToDevice(s, t0);
            m_device->LineToDevice(s, t1 + 1);
        } else {
            m_device->MoveToDevice(t0, s);
            m_device->LineToDevice(t1 + 1, s);
        }
    }

private:
    static qint32 Resolve(TSymbolColor color)
    {
        return color.Direct ? color.Value : ColorIndexToColor(color.Value);
    }
    void Apply()
    {
        // A value that is no colour is remembered but leaves the device's pen as it was.
        if (IsColor(m_color)) m_device->SetPen(SolidPen(m_color, m_width));
    }

    TDevice* m_device;
    qint32 m_color = kBlack;
    qint32 m_width = 1;
};
}  // namespace

std::unique_ptr<TSymbolSink> DeviceSymbolSink(TDevice* device)
{
    return std::make_unique<TDeviceSymbolSink>(device);
}

// The header only declares these types, and deleting an incomplete type would not run its
// destructor. The deletes therefore stand here, where the types are complete.
void TSymbolLibraryDeleter::operator()(TLinioveZnacky* library) const { delete library; }
void TSymbolLibraryDeleter::operator()(TPlosneZnacky* library) const { delete library; }

// Joins a font with the sink it draws on. The font holds a pointer to the neighbouring member, so
// the object must stay at its address; the handle keeps it on the heap. Failed is set by the draw
// functions and not cleared by them, so after one failure every later draw with the handle returns
// false.
class TTextFont {
public:
    explicit TTextFont(TDevice* device)
        : Font(EngineServiceDirectory(), EngineServiceDirectory()), Sink(device)
    {
        Font.SetSink(&Sink);
    }
    TBGIFont Font;
    TDeviceSymbolSink Sink;
    bool Failed = false;
};

void TSymbolLibraryDeleter::operator()(TTextFont* font) const { delete font; }

// Keeps the symbols beside the sink they draw on. OpenPointSymbols links the two by address, so a
// set must not be copied or moved.
class TPointSymbolSet {
public:
    explicit TPointSymbolSet(TDevice* device) : Sink(device) { }
    TOrvikSymbols Symbols;
    TDeviceSymbolSink Sink;
};

void TSymbolLibraryDeleter::operator()(TPointSymbolSet* set) const { delete set; }

TPointSymbolHandle OpenPointSymbols(TDevice* device)
{
    const QString file = SymbolFile(QStringLiteral("Fonty.txt"));
    if (!device || !device->Projection() || file.isEmpty()) return nullptr;
    TPointSymbolHandle set(new TPointSymbolSet(device));
    set->Symbols.CreateAll(file, EngineServiceDirectory());
    // A list that yields no font gives no handle, and the half-made set is freed on return. The
    // sink is linked only to a set that can draw.
    if (!set->Symbols.HasFont()) return nullptr;
    set->Symbols.SetDevice(&set->Sink);
    return set;
}

void DrawPointSymbol(TPointSymbolSet& set, TGeometry& at, qint32 code, qint32 color)
{
    if (!IsColor(color)) return;
    // InterpretSymbol is given no colour, so the pen has to be set beforehand. PaintPointSymbol
    // passes its colour along with the call instead.
    set.Sink.SetPenColor(TSymbolColor::Rgb(color));
    set.Symbols.InterpretSymbol(at, code);
}

void PaintPointSymbol(TPointSymbolSet& set, double x, double y, double angle, qint32 code, qint32 color)
{
    if (!IsColor(color)) return;
    set.Symbols.PaintSymbol(x, y, angle, TSymbolColor::Rgb(color), code);
}

TLineSymbolLibrary OpenLineSymbols(TDevice* device, TSymbolMessageHook hook)
{
    // A null device counts as one without a projection, so the one test below covers both.
    TPageProjection* projection = device ? device->Projection() : nullptr;
    const QString file = SymbolFile(QStringLiteral("linzn.txt"));
    if (!projection || file.isEmpty()) return nullptr;
    TLineSymbolLibrary library(new TLinioveZnacky(file, EngineServiceDirectory()));
    // Taken from the projection as it is now; the draw functions here do not set the library's
    // scale again.
    library->SetScale(TSymbolScale::Of(*projection));
    library->SetMessageHook(std::move(hook));
    return library;
}

TAreaSymbolLibrary OpenAreaSymbols(TDevice* device, TSymbolMessageHook hook)
{
    TPageProjection* projection = device ? device->Projection() : nullptr;
    const QString file = SymbolFile(QStringLiteral("Srafy.txt"));
    if (!projection || file.isEmpty()) return nullptr;
    TAreaSymbolLibrary library(new TPlosneZnacky(file));
    library->SetScale(TSymbolScale::Of(*projection));
    library->SetMessageHook(std::move(hook));
    return library;
}

void DrawLineSymbol(TLinioveZnacky& library, TDevice* device, qint32 code, qint32 color,
    std::span<const TDoubleCoord> line, bool clip, const TDoubleRect& rect)
{
    TLiniovaZnacka* symbol = library.VratZnackuDleKodu(code);
    if (!symbol || !device) return;
    TDeviceSymbolSink sink(device);
    // The symbol belongs to the library and is used again by later calls, so the setting is
    // written at every draw and nothing is left over from the last one.
    symbol->ShowAll = !clip;
    symbol->ZobrazLinii(sink, TSymbolColor::Rgb(color), line, clip, rect);
}

bool FillAreaSymbol(TPlosneZnacky& library, TDevice* device, qint32 code, qint32 color, TAreaElement* area)
{
    TPlosnaZnacka* symbol = library.VratZnackuDleKodu(code);
    if (!symbol || !device || !area || !device->Projection()) return false;
    symbol->ExternalColor = color;
    TPolyPolygonRings rings;
    if (!device->PrepareForPolyPolygon(area, rings)) return false;
    std::vector<TPoint> points;
    points.reserve(rings.points.size());
    // The points keep their order, because the ring counts only say how many consecutive points
    // belong to each ring.
    for (const QPoint& p : rings.points) points.push_back({p.x(), p.y()});
    const TDoubleRect& r = area->DoubleRect();
    // The anchor comes from the whole area's bounds and not from the clipped rings, so the pattern
    // does not depend on how much of the area is visible. The largest model Y is the top on the
    // page.
    const TPoint ref = device->Projection()->GetPagePoint(r.MinX, r.MaxY);
    TDeviceSymbolSink sink(device);
    symbol->VyplnPlochu(sink, points, rings.counts, ref.X, ref.Y);
    return true;
}

TTextFontHandle OpenTextFont(TDevice* device)
{
    // No file is looked for here, unlike in the other open functions; a font that cannot be opened
    // shows up only when text is drawn.
    if (!device || !device->Projection()) return nullptr;
    return TTextFontHandle(new TTextFont(device));
}

bool TextFontFailed(const TTextFont& font) { return font.Failed; }

namespace {
// The text record of the values: text of the Windows code page goes as
// Latin 2.
void FillTextRecord(TBGIText& t, const TStrokeTextValues& text)
{
    t.VychoziBod = text.Start;
    t.Cislo = text.Cislo;
    t.Druh = text.Druh;
    t.Barva = text.Barva;
    t.Znacka = text.Znacka;
    t.Font = quint8(text.Font);
    // Numbers outside 0 to 3 go to the nearest end: -1 is read as IBM, 5 as Windows.
    t.CodePage = TCodePage(std::clamp(text.CodePage, 0, 3));
    t.Veta = text.Text;
    // Text and code page are changed together; with only one of them changed, accented letters
    // would be read by the wrong table.
    if (t.CodePage == TCodePage::cpWindows) {
        t.Veta = dx::encoding::WinToCP852(text.Text);
        t.CodePage = TCodePage::cpLatin2;
    }
    t.Vyska = text.Height;
    t.KoefSirky = text.WidthCoef;
    t.Smer = text.Direction;
    t.Sklon = text.Slope;
    t.Rozestupy = text.Distance;
    t.Atributy = text.Atributy;
    t.RezimTextu = text.Mode;
}
}  // namespace

// The device is only tested for null; the strokes go to the device the font was opened on, through
// the font's own sink. False can mean no colour, text outside rect or a failed font, and
// TextFontFailed tells the last from the others.
bool DrawStrokeText(TTextFont& font, TDevice* device, const TStrokeTextValues& text, qint32 color,
    bool noRect, const TDoubleRect& rect)
{
    if (!device || !IsColor(color)) return false;
    TBGIText t;
    FillTextRecord(t, text);
    font.Font.NastavInfo(t);
    // The outline has to be computed from the record just set before its position can be tested
    // against rect.
    font.Font.CalculateOpsanyObdelnik();
    const TBGIText& placed = font.Font.TextInfo();
    if (!noRect && !placed.IsOverRegion(rect.MinX, rect.MinY, rect.MaxX, rect.MaxY)) return false;
    // Set only after the outline test, so a text that is skipped leaves the device's pen alone.
    font.Sink.SetPenColor(TSymbolColor::Rgb(color));
    font.Font.ZobrazText();
    if (!font.Font.OuKej()) font.Failed = true;
    return !font.Failed;
}

bool DrawStyledStrokeText(TTextFont& font, const TStrokeTextValues& text, const qint32* color)
{
    TBGIText t;
    FillTextRecord(t, text);
    font.Font.NastavInfo(t);
    // Applied after the values given so that the kind wins. The colour index is read from the
    // font's record only after this step, since the kind may have changed it.
    font.Font.NastavInfoPodleDruhu(text.Druh);
    const qint32 pen = color ? *color : ColorIndexToColor(font.Font.TextInfo().Barva);
    if (!IsColor(pen)) return false;
    font.Sink.SetPenColor(TSymbolColor::Rgb(pen));
    font.Font.ZobrazText();
    if (!font.Font.OuKej()) font.Failed = true;
    return !font.Failed;
}
