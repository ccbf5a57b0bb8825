#pragma once
// The main window over a copy of the sample unit, connected the way the
// unit list tab connects a unit (a data set on the copy, its first
// compartment loaded, the list item it came from), or over a small record
// tree built in memory.
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/recordnav.h"
#include "app/mainwindow/tabquery.h"
#include "app/mainwindow/tabunitlist.h"

#include "forest/catalogue/catalogueitem.h"
#include "forest/records/records.h"
#include "forest/stats/unitcatalogue.h"
#include "forest/unit/unitfixture_test.h"
#include "gui/grids/combos.h"
#include "gui/grids/fieldgrid.h"
#include "gui/grids/recordgrid.h"

#include <QStringList>

#include <memory>
#include <ostream>

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class WindowTest : public SampleUnitTest {
protected:
    TpolozkaSeznamuCelkuMN* m_list = nullptr;  // owned by the window
    TpolozkaSeznamuCelku* m_item = nullptr;
    std::unique_ptr<TFVyrWie> m_window;

    void SetUp() override
    {
        SampleUnitTest::SetUp();
        m_list = new TpolozkaSeznamuCelkuMN();
        m_item = m_list->PridejPolozku();
        m_window = std::make_unique<TFVyrWie>();
        m_window->PolozkaSeznamuCelkuMN = m_list;
    }
    void TearDown() override
    {
        m_window.reset();  // frees the connected unit and the list
        m_list = nullptr;
        SampleUnitTest::TearDown();
    }

    // Connects the sample unit's copy (first compartment loaded) and refreshes.
    TLesniCelek* ConnectSample()
    {
        std::unique_ptr<TLesniCelek> unit = Open(LiteData());
        unit->SetPolozkaSeznamuCelkuOdkudPochazi(m_item);
        m_window->LesniCelek = unit.release();
        m_window->PreZobraz();
        return m_window->LesniCelek;
    }
    // Connects a unit without a source whose record tree the test builds.
    TLesniCelek* ConnectBare(TTypDatLHP kind = DBlite)
    {
        auto* unit = new TLesniCelek();
        unit->SetTypDatLHP(kind);
        unit->SetPolozkaSeznamuCelkuOdkudPochazi(m_item);
        m_window->LesniCelek = unit;
        return unit;
    }
    TLHC* Lhc() { return m_window->LesniCelek->LHC(); }

    // Adds records keyed by the keys to the set; the first becomes current.
    static void Fill(TLesniMnozina* set, const QStringList& keys)
    {
        for (const QString& k : keys) set->SetNovyPrvek(k);
        set->SetAktualniPrvek(set->Get(0));
    }
    // One compartment with sub-compartments "1", "2"; each with stands "a",
    // "b"; each stand with groups "1", "2"; each group with storeys "1", "2".
    void BuildTree()
    {
        TOddeleniMN* odds = Lhc()->OddeleniMN();
        Fill(odds, {QStringLiteral("7")});
        auto* odd = dynamic_cast<TOddeleni*>(odds->Get(0));
        Fill(odd->DilecMN(), {QStringLiteral("1"), QStringLiteral("2")});
        for (int d = 0; d < odd->DilecMN()->Count(); ++d) {
            auto* dil = dynamic_cast<TDilec*>(odd->DilecMN()->Get(d));
            Fill(dil->PorostMN(), {QStringLiteral("a"), QStringLiteral("b")});
            for (int p = 0; p < dil->PorostMN()->Count(); ++p) {
                auto* por = dynamic_cast<TPorost*>(dil->PorostMN()->Get(p));
                Fill(por->PorostniSkupinaMN(), {QStringLiteral("1"), QStringLiteral("2")});
                for (int g = 0; g < por->PorostniSkupinaMN()->Count(); ++g) {
                    auto* psk = dynamic_cast<TPorostniSkupina*>(por->PorostniSkupinaMN()->Get(g));
                    Fill(psk->EtazMN(), {QStringLiteral("1"), QStringLiteral("2")});
                }
            }
        }
    }

    // The records of the unit's tree (sets not counted) and the names of
    // those made as placeholders.
    static void CountRecords(TElement* e, int& records, QStringList& placeholders)
    {
        auto* entity = dynamic_cast<TEntity*>(e);
        if (!entity) return;
        for (int i = 0; i < entity->Count(); ++i) {
            TElement* child = entity->Get(i);
            if (!child) continue;
            if (dynamic_cast<TLesniPrvek*>(child)) {
                ++records;
                if (child->GetName().contains(QLatin1String("Vzdy"))) placeholders << child->GetName();
            }
            CountRecords(child, records, placeholders);
        }
    }
    int RecordCount(QStringList* placeholders = nullptr)
    {
        int n = 0;
        QStringList names;
        CountRecords(Lhc(), n, names);
        if (placeholders) *placeholders = names;
        return n;
    }
};
