/*
 * Builds a record tree level by level: the constructor calls the same Add helpers as the tests, so
 * one record of each level down to the storey stands ready and further ones go under the parent
 * passed in. A helper adds to the parent's container, takes the new record back as the container's
 * current one and writes the code into the record itself. The raw pointers refer into the tree
 * held by o and own nothing.
 */
#pragma once
// A small compartment in memory for the tests of the stock, intervention,
// note and structure operations: compartment 7, sub-compartment "A", stand
// "1" with group "1" and storey "1"; helpers add more of each.
#include "forest/records/records.h"
#include "platform/ui/headlessui.h"

#include <QString>

#include <memory>

inline QString Utf(const char* t) { return QString::fromUtf8(t); }

class TStockCompartment {
public:
    TStockCompartment()
    {
        RegisterForestRecordClasses();
        o->SetODD(7);
        dilec = AddDilec("A");
        stand = AddStand(dilec, "1");
        group = AddGroup(stand, "1", 2.0);
        storey = AddStorey(group, "1");
    }
    TDilec* AddDilec(const char* dil)
    {
        o->DilecMN()->SetNovyPrvekVzdy(Utf(dil));
        TDilec* d = o->DilecMN()->Current();
        d->SetDIL(Utf(dil));
        return d;
    }
    TPorost* AddStand(TDilec* d, const char* por)
    {
        d->PorostMN()->SetNovyPrvekVzdy(Utf(por));
        TPorost* p = d->PorostMN()->Current();
        p->SetPOR(Utf(por));
        return p;
    }
    TPorostniSkupina* AddGroup(TPorost* p, const char* psk, double area)
    {
        p->PorostniSkupinaMN()->SetNovyPrvekVzdy(Utf(psk));
        TPorostniSkupina* g = p->PorostniSkupinaMN()->Current();
        g->SetPSK(Utf(psk));
        g->m_cPlosny.FPlocha = area;
        return g;
    }
    TEtaz* AddStorey(TPorostniSkupina* g, const char* etaz)
    {
        g->EtazMN()->SetNovyPrvekVzdy(Utf(etaz));
        TEtaz* e = g->EtazMN()->Current();
        e->SetETAZ(Utf(etaz));
        return e;
    }
    TDrevina* AddSpecies(TEtaz* e, const char* code, int zast)
    {
        e->DrevinaMN()->SetNovyPrvekVzdy(Utf(code));
        TDrevina* d = e->DrevinaMN()->Current();
        d->SetDR_ZKR(Utf(code));
        // Written straight to the field, so a test that reads totals kept with the change clock
        // has to call NoteForestChange after filling.
        d->m_c.FZAST = zast;
        return d;
    }
    // Messages shown so far.
    QStringList Messages() const { return ui.texts(dx::ui::Interaction::Kind::Message); }

    // The order of these members matters: scoped refers to ui, and o comes after both so that the
    // compartment is destroyed while the headless interface is still in place.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TOddeleni> o = std::make_unique<TOddeleni>();
    TDilec* dilec = nullptr;
    TPorost* stand = nullptr;
    TPorostniSkupina* group = nullptr;
    TEtaz* storey = nullptr;
};
