// The owner tools over a compartment built here: the owner of non-forest
// land moved to a stand without stand groups, the owner list gathered from
// the stands, and the cut of a compartment down to one owner.
#include "forest/unit/ownertools.h"

#include "core/model/registry.h"
#include "forest/records/owners.h"
#include "forest/records/records.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Each test works on a single compartment, number 7, built in memory. The helpers add stands and
// land records to it and read the result back as short strings. Member order matters: members are
// destroyed in reverse, so the tree goes first, then the scope, and last the UI object the scope
// was given.
class OwnerTools : public ::testing::Test {
protected:
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    std::unique_ptr<TLHC> m_lhc;

    // gtest runs this before each test, and the table tests call it again for each case. Replacing
    // m_lhc destroys the earlier tree, so a stand or record pointer from one case must not be used
    // in the next.
    void SetUp() override
    {
        RegisterForestUnitClasses();
        m_lhc = std::make_unique<TLHC>();
        m_lhc->OddeleniMN()->SetNovyPrvek(S("7"));
        m_lhc->Oddeleni()->SetODD(7);
    }
    TOddeleni* Odd() { return m_lhc->Oddeleni(); }

    // Reuses the sub-compartment named dil or makes it, then adds a new stand in every call; a
    // repeated dil and por would give two stands. The new element is fetched through Dilec() and
    // Porost(), so this relies on SetNovyPrvek making it the current one.
    TPorost* Stand(const char* dil, const char* por, qint32 druh, const char* kod)
    {
        TDilecMN* ds = Odd()->DilecMN();
        TDilec* d = nullptr;
        for (int i = 0; i < ds->Count() && !d; ++i)
            if (ds->At(i)->DIL() == QLatin1String(dil)) d = ds->At(i);
        if (!d) {
            ds->SetNovyPrvek(QLatin1String(dil));
            d = Odd()->Dilec();
            d->SetDIL(QLatin1String(dil));
        }
        d->PorostMN()->SetNovyPrvek(QLatin1String(por));
        TPorost* p = d->Porost();
        p->SetPOR(QLatin1String(por));
        p->SetPropertyLongIntByName(S("MAJ_DRUH"), druh);
        p->SetPropertyStringByName(S("MAJ_KOD"), QLatin1String(kod));
        return p;
    }
    // A land record of the set with its owner after the transformation
    // (none when kod is null).
    template <class R, class Set>
    R* Land(Set* set, const char* kod = nullptr, qint32 druh = 0, double area = 0)
    {
        auto* r = new R();
        set->AddElement(r);
        // With a null kod both transformed fields stay as the constructor left them and druh is
        // ignored, so the record counts as belonging to its stand's owner.
        if (kod) {
            r->SetPropertyStringByName(S("MAJ_KODtransf"), QLatin1String(kod));
            r->SetPropertyLongIntByName(S("MAJ_DRUHtransf"), druh);
        }
        r->m_cPlosny.FPlocha = area;
        return r;
    }
    static QString Owner(TPorost* p)
    {
        return QString::number(p->GetPropertyLongIntByName(S("MAJ_DRUH"))) + QLatin1Char('/')
            + p->GetPropertyStringByName(S("MAJ_KOD"));
    }
    // dil/por of every stand left, with the count of its groups, non-forest
    // and other land.
    QStringList Left()
    {
        // The three counts are joined without a separator: "a/1:110" is stand 1 of sub-compartment
        // a with one group, one non-forest record and no other land. This is unambiguous only
        // while each count stays below ten.
        QStringList out;
        TDilecMN* ds = Odd()->DilecMN();
        for (int i = 0; i < ds->Count(); ++i)
            for (int k = 0; k < ds->At(i)->PorostMN()->Count(); ++k) {
                TPorost* p = ds->At(i)->PorostMN()->At(k);
                out << ds->At(i)->DIL() + QLatin1Char('/') + p->POR() + QLatin1Char(':')
                        + QString::number(p->PorostniSkupinaMN()->Count())
                        + QString::number(p->BezlesiMN()->Count())
                        + QString::number(p->JinyPozemekMN()->Count());
            }
        return out;
    }
};

TEST_F(OwnerTools, StandWithoutGroupsTakesTheOwnerOfItsNonForestLand)
{
    struct Case {
        const char* name;
        bool group;
        const char* landKod;  // the non-forest record's owner; null: none after the transformation
        qint32 landDruh;
        bool land;
        const char* owner;  // of the stand afterwards
        bool changed;
    };
    // Every case starts from a stand owned by 2/15, so "2/15" in the owner column means the tool
    // left it alone.
    const Case cases[] = {
        {"stand groups keep the stand's owner", true, "99", 2, true, "2/15", false},
        {"same code, other kind", false, "15", 3, true, "3/15", true},
        {"other code", false, "16", 2, true, "2/16", true},
        {"the same owner", false, "15", 2, true, "2/15", false},
        {"land without a transformed owner", false, nullptr, 0, true, "2/15", false},
        {"no non-forest land", false, "16", 2, false, "2/15", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TPorost* p = Stand("a", "1", 2, "15");
        if (c.group) Land<TPorostniSkupina>(p->PorostniSkupinaMN(), "15", 2);
        if (c.land) {
            Land<TBezlesi>(p->BezlesiMN(), c.landKod, c.landDruh);
            // The differing second record also guards the case without a transformed owner: the
            // first record then resolves to the stand's own 2/15, and the tool must stop there
            // instead of searching on for a record that differs.
            Land<TBezlesi>(p->BezlesiMN(), "77", 7);  // only the first one counts
        }
        // Made by name, as a script makes it.
        std::unique_ptr<TElement> made(CreateRegisteredElement(S("TPresunMajiteleZBezlesiDoPorostu")));
        // The cast only borrows the object; made keeps ownership and frees it at the end of the
        // case.
        auto* tool = dynamic_cast<TPresunMajiteleZBezlesiDoPorostu*>(made.get());
        ASSERT_NE(tool, nullptr);
        tool->SetInput(m_lhc.get());
        tool->DoIt();
        EXPECT_EQ(Owner(p), S(c.owner));
        // Read through the property name, so this also checks that the flag is published to
        // scripts and not just set in the C++ member.
        EXPECT_EQ(tool->GetPropertyBooleanByName(S("BylaProvedenaZmenaMajitele")), c.changed);
    }
}

TEST_F(OwnerTools, OwnerListSumsEachStandOnce)
{
    Land<TPorostniSkupina>(Stand("a", "1", 2, "15")->PorostniSkupinaMN(), "15", 2, 2.0);
    Land<TPorostniSkupina>(Stand("a", "2", 2, "15")->PorostniSkupinaMN(), "15", 2, 3.0);
    Land<TPorostniSkupina>(Stand("b", "1", 1, "4")->PorostniSkupinaMN(), "4", 1, 1.5);
    TmajetkyMN owners;
    // An owner the list knows already is not made again.
    auto* known = new Tmajetky();
    // The kind and code must be set as the stand b/1 has them, 1 and 4, since the tool finds an
    // existing owner by that pair.
    known->SetText(Tmajetky::kMAJ_DRUH_C, S("1"));
    known->SetText(Tmajetky::kMAJ_KOD_C, S("4"));
    owners.AddElement(known);

    // The second run uses a new tool on the same list, so only the list can tell that a stand was
    // already counted. The sums must stay at 2.0 + 3.0 = 5.0 and 1.5, not double to 10.0 and 3.0.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        TVyberMajiteleOr tool;
        tool.MajetkyMN = &owners;
        tool.SetInput(Odd());
        tool.DoIt();
        ASSERT_EQ(owners.Count(), 2);
        Tmajetky* m = owners.NajdiMAJ_DRUH_MAJ_KOD(S("2"), S("15"));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetName(), S("CiMaj 2-15"));
        EXPECT_NEAR(m->m_c.FLesniPoz_C, 5.0, 1e-9);
        ASSERT_EQ(m->MajPoPorostechMN()->Count(), 2);
        EXPECT_EQ(m->MajPoPorostechMN()->Get(0)->GetName(), S("MajPoPor 7-a-1"));
        EXPECT_EQ(m->MajPoPorostechMN()->Get(1)->GetName(), S("MajPoPor 7-a-2"));
        // Comparing pointers shows that the owner entered beforehand was filled in place, not
        // replaced by an equal one.
        EXPECT_EQ(owners.NajdiMAJ_DRUH_MAJ_KOD(S("1"), S("4")), known);
        EXPECT_NEAR(known->m_c.FLesniPoz_C, 1.5, 1e-9);
    }
}

TEST_F(OwnerTools, CompartmentCutDownToOneOwner)
{
    struct Case {
        const char* name;
        bool transformed;  // the land records carry their owner after the transformation
        qint32 druh;
        const char* kod;
        QStringList left;
    };
    // In the first case a/1 keeps its group but loses the non-forest record transformed to 16,
    // giving 100. Stands a/2 and b/1 lose their only group and vanish, and sub-compartment b goes
    // with its last stand.
    const Case cases[] = {
        {"code with a blank", true, 2, " 15", {S("a/1:100"), S("a/3:001")}},
        {"other kind", true, 3, "15", {}},
        {"nobody's", true, 2, "99", {}},
        // Records without a transformed owner are judged by their stand's.
        {"no transformed owners", false, 2, "15", {S("a/1:110"), S("a/3:001")}},
        {"no transformed owners, other owner", false, 2, "16", {S("a/2:100"), S("b/1:100")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Turns every owner code into null for the untransformed cases. The non-forest record of
        // a/1 then follows its stand's 15 instead of 16, which is why a/1 reads 110 there.
        auto t = [&](const char* kod) { return c.transformed ? kod : nullptr; };
        TPorost* a1 = Stand("a", "1", 2, "15");
        Land<TPorostniSkupina>(a1->PorostniSkupinaMN(), t("15"), 2);
        Land<TBezlesi>(a1->BezlesiMN(), t("16"), 2);  // transformed to another owner
        TPorost* a2 = Stand("a", "2", 2, "16");
        Land<TPorostniSkupina>(a2->PorostniSkupinaMN(), t("16"), 2);
        TPorost* a3 = Stand("a", "3", 2, "15");
        Land<TJinyPozemek>(a3->JinyPozemekMN(), t("15"), 2);
        TPorost* b1 = Stand("b", "1", 2, "16");
        Land<TPorostniSkupina>(b1->PorostniSkupinaMN(), t("16"), 2);

        KeepOwnerInOddeleni(c.druh, QLatin1String(c.kod), *Odd());
        EXPECT_EQ(Left(), c.left);
        // Left() lists stands only, so a sub-compartment without stands would not show in it; the
        // count proves that those were removed too.
        if (c.left.isEmpty()) {
            EXPECT_EQ(Odd()->DilecMN()->Count(), 0);
        }
    }
}

}  // namespace
