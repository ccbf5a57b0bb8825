// The thinning, felling and afforestation lists written into their
// templates from small sets made by hand, read back by openpyxl.
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/xlsreports/qvt_listcells_test.h"

#include "forest/unit/unitfixture_test.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

using qvttest::TPrecteno;

// Sada, Pridej, Vystup and Sablonou are inherited, so the tests below only fill a set, write its
// report and compare the cells read back.
class FellingLists : public qvttest::QvtListTest { };

// A storey of the lists, designated compartment odd, sub-compartment "b",
// stand "2", stand group "1a", storey "3", with more properties.
TElement* PridejEtaz(TStatistikaMN& set, int odd, std::initializer_list<std::pair<const char*, QString>> more)
{
    // Pridej is called through its class because this helper stands outside the fixture. The five
    // designation properties go in first and the caller's own after them.
    TElement* e = qvttest::QvtListTest::Pridej(
        set, {{"NOdd", QString::number(odd)}, {"NDil", "b"}, {"NPor", "2"}, {"NPSK", "1a"}, {"NEtaz", "3"}});
    for (const auto& [name, value] : more) e->SetPropertyStringByName(QLatin1String(name), value);
    return e;
}

// Counterpart of ZapisOznaceni: five neighbouring cells, the compartment first. The callers pass
// column 2 because "Zacatek" lies in column B there, so column offset 0 is column 2.
void ExpectOznaceni(const TPrecteno& p, int row, int firstColumn, int odd)
{
    const QStringList texts = {QString::number(odd), "b", "2", "1a", "3"};
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(p.Hodnota(row, firstColumn + i), texts[i]) << row << "/" << firstColumn + i;
}

TEST_F(FellingLists, ThinningListsEndWithAnEmptyRowAndTheirTotal)
{
    // The two arrays run in parallel, and index k also gives the report number as 11 + k. An entry
    // moved in one of them must be moved in the other.
    const char* const sady[] = {"LPlanovaneProrezavky", "LPlanovaneProrezavkyNal1", "LProbirkaDo40",
        "LProbirkaDo40Nal1", "LProbirkaNad40", "LProbirkaNad40Nal1"};
    const char* const sablony[] = {"Pror", "ProrNal", "Do40", "Do40Nal", "Nad40", "Nad40Nal"};
    for (int k = 0; k < 6; ++k) {
        // The pass with no storeys shows that the empty row, the line and the total do not depend
        // on there being items.
        for (int n : {2, 0}) {
            SCOPED_TRACE(std::string(sablony[k]) + " " + std::to_string(n));
            // Both passes use the same set name. The two storeys of the first pass must be gone
            // before the second, which expects its total directly under the empty row.
            m_unit->UvolniStatistickouMnozinu(QLatin1String(sady[k]));
            TStatistikaMN& set = Sada(sady[k]);
            // The areas are 1.25 and 2.5, which add up to 3.75, and the stand group area is 2 for
            // each storey. All of them are exact in binary, so the sums can be compared without a
            // tolerance of their own.
            for (int i = 0; i < n; ++i)
                PridejEtaz(set, 10 + i, {{"NPlochaProb", QString::number(1.25 * (i + 1))}, {"NPSK_P", "2"}});
            const TPrecteno p = Vystup(11 + k, sablony[k], set);
            // "Zacatek" B6 is the first row: the storeys from row 6, an empty
            // row with a thick line under it (from A over 14 cells), the total.
            for (int i = 0; i < n; ++i) {
                ExpectOznaceni(p, 6 + i, 2, 10 + i);
                // Column offsets 5 and 6 counted from column B are columns 7 and 8.
                EXPECT_DOUBLE_EQ(p.Cislo(6 + i, 7), 1.25 * (i + 1));
                EXPECT_DOUBLE_EQ(p.Cislo(6 + i, 8), 2);
            }
            EXPECT_EQ(p.VRadku(6 + n), 0);
            // The line begins at column offset -1, which is A, and covers 14 cells. Checking
            // columns 1 and 14 fixes both of its ends.
            EXPECT_EQ(p.cary.value({6 + n, 1}), "thick");
            EXPECT_EQ(p.cary.value({6 + n, 14}), "thick");
            EXPECT_EQ(p.Hodnota(7 + n, 1), "Celkem :");
            EXPECT_DOUBLE_EQ(p.Cislo(7 + n, 7), n ? 3.75 : 0);
            EXPECT_DOUBLE_EQ(p.Cislo(7 + n, 8), 2.0 * n);
            // The total of an empty set has to be a written zero; comparing the number with 0 does
            // not by itself show that the cell was filled.
            EXPECT_FALSE(p.Prazdna(7 + n, 7));
            EXPECT_EQ(p.VRadku(8 + n), 0);
            // Each storey inserts one row at "konec" and the total inserts one more. For two
            // storeys the three inserts carry the name from row 7 to row 10, for none the single
            // insert carries it to row 8.
            EXPECT_EQ(p.nazvy.value("konec"), std::make_pair(8 + n, 2));
        }
    }
}

TEST_F(FellingLists, FixedRoomListsWriteFromTheAnchorRow)
{
    // Large fellings, clearings and mature storeys: the first item on the
    // anchor row B6 itself; mature storeys sorted by management set and
    // designation, the set left of the anchor.
    {
        TStatistikaMN& set = Sada("LVelkeTezbyMN");
        PridejEtaz(set, 4,
            {{"NVEK", "95"}, {"NProcentoTezby", "30"}, {"NPlochaDleProcenta", "0.6"}, {"NPlochaTezby", "2"},
                {"NObjemTezby", "410"}});
        const TPrecteno p = Vystup(17, "VEL_TEZB", set);
        ExpectOznaceni(p, 6, 2, 4);
        EXPECT_EQ(p.Hodnota(6, 7), "95");
        EXPECT_EQ(p.Hodnota(6, 8), "30");
        EXPECT_DOUBLE_EQ(p.Cislo(6, 9), 0.6);
        EXPECT_DOUBLE_EQ(p.Cislo(6, 10), 2);
        EXPECT_EQ(p.Hodnota(6, 11), "410");
        // The volume passes through Cele and is written as text, unlike the areas beside it, so
        // the cell must come back as a string.
        EXPECT_EQ(p.Druh(6, 11), "str");
    }
    {
        TStatistikaMN& set = Sada("LHoliny_vxyzMN");
        PridejEtaz(set, 7, {{"NEtaz_PP1", "0.42"}});
        PridejEtaz(set, 8, {{"NEtaz_PP1", "1.5"}});
        const TPrecteno p = Vystup(22, "Hol_vxyz", set);
        ExpectOznaceni(p, 6, 2, 7);
        ExpectOznaceni(p, 7, 2, 8);
        EXPECT_DOUBLE_EQ(p.Cislo(6, 7), 0.42);
        EXPECT_DOUBLE_EQ(p.Cislo(7, 7), 1.5);
    }
    {
        TStatistikaMN& set = Sada("LMytEtZakm6MN");
        // The storeys are added out of order on purpose: 45/9, 45/2, 21/5. The layout sorts the
        // set itself before writing, so the rows must come out as 21/5, 45/2, 45/9.
        PridejEtaz(set, 9, {{"NHS", "45"}, {"NZAKM", "5"}, {"NPSK_P", "3.5"}, {"NZas_Celk", "700"}});
        PridejEtaz(set, 2, {{"NHS", "45"}, {"NZAKM", "6"}, {"NPSK_P", "1"}});
        PridejEtaz(set, 5, {{"NHS", "21"}, {"NZAKM", "4"}, {"NPlochaTezby", "0.5"}, {"NObjemTezby", "120"}});
        const TPrecteno p = Vystup(21, "MytZakm6", set);
        const struct {
            const char* hs;
            int odd;
            const char* zakm;
        } rows[] = {{"21", 5, "4"}, {"45", 2, "6"}, {"45", 9, "5"}};
        for (int i = 0; i < 3; ++i) {
            // The management set is written at column offset -1 from B6, hence column 1.
            EXPECT_EQ(p.Hodnota(6 + i, 1), rows[i].hs) << i;
            ExpectOznaceni(p, 6 + i, 2, rows[i].odd);
            EXPECT_EQ(p.Hodnota(6 + i, 7), rows[i].zakm) << i;
        }
        // Row 8 holds compartment 9, which was added first. Its area and volume show that a
        // storey's values move together with its designation when the set is sorted.
        EXPECT_DOUBLE_EQ(p.Cislo(8, 8), 3.5);
        EXPECT_EQ(p.Hodnota(8, 9), "700");
        EXPECT_DOUBLE_EQ(p.Cislo(6, 10), 0.5);
        EXPECT_EQ(p.Hodnota(6, 11), "120");
    }
}

TEST_F(FellingLists, FellingsByReasonTakeTwoRowsAndNameTheSetsLeftOut)
{
    // The layout accepts a unit without this code list, but the second half of the test adds items
    // to it, so here it must exist.
    TCisHsMN* hs = m_unit->CiselKavra()->cisHsMN();
    ASSERT_NE(hs, nullptr);
    const char* const sady[] = {"LDuvodyTezbyVsechnyMN", "LDuvodyTezbyPod80letMN", "LDuvodyTezbyVetsi1HaMN"};
    const char* const sablony[] = {"DUV_TEZBVse", "DUV_TEZBPod80", "DUV_TEZB1ha"};
    // Reports 18 to 20 share one layout and differ in set and template, so the same expectations
    // hold for the three of them.
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(sablony[k]);
        TStatistikaMN& set = Sada(sady[k]);
        for (int i = 0; i < 3; ++i)
            PridejEtaz(set, i + 1,
                {{"NVEK", QString::number(60 + i)}, {"NHS", "41"}, {"NDUVOD", QString::number(i + 2)},
                    {"NDuvTxt", QStringLiteral("kůrovec %1").arg(i)}, {"NPlochaTezby", "0.5"},
                    {"NObjemTezby", "80"}});
        const TPrecteno p = Vystup(18 + k, sablony[k], set);
        for (int i = 0; i < 3; ++i) {
            // Storey i takes row offsets 2i and 2i + 1: the fellings are in rows 6, 8 and 10, the
            // reasons in rows 7, 9 and 11, and row 12 is the first one left empty.
            const int r = 6 + 2 * i;
            ExpectOznaceni(p, r, 2, i + 1);
            EXPECT_EQ(p.Hodnota(r, 7), QString::number(60 + i));
            EXPECT_EQ(p.Hodnota(r, 8), "41");
            EXPECT_EQ(p.Hodnota(r, 9), QString::number(i + 2));
            EXPECT_DOUBLE_EQ(p.Cislo(r, 10), 0.5);
            EXPECT_EQ(p.Hodnota(r, 11), "80");
            // The reason's text stands at column offset 1, which is column 3, and is the only
            // filled cell of its row.
            EXPECT_EQ(p.Hodnota(r + 1, 3), QStringLiteral("Důvod:kůrovec %1").arg(i));
            EXPECT_EQ(p.VRadku(r + 1), 1);
        }
        EXPECT_EQ(p.VRadku(12), 0);
        // No set is left out yet: the text ends after the blank.
        EXPECT_EQ(p.Hodnota(3, 2), "Neuvedené HS: ");
    }
    // Sets 11 and 21 of the code list are left out of these reports, 01 not.
    for (const auto& [cislo, dto] : {std::pair {"11", "N"}, {"01", "A"}, {"21", "N"}}) {
        // The properties are set through AktualniPrvek, so each new item has to be the current one
        // before they are written.
        hs->SetNovyPrvekVzdy(QLatin1String(cislo));
        hs->AktualniPrvek()->SetPropertyStringByName(QStringLiteral("CISLO_HS"), QLatin1String(cislo));
        hs->AktualniPrvek()->SetPropertyStringByName(QStringLiteral("JdeDoSestavDTO"), QLatin1String(dto));
    }
    const TPrecteno p = Vystup(18, "DUV_TEZBVse", Sada("LDuvodyTezbyVsechnyMN"));
    // The names are collected when the report is written, so items added after the earlier reports
    // appear, joined by a comma without a blank.
    EXPECT_EQ(p.Hodnota(3, 2), "Neuvedené HS: 11,21");

    // Written only where the template is, in "sablony" beside the program.
    const auto vyber = dx::xlsreports::VyberQVT(19);
    // Report 19 is registered with the condition MaSablonu, and that condition is what is called
    // here directly.
    ASSERT_NE(vyber, nullptr);
    const QString slozka = dx::workbook::ReportProgramFolder() + QStringLiteral("/sablony");
    ASSERT_TRUE(QDir().mkpath(slozka));
    // The X's are replaced by a unique ending, so the file cannot collide with a template already
    // in the folder. It exists on disk only once open has succeeded.
    QTemporaryFile sablona(slozka + QStringLiteral("/DUV_TEZBXXXXXX.xltx"));
    ASSERT_TRUE(sablona.open());
    // The condition takes the bare name, without folder or extension. The byte array must outlive
    // both calls below because they hold a pointer into it.
    const QByteArray jmeno = QFileInfo(sablona.fileName()).completeBaseName().toUtf8();
    TStatistikaMN& set = Sada("LDuvodyTezbyPod80letMN");
    EXPECT_TRUE(vyber(*m_unit, set, {19, jmeno.constData(), "DUV_TEZBPod80", ""}));
    sablona.remove();
    // The arguments are the same as before and only the file is gone, so the answer must come from
    // looking at the disk on each call.
    EXPECT_FALSE(vyber(*m_unit, set, {19, jmeno.constData(), "DUV_TEZBPod80", ""}));
}

// Ties go to the even neighbour: 24.5 gives 24 and 25.5 gives 26. The value -0.5 must read "0",
// with no minus sign, while 23.4999 and 30.51 go to the nearest whole number.
TEST_F(FellingLists, FellingVolumesRoundTheMeanDiametersHalvesToEven)
{
    TStatistikaMN& set = Sada("LKubikyTezbyDleDrevin");
    const struct {
        const char* drev;
        const char* tloustka;
        const char* spoctena;
        const char* a;
        const char* b;
    } cases[] = {{"SM", "24.5", "25.5", "24", "26"}, {"BK", "23.4999", "-0.5", "23", "0"},
        {"DB", "30.51", "7", "31", "7"}};
    for (const auto& c : cases)
        Pridej(set,
            {{"Drev", c.drev}, {"Vek_st", "8"}, {"Objem_TezSkut", "1200"}, {"ObjemTezDleProc", "950"},
                {"PrumTloustka", c.tloustka}, {"PrumTloustkaSpoc", c.spoctena}});
    const TPrecteno p = Vystup(33, "SKubTezDr", set);
    // This heading is written by absolute row and column, not relative to "Zacatek".
    EXPECT_EQ(p.Hodnota(3, 4), "Těžby dle dřevin a věkových stupňů");
    // Below the head row "Zacatek" (A5).
    for (int i = 0; i < 3; ++i) {
        // The anchor A5 is itself the head row, so item i goes to row offset i + 1. With the
        // anchor in column A, column offset 3 is column 4.
        const int r = 6 + i;
        EXPECT_EQ(p.Hodnota(r, 1), cases[i].drev);
        EXPECT_EQ(p.Hodnota(r, 2), "8");
        EXPECT_EQ(p.Hodnota(r, 3), "1200");
        EXPECT_EQ(p.Hodnota(r, 4), cases[i].a) << cases[i].tloustka;
        EXPECT_EQ(p.Hodnota(r, 5), "950");
        EXPECT_EQ(p.Hodnota(r, 6), cases[i].b) << cases[i].spoctena;
    }
}

TEST_F(FellingLists, AfforestationTasksFromRowTwoWithoutFieldNames)
{
    TStatistikaMN& set = Sada("LUkolyZalesneni");
    // The pairs stand in the order of the report's columns, so values[c] is also what column c + 1
    // must show. A column added to the layout needs its pair at the same place here.
    const std::pair<const char*, const char*> values[]
        = {{"NOrg_Ur1", "3"}, {"NOrg_Ur2", "14"}, {"NOdd", "27"}, {"NDil", "c"}, {"NPor", "1"}, {"NPSK", "2"},
            {"NEtaz", "1"}, {"NPSK_P", "1.75"}, {"NStareOzn", "27c1"}, {"NZAL_DRUH", "U"}, {"NZAL_DR", "BK"},
            {"NZAL_DR_P", "40"}, {"NZAL_P", "0.7"}, {"NHS", "45"}, {"NLES_OBL", "10"}, {"NLES_PODOBL", "b"},
            {"NLT", "5B3"}, {"NCIL_HS", "43"}, {"NLVS", "5"}, {"NMZD", "25"}};
    for (int i = 0; i < 2; ++i) {
        TElement* e = Pridej(set, {});
        for (const auto& [name, value] : values) e->SetPropertyStringByName(QLatin1String(name), value);
    }
    const TPrecteno p = Vystup(40, "ZALES", set);
    for (int r : {2, 3})
        for (int c = 0; c < 20; ++c) EXPECT_EQ(p.Hodnota(r, c + 1), values[c].second) << r << "/" << c;
    // The stand group area in column 8 has to be a real number; the text comparison above would
    // also accept the string "1.75".
    EXPECT_EQ(p.Druh(2, 8), "float");
    EXPECT_EQ(p.VRadku(4), 0);
    // This layout does not fill the unit's fields, and its template defines no names that it could
    // fill.
    EXPECT_TRUE(p.nazvy.isEmpty());
}

TEST_F(FellingLists, StandSelectionsStartAtTheModelRowAndCountTheirItems)
{
    // Both selections go through VyberPorostu. Only report 64 adds columns 34 to 44 and sends a
    // message with the item count.
    for (bool dreviny : {false, true}) {
        SCOPED_TRACE(dreviny);
        TStatistikaMN& set = Sada(dreviny ? "VybLHPBolvekDrevinyMN" : "VybLHPBolvekMN");
        // Twelve items are written to rows 7 to 18; removing model rows 5 and 6 then moves them up
        // to rows 5 to 16, so row 17 must be empty.
        for (int i = 0; i < 12; ++i)
            Pridej(set,
                {{"nOddeleni", QString::number(i + 1)}, {"nDilec", "a"}, {"nEtaz_PP", "2.5"},
                    {"nTO_P", i % 2 ? "0.25" : "0"}, {"nPRO_P", "0.000001"}, {"nMZD", "20"},
                    {"nDR_ZKR", "SM"}, {"nSkody", "3"}});
        // Messages are compared with the count taken before the report, so earlier ones do not
        // matter.
        const int zprav = int(m_ui.interactions(dx::ui::Interaction::Kind::Message).size());
        const TPrecteno p = Vystup(dreviny ? 64 : 63, dreviny ? "VybLHPBolDreviny" : "VybLHPBol", set);
        const auto zpravy = m_ui.interactions(dx::ui::Interaction::Kind::Message);
        if (dreviny) {
            ASSERT_EQ(int(zpravy.size()), zprav + 1);
            EXPECT_EQ(zpravy.back().text, "VybLHPBolvekDrevinyMN.count=12");
        } else {
            EXPECT_EQ(int(zpravy.size()), zprav);
        }
        // The head stays in row 4; the twelve rows from row 5.
        EXPECT_EQ(p.Hodnota(4, 1), "Odd.");
        for (int i = 0; i < 12; ++i) {
            const int r = 5 + i;
            EXPECT_EQ(p.Hodnota(r, 1), QString::number(i + 1));
            EXPECT_EQ(p.Hodnota(r, 2), "a");
            EXPECT_DOUBLE_EQ(p.Cislo(r, 7), 2.5);
            EXPECT_DOUBLE_EQ(p.Cislo(r, 5), 0);
            // The stand group area is never set here, yet its column is written with zeros kept,
            // so the cell holds 0 and is not empty.
            EXPECT_FALSE(p.Prazdna(r, 5));
            // Felling and cleaning areas are left empty below 0.00001.
            EXPECT_EQ(p.Prazdna(r, 26), i % 2 == 0) << r;
            // The value 0.000001 is not zero but lies below the limit, so this cell stays empty in
            // every row.
            EXPECT_TRUE(p.Prazdna(r, 30));
            EXPECT_EQ(p.Hodnota(r, 33), "20");
            // The species and damage properties are set in both passes, so the blanks in report 63
            // come from the layout and not from missing data.
            EXPECT_EQ(p.Hodnota(r, 34), dreviny ? "SM" : "");
            EXPECT_EQ(p.Hodnota(r, 44), dreviny ? "3" : "");
        }
        EXPECT_EQ(p.VRadku(17), 0);
    }
}

// Reports 11 to 16 are left out because they write a total even for an empty set; their own test
// covers that case.
TEST_F(FellingLists, EmptySetsWriteOnlyTheirFixedTexts)
{
    // Nothing of an item is read; the template stays as it is but for the
    // field names (row 2) and what the layout writes whatever the set.
    const struct {
        int cislo;
        const char* sablona;
        const char* sada;
        int extraRow;  // the row of texts written even so (0: none)
    } cases[] = {{17, "VEL_TEZB", "LVelkeTezbyMN", 0}, {18, "DUV_TEZBVse", "LDuvodyTezbyVsechnyMN", 3},
        {21, "MytZakm6", "LMytEtZakm6MN", 0}, {22, "Hol_vxyz", "LHoliny_vxyzMN", 0},
        {33, "SKubTezDr", "LKubikyTezbyDleDrevin", 3}, {40, "ZALES", "LUkolyZalesneni", 0},
        {63, "VybLHPBol", "VybLHPBolvekMN", 0}, {64, "VybLHPBolDreviny", "VybLHPBolvekDrevinyMN", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sablona);
        TStatistikaMN& set = Sada(c.sada);
        TPrecteno p;
        // The result is declared outside the macro so that it can still be compared after the
        // call.
        EXPECT_NO_THROW(p = Vystup(c.cislo, c.sablona, set));
        TPrecteno t = Sablonou(c.sablona);
        ASSERT_TRUE(t.ok) << t.chyba.toStdString();
        // Row 2 and the extra row are taken out of both maps, keyed by row and column. What
        // remains must be equal, so a cell lost from the template fails as well as one added to
        // it.
        for (auto* m : {&p.hodnoty, &t.hodnoty})
            for (auto it = m->begin(); it != m->end();)
                it = it.key().first == 2 || it.key().first == c.extraRow ? m->erase(it) : std::next(it);
        EXPECT_EQ(p.hodnoty, t.hodnoty);
    }
}

}  // namespace

// ---- the sample unit ----------------------------------------------------------------------------

class SampleFellingLists : public SampleUnitTest {
protected:
    // Statistics classes and layouts are registered before a test opens the unit, since the tests
    // compute sets by name and write reports by number.
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
        dx::xlsreports::RegisterXlsReportLayouts();
    }
    void TearDown() override
    {
        // Workbooks are closed while the base fixture is still up, the reverse of the order in
        // SetUp.
        dx::workbook::ExcelCloseAllWorkbooks();
        SampleUnitTest::TearDown();
    }
    // Asks the sqlite3 program directly, so the expected figure does not pass through the code
    // under test. No output counts as 0.
    double Number(const QString& sql) const { return Sqlite3(LitePlan(), sql).value(0).toDouble(); }
    // The set has to be computed by ProvedStatistiky beforehand. If it is null or of another
    // class, the failure is recorded and an empty result returned, so the caller's checks still
    // run. The workbook is named after its template.
    TPrecteno Report(TLesniCelek& u, int cislo, const char* sablona, const char* sada)
    {
        auto* set = dynamic_cast<TStatistikaMN*>(u.StatistickaMnozina(QLatin1String(sada)));
        EXPECT_NE(set, nullptr);
        if (!set) return {};
        return qvttest::ZapisAPrecti(u, cislo, sablona, *set, Path(QStringLiteral("%1.xlsx").arg(sablona)));
    }
};

TEST_F(SampleFellingLists, ListsOfTheSampleUnitAgreeWithTheSqlite3Program)
{
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    const char* const sady[] = {"LPlanovaneProrezavky", "LPlanovaneProrezavkyNal1", "LProbirkaDo40",
        "LProbirkaDo40Nal1", "LProbirkaNad40", "LProbirkaNad40Nal1"};
    QStringList names = {"LUkolyZalesneni", "VybLHPBolvekMN"};
    for (const char* s : sady) names << QLatin1String(s);
    ProvedStatistiky(*u, names);

    // The planned cleanings and thinnings: one row per storey, the total of
    // the measure's areas and of the stand groups' areas.
    const QString tvPlan = QStringLiteral("(TV_P > 0.005 or coalesce(TV_POC, 0) > 0)");
    const QString proPlan = QStringLiteral("(PRO_P > 0.005 or coalesce(PRO_POC, 0) > 0)");
    // Narrows a list to urgency 1, ignoring blanks stored around the digit. The placeholder takes
    // the column of the measure in question.
    const QString nal = QStringLiteral(" and replace(%1, ' ', '') = '1'");
    const struct {
        const char* sablona;
        QString where;
        const char* area;
    } seznamy[] = {{"Pror", proPlan, "PRO_P"}, {"ProrNal", proPlan + nal.arg("PRO_NAL"), "PRO_P"},
        {"Do40", tvPlan + " and VEK <= 40", "TV_P"},
        {"Do40Nal", tvPlan + " and VEK <= 40" + nal.arg("TV_NAL"), "TV_P"},
        {"Nad40", tvPlan + " and VEK > 40", "TV_P"},
        {"Nad40Nal", tvPlan + " and VEK > 40" + nal.arg("TV_NAL"), "TV_P"}};
    for (int k = 0; k < 6; ++k) {
        const auto& s = seznamy[k];
        SCOPED_TRACE(s.sablona);
        // The stand group's area is joined to each storey, so a group with two listed storeys
        // counts twice. The report adds it once per row in the same way.
        const QString from = QStringLiteral(" from etaz e join ps p on e.VAZBA = p.ID where ") + s.where;
        const int n = int(Number("select count(*)" + from));
        const TPrecteno p = Report(*u, 11 + k, s.sablona, sady[k]);
        EXPECT_EQ(p.Hodnota(2, 2), DX_SAMPLE_UNIT);
        int rows = 0;
        for (int r = 6; r < 6 + n; ++r) rows += !p.Prazdna(r, 2);
        EXPECT_EQ(rows, n);
        EXPECT_EQ(p.VRadku(6 + n), 0);
        EXPECT_EQ(p.Hodnota(7 + n, 1), "Celkem :");
        // SQLite's total gives 0.0 when no row matches, where sum would give null, so an empty
        // list is compared correctly too.
        EXPECT_NEAR(p.Cislo(7 + n, 7),
            Number(QStringLiteral("select total(coalesce(e.%1, 0))").arg(s.area) + from), 1e-6);
        EXPECT_NEAR(p.Cislo(7 + n, 8), Number("select total(p.PSK_P)" + from), 1e-6);
    }

    // Every afforestation record from row 2, with its area.
    {
        const TPrecteno p = Report(*u, 40, "ZALES", "LUkolyZalesneni");
        const int n = int(Number("select count(*) from zalesneni"));
        ASSERT_GT(n, 0);
        EXPECT_EQ(p.PosledniRadek(), 1 + n);
        // The order of the records is not compared. Each becomes one line with the bar that
        // sqlite3 puts between columns, and sorting both lists keeps duplicates, so a record
        // written twice or missing shows up.
        QStringList written, stored;
        for (int r = 2; r <= 1 + n; ++r)
            written << QStringLiteral("%1|%2|%3")
                           .arg(p.Hodnota(r, 3), p.Hodnota(r, 4).trimmed(), p.Hodnota(r, 11).trimmed());
        for (const QString& line : Sqlite3(LitePlan(),
                 "select e.ODD, trim(e.DIL), trim(z.ZAL_DR) from zalesneni z join etaz e on z.VAZBA = e.ID"))
            stored << line;
        written.sort();
        stored.sort();
        EXPECT_EQ(written, stored);
    }
    // One row per storey in the selection, from row 5.
    {
        const TPrecteno p = Report(*u, 63, "VybLHPBol", "VybLHPBolvekMN");
        const int n = int(Number("select count(*) from etaz"));
        // With the model rows removed the list starts at row 5, so n storeys end at row 4 + n.
        EXPECT_EQ(p.PosledniRadek(), 4 + n);
        double area = 0;
        for (int r = 5; r <= 4 + n; ++r) area += p.Cislo(r, 7);
        EXPECT_NEAR(area, Number("select total(ETAZ_PP) from etaz"), 1e-6);
    }
}

// Checks the list as a reader sees it, through a PDF made by LibreOffice, and is skipped where the
// programs for that are missing.
TEST_F(SampleFellingLists, ThinningListReadsAsAReportInLibreOffice)
{
    if (!qvttest::MaKancelar()) GTEST_SKIP() << "no soffice or pdftotext";
    auto u = Open(LiteData());
    ASSERT_TRUE(u->Source());
    ProvedStatistiky(*u, {"LProbirkaNad40"});
    const TPrecteno p = Report(*u, 15, "Nad40", "LProbirkaNad40");
    ASSERT_TRUE(p.ok);
    const QString text = qvttest::PdfText(Path("Nad40.xlsx"), Path("pdf"));
    for (const char* expected : {"Probírky nad 40 let", "Ločenice", "výkonu", "Celkem :"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The total is in the last filled row, column 7, and is looked for in the PDF text with two
    // decimals.
    const QString sum = QString::number(p.Cislo(p.PosledniRadek(), 7), 'f', 2);
    EXPECT_TRUE(text.contains(sum)) << sum.toStdString() << "\n" << text.toStdString();
    // Keeps the PDF for viewing when the variable names a folder. QFile::copy does not overwrite,
    // so an older copy there stays as it is.
    if (qEnvironmentVariableIsSet("DX_KEEP_REPORT_PDF"))
        QFile::copy(Path("pdf/Nad40.pdf"), qEnvironmentVariable("DX_KEEP_REPORT_PDF") + "/Nad40.pdf");
}
