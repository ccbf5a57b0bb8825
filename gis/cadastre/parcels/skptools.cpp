/*
 * Walks the parcel groups of a parcel model, checks them, balances their areas, and tests boundary
 * lines and small parcel parts. TFindSKPInParcelModel::DoIt drives the walk: ProcessBefore once,
 * then ProcessKU for a Katastr and ProcessSKP for its groups; the balancing and checking tools
 * hook into these steps. Findings go into named lists under a result entity that is also the
 * tool's output. Balancing shares a group's recorded area Vymera, in hectares, among areas drawn
 * in square metres and stores the shares as fixed areas. The small-part search spreads across
 * lines which THraniceSKPTestTool finds to lie within one group.
 */
#include "gis/cadastre/parcels/skptools.h"

#include "core/model/registry.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/index/qtree.h"
#include "gis/procedures/valueprocs.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Gives null when the element at i is of another class, so callers test the result before they use
// it.
Tgis_SkupinaParcel* GroupAt(Tgis_SkupinyParcel* groups, int i)
{
    return dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(i));
}

// The single areas of a shape: the areas of a multi-area, else the area.
void AreasOf(TGeometry* g, std::vector<TAreaElement*>& out)
{
    // Results are appended and out is not cleared, which lets LinkedAreas gather the areas of
    // several units in one vector. A null shape fails both casts and adds nothing.
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* a = multi->GetAreaElement(i)) out.push_back(a);
    } else if (auto* area = dynamic_cast<TAreaElement*>(g)) {
        out.push_back(area);
    }
}

// A null entity counts as empty, so loops over Parcely() or ParCasti() need no null test of their
// own.
int CountOf(TEntity* e) { return e ? e->Count() : 0; }

// The recorded area v shared among the areas by their drawn areas (sum
// drawnSum), rounded to digit; the six largest areas take up what the
// rounding leaves, the largest of them the rest.
void Distribute(const std::vector<TAreaElement*>& areas, double v, double drawnSum, int digit)
{
    // Kept in descending order of drawn area, at most six long. The >= in the search puts an area
    // behind those of equal size, so among equals the one met first stays in front.
    std::vector<TAreaElement*> largest;
    double fixedSum = 0;
    for (TAreaElement* a : areas) {
        const double drawn = a->Area();
        // The units of drawn and drawnSum cancel, so the result is in the unit of v. The callers
        // return before this point when drawnSum is not positive, which keeps the division valid.
        const double fixed = RoundToDigit(digit, drawn * v / drawnSum);
        a->SetFixedArea(fixed);
        fixedSum += fixed;
        if (std::find(largest.begin(), largest.end(), a) != largest.end()) continue;
        auto at = largest.begin();
        while (at != largest.end() && (*at)->Area() >= drawn) ++at;
        largest.insert(at, a);
        if (largest.size() > 6) largest.pop_back();
    }
    // What rounding left over, positive or negative. Three equal areas sharing 1.00 at digit -2
    // get 0.33 each, so d is 0.01; sharing 0.05 they get 0.02 each, so d is -0.01 and areas are
    // reduced.
    const double d = RoundToDigit(digit, v - fixedSum);
    if (d == 0 || largest.empty()) return;
    double listedSum = 0;
    for (TAreaElement* a : largest) listedSum += a->Area();
    double remainder = d;
    for (TAreaElement* a : largest) {
        // The shares are rounded too and can all become zero: 0.01 split among three equal areas
        // gives 0.0033 each, rounded to 0.00. The whole 0.01 then stays in remainder.
        const double share = listedSum > 0 ? RoundToDigit(digit, a->Area() * d / listedSum) : 0.0;
        a->SetFixedArea(RoundToDigit(digit, a->GetFixedArea() + share));
        remainder -= share;
    }
    // Rounding strips floating-point noise from the subtractions, so that only a real step of the
    // digit reaches the largest area. In the example of three equal areas the first ends at 0.34
    // and the sum is 1.00 again.
    remainder = RoundToDigit(digit, remainder);
    if (remainder != 0)
        largest.front()->SetFixedArea(RoundToDigit(digit, largest.front()->GetFixedArea() + remainder));
}

// The share of the recorded area v of a group of drawn area plocha that
// areas of drawn area drawnSum cover, rounded to skpDigit; whatever the
// rounding leaves goes to the larger of the two shares.
double CoveredShare(double v, double plocha, double drawnSum, int skpDigit)
{
    // With v = 2, plocha = 30000, drawnSum = 10000 and digit -4, the covered share is 0.6667 and
    // the uncovered one 1.3333. They add up to 2, so 0.6667 is returned unchanged. plocha must not
    // be zero; the callers check that first.
    double v1 = RoundToDigit(skpDigit, v * drawnSum / plocha);
    double v2 = RoundToDigit(skpDigit, v * (plocha - drawnSum) / plocha);
    const double r = v - (v1 + v2);
    if (r > 0) {
        if (v1 > v2)
            v1 += r;
        else
            v2 += r;
    }
    return v1;
}

}  // namespace

// ------------------------------------------------------------ colours

KAVRA_IMPLEMENT(TSetPSKColorByKatastr, "E_Katastr")

void TSetPSKColorByKatastr::DescribeClass(TClassBuilder<TSetPSKColorByKatastr>& b)
{
    using E = TSetPSKColorByKatastr;
    b.prop(
         "ParcelModel", [](E* e) { return e->ParcelModel(); },
         [](E* e, Tgis_ParcelModel* v) { e->SetParcelModel(v); })
        .never();
}

Tgis_ParcelModel* TSetPSKColorByKatastr::ParcelModel() const
{
    // The model is kept as a handle and looked up at each use. The cast gives null when the handle
    // leads to no Tgis_ParcelModel, and DoIt then ends without changing anything.
    return dynamic_cast<Tgis_ParcelModel*>(ElementFromHandle(m_model));
}
void TSetPSKColorByKatastr::SetParcelModel(Tgis_ParcelModel* v) { m_model = ElementHandle(v); }

// Gives all groups of one Katastr the same colour, starting from 1 for the first.
void TSetPSKColorByKatastr::DoIt()
{
    Tgis_ParcelModel* model = ParcelModel();
    if (!model) return;
    qint32 color = 1;
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!k) continue;
        if (Tgis_SkupinyParcel* groups = k->SkupinyParcel())
            for (int j = 0; j < groups->Count(); ++j)
                if (Tgis_SkupinaParcel* g = GroupAt(groups, j)) g->Barva = color;
        // The colour moves on once per Katastr, even for one without groups, so a colour depends
        // on the position in the model and not on which of them have groups.
        color = NextColor(color);
    }
}

// ------------------------------------------------------------ renumbering

KAVRA_IMPLEMENT(TRenumberSkupinyParcel, "E_Katastr")

void TRenumberSkupinyParcel::DescribeClass(TClassBuilder<TRenumberSkupinyParcel>& b)
{
    using E = TRenumberSkupinyParcel;
    b.prop(
         "ParcelModel", [](E* e) { return e->ParcelModel(); },
         [](E* e, Tgis_ParcelModel* v) { e->SetParcelModel(v); })
        .never();
    b.readOnly("Freed", [](E* e) { return qint32(e->Freed); }).never();
    b.readOnly("Renumbered", [](E* e) { return qint32(e->Renumbered); }).never();
}

Tgis_ParcelModel* TRenumberSkupinyParcel::ParcelModel() const
{
    return dynamic_cast<Tgis_ParcelModel*>(ElementFromHandle(m_model));
}
void TRenumberSkupinyParcel::SetParcelModel(Tgis_ParcelModel* v) { m_model = ElementHandle(v); }

// Works on each Katastr in two passes: first it frees the groups that hold nothing, then it
// numbers the remaining ones from 1 in their stored order. Group 0 keeps its number and is moved
// to the front. Stored numbers 2, 5, 0 become 0, 1, 2 with Renumbered = 2.
void TRenumberSkupinyParcel::DoIt()
{
    Freed = 0;
    Renumbered = 0;
    Tgis_ParcelModel* model = ParcelModel();
    if (!model) return;
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        Tgis_SkupinyParcel* groups = k ? k->SkupinyParcel() : nullptr;
        if (!groups || groups->Count() == 0) continue;
        // Runs from the end because freeing an element shifts those behind it; going down, the
        // indexes still to be visited stay valid.
        for (int j = groups->Count() - 1; j >= 0; --j) {
            Tgis_SkupinaParcel* g = GroupAt(groups, j);
            // Parcels, parts and geometry must all be lacking. A group that still has a shape is
            // kept even without parcels. An empty group 0 is freed like any other.
            if (g && CountOf(g->Parcely()) == 0 && CountOf(g->ParCasti()) == 0 && g->NoGeometry()) {
                groups->FreeElementIndex(j);
                ++Freed;
            }
        }
        // The numbering starts again for each Katastr, so a group number identifies a group only
        // together with its Katastr. THraniceSKPTestTool compares both for this reason.
        qint32 counter = 1;
        Tgis_SkupinaParcel* zero = nullptr;
        for (int j = 0; j < groups->Count(); ++j) {
            Tgis_SkupinaParcel* g = GroupAt(groups, j);
            if (!g) continue;
            if (g->Cislo == 0) {
                zero = g;
                continue;
            }
            // Counts only groups whose number really changes, so a second run over the same model
            // reports 0.
            if (g->Cislo != counter) ++Renumbered;
            g->Cislo = counter++;
        }
        // Moved only after the loop, since moving an element while counting through the list would
        // shift the indexes. The element is detached and inserted again, not freed. If several
        // groups carry 0, the last of them is the one moved.
        if (zero && groups->IndexOf(zero) > 0) {
            groups->RemoveElement(zero);
            groups->InsertElement(0, zero);
        }
    }
}

// ------------------------------------------------------------ the walk

KAVRA_IMPLEMENT(TFindSKPInParcelModel, "E_Katastr")

void TFindSKPInParcelModel::DescribeClass(TClassBuilder<TFindSKPInParcelModel>& b)
{
    using E = TFindSKPInParcelModel;
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "aSKPDigit", [](E* e) { return e->aSKPDigit; }, [](E* e, qint32 v) { e->aSKPDigit = v; });
    b.prop(
        "aPlochaDigit", [](E* e) { return e->aPlochaDigit; }, [](E* e, qint32 v) { e->aPlochaDigit = v; });
    b.prop(
        "ByZeroParcela", [](E* e) { return e->ByZeroParcela; }, [](E* e, bool v) { e->ByZeroParcela = v; });
    b.prop(
        "ByMultiParcela", [](E* e) { return e->ByMultiParcela; },
        [](E* e, bool v) { e->ByMultiParcela = v; });
    b.prop(
        "ByMultiArea", [](E* e) { return e->ByMultiArea; }, [](E* e, bool v) { e->ByMultiArea = v; });
    b.prop(
        "ByDeviation", [](E* e) { return e->ByDeviation; }, [](E* e, bool v) { e->ByDeviation = v; });
    b.prop(
        "Reset_KVALP_Vymera", [](E* e) { return e->Reset_KVALP_Vymera; },
        [](E* e, bool v) { e->Reset_KVALP_Vymera = v; });
    b.prop(
        "DontUsePARVYM", [](E* e) { return e->DontUsePARVYM; }, [](E* e, bool v) { e->DontUsePARVYM = v; });
    // Reading this property can change the tool: OE() makes the result entity when there is none
    // and sets it as the output.
    b.readOnly("OE", [](E* e) { return e->OE(); }).never();
    b.readOnly("SKPZero", [](E* e) { return e->SKPZero(); }).never();
    b.readOnly("SKPMulti", [](E* e) { return e->SKPMulti(); }).never();
    b.readOnly("SKPDeviation", [](E* e) { return e->SKPDeviation(); }).never();
    b.readOnly("PText", [](E* e) { return e->PText; }).never();
}

// The handle alone is not enough: the entity must also still be a child of this tool, or a new one
// is made and its handle stored. Each call also restores the output, so a caller that goes through
// OE() need not set it.
TOwnerEntity* TFindSKPInParcelModel::OE()
{
    auto* oe = dynamic_cast<TOwnerEntity*>(ElementFromHandle(m_oe));
    if (!oe || IndexOf(oe) < 0) {
        oe = new TOwnerEntity();
        oe->SetName(QStringLiteral("SKP"));
        AddElement(oe);
        m_oe = ElementHandle(oe);
    }
    if (Output() != oe) SetOutput(oe);
    return oe;
}

// The name is the key: a list is reused when a child of OE() carries exactly this name, else it is
// made. A list that gets renamed is no longer found here, so one whose name changes has to be
// tracked by its handle.
TRectEntity* TFindSKPInParcelModel::List(const QString& name)
{
    TOwnerEntity* oe = OE();
    for (int i = 0; i < oe->Count(); ++i)
        if (auto* l = dynamic_cast<TRectEntity*>(oe->Get(i)); l && l->GetName() == name) return l;
    auto* l = new TRectEntity();
    l->SetName(name);
    oe->AddElement(l);
    return l;
}

bool TFindSKPInParcelModel::Deviates(double recordedM2, double drawnM2)
{
    return std::abs(recordedM2 - drawnM2) > 2.5 * std::sqrt(std::max(recordedM2, 0.0)) + 0.005 * recordedM2;
}

// The order of the hooks matters to derived tools: ProcessKU sees a Katastr before ProcessSKP sees
// its groups, and also sees one that has no groups. An input that is not a parcel model ends the
// run before any result is made.
void TFindSKPInParcelModel::DoIt()
{
    auto* model = dynamic_cast<Tgis_ParcelModel*>(Input());
    if (!model) return;
    // 0 stands for not set and is replaced by -4, four decimals of a hectare or one square metre.
    // Rounding to whole hectares can therefore not be asked for with 0.
    if (aSKPDigit == 0) aSKPDigit = -4;
    if (aPlochaDigit == 0) aPlochaDigit = -4;
    OE()->SetName(QStringLiteral("SKP"));
    StartProgress(Comment, 0, 0);
    ProcessBefore();
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!k) continue;
        ProcessKU(k);
        Tgis_SkupinyParcel* groups = k->SkupinyParcel();
        if (!groups || groups->Count() == 0) continue;
        SetMaxProgress(groups->Count() - 1);
        // Stored as a member because the balancing tools put it in front of their own progress
        // text for each group.
        PText = QStringLiteral("Katastr ") + k->GetName();
        QCoreApplication::processEvents();
        for (int j = 0; j < groups->Count(); ++j) {
            SetProgress(j);
            // Pending events are handled in the middle of the walk, so other handlers may run
            // here. Nothing they do may free the Katastr or the groups being walked, since both
            // pointers are used again in the next pass.
            QCoreApplication::processEvents();
            if (Tgis_SkupinaParcel* g = GroupAt(groups, j)) ProcessSKP(g);
        }
    }
    EndProgress();
}

// Optionally recomputes KVAL_P and Vymera, then puts the group into the lists of the enabled
// tests. The order is significant: the reset comes first, each test may then set KVAL_P to 4, and
// the deviation test runs only for a group still at 1. The balancing tools call this first and
// work with the values it leaves.
void TFindSKPInParcelModel::ProcessSKP(Tgis_SkupinaParcel* g)
{
    if (!g) return;
    Tgis_Parcely* parcels = g->Parcely();
    Tgis_ParCasti* parts = g->ParCasti();
    if (Reset_KVALP_Vymera) {
        g->KVAL_P = 1;
        double sum = 0;
        for (int i = 0; i < CountOf(parcels); ++i) {
            auto* p = dynamic_cast<Tgis_Parcela*>(parcels->Get(i));
            if (!p) continue;
            // Chooses the source of the recorded area: the sum over the parts of a parcel, or the
            // value of the parcel itself. Only one of them is added, otherwise the parcel would
            // count twice.
            if (DontUsePARVYM) {
                for (int c = 0; c < p->PartCount(); ++c)
                    if (Tgis_ParcelaCast* part = p->Part(c)) sum += part->Vymera;
            } else {
                sum += p->Vymera;
            }
        }
        // Parts attached directly to the group count only when ParZar is set, whereas the parts of
        // a whole parcel are added regardless of it.
        for (int i = 0; i < CountOf(parts); ++i)
            if (auto* c = dynamic_cast<Tgis_ParcelaCast*>(parts->Get(i)); c && c->ParZar) sum += c->Vymera;
        g->Vymera = sum;
    }
    bool marked = false;
    // ByMultiParcela takes precedence: when it is on, ByZeroParcela is not looked at. It marks a
    // group with a parcel of zero Vymera or with any directly attached part.
    if (ByMultiParcela) {
        for (int i = 0; i < CountOf(parcels) && !marked; ++i)
            if (auto* p = dynamic_cast<Tgis_Parcela*>(parcels->Get(i)); p && p->Vymera == 0) marked = true;
        if (!marked && CountOf(parts) > 0) marked = true;
    } else if (ByZeroParcela) {
        // Casts to Tgis_ParcelaElement so that one test serves both parcels and parts. An element
        // of another class does not mark the group.
        auto zero = [](TElement* e) {
            auto* p = dynamic_cast<Tgis_ParcelaElement*>(e);
            return p && (p->Multiparcela() || p->Vymera == 0);
        };
        for (int i = 0; i < CountOf(parcels) && !marked; ++i) marked = zero(parcels->Get(i));
        for (int i = 0; i < CountOf(parts) && !marked; ++i) marked = zero(parts->Get(i));
    }
    // Listing happens in any case, but the group is changed only with Reset_KVALP_Vymera. Vymera 0
    // then has an effect further on: the balancing tools find nothing to share and leave the areas
    // at their starting values.
    if (marked) {
        SKPZero()->AddAndUpdateRect(g);
        if (Reset_KVALP_Vymera) {
            g->KVAL_P = 4;
            g->Vymera = 0;
        }
    }
    if (ByMultiArea) {
        auto* multi = dynamic_cast<TMultiAreaElement*>(g->GetGeometry());
        // A multi-area holding a single area is treated as a plain area. A group can be listed
        // here and in SKPZero in the same run.
        if (multi && multi->Count() > 1) {
            SKPMulti()->AddAndUpdateRect(g);
            if (Reset_KVALP_Vymera) {
                g->KVAL_P = 4;
                g->Vymera = 0;
            }
        }
    }
    if (ByDeviation && g->KVAL_P == 1) {
        // Both values are rounded in hectares before being compared in square metres, so they are
        // judged at their recorded precision: 1.23456 at digit -4 becomes 1.2346, which is 12346
        // square metres.
        const double recorded = RoundToDigit(aSKPDigit, g->Vymera) * 10000.0;
        const double drawn = RoundToDigit(aPlochaDigit, g->GetPlocha() / 10000.0) * 10000.0;
        if (Deviates(recorded, drawn)) {
            SKPDeviation()->AddAndUpdateRect(g);
            // Vymera is kept here, unlike in the two tests before, so a deviating group is still
            // balanced to its recorded area, only with KVAL_P 4.
            if (Reset_KVALP_Vymera) g->KVAL_P = 4;
        }
    }
}

// ------------------------------------------------------------ balancing

KAVRA_IMPLEMENT(TVyrovnani_SKP_DET, "E_Katastr")

void TVyrovnani_SKP_DET::DescribeClass(TClassBuilder<TVyrovnani_SKP_DET>& b)
{
    using E = TVyrovnani_SKP_DET;
    b.prop(
        "aDigit", [](E* e) { return e->aDigit; }, [](E* e, qint32 v) { e->aDigit = v; });
    b.prop(
        "FillVymeraByPlocha", [](E* e) { return e->FillVymeraByPlocha; },
        [](E* e, bool v) { e->FillVymeraByPlocha = v; });
    b.readOnly("SKPNoDet", [](E* e) { return e->SKPNoDet(); }).never();
    b.readOnly("SKPPart", [](E* e) { return e->SKPPart(); }).never();
    b.readOnly("SKPZeroArea", [](E* e) { return e->SKPZeroArea(); }).never();
}

// Collects stand groups by two routes, through the items of the stands and through the groups
// linked directly. A unit is taken only if it has a geometry and itself points back to g, and only
// once, because a unit reached by both routes would count twice in the drawn sum.
std::vector<TAreaElement*> TVyrovnani_SKP_DET::LinkedAreas(Tgis_SkupinaParcel* g)
{
    std::vector<Tgis_PorostniSkupina*> units;
    auto take = [&](TElement* e) {
        auto* s = dynamic_cast<Tgis_PorostniSkupina*>(e);
        if (s && !s->NoGeometry() && s->GetSkupinaParcel() == g
            && std::find(units.begin(), units.end(), s) == units.end())
            units.push_back(s);
    };
    if (TEntity* stands = g->Porosty())
        for (int i = 0; i < stands->Count(); ++i)
            if (auto* stand = dynamic_cast<Tgis_ItemsForestUnit*>(stands->Get(i)); stand && !stand->NoItems())
                for (int j = 0; j < stand->Items()->Count(); ++j) take(stand->ItemAt(j));
    if (TEntity* groups = g->Skupiny())
        for (int i = 0; i < groups->Count(); ++i) take(groups->Get(i));
    std::vector<TAreaElement*> out;
    for (Tgis_PorostniSkupina* s : units) AreasOf(s->GetGeometry(), out);
    return out;
}

// Sets the fixed areas of the stand groups linked to g so that they add up to its recorded area.
// The base step has to come first, since it may change Vymera and KVAL_P, which are both read
// here.
void TVyrovnani_SKP_DET::ProcessSKP(Tgis_SkupinaParcel* g)
{
    TFindSKPInParcelModel::ProcessSKP(g);
    if (!g) return;
    // 0 means not set here too; the default -2 stores fixed areas to hundredths of a hectare,
    // coarser than the four decimals of the group's own area.
    if (aDigit == 0) aDigit = -2;
    if (aSKPDigit == 0) aSKPDigit = -4;
    if (g->Vymera > 0) g->Vymera = RoundToDigit(aSKPDigit, g->Vymera);
    SetProgressText(PText + QStringLiteral(" vyrovnání SKP ") + g->GetName());
    QCoreApplication::processEvents();

    const std::vector<TAreaElement*> areas = LinkedAreas(g);
    double drawnSum = 0;
    for (TAreaElement* a : areas) {
        // Every linked area gets its starting value before any of the returns below, so no fixed
        // area from an earlier run survives in a group that cannot be balanced. With
        // FillVymeraByPlocha this is its drawn area in hectares: 12345 square metres at digit -2
        // gives 1.23.
        a->SetFixedArea(FillVymeraByPlocha ? RoundToDigit(aDigit, a->Area() / 10000.0) : 0.0);
        a->SetFixedAreaIndex(g->KVAL_P);
        drawnSum += a->Area();
    }
    double v = g->Vymera;
    const double plocha = g->GetPlocha();
    // Comes before the empty test, so a group without recorded area is not reported as lacking
    // stand groups.
    if (v == 0) return;
    if (areas.empty()) {
        SKPNoDet()->AddAndUpdateRect(g);
        return;
    }
    // A group of no drawn area, or stand groups of no drawn area, give
    // nothing to share the recorded area by.
    if (plocha == 0 || drawnSum <= 0) {
        SKPZeroArea()->AddAndUpdateRect(g);
        return;
    }
    // Differences of up to 10 square metres are taken as full cover, and the whole recorded area
    // is shared. Beyond that, a group of 20000 square metres recorded as 2.0000, with 15000
    // covered, hands out 1.5000.
    if (std::abs(plocha - drawnSum) > 10) {
        // The stand groups cover only part of the group: they take the
        // share of the recorded area that they cover.
        v = CoveredShare(v, plocha, drawnSum, aSKPDigit);
        SKPPart()->AddAndUpdateRect(g);
    }
    // The target is rounded to the digit of the fixed areas first, because shares in steps of 0.01
    // could not add up to a value such as 1.2346.
    Distribute(areas, RoundToDigit(aDigit, v), drawnSum, aDigit);
}

// ------------------------------------------------------------ the check

KAVRA_IMPLEMENT(TKontrola_SKP, "E_Katastr")

void TKontrola_SKP::DescribeClass(TClassBuilder<TKontrola_SKP>& b)
{
    using E = TKontrola_SKP;
    b.prop(
         "ARE_PAR", [](E* e) { return e->ARE_PAR(); }, [](E* e, TEntity* v) { e->SetARE_PAR(v); })
        .never();
    b.prop(
        "ARE_DET", [](E* e) { return e->ARE_DET(); }, [](E* e, TEntity* v) { e->SetARE_DET(v); });
    b.readOnly("Er_PARNoKU", [](E* e) { return e->Er_PARNoKU(); }).never();
    b.readOnly("Er_PARNoSKP", [](E* e) { return e->Er_PARNoSKP(); }).never();
    b.readOnly("Er_EmptyKU", [](E* e) { return e->Er_EmptyKU(); }).never();
    b.readOnly("Er_KUNoPAR", [](E* e) { return e->Er_KUNoPAR(); }).never();
    b.readOnly("Er_KUNoSKP", [](E* e) { return e->Er_KUNoSKP(); }).never();
    b.readOnly("Er_KUNumbering", [](E* e) { return e->Er_KUNumbering(); }).never();
    b.readOnly("Er_MultiPARCheckSum", [](E* e) { return e->Er_MultiPARCheckSum(); }).never();
    b.readOnly("Er_EmptySKP", [](E* e) { return e->Er_EmptySKP(); }).never();
    b.readOnly("Er_SKPNoPar", [](E* e) { return e->Er_SKPNoPar(); }).never();
    b.readOnly("Er_SKPNoDET", [](E* e) { return e->Er_SKPNoDET(); }).never();
    b.readOnly("Er_SKPParzar", [](E* e) { return e->Er_SKPParzar(); }).never();
    b.readOnly("Er_SKP_PARCheckSum", [](E* e) { return e->Er_SKP_PARCheckSum(); }).never();
    b.readOnly("Er_SKPKvalp", [](E* e) { return e->Er_SKPKvalp(); }).never();
    b.readOnly("Er_SKP0Parzar", [](E* e) { return e->Er_SKP0Parzar(); }).never();
    b.readOnly("Er_SKP0Geometry", [](E* e) { return e->Er_SKP0Geometry(); }).never();
    b.readOnly("Er_SKP0DET", [](E* e) { return e->Er_SKP0DET(); }).never();
    b.readOnly("Er_SKPPart", [](E* e) { return e->Er_SKPPart(); }).never();
    b.readOnly("Er_SKPDETKvalp", [](E* e) { return e->Er_SKPDETKvalp(); }).never();
    b.readOnly("Er_SKP_DETCheckSum", [](E* e) { return e->Er_SKP_DETCheckSum(); }).never();
}

TEntity* TKontrola_SKP::ARE_PAR() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_arePar)); }
void TKontrola_SKP::SetARE_PAR(TEntity* v) { m_arePar = ElementHandle(v); }
TEntity* TKontrola_SKP::ARE_DET() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_areDet)); }
void TKontrola_SKP::SetARE_DET(TEntity* v) { m_areDet = ElementHandle(v); }

TRectEntity* TKontrola_SKP::Er_PARNoKU()
{
    // Found by its handle while it is under the result entity, since a
    // fault of the layer renames it.
    auto* l = dynamic_cast<TRectEntity*>(ElementFromHandle(m_parNoKU));
    if (!l || OE()->IndexOf(l) < 0) {
        l = List(QStringLiteral("PAR bez KU!"));
        m_parNoKU = ElementHandle(l);
    }
    return l;
}

// Makes a new list on each call and does not look for one of the same name, so every finding keeps
// its own entry, with the measured values in its name.
void TKontrola_SKP::SubList(TRectEntity* list, const QString& name, const std::vector<TElement*>& elements)
{
    auto* sub = new TRectEntity();
    sub->SetName(name);
    for (TElement* e : elements) sub->AddAndUpdateRect(e);
    list->AddAndUpdateRect(sub);
}

// Checks the layer of parcel parts once, before the walk over the model. Faults of the layer as a
// whole are reported by renaming the list, faults of single parts by adding the part to a list.
void TKontrola_SKP::ProcessBefore()
{
    TEntity* layer = ARE_PAR();
    if (!layer) {
        Er_PARNoKU()->SetName(QStringLiteral("ARE_PAR není nastavena!"));
        return;
    }
    SetProgressText(QStringLiteral("Kontrola vrstvy ") + layer->GetName());
    if (layer->Count() == 0) {
        Er_PARNoKU()->SetName(QStringLiteral("ARE_PAR je prázdná!"));
        return;
    }
    for (int i = 0; i < layer->Count(); ++i) {
        TElement* e = layer->Get(i);
        auto* part = dynamic_cast<Tgis_ParcelaCast*>(e);
        // The first element of another class ends the check of the layer and is named in the
        // message. Parts examined before it keep their entries.
        if (!part) {
            Er_PARNoKU()->SetName(QStringLiteral("ARE_PAR neobsahuje parcely, ale ")
                + (e ? e->ClassName() : QString()) + QStringLiteral(" !"));
            return;
        }
        Tgis_Katastr* k = part->GetKatastr();
        if (k && k->Cislo > 0) {
            // Number 0 is accepted, since group 0 is a regular group; a part is listed when it has
            // no group or a negative number.
            if (!part->GetSkupinaParcel() || part->GetSKUPAR_CIS() < 0) Er_PARNoSKP()->AddAndUpdateRect(part);
        } else {
            Er_PARNoKU()->AddAndUpdateRect(part);
        }
    }
}

// Tests one Katastr as a whole. An entirely empty one gets a single entry and no further tests, so
// it does not also appear in the lists for lacking parcels and lacking groups.
void TKontrola_SKP::ProcessKU(Tgis_Katastr* k)
{
    if (!k) return;
    Tgis_SkupinyParcel* groups = k->SkupinyParcel();
    Tgis_KParcely* parcels = k->Parcely();
    if (CountOf(groups) == 0 && CountOf(parcels) == 0) {
        Er_EmptyKU()->AddAndUpdateRect(k);
        return;
    }
    if (CountOf(parcels) == 0) {
        Er_KUNoPAR()->AddAndUpdateRect(k);
    } else {
        for (int i = 0; i < parcels->Count(); ++i) {
            auto* p = dynamic_cast<Tgis_Parcela*>(parcels->Get(i));
            // In hectares, so 0.9 square metres. The limit lies just below one step of the fourth
            // decimal: a difference of 0.0001 is reported, while floating-point noise passes.
            if (!p || std::abs(p->Vymera - p->MultiVymera()) <= 0.00009) continue;
            std::vector<TElement*> parts;
            for (int c = 0; c < p->PartCount(); ++c) parts.push_back(p->Part(c));
            SubList(Er_MultiPARCheckSum(),
                p->GetName() + QStringLiteral(" V:") + QString::number(p->Vymera) + QStringLiteral(" Sum:")
                    + QString::number(p->MultiVymera()),
                parts);
        }
    }
    if (CountOf(groups) == 0) {
        Er_KUNoSKP()->AddAndUpdateRect(k);
        return;
    }
    std::vector<qint32> numbers;
    for (int i = 0; i < groups->Count(); ++i)
        if (Tgis_SkupinaParcel* g = GroupAt(groups, i)) numbers.push_back(g->Cislo);
    // Sorted first, so only the set of numbers matters and not the stored order. 0, 1, 2 and 1, 2,
    // 3 pass; 2, 3 fails at the start, 1, 3 at the gap and 1, 1, 2 at the duplicate.
    std::sort(numbers.begin(), numbers.end());
    bool consecutive = !numbers.empty() && (numbers.front() == 0 || numbers.front() == 1);
    for (size_t i = 1; consecutive && i < numbers.size(); ++i) consecutive = numbers[i] == numbers[i - 1] + 1;
    if (!consecutive) Er_KUNumbering()->AddAndUpdateRect(k);
}

// Does not call the base step, so the check changes neither KVAL_P nor Vymera of the group. It
// totals drawn and recorded areas over parcels and parts, then applies one set of rules to
// numbered groups and another to group 0.
void TKontrola_SKP::ProcessSKP(Tgis_SkupinaParcel* g)
{
    if (!g) return;
    Tgis_Parcely* parcels = g->Parcely();
    Tgis_ParCasti* parts = g->ParCasti();
    const bool connected = g->ForestConnected();
    // Without parcels and parts there is nothing to compare, so the group gets one entry, chosen
    // by whether forest is linked to it, and the remaining tests are skipped.
    if (CountOf(parcels) == 0 && CountOf(parts) == 0) {
        (connected ? Er_SKPNoPar() : Er_EmptySKP())->AddAndUpdateRect(g);
        return;
    }
    if (!connected && g->Cislo != 0) Er_SKPNoDET()->AddAndUpdateRect(g);

    double drawn = 0;
    double recorded = 0;
    bool anyIn = false;
    bool anyOut = false;
    // Assigns to one of the two flags through the conditional expression. Both can end up true for
    // a group with mixed parts.
    auto note = [&](Tgis_ParcelaCast* c) { (c->ParZar ? anyIn : anyOut) = true; };
    for (int i = 0; i < CountOf(parcels); ++i) {
        auto* p = dynamic_cast<Tgis_Parcela*>(parcels->Get(i));
        if (!p) continue;
        drawn += p->GetPlocha();
        if (!DontUsePARVYM) recorded += p->Vymera;
        for (int c = 0; c < p->PartCount(); ++c) {
            Tgis_ParcelaCast* part = p->Part(c);
            if (!part) continue;
            // Follows the same switch as the reset in TFindSKPInParcelModel::ProcessSKP, so that
            // Vymera is compared with a sum from the same source.
            if (DontUsePARVYM) recorded += part->Vymera;
            note(part);
        }
    }
    for (int i = 0; i < CountOf(parts); ++i) {
        auto* c = dynamic_cast<Tgis_ParcelaCast*>(parts->Get(i));
        if (!c) continue;
        drawn += c->GetPlocha();
        recorded += c->Vymera;
        note(c);
    }

    if (g->Cislo != 0) {
        if (anyOut) Er_SKPParzar()->AddAndUpdateRect(g);
        const double plocha = g->GetPlocha();
        // The limit is one square metre of drawn area. A mismatch of the recorded areas goes into
        // the same list, so a group can appear there twice; P: and V: in the entry names tell the
        // two apart.
        if (std::abs(plocha - drawn) > 1)
            SubList(Er_SKP_PARCheckSum(),
                g->GetName() + QStringLiteral(" P:") + QString::number(RoundToDigit(-2, plocha))
                    + QStringLiteral(" SUMp:") + QString::number(RoundToDigit(-2, drawn)),
                {g});
        // A zero recorded area is acceptable only with KVAL_P 4, the pair of values that the reset
        // writes for marked groups.
        if (g->Vymera == 0 && g->KVAL_P != 4) Er_SKPKvalp()->AddAndUpdateRect(g);
        if (g->Vymera > 0 && std::abs(g->Vymera - recorded) > 0.0001)
            SubList(Er_SKP_PARCheckSum(),
                g->GetName() + QStringLiteral(" V:") + QString::number(RoundToDigit(-4, g->Vymera))
                    + QStringLiteral(" SUMv:") + QString::number(RoundToDigit(-4, recorded)),
                {g});
    } else {
        // Group 0 follows the opposite rules: its parts must not have ParZar set, and it must have
        // neither a geometry nor linked forest.
        if (anyIn) Er_SKP0Parzar()->AddAndUpdateRect(g);
        if (!g->NoGeometry()) Er_SKP0Geometry()->AddAndUpdateRect(g);
        if (connected) Er_SKP0DET()->AddAndUpdateRect(g);
    }
}

// ------------------------------------------------------------ balancing of a layer

KAVRA_IMPLEMENT(TVyrovnani_SKP_ARES, "E_Katastr")

void TVyrovnani_SKP_ARES::DescribeClass(TClassBuilder<TVyrovnani_SKP_ARES>& b)
{
    using E = TVyrovnani_SKP_ARES;
    b.prop(
         "Ares", [](E* e) { return e->Ares(); }, [](E* e, TEntity* v) { e->SetAres(v); })
        .never();
    b.prop(
        "aDigit", [](E* e) { return e->aDigit; }, [](E* e, qint32 v) { e->aDigit = v; });
    b.prop(
        "FillVymeraByPlocha", [](E* e) { return e->FillVymeraByPlocha; },
        [](E* e, bool v) { e->FillVymeraByPlocha = v; });
    b.readOnly("SKPNoARES", [](E* e) { return e->SKPNoARES(); }).never();
    b.readOnly("SKPPart", [](E* e) { return e->SKPPart(); }).never();
    b.readOnly("SKPZeroArea", [](E* e) { return e->SKPZeroArea(); }).never();
    b.readOnly("SKPPostError", [](E* e) { return e->SKPPostError(); }).never();
    b.readOnly("SKPNotSolvedAres", [](E* e) { return e->SKPNotSolvedAres(); }).never();
    b.readOnly("SKPSolvedAres", [](E* e) { return e->SKPSolvedAres(); }).never();
}

TEntity* TVyrovnani_SKP_ARES::Ares() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_ares)); }
void TVyrovnani_SKP_ARES::SetAres(TEntity* v) { m_ares = ElementHandle(v); }
TRectEntityQTree* TVyrovnani_SKP_ARES::QTree() const
{
    return dynamic_cast<TRectEntityQTree*>(ElementFromHandle(m_qtree));
}

// Builds the search index before the walk, because ProcessSKP queries it for every group, and
// looks for unassigned areas after it, when all groups have claimed theirs.
void TVyrovnani_SKP_ARES::DoIt()
{
    if (!Ares()) {
        SetAres(SKPNoARES());
        return;
    }
    // The index is rebuilt on each run, so it matches the present content of the layer. The old
    // one is freed only while it is a child of this tool.
    if (TRectEntityQTree* old = QTree(); old && IndexOf(old) >= 0) FreeElement(old);
    auto* qt = new TRectEntityQTree();
    qt->SetName(QStringLiteral("ARES QT"));
    AddElement(qt);
    m_qtree = ElementHandle(qt);
    TEntity* ares = Ares();
    for (int i = 0; i < ares->Count(); ++i) qt->Extend(ares->Get(i));
    TFindSKPInParcelModel::DoIt();
    FindNotSolvedAres();
}

// Lists the areas of the layer that no group claimed during the walk. The list of solved areas is
// only a working list for this comparison and is freed at the end.
void TVyrovnani_SKP_ARES::FindNotSolvedAres()
{
    TEntity* ares = Ares();
    TRectEntity* solved = SKPSolvedAres();
    for (int i = 0; ares && i < ares->Count(); ++i) {
        auto* e = dynamic_cast<TGeometryElement*>(ares->Get(i));
        if (!e || e->NoGeometry()) continue;
        std::vector<TAreaElement*> areas;
        AreasOf(e->GetGeometry(), areas);
        for (TAreaElement* a : areas)
            if (solved->IndexOf(a) < 0) SKPNotSolvedAres()->AddAndUpdateRect(a);
    }
    OE()->FreeElement(solved);
}

// Balances like TVyrovnani_SKP_DET, but finds the areas by position in the layer instead of by
// links. It also sums up the result afterwards and reports a difference.
void TVyrovnani_SKP_ARES::ProcessSKP(Tgis_SkupinaParcel* g)
{
    TFindSKPInParcelModel::ProcessSKP(g);
    if (!g) return;
    if (aDigit == 0) aDigit = -2;
    if (aSKPDigit == 0) aSKPDigit = -4;
    if (g->Vymera > 0) g->Vymera = RoundToDigit(aSKPDigit, g->Vymera);
    SetProgressText(PText + QStringLiteral(" vyrovnání SKP ") + g->GetName());
    QCoreApplication::processEvents();

    std::vector<TAreaElement*> areas;
    if (TRectEntityQTree* qt = QTree()) {
        std::vector<TElement*> found;
        // The index works with rectangles, so this yields candidates only; the hit test on the
        // reference point decides.
        qt->QueryWindow(g->DoubleRect(), found);
        for (TElement* e : found) {
            auto* ge = dynamic_cast<TGeometryElement*>(e);
            if (!ge || ge->NoGeometry()) continue;
            std::vector<TAreaElement*> own;
            AreasOf(ge->GetGeometry(), own);
            for (TAreaElement* a : own) {
                if (std::find(areas.begin(), areas.end(), a) != areas.end()) continue;
                // An area belongs as a whole to the group its reference point lies in, even if it
                // reaches across the border. It is not split between groups.
                if (!g->IsHitByXY(a->AbsRefX(), a->AbsRefY(), 0)) continue;
                areas.push_back(a);
                // Marked before any of the returns below, so an area inside a group without
                // recorded area does not count as unsolved.
                SKPSolvedAres()->AddAndUpdateRect(a);
            }
        }
    }
    double drawnSum = 0;
    for (TAreaElement* a : areas) {
        a->SetFixedArea(FillVymeraByPlocha ? RoundToDigit(aDigit, a->Area() / 10000.0) : 0.0);
        a->SetFixedAreaIndex(g->KVAL_P);
        drawnSum += a->Area();
    }
    double v = g->Vymera;
    const double plocha = g->GetPlocha();
    if (areas.empty()) {
        // Groups numbered 0 or less are left out of this list and the next. Unlike in
        // TVyrovnani_SKP_DET, this comes before the test for a zero recorded area, so such groups
        // are reported as well.
        if (g->Cislo > 0) SKPNoARES()->AddAndUpdateRect(g);
        return;
    }
    // Areas of no drawn area give nothing to share by, as a group of none.
    if (plocha == 0 || drawnSum <= 0) {
        if (g->Cislo > 0) SKPZeroArea()->AddAndUpdateRect(g);
        return;
    }
    if (v == 0) return;
    if (std::abs(plocha - drawnSum) > 10) {
        v = CoveredShare(v, plocha, drawnSum, aSKPDigit);
        SKPPart()->AddAndUpdateRect(g);
    }
    v = RoundToDigit(aDigit, v);
    Distribute(areas, v, drawnSum, aDigit);
    double fixedSum = 0;
    for (TAreaElement* a : areas) fixedSum += a->GetFixedArea();
    // Rounded to the digit of the fixed areas, so noise from adding them up is not reported as a
    // difference.
    const double e = RoundToDigit(aDigit, std::abs(v - fixedSum));
    if (e != 0) {
        auto* list = new TRectEntity();
        list->SetName(QString::number(e));
        list->AddAndUpdateRect(g);
        auto* all = new TMultiAreaElement();
        for (TAreaElement* a : areas) all->AddElement(a);
        list->AddElement(all);
        SKPPostError()->AddAndUpdateRect(list);
    }
}

// ------------------------------------------------------------ line tests

Tgis_ParcelaCast* ParcelPartOfArea(TAreaElement* area)
{
    // An area can lie in a part directly or inside the multi-area that is the part's shape. The
    // owners of the area are searched first, then those of each multi-area holding it; null means
    // no part was found by either way.
    if (!area) return nullptr;
    if (auto* part
        = dynamic_cast<Tgis_ParcelaCast*>(area->FindClassInOwners(&Tgis_ParcelaCast::StaticClass())))
        return part;
    for (int i = 0; i < area->GetOwnersCount(); ++i)
        if (auto* multi = dynamic_cast<TMultiAreaElement*>(area->GetOwnerEntity(i)))
            if (auto* part
                = dynamic_cast<Tgis_ParcelaCast*>(multi->FindClassInOwners(&Tgis_ParcelaCast::StaticClass())))
                return part;
    return nullptr;
}

// Includes the lines around holes, so a part enclosed by the area is reached as a neighbour too.
// Only polyline-areas have such lines; for other shapes, or null, the result is empty.
std::vector<TPolyLineElement*> BoundaryLinesOf(TAreaElement* area)
{
    std::vector<TPolyLineElement*> out;
    auto chain = [&out](TAreaElement* a) {
        if (!dynamic_cast<TPolyLineAreaElement*>(a)) return;
        for (int i = 0; i < a->Count(); ++i)
            if (TPolyLineElement* line = TPolyLineChain::Part(a, i)) out.push_back(line);
    };
    if (!area) return out;
    chain(area);
    if (THolesEntity* holes = area->Holes())
        for (int i = 0; i < holes->Count(); ++i) chain(dynamic_cast<TAreaElement*>(holes->Get(i)));
    return out;
}

namespace {

// The parts on the sides of a line: of each polyline-area built from it
// (a hole standing for the area that holds it), in the order of the line's
// owners.
std::vector<Tgis_ParcelaCast*> PartsBeside(TElement* line)
{
    // A part is not filtered out when it occurs twice: if both sides of a line belong to the same
    // part, it appears twice, and the line test counts two sides.
    std::vector<Tgis_ParcelaCast*> out;
    for (int i = 0; line && i < line->GetOwnersCount(); ++i) {
        auto* a = dynamic_cast<TPolyLineAreaElement*>(line->GetOwnerEntity(i));
        if (!a) continue;
        TAreaElement* area = a->IsHole() ? a->HoleOwnerArea() : a;
        if (Tgis_ParcelaCast* part = ParcelPartOfArea(area)) out.push_back(part);
    }
    return out;
}

// The first area of a part's shape (of a multi-area its first area).
TAreaElement* FirstAreaOf(Tgis_ParcelaCast* part)
{
    TGeometry* g = part->NoGeometry() ? nullptr : part->GetGeometry();
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g))
        return multi->Count() > 0 ? multi->GetAreaElement(0) : nullptr;
    return dynamic_cast<TAreaElement*>(g);
}

}  // namespace

KAVRA_IMPLEMENT(THraniceSKPTestTool, "E_Katastr")

void THraniceSKPTestTool::DescribeClass(TClassBuilder<THraniceSKPTestTool>& b)
{
    using E = THraniceSKPTestTool;
    b.prop(
        "UseParZar", [](E* e) { return e->UseParZar; }, [](E* e, bool v) { e->UseParZar = v; });
}

// Result is true when the line does not separate groups. With two sides, Katastr and group number
// must both agree: Katastr 5 group 3 against 5 and 3 gives true, against 5 and 4 or 6 and 3 gives
// false. A line with one side is a border; one with no side, or an input that is no polyline,
// gives true.
void THraniceSKPTestTool::DoIt()
{
    Result = true;
    auto* line = dynamic_cast<TPolyLineElement*>(Input());
    if (!line) return;
    Tgis_ParcelaCast* sides[2] = {nullptr, nullptr};
    int found = 0;
    for (Tgis_ParcelaCast* part : PartsBeside(line)) {
        // With UseParZar a part without ParZar is treated as if it were not there, so a line
        // between a part with it and one without it has a single side and becomes a border.
        if (UseParZar && !part->ParZar) continue;
        sides[found++] = part;
        if (found == 2) break;
    }
    if (found == 0) return;
    if (found == 1) {
        Result = false;
        return;
    }
    const auto ku = [](Tgis_ParcelaCast* p) { return p->GetKatastr() ? p->GetKatastr()->Cislo : 0; };
    Result = ku(sides[0]) == ku(sides[1]) && sides[0]->GetSKUPAR_CIS() == sides[1]->GetSKUPAR_CIS();
}

KAVRA_IMPLEMENT(TPolyLineISFromPARTool, "E_Katastr")

void TPolyLineISFromPARTool::DoIt()
{
    // Stays true unless an orvik line that owns the polyline has an owner named LIN_PAR; the first
    // such carrier settles it. An input that is no polyline also gives true.
    Result = true;
    auto* line = dynamic_cast<TPolyLineElement*>(Input());
    for (int i = 0; line && i < line->GetOwnersCount(); ++i) {
        auto* carrier = dynamic_cast<TOrvikLineElement*>(line->GetOwnerEntity(i));
        if (carrier && carrier->FindOwnerName(QStringLiteral("LIN_PAR"))) {
            Result = false;
            return;
        }
    }
}

// ------------------------------------------------------------ exclusion of small parts

KAVRA_IMPLEMENT(TFindParcelyNoParZar, "E_Katastr")

void TFindParcelyNoParZar::DescribeClass(TClassBuilder<TFindParcelyNoParZar>& b)
{
    using E = TFindParcelyNoParZar;
    b.prop(
        "Test", [](E* e) { return e->Test; }, [](E* e, bool v) { e->Test = v; });
    b.prop(
        "MinArea", [](E* e) { return e->MinArea; }, [](E* e, double v) { e->MinArea = v; });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.readOnly("Parcely", [](E* e) { return e->Parcely(); }).never();
    b.prop(
         "OE", [](E* e) { return e->OE(); }, [](E* e, TRectEntity* v) { e->SetOE(v); })
        .never();
}

TRectEntity* TFindParcelyNoParZar::OE()
{
    auto* oe = dynamic_cast<TRectEntity*>(ElementFromHandle(m_oe));
    if (!oe || IndexOf(oe) < 0) {
        oe = nullptr;
        // SetOE does the whole setup of a new list: name, ownership, handle and output.
        SetOE(new TRectEntity());
        oe = dynamic_cast<TRectEntity*>(ElementFromHandle(m_oe));
    }
    if (Output() != oe) SetOutput(oe);
    return oe;
}

// Replaces the result list and frees the former one if it is a child of this tool. Passing the
// present list again does nothing, since going on would free the very list being set. Null just
// removes the old list.
void TFindParcelyNoParZar::SetOE(TRectEntity* v)
{
    auto* old = dynamic_cast<TRectEntity*>(ElementFromHandle(m_oe));
    if (old == v && v) return;
    m_oe = 0;
    if (old && IndexOf(old) >= 0) {
        // The output is cleared before the list is freed, so that the tool does not keep pointing
        // to a freed entity.
        if (Output() == old) SetOutput(nullptr);
        FreeElement(old);
    }
    if (!v) return;
    v->SetName(QStringLiteral("PARZAR-"));
    if (IndexOf(v) < 0) AddElement(v);
    m_oe = ElementHandle(v);
    SetOutput(v);
}

void TFindParcelyNoParZar::DoIt()
{
    TRectEntity* oe = OE();
    TEntity* parts = Parcely();
    if (!parts) return;
    // In square metres; 0 is taken as not set.
    if (MinArea == 0) MinArea = 50;
    StartProgress(Comment, 0, parts->LastIndex());
    for (int i = 0; i < parts->Count(); ++i) {
        if (i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* part = dynamic_cast<Tgis_ParcelaCast*>(parts->Get(i));
        // Parts already listed are passed over. Otherwise a part excluded earlier with the island
        // of a neighbour would get ParZar back just below and be tested again.
        if (!part || oe->IndexOf(part) >= 0) continue;
        if (!Test) part->ParZar = true;
        TestPart(part);
    }
    EndProgress();
}

// Starting from a small part, gathers its neighbours in the same group until the island reaches
// MinArea or cannot grow. With MinArea 50, a part of 30 next to one of 25 gives 55 and both stay;
// 20 and 15 give 35, and both lose ParZar.
void TFindParcelyNoParZar::TestPart(Tgis_ParcelaCast* p)
{
    const double plocha = p->GetPlocha();
    const bool candidate = plocha < MinArea || (p->Vymera > 0 && p->Vymera * 10000 < MinArea);
    if (!candidate) return;

    std::vector<Tgis_ParcelaCast*> island;
    double recorded = 0, drawn = 0;
    // The recorded sum is used only while every part gathered has a recorded area. One part with
    // Vymera 0 makes the sum incomplete, and from then on the drawn area alone decides.
    bool recordedCounts = p->Vymera > 0;
    bool big = false;
    THraniceSKPTestTool test;
    std::function<void(Tgis_ParcelaCast*)> add = [&](Tgis_ParcelaCast* part) {
        if (big) return;
        recorded += part->Vymera * 10000;
        drawn += part->GetPlocha();
        if (part->Vymera == 0) recordedCounts = false;
        // Both sums must reach the limit while the recorded one counts: 55 drawn with 45 recorded
        // is still too small at MinArea 50.
        if ((!recordedCounts || recorded >= MinArea) && drawn >= MinArea) {
            big = true;
            return;
        }
        if (part->NoGeometry()) return;
        // Entered before its neighbours are visited. This is what ends the recursion, since two
        // adjacent parts would otherwise keep calling each other.
        island.push_back(part);
        for (TPolyLineElement* line : BoundaryLinesOf(FirstAreaOf(part))) {
            test.SetInput(line);
            test.DoIt();
            // One test tool is shared by all levels of the recursion, so Result has to be read
            // here, before a nested call overwrites it.
            if (!test.Result) continue;
            for (Tgis_ParcelaCast* next : PartsBeside(line)) {
                if (big) return;
                if (std::find(island.begin(), island.end(), next) == island.end()) add(next);
            }
        }
    };
    add(p);
    // The tool is local to this call, so its input is detached before it goes out of scope, also
    // when the island proved big enough.
    test.SetInput(nullptr);
    if (big) return;
    TRectEntity* oe = OE();
    for (Tgis_ParcelaCast* part : island) {
        part->ParZar = false;
        if (oe->IndexOf(part) < 0) oe->AddAndUpdateRect(part);
    }
}

// True when each boundary line of the part is a border by the line test, so the part touches no
// other of its group. Unlike TestPart it follows all areas of a multi-area. A part without
// geometry counts as an island.
bool TFindParcelyNoParZar::IsIslandArea(Tgis_ParcelaCast* part)
{
    if (!part || part->NoGeometry()) return true;
    std::vector<TAreaElement*> areas;
    AreasOf(part->GetGeometry(), areas);
    THraniceSKPTestTool test;
    bool island = true;
    for (TAreaElement* a : areas) {
        for (TPolyLineElement* line : BoundaryLinesOf(a)) {
            test.SetInput(line);
            test.DoIt();
            if (test.Result) {
                island = false;
                break;
            }
        }
        if (!island) break;
    }
    test.SetInput(nullptr);
    return island;
}

// ------------------------------------------------------------ finders

namespace {

// The result list of a finder: a child of the tool of that name, made when
// missing, and the tool's output.
TRectEntity* FinderList(TTool* tool, quint32& handle, const QString& name)
{
    // The handle is passed by reference, so the tool's own member is updated when a new list is
    // made. The name is set on every call because it can contain a changing value, as Presnost in
    // TFindAreasWithLinePresnost.
    auto* oe = dynamic_cast<TRectEntity*>(ElementFromHandle(handle));
    if (!oe || tool->IndexOf(oe) < 0) {
        oe = new TRectEntity();
        tool->AddElement(oe);
        handle = ElementHandle(oe);
    }
    oe->SetName(name);
    if (tool->Output() != oe) tool->SetOutput(oe);
    return oe;
}

}  // namespace

KAVRA_IMPLEMENT(TFindAreasWithLinePresnost, "E_Katastr")

void TFindAreasWithLinePresnost::DescribeClass(TClassBuilder<TFindAreasWithLinePresnost>& b)
{
    using E = TFindAreasWithLinePresnost;
    b.prop(
         "Areas", [](E* e) { return e->Areas(); }, [](E* e, TEntity* v) { e->SetAreas(v); })
        .never();
    b.prop(
         "Lines", [](E* e) { return e->Lines(); }, [](E* e, TEntity* v) { e->SetLines(v); })
        .never();
    b.prop(
        "Presnost", [](E* e) { return e->Presnost; }, [](E* e, qint32 v) { e->Presnost = v; });
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.readOnly("OE", [](E* e) { return e->OE(); }).never();
}

TEntity* TFindAreasWithLinePresnost::Areas() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_areas));
}
void TFindAreasWithLinePresnost::SetAreas(TEntity* v) { m_areas = ElementHandle(v); }
TEntity* TFindAreasWithLinePresnost::Lines() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(m_lines));
}
void TFindAreasWithLinePresnost::SetLines(TEntity* v) { m_lines = ElementHandle(v); }

TRectEntity* TFindAreasWithLinePresnost::OE()
{
    return FinderList(this, m_oe, QStringLiteral("ATR_PUV ") + QString::number(Presnost));
}

// Lists the elements of Areas having at least one boundary line, holes included, that is carried
// by an orvik line of the wanted Presnost from Lines. Both layers must be set, otherwise nothing
// is done.
void TFindAreasWithLinePresnost::DoIt()
{
    TEntity* areas = Areas();
    TEntity* lines = Lines();
    if (!areas || !lines) return;
    TRectEntity* oe = OE();
    StartProgress(Comment, 0, areas->LastIndex());
    for (int i = 0; i < areas->Count(); ++i) {
        if (i % 50 == 0) {
            SetProgress(i);
            ProcessPendingMessages();
        }
        auto* element = dynamic_cast<TGeometryElement*>(areas->Get(i));
        if (!element || element->NoGeometry()) continue;
        std::vector<TAreaElement*> shapes;
        AreasOf(element->GetGeometry(), shapes);
        bool hit = false;
        for (TAreaElement* a : shapes) {
            for (TPolyLineElement* line : BoundaryLinesOf(a)) {
                for (int o = 0; o < line->GetOwnersCount() && !hit; ++o) {
                    auto* carrier = dynamic_cast<TOrvikLineElement*>(line->GetOwnerEntity(o));
                    // The carrier must be a direct member of Lines. The membership search comes
                    // last, so it runs only for carriers whose Presnost already matches.
                    hit = carrier && carrier->Presnost == Presnost && lines->IndexOf(carrier) >= 0;
                }
                if (hit) break;
            }
            if (hit) break;
        }
        if (!hit) continue;
        // The list is not emptied at the start of a run, so an element found before is still there
        // and must not be entered twice.
        if (oe->IndexOf(element) < 0) oe->AddAndUpdateRect(element);
        SetProgressText(QString::number(oe->Count()) + QLatin1Char('/') + QString::number(areas->Count()));
    }
    EndProgress();
}

KAVRA_IMPLEMENT(TFindMultiAreas, "E_Katastr")

void TFindMultiAreas::DescribeClass(TClassBuilder<TFindMultiAreas>& b)
{
    using E = TFindMultiAreas;
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.readOnly("OE", [](E* e) { return e->OE(); }).never();
}

TRectEntity* TFindMultiAreas::OE() { return FinderList(this, m_oe, QStringLiteral("Multi-Areas ")); }

// Lists the input elements whose shape consists of more than one area. A multi-area with a single
// member is left out, as in the ByMultiArea test, and elements already listed are not added again.
void TFindMultiAreas::DoIt()
{
    auto* input = dynamic_cast<TEntity*>(Input());
    if (!input || input->Count() == 0) return;
    TRectEntity* oe = OE();
    for (int i = 0; i < input->Count(); ++i) {
        auto* element = dynamic_cast<TGeometryElement*>(input->Get(i));
        if (!element || element->NoGeometry()) continue;
        auto* multi = dynamic_cast<TMultiAreaElement*>(element->GetGeometry());
        if (multi && multi->Count() > 1 && oe->IndexOf(element) < 0) oe->AddAndUpdateRect(element);
    }
}
