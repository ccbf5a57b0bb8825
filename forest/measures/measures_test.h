#pragma once
// A small plan for the tests of the measures: a stand holding the unit's
// options and its code-list container, one stand group with one storey.
#include "forest/measures/registration.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QString>

inline QString S(const char* t) { return QString::fromUtf8(t); }

// A stand that answers for the unit's options.
class TOptionsStand : public TPorost {
public:
    TNastaveniPHS options;
    const TNastaveniPHS* OwnStorageOptions() override { return &options; }
};

// Registers the classes a small plan needs and gives the record its own
// code-list container (which it owns).
inline TCiselKavra* RegisterWithCodeLists(TObecnyLesniPrvek& owner)
{
    RegisterScriptLineClasses();
    RegisterForestRecordClasses();
    RegisterCodeItemClasses();
    RegisterForestMeasureClasses();
    auto* kavra = new TCiselKavra();
    kavra->SetName(S("CiselKavra"));
    owner.AddElement(kavra);
    return kavra;
}

class TSmallPlan {
public:
    TSmallPlan()
    {
        kavra = RegisterWithCodeLists(stand);
        stand.PorostniSkupinaMN()->SetNovyPrvek(S("1"));
        group = stand.PorostniSkupina();
        group->EtazMN()->SetNovyPrvek(S("1"));
        storey = group->Etaz();
    }
    TDrevina* Species(const char* code, int zast, TEtaz* in = nullptr)
    {
        TEtaz* e = in ? in : storey;
        e->DrevinaMN()->SetNovyPrvekVzdy(S(code));
        TDrevina* d = e->Drevina();
        d->SetPropertyStringByName(S("DR_ZKR"), S(code));
        d->m_c.FZAST = zast;
        return d;
    }
    TZalesneni* Afforestation(const char* code, int share)
    {
        storey->ZalesneniMN()->SetNovyPrvekVzdy(S(code));
        TZalesneni* z = storey->Zalesneni();
        z->SetPropertyStringByName(S("ZAL_DR"), S(code));
        z->m_c.FZAL_DR_P = share;
        return z;
    }
    void Categories(const char* slashList)
    {
        stand.Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(S(slashList));
    }
    void Statuses(const char* slashList) { stand.ZvlStMn()->SetNovaZvlStVcetnePrekryvu(S(slashList)); }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TOptionsStand stand;
    TCiselKavra* kavra = nullptr;
    TPorostniSkupina* group = nullptr;
    TEtaz* storey = nullptr;
};
