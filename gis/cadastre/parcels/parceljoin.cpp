/*
 * Four tools rework parcel models through DoIt: one raises a stored model by a version, one merges
 * a second model into its input, one copies selected parts into a model, and one deletes units
 * left without shape or content. The input model stays attached to the join and clean-up tools as
 * Input(); other links are kept as handles and looked up again when read. The merging and copying
 * tools go top down, from area to parcel to part, so that a parent exists before its children. The
 * clean-up goes bottom up, so that a unit emptied by an earlier deletion is caught in the same
 * run.
 */
#include "gis/cadastre/parcels/parceljoin.h"

#include "core/model/registry.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/geometry/area.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/units/parcels.h"
#include "platform/ui/userinteraction.h"

#include <vector>

namespace {

// Resolves a stored handle at the moment of use. An element freed since it was set, or one of
// another class, comes back as null, which is why callers test the result instead of trusting an
// earlier setting.
template <class T> T* Held(quint32 handle) { return dynamic_cast<T*>(ElementFromHandle(handle)); }

void Say(const QString& text) { dx::ui::ui().message(text); }

// The areas of a shape: each area of a multi-area, else the shape.
std::vector<TAreaElement*> SingleAreas(TGeometry* g)
{
    // The pointers are borrowed from the shape, so the list must be used before the shape is
    // changed or released. A null shape fails both casts and gives an empty list.
    std::vector<TAreaElement*> out;
    if (auto* multi = dynamic_cast<TMultiAreaElement*>(g)) {
        for (int i = 0; i < multi->Count(); ++i)
            if (TAreaElement* a = multi->GetAreaElement(i)) out.push_back(a);
    } else if (auto* a = dynamic_cast<TAreaElement*>(g)) {
        out.push_back(a);
    }
    return out;
}

// The reference point of a part's shape (its first area's).
bool RefPointOf(Tgis_ParcelaCast* part, double& x, double& y)
{
    // Without a shape the list is empty and the result is false with x and y untouched, so callers
    // may read the coordinates only after a true result.
    const std::vector<TAreaElement*> areas = SingleAreas(part->NoGeometry() ? nullptr : part->GetGeometry());
    if (areas.empty()) return false;
    x = areas.front()->AbsRefX();
    y = areas.front()->AbsRefY();
    return true;
}

// The part of the parcel whose shape is hit at the point; none.
Tgis_ParcelaCast* PartByXY(Tgis_Parcela* parcel, double x, double y)
{
    // Parts are tried in their order in the parcel and the first hit wins, even where shapes
    // overlap. Parts without a shape cannot be hit.
    for (int i = 0; i < parcel->PartCount(); ++i) {
        Tgis_ParcelaCast* part = parcel->Part(i);
        if (!part || part->NoGeometry()) continue;
        for (TAreaElement* a : SingleAreas(part->GetGeometry()))
            if (a->XYIsInside(x, y)) return part;
    }
    return nullptr;
}

// The part's own owner (not the one it has through its cadastral area).
Tgis_Majitel* OwnOwner(Tgis_ParcelaCast* part) { return part->Tgis_KatastralElement::GetMajitel(); }

// Tells whether the owner sits on the cadastral area. The join and the copy use this to decide
// between the area's owner and the part's own one.
bool HasKUOwner(Tgis_ParcelaCast* part) { return part->GetKatastr() && part->GetKatastr()->GetMajitel(); }

}  // namespace

// ---------------------------------------------------------------- upgrade

KAVRA_IMPLEMENT(TUpgradeParcelModel, "E_Katastr")

void TUpgradeParcelModel::DescribeClass(TClassBuilder<TUpgradeParcelModel>& b)
{
    using E = TUpgradeParcelModel;
    b.prop(
         "ParcelModel", [](E* e) { return e->ParcelModel(); },
         [](E* e, Tgis_ParcelModel* v) { e->SetParcelModel(v); })
        .never();
    b.prop(
         "Areas", [](E* e) { return e->Areas(); }, [](E* e, TEntity* v) { e->SetAreas(v); })
        .never();
    b.prop(
         "OLHs", [](E* e) { return e->OLHs(); }, [](E* e, TGis_OLHs* v) { e->SetOLHs(v); })
        .never();
}

Tgis_ParcelModel* TUpgradeParcelModel::ParcelModel() const { return Held<Tgis_ParcelModel>(m_model); }
void TUpgradeParcelModel::SetParcelModel(Tgis_ParcelModel* v) { m_model = ElementHandle(v); }
TEntity* TUpgradeParcelModel::Areas() const { return Held<TEntity>(m_areas); }
void TUpgradeParcelModel::SetAreas(TEntity* v) { m_areas = ElementHandle(v); }
TGis_OLHs* TUpgradeParcelModel::OLHs() const { return Held<TGis_OLHs>(m_olhs); }
void TUpgradeParcelModel::SetOLHs(TGis_OLHs* v) { m_olhs = ElementHandle(v); }

// One run makes one step. A model of version 2 goes to 3, a model of 3 is left alone, and any
// other value goes to 2, so an old model needs two runs to reach 3.
void TUpgradeParcelModel::DoIt()
{
    Tgis_ParcelModel* model = ParcelModel();
    TEntity* areas = Areas();
    if (!model || !areas) {
        Say(QStringLiteral(
            "Upgrade parcely: Hrubá chyba - není nastaven Parcel model nebo vrstva ploch !!!!"));
        return;
    }
    if (model->Version == 3) return;
    if (model->Version == 2)
        ToVersion3(model, areas);
    else
        ToVersion2(model, areas);
}

// Moves the values OLH_ID and OLH_PR_TIT out of the parts' attribute lists into elements of the
// OLHs entity and links each such part to its element.
void TUpgradeParcelModel::ToVersion3(Tgis_ParcelModel* model, TEntity* areas)
{
    StartProgress(QStringLiteral("Upgrade parcel verze 3.0 - LHO"), 0, areas->LastIndex());
    TGis_OLHs* olhs = OLHs();
    // This test comes before the version is raised, so a run without OLHs leaves the model at 2
    // and can be repeated once the entity is set. Progress has already started, hence the
    // EndProgress on this way out.
    if (!olhs) {
        Say(QStringLiteral("Upgrade parcely: Hrubá chyba - není nastavena entita OLHs !!!!"));
        EndProgress();
        return;
    }
    model->Version = 3;
    for (int i = 0; i < areas->Count(); ++i) {
        SetProgress(i);
        ProcessPendingMessages();
        auto* part = dynamic_cast<Tgis_ParcelaCast*>(areas->Get(i));
        auto* props = part ? dynamic_cast<TDynamicProperties*>(part->Properties()) : nullptr;
        if (!props) continue;
        auto* id = dynamic_cast<TTypeElement*>(props->FindElementName(QStringLiteral("OLH_ID")));
        // A list without OLH_ID is passed over whole, so an OLH_PR_TIT standing alone stays where
        // it is.
        if (!id) continue;
        auto* title = dynamic_cast<TTypeElement*>(props->FindElementName(QStringLiteral("OLH_PR_TIT")));
        const QString text = id->GetAsString();
        // An empty id creates no OLH, yet both entries are still removed below.
        if (!text.isEmpty()) {
            TGis_OLH* olh = olhs->CreateOLH_ID(text);
            if (title) olh->OLH_PR_TIT = title->GetAsString();
            part->SetOLH(olh);
        }
        // The entries are freed last, because the id and title texts are read from them above. The
        // title may be missing and is then skipped.
        props->FreeElement(id);
        if (title) props->FreeElement(title);
    }
    EndProgress();
}

// Turns a model whose layer holds whole parcels into one whose layer holds parts. The parcel keeps
// its number and Vymera, while its shape and attributes move to the parts.
void TUpgradeParcelModel::ToVersion2(Tgis_ParcelModel* model, TEntity* areas)
{
    // The first element of the layer stands for the whole layer: if it is already a part, just the
    // version mark is set and nothing is moved.
    if (areas->Count() > 0 && dynamic_cast<Tgis_ParcelaCast*>(areas->Get(0))) {
        model->Version = 2;
        return;
    }
    StartProgress(QStringLiteral("Upgrade parcel verze 2.0"), 0, model->LastIndex());
    // Phase 1: every grouped parcel is listed by its cadastral area too.
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!k) continue;
        SetProgress(i);
        SetProgressText(QStringLiteral("fáze 1/2. Katastr: ") + k->GetName());
        ProcessPendingMessages();
        Tgis_SkupinyParcel* groups = k->SkupinyParcel();
        for (int j = 0; groups && j < groups->Count(); ++j) {
            auto* g = dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(j));
            Tgis_Parcely* parcels = g ? g->Parcely() : nullptr;
            for (int p = 0; parcels && p < parcels->Count(); ++p)
                if (auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(p));
                    parcel && (!k->Parcely() || k->Parcely()->IndexOf(parcel) < 0))
                    k->AddParcela(parcel);
        }
    }
    // Phase 2: each area of a parcel's shape becomes a part of it.
    SetProgressText(QStringLiteral("fáze 2/2"));
    // New parts wait here until the layer has been emptied. Added during the walk, they would be
    // cleared by FreeAll together with the old parcels.
    std::vector<Tgis_ParcelaCast*> parts;
    // Deleting a parcel may shorten the layer, so the walk runs backward and the index is checked
    // again before it is used.
    for (int i = areas->LastIndex(); i >= 0; --i) {
        if (i > areas->LastIndex()) continue;
        auto* parcel = dynamic_cast<Tgis_Parcela*>(areas->Get(i));
        if (!parcel) continue;
        if (parcel->NoGeometry()) {
            delete parcel;
            continue;
        }
        // A parcel that still has no area after phase 1 is placed under area number 0, so that it
        // is reachable from the model.
        if (!parcel->GetKatastr()) model->CreateKatastrCislo(0)->AddParcela(parcel);
        auto* props = dynamic_cast<TDynamicProperties*>(parcel->Properties());
        // The areas are read from the parcel's shape, so this loop must run before the shape is
        // taken from the parcel below. A parcel with two areas gets two parts.
        for (TAreaElement* a : SingleAreas(parcel->GetGeometry())) {
            auto* part = new Tgis_ParcelaCast();
            part->SetGeometry(a);
            parts.push_back(part);
            part->SetParcela(parcel);
            part->ParZar = parcel->ParZar;
            part->KATPAR_KOD = parcel->KATPAR_KOD;
            part->Barva = parcel->Barva;
            part->Znacka = parcel->Znacka;
            // Every part gets its own copy of the list. The step to version 3 deletes entries from
            // the list of the part it handles; with a shared list the second part would no longer
            // find its OLH_ID.
            if (props) part->SetProperties(props->MakeSelfCopy());
        }
        parcel->SetGeometry(nullptr);
        parcel->SetProperties(nullptr);
        // The parcel's Vymera can be handed down just when one part carries all of it. A parcel of
        // 0.25 with one part gives that part 0.25; with two parts it is not divided and the parts
        // keep their initial value.
        if (parcel->PartCount() == 1) parcel->Part(0)->Vymera = parcel->Vymera;
        parcel->ResetAndUpdate();
    }
    areas->FreeAll();
    // A TRectEntity must also keep its bounding rectangle in step with its content, so it gets the
    // call that does both; other entities simply take the element.
    auto* layer = dynamic_cast<TRectEntity*>(areas);
    for (Tgis_ParcelaCast* part : parts) {
        if (layer)
            layer->AddAndUpdateRect(part);
        else
            areas->AddElement(part);
    }
    model->Version = 2;
    model->UpdateAll();
    EndProgress();
}

// ---------------------------------------------------------------- join

KAVRA_IMPLEMENT(TJoinParcelModel, "E_Katastr")

void TJoinParcelModel::DescribeClass(TClassBuilder<TJoinParcelModel>& b)
{
    using E = TJoinParcelModel;
    b.prop(
         "ParcelModel", [](E* e) { return e->ParcelModel(); },
         [](E* e, Tgis_ParcelModel* v) { e->SetParcelModel(v); })
        .never();
    b.prop(
         "ParcelModel1", [](E* e) { return e->ParcelModel1(); },
         [](E* e, Tgis_ParcelModel* v) { e->SetParcelModel1(v); })
        .never();
    b.prop(
         "Majitele", [](E* e) { return e->Majitele(); }, [](E* e, Tgis_Majitele* v) { e->SetMajitele(v); })
        .never();
    b.prop(
        "ForestOnly", [](E* e) { return e->ForestOnly; }, [](E* e, bool v) { e->ForestOnly = v; });
    b.prop(
        "SKPOnly", [](E* e) { return e->SKPOnly; }, [](E* e, bool v) { e->SKPOnly = v; });
}

// Maps a number to the name of a property of this tool. Numbers from 3 up, and negative ones, are
// passed to TTool.
QString TJoinParcelModel::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("ParcelModel1");
    case 1:
        return QStringLiteral("ForestOnly");
    case 2:
        return QStringLiteral("SKPOnly");
    default:
        return TTool::NumberToPropertyName(number);
    }
}

Tgis_ParcelModel* TJoinParcelModel::ParcelModel() const { return dynamic_cast<Tgis_ParcelModel*>(Input()); }
void TJoinParcelModel::SetParcelModel(Tgis_ParcelModel* v) { SetInput(v); }
Tgis_ParcelModel* TJoinParcelModel::ParcelModel1() const { return Held<Tgis_ParcelModel>(m_model1); }
void TJoinParcelModel::SetParcelModel1(Tgis_ParcelModel* v) { m_model1 = ElementHandle(v); }
Tgis_Majitele* TJoinParcelModel::Majitele() const { return Held<Tgis_Majitele>(m_majitele); }
void TJoinParcelModel::SetMajitele(Tgis_Majitele* v) { m_majitele = ElementHandle(v); }

// Climbs from the target to its owner named DATA and takes the Tgis_Majitele found there. The link
// is cleared first, so a failed search leaves null and not the list of an earlier target.
void TJoinParcelModel::FindMajitele()
{
    SetMajitele(nullptr);
    Tgis_ParcelModel* model = ParcelModel();
    TEntity* data = model ? model->FindOwnerName(QStringLiteral("DATA")) : nullptr;
    if (data)
        SetMajitele(dynamic_cast<Tgis_Majitele*>(data->FindElementClass(&Tgis_Majitele::StaticClass())));
}

// Both models are checked before anything is created, so a missing one leaves the target
// unchanged. The source is read and the target written; afterwards both hold the same shape and
// attribute objects.
void TJoinParcelModel::DoIt()
{
    Tgis_ParcelModel* target = ParcelModel();
    Tgis_ParcelModel* source = ParcelModel1();
    if (!target || !source) {
        Say(QStringLiteral("Chybí jeden z modelů Parcel pro spojení!"));
        return;
    }
    // Searched anew on each run, which replaces a list set by hand. If none is found, owners is
    // null and the join goes on without carrying owners.
    FindMajitele();
    Tgis_Majitele* owners = Majitele();
    for (int i = 0; i < source->Count(); ++i) {
        auto* k1 = dynamic_cast<Tgis_Katastr*>(source->Get(i));
        if (!k1) continue;
        Tgis_Katastr* k = target->CreateKatastrCislo(k1->Cislo);
        // Source values win over the target's where they say something: a Cislo_ of 0 or less and
        // an empty Nazev do not overwrite.
        if (k1->Cislo_ > 0 && k1->Cislo_ != k->Cislo_) k->Cislo_ = k1->Cislo_;
        if (k1->Nazev != k->Nazev && !k1->Nazev.isEmpty()) k->Nazev = k1->Nazev;
        Tgis_KParcely* parcels1 = k1->Parcely();
        for (int p = 0; parcels1 && p < parcels1->Count(); ++p) {
            auto* p1 = dynamic_cast<Tgis_Parcela*>(parcels1->Get(p));
            if (!p1) continue;
            // The number, PARPOD and KATUZE_KOD_PUV together identify the parcel, and one already
            // in the target is reused. This comes before the ForestOnly test, so parcels with no
            // part carried over still appear, without parts.
            Tgis_Parcela* parcel = k->CreateParcelaCislo(p1->Cislo, p1->PARPOD, p1->KATUZE_KOD_PUV, nullptr);
            for (int c = 0; c < p1->PartCount(); ++c) {
                Tgis_ParcelaCast* c1 = p1->Part(c);
                if (!c1) continue;
                Tgis_SkupinaParcel* g1 = c1->GetSkupinaParcel();
                // With ForestOnly a part passes just when it has a group and that group is forest
                // connected; a part without a group is dropped.
                if (ForestOnly && !(g1 && g1->ForestConnected())) continue;
                // Parcel values are written inside the part loop, past the filter. A parcel whose
                // parts are all dropped therefore keeps the values it has in the target. Repeating
                // the writes for further parts is harmless, as they come from the same p1.
                parcel->Vymera = p1->Vymera;
                parcel->LV = p1->LV;
                parcel->Kultura = p1->Kultura;
                parcel->PUPFL = p1->PUPFL;
                Tgis_SkupinaParcel* g = nullptr;
                if (g1) {
                    // With SKPOnly the sign of the number is turned, so source group 5 becomes -5
                    // and does not run into a group 5 of the target.
                    g = k->CreateSkupinaParcelCislo(SKPOnly ? -g1->Cislo : g1->Cislo);
                    g->Vymera = g1->Vymera;
                    g->KVAL_P = g1->KVAL_P;
                    g->KATPAR_KOD = g1->KATPAR_KOD;
                }
                double x = 0, y = 0;
                // A part is matched by place, not by number: the reference point of the source
                // shape is tested against the parts of the target parcel, including those added
                // earlier in this run. Two source parts inside one target part thus update it in
                // turn, and the later values remain.
                Tgis_ParcelaCast* part = RefPointOf(c1, x, y) ? PartByXY(parcel, x, y) : nullptr;
                // A source part without a shape has no point to match and gets a new part here. A
                // matched part keeps its own shape and takes over values alone.
                if (!part) {
                    part = parcel->CreateParCast();
                    if (!c1->NoGeometry()) part->SetGeometry(c1->GetGeometry());
                }
                if (owners) {
                    // The area's owner goes to the target area; the part's own owner is looked at
                    // just when the area has none.
                    if (HasKUOwner(c1))
                        k->SetMajitel(owners->CreateMajitelByMajitel(c1->GetKatastr()->GetMajitel()));
                    else if (Tgis_Majitel* m = OwnOwner(c1))
                        part->SetMajitel(owners->CreateMajitelByMajitel(m));
                }
                part->aID = c1->aID;
                part->KATPAR_KOD = c1->KATPAR_KOD;
                part->Vymera = c1->Vymera;
                part->LVC = c1->LVC;
                part->ParZar = c1->ParZar;
                part->PUPFLc = c1->PUPFLc;
                part->PKCIS = c1->PKCIS;
                part->PKPOD = c1->PKPOD;
                part->SuperID = c1->SuperID;
                part->Barva = c1->Barva;
                part->Znacka = c1->Znacka;
                part->PK_Dil = c1->PK_Dil;
                part->GP = c1->GP;
                part->Poznamka = c1->Poznamka;
                part->KulturaC = c1->KulturaC;
                part->NEP = c1->NEP;
                part->Zmena = c1->Zmena;
                // Without a list in the source the target part keeps the one it has.
                if (TProperties* props = c1->Properties()) part->SetProperties(props);
                // g is null when the source part has no group, and it is handed on as such.
                part->SetSkupinaParcel(g);
            }
        }
    }
    // Updating is left to one call after the whole merge, not done for each part.
    target->UpdateAll();
}

// ---------------------------------------------------------------- duplicate

KAVRA_IMPLEMENT(TDuplicateParcelModelForSelect, "E_Katastr")

void TDuplicateParcelModelForSelect::DescribeClass(TClassBuilder<TDuplicateParcelModelForSelect>& b)
{
    using E = TDuplicateParcelModelForSelect;
    b.prop(
         "Select", [](E* e) { return e->Select(); }, [](E* e, TEntity* v) { e->SetSelect(v); })
        .never();
    b.prop(
         "PARAreas", [](E* e) { return e->PARAreas(); }, [](E* e, TEntity* v) { e->SetPARAreas(v); })
        .never();
}

// The numbering differs from that of TJoinParcelModel: 0 is Select here and ParcelModel1 there.
// Other numbers therefore go straight to TTool, past the parent class.
QString TDuplicateParcelModelForSelect::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("Select");
    case 1:
        return QStringLiteral("Majitele");
    case 2:
        return QStringLiteral("PARAreas");
    case 3:
        return QStringLiteral("ForestOnly");
    default:
        return TTool::NumberToPropertyName(number);
    }
}

TEntity* TDuplicateParcelModelForSelect::Select() const { return Held<TEntity>(m_select); }
void TDuplicateParcelModelForSelect::SetSelect(TEntity* v) { m_select = ElementHandle(v); }
TEntity* TDuplicateParcelModelForSelect::PARAreas() const { return Held<TEntity>(m_parAreas); }
void TDuplicateParcelModelForSelect::SetPARAreas(TEntity* v) { m_parAreas = ElementHandle(v); }

// Owners are matched by Cislo alone. One already in the list is returned as it stands, without
// taking over the values of the given owner, so repeated calls for one owner lead to one copy.
Tgis_Majitel* TDuplicateParcelModelForSelect::GetMajitelCopy(Tgis_Majitel* owner)
{
    Tgis_Majitele* owners = Majitele();
    if (!owners || !owner) return nullptr;
    if (Tgis_Majitel* same = owners->GetMajitelCislo(owner->Cislo)) return same;
    Tgis_Majitel* copy = owners->CreateMajitelCislo(owner->Cislo);
    copy->MAJ_DRUH = owner->MAJ_DRUH;
    copy->MAJ_KOD = owner->MAJ_KOD;
    copy->Jmeno = owner->Jmeno;
    copy->Prijmeni = owner->Prijmeni;
    copy->Adresa = owner->Adresa;
    copy->Comment = owner->Comment;
    copy->FixMaj = owner->FixMaj;
    copy->SwapJmeno = owner->SwapJmeno;
    copy->FullNameToName = owner->FullNameToName;
    copy->AdresaToName = owner->AdresaToName;
    return copy;
}

// Unlike the join, this uses the Majitele list as it was set and does not search for one; without
// a list no owner copies are made. Values of areas, parcels and groups are copied just when the
// unit is created, so units already in the target keep theirs.
void TDuplicateParcelModelForSelect::DoIt()
{
    Tgis_ParcelModel* target = ParcelModel();
    if (!target) {
        Say(QStringLiteral("Chybí Model Parcel!"));
        return;
    }
    TEntity* select = Select();
    if (!select || select->Count() == 0) return;
    TEntity* parAreas = PARAreas();
    for (int i = 0; i < select->Count(); ++i) {
        auto* c1 = dynamic_cast<Tgis_ParcelaCast*>(select->Get(i));
        Tgis_Parcela* p1 = c1 ? c1->GetParcela() : nullptr;
        if (!p1) continue;
        Tgis_Katastr* k1 = p1->GetKatastr();
        // A parcel without an area is filed under number 0.
        const qint32 ku = k1 ? k1->Cislo : 0;
        Tgis_Katastr* k = target->GetKatastrCislo(ku);
        // The test compares objects, not numbers: another model's area 600 may meet the target's
        // 600, but the very same area means that the part comes from the target. The test of k
        // keeps two nulls from counting as a match. Parts copied before the stop stay.
        if (k && k == k1) {
            Say(QStringLiteral("Pokoušíte se duplikovat model parcel do sebe sama!"));
            return;
        }
        if (!k) {
            k = target->CreateKatastrCislo(ku);
            if (k1) {
                k->Cislo_ = k1->Cislo_;
                k->Nazev = k1->Nazev;
                k->SetMajitel(GetMajitelCopy(k1->GetMajitel()));
            }
        }
        Tgis_Parcela* parcel = k->GetParcelaCislo(p1->Cislo, p1->PARPOD, p1->KATUZE_KOD_PUV);
        if (!parcel) {
            parcel = k->CreateParcelaCislo(p1->Cislo, p1->PARPOD, p1->KATUZE_KOD_PUV, nullptr);
            parcel->LV = p1->LV;
            parcel->Kultura = p1->Kultura;
            parcel->PUPFL = p1->PUPFL;
            parcel->PK = p1->PK;
            parcel->Vymera = p1->Vymera;
        }
        // Each selected part makes a new part, with no search by place as in the join. Copying the
        // same selection twice gives the parts twice.
        Tgis_ParcelaCast* part = parcel->CreateParCast();
        part->LVC = c1->LVC;
        part->ParZar = c1->ParZar;
        part->PUPFLc = c1->PUPFLc;
        part->PKCIS = c1->PKCIS;
        part->PKPOD = c1->PKPOD;
        part->PK_Dil = c1->PK_Dil;
        part->SuperID = c1->SuperID;
        part->Vymera = c1->Vymera;
        part->KATPAR_KOD = c1->KATPAR_KOD;
        part->Barva = c1->Barva;
        part->Znacka = c1->Znacka;
        // The shape and the attribute list are handed over as the same objects, so a change made
        // inside either one shows in both models.
        if (!c1->NoGeometry()) part->SetGeometry(c1->GetGeometry());
        if (TProperties* props = c1->Properties()) part->SetProperties(props);
        if (parAreas) {
            if (auto* layer = dynamic_cast<TRectEntity*>(parAreas))
                layer->AddAndUpdateRect(part);
            else
                parAreas->AddElement(part);
        }
        // A part whose area has an owner gets none of its own here. GetMajitelCopy accepts a null
        // owner and answers null.
        if (!HasKUOwner(c1)) part->SetMajitel(GetMajitelCopy(OwnOwner(c1)));
        Tgis_SkupinaParcel* g = nullptr;
        if (Tgis_SkupinaParcel* g1 = c1->GetSkupinaParcel()) {
            // Parts of one source group meet again in one target group: the first creates it with
            // its values, the later ones find it by number.
            g = k->GetSkupinaParcelCislo(g1->Cislo);
            if (!g) {
                g = k->CreateSkupinaParcelCislo(g1->Cislo);
                g->Comment = g1->Comment;
                g->Vymera = g1->Vymera;
                g->KATPAR_KOD = g1->KATPAR_KOD;
                g->KVAL_P = g1->KVAL_P;
                g->Barva = g1->Barva;
                g->Znacka = g1->Znacka;
            }
        }
        part->SetSkupinaParcel(g);
    }
    target->UpdateAll();
    // A null or plain entity fails the cast and is left out; a rectangle layer is refreshed once
    // after the additions.
    if (auto* layer = dynamic_cast<TRectEntity*>(parAreas)) layer->ResetAndUpdate();
}

// ---------------------------------------------------------------- clean-up

KAVRA_IMPLEMENT(TSolveParcelModelMishMash, "E_Katastr")

void TSolveParcelModelMishMash::DescribeClass(TClassBuilder<TSolveParcelModelMishMash>& b)
{
    using E = TSolveParcelModelMishMash;
    b.prop(
         "ParcelModel", [](E* e) { return e->ParcelModel(); },
         [](E* e, Tgis_ParcelModel* v) { e->SetParcelModel(v); })
        .never();
    b.prop(
         "PARAreas", [](E* e) { return e->PARAreas(); }, [](E* e, TEntity* v) { e->SetPARAreas(v); })
        .never();
    b.prop(
        "SilentMode", [](E* e) { return e->SilentMode; }, [](E* e, bool v) { e->SilentMode = v; });
    b.prop(
        "FreeEmptyItems", [](E* e) { return e->FreeEmptyItems; },
        [](E* e, bool v) {
            // Setting this property also sets FreeEmptyMajitel, so a differing value for that one
            // must be set afterwards; set before, it is overwritten. Assigning the field directly
            // has no such effect.
            e->FreeEmptyItems = v;
            e->FreeEmptyMajitel = v;
        });
    b.prop(
        "FreeEmptyMajitel", [](E* e) { return e->FreeEmptyMajitel; },
        [](E* e, bool v) { e->FreeEmptyMajitel = v; });
    b.readOnly("EmptyUnits", [](E* e) { return e->EmptyUnits; }).never();
}

Tgis_ParcelModel* TSolveParcelModelMishMash::ParcelModel() const
{
    return dynamic_cast<Tgis_ParcelModel*>(Input());
}
void TSolveParcelModelMishMash::SetParcelModel(Tgis_ParcelModel* v) { SetInput(v); }
TEntity* TSolveParcelModelMishMash::PARAreas() const { return Held<TEntity>(m_parAreas); }
void TSolveParcelModelMishMash::SetPARAreas(TEntity* v) { m_parAreas = ElementHandle(v); }

// Deletes shapeless parts, then parcels without parts, empty groups and finally empty areas,
// counting each removal in EmptyUnits. A part without a shape, its otherwise unused owner, its
// parcel and its area make 4.
void TSolveParcelModelMishMash::DoIt()
{
    Error = 0;
    // Reset so that a second run of the same tool does not add to the earlier count.
    EmptyUnits = 0;
    Tgis_ParcelModel* model = ParcelModel();
    if (!model) {
        Say(QStringLiteral("Model Parcel chybí nebo není modelem Parcel!"));
        return;
    }
    TEntity* parAreas = PARAreas();
    auto* layer = dynamic_cast<TRectEntity*>(parAreas);
    for (int i = model->LastIndex(); i >= 0; --i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        if (!k) continue;
        // Read up front so that the part loop can tell this owner apart and leave it alone.
        Tgis_Majitel* kuOwner = k->GetMajitel();
        if (Tgis_KParcely* parcels = k->Parcely()) {
            for (int p = parcels->LastIndex(); p >= 0; --p) {
                // Deletions may shorten the list by more than the element just handled, so an
                // index beyond the new end is skipped.
                if (p > parcels->LastIndex()) continue;
                auto* parcel = dynamic_cast<Tgis_Parcela*>(parcels->Get(p));
                if (!parcel) continue;
                // Counts the parts that have a shape and stay. At 0 the parcel itself is removed,
                // which includes a parcel that had no parts to begin with.
                int kept = 0;
                for (int c = parcel->PartCount() - 1; c >= 0; --c) {
                    Tgis_ParcelaCast* part = parcel->Part(c);
                    if (!part) continue;
                    if (part->NoGeometry()) {
                        // The owner by handle: it may go with the part.
                        Tgis_Majitel* owner = part->Tgis_KatastralElement::GetMajitel();
                        // Handle 0 stands for no owner to look at: either the part has none or it
                        // is the area's. After the deletion the handle tells whether the owner
                        // still exists, which a raw pointer could not.
                        const quint32 ownerHandle = owner && owner != kuOwner ? ElementHandle(owner) : 0;
                        delete part;
                        ++EmptyUnits;
                        if (auto* left = dynamic_cast<Tgis_Majitel*>(ElementFromHandle(ownerHandle));
                            left && left->Count() == 0) {
                            delete left;
                            ++EmptyUnits;
                        }
                        continue;
                    }
                    // The IndexOf test keeps a part from entering the layer twice, so the clean-up
                    // can be repeated on the same layer.
                    if (parAreas && parAreas->IndexOf(part) < 0) {
                        if (layer)
                            layer->AddAndUpdateRect(part);
                        else
                            parAreas->AddElement(part);
                    }
                    ++kept;
                }
                if (kept == 0) {
                    delete parcel;
                    ++EmptyUnits;
                }
            }
        }
        // Groups come after the parcels, because deleting parts and parcels can be what empties
        // them.
        if (Tgis_SkupinyParcel* groups = k->SkupinyParcel()) {
            for (int j = groups->LastIndex(); j >= 0; --j) {
                if (j > groups->LastIndex()) continue;
                auto* g = dynamic_cast<Tgis_SkupinaParcel*>(groups->Get(j));
                if (!g) continue;
                // A list that was not created counts the same as an empty one.
                const bool noParcels = !g->Parcely() || g->Parcely()->Count() == 0;
                const bool noParts = !g->ParCasti() || g->ParCasti()->Count() == 0;
                if (noParcels && noParts) {
                    delete g;
                    ++EmptyUnits;
                }
            }
        }
        // Checked last, once parcels and groups are gone. An area with a shape of its own stays
        // even without content.
        if (k->NoParcela() && k->NoSkupinaParcel() && k->NoGeometry()) {
            delete k;
            ++EmptyUnits;
        }
    }
    // SilentMode holds back this closing report; the message about a missing model is still given.
    if (!SilentMode)
        Say(QStringLiteral("V modelu Parcel bylo odstraněno ") + QString::number(EmptyUnits)
            + QStringLiteral(" prázdných jednotek"));
}
