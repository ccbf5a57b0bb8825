#include "forest/storage/plan/builder.h"

#include "forest/records/records.h"

void PlanOrderSpecies(TEtaz& storey)
{
    TDrevinaMN* set = storey.DrevinaMN();
    if (set->Count() == 0) return;
    set->setridPodlePropertyLongInt(QStringLiteral("ZAST"), false);
    set->SetAktualniPrvek(set->At(0));
}

void PlanOrderAfforestation(TEtaz& storey)
{
    TZalesneniMN* set = storey.ZalesneniMN();
    if (set->Count() < 2) return;
    TElement* current = set->AktualniPrvek();
    set->setridPodlePropertyLongInt(QStringLiteral("ZAL_DR_P"), false);
    set->SetAktualniPrvek(current);
}

void PlanOrderCompartment(TOddeleni& compartment)
{
    TDilecMN* dilce = compartment.DilecMN();
    for (int i = 0; i < dilce->Count(); ++i) {
        TPorostMN* stands = dilce->At(i)->PorostMN();
        for (int j = 0; j < stands->Count(); ++j) {
            TPorostniSkupinaMN* groups = stands->At(j)->PorostniSkupinaMN();
            for (int k = 0; k < groups->Count(); ++k) {
                TEtazMN* storeys = groups->At(k)->EtazMN();
                for (int l = 0; l < storeys->Count(); ++l) {
                    PlanOrderSpecies(*storeys->At(l));
                    PlanOrderAfforestation(*storeys->At(l));
                }
            }
        }
    }
}
