// Owners, their stand lists and the forest managers' lists, the stand-name
// grammar and the owner-transformation rows.
#include "forest/records/owners.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TMajPoPorostech* Stand(int odd, const char* dil, const char* por)
{
    auto* s = new TMajPoPorostech();
    s->Set(odd, QString::fromLatin1(dil), QString::fromLatin1(por));
    return s;
}

class OwnerWithStands : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<Tmajetky>();
        for (const char* p : {"a", "b", "c"}) owner->MajPoPorostechMN()->AddElement(Stand(12, "A", p));
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope {ui};
    std::unique_ptr<Tmajetky> owner;
};

TEST_F(OwnerWithStands, StandsGoToOneManagerListAtATime)
{
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH3"), QStringLiteral("12Aa"));
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH2"), QStringLiteral(" 12Ab 12Aa "));
    EXPECT_EQ(owner->NamePorostuOLH(2), QStringLiteral(" 12Ab 12Aa"));
    EXPECT_EQ(owner->BMajPoPorostechOLHMN(3)->Count(), 0);
    // The list entry is the owner's own entry, not a copy.
    EXPECT_EQ(owner->BMajPoPorostechOLHMN(2)->Get(0), owner->MajPoPorostechMN()->Get(1));
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());

    // Leaving a stand out is refused and changes nothing.
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH2"), QStringLiteral("12Ab"));
    EXPECT_EQ(owner->NamePorostuOLH(2), QStringLiteral(" 12Ab 12Aa"));
    ASSERT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
    EXPECT_TRUE(ui.interactions().back().text.contains(QStringLiteral("nelze mazat")));
}

TEST_F(OwnerWithStands, BadNameChangesNothingAndForeignStandIsSkipped)
{
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH1"), QStringLiteral("12Aa 12a1"));
    EXPECT_EQ(owner->BMajPoPorostechOLHMN(1), nullptr);
    EXPECT_TRUE(
        ui.interactions().back().text.startsWith(QStringLiteral("Chyba při vkládání porostu u OLH1:\"")));
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH1"), QStringLiteral("12Aa 99Bc"));
    EXPECT_EQ(owner->NamePorostuOLH(1), QStringLiteral(" 12Aa"));
    EXPECT_EQ(ui.interactions().back().text, QStringLiteral(" Porost \"99Bc\" nepatří majiteli."));
}

TEST_F(OwnerWithStands, ManagerOfStand)
{
    owner->SetPropertyStringByName(QStringLiteral("ODB_SPR_C"), QStringLiteral("OLH-A"));
    owner->SetPropertyStringByName(QStringLiteral("OLH2_C"), QStringLiteral("OLH-B"));
    owner->SetPropertyStringByName(QStringLiteral("MAJ_KOD_C"), QStringLiteral("7"));
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH2"), QStringLiteral("12Ac"));
    TmajetkyMN set;
    set.AddElement(owner.release());
    EXPECT_EQ(set.OLH_DLE_MAJ(QStringLiteral("0"), QStringLiteral(" 7"), 12, QStringLiteral("A"),
                  QStringLiteral("c"), QString()),
        QStringLiteral("OLH-B"));
    EXPECT_EQ(set.OLH_DLE_MAJ(QStringLiteral("0"), QStringLiteral("7"), 12, QStringLiteral("A"),
                  QStringLiteral("a"), QString()),
        QStringLiteral("OLH-A"));
    EXPECT_EQ(set.OLH_DLE_MAJ(QStringLiteral("1"), QStringLiteral("7"), 12, QStringLiteral("A"),
                  QStringLiteral("a"), QString()),
        QString());
}

TEST(Owner, NamesOfStandsAndTooMany)
{
    Tmajetky m;
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("MAJ_KOD_C0")), QStringLiteral("000000000099999"));
    for (int i = 1; i <= 101; ++i) m.MajPoPorostechMN()->AddElement(Stand(i, "A", "a"));
    EXPECT_EQ(m.NamePorostu(), QStringLiteral("příliš mnoho"));
}

TEST(Owner, LongNameInTwoPartsAndPostalCode)
{
    Tmajetky m;
    const QString name = QString(300, QLatin1Char('x'));
    m.SetPropertyStringByName(QStringLiteral("MAJ_NAZ_C1"), name.left(254));
    m.SetPropertyStringByName(QStringLiteral("MAJ_NAZ_C2"), name.mid(254));
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C")), name);
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C1")).size(), 254);
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C2")).size(), 46);

    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("PSC_txt_C")), QString());
    m.SetPropertyStringByName(QStringLiteral("PSC_txt_C"), QStringLiteral("370 01@Budějovice"));
    EXPECT_EQ(m.GetPropertyLongIntByName(QStringLiteral("PSC_C")), 37001);
    m.SetPropertyFloatByName(QStringLiteral("LesniPoz_C"), 1.234567);
    EXPECT_DOUBLE_EQ(m.GetPropertyFloatByName(QStringLiteral("LesniPoz_C")), 1.2346);
}

TEST(Owners, MergeOfManagersForSameOwner)
{
    TmajetkyMN set;
    auto* a = new Tmajetky();
    set.AddElement(a);
    struct Case {
        const char* existing;
        const char* incoming;
        const char* result;
    };
    const Case cases[] = {{"", "B", "B"}, {"A", "", "A"}, {"A", " A ", "A"}, {"A", "B", "Více OLH"}};
    for (const Case& c : cases) {
        a->SetText(Tmajetky::kODB_SPR_C, QString::fromLatin1(c.existing));
        Tmajetky b;
        b.SetText(Tmajetky::kODB_SPR_C, QString::fromLatin1(c.incoming));
        EXPECT_FALSE(set.kdyzNeniMAJ_DRUH_MAJ_KODTakPridej(&b));
        EXPECT_EQ(a->Text(Tmajetky::kODB_SPR_C), QString::fromUtf8(c.result))
            << c.existing << "/" << c.incoming;
    }
    EXPECT_EQ(set.Count(), 1);
}

TEST(StandNames, CheckTable)
{
    struct Case {
        const char* name;
        bool ok;
        const char* errorStart;
    };
    const Case cases[] = {
        {"12Ab", true, ""},
        {"12A1", true, ""},
        {"Ab", false, "Jmeno porostu nebo porostni skupiny \"Ab\" musí obsahovat císlo"},
        {"12", false, "Jmeno porostu nebo porostni skupiny \"12\" musí obsahovat označení dílce."},
        {"12a1", false, "Jmeno porostu nebo porostni skupiny \"12a1\" musí být označení dílce velkým"},
        {"12A", false, "V \"12A\" musí být jméno porostu nebo porostni skupiny."},
        {"12AB3", false, "V \"12AB3\" je jméno porostu \"B\" a zaroveň"},
    };
    for (const Case& c : cases) {
        QString odd, dil, por, psk, error;
        EXPECT_EQ(CheckPorostName(QString::fromUtf8(c.name), odd, dil, por, psk, error), c.ok) << c.name;
        if (c.ok)
            EXPECT_TRUE(error.isEmpty()) << c.name;
        else
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.errorStart)))
                << c.name << " " << error.toStdString();
    }
}

TEST(StandNames, ParseRun)
{
    bool valid = false;
    EXPECT_EQ(ParsePorostName(QStringLiteral("12ab 13CD"), valid), QStringLiteral("12Ab 13Cd"));
    EXPECT_TRUE(valid);
    ParsePorostName(QStringLiteral("12a"), valid);
    EXPECT_FALSE(valid);
    ParsePorostName(QStringLiteral("  "), valid);
    EXPECT_FALSE(valid);
}

TEST(StandNames, WordsMissingFromNewList)
{
    EXPECT_FALSE(HasWordNotInList(QStringLiteral(" 12Aa 12Ab"), QStringLiteral("12Ab 12Aa 13Bc")));
    EXPECT_TRUE(HasWordNotInList(QStringLiteral(" 12Aa 12Ab"), QStringLiteral("12Ab")));
    EXPECT_FALSE(HasWordNotInList(QString(), QStringLiteral("12Ab")));
}

TEST(Transformation, MarksOldOwnersAndKeepsOrder)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TTransforDleMajiteleMN set;
    MarkTransforDleMajitele(QStringLiteral("1"), 0, 7, QStringLiteral("B"), QStringLiteral("c"), &set);
    MarkTransforDleMajitele(QStringLiteral("2"), 0, 9, QStringLiteral("A"), QStringLiteral("a"), &set);
    MarkTransforDleMajitele(QStringLiteral("3"), 0, 7, QStringLiteral("B"), QStringLiteral("c"), &set);
    ASSERT_EQ(set.Count(), 3);
    auto at = [&](int i) { return dynamic_cast<TTransforDleMajitele*>(set.Get(i)); };
    EXPECT_EQ(at(0)->Zmena, BudeSmazan1);
    EXPECT_EQ(at(1)->Zmena, bylNoveZaveden);
    EXPECT_EQ(at(1)->m_c.FODD, 7);  // inserted within compartment 7, before 9
    EXPECT_EQ(at(2)->m_c.FODD, 9);
    EXPECT_EQ(at(1)->OddDilPor(), QStringLiteral("5007Bc"));

    // The same owner again: no new row, the older ones stay marked.
    MarkTransforDleMajitele(QStringLiteral("1"), 0, 7, QStringLiteral("B"), QStringLiteral("c"), &set);
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(at(0)->Zmena, bylNoveZaveden);
    EXPECT_EQ(at(1)->Zmena, BudeSmazan1);

    QStringList memo;
    set.vypisSeDoMema(memo);
    EXPECT_EQ(memo.first(), QStringLiteral("pocet TTransforDleMajiteleMN =3"));
    EXPECT_EQ(memo.at(1), QStringLiteral("0.M_DR:0M_KD:1 por:\"7Bc\" Zm:bylNoveZaveden"));

    // A refused name is reported; the valid names around it still count.
    EXPECT_FALSE(CheckPorostNameList(QStringLiteral("4"), 0, QStringLiteral("7b1 7Bc"), &set));
    EXPECT_EQ(set.Count(), 4);
}

TEST(Transformation, ChangeNames)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TTransforDleMajitele t;
    t.SetPropertyStringByName(QStringLiteral("Zmena_nazev"), QStringLiteral("BUDESMAZAN"));
    EXPECT_EQ(t.Zmena, BudeSmazan1);
    t.SetPropertyStringByName(QStringLiteral("Zmena_nazev"), QStringLiteral("Jiny"));
    EXPECT_EQ(t.Zmena, nezmenilse);
    EXPECT_EQ(ui.interactions().back().text, QStringLiteral("Neznám typZmeny =\"jiny\""));
}

TEST(StandLists, FromSetAndExtraction)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TMajPoPorostechMN src;
    src.AddElement(Stand(3, "C", "d"));
    std::unique_ptr<TMajPoPorostechMN> copy(CreateMajPoPorostechFromSet(&src));
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_EQ(dynamic_cast<TMajPoPorostech*>(copy->Get(0))->ODD_DIL_PORtr(), QStringLiteral("0003Cd"));

    TmajetkyMN owners;
    auto* m = new Tmajetky();
    owners.AddElement(m);
    m->MajPoPorostechMN()->AddElement(Stand(3, "C", "d"));
    Tmajetky* who = nullptr;
    EXPECT_NE(FindPorostOwnerEntry(&owners, 3, QStringLiteral("C"), QStringLiteral("d"), who), nullptr);
    EXPECT_EQ(who, m);
    std::unique_ptr<TMajPoPorostechMN> moved(
        ExtractPorostEntries(&owners, 3, QStringLiteral("C"), QStringLiteral("d")));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Count(), 1);
    EXPECT_EQ(m->MajPoPorostechMN()->Count(), 0);
    EXPECT_EQ(ExtractPorostEntries(&owners, 3, QStringLiteral("C"), QStringLiteral("d")), nullptr);

    std::unique_ptr<TMajPoPorostechMN> none(LoadMajPoPorostechFromTable(QStringLiteral("/nonexistent/x.DB")));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
}

TEST(Parcels, FoundOrCreated)
{
    TParcelyMN set;
    TParcely* a
        = set.NajdiNeboVytvorParcelu(QStringLiteral("12"), QStringLiteral("1"), 5, QString(), QString());
    TParcely* b
        = set.NajdiNeboVytvorParcelu(QStringLiteral("12"), QStringLiteral("1"), 5, QString(), QString());
    EXPECT_EQ(a, b);
    EXPECT_EQ(set.Count(), 1);
    EXPECT_DOUBLE_EQ(a->GetPropertyFloatByName(QStringLiteral("Plocha")), 0.0);
}

}  // namespace
