/*
 * Runs the older set's reader against real Paradox tables and checks the tree it builds and the
 * messages it leaves. A test writes its rows or reshapes a table first, then calls Open for a
 * module over those tables, reads the compartment or header through it, and compares properties,
 * child names and texts found by Said or Messages. Tests on Reader97Unit start from a chain of one
 * row per level and hang their own rows from the ids 10 to 50; tests on Paradox97Test start with a
 * unit row but no compartment. Writing comes before Open throughout, and a table edited by hand is
 * posted and closed before the module opens it.
 */
#include "forest/storage/paradox97/paradox97fixture_test.h"

#include "core/model/element.h"
#include "forest/storage/plan/columns.h"

#include <QFile>

#include <vector>

using namespace p97test;

namespace {

// One compartment (ODD 1, ID 10) with sub-compartment a (20), stand 1 (30),
// stand group 1 (40) and storey 1 (50).
class Reader97Unit : public Paradox97Test {
protected:
    // Lays the chain the other rows hang from: VAZBA holds the ID of the parent row, so 50 leads
    // to 40, 30, 20 and 10, and the compartment's VAZBA 1 is the ID of the unit row. A test that
    // adds a row with one of these numbers as VAZBA places it at that level.
    void SetUp() override
    {
        Paradox97Test::SetUp();
        Row("ODDELENI.DB", {{"ID", 10}, {"VAZBA", 1}, {"ODD", 1}});
        Row("DILEC.DB", {{"ID", 20}, {"VAZBA", 10}, {"DIL", "a"}});
        // Owner 7 is what the land test later expects on the group and on the land records of this
        // stand.
        Row("POROST.DB", {{"ID", 30}, {"VAZBA", 20}, {"POR", "1"}, {"MAJ_KOD", 7}, {"MAJ_DRUH", 2}});
        Row("PS.DB", {{"ID", 40}, {"VAZBA", 30}, {"PSK", "1"}, {"PSK_P", 2.5}});
        Row("ETAZ.DB", {{"ID", 50}, {"VAZBA", 40}, {"ETAZ", "1"}, {"ZAKM", 7}, {"VEK", 45}});
    }
    // Puts the table on its first row before reading, because the reader takes the current row and
    // throws when there is none. The caller has to keep the result alive while it uses the
    // pointers that Stand, Group, Storey and Species take from it.
    std::unique_ptr<TOddeleni> ReadFirst(TOvr& m)
    {
        m.Table(T97::ODD).First();
        return ReadOddeleniVyr97(m);
    }
    // Looks in the first sub-compartment only and does not check odd, so a test asserts the
    // compartment before calling this or the helpers built on it.
    TPorost* Stand(TOddeleni* odd, int i = 0) { return odd->DilecMN()->At(0)->PorostMN()->At(i); }
    TPorostniSkupina* Group(TOddeleni* odd) { return Stand(odd)->PorostniSkupinaMN()->At(0); }
    TEtaz* Storey(TOddeleni* odd) { return Group(odd)->EtazMN()->At(0); }
    // Finds a species of the first storey by its whole trimmed short name, so "SM" does not match
    // "SM s DREV". A miss adds a failure that lists the names present but does not stop the test;
    // the nullptr returned then has to be checked before use.
    TDrevina* Species(TOddeleni* odd, const char* name)
    {
        TDrevinaMN* set = Storey(odd)->DrevinaMN();
        for (int i = 0; i < set->Count(); ++i)
            if (set->KratkeJmeno(set->At(i)).trimmed() == QLatin1String(name)) return set->At(i);
        ADD_FAILURE() << "no species " << name << " among " << Names(set).join(',').toStdString();
        return nullptr;
    }
    // Gives the property's text untrimmed, which is why many comparisons trim it themselves.
    static QString Prop(TElement* e, const char* name)
    {
        return e->GetPropertyStringByName(QLatin1String(name));
    }
};

}  // namespace

TEST_F(Reader97Unit, ReadsTheRowsOfTheCompartmentIntoItsRecords)
{
    // The first line ends in a blank and the expected text has exactly one blank between the
    // words, so the join may neither lose it nor double it.
    Row("POR_POZN.DB", {{"ID", 1}, {"VAZBA", 30}, {"POZNAMKA", "první "}});
    Row("POR_POZN.DB", {{"ID", 2}, {"VAZBA", 30}, {"POZNAMKA", "druhá"}});
    // Two note lines for the group, of which only the first may arrive, unlike the stand's, which
    // are joined.
    Row("PS_POZN.DB", {{"ID", 1}, {"Vazba", 40}, {"Poznamka", "skupina"}});
    Row("PS_POZN.DB", {{"ID", 2}, {"Vazba", 40}, {"Poznamka", "další"}});
    Row("PREKRYV.DB", {{"ID", 70}, {"VAZBA", 30}, {"Ktg_str", "21a"}});
    Row("PREKRYV.DB", {{"ID", 71}, {"VAZBA", 30}, {"Ktg_str", "32c"}});
    Row("DREVINA.DB",
        {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 70}, {"DR_ZAS_CELK", 120}, {"PROC_SOUS", 0}});
    Row("DREVINA.DB", {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 30}});
    // Linked to species row 60, so the damage has to turn up under SM, named by its kind 3.
    Row("POSKOZ.DB", {{"Vazba", 60}, {"Druh_poskozeni", 3}, {"Stupen_poskozeni", 2}});
    // N_Druh_vykonu decides where a NAVRH.DB row ends up: in these tests 12 fills PRO_P, 11 the TV
    // values, 10 the TO values, and 3 and 4 become afforestation. Here the area 0.8 of the row
    // with code 12 is expected back as PRO_P.
    Row("NAVRH.DB",
        {{"ID", 80}, {"Vazba", 50}, {"N_Druh_vykonu", 12}, {"N_Zkratka_dreviny", "000"}, {"N_Plocha", 0.8},
            {"N_Nalehavost", 2}, {"Pocet_Zasahu", 1}});
    // One row feeds two levels: area 1.5 and count 2 go to the storey's TV_P and TV_POC, while
    // volume 14 goes to DR_TV of the species whose code the row carries, BK.
    Row("NAVRH.DB",
        {{"ID", 81}, {"Vazba", 50}, {"N_Druh_vykonu", 11}, {"N_Zkratka_dreviny", "BK"}, {"N_Plocha", 1.5},
            {"N_Nalehavost", 1}, {"Pocet_Zasahu", 2}, {"N_Objem", 14}, {"N_Procento", 10}});
    // DB has no DREVINA.DB row in this storey; the afforestation record takes its name from the
    // proposal alone, and code 3 becomes the storey's ZAL_DRUH.
    Row("NAVRH.DB",
        {{"ID", 82}, {"Vazba", 50}, {"N_Druh_vykonu", 3}, {"N_Zkratka_dreviny", "DB"}, {"N_Procento", 100}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->ODD(), 1);
    TPorost* stand = Stand(odd.get());
    EXPECT_EQ(Prop(stand, "POR_TEXT"), QStringLiteral("první druhá"));
    EXPECT_EQ(Prop(Group(odd.get()), "PSK_TEXT"), QStringLiteral("skupina"));
    EXPECT_EQ(Names(stand->Kategorie1Mn()), QStringList({"21a", "32c"}));
    TEtaz* e = Storey(odd.get());
    EXPECT_EQ(e->GetPropertyIntByName(QStringLiteral("ZAKM")), 7);
    EXPECT_DOUBLE_EQ(e->GetPropertyFloatByName(QStringLiteral("PRO_P")), 0.8);
    EXPECT_DOUBLE_EQ(e->GetPropertyFloatByName(QStringLiteral("TV_P")), 1.5);
    EXPECT_EQ(e->GetPropertyIntByName(QStringLiteral("TV_POC")), 2);
    // No row has code 10, so the regeneration-felling view is empty and the area stays 0.
    EXPECT_DOUBLE_EQ(e->GetPropertyFloatByName(QStringLiteral("TO_P")), 0);
    EXPECT_EQ(Names(e->ZalesneniMN()), QStringList({"DB"}));
    EXPECT_EQ(Prop(e, "ZAL_DRUH").trimmed(), QStringLiteral("3"));
    TDrevina* bk = Species(odd.get(), "BK");
    ASSERT_TRUE(bk);
    EXPECT_EQ(bk->GetPropertyIntByName(QStringLiteral("DR_TV")), 14);
    TDrevina* sm = Species(odd.get(), "SM");
    ASSERT_TRUE(sm);
    // The only row with code 11 names BK, so SM must get 0 and not the 14 of the view's first row.
    EXPECT_EQ(sm->GetPropertyIntByName(QStringLiteral("DR_TV")), 0);
    EXPECT_EQ(Names(sm->PoskozeniMN()), QStringList({"3"}));
    // An empty regeneration-felling view is no fault.
    EXPECT_FALSE(Said(QStringLiteral("chybí v TO"))) << All();
}

TEST_F(Reader97Unit, ValuesAreReadByTheSetsOwnRules)
{
    // Where the older set's rule differs from the writable formats': real
    // numbers as stored (not rounded to 6 decimals), the stock survey year
    // as stored, the kind of use from Vyuziti, the site type among the
    // group's columns, afforestation from NAVRH.DB rows.
    for (const char* file : {"PS.DB", "ETAZ.DB"}) {
        // Changes the row SetUp wrote instead of adding another. Post stores the edit, and Close
        // comes before the module opens the same table further down.
        dx::tables::TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QLatin1String(file));
        t.Open();
        t.First();
        t.Edit();
        if (QLatin1String(file) == QLatin1String("PS.DB")) {
            // The numbers carry digits past the sixth decimal so that rounding would show:
            // 1.23456789 would become 1.234568 and 2.00000049 would become 2. The comparison with
            // EXPECT_DOUBLE_EQ leaves no room for such a difference.
            t.FieldByName(QStringLiteral("PSK_P0")).SetValue(1.23456789);
            t.FieldByName(QStringLiteral("PSK_V")).SetValue(2.00000049);
            t.FieldByName(QStringLiteral("LT")).SetValue(QStringLiteral("5S1"));
            t.FieldByName(QStringLiteral("SLT")).SetValue(QStringLiteral("5S"));
        } else {
            t.FieldByName(QStringLiteral("ETAZ_PP")).SetValue(0.12345678);
            t.FieldByName(QStringLiteral("ETAZ_PS")).SetValue(0.5000004);
            // Two digits on purpose: the property has to read "87", not a year completed to four
            // digits.
            t.FieldByName(QStringLiteral("Rok_zjisteni_zasoby")).SetValue(87);
        }
        t.Post();
        t.Close();
    }
    // The value of Vyuziti is expected in the property BZL_DRUH, so column and property names
    // differ here.
    Row("BEZLESI.DB", {{"ID", 90}, {"VAZBA", 30}, {"BZL", 1}, {"BZL_P0", 0.3000004}, {"Vyuziti", "lo"}});
    Row("DREVINA.DB",
        {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 100}, {"Vi", 1.00000049},
            {"VYCETNI_ZAKLADNA", 12.3456789}});
    // Follow this row to see the mapping: N_Druh_vykonu 4 becomes the storey's ZAL_DRUH and the
    // record's Puvodni_oznaceni, N_Zkratka_dreviny becomes ZAL_DR, N_Procento ZAL_DR_P, N_Plocha
    // ZAL_P and ZpZadTV ZpZadZal.
    Row("NAVRH.DB",
        {{"ID", 82}, {"Vazba", 50}, {"N_Druh_vykonu", 4}, {"N_Zkratka_dreviny", "DB"}, {"N_Procento", 60},
            {"N_Plocha", 0.25000049}, {"ZpZadTV", "2"}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    ASSERT_TRUE(odd);
    TPorostniSkupina* group = Group(odd.get());
    TEtaz* storey = Storey(odd.get());
    // Asserted because At(0) on the next line needs a record to be there.
    ASSERT_EQ(Stand(odd.get())->BezlesiMN()->Count(), 1);
    TBezlesi* barren = Stand(odd.get())->BezlesiMN()->At(0);
    TDrevina* sm = Species(odd.get(), "SM");
    ASSERT_TRUE(sm);
    ASSERT_EQ(storey->ZalesneniMN()->Count(), 1);
    TZalesneni* db = storey->ZalesneniMN()->At(0);
    struct TFloat {
        TElement* record;
        const char* property;
        double value;
    };
    const TFloat floats[] = {
        {group, "PSK_P0", 1.23456789},
        {group, "PSK_V", 2.00000049},
        {storey, "ETAZ_PP", 0.12345678},
        {storey, "ETAZ_PS", 0.5000004},
        {barren, "BZL_P0", 0.3000004},
        {sm, "Vi", 1.00000049},
        {sm, "VYCETNI_ZAKLADNA", 12.3456789},
        {db, "ZAL_P", 0.25000049},
    };
    for (const TFloat& f : floats)
        EXPECT_DOUBLE_EQ(f.record->GetPropertyFloatByName(QLatin1String(f.property)), f.value) << f.property;
    struct TText {
        TElement* record;
        const char* property;
        const char* value;
    };
    const TText texts[] = {
        {storey, "Rok_zjisteni_zasoby", "87"},
        {group, "LT", "5S1"},
        {group, "SLT", "5S"},
        {barren, "BZL_DRUH", "lo"},
        {storey, "ZAL_DRUH", "4"},
        {db, "ZAL_DR", "DB"},
        {db, "ZAL_DR_P", "60"},
        {db, "ZpZadZal", "2"},
    };
    for (const TText& t : texts)
        EXPECT_EQ(Prop(t.record, t.property).trimmed(), QLatin1String(t.value)) << t.property;
    EXPECT_EQ(db->Puvodni_oznaceni().trimmed(), QStringLiteral("4"));
    // Nothing the set has was missed.
    EXPECT_FALSE(Said(QStringLiteral("chybí sloupec"))) << All();
}

TEST_F(Reader97Unit, RepeatedDesignationsFollowTheSetsRules)
{
    // Three rows numbered 5 are all kept and told apart by a letter, giving 5, 5a and 5b in row
    // order. The fourth row, with number 0, must give no record at all.
    Row("BEZLESI.DB", {{"ID", 90}, {"VAZBA", 30}, {"BZL", 5}});
    Row("BEZLESI.DB", {{"ID", 91}, {"VAZBA", 30}, {"BZL", 5}});
    Row("BEZLESI.DB", {{"ID", 92}, {"VAZBA", 30}, {"BZL", 5}});
    Row("BEZLESI.DB", {{"ID", 93}, {"VAZBA", 30}, {"BZL", 0}});
    // The first SM is a 100 % snag: it makes way, the second is SM.
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 60}, {"PROC_SOUS", 100}});
    Row("DREVINA.DB", {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 40}});
    // The third SM has no name left to take: row 60 has become "SM s DREV" and row 61 holds "SM",
    // so this one is dropped and reported as a duplicate.
    Row("DREVINA.DB", {{"ID", 62}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 10}});
    // Unlike barren land, a repeated stand or group is not renamed: one record stays and a message
    // tells of the other.
    Row("POROST.DB", {{"ID", 31}, {"VAZBA", 20}, {"POR", "1"}});  // a second stand 1
    Row("PS.DB", {{"ID", 41}, {"VAZBA", 30}, {"PSK", "1"}});      // a second group 1
    // A repeated category ends the stand's categories: 32c is not read.
    Row("PREKRYV.DB", {{"ID", 70}, {"VAZBA", 30}, {"Ktg_str", "21a"}});
    Row("PREKRYV.DB", {{"ID", 71}, {"VAZBA", 30}, {"Ktg_str", "21a"}});
    Row("PREKRYV.DB", {{"ID", 72}, {"VAZBA", 30}, {"Ktg_str", "32c"}});
    // A repeated sub-compartment row is skipped silently, with its stands.
    Row("DILEC.DB", {{"ID", 21}, {"VAZBA", 10}, {"DIL", "a"}});
    Row("POROST.DB", {{"ID", 32}, {"VAZBA", 21}, {"POR", "7"}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    ASSERT_TRUE(odd);
    TPorost* stand = Stand(odd.get());
    EXPECT_EQ(Names(stand->BezlesiMN()), QStringList({"5", "5a", "5b"}));
    EXPECT_TRUE(Said(QStringLiteral("vyskytuje se chybné označení bezlesi."))) << All();
    EXPECT_EQ(odd->DilecMN()->At(0)->PorostMN()->Count(), 1);
    EXPECT_TRUE(Said(QStringLiteral("vyskytuje se duplicitní označení porostu."))) << All();
    EXPECT_EQ(stand->PorostniSkupinaMN()->Count(), 1);
    EXPECT_TRUE(Said(QStringLiteral("vyskytuje se duplicitní označení porostní skupiny."))) << All();
    QStringList species = Names(Storey(odd.get())->DrevinaMN());
    // Sorted because the test is about which names exist, not about the order of the species.
    species.sort();
    EXPECT_EQ(species, QStringList({"SM", "SM s DREV"}));
    EXPECT_TRUE(Said(QStringLiteral("vyskytuje se duplicitní drevina."))) << All();
    EXPECT_EQ(Names(stand->Kategorie1Mn()), QStringList({"21a"}));
    // The message names the repeated category.
    EXPECT_TRUE(Said(stand->CeleOznaceni()
        + QStringLiteral(" KTG:\"21a\" vyskytuje se duplicitní označení kategorie v překryvu.")))
        << All();
    ASSERT_EQ(odd->DilecMN()->Count(), 1);
    // Stand 7 hangs from the repeated row 21; its name would appear here if that row's stands were
    // merged into the sub-compartment that was kept.
    EXPECT_EQ(Names(odd->DilecMN()->At(0)->PorostMN()), QStringList({"1"}));
}

TEST_F(Reader97Unit, ASpeciesMissingFromTheRegenerationFellingIsTold)
{
    Row("DREVINA.DB", {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 60}});
    Row("DREVINA.DB", {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 40}});
    // The view for code 10 now has a row, for BK alone. That is what makes the absence of SM worth
    // a message; with no such row at all nothing is said, as the first test checks.
    Row("NAVRH.DB",
        {{"ID", 80}, {"Vazba", 50}, {"N_Druh_vykonu", 10}, {"N_Zkratka_dreviny", "BK"}, {"N_Plocha", 1.25},
            {"N_Objem", 33}, {"Duvod", 4}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    ASSERT_TRUE(odd);
    EXPECT_EQ(Species(odd.get(), "BK")->GetPropertyIntByName(QStringLiteral("DR_TO")), 33);
    TDrevina* sm = Species(odd.get(), "SM");
    ASSERT_TRUE(sm);
    EXPECT_EQ(sm->GetPropertyIntByName(QStringLiteral("DR_TO")), 0);
    // The whole sentence is matched, including the blank before the full stop. Exactly one hit is
    // allowed, since BK has its row, and the message has to begin with the full designation of SM.
    const QStringList told
        = Messages().filter(QStringLiteral("chybí v TO dřevina . Zruš TO a navrhni jej znovu."));
    ASSERT_EQ(told.size(), 1) << All();
    EXPECT_TRUE(told.first().startsWith(sm->CeleOznaceni())) << told.first().toStdString();
    EXPECT_DOUBLE_EQ(Storey(odd.get())->GetPropertyFloatByName(QStringLiteral("TO_P")), 1.25);
    EXPECT_EQ(Prop(Storey(odd.get()), "TO_DUVOD").trimmed(), QStringLiteral("4"));
}

TEST_F(Reader97Unit, OrganisationalLevelsAreReadWhenEitherIsAboveZero)
{
    struct TCase {
        int level1, level2;
        QStringList names;
    };
    // A 0 in the first level counts as a name once the second is above 0, so 0 and 3 give both,
    // while 4 and 0 give only "4". Two zeros give nothing, and equal levels give one record.
    const TCase cases[] = {{0, 3, {"0", "3"}}, {4, 0, {"4"}}, {0, 0, {}}, {2, 2, {"2"}}};
    for (const TCase& c : cases) {
        // Each pass rewrites the same stand row and opens a fresh module; the module of the pass
        // before is gone by then, as it lived inside the loop body.
        dx::tables::TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QStringLiteral("POROST.DB"));
        t.Open();
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("ORG_UROVEN1")).SetValue(c.level1);
        t.FieldByName(QStringLiteral("ORG_UROVEN2")).SetValue(c.level2);
        t.Post();
        t.Close();
        auto m = Open();
        auto odd = ReadFirst(*m);
        ASSERT_TRUE(odd);
        TPorost* stand = Stand(odd.get());
        EXPECT_EQ(Names(stand->Org_UrovenMnKdyzJe()), c.names) << c.level1 << "/" << c.level2;
    }
}

TEST_F(Reader97Unit, LandOfTheCompartmentGoesToItsFirstStandWithItsOwner)
{
    // A second stand with another owner, so that the checks can tell the compartment's first stand
    // from the stand a record belongs to.
    Row("POROST.DB", {{"ID", 31}, {"VAZBA", 20}, {"POR", "2"}, {"MAJ_KOD", 9}});
    // VAZBA 10 links the land to the compartment, not to a stand. Its Kategorie holds two codes
    // parted by a slash, which have to come out as two categories.
    Row("JINE_POZ.DB", {{"ID", 95}, {"VAZBA", 10}, {"JP", 1}, {"JP_P", 0.3}, {"Kategorie", "21a/32c"}});
    Row("JINE_POZ.DB", {{"ID", 96}, {"VAZBA", 10}, {"JP", 1}, {"JP_P", 0.2}});
    Row("OST_POZ.DB", {{"ID", 97}, {"VAZBA", 10}, {"OST", 2}, {"OST_P", 0.4}});
    Row("OST_POZ.DB", {{"ID", 98}, {"VAZBA", 10}, {"OST", 2}, {"OST_P", 0.5}});
    Row("BEZLESI.DB", {{"ID", 90}, {"VAZBA", 31}, {"BZL", 1}, {"BZL_P", 0.1}});
    auto m = Open();
    auto odd = ReadFirst(*m);
    ASSERT_TRUE(odd);
    TPorost* first = Stand(odd.get(), 0);
    // Makes sure the first stand is the one with owner 7 before the owner checks below rely on it.
    ASSERT_EQ(first->POR().trimmed(), QStringLiteral("1"));
    ASSERT_EQ(first->JinyPozemekMN()->Count(), 2);
    // Gathers the categories of both records, so the check holds whichever record carries them,
    // but each code may occur only once across the two.
    QStringList categories = Names(first->JinyPozemekMN()->At(0)->Kategorie1Mn())
        + Names(first->JinyPozemekMN()->At(1)->Kategorie1Mn());
    categories.sort();
    EXPECT_EQ(categories, QStringList({"21a", "32c"}));
    // Other areas of one number are each kept, as other land is.
    ASSERT_EQ(first->OstatniMN()->Count(), 2);
    EXPECT_DOUBLE_EQ(first->OstatniMN()->At(0)->GetPropertyFloatByName(QStringLiteral("OST_P")), 0.4);
    EXPECT_DOUBLE_EQ(first->OstatniMN()->At(1)->GetPropertyFloatByName(QStringLiteral("OST_P")), 0.5);
    // The land is given to one stand and not repeated under the others.
    EXPECT_EQ(Stand(odd.get(), 1)->JinyPozemekMN()->Count(), 0);
    // Each land record has its stand's owner after transformation.
    EXPECT_EQ(Prop(first->JinyPozemekMN()->At(0), "MAJ_KODtransf").trimmed(), QStringLiteral("7"));
    EXPECT_EQ(Prop(first->OstatniMN()->At(0), "MAJ_KODtransf").trimmed(), QStringLiteral("7"));
    EXPECT_EQ(Prop(Group(odd.get()), "MAJ_KODtransf").trimmed(), QStringLiteral("7"));
    TBezlesi* barren = Stand(odd.get(), 1)->BezlesiMN()->At(0);
    // This barren land hangs from stand 2, so its owner is 9; a reader that took the owner from
    // the compartment's first stand would give 7.
    EXPECT_EQ(Prop(barren, "MAJ_KODtransf").trimmed(), QStringLiteral("9"));
}

TEST_F(Reader97Unit, ACompartmentIsFoundByItsNumberOnly)
{
    Row("ODDELENI.DB", {{"ID", 11}, {"VAZBA", 1}, {"ODD", 4}});
    Row("ODDELENI.DB", {{"ID", 12}, {"VAZBA", 2}, {"ODD", 9}});  // another unit's
    auto m = Open();
    auto four = ReadOddeleniByNumberVyr97(QStringLiteral("4"), *m);
    ASSERT_TRUE(four);
    EXPECT_EQ(four->ODD(), 4);
    // Blanks around the number are ignored. The lookup also goes back to a row before the one
    // found last, so it does not depend on where the table stands.
    EXPECT_TRUE(ReadOddeleniByNumberVyr97(QStringLiteral(" 1 "), *m));
    EXPECT_FALSE(ReadOddeleniByNumberVyr97(QStringLiteral("5"), *m));
    // Number 9 exists in ODDELENI.DB but under VAZBA 2, so the search has to keep to the open
    // unit.
    EXPECT_FALSE(ReadOddeleniByNumberVyr97(QStringLiteral("9"), *m));
    EXPECT_FALSE(ReadOddeleniByNumberVyr97(QStringLiteral("99"), *m));
    // Text that is no number gives nullptr like an unknown number does, not an exception.
    EXPECT_FALSE(ReadOddeleniByNumberVyr97(QStringLiteral("x"), *m));
}

// Guards the column table from both sides. Whoever adds a column to one of these tables has to
// give it a plan entry for P97 or list it in notByEntries, and whoever adds an entry for a column
// listed there has to take it off the list.
TEST_F(Paradox97Test, EveryColumnOfTheSetsLevelTablesIsReadAndEveryEntryFindsItsColumn)
{
    // The older set's columns are the plan's entries that name the set:
    // each column of a level's table is read by such an entry or by the
    // reader's own steps (or left as the set's reader always left it), and
    // each such entry names a column the table has.
    struct TLevelTable {
        // One table may be served by several plans, as SK is by Skupina and ArealPS; their entries
        // are pooled before the table's columns are checked against them.
        T97 table;
        std::vector<TPlanTable> plans;
        QStringList notByEntries;
    };
    const TLevelTable levels[] = {
        {T97::ODD, {TPlanTable::Oddeleni}, {}},
        {T97::DL, {TPlanTable::Dilec}, {}},
        // The levels in code; the categories are the overlap rows'.
        {T97::Porost, {TPlanTable::Porost}, {"ORG_UROVEN1", "ORG_UROVEN2", "KATEGORIE", "Ktg_str"}},
        {T97::PREKRYV, {TPlanTable::Prekryv}, {}},
        // The owner is the stand's.
        {T97::SK, {TPlanTable::Skupina, TPlanTable::ArealPS}, {"MAJ_KOD", "OLH"}},
        {T97::BZL, {TPlanTable::Bezlesi, TPlanTable::ArealBZL}, {"MAJ_KOD", "MAJ_DRUH"}},
        {T97::Jine, {TPlanTable::JinyPozemek, TPlanTable::ArealJP}, {"MAJ_KOD", "MAJ_DRUH", "Kategorie"}},
        {T97::OST, {TPlanTable::Ostatni, TPlanTable::ArealOST}, {"MAJ_KOD", "MAJ_DRUH"}},
        {T97::ETAZ, {TPlanTable::Etaz}, {"HOSP_ZP"}},
        {T97::DR, {TPlanTable::Drevina}, {}},
        // The storey's and the species' proposals are read in code.
        {T97::ZAL, {TPlanTable::Zalesneni},
            {"N_Nalehavost", "N_Objem", "N_ObjemHa", "Pocet_Zasahu", "Duvod", "Druh"}},
        {T97::Poskoz, {TPlanTable::Poskozeni}, {}},
    };
    auto m = Open();
    for (const TLevelTable& l : levels) {
        dx::tables::TTable& t = m->Table(l.table);
        ASSERT_TRUE(t.Active()) << int(l.table);
        QStringList entries;
        for (TPlanTable p : l.plans) {
            const TPlanTableInfo& info = PlanColumns(p);
            for (int i = 0; i < info.count; ++i) {
                const TPlanColumn& c = info.cols[i];
                // Entries without a column, or not meant for this set, say nothing about its
                // tables and are passed over.
                if (!c.column || !PlanFormatHas(c, TPlanFormat::P97)) continue;
                // Upper case on both sides, since the spelling of the names varies between tables,
                // as VAZBA and Vazba do.
                entries << QString::fromLatin1(c.column).toUpper();
                EXPECT_TRUE(t.FindField(QLatin1String(c.column)))
                    << t.TableName().toStdString() << " has no " << c.column << " (" << info.name << ")";
            }
        }
        for (const auto& f : t.FieldDefs()) {
            const QString name = f.Name.toUpper();
            // ID and VAZBA carry the links between rows and are not expected among the entries.
            if (name == QLatin1String("ID") || name == QLatin1String("VAZBA")) continue;
            const bool byEntry = entries.contains(name);
            const bool byCode = l.notByEntries.contains(f.Name, Qt::CaseInsensitive);
            // The two flags must differ. MAJ_KOD of BEZLESI.DB passes as false and true; both true
            // means the column is read twice, both false that nobody reads it.
            EXPECT_NE(byEntry, byCode) << t.TableName().toStdString() << "." << f.Name.toStdString()
                                       << (byEntry ? " is read twice" : " is not read");
        }
    }
}

TEST_F(Paradox97Test, TheHeaderTakesItsOriginOrTheSetsName)
{
    struct TCase {
        QVariant stored;
        const char* origin;
    };
    // An empty origin and the text "0" both stand for none and give "VYR 97"; other text is kept
    // as it is.
    const TCase cases[]
        = {{QString(), "VYR 97"}, {QStringLiteral("0"), "VYR 97"}, {QStringLiteral("LHP 93"), "LHP 93"}};
    for (const TCase& c : cases) {
        dx::tables::TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QStringLiteral("LHC.DB"));
        t.Open();
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("Puv_Dat")).SetValue(c.stored);
        // Both are set because the reader makes both -1 when either cannot be read.
        t.FieldByName(QStringLiteral("ETAT_TO")).SetValue(310);
        t.FieldByName(QStringLiteral("ETAT_TV")).SetValue(210);
        t.Post();
        t.Close();
        auto m = Open();
        // A new unit for each case, so a value left from the one before cannot make a check pass.
        TLHC unit;
        ReadLHCHeaderVyr97(unit, *m);
        EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("PUVOD_DAT")), QLatin1String(c.origin));
        // Code, name and ID are not written here; they come from the unit row the base fixture
        // already has.
        EXPECT_EQ(unit.GetPropertyIntByName(QStringLiteral("LHC_KOD")), 601000);
        EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("LHC_NAZ")).trimmed(), QStringLiteral("Stará"));
        EXPECT_EQ(unit.GetPropertyIntByName(QStringLiteral("ETAT_TO")), 310);
        EXPECT_EQ(unit.RId(), 1);
    }
}

TEST_F(Paradox97Test, ATableOfOtherColumnsIsNamedAndNotOpened)
{
    using dx::tables::TFieldType;
    // Remade with three columns only, so the layout check in Open has to refuse the table.
    Remake("PS.DB",
        {{QStringLiteral("VAZBA"), TFieldType::ftFloat, 0, false},
            {QStringLiteral("PSK"), TFieldType::ftString, 10, false},
            {QStringLiteral("ID"), TFieldType::ftFloat, 0, false}});
    try {
        Open();
        // FAIL leaves the test by returning, so the handler below is reached only when Open
        // throws. An exception of another type is not caught here and fails the test too.
        FAIL() << "opened";
    } catch (const EOvr97Layout& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PS.DB"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("PSK"))) << e.Message().toStdString();
    }
}

TEST_F(Paradox97Test, LateColumnsMayBeMissingAndReadEmpty)
{
    using dx::tables::TFieldType;
    // BEZLESI.DB without Vyuziti, JINE_POZ.DB without Vyuziti and Kategorie.
    for (const char* file : {"BEZLESI.DB", "JINE_POZ.DB"}) {
        dx::tables::TTable t;
        t.SetDatabaseName(m_data);
        t.SetTableName(QLatin1String(file));
        t.Open();
        // The definitions are copied, so they outlive the Close that comes before the table is
        // remade. The filter takes out both late names, whichever of them the table has.
        std::vector<dx::tables::TFieldDef> kept;
        for (const auto& f : t.FieldDefs())
            if (f.Name != QLatin1String("Vyuziti") && f.Name != QLatin1String("Kategorie")) kept.push_back(f);
        t.Close();
        Remake(file, kept);
    }
    auto m = Open();
    EXPECT_TRUE(m->Table(T97::BZL).Active());
    // The table opens although the column is gone, and FindField gives null for it, so code that
    // reads a late column has to expect that.
    EXPECT_FALSE(m->Table(T97::BZL).FindField(QStringLiteral("Vyuziti")));
    EXPECT_TRUE(m->Table(T97::Jine).Active());
}

TEST_F(Paradox97Test, MissingOrganisationalListsAreToldAndLeftOut)
{
    // Removed before Open, since the module looks for its lists then. A missing list costs a
    // message and a null table, where a wrong layout in the test above stops the opening; the
    // other lists stay usable.
    QFile::remove(m_phs + QStringLiteral("/ORGUR2.DB"));
    auto m = Open();
    EXPECT_TRUE(m->SettingsTable(QStringLiteral("ORGUR1")));
    EXPECT_FALSE(m->SettingsTable(QStringLiteral("ORGUR2")));
    EXPECT_TRUE(Said(QStringLiteral("ORGUR2.DB"))) << All();
    EXPECT_TRUE(m->CodeList(QStringLiteral("CIS_LT")));
}

TEST_F(Paradox97Test, EmptyAndClosedDataSetsAreEmpty)
{
    auto m = Open();
    dx::tables::TTable& odd = m->Table(T97::ODD);
    // Open but without rows, because this test does not use the fixture that adds a compartment.
    EXPECT_TRUE(DataSetIsEmpty(odd));
    EXPECT_FALSE(DataSetIsEmpty(m->Table(T97::LHC)));
    // The unit row is still in the file; closing alone makes the data set count as empty, so
    // callers need not ask Active first.
    m->Table(T97::LHC).Close();
    EXPECT_TRUE(DataSetIsEmpty(m->Table(T97::LHC)));
}
