// The area summaries by code of the report set: natural forest regions,
// vegetation zones, trophic series, forest types by ecological series,
// target management sets (alone and with their species), the counts and
// mean areas of the spatial division, afforestation kinds, tending areas,
// land by forest office and by parcel kind, species by damage degree per
// threat zone, forest managers and genetic classes of species by office
// and region.
//
// Every list is laid out with the model rows of its template: the model
// row is copied to the row of each line, the values are written into it,
// and the model rows are removed at the end, which moves the list up. The
// field names of these templates are left as the templates have them.
#include "forest/xlsreports/qvtlayouts.h"

#include "forest/records/records.h"
#include "forest/stats/damagestats.h"
#include "forest/stats/officestats.h"
#include "forest/stats/sitestats.h"
#include "forest/stats/statistics.h"
#include "forest/stats/targetsets.h"
#include "forest/stats/tending.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/workbook/excel.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace dx::xlsreports {

namespace {

using namespace dx::workbook;

// The border line under a row: continuous, weight 3.
constexpr int kCara = 3;

// The items of the set that are of the item class, in set order.
template <class T> std::vector<T*> Polozky(TStatistikaMN& set)
{
    std::vector<T*> out;
    out.reserve(size_t(set.Count()));
    for (int i = 0; i < set.Count(); ++i)
        if (auto* p = dynamic_cast<T*>(set.Get(i))) out.push_back(p);
    return out;
}

// The set as the class the output reads; a set of another class cannot be
// laid out.
template <class S> S& Sada(TStatistikaMN& set, const TVystupQVT& vystup)
{
    if (auto* s = dynamic_cast<S*>(&set)) return *s;
    throw Exception(QStringLiteral("Sestava %1: statistika %2 nemá očekávaný druh.")
                        .arg(QLatin1String(vystup.vystup), QLatin1String(vystup.sada)));
}

// A part of a whole in percent (times the factor); 0 when there is no whole
// to divide by, so that a unit without area still gets its report.
double Podil(double hodnota, double celek, double nasobek = 100)
{
    return celek != 0 ? hodnota / celek * nasobek : 0;
}

void Text(int r, int c, const QString& text) { ExcelWriteCellText(r, c, text); }
void Cislo(int r, int c, double value) { ExcelWriteCellNumber(r, c, false, value); }
void Cele(int r, int c, qint32 value) { ExcelWriteCellNumber(r, c, false, double(value)); }

QString Vlastnost(TElement* e, const char* name) { return e->GetPropertyStringByName(QLatin1String(name)); }

// "612345 - Název celku".
QString RadekCelku(TLesniCelek& unit)
{
    TLHC* lhc = unit.LHC();
    return QString::number(lhc->m_c.FLHC_KOD) + QStringLiteral(" - ") + Vlastnost(lhc, "LHC_NAZ");
}

// "2020" + dash + "2029", the dash as given.
QString Platnost(TLesniCelek& unit, const QString& pomlcka)
{
    TLHC* lhc = unit.LHC();
    return QStringLiteral("Platnost: ") + Vlastnost(lhc, "LHP_OD") + pomlcka + Vlastnost(lhc, "LHP_DO");
}

// The unit line and the plan's period in the second row.
void HlavickaCelku(TLesniCelek& unit)
{
    Text(2, 1, RadekCelku(unit));
    Text(2, 8, Platnost(unit, QStringLiteral("-")));
}

// ---- simple lists -----------------------------------------------------------------------------

// 39: natural forest regions, their codes and areas, with the total.
void RozvrzeniPLO(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    Sada<TPlochyPLOMN>(set, vystup);
    HlavickaCelku(unit);
    int r = 7;
    for (TPlochyPLO* p : Polozky<TPlochyPLO>(set)) {
        ExcelCopyRow40(6, r);
        Text(r, 1, p->nPLO_nazev);
        Text(r, 6, p->nPLO);
        Cislo(r, 7, p->nPlocha);
        ++r;
    }
    ExcelCopyRow40(5, r);
    Cislo(r, 7, set.Suma(QStringLiteral("nPlocha")));
    ExcelDeleteRowsTracked(5, 6, r);
}

// 41: vegetation zones with their areas and shares, and the total.
void RozvrzeniLVS(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    Sada<TPlochyLvsMN>(set, vystup);
    HlavickaCelku(unit);
    int r = 7;
    for (TPlochyLvs* p : Polozky<TPlochyLvs>(set)) {
        ExcelCopyRow40(6, r);
        Text(r, 1, p->nLvs);
        Cislo(r, 6, p->nPlocha);
        Cislo(r, 7, Podil(p->nPlocha, set.Suma(QStringLiteral("nPlocha"))));
        ++r;
    }
    ExcelCopyRow40(5, r);
    Cislo(r, 6, set.Suma(QStringLiteral("nPlocha")));
    ExcelDeleteRowsTracked(5, 6, r);
}

// 42: trophic series with their areas and shares, the total underlined.
void RozvrzeniTrof(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    Sada<TPlochyTrofickychRadMN>(set, vystup);
    HlavickaCelku(unit);
    int r = 7;
    for (TPlochyTrofickychRad* p : Polozky<TPlochyTrofickychRad>(set)) {
        ExcelCopyRow40(6, r);
        Text(r, 1, p->nTrofickaRada);
        Cislo(r, 8, p->nPlocha);
        Cislo(r, 9, Podil(p->nPlocha, set.Suma(QStringLiteral("nPlocha"))));
        ++r;
    }
    ExcelCopyRow40(5, r);
    Text(r, 1, QStringLiteral("Celkem:"));
    Cislo(r, 8, set.Suma(QStringLiteral("nPlocha")));
    ExcelBottomBorderAt(r, 1, kCara, 9);
    ExcelDeleteRowsTracked(5, 6, r);
}

// 44 and 45: target management sets with an area; the total counts the
// sets too small to be listed as well.
void RozvrzeniCilHS(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyCilHSpMN>(set, vystup);
    if (vystup.cislo == 45) Text(2, 1, QStringLiteral("( Cílové HS odvozené z HS )"));
    int r = 7;
    for (TPlochyCilHS* p : Polozky<TPlochyCilHS>(set)) {
        if (!(p->nPlocha > 0.001)) continue;
        ExcelCopyRow40(6, r);
        Text(r, 1, p->nCilHS);
        Text(r, 2, p->nNazevCilHS);
        Cislo(r, 8, p->nPlocha);
        ++r;
    }
    ExcelCopyRow40(5, r);
    Cislo(r, 8, set.Suma(QStringLiteral("nPlocha")));
    ExcelDeleteRowsTracked(5, 6, r);
}

// 54: stand groups, unstocked land and other land per forest office, their
// sum, and the remaining areas; no total.
void RozvrzeniSkBzlJpOst(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyORP_SK_BzlJpOstMN>(set, vystup);
    int r = 7;
    for (TPlochyORP_SK_BzlJpOst* p : Polozky<TPlochyORP_SK_BzlJpOst>(set)) {
        ExcelCopyRow40(6, r);
        Text(r, 1, p->nORP_Nazev);
        Cislo(r, 2, p->nPlochaSkup);
        Cislo(r, 3, p->nPlochaBzl);
        Cislo(r, 4, p->nPlochaJP);
        Cislo(r, 5, p->nPlochaSkup + p->nPlochaBzl + p->nPlochaJP);
        Cislo(r, 6, p->nPlochaOst);
        ++r;
    }
    ExcelDeleteRowsTracked(5, 6, r);
}

// ---- forest types by ecological series -----------------------------------------------------------

// 43: each run of forest types of one ecological series opens with the
// series' heading and its whole area (the types too small to be listed
// included); shares of the unit's area.
void RozvrzeniLT_LT(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    auto& typy = Sada<TPlochyLesnichTypuKelmarekMN>(set, vystup);
    HlavickaCelku(unit);
    std::optional<QString> rada;
    int r = 7;
    for (TPlochyLesnichTypuKelmarek* p : Polozky<TPlochyLesnichTypuKelmarek>(set)) {
        if (!(p->nPlocha > 0.0001)) continue;
        if (!rada || *rada != p->nEkologickaRada) {
            ExcelCopyRow40(5, r);
            rada = p->nEkologickaRada;
            const double a = typy.PlochaEkolRady(*rada);
            Text(r, 1, QStringLiteral("ekologická řada ") + *rada);
            Cislo(r, 8, a);
            Cislo(r, 9, Podil(a, typy.SumaPlochy));
            ++r;
        }
        ExcelCopyRow40(6, r);
        Text(r, 1, p->nLT);
        Text(r, 2, p->nNazevLT);
        Cislo(r, 8, p->nPlocha);
        Cislo(r, 9, Podil(p->nPlocha, typy.SumaPlochy));
        ++r;
    }
    ExcelDeleteRowsTracked(5, 6, r);
}

// ---- target sets with their species ---------------------------------------------------------------

// The line above a target set that begins in row r: under the row before
// it, unless that is the model row, which every later line is copied from
// (a line there would underline every row of the list); the first set
// stands under the head.
void CaraNadSkupinou(int r)
{
    if (r - 1 > 6) ExcelBottomBorderAt(r - 1, 1, kCara, 11);
}

// 46: each target set with an area opens under a line, with its code, name
// and area on its first row and its species in the rows that follow.
void RozvrzeniCilHSDrev(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyCilHSDrevMN>(set, vystup);
    int r = 7;
    for (TPlochyCilHSDrev* p : Polozky<TPlochyCilHSDrev>(set)) {
        if (!(p->nPlocha > 0.001)) continue;
        if (p->MaxDrev() == 0) {
            ExcelCopyRow40(6, r);
            CaraNadSkupinou(r);
            Text(r, 1, p->nCilHS);
            Text(r, 2, QStringLiteral("Cil.HS neni uveden v souboru \\PHS\\CilHSDrev.db"));
            Cislo(r, 8, p->nPlocha);
            ++r;
            continue;
        }
        for (int k = 1; k <= p->MaxDrev(); ++k) {
            ExcelCopyRow40(6, r);
            if (k == 1) {
                CaraNadSkupinou(r);
                Text(r, 1, p->nCilHS);
                Text(r, 2, p->nNazevCilHS);
                Cislo(r, 8, p->nPlocha);
            }
            if (const TPdrev* d = p->Drevina(k)) {
                Text(r, 9, d->dr);
                Cislo(r, 10, d->proc);
                Cislo(r, 11, d->plocha);
            }
            ++r;
        }
    }
    ExcelBottomBorderAt(r - 1, 1, kCara, 11);
    ExcelDeleteRowsTracked(5, 6, r);
}

// ---- fixed forms ------------------------------------------------------------------------------

// The item of the name, made empty in the set when it has none.
template <class T> T* PrvekJmena(TStatistikaMN& set, const char* jmeno)
{
    set.SetNovyNeboAktualniPrvek(QLatin1String(jmeno));
    return dynamic_cast<T*>(set.AktualniPrvek());
}

// 51: the number of compartments, sub-compartments, stands, stand groups
// and storeys with the mean area of one, and the species per storey.
void RozvrzeniPocJPRL(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyAPocetJPRLMN>(set, vystup);
    int c = 2;
    for (const char* jmeno : {"ODDELENI", "DILEC", "POROST", "SKUPINA", "ETAZ"}) {
        const TPlochyAPocetJPRL* p = PrvekJmena<TPlochyAPocetJPRL>(set, jmeno);
        const qint32 pocet = p ? p->nPocet : 0;
        Cele(5, c, pocet);
        Cislo(6, c, Podil(p ? p->nPlocha : 0, pocet, 1));
        ++c;
    }
    const TPlochyAPocetJPRL* drevina = PrvekJmena<TPlochyAPocetJPRL>(set, "DREVINA");
    const TPlochyAPocetJPRL* etaz = PrvekJmena<TPlochyAPocetJPRL>(set, "ETAZ");
    const qint32 drevin = drevina ? drevina->nPocet : 0;
    Cele(8, 3, drevin);
    Cislo(8, 6, Podil(drevin, etaz ? etaz->nPocet : 0, 1));
}

// 52: afforestation kinds with their areas and the total, moved up to
// start right below the bordered head.
void RozvrzeniPlZAL_DR(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyZAl_DRUHMN>(set, vystup);
    double s = 0;
    int r = 7;
    for (TPlochyZAl_DRUH* p : Polozky<TPlochyZAl_DRUH>(set)) {
        ExcelCopyRow40(5, r);
        Text(r, 1, p->nZAl_DRUH);
        Text(r, 2, p->nZAl_DRUH_nazev);
        Cislo(r, 4, p->nPlocha);
        s += p->nPlocha;
        ++r;
    }
    ExcelCopyRow40(5, r);
    Text(r, 2, QStringLiteral("ZALESNĚNÍ CELKEM"));
    Cislo(r, 4, s);
    ExcelBottomBorderAt(r - 1, 1, kCara, 4);
    ExcelBottomBorderAt(r, 1, kCara, 4);
    ExcelDeleteRowsTracked(4, 6, r);
    ExcelBottomBorderAt(3, 1, kCara, 4);
}

// 53: the areas of cleanings, thinnings up to and over 40 years and all of
// them, each with its urgent part.
void RozvrzeniPlVychZAs(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyVychZasahMN>(set, vystup);
    int c = 2;
    for (const char* jmeno : {"PROREZAVKA", "PROBIRKAdo40", "PROBIRKANad40", "CELKEM"}) {
        const TPlochyVychZasah* p = PrvekJmena<TPlochyVychZasah>(set, jmeno);
        Cislo(5, c, p ? p->nPlocha : 0);
        Cislo(6, c, p ? p->nPlochaNaleh : 0);
        ++c;
    }
}

// 55: land per forest office by parcel kind, with the totals.
void RozvrzeniKatParKod(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyORP_KatParKodMN>(set, vystup);
    std::array<double, 5> sumy {};
    int r = 7;
    for (TPlochyORP_KatParKod* p : Polozky<TPlochyORP_KatParKod>(set)) {
        const std::array<double, 5> plochy {
            p->nPlocha11, p->nPlocha12, p->nPlocha13, p->nPlocha14, p->nPlochaJC};
        ExcelCopyRow40(6, r);
        Text(r, 1, p->nORP_Nazev);
        for (size_t i = 0; i < plochy.size(); ++i) {
            Cislo(r, int(i) + 2, plochy[i]);
            sumy[i] += plochy[i];
        }
        ++r;
    }
    ExcelCopyRow40(6, r);
    Text(r, 1, QStringLiteral("CELKEM"));
    for (size_t i = 0; i < sumy.size(); ++i) Cislo(r, int(i) + 2, sumy[i]);
    ++r;
    for (int row : {3, 4, r - 2, r - 1}) ExcelBottomBorderAt(row, 1, kCara, 6);
    ExcelDeleteRowsTracked(5, 6, r);
}

// ---- species by damage degree, one workbook per threat zone -----------------------------------------

// The threat zone of outputs 56 to 60: "A" to "D", then the items without
// a zone.
QString PasmoVystupu(const TVystupQVT& vystup)
{
    static const char* const kPasma[] = {"A", "B", "C", "D", ""};
    const int i = vystup.cislo - 56;
    if (i < 0 || i >= 5) throw Exception(QStringLiteral("Výstup %1 nemá pásmo ohrožení.").arg(vystup.cislo));
    return QLatin1String(kPasma[i]);
}

// The items of one zone gathered in a set of their own; the items stay
// the unit's, the gathering set lets go of them when it goes.
struct TPasmo {
    std::unique_ptr<TPlochyDR_ImiseMN> sada = std::make_unique<TPlochyDR_ImiseMN>();
    TPasmo(TStatistikaMN& set, const QString& pasmo)
    {
        set.VsechnyPrvkyPodlePropertyString(QStringLiteral("nPAS_OHR"), pasmo, sada.get());
    }
    ~TPasmo() { sada->OdpojVsechnyPrvkyVMnozine(); }
    TPasmo(const TPasmo&) = delete;
    TPasmo& operator=(const TPasmo&) = delete;
};

// The damage degrees written, as indexes of the item's areas and stocks:
// 01, 1, 2, 3a, 3b, 4a, 4b (degree 0 is neither written nor tested).
constexpr std::array<size_t, 7> kStupne {1, 2, 3, 4, 5, 6, 7};

bool PasmoMaPolozky(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyDR_ImiseMN>(set, vystup);
    TPasmo pasmo(set, PasmoVystupu(vystup));
    return pasmo.sada->Count() > 0;
}

void RozvrzeniPlDrImise(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyDR_ImiseMN>(set, vystup);
    const QString z = PasmoVystupu(vystup);
    TPasmo pasmo(set, z);
    Text(3, 1,
        z.isEmpty() ? QStringLiteral("Pásmo ohrožení nevyplněno") : QStringLiteral("Pásmo ohrožení: ") + z);
    Text(3, 5, QStringLiteral("Plocha(ha):"));
    Cislo(3, 7, pasmo.sada->SumPlochaZaPasmo());
    int r = 9;
    for (TPlochyDR_IMISE* p : Polozky<TPlochyDR_IMISE>(*pasmo.sada)) {
        bool poskozena = false;
        for (size_t s : kStupne) poskozena = poskozena || p->nPlocha[s] > 0.0001;
        if (!poskozena) continue;
        ExcelCopyRow40(7, r);
        Text(r, 1, p->nDR_ZKR);
        int c = 2;
        for (size_t s : kStupne) {
            Cislo(r, c++, p->nPlocha[s]);
            Cele(r, c++, p->nZasoba[s]);
        }
        ++r;
    }
    ExcelDeleteRowsTracked(7, 8, r);
}

// ---- forest managers ------------------------------------------------------------------------------

// 61: the forest land of each manager with its share as a fraction, and
// the total.
void RozvrzeniSumOLH(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    Sada<TPlochyOLHMN>(set, vystup);
    ExcelWriteCellFormula(2, 1, QStringLiteral("LHC: ") + RadekCelku(unit));
    ExcelWriteCellFormula(2, 7, Platnost(unit, QStringLiteral(" - ")));
    int r = 8;
    for (TPlochyOLH* p : Polozky<TPlochyOLH>(set)) {
        ExcelCopyRow40(5, r);
        Text(r, 1, p->OLH_LIC);
        Text(r, 6, p->OLH_ID);
        Cislo(r, 7, p->PlochaPUPFL);
        Cislo(r, 10, Podil(p->PlochaPUPFL, set.Suma(QStringLiteral("PlochaPUPFL")), 1));
        ++r;
    }
    ExcelCopyRow40(7, r);
    Cislo(r, 7, set.Suma(QStringLiteral("PlochaPUPFL")));
    ExcelDeleteRowsTracked(5, 7, r);
}

// ---- genetic classes by office and region -----------------------------------------------------------

// 65: sorted by office and natural forest region; each office opens with
// its heading, each region with its own, and each region ends with the
// sums of its species' areas of class A and B.
void RozvrzeniOrpFenKl(TLesniCelek& unit, TStatistikaMN& set, const TVystupQVT& vystup)
{
    (void)unit;
    Sada<TPlochyORP_FenKlasMN>(set, vystup);
    set.setridPodlePropertyString(QStringLiteral("ORP_LES_OBL"), true);
    const std::vector<TPlochyORP_FenKlas*> polozky = Polozky<TPlochyORP_FenKlas>(set);
    std::optional<qint32> orp;
    std::optional<QString> oblast;
    double a = 0, b = 0;
    int r = 9;
    for (size_t i = 0; i < polozky.size(); ++i) {
        const TPlochyORP_FenKlas* p = polozky[i];
        if (!orp || *orp != p->nORP) {
            ExcelCopyRow40(2, r);
            Text(r, 1, QStringLiteral("ORP ") + p->nORP_Nazev);
            ++r;
            ExcelCopyRow40(4, r);
            ++r;
            oblast.reset();
            orp = p->nORP;
        }
        if (!oblast || *oblast != p->nLES_OBL) {
            ExcelCopyRow40(7, r);
            Text(r, 1, QStringLiteral("Přírodní lesní oblast č. ") + p->nLES_OBL_Nazev);
            ++r;
            oblast = p->nLES_OBL;
        }
        ExcelCopyRow40(6, r);
        Text(r, 1, p->nDR_ZKR);
        Cislo(r, 6, p->nPlochaA);
        Cislo(r, 7, p->nPlochaB);
        a += p->nPlochaA;
        b += p->nPlochaB;
        ++r;
        const TPlochyORP_FenKlas* dalsi = i + 1 < polozky.size() ? polozky[i + 1] : nullptr;
        if (!dalsi || dalsi->nLES_OBL != p->nLES_OBL || dalsi->nORP != p->nORP) {
            ExcelCopyRow40(5, r);
            Cislo(r, 6, a);
            Cislo(r, 7, b);
            a = b = 0;
            ++r;
        }
    }
    ExcelDeleteRowsTracked(2, 8, r);
}

}  // namespace

void RegisterAreaSummaryLayouts()
{
    RegistrujRozvrzeniQVT(39, RozvrzeniPLO);
    RegistrujRozvrzeniQVT(41, RozvrzeniLVS);
    RegistrujRozvrzeniQVT(42, RozvrzeniTrof);
    RegistrujRozvrzeniQVT(43, RozvrzeniLT_LT);
    RegistrujRozvrzeniQVT(44, RozvrzeniCilHS);
    RegistrujRozvrzeniQVT(45, RozvrzeniCilHS);
    RegistrujRozvrzeniQVT(46, RozvrzeniCilHSDrev);
    RegistrujRozvrzeniQVT(51, RozvrzeniPocJPRL);
    RegistrujRozvrzeniQVT(52, RozvrzeniPlZAL_DR);
    RegistrujRozvrzeniQVT(53, RozvrzeniPlVychZAs);
    RegistrujRozvrzeniQVT(54, RozvrzeniSkBzlJpOst);
    RegistrujRozvrzeniQVT(55, RozvrzeniKatParKod);
    for (int cislo = 56; cislo <= 60; ++cislo)
        RegistrujRozvrzeniQVT(cislo, RozvrzeniPlDrImise, PasmoMaPolozky);
    RegistrujRozvrzeniQVT(61, RozvrzeniSumOLH);
    RegistrujRozvrzeniQVT(65, RozvrzeniOrpFenKl);
}

}  // namespace dx::xlsreports
