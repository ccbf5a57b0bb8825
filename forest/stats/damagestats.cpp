// Bark peeling, pollution zones and forest managers.
#include "forest/stats/damagestats.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/areas.h"
#include "forest/records/codetexts.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "forest/unit/lesnicelek.h"

#include <cmath>

namespace {

// Adds up areas and stock over the compartments for three reports: peeled bark by species and age
// class, pollution damage by zone and species, and land by forest manager. Each Pripocti builds a
// text key, gets the item for it from PrvekKlice and adds to its sums, so one item gathers
// contributions from many stands. PlanCteni names the levels of the plan that the walk relies on,
// and it has to grow when Pripocti starts to read from another level. Tabulka then turns the items
// into rows through the column list of the item class, which also publishes the properties.
const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

// The element is used without a check, so the caller must pass one that exists.
QString Text(TElement* e, const char* property)
{
    return e->GetPropertyStringByName(QLatin1String(property));
}

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
qint32 RoundEven(double v) { return qint32(std::nearbyint(v)); }

// The position in this list is the index into nPlocha and nZasoba, and the column list repeats it
// as plain numbers, so a new order must be carried through both. The entry "01" is the ending used
// in property and field names; in the data that zone is written "0/1".
const char* const kPasma[kImisniPasma] = {"0", "01", "1", "2", "3a", "3b", "4a", "4b"};

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

// The peeled area and stock of every age class are the properties Plocha1,
// Zasoba1 ... Zasoba17; the table has a row for each age class with
// peeling: the class, its stock and its area.
using L = TPlochyDR_Loupani;
// The getters for VEK_ST, ZASOBA and PLOCHA take the age class of the row being written, while the
// PrvekPole entries are bound to one fixed class. The arrays are indexed by the class itself, so
// class 1 is element 1 and element 0 gets no property and no row.
const TSloupecPrvku<L> kSloupceLoupani[] = {
    {"nDR_ZKR", "DR_ZKR", S, 3, &L::nDR_ZKR},
    {nullptr, "VEK_ST", I, 0, {}, [](const L&, int trida) { return QVariant(trida); }},
    {nullptr, "ZASOBA", I, 0, {}, [](const L& l, int trida) { return QVariant(l.zasoba[size_t(trida)]); }},
    {nullptr, "PLOCHA", F, 0, {}, [](const L& l, int trida) { return QVariant(l.plocha[size_t(trida)]); }},
    {"Plocha1", nullptr, F, 0, PrvekPole<&L::plocha, 1>()},
    {"Zasoba1", nullptr, I, 0, PrvekPole<&L::zasoba, 1>()},
    {"Plocha2", nullptr, F, 0, PrvekPole<&L::plocha, 2>()},
    {"Zasoba2", nullptr, I, 0, PrvekPole<&L::zasoba, 2>()},
    {"Plocha3", nullptr, F, 0, PrvekPole<&L::plocha, 3>()},
    {"Zasoba3", nullptr, I, 0, PrvekPole<&L::zasoba, 3>()},
    {"Plocha4", nullptr, F, 0, PrvekPole<&L::plocha, 4>()},
    {"Zasoba4", nullptr, I, 0, PrvekPole<&L::zasoba, 4>()},
    {"Plocha5", nullptr, F, 0, PrvekPole<&L::plocha, 5>()},
    {"Zasoba5", nullptr, I, 0, PrvekPole<&L::zasoba, 5>()},
    {"Plocha6", nullptr, F, 0, PrvekPole<&L::plocha, 6>()},
    {"Zasoba6", nullptr, I, 0, PrvekPole<&L::zasoba, 6>()},
    {"Plocha7", nullptr, F, 0, PrvekPole<&L::plocha, 7>()},
    {"Zasoba7", nullptr, I, 0, PrvekPole<&L::zasoba, 7>()},
    {"Plocha8", nullptr, F, 0, PrvekPole<&L::plocha, 8>()},
    {"Zasoba8", nullptr, I, 0, PrvekPole<&L::zasoba, 8>()},
    {"Plocha9", nullptr, F, 0, PrvekPole<&L::plocha, 9>()},
    {"Zasoba9", nullptr, I, 0, PrvekPole<&L::zasoba, 9>()},
    {"Plocha10", nullptr, F, 0, PrvekPole<&L::plocha, 10>()},
    {"Zasoba10", nullptr, I, 0, PrvekPole<&L::zasoba, 10>()},
    {"Plocha11", nullptr, F, 0, PrvekPole<&L::plocha, 11>()},
    {"Zasoba11", nullptr, I, 0, PrvekPole<&L::zasoba, 11>()},
    {"Plocha12", nullptr, F, 0, PrvekPole<&L::plocha, 12>()},
    {"Zasoba12", nullptr, I, 0, PrvekPole<&L::zasoba, 12>()},
    {"Plocha13", nullptr, F, 0, PrvekPole<&L::plocha, 13>()},
    {"Zasoba13", nullptr, I, 0, PrvekPole<&L::zasoba, 13>()},
    {"Plocha14", nullptr, F, 0, PrvekPole<&L::plocha, 14>()},
    {"Zasoba14", nullptr, I, 0, PrvekPole<&L::zasoba, 14>()},
    {"Plocha15", nullptr, F, 0, PrvekPole<&L::plocha, 15>()},
    {"Zasoba15", nullptr, I, 0, PrvekPole<&L::zasoba, 15>()},
    {"Plocha16", nullptr, F, 0, PrvekPole<&L::plocha, 16>()},
    {"Zasoba16", nullptr, I, 0, PrvekPole<&L::zasoba, 16>()},
    {"Plocha17", nullptr, F, 0, PrvekPole<&L::plocha, 17>()},
    {"Zasoba17", nullptr, I, 0, PrvekPole<&L::zasoba, 17>()},
};

// The area and stock of every damage zone are the properties nPlocha0,
// nZasoba0 ... nZasoba4b (in the order of kPasma); the table has the stock
// and the area of every zone but 0.
using M = TPlochyDR_IMISE;
// An area with a field is listed twice, because it is published before the stock but written after
// it. Zone 0 and PlochaZaPasmo have no field name and can be read only as properties. PAS_OHR and
// DR_ZKR must stay the first two fields, since they form the primary key.
const TSloupecPrvku<M> kSloupceImisi[] = {
    {"nPAS_OHR", "PAS_OHR", S, 2, &M::nPAS_OHR},
    {"nDR_ZKR", "DR_ZKR", S, 3, &M::nDR_ZKR},
    {"nPlocha0", nullptr, F, 0, PrvekPole<&M::nPlocha, 0>()},
    {"nZasoba0", nullptr, I, 0, PrvekPole<&M::nZasoba, 0>()},
    {"nPlocha01", nullptr, F, 0, PrvekPole<&M::nPlocha, 1>()},
    {"nZasoba01", "ZASOBA01", I, 0, PrvekPole<&M::nZasoba, 1>()},
    {"nPlocha01", "PLOCHA01", F, 0, PrvekPole<&M::nPlocha, 1>(), nullptr, true},
    {"nPlocha1", nullptr, F, 0, PrvekPole<&M::nPlocha, 2>()},
    {"nZasoba1", "ZASOBA1", I, 0, PrvekPole<&M::nZasoba, 2>()},
    {"nPlocha1", "PLOCHA1", F, 0, PrvekPole<&M::nPlocha, 2>(), nullptr, true},
    {"nPlocha2", nullptr, F, 0, PrvekPole<&M::nPlocha, 3>()},
    {"nZasoba2", "ZASOBA2", I, 0, PrvekPole<&M::nZasoba, 3>()},
    {"nPlocha2", "PLOCHA2", F, 0, PrvekPole<&M::nPlocha, 3>(), nullptr, true},
    {"nPlocha3a", nullptr, F, 0, PrvekPole<&M::nPlocha, 4>()},
    {"nZasoba3a", "ZASOBA3a", I, 0, PrvekPole<&M::nZasoba, 4>()},
    {"nPlocha3a", "PLOCHA3a", F, 0, PrvekPole<&M::nPlocha, 4>(), nullptr, true},
    {"nPlocha3b", nullptr, F, 0, PrvekPole<&M::nPlocha, 5>()},
    {"nZasoba3b", "ZASOBA3b", I, 0, PrvekPole<&M::nZasoba, 5>()},
    {"nPlocha3b", "PLOCHA3b", F, 0, PrvekPole<&M::nPlocha, 5>(), nullptr, true},
    {"nPlocha4a", nullptr, F, 0, PrvekPole<&M::nPlocha, 6>()},
    {"nZasoba4a", "ZASOBA4a", I, 0, PrvekPole<&M::nZasoba, 6>()},
    {"nPlocha4a", "PLOCHA4a", F, 0, PrvekPole<&M::nPlocha, 6>(), nullptr, true},
    {"nPlocha4b", nullptr, F, 0, PrvekPole<&M::nPlocha, 7>()},
    {"nZasoba4b", "ZASOBA4b", I, 0, PrvekPole<&M::nZasoba, 7>()},
    {"nPlocha4b", "PLOCHA4b", F, 0, PrvekPole<&M::nPlocha, 7>(), nullptr, true},
    {"PlochaZaPasmo", nullptr, F, 0, &M::PlochaZaPasmo},
};

// The manager's licence is written before the name, the land of the plan
// before the stand land.
using O = TPlochyOLH;
// Kod has to stay first because it is the primary key of the table.
const TSloupecPrvku<O> kSloupceOLH[] = {
    {"Kod", "Kod", S, 10, &O::Kod},
    {"POPIS", "POPIS", S, 20, &O::POPIS},
    {"OLH", nullptr, S, 0, &O::OLH},
    {"OLH_LIC", "OLH_LIC", S, 30, &O::OLH_LIC},
    {"OLH", "OLH", S, 80, &O::OLH, nullptr, true},
    {"OLH_ID", "OLH_ID", S, 10, &O::OLH_ID},
    {"OLH_PRAV_TIT", "OLH_PRAV_TIT", S, 10, &O::OLH_PRAV_TIT},
    {"PorostniPuda", nullptr, F, 0, &O::PorostniPuda},
    {"PlochaPUPFL", "PUPFL", F, 0, &O::PlochaPUPFL},
    {"PorostniPuda", "PorPuda", F, 0, &O::PorostniPuda, nullptr, true},
};

}  // namespace

// ---- bark peeling ---------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyDR_Loupani, kUnit)

std::span<const TSloupecPrvku<TPlochyDR_Loupani>> TPlochyDR_Loupani::Sloupce() { return kSloupceLoupani; }

// Only the list entries with a property name matter here; the three that depend on the row's age
// class have none.
void TPlochyDR_Loupani::DescribeClass(TClassBuilder<TPlochyDR_Loupani>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyDR_LoupaniMN, kUnit)

TPlochyDR_LoupaniMN::TPlochyDR_LoupaniMN()
{
    FClass = &TPlochyDR_Loupani::StaticClass();
    SetPredponaName(QStringLiteral("loup"));
}

// Goes from storey to species to damage record, and each matching record adds a share of its
// species' area and stock. A species with two such records in one storey therefore adds twice,
// each time with that record's own percentage.
void TPlochyDR_LoupaniMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        TDrevinaMN* druhy = e->DrevinaMN();
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            TPoskozeniMN* poskozeni = d->PoskozeniMN();
            for (int k = 0; k < poskozeni->Count(); ++k) {
                TPoskozeni* p = poskozeni->At(k);
                // Damage records with another code are passed over; the sums hold code 26 alone.
                if (!p || p->m_c.FPOSKOZ_D != 26) continue;
                int trida = VekovyStupen(e);
                // The arrays are indexed by age class and the rows start at class 1, so a storey
                // with class 0 or below adds nothing.
                if (trida <= 0) continue;
                // Older storeys are counted in the last class, which also keeps the index within
                // the arrays.
                trida = std::min(trida, kTridyLoupani);
                const QString drevina = d->DR_ZKR();
                auto* item
                    = dynamic_cast<TPlochyDR_Loupani*>(PrvekKlice(PadRight(drevina, 3, QLatin1Char(' '))));
                if (!item) continue;
                item->nDR_ZKR = drevina;
                const qint64 r = p->m_c.FPOSKOZ_R;
                // FPOSKOZ_R is a percentage: a species area of 2.0 with a value of 30 adds 0.6.
                item->plocha[size_t(trida)] += RedukovanaPlochaDrDleZasoby(d) * double(r) / 100.0;
                // The product is formed in 64 bits, so a large stock times the percentage does not
                // overflow. Each record is rounded by itself before it is added: three records of
                // 25 at 10 percent give 2 + 2 + 2 = 6, while rounding their sum of 7.5 would give
                // 8.
                item->zasoba[size_t(trida)]
                    += RoundEven(double(qint64(StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2)) * r) / 100.0);
            }
        }
    });
}

// The plan starts empty and adds the three levels whose fields Pripocti uses. Stands are walked
// through but none of their own fields is read here, unlike in the set for pollution zones.
TPlanReadPlan TPlochyDR_LoupaniMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Etaz, TPlanLevel::Drevina, TPlanLevel::Poskozeni})
        plan.WholeLevel(level);
    return plan;
}

// One item can give several rows, one for each age class, so the class belongs to the key next to
// the species. A class gets a row when it has stock or an area above 0.001; stock 0 with area
// 0.0005 gives none.
TStatTabulka TPlochyDR_LoupaniMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("Loupani");
    const std::span<const TSloupecPrvku<TPlochyDR_Loupani>> sloupce = TPlochyDR_Loupani::Sloupce();
    t.fields = PoleSloupcu(sloupce);
    t.primaryIndex = QStringLiteral("DR_ZKR;VEK_ST");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyDR_Loupani*>(Get(i)))
            for (int j = 1; j <= kTridyLoupani; ++j)
                if (item->zasoba[size_t(j)] > 0 || item->plocha[size_t(j)] > 0.001) {
                    // The class j goes along with the item, so the row getters pick the element of
                    // that class.
                    t.rows.push_back(RadekSloupcu(sloupce, *item, j));
                    t.rowLabels << item->nDR_ZKR + QLatin1Char(' ') + QString::number(j);
                }
    return t;
}

// ---- pollution zones ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyDR_IMISE, kUnit)

int TPlochyDR_IMISE::IndexPasma(const QString& imise)
{
    // Blanks are ignored only for this test, so an empty text, " " and " 0" all mean zone 0. The
    // comparisons after it are exact, in letter case too: "3a" gives 4, but "3A" gives -1.
    if (RemoveSpaces(imise).isEmpty() || RemoveSpaces(imise) == QLatin1String("0")) return 0;
    if (imise == QLatin1String("0/1")) return 1;
    // Starts at 2 because zones 0 and 1 are settled above.
    for (int i = 2; i < kImisniPasma; ++i)
        if (imise == QLatin1String(kPasma[i])) return i;
    // A negative result means that the text names no zone; the caller must check it before using
    // it as an index.
    return -1;
}

std::span<const TSloupecPrvku<TPlochyDR_IMISE>> TPlochyDR_IMISE::Sloupce() { return kSloupceImisi; }

void TPlochyDR_IMISE::DescribeClass(TClassBuilder<TPlochyDR_IMISE>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyDR_ImiseMN, kUnit)

TPlochyDR_ImiseMN::TPlochyDR_ImiseMN()
{
    FClass = &TPlochyDR_IMISE::StaticClass();
    SetPredponaName(QStringLiteral("DR_Imise"));
}

void TPlochyDR_ImiseMN::DescribeClass(TClassBuilder<TPlochyDR_ImiseMN>& b)
{
    // The total is computed from the items on every read, so it follows them without being stored.
    b.readOnly("SumPlochaZaPasmo", &TPlochyDR_ImiseMN::SumPlochaZaPasmo).never();
}

// Takes in the items for storeys without species as well, because their area goes into the same
// member.
double TPlochyDR_ImiseMN::SumPlochaZaPasmo()
{
    double sum = 0;
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyDR_IMISE*>(Get(i))) sum += item->PlochaZaPasmo;
    return sum;
}

// Splits every storey by the protection zone of its stand and by species. PlochaZaPasmo collects
// the area by cover share, while the zone arrays collect reduced area and stock by the damage zone
// of the species, so the two sums need not agree.
void TPlochyDR_ImiseMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        const QString pasmo = Text(at.por, "PAS_OHR");  // upper case, blanks removed
        // Filling with "-" gives the zone part of the key a width of 2, so zone and species cannot
        // run into each other: zone "A" and species "SM" give "A-SM-". An empty zone becomes "--".
        const QString p = PadRight(pasmo, 2, QLatin1Char('-'));
        const double pp = e->m_c.FETAZ_PP;
        TDrevinaMN* druhy = e->DrevinaMN();
        // A storey without species still counts: its whole area goes to the stand code "-+-" under
        // the same zone, so the area is not lost from the total. The return ends only this storey.
        if (druhy->Count() == 0) {
            auto* item = dynamic_cast<TPlochyDR_IMISE*>(PrvekKlice(p + QStringLiteral("-+-")));
            if (!item) return;
            item->nDR_ZKR = QStringLiteral("-+-");
            item->nPAS_OHR = pasmo;
            item->PlochaZaPasmo += pp;
            return;
        }
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const QString drevina = d->DR_ZKR();
            auto* item = dynamic_cast<TPlochyDR_IMISE*>(
                PrvekKlice(p + PadRight(drevina.trimmed(), 3, QLatin1Char('-'))));
            if (!item) continue;
            item->nDR_ZKR = drevina;
            item->nPAS_OHR = pasmo;
            // FZAST is a percentage of the storey area: 60 of 1.5 adds 0.9.
            item->PlochaZaPasmo += d->m_c.FZAST * pp / 100.0;
            const int z = TPlochyDR_IMISE::IndexPasma(Text(d, "IMISE"));
            // Tested only after PlochaZaPasmo has grown, so a species with such a text keeps its
            // area in the total and only stays out of the zone sums.
            if (z < 0) continue;  // a zone text of no zone
            item->nPlocha[size_t(z)] += RedukovanaPlochaDrDleZasoby(d);
            item->nZasoba[size_t(z)] += StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2);
        }
    });
}

// The stand level is needed here because the protection zone is read from the stand.
TPlanReadPlan TPlochyDR_ImiseMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Etaz, TPlanLevel::Drevina})
        plan.WholeLevel(level);
    return plan;
}

TStatTabulka TPlochyDR_ImiseMN::Tabulka()
{
    // The two labels differ only in the case of the first letter, so take care to change the right
    // one.
    TStatTabulka t;
    t.label = QStringLiteral("imiseDr");
    t.labelOpen = QStringLiteral("ImiseDr");
    // The lambda supplies the row label, the zone and the species with a blank between them, in
    // the order of the primary key.
    RadkySloupcu<TPlochyDR_IMISE>(
        t, *this, TPlochyDR_IMISE::Sloupce(),
        +[](const TPlochyDR_IMISE& item) { return item.nPAS_OHR + QLatin1Char(' ') + item.nDR_ZKR; });
    t.primaryIndex = QStringLiteral("PAS_OHR;DR_ZKR");
    return t;
}

// ---- forest managers ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyOLH, kUnit)

std::span<const TSloupecPrvku<TPlochyOLH>> TPlochyOLH::Sloupce() { return kSloupceOLH; }

void TPlochyOLH::DescribeClass(TClassBuilder<TPlochyOLH>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyOLHMN, kUnit)

TPlochyOLHMN::TPlochyOLHMN()
{
    FClass = &TPlochyOLH::StaticClass();
    SetPredponaName(QStringLiteral("plOLH"));
}

// Works on whole stands and never goes down to storeys. Stands with the same manager code share
// one item across subcompartments and compartments, and those without a code gather under a key of
// blanks.
void TPlochyOLHMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    TDilecMN* dilce = compartment.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TDilec* dil = dilce->At(i);
        if (!dil) continue;
        for (int k = 0; k < dil->PorostMN()->Count(); ++k) {
            TPorost* p = dil->PorostMN()->At(k);
            if (!p) continue;
            const QString kod = Text(p, "OLH_98");
            // Blanks on the left bring numeric codes of different length into number order as
            // text: "    9" comes before "   10".
            auto* item = dynamic_cast<TPlochyOLH*>(PrvekKlice(PadLeft(kod, 5, QLatin1Char(' '))));
            if (!item) continue;
            item->Kod = kod;
            // The texts are set anew for every stand, so the item ends with the values of the last
            // stand that has this code; only the two areas add up.
            item->OLH_LIC = Text(p, "OLH_LIC");
            item->OLH_ID = Text(p, "OLH_ID");
            item->OLH_PRAV_TIT = Text(p, "OLH_PRAV_TIT");
            // Name and description are not taken from the stand: they are looked up in the TB_OLH
            // list by the manager code.
            item->OLH
                = RecordCodeText(dil, TCodeList::TB_OLH, QStringLiteral("Kod"), kod, QStringLiteral("OLH"));
            item->POPIS
                = RecordCodeText(dil, TCodeList::TB_OLH, QStringLiteral("Kod"), kod, QStringLiteral("POPIS"));
            // The leading :: selects the free functions, whose names are the same as those of the
            // item's members.
            item->PorostniPuda += ::PorostniPuda(p);
            item->PlochaPUPFL += ::PlochaPUPFL(p);
        }
    }
}

// Besides the stand, the plan covers groups, unstocked land and other land, and it leaves out
// storeys and species, which this walk does not visit.
TPlanReadPlan TPlochyOLHMN::PlanCteni() const
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level :
        {TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek})
        plan.WholeLevel(level);
    return plan;
}

TStatTabulka TPlochyOLHMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("PlochyOLH");
    // The row label is the plain code without the blanks that fill the item's key.
    RadkySloupcu<TPlochyOLH>(
        t, *this, TPlochyOLH::Sloupce(), +[](const TPlochyOLH& item) { return item.Kod; });
    t.primaryIndex = QStringLiteral("Kod");
    return t;
}

void RegisterDamageStatistics()
{
    // Both the item class and its set class are registered, since a set refers to its item class
    // through FClass.
    RegisterKavraClass<TPlochyDR_Loupani>();
    RegisterKavraClass<TPlochyDR_LoupaniMN>();
    RegisterKavraClass<TPlochyDR_IMISE>();
    RegisterKavraClass<TPlochyDR_ImiseMN>();
    RegisterKavraClass<TPlochyOLH>();
    RegisterKavraClass<TPlochyOLHMN>();
    // These factory names are the class names without the leading "T", and each call makes a new,
    // empty set.
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyDR_LoupaniMN"), [] { return new TPlochyDR_LoupaniMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyDR_ImiseMN"), [] { return new TPlochyDR_ImiseMN(); });
    RegisterStatisticSetFactory(QStringLiteral("PlochyOLHMN"), [] { return new TPlochyOLHMN(); });
}
