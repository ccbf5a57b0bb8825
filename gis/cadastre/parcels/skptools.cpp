#include "gis/cadastre/parcels/skptools.h"

#include "core/model/registry.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/procedures/valueprocs.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

Tgis_SkupinaParcel* GroupAt(Tgis_SkupinyParcel* groups, int i)
{
    return dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(i));
}

// The single areas of a shape: the areas of a multi-area, else the area.
void AreasOf(TGeometry* g, std::vector<TAreaElement*>& out)
{
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* a = multi->GetAreaElement(i)) out.push_back(a);
    } else if (auto* area = dynamic_cast<TAreaElement*>(g)) {
        out.push_back(area);
    }
}

int CountOf(TEntity* e) { return e ? e->Count() : 0; }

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
    return dynamic_cast<Tgis_ParcelModel*>(ElementFromHandle(m_model));
}
void TSetPSKColorByKatastr::SetParcelModel(Tgis_ParcelModel* v) { m_model = ElementHandle(v); }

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
        for (int j = groups->Count() - 1; j >= 0; --j) {
            Tgis_SkupinaParcel* g = GroupAt(groups, j);
            if (g && CountOf(g->Parcely()) == 0 && CountOf(g->ParCasti()) == 0 && g->NoGeometry()) {
                groups->FreeElementIndex(j);
                ++Freed;
            }
        }
        qint32 counter = 1;
        Tgis_SkupinaParcel* zero = nullptr;
        for (int j = 0; j < groups->Count(); ++j) {
            Tgis_SkupinaParcel* g = GroupAt(groups, j);
            if (!g) continue;
            if (g->Cislo == 0) {
                zero = g;
                continue;
            }
            if (g->Cislo != counter) ++Renumbered;
            g->Cislo = counter++;
        }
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
    b.readOnly("OE", [](E* e) { return e->OE(); }).never();
    b.readOnly("SKPZero", [](E* e) { return e->SKPZero(); }).never();
    b.readOnly("SKPMulti", [](E* e) { return e->SKPMulti(); }).never();
    b.readOnly("SKPDeviation", [](E* e) { return e->SKPDeviation(); }).never();
    b.readOnly("PText", [](E* e) { return e->PText; }).never();
}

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

void TFindSKPInParcelModel::DoIt()
{
    auto* model = dynamic_cast<Tgis_ParcelModel*>(Input());
    if (!model) return;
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
        PText = QStringLiteral("Katastr ") + k->GetName();
        QCoreApplication::processEvents();
        for (int j = 0; j < groups->Count(); ++j) {
            SetProgress(j);
            QCoreApplication::processEvents();
            if (Tgis_SkupinaParcel* g = GroupAt(groups, j)) ProcessSKP(g);
        }
    }
    EndProgress();
}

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
            if (DontUsePARVYM) {
                for (int c = 0; c < p->PartCount(); ++c)
                    if (Tgis_ParcelaCast* part = p->Part(c)) sum += part->Vymera;
            } else {
                sum += p->Vymera;
            }
        }
        for (int i = 0; i < CountOf(parts); ++i)
            if (auto* c = dynamic_cast<Tgis_ParcelaCast*>(parts->Get(i)); c && c->ParZar) sum += c->Vymera;
        g->Vymera = sum;
    }
    bool marked = false;
    if (ByMultiParcela) {
        for (int i = 0; i < CountOf(parcels) && !marked; ++i)
            if (auto* p = dynamic_cast<Tgis_Parcela*>(parcels->Get(i)); p && p->Vymera == 0) marked = true;
        if (!marked && CountOf(parts) > 0) marked = true;
    } else if (ByZeroParcela) {
        auto zero = [](TElement* e) {
            auto* p = dynamic_cast<Tgis_ParcelaElement*>(e);
            return p && (p->Multiparcela() || p->Vymera == 0);
        };
        for (int i = 0; i < CountOf(parcels) && !marked; ++i) marked = zero(parcels->Get(i));
        for (int i = 0; i < CountOf(parts) && !marked; ++i) marked = zero(parts->Get(i));
    }
    if (marked) {
        SKPZero()->AddAndUpdateRect(g);
        if (Reset_KVALP_Vymera) {
            g->KVAL_P = 4;
            g->Vymera = 0;
        }
    }
    if (ByMultiArea) {
        auto* multi = dynamic_cast<TMultiAreaElement*>(g->GetGeometry());
        if (multi && multi->Count() > 1) {
            SKPMulti()->AddAndUpdateRect(g);
            if (Reset_KVALP_Vymera) {
                g->KVAL_P = 4;
                g->Vymera = 0;
            }
        }
    }
    if (ByDeviation && g->KVAL_P == 1) {
        const double recorded = RoundToDigit(aSKPDigit, g->Vymera) * 10000.0;
        const double drawn = RoundToDigit(aPlochaDigit, g->GetPlocha() / 10000.0) * 10000.0;
        if (Deviates(recorded, drawn)) {
            SKPDeviation()->AddAndUpdateRect(g);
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

void TVyrovnani_SKP_DET::ProcessSKP(Tgis_SkupinaParcel* g)
{
    TFindSKPInParcelModel::ProcessSKP(g);
    if (!g) return;
    if (aDigit == 0) aDigit = -2;
    if (aSKPDigit == 0) aSKPDigit = -4;
    if (g->Vymera > 0) g->Vymera = RoundToDigit(aSKPDigit, g->Vymera);
    SetProgressText(PText + QStringLiteral(" vyrovnání SKP ") + g->GetName());
    QCoreApplication::processEvents();

    const std::vector<TAreaElement*> areas = LinkedAreas(g);
    double drawnSum = 0;
    for (TAreaElement* a : areas) {
        a->SetFixedArea(FillVymeraByPlocha ? RoundToDigit(aDigit, a->Area() / 10000.0) : 0.0);
        a->SetFixedAreaIndex(g->KVAL_P);
        drawnSum += a->Area();
    }
    double v = g->Vymera;
    const double plocha = g->GetPlocha();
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
    if (std::abs(plocha - drawnSum) > 10) {
        // The stand groups cover only part of the group: they take the
        // share of the recorded area that they cover.
        double v1 = RoundToDigit(aSKPDigit, v * drawnSum / plocha);
        double v2 = RoundToDigit(aSKPDigit, v * (plocha - drawnSum) / plocha);
        const double r = v - (v1 + v2);
        if (r > 0) {
            if (v1 > v2)
                v1 += r;
            else
                v2 += r;
        }
        v = v1;
        SKPPart()->AddAndUpdateRect(g);
    }
    v = RoundToDigit(aDigit, v);

    std::vector<TAreaElement*> largest;
    double fixedSum = 0;
    for (TAreaElement* a : areas) {
        const double drawn = a->Area();
        const double fixed = RoundToDigit(aDigit, drawn * v / drawnSum);
        a->SetFixedArea(fixed);
        fixedSum += fixed;
        if (std::find(largest.begin(), largest.end(), a) != largest.end()) continue;
        auto at = largest.begin();
        while (at != largest.end() && (*at)->Area() >= drawn) ++at;
        largest.insert(at, a);
        if (largest.size() > 6) largest.pop_back();
    }
    const double d = RoundToDigit(aDigit, v - fixedSum);
    if (d == 0) return;
    double listedSum = 0;
    for (TAreaElement* a : largest) listedSum += a->Area();
    double remainder = d;
    for (TAreaElement* a : largest) {
        const double share = RoundToDigit(aDigit, a->Area() * d / listedSum);
        a->SetFixedArea(RoundToDigit(aDigit, a->GetFixedArea() + share));
        remainder -= share;
    }
    remainder = RoundToDigit(aDigit, remainder);
    if (remainder != 0)
        largest.front()->SetFixedArea(RoundToDigit(aDigit, largest.front()->GetFixedArea() + remainder));
}
