// The stand-group blocks of the management book: the group's own rows
// (mark, area, site and administrative codes, description, nature
// protection, ownership sheet), then one storey block per storey: the
// storey line, the table rows and the storey totals; the group totals close
// a group of several storeys. Printing reads the records and never makes
// one: child sets are looked up, never created.
#include "gui/canvas/canvas.h"
#include "gui/print/hkcontext.h"

#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/measures/standops.h"
#include "forest/records/protectiontexts.h"
#include "forest/records/records.h"
#include "forest/records/storeyareas.h"
#include "forest/records/totals.h"

#include <algorithm>
#include <vector>

using dx::prottext::OCHR_PRIR_pocet_RadkuProTisk;
using dx::prottext::OchrCHKO_NP_Nazvy;
using dx::prottext::OchrMChU_Nazvy;
using dx::prottext::OchrNatura_Nazvy;

namespace {

QString Tx(const char* utf8) { return QString::fromUtf8(utf8); }
// These helpers look a property up by name at run time, so a misspelt name in a call is not caught
// by the compiler.
QString Str(TElement* e, const char* name) { return e->GetPropertyStringByName(QString::fromLatin1(name)); }
qint32 Int(TElement* e, const char* name) { return e->GetPropertyIntByName(QString::fromLatin1(name)); }
double Flt(TElement* e, const char* name) { return e->GetPropertyFloatByName(QString::fromLatin1(name)); }
int Rnd(double v) { return RoundHalfEven(v); }

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kGrey(0xF0, 0xF0, 0xF0);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);

// A live child set of the record, never made here.
template <class S> S* LiveSet(TLesniPrvek* r)
{
    // A null record and a record without a live set both answer null, which CountOf turns into 0
    // rows. A set marked as deleted is passed over, so the search goes on to a later live one of
    // the same type.
    if (!r) return nullptr;
    for (int i = 0, n = r->Count(); i < n; ++i)
        if (auto* s = dynamic_cast<S*>(r->Get(i)); s && !r->IsDeletedChildrenSet(s)) return s;
    return nullptr;
}

// Rotation period "/" regeneration period.
QString IntTextPair(TEtaz* e)
{
    return QString::number(Int(e, "OBMYTI")) + QLatin1Char('/') + QString::number(Int(e, "OBN_DOBA"));
}

template <class S> int CountOf(S* set) { return set ? set->Count() : 0; }

// Czech is what remains when neither other language is chosen; several labels and cells are
// printed only then.
bool Czech(const THKContext& c) { return !c.opt.German() && !c.opt.English(); }

// Positions of the stand group's row (cm before the margin).
struct TGroupColumns {
    double left = 1.2, area = 4.12, site = 7.0, lvs = 8.3, chs = 9.17, zakm = 9.17, orp = 0, cadCode = 0,
           cadName = 17.25, approach = 20.5, right = 22.3;
    double Middle() const { return (cadCode + cadName) / 2; }
};

// Without a target column chs and zakm coincide at 9.17, so orp is 10.27 and cadCode 14.21. With
// it, zakm moves to 10.27, orp to 11.37 and cadCode to 15.61, which opens a cell between chs and
// zakm. The members left at 0 in the struct are filled here.
TGroupColumns GroupColumns(const THKContext& c)
{
    TGroupColumns g;
    const bool target = c.opt.CilovyHospSoub || c.opt.CilovyHospSoubVypocteny;
    g.zakm = target ? 10.27 : 9.17;
    g.orp = g.zakm + 1.1;
    g.cadCode = (target ? 14.51 : 13.11) + 1.1;
    return g;
}

// The fill of the group's label cell.
QColor GroupFill(const THKContext& c, TPorostniSkupina* g)
{
    // The later choices win: the category colour replaces the print colour, and the colouring by
    // the letter "o" in the mark replaces both. A category starting with 3 gives green, one
    // starting with 2 red, any other grey.
    QColor fill = c.printColour;
    if (c.opt.barvaPozDleKategorie && c.stand) {
        // A stand without categories is grey; its category set is not made
        // by asking.
        const QString category = LiveSet<TKategorie1MN>(c.stand) ? c.stand->HlavniKATEGORIE() : QString();
        fill = kGrey;
        if (category.startsWith(QLatin1Char('3')))
            fill = kGreen;
        else if (category.startsWith(QLatin1Char('2')))
            fill = kRed;
    }
    if (c.opt.PodbarvitPSKsIndexem_o) fill = g->PSK().contains(QLatin1Char('o')) ? kRed : kYellow;
    return fill;
}

// The group's description as printed: its text, the number of parts in
// words, the old designation and, when asked, the internal note.
QString Description(const THKContext& c, TPorostniSkupina* g, bool withInternalNote)
{
    // DrawPSKBlock prints the text with the internal note, while MeasurePSKHeight asks for it
    // without. The pieces are joined in this fixed order, and only the number of parts gets a
    // blank put before it here.
    QString text = Str(g, "PSK_TEXT");
    if (c.opt.tiskPocetCasti) text += QLatin1Char(' ') + Str(g, "PocetCastiSlovne");
    if (c.opt.StareOznDoPozn) text += Tx(" Pův.ozn:") + Str(g, "StareOzn");
    if (withInternalNote && c.opt.InterniPoznamka) text += Str(g, "TxtNepis");
    return text;
}

// Writes the text from x in lines of at most `width`, each one line height
// under the former, the last words of a line dropped until it fits; returns
// the number of lines (at least 1). Always ends: a part that the wrap cannot
// shorten is written as it is.
int WrapLines(THKContext& c, int x, int y, int width, QString text)
{
    int lines = 0;
    while (!text.isEmpty()) {
        QString rest;
        QString line = HKLastWordWrap(c, text, width, rest);
        // Each turn has to leave a shorter text, or the loop would not end. An empty line or a
        // rest as long as the text means no progress, so the whole text is written and the rest
        // emptied.
        if (line.isEmpty() || rest.size() >= text.size()) {
            line = text;
            rest.clear();
        }
        // A line of blanks is not drawn but is counted, so the lines after it keep their distance.
        if (!line.trimmed().isEmpty()) HKTextLeft(c, x, y + lines * c.lineHeight, line);
        ++lines;
        text = rest;
    }
    // An empty text still answers 1, which keeps the description row one line high.
    return qMax(lines, 1);
}

// A cell of a label line: its label at `at` (cm), its value ending one
// inset before the next cell's label (or at `end` when given).
struct TCell {
    double at = 0;
    QString label;
    QString value;
    // A negative end means that the value runs up to the next cell, or to the end of the line for
    // the last one.
    double end = -1;
    bool smallValue = false;
};

// Draws the cells of one line whose top is y: labels in the small font,
// values in the value font, bold; returns the label positions.
std::vector<double> DrawCells(THKContext& c, std::vector<TCell> cells, int y, double lineEnd)
{
    // Callers may add cells in any order, since each value's right edge is taken from its
    // neighbour after sorting. The sort works on a copy, and cells at equal positions keep the
    // order in which they were added.
    std::stable_sort(cells.begin(), cells.end(), [](const TCell& a, const TCell& b) { return a.at < b.at; });
    const int ty = c.RowText(y);
    std::vector<double> at;
    for (size_t i = 0; i < cells.size(); ++i) {
        const TCell& cell = cells[i];
        HKFont(c, c.smallSize, false);
        HKLabel(c, c.X(cell.at) + c.inset, ty, cell.label);
        const double end = cell.end >= 0 ? cell.end : (i + 1 < cells.size() ? cells[i + 1].at : lineEnd);
        if (cell.smallValue)
            HKFont(c, c.smallSize, false);
        else
            HKFont(c, c.valueSize, true);
        HKValueRight(c, end, ty, cell.value);
        at.push_back(cell.at);
    }
    return at;
}

// The edition's cells of a stand group: botanical locality and face, or
// the type of management.
std::vector<TCell> EditionCells(const THKContext& c, TPorostniSkupina* g)
{
    // When both flags are set, the first edition's cells win. Other editions get an empty list,
    // and the caller then draws no row for it.
    const THKEditions ed = HKEditions(c);
    const THKTableColumns t = HKTableColumns(c);
    if (ed.talvo)
        return {{t.left, Tx("Botan.lok.:"), Str(g, "BotanLok")}, {t.tlEnd, Tx("Face:"), Str(g, "Face")},
            {t.hmotEnd, Tx("Segm. vývoje:"), QString()}};
    if (ed.ardvel) return {{t.left, Tx("Typ managementu:"), Str(g, "TypManag_Nazev"), 10.4, true}};
    return {};
}

void Outline(THKContext& c, int x1, int y1, int x2, int y2)
{
    HKStrongLine(c, x1, y1, x2, y1);
    HKStrongLine(c, x2, y1, x2, y2);
    HKStrongLine(c, x2, y2, x1, y2);
    HKStrongLine(c, x1, y2, x1, y1);
}

}  // namespace

// ---- shared lookups ----------------------------------------------------------------

THKEditions HKEditions(const THKContext& c)
{
    THKEditions e;
    TLHC* unit = c.stand ? dynamic_cast<TLHC*>(c.stand->OwnerTypu(&TLHC::StaticClass())) : nullptr;
    // Without a stand or an owning unit the flags keep their defaults, so callers need no check of
    // their own.
    if (!unit) return e;
    e.park = unit->m_c.FVerzeProPark;
    e.talvo = unit->m_c.FVerzeProTalvo;
    e.ardvel = unit->m_c.FVerzeProArdvel;
    e.vrmDolvin = unit->m_c.FVerzeProVRMDolvin;
    return e;
}

bool HKSelectionForest(const THKContext& c)
{
    // A true answer also means that c.stand is not null; DrawStoreyLine relies on this when it
    // reads from the stand.
    return c.stand && Str(c.stand, "Vyb_Les").trimmed() == QLatin1String("A");
}

// These three answer null when the record has no live set, so callers test the pointer or count
// through CountOf.
TEtazMN* HKStoreys(TPorostniSkupina* group) { return LiveSet<TEtazMN>(group); }
TPoskozeniMN* HKDamages(TDrevina* species) { return LiveSet<TPoskozeniMN>(species); }
TZalesneniMN* HKAfforestations(TEtaz* storey) { return LiveSet<TZalesneniMN>(storey); }

// ---- heights ------------------------------------------------------------------------

int CountEtazRows(TEtaz* storey)
{
    // A species takes one row per damage, but at least one. Afforestation rows stand beside them,
    // so the larger number counts: species with 3 and 0 damages need 4 rows, and 6 afforestations
    // raise that to 6.
    int rows = 0;
    ForEachSpecies(storey, [&](TDrevina* d) { rows += qMax(CountOf(HKDamages(d)), 1); });
    return qMax(rows, CountOf(HKAfforestations(storey)));
}

// Estimates the height without drawing. With a line height of 40, no protection rows and one
// storey of 4 rows, a group that is not first under the header needs 2 * 40 + (4 + 4) * 40 = 400.
int MeasurePSKHeight(THKContext& c, TPorostniSkupina* group)
{
    const int lh = c.lineHeight;
    int h = 0;
    // The first block under a header also carries the table head. The description is judged by its
    // characters, not its measured width: 200 characters add 200 / 80 = 2 lines.
    if (c.firstBlockAfterHeader)
        h += HKTableHeadHeight(c) + int(Description(c, group, false).size() / 80) * lh - lh;
    h += Rnd(0.99 * OCHR_PRIR_pocet_RadkuProTisk(group, true) * lh) + 2 * lh;
    if (TEtazMN* storeys = HKStoreys(group))
        for (int i = 0; i < storeys->Count(); ++i)
            if (TEtaz* e = storeys->At(i)) h += (CountEtazRows(e) + 4) * lh;
    return h;
}

// ---- the stand group ----------------------------------------------------------------

void DrawPSKBlock(THKContext& c, TPorostniSkupina* g)
{
    // The block starts at c.usedY and grows downwards through y, as the description, protection,
    // ownership and edition rows each push it on. The storeys then continue through c.blockY and
    // c.rowY, and at the end c.usedY and c.remaining are set for the next block.
    const int lh = c.lineHeight;
    const TGroupColumns p = GroupColumns(c);
    const bool cz = Czech(c);
    const bool de = c.opt.German();
    const int top = c.usedY;
    c.blockY = top;
    const int ty = c.RowText(top);
    const QColor fill = GroupFill(c, g);
    HKFill(c, c.X(p.left), top, c.X(p.area), top + lh, fill);

    // Row 1: labels.
    HKFont(c, c.smallSize, false);
    // A label at its position in the row whose text starts at y.
    const auto label = [&](double at, const QString& text, bool first, int y) {
        // An empty text leaves the canvas alone, so a language may go without a label. In Czech
        // only the label in the filled cell gets the fill as its brush colour, in the other
        // languages every label does, and with BilePodFontem none.
        if (text.isEmpty()) return;
        const bool onFill = !c.opt.BilePodFontem && (!cz || first);
        c.canvas->SetBrushColor(onFill ? fill : kWhite);
        HKLabel(c, c.X(at) + c.inset, y, text);
    };
    label(p.left, HKText3(c, "Por.skupina:", "Bestandes-|gruppe", "Part of| a stand"), true, ty);
    label(p.area, HKText3(c, "Plocha por.skup.:", "Bestandes-|gruppefläche", "Part| area"), false, ty);
    label(p.site, HKText3(c, "Les.typ:", "Standorttyp:", "Forest type:"), false, ty);
    if (cz) {
        label(p.lvs, Tx("LVS:"), false, ty);
        if (c.opt.CilovyHospSoub || c.opt.CilovyHospSoubVypocteny) label(p.chs, Tx("CHS: "), false, ty);
        label(p.zakm, Tx("ZAKM: "), false, ty);
    }
    label(p.orp, HKText3(c, "ORP: ", "Forstamt:", "Competent state|forest authority"), false, ty);
    if (c.opt.Tisk_Ter_Typu) {
        label(p.cadCode, HKText3(c, "Ter.typ:", "KG Code:", "Terrain|type:"), false, ty);
        if (!de) label(p.Middle(), HKText3(c, "Ter.sk.:", "", "Group of|terrain types:"), false, ty);
    } else {
        label(p.cadCode, HKText3(c, "Kód KÚ:", "KG Code:", "Cadastral|area code:"), false, ty);
    }
    label(p.cadName, HKText3(c, "Název KÚ:", "KG Name:", "Cadastral|area name:"), false, ty);

    // Row 1: values.
    HKFont(c, c.largeSize, true);
    c.canvas->SetBrushColor(c.opt.BilePodFontem ? kWhite : fill);
    // In dense printing the mark in the large font is lifted to a third of the way from the row's
    // top to its text: top 300 and text 309 give (600 + 309) / 3 = 303.
    HKValueRight(c, p.area, c.Dense() ? (2 * top + ty) / 3 : ty, g->PSK().trimmed());
    c.canvas->SetBrushColor(kWhite);
    HKFont(c, c.valueSize, true);
    // The position handed over is the value's right edge, so a value stands in the cell before the
    // column named: the area belongs to the label at p.area but ends at p.site.
    HKValueRight(c, p.site, ty, QString::number(Flt(g, "PSK_P"), 'f', 2));
    HKValueRight(c, p.lvs, ty, Str(g, "LT"));
    if (Int(g, "LVS") != 0) HKValueRight(c, p.chs, ty, QString::number(Int(g, "LVS")));
    // A group without storeys has no density (and its storey set is not
    // made by asking).
    if (const qint32 zakm = HKStoreys(g) ? Int(g, "Zakm_PSK") : 0; zakm > 0)
        HKValueRight(c, p.orp, ty, QString::number(zakm));
    // The derived number takes precedence over the stored one. When the derivation gives nothing
    // the cell stays empty; CIL_HS is not used in its place.
    if (c.opt.CilovyHospSoubVypocteny) {
        // The derivation answers a negative number when it cannot derive.
        const qint32 derived = GetCIL_HSdleLT_z_tabulky(g);
        if (derived > 0) HKValueRight(c, p.zakm, ty, QString::number(derived));
    } else if (c.opt.CilovyHospSoub && Int(g, "CIL_HS") != 0) {
        HKValueRight(c, p.zakm, ty, QString::number(Int(g, "CIL_HS")));
    }
    HKFont(c, c.mediumSize, true);
    const QString authority = Str(g, "LES_URAD_Nazev");
    // A name that only repeats the code, such as "5" for code 5, is not printed. The cadastral
    // name below follows the same rule.
    if (authority != QString::number(Int(g, "LES_URAD"))) HKValueRight(c, p.cadCode, ty, authority);
    const QString cadastre = QString::number(Int(g, "KU_KOD"));
    if (c.opt.Tisk_Ter_Typu) {
        HKValueRight(c, p.Middle(), ty, Str(g, "TER_TYP"));
        HKValueRight(c, p.cadName, ty, Str(g, "Terenni_skupina"));
    } else {
        HKValueRight(c, p.cadName, ty, cadastre);
    }
    const QString cadastreName = Str(g, "NazevKatastru");
    if (cadastreName != cadastre) HKValueRight(c, p.right, ty, cadastreName);

    // Row 2: the description, and the approach distance.
    int y = top + lh;
    const int ty2 = c.RowText(y);
    HKFont(c, c.smallSize, false);
    label(p.left, HKText3(c, "Popis por.skup:", "", "Stand part description"), false, ty2);
    if (c.opt.tiskPribVzd) {
        if (cz) label(p.approach, Tx("Prib.vzd.:"), false, ty2);
        HKFont(c, c.valueSize, true);
        // The factor is applied in 64 bits so that a large stored value cannot overflow; 12 is
        // printed as 1200m.
        HKTextRight(
            c, c.X(p.right), ty2, QString::number(qint64(Int(g, "PRIB_VZD")) * 100) + QLatin1Char('m'));
    }
    c.canvas->SetBrushColor(kWhite);
    HKFont(c, c.mediumSize, true);
    // With the approach distance printed, the description has to wrap before that cell instead of
    // running to the right edge.
    const double descEnd = c.opt.tiskPribVzd ? p.approach : p.right;
    const int width = c.X(descEnd) - c.X(p.area) - 2 * c.inset;
    // y moves down by the lines really written, so all later rows and the closing frame follow a
    // long description.
    y += WrapLines(c, c.X(p.area) + c.inset, ty2, width, Description(c, g, true)) * lh;

    // Nature protection of the group in three columns.
    int n = OCHR_PRIR_pocet_RadkuProTisk(g, true);
    if (n > 0) {
        HKFont(c, c.protectionSize, false);
        // The caption is measured in the protection font set just above, with extra blanks and a
        // dot as a gap, so the three columns start clear of it. The space left is shared out
        // equally.
        const int x0 = c.X(p.left) + c.inset + c.canvas->TextWidth(Tx("Ochrana přírody:   ."));
        const int w = (c.X(p.right) - x0) / 3;
        const QString names[3]
            = {OchrCHKO_NP_Nazvy(g, true), OchrMChU_Nazvy(g, true), OchrNatura_Nazvy(g, true)};
        const int textY = c.RowText(y);
        // This pass only measures. If one of the three texts does not fit, the whole band gets one
        // more row before anything is drawn, because the columns share one bottom edge. With a
        // line height of 40, 3 rows are Rnd(118.8) = 119 high and 4 rows 158.
        bool fits = true;
        for (int k = 0; k < 3; ++k) {
            bool above = true, last = true;
            HKWrappedBox(
                c, x0 + k * w, x0 + (k + 1) * w, textY, y + Rnd(0.99 * n * lh), names[k], false, above, last);
            fits = fits && above && last;
        }
        if (!fits) ++n;
        const int bottom = y + Rnd(0.99 * n * lh);
        HKTextLeft(c, c.X(p.left) + c.inset, textY, Tx("Ochrana přírody:"));
        for (int k = 0; k < 3; ++k) {
            bool above = true, last = true;
            HKWrappedBox(c, x0 + k * w, x0 + (k + 1) * w, textY, bottom, names[k], true, above, last);
        }
        HKThinLine(c, c.X(p.left), y, c.X(p.right), y);
        y = bottom;
    }

    // The ownership sheet.
    if (c.opt.tisknoutLV) {
        HKThinLine(c, c.X(p.left), y, c.X(p.right), y);
        HKFont(c, c.smallSize, false);
        const QString caption = Tx("Č. listu vlastnictví:  ");
        const int x = c.X(p.left) + c.inset;
        HKTextLeft(c, x, c.RowText(y), caption);
        // The caption's width must be taken before the larger font is set, since it was written in
        // the small one.
        const int valueX = x + c.canvas->TextWidth(caption) + 2 * c.inset;
        HKFont(c, c.mediumSize, true);
        HKTextLeft(c, valueX, c.RowText(y), Str(g, "CISLO_TEL_Lom"));
        y += lh;
    }

    // The edition's row of a group of several storeys.
    TEtazMN* storeys = HKStoreys(g);
    const int storeyCount = CountOf(storeys);
    // The storey routines read this flag, so it is set before the first storey is drawn. A group
    // of one storey gets no edition row here; in Czech its edition cells go onto the storey line.
    c.multiStorey = storeyCount > 1;
    if (c.multiStorey) {
        const std::vector<TCell> cells = EditionCells(c, g);
        if (!cells.empty()) {
            DrawCells(c, cells, y, HKTableColumns(c).right);
            y += lh;
        }
    }

    // The frame of the group's rows.
    Outline(c, c.X(p.left), top, c.X(p.right), y);
    HKThinLine(c, c.X(p.left), top + lh, c.X(p.right), top + lh);
    std::vector<double> separators = {p.area, p.site, p.lvs, p.chs, p.orp, p.cadCode, p.cadName};
    if (c.opt.CilovyHospSoub) separators.push_back(p.zakm);
    for (double x : separators) HKThinLine(c, c.X(x), top, c.X(x), top + lh);

    // The storeys, then the group's totals.
    c.blockY = y;
    c.rowY = y;
    TEtaz* last = nullptr;
    for (int i = 0; i < storeyCount; ++i) {
        TEtaz* e = storeys->At(i);
        // A null storey is skipped and does not become `last`, which the totals below hand on as
        // the storey for their row check and grid.
        if (!e) continue;
        DrawEtazBlock(c, e);
        last = e;
        c.blockY = c.rowY;
        c.remaining = c.pageBottom - c.rowY;
        // The next storey continues under the same table head. Were the flag left set,
        // DrawEtazBlock would draw the head again for each storey and never break the page before
        // one.
        c.firstBlockAfterHeader = false;
    }
    // A group of one storey ends with that storey's totals, which would only be repeated here.
    if (c.multiStorey && last) {
        EnsureRowFits(c, last);
        DrawPSKTotals(c, g);
        DrawRowGrid(c, last);
        c.rowY += lh;
    }
    // c.rowY is taken over, not a sum of heights, because the storeys may have gone on to a new
    // page.
    c.usedY = c.rowY;
    c.remaining = c.pageBottom - c.usedY;
}

// ---- the storey ---------------------------------------------------------------------

namespace {

void DrawStoreyLine(THKContext& c, TEtaz* e)
{
    const THKTableColumns t = HKTableColumns(c);
    const THKEditions ed = HKEditions(c);
    const bool cz = Czech(c);
    const bool vyb = HKSelectionForest(c);
    const bool cycle = c.opt.Tisk_Obmyti_Obnovni_Dobu;
    TPorostniSkupina* g = e->OwnerPorostniSkupina();
    const int y = c.blockY;
    c.canvas->SetBrushColor(kWhite);

    // Cells are only gathered here; DrawCells sorts them and finds where each value ends. The
    // storey and area cells give their own ends, 4.2 and 10.4, so their values stay put when the
    // property cell at 10.4 is left out.
    std::vector<TCell> cells;
    if (c.multiStorey) {
        // One option picks both the label and the property, so the Czech caption and the number
        // printed under it change together.
        const bool partial = c.opt.mistoSkutPl_PlochaParcialni;
        cells.push_back(
            {t.left, HKText3(c, "Etáž:", "Bestandesschicht:", "Storey:"), e->ETAZ().trimmed(), 4.2});
        const QString areaLabel = cz
            ? (partial ? Tx("Parciál.pl.etáže:") : Tx("Skut.plocha etáže:"))
            : HKText3(c, "", "wirkliche Bestandes-|schichtfläche", "real storey|area:");
        cells.push_back(
            {7.0, areaLabel, QString::number(Flt(e, partial ? "ETAZ_PP" : "ETAZ_PS"), 'f', 2), 10.4});
    } else if (cz && g) {
        for (const TCell& cell : EditionCells(c, g)) cells.push_back(cell);
    }

    const QString property = c.opt.tisknoutPOT_VLAST && g ? QString::number(Int(g, "POT_VLAST")) : QString();
    // The percentage is shown only for a positive number in a storey whose ODVOZ_TEZ is exactly
    // "D": 15 becomes "15%", and otherwise the cell keeps its label with no value.
    const qint32 model = Int(e, "PROC_HS");
    const QString modelText = model > 0 && Str(e, "ODVOZ_TEZ") == QLatin1String("D")
        ? QString::number(model) + QLatin1Char('%')
        : QString();
    const QString cycleText = cycle ? IntTextPair(e) : QString();
    const double third = cycle ? 18.55 : 17.83;
    const double deadMiddle = (t.zasHaEnd + t.sousEnd) / 2;
    const auto propertyCell = [&](const char* text) {
        if (c.opt.tisknoutPOT_VLAST) cells.push_back({10.4, Tx(text), property});
    };
    const QString layer = g ? Str(g, "STR_VRS") : QString();
    // The park edition is asked before the language, so its Czech labels are used whatever
    // language is chosen. It also prints the model percentage without regard to vyb.
    if (ed.park) {
        propertyCell("Kód majetku:");
        if (cycle) {
            cells.push_back({deadMiddle, Tx("Str.vrst.:"), layer});
            cells.push_back({13.55 + 0.6, Tx("Model.těž.%:"), modelText});
            cells.push_back({15.55 + 0.6, Tx("Obmýtí / Obn.doba:"), cycleText});
            cells.push_back({third + 0.6, Tx("% mel. a zpevň.dřev:"), QString()});
        } else {
            cells.push_back({deadMiddle, Tx("Stromová vrstva:"), layer});
            cells.push_back({15.2, Tx("Model.těž.procento:"), modelText});
            cells.push_back({18.55, Tx("Podíl mel. a zpevň. dřevin:"), QString()});
        }
    } else if (c.opt.German()) {
        propertyCell("Eigentumscode:");
        // In a selection forest German and English keep these labels and blank their values, while
        // the Czech branch below puts another cell in their place.
        cells.push_back({13.55, Tx("Modellenutzungs%:"), vyb ? QString() : modelText});
        cells.push_back({third, Tx("MFB-Anteil:"), QString()});
    } else if (c.opt.English()) {
        propertyCell("Property code:");
        cells.push_back({13.55, Tx("Model cutting %:"), vyb ? QString() : modelText});
        if (cycle) cells.push_back({15.55, Tx("Rotation/regeneration|period:"), vyb ? QString() : cycleText});
        cells.push_back({third, Tx("% soil-improving sp.:"), QString()});
    } else {
        propertyCell("Kód majetku:");
        if (!vyb) {
            if (cycle) {
                cells.push_back({13.55, Tx("Model.těž.%:"), modelText});
                cells.push_back({15.55, Tx("Obmýtí / Obn.doba:"), cycleText});
            } else {
                cells.push_back({13.55, Tx("Model.těž.procento:"), modelText});
            }
        } else {
            cells.push_back({13.55, Tx("CBP decenální:"), QString::number(Int(c.stand, "BezPrir"))});
        }
        cells.push_back(
            {third, cycle ? Tx("% mel. a zpevň.dřevin:") : Tx("Podíl mel. a zpevň. dřevin:"), QString()});
    }
    // The soil-improving share ends the line.
    const QString mzd = RemoveSpaces(Str(e, "MZDs"));
    // Each branch above adds the share cell last, so back() is that cell. A cell added after it
    // would receive the percentage instead, and the value must be set before DrawCells draws the
    // line.
    if (!cells.empty() && !mzd.isEmpty()) cells.back().value = mzd + QLatin1Char('%');

    const std::vector<double> at = DrawCells(c, cells, y, t.right);
    Outline(c, c.X(t.left), y, c.X(t.right), y + c.lineHeight);
    // The leftmost position is already covered by the outline; each other cell gets a line at its
    // start.
    for (double x : at)
        if (x > t.left) HKThinLine(c, c.X(x), y, c.X(x), y + c.lineHeight);
}

}  // namespace

void DrawEtazBlock(THKContext& c, TEtaz* storey)
{
    const int lh = c.lineHeight;
    const int rows = CountEtazRows(storey);
    bool broke = false;
    // A storey moves to a new page when its rows and one more line do not fit. With page bottom
    // 2700, line height 40 and 4 rows it needs 200: it stays at 2500 and moves at 2501. Right
    // under a header it is not moved; EnsureRowFits handles its rows one by one.
    if (c.pageBottom < c.blockY + (rows + 1) * lh && !c.firstBlockAfterHeader) {
        HKBreakPage(c);
        // HKBreakPage changes c.usedY, so the storey's start has to be read again before its line
        // is drawn.
        c.blockY = c.usedY;
        c.firstBlockAfterHeader = true;
        broke = true;
    }
    DrawStoreyLine(c, storey);
    if (broke || c.firstBlockAfterHeader) {
        // After a break or under a fresh header the table head goes below the storey line;
        // otherwise the rows follow that line directly.
        c.headTop = c.blockY + lh;
        DrawEtazTableHead(c, storey);
    } else {
        c.rowY = c.blockY + lh;
    }

    // The species areas follow the storey's partial area.
    if (TDrevinaMN* species = DrevinyKdyzJsou(storey); species && species->Count() > 0)
        VypocitejPlochyDrevin(storey);

    DrawHSLine(c, storey);
    // Species with their damage rows and, beside them, the afforestation
    // rows one per row; the afforestation left over takes rows of its own.
    TZalesneniMN* afforestation = HKAfforestations(storey);
    const int afforestationCount = CountOf(afforestation);
    // One counter runs through the species loop and the loop after it. With 3 species rows and 5
    // afforestations, the first three stand beside the species and the other two get rows of their
    // own, 5 rows in all, as CountEtazRows says.
    int j = 0;
    const auto endRow = [&] {
        DrawRowGrid(c, storey);
        c.rowY += lh;
    };
    ForEachSpecies(storey, [&](TDrevina* d) {
        TPoskozeniMN* damage = HKDamages(d);
        const int damageCount = CountOf(damage);
        for (int k = 0; k < qMax(damageCount, 1); ++k) {
            // The check comes before anything is drawn in the row, so that species, damage and
            // afforestation land on the same page.
            EnsureRowFits(c, storey);
            // The species data stand only on the first of its rows; further damages follow beneath
            // it.
            if (k == 0) DrawDrevinaRow(c, d);
            if (k < damageCount)
                if (TPoskozeni* x = damage->At(k)) DrawPoskozeniRow(c, x);
            if (j < afforestationCount)
                if (TZalesneni* z = afforestation->At(j++)) DrawZalesneniRow(c, z);
            endRow();
        }
    });
    while (j < afforestationCount) {
        EnsureRowFits(c, storey);
        // The counter moves on even when the entry is null, so the loop ends; such an entry leaves
        // an empty ruled row.
        if (TZalesneni* z = afforestation->At(j++)) DrawZalesneniRow(c, z);
        endRow();
    }
    // The empty ruled row, then the totals.
    endRow();
    EnsureRowFits(c, storey);
    DrawEtazTotals(c, storey, c.multiStorey);
    endRow();
    // Hands the position under the totals on as the start of whatever follows.
    c.blockY = c.rowY;
}
