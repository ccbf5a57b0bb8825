// The protected-area outputs of the report set: SkOchrPrir, the land of the
// unit in every protected area by zone, organisation unit and stand group
// with subtotals at each level, and OchrPrSum, the summary by protected
// area with the share of the unit's area. Both walk the same ten kinds of
// protection in the same order and write the same area columns: stand
// land, non-stocked forest land, other forest land, their sum (forest
// land) and other land.
#include "forest/xlsreports/qvt_protected.h"

#include "forest/records/records.h"
#include "forest/stats/natureprotection.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/workbook/excel.h"

#include <cmath>

namespace dx::xlsreports {

using namespace dx::workbook;

namespace {

// A kind of protection: its code and the texts of both outputs.
struct TDruhOchrany {
    // Passed to vyberPodleOchrPrir to pick the kind's items out of the set; in OchrPrSum it also
    // stands in the text of a locality subtotal.
    const char* kod;
    const char* nadpisSk;    // heading in SkOchrPrir
    const char* nadpisSum;   // heading in OchrPrSum
    // True for CHKO and NP. It decides whether headings and names carry the zone, whether
    // SkOchrPrir writes zone subtotals and whether OchrPrSum can write locality subtotals.
    bool zony;               // the kind is split into zones
    // Ends in a blank because the locality's name is appended to it directly.
    const char* celkemLok;   // locality subtotal in SkOchrPrir, before the name
    const char* celkemDruh;  // kind total in SkOchrPrir
    const char* celkemSum;   // kind total in OchrPrSum
};

// The blanks inside the texts are part of the reports.
constexpr TDruhOchrany kDruhy[] = {
    {"CHKO", "Chráněné krajinné oblasti (CHKO) ", "Chráněné krajinné oblasti (CHKO)", true, "Celkem za CHKO ",
        "Celkem CHKO za LHC: ", "Celkem  za CHKO:"},
    {"NP", "Národní parky   ", "Národní parky (NP)", true, "Celkem za NP ",
        "Celkem NP za LHC: ", "Celkem  za NP:"},
    {"ZvlSt", "Zvláštní statuty", "Zvláštní statuty", false, "Celkem za zvl.st. ",
        "Celkem zvl.st. za LHC: ", "Celkem za zvl.st.:"},
    {"NPR", "Národní přírodní rezervace (NPR)", "Národní přírodní rezervace (NPR)", false, "Celkem za NPR ",
        "Celkem NPR za LHC: ", "Celkem  za NPR:"},
    {"PR", "Přírodní rezervace (PR)", "Přírodní rezervace (PR)", false, "Celkem za PR ",
        "Celkem PR za LHC: ", "Celkem  za PR:"},
    {"PP", "Přírodní památky (PP)", "Přírodní památky (PP)", false, "Celkem za PP ",
        "Celkem PP za LHC: ", "Celkem  za PP:"},
    {"NPP", "Národní přírodní památky (NPP)", "Národní přírodní památky (NPP)", false, "Celkem za NPP ",
        "Celkem NPP za LHC: ", "Celkem  za NPP:"},
    {"SCHU", "Smluvně chráněná území (SCHU)", "Smluvně chráněná území (SCHU)", false, "Celkem za SCHU ",
        "Celkem SCHU za LHC: ", "Celkem  za SCHU:"},
    {"PO", "NATURA 2000 - Ptačí oblasti (PO)", "NATURA 2000 - Ptačí oblasti (PO)", false, "Celkem za PO ",
        "Celkem PO za LHC: ", "Celkem  za PO:"},
    {"EVL", "NATURA 2000 - evropsky významné lokality (EVL)",
        "NATURA 2000 - evropsky významné lokality (EVL)", false, "Celkem za EVL ",
        "Celkem EVL za LHC: ", "Celkem  za EVL:"},
};

// The report texts hold Czech letters in UTF-8, which QLatin1String would turn into wrong
// characters. The kind codes are plain ASCII and do go through QLatin1String.
QString U(const char* text) { return QString::fromUtf8(text); }

// Running sums of the four areas of one level.
struct TSoucty {
    // The zero defaults matter: the layouts restart a level by assigning {} to it.
    double A = 0, B = 0, C = 0, E = 0;
    // A template because the items of both outputs, TSkupinyOchrPrir and TPlochyOchrPrir, are
    // summed by the same four field names.
    template <class T> void Pridej(const T& item)
    {
        A += item.porPuda;
        B += item.Bzl_Pl;
        C += item.Jine_Pl;
        E += item.Ost_PL;
    }
    double Lesni() const { return A + B + C; }
    // The basis of the share in OchrPrSum: areas 3, 1, 0 and 1 give 5, while Lesni gives 4.
    double Vse() const { return A + B + C + E; }
};

// The five area columns from the column first: A, B, C, forest land, E.
void PisPlochy(int r, int first, const TSoucty& s)
{
    // Forest land is computed from the sums at writing time and not accumulated itself, so it
    // agrees with the three columns before it: 3.5, 0.25 and 0.5 give 4.25.
    ExcelWriteCellFormulaNumber(r, first, s.A);
    ExcelWriteCellFormulaNumber(r, first + 1, s.B);
    ExcelWriteCellFormulaNumber(r, first + 2, s.C);
    ExcelWriteCellFormulaNumber(r, first + 3, s.Lesni());
    ExcelWriteCellFormulaNumber(r, first + 4, s.E);
}

QString Hlavicka(TLesniCelek& unit, const char* field)
{
    return unit.LHC()->GetPropertyStringByName(QLatin1String(field)).trimmed();
}

QString Platnost(TLesniCelek& unit)
{
    return QStringLiteral("Platnost: ") + Hlavicka(unit, "LHP_OD") + QStringLiteral(" - ")
        + Hlavicka(unit, "LHP_DO");
}

// SkOchrPrir's model rows and the row its output starts at.
constexpr int kVzorDruh = 6, kVzorLokalita = 7, kVzorOrgUr = 11, kVzorRadek = 12, kVzorMezisoucet = 14,
              kVzorCelkemLok = 17, kVzorCelkemDruh = 18, kPosledniVzor = 19, kPrvniRadek = 20;

// Callers copy the model row first and write the values into row r afterwards, so the copy cannot
// replace them.
void Radek(int vzor, int r) { ExcelCopyRow40(vzor, r); }

// Gives the layout its concrete set class. A set of another class raises an exception before
// anything is written; name serves the message alone.
template <class Set> Set& Sada(TStatistikaMN& set, const char* name)
{
    auto* s = dynamic_cast<Set*>(&set);
    if (!s) throw Exception(QStringLiteral("Sestava %1 dostala jinou statistiku.").arg(QLatin1String(name)));
    return *s;
}

}  // namespace

QString JmenoOchrLokality(const QString& ochrJmeno)
{
    // The first dash ends the code, so later ones stay in the name: "12-Vrch-Hora" has its dash at
    // index 2 and gives "Vrch-Hora".
    const qsizetype dash = ochrJmeno.indexOf(QLatin1Char('-'));
    return dash < 0 ? ochrJmeno : ochrJmeno.mid(dash + 1);
}

QString TextZonyOchrLokality(const QString& ochrJmeno, const QString& zona)
{
    return JmenoOchrLokality(ochrJmeno) + QStringLiteral("  ") + zona + U(" zóna");
}

// The value is scaled to hundredths of a per cent, rounded, then scaled back: 1 of 3 is 3333.33,
// rounded to 3333, which gives 33.33. There is no check for a zero celkem here; the caller podil
// tests it beforehand.
double PodilZCelkuProcent(double plocha, double celkem)
{
    // Hundredths of a per cent, halves to the even neighbour.
    return std::nearbyint(plocha / celkem * 10000.0) / 100.0;
}

// A control-break listing. Zmena...(i) tells whether item i opens a group and Zmena...(i + 1)
// whether it closes one, so the items of a group must lie next to each other. The layout does not
// sort them itself.
void RozvrzeniSkOchrPrir(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    TSkupinyOchrPrirMN& sada = Sada<TSkupinyOchrPrirMN>(set, "SkOchrPrir");
    ExcelWriteCellFormula(2, 1, QStringLiteral("LHC: ") + Hlavicka(unit, "LHC_NAZ"));
    ExcelWriteCellFormula(2, 5, Platnost(unit));
    // Output starts below the model rows, which must stay in place as the source of the copies
    // until the end.
    int r = kPrvniRadek;
    for (const TDruhOchrany& druh : kDruhy) {
        std::unique_ptr<TSkupinyOchrPrirMN> s = sada.vyberPodleOchrPrir(QLatin1String(druh.kod));
        // Declared inside the loop, so the sums of one kind cannot run into the next. The first
        // three are reset as their groups close; celek runs through the whole kind.
        TSoucty orgUr, zona, lokalita, celek;
        const int n = s->Count();
        // A kind without items leaves no heading and no total.
        if (n == 0) continue;
        Radek(kVzorDruh, r);
        ExcelWriteCellFormula(r, 2, U(druh.nadpisSk));
        ++r;
        for (int i = 0; i < n; ++i) {
            auto* item = dynamic_cast<TSkupinyOchrPrir*>(s->Get(i));
            if (!item) continue;
            // With zones, a new zone within the same locality also opens a heading; without them
            // only a new locality does.
            if (druh.zony ? s->ZmenaOchrLokalityCiZony(i) : s->ZmenaOchrLokality(i)) {
                Radek(kVzorLokalita, r);
                ExcelWriteCellFormula(
                    r, 1, druh.zony ? TextZonyOchrLokality(item->OchrJmeno, item->Zona) : item->OchrJmeno);
                ++r;
            }
            // The organisation unit's name stands on its first row; the rows that follow use a
            // model row of their own and write no name.
            if (s->ZmenaOrgUr(i)) {
                Radek(kVzorOrgUr, r);
                ExcelWriteCellFormula(r, 2, item->OrgUROchNazvy());
            } else {
                Radek(kVzorRadek, r);
            }
            // A sum over a single item, so that PisPlochy can derive its forest land too.
            TSoucty radek;
            radek.Pridej(*item);
            ExcelWriteCellFormulaNumber(r, 3, item->OddOch);
            ExcelWriteCellFormula(r, 4, item->ZkrDilPorPSK);
            PisPlochy(r, 5, radek);
            ++r;
            // Must come before the checks below, because the subtotals they write include the item
            // just listed.
            for (TSoucty* level : {&orgUr, &zona, &lokalita, &celek}) level->Pridej(*item);

            // Groups close from the inside out: organisation unit, zone, locality. For the last
            // item the question is asked with i + 1 equal to n, and it has to count as a change
            // for the final subtotals to appear.
            if (s->ZmenaOrgUr(i + 1)) {
                Radek(kVzorMezisoucet, r);
                ExcelWriteCellFormula(r, 1, QStringLiteral("Celkem ") + item->OrgUROchNazvy());
                PisPlochy(r, 5, orgUr);
                orgUr = {};
                ++r;
            }
            // For a kind without zones the zone sum is gathered but not written.
            if (druh.zony && s->ZmenaOchrLokalityCiZony(i + 1)) {
                Radek(kVzorMezisoucet, r);
                ExcelWriteCellFormula(
                    r, 1, QStringLiteral("Celkem ") + TextZonyOchrLokality(item->OchrJmeno, item->Zona));
                PisPlochy(r, 5, zona);
                zona = {};
                ++r;
            }
            if (s->ZmenaOchrLokality(i + 1)) {
                Radek(kVzorCelkemLok, r);
                ExcelWriteCellFormula(r, 1, U(druh.celkemLok) + JmenoOchrLokality(item->OchrJmeno));
                PisPlochy(r, 5, lokalita);
                lokalita = {};
                ++r;
            }
        }
        Radek(kVzorCelkemDruh, r);
        ExcelWriteCellFormula(r, 1, U(druh.celkemDruh));
        PisPlochy(r, 5, celek);
        ++r;
    }
    // Removes rows 6 to 19 once the copies are made. The output moves up by 14 rows, so its first
    // row, 20, becomes row 6. With no items r is still 20 and the model rows go all the same.
    ExcelDeleteRowsTracked(kVzorDruh, kPosledniVzor, r);
}

// Writes straight from row 5 without model rows, so lines and the bold heading are set here. It
// compares SpecOchr of neighbouring items to find the end of a locality, which needs the items of
// a locality to be adjacent.
void RozvrzeniOchrPrSum(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT&)
{
    TPlochyOchrPrirMN& sada = Sada<TPlochyOchrPrirMN>(set, "OchrPrSum");
    ExcelWriteCellFormula(2, 2, Hlavicka(unit, "LHC_NAZ"));
    ExcelWriteCellFormula(2, 5, Platnost(unit));
    int r = 5;
    const double T = sada.plochaLHC;
    // The share of the unit's area; none for a unit without area.
    auto podil = [T](int row, const TSoucty& s) {
        // The limit also keeps the division in PodilZCelkuProcent away from zero; at exactly 0.001
        // the cell is left unwritten.
        if (T > 0.001) ExcelWriteCellFormulaNumber(row, 8, PodilZCelkuProcent(s.Vse(), T));
    };
    // Lines under the row above and under the row itself enclose it between two lines.
    auto cary = [](int row) {
        ExcelBottomBorderAt(row - 1, 1, 3, 8);
        ExcelBottomBorderAt(row, 1, 3, 8);
    };
    for (const TDruhOchrany& druh : kDruhy) {
        std::unique_ptr<TPlochyOchrPrirMN> s = sada.vyberPodleOchrPrir(QLatin1String(druh.kod));
        const int n = s->Count();
        if (n == 0) continue;
        cary(r);
        ExcelWriteCellFormula(r, 2, U(druh.nadpisSum));
        ExcelSetCharactersFont(r, 2, 1, 200, QStringLiteral("Arial"), 10, U("Tučné"));
        ++r;
        TSoucty lokalita, druhCelkem;
        // Set once this kind has a locality subtotal. A kind with a single locality gets none,
        // since the kind total would repeat the same figures.
        bool lokalitaPsana = false;
        for (int i = 0; i < n; ++i) {
            auto* item = dynamic_cast<TPlochyOchrPrir*>(s->Get(i));
            if (!item) continue;
            TSoucty radek;
            radek.Pridej(*item);
            ExcelWriteCellFormulaNumber(r, 1, item->SpecOchr);
            ExcelWriteCellFormula(r, 2,
                druh.zony ? TextZonyOchrLokality(item->OchrJmeno, item->Zona)
                          : JmenoOchrLokality(item->OchrJmeno));
            PisPlochy(r, 3, radek);
            podil(r, radek);
            lokalita.Pridej(*item);
            druhCelkem.Pridej(*item);
            ++r;
            if (!druh.zony) continue;
            const bool last = i == n - 1;
            auto* next = last ? nullptr : dynamic_cast<TPlochyOchrPrir*>(s->Get(i + 1));
            // A subtotal is due when the next item has another SpecOchr, and at the last item only
            // if an earlier locality had one. Codes 1, 1, 2 give subtotals after the second and
            // third items; codes 3, 3 give none.
            if ((!last && next && next->SpecOchr != item->SpecOchr) || (last && lokalitaPsana)) {
                cary(r);
                ExcelWriteCellFormula(r, 2,
                    QStringLiteral("Celkem %1 ").arg(QLatin1String(druh.kod))
                        + JmenoOchrLokality(item->OchrJmeno) + QStringLiteral(":"));
                PisPlochy(r, 3, lokalita);
                podil(r, lokalita);
                lokalita = {};
                lokalitaPsana = true;
                ++r;
            }
        }
        cary(r);
        ExcelWriteCellFormula(r, 2, U(druh.celkemSum));
        PisPlochy(r, 3, druhCelkem);
        podil(r, druhCelkem);
        ++r;
    }
}

// The numbers are the output numbers under which the report set looks the layouts up.
void RegisterProtectedAreaLayouts()
{
    RegistrujRozvrzeniQVT(3, RozvrzeniSkOchrPrir);
    RegistrujRozvrzeniQVT(4, RozvrzeniOchrPrSum);
}

}  // namespace dx::xlsreports
