/*
 * Translates each mouse move into model coordinates and passes it through up to three separately
 * switched reports: coordinates, parcel part and stand group. The two unit indexes find what lies
 * at the point, and the last results are kept as handles. Switching the monitor on resets this
 * memory, and a busy flag keeps the unit lookups from being nested.
 */
#include "gis/maptools/positionmonitor.h"

#include "core/tools/world.h"
#include "gis/geometry/page.h"
#include "gis/render/devices/device.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"

namespace {
const char* const kUnit = "t_LHCPositionMonitor";

// An empty name stays empty; a name such as "B12" gives "B".
QString FirstLetter(const QString& name) { return name.isEmpty() ? QString() : name.left(1); }
}  // namespace

TStandGroupPlace PlaceOf(const Tgis_PorostniSkupina* group)
{
    // Each level is looked up on its own, so a missing one leaves its 0 or empty text and the
    // others are still filled. A null group gives the default place.
    TStandGroupPlace place;
    if (!group) return place;
    if (Tgis_LHC* lhc = group->GetLHC()) place.lhc = lhc->Cislo;
    if (Tgis_Oddeleni* o = group->GetOddeleni()) place.oddeleni = o->Cislo;
    if (Tgis_Dilec* d = group->GetDilec()) place.dilec = FirstLetter(d->GetName());
    if (Tgis_Porost* p = group->GetPorost()) place.porost = FirstLetter(p->GetName());
    place.skupina = group->GetName();
    return place;
}

KAVRA_IMPLEMENT(TLHCPositionMonitor, kUnit)

void TLHCPositionMonitor::DescribeClass(TClassBuilder<TLHCPositionMonitor>& b)
{
    b.prop(
        "MonitorCoords", [](TLHCPositionMonitor* m) { return m->MonitorCoords; },
        [](TLHCPositionMonitor* m, bool v) { m->MonitorCoords = v; });
    b.prop(
        "MonitorLHC", [](TLHCPositionMonitor* m) { return m->MonitorLHC; },
        [](TLHCPositionMonitor* m, bool v) { m->MonitorLHC = v; });
    b.prop(
        "MonitorParcely", [](TLHCPositionMonitor* m) { return m->MonitorParcely; },
        [](TLHCPositionMonitor* m, bool v) { m->MonitorParcely = v; });
    // Writing either value, even false, reactivates the monitor, since the value is ignored.
    b.writeOnly("Reactivate", [](TLHCPositionMonitor* m, bool) { m->Reactivate(); }).never();
    // A script switching the monitor on reactivates it too.
    b.prop(
         "Active", [](TLHCPositionMonitor* m) { return m->Active(); },
         [](TLHCPositionMonitor* m, bool v) { m->SetActive(v); })
        .never();
}

void TLHCPositionMonitor::SetActive(bool v)
{
    TInterfaceTool::SetActive(v);
    // Runs on every switch to true, even when the monitor was already active.
    if (v) Reactivate();
}

void TLHCPositionMonitor::Reactivate()
{
    // Data were loaded: the indexes of every tool are built again.
    NoteMapDataChanged();
    // Also frees a monitor still marked busy, which would otherwise ignore moves.
    m_busy = false;
    m_lastX = 0;
    m_lastY = 0;
    m_lastParcast = 0;
    m_lastSkupina = 0;
}

void TLHCPositionMonitor::On_tm_MouseMove(TKavraMessage*& message, bool&)
{
    auto* mouse = dynamic_cast<TKavraMouseEvent*>(message);
    TDevice* device = Device();
    TPageProjection* projection = device ? device->Projection() : nullptr;
    if (!mouse || !Active() || ZeroActivity() || !projection || m_busy) return;
    const double x = projection->GetModelX(mouse->FX);
    const double y = projection->GetModelY(mouse->FY);
    // The position is remembered only when it is also reported, so without a callback LastX and
    // LastY keep their old values.
    if (MonitorCoords && (x != m_lastX || y != m_lastY) && OnCoordsChange) {
        m_lastX = x;
        m_lastY = y;
        OnCoordsChange(x, y);
    }
    // A callback may let further messages through; a move that arrives meanwhile is dropped by the
    // check above.
    m_busy = true;
    try {
        if (MonitorParcely) {
            Tgis_ParcelaCast* part = m_parts.FindAt(WorldParcelModel(World()), x, y);
            // Parcels are reported only when the part changes. Leaving a part for empty ground
            // reports three zeros once.
            if (ElementHandle(part) != m_lastParcast) {
                m_lastParcast = ElementHandle(part);
                if (OnParcelyChange) {
                    Tgis_Katastr* area = part ? part->GetKatastr() : nullptr;
                    Tgis_Parcela* parcel = part ? part->GetParcela() : nullptr;
                    OnParcelyChange(
                        area ? area->Cislo : 0, parcel ? parcel->Cislo : 0, parcel ? parcel->PARPOD : 0);
                }
            }
        }
        if (MonitorLHC) {
            Tgis_PorostniSkupina* group = m_groups.FindAt(WorldForestModel(World()), x, y);
            m_lastSkupina = ElementHandle(group);
            // Unlike the parcel report, this one goes out on every move, with an empty place where
            // there is no group.
            if (OnLHCChange) {
                const TStandGroupPlace p = PlaceOf(group);
                OnLHCChange(p.lhc, p.oddeleni, p.dilec, p.porost, p.skupina);
            }
        }
    } catch (...) {
        // Without this reset, one exception would silence the monitor until the next Reactivate.
        m_busy = false;
        throw;
    }
    m_busy = false;
}
