#include "gis/cadastre/forest/balancing.h"

#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/ringcross.h"
#include "gis/procedures/valueprocs.h"
#include "gis/units/forestmodel.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <span>
#include <typeinfo>

namespace {

// The area parts of a shape: the parts of a multi-area, else the area.
std::vector<TAreaElement*> PartsOf(TGeometry* g)
{
    std::vector<TAreaElement*> out;
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* part = multi->GetAreaElement(i)) out.push_back(part);
    } else if (auto* area = dynamic_cast<TAreaElement*>(g)) {
        out.push_back(area);
    }
    return out;
}

// The area parts of every stand group of the stand, stand groups in order.
std::vector<TAreaElement*> StandGroupParts(Tgis_Porost* stand)
{
    std::vector<TAreaElement*> out;
    Tgis_ForestModelCollection* items = stand->Items();
    for (int i = 0; items && i < items->Count(); ++i) {
        auto* g = dynamic_cast<Tgis_PorostniSkupina*>(stand->ItemAt(i));
        if (!g || g->NoGeometry()) continue;
        for (TAreaElement* part : PartsOf(g->GetGeometry())) out.push_back(part);
    }
    return out;
}

// The stand's own shape, measured once for its stand: its drawn area and
// the part under a stand group's label point. A part made of lines
// assembles its ring for every measure and every inside test, so the
// rings of plain parts are kept here; any other shape is asked as before.
class TStandShape {
public:
    explicit TStandShape(Tgis_Porost* stand) : m_stand(stand)
    {
        TGeometry* g = stand->GetGeometry();
        std::vector<TAreaElement*> parts;
        if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
            parts = PartsOf(multi);
        } else if (auto* area = dynamic_cast<TAreaElement*>(g)) {
            parts.push_back(area);
        } else {
            return;
        }
        for (TAreaElement* part : parts)
            if (typeid(*part) != typeid(TAreaElement) && typeid(*part) != typeid(TPolyLineAreaElement))
                return;
        // The sum in the order a multi-area sums its parts.
        for (TAreaElement* part : parts) {
            const double area = part->Area();
            m_area += area;
            const std::span<const TDoubleCoord> ring = part->CoordsView();
            m_parts.push_back(
                {part, part->DoubleRect(), std::vector<TDoubleCoord>(ring.begin(), ring.end())});
        }
        m_kept = true;
    }
    // The stand's drawn area in hectares (its stand groups' without a
    // shape of its own).
    double Plocha() { return m_kept ? m_area / 10000.0 : m_stand->GetPlocha(); }
    // The fixed-area index of the stand's part under the point (tolerance
    // 0); 1 without one.
    quint8 IndexAt(double x, double y)
    {
        if (m_stand->NoGeometry()) return 1;
        if (!m_kept) {
            auto* part = dynamic_cast<TAreaElement*>(m_stand->GetSimpleGeometryByXY(x, y, 0));
            return part ? part->GetFixedAreaIndex() : 1;
        }
        for (const TPart& p : m_parts)
            if (p.rect.MinX <= x && x <= p.rect.MaxX && p.rect.MinY <= y && y <= p.rect.MaxY
                && CoordIsInsideRing(p.ring, TDoubleCoord {x, y}) && !p.area->GetHoleByXY(x, y))
                return p.area->GetFixedAreaIndex();
        return 1;
    }

private:
    struct TPart {
        TAreaElement* area;
        TDoubleRect rect;
        std::vector<TDoubleCoord> ring;
    };
    Tgis_Porost* m_stand;
    std::vector<TPart> m_parts;
    double m_area = 0;
    bool m_kept = false;
};

}  // namespace

KAVRA_IMPLEMENT(TVyrovnani_ZAK_DET, "E_LHCGIS")

void TVyrovnani_ZAK_DET::DescribeClass(TClassBuilder<TVyrovnani_ZAK_DET>& b)
{
    using E = TVyrovnani_ZAK_DET;
    b.prop(
        "Comment", [](E* e) { return e->Comment; }, [](E* e, const QString& v) { e->Comment = v; });
    b.prop(
        "aDigit", [](E* e) { return e->aDigit; }, [](E* e, qint32 v) { e->aDigit = v; });
    b.prop(
        "FillVymeraByPlocha", [](E* e) { return e->FillVymeraByPlocha; },
        [](E* e, bool v) { e->FillVymeraByPlocha = v; });
    b.prop(
        "ByGeometry", [](E* e) { return e->ByGeometry; }, [](E* e, bool v) { e->ByGeometry = v; });
}

bool TVyrovnani_ZAK_DET::OutOfTolerance(double officialHa, double drawnHa)
{
    const double w = officialHa * 10000.0;
    const double a = drawnHa * 10000.0;
    return std::abs(a - w) > 2.5 * std::sqrt(std::max(w, 0.0)) + 0.005 * w;
}

TRectEntity* TVyrovnani_ZAK_DET::OE()
{
    auto* oe = dynamic_cast<TRectEntity*>(ElementFromHandle(m_oe));
    if (!oe || IndexOf(oe) < 0) {
        oe = new TRectEntity();
        oe->SetName(QStringLiteral("OE"));
        AddElement(oe);
        m_oe = ElementHandle(oe);
    }
    if (Output() != oe) SetOutput(oe);
    return oe;
}

double TVyrovnani_ZAK_DET::Round(double value)
{
    if (aDigit == 0) aDigit = -2;
    return RoundToDigit(aDigit, value);
}

void TVyrovnani_ZAK_DET::DoIt()
{
    auto* model = dynamic_cast<Tgis_ForestModel*>(Input());
    if (!model) return;
    StartProgress(Comment, 0, 1);
    OE();
    // The stand under work is shown, and the window kept alive, at most
    // every kProgressMs: a text and a pump for each of thousands of stands
    // cost more than the balancing itself. The first stand is shown at
    // once and the last one always before the end.
    QElapsedTimer shown;
    struct TAt {
        TElement *lhc = nullptr, *odd = nullptr, *dilec = nullptr, *stand = nullptr;
    } pending;
    auto show = [&](const TAt& at, bool now) {
        if (!now && shown.isValid() && shown.elapsed() < kProgressMs) {
            pending = at;
            return;
        }
        SetProgressText(QStringLiteral("vyrovnání:")
            + QStringList {at.lhc->GetName(), at.odd->GetName(), at.dilec->GetName(), at.stand->GetName()}
                  .join(QLatin1Char('-')));
        ProcessPendingMessages();
        pending = {};
        shown.start();
    };
    auto finish = [&] {
        if (pending.stand) show(pending, true);
        EndProgress();
    };
    for (int u = 0; u < model->Count(); ++u) {
        auto* lhc = dynamic_cast<Tgis_LHC*>(model->Get(u));
        if (!lhc || lhc->NoItems()) continue;
        for (int d = 0; d < lhc->Items()->Count(); ++d) {
            auto* ls = dynamic_cast<Tgis_LS*>(lhc->ItemAt(d));
            if (!ls || ls->NoItems()) continue;
            SetMaxProgress(ls->Items()->Count() - 1);
            for (int o = 0; o < ls->Items()->Count(); ++o) {
                auto* odd = dynamic_cast<Tgis_Oddeleni*>(ls->ItemAt(o));
                SetProgress(o);
                if (!odd || odd->NoItems()) continue;
                for (int s = 0; s < odd->Items()->Count(); ++s) {
                    auto* dilec = dynamic_cast<Tgis_Dilec*>(odd->ItemAt(s));
                    if (!dilec || dilec->NoItems()) continue;
                    for (int p = 0; p < dilec->Items()->Count(); ++p) {
                        auto* stand = dynamic_cast<Tgis_Porost*>(dilec->Items()->Get(p));
                        if (!stand) {
                            // Something else among the stands: the model is
                            // not one this tool can trust.
                            finish();
                            return;
                        }
                        show({lhc, odd, dilec, stand}, false);
                        if (ByGeometry)
                            ProcessPorostByGeometry(stand);
                        else
                            ProcessPorost(stand);
                    }
                }
            }
        }
    }
    finish();
}

void TVyrovnani_ZAK_DET::ProcessPorost(Tgis_Porost* stand)
{
    if (!stand) return;
    if (aDigit == 0) aDigit = -2;
    if (stand->NoItems()) {
        OE()->AddAndUpdateRect(stand);
        return;
    }
    const double official = stand->GetVymera();
    TStandShape shape(stand);
    // Both sides in hectares: a stand reads its drawn area so, with or
    // without a shape of its own.
    if (OutOfTolerance(official, shape.Plocha())) OE()->AddAndUpdateRect(stand);

    std::vector<TDrawnPart> parts;
    double drawnSum = 0;
    for (TAreaElement* part : StandGroupParts(stand)) {
        const double drawn = part->Area();
        part->SetFixedArea(FillVymeraByPlocha ? Round(drawn / 10000.0) : 0.0);
        part->SetFixedAreaIndex(shape.IndexAt(part->AbsRefX(), part->AbsRefY()));
        drawnSum += drawn;
        parts.push_back({part, drawn});
    }
    if (official == 0) return;
    Distribute(parts, official, drawnSum);
}

void TVyrovnani_ZAK_DET::Distribute(const std::vector<TDrawnPart>& parts, double official, double drawnSum)
{
    // Nothing drawn to share the official area by.
    if (parts.empty() || drawnSum <= 0) return;
    std::vector<const TDrawnPart*> largest;
    double fixedSum = 0;
    for (const TDrawnPart& part : parts) {
        const double fixed = Round(part.drawn * official / drawnSum);
        part.area->SetFixedArea(fixed);
        fixedSum += fixed;
        // Before the first listed part that is smaller; six at most.
        auto at = largest.begin();
        while (at != largest.end() && (*at)->drawn >= part.drawn) ++at;
        largest.insert(at, &part);
        if (largest.size() > 6) largest.pop_back();
    }
    const double difference = Round(official - fixedSum);
    if (difference == 0) return;
    double listedSum = 0;
    for (const TDrawnPart* part : largest) listedSum += part->drawn;
    double remainder = difference;
    if (listedSum > 0) {
        for (const TDrawnPart* part : largest) {
            const double share = Round(part->drawn * difference / listedSum);
            part->area->SetFixedArea(Round(part->area->GetFixedArea() + share));
            remainder -= share;
        }
    }
    remainder = Round(remainder);
    TAreaElement* first = largest.front()->area;
    if (remainder != 0) first->SetFixedArea(Round(first->GetFixedArea() + remainder));
}

void TVyrovnani_ZAK_DET::ProcessPorostByGeometry(Tgis_Porost* stand)
{
    if (!stand) return;
    if (aDigit == 0) aDigit = -2;
    if (stand->NoItems()) {
        OE()->AddAndUpdateRect(stand);
        return;
    }
    if (stand->NoGeometry()) return;
    const std::vector<TAreaElement*> groupParts = StandGroupParts(stand);
    for (TAreaElement* zone : PartsOf(stand->GetGeometry())) {
        const double official = zone->GetFixedArea();
        if (OutOfTolerance(official, zone->Area() / 10000.0)) OE()->AddAndUpdateRect(zone);
        std::vector<TDrawnPart> parts;
        double drawnSum = 0;
        for (TAreaElement* part : groupParts) {
            if (!zone->XYIsInside(part->AbsRefX(), part->AbsRefY())) continue;
            part->SetFixedArea(0);
            part->SetFixedAreaIndex(zone->GetFixedAreaIndex());
            const double drawn = part->Area();
            drawnSum += drawn;
            parts.push_back({part, drawn});
        }
        if (official == 0) continue;
        Distribute(parts, official, drawnSum);
    }
}
