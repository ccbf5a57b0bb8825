#include "forest/operations/bark.h"

#include "forest/codes/derivations.h"
#include "forest/codes/numbers.h"
#include "forest/codes/text.h"
#include "forest/element/changeclock.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/walk.h"
#include "forest/records/stock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct TBarkSums {
    qint32 nahoru = 0, dolu = 0, odkor = 0, prikor = 0, spravne = 0;
    void Add(qint32 v, qint32 c, const QString& species)
    {
        if (v == c)
            spravne += v;
        else if (v < c)
            (std::abs(ConvertToUnderBark(c, species) - v) < 2 ? odkor : dolu) += v;
        else
            (std::abs(ConvertToOverBark(c, species) - v) < 2 ? prikor : nahoru) += v;
    }
};

// v / c strictly between 1.05 and 1.3; a control of 0 or less never counts.
bool LooksOverBark(qint32 v, qint32 c)
{
    if (c <= 0) return false;
    const double r = double(v) / double(c);
    return r > 1.05 && r < 1.3;
}

qint32 Reduced(qint32 v, double factor)
{
    const double x = double(v) * factor;
    return std::isfinite(x) ? std::max(RoundHalfEven(x), 0) : 0;
}

void Reduce(TOddeleni& o, double sm, double jd, double bo, double bk)
{
    TStockOverBarkScope overBark;
    ForEachSpecies(o, [&](TDrevina& d) {
        const QString code = RemoveSpaces(d.DR_ZKR());
        double f = 1;
        if (code == QLatin1String("SM"))
            f = sm;
        else if (code == QLatin1String("JD"))
            f = jd;
        else if (code == QLatin1String("BO"))
            f = bo;
        else if (code == QLatin1String("BK"))
            f = bk;
        else
            return;
        d.m_c.FDR_ZAS_HA2 = Reduced(d.m_c.FDR_ZAS_HA2, f);
        d.m_c.FDR_ZAS_CEL2 = Reduced(d.m_c.FDR_ZAS_CEL2, f);
        NoteForestChange();
    });
}

qint32 NotNegative(qint32 v) { return std::max(v, 0); }

}  // namespace

void Odkorneni(TOddeleni& o, qint32& chybneZAS_HAnahoru, qint32& chybneZAS_HAdolu, qint32& odkorZAS_HA,
    qint32& prikorZAS_HA, qint32& spravneZAS_HA, qint32& chybneZAS_CELnahoru, qint32& chybneZAS_CELdolu,
    qint32& odkorZAS_CEL, qint32& prikorZAS_CEL, qint32& spravneZAS_CEL)
{
    TStockOverBarkScope overBark;
    TBarkSums ha, cel;
    ForEachSpecies(o, [&](TDrevina& d) {
        const QString code = d.DR_ZKR();
        ha.Add(d.m_c.FDR_ZAS_HA2, KontrolniDR_ZAS_HADleETAZ_PS(&d), code);
        cel.Add(d.m_c.FDR_ZAS_CEL2, KontrolniDR_ZAS_CEL(&d), code);
    });
    chybneZAS_HAnahoru = ha.nahoru;
    chybneZAS_HAdolu = ha.dolu;
    odkorZAS_HA = ha.odkor;
    prikorZAS_HA = ha.prikor;
    spravneZAS_HA = ha.spravne;
    chybneZAS_CELnahoru = cel.nahoru;
    chybneZAS_CELdolu = cel.dolu;
    odkorZAS_CEL = cel.odkor;
    prikorZAS_CEL = cel.prikor;
    spravneZAS_CEL = cel.spravne;
}

void OpravOdkorneni(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachStorey(o, [](TEtaz& e) {
        TDrevinaMN* ds = e.DrevinaMN();
        const int n = ds->Count();
        qint32 s = 0;
        for (int i = 0; i < n; ++i) {
            TDrevina* d = ds->At(i);
            if (!d) continue;
            // A species whose two stocks both look over bark counts twice.
            if (LooksOverBark(d->m_c.FDR_ZAS_HA2, KontrolniDR_ZAS_HADleETAZ_PS(d))) s += d->m_c.FZAST;
            if (LooksOverBark(d->m_c.FDR_ZAS_CEL2, KontrolniDR_ZAS_CEL(d))) s += d->m_c.FZAST;
        }
        if (s <= 80) return;
        for (int i = 0; i < n; ++i) {
            TDrevina* d = ds->At(i);
            if (!d) continue;
            // Both controls first: the total's control may follow the stock
            // per ha (and the other way round).
            const qint32 ha = KontrolniDR_ZAS_HADleETAZ_PS(d);
            const qint32 cel = KontrolniDR_ZAS_CEL(d);
            d->m_c.FDR_ZAS_HA2 = NotNegative(ha);
            d->m_c.FDR_ZAS_CEL2 = NotNegative(cel);
            NoteForestChange();
        }
    });
}

void OdkorniPokudJePrikornnene(TOddeleni&) { }

void UberZasobyvZone2AB(TOddeleni& o) { Reduce(o, 0.6, 0.1, 0.4, 0.2); }

void UberZasobyvZone2C(TOddeleni& o) { Reduce(o, 0.8, 0.1, 0.4, 0.3); }

void SnizZakmNad80Let(TOddeleni& o)
{
    TStockOverBarkScope overBark;
    ForEachStorey(o, [](TEtaz& e) {
        const QString hs = e.Texts().Get(TEtaz_FHS);
        if (e.m_c.FVEK <= 80 || e.m_c.FZAKM <= 0) return;
        if (hs != QLatin1String("451") && hs != QLatin1String("431") && hs != QLatin1String("471")
            && hs != QLatin1String("453"))
            return;
        e.m_c.FZAKM -= 1;
        NoteForestChange();
        TDrevinaMN* ds = e.DrevinaMN();
        const int n = ds->Count();
        for (int i = 0; i < n; ++i) {
            TDrevina* d = ds->At(i);
            if (!d) continue;
            d->m_c.FDR_ZAS_HA2 = NotNegative(VypoctenaDR_ZAS_HAzTabulek(d));
            d->m_c.FDR_ZAS_CEL2 = NotNegative(VypoctenaDR_ZAS_CELzTabulekDleETAZ_PS(d));
            // The stem count follows the new total stock.
            d->m_c.FPOCET_KMENU = NotNegative(POCET_KMENUVypocteny(d));
            const double basal
                = double(e.m_c.FZAKM) / 10.0 * VYCETNI_ZAKLADNATabul(d) * double(d->m_c.FZAST) / 100.0;
            d->m_c.FVYCETNI_ZAKLADNA = std::isfinite(basal) ? std::max(RoundHalfEven(basal), 0) : 0;
            NoteForestChange();
        }
    });
}

void AddBarkOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Kůra a snížení zásob");
    // The ten sums are added to the values the caller passes, so that a run
    // over a unit sums them; the result is the stock per ha that agrees with
    // neither the control nor its bark conversions.
    static const char* const sums[]
        = {"chybneZAS_HAnahoru", "chybneZAS_HAdolu", "odkorZAS_HA", "prikorZAS_HA", "spravneZAS_HA",
            "chybneZAS_CELnahoru", "chybneZAS_CELdolu", "odkorZAS_CEL", "prikorZAS_CEL", "spravneZAS_CEL"};
    std::vector<TOperationParam> params;
    for (const char* s : sums)
        params.push_back(
            {QString::fromLatin1(s), TParamKind::Int, QString::fromLatin1(s), QStringLiteral("0"),
                // Sums of stocks in m3: never below 0.
                TParamRange {0, double(std::numeric_limits<qint32>::max())}});
    t.push_back({QStringLiteral("Odkorneni"), QStringLiteral("Kontrola odkornění zásob"), family, params,
        TOperationKind::Count, false, [](TOddeleni& o, TOperationArgs& a) {
            qint32 v[10] = {};
            Odkorneni(o, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
            for (int i = 0; i < 10; ++i) a.Set(i, qint32((i < a.Count() ? a.Int(i) : 0) + v[i]));
            a.result = qint64(v[0]) + v[1];
        }});
    // The stocks and their controls from the yield tables: every column of
    // the species and of the levels above them, which the controls read
    // (height, diameter, share, the storey's area, stocking and age); not
    // the damage, afforestation and land below or beside them.
    t.back().plan = [] {
        TPlanReadPlan p = TPlanReadPlan::Nothing();
        for (TPlanLevel l : {TPlanLevel::Oddeleni, TPlanLevel::Dilec, TPlanLevel::Porost, TPlanLevel::Skupina,
                 TPlanLevel::Etaz, TPlanLevel::Drevina})
            p.WholeLevel(l);
        return p;
    };
    auto add = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        AddPlainOperation(t, family, name, caption, f);
    };
    add("OpravOdkorneni", "Oprav zásoby zadané s kůrou", &OpravOdkorneni);
    // Changes nothing: nothing to write back.
    t.push_back({QStringLiteral("OdkorniPokudJePrikornnene"), QStringLiteral("Odkorni, pokud je přikorněné"),
        family, {}, TOperationKind::Count, false,
        [](TOddeleni& o, TOperationArgs&) { OdkorniPokudJePrikornnene(o); }});
    // It reads nothing.
    t.back().plan = [] { return TPlanReadPlan::Nothing(); };
    add("UberZasobyvZone2AB", "Uber zásoby v zóně 2A, 2B", &UberZasobyvZone2AB);
    add("UberZasobyvZone2C", "Uber zásoby v zóně 2C", &UberZasobyvZone2C);
    add("SnizZakmNad80Let", "Sniž zakmenění nad 80 let", &SnizZakmNad80Let);
}
