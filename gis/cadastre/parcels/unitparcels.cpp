/*
 * Turns the forest records of a unit into owners, managers, areas, parcel groups, parcels and
 * parts. The stand groups are first gathered from the unit's tree into a flat list, then each is
 * walked through on its own: its keys are read and checked, and every level is looked up before it
 * is made. That lookup lets stand groups share owners, groups and parcels, and lets a second run
 * over the same data add nothing twice. The order matters, since a parcel needs its group and a
 * part needs its parcel and owner.
 */
#include "gis/cadastre/parcels/unitparcels.h"

#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "gis/units/parcels.h"

#include <QSet>

#include <vector>

namespace {

// Gives the child of class T, or makes one and hangs it under data, so the result is not null and
// a later call can find the same list again.
template <class T> T* FirstChild(TEntity& data)
{
    auto* found = dynamic_cast<T*>(data.FindElementClass(&T::StaticClass()));
    if (!found) {
        found = new T();
        data.AddElement(found);
    }
    return found;
}

// The stand groups of the cadastres by owners, each once, in the order of
// the tree: a stand group is taken where it stands and not entered.
void CollectStandGroups(TElement* e, std::vector<TPorostniSkupina*>& out, QSet<const TElement*>& seen)
{
    if (auto* g = dynamic_cast<TPorostniSkupina*>(e)) {
        if (!seen.contains(g)) {
            seen.insert(g);
            out.push_back(g);
        }
        return;
    }
    if (auto* entity = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < entity->Count(); ++i) CollectStandGroups(entity->Get(i), out, seen);
}

// Empty or non-numeric text gives 0 and sets ok to false, so a caller that must tell a real 0 from
// bad text has to pass ok.
qint32 IntOf(const QString& text, bool* ok = nullptr) { return text.trimmed().toInt(ok); }

}  // namespace

QString StandGroupPartID(qint32 odd, const QString& dil, const QString& por, const QString& psk)
{
    // With 12, "A ", " 3" and "1" this gives "12 A 3 1". Trimming keeps padded record fields from
    // making a second designation for the same stand group.
    return QStringList {QString::number(odd), dil.trimmed(), por.trimmed(), psk.trimmed()}.join(
        QLatin1Char(' '));
}

TUnitParcelModel BuildParcelModelOfOwners(TLesniCelek& unit, TEntity& data)
{
    TUnitParcelModel out;
    out.Owners = FirstChild<Tgis_Majitele>(data);
    out.Managers = FirstChild<TGis_OLHs>(data);
    out.Model = FirstChild<Tgis_ParcelModel>(data);

    std::vector<TPorostniSkupina*> groups;
    QSet<const TElement*> seen;
    // Without a tree the list stays empty: the three lists are still returned, with both counts 0.
    if (TEntity* tree = unit.KatastryPodleMajitelu()) CollectStandGroups(tree, groups, seen);

    for (TPorostniSkupina* g : groups) {
        auto* stand = dynamic_cast<TPorost*>(g->OwnerTypu(&TPorost::StaticClass()));
        auto* dilec = dynamic_cast<TDilec*>(g->OwnerTypu(&TDilec::StaticClass()));
        auto* compartment = dynamic_cast<TOddeleni*>(g->OwnerTypu(&TOddeleni::StaticClass()));
        const QString kod = g->GetPropertyStringByName(QStringLiteral("MAJ_KOD")).trimmed();
        const QString druh = g->GetPropertyStringByName(QStringLiteral("MAJ_DRUH")).trimmed();
        bool areaOk = false;
        const qint32 ku = IntOf(g->GetPropertyStringByName(QStringLiteral("KU_KOD")), &areaOk);
        // A stand group missing any of its three owning levels is counted here too, as is an area
        // code that is not a number or not above 0. This test comes before anything is made, so a
        // group left out leaves no empty owner or area behind.
        if (!stand || !dilec || !compartment || kod.isEmpty() || !areaOk || ku <= 0) {
            ++out.LeftOut;
            continue;
        }

        // The owner: kind and code as the owner number reads them.
        const QString number = druh + kod;
        Tgis_Majitel* owner = out.Owners->GetMajitelCislo(number);
        if (!owner) {
            owner = out.Owners->CreateMajitelCislo(number);
            owner->Jmeno = stand->GetPropertyStringByName(QStringLiteral("MAJ_NAZ")).trimmed();
        }
        TGis_OLH* manager = nullptr;
        const QString managerCode = stand->GetPropertyStringByName(QStringLiteral("OLH_98")).trimmed();
        if (!managerCode.isEmpty()) {
            manager = out.Managers->GetOLH_ID(managerCode);
            if (!manager) {
                manager = out.Managers->CreateOLH_ID(managerCode);
                manager->OLH_PR_TIT
                    = stand->GetPropertyStringByName(QStringLiteral("OLH_PRAV_TIT")).trimmed();
                manager->Jmeno = stand->GetPropertyStringByName(QStringLiteral("OLH_nazev")).trimmed();
            }
        }

        // Called for every stand group, unlike the guarded creations around it.
        Tgis_Katastr* area = out.Model->CreateKatastrCislo(ku);
        // Groups are found by the full owner number kept as their comment, not by Cislo, which
        // holds the code without the kind. Owners "A5" and "B5" thus get two groups, both numbered
        // 5.
        Tgis_SkupinaParcel* group = area->GetSkupinaParcelComment(number);
        if (!group) {
            group = area->CreateSkupinaParcelComment(number);
            bool codeOk = false;
            const qint32 code = IntOf(kod, &codeOk);
            if (codeOk) group->Cislo = code;
        }
        const qint32 odd = compartment->ODD();
        // The parcel of the owner's compartment: stem number the
        // compartment, subdivision the owner code; it joins the group.
        Tgis_Parcela* parcel = group->GetParcelaCislo(odd, group->Cislo, 0);
        // The lookup goes through the group and not the area, because two such groups can hold
        // parcels with equal numbers, such as 12/5.
        if (!parcel) parcel = area->CreateParcelaCislo(odd, group->Cislo, 0, group);
        const QString id = StandGroupPartID(odd, dilec->DIL(), stand->POR(), g->PSK());
        // A part already there is left as it is and counted neither in Parts nor in LeftOut.
        if (parcel->GetParcastID(id)) continue;
        Tgis_ParcelaCast* part = parcel->CreateParcastID(id);
        part->Vymera = g->GetPropertyFloatByName(QStringLiteral("PSK_P"));
        part->KVAL_P = quint8(g->GetPropertyLongIntByName(QStringLiteral("KVAL_P")));
        part->SetMajitel(owner);
        if (manager) part->SetOLH(manager);
        ++out.Parts;
    }
    return out;
}
