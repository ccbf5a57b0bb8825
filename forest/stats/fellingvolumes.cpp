// Felling volumes by species and age class.
#include "forest/stats/fellingvolumes.h"

#include "core/model/registry.h"
#include "forest/records/codetexts.h"
#include "forest/records/fellings.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/userinteraction.h"

#include <cmath>

namespace {

// Adds up felling volumes and volume-weighted mean diameters per species and age class, once from
// the planned volumes and once from the computed ones. For each species of a storey, Pripocti asks
// Polozka for the item of that pair, makes one if there is none, and otherwise merges the new
// figures in through PrumernaTloustka. The item's old volume is the weight of its old mean, so a
// mean has to be renewed before its volume grows. Tabulka then writes one row per item, and
// PlanCteni names the records the count reads.
const char* const kUnit = "Statistics";

using dx::tables::TFieldType;

constexpr TFieldType S = TFieldType::ftString;
constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType F = TFieldType::ftFloat;

using T = TKubikyTezbyDleDrevin;
// The two means are properties without a table field, and the last two columns are fields without
// a property. The items thus keep the full value needed for further averaging, and only the table
// shows the rounded one: 24.5 gives 24, 25.5 gives 26.
const TSloupecPrvku<T> kSloupce[] = {
    {"Drev", "DREV", S, 4, &T::Drev},
    {"Vek_st", "VEK_ST", I, 0, &T::Vek_st},
    {"Objem_TezSkut", "TezSkut", F, 0, &T::Objem_TezSkut},
    {"ObjemTezDleProc", "TezProc", F, 0, &T::ObjemTezDleProc},
    {"PrumTloustka", nullptr, F, 0, &T::PrumTloustka},
    {"PrumTloustkaSpoc", nullptr, F, 0, &T::PrumTloustkaSpoc},
    // The diameters in whole centimetres, halves to the even neighbour.
    {nullptr, "PrumTlou", F, 0, +[](const T& t) { return std::nearbyint(t.PrumTloustka); }},
    {nullptr, "PrumTlVyp", F, 0, +[](const T& t) { return std::nearbyint(t.PrumTloustkaSpoc); }},
};

// The label of a row, such as "SM 5" for species SM in class 5.
QString OznaceniKubiku(const T& item) { return item.Drev + QLatin1Char(' ') + QString::number(item.Vek_st); }

}  // namespace

// The mean of three diameters weighted by their volumes. With 100 at 20, 50 at 30 and 50 at 40 it
// is (2000 + 1500 + 2000) / 200 = 27.5.
double PrumernaTloustka(qint64 v, double d, qint64 v1, qint64 d1, qint64 v2, qint64 d2)
{
    const qint64 objem = v + v1 + v2;
    // Without any volume there is nothing to divide by, and the earlier mean stays as it was.
    if (objem <= 0) return d;
    return (double(v) * d + double(v1 * d1 + v2 * d2)) / double(objem);
}

KAVRA_IMPLEMENT(TKubikyTezbyDleDrevin, kUnit)

std::span<const TSloupecPrvku<TKubikyTezbyDleDrevin>> TKubikyTezbyDleDrevin::Sloupce() { return kSloupce; }

void TKubikyTezbyDleDrevin::DescribeClass(TClassBuilder<TKubikyTezbyDleDrevin>& b)
{
    PublikujSloupce(b, Sloupce());
}

KAVRA_IMPLEMENT(TKubikyTezbyDleDrevinMN, kUnit)

TKubikyTezbyDleDrevinMN::TKubikyTezbyDleDrevinMN()
{
    FClass = &TKubikyTezbyDleDrevin::StaticClass();
    SetPredponaName(QStringLiteral("KubTezDrev"));
}

// Finds the item of a pair through m_index, or gives null. The index counts as current while
// m_indexed equals Count(); then a miss is answered without searching the items. A different
// count, or a hit that no longer fits its item, leads to a rebuild.
TKubikyTezbyDleDrevin* TKubikyTezbyDleDrevinMN::Polozka(qint32 vekSt, const QString& drev)
{
    const QPair<qint32, QString> key(vekSt, drev);
    // The index holds positions only, so the item found there is compared with the wanted pair
    // before it is used.
    auto at = [&](int i) {
        auto* item = i < Count() ? dynamic_cast<TKubikyTezbyDleDrevin*>(Get(i)) : nullptr;
        return item && item->Vek_st == vekSt && item->Drev == drev ? item : nullptr;
    };
    if (m_indexed == Count()) {
        const auto found = m_index.constFind(key);
        if (found == m_index.constEnd()) return nullptr;
        if (TKubikyTezbyDleDrevin* item = at(*found)) return item;
    }
    // The items changed since they were indexed: indexed again, from the
    // last so that the first item of a pair wins.
    m_index.clear();
    m_indexed = Count();
    // If items 2 and 7 share a pair, 7 is entered first and then replaced by 2.
    for (int i = Count() - 1; i >= 0; --i)
        if (auto* item = dynamic_cast<TKubikyTezbyDleDrevin*>(Get(i)))
            m_index.insert(qMakePair(item->Vek_st, item->Drev), i);
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? nullptr : at(*found);
}

void TKubikyTezbyDleDrevinMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    (void)infoEdit;
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        TDrevinaMN* druhy = e->DrevinaMN();
        if (druhy->Count() == 0) return;
        // One class per storey, shared by all its species.
        const qint32 vekSt = VekovyStupen(e);
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d) continue;
            const qint64 to = StockVolumeOut(d, d->m_c.FDR_TO2);
            const qint64 tv = StockVolumeOut(d, d->m_c.FDR_TV2);
            const qint64 spocTV = SpocteneDR_TV(d);
            const qint64 spocTO = SpocteneDR_TO(d);
            // A species with no felling volume of either kind makes no item, so the table has no
            // empty rows for it.
            if (!(to > 0 || tv > 0 || spocTV > 0 || spocTO > 0)) continue;
            const qint64 tloustka = d->m_c.FTLOUSTKA;
            // Planned and computed figures are independent: a species may have only one kind, and
            // the other mean is then left alone.
            const bool planovana = to > 0 || tv > 0;
            const bool spoctena = spocTO > 0 || spocTV > 0;
            const QString drev = PropValueString(ReadDR_ZKR(d, {}));
            TKubikyTezbyDleDrevin* item = Polozka(vekSt, drev);
            if (!item) {
                item = dynamic_cast<TKubikyTezbyDleDrevin*>(NovyPrvek());
                if (!item) continue;
                item->Drev = drev;
                item->Vek_st = vekSt;
                // The new item stands last. Entering it at once and moving m_indexed along spares
                // the next Polozka call a full rebuild.
                m_index.insert(qMakePair(vekSt, drev), Count() - 1);
                m_indexed = Count();
                item->Objem_TezSkut = qint32(tv + to);
                item->ObjemTezDleProc = qint32(spocTV + spocTO);
                // The first species of a pair has no earlier mean, so the old volume is 0: tv of
                // 30 at 20 and to of 10 at 40 give 1000 / 40 = 25.
                if (planovana)
                    item->PrumTloustka = PrumernaTloustka(0, 0, tv, PrumerTloustTV(d), to, tloustka);
                if (spoctena)
                    item->PrumTloustkaSpoc = PrumernaTloustka(
                        0, 0, spocTV, PrumerTloustTVzeSpoctenehoProcentaTV(d), spocTO, tloustka);
                continue;
            }
            if (planovana) {
                // Uses Objem_TezSkut before this species is added to it. An item of 100 at 20
                // joined by 100 at 30 gives 5000 / 200 = 25; adding the volume first would count
                // the new 100 twice and give about 23.3.
                const double m = PrumernaTloustka(
                    item->Objem_TezSkut, item->PrumTloustka, tv, PrumerTloustTV(d), to, tloustka);
                // A warning about absurd diameters in the data; the row is
                // added all the same.
                if (m < -1 || m > 100 || std::isnan(m))
                    dx::ui::ui().message(item->Drev + QStringLiteral("   ") + QString::number(item->Vek_st)
                            + QStringLiteral(" DR_TV=") + QString::number(tv) + QStringLiteral(" DR_TO=")
                            + QString::number(to) + QStringLiteral(" TLOUSTKA=") + QString::number(tloustka),
                        dx::ui::MessageKind::Warning);
                item->PrumTloustka = m;
            }
            item->Objem_TezSkut = qint32(item->Objem_TezSkut + tv + to);
            if (spoctena)
                item->PrumTloustkaSpoc = PrumernaTloustka(item->ObjemTezDleProc, item->PrumTloustkaSpoc,
                    spocTV, PrumerTloustTVzeSpoctenehoProcentaTV(d), spocTO, tloustka);
            // Last for the same reason: the computed mean above needs the volume without this
            // species.
            item->ObjemTezDleProc = qint32(item->ObjemTezDleProc + spocTV + spocTO);
        }
    });
}

TStatTabulka TKubikyTezbyDleDrevinMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("KubTezDr");
    t.indexText = false;
    RadkySloupcu<TKubikyTezbyDleDrevin>(t, *this, TKubikyTezbyDleDrevin::Sloupce(), &OznaceniKubiku);
    // Unique because Polozka keeps a single item for each species and class.
    t.primaryIndex = QStringLiteral("DREV;VEK_ST");
    return t;
}

// The storeys' age and every value of their species (the computed volumes
// and diameters follow from the stock and the felling percentages).
TPlanReadPlan TKubikyTezbyDleDrevinMN::PlanCteni() const
{
    // Starts from nothing and adds four whole levels. A count that comes to use records of another
    // level needs that level added here.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    for (TPlanLevel level : {TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Etaz, TPlanLevel::Drevina})
        plan.WholeLevel(level);
    return plan;
}

void RegisterFellingVolumeStatistics()
{
    RegisterKavraClass<TKubikyTezbyDleDrevin>();
    RegisterKavraClass<TKubikyTezbyDleDrevinMN>();
    // The name asked for here has no MN at its end, unlike the class of the set it makes.
    RegisterStatisticSetFactory(
        QStringLiteral("LKubikyTezbyDleDrevin"), [] { return new TKubikyTezbyDleDrevinMN(); });
}
