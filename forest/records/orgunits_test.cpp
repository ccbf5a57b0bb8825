// Organisational levels, forest manager, owner, office and region of a
// stand, read and written by property name.
#include "forest/records/orgunits.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistfixtures_test.h"
#include "forest/element/enterprisenames.h"
#include "forest/records/codetexts.h"
#include "forest/records/records.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace dx::tables;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

// A unit stand-in with storage options of its own.
class TOrgTestUnit : public TObecnyLesniPrvek {
    KAVRA_CLASS(TOrgTestUnit, TObecnyLesniPrvek)
public:
    TNastaveniPHS options;
    // The options lookup climbs a record's owner chain and stops here, so handing out the address
    // of the member lets a test change a setting midway and have the next read follow it.
    const TNastaveniPHS* OwnStorageOptions() override { return &options; }
};
KAVRA_IMPLEMENT(TOrgTestUnit, "OrgUnitsTest")

// The unit's code lists as far as the records see them: the holder of the
// link to the enterprise database.
class TOrgTestCodeLists : public TObecnyLesniPrvek, public TEnterpriseNamesLink {
    KAVRA_CLASS(TOrgTestCodeLists, TObecnyLesniPrvek)
};
KAVRA_IMPLEMENT(TOrgTestCodeLists, "OrgUnitsTest")

// The enterprise database's answers, made of what was asked.
class TFakeEnterpriseNames : public TEnterpriseNames {
public:
    // The prefix tells which question was put, so an answer taken from the wrong method or from a
    // code-list table cannot pass for this one.
    QString OLH_NAZEV(const QString& code) override { return Asked(QStringLiteral("olh ") + code); }
    QString MAJ_NAZ(const QString& code, const QString& kind) override
    {
        return Asked(QStringLiteral("maj ") + code + QLatin1Char('/') + kind);
    }
    QString ORG_UROVEN_nazev(int level, const QString& code) override
    {
        return Asked(QStringLiteral("org%1 ").arg(level) + code);
    }
    QString KU_nazev(const QString& code) override { return Asked(QStringLiteral("ku ") + code); }
    // Questions in the order they were put, repeats included; a test clears the list to check that
    // a later read asks nothing.
    QStringList asked;

private:
    // Logs the question and returns the same text as the answer. One expected string such as "maj
    // 123/4" therefore proves both which arguments were passed and that the name came from this
    // object.
    QString Asked(const QString& what)
    {
        asked << what;
        return what;
    }
};

TFieldDef Text(const char* name, int size = 40) { return TestCodeLists::Text(name, size); }
QString U(const char* s) { return QString::fromUtf8(s); }

// Builds one unit with a single compartment, stand and stand group plus five small code lists, all
// anew for each test. Records are read and written by property name, so the tests go through the
// column tables and the routines behind them.
class OrgUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        RegisterCodeListClasses();
        // With no current unit set, a record's options can come only from its own owner chain or
        // from the defaults.
        SetCurrentForestUnit(nullptr);
        // The missing-list test expects exactly one message, so reports remembered from an earlier
        // test must not carry over.
        ResetMissingCodeListReports();
        // Has to exist before the first List call below, which goes through this pointer.
        m_codes = std::make_unique<TestCodeLists>();
        // Puts the record tree under the unit, which is how the stand and the group reach the
        // unit's options.
        unit.AddElement(lhc.get());
        List(TCodeList::TB_OrgUr1, "ORGUR1.DB", {Text("Kod", 6), Text("POPIS")},
            {{"1", "Správa Sever"}, {"5", "Správa Jih"}});
        // Both districts carry code 2 and differ only in ORG_UR1, so the name found shows whether
        // the administration was taken into account.
        List(TCodeList::TB_OrgUr2, "ORGUR2.DB", {Text("ORG_UR1", 6), Text("Kod", 6), Text("POPIS")},
            {{"1", "2", "Revír Horní"}, {"5", "2", "Revír Dolní"}});
        // Both managers share OLH_ID 10 and are told apart by OLH_PRAV_TIT alone. Row 8 has an
        // empty OLH column, for the case without an exchange code.
        List(TCodeList::TB_OLH, "OLH.DB",
            {Text("Kod", 6), Text("POPIS"), Text("OLH", 10), Text("OLH_LIC", 10), Text("OLH_PRAV_TIT", 4),
                Text("OLH_ID", 6)},
            {{"7", "Jan Novák", "X7", "L-77", "1", "10"}, {"8", "Eva Malá", "", "L-88", "2", "10"}});
        // Owner 9 has the kind "x", which is no number, to reach the message of GetMAJ_DRUHdleTab.
        List(TCodeList::TB_Majetky, "MAJETKY.DB",
            {Text("MAJ_KOD", 6), Text("MAJ_NAZ"), Text("MAJ_DRUH", 4), Text("OLH", 6)},
            {{"123", "Obec Lhota", "2", "7"}, {"9", "Bez druhu", "x", ""}});
        // Office codes are held here in the marked form, 200000 plus the four-digit number. The
        // first two rows carry older region codes, so reading a region also exercises their
        // replacement.
        List(TCodeList::TB_ORP, "ORP.DB", {Text("Kod", 8), Text("POPIS"), Text("KN", 6)},
            {{"201234", "1234-Beroun", "CZ021"}, {"205555", "Praha", "CZ011"}, {"206666", "Brno", "CZ064"}});

        // The tree is built from the top down, because each step reaches its parent through the
        // element added just before.
        lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("1"));
        lhc->Oddeleni()->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
        lhc->Oddeleni()->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
        stand = lhc->Oddeleni()->Dilec()->Porost();
        stand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
        group = stand->PorostniSkupina();
    }
    void TearDown() override
    {
        m_codes.reset();
        // The plan belongs to the unique_ptr below and is destroyed before the unit, being
        // declared after it. It must be taken out first, or the unit would be left holding a
        // deleted element.
        unit.RemoveElement(lhc.get());
    }
    void List(TCodeList list, const char* file, const std::vector<TFieldDef>& fields,
        const std::vector<std::vector<const char*>>& rows)
    {
        m_codes->List(list, file, fields, rows);
    }
    // Only the messages shown to the user since the last ui.clear(), leaving out other kinds of
    // interaction.
    QStringList Messages() const { return ui.texts(Interaction::Kind::Message); }
    QString Get(TElement* e, const char* name) { return e->GetPropertyStringByName(QLatin1String(name)); }

    std::unique_ptr<TestCodeLists> m_codes;
    HeadlessUi ui;
    // Declared after ui because it refers to it; the reverse order of destruction ends the scope
    // while ui still exists.
    ScopedUi scoped {ui};
    TOrgTestUnit unit;  // the unit of the records below: its options decide
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
    // Points into the tree under lhc, as group does; neither is owned here, and both are valid
    // only as long as lhc is.
    TPorost* stand = nullptr;
    TPorostniSkupina* group = nullptr;
};

TEST_F(OrgUnits, WritingLevelsFillsTheSet)
{
    // Writing level 3 into an empty set also creates the levels before it as 0, since a level is
    // known by its position.
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN3"), QStringLiteral("7"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN"), QStringLiteral("0$0$7"));
    // Levels 2 and 3 joined by an underscore; level 1 takes no part.
    EXPECT_EQ(Get(stand, "Revir_usek"), QStringLiteral("0_7"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN1_nazev"), QString());                                // level 1 is 0
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), QStringLiteral("  "));  // ignored
    // The letter is dropped and the number kept, so "s5" reads back as 5.
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), QStringLiteral("s5"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN"), QStringLiteral("5$0$7"));
    // Writing a level that exists replaces it; the set has not grown.
    EXPECT_EQ(stand->Org_UrovenMn()->Count(), 3);

    // Writing the joined text replaces the whole set. Two parts leave two levels, so the former
    // level 3 is gone and reads as empty, not as 0.
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN"), QStringLiteral("3$12"));
    EXPECT_EQ(stand->Org_UrovenMn()->Count(), 2);
    EXPECT_EQ(Get(stand, "ORG_UROVEN2"), QStringLiteral("12"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN3"), QString());
    // An empty or non-numeric part becomes 0 instead of being skipped, so the parts after it keep
    // their level.
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN"), QStringLiteral("4$$x"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN"), QStringLiteral("4$0$0"));
    // An empty text empties the set; it does not leave a single level 0.
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN"), QString());
    EXPECT_EQ(stand->Org_UrovenMn()->Count(), 0);
}

TEST_F(OrgUnits, UnitNumberOfACompartment)
{
    TOddeleni* o = lhc->Oddeleni();
    // The stand has no levels yet, which gives 0.
    EXPECT_EQ(o->GetPropertyLongIntByName(QStringLiteral("Id_z_Orgur")), 0);
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN"), QStringLiteral("3$12$4"));
    // Level 1 times 1000000, plus level 2 times 1000, plus level 3: 3000000 + 12000 + 4.
    EXPECT_EQ(o->GetPropertyLongIntByName(QStringLiteral("Id_z_Orgur")), 3012004);
    // With this origin of the data the number is level 1 alone, so the same levels now give 3.
    lhc->SetPropertyStringByName(QStringLiteral("PUVOD_DAT"), QStringLiteral("LHP 160"));
    EXPECT_EQ(o->GetPropertyLongIntByName(QStringLiteral("Id_z_Orgur")), 3);
    // Levels too large for the number give none rather than a wrapped one.
    lhc->SetPropertyStringByName(QStringLiteral("PUVOD_DAT"), QString());
    // 999999 * 1000000 + 1000 + 1 is far above 2147483647, the largest qint32. The origin had to
    // be cleared first, because level 1 alone would have fitted.
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN"), QStringLiteral("999999$1$1"));
    EXPECT_EQ(o->GetPropertyLongIntByName(QStringLiteral("Id_z_Orgur")), 0);
}

TEST_F(OrgUnits, DistrictNamesPerAdministration)
{
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN"), QStringLiteral("5$2"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN1_nazev"), U("Správa Jih"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN2_nazev"), U("Revír Horní"));  // the first row of code 2
    // From here a district row must match level 1 as well as level 2. With 5$2 that is the second
    // row, where the code alone found the first.
    unit.options.ReviryOd1VKazdeSprave = true;
    EXPECT_EQ(Get(stand, "ORG_UROVEN2_nazev"), U("Revír Dolní"));
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), QStringLiteral("1"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN2_nazev"), U("Revír Horní"));
    // Administration 4 has no district 2. The name stays empty; there is no falling back to a row
    // that matches by code only.
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), QStringLiteral("4"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN2_nazev"), QString());
}

TEST_F(OrgUnits, ManagerAndOwner)
{
    stand->SetPropertyStringByName(QStringLiteral("OLH_98"), QStringLiteral("7"));
    EXPECT_EQ(Get(stand, "OLH_nazev"), U("Jan Novák"));
    EXPECT_EQ(Get(stand, "OLH_LIC"), QStringLiteral("L-77"));
    EXPECT_EQ(Get(stand, "OLH_XML"), QStringLiteral("X7"));
    stand->SetPropertyStringByName(QStringLiteral("OLH_98"), QStringLiteral("8"));
    EXPECT_EQ(Get(stand, "OLH_XML"), QStringLiteral("8"));  // no exchange code: the stored one

    // Id 10 fits both managers, and title 2 decides for the row with code 8.
    dejOLH_98dleTb_OLH(stand, QStringLiteral("10"), QStringLiteral("2"));
    EXPECT_EQ(Get(stand, "OLH_98"), QStringLiteral("8"));
    // No row has id 11, so the "-1" written at the start remains and the earlier 8 is not kept.
    dejOLH_98dleTb_OLH(stand, QStringLiteral("11"), QStringLiteral("2"));
    EXPECT_EQ(Get(stand, "OLH_98"), QStringLiteral("-1"));

    stand->SetPropertyStringByName(QStringLiteral("MAJ_KOD"), QStringLiteral("123"));
    // Deliberately different from the 2 in the owners table, so the checks below show which
    // readers use the stored kind and which the table.
    stand->SetPropertyLongIntByName(QStringLiteral("MAJ_DRUH"), 1);
    EXPECT_EQ(Get(stand, "MAJ_NAZ"), QStringLiteral("Obec Lhota"));
    EXPECT_EQ(Get(stand, "OlH_DleTb_Majetky"), QStringLiteral("7"));
    EXPECT_EQ(GetMAJ_DRUHdleTab(stand), 2);
    // The stored kind followed by the owner code padded to five digits: 1 and 00123.
    EXPECT_EQ(Get(stand, "VLASTNIK"), QStringLiteral("100123"));
    // Nothing was written to the group itself; it answers with the owner of its stand, and so does
    // the non-forest land below.
    EXPECT_EQ(Get(group, "MAJ_KOD"), QStringLiteral("123"));
    EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("MAJ_DRUH")), 1);

    stand->BezlesiMN()->SetNovyPrvek(QStringLiteral("1"));
    TBezlesi* land = stand->Bezlesi();
    EXPECT_EQ(Get(land, "MAJ_KOD_OST"), QStringLiteral("123"));
    EXPECT_EQ(Get(land, "MAJ_NAZ"), QStringLiteral("Obec Lhota"));
    // A land record with no stand above it has no owner to take over and answers 0 for both code
    // and kind.
    TBezlesi loose;
    EXPECT_EQ(Get(&loose, "MAJ_KOD"), QStringLiteral("0"));
    EXPECT_EQ(loose.GetPropertyLongIntByName(QStringLiteral("MAJ_DRUH")), 0);

    ui.clear();
    // Five digits cannot be split into a kind and a five-digit code, so the write is refused with
    // a message and the old owner stays.
    stand->SetPropertyStringByName(QStringLiteral("VLASTNIK"), QStringLiteral("12345"));
    EXPECT_EQ(Get(stand, "VLASTNIK"), QStringLiteral("100123"));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains(QStringLiteral("\"12345\" šestimístný.")));
    // The first digit becomes the kind and the other five the code: 212345 gives 2 and 12345.
    stand->SetPropertyStringByName(QStringLiteral("VLASTNIK"), QStringLiteral("212345"));
    EXPECT_EQ(stand->GetPropertyLongIntByName(QStringLiteral("MAJ_DRUH")), 2);
    EXPECT_EQ(Get(stand, "MAJ_KOD"), QStringLiteral("12345"));

    ui.clear();
    stand->SetPropertyStringByName(QStringLiteral("MAJ_KOD"), QStringLiteral("9"));
    EXPECT_EQ(GetMAJ_DRUHdleTab(stand), 0);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Pro majitele 9 v porostu ")));
}

TEST_F(OrgUnits, AUnitOfTheEnterpriseDatabaseAsksItForNamesFirst)
{
    auto* lists = new TOrgTestCodeLists();
    // The lists are found in the unit by this element name, so it must match exactly.
    lists->SetName(QStringLiteral("CiselKavra"));
    unit.AddElement(lists);
    TFakeEnterpriseNames names;
    // The link is a plain pointer to a local object and is set back to null further down, before
    // that object goes out of scope.
    lists->LOraQVT = &names;
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN"), QStringLiteral("5$2$3"));
    stand->SetPropertyStringByName(QStringLiteral("OLH_98"), QStringLiteral("7"));
    stand->SetPropertyStringByName(QStringLiteral("MAJ_KOD"), QStringLiteral("123"));
    stand->SetPropertyLongIntByName(QStringLiteral("MAJ_DRUH"), 4);
    stand->BezlesiMN()->SetNovyPrvek(QStringLiteral("1"));
    TBezlesi* land = stand->Bezlesi();

    EXPECT_EQ(Get(stand, "ORG_UROVEN1_nazev"), QStringLiteral("org1 5"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN2_nazev"), QStringLiteral("org2 2"));
    // Level 3 gets a fixed text without a question to the database; the list of questions below
    // has no entry for it.
    EXPECT_EQ(Get(stand, "ORG_UROVEN3_nazev"), U("ORG_UROVEN3 neumím"));
    EXPECT_EQ(Get(stand, "OLH_nazev"), QStringLiteral("olh 7"));
    // The question carries the kind stored in the stand, 4, not the 2 of the owners table.
    EXPECT_EQ(Get(stand, "MAJ_NAZ"), QStringLiteral("maj 123/4"));
    EXPECT_EQ(Get(land, "MAJ_NAZ"), QStringLiteral("maj 123/4"));
    // The owner question appears twice, once for the stand and once for the land: names are asked
    // for anew at each read, not remembered.
    EXPECT_EQ(names.asked,
        QStringList({QStringLiteral("org1 5"), QStringLiteral("org2 2"), QStringLiteral("olh 7"),
            QStringLiteral("maj 123/4"), QStringLiteral("maj 123/4")}));

    // A level 0 has no name and asks nothing; with districts numbered in
    // every administration the level-2 table decides, not the database.
    names.asked.clear();
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN"), QStringLiteral("0$2"));
    EXPECT_EQ(Get(stand, "ORG_UROVEN1_nazev"), QString());
    stand->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), QStringLiteral("5"));
    unit.options.ReviryOd1VKazdeSprave = true;
    EXPECT_EQ(Get(stand, "ORG_UROVEN2_nazev"), U("Revír Dolní"));
    EXPECT_TRUE(names.asked.isEmpty());

    // Without the link the code-list tables answer again.
    lists->LOraQVT = nullptr;
    // The option is put back so that clearing the link is the only difference from the first part
    // of the test.
    unit.options.ReviryOd1VKazdeSprave = false;
    EXPECT_EQ(Get(stand, "ORG_UROVEN1_nazev"), U("Správa Jih"));
    EXPECT_EQ(Get(stand, "OLH_nazev"), U("Jan Novák"));
    EXPECT_EQ(Get(stand, "MAJ_NAZ"), QStringLiteral("Obec Lhota"));
    EXPECT_TRUE(names.asked.isEmpty());
}

TEST_F(OrgUnits, OfficeFormsFollowTheCadastralSetting)
{
    const struct {
        const char* setting;
        // LLES_URAD, the code as stored, before the write; under "dleDat" its form decides the
        // form of the new code.
        qint32 before;
        // Written through LES_URAD, which takes the four-digit number and picks the stored form:
        // under KU6mist 1234 becomes 200000 + 1234 = 201234, under KU9mist it stays 1234.
        qint32 written;
        // LLES_URAD afterwards. A setting that is none of the three known ones, or a negative
        // code, leaves the earlier value, hence the two rows that keep 777.
        qint32 stored;
    } cases[] = {
        {"KU6MIST", 0, 1234, 201234}, {"ku 9 mist", 0, 1234, 1234},      // normalised setting
        {"dleDat", 205555, 1234, 201234}, {"dleDat", 5555, 1234, 1234},  // the record's form kept
        {"jinak", 777, 1234, 777}, {"KU9MIST", 0, 201234, 201234},       // new form stored as is
        {"KU6MIST", 777, -3, 777},                                       // no office code
    };
    for (const auto& c : cases) {
        unit.options.Katastr6mist9Mist = QLatin1String(c.setting);
        // Set directly in every round, since the group is shared by all cases and would otherwise
        // still hold the result of the previous one.
        group->SetPropertyLongIntByName(QStringLiteral("LLES_URAD"), c.before);
        group->SetPropertyLongIntByName(QStringLiteral("LES_URAD"), c.written);
        EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("LLES_URAD")), c.stored)
            << c.setting << " " << c.written;
    }
    group->SetPropertyLongIntByName(QStringLiteral("LLES_URAD"), 201234);
    // Reading takes the mark off again: 201234 - 200000 = 1234, under both names.
    EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("LES_URAD")), 1234);
    EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("ORP")), 1234);
    group->SetPropertyLongIntByName(QStringLiteral("ORP"), 1234);
    EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("LLES_URAD")), 201234);
    // The office is the first four digits of the nine-digit code, 123456789 / 100000 = 1234. It is
    // stored unmarked, although the last case left the setting at KU6MIST.
    group->SetPropertyLongIntByName(QStringLiteral("LES_URAD_Z_KU_KOD"), 123456789);
    EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("LLES_URAD")), 1234);
    // A damaged stored office never reads below zero.
    group->SetPropertyLongIntByName(QStringLiteral("LLES_URAD"), -5);
    EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("LES_URAD")), 0);
}

// Each record stores offices in the form of its own unit, with two units
// of different settings side by side; a record in no unit uses "dleDat".
TEST_F(OrgUnits, OfficeFormIsTheRecordsOwnUnits)
{
    TOrgTestUnit other;
    other.options.Katastr6mist9Mist = QStringLiteral("KU9mist");
    unit.options.Katastr6mist9Mist = QStringLiteral("KU6mist");
    TLHC* otherLhc = new TLHC();
    other.AddElement(otherLhc);
    otherLhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("1"));
    otherLhc->Oddeleni()->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
    otherLhc->Oddeleni()->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
    TPorost* otherStand = otherLhc->Oddeleni()->Dilec()->Porost();
    otherStand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
    TPorostniSkupina* otherGroup = otherStand->PorostniSkupina();

    // The same number is written to both groups, so any difference in what is stored comes from
    // the unit above each.
    group->SetPropertyLongIntByName(QStringLiteral("LES_URAD"), 1234);
    otherGroup->SetPropertyLongIntByName(QStringLiteral("LES_URAD"), 1234);
    EXPECT_EQ(group->GetPropertyLongIntByName(QStringLiteral("LLES_URAD")), 201234);
    EXPECT_EQ(otherGroup->GetPropertyLongIntByName(QStringLiteral("LLES_URAD")), 1234);

    TPorostniSkupina loose;
    loose.SetPropertyLongIntByName(QStringLiteral("LLES_URAD"), 205555);
    loose.SetPropertyLongIntByName(QStringLiteral("LES_URAD"), 1234);
    EXPECT_EQ(loose.GetPropertyLongIntByName(QStringLiteral("LLES_URAD")),
        201234);  // "dleDat": the marked form kept
}

TEST_F(OrgUnits, OfficeNameRegionAndRegionNames)
{
    group->SetPropertyLongIntByName(QStringLiteral("LLES_URAD"), 1234);  // old form, looked up marked
    EXPECT_EQ(Get(group, "LES_URAD_Nazev"), QStringLiteral("1234-Beroun"));
    // The number and hyphen in front are cut off; a name without them, like "Praha" below, is
    // returned whole.
    EXPECT_EQ(Get(group, "LES_URAD_NazevBezCisla"), QStringLiteral("Beroun"));
    // The table holds the older CZ021, which CurrentRegionCode turns into CZ020; the region name
    // is then looked up by the new code.
    EXPECT_EQ(Get(group, "KRAJ"), QStringLiteral("CZ020"));
    EXPECT_EQ(Get(group, "KRAJ_nazev"), U("Středočeský"));
    group->SetPropertyLongIntByName(QStringLiteral("LLES_URAD"), 205555);
    EXPECT_EQ(Get(group, "LES_URAD_NazevBezCisla"), QStringLiteral("Praha"));
    // CZ011 becomes CZ010, a valid code for which RegionName has no name, so an empty name does
    // not mean that the office was not found.
    EXPECT_EQ(Get(group, "KRAJ"), QStringLiteral("CZ010"));
    EXPECT_EQ(Get(group, "KRAJ_nazev"), QString());
    // No row has this office. The region code then reads as the marker "*++", and the name is
    // empty.
    group->SetPropertyLongIntByName(QStringLiteral("LLES_URAD"), 209999);
    EXPECT_EQ(Get(group, "KRAJ"), QStringLiteral("*++"));
    EXPECT_EQ(Get(group, "KRAJ_nazev"), QString());

    // Every region name, spelled as Czech spells it.
    const struct {
        const char* code;
        const char* name;
    } regions[] = {{"CZ020", "Středočeský"}, {"CZ031", "Jihočeský"}, {"CZ032", "Plzeňský"},
        {"CZ041", "Karlovarský"}, {"CZ042", "Ústecký"}, {"CZ051", "Liberecký"}, {"CZ052", "Královéhradecký"},
        {"CZ053", "Pardubický"}, {"CZ063", "Vysočina"}, {"CZ064", "Jihomoravský"}, {"CZ071", "Olomoucký"},
        {"CZ072", "Zlínský"}, {"CZ080", "Moravskoslezský"}, {"CZ010", ""}, {"CZ021", ""}};
    // The last two entries expect an empty name. CZ021 is an older code, so a code has to pass
    // through CurrentRegionCode before its name is asked for.
    for (const auto& r : regions) EXPECT_EQ(RegionName(QLatin1String(r.code)), U(r.name)) << r.code;
    EXPECT_EQ(CurrentRegionCode(QStringLiteral("CZ061")), QStringLiteral("CZ063"));
    EXPECT_EQ(CurrentRegionCode(QStringLiteral("CZ062")), QStringLiteral("CZ064"));
    EXPECT_EQ(CurrentRegionCode(QStringLiteral("CZ081")), QStringLiteral("CZ080"));
}

TEST_F(OrgUnits, MissingOfficeListGivesEmptyNameNotACrash)
{
    // Puts an empty table object in place of the office list that SetUp registered, so each lookup
    // below finds no list.
    GlobalniCiselnik()->Set(TCodeList::TB_ORP, TMujTFDQueryTTable());
    group->SetPropertyLongIntByName(QStringLiteral("LLES_URAD"), 1234);
    EXPECT_EQ(Get(group, "LES_URAD_Nazev"), QString());
    EXPECT_EQ(Get(group, "KRAJ"), QStringLiteral("*++"));
    EXPECT_EQ(Get(group, "KRAJ_nazev"), QString());
    // Three reads needed the missing list, but it is reported only once.
    EXPECT_EQ(Messages().size(), 1);
}

}  // namespace

// The cadastral code is one stored field: the stand group names it KU_KOD,
// non-forest land after its kind, and a copy of the record keeps it.
TEST_F(OrgUnits, CadastralCodeIsStoredUnderEveryKindsName)
{
    group->SetPropertyStringByName(QStringLiteral("KU_KOD"), QStringLiteral("654321"));
    EXPECT_EQ(Get(group, "KU_KOD"), QStringLiteral("654321"));
    stand->BezlesiMN()->SetNovyPrvek(QStringLiteral("1"));
    TElement* land = stand->BezlesiMN()->Get(0);
    // Written under the name specific to this kind of land and read back under both names, which
    // shows that they share one field.
    land->SetPropertyStringByName(QStringLiteral("KU_KOD_BZL"), QStringLiteral("700001"));
    EXPECT_EQ(Get(land, "KU_KOD"), QStringLiteral("700001"));
    EXPECT_EQ(Get(land, "KU_KOD_BZL"), QStringLiteral("700001"));
    QStringList stored;
    // Collects the columns that are not aliases. If the second name were also listed as stored,
    // the one field would appear twice among the group's stored columns.
    for (const TColumnRef& c : ColumnsOf(&group->ClassType()))
        if (!(c.def->flags & kColAlias)) stored << QLatin1String(c.def->name);
    EXPECT_EQ(stored.count(QStringLiteral("KU_KOD")), 1);
    EXPECT_FALSE(stored.contains(QStringLiteral("KU_KOD_BZL")));
}
