#include "forest/operations/ageing.h"

#include "forest/codes/numbers.h"
#include "forest/mensuration/growthcurves.h"
#include "forest/mensuration/species.h"
#include "forest/operations/optable.h"
#include "forest/operations/recompute.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/records/colourmarks.h"
#include "forest/records/siteindex.h"
#include "forest/records/stock.h"
#include "platform/ui/userinteraction.h"

#include <cmath>
#include <exception>
#include <optional>

namespace {

struct TAgeing {
    qint32 years = 0;
    bool stat = false;         // PostarsiDynStat
    bool rename = false;       // menitOznSkupin
    bool keepReduced = false;  // pocitatZredPlochy
};

// The Chapman-Richards growth kind of a growth type; 14: the species keeps
// its values.
int GrowthKind(int type)
{
    if (type == 0 || type == 3) return 0;
    if (type == 1 || type == 2 || type == 4) return 1;
    if (type >= 5 && type <= 12) return 5;
    return 14;
}

constexpr int kFirstModel = 1;

// The height of the species at the new age; none when the curve has no
// value for its data.
std::optional<double> NewHeight(TDrevina& d, int type, int kind, int age, const TAgeing& a)
{
    const int newAge = age + a.years;
    const double height = d.m_c.FVYSKA;
    if (age <= 25) return ComputeHeightFromSiteIndexPoly(type, newAge, d.m_c.FBON_A);
    if (a.stat && age >= 80) {
        double lastDifference = 0;
        const double s = FindSiteIndexFromHeightPoly(type, lastDifference, age, height);
        return ComputeHeightFromSiteIndexPoly(type, newAge, s);
    }
    const std::optional<double> s = FindSiteIndexChapmanRichards(age, kFirstModel, kind, height);
    if (!s) return std::nullopt;
    return ComputeHeightChapmanRichards(newAge, kFirstModel, kind, *s);
}

// Grows one species; false when a step had no result (what was written
// before stays).
bool AgeSpecies(TDrevina& d, int age, double groupArea, const TAgeing& a)
{
    TDrevinaCols& c = d.m_c;
    double reducedArea = 0;
    if (a.keepReduced) {
        c.FZAS_TAB_HA2 = VypoctenaTabulkovaZasoba(&d);
        reducedArea = RedukovanaPlochaDrDleZasoby(&d);
    }
    const int type = GetGrowthSpeciesType(d.DR_ZKR());
    const int kind = GrowthKind(type);
    if (kind == 14) return true;

    const std::optional<double> h = NewHeight(d, type, kind, age, a);
    if (!h || !std::isfinite(*h)) return false;
    const double q = c.FVYSKA > 0 ? *h / c.FVYSKA : 0.0;
    const double diameter = c.FTLOUSTKA == 0 ? *h + 0.5 : c.FTLOUSTKA * q;
    if (!std::isfinite(diameter)) return false;
    c.FVYSKA = RoundHalfEven(*h);
    c.FTLOUSTKA = RoundHalfEven(diameter);
    if (a.stat && c.FTLOUSTKA < 7) c.FTLOUSTKA = 0;
    c.FZAS_TAB_HA2 = VypoctenaTabulkovaZasoba(&d);

    if (a.keepReduced) {
        c.FDR_ZAS_CEL2 = NonNegativeStock(double(c.FZAS_TAB_HA2) * reducedArea);
        if (!(groupArea > 0)) return false;  // no stock per hectare without an area
        c.FDR_ZAS_HA2 = NonNegativeStock(c.FDR_ZAS_CEL2 / groupArea);
        return true;
    }
    const TEtaz* e = d.OwnerEtaz();
    const double zakm = e ? e->m_c.FZAKM : 0;
    const double perHectare = double(c.FZAS_TAB_HA2) * c.FZAST / 100 * zakm / 10;
    c.FDR_ZAS_HA2 = NonNegativeStock(perHectare);
    c.FDR_ZAS_CEL2 = NonNegativeStock(perHectare * groupArea);
    return true;
}

// Marks edited every record below the storey (its species with their
// damage, its afforestation).
void MarkBelow(TEtaz& e)
{
    TDrevinaMN* species = e.DrevinaMN();
    for (int i = 0; i < species->Count(); ++i)
        if (TDrevina* d = species->At(i)) {
            d->SetBylEditovan(true);
            TLesniMnozina* damage = d->PoskozeniMN();
            for (int k = 0; k < damage->Count(); ++k)
                if (auto* r = dynamic_cast<TLesniPrvek*>(damage->Get(k))) r->SetBylEditovan(true);
        }
    TLesniMnozina* afforestation = e.ZalesneniMN();
    for (int i = 0; i < afforestation->Count(); ++i)
        if (auto* r = dynamic_cast<TLesniPrvek*>(afforestation->Get(i))) r->SetBylEditovan(true);
}

void AgeStorey(TEtaz& e, double groupArea, const TAgeing& a)
{
    const int age = e.m_c.FVEK;
    TDrevinaMN* species = e.DrevinaMN();
    const int n = species->Count();
    for (int i = 0; i < n; ++i) {
        TDrevina* d = species->At(i);
        if (!d) continue;
        OznacZmenu(*d, [&] {
            bool ok = false;
            try {
                ok = AgeSpecies(*d, age, groupArea, a);
            } catch (const std::exception&) {
                ok = false;
            }
            if (!ok) dx::ui::ui().message(QStringLiteral("  Chyba : ") + d->CeleOznaceni());
            smazModrouBarvu(d);
        });
    }
    const QString designation = e.ETAZ();
    OznacZmenu(e, [&] {
        e.m_c.FVEK = age + a.years;
        if (a.rename) e.SetETAZ(EtazPodleVeku(&e));
        smazModrouBarvu(&e);
    });
    // The rows below a storey repeat its designation.
    if (e.ETAZ() != designation) MarkBelow(e);
}

void Age(TOddeleni& o, const TAgeing& a)
{
    // Stocks are worked out and stored over bark, whatever the switch shows.
    TStockOverBarkScope overBark;
    ForEachStand(o, [&](TPorost& p) {
        TPorostniSkupinaMN* groups = p.PorostniSkupinaMN();
        const int ng = groups->Count();
        for (int i = 0; i < ng; ++i) {
            TPorostniSkupina* g = groups->At(i);
            if (!g) continue;
            const double area = Plocha(g);
            TEtazMN* storeys = g->EtazMN();
            const int ne = storeys->Count();
            for (int j = 0; j < ne; ++j)
                if (TEtaz* e = storeys->At(j)) AgeStorey(*e, area, a);
            const QString designation = g->PSK();
            OznacZmenu(*g, [&] {
                // Written into the field: a designation another group of
                // the stand still holds is taken over, as that group is
                // renamed later in the walk.
                if (a.rename) g->Texts().Set(TPorostniSkupina_FPSK, PSKzEtazi3(g));
                smazModrouBarvu(g);
            });
            // The rows below a stand group repeat its designation.
            if (g->PSK() != designation) {
                for (int j = 0; j < ne; ++j)
                    if (TEtaz* e = storeys->At(j)) {
                        e->SetBylEditovan(true);
                        MarkBelow(*e);
                    }
            }
        }
        OznacZmenu(p, [&] { smazModrouBarvu(&p); });
    });
}

}  // namespace

void PostarsiDyn(TOddeleni& o, qint32 OKolikPostarsitVEK)
{
    TAgeing a;
    a.years = OKolikPostarsitVEK;
    Age(o, a);
}

void PostarsiDynStat(TOddeleni& o, qint32 OKolikPostarsitVEK, bool menitOznSkupin, bool pocitatZredPlochy)
{
    TAgeing a;
    a.years = OKolikPostarsitVEK;
    a.stat = true;
    a.rename = menitOznSkupin;
    a.keepReduced = pocitatZredPlochy;
    Age(o, a);
}

void AddAgeingOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Stárnutí");
    // A stand is described up to an age of about 300 years, so no shift in
    // either direction goes further than that; 0 and negative shifts are
    // taken as they are (0 recomputes for the present ages).
    const TOperationParam years {QStringLiteral("OKolikPostarsitVEK"), TParamKind::Int,
        QStringLiteral("O kolik let postaršit"), QString(), TParamRange {-300, 300}};
    t.push_back({QStringLiteral("PostarsiDyn"), QStringLiteral("Postarši dynamicky"), family, {years},
        TOperationKind::Edit, true, [](TOddeleni& o, TOperationArgs& a) { PostarsiDyn(o, a.Int(0)); }});
    t.push_back(
        {QStringLiteral("PostarsiDynStat"), QStringLiteral("Postarši dynamicky (varianta Stat)"), family,
            {years,
                {QStringLiteral("menitOznSkupin"), TParamKind::Bool,
                    QStringLiteral("Měnit označení etáží a skupin podle věku"), QStringLiteral("NE")},
                {QStringLiteral("pocitatZredPlochy"), TParamKind::Bool,
                    QStringLiteral("Zachovat redukované plochy dřevin"), QStringLiteral("NE")}},
            TOperationKind::Edit, true,
            [](TOddeleni& o, TOperationArgs& a) { PostarsiDynStat(o, a.Int(0), a.Bool(1), a.Bool(2)); }});
}
