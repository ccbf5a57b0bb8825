#pragma once
// A small unit for the tests of the fills and notes from the unit's
// assignment tables: one compartment of stands, stand groups and a
// non-forest land part under a holder of the storage options, and small
// Paradox assignment tables installed as the program-wide code lists.
#include "forest/codes/codelistfixtures_test.h"
#include "forest/element/storageoptions.h"
#include "forest/records/records.h"
#include "forest/records/unitfill.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace unitfilltest {

using dx::tables::TFieldDef;
using dx::tables::TFieldType;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

inline QString S(const char* t) { return QString::fromUtf8(t); }

// What holds the unit and answers for its storage options (as the unit's
// data set does).
class TOptionsHolder : public TObecnyLesniPrvek {
public:
    TNastaveniPHS options;
    const TNastaveniPHS* OwnStorageOptions() override { return &options; }
};

inline TFieldDef Int(const char* name) { return {QLatin1String(name), TFieldType::ftInteger, 0, false}; }
inline TFieldDef Num(const char* name) { return {QLatin1String(name), TFieldType::ftFloat, 0, false}; }
inline TFieldDef Txt(const char* name, int size = 40) { return TestCodeLists::Text(name, size); }

using Rows = std::vector<std::vector<const char*>>;

// Compartment 3 (a unit holds one compartment at a time), sub-compartment
// a: stand 1 with stand groups 1 and 2 and non-forest land 1, stand 2 with
// stand group 1; sub-compartment b: stand 1 with stand group 1.
class UnitTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        SetCurrentForestUnit(nullptr);
        dx::unitfill::ResetProtectionQuestion();
        unit = new TLHC();
        holder->AddElement(unit);
        s31 = Stand(3, "a", "1");
        g1 = Group(s31, "1");
        g2 = Group(s31, "2");
        s31->BezlesiMN()->SetNovyPrvek(S("1"));
        bzl = s31->Bezlesi();
        bzl->m_c.FBZL = 9;  // a group key apart from the stand groups'
        s32 = Stand(3, "a", "2");
        h1 = Group(s32, "1");
        s41 = Stand(3, "b", "1");
        k1 = Group(s41, "1");
        for (TLesniPlosnyPrvek* e : All()) e->SetBylEditovan(false);
    }
    void TearDown() override { dx::unitfill::ResetProtectionQuestion(); }

    TPorost* Stand(int odd, const char* dil, const char* por)
    {
        if (unit->OddeleniMN()->Count() == 0) {
            unit->OddeleniMN()->SetNovyPrvek(QString::number(odd));
            unit->Oddeleni()->SetODD(odd);
        }
        TOddeleni* o = unit->OddeleniMN()->At(0);
        TDilec* d = o->DilecJmenem(S(dil));
        if (!d) {
            o->DilecMN()->SetNovyPrvek(S(dil));
            d = o->Dilec();
            d->SetDIL(S(dil));
        }
        d->PorostMN()->SetNovyPrvek(S(por));
        d->Porost()->SetPOR(S(por));
        return d->Porost();
    }
    static TPorostniSkupina* Group(TPorost* p, const char* psk)
    {
        p->PorostniSkupinaMN()->SetNovyPrvek(S(psk));
        p->PorostniSkupina()->SetPSK(S(psk));
        return p->PorostniSkupina();
    }
    std::vector<TLesniPlosnyPrvek*> All() const { return {g1, g2, bzl, h1, k1}; }

    // A separate table with group key: ODDELENI, DILEC, POROST, PSKBzlJP,
    // ID, then the value columns.
    dx::tables::TTable* WithGroup(
        TCodeList list, const char* file, std::vector<TFieldDef> values, const Rows& rows)
    {
        std::vector<TFieldDef> f {
            Int("ODDELENI"), Txt("DILEC", 1), Txt("POROST", 1), Txt("PSKBzlJP", 12), Int("ID")};
        f.insert(f.end(), values.begin(), values.end());
        return lists.List(list, file, f, rows, "ODDELENI;DILEC;POROST;PSKBzlJP;ID");
    }
    dx::tables::TTable* ByStand(
        TCodeList list, const char* file, std::vector<TFieldDef> values, const Rows& rows)
    {
        std::vector<TFieldDef> f {Int("ODDELENI"), Txt("DILEC", 1), Txt("POROST", 1), Int("ID")};
        f.insert(f.end(), values.begin(), values.end());
        return lists.List(list, file, f, rows, "ODDELENI;DILEC;POROST;ID");
    }
    // KategPor with every column the fills read, or only the old ones.
    dx::tables::TTable* KategPor(const Rows& rows, bool protectionColumns = true)
    {
        std::vector<TFieldDef> f {Int("ODD"), Txt("DIL", 2), Txt("POR", 2), Int("ID"), Txt("Kategorie", 20),
            Txt("Poznamka", 100), Txt("Org_Uroven2", 10)};
        if (protectionColumns)
            for (const char* c : {"PskBzlJp", "SpecOchr", "ochrPrir", "ZONA"}) f.push_back(Txt(c, 12));
        return lists.List(TCodeList::TB_PorKtg1, "KATEGPOR.DB", f, rows, "ODD;DIL;POR;ID");
    }
    void Empty(TCodeList list, const char* file, const char* column)
    {
        WithGroup(list, file, {Num(column), Txt("TEXT", 50)}, {});
    }
    std::vector<Interaction> Questions() const { return ui.interactions(Interaction::Kind::AskFourButton); }

    HeadlessUi ui;
    ScopedUi scoped {ui};
    TestCodeLists lists;
    std::unique_ptr<TOptionsHolder> holder = std::make_unique<TOptionsHolder>();
    TLHC* unit = nullptr;  // owned by the holder
    TPorost *s31 = nullptr, *s32 = nullptr, *s41 = nullptr;
    TPorostniSkupina *g1 = nullptr, *g2 = nullptr, *h1 = nullptr, *k1 = nullptr;
    TBezlesi* bzl = nullptr;
};

}  // namespace unitfilltest
