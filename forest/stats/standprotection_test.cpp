// Stand categories, statuses and protection rows on compartments built in
// memory.
#include "forest/stats/standprotection.h"

#include "forest/records/multivalue.h"
#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

#include <QTemporaryDir>

namespace {

// Checks the rows made for special categories, statuses and protection codes, on compartments put
// together in memory. The helpers add categories, statuses and further stands, Spust runs the
// statistic over one or more compartments, and Items gives typed access to the result. The tests
// cover the order and numbering of rows, the choice of the land record the codes are read from,
// and the written table.
class StandProtection : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// The codes keep their order in the list, and the rows and their numbers follow it.
void Categories(TPorost* por, std::initializer_list<const char*> codes)
{
    for (const char* code : codes) {
        auto* k = new TKategorie1();
        por->Kategorie1Mn()->AddElement(k);
        k->Texts().Set(TKategorie1_FKATEGORIE, QLatin1String(code));
    }
}

void Statuses(TPorost* por, std::initializer_list<const char*> codes)
{
    for (const char* code : codes) {
        auto* z = new TZvlSt();
        por->ZvlStMn()->AddElement(z);
        z->Texts().Set(TZvlSt_FZVL_STATUT, QLatin1String(code));
    }
}

// Always goes into the first sub-compartment, so stands of one test differ only by their mark.
TPorost* NewStand(TTestOddeleni& c, const QString& mark)
{
    auto* por = new TPorost();
    c.odd->DilecMN()->At(0)->PorostMN()->AddElement(por);
    por->SetPOR(mark);
    return por;
}

// One set takes in all the compartments given: the input is replaced before each PripoctiOddeleni,
// and the rows add up in the same set.
std::unique_ptr<TKategPorMN> Spust(std::initializer_list<TOddeleni*> compartments)
{
    auto set = std::make_unique<TKategPorMN>();
    set->ProvadetVypocet = true;
    for (TOddeleni* c : compartments) {
        set->SetInputOddeleni(c);
        set->PripoctiOddeleni();
    }
    return set;
}

// The pointers still belong to the set and hold only while it lives. An item of another class
// would show up as null.
std::vector<TKategPor*> Items(TKategPorMN& set)
{
    std::vector<TKategPor*> items;
    for (int i = 0; i < set.Count(); ++i) items.push_back(dynamic_cast<TKategPor*>(set.Get(i)));
    return items;
}

TEST_F(StandProtection, RowsOfAStandInOrderAndNumbered)
{
    TTestOddeleni c(3, QStringLiteral("B"), QStringLiteral("2"));
    Categories(c.por, {"10", "32a", "21C"});
    Statuses(c.por, {"5a"});
    TPorostniSkupina* first = c.Skupina(QStringLiteral("1"));
    // The code is given as text and appended to the record's list.
    first->EVL_KODmn()->SetPridejCislo_LongInt(QStringLiteral("7"));
    // A code 0 stands for none, as in the single codes: no row.
    first->NPP_KODmn()->SetPridejCislo_LongInt(QStringLiteral("0"));
    // Makes sure the 0 really is an entry in the list; with an empty list the absence of an NPP
    // row would prove nothing.
    ASSERT_EQ(first->NPP_KODmn()->Count(), 1);
    first->m_cPlosny.FCHKO_KOD = 1;
    first->m_cPlosny.FCHKO_Z_KOD = 2;
    // A later group's codes are not read.
    TPorostniSkupina* second = c.Skupina(QStringLiteral("2"));
    // If this group were read as well, a sixth row, "PO" with code 9, would appear.
    second->m_cPlosny.FPO_KOD = 9;
    // Only the ordinary category: no row at all.
    TPorost* plain = NewStand(c, QStringLiteral("3"));
    Categories(plain, {"10"});

    const auto set = Spust({c.odd.get()});
    const std::vector<TKategPor*> items = Items(*set);
    // Two categories without the "10", one status, the EVL code and the CHKO code. The plain stand
    // adds nothing.
    ASSERT_EQ(items.size(), 5u);
    struct Row {
        qint32 id;
        const char* kategorie;
        qint32 zvlSt;
        qint32 specOchr;
        const char* zona;
        const char* ochrPrir;
    };
    // The numbers run on across the kinds of fact, and a row fills only the fields of its own
    // kind. Status "5a" arrives as 5, and only the CHKO row has a zone.
    const Row expected[] = {
        {1, "32a", 0, 0, "", ""},
        {2, "21C", 0, 0, "", ""},
        {3, "", 5, 0, "", ""},
        {4, "", 0, 7, "", "EVL"},
        {5, "", 0, 1, "2", "CHKO"},
    };
    for (size_t i = 0; i < 5; ++i) {
        const TKategPor* it = items[i];
        EXPECT_EQ(it->NOdd, 3);
        EXPECT_EQ(it->NDil, QStringLiteral("B"));
        EXPECT_EQ(it->NPor, QStringLiteral("2"));
        EXPECT_EQ(it->NId, expected[i].id);
        EXPECT_EQ(it->NKategorie, QLatin1String(expected[i].kategorie)) << i;
        EXPECT_EQ(it->NZvlSt, expected[i].zvlSt) << i;
        EXPECT_EQ(it->NSpecOchr, expected[i].specOchr) << i;
        EXPECT_EQ(it->NZona, QLatin1String(expected[i].zona)) << i;
        EXPECT_EQ(it->NOchrPrir, QLatin1String(expected[i].ochrPrir)) << i;
        EXPECT_TRUE(it->NPskBzlJp.isEmpty());
    }
}

TEST_F(StandProtection, ProtectionFromTheFirstLandRecordWhenThereAreNoGroups)
{
    TTestOddeleni c(1);
    auto* bzl = new TBezlesi();
    c.por->BezlesiMN()->AddElement(bzl);
    // Set before the NPP code below, yet its row comes second: the order follows the statistic's
    // fixed sequence of kinds, not the order of entry.
    bzl->m_cPlosny.FPR_KOD = 4;
    bzl->NPP_KODmn()->SetPridejCislo_LongInt(QStringLiteral("8"));
    auto* jp = new TJinyPozemek();
    c.por->JinyPozemekMN()->AddElement(jp);
    // Must not show up for this stand, because its non-forest plot is chosen before other land.
    jp->m_cPlosny.FSCHU_KOD = 6;
    // Other land only: read from it.
    TPorost* other = NewStand(c, QStringLiteral("2"));
    auto* jp2 = new TJinyPozemek();
    other->JinyPozemekMN()->AddElement(jp2);
    jp2->m_cPlosny.FSCHU_KOD = 6;
    // With no groups and no non-forest plots, this record is the one read, and both of its codes
    // count.
    jp2->NPR_KODmn()->SetPridejCislo_LongInt(QStringLiteral("3"));

    const auto set = Spust({c.odd.get()});
    const std::vector<TKategPor*> items = Items(*set);
    // Two rows from the first stand's non-forest plot and two from the second stand's other land.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->NOchrPrir, QStringLiteral("NPP"));
    EXPECT_EQ(items[0]->NSpecOchr, 8);
    EXPECT_EQ(items[1]->NOchrPrir, QStringLiteral("PR"));
    EXPECT_EQ(items[1]->NSpecOchr, 4);
    EXPECT_EQ(items[1]->NId, 2);
    EXPECT_EQ(items[2]->NPor, QStringLiteral("2"));
    EXPECT_EQ(items[2]->NOchrPrir, QStringLiteral("NPR"));
    // The numbering starts again at 1 for the second stand.
    EXPECT_EQ(items[2]->NId, 1);
    EXPECT_EQ(items[3]->NOchrPrir, QStringLiteral("SCHU"));
    EXPECT_EQ(items[3]->NSpecOchr, 6);
}

TEST_F(StandProtection, TableKeepsLongMarksWhole)
{
    // Marks longer than the one character of the table's fields are
    // written in full, and the key of two stands stays apart.
    TTestOddeleni c(12, QStringLiteral("AB"), QStringLiteral("10"));
    // Neither code is the ordinary "10", so each stand gives exactly one row.
    Categories(c.por, {"32a"});
    TPorost* other = NewStand(c, QStringLiteral("11"));
    Categories(other, {"32e"});
    const auto set = Spust({c.odd.get()});
    QTemporaryDir dir;
    // Both formats are checked by row position. That works because the order of appending and the
    // key order agree: stand "10" comes before "11".
    for (const char* file : {"KategPor.db", "KategPor.dbf"}) {
        const TCilTabulky cil {dir.path(), QLatin1String(file)};
        const TReadTable t = ReadResultTable(set->DoTabulky(&cil));
        ASSERT_TRUE(t.ok) << file;
        EXPECT_EQ(t.fields,
            (QStringList {"ODD", "DIL", "POR", "ID", "PskBzlJp", "KATEGORIE", "Org_Ur2", "SpecOchr", "ZONA",
                "OchrPrir", "OchrJmeno"}));
        ASSERT_EQ(t.rows.size(), 2u) << file;
        EXPECT_EQ(t.At(0, QStringLiteral("DIL")).toString(), QStringLiteral("AB"));
        EXPECT_EQ(t.At(0, QStringLiteral("POR")).toString(), QStringLiteral("10"));
        EXPECT_EQ(t.At(1, QStringLiteral("POR")).toString(), QStringLiteral("11"));
        EXPECT_EQ(t.At(1, QStringLiteral("KATEGORIE")).toString(), QStringLiteral("32e"));
        // Both rows have number 1, so only POR keeps their keys apart. Cut to one character, "10"
        // and "11" would both be "1" and the keys would be the same.
        EXPECT_EQ(t.At(1, QStringLiteral("ID")).toInt(), 1);
    }
}

}  // namespace
