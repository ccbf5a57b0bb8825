// The age-structure statistics: age classes with their normal areas,
// rotation and regeneration periods, growing stock and dry trees by age.
#include "forest/stats/ageclasses.h"

#include "core/model/registry.h"
#include "forest/codes/text.h"
#include "forest/records/codetexts.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "forest/records/storeyareas.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/unit/lesnicelek.h"

#include <algorithm>

namespace {

const char* const kUnit = "Statistics";

// Areas and weights at or below this are taken as none (nothing is
// divided by them).
constexpr double kZadnaPlocha = 0.0001;

using dx::tables::TFieldType;

// Short names for the field types, so that each row of the column tables below stays on one line.
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType F = TFieldType::ftFloat;

// The sum of the volumes of every class.
qint64 SoucetKubiku(const std::array<qint32, kPosledniTrida + 1>& kubiky)
{
    // The sum is taken in 64 bits because 17 volumes of 32 bits can pass the 32-bit range
    // together. Index 0 is left out: IndexTridyKubiku and IndexVekuSousi never return it, so
    // nothing is counted there.
    qint64 sum = 0;
    for (int i = 1; i <= kPosledniTrida; ++i) sum += kubiky[size_t(i)];
    return sum;
}

// Stops at the limits instead of wrapping: volumes adding up to 3000000000 give 2147483647. A
// total that must stay exact has to come from SoucetKubiku.
qint32 Soucet(const std::array<qint32, kPosledniTrida + 1>& kubiky)
{
    return qint32(std::clamp<qint64>(SoucetKubiku(kubiky), INT32_MIN, INT32_MAX));
}

using V = TPlochyVEK_ST;
// The first name is the published property, the second the column of the written table. A row
// without a column name is a property only, so the two means and their area do not reach the
// table. The order of the rows is the order of the columns.
const TSloupecPrvku<V> kSloupceTrid[] = {
    {"nVEK_ST", "VEK_ST", I, 0, &V::nVEK_ST},
    {"nPlocha1", "PLOCHA", F, 0, &V::nPlocha1},
    {"NormalniPlocha", "NORPLOCH", F, 0, &V::NormalniPlocha},
    {"PodilKNormalite", "PODKNOR", F, 0, &V::PodilKNormalite},
    {"PrumVyska", nullptr, F, 0, &V::PrumVyska},
    {"PrumBonita", nullptr, F, 0, &V::PrumBonita},
    {"plochaProVysku", nullptr, F, 0, &V::plochaProVysku},
};

using O = TPlochyObmytObnDoba;
// ObmytObnDoba has no column of its own but must stay published under this name, because Tabulka
// sorts the items by it.
const TSloupecPrvku<O> kSloupceObdobi[] = {
    {"nObmyti", "OBMYTI", I, 0, &O::nObmyti},
    {"nObnDoba", "OBN_DOBA", I, 0, &O::nObnDoba},
    {"nPlocha", "PLOCHA", F, 0, &O::nPlocha},
    {"ObmytObnDoba", nullptr, I, 0, +[](const O& o) { return o.ObmytObnDoba(); }},
};

// The volumes of the classes are the properties VEK_ST1 ... VEK_ST17, the
// sum of them is written whole (the property celkem stops at the limits of
// a 32-bit integer).
using KV = TKubikyVEK_STdrev;
// The last two rows carry the same total in two ways: celkem is a property without a column,
// Celkem a column without a property. The table therefore has 19 columns: the species, 17 volumes
// and the total.
const TSloupecPrvku<KV> kSloupceZasob[] = {
    {"nDrev", "Drevina", S, 5, &KV::nDrev},
    {"VEK_ST1", "VEK_ST1", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 1>()},
    {"VEK_ST2", "VEK_ST2", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 2>()},
    {"VEK_ST3", "VEK_ST3", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 3>()},
    {"VEK_ST4", "VEK_ST4", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 4>()},
    {"VEK_ST5", "VEK_ST5", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 5>()},
    {"VEK_ST6", "VEK_ST6", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 6>()},
    {"VEK_ST7", "VEK_ST7", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 7>()},
    {"VEK_ST8", "VEK_ST8", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 8>()},
    {"VEK_ST9", "VEK_ST9", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 9>()},
    {"VEK_ST10", "VEK_ST10", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 10>()},
    {"VEK_ST11", "VEK_ST11", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 11>()},
    {"VEK_ST12", "VEK_ST12", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 12>()},
    {"VEK_ST13", "VEK_ST13", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 13>()},
    {"VEK_ST14", "VEK_ST14", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 14>()},
    {"VEK_ST15", "VEK_ST15", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 15>()},
    {"VEK_ST16", "VEK_ST16", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 16>()},
    {"VEK_ST17", "VEK_ST17", F, 0, PrvekPole<&KV::nVEK_ST_kubiky, 17>()},
    {"celkem", nullptr, I, 0, +[](const KV& k) { return k.celkem(); }},
    {nullptr, "Celkem", F, 0, {},
        [](const KV& k, int) { return QVariant(double(SoucetKubiku(k.nVEK_ST_kubiky))); }},
};

// The dry volumes by age as the growing stock by class.
using KS = TKubikySousi;
const TSloupecPrvku<KS> kSloupceSousi[] = {
    {"FdrevinaKub", "Drevina", S, 5, &KS::FdrevinaKub},
    {"VEK_ST1", "VEK_ST1", F, 0, PrvekPole<&KS::Kub, 1>()},
    {"VEK_ST2", "VEK_ST2", F, 0, PrvekPole<&KS::Kub, 2>()},
    {"VEK_ST3", "VEK_ST3", F, 0, PrvekPole<&KS::Kub, 3>()},
    {"VEK_ST4", "VEK_ST4", F, 0, PrvekPole<&KS::Kub, 4>()},
    {"VEK_ST5", "VEK_ST5", F, 0, PrvekPole<&KS::Kub, 5>()},
    {"VEK_ST6", "VEK_ST6", F, 0, PrvekPole<&KS::Kub, 6>()},
    {"VEK_ST7", "VEK_ST7", F, 0, PrvekPole<&KS::Kub, 7>()},
    {"VEK_ST8", "VEK_ST8", F, 0, PrvekPole<&KS::Kub, 8>()},
    {"VEK_ST9", "VEK_ST9", F, 0, PrvekPole<&KS::Kub, 9>()},
    {"VEK_ST10", "VEK_ST10", F, 0, PrvekPole<&KS::Kub, 10>()},
    {"VEK_ST11", "VEK_ST11", F, 0, PrvekPole<&KS::Kub, 11>()},
    {"VEK_ST12", "VEK_ST12", F, 0, PrvekPole<&KS::Kub, 12>()},
    {"VEK_ST13", "VEK_ST13", F, 0, PrvekPole<&KS::Kub, 13>()},
    {"VEK_ST14", "VEK_ST14", F, 0, PrvekPole<&KS::Kub, 14>()},
    {"VEK_ST15", "VEK_ST15", F, 0, PrvekPole<&KS::Kub, 15>()},
    {"VEK_ST16", "VEK_ST16", F, 0, PrvekPole<&KS::Kub, 16>()},
    {"VEK_ST17", "VEK_ST17", F, 0, PrvekPole<&KS::Kub, 17>()},
    {"nCelkem", nullptr, I, 0, +[](const KS& k) { return k.nCelkem(); }},
    {nullptr, "Celkem", F, 0, {}, [](const KS& k, int) { return QVariant(double(SoucetKubiku(k.Kub))); }},
};

}  // namespace

// Class 90 gives 17, and 0 or less gives 1. The growing stock drops storeys without a class before
// it asks for an index, so there the lower limit only guards the array.
int IndexTridyKubiku(int trida) { return std::clamp(trida, 1, kPosledniTrida); }
// Decades start at 0 here, unlike the age classes: age 9 gives 9 / 10 + 1 = 1, age 10 gives 2
// (though it is still age class 1), 159 gives 16 and 160 gives 17. Negative ages are caught first,
// because division truncates towards zero and -30 would give the index -2.
int IndexVekuSousi(int vek) { return vek < 0 ? 1 : std::min(vek / 10 + 1, kPosledniTrida); }

// ---- age classes ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyVEK_ST, kUnit)

std::span<const TSloupecPrvku<TPlochyVEK_ST>> TPlochyVEK_ST::Sloupce() { return kSloupceTrid; }

// The properties come from the same table that Tabulka writes from, so a column is added or
// renamed in one place for both.
void TPlochyVEK_ST::DescribeClass(TClassBuilder<TPlochyVEK_ST>& b) { PublikujSloupce(b, Sloupce()); }

KAVRA_IMPLEMENT(TPlochyVEK_STMN, kUnit)

TPlochyVEK_STMN::TPlochyVEK_STMN()
{
    // The item class and the name prefix are set before the loop, whose PrvekKlice calls already
    // make items.
    FClass = &TPlochyVEK_ST::StaticClass();
    SetPredponaName(QStringLiteral("VEK_ST"));
    // Making all the classes up front, in order, puts class q at position q - 1, which Trida
    // relies on. It also gives classes without any storey a row in the table.
    for (int i = 1; i <= kVekoveTridy; ++i)
        if (auto* item = dynamic_cast<TPlochyVEK_ST*>(PrvekKlice(QString::number(i)))) item->nVEK_ST = i;
}

// Finds the class by position and not by key, so the items must not be sorted, nor one removed
// from the middle. Once the older classes are folded into 17, asking for 18 gives nullptr.
TPlochyVEK_ST* TPlochyVEK_STMN::Trida(int trida)
{
    return trida >= 1 && trida <= Count() ? dynamic_cast<TPlochyVEK_ST*>(Get(trida - 1)) : nullptr;
}

// Only adds to the items, so it can run for one compartment after another. PrumVyska and
// PrumBonita hold sums weighted by area until DoplnNormalituDoPlochyVEK_ST divides them.
void TPlochyVEK_STMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        if (infoEdit) infoEdit(e->CeleOznaceni());
        int trida = VekovyStupen(e);
        if (trida <= 0) return;
        // Storeys older than the last class are counted in it.
        trida = std::min(trida, kVekoveTridy);
        auto* item = dynamic_cast<TPlochyVEK_ST*>(PrvekKlice(QString::number(trida)));
        if (!item) return;
        item->nVEK_ST = trida;
        // The area is added before the species are looked at, so a storey without species rows
        // still counts in its class.
        item->nPlocha1 += e->m_c.FETAZ_PP;
        TDrevinaMN* druhy = e->DrevinaMN();
        if (druhy->Count() == 0) return;
        VypocitejPlochyDrevin(e);  // the species areas as PLOCHA_DREVINY reads them
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            // Only spruce feeds the means. Other species are already covered by the storey area
            // above.
            if (!d || RemoveSpaces(d->DR_ZKR()) != QLatin1String("SM")) continue;
            const double plocha = d->m_c.FPLOCHA_DREVINY;
            // Weighting by area makes large stands count for more: 1 ha of height 4 and 3 ha of
            // height 20 give 64 over 4 ha, a mean of 16 and not 12.
            item->PrumVyska += plocha * d->m_c.FVYSKA;
            item->PrumBonita += plocha * d->m_c.FBON_A;
            item->plochaProVysku += plocha;
        }
    });
}

// Meant for the completed set: before DoplnNormalituDoPlochyVEK_ST has run, NORPLOCH and PODKNOR
// are still 0 and classes 18 to 30 still have rows of their own.
TStatTabulka TPlochyVEK_STMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("PlVek");
    RadkySloupcu<TPlochyVEK_ST>(t, *this, TPlochyVEK_ST::Sloupce());
    t.primaryIndex = QStringLiteral("VEK_ST");
    return t;
}

// ---- rotation and regeneration periods --------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyObmytObnDoba, kUnit)

std::span<const TSloupecPrvku<TPlochyObmytObnDoba>> TPlochyObmytObnDoba::Sloupce() { return kSloupceObdobi; }

void TPlochyObmytObnDoba::DescribeClass(TClassBuilder<TPlochyObmytObnDoba>& b)
{
    PublikujSloupce(b, Sloupce());
}

KAVRA_IMPLEMENT(TPlochyObmytObnDobaMN, kUnit)

TPlochyObmytObnDobaMN::TPlochyObmytObnDobaMN()
{
    FClass = &TPlochyObmytObnDoba::StaticClass();
    SetPredponaName(QStringLiteral("ObmytObnD"));
}

// Storeys are taken whatever their age. One of age 0 is missing from the age classes but counts
// here, so the normal areas can add up to more than the real areas of the classes.
void TPlochyObmytObnDobaMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        if (infoEdit) infoEdit(e->CeleOznaceni());
        // The separator keeps the pairs apart: without it 1 and 20 would share the key 120 with 12
        // and 0.
        const QString key
            = QString::number(e->m_c.FOBMYTI) + QLatin1Char('_') + QString::number(e->m_c.FOBN_DOBA);
        auto* item = dynamic_cast<TPlochyObmytObnDoba*>(PrvekKlice(key));
        if (!item) return;
        item->nObmyti = e->m_c.FOBMYTI;
        item->nObnDoba = e->m_c.FOBN_DOBA;
        item->nPlocha += e->m_c.FETAZ_PP;
    });
}

TStatTabulka TPlochyObmytObnDobaMN::Tabulka()
{
    // Ascending by rotation * 1000 + regeneration period: 90/30 is 90030 and comes before 100/10
    // (100010) and 100/20 (100020). Rotation decides first as long as the regeneration period
    // stays below 1000.
    setridPodlePropertyLongInt(QStringLiteral("ObmytObnDoba"), true);
    TStatTabulka t;
    t.label = QStringLiteral("ObmObnD");
    RadkySloupcu<TPlochyObmytObnDoba>(t, *this, TPlochyObmytObnDoba::Sloupce());
    return t;
}

// Class q is judged at the age 10 * q - 5. Under 100/20, class 9 (age 85) still has 100 %, class
// 10 (age 95) has 75 % and class 11 (age 105) has 75 * 0.33 = 24.75 %.
std::array<double, kVekoveTridy> ZbyvajiciProcentaTrid(int obmyti, int obnDoba)
{
    std::array<double, kVekoveTridy> f {};
    for (int q = 1; q <= kVekoveTridy; ++q)
        f[size_t(q - 1)] = ComputeRemainingPercent(10 * q - 5, obmyti, obnDoba);
    return f;
}

// Works in three steps: spreads the area of each period pair over the classes, derives the ratios
// and means, then folds the oldest classes into 17. Call it once, after both sets have been filled
// from the same compartments: a second run would divide the means again, and later additions would
// mix sums into them.
void TPlochyObmytObnDobaMN::DoplnNormalituDoPlochyVEK_ST(TPlochyVEK_STMN* VPlochyVEK_STmn)
{
    if (!VPlochyVEK_STmn) return;
    TPlochyVEK_STMN& vek = *VPlochyVEK_STmn;
    // The sum of percentages below still covers all 30 classes. On a shorter set the shares of the
    // classes it lacks are therefore left out, not moved to the others.
    const int tridy = std::min(vek.Count(), kVekoveTridy);
    for (int q = 1; q <= tridy; ++q)
        if (TPlochyVEK_ST* item = vek.Trida(q)) item->NormalniPlocha = 0;
    for (int i = 0; i < Count(); ++i) {
        auto* obdobi = dynamic_cast<TPlochyObmytObnDoba*>(Get(i));
        if (!obdobi) continue;
        const std::array<double, kVekoveTridy> f = ZbyvajiciProcentaTrid(obdobi->nObmyti, obdobi->nObnDoba);
        // Dividing by the sum makes the shares of one pair add up to its whole area. For 100/20
        // the sum is 9 * 100 + 75 + 24.75 = 999.75, so 6 ha give about 0.60 ha to each of classes
        // 1 to 9, 0.45 to class 10, 0.15 to class 11 and nothing to older ones.
        double s = 0;
        for (double v : f) s += v;
        // f of class 1 is always 100; a sum of none would spread nothing.
        if (!(s > 0)) continue;
        for (int q = 1; q <= tridy; ++q)
            if (TPlochyVEK_ST* item = vek.Trida(q))
                item->NormalniPlocha += obdobi->nPlocha * f[size_t(q - 1)] / s;
    }
    // Shared by the loop over the classes and by class 17 after the folding, so both treat a
    // missing normal area alike.
    auto podil = [](TPlochyVEK_ST* item) {
        item->PodilKNormalite
            = item->NormalniPlocha > kZadnaPlocha ? item->nPlocha1 / item->NormalniPlocha : 0.0;
    };
    for (int q = 1; q <= vek.Count(); ++q) {
        TPlochyVEK_ST* item = vek.Trida(q);
        if (!item) continue;
        podil(item);
        if (item->plochaProVysku > kZadnaPlocha) {
            item->PrumVyska /= item->plochaProVysku;
            item->PrumBonita /= item->plochaProVysku;
        } else {
            item->PrumVyska = 0;
            item->PrumBonita = 0;
        }
    }
    // A set that does not reach class 17 has nothing to fold and is finished here.
    TPlochyVEK_ST* posledni = vek.Trida(kPosledniTrida);
    if (!posledni) return;
    // Items are taken from the end, so the positions of the remaining classes do not change and
    // Trida stays right. FreeElement shortens the set, which ends the loop.
    while (vek.Count() > kPosledniTrida) {
        TElement* last = vek.Get(vek.Count() - 1);
        // The areas are moved before the item is freed, as it must not be read afterwards.
        if (auto* item = dynamic_cast<TPlochyVEK_ST*>(last)) {
            posledni->nPlocha1 += item->nPlocha1;
            posledni->NormalniPlocha += item->NormalniPlocha;
        }
        vek.FreeElement(last);
    }
    // Ratios cannot be added, so that of class 17 is worked out again from the folded areas.
    podil(posledni);
}

// ---- growing stock per species and age class --------------------------------------------------

KAVRA_IMPLEMENT(TKubikyVEK_STdrev, kUnit)

std::span<const TSloupecPrvku<TKubikyVEK_STdrev>> TKubikyVEK_STdrev::Sloupce() { return kSloupceZasob; }

void TKubikyVEK_STdrev::DescribeClass(TClassBuilder<TKubikyVEK_STdrev>& b) { PublikujSloupce(b, Sloupce()); }

qint32 TKubikyVEK_STdrev::celkem() const { return Soucet(nVEK_ST_kubiky); }

KAVRA_IMPLEMENT(TKubikyVEK_STdrevMN, kUnit)

TKubikyVEK_STdrevMN::TKubikyVEK_STdrevMN()
{
    FClass = &TKubikyVEK_STdrev::StaticClass();
    SetPredponaName(QStringLiteral("VEK_ST_Dr"));
}

// One item per species code, made when the code first turns up, so the stock of a species from all
// storeys and compartments meets in one row.
void TKubikyVEK_STdrevMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        if (infoEdit) infoEdit(e->CeleOznaceni());
        const int trida = VekovyStupen(e);
        if (trida <= 0) return;
        TDrevinaMN* druhy = e->DrevinaMN();
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            // The code is the one ReadDR_ZKR gives, which can differ from the stored one: a spruce
            // row with 100 % dry trees is read as SOJ, so its stock stands under SOJ and not under
            // SM.
            const QString drevina = PropValueString(ReadDR_ZKR(d, {}));
            auto* item = dynamic_cast<TKubikyVEK_STdrev*>(PrvekKlice(drevina));
            if (!item) continue;
            item->nDrev = drevina;
            // Classes past 16 are counted in the last bucket, 17.
            item->nVEK_ST_kubiky[size_t(IndexTridyKubiku(trida))] += StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2);
        }
    });
}

TStatTabulka TKubikyVEK_STdrevMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("PlVekDr");
    t.labelEnd = QStringLiteral("PlVekDrev");
    t.indexText = false;
    RadkySloupcu<TKubikyVEK_STdrev>(t, *this, TKubikyVEK_STdrev::Sloupce());
    return t;
}

// ---- dry trees per species and age ---------------------------------------------------------------

KAVRA_IMPLEMENT(TKubikySousi, kUnit)

std::span<const TSloupecPrvku<TKubikySousi>> TKubikySousi::Sloupce() { return kSloupceSousi; }

void TKubikySousi::DescribeClass(TClassBuilder<TKubikySousi>& b) { PublikujSloupce(b, Sloupce()); }

qint32 TKubikySousi::nCelkem() const { return Soucet(Kub); }

KAVRA_IMPLEMENT(TKubikySousiMN, kUnit)

TKubikySousiMN::TKubikySousiMN()
{
    FClass = &TKubikySousi::StaticClass();
    SetPredponaName(QStringLiteral("kubSous"));
}

// There is no test for an age class here: the bucket comes from the age itself, so storeys of age
// 0 count too. Progress is reported per species row, not per storey.
void TKubikySousiMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        TDrevinaMN* druhy = e->DrevinaMN();
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            if (infoEdit) infoEdit(d->CeleOznaceni());
            const QString drevina = RemoveSpaces(PropValueString(ReadDR_ZKR(d, {})));
            // A SOJ row counts with its whole stock, other species only with their dry share: a
            // stock of 100 with 10 % dry gives 10, while a SOJ stock of 40 gives 40.
            const qint32 objem
                = drevina == QLatin1String("SOJ") ? StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2) : OBJ_SOUS(d);
            // Leaving before PrvekKlice keeps species without dry trees out of the set, so they
            // get no row of zeros.
            if (objem <= 0) continue;
            auto* item = dynamic_cast<TKubikySousi*>(PrvekKlice(drevina));
            if (!item) continue;
            item->FdrevinaKub = drevina;
            // Ages of 160 years and more are counted in the last bucket.
            item->Kub[size_t(IndexVekuSousi(e->m_c.FVEK))] += objem;
        }
    });
}

TStatTabulka TKubikySousiMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("KubSous");
    t.indexText = false;
    RadkySloupcu<TKubikySousi>(t, *this, TKubikySousi::Sloupce());
    return t;
}

// ---- what they read -------------------------------------------------------------------------

namespace {
// Starts from an empty plan, so a column a caller does not list is not added. The PlanCteni
// methods reach this function by its plain name; a member called Sloupce in one of the set classes
// would hide it.
TPlanReadPlan Sloupce(std::initializer_list<std::pair<TPlanLevel, const char*>> columns)
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    // The items take the records' stored fields.
    for (const auto& [level, column] : columns) plan.Stored(level, QLatin1String(column));
    return plan;
}
}  // namespace

// The age class is the storey's age; the species areas are its area by
// their shares (VypocitejPlochyDrevin).
TPlanReadPlan TPlochyVEK_STMN::PlanCteni() const
{
    return Sloupce({{TPlanLevel::Etaz, "VEK"}, {TPlanLevel::Etaz, "ETAZ_PP"}, {TPlanLevel::Drevina, "ZAST"},
        {TPlanLevel::Drevina, "VYSKA"}, {TPlanLevel::Drevina, "BON_A"}});
}

TPlanReadPlan TPlochyObmytObnDobaMN::PlanCteni() const
{
    // The age is not listed because Pripocti of this set does not look at it.
    return Sloupce(
        {{TPlanLevel::Etaz, "OBMYTI"}, {TPlanLevel::Etaz, "OBN_DOBA"}, {TPlanLevel::Etaz, "ETAZ_PP"}});
}

TPlanReadPlan TKubikyVEK_STdrevMN::PlanCteni() const
{
    return Sloupce({{TPlanLevel::Etaz, "VEK"}, {TPlanLevel::Drevina, "DR_ZAS_CEL"}});
}

// The dry volume is the snag share of the stock (OBJ_SOUS).
TPlanReadPlan TKubikySousiMN::PlanCteni() const
{
    return Sloupce(
        {{TPlanLevel::Etaz, "VEK"}, {TPlanLevel::Drevina, "DR_ZAS_CEL"}, {TPlanLevel::Drevina, "PROC_SOUS"}});
}

// ---- registration -----------------------------------------------------------------------------

void RegisterAgeClassStatistics()
{
    RegisterKavraClass<TPlochyVEK_ST>();
    RegisterKavraClass<TPlochyVEK_STMN>();
    RegisterKavraClass<TPlochyObmytObnDoba>();
    RegisterKavraClass<TPlochyObmytObnDobaMN>();
    RegisterKavraClass<TKubikyVEK_STdrev>();
    RegisterKavraClass<TKubikyVEK_STdrevMN>();
    RegisterKavraClass<TKubikySousi>();
    RegisterKavraClass<TKubikySousiMN>();
    // Each call makes a new set. That matters because Pripocti only adds: a reused set would carry
    // over the sums of the previous run.
    RegisterStatisticSetFactory(QStringLiteral("PlochyVEK_STMN"), [] { return new TPlochyVEK_STMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyObmytObnDobaMN"), [] { return new TPlochyObmytObnDobaMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("KubikyVEK_STdrevMN"), [] { return new TKubikyVEK_STdrevMN(); });
    RegisterStatisticSetFactory(QStringLiteral("KubikySousiMN"), [] { return new TKubikySousiMN(); });
}
