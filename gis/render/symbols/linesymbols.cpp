/*
 * Draws a polyline as repeating chains of links and reads the chain definitions from a symbol
 * file. The library finds a symbol by its code among those already loaded, or has the reader parse
 * it from the file. To draw, the symbol passes the line to each chain, which walks the segments
 * and places link after link, carrying what did not fit over to the next segment. A link holds its
 * strokes twice, as defined along the x axis and as turned to a segment, so it must be turned
 * before it is drawn. Each chain's simplification flags must likewise be set for the current scale
 * before it draws.
 */
#include "gis/render/symbols/linesymbols.h"

#include "gis/render/symbols/paralel.h"
#include "gis/render/symbols/symboltext.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

constexpr double Pi = std::numbers::pi;
// A line whose chains would repeat more often than this draws its plain
// line instead: no map shows that many links on one line, and a chain
// of nearly zero length would not end.
constexpr double MaxPieces = 1e6;

TDoubleCoord Add(TDoubleCoord a, TDoubleCoord b) { return {a.X + b.X, a.Y + b.Y}; }

// Turns about the origin, counterclockwise with y upwards: (2, 0) by pi / 2 gives (0, 2).
TDoubleCoord Turn(TDoubleCoord p, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {p.X * c - p.Y * s, p.X * s + p.Y * c};
}

// Brings degrees into 0 to below 360 and returns radians: -90 becomes 270, about 4.712. A value
// that is not finite counts as 0. The result is never negative, so link drawing can test Uhel > 0
// to find slanted links.
double NormalDegrees(double deg)
{
    if (!std::isfinite(deg)) return 0;
    double d = std::fmod(deg, 360.0);
    if (d < 0) d += 360;
    // Adding 360 to a tiny negative remainder rounds to exactly 360, which must count as 0.
    if (d >= 360) d = 0;
    return d * Pi / 180;
}

// The direction of a segment: ArcTan(dy / dx), plus pi for dx < 0, pi/2 or
// 3 pi/2 when vertical.
double SegmentAngle(TDoubleCoord a, TDoubleCoord b)
{
    const double dx = b.X - a.X, dy = b.Y - a.Y;
    // Keeps the division below from a zero dx. A segment of no length also ends here and gets pi /
    // 2.
    if (dx == 0) return dy >= 0 ? Pi / 2 : 3 * Pi / 2;
    double ang = std::atan(dy / dx);
    if (dx < 0) ang += Pi;
    return ang;
}

// Compares bounding boxes only, edges included, so a slanted segment passing near a corner of r
// may count as meeting it. That costs some drawing but loses no visible segment.
bool BoxesMeet(TDoubleCoord a, TDoubleCoord b, const TDoubleRect& r)
{
    return std::max(a.X, b.X) >= r.MinX && std::min(a.X, b.X) <= r.MaxX && std::max(a.Y, b.Y) >= r.MinY
        && std::min(a.Y, b.Y) <= r.MaxY;
}

}  // namespace

// ---- links ----

void TLinZnacka::VyrobDefinici()
{
    // The definition lies along the x axis from the origin. A slanted link gets a second point,
    // with the pen up, at its unslanted end, so the next link starts on the line and not at the
    // tip of the slant. Only Sour is filled in; OtSour waits for OtocDefinici.
    Definice.clear();
    Definice.push_back({true, Turn({Velikost, 0}, Uhel), {}});
    if (Uhel != 0) Definice.push_back({false, {Velikost, 0}, {}});
    Mezera = {Vzdalenost, 0};
}

// Turns from the untouched Sour each time, so repeated calls do not add up. With lsLomBod1 the gap
// points backwards along the segment.
void TLinZnacka::OtocDefinici(double uh)
{
    for (TBodZnacky& b : Definice) b.OtSour = Turn(b.Sour, uh);
    Mezera = Turn({Vzdalenost, 0}, Has(lsLomBod1) ? uh + Pi : uh);
}

// Draws the link from the given point and returns where its gap begins. It reads only the turned
// points, so OtocDefinici must have run for the current segment. A link without points returns the
// start unchanged, which is how a leftover gap passes through here.
TDoubleCoord TLinZnacka::Zobraz(TSymbolSink& sink, TDoubleCoord from) const
{
    if (!Petrklic) {
        if (Invisible() || Definice.empty()) return from;
        sink.MoveTo(from);
        const TDoubleCoord p1 = Add(from, Definice[0].OtSour);
        sink.LineTo(p1);
        return Uhel > 0 && Definice.size() > 1 ? Add(from, Definice[1].OtSour) : p1;
    }
    if (Definice.empty()) return from;
    const TDoubleCoord end = Add(from, Definice.back().OtSour);
    sink.MoveTo(from);
    if (Generalizovat) {
        sink.LineTo(end);
        return end;
    }
    for (const TBodZnacky& b : Definice) {
        const TDoubleCoord q = Add(from, b.OtSour);
        if (b.Spoj)
            sink.LineTo(q);
        else
            sink.MoveTo(q);
    }
    return end;
}

// Cuts the link at distance kde from its start. The first part loses the gap, the second keeps it.
// Both parts must be objects other than this link, since their strokes are cleared while its own
// are read. They come back unturned.
void TLinZnacka::PrekrojZnacku(
    double kde, TLinZnacka& first, TLinZnacka& second, bool shear, double gamma, bool rightTurn) const
{
    first = *this;
    second = *this;
    first.Velikost = kde;
    first.Vzdalenost = 0;
    second.Velikost = Velikost - kde;
    if (!Petrklic) {
        first.VyrobDefinici();
        second.VyrobDefinici();
        return;
    }
    first.Definice.clear();
    second.Definice.clear();
    TDoubleCoord prev {0, 0};
    for (const TBodZnacky& b : Definice) {
        const TDoubleCoord p = b.Sour;
        const bool inFirst = p.X < kde;
        const bool prevInFirst = prev.X < kde;
        // A stroke from (0, 0) to (4, 2) cut at 1 has y = 0.5 there: the first part draws to (1,
        // 0.5), the second moves to (0, 0.5) and then draws to (3, 2). A move with the pen up
        // needs no cut point.
        if (b.Spoj && inFirst != prevInFirst && p.X != prev.X) {
            // The stroke crosses the cut: it ends the first part and starts
            // the second there.
            const double y = prev.Y + (p.Y - prev.Y) * (kde - prev.X) / (p.X - prev.X);
            if (prevInFirst) {
                first.Definice.push_back({true, {kde, y}, {}});
                second.Definice.push_back({false, {0, y}, {}});
            } else {
                second.Definice.push_back({true, {0, y}, {}});
                first.Definice.push_back({false, {kde, y}, {}});
            }
        }
        if (inFirst)
            first.Definice.push_back({b.Spoj, p, {}});
        else
            second.Definice.push_back({b.Spoj, {p.X - kde, p.Y}, {}});
        prev = p;
    }
    if (!shear) return;
    // Half the bend at the vertex. A straight line has gamma = pi and so no shear; a left turn by
    // a right angle gives -pi / 4 and t = -1. A gamma of 0 stands for no usable angle, and pi
    // makes the tangent practically 0.
    double m = gamma == 0 ? Pi : ((rightTurn ? 2 * Pi - gamma : gamma) - Pi) / 2;
    const double t = std::tan(m);
    // The shift grows from nothing at the link's start to t * Y at the cut, and shrinks again over
    // the second part, so both halves meet on the bisector of the bend. A cut at 0 leaves a first
    // part without length, which must not be divided by.
    if (first.Velikost > 0)
        for (TBodZnacky& b : first.Definice) b.Sour.X += t * b.Sour.Y * std::abs(b.Sour.X) / first.Velikost;
    if (second.Velikost > 0)
        for (TBodZnacky& b : second.Definice)
            b.Sour.X -= t * b.Sour.Y * (second.Velikost - std::abs(b.Sour.X)) / second.Velikost;
}

// ---- chains ----

void TRetezovaZnacka::NastavGeneralizace(const TSymbolScale& scale)
{
    // The whole chain becomes a plain line only when each link is shorter than 3 on the page and
    // each gap shorter than 2. One longer gap keeps the chain broken, with its short links drawn
    // as single strokes.
    bool all = !ShowAll;
    for (TLinZnacka& l : Znacky) {
        l.Generalizovat = !ShowAll && scale.PageLength(l.Velikost) < 3;
        if (!l.Generalizovat || scale.PageLength(l.Vzdalenost) >= 2) all = false;
    }
    Generalizovat = all && !Znacky.empty();
}

void TRetezovaZnacka::ZobrazPodelLinie(TSymbolSink& sink, TSymbolColor puvodniBarva,
    std::span<const TDoubleCoord> line, bool orez, const TDoubleRect& rect) const
{
    if (line.size() < 2) return;
    std::vector<TDoubleCoord> parallel;
    std::span<const TDoubleCoord> control = line;
    if (Vzdalenost > 0) {
        parallel = ParalelniLinie(line, Vzdalenost, !Vlevo, 0);
        control = parallel;
    }
    TSymbolColor color = puvodniBarva;
    // A line drawn in the page's own colour keeps it, whatever the chain says. Otherwise the true
    // colour comes before Barva, and a Barva of -1 leaves the caller's colour.
    if (!(puvodniBarva == sink.PageColor())) {
        if (ByTrueColor)
            color = TSymbolColor::Rgb(TrueColor);
        else if (Barva >= 0 || Barva < -1)
            color = TSymbolColor::Index(Barva);
    }
    sink.SetPenColor(color);
    const TSymbolScale scale = sink.Scales();
    const qint32 width = scale.PageLength(scale.VirtualScale * Sila / 1000);

    // The links that repeat; a harmonica holds back its first link for the
    // start and its third for the end.
    std::vector<TLinZnacka> repeated;
    std::optional<TLinZnacka> startLink, endLink;
    const bool harmonika = Has(lsHarmonika) && !Znacky.empty();
    if (harmonika) {
        if (Znacky.size() < 2) return;
        startLink = Znacky[0];
        repeated.push_back(Znacky[1]);
        if (Znacky.size() >= 3) endLink = Znacky[2];
    } else {
        repeated = Znacky;
    }
    double chain = 0;
    for (const TLinZnacka& l : repeated) chain += l.Velikost + l.Vzdalenost;
    double total = 0;
    for (size_t i = 0; i + 1 < control.size(); ++i)
        total += std::hypot(control[i + 1].X - control[i].X, control[i + 1].Y - control[i].Y);
    // The negated comparisons also catch sums that are not numbers. Past this point the chain has
    // a positive length, so each full round of links uses up some of the segment and the walk
    // ends.
    if (repeated.empty() || Generalizovat || !(chain > 0) || !(total / chain < MaxPieces)) {
        sink.SetPenWidth(ZakladniZnacka >= 1 && ZakladniZnacka <= 999 ? 1 : width);
        sink.Polyline(control);
        return;
    }
    sink.SetPenWidth(width);

    std::optional<TLinZnacka> head;  // what the last segment left over
    // Kept across segments, like head, so the pattern runs on around the vertices and does not
    // restart at each one.
    size_t next = 0;
    bool started = false;
    bool lastVisible = false;
    double lastAngle = 0;
    const size_t segments = control.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const TDoubleCoord a = control[i], b = control[i + 1];
        // A segment outside the rectangle is still walked, only not drawn. Skipping it would shift
        // the pattern on the segments after it.
        const bool visible = !orez || BoxesMeet(a, b, rect);
        const bool last = i + 1 == segments;
        const double angle = SegmentAngle(a, b);
        lastVisible = visible;
        lastAngle = angle;
        TDoubleCoord pos = a;
        if (visible && startLink && !started) {
            started = true;
            startLink->OtocDefinici(angle);
            startLink->Zobraz(sink, pos);
        }
        for (TLinZnacka& l : repeated) l.OtocDefinici(angle);
        // The angle at the next vertex, for the shear of split characters.
        double gamma = 0;
        // Gamma is the angle between the two segments meeting at b. The clamp keeps rounding from
        // pushing the cosine past 1, where acos gives no number. A neighbour without length leaves
        // gamma at 0.
        bool rightTurn = false;
        if (!last) {
            const TDoubleCoord c = control[i + 2];
            const double ux = a.X - b.X, uy = a.Y - b.Y, vx = c.X - b.X, vy = c.Y - b.Y;
            const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
            if (lu > 0 && lv > 0) gamma = std::acos(std::clamp((ux * vx + uy * vy) / (lu * lv), -1.0, 1.0));
            rightTurn = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X) < 0;
        }
        double left = std::hypot(b.X - a.X, b.Y - a.Y);
        for (;;) {
            TLinZnacka* cur;
            TLinZnacka taken;
            if (head) {
                taken = std::move(*head);
                head.reset();
                // The leftover was made on an earlier segment and still has that direction, or
                // none yet.
                taken.OtocDefinici(angle);
                cur = &taken;
            } else {
                cur = &repeated[next];
                next = (next + 1) % repeated.size();
            }
            if (cur->Velikost > left) {
                if (cur->Has(lsLamatZnacku)) {
                    TLinZnacka first, second;
                    cur->PrekrojZnacku(
                        left, first, second, cur->Petrklic && cur->Has(lsSkosit) && !last, gamma, rightTurn);
                    // On the last segment the cut link has no continuation, so its first part
                    // appears only with lsKreslitZbytek.
                    if (visible && (!last || cur->Has(lsKreslitZbytek))) {
                        first.OtocDefinici(angle);
                        first.Zobraz(sink, pos);
                    }
                    head = std::move(second);
                } else if (cur->Has(lsKreslitPosledni)) {
                    if (visible) cur->Zobraz(sink, pos);
                    TLinZnacka gap;
                    // The link is drawn whole, past the vertex, and the next segment skips the
                    // overshoot and the gap. With length 5, gap 2 and 3 left, it skips 2 + 2 = 4.
                    gap.Vzdalenost = (cur->Velikost - left) + cur->Vzdalenost;
                    gap.Status = cur->Status;
                    head = std::move(gap);
                } else {
                    // The link waits uncut for the next segment, and the rest of this one stays
                    // empty. A link longer than each remaining segment is therefore never drawn.
                    head = *cur;
                }
                break;
            }
            if (visible) pos = cur->Zobraz(sink, pos);
            left -= cur->Velikost;
            if (cur->Vzdalenost > left) {
                // The part of the gap that did not fit opens the next segment: a gap of 2 with 0.5
                // left carries over 1.5.
                TLinZnacka gap;
                gap.Vzdalenost = cur->Vzdalenost - left;
                gap.Status = cur->Status & lsLomBod1;
                head = std::move(gap);
                break;
            }
            pos = Add(pos, cur->Mezera);
            left -= cur->Vzdalenost;
        }
    }
    if (endLink && lastVisible) {
        endLink->OtocDefinici(lastAngle);
        endLink->Zobraz(sink, control.back());
    }
}

// ---- symbols ----

void TLiniovaZnacka::ZobrazLinii(TSymbolSink& sink, TSymbolColor puvodniBarva,
    std::span<const TDoubleCoord> line, bool orez, const TDoubleRect& rect)
{
    // Showing everything switches off both the clipping and, through the chains, the
    // simplification.
    if (ShowAll) orez = false;
    const TSymbolScale scale = sink.Scales();
    for (TRetezovaZnacka& chain : Znacky) {
        chain.ShowAll = ShowAll;
        chain.NastavGeneralizace(scale);
        chain.ZobrazPodelLinie(sink, puvodniBarva, line, orez, rect);
    }
}

// ---- reading ----

TCteniLiniovychZnacek::TCteniLiniovychZnacek(
    TCteniParametru& reader, const TSymbolScale& scale, const QString& symbolDirectory)
    : m_reader(reader), m_scale(scale), m_symbolDirectory(symbolDirectory)
{
}

// Works on the row the reader returned last, so it must be called before the next row is read.
void TCteniLiniovychZnacek::NastavStatus(quint16& status, quint16 bit)
{
    status = m_reader.DejBoolParametr() ? (status | bit) : (status & ~bit);
}

// Reads up to the link's own END, starting from default flags that rows change bit by bit. Returns
// false for a link to be dropped: a plain one with neither length nor gap, or a character without
// a valid code or a positive length.
bool TCteniLiniovychZnacek::CtiClanek(TLinZnacka& l, bool font)
{
    l = TLinZnacka();
    l.Petrklic = font;
    l.Status = font ? 15 : 75;
    while (!m_reader.Konec()) {
        const auto r = m_reader.DejRadek();
        if (r.JeToInfo && r.HodnotaParametru == u"END") break;
        if (!r.JeToParametr) continue;
        const QString& k = r.NazevParametru;
        if (k == u"VELIKOST")
            l.Velikost = mm_m(m_reader.DejRealParametr());
        else if (k == u"UHEL")
            l.Uhel = NormalDegrees(m_reader.DejRealParametr());
        else if (k == u"VZDALENOST")
            l.Vzdalenost = mm_m(m_reader.DejRealParametr());
        else if (k == u"SILA")
            l.Sila = m_reader.DejRealParametr();
        else if (k == u"SOUBOR" && font)
            l.Soubor = r.HodnotaParametru.trimmed();
        else if (k == u"KOD" && font) {
            const int kod = m_reader.DejLongIntParametr();
            l.Kod = kod >= 1 && kod <= 255 ? kod : 0;
        } else if (k == u"NATACET")
            NastavStatus(l.Status, lsNatacet);
        else if (k == u"LAMATZNACKU")
            NastavStatus(l.Status, lsLamatZnacku);
        else if (k == u"LAMATMEZERU" && !font)
            NastavStatus(l.Status, lsLamatMezeru);
        else if (k == u"CENTROVAT")
            NastavStatus(l.Status, lsCentrovat);
        else if (k == u"KRESLITPOSLEDNI")
            NastavStatus(l.Status, lsKreslitPosledni);
        else if (k == u"KRESLITZBYTEK")
            NastavStatus(l.Status, lsKreslitZbytek);
        else if (k == u"PRVNIBOD")
            NastavStatus(l.Status, lsPrvniBod);
        else if (k == u"POSLEDNIBOD")
            NastavStatus(l.Status, lsPosledniBod);
        else if (k == u"LOMBOD")
            NastavStatus(l.Status, lsLomBod);
        else if (k == u"LOMBOD0")
            NastavStatus(l.Status, lsLomBod0);
        else if (k == u"LOMBOD1")
            NastavStatus(l.Status, lsLomBod1);
    }
    if (!font) {
        if (l.Velikost == 0 && l.Vzdalenost == 0) return false;
        l.VyrobDefinici();
        return true;
    }
    if (l.Kod == 0 || !(l.Velikost > 0)) return false;
    l.Mezera = {l.Vzdalenost, 0};
    const QString path = QDir(m_symbolDirectory).filePath(l.Soubor);
    // Links from the same file as the one before reuse the loaded font. A failed read is
    // remembered too and not tried again for that path.
    if (path != m_fontFile) {
        m_fontFile = path;
        QByteArray bytes;
        m_fontOk = ReadSymbolFileBytes(path, bytes) && m_font.Read(bytes, true);
    }
    // The link stays in the chain without strokes, so its lengths still count there. A zero width
    // must not reach the division below.
    if (!m_fontOk || !m_font.HasChar(l.Kod) || m_font.Width(l.Kod) == 0) return true;
    const double f = l.Velikost / m_font.Width(l.Kod);
    for (const TStrokeFontData::Point& p : m_font.Strokes(l.Kod))
        l.Definice.push_back({p.Draw, Turn({p.X * f, p.Y * f}, l.Uhel), {}});
    // Strokes are scaled so the character's width equals Velikost: width 20 and length 0.004 turn
    // x = 10 into 0.002. The last point is then moved onto the line, because drawing takes it as
    // the link's end.
    if (!l.Definice.empty()) l.Definice.back().Sour = {l.Velikost, 0};
    return true;
}

bool TCteniLiniovychZnacek::CtiRetez(TRetezovaZnacka& c)
{
    c = TRetezovaZnacka();
    while (!m_reader.Konec()) {
        const auto r = m_reader.DejRadek();
        if (r.JeToInfo) {
            if (r.HodnotaParametru == u"END") break;
            const bool font = r.HodnotaParametru == u"PETRKLIC";
            if (font || r.HodnotaParametru == u"CLANEK") {
                TLinZnacka l;
                // The link reader consumes its own END, so an END seen in this loop closes the
                // chain.
                if (CtiClanek(l, font)) c.Znacky.push_back(std::move(l));
            }
            continue;
        }
        if (!r.JeToParametr) continue;
        const QString& k = r.NazevParametru;
        if (k == u"ZAKLADNIZNACKA")
            c.ZakladniZnacka = m_reader.DejIntParametr();
        else if (k == u"VZDALENOST")
            c.Vzdalenost = mm_m(m_reader.DejRealParametr());
        else if (k == u"STRANA") {
            const QString v = r.HodnotaParametru.toUpper();
            // The first of the three letters decides: "vlevo" meets L first and gives true, "pole"
            // meets P first and gives false, as does a value with none of them.
            const int at = int(v.indexOf(QRegularExpression(QStringLiteral("[LPR]"))));
            c.Vlevo = at >= 0 && v[at] == u'L';
        } else if (k == u"BARVA")
            c.Barva = m_reader.DejIntParametr();
        else if (k == u"KRESLITPRVNI")
            NastavStatus(c.Status, lsSkosit);
        else if (k == u"HARMONIKA")
            NastavStatus(c.Status, lsHarmonika);
        else if (k == u"SILA")
            c.Sila = m_reader.DejRealParametr();
    }
    // A chain without links is still worth keeping when ZakladniZnacka is not negative; it draws
    // as a plain line.
    return c.ZakladniZnacka >= 0 || !c.Znacky.empty();
}

// With Kod 0 nothing is searched and reading starts at the reader's current row. Otherwise the KOD
// row must directly follow the symbol's heading to be found. Returns null when the code is not
// found or negative, or when no chain was read.
std::unique_ptr<TLiniovaZnacka> TCteniLiniovychZnacek::CtiLiniovouZnacku(qint32 Kod)
{
    auto z = std::make_unique<TLiniovaZnacka>();
    if (Kod != 0) {
        for (;;) {
            if (m_reader.Konec()) return nullptr;
            const auto r = m_reader.DejRadek();
            if (!(r.JeToInfo && r.HodnotaParametru == u"LINIOVAZNACKA")) continue;
            const auto next = m_reader.DejRadek();
            if (next.JeToParametr && next.NazevParametru == u"KOD" && m_reader.DejLongIntParametr() == Kod)
                break;
            // The row may itself be the next symbol's heading, so it goes back to be tested again.
            m_reader.VratRadek();
        }
        z->Kod = Kod;
    }
    while (!m_reader.Konec()) {
        const auto r = m_reader.DejRadek();
        if (r.JeToInfo && r.HodnotaParametru == u"END") break;
        if (r.JeToInfo && r.HodnotaParametru == u"RETEZ") {
            TRetezovaZnacka c;
            // Added at the front, so the chain read last is drawn first and the earlier ones go
            // over it.
            if (CtiRetez(c)) z->Znacky.insert(z->Znacky.begin(), std::move(c));
            continue;
        }
        if (!r.JeToParametr) continue;
        if (r.NazevParametru == u"KOD")
            z->Kod = m_reader.DejLongIntParametr();
        else if (r.NazevParametru == u"NAZEV")
            z->Nazev = r.HodnotaParametru.left(30);
        else if (r.NazevParametru == u"NAHRADNIZNACKA")
            z->NahradniZnacka = m_reader.DejIntParametr();
    }
    if (z->Kod < 0 || z->Znacky.empty()) return nullptr;
    return z;
}

// ---- library ----

TLinioveZnacky::TLinioveZnacky(const QString& ASoubor, const QString& symbolDirectory)
    : m_file(ASoubor), m_symbolDirectory(symbolDirectory)
{
}

// Opens and searches the file from the start on each call. The library owns the symbol; the
// returned pointer stays good as the list grows, because the list holds pointers.
TLiniovaZnacka* TLinioveZnacky::PridejZnackuDleKodu(qint32 AKod)
{
    bool ok = false;
    TCteniParametru reader(m_file, ok);
    if (!ok) return nullptr;
    TCteniLiniovychZnacek cteni(reader, m_scale, m_symbolDirectory);
    auto z = cteni.CtiLiniovouZnacku(AKod);
    if (!z) return nullptr;
    z->Kod = AKod;
    m_symbols.push_back(std::move(z));
    return m_symbols.back().get();
}

// Never returns null. An unknown code is reported to the hook and stored as a symbol with one
// empty chain, which draws the plain line. Later calls find that entry, so the file is not
// searched and the hook not called again for it.
TLiniovaZnacka* TLinioveZnacky::VratZnackuDleKodu(qint32 AKod)
{
    for (const auto& z : m_symbols)
        if (z->Kod == AKod) return z.get();
    if (TLiniovaZnacka* z = PridejZnackuDleKodu(AKod)) return z;
    if (m_hook) m_hook(QStringLiteral("LIN symbol ") + QString::number(AKod) + QStringLiteral(" Err"));
    auto z = std::make_unique<TLiniovaZnacka>();
    z->Kod = AKod;
    z->Znacky.emplace_back();
    m_symbols.push_back(std::move(z));
    return m_symbols.back().get();
}
