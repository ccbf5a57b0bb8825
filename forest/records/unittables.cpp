/*
 * Finds where a stand or an areal element sits in the unit's assignment tables, and which name and
 * code column belong to a table. A place is read upwards from the stand, so an element is first
 * resolved to the stand that owns it. A missing owner leaves the defaults of the place in force
 * and is not an error.
 */
#include "forest/records/unittables.h"

#include "forest/records/records.h"

#include <cassert>
#include <iterator>

namespace dx::unittab {

TStandPlace PlaceOf(TPorost* stand)
{
    TStandPlace p;
    if (!stand) return p;
    // The stand mark is kept even without a sub-compartment; the number then stays 0, which the
    // tables use for the whole unit.
    p.por = stand->POR();
    if (TDilec* d = stand->OwnerDilec()) {
        p.dil = d->DIL();
        if (TOddeleni* o = d->OwnerOddeleni()) p.odd = o->ODD();
    }
    return p;
}

TStandPlace PlaceOf(TLesniPlosnyPrvek* element)
{
    return PlaceOf(element ? element->OwnerPorost() : nullptr);
}

// The casts are tried in turn; a null element fails them all and gives the empty key. A PSK "1 a"
// gives "1a".
QString GroupKey(TLesniPlosnyPrvek* element)
{
    if (auto* g = dynamic_cast<TPorostniSkupina*>(element)) {
        QString k = g->PSK();
        k.remove(QLatin1Char(' '));
        return k;
    }
    if (auto* b = dynamic_cast<TBezlesi*>(element)) return QString::number(b->m_c.FBZL);
    if (auto* j = dynamic_cast<TJinyPozemek*>(element)) return QString::number(j->m_c.FJP);
    if (auto* o = dynamic_cast<TOstatni*>(element)) return QString::number(o->m_c.FOST);
    return QString();
}

namespace {

const TAssignmentTable kAssignmentTables[] = {
    {TCodeList::TB_PorPO, "PorPO", "PO_KOD"},
    {TCodeList::TB_PorPP, "PorPP", "PP_KOD"},
    {TCodeList::TB_PorPR, "PorPR", "PR_KOD"},
    {TCodeList::TB_PorSCHU, "PorSCHU", "SCHU_KOD"},
    {TCodeList::TB_PorCHKO, "PorCHKO", "CHKO_KOD"},
    {TCodeList::TB_PorNP, "PorNP", "NP_KOD"},
    {TCodeList::TB_PorEVL, "PorEVL", "EVL_KOD"},
    {TCodeList::TB_PorNPP, "PorNPP", "NPP_KOD"},
    {TCodeList::TB_PorNPR, "PorNPR", "NPR_KOD"},
    {TCodeList::TB_PorKtg, "PorKtg", "KTG"},
    {TCodeList::TB_PorZvl, "PorZvl", "ZVL_KOD"},
    {TCodeList::TB_PorKtg1, "KategPor", ""},
};

}  // namespace

const TAssignmentTable& AssignmentTable(TCodeList list)
{
    for (const TAssignmentTable& t : kAssignmentTables)
        if (t.list == list) return t;
    assert(!"not an assignment table");
    static const TAssignmentTable none {list, "", ""};
    return none;
}

}  // namespace dx::unittab
