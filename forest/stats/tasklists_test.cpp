// The task lists on compartments built in memory.
#include "forest/stats/tasklists.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// Checks the task lists on small compartments put together in memory, with the values set directly
// on the storeys, species and records. Spocti runs one list over a compartment, and the tests then
// compare its items, the layout of its table and, in some cases, a Paradox file written to a
// temporary directory and read back. The cases sit mostly on the limits: age 40 and 41, an area of
// exactly 0.001, a count of 0 and texts without digits. The classes are registered anew before
// each test.
class TaskLists : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// The switch has to be on before the compartment is counted: a list whose ProvadetVypocet is left
// alone stays empty, as the last test shows.
template <class S> std::unique_ptr<S> Spocti(TOddeleni* c)
{
    auto set = std::make_unique<S>();
    set->ProvadetVypocet = true;
    set->SetInputOddeleni(c);
    set->PripoctiOddeleni();
    return set;
}

// Gives null for an item of another class; the tests that use the result directly rely on the list
// holding TUkoly items.
TUkoly* Item(TStatistikaMN& set, int i) { return dynamic_cast<TUkoly*>(set.Get(i)); }

QStringList Storeys(TStatistikaMN& set)
{
    // Each entry reads "storey:kind". Only the combined tending list fills in the kind, so entries
    // of the other lists end with the colon, as in "1:".
    QStringList out;
    for (int i = 0; i < set.Count(); ++i)
        if (TUkoly* u = Item(set, i)) out << u->NEtaz.trimmed() + QLatin1Char(':') + u->NTypZasahu;
    return out;
}

// One compartment with six storeys goes through four lists, so the same storey can be followed
// from one list to the next: storey 4, aged 15 with both tasks, is expected in three of them and
// missing from the list over 40 years.
TEST_F(TaskLists, TendingByAgeAndCleaningsBeforeTendingInOneList)
{
    TTestOddeleni c(7);
    TPorostniSkupina* g = c.Skupina(QStringLiteral("1"), 3.0);
    TEtaz* e40 = c.Etaz(g, QStringLiteral("1"), 40, 1.0);
    e40->m_c.FTV_P = 0.8;
    e40->m_c.FTV_POC = 2;
    TEtaz* e41 = c.Etaz(g, QStringLiteral("2"), 41, 1.0);
    e41->m_c.FTV_P = 0.5;
    e41->m_c.FTV_POC = 1;
    // No tending area, but a tending volume on its species: listed with area 0.
    TEtaz* vol = c.Etaz(g, QStringLiteral("3"), 60, 1.0);
    // The volume sits on the species and not on the storey, so this storey can pass only through
    // the second half of MaTV.
    c.Drevina(vol, QStringLiteral("SM"), 100)->m_c.FDR_TV2 = 12;
    // A cleaning just over the threshold and a tending felling: two rows.
    TEtaz* both = c.Etaz(g, QStringLiteral("4"), 15, 1.0);
    both->m_c.FPRO_P = 0.0015;
    both->m_c.FPRO_POC = 1;
    both->m_c.FTV_P = 0.3;
    both->m_c.FTV_POC = 0;  // a count of 0: area 0
    // Exactly 0.001 ha does not count; an area that is not a number does.
    TEtaz* edge = c.Etaz(g, QStringLiteral("5"), 10, 1.0);
    // Both areas lie on the limit, so storey 5 must be missing from all four lists.
    edge->m_c.FPRO_P = 0.001;
    edge->m_c.FTV_P = 0.001;
    TEtaz* nan = c.Etaz(g, QStringLiteral("6"), 10, 1.0);
    // Only the cleaning area is set, so storey 6 shows up among the cleanings and not in the lists
    // by age.
    nan->m_c.FPRO_P = std::numeric_limits<double>::quiet_NaN();

    auto do40 = Spocti<TUkolyTVDo40MN>(c.odd.get());
    auto nad40 = Spocti<TUkolyTVNad40MN>(c.odd.get());
    auto tv = Spocti<TUkolyTVMN>(c.odd.get());
    auto pror = Spocti<TUkolyProrezMN>(c.odd.get());
    // Storeys aged 40 and 15 fall on this side and those aged 41 and 60 on the other, which fixes
    // the limit of 40 as inclusive.
    EXPECT_EQ(Storeys(*do40), (QStringList {"1:", "4:"}));
    EXPECT_EQ(Storeys(*nad40), (QStringList {"2:", "3:"}));
    EXPECT_EQ(Storeys(*pror), (QStringList {"4:", "6:"}));
    EXPECT_EQ(Storeys(*tv),
        (QStringList {
            "1:Těž.vych.", "2:Těž.vych.", "3:Těž.vych.", "4:Prořezavka", "4:Těž.vych.", "6:Prořezavka"}));

    // Area = count x area of one intervention; the volume of the species.
    EXPECT_DOUBLE_EQ(Item(*do40, 0)->NPlochaTezby, 1.6);
    EXPECT_EQ(Item(*do40, 0)->NNasobnost, 2);
    // Item 1 is storey 3, listed for its volume alone: the area stays 0 while the volume of 12
    // comes through.
    EXPECT_DOUBLE_EQ(Item(*nad40, 1)->NPlochaTezby, 0.0);
    EXPECT_EQ(Item(*nad40, 1)->NObjemTezby, 12);
    EXPECT_DOUBLE_EQ(Item(*do40, 1)->NPlochaTezby, 0.0);
    // Items 0 to 2 are the tending fellings of storeys 1 to 3, so item 3 is the cleaning of storey
    // 4: 1 x 0.0015, with no volume.
    EXPECT_DOUBLE_EQ(Item(*tv, 3)->NPlochaTezby, 0.0015);
    EXPECT_EQ(Item(*tv, 3)->NObjemTezby, 0);

    // The table of the tending list: both rows of storey 4 with IDs n, n+1,
    // the cleaning first; ZASAH and no TEXT.
    const TStatTabulka t = tv->Tabulka();
    QStringList names;
    for (const TStatPole& f : t.fields) names << f.name;
    EXPECT_EQ(names,
        (QStringList {"SPRAVA", "REVIR", "ODD", "DIL", "POR", "PSK", "ETAZ", "ID", "VEK", "PSK_P", "ZAS_CEL",
            "PROC_HS", "PLOCHA_TEZ", "OBJEM_TEZ", "NALEHAVOST", "NASOBNOST", "ZASAH"}));
    ASSERT_EQ(t.rows.size(), 6u);
    // Column 7 is ID and column 16 is ZASAH, counted from 0 in the field list above. IDs also
    // start at 0, so the fourth row carries 3.
    EXPECT_EQ(t.rows[3][7].toInt(), 3);
    EXPECT_EQ(t.rows[4][7].toInt(), 4);
    EXPECT_EQ(t.rows[3][16].toString(), QString::fromUtf8("Prořezavka"));
    EXPECT_EQ(t.rows[4][16].toString(), QString::fromUtf8("Těž.vych."));
    EXPECT_EQ(t.primaryIndex, QStringLiteral("SPRAVA;REVIR;ODD;DIL;POR;PSK;ETAZ;ID"));
}

// Three storeys separate the conditions: age 0 without a volume, age 0 with a volume of 30, and
// age 20 without a volume. Only the second may be listed, which shows that a volume is enough even
// at age 0.
TEST_F(TaskLists, RenewalListTakesStoreysWithAFellingVolume)
{
    TTestOddeleni c(3);
    TPorostniSkupina* g = c.Skupina(QStringLiteral("2"), 2.0);
    g->SetPropertyStringByName(QStringLiteral("PSK_TEXT"), QStringLiteral("DTO: holina"));
    TEtaz* none = c.Etaz(g, QStringLiteral("1"), 0, 1.0);  // age 0, no felling volume
    (void)none;
    TEtaz* felled = c.Etaz(g, QStringLiteral("2"), 0, 1.0);  // age 0 with a renewal volume
    c.Drevina(felled, QStringLiteral("BK"), 100)->m_c.FDR_TO2 = 30;
    felled->m_c.FTO_P = 0.4;
    felled->SetPropertyStringByName(QStringLiteral("TO_NAL"), QStringLiteral("2"));
    TEtaz* young = c.Etaz(g, QStringLiteral("3"), 20, 1.0);  // young, no felling: no MZD asked
    (void)young;
    auto set = Spocti<TUkolyTezbyMN>(c.odd.get());
    ASSERT_EQ(set->Count(), 1);
    TUkoly* u = Item(*set, 0);
    EXPECT_EQ(u->NEtaz.trimmed(), QStringLiteral("2"));
    EXPECT_EQ(u->NObjemTezby, 30);
    EXPECT_DOUBLE_EQ(u->NPlochaTezby, 0.4);
    EXPECT_EQ(u->NNalehavost, 2);
    // The count is the constant of the renewal list; nothing on the storey sets it here.
    EXPECT_EQ(u->NNasobnost, 1);
    EXPECT_EQ(u->NText, QStringLiteral("DTO: holina"));
    EXPECT_DOUBLE_EQ(u->NPSK_P, 2.0);
    const TStatTabulka t = set->Tabulka();
    // TEXT comes last because ZASAH, which follows it in the column array, is left out of this
    // table.
    EXPECT_EQ(t.fields.back().name, QStringLiteral("TEXT"));
    EXPECT_EQ(t.fields.back().width, 255);
}

TEST_F(TaskLists, SortKeyPadsTheNumbersAndKeepsLongOnes)
{
    TUkoly u;
    u.NSprava = 12;
    u.NRevir = 3;
    u.NOdd = 7;
    u.NDil = QStringLiteral("k");
    u.NPor = QStringLiteral("1");
    // Set on purpose to a digit that appears in neither expected key: this mark does not enter the
    // sort key.
    u.NPSK = QStringLiteral("9");
    u.NEtaz = QStringLiteral("2");
    EXPECT_EQ(u.NSpravaRevir(), QStringLiteral("0001200030007k12"));
    // The same key read by its published name, which goes through the getter row of the column
    // array.
    EXPECT_EQ(u.GetPropertyStringByName(QStringLiteral("NSpravaRevir")), QStringLiteral("0001200030007k12"));
    u.NSprava = 1234567;
    u.NOdd = 12345;
    // The numbers that are too long stay whole while the middle one is still padded: "1234567" +
    // "0003" + "12345" + "k12".
    EXPECT_EQ(u.NSpravaRevir(), QStringLiteral("1234567000312345k12"));
    // The age is the item's own, published over the base's.
    u.NVEK = 55;
    EXPECT_EQ(u.GetPropertyIntByName(QStringLiteral("NVek")), 55);
}

TEST_F(TaskLists, OrganisationLevelsAsTheirDigits)
{
    struct Case {
        // Trailing letters are dropped, leading zeros vanish, and an empty text and one without
        // digits both give 0.
        const char* code;
        int number;
    } cases[] = {{"12a", 12}, {"", 0}, {"x", 0}, {"007", 7}};
    for (const Case& k : cases) {
        TTestOddeleni c(1);
        c.por->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), QLatin1String(k.code));
        c.por->SetPropertyStringByName(QStringLiteral("ORG_UROVEN2"), QStringLiteral("3"));
        TEtaz* e = c.Etaz(c.Skupina(QStringLiteral("1")), QStringLiteral("1"), 50, 1.0);
        // A cleaning area above the limit puts the storey in the list; without it there would be
        // no item to read the levels from.
        e->m_c.FPRO_P = 1;
        auto set = Spocti<TUkolyProrezMN>(c.odd.get());
        ASSERT_EQ(set->Count(), 1) << k.code;
        EXPECT_EQ(Item(*set, 0)->NSprava, k.number) << k.code;
        EXPECT_EQ(Item(*set, 0)->NRevir, 3) << k.code;
    }
}

TEST_F(TaskLists, EveryAfforestationRecordIsAnItem)
{
    TTestOddeleni c(4, QStringLiteral("B"));
    TPorostniSkupina* g = c.Skupina(QStringLiteral("1"), 1.5);
    g->m_cPlosny.FCIL_HS = 45;
    g->m_cPlosny.FLVS = 4;
    TEtaz* e = c.Etaz(g, QStringLiteral("1"), 0, 1.5);
    // The stored -1 must come out as 0 in the item, which is checked below.
    e->m_c.FMZD = -1;
    // Three records on one storey differ only in the species, so the list of species at the end
    // proves both the number of items and their order.
    for (const char* dr : {"SM", "BK", "JD"}) {
        auto* z = new TZalesneni();
        e->ZalesneniMN()->AddElement(z);
        z->SetPropertyStringByName(QStringLiteral("ZAL_DR"), QLatin1String(dr));
        z->m_c.FZAL_P = 0.5;
        z->m_c.FZAL_DR_P = 33;
    }
    c.Etaz(g, QStringLiteral("2"), 30, 1.0);  // no records, no item
    auto set = Spocti<TUkolyZalesneniMN>(c.odd.get());
    ASSERT_EQ(set->Count(), 3);
    QStringList species;
    for (int i = 0; i < 3; ++i) {
        auto* z = dynamic_cast<TUkolyZalesneni*>(set->Get(i));
        ASSERT_TRUE(z);
        EXPECT_EQ(z->NOdd, 4);
        EXPECT_EQ(z->NDil, QStringLiteral("B"));
        EXPECT_EQ(z->NEtaz.trimmed(), QStringLiteral("1"));
        EXPECT_DOUBLE_EQ(z->NPSK_P, 1.5);
        // The target is stored as the number 45 and arrives as text.
        EXPECT_EQ(z->NCIL_HS, QStringLiteral("45"));
        EXPECT_EQ(z->NLVS, 4);
        EXPECT_EQ(z->NMZD, 0);  // not entered
        EXPECT_DOUBLE_EQ(z->NZAL_P, 0.5);
        species << z->NZAL_DR;
    }
    EXPECT_EQ(species, (QStringList {"SM", "BK", "JD"}));
    // Its table, when asked for, in the layout of the reports.
    const TStatTabulka t = set->Tabulka();
    QStringList names;
    for (const TStatPole& f : t.fields) names << f.name;
    EXPECT_EQ(names,
        (QStringList {"Org_Ur1", "Org_Ur2", "ODD", "DIL", "POR", "PSK", "ETAZ", "PSK_P", "StareOzn",
            "ZAL_DRUH", "ZAL_DR", "ZAL_P", "ZAL_DR_P", "HS", "NLES_OBL", "LES_PODOBL", "LT", "CIL_HS", "LVS",
            "MZD"}));
    // Without a primary index and with indexText off, no indexing message is expected among those
    // compared below.
    EXPECT_TRUE(t.primaryIndex.isEmpty());
    EXPECT_FALSE(t.indexText);
    QStringList shown;
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("ukolyzales.db")};
    set->DoTabulky(&cil, [&](const QString& s) { shown << s; });
    // The whole sequence is compared, so both the order and the three different labels are fixed:
    // creating, opening, then before and after closing.
    EXPECT_EQ(shown,
        (QStringList {QString::fromUtf8("Tvořím ukolyZalesneni.db "),
            QString::fromUtf8("Otvírám ukolyTez.db "), QStringLiteral("Pred close ukolyzales.db "),
            QStringLiteral("Za close ukolyzales.db ")}));
    const TReadTable read = ReadParadox(dir.filePath(QStringLiteral("ukolyzales.db")));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.rows.size(), 3u);
    // Rows count from 0, so row 1 is the second record: the order of the items survives the
    // writing.
    EXPECT_EQ(read.At(1, QStringLiteral("ZAL_DR")).toString(), QStringLiteral("BK"));
}

TEST_F(TaskLists, TablesWrittenThroughParadoxWithTheirIndexAndLabels)
{
    TTestOddeleni c(2, QStringLiteral("A"), QStringLiteral("12"));  // a two-character stand mark
    // One storey with both a cleaning and a tending felling gives two rows whose key fields agree
    // except for ID, which tries out the eight-field index.
    TEtaz* e = c.Etaz(c.Skupina(QStringLiteral("1")), QStringLiteral("1"), 30, 1.0);
    e->m_c.FPRO_P = 0.5;
    e->m_c.FPRO_POC = 1;
    e->m_c.FTV_P = 0.5;
    e->m_c.FTV_POC = 1;
    auto set = Spocti<TUkolyTVMN>(c.odd.get());
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("UkTV.db")};
    QStringList shown;
    set->DoTabulky(&cil, [&](const QString& s) { shown << s; });
    // The message carries the table's label, not the name of the file given as the target,
    // UkTV.db.
    EXPECT_EQ(shown.first(), QString::fromUtf8("Tvořím ukolyTez.db "));
    // This list sets a primary index, so the indexing message appears, unlike with the
    // afforestation table.
    EXPECT_TRUE(shown.contains(QStringLiteral("Indexuju ukolyTez.db ")));
    const TReadTable read = ReadParadox(dir.filePath(QStringLiteral("UkTV.db")));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.primaryKeys, 8);
    ASSERT_EQ(read.rows.size(), 2u);
    // The stand mark is written whole, not cut to the field's width of 1.
    EXPECT_EQ(read.At(0, QStringLiteral("POR")).toString(), QStringLiteral("12"));
    // The second row of the storey is the tending felling; its ID of 1 keeps it apart from the
    // cleaning with 0.
    EXPECT_EQ(read.At(1, QStringLiteral("ID")).toInt(), 1);
}

TEST_F(TaskLists, SwitchedOffListStaysEmpty)
{
    TTestOddeleni c(2);
    c.Etaz(c.Skupina(QStringLiteral("1")), QStringLiteral("1"), 30, 1.0)->m_c.FTV_P = 1;
    // Made directly and not through Spocti, so the switch keeps its default. The storey has a
    // tending area of 1 and would be listed otherwise.
    TUkolyTVMN set;
    set.SetInputOddeleni(c.odd.get());
    set.PripoctiOddeleni();
    EXPECT_EQ(set.Count(), 0);
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("UkTV.db")};
    // A list that is switched off writes nothing: the result is empty and no file is left in the
    // directory.
    EXPECT_TRUE(set.DoTabulky(&cil).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("UkTV.db"))));
}

}  // namespace
