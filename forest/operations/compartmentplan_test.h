#pragma once
// A small compartment in memory for the tests of the operations: records
// are added by designation under a sub-compartment and a stand; the
// compartment holds the unit's code-list container ("CiselKavra").
#include "forest/measures/registration.h"
#include "forest/records/records.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QString>

inline QString U8(const char* t) { return QString::fromUtf8(t); }

class TCompartmentPlan {
public:
    TCompartmentPlan()
    {
        RegisterScriptLineClasses();
        RegisterForestRecordClasses();
        RegisterCodeItemClasses();
        RegisterForestMeasureClasses();
        kavra = new TCiselKavra();
        kavra->SetName(U8("CiselKavra"));
        o.AddElement(kavra);
        Loaded(&o);
    }
    TDilec* Dilec(const char* dil)
    {
        if (TDilec* d = o.DilecJmenem(U8(dil))) return d;
        o.DilecMN()->SetNovyPrvek(U8(dil));
        return Loaded(o.Dilec());
    }
    TPorost* Stand(const char* dil, const char* por)
    {
        TDilec* d = Dilec(dil);
        if (TPorost* p = d->PorostJmenem(U8(por))) return p;
        d->PorostMN()->SetNovyPrvek(U8(por));
        return Loaded(d->Porost());
    }
    TPorostniSkupina* Group(TPorost* p, const char* psk)
    {
        p->PorostniSkupinaMN()->SetNovyPrvek(U8(psk));
        return Loaded(p->PorostniSkupina());
    }
    TEtaz* Storey(TPorostniSkupina* g, const char* etaz)
    {
        g->EtazMN()->SetNovyPrvek(U8(etaz));
        return Loaded(g->Etaz());
    }
    TDrevina* Species(TEtaz* e, const char* code, int zast)
    {
        e->DrevinaMN()->SetNovyPrvekVzdy(U8(code));
        TDrevina* d = Loaded(e->Drevina());
        d->SetPropertyStringByName(U8("DR_ZKR"), U8(code));
        d->m_c.FZAST = zast;
        return d;
    }
    TZalesneni* Afforestation(TEtaz* e, const char* code, int share, double area)
    {
        e->ZalesneniMN()->SetNovyPrvekVzdy(U8(code));
        TZalesneni* z = Loaded(e->Zalesneni());
        z->SetPropertyStringByName(U8("ZAL_DR"), U8(code));
        z->m_c.FZAL_DR_P = share;
        z->m_c.FZAL_P = area;
        return z;
    }
    // A record as read from a store: a row identity, not new (records
    // made by a set are new until then).
    template <class R> R* Loaded(R* r)
    {
        if (!r) return r;
        r->SetPuvodni_oznaceni(r->GetName());
        r->SetRId(++m_lastId);
        return r;
    }
    // One stand "1" of sub-compartment "1" with group "1" and storey "1".
    TEtaz* SingleStorey()
    {
        TPorost* p = Stand("1", "1");
        return Storey(Group(p, "1"), "1");
    }
    int Messages() const { return int(ui.interactions(dx::ui::Interaction::Kind::Message).size()); }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TOddeleni o;
    TCiselKavra* kavra = nullptr;

private:
    qint32 m_lastId = 0;
};
