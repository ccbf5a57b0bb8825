// The storey table of the management book: its columns, its head in the
// three languages, the management-set line, the rows of species, damage and
// afforestation, the totals rows and the rules of a row.
#include "gui/canvas/canvas.h"
#include "gui/print/hkcontext.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/records/records.h"
#include "forest/records/totals.h"

#include <QStringList>
#include <algorithm>
#include <cassert>
#include <vector>

namespace {

QString Tx(const char* utf8) { return QString::fromUtf8(utf8); }

// Only three languages are told apart here. Where the Austrian wording differs, the head asks
// c.opt.Jazyk itself.
enum TLang { kCz = 0, kDe = 1, kEn = 2 };

// German is asked first, and Czech is what remains when neither German nor English is set.
TLang Lang(const THKContext& c)
{
    if (c.opt.German()) return kDe;
    return c.opt.English() ? kEn : kCz;
}

QString L3(const THKContext& c, const char* cz, const char* de, const char* en)
{
    return HKText3(c, cz, de, en);
}

// "|" marks a line break in the headings. An empty text gives an empty list, where split alone
// would give one empty line, so callers that loop over the lines draw nothing for it.
QStringList Lines(const QString& text)
{
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('|'));
}

QString Str(TElement* e, const char* name) { return e->GetPropertyStringByName(QString::fromLatin1(name)); }
qint32 Int(TElement* e, const char* name) { return e->GetPropertyIntByName(QString::fromLatin1(name)); }
double Flt(TElement* e, const char* name) { return e->GetPropertyFloatByName(QString::fromLatin1(name)); }
QString IntText(TElement* e, const char* name) { return QString::number(Int(e, name)); }
// Used where a zero should leave the cell empty; IntText is used where the zero is to be printed.
QString NonZero(TElement* e, const char* name) { return NonZeroNumberTextOrEmpty(IntText(e, name)); }
QString Fixed2(double v) { return QString::number(v, 'f', 2); }

int L(const THKContext& c) { return c.lineHeight; }
int Rnd(double v) { return RoundHalfEven(v); }

void White(THKContext& c) { c.canvas->SetBrushColor(QColor(0xFF, 0xFF, 0xFF)); }

void ValueFont(THKContext& c) { HKFont(c, c.valueSize, true); }

// Ends one inset before the column's edge, while RightTight below keeps only 0.05 cm and so leaves
// more room for the figures of narrow columns.
void RightIn(THKContext& c, double endCm, int y, const QString& text) { HKValueRight(c, endCm, y, text); }
// A value ending 0.05 cm before the column's right edge.
void RightTight(THKContext& c, double endCm, int y, const QString& text)
{
    if (!text.isEmpty()) HKTextRight(c, c.X(endCm - 0.05), y, text);
}
void CenterIn(THKContext& c, double fromCm, double toCm, int y, const QString& text)
{
    HKValueCentered(c, fromCm, toCm, y, text);
}

// The text height of the current row. It follows c.rowY, so read it only after EnsureRowFits,
// which may move the row to a new page.
int RowTextY(const THKContext& c) { return c.RowText(c.rowY); }

}  // namespace

QString HKText3(const THKContext& c, const char* cz, const char* de, const char* en)
{
    switch (Lang(c)) {
    case kDe:
        return Tx(de);
    case kEn:
        return Tx(en);
    default:
        return Tx(cz);
    }
}

// An empty text makes no canvas call, so the callers can pass on a blank value without testing it.
void HKValueRight(THKContext& c, double endCm, int y, const QString& text)
{
    if (!text.isEmpty()) HKTextRight(c, c.X(endCm) - c.inset, y, text);
}

void HKValueCentered(THKContext& c, double fromCm, double toCm, int y, const QString& text)
{
    if (!text.isEmpty()) HKTextCentered(c, c.X(fromCm), c.X(toCm), y, text);
}

// A single line stands on the row's text height. Two lines are spread around it: at a line height
// of 100 the first goes up by 17 and the second down by 29. Lines after the second are not drawn,
// and an empty text draws nothing.
void HKLabel(THKContext& c, int x, int rowTextY, const QString& text)
{
    const QStringList lines = Lines(text);
    if (lines.size() == 1) {
        HKTextLeft(c, x, rowTextY, lines[0]);
    } else if (lines.size() >= 2) {
        HKTextLeft(c, x, rowTextY - Rnd(0.17 * L(c)), lines[0]);
        HKTextLeft(c, x, rowTextY + Rnd(0.29 * L(c)), lines[1]);
    }
}

// ---- columns ------------------------------------------------------------------------

THKTableColumns HKTableColumns(const THKContext& c)
{
    const bool de = c.opt.German();
    const bool en = c.opt.English();
    const bool park = HKEditions(c).park;
    // The edges are in centimetres and become canvas units through c.X. The head, each row and the
    // totals compute them anew from the options, so the options must stay the same within a table
    // or the columns would not meet.
    THKTableColumns t;
    // "g": the columns left of the phenotype follow the table's left edge
    // when the genetics columns move it to 1.2 cm.
    double g = 0;
    t.left = de ? 0.9 : 1.3;
    if (c.opt.GenPuvod) {
        // The shift is taken before t.left is overwritten. German pages get 1.2 - 0.9 = 0.3 and
        // the others 1.2 - 1.3 = -0.1, so the management-set column ends at 2.4 in both cases.
        g = 1.2 - t.left;
        t.left = 1.2;
    }
    // "p" and "P": the thinning-per-ha column takes its room from the left.
    const double p = c.opt.probirkuPoHA ? -0.25 : 0;
    const double P = c.opt.probirkuPoHA ? -0.55 : 0;
    t.hsEnd = (de ? 2.1 : 2.5) + g;
    t.ageEnd = (de ? 2.65 : 3.05) + g;
    t.zakmEnd = (de ? 3.1 : 3.5) + g;
    t.drEnd = 4.2 + g;
    t.zastEnd = 4.83 + g;
    t.tlEnd = 5.65 + g;
    t.vyskaEnd = 6.33 + g;
    t.hmotEnd = t.vyskaEnd + (park ? 0.8 : 0.95);
    t.bonAEnd = t.hmotEnd + (park ? 0.5 : 0.65);
    // In the park edition the columns are narrowed to win room for the needle years: without a
    // shift this edge is 6.33 + 0.8 + 0.5 + 0.5 = 8.13, and the needle column runs from there to
    // 8.68. Otherwise needleStart and fenStart are both 8.6 plus the shift, and the column has no
    // width.
    t.bonREnd = park ? t.bonAEnd + 0.5 : 8.6 + g;
    t.needleStart = t.bonREnd;
    t.fenStart = park ? 8.68 + g : 8.6 + g;
    // From here on the shift "g" is no longer added; the phenotype column takes up the difference
    // in its own width.
    t.fenEnd = 9.23;
    t.poskDEnd = 9.85 + p;
    t.poskREnd = 10.4 + p;
    t.imisEnd = 11.13 + P;
    t.quality = c.opt.Tisk_Kvality_Dreviny_Misto_Sousi;
    const double stockHaEnd = en ? 11.9 : (de ? 11.8 : 11.9) + P;
    // The wood quality takes the place of the dead-wood column. On a Czech page without thinning
    // per ha, quality runs from 11.13 to 11.7 and the stock per ha from 11.7 to 12.65, which is
    // also sousEnd, so nothing is left for dead wood.
    if (t.quality) {
        t.kvalStart = t.imisEnd;
        t.kvalEnd = (de ? 11.8 : 11.9) + P - 0.2;
        t.zasHaStart = t.kvalEnd;
        t.zasHaEnd = 12.65 + P;
    } else {
        // Without the quality its column shrinks to no width at imisEnd, and the stock per ha
        // starts right there.
        t.kvalStart = t.kvalEnd = t.imisEnd;
        t.zasHaStart = t.imisEnd;
        t.zasHaEnd = stockHaEnd;
    }
    t.sousEnd = 12.65 + P;
    t.zasCelEnd = 13.55 + P;
    t.tvNalEnd = 14.35 + P;
    t.tvPEnd = 15.2 + P;
    // The per-ha thinning lies between tvPEnd and this fixed edge. With the option tvPEnd is 15.2
    // - 0.55 = 14.65, which gives a column of 0.55 cm; without it both edges are 15.2.
    t.tvHaEnd = 15.2;
    t.tvEnd = 16.05;
    t.toPEnd = 17.0;
    t.toEnd = 17.83;
    t.proNalEnd = 18.55;
    t.proPEnd = 19.4;
    t.zalStart = 19.4;
    t.zalDruhEnd = de ? 19.73 : 19.93;
    t.zalDrEnd = de ? 20.83 : 20.63;
    t.zalShareEnd = de ? 21.5 : 21.3;
    t.right = 22.3;
    // In a selection forest the diameter classes and the selection felling use the space from the
    // total stock to the afforestation, where the other pages have thinning, regeneration felling
    // and cleaning.
    t.vybStart = t.zasCelEnd;
    t.vybFelling = 18.2;
    return t;
}

// Gives boundary k of the six class columns, 0 on the left and 6 on the right. The step is a whole
// number, so the last column takes the remainder: over a span of 63 units the step is 10, boundary
// 5 lies at 50 and boundary 6 at 63.
int HKDiameterClassX(const THKContext& c, const THKTableColumns& t, int k)
{
    assert(k >= 0 && k <= 6);
    if (k == 6) return c.X(t.vybFelling);
    const int from = c.X(t.vybStart);
    return from + k * ((c.X(t.vybFelling) - from) / 6);
}

// Splits the phenotype column into four, with boundaries 0 to 4. At a width of 100 units they lie
// at 0, 18, 36, 75 and 100. The last is the column's own edge and not a sum of rounded parts, so
// it always meets the neighbouring column.
int HKGeneticsX(const THKContext& c, const THKTableColumns& t, int k)
{
    assert(k >= 0 && k <= 4);
    const int from = c.X(t.fenStart);
    const int to = c.X(t.fenEnd);
    const int w = to - from;
    const int a = Rnd(0.18 * w), b = Rnd(0.18 * w), r = Rnd(0.39 * w);
    switch (k) {
    case 0:
        return from;
    case 1:
        return from + a;
    case 2:
        return from + a + b;
    case 3:
        return from + a + b + r;
    default:
        return to;
    }
}

// THead takes its bottom from this height and the first row starts there, so both change together.
int HKTableHeadHeight(const THKContext& c) { return c.Dense() ? Rnd(3.0 * L(c)) : Rnd(2.5 * L(c)); }

// ---- head ---------------------------------------------------------------------------

namespace {

// Lays out one table head. The constructor fixes the columns and the vertical extent, Labels
// writes the headings and notes in spans where the group titles end, and Frame draws the rules by
// those notes. Labels must therefore run before Frame, or the rules would cut through the titles.
struct THead {
    THKContext& c;
    THKTableColumns t;
    int top = 0, bottom = 0;
    bool vyb = false;
    // The titles over groups of columns ("Poškození", "Zásoba v m3 b.k."
    // ...): their columns and the y just under their last line.
    struct TSpan {
        int x1 = 0, x2 = 0, below = 0;
    };
    std::vector<TSpan> spans;

    THead(THKContext& context, int headTop)
        : c(context),
          t(HKTableColumns(context)),
          top(headTop),
          bottom(headTop + HKTableHeadHeight(context)),
          vyb(HKSelectionForest(context))
    {
    }
    int Lh() const { return L(c); }
    // The turned lines start here and run upward. At a line height of 84 the Czech ones start 24
    // units above the bottom and the others 7, so the others have more height to run in.
    int Baseline() const { return bottom - (Lang(c) == kCz ? Rnd(Lh() / 3.5) : Rnd(Lh() / 12.0)); }
    int Top() const { return top + Lh() / 4; }
    // This level and the two below are counted from the bottom, and only Top from the top. In the
    // higher dense head the group titles and the lower headings thus move apart.
    int One() const { return bottom - Rnd(1.2 * Lh()); }
    int Two(int i) const { return bottom - Rnd((i == 0 ? 1.35 : 0.8) * Lh()); }
    int Three(int i) const
    {
        static const double dense[] = {1.8, 1.15, 0.55}, normal[] = {1.5, 1.0, 0.55};
        return bottom - Rnd((c.Dense() ? dense : normal)[i] * Lh());
    }

    // Turned lines written upward, the first 0.05 cm right of the column
    // start and each further 0.25 cm further.
    void Rotated(double startCm, const QString& text, double firstCm = 0.05, double stepCm = 0.25)
    {
        const QStringList lines = Lines(text);
        for (int i = 0; i < lines.size(); ++i)
            HKTextRotated(c, c.X(startCm + firstCm + i * stepCm), Baseline(), lines[i]);
    }
    void RotatedAt(int x, const QString& text) { HKTextRotated(c, x, Baseline(), text); }
    // Lines centred over the columns at the top, one-line, two-line or
    // three-line level.
    enum TLevel { kTop, kOne, kTwo, kThree };
    // This overload takes centimetres and the next one canvas units. The argument type alone
    // decides, so a whole number passed for centimetres would be read as canvas units.
    void Centered(double fromCm, double toCm, const QString& text, TLevel level)
    {
        Centered(c.X(fromCm), c.X(toCm), text, level);
    }
    void Centered(int x1, int x2, const QString& text, TLevel level)
    {
        const QStringList lines = Lines(text);
        for (int i = 0; i < lines.size(); ++i) {
            int y = 0;
            switch (level) {
            case kTop:
                y = Top() + i * Rnd(0.55 * Lh());
                break;
            case kOne:
                y = One() + i * Rnd(0.55 * Lh());
                break;
            case kTwo:
                // The index is held to the levels there are: a text with more lines than its level
                // allows would put the extra ones on top of the last.
                y = Two(qMin(i, 1));
                break;
            case kThree:
                y = Three(qMin(i, 2));
                break;
            }
            HKTextCentered(c, x1, x2, y, lines[i]);
        }
        // Only group titles are noted, since only they have column boundaries under them. For a
        // title of two lines at a line height of 40, "below" is the head's top plus 10, plus 22,
        // plus the text height.
        if (level == kTop && !lines.isEmpty())
            spans.push_back(
                {x1, x2, Top() + int(lines.size() - 1) * Rnd(0.55 * Lh()) + TextHeight(lines.last())});
    }
    // Without a canvas half a line height stands in for the measured text.
    int TextHeight(const QString& text) const { return c.canvas ? c.canvas->TextHeight(text) : Lh() / 2; }
    // A rule between columns over the head's height, but under the title
    // of the group it divides: no rule crosses a title.
    void ColumnRule(int x, bool strong)
    {
        // The rule starts at the head's top unless it lies inside a title's columns, more than one
        // unit from their edges. With a title over 100 to 200, a rule at 150 starts under the
        // title, while one at 100 or 101 keeps the full height. If several titles apply, the
        // lowest end counts.
        int from = top;
        for (const TSpan& s : spans)
            if (x > s.x1 + 1 && x < s.x2 - 1) from = std::max(from, s.below);
        if (strong)
            HKStrongLine(c, x, from, x, bottom);
        else
            HKThinLine(c, x, from, x, bottom);
    }
    void Unit(double startCm, const QString& text) { HKTextLeft(c, c.X(startCm) + c.inset, Top(), text); }

    void Labels();
    void Frame();
};

// Goes through the columns from left to right and writes each heading in the small font. Which
// columns get one depends on the language, the edition, the selection forest and the print
// options; the same conditions come back in Frame and in the row functions, so change them
// together.
void THead::Labels()
{
    const TLang lang = Lang(c);
    const bool austrian = c.opt.Jazyk == THKJazyk::Rakousko;
    const bool park = HKEditions(c).park;
    HKFont(c, c.smallSize, false);

    // Turned headings of the narrow columns.
    if (lang == kEn)
        Rotated(t.left, Tx("Manage-|ment set|of stands"), 0.05, 0.7 * 0.25);
    else
        Rotated(
            t.left, lang == kDe ? Tx("Betriebs-|form") : (park ? Tx("Typ vývoje|lesa") : Tx("Hosp.|soubor")));
    // In a selection forest the rows print no age, so the Czech head leaves its title out. The
    // diameter and height titles below go the same way, because the stem count is printed across
    // those two columns.
    if (!(lang == kCz && vyb)) Rotated(t.hsEnd, L3(c, "Věk", "Alter", "Age"), 0.25);
    {
        QString zakm;
        if (lang == kCz)
            zakm = (c.Dense() && !vyb) ? Tx("Zakme-|nění") : Tx("Zakmenění");
        else if (lang == kDe)
            zakm = c.Dense() ? Tx("Bestock-|ung") : Tx("Bestockung");
        else
            zakm = Tx("Density");
        Rotated(t.ageEnd, zakm);
    }
    Rotated(t.zakmEnd, L3(c, "Dřevina", "Baumart", "Species"), 0.25);
    Rotated(t.drEnd, L3(c, "Zastou-|pení", "Anteil|%", "Composi-|tion in %"));
    if (!(lang == kCz && vyb)) {
        Rotated(t.zastEnd, L3(c, "Výč.|tloušťka", "Durch-|messer", "Breast h.|diameter"));
        Rotated(t.tlEnd, L3(c, "Výška", "Baum-|höhe", "Height"));
    }
    // In a selection forest the rows print VYCETNI_ZAKLADNA in this column in place of the mean
    // volume, hence the other title and, further down, no volume unit.
    if (lang == kCz && vyb)
        Rotated(t.vyskaEnd, Tx("Kruhová|základna|m2"));
    else if (austrian)
        Rotated(t.vyskaEnd, Tx("Mittleres|stamm-|volum"));
    else
        Rotated(t.vyskaEnd, L3(c, "Obj.stř.|kmene|ČSOT", "Mittels-|baum-|umfang", "Mean|tree|volume"));
    Rotated(t.hmotEnd, L3(c, "Bonita|abs.", "Bonität|absolute", "Yield class|absolute"));
    if (lang == kCz)
        Rotated(t.bonAEnd, c.Dense() ? Tx("Bon.rel.|3/2008Sb") : Tx("Bonita.rel.|v.3/2008Sb"), 0.05, 0.25);
    else
        Rotated(t.bonAEnd, L3(c, "", "Bonität|Schwappach", "Yield class|Schwappach"));
    if (park) Rotated(t.needleStart, Tx("Ročníky|jehlic"));
    if (lang == kCz && c.opt.GenPuvod) {
        const QString names[] = {Tx("Fenot.tř."), Tx("Gen.původ"), Tx("Gen.pův.|oblast"), Tx("R.s.klon")};
        for (int k = 0; k < 4; ++k) {
            const QStringList lines = Lines(names[k]);
            // HKGeneticsX already gives a canvas position, so only a length may be added to it.
            // That is why the offset goes through XNoMargin and not through X.
            for (int i = 0; i < lines.size(); ++i)
                RotatedAt(HKGeneticsX(c, t, k) + c.XNoMargin(0.05 + 0.25 * i), lines[i]);
        }
    } else {
        Rotated(t.fenStart, L3(c, "Fenot.|třída", "Genet.|klasifikation", "Genetics"));
    }

    // Damage.
    Centered(t.fenEnd, t.poskREnd, L3(c, "Poškození", "Beschä-|digung", "Damage"), kTop);
    // Thinning per ha narrows this column from 0.62 to 0.37 cm, so the title is turned instead of
    // centred. The imission title is turned under the same option.
    if (lang == kCz && c.opt.probirkuPoHA)
        Rotated(t.fenEnd, Tx("Druh"));
    else
        Centered(t.fenEnd, t.poskDEnd, L3(c, "Druh", "Art", "Code"), kOne);
    Centered(t.poskDEnd, t.poskREnd, Tx("%"), kOne);
    // Imission.
    if (lang == kCz) {
        // The Czech title depends on the option that also lets the rows print the value; the other
        // languages show their title in either case.
        if (c.opt.tisknoutImise) {
            if (c.opt.probirkuPoHA)
                Rotated(t.poskREnd, Tx("Imise"));
            else
                Centered(t.poskREnd, t.imisEnd, Tx("Imise"), kOne);
        }
    } else if (lang == kDe) {
        Rotated(t.poskREnd, Tx("Imission"), 0.25);
    } else {
        Rotated(t.poskREnd, Tx("Degree of|damage by|air pollution"));
    }
    if (t.quality) Rotated(t.kvalStart, L3(c, "Kvalita|dřeva", "Qualität|Schlüssel", "Quality|of wood"));

    // Units over share, diameter, height and mean volume.
    Unit(t.drEnd, Tx("%"));
    if (!(lang == kCz && vyb)) {
        Unit(t.zastEnd, Tx("cm"));
        Unit(t.tlEnd, Tx("m"));
        Unit(t.vyskaEnd, lang == kCz ? Tx("m3 b.k.") : Tx("m3 "));
    }

    // Stock.
    Centered(
        t.zasHaStart, t.zasCelEnd, L3(c, "Zásoba v m3 b.k.", "Vorrat in m3 o.R.", "Stock in m3 i.b."), kTop);
    if (lang == kCz) {
        if (c.Dense()) Centered(t.zasHaStart, t.zasHaEnd, Tx("Na 1|ha|pl.et."), kThree);
    } else {
        Centered(t.zasHaStart, t.zasHaEnd, L3(c, "", "pro 1|Ha", "Per |1Ha"), kTwo);
    }
    // With the wood quality printed the dead-wood column has no width, so its title is skipped, as
    // its values are in the rows.
    if (!t.quality) {
        if (lang == kCz)
            Centered(
                t.zasHaEnd, t.sousEnd, c.opt.mistoSousiRedPlDreviny ? Tx("pl.drev.") : Tx("Souše"), kTwo);
        else if (lang == kDe)
            Centered(t.zasHaEnd, t.sousEnd, Tx("Dürrholz|pro 1 Ha"), kTwo);
        else
            Centered(t.zasHaEnd, t.sousEnd, Tx("Dead|trees|per 1ha"), kThree);
    }
    if (lang == kCz)
        Centered(t.sousEnd, t.zasCelEnd, Tx("Celkem"), kOne);
    else
        Centered(t.sousEnd, t.zasCelEnd, L3(c, "", "Ins-|gesamt", "total"), kTwo);

    if (vyb) {
        // Stocks by diameter class and the selection felling.
        Centered(HKDiameterClassX(c, t, 0), HKDiameterClassX(c, t, 6),
            Tx("Zásoba dle tloušťkových tříd v m3 b.k."), kTop);
        static const char* classes[] = {"8-16", "16-24", "24-36", "36-52", "52-72", "nad 72"};
        for (int k = 0; k < 6; ++k) {
            // Class k lies between boundaries k and k + 1, the same pairing the rows use to place
            // their values.
            const int x1 = HKDiameterClassX(c, t, k), x2 = HKDiameterClassX(c, t, k + 1);
            HKTextCentered(c, x1, x2, Two(0), Tx(classes[k]));
            HKTextCentered(c, x1, x2, Two(1), Tx("cm"));
        }
        HKTextCentered(c, c.X(t.vybFelling), c.X(t.zalStart), (Top() + One()) / 2, Tx("Těžba"));
        Centered(t.vybFelling, t.zalStart, Tx("výběrná|m3 b.k."), kTwo);
        HKTextCentered(c, c.X(t.zastEnd), c.X(t.vyskaEnd), Two(0), Tx("Počet kmenů"));
    } else {
        // Thinning, regeneration felling and cleaning.
        Centered(t.zasCelEnd, t.tvEnd, L3(c, "Těžba výchovná", "Vornutzung", "Thinning"), kTop);
        Centered(t.tvEnd, t.toEnd,
            austrian ? Tx("Endnutzung") : L3(c, "Těžba obnovní", "Erneuerungs-|nutzung", "Cutting"), kTop);
        Centered(t.toEnd, t.proPEnd, L3(c, "Prořezávky", "Durchrei-|serungen", "Cleaning"), kTop);
        // The thinning and cleaning groups share the layout of their urgency column. The exact
        // comparison of doubles works because start is a copy of the very value it is compared
        // with.
        for (double start : {t.zasCelEnd, t.toEnd}) {
            const double end = start == t.zasCelEnd ? t.tvNalEnd : t.proNalEnd;
            if (c.opt.Tisk_Nasobnost) {
                // Both parts are used by index, so each of the three texts must keep its "|".
                const QStringList two = Lines(L3(c, "Naléh.|Násob.", "Dring.|Anzahl", "Urgency|Multipl."));
                HKTextRotated(c, c.X(start + 1.3 * 0.05), Baseline(), two[0]);
                HKTextRotated(c, c.X(start + 1.3 * 0.05 + 0.25), Baseline(), two[1]);
            } else {
                Centered(start, end, L3(c, "Nalé-|havost", "Dring-|lichk.", "Ur-|gency"), kTwo);
            }
        }
        Centered(t.tvNalEnd, t.tvPEnd, L3(c, "Plocha|ha", "Fläche|Ha", "Area |(ha)"), kTwo);
        if (c.opt.probirkuPoHA && lang == kCz) Centered(t.tvPEnd, t.tvHaEnd, Tx("Na 1|ha"), kTwo);
        Centered(t.tvHaEnd, t.tvEnd, L3(c, "Objem|m3", "EFM|m3", "Volume|m3 i.b."), kTwo);
        Centered(t.tvEnd, t.toPEnd, L3(c, "Plocha|ha", "Fläche|Ha", "Area |(ha)"), kTwo);
        Centered(t.toPEnd, t.toEnd, L3(c, "Objem|m3", "EFM|m3", "Volume|m3 i.b."), kTwo);
        Centered(t.proNalEnd, t.proPEnd, L3(c, "Plocha|ha", "Fläche|Ha", "Area|(ha)"), kTwo);
    }

    // Afforestation.
    Centered(t.zalStart, t.right,
        lang == kCz && c.opt.mistoZalesneniObnovaLesa ? Tx("Obnova lesa")
                                                      : L3(c, "Zalesnění", "Aufforstung", "Reforestation"),
        kTop);
    Centered(t.zalStart, t.zalDruhEnd, L3(c, "Druh", "Art", "Code"), kOne);
    if (lang == kDe)
        Centered(t.zalDruhEnd, t.zalDrEnd, Tx("Baumart"), kOne);
    else
        Centered(t.zalDruhEnd, t.zalDrEnd, L3(c, "Dře-|vina", "", "Tree |species"), kTwo);
    if (lang == kEn)
        Centered(t.zalDrEnd, t.zalShareEnd, Tx("Compo-|sition|in %"), kThree);
    else
        Centered(t.zalDrEnd, t.zalShareEnd, L3(c, "Zast|v %", "Anteil|in %", ""), kTwo);
    Centered(t.zalShareEnd, t.right, L3(c, "Plocha|ha", "Fläche|Ha", "Area|(ha)"), kTwo);
}

// Needs the spans that Labels has filled. The boundaries are sorted into thin and strong ones
// first and drawn afterwards, each shortened by ColumnRule where a group title stands above it.
void THead::Frame()
{
    // Every column boundary thin over the head's height, the groups strong.
    std::vector<double> thin = {t.hsEnd, t.ageEnd, t.zakmEnd, t.drEnd, t.zastEnd, t.vyskaEnd, t.hmotEnd,
        t.bonAEnd, t.fenStart, t.poskDEnd};
    // The stem count of a selection forest is printed across diameter and height, so the boundary
    // between them is left out there.
    if (!vyb) thin.push_back(t.tlEnd);
    if (HKEditions(c).park) thin.push_back(t.needleStart);
    thin.push_back(t.poskREnd);
    if (t.quality) thin.push_back(t.kvalStart);
    thin.insert(thin.end(), {t.zasHaEnd, t.sousEnd});
    thin.insert(thin.end(), {t.zalDruhEnd, t.zalDrEnd, t.zalShareEnd});
    std::vector<double> strong = {t.left, t.fenEnd, t.zasHaStart, t.zasCelEnd, t.zalStart, t.right};
    if (vyb) {
        // Only the five inner boundaries are drawn here. The outer two, zasCelEnd and vybFelling,
        // are among the strong rules.
        for (int k = 1; k < 6; ++k) ColumnRule(HKDiameterClassX(c, t, k), false);
        strong.push_back(t.vybFelling);
    } else {
        thin.insert(thin.end(), {t.tvNalEnd, t.tvPEnd, t.toPEnd, t.proNalEnd});
        if (c.opt.probirkuPoHA) thin.push_back(t.tvHaEnd);
        strong.insert(strong.end(), {t.tvEnd, t.toEnd});
    }
    if (c.opt.GenPuvod)
        for (int k = 1; k < 4; ++k) ColumnRule(HKGeneticsX(c, t, k), false);
    for (double x : thin) ColumnRule(c.X(x), false);
    for (double x : strong) ColumnRule(c.X(x), true);
    // A title's columns are closed under it.
    for (const TSpan& s : spans) HKThinLine(c, s.x1, s.below, s.x2, s.below);
    HKStrongLine(c, c.X(t.left), bottom, c.X(t.right), bottom);
}

}  // namespace

void DrawEtazTableHead(THKContext& c, TEtaz*)
{
    THead head(c, c.headTop);
    // A suppressed pass draws nothing but still moves rowY below the head, so the rows that follow
    // are measured at the same heights as in the printed pass.
    if (!c.outputSuppressed) {
        White(c);
        head.Labels();
        head.Frame();
    }
    c.rowY = head.bottom;
}

// ---- rows ---------------------------------------------------------------------------

void EnsureRowFits(THKContext& c, TEtaz* storey)
{
    // A row that ends exactly on pageBottom still fits: with a line height of 20 and a bottom at
    // 700, a row at 680 stays and one at 681 goes to the next page.
    if (c.rowY + L(c) <= c.pageBottom) return;
    HKBreakPage(c);
    // After the break the new head starts where the used part of the new page ends. Drawing it
    // sets rowY to the first row, so the caller goes on with a fresh position.
    c.headTop = c.usedY;
    DrawEtazTableHead(c, storey);
}

void DrawHSLine(THKContext& c, TEtaz* storey)
{
    // Comes before the text height is taken, because a page break changes rowY.
    EnsureRowFits(c, storey);
    const THKTableColumns t = HKTableColumns(c);
    const int y = RowTextY(c);
    White(c);
    // The management set: its digits and a blank, then its letters (every
    // "l" as "L") a little smaller, ending just before the column's end.
    QString digits, letters;
    // Blanks are dropped and the order inside each group is kept: "45 1l" gives the digits "451"
    // and the letters "L", printed as "451 L".
    for (QChar ch : Str(storey, "HS")) {
        if (ch.isDigit())
            digits += ch;
        else if (ch != QLatin1Char(' '))
            letters += ch == QLatin1Char('l') ? QLatin1Char('L') : ch;
    }
    const int lettersEnd = c.X(t.hsEnd - 0.05);
    int lettersStart = lettersEnd;
    if (!letters.isEmpty()) {
        // The letters are placed first, since the digits end where the letters begin. Their width
        // has to be measured in the smaller font they are drawn in, so the font is set before
        // TextWidth.
        HKFont(c, Rnd(0.9 * c.valueSize), true);
        lettersStart = lettersEnd - c.canvas->TextWidth(letters);
        HKTextRight(c, lettersEnd, y, letters);
    }
    ValueFont(c);
    // The blank added at the end keeps the digits apart from the letters. With no letters it
    // stays, and the digits end one blank before the edge.
    if (!digits.isEmpty()) HKTextRight(c, lettersStart, y, digits + QLatin1Char(' '));
    if (!HKSelectionForest(c)) {
        RightTight(c, t.ageEnd, y, IntText(storey, "VEK"));
        // The list may be null or empty. A storey without species then shows no density, except in
        // the vrmDolvin edition, which prints it in any case.
        TDrevinaMN* species = DrevinyKdyzJsou(storey);
        if ((species && species->Count() > 0) || HKEditions(c).vrmDolvin)
            RightTight(c, t.zakmEnd, y, IntText(storey, "ZAKM"));
    }
    // These rules close the three columns on the left, which DrawRowGrid leaves open: its dotted
    // line starts at zakmEnd. The function does not advance rowY; that is left to the caller.
    const int bottom = c.rowY + L(c);
    HKThinLine(c, c.X(t.left), bottom, c.X(t.zakmEnd), bottom);
    for (double x : {t.hsEnd, t.ageEnd}) HKThinLine(c, c.X(x), c.rowY, c.X(x), bottom);
}

// Prints one species on the row at c.rowY. It neither checks the room on the page nor moves on, so
// the row has to be made ready before, for example by DrawRowGrid. The damage and afforestation
// columns stay untouched, which lets those two functions write on the same row.
void DrawDrevinaRow(THKContext& c, TDrevina* d)
{
    const THKTableColumns t = HKTableColumns(c);
    const bool vyb = HKSelectionForest(c);
    const THKEditions ed = HKEditions(c);
    const int y = RowTextY(c);
    White(c);
    ValueFont(c);
    // Species: the German name in the small font when it is long.
    if (c.opt.German()) {
        const QString name = Str(d, "Zkratka_nebo_Nazev_nemecky");
        // Up to four characters are centred like a Czech code. A longer name goes in small type
        // into a box within the row: at a line height of 30 it reaches from 2 to 27 units below
        // the row's top. The value font is set again for the columns that follow.
        if (name.size() > 4) {
            HKFont(c, c.smallSize, true);
            HKFittedBox(c, c.X(t.zakmEnd), c.X(t.drEnd), c.rowY + L(c) / 15, c.rowY + L(c) - L(c) / 10, name);
            ValueFont(c);
        } else {
            CenterIn(c, t.zakmEnd, t.drEnd, y, name);
        }
    } else {
        CenterIn(c, t.zakmEnd, t.drEnd, y, Str(d, "DR_ZKR").trimmed());
    }
    RightIn(c, t.zastEnd, y, IntText(d, "ZAST"));
    // In a selection forest the stem count takes the place of diameter and height, and the rounded
    // VYCETNI_ZAKLADNA that of the mean volume.
    if (!vyb) {
        CenterIn(c, t.zastEnd, t.tlEnd, y, NonZero(d, "TLOUSTKA"));
        CenterIn(c, t.tlEnd, t.vyskaEnd, y, NonZero(d, "VYSKA"));
        const double hmot = Flt(d, "HMOT");
        RightTight(c, t.hmotEnd, y, NonZeroNumberTextOrEmpty(Fixed2(hmot)));
    } else {
        CenterIn(c, t.zastEnd, t.vyskaEnd, y, NonZero(d, "POCET_KMENU"));
        RightTight(
            c, t.hmotEnd, y, NonZeroNumberTextOrEmpty(QString::number(Rnd(Flt(d, "VYCETNI_ZAKLADNA")))));
    }
    CenterIn(c, t.hmotEnd, t.bonAEnd, y, IntText(d, "BON_A"));
    CenterIn(c, t.bonAEnd, t.bonREnd, y, Str(d, "BON_R_XML"));
    if (ed.park) CenterIn(c, t.needleStart, t.fenStart, y, IntText(d, "ROCNIKY_JEHLIC"));
    if (c.opt.GenPuvod) {
        // The five boundaries enclose the same four columns that the head titles and DrawRowGrid
        // divides.
        const int x0 = HKGeneticsX(c, t, 0), x1 = HKGeneticsX(c, t, 1), x2 = HKGeneticsX(c, t, 2),
                  x3 = HKGeneticsX(c, t, 3), x4 = HKGeneticsX(c, t, 4);
        HKTextCentered(c, x0, x1, y, Str(d, "GEN_KLAS"));
        const QString puvod = NonZero(d, "GEN_PUVOD");
        if (!puvod.isEmpty()) HKTextCentered(c, x1, x2, y, puvod);
        const int top = c.rowY + L(c) / 15, bottom = c.rowY + L(c) - L(c) / 10;
        const QString oblast = Str(d, "GEN_PUVOD_OBLAST_ZKR");
        if (!oblast.isEmpty()) HKFittedBox(c, x2, x3, top, bottom, oblast);
        const QString klon = NonZero(d, "RS_KLON");
        if (!klon.isEmpty()) HKFittedBox(c, x3, x4, top, bottom, klon);
    } else {
        CenterIn(c, t.fenStart, t.fenEnd, y, Str(d, "GEN_KLAS"));
    }
    if (c.opt.tisknoutImise) {
        QString imise = NonZeroNumberTextOrEmpty(d->IMISE());
        // An imission of zero normally leaves the cell blank; the option prints "0" instead.
        if (imise.isEmpty() && c.opt.Tisk_0_v_Imisich) imise = QStringLiteral("0");
        CenterIn(c, t.poskREnd, t.imisEnd, y, imise);
    }
    if (t.quality) CenterIn(c, t.kvalStart, t.kvalEnd, y, Str(d, "DR_KVAL"));
    RightIn(c, t.zasHaEnd, y, NonZero(d, "DR_ZAS_HA"));
    if (!t.quality) {
        QString sous;
        // The column has one of three contents: the dead share in the talvo edition, the species'
        // area under the option, or the dead volume.
        if (ed.talvo) {
            sous = NonZero(d, "PROC_SOUS");
        } else if (c.opt.mistoSousiRedPlDreviny) {
            sous = Fixed2(Flt(d, "PLOCHA_DREVINY"));
        } else {
            const qint32 obj = Int(d, "OBJ_SOUS");
            const qint32 proc = Int(d, "PROC_SOUS");
            // A volume is preferred, and the share with "%" steps in only when there is none: a
            // volume of 3 prints "3", no volume and a share of 5 prints "5%", and with both at
            // zero the cell stays blank.
            sous = (obj != 0 || proc < 1) ? NonZero(d, "OBJ_SOUS") : QString::number(proc) + QLatin1Char('%');
        }
        RightIn(c, t.sousEnd, y, sous);
    }
    RightIn(c, t.zasCelEnd, y, NonZero(d, "DR_ZAS_CEL"));
    if (!vyb) {
        RightTight(c, t.tvEnd, y, NonZero(d, "DR_TV"));
        if (c.opt.probirkuPoHA) RightIn(c, t.tvHaEnd, y, NonZero(d, "N_ObjemHaTV"));
        RightTight(c, t.toEnd, y, NonZero(d, "DR_TO"));
    } else {
        static const char* classes[] = {"TL8_16", "TL16_24", "TL24_36", "TL36_52", "TL52_72", "TL72_plus"};
        for (int k = 0; k < 6; ++k) {
            const QString v = NonZero(d, classes[k]);
            // Class k ends at boundary k + 1. The gap of 0.05 cm is a length taken off a canvas
            // position, hence XNoMargin.
            if (!v.isEmpty()) HKTextRight(c, HKDiameterClassX(c, t, k + 1) - c.XNoMargin(0.05), y, v);
        }
        RightTight(c, t.zalStart, y, NonZero(d, "TVyb"));
    }
}

// Unlike many species values, both figures are printed even when they are zero. They fill the
// columns between fenEnd and poskREnd, which a species row leaves free.
void DrawPoskozeniRow(THKContext& c, TPoskozeni* p)
{
    const THKTableColumns t = HKTableColumns(c);
    const int y = RowTextY(c);
    White(c);
    ValueFont(c);
    CenterIn(c, t.fenEnd, t.poskDEnd, y, IntText(p, "POSKOZ_D"));
    CenterIn(c, t.poskDEnd, t.poskREnd, y, IntText(p, "POSKOZ_R"));
}

// Fills the afforestation columns from the species on. The kind in the first column is not written
// here but once per storey, by DrawEtazTotals.
void DrawZalesneniRow(THKContext& c, TZalesneni* z)
{
    const THKTableColumns t = HKTableColumns(c);
    const int y = RowTextY(c);
    White(c);
    ValueFont(c);
    if (c.opt.German()) {
        const QString name = Str(z, "ZAL_DR_zkratka_nebo_nazev_nemecky");
        if (name.size() > 4) {
            HKFont(c, c.smallSize, true);
            HKFittedBox(
                c, c.X(t.zalDruhEnd), c.X(t.zalDrEnd), c.rowY + L(c) / 15, c.rowY + L(c) - L(c) / 10, name);
            ValueFont(c);
        } else {
            CenterIn(c, t.zalDruhEnd, t.zalDrEnd, y, name);
        }
    } else {
        CenterIn(c, t.zalDruhEnd, t.zalDrEnd, y, Str(z, "ZAL_DR"));
    }
    RightIn(c, t.zalShareEnd, y, IntText(z, "ZAL_DR_P"));
    // Without the option the area appears only as the sum in the storey's totals row.
    if (c.opt.Tisk_Plocha_dreviny_k_zalesneni) RightIn(c, t.right, y, Fixed2(Flt(z, "ZAL_P")));
}

// ---- totals -------------------------------------------------------------------------

namespace {

// Leaves the small font set, so callers switch to the value font afterwards. The captions have one
// or two lines, and two are spread around the row's text height by the same shares as in HKLabel.
void TotalsCaption(THKContext& c, const THKTableColumns& t, bool storeyOfSeveral)
{
    HKFont(c, c.smallSize, false);
    const QString caption = storeyOfSeveral
        ? L3(c, "Etáž celkem:", "Bestandesschicht|insgesamt", "Storey total:")
        : L3(c, "Por.sk.celkem:", "Bestandesgruppe|insgesamt", "Part of a stand total:");
    const QStringList lines = Lines(caption);
    const int y = RowTextY(c);
    if (lines.size() == 1) {
        CenterIn(c, t.left, t.zakmEnd, y, lines[0]);
    } else {
        CenterIn(c, t.left, t.zakmEnd, y - Rnd(0.17 * L(c)), lines[0]);
        CenterIn(c, t.left, t.zakmEnd, y + Rnd(0.29 * L(c)), lines[1]);
    }
}

// The sum of PROC_SOUS over the storey's species.
qint32 DeadShareSum(TEtaz* e)
{
    // The shares are added as doubles and rounded once at the end, so rounding errors of single
    // species do not add up.
    double sum = 0;
    ForEachSpecies(e, [&](TDrevina* d) { sum += d->m_c.FPROC_SOUS; });
    return Rnd(sum);
}

// The stock columns of a totals row: per ha, dead wood, total and, in a
// selection forest, stem count, mean volume, diameter classes and the
// selection felling, each read by the given names.
struct TStockNames {
    // The fields hold property names, not values, which lets a storey and a stand group share
    // StockTotals. The names must be ones the record passed along with them knows.
    const char* kmenu;
    const char* vyc;
    const char* zasHa;
    const char* sous;
    const char* zasCel;
    // Ordered from the thinnest class to the thickest, because the index is also the column
    // number.
    const char* classes[6];
    const char* vybFelling;
};

void StockTotals(THKContext& c, const THKTableColumns& t, TElement* r, const TStockNames& n, qint32 talvoDead)
{
    const int y = RowTextY(c);
    const bool vyb = HKSelectionForest(c);
    // Totals are printed with their zeros, while the species rows leave most zero stocks blank.
    if (vyb) {
        CenterIn(c, t.zastEnd, t.vyskaEnd, y, IntText(r, n.kmenu));
        RightTight(c, t.hmotEnd, y, IntText(r, n.vyc));
    }
    RightIn(c, t.zasHaEnd, y, IntText(r, n.zasHa));
    // The talvo edition prints the sum of dead shares handed in by the caller, since its species
    // rows show shares in this column too; the others read the named total. With wood quality the
    // column does not exist.
    if (!t.quality)
        RightIn(c, t.sousEnd, y, HKEditions(c).talvo ? QString::number(talvoDead) : IntText(r, n.sous));
    RightIn(c, t.zasCelEnd, y, IntText(r, n.zasCel));
    if (vyb) {
        for (int k = 0; k < 6; ++k)
            HKTextRight(c, HKDiameterClassX(c, t, k + 1) - c.XNoMargin(0.05), y, IntText(r, n.classes[k]));
        RightTight(c, t.zalStart, y, IntText(r, n.vybFelling));
    }
}

// Urgency (with the count of interventions) and area of a thinning or
// cleaning proposal.
void Proposal(THKContext& c, TEtaz* e, double start, double urgencyEnd, double areaEnd, const char* area,
    const char* urgency, const char* count)
{
    const double p = Flt(e, area);
    // Areas up to 0.001 count as no proposal and leave urgency and area blank. The negated form
    // turns away a NaN as well.
    if (!(p > 0.001)) return;
    const int y = RowTextY(c);
    const qint32 n = Int(e, count);
    QString u = Str(e, urgency);
    // An urgency of "2" with three interventions prints as "2 3", whereas the area below is
    // multiplied only under an option of its own.
    if (c.opt.Tisk_Nasobnost) u += QLatin1Char(' ') + QString::number(n);
    CenterIn(c, start, urgencyEnd, y, u);
    // A proposal without a count is one intervention.
    const double times = c.opt.Tisk_Nasobnost_Zasahu ? qMax<qint32>(n, 1) : 1;
    // An area of 1.25 with three interventions prints "3.75" under the option; with a count of
    // zero it stays "1.25".
    RightIn(c, areaEnd, y, Fixed2(p * times));
}

}  // namespace

void DrawEtazTotals(THKContext& c, TEtaz* e, bool severalStoreys)
{
    const THKTableColumns t = HKTableColumns(c);
    const int y = RowTextY(c);
    White(c);
    TotalsCaption(c, t, severalStoreys);
    ValueFont(c);
    RightIn(c, t.zastEnd, y, NonZero(e, "ZastoupeniDrevin"));
    static const TStockNames names
        = {"Etaz_POCET_KMENU", "Etaz_VYCETNI_ZAKLADNA", "Etaz_ZAS_HA", "Etaz_OBJ_SOUS", "Etaz_ZAS_CELK",
            {"Etaz_TL8_16", "Etaz_TL16_24", "Etaz_TL24_36", "Etaz_TL36_52", "Etaz_TL52_72", "Etaz_TL72_plus"},
            "Etaz_TVyb"};
    StockTotals(c, t, e, names, DeadShareSum(e));
    // A selection forest has other columns in this place, already filled by StockTotals, so the
    // proposals are left out.
    if (!HKSelectionForest(c)) {
        Proposal(c, e, t.toEnd, t.proNalEnd, t.proPEnd, "PRO_P", "PRO_NAL", "PRO_POC");
        Proposal(c, e, t.zasCelEnd, t.tvNalEnd, t.tvPEnd, "TV_P", "TV_NAL", "TV_POC");
        // The same limit as in Proposal, so the thinning volumes appear only when the area beside
        // them does.
        if (Flt(e, "TV_P") > 0.001) {
            if (c.opt.probirkuPoHA) RightIn(c, t.tvHaEnd, y, IntText(e, "EtazN_ObjemHaTV"));
            RightTight(c, t.tvEnd, y, IntText(e, "Etaz_TV"));
        }
        const double to = Flt(e, "TO_P");
        if (to > 0.001) RightIn(c, t.toPEnd, y, Fixed2(to));
        // The felling volume is tested by itself and may stand without an area, unlike the
        // thinning volume above.
        if (Int(e, "Etaz_TO") > 0) RightTight(c, t.toEnd, y, IntText(e, "Etaz_TO"));
    }
    // A null list and an empty one both leave the columns blank. The kind comes from the storey,
    // but share and area are sums read from the list.
    if (TZalesneniMN* zs = HKAfforestations(e); zs && zs->Count() > 0) {
        CenterIn(c, t.zalStart, t.zalDruhEnd, y, Str(e, "ZAL_DRUH"));
        RightIn(c, t.zalShareEnd, y, IntText(zs, "ProcentoZalesneni"));
        RightIn(c, t.right, y, Fixed2(Flt(zs, "PlochaZalesneni")));
    }
}

void DrawPSKTotals(THKContext& c, TPorostniSkupina* g)
{
    const THKTableColumns t = HKTableColumns(c);
    White(c);
    TotalsCaption(c, t, false);
    ValueFont(c);
    // Each storey's share is rounded in DeadShareSum before it is added here, so the group's
    // figure is the sum of the figures printed in the storey rows. It is used in the talvo edition
    // only.
    qint32 talvoDead = 0;
    if (TEtazMN* es = HKStoreys(g))
        for (int i = 0; i < es->Count(); ++i)
            if (TEtaz* e = es->At(i)) talvoDead += DeadShareSum(e);
    static const TStockNames names = {"POCET_KMENUCelkem", "VYCETNI_ZAKLADNACelkem", "HektarovaZasobaCelkem",
        "SouseCelkem", "ZasobaCelkem",
        {"TL8_16Celkem", "TL16_24Celkem", "TL24_36Celkem", "TL36_52Celkem", "TL52_72Celkem",
            "TL72_plusCelkem"},
        "TVybCelkem"};
    StockTotals(c, t, g, names, talvoDead);
}

// ---- rules of a row -----------------------------------------------------------------

void DrawRowGrid(THKContext& c, TEtaz* storey)
{
    // Stands before the suppression test so that a measuring pass breaks pages at the same rows as
    // the printed one. Draw the grid before the row's text: a break caused here moves rowY, and
    // text already written would stay behind on the old page.
    EnsureRowFits(c, storey);
    if (c.outputSuppressed) return;
    const THKTableColumns t = HKTableColumns(c);
    const bool vyb = HKSelectionForest(c);
    const int top = c.rowY, bottom = c.rowY + L(c);
    // These edges carry through the strong rules of the head; poskREnd, thin in the head, is
    // strong in the rows.
    std::vector<double> strong
        = {t.left, t.fenEnd, t.poskREnd, t.zasHaStart, t.zasCelEnd, t.zalStart, t.right};
    if (c.opt.GenPuvod) strong.push_back(t.fenStart);
    if (t.quality) strong.push_back(t.kvalStart);
    if (vyb)
        strong.push_back(t.vybFelling);
    else
        strong.insert(strong.end(), {t.tvEnd, t.toEnd});
    for (double x : strong) HKStrongLine(c, c.X(x), top, c.X(x), bottom);
    // The dotted line leaves out the columns left of zakmEnd, which hold the management set, age
    // and density and get their closing rule from DrawHSLine.
    HKDottedLine(c, c.X(t.zakmEnd), bottom, c.X(t.right), bottom);
    std::vector<double> thin = {t.zakmEnd, t.drEnd, t.zastEnd, t.vyskaEnd, t.hmotEnd, t.bonAEnd};
    if (!vyb) thin.push_back(t.tlEnd);
    if (HKEditions(c).park) thin.push_back(t.needleStart);
    for (double x : thin) HKThinLine(c, c.X(x), top, c.X(x), bottom);
    // With the genetics columns fenStart is already among the strong rules, so only the three
    // inner boundaries are added; otherwise it gets a thin rule.
    if (c.opt.GenPuvod) {
        for (int k = 1; k < 4; ++k) {
            const int x = HKGeneticsX(c, t, k);
            HKThinLine(c, x, top, x, bottom);
        }
    } else {
        HKThinLine(c, c.X(t.fenStart), top, c.X(t.fenStart), bottom);
    }
}
