/*
 * Fills polygons with striped and dashed hatch patterns and reads those patterns from a symbol
 * file. The library looks a code up among the symbols it holds, otherwise opens the file anew and
 * lets the reader build the symbol, turning millimetres into device units on the way. Filling
 * paints the background, then builds an edge table for each layer, and one scan towards lower
 * coordinates yields runs that a straight or diagonal filler cuts into stripes and dashes for the
 * sink. The fillers carry their pattern position from line to line, so the scan must report both
 * the lines it visits and those it skips. The reader works in one pass, so mode, angle and
 * background govern only what is read after them.
 */
#include "gis/render/symbols/hatching.h"

#include "gis/geometry/page.h"

#include <algorithm>
#include <cmath>

namespace {

// Prevod keeps sizes within plus or minus this value, 2^29 - 1, so three of them still add up
// within 32 bits.
constexpr double MaxSize = 536870911;

// The layer's stripes as the fill walks them.
struct StripeRow {
    qint32 width = 0;
    qint32 gap = 0;
    TSymbolColor color;
    // Points into the layer's own Srafy, so a row must not outlive the layer or a change to that
    // vector.
    const TSrafa* stripe = nullptr;
};

// The external colour wins over the stripe's true colour, and the colour index is the fallback.
TSymbolColor StripeColor(const TSrafa& s, qint32 external)
{
    if (s.UseExternalColor) return TSymbolColor::Rgb(external);
    if (s.ByTrueColor) return TSymbolColor::Rgb(s.TrueColor);
    return TSymbolColor::Index(s.Barva);
}

// One edge of the edge table: t is kept times 1000.
struct Edge {
    qint64 top = 0;
    // Lines still to be crossed, the top one included; 0 marks a finished edge, which may stay in
    // the table.
    qint64 rows = 0;
    qint64 t = 0;
    // Change of t for one unit of s, also times 1000; the scan runs towards lower s, so it is
    // subtracted.
    qint64 step = 0;
};

qint64 Round(double v) { return qint64(std::nearbyint(v)); }

// The edge table of the rings for scan lines along rows (s = y, t = x) or
// columns (s = x, t = y), sorted by top, descending; lowest receives the
// lowest scan coordinate, tMin and tMax the extent across the lines.
std::vector<Edge> EdgeTable(std::span<const TPoint> coords, std::span<const int> lengths, bool columns,
    qint64& lowest, qint64& tMin, qint64& tMax)
{
    // Outer rings and holes share one table; Scan pairs the crossings by the even-odd rule, which
    // is what leaves the holes open.
    std::vector<Edge> edges;
    edges.reserve(coords.size());
    lowest = std::numeric_limits<qint64>::max();
    tMin = std::numeric_limits<qint64>::max();
    tMax = std::numeric_limits<qint64>::min();
    auto S = [&](const TPoint& p) { return qint64(columns ? p.X : p.Y); };
    auto T = [&](const TPoint& p) { return qint64(columns ? p.Y : p.X); };
    size_t base = 0;
    for (int len : lengths) {
        // A length that is not positive or runs past the points ends the reading; the rings before
        // it are still filled.
        if (len <= 0 || base + size_t(len) > coords.size()) break;
        const std::span<const TPoint> ring = coords.subspan(base, size_t(len));
        base += size_t(len);
        const int n = len;
        for (int j = 0; j < n; ++j) {
            lowest = std::min(lowest, S(ring[j]));
            tMin = std::min(tMin, T(ring[j]));
            tMax = std::max(tMax, T(ring[j]));
            const TPoint& prev = ring[(j + n - 1) % n];
            const TPoint& cur = ring[j];
            qint64 s1 = S(prev), s2 = S(cur);
            // An edge along the scan line has no single crossing, and its slope would divide by
            // zero; the edges on either side account for its ends.
            if (s1 == s2) continue;
            double t1 = double(T(prev)), t2 = double(T(cur));
            const double k = (t2 - t1) / double(s2 - s1);
            // The direction after the vertex is taken from the next point on another line, so flat
            // stretches between do not hide whether the outline goes on or turns back.
            qint64 sNext = s2;
            for (int m = 1; m <= n; ++m) {
                const qint64 s = S(ring[(j + m) % n]);
                if (s != s2) {
                    sNext = s;
                    break;
                }
            }
            // Where the outline goes on in the same direction, this edge gives up the shared line
            // so that it is crossed once: from 0 to 10 and on to 20, this edge covers 0 to 9 and
            // the next one starts at 10. At a turning point both edges keep the line and give a
            // pair.
            if (s1 < s2 && s2 < sNext) {
                t2 -= k;
                s2 -= 1;
            } else if (s1 > s2 && s2 > sNext) {
                t2 += k;
                s2 += 1;
            }
            Edge e;
            e.top = std::max(s1, s2);
            e.rows = std::abs(s2 - s1) + 1;
            // The crossing is kept for the top end, because that is where the scan meets the edge
            // first.
            e.t = s1 == e.top ? qint64(t1) * 1000 : Round(t2 * 1000);
            e.step = Round(k * 1000);
            // Scan takes edges in by moving one index forward, which works only while the tops
            // descend.
            auto at = edges.end();
            while (at != edges.begin() && (at - 1)->top < e.top) --at;
            edges.insert(at, e);
        }
    }
    return edges;
}

// The device unit of a crossing kept times 1000: the unit it falls in
// (rounded down), so that a pattern moved by whole units keeps its runs
// also left of and above the page's origin.
qint64 Crossing(qint64 t1000) { return t1000 >= 0 ? t1000 / 1000 : -((-t1000 + 999) / 1000); }

// The part of the device a fill may touch, in scan (s) and cross (t)
// coordinates; all of it without a clip.
struct Clip {
    qint64 sLo = std::numeric_limits<qint64>::min();
    qint64 sHi = std::numeric_limits<qint64>::max();
    qint64 tLo = std::numeric_limits<qint64>::min();
    qint64 tHi = std::numeric_limits<qint64>::max();
};

Clip ClipOf(const TSymbolSink& sink, bool columns)
{
    Clip c;
    TRect r;
    if (!sink.DeviceClip(r)) return c;
    // The clip's corners may come in either order.
    const qint64 left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
    const qint64 top = std::min(r.Top, r.Bottom), bottom = std::max(r.Top, r.Bottom);
    if (columns) {
        c = {left, right, top, bottom};
    } else {
        c = {top, bottom, left, right};
    }
    return c;
}

// Walks the scan lines from the first edge's top down to the lowest one,
// calling line(s, runs) with the runs of each line as pairs of crossings,
// cut to the clip. Lines beyond the clip are passed over at once: the
// edges move on by as many lines and skip(k) hears how many.
template <typename LineFn, typename SkipFn>
void Scan(std::vector<Edge>& edges, qint64 lowest, const Clip& clip, LineFn&& line, SkipFn&& skip)
{
    if (edges.empty()) return;
    qint64 s = edges.front().top;
    if (s > clip.sHi) {
        const qint64 k = s - clip.sHi;
        for (Edge& e : edges) {
            if (e.top <= clip.sHi) continue;
            const qint64 done = std::min(e.top - clip.sHi, e.rows);
            e.rows -= done;
            e.t -= e.step * done;
        }
        skip(k);
        s = clip.sHi;
    }
    const qint64 end = std::max(lowest, clip.sLo);
    // The active edges lie between these two indexes. Finished ones are dropped from the front
    // only, so some remain inside and every loop below has to check rows.
    size_t wStart = 0, wEnd = 0;
    std::vector<std::pair<qint64, qint64>> runs;
    for (; s >= end; --s) {
        while (wEnd < edges.size() && edges[wEnd].top >= s) ++wEnd;
        while (wStart < wEnd && edges[wStart].rows == 0) ++wStart;
        // An insertion sort by t suits a list whose order changes little from line to line.
        // Without it, edges that cross each other would be paired wrongly.
        for (size_t i = wStart + 1; i < wEnd; ++i)
            for (size_t k = i; k > wStart && edges[k - 1].t > edges[k].t; --k)
                std::swap(edges[k - 1], edges[k]);
        runs.clear();
        qint64 pending = 0;
        bool open = false;
        for (size_t i = wStart; i < wEnd; ++i) {
            if (edges[i].rows == 0) continue;
            if (!open) {
                pending = Crossing(edges[i].t);
                open = true;
            } else {
                // A run that goes on past the clip keeps one more unit, so
                // that a piece starting on the clip's last unit still draws;
                // DrawRun cuts it off again.
                const qint64 a = std::max(pending, clip.tLo);
                const qint64 b = std::min(Crossing(edges[i].t),
                    clip.tHi == std::numeric_limits<qint64>::max() ? clip.tHi : clip.tHi + 1);
                // A run with equal ends is kept, as it stands for one unit.
                if (a <= b) runs.emplace_back(a, b);
                open = false;
            }
        }
        // The call is made even when the line has no runs, since the fillers count lines here to
        // keep their stripes in step.
        line(s, runs);
        for (size_t i = wStart; i < wEnd; ++i) {
            if (edges[i].rows == 0) continue;
            edges[i].rows -= 1;
            edges[i].t -= edges[i].step;
        }
    }
}

// Expects a value of a that is not negative, so callers pass a distance; a period of 0 or less
// gives 0 instead of dividing by zero.
qint64 Mod(qint64 a, qint64 p) { return p <= 0 ? 0 : a % p; }

// Saturates instead of wrapping, so a far coordinate cannot reappear on the other side.
qint32 Clamp32(qint64 v)
{
    return qint32(
        std::clamp<qint64>(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

// Every hatch piece reaches the sink through here, cut at the clip's far end; the near end was
// already cut in Scan.
void DrawRun(TSymbolSink& sink, bool vertical, qint64 s, qint64 a, qint64 b, const Clip& clip)
{
    b = std::min(b, clip.tHi);
    if (a > b) return;
    sink.Run(vertical, Clamp32(s), Clamp32(a), Clamp32(b));
}

// The dashes of a straight run from a to b.
void DashedRun(TSymbolSink& sink, bool vertical, qint64 s, qint64 a, qint64 b, const TSrafa& st, qint64 r,
    const Clip& clip)
{
    if (!st.Vzor || st.DelkaVzoru <= 0) {
        DrawRun(sink, vertical, s, a, b, clip);
        return;
    }
    const qint64 D1 = st.vzVzd1, L = st.VzDelka, D2 = st.vzVzd2, Q = st.DelkaVzoru;
    auto dash = [&](qint64 from, qint64 to) {
        // On rows, dashes are numbered from the reference and each x-th is left out, beginning
        // with number 0: x = 3 omits 0, 3 and 6, and x = 1 omits all. A dash cut by the run's
        // start keeps its number.
        if (!vertical && st.x > 0 && ((std::abs(from - r) / Q) % st.x) == 0) return;
        DrawRun(sink, vertical, s, from, to, clip);
    };
    // e is what remains of the current pattern at a, measured from r and not from the run's start,
    // so clipping does not shift the dashes. With gaps 2 and 3 around a dash of 5, r = 0 and a =
    // 4, e is 6; less the trailing gap it is 3, so the dash goes from 4 to 7 and the next starts
    // at 12.
    qint64 e = Q - Mod(std::abs(a - r), Q);
    qint64 start, end;
    if (e < D2) {
        start = a + e + D1;
        end = start + L;
    } else {
        e -= D2;
        if (L < e) {
            start = a + e - L;
            end = start + L;
        } else {
            start = a;
            end = a + e;
        }
    }
    // Each turn moves on by both gaps and the dash; the loop ends only because that sum is above
    // zero.
    while (end < b) {
        dash(start, end);
        start = end + D2 + D1;
        end = start + L;
    }
    if (start < b) dash(start, b);
}

// Hatches along rows, or along columns for angle code 2. The stripe is a matter of the scan line
// alone, so the state is the current stripe, whether its gap is running and how many lines are
// left of it.
void StraightHatch(TSymbolSink& sink, const TVrstvaSraf& layer, std::vector<Edge>& edges, qint64 lowest,
    const Clip& clip, qint64 refX, qint64 refY, qint32 external)
{
    const bool vertical = layer.Uhel == 2;
    std::vector<StripeRow> table;
    qint64 P = 0;
    for (const TSrafa& s : layer.Srafy) {
        table.push_back({s.Sirka, s.Vzdalenost, StripeColor(s, external), &s});
        P += qint64(s.Sirka) + std::max<qint64>(s.Vzdalenost, 0);
    }
    if (edges.empty() || table.empty() || P <= 0) return;
    const size_t n = table.size();
    const qint64 s0 = edges.front().top;
    const qint64 ref = vertical ? refX : refY;
    qint64 dashRef = vertical ? refY : refX;
    qint64 e = P - Mod(std::abs(s0 - ref), P);
    bool inGap = false;
    size_t i = 0;
    for (size_t walked = 0; walked < n; ++walked) {
        const qint64 w = table[i].width, g = std::max<qint64>(table[i].gap, 0);
        if (e < w) {
            e = w - e;
            break;
        }
        if (e - w < g) {
            inGap = true;
            e = g + w - e;
            break;
        }
        i = (i + 1) % n;
        if (table[i].stripe->dx > 0) dashRef -= table[i].stripe->dx;
        e -= w + g;
    }
    // e is 0 when the search went through whole stripes and stopped at the start of one, which
    // then has its full width.
    qint64 left = e != 0 ? e : table[i].width;
    sink.SetPenColor(table[i].color);
    // One line on: the stripe or the gap ends after its lines, a stripe
    // with a gap goes on to its gap, anything else to the next stripe.
    auto advance = [&](bool draw) {
        if (--left > 0) return;
        if (!inGap && table[i].gap > 0) {
            inGap = true;
            left = table[i].gap;
            return;
        }
        inGap = false;
        i = (i + 1) % n;
        left = table[i].width;
        if (draw) sink.SetPenColor(table[i].color);
        // Entering a stripe moves the dash reference by its dx, which staggers the dashes of
        // successive stripes.
        if (table[i].stripe->dx > 0) dashRef -= table[i].stripe->dx;
    };
    qint64 sumDx = 0;
    for (const StripeRow& row : table) sumDx += std::max<qint64>(row.stripe->dx, 0);
    Scan(
        edges, lowest, clip,
        [&](qint64 s, const std::vector<std::pair<qint64, qint64>>& runs) {
            if (!inGap)
                for (const auto& [a, b] : runs)
                    DashedRun(sink, vertical, s, a, b, *table[i].stripe, dashRef, clip);
            advance(true);
        },
        [&](qint64 k) {
            // Whole rounds of the stripes move only the dash reference.
            const qint64 rounds = k / P;
            // The product of rounds and shift may exceed 64 bits, hence the wider type; the limit
            // at a quarter of the range leaves room for later differences.
            dashRef = qint64(std::clamp<__int128>(__int128(dashRef) - __int128(rounds) * sumDx,
                std::numeric_limits<qint64>::min() / 4, std::numeric_limits<qint64>::max() / 4));
            // The lines left after whole rounds are stepped without touching the pen, and the
            // colour is then set once for the stripe arrived at.
            for (qint64 j = 0; j < k % P; ++j) advance(false);
            sink.SetPenColor(table[i].color);
        });
}

// Hatches at 45 degrees. The stripe changes along each row, so every run looks up its own
// position, and only the offset o is carried between lines.
void DiagonalHatch(TSymbolSink& sink, const TVrstvaSraf& layer, std::vector<Edge>& edges, qint64 lowest,
    const Clip& clip, qint64 refX, qint64 refY, qint32 external)
{
    std::vector<StripeRow> table;
    qint64 P = 0;
    for (const TSrafa& s : layer.Srafy) {
        table.push_back({s.Sirka, s.Vzdalenost, StripeColor(s, external), &s});
        P += qint64(s.Sirka) + s.Vzdalenost;
    }
    if (edges.size() < 2 || table.empty() || P <= 0) return;
    const size_t n = table.size();
    const bool up = layer.Uhel == 1;
    const qint64 s0 = edges.front().top;
    qint64 o = up ? refY - s0 + 15000 : s0 - refY + 15000;
    auto visibleOn = [&](const TSrafa& st, qint64 y) {
        if (!st.Vzor || st.DelkaVzoru <= 0) return true;
        const qint64 Q = st.DelkaVzoru;
        // A slanted stripe is dashed by leaving out whole rows. With gaps 2 and 3 around a dash of
        // 5, a row 4 from the reference gives v = 6 and is drawn, while one 9 away gives 1 and is
        // not.
        const qint64 v = Q - Mod(std::abs(y - refY), Q);
        return st.vzVzd1 <= v && v < qint64(st.vzVzd1) + st.VzDelka;
    };
    auto piece = [&](size_t j, qint64 y, qint64 from, qint64 to) {
        if (!visibleOn(*table[j].stripe, y)) return;
        sink.SetPenColor(table[j].color);
        DrawRun(sink, false, y, from, to, clip);
    };
    Scan(
        edges, lowest, clip,
        [&](qint64 y, const std::vector<std::pair<qint64, qint64>>& runs) {
            for (const auto& [a, b] : runs) {
                // t is the position in the pattern at the run's start, then becomes the distance
                // to the end of the stripe or gap found there. With width 2 and gap 5, position 3
                // lies in the gap and the next stripe starts 4 units on.
                qint64 t = Mod(std::abs(o + a - refX), P);
                size_t j = 0;
                bool inGap = false;
                for (size_t walked = 0; walked < n; ++walked, j = (j + 1) % n) {
                    const qint64 w = table[j].width, g = table[j].gap;
                    if (w >= t) {
                        t = w - t;
                        break;
                    }
                    if (g >= t - w) {
                        t = g + w - t;
                        inGap = true;
                        break;
                    }
                    t -= w + g;
                }
                t += a;
                qint64 start = a, end = t;
                if (inGap) {
                    j = (j + 1) % n;
                    start = t;
                    end = t + table[j].width;
                }
                while (end < b) {
                    piece(j, y, start, end);
                    start = end + table[j].gap;
                    j = (j + 1) % n;
                    end = start + table[j].width;
                }
                if (start < b) piece(j, y, start, b);
            }
            // One unit sideways for each line down gives the slope; the skip handler must move o
            // by the same amount per line.
            o += up ? 1 : -1;
        },
        [&](qint64 k) { o += up ? k : -k; });
}

}  // namespace

void TPlosnaZnacka::VyplnPlochu(TSymbolSink& sink, std::span<const TPoint> coords,
    std::span<const int> lengths, qint32 refX, qint32 refY) const
{
    // A background of -2 takes the caller's external colour and -1 means none. Other values whose
    // low 16 bits are zero are painted only when FillBackground is set.
    if (Podklad == -2) {
        sink.FillPolygons(coords, lengths, TSymbolColor::Rgb(ExternalColor));
    } else if (Podklad != -1) {
        if ((Podklad & 0xFFFF) != 0)
            sink.FillPolygons(
                coords, lengths, ByTrueColor ? TSymbolColor::Rgb(TrueColor) : TSymbolColor::Index(Podklad));
        else if (FillBackground)
            sink.FillPolygons(coords, lengths, TSymbolColor::Index(Podklad));
    }
    // The hatch would not show against the background, so it is not scanned at all.
    if (Status == BackgroundOnlyStatus) return;
    sink.SetPenWidth(1);
    for (const TVrstvaSraf& layer : Znacky) {
        const bool columns = layer.Uhel == 2;
        qint64 lowest = 0, tMin = 0, tMax = 0;
        // Scan uses the table up, changing its rows, crossings and order, so each layer needs a
        // new one.
        std::vector<Edge> edges = EdgeTable(coords, lengths, columns, lowest, tMin, tMax);
        // Runs stay within the area's extent too: the stepped crossings may
        // stray a unit beyond it at the end of a long edge.
        Clip clip = ClipOf(sink, columns);
        clip.tLo = std::max(clip.tLo, tMin);
        clip.tHi = std::min(clip.tHi, tMax);
        if (layer.Uhel == 1 || layer.Uhel == 3)
            DiagonalHatch(sink, layer, edges, lowest, clip, refX, refY, ExternalColor);
        else
            StraightHatch(sink, layer, edges, lowest, clip, refX, refY, ExternalColor);
    }
}

// ---- reading ----

TCteniPlosnychZnacek::TCteniPlosnychZnacek(TCteniParametru& reader, const TSymbolScale& scale)
    : m_reader(reader), m_scale(scale)
{
}

// Absolute sizes depend on the device resolution alone, others on the virtual scale: 0.5 mm at
// scale 5000 with a multiplier of 0.1 gives 25 units.
qint32 TCteniPlosnychZnacek::Prevod(double mm, bool horizontal) const
{
    double units;
    if (Absolutne) {
        units = mm / 1000 * (horizontal ? m_scale.HRes : m_scale.VRes);
    } else {
        const double mult = horizontal ? m_scale.MultX : m_scale.MultY;
        units = mult == 0 ? 0 : mm / 1000 * m_scale.VirtualScale / mult;
    }
    // Both steps must precede the conversion, because turning NaN or an out-of-range double into
    // an integer is undefined.
    if (std::isnan(units)) units = 0;
    units = std::clamp(units, -MaxSize, MaxSize);
    qint32 v = qint32(std::nearbyint(units));
    // A positive size never rounds away to nothing, so thin stripes stay visible at small scales.
    if (v == 0 && units > 0) v = 1;
    return v;
}

qint32 TCteniPlosnychZnacek::MilimetryNaObrHoriz(double mm) const { return Prevod(mm, true); }
qint32 TCteniPlosnychZnacek::MilimetryNaObrVert(double mm) const { return Prevod(mm, false); }

// Reads one stripe up to its END or the end of the data. Widths and dash lengths are converted
// along different axes, which is why the angle has to be known beforehand.
bool TCteniPlosnychZnacek::CtiSrafu(int aUhel, TSrafa& s)
{
    s = TSrafa();
    double d1 = 0, d2 = 0, len = 0;
    const bool across = aUhel != 0;  // across the lines horizontally for codes 1..3
    while (!m_reader.Konec()) {
        const auto r = m_reader.DejRadek();
        if (r.JeToInfo && r.HodnotaParametru == u"END") break;
        if (!r.JeToParametr) continue;
        const QString& k = r.NazevParametru;
        if (k == u"SIRKA")
            s.Sirka = Prevod(m_reader.DejRealParametr(), across);
        else if (k == u"VZDALENOST")
            // No gap is a gap of 0: a negative one would walk a diagonal
            // stripe backwards out of its run.
            s.Vzdalenost = std::max(0, Prevod(m_reader.DejRealParametr(), across));
        else if (k == u"BARVA") {
            s.Barva = m_reader.DejIntParametr();
            // The hatch counts as hidden only while each colour read equals the background, so
            // PODKLAD has to come before the layers.
            if (s.Barva != m_background) m_backgroundOnly = false;
            if (s.Barva == -1) {
                s.UseExternalColor = true;
                m_backgroundOnly = false;
            }
        } else if (k == u"D1")
            d1 = m_reader.DejRealParametr();
        else if (k == u"DELKAVZORU")
            len = m_reader.DejRealParametr();
        else if (k == u"D2")
            d2 = m_reader.DejRealParametr();
        else if (k == u"DX")
            s.dx = Prevod(m_reader.DejRealParametr(), true);
        else if (k == u"X")
            s.x = m_reader.DejIntParametr();
    }
    // Gaps around a dash are never negative: a negative one would put dashes
    // outside their run, or walk the pattern backwards without end.
    s.vzVzd1 = std::max(0, Prevod(d1, !across));
    s.VzDelka = Prevod(len, !across);
    s.vzVzd2 = std::max(0, Prevod(d2, !across));
    if (s.Sirka < 1) return false;
    // A dash without any gap around it is a solid line and is drawn as one.
    s.Vzor = s.VzDelka > 0 && !(s.vzVzd1 == 0 && s.vzVzd2 == 0);
    s.DelkaVzoru = qint32(std::clamp<qint64>(qint64(s.vzVzd1) + s.VzDelka + s.vzVzd2, 0, MaxSize));
    return true;
}

bool TCteniPlosnychZnacek::CtiVrstvu(TVrstvaSraf& layer)
{
    layer = TVrstvaSraf();
    while (!m_reader.Konec()) {
        const auto r = m_reader.DejRadek();
        if (r.JeToInfo && r.HodnotaParametru == u"END") break;
        if (r.JeToInfo && r.HodnotaParametru == u"SRAFA") {
            TSrafa s;
            // The stripe is converted for the angle read so far; an UHEL line after it changes the
            // layer but not the sizes already read.
            if (!CtiSrafu(layer.Uhel, s)) continue;
            if (layer.Uhel == 1 || layer.Uhel == 3) {
                auto diag = [](qint32 v) {
                    const double d = std::min(std::sqrt(2.0 * double(v) * double(v)), 2147483647.0);
                    const qint32 r = qint32(std::nearbyint(d));
                    return r == 0 ? 1 : r;
                };
                // A row cuts a slanted stripe wider by the square root of 2. One unit then moves
                // from the width to the gap, leaving the period alone: width 2 and gap 3 become 3
                // and 4, stored as 2 and 5. A width of 1 is stored as 0 and still draws, because
                // DrawRun accepts equal ends.
                s.Sirka = diag(s.Sirka) - 1;
                s.Vzdalenost = qint32(std::min<qint64>(qint64(diag(s.Vzdalenost)) + 1, MaxSize));
            }
            // Stripes are kept in the reverse of the file's order, and so are layers; the first
            // layer in the file is thus drawn last, on top.
            layer.Srafy.insert(layer.Srafy.begin(), s);
        } else if (r.JeToParametr && r.NazevParametru == u"UHEL") {
            const double deg = m_reader.DejRealParametr();
            // Turns degrees into a code for the nearest multiple of 45, ignoring the sign: 90
            // gives 2, 180 gives 0 and -45 gives 1. The clamp keeps the integer conversion in
            // range.
            const double q = std::nearbyint(std::clamp(deg / 45, -1e9, 1e9));
            layer.Uhel = int(qint64(std::abs(q)) % 4);
        }
    }
    return !layer.Srafy.empty();
}

std::unique_ptr<TPlosnaZnacka> TCteniPlosnychZnacek::CtiBlok(qint32 Kod)
{
    auto z = std::make_unique<TPlosnaZnacka>();
    z->Kod = Kod;
    // REZIM is taken only for a symbol asked for by its code; a negative code means that the block
    // has to supply its own.
    bool readRezim = Kod >= 0;
    while (!m_reader.Konec()) {
        const auto r = m_reader.DejRadek();
        if (r.JeToInfo && r.HodnotaParametru == u"END") break;
        if (r.JeToInfo && r.HodnotaParametru == u"VRSTVASRAF") {
            TVrstvaSraf layer;
            if (CtiVrstvu(layer)) z->Znacky.insert(z->Znacky.begin(), std::move(layer));
            continue;
        }
        if (!r.JeToParametr) continue;
        const QString& k = r.NazevParametru;
        if (k == u"KOD")
            z->Kod = m_reader.DejLongIntParametr();
        else if (k == u"NAZEV")
            z->Nazev = r.HodnotaParametru;
        else if (k == u"NAHRADNIZNACKA")
            z->NahradniZnacka = m_reader.DejIntParametr();
        else if (k == u"PODKLAD") {
            z->Podklad = m_reader.DejIntParametr();
            m_background = z->Podklad;
        } else if (k == u"ZAKLADNIZNACKA")
            z->ZakladniZnacka = m_reader.DejIntParametr();
        else if (k == u"REZIM" && readRezim)
            Absolutne = r.HodnotaParametru.trimmed().toUpper() == u"A";
    }
    // A symbol needs a code and either a layer or a base symbol; the block has been read up to its
    // END even when it is refused.
    if (z->Kod < 0 || (z->Znacky.empty() && z->ZakladniZnacka < 1)) return nullptr;
    if (m_backgroundOnly) z->Status = TPlosnaZnacka::BackgroundOnlyStatus;
    return z;
}

// Resets the state left by an earlier symbol. Codes from 1000 up are searched for by their header,
// smaller ones are read from where the reader stands.
std::unique_ptr<TPlosnaZnacka> TCteniPlosnychZnacek::CtiPlosnouZnacku(qint32 Kod)
{
    Absolutne = false;
    m_backgroundOnly = true;
    m_background = -1;
    if (Kod >= 1000) {
        for (;;) {
            if (m_reader.Konec()) return nullptr;
            const auto r = m_reader.DejRadek();
            if (!(r.JeToInfo && r.HodnotaParametru == u"PLOSNAZNACKA")) continue;
            const auto next = m_reader.DejRadek();
            if (next.JeToParametr && next.NazevParametru == u"KOD" && m_reader.DejLongIntParametr() == Kod)
                break;
            // The row after the header is given back, as it may itself be the header of the next
            // symbol.
            m_reader.VratRadek();
        }
    }
    return CtiBlok(Kod);
}

std::vector<std::unique_ptr<TPlosnaZnacka>> TCteniPlosnychZnacek::CtiVsechnyZnacky()
{
    std::vector<std::unique_ptr<TPlosnaZnacka>> all;
    while (!m_reader.Konec()) {
        const auto r = m_reader.DejRadek();
        if (!(r.JeToInfo && r.HodnotaParametru == u"PLOSNAZNACKA")) continue;
        m_backgroundOnly = true;
        m_background = -1;
        // The mode of the file's symbols is not taken here.
        const bool absolute = Absolutne;
        auto z = CtiBlok(-1);
        Absolutne = absolute;
        if (z) all.push_back(std::move(z));
    }
    return all;
}

// Takes the first KOD after each symbol header, provided no other information row comes between,
// without checking that the symbol can be read.
QStringList TCteniPlosnychZnacek::VratListKodu()
{
    QStringList codes;
    bool inSymbol = false;
    while (!m_reader.Konec()) {
        const auto r = m_reader.DejRadek();
        if (r.JeToInfo) {
            inSymbol = r.HodnotaParametru == u"PLOSNAZNACKA";
            continue;
        }
        if (inSymbol && r.JeToParametr && r.NazevParametru == u"KOD") {
            codes << QString::number(m_reader.DejLongIntParametr());
            inSymbol = false;
        }
    }
    return codes;
}

// ---- library ----

TPlosneZnacky::TPlosneZnacky(const QString& ASoubor) : m_file(ASoubor) { }

// Opening the file anew starts the search at its beginning. Sizes are fixed with the scale held at
// this moment, and a symbol already held under the code is not looked for.
TPlosnaZnacka* TPlosneZnacky::PridejZnackuDleKodu(qint32 AKod)
{
    bool ok = false;
    TCteniParametru reader(m_file, ok);
    if (!ok) return nullptr;
    TCteniPlosnychZnacek cteni(reader, m_scale);
    auto z = cteni.CtiPlosnouZnacku(AKod);
    if (!z) return nullptr;
    m_symbols.push_back(std::move(z));
    // The library owns the symbol; it lives on the heap, so the pointer stays good when the vector
    // grows.
    return m_symbols.back().get();
}

// Does not return null: a code that cannot be read gets a substitute with a plain background and
// no hatch.
TPlosnaZnacka* TPlosneZnacky::VratZnackuDleKodu(qint32 AKod)
{
    for (const auto& z : m_symbols)
        if (z->Kod == AKod) return z.get();
    if (TPlosnaZnacka* z = PridejZnackuDleKodu(AKod)) return z;
    if (m_hook) m_hook(QStringLiteral("ARE symbol ") + QString::number(AKod) + QStringLiteral(" Err"));
    auto z = std::make_unique<TPlosnaZnacka>();
    z->Kod = AKod;
    z->Podklad = 11;
    z->Status = TPlosnaZnacka::BackgroundOnlyStatus;
    // Keeping the substitute means that later requests find it at once, without reading the file
    // or calling the hook again.
    m_symbols.push_back(std::move(z));
    return m_symbols.back().get();
}

void TPlosneZnacky::PridejVsechnyZnacky()
{
    bool ok = false;
    TCteniParametru reader(m_file, ok);
    if (!ok) return;
    TCteniPlosnychZnacek cteni(reader, m_scale);
    // Symbols are appended without a check for codes already held; a lookup returns the earliest
    // one.
    for (auto& z : cteni.CtiVsechnyZnacky()) m_symbols.push_back(std::move(z));
}

QStringList TPlosneZnacky::VratListKodu() const
{
    bool ok = false;
    TCteniParametru reader(m_file, ok);
    if (!ok) return {};
    TCteniPlosnychZnacek cteni(reader, m_scale);
    return cteni.VratListKodu();
}
