/*
 * Keeps one compartment per test, together with a user interface that records messages instead of
 * showing them. The constructor makes the sub-compartment and its stand. The helpers then create a
 * record, put it into its parent's list, fill it and return the pointer, so a test builds from the
 * group downwards.
 */
#pragma once
// A small compartment in memory for the tests of the ageing, recomputing
// and designation operations: one sub-compartment with one stand; groups,
// storeys and species are added with the values a test needs, each record
// with its colour marks.
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "platform/ui/headlessui.h"

#include <QString>

#include <gtest/gtest.h>

inline QString U8(const char* t) { return QString::fromUtf8(t); }

class SmallCompartmentTest : public ::testing::Test {
protected:
    SmallCompartmentTest()
    {
        // The record classes are registered before the first record is created.
        RegisterForestRecordClasses();
        SetStockUnderBark(false);
        o.VlastnostiMNCreate();
        part = new TDilec();
        o.DilecMN()->AddElement(part);
        part->SetDIL(U8("1"));
        part->VlastnostiMNCreate();
        stand = AddStand(U8("a"));
    }
    // A test may have switched to under bark, and that setting is not part of the fixture, so it
    // is reset for whatever runs next.
    ~SmallCompartmentTest() override { SetStockUnderBark(false); }

    TPorost* AddStand(const QString& mark)
    {
        auto* p = new TPorost();
        part->PorostMN()->AddElement(p);
        p->SetPOR(mark);
        p->VlastnostiMNCreate();
        return p;
    }
    // Without a stand passed in, the group goes into the default one. Of the area fields FPlocha
    // alone is filled; a test that needs FVymera sets it itself.
    TPorostniSkupina* Group(const char* psk, double area, TPorost* in = nullptr)
    {
        auto* g = new TPorostniSkupina();
        (in ? in : stand)->PorostniSkupinaMN()->AddElement(g);
        g->SetPSK(U8(psk));
        g->m_cPlosny.FPlocha = area;
        g->VlastnostiMNCreate();
        return g;
    }
    TEtaz* Storey(TPorostniSkupina* g, const char* mark, qint32 age, qint32 zakm, double area)
    {
        auto* e = new TEtaz();
        g->EtazMN()->AddElement(e);
        e->SetETAZ(U8(mark));
        e->m_c.FVEK = age;
        e->m_c.FZAKM = zakm;
        e->m_c.FETAZ_PS = area;
        e->VlastnostiMNCreate();
        return e;
    }
    TDrevina* Species(
        TEtaz* e, const char* code, qint32 zast, qint32 height = 0, qint32 diameter = 0, qint32 siteIndex = 0)
    {
        auto* d = new TDrevina();
        e->DrevinaMN()->AddElement(d);
        d->SetDR_ZKR(U8(code));
        d->m_c.FZAST = zast;
        d->m_c.FVYSKA = height;
        d->m_c.FTLOUSTKA = diameter;
        d->m_c.FBON_A = siteIndex;
        d->VlastnostiMNCreate();
        return d;
    }
    TZalesneni* Afforestation(TEtaz* e, const char* code, qint32 share, double area)
    {
        auto* z = new TZalesneni();
        e->ZalesneniMN()->AddElement(z);
        z->SetPropertyStringByName(U8("ZAL_DR"), U8(code));
        z->m_c.FZAL_DR_P = share;
        z->m_c.FZAL_P = area;
        return z;
    }
    QStringList Messages() const { return ui.texts(dx::ui::Interaction::Kind::Message); }

    // Must be declared before scoped, which is built from it; members are destroyed in reverse
    // order, so the interface outlives the scope.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TOddeleni o;
    TDilec* part = nullptr;
    TPorost* stand = nullptr;
};
