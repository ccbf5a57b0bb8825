/*
 * Fills in the target set of stand groups, either from their storeys or stand by stand from the
 * forest type, and registers the three operations as edits. The rules themselves are called from
 * elsewhere; here they are only applied across a compartment.
 */
#include "forest/operations/targetsets.h"

#include "forest/measures/standops.h"
#include "forest/operations/optable.h"
#include "forest/operations/walk.h"
#include "forest/records/rulehooks.h"

namespace {

void FromStoreys(TOddeleni& o, qint32 (*target)(TEtaz*))
{
    ForEachStandGroup(o, [&](TPorostniSkupina& g) {
        TEtazMN* storeys = g.EtazMN();
        const int n = storeys->Count();
        // Each storey overwrites the group's value, so the last one decides; a group without
        // storeys keeps what it had.
        for (int i = 0; i < n; ++i)
            if (TEtaz* e = storeys->At(i)) g.m_cPlosny.FCIL_HS = target(e);
    });
}

}  // namespace

void DoplnCIL_HSzHS(TOddeleni& o) { FromStoreys(o, &CIL_HSzHS); }

void VypCIL_HSzHS_TVL(TOddeleni& o) { FromStoreys(o, &CIL_HSzHS_TVL); }

void DoplnCIL_HSzLT(TOddeleni& o)
{
    // Passing a pointer picks the overload for one stand, so this is no recursion.
    ForEachStand(o, [](TPorost& p) { DoplnCIL_HSzLT(&p); });
}

void AddTargetSetOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Cílové hospodářské soubory");
    t.push_back({QStringLiteral("DoplnCIL_HSzHS"), QStringLiteral("Doplň cílový HS z HS etáží"), family, {},
        TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs&) { DoplnCIL_HSzHS(o); }});
    t.push_back({QStringLiteral("VypCIL_HSzHS_TVL"),
        QStringLiteral("Vypočti cílový HS z HS etáží (trojmístný)"), family, {}, TOperationKind::Edit, false,
        [](TOddeleni& o, TOperationArgs&) { VypCIL_HSzHS_TVL(o); }});
    t.push_back({QStringLiteral("DoplnCIL_HSzLT"), QStringLiteral("Doplň cílový HS z lesního typu"), family,
        {}, TOperationKind::Edit, false, [](TOddeleni& o, TOperationArgs&) { DoplnCIL_HSzLT(o); }});
}
