// Protection texts of stands, stand groups and areal records for printing:
// whether a value is the same in the whole stand, the three print columns,
// the full text of a record, the print rows and the areal-record counts.
#include "forest/codes/codelistfixtures_test.h"
#include "forest/records/protectiontexts.h"

#include "forest/codes/ciselnik.h"
#include "forest/records/records.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// GoogleTest finds this by argument-dependent lookup and uses it to show texts in failure
// messages. It has to stay in the global namespace, where QString lives; inside the unnamed
// namespace below that lookup would miss it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace dx::prottext;

// Start of the expected landscape area line, with the name that code 12 has in the fixture's list
// and the two blanks that come before a zone.
const QString kChko = QString::fromUtf8("Chráněná krajinná oblast: Beskydy  ");

// Sets up one unit with compartment "3" and sub-compartment "a", plus the code lists that turn
// codes into names. GoogleTest builds a new fixture for each test, so stands added by one test are
// not seen by another. Members are destroyed in reverse order, so the unit goes before the user
// interface and the code lists it was used with.
class ProtectionTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        SetCurrentForestUnit(nullptr);
        // Each list gets the same two text columns, the code and its name, with the code as the
        // key. A test that expects a name has to use a code entered below.
        auto list = [&](TCodeList l, const char* file, std::vector<std::vector<const char*>> rows) {
            m_lists.List(l, file, {TestCodeLists::Text("Kod"), TestCodeLists::Text("POPIS")}, rows, "Kod");
        };
        list(TCodeList::TB_CHKO, "C_OCHR_CHKO.DB", {{"12", "Beskydy"}});
        list(TCodeList::TB_NP, "C_OCHR_NP.DB", {{"2", "Šumava NP"}});
        list(TCodeList::TB_PO, "C_OCHR_PO.DB", {{"5", "Šumava"}});
        // Three entries, so that a list value can give several lines and two groups can differ in
        // length alone.
        list(TCodeList::TB_EVL, "C_OCHR_EVL.DB", {{"1", "Niva"}, {"2", "Hora"}, {"3", "Les"}});
        list(TCodeList::TB_PP, "C_OCHR_PP.DB", {{"4", "Skála"}});
        list(TCodeList::TB_PR, "C_OCHR_PR.DB", {{"6", "Bučina"}});
        list(TCodeList::TB_Schu, "C_OCHR_SCHU.DB", {{"1", "Louka"}});
        list(TCodeList::TB_NPP, "C_OCHR_NPP.DB", {{"7", "Vrch"}});
        list(TCodeList::TB_NPR, "C_OCHR_NPR.DB", {{"8", "Prales"}, {"9", "Rašeliniště"}});

        // SetNovyPrvek adds a record, and the getter called next returns the one just added. The
        // pointers are kept because the getter moves on when a test adds another sub-compartment.
        lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("3"));
        compartment = lhc->Oddeleni();
        compartment->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
        sub = compartment->Dilec();
    }

    // A new stand of the sub-compartment with the stand groups and
    // non-forest land parts, none of them protected.
    TPorost* Stand(int groups, int nonForest = 0)
    {
        // Numbers the stands 1, 2, 3 in the order they are added, so one test can call this
        // repeatedly without repeating a number.
        sub->PorostMN()->SetNovyPrvek(QString::number(sub->PorostMN()->Count() + 1));
        TPorost* p = sub->Porost();
        for (int i = 1; i <= groups; ++i) {
            p->PorostniSkupinaMN()->SetNovyPrvek(QString::number(i));
            p->PorostniSkupina()->SetPSK(QString::number(i));
        }
        for (int i = 1; i <= nonForest; ++i) {
            p->BezlesiMN()->SetNovyPrvek(QString::number(i));
            p->Bezlesi()->m_c.FBZL = i;
        }
        // Comes after the groups and parts have been added, so that the reset finds them. Tests
        // set codes and lists after this function has returned.
        p->VynulujOchrprir();
        return p;
    }
    // Gives direct access to the stored columns, so a test can set a code without going through
    // the published property.
    static TLesniPlosnyPrvekCols& C(TLesniPlosnyPrvek* r) { return r->m_cPlosny; }
    static void List(TLesniPlosnyPrvek* r, const char* property, const char* value)
    {
        // Lists are set through their published text, with the numbers separated by a slash:
        // "1/2/3" gives three numbers.
        r->SetPropertyStringByName(QLatin1String(property), QLatin1String(value));
    }

    TestCodeLists m_lists;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
    TOddeleni* compartment = nullptr;
    TDilec* sub = nullptr;
};

TEST_F(ProtectionTexts, SamenessOverTheArealRecordsOfAStand)
{
    // The sizes of the two vectors give the number of stand groups and of non-forest parts to
    // create. The pairs of cases with the same codes and a different switch show what the switch
    // changes: groups 1, 1 and land 2 agree on "1" when it is on, and differ with "2" when it is
    // off.
    struct Case {
        std::vector<int> groups, nonForest;  // PO_KOD of each
        bool onlyStandGroups;
        bool same;
        QString value;
    };
    const QString none = NoCommonValue();
    const Case cases[] = {
        {{}, {}, false, true, none},
        {{1, 1}, {}, false, true, QStringLiteral("1")},
        {{1, 1, 2}, {}, false, false, QStringLiteral("2")},
        // The value that differed last, not the first differing one.
        {{1, 2, 1}, {}, false, false, QStringLiteral("1")},
        {{1, 1}, {2}, true, true, QStringLiteral("1")},
        {{1, 1}, {2}, false, false, QStringLiteral("2")},
        {{}, {2}, true, true, none},
        {{}, {2, 2}, false, true, QStringLiteral("2")},
    };
    // Each case gets a stand of its own in the same sub-compartment, and the stand's POR in the
    // message tells which case failed.
    for (const Case& c : cases) {
        TPorost* p = Stand(int(c.groups.size()), int(c.nonForest.size()));
        for (size_t i = 0; i < c.groups.size(); ++i) C(p->GetIPorostniSkupina(int(i))).FPO_KOD = c.groups[i];
        for (size_t i = 0; i < c.nonForest.size(); ++i) C(p->GetIBezlesi(int(i))).FPO_KOD = c.nonForest[i];
        // A text that no case expects, to show that the function overwrites it even when the stand
        // has no records.
        QString value = QStringLiteral("stale");
        EXPECT_EQ(vPoliVsudeStejnaHodnota(p, QStringLiteral("PO_KOD"), c.onlyStandGroups, value), c.same)
            << p->POR().toStdString();
        EXPECT_EQ(value, c.value) << p->POR().toStdString();
    }
}

TEST_F(ProtectionTexts, ProtectedLandscapeAreaOnTheStandOrOnItsGroups)
{
    // An item has to appear on the stand or on the groups, not on both, and the row counts have to
    // move with it. The expected group rows hold for both groups.
    struct Case {
        const char* what;
        int zone1, zone2, area;
        QString stand;
        QString group1, group2;
        int standRows, groupRows;
    };
    const Case cases[] = {
        {"same area and zone", 2, 2, 12, kChko + QString::fromUtf8("2.zóna @$&"), QString(), QString(), 1, 0},
        {"zones differ", 1, 2, 12, QString(), kChko + QString::fromUtf8("1.zóna @$&"),
            kChko + QString::fromUtf8("2.zóna @$&"), 0, 1},
        // Without a zone the line ends with two blanks and no break.
        {"no zone", 0, 0, 12, kChko, QString(), QString(), 1, 0},
        {"no area", 0, 0, 0, QString(), QString(), QString(), 0, 0},
    };
    for (const Case& c : cases) {
        TPorost* p = Stand(2);
        TPorostniSkupina* g1 = p->GetIPorostniSkupina(0);
        TPorostniSkupina* g2 = p->GetIPorostniSkupina(1);
        // Both groups lie in the same area, so the zone alone decides between the stand and its
        // groups.
        C(g1).FCHKO_KOD = C(g2).FCHKO_KOD = c.area;
        C(g1).FCHKO_Z_KOD = c.zone1;
        C(g2).FCHKO_Z_KOD = c.zone2;
        EXPECT_EQ(OchrCHKO_NP_Nazvy(p, true), c.stand) << c.what;
        EXPECT_EQ(OchrCHKO_NP_Nazvy(g1, true), c.group1) << c.what;
        EXPECT_EQ(OchrCHKO_NP_Nazvy(g2, true), c.group2) << c.what;
        EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(p, true), c.standRows) << c.what;
        EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(g1, true), c.groupRows) << c.what;
        EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(g2, true), c.groupRows) << c.what;
    }
    // A stand without areal records prints nothing.
    TPorost* empty = Stand(0);
    // There is no first record to take values from, so the texts are empty and the count is 0
    // before any property is compared.
    EXPECT_EQ(OchrCHKO_NP_Nazvy(empty, true), QString());
    EXPECT_EQ(OchrMChU_Nazvy(empty, true), QString());
    EXPECT_EQ(OchrNatura_Nazvy(empty, true), QString());
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(empty, true), 0);

    // Only non-forest land: asked for the stand groups alone, everything is
    // "the same" by the placeholder only, which is no value; the land's
    // protection is not printed as the stand's, nor counted.
    TPorost* bare = Stand(0, 1);
    TBezlesi* b = bare->GetIBezlesi(0);
    C(b).FCHKO_KOD = 12;
    C(b).FCHKO_Z_KOD = 1;
    // Two numbers here and one in the next list make the columns unequal, so the row count shows
    // which one it was taken from.
    List(b, "EVL_KODLom", "1/2");
    List(b, "NPP_KODLom", "7");
    EXPECT_EQ(OchrCHKO_NP_Nazvy(bare, true), QString());
    EXPECT_EQ(OchrMChU_Nazvy(bare, true), QString());
    EXPECT_EQ(OchrNatura_Nazvy(bare, true), QString());
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(bare, true), 0);
    EXPECT_EQ(OchrCHKO_NP_Nazvy(bare, false), kChko + QString::fromUtf8("1.zóna @$&"));
    EXPECT_EQ(OchrMChU_Nazvy(bare, false), QString::fromUtf8("Národní přírodní památka: Vrch@$&"));
    // The columns need 1 row for the landscape area, 1 for the national monument and 2 for the
    // European sites, so the largest is 2.
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(bare, false), 2);
}

TEST_F(ProtectionTexts, SmallAreasNaturaAndNationalParkColumns)
{
    TPorost* p = Stand(2, 1);
    TPorostniSkupina* g1 = p->GetIPorostniSkupina(0);
    TPorostniSkupina* g2 = p->GetIPorostniSkupina(1);
    TBezlesi* b = p->GetIBezlesi(0);
    // The same on both groups: bird area, natural monument, NPP list and
    // the park's 2020 zone; different: the EVL lists, NPR and the reserve.
    for (TPorostniSkupina* g : {g1, g2}) {
        C(g).FPO_KOD = 5;
        C(g).FPP_KOD = 4;
        C(g).FNP_KOD = 2;
        C(g).FNP_Z_KOD1 = 2;  // zone B since 2020
        List(g, "NPP_KODLom", "7");
    }
    // The lists share number 1 but differ as texts, so the whole list goes to the groups; the
    // shared number is not split off for the stand.
    List(g1, "EVL_KODLom", "1/2/3");
    List(g2, "EVL_KODLom", "1");
    // The second group's list stays empty, which is a difference too. The same goes for the
    // reserve, set on the second group alone.
    List(g1, "NPR_KODLom", "8/9");
    C(g2).FPR_KOD = 6;

    const QString np = QString::fromUtf8("Národní park: Šumava NP  B zóna @$&");
    EXPECT_EQ(OchrCHKO_NP_Nazvy(p, true), np);
    // The groups' two reserve items are absent here, and the order is that of the column: the
    // single monument before the list.
    EXPECT_EQ(OchrMChU_Nazvy(p, true),
        QString::fromUtf8("Přírodní památka: Skála@$&Národní přírodní památka: Vrch@$&"));
    EXPECT_EQ(OchrNatura_Nazvy(p, true), QString::fromUtf8("Ptačí oblast: Šumava@$&"));
    // Column rows 2 (park zones), 2 (monument, NPP), 1 (bird area).
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(p, true), 2);

    // The park zone agrees on both groups and is printed with the stand, so the group's column is
    // empty although its own codes are set.
    EXPECT_EQ(OchrCHKO_NP_Nazvy(g1, true), QString());
    EXPECT_EQ(OchrNatura_Nazvy(g1, true),
        QString::fromUtf8("Evropsky významná lokalita: Niva@$&Evropsky významná lokalita: Hora@$&"
                          "Evropsky významná lokalita: Les@$&"));
    EXPECT_EQ(OchrMChU_Nazvy(g1, true),
        QString::fromUtf8("Národní přírodní rezervace: Prales@$&Národní přírodní rezervace: Rašeliniště@$&"));
    // The first group keeps 2 lines of national reserves and 3 of European sites, so the largest
    // is 3.
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(g1, true), 3);
    EXPECT_EQ(OchrMChU_Nazvy(g2, true), QString::fromUtf8("Přírodní rezervace: Bučina@$&"));
    // The second group keeps one reserve and one European site. They are in different columns and
    // share a row.
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(g2, true), 1);

    // With the non-forest land counted, nothing is the same any more: the
    // stand prints nothing, each group all its protection.
    EXPECT_EQ(OchrCHKO_NP_Nazvy(p, false), QString());
    EXPECT_EQ(OchrNatura_Nazvy(p, false), QString());
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(p, false), 0);
    // The same line that the stand printed before: the unprotected land has no park zone, so the
    // item now belongs to the groups.
    EXPECT_EQ(OchrCHKO_NP_Nazvy(g2, false), np);
    EXPECT_EQ(OchrNatura_Nazvy(g2, false),
        QString::fromUtf8("Evropsky významná lokalita: Niva@$&Ptačí oblast: Šumava@$&"));
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(g2, false), 3);  // monument, reserve, NPP
    // A record without protection has no items, which also shows that its derived park zone reads
    // "0".
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(b), 0);

    // The printed documents read the columns with the switch on.
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("OchrCHKO_NP_Nazvy")), np);
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("OchrMChU_Nazvy")), OchrMChU_Nazvy(p, true));
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("OchrNatura_Nazvy")), OchrNatura_Nazvy(p, true));
    // A property is read as text, so the number of rows comes back as "2".
    EXPECT_EQ(
        p->GetPropertyStringByName(QStringLiteral("OCHR_PRIR_pocet_RadkuProTisk")), QStringLiteral("2"));
    EXPECT_EQ(g1->GetPropertyStringByName(QStringLiteral("OchrNatura_Nazvy")), OchrNatura_Nazvy(g1, true));
    EXPECT_EQ(g2->GetPropertyStringByName(QStringLiteral("OchrMChU_Nazvy")), OchrMChU_Nazvy(g2, true));
    // Empty because the column compares the stand groups alone; with the land included the group
    // would print the park itself.
    EXPECT_EQ(g1->GetPropertyStringByName(QStringLiteral("OchrCHKO_NP_Nazvy")), QString());
}

TEST_F(ProtectionTexts, FullTextAndItemsOfAnArealRecord)
{
    TPorost* p = Stand(1, 1);
    TPorostniSkupina* g = p->GetIPorostniSkupina(0);
    TBezlesi* b = p->GetIBezlesi(0);
    EXPECT_EQ(OCHR_PRIR_Nazvy(b), QString());
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(b), 0);
    EXPECT_EQ(b->GetPropertyStringByName(QStringLiteral("OCHR_PRIR_Nazvy")), QString());

    List(g, "EVL_KODLom", "1/2");
    C(g).FPO_KOD = 5;
    C(g).FCHKO_KOD = 12;  // zone 0 is written as well
    C(g).FNP_KOD = 2;
    C(g).FNP_Z_KOD1 = 3;  // derived 2020 zone C
    List(g, "NPP_KODLom", "7");
    List(g, "NPR_KODLom", "8");
    C(g).FPP_KOD = 4;
    C(g).FPR_KOD = 6;
    C(g).FSCHU_KOD = 1;
    // The order differs from that of the columns: Natura 2000 comes first, then the landscape area
    // and the park, then the lists, then the single codes. The park name stands once before its
    // two zones.
    const QString text = QString::fromUtf8(
        "Evropsky významná lokalita: Niva@$&Evropsky významná lokalita: Hora@$&Ptačí oblast: Šumava@$&"
        "Chráněná krajinná oblast: Beskydy  0.zóna @$&"
        "Národní park: Šumava NP  3.zóna @$&C zóna @$&"
        "Národní přírodní památka: Vrch@$&Národní přírodní rezervace: Prales@$&"
        "Přírodní památka: Skála@$&Přírodní rezervace: Bučina@$&Smluvně chráněné území: Louka@$&");
    EXPECT_EQ(OCHR_PRIR_Nazvy(g), text);
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("OCHR_PRIR_Nazvy")), text);
    // 2 EVL, PO, CHKO, NP, its zone, the 2020 zone, NPP, NPR, PP, PR, SCHU.
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(g), 12);
    // A park without zones: its line ends with the two blanks.
    C(g).FNP_Z_KOD1 = 0;
    // The zone number and the 2020 text are both cleared, since either of them would add a zone
    // and a break after the park name.
    g->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, QStringLiteral("0"));
    // Looks for the next item directly behind the two blanks, with no break between them.
    EXPECT_TRUE(
        OCHR_PRIR_Nazvy(g).contains(QString::fromUtf8("Národní park: Šumava NP  Národní přírodní památka")));
    // Two fewer than before, for the two zones; the park itself still counts.
    EXPECT_EQ(OCHR_PRIR_pocet_RadkuProTisk(g), 10);
}

TEST_F(ProtectionTexts, ArealRecordsOfStandsSubCompartmentsAndCompartments)
{
    // Three records: two groups and one non-forest part.
    Stand(2, 1);
    TPorost* other = Stand(1);
    // Together with its one group the stand now has three records, which brings in the other land
    // and other part kinds.
    other->JinyPozemekMN()->SetNovyPrvek(QStringLiteral("1"));
    other->OstatniMN()->SetNovyPrvek(QStringLiteral("1"));
    compartment->DilecMN()->SetNovyPrvek(QStringLiteral("b"));
    // The getter returns sub-compartment "b", added last, while sub still points to "a". Its one
    // group must show in the compartment's count but not in that of sub.
    compartment->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
    compartment->Dilec()->Porost()->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));

    EXPECT_EQ(pocetSkupBzlJpOst(sub->PorostMN()->At(0)), 3);
    EXPECT_EQ(pocetSkupBzlJpOst(other), 3);
    EXPECT_EQ(pocetSkupBzlJpOst(sub), 6);
    // The 6 records of "a" and the 1 of "b".
    EXPECT_EQ(pocetSkupBzlJpOst(compartment), 7);
    // The published columns give the same counts on all three levels.
    EXPECT_EQ(other->GetPropertyStringByName(QStringLiteral("pocetSkupBzlJpOst")), QStringLiteral("3"));
    EXPECT_EQ(sub->GetPropertyStringByName(QStringLiteral("pocetSkupBzlJpOst")), QStringLiteral("6"));
    EXPECT_EQ(compartment->GetPropertyStringByName(QStringLiteral("pocetSkupBzlJpOst")), QStringLiteral("7"));
}

}  // namespace
