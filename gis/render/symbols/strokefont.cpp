/*
 * Reads vector font files into strokes per character, and measures and draws texts with them on a
 * sink. TBGIFont keeps one text record and one loaded font. ZobrazText takes the pen from the
 * text's style or height, loads the font and hands over to PisTextFinal, which sends moves and
 * lines to the sink. The functions for height, spacing and width turn the units of the record into
 * metres, and the outline uses the same ones, so a change in one mode has to be made in all of
 * them and in the setters.
 */
#include "gis/render/symbols/strokefont.h"

#include "core/model/typeinfo.h"
#include "gis/engine/enginedirs.h"
#include "gis/render/symbols/symboltext.h"

#include "platform/ui/userinteraction.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <numbers>

namespace {

constexpr double DidotPoint = 0.000376;  // metres
// Every position inside the font is counted from this byte of the file, not from its start.
constexpr int HeaderOffset = 128;

const char* const FontNames[]
    = {"Bold", "Euro", "Goth", "Lcom", "Litt", "Sans", "Scri", "Simp", "Trip", "Tscr"};

// Bit 7 is dropped and the other seven are read as two's complement, giving -64 to 63: 63 stays
// 63, 64 becomes -64 and 127 becomes -1.
qint8 Signed7(quint8 b)
{
    const int v = b & 0x7F;
    return qint8(v >= 64 ? v - 128 : v);
}

int U16(const QByteArray& d, int at) { return quint8(d[at]) | (quint8(d[at + 1]) << 8); }

double NormalAngle(double radians)
{
    const double full = 2 * std::numbers::pi;
    double a = std::fmod(radians, full);
    if (a < 0) a += full;
    // A tiny negative angle plus the full turn can round to the full turn itself; this keeps the
    // result below it.
    if (a >= full) a = 0;
    return a;
}

}  // namespace

// Takes the whole file or nothing: any failure resets the object, so no half-filled tables are
// left. The reason goes to error, which may be null.
bool TStrokeFontData::Read(const QByteArray& file, bool requireSignature, QString* error)
{
    auto fail = [&](const QString& why) {
        *this = TStrokeFontData();
        if (error) *error = why;
        return false;
    };
    if (requireSignature && !file.startsWith(QByteArray("PK\x08\x08", 4)))
        return fail(QStringLiteral("soubor nezačíná podpisem vektorového fontu"));
    // The 16 bytes after the offset hold every header field read below, so those reads need no
    // check of their own.
    if (file.size() < HeaderOffset + 16) return fail(QStringLiteral("soubor je kratší než hlavička"));
    const QByteArray d = file.mid(HeaderOffset);
    const int count = quint8(d[1]);
    const int first = quint8(d[4]);
    const int vectors = U16(d, 5);
    const int capital = quint8(d[8]);
    // Each character takes two bytes for the place of its strokes and one for its width, in two
    // tables one after the other. With 10 characters the tables end at byte 46.
    if (16 + 3 * count > d.size()) return fail(QStringLiteral("tabulka znaků přesahuje konec souboru"));
    m_count = count;
    m_first = first;
    m_capital = capital;
    m_widths.assign(count, 0);
    m_strokes.assign(count, {});
    for (int i = 0; i < count; ++i) {
        m_widths[i] = quint8(d[16 + 2 * count + i]);
        qint64 at = qint64(vectors) + U16(d, 16 + 2 * i);
        std::vector<Point>& strokes = m_strokes[i];
        for (;;) {
            if (at + 2 > d.size())
                return fail(QStringLiteral("tahy znaku %1 přesahují konec souboru").arg(first + i));
            const quint8 a = quint8(d[at]);
            const quint8 b = quint8(d[at + 1]);
            at += 2;
            // Two zero bytes end the character. A line to the origin is still possible, as its
            // second byte has bit 7 set.
            if (a == 0 && b == 0) break;
            strokes.push_back({Signed7(a), Signed7(b), (b & 0x80) != 0});
        }
    }
    return true;
}

const std::vector<TStrokeFontData::Point>& TStrokeFontData::Strokes(int code) const
{
    // Static, so that the reference returned for a missing character stays valid.
    static const std::vector<Point> none;
    return HasChar(code) ? m_strokes[code - m_first] : none;
}

QString FontBaseName(int fontType)
{
    return QString::fromLatin1(fontType >= 1 && fontType <= 10 ? FontNames[fontType - 1] : "Simp");
}

QString FontExtension(TCodePage codePage)
{
    switch (codePage) {
    case TCodePage::cpIBM:
        return QStringLiteral(".CHR");
    case TCodePage::cpLatin2:
        return QStringLiteral(".LVF");
    default:
        return QStringLiteral(".KVF");
    }
}

// The inverse of FontBaseName for the ten names, compared with upper and lower case as they stand:
// "Goth" is 3. Names beginning with FONT give 99, any other name 8, which is "Simp".
int FontSouborNaTyp(const QString& name)
{
    for (int i = 0; i < 10; ++i)
        if (name == QLatin1String(FontNames[i])) return i + 1;
    if (name.startsWith(QLatin1String("FONT"))) return 99;
    return 8;
}

KAVRA_IMPLEMENT(TBGIBaseElement, "Symbols")
KAVRA_IMPLEMENT(TRectBGIElement, "Symbols")
KAVRA_IMPLEMENT(TBGIText, "Symbols")
KAVRA_IMPLEMENT(TBGIFont, "Symbols")

void TBGIText::DescribeClass(TClassBuilder<TBGIText>& b)
{
    using E = TBGIText;
    b.prop(
        "Cislo", [](E* e) { return e->Cislo; }, [](E* e, qint32 v) { e->Cislo = v; });
    b.prop(
        "Druh", [](E* e) { return e->Druh; }, [](E* e, qint16 v) { e->Druh = v; });
    b.prop(
        "Barva", [](E* e) { return e->Barva; }, [](E* e, qint16 v) { e->Barva = v; });
    b.prop(
        "Znacka", [](E* e) { return e->Znacka; }, [](E* e, qint16 v) { e->Znacka = v; });
    b.prop(
        "Presnost", [](E* e) { return e->Presnost; }, [](E* e, quint8 v) { e->Presnost = v; });
}

void TBGIText::Assign(const TBGIText& other)
{
    if (&other == this) return;
    // Copies just the part with the text fields; the rectangle, the position and CS lie outside it
    // and are copied one by one.
    static_cast<TBGITextFields&>(*this) = other;
    FRect = other.FRect;
    SetX(other.GetX());
    SetY(other.GetY());
    SetCS(other.CS());
}

void TBGIFont::DescribeClass(TClassBuilder<TBGIFont>& b)
{
    // The font's own record; a record written here is copied into it, so
    // that the font never draws with one freed elsewhere.
    b.prop(
         "TextInfo", [](TBGIFont* f) { return static_cast<TElement*>(&f->m_text); },
         [](TBGIFont* f, TElement* v) {
             // A null or an element of another class fails the cast and leaves the record as it
             // was.
             if (auto* t = dynamic_cast<TBGIText*>(v)) f->NastavInfo(*t);
         })
        .never();
}

TBGIFont::TBGIFont() : TBGIFont(EngineServiceDirectory(), EngineServiceDirectory()) { }

TBGIFont::TBGIFont(const QString& fontDirectory, const QString& symbolDirectory)
    : m_fontDirectory(fontDirectory)
{
    if (!symbolDirectory.isEmpty())
        m_styles.LoadFile(QDir(symbolDirectory).filePath(QStringLiteral("Styly.txt")));
}

void TBGIFont::Chyba(int Jaka, const QString& Dodatek)
{
    QString text;
    switch (Jaka) {
    case 2:
        // A file that cannot be opened is told once for each font object, as drawing many texts
        // would otherwise repeat the message.
        if (m_chybaFontu) return;
        m_chybaFontu = true;
        text = QStringLiteral("Nelze otevřít soubor vektorového fontu: ") + Dodatek;
        break;
    case 3:
        text = QStringLiteral("Nedostatečná velikost paměti");
        break;
    default:
        text = QStringLiteral("Chyba v načtení vektorového fontu ") + Dodatek;
        break;
    }
    dx::ui::ui().message(text, dx::ui::MessageKind::Error);
}

bool TBGIFont::NovyFont(int TypFontu, TCodePage KodJazyka)
{
    // The same type and code page give the earlier result without reading the file, a failure
    // included, so a missing font is not looked for at every text.
    if (m_aktualniFont == TypFontu && m_aktualniKod == int(KodJazyka)) return m_ok;
    m_aktualniFont = TypFontu;
    m_aktualniKod = int(KodJazyka);
    const QString path = QDir(m_fontDirectory).filePath(FontBaseName(TypFontu) + FontExtension(KodJazyka));
    return NovyFontSoubor(path, false);
}

bool TBGIFont::NovyFontSoubor(const QString& path, bool requireSignature)
{
    // Cleared first, so that every early return leaves the font marked as unusable.
    m_ok = false;
    m_file = path;
    QByteArray bytes;
    if (!ReadSymbolFileBytes(path, bytes)) {
        m_data = TStrokeFontData();
        Chyba(2, path);
        return false;
    }
    QString why;
    if (!m_data.Read(bytes, requireSignature, &why)) {
        // A file that is not a stroke font draws nothing; a symbol font
        // without its signature is left unusable without a message.
        if (!requireSignature) Chyba(4, why);
        return false;
    }
    m_ok = true;
    return true;
}

void TBGIFont::NastavData(TStrokeFontData data)
{
    m_data = std::move(data);
    m_ok = true;
    m_file.clear();
}

// Without a sink heights in points become 0, while those in millimetres still work at the 5000
// given below.
double TBGIFont::Scale() const { return m_sink ? m_sink->Scales().Scale : 0; }
double TBGIFont::VirtualScale() const { return m_sink ? m_sink->Scales().VirtualScale : 5000; }

// Gives the metres for one unit of the font. In mode 1 without T30 the height is that factor
// already; otherwise the height in metres is divided by the capital height. With T30 and mode 2, 3
// mm at 5000 is 15 m, and a capital height of 12 makes it 1.25.
double TBGIFont::VratKoefVysky()
{
    const TBGIText& t = m_text;
    if (!t.Has(T30) && t.RezimTextu == 1) return t.Vyska;
    const int cap = m_data.VyskaZnaku();
    if (cap == 0) {
        Chyba(4, QString());
        return 0;
    }
    if (t.Has(T30) && t.RezimTextu == 1) return t.Vyska / cap;
    if (t.Has(T30) && t.RezimTextu == 2) return VirtualScale() * t.Vyska / 1000 / cap;
    return Scale() * t.Vyska * DidotPoint / cap;
}

// The spacing is in metres in mode 1 with or without T30, and it is not multiplied by the height
// or the width factor.
double TBGIFont::VratRozestupy() const
{
    const TBGIText& t = m_text;
    if (t.RezimTextu == 1) return t.Rozestupy;
    if (t.Has(T30) && t.RezimTextu == 2) return VirtualScale() * t.Rozestupy / 1000;
    return Scale() * t.Rozestupy * DidotPoint;
}

// Has the same cases as VratKoefVysky, but for the full capital height. 10 points at scale 5000
// are 5000 * 10 * 0.000376 = 18.8 m.
double TBGIFont::VyskaTextuVMetrech() const
{
    const TBGIText& t = m_text;
    if (t.Has(T30) && t.RezimTextu == 1) return t.Vyska;
    if (t.Has(T30) && t.RezimTextu == 2) return MeritkoNaMetry(t.Vyska);
    if (!t.Has(T30) && t.RezimTextu == 1) return t.Vyska * m_data.VyskaZnaku();
    return Scale() * t.Vyska * DidotPoint;
}

double TBGIFont::SirkaTextu(const QByteArray& T)
{
    const double h = VratKoefVysky();
    const double s = VratRozestupy();
    double sum = 0;
    int n = 0;
    for (int i = 0; i < std::min<qsizetype>(T.size(), 255); ++i) {
        const int code = quint8(T[i]);
        if (!m_data.HasChar(code)) continue;
        sum += m_data.Width(code);
        ++n;
    }
    // Spacing lies only between the characters found. Two characters of 12 units at 1.25 m, width
    // factor 1 and spacing 0.5 make 30 + 0.5 = 30.5 m.
    return n == 0 ? 0 : sum * h * m_text.KoefSirky + (n - 1) * s;
}

void TBGIFont::PisTextFinal(const QByteArray& TextString)
{
    if (!m_ok || !m_sink) return;
    const double h = VratKoefVysky();
    const double s = VratRozestupy();
    const double w = h * m_text.KoefSirky;
    const double smer = m_text.Smer;
    const double sklon = m_text.Sklon;
    const double shear = sklon != 0 ? std::sin(sklon) / std::cos(sklon) : 0;
    const double cs = std::cos(smer), sn = std::sin(smer);
    TDoubleCoord p = m_text.VychoziBod;
    m_sink->MoveTo(p);
    for (int i = 0; i < std::min<qsizetype>(TextString.size(), 255); ++i) {
        const int code = quint8(TextString[i]);
        if (!m_data.HasChar(code)) continue;
        TDoubleCoord last = p;
        for (const TStrokeFontData::Point& pt : m_data.Strokes(code)) {
            double x = pt.X * w;
            const double y = pt.Y * h;
            // The slant must come before the turn, as it is measured along the baseline of the
            // text.
            if (sklon != 0) x += y * shear;
            const TDoubleCoord q = smer == 0 ? TDoubleCoord {p.X + x, p.Y + y}
                                             : TDoubleCoord {p.X + x * cs - y * sn, p.Y + x * sn + y * cs};
            if (pt.Draw)
                m_sink->LineTo(q);
            else
                m_sink->MoveTo(q);
            last = q;
        }
        // The next character starts from the last point of this one plus the spacing, not from the
        // width table, so the final stroke point of a character sets its advance.
        p = smer == 0 ? TDoubleCoord {last.X + s, last.Y} : TDoubleCoord {last.X + s * cs, last.Y + s * sn};
    }
}

void TBGIFont::ZobrazText(bool NastavitDruh)
{
    if (!m_sink) return;
    if (NastavitDruh && m_text.Has(T30) && !m_text.Has(txtZmena) && !m_styles.IsEmpty()) {
        // A type without a style leaves m_sila untouched, so it is cleared here to keep out the
        // pen of an earlier text.
        m_sila = 0;
        NastavInfoPodleDruhu(m_text.Druh);
        m_sink->SetPenWidth(m_sila);
    } else {
        m_sink->SetPenWidth(m_sink->Scales().PageLengthHoriz(VyskaTextuVMetrech() / 10));
    }
    // Has to follow the style, which may have changed the font of the record.
    NovyFont(m_text.Font, m_text.CodePage);
    if (!m_ok) return;
    PisTextFinal(m_text.Veta);
    if (m_text.Has(Podtrzeni)) {
        const double H = VyskaTextuVMetrech();
        const double W = SirkaTextu(m_text.Veta);
        const double cs = std::cos(m_text.Smer), sn = std::sin(m_text.Smer);
        const TDoubleCoord o = m_text.VychoziBod;
        auto at = [&](double x, double y) {
            return TDoubleCoord {o.X + x * cs - y * sn, o.Y + x * sn + y * cs};
        };
        // The underline runs a fifth of the height below the baseline, at -3 m for a text of 15 m.
        // It turns with the text but is not slanted.
        m_sink->MoveTo(at(0, -H / 5));
        m_sink->LineTo(at(W, -H / 5));
    }
}

// Changes x and y in place: slant, turn, then shift. With no slant and a quarter turn, (0, 15)
// becomes (-15, 0) plus the position.
void TBGIFont::UpravR(double PozX, double PozY, double& x, double& y, double Sm, double Skl)
{
    x = x + y * std::sin(Skl) / std::cos(Skl);
    const double rx = x * std::cos(Sm) - y * std::sin(Sm);
    const double ry = x * std::sin(Sm) + y * std::cos(Sm);
    x = rx + PozX;
    y = ry + PozY;
}

void TBGIFont::OpsanyKosodelnik(TDoubleCoord& LLD, TDoubleCoord& PPD, TDoubleCoord& LLH, TDoubleCoord& PPH)
{
    // The width, and in one mode the height, come from the font's tables, so the right font has to
    // be loaded before they are asked for.
    NovyFont(m_text.Font, m_text.CodePage);
    const double H = VyskaTextuVMetrech();
    const double W = SirkaTextu(m_text.Veta);
    const TDoubleCoord o = m_text.VychoziBod;
    auto corner = [&](double x, double y) {
        UpravR(o.X, o.Y, x, y, m_text.Smer, m_text.Sklon);
        return TDoubleCoord {x, y};
    };
    LLD = o;
    PPD = corner(W, 0);
    LLH = corner(0, H);
    PPH = corner(W, H);
}

void TBGIFont::CalculateOpsanyObdelnik()
{
    TDoubleCoord a, b, c, d;
    OpsanyKosodelnik(a, b, c, d);
    const TDoubleCoord pts[] = {a, b, c, d};
    // The upright rectangle around the four corners, which for a turned or slanted text is larger
    // than the text's own parallelogram.
    m_text.FRect = BoundsOf(pts);
}

void TBGIFont::NastavSmerTextu(double degrees)
{
    m_text.Smer = NormalAngle(degrees * std::numbers::pi / 180);
}
void TBGIFont::NastavSklonTextu(double degrees)
{
    m_text.Sklon = NormalAngle(degrees * std::numbers::pi / 180);
}

double TBGIFont::BodyNaMetry(double body) const { return Scale() * body * DidotPoint; }

double TBGIFont::MeritkoNaMetry(double mm) const { return VirtualScale() * mm / 1000; }

double TBGIFont::MetryNaMeritko(double metres) const
{
    return VirtualScale() == 0 ? 0 : metres * 1000 / VirtualScale();
}

double TBGIFont::MetryNaBody(double metres) const
{
    return Scale() == 0 ? 0 : metres / (Scale() * DidotPoint);
}

void TBGIFont::NastavVyskuTextu(double height)
{
    NovyFont(m_text.Font, m_text.CodePage);
    // Without a usable font the given height is not stored and 1.0 takes its place.
    m_text.Vyska = m_ok && m_data.VyskaZnaku() != 0 ? height : 1.0;
}

void TBGIFont::NastavVyskuTextuVMetrech(double metres)
{
    // The inverse of VyskaTextuVMetrech in each of its cases, so that the
    // text is drawn as high as it was set.
    const TBGIText& t = m_text;
    if (t.Has(T30) && t.RezimTextu == 1) {
        m_text.Vyska = metres;
    } else if (t.Has(T30) && t.RezimTextu == 2) {
        m_text.Vyska = MetryNaMeritko(metres);
    } else if (!t.Has(T30) && t.RezimTextu == 1) {
        NovyFont(t.Font, t.CodePage);
        // Undoes the product with the capital height: 15 m at a capital height of 12 is stored as
        // 1.25. A zero capital height would divide by zero, so the metres are kept as they are.
        m_text.Vyska = m_data.VyskaZnaku() == 0 ? metres : metres / m_data.VyskaZnaku();
    } else {
        m_text.Vyska = MetryNaBody(metres);
    }
}

// Copies the look of a style into the record and leaves the text, its position and its direction
// alone. An unknown code changes nothing. Style slants are in degrees, the record's in radians.
void TBGIFont::NastavInfoPodleDruhu(int ADruh)
{
    const TTextStyle* style = m_styles.GetStyleOfCode(ADruh);
    if (!style) return;
    m_text.RezimTextu = style->RezimTextu;
    m_text.Font = quint8(style->Font);
    m_text.Vyska = style->Vyska;
    m_text.KoefSirky = style->KoefSirky;
    m_text.Sklon = NormalAngle(style->Sklon * std::numbers::pi / 180);
    m_text.Rozestupy = style->Rozestupy;
    m_text.Barva = qint16(style->Barva);
    m_text.Znacka = qint16(style->DruhCary);
    // The pen is in millimetres at the virtual scale: 0.25 at 5000 is 1.25 m, which the sink's
    // scales turn into its own units.
    m_sila = m_sink ? m_sink->Scales().PageLengthHoriz(style->SilaPera / 1000 * VirtualScale()) : 0;
}
