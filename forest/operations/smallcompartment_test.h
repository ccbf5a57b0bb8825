#pragma once
// A small compartment for the tests of the operations: the compartment
// answers for the unit's options and holds the code-list container; one
// sub-compartment "a" with one stand "1", and helpers that add stand
// groups, storeys, species and afforestation rows.
#include "forest/measures/measures_test.h"
#include "forest/records/colourmarks.h"

class TOptionsCompartment : public TOddeleni {
public:
    TNastaveniPHS options;
    const TNastaveniPHS* OwnStorageOptions() override { return &options; }
};

class TSmallCompartment {
public:
    TSmallCompartment()
    {
        kavra = RegisterWithCodeLists(o);
        o.DilecMN()->SetNovyPrvek(S("a"));
        o.DilecMN()->At(0)->PorostMN()->SetNovyPrvek(S("1"));
        stand = o.DilecMN()->At(0)->PorostMN()->At(0);
    }
    TPorostniSkupina* Group(const char* psk, double area = 1.0)
    {
        stand->PorostniSkupinaMN()->SetNovyPrvekVzdy(S(psk));
        TPorostniSkupina* g = stand->PorostniSkupina();
        g->m_cPlosny.FPlocha = area;
        return g;
    }
    TEtaz* Storey(TPorostniSkupina* g, const char* etaz = "1")
    {
        g->EtazMN()->SetNovyPrvekVzdy(S(etaz));
        return g->Etaz();
    }
    TDrevina* Species(TEtaz* e, const char* code, int zast)
    {
        e->DrevinaMN()->SetNovyPrvekVzdy(S(code));
        TDrevina* d = e->Drevina();
        d->SetPropertyStringByName(S("DR_ZKR"), S(code));
        d->m_c.FZAST = zast;
        return d;
    }
    TZalesneni* Afforestation(TEtaz* e, const char* code, int share, double area = 0)
    {
        e->ZalesneniMN()->SetNovyPrvekVzdy(S(code));
        TZalesneni* z = e->Zalesneni();
        z->SetPropertyStringByName(S("ZAL_DR"), S(code));
        z->m_c.FZAL_DR_P = share;
        z->m_c.FZAL_P = area;
        return z;
    }
    // The record's colour marks, as a reader with colours makes them.
    template <class R> static R* WithMarks(R* r)
    {
        VlastnostiMNCreateKdyzNejsou(r);
        return r;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TOptionsCompartment o;
    TCiselKavra* kavra = nullptr;
    TPorost* stand = nullptr;
};
