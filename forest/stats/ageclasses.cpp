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

// The volume fields VEK_ST1 ... VEK_ST17 and Celkem after Drevina.
std::vector<TStatPole> PoleKubiku()
{
    std::vector<TStatPole> fields {{QStringLiteral("Drevina"), TFieldType::ftString, 5}};
    for (int i = 1; i <= kPosledniTrida; ++i)
        fields.push_back({QStringLiteral("VEK_ST%1").arg(i), TFieldType::ftFloat, 0});
    fields.push_back({QStringLiteral("Celkem"), TFieldType::ftFloat, 0});
    return fields;
}

std::vector<QVariant> RadekKubiku(
    const QString& drevina, const std::array<qint32, kPosledniTrida + 1>& kubiky)
{
    std::vector<QVariant> row {drevina};
    qint64 sum = 0;
    for (int i = 1; i <= kPosledniTrida; ++i) {
        row.push_back(double(kubiky[size_t(i)]));
        sum += kubiky[size_t(i)];
    }
    row.push_back(double(sum));
    return row;
}

// The volumes of an item published as VEK_ST1 ... VEK_ST17.
template <class T, auto Member> void PublishKubiky(TClassBuilder<T>& b)
{
    for (int i = 1; i <= kPosledniTrida; ++i)
        b.prop(
             QStringLiteral("VEK_ST%1").arg(i), [i](T* t) { return (t->*Member)[size_t(i)]; },
             [i](T* t, qint32 v) { (t->*Member)[size_t(i)] = v; })
            .never();
}

qint32 Soucet(const std::array<qint32, kPosledniTrida + 1>& kubiky)
{
    qint64 sum = 0;
    for (int i = 1; i <= kPosledniTrida; ++i) sum += kubiky[size_t(i)];
    return qint32(std::clamp<qint64>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

int IndexTridyKubiku(int trida) { return std::clamp(trida, 1, kPosledniTrida); }
int IndexVekuSousi(int vek) { return vek < 0 ? 1 : std::min(vek / 10 + 1, kPosledniTrida); }

// ---- age classes ------------------------------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyVEK_ST, kUnit)

void TPlochyVEK_ST::DescribeClass(TClassBuilder<TPlochyVEK_ST>& b)
{
    using T = TPlochyVEK_ST;
    b.prop(
         "nVEK_ST", [](T* t) { return t->nVEK_ST; }, [](T* t, qint32 v) { t->nVEK_ST = v; })
        .never();
    b.prop(
         "nPlocha1", [](T* t) { return t->nPlocha1; }, [](T* t, double v) { t->nPlocha1 = v; })
        .never();
    b.prop(
         "NormalniPlocha", [](T* t) { return t->NormalniPlocha; },
         [](T* t, double v) { t->NormalniPlocha = v; })
        .never();
    b.prop(
         "PodilKNormalite", [](T* t) { return t->PodilKNormalite; },
         [](T* t, double v) { t->PodilKNormalite = v; })
        .never();
    b.prop(
         "PrumVyska", [](T* t) { return t->PrumVyska; }, [](T* t, double v) { t->PrumVyska = v; })
        .never();
    b.prop(
         "PrumBonita", [](T* t) { return t->PrumBonita; }, [](T* t, double v) { t->PrumBonita = v; })
        .never();
    b.prop(
         "plochaProVysku", [](T* t) { return t->plochaProVysku; },
         [](T* t, double v) { t->plochaProVysku = v; })
        .never();
}

KAVRA_IMPLEMENT(TPlochyVEK_STMN, kUnit)

TPlochyVEK_STMN::TPlochyVEK_STMN()
{
    FClass = &TPlochyVEK_ST::StaticClass();
    SetPredponaName(QStringLiteral("VEK_ST"));
    for (int i = 1; i <= kVekoveTridy; ++i)
        if (auto* item = dynamic_cast<TPlochyVEK_ST*>(PrvekKlice(QString::number(i)))) item->nVEK_ST = i;
}

TPlochyVEK_ST* TPlochyVEK_STMN::Trida(int trida)
{
    return trida >= 1 && trida <= Count() ? dynamic_cast<TPlochyVEK_ST*>(Get(trida - 1)) : nullptr;
}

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
        item->nPlocha1 += e->m_c.FETAZ_PP;
        TDrevinaMN* druhy = e->DrevinaMN();
        if (druhy->Count() == 0) return;
        VypocitejPlochyDrevin(e);  // the species areas as PLOCHA_DREVINY reads them
        for (int i = 0; i < druhy->Count(); ++i) {
            TDrevina* d = druhy->At(i);
            if (!d || RemoveSpaces(d->DR_ZKR()) != QLatin1String("SM")) continue;
            const double plocha = d->m_c.FPLOCHA_DREVINY;
            item->PrumVyska += plocha * d->m_c.FVYSKA;
            item->PrumBonita += plocha * d->m_c.FBON_A;
            item->plochaProVysku += plocha;
        }
    });
}

TStatTabulka TPlochyVEK_STMN::Tabulka()
{
    TStatTabulka t;
    t.label = QStringLiteral("PlVek");
    t.fields = {{QStringLiteral("VEK_ST"), TFieldType::ftInteger, 0},
        {QStringLiteral("PLOCHA"), TFieldType::ftFloat, 0},
        {QStringLiteral("NORPLOCH"), TFieldType::ftFloat, 0},
        {QStringLiteral("PODKNOR"), TFieldType::ftFloat, 0}};
    t.primaryIndex = QStringLiteral("VEK_ST");
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyVEK_ST*>(Get(i))) {
            t.rows.push_back({item->nVEK_ST, item->nPlocha1, item->NormalniPlocha, item->PodilKNormalite});
            t.rowLabels << item->GetName();
        }
    return t;
}

// ---- rotation and regeneration periods --------------------------------------------------------

KAVRA_IMPLEMENT(TPlochyObmytObnDoba, kUnit)

void TPlochyObmytObnDoba::DescribeClass(TClassBuilder<TPlochyObmytObnDoba>& b)
{
    using T = TPlochyObmytObnDoba;
    b.prop(
         "nObmyti", [](T* t) { return t->nObmyti; }, [](T* t, qint32 v) { t->nObmyti = v; })
        .never();
    b.prop(
         "nObnDoba", [](T* t) { return t->nObnDoba; }, [](T* t, qint32 v) { t->nObnDoba = v; })
        .never();
    b.prop(
         "nPlocha", [](T* t) { return t->nPlocha; }, [](T* t, double v) { t->nPlocha = v; })
        .never();
    b.readOnly("ObmytObnDoba", &T::ObmytObnDoba).never();
}

KAVRA_IMPLEMENT(TPlochyObmytObnDobaMN, kUnit)

TPlochyObmytObnDobaMN::TPlochyObmytObnDobaMN()
{
    FClass = &TPlochyObmytObnDoba::StaticClass();
    SetPredponaName(QStringLiteral("ObmytObnD"));
}

void TPlochyObmytObnDobaMN::Pripocti(TOddeleni& compartment, const TStatusText& infoEdit)
{
    ProKazdouEtaz(compartment, [&](const TPolohaEtaze& at) {
        TEtaz* e = at.etaz;
        if (infoEdit) infoEdit(e->CeleOznaceni());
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
    setridPodlePropertyLongInt(QStringLiteral("ObmytObnDoba"), true);
    TStatTabulka t;
    t.label = QStringLiteral("ObmObnD");
    t.fields = {{QStringLiteral("OBMYTI"), TFieldType::ftInteger, 0},
        {QStringLiteral("OBN_DOBA"), TFieldType::ftInteger, 0},
        {QStringLiteral("PLOCHA"), TFieldType::ftFloat, 0}};
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TPlochyObmytObnDoba*>(Get(i))) {
            t.rows.push_back({item->nObmyti, item->nObnDoba, item->nPlocha});
            t.rowLabels << item->GetName();
        }
    return t;
}

std::array<double, kVekoveTridy> ZbyvajiciProcentaTrid(int obmyti, int obnDoba)
{
    std::array<double, kVekoveTridy> f {};
    for (int q = 1; q <= kVekoveTridy; ++q)
        f[size_t(q - 1)] = ComputeRemainingPercent(10 * q - 5, obmyti, obnDoba);
    return f;
}

void TPlochyObmytObnDobaMN::DoplnNormalituDoPlochyVEK_ST(TPlochyVEK_STMN* VPlochyVEK_STmn)
{
    if (!VPlochyVEK_STmn) return;
    TPlochyVEK_STMN& vek = *VPlochyVEK_STmn;
    const int tridy = std::min(vek.Count(), kVekoveTridy);
    for (int q = 1; q <= tridy; ++q)
        if (TPlochyVEK_ST* item = vek.Trida(q)) item->NormalniPlocha = 0;
    for (int i = 0; i < Count(); ++i) {
        auto* obdobi = dynamic_cast<TPlochyObmytObnDoba*>(Get(i));
        if (!obdobi) continue;
        const std::array<double, kVekoveTridy> f = ZbyvajiciProcentaTrid(obdobi->nObmyti, obdobi->nObnDoba);
        double s = 0;
        for (double v : f) s += v;
        // f of class 1 is always 100; a sum of none would spread nothing.
        if (!(s > 0)) continue;
        for (int q = 1; q <= tridy; ++q)
            if (TPlochyVEK_ST* item = vek.Trida(q))
                item->NormalniPlocha += obdobi->nPlocha * f[size_t(q - 1)] / s;
    }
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
    TPlochyVEK_ST* posledni = vek.Trida(kPosledniTrida);
    if (!posledni) return;
    while (vek.Count() > kPosledniTrida) {
        TElement* last = vek.Get(vek.Count() - 1);
        if (auto* item = dynamic_cast<TPlochyVEK_ST*>(last)) {
            posledni->nPlocha1 += item->nPlocha1;
            posledni->NormalniPlocha += item->NormalniPlocha;
        }
        vek.FreeElement(last);
    }
    podil(posledni);
}

// ---- growing stock per species and age class --------------------------------------------------

KAVRA_IMPLEMENT(TKubikyVEK_STdrev, kUnit)

void TKubikyVEK_STdrev::DescribeClass(TClassBuilder<TKubikyVEK_STdrev>& b)
{
    using T = TKubikyVEK_STdrev;
    b.prop(
         "nDrev", [](T* t) { return t->nDrev; }, [](T* t, const QString& v) { t->nDrev = v; })
        .never();
    PublishKubiky<T, &T::nVEK_ST_kubiky>(b);
    b.readOnly("celkem", &T::celkem).never();
}

qint32 TKubikyVEK_STdrev::celkem() const { return Soucet(nVEK_ST_kubiky); }

KAVRA_IMPLEMENT(TKubikyVEK_STdrevMN, kUnit)

TKubikyVEK_STdrevMN::TKubikyVEK_STdrevMN()
{
    FClass = &TKubikyVEK_STdrev::StaticClass();
    SetPredponaName(QStringLiteral("VEK_ST_Dr"));
}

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
    t.fields = PoleKubiku();
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TKubikyVEK_STdrev*>(Get(i))) {
            t.rows.push_back(RadekKubiku(item->nDrev, item->nVEK_ST_kubiky));
            t.rowLabels << item->GetName();
        }
    return t;
}

// ---- dry trees per species and age ---------------------------------------------------------------

KAVRA_IMPLEMENT(TKubikySousi, kUnit)

void TKubikySousi::DescribeClass(TClassBuilder<TKubikySousi>& b)
{
    using T = TKubikySousi;
    b.prop(
         "FdrevinaKub", [](T* t) { return t->FdrevinaKub; },
         [](T* t, const QString& v) { t->FdrevinaKub = v; })
        .never();
    PublishKubiky<T, &T::Kub>(b);
    b.readOnly("nCelkem", &T::nCelkem).never();
}

qint32 TKubikySousi::nCelkem() const { return Soucet(Kub); }

KAVRA_IMPLEMENT(TKubikySousiMN, kUnit)

TKubikySousiMN::TKubikySousiMN()
{
    FClass = &TKubikySousi::StaticClass();
    SetPredponaName(QStringLiteral("kubSous"));
}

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
            const qint32 objem
                = drevina == QLatin1String("SOJ") ? StockVolumeOut(d, d->m_c.FDR_ZAS_CEL2) : OBJ_SOUS(d);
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
    t.fields = PoleKubiku();
    for (int i = 0; i < Count(); ++i)
        if (auto* item = dynamic_cast<TKubikySousi*>(Get(i))) {
            t.rows.push_back(RadekKubiku(item->FdrevinaKub, item->Kub));
            t.rowLabels << item->GetName();
        }
    return t;
}

// ---- what they read -------------------------------------------------------------------------

namespace {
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
    RegisterStatisticSetFactory(QStringLiteral("PlochyVEK_STMN"), [] { return new TPlochyVEK_STMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("PlochyObmytObnDobaMN"), [] { return new TPlochyObmytObnDobaMN(); });
    RegisterStatisticSetFactory(
        QStringLiteral("KubikyVEK_STdrevMN"), [] { return new TKubikyVEK_STdrevMN(); });
    RegisterStatisticSetFactory(QStringLiteral("KubikySousiMN"), [] { return new TKubikySousiMN(); });
}
