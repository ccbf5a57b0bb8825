/*
 * Searches a parcel model for what lies under the tool's point (X, Y). DoIt first asks TestForXY
 * about the group found by the previous run and walks the model's areas when that group refuses
 * the point. TestForXY judges one group and records the part and parcel it hit, so its caller has
 * to store just the area and the group. Model, area, parcel and part are held as element handles
 * and looked up again at each access, while the group is the tool's Output().
 */
#include "gis/processing/builders/parcelselector.h"

#include "core/tools/world.h"
#include "gis/units/parcels.h"

namespace {
const char* const kUnit = "t_ParcelSelector";

// A null entity counts as empty, so a test for CountOf(x) > 0 also allows x to be dereferenced.
int CountOf(TEntity* e) { return e ? e->Count() : 0; }

// The shape of a model object is hit at the point.
bool Hit(TGeometryElement* e, double x, double y) { return e && !e->NoGeometry() && e->IsHitByXY(x, y, 0); }

// A busy mark that is taken away on every way out.
class TBusyGuard {
public:
    // The destructor clears the mark whatever it was before, so guards on one tool must not be
    // nested. The tool must outlive the guard.
    explicit TBusyGuard(TTool* tool) : m_tool(tool) { m_tool->SetStatusBit(TTool::stBusy, true); }
    ~TBusyGuard() { m_tool->SetStatusBit(TTool::stBusy, false); }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    TTool* m_tool;
};
}  // namespace

KAVRA_IMPLEMENT(TParcelModelSelector, kUnit)

TParcelModelSelector::TParcelModelSelector() { FindInput(); }

void TParcelModelSelector::DescribeClass(TClassBuilder<TParcelModelSelector>& b)
{
    using E = TParcelModelSelector;
    b.prop("ParcelModel", &E::ParcelModel, &E::SetParcelModel);
    b.prop(
        "SelectByParcely", [](E* e) { return e->SelectByParcely; },
        [](E* e, bool v) { e->SelectByParcely = v; });
    b.prop("ActualKatastr", &E::ActualKatastr, &E::SetActualKatastr);
    b.prop("ActualSkupinaParcel", &E::ActualSkupinaParcel, &E::SetActualSkupinaParcel).never();
    b.prop("ActualParcela", &E::ActualParcela, &E::SetActualParcela).never();
    b.prop("ActualParCast", &E::ActualParCast, &E::SetActualParCast).never();
}

Tgis_ParcelModel* TParcelModelSelector::ParcelModel() const
{
    return dynamic_cast<Tgis_ParcelModel*>(ElementFromHandle(m_model));
}

void TParcelModelSelector::SetParcelModel(Tgis_ParcelModel* model) { m_model = ElementHandle(model); }

Tgis_Katastr* TParcelModelSelector::ActualKatastr() const
{
    return dynamic_cast<Tgis_Katastr*>(ElementFromHandle(m_katastr));
}

void TParcelModelSelector::SetActualKatastr(Tgis_Katastr* k) { m_katastr = ElementHandle(k); }

// An output of another class reads as null through the cast, and DoIt then goes straight to the
// full search.
Tgis_SkupinaParcel* TParcelModelSelector::ActualSkupinaParcel() const
{
    return dynamic_cast<Tgis_SkupinaParcel*>(Output());
}

void TParcelModelSelector::SetActualSkupinaParcel(Tgis_SkupinaParcel* g) { SetOutput(g); }

Tgis_Parcela* TParcelModelSelector::ActualParcela() const
{
    return dynamic_cast<Tgis_Parcela*>(ElementFromHandle(m_parcela));
}

void TParcelModelSelector::SetActualParcela(Tgis_Parcela* p) { m_parcela = ElementHandle(p); }

Tgis_ParcelaCast* TParcelModelSelector::ActualParCast() const
{
    return dynamic_cast<Tgis_ParcelaCast*>(ElementFromHandle(m_parcast));
}

void TParcelModelSelector::SetActualParCast(Tgis_ParcelaCast* c) { m_parcast = ElementHandle(c); }

void TParcelModelSelector::FindInput()
{
    // Cleared first, so each early return below leaves the selector without a model and DoIt does
    // nothing.
    m_model = 0;
    TWorld* world = World();
    if (!world) return;
    auto* data = dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName(QStringLiteral("Data")));
    if (!data) return;
    for (int i = 0; i < data->Count(); ++i) {
        if (auto* model = dynamic_cast<Tgis_ParcelModel*>(data->Get(i))) {
            SetParcelModel(model);
            return;
        }
    }
}

// Returns at the first hit. When the group's own shape decides, part and parcel stay as the caller
// left them, which is why DoIt clears both beforehand.
bool TParcelModelSelector::TestForXY(Tgis_SkupinaParcel* group)
{
    if (!group) return false;
    if (!SelectByParcely) {
        if (!group->PointIsInside(X, Y)) return false;
        // The shape's answer is final, hit or not. A group without geometry falls through to its
        // parcels, as SelectByParcely does for all groups.
        if (!group->NoGeometry()) return group->IsHitByXY(X, Y, 0);
    }
    Tgis_Parcely* parcels = group->Parcely();
    if (CountOf(parcels) > 0 && parcels->PointIsInside(X, Y)) {
        for (int i = 0; i < parcels->Count(); ++i) {
            auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(i));
            if (!parcel) continue;
            for (int k = 0; k < parcel->Count(); ++k) {
                auto* part = dynamic_cast<Tgis_ParcelaCast*>(parcel->Get(k));
                if (part && Hit(part, X, Y)) {
                    SetActualParCast(part);
                    SetActualParcela(parcel);
                    return true;
                }
            }
        }
    }
    // Reached when no part of the group's parcels was hit. These parts hang directly on the group,
    // so the parcel is asked from the part.
    Tgis_ParCasti* parts = group->ParCasti();
    if (CountOf(parts) > 0 && parts->PointIsInside(X, Y)) {
        for (int i = 0; i < parts->Count(); ++i) {
            auto* part = dynamic_cast<Tgis_ParcelaCast*>(parts->Get(i));
            if (part && Hit(part, X, Y)) {
                SetActualParCast(part);
                SetActualParcela(part->GetParcela());
                return true;
            }
        }
    }
    return false;
}

void TParcelModelSelector::DoIt()
{
    Tgis_ParcelModel* model = ParcelModel();
    if (!model) return;
    SetActualParcela(nullptr);
    SetActualParCast(nullptr);
    if (Busy()) return;
    // Set after the Busy() test, so a call turned away there does not clear the mark of the run in
    // progress.
    TBusyGuard busy(this);
    // Area and group must still hold the previous result here, because a hit returns with both
    // unchanged. They are cleared only after the old group fails.
    if (Tgis_SkupinaParcel* last = ActualSkupinaParcel(); last && TestForXY(last)) return;
    SetActualKatastr(nullptr);
    SetActualSkupinaParcel(nullptr);
    for (int i = 0; i < model->Count(); ++i) {
        auto* area = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!area || !area->PointIsInside(X, Y)) continue;
        // Kept even if nothing inside the area is found, so a point between groups still reports
        // its area. A later area that is hit replaces it.
        if (Hit(area, X, Y)) SetActualKatastr(area);
        if (!area->NoSkupinaParcel()) {
            Tgis_SkupinyParcel* groups = area->SkupinyParcel();
            for (int k = 0; k < groups->Count(); ++k) {
                auto* group = dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(k));
                if (group && TestForXY(group)) {
                    SetActualKatastr(area);
                    SetActualSkupinaParcel(group);
                    return;
                }
            }
        } else if (!area->NoParcela()) {
            // Parcels held directly by the area are searched only when it has no groups. Hit
            // accepts a null part.
            Tgis_KParcely* parcels = area->Parcely();
            for (int k = 0; k < parcels->Count(); ++k) {
                auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(k));
                if (!parcel) continue;
                for (int j = 0; j < parcel->PartCount(); ++j) {
                    Tgis_ParcelaCast* part = parcel->Part(j);
                    if (Hit(part, X, Y)) {
                        SetActualKatastr(area);
                        SetActualParCast(part);
                        return;
                    }
                }
            }
        }
    }
}
