// Site types, regions and zones of stands, read and written by property
// name as grids, scripts and readers do, on a small compartment built here.
#include "forest/records/sitetypes.h"

#include "forest/element/kindabilities_test.h"
#include "forest/records/records.h"

#include <gtest/gtest.h>

#include <memory>

using namespace dx::site;

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// A unit with compartment 1; sub-compartments, stands and stand groups are
// made on demand.
class SiteTypes : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        SetCurrentForestUnit(nullptr);
        lhc->OddeleniMN()->SetNovyPrvek(S("1"));
    }

    TOddeleni* Compartment() { return lhc->Oddeleni(); }
    TPorost* Stand(const char* sub, const char* mark)
    {
        TOddeleni* o = Compartment();
        if (!o->DilecJmenem(S(sub))) o->DilecMN()->SetNovyPrvek(S(sub));
        TDilec* d = o->DilecJmenem(S(sub));
        d->PorostMN()->SetNovyPrvek(S(mark));
        return d->PorostJmenem(S(mark));
    }
    // A stand group of the stand with its stored SLT, LT and area.
    static TPorostniSkupina* Group(
        TPorost* p, const QString& mark, const char* slt, const char* lt, double area)
    {
        p->PorostniSkupinaMN()->SetNovyPrvek(mark);
        TPorostniSkupina* g = p->PorostniSkupinaMN()->Current();
        EXPECT_NE(g, nullptr) << mark.toStdString();
        if (!g) return nullptr;
        g->SetPropertyStringByName(S("SLT"), S(slt));
        g->SetPropertyStringByName(S("LT"), S(lt));
        g->SetPropertyFloatByName(S("Plocha"), area);
        return g;
    }
    static QString Text(TElement* e, const char* name) { return e->GetPropertyStringByName(S(name)); }

    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
};

TEST_F(SiteTypes, ForestTypeIsNormalisedWhenWritten)
{
    const struct {
        const char* written;
        const char* stored;
    } cases[] = {
        {"5 s 1", "5S1"},
        {"5s1A", "5S1a"},
        {"5", "5"},
        {"", ""},
        {" 6k ", "6K"},
        {"5S1a", "5S1a"},
        {"5s1AB", "5S1aB"},
    };
    TPorostniSkupina* g = Group(Stand("a", "1"), S("1"), "", "", 1);
    for (const auto& c : cases) {
        g->SetPropertyStringByName(S("LT"), S(c.written));
        EXPECT_EQ(Text(g, "LT"), S(c.stored)) << c.written;
        // The exchange form writes the same way.
        g->SetPropertyStringByName(S("LT"), QString());
        g->SetPropertyStringByName(S("LT_XML"), S(c.written));
        EXPECT_EQ(Text(g, "LT"), S(c.stored)) << c.written;
    }
}

// SLT reads the stored series when it has two characters without blanks,
// otherwise the start of LT; STAN_RADA and the stand-type letter follow the
// series as read.
TEST_F(SiteTypes, SiteSeriesFallsBackOnTheForestType)
{
    const struct {
        const char* slt;
        const char* lt;
        const char* read;
        const char* rada;
        const char* standType;
    } cases[] = {
        {"5S", "6K1", "5S", "S", "G"},
        {"", "6K1", "6K", "K", "F"},
        {"5", "4B2", "4B", "B", "*"},    // one character is not a series
        {" 5 ", "8R1", "8R", "R", "B"},  // nor is one character among blanks
        {"", "4", "4", "", "*"},         // a forest type shorter than two characters
        {"", "", "", "", "*"},
        {"6k", "", "6k", "k", "*"},  // letters are compared as written
        {"3K", "", "3K", "K", "*"},
    };
    TPorostniSkupina* g = Group(Stand("a", "1"), S("1"), "", "", 1);
    for (const auto& c : cases) {
        g->SetPropertyStringByName(S("SLT"), S(c.slt));
        g->SetPropertyStringByName(S("LT"), S(c.lt));
        EXPECT_EQ(Text(g, "SLT"), S(c.read)) << c.slt << "/" << c.lt;
        EXPECT_EQ(Text(g, "STAN_RADA"), S(c.rada)) << c.slt << "/" << c.lt;
        EXPECT_EQ(Text(g, "PorostZeSLT"), S(c.standType)) << c.slt << "/" << c.lt;
    }
}

TEST_F(SiteTypes, StandTypeLetterOfEverySeriesOfTheTable)
{
    const struct {
        char letter;
        const char* pairs;
    } table[] = {
        {'A', "0Z 5J 5Y 6J 6Y 6Z 7Y 7Z"},
        {'B', "8R"},
        {'C', "0R 9R"},
        {'D', "5L 6L"},
        {'E', "8K 8M 8N 8S 8Y 8Z"},
        {'F', "6I 6K 6M 6N"},
        {'G', "5K 5M 5N 5S 5V"},
        {'H', "6H 6S"},
        {'J', "5U 6A 6B 6D 6F"},
        {'K', "6G 6O 6P 6Q 6V"},
        {'L', "7K 7M 7N"},
        {'M', "7B 7F 7S"},
        {'N', "7O 7P 7Q 7V 8O 8P 8Q 8V"},
        {'O', "6R 7G 7R 7T 8G 8T"},
    };
    int listed = 0;
    for (const auto& t : table)
        for (const QString& pair : S(t.pairs).split(QLatin1Char(' '))) {
            EXPECT_EQ(PorostZeSLTCode(pair), QString(QLatin1Char(t.letter))) << pair.toStdString();
            EXPECT_EQ(PorostZeSLTCode(pair.toLower()), S("*")) << pair.toStdString();
            ++listed;
        }
    // Every other pair of a zone digit and a capital letter gives "*".
    int lettered = 0;
    for (char zone = '0'; zone <= '9'; ++zone)
        for (char category = 'A'; category <= 'Z'; ++category)
            if (PorostZeSLTCode(QString(QLatin1Char(zone)) + QLatin1Char(category)) != S("*")) ++lettered;
    EXPECT_EQ(lettered, listed);
    EXPECT_EQ(PorostZeSLTCode(S("6K1")), S("F"));  // only the first two characters count
    EXPECT_EQ(PorostZeSLTCode(S("6")), S("*"));
}

TEST_F(SiteTypes, RegionCodesAreNormalisedAndReadByTheSourceKind)
{
    const struct {
        const char* written;
        const char* stored;
    } cases[] = {
        {"40", "40"},
        {"4", " 4"},
        {" 4 a", " 4a"},
        {"ab", " ab"},
        {"AB", " ab"},
        {"x", " x"},
        {"XXX", "XXX"},
        {"40A", "40a"},
        {"", ""},
    };
    TPorost* p = Stand("a", "1");
    for (const auto& c : cases) {
        p->SetPropertyStringByName(S("LES_OBL"), S(c.written));
        EXPECT_EQ(Text(p, "LES_OBL"), S(c.stored)) << c.written;
        p->SetPropertyStringByName(S("LES_PODOBL"), S(c.written));
        EXPECT_EQ(Text(p, "LES_PODOBL"), S(c.stored)) << c.written;
        // The exchange forms write the same way and read without blanks.
        p->SetPropertyStringByName(S("LES_OBL_XML"), S(c.written));
        EXPECT_EQ(Text(p, "LES_OBL"), S(c.stored)) << c.written;
        EXPECT_EQ(Text(p, "LES_OBL_XML"), S(c.stored).remove(QLatin1Char(' '))) << c.written;
        p->SetPropertyStringByName(S("LES_PODOBL_XML"), S(c.written));
        EXPECT_EQ(Text(p, "LES_PODOBL_XML"), S(c.stored).remove(QLatin1Char(' '))) << c.written;
    }

    // Data of the 1999 kind read a region as its first two characters and a blank.
    p->SetPropertyStringByName(S("LES_OBL"), S("40"));
    p->SetPropertyStringByName(S("LES_PODOBL"), S("40a"));
    lhc->SetTypDatLHP(vyr99);  // the stand takes its unit's kind
    EXPECT_EQ(Text(p, "LES_OBL"), S("40 "));
    EXPECT_EQ(Text(p, "LES_OBL_XML"), S("40"));
    EXPECT_EQ(Text(p, "LES_PODOBL"), S("40a"));
    p->SetPropertyStringByName(S("LES_OBL"), S("40a"));
    EXPECT_EQ(Text(p, "LES_OBL"), S("40 "));
    p->SetTypDatLHP(vyr98);
    EXPECT_EQ(Text(p, "LES_OBL"), S("40a"));
}

// The prevailing series, forest type and zone of a stand: a table of stands,
// each with its groups (series, forest type, area) in set order.
TEST_F(SiteTypes, PrevailingCodesOfAStandByArea)
{
    struct G {
        const char* slt;
        const char* lt;
        double area;
    };
    const struct {
        const char* name;
        std::vector<G> groups;
        const char* slt;
        const char* lt;
        qint32 lvs;
    } cases[] = {
        {"largest area", {{"5S", "5S1", 2}, {"6K", "6K1", 1.5}, {"5S", "5S2", 0.5}}, "5S", "5S1", 5},
        {"summed areas", {{"5S", "5S1", 1}, {"6K", "6K1", 1.5}, {"5S", "5S1", 1}}, "5S", "5S1", 5},
        {"tie: first met", {{"5S", "5S1", 1}, {"6K", "6K1", 1}}, "5S", "5S1", 5},
        {"tie, other order", {{"6K", "6K1", 1}, {"5S", "5S1", 1}}, "6K", "6K1", 6},
        {"letter case differs", {{"5s", "", 1}, {"5S", "", 0.6}, {"5S", "", 0.6}}, "5S", "", 5},
        {"zones summed over series", {{"6K", "6K1", 1}, {"5S", "5S1", 0.5}, {"5B", "5B1", 0.6}}, "6K", "6K1",
            5},
        {"no forest type is not counted", {{"5S", "", 3}, {"6K", "6K1", 1}}, "5S", "6K1", 5},
        {"series from the forest type", {{"", "7M1", 2}, {"5S", "5S1", 1}}, "7M", "7M1", 7},
        {"no zone digit", {{"xS", "", 2}, {"0R", "", 3}}, "0R", "", 0},
        {"area 0 still counts", {{"5S", "5S1", 0}}, "5S", "5S1", 5},
        {"no groups", {}, "", "", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        TPorost* p = Stand("a", QByteArray::number(++n).constData());
        int mark = 0;
        for (const G& g : c.groups) Group(p, QString::number(++mark), g.slt, g.lt, g.area);
        EXPECT_EQ(Prevladajici_SLT(p), S(c.slt)) << c.name;
        EXPECT_EQ(Prevladajici_LT(p), S(c.lt)) << c.name;
        EXPECT_EQ(Prevladajici_LVS(p), c.lvs) << c.name;
        // The same through the stand's columns.
        EXPECT_EQ(Text(p, "Prevladajici_SLT"), S(c.slt)) << c.name;
        EXPECT_EQ(Text(p, "Prevladajici_LT"), S(c.lt)) << c.name;
        EXPECT_EQ(p->GetPropertyLongIntByName(S("Prevladajici_LVS")), c.lvs) << c.name;
    }
}

// A compartment counts the groups of all its stands in one table: areas of
// one series in different stands and sub-compartments add up.
TEST_F(SiteTypes, PrevailingCodesOfACompartment)
{
    TOddeleni* o = Compartment();
    EXPECT_EQ(Prevladajici_SLT(o), QString());
    EXPECT_EQ(Prevladajici_LVS(o), 0);
    // Reading makes no sets in a stand that has none.
    TPorost* bare = Stand("c", "1");
    const int children = bare->Count();
    EXPECT_EQ(Prevladajici_LT(o), QString());
    EXPECT_EQ(Prevladajici_LT(bare), QString());
    EXPECT_EQ(bare->Count(), children);
    Group(Stand("a", "1"), S("1"), "6K", "6K1", 2);
    Group(Stand("a", "2"), S("1"), "5S", "5S1", 1.5);
    Group(Stand("b", "1"), S("1"), "5S", "5S1", 1);
    Group(Stand("b", "1"), S("2"), "7M", "", 2.25);
    EXPECT_EQ(Prevladajici_SLT(o), S("5S"));  // 2.5 against 2.25 and 2
    EXPECT_EQ(Prevladajici_LT(o), S("5S1"));
    EXPECT_EQ(Prevladajici_LVS(o), 5);
    EXPECT_EQ(Text(o, "Prevladajici_SLT"), S("5S"));
    EXPECT_EQ(o->GetPropertyLongIntByName(S("Prevladajici_LVS")), 5);
    // A tie goes to the series met first: sub-compartment a before b.
    Group(Stand("b", "1"), S("3"), "7M", "", 0.25);
    EXPECT_EQ(Prevladajici_SLT(o), S("5S"));
    Group(Stand("b", "1"), S("4"), "7M", "", 0.25);
    EXPECT_EQ(Prevladajici_SLT(o), S("7M"));
}

// One stand's codes never answer for another: every call counts afresh.
TEST_F(SiteTypes, PrevailingCodesKeepNothingFromAnEarlierStand)
{
    TPorost* first = Stand("a", "1");
    Group(first, S("1"), "5S", "5S1", 2);
    TPorost* second = Stand("a", "2");
    Group(second, S("1"), "", "", 1);  // a group without any site code
    EXPECT_EQ(Prevladajici_SLT(first), S("5S"));
    EXPECT_EQ(Prevladajici_SLT(second), QString());
    EXPECT_EQ(Prevladajici_LT(first), S("5S1"));
    EXPECT_EQ(Prevladajici_LT(second), QString());
    EXPECT_EQ(Prevladajici_LVS(first), 5);
    EXPECT_EQ(Prevladajici_LVS(second), 0);
    TPorost* third = Stand("a", "3");
    Group(third, S("1"), "6K", "", 0.5);
    EXPECT_EQ(Prevladajici_SLT(third), S("6K"));  // not the 2 ha of 5S counted before
}

// More distinct codes than the table has room for: the codes beyond it are
// not counted, whatever their area, and nothing is written outside the table.
TEST_F(SiteTypes, CodesBeyondTheTablesRoomAreNotCounted)
{
    TPorost* p = Stand("a", "1");
    for (int i = 0; i < kPrevailingSlots; ++i)
        Group(p, QString::number(i + 1), "",
            qPrintable(QStringLiteral("9X%1").arg(i, 3, 10, QLatin1Char('0'))), 1.0 + (i == 57 ? 0.5 : 0));
    EXPECT_EQ(Prevladajici_LT(p), S("9X057"));
    Group(p, S("500"), "", "9X999", 40);  // the 101st code
    EXPECT_EQ(Prevladajici_LT(p), S("9X057"));
    Group(p, S("501"), "", "9X003", 1);  // a code in the table still adds up
    EXPECT_EQ(Prevladajici_LT(p), S("9X003"));
    EXPECT_EQ(Prevladajici_LT(Compartment()), S("9X003"));
}

// The series of non-forest and other land: its own, else the stand's
// prevailing one, else the compartment's; the exchange form reads the same.
TEST_F(SiteTypes, LandRecordsFallBackOnTheStandAndTheCompartment)
{
    TPorost* p = Stand("a", "1");
    p->BezlesiMN()->SetNovyPrvek(S("1"));
    TBezlesi* bzl = p->BezlesiMN()->Current();
    p->JinyPozemekMN()->SetNovyPrvek(S("1"));
    TJinyPozemek* jp = p->JinyPozemekMN()->Current();
    ASSERT_TRUE(bzl && jp);

    // Nothing anywhere.
    EXPECT_EQ(Text(bzl, "SLT_BZL"), QString());
    EXPECT_EQ(Text(jp, "SLT_JP"), QString());
    // The compartment's prevailing series (another stand).
    Group(Stand("b", "1"), S("1"), "7M", "", 1);
    EXPECT_EQ(Text(bzl, "SLT_BZL"), S("7M"));
    EXPECT_EQ(Text(jp, "SLT_XML"), S("7M"));
    // The stand's own groups come first.
    Group(p, S("1"), "5S", "", 0.2);
    EXPECT_EQ(Text(bzl, "SLT_BZL"), S("5S"));
    EXPECT_EQ(Text(bzl, "SLT_XML"), S("5S"));
    EXPECT_EQ(Text(jp, "SLT_JP"), S("5S"));
    // The record's own series, or its forest type's, first of all.
    bzl->SetPropertyStringByName(S("LT"), S("6k1"));
    EXPECT_EQ(Text(bzl, "SLT_BZL"), S("6K"));
    jp->SetPropertyStringByName(S("SLT_XML"), S("4B"));  // writing stores the series
    EXPECT_EQ(Text(jp, "SLT"), S("4B"));
    EXPECT_EQ(Text(jp, "SLT_JP"), S("4B"));
    EXPECT_EQ(Text(bzl, "SLT_XML"), S("6K"));
}

TEST_F(SiteTypes, TargetManagementSetFromText)
{
    const struct {
        const char* text;
        qint32 cilHs;
    } cases[] = {{"3a5", 35}, {"45", 45}, {" 0 1 ", 1}, {"abc", 0}, {"", 0}};
    TPorostniSkupina* g = Group(Stand("a", "1"), S("1"), "", "", 1);
    for (const auto& c : cases) {
        g->SetPropertyLongIntByName(S("CIL_HS"), 77);
        g->SetPropertyStringByName(S("CHS"), S(c.text));
        EXPECT_EQ(g->GetPropertyLongIntByName(S("CIL_HS")), c.cilHs) << c.text;
    }
}

// Tending of storeys up to 40 years over a stand and a compartment; deleted
// storeys do not count.
TEST_F(SiteTypes, TendingUpTo40YearsOverTheSubtree)
{
    struct St {
        const char* mark;
        qint32 age;
        double tv, pro;
    };
    auto storeys = [](TPorostniSkupina* g, std::initializer_list<St> list) {
        for (const St& s : list) {
            g->EtazMN()->SetNovyPrvek(S(s.mark));
            TEtaz* e = g->EtazMN()->Current();
            e->SetPropertyLongIntByName(S("VEK"), s.age);
            e->SetPropertyFloatByName(S("TV_P"), s.tv);
            e->SetPropertyFloatByName(S("PRO_P"), s.pro);
        }
    };
    TPorost* p = Stand("a", "1");
    storeys(Group(p, S("1"), "", "", 1), {{"1", 30, 1.2, 0.5}, {"2", 40, 0.3, 0}});
    storeys(Group(p, S("2"), "", "", 1), {{"1", 41, 0, 2.0}});
    EXPECT_NEAR(VychovaDo40let(p), 2.0, 1e-9);
    EXPECT_NEAR(p->GetPropertyFloatByName(S("VychovaDo40let")), 2.0, 1e-9);

    TPorostniSkupina* other = Group(Stand("b", "1"), S("1"), "", "", 1);
    storeys(other, {{"1", 5, 0.25, 0.25}, {"2", 12, 1.0, 0}});
    EXPECT_NEAR(VychovaDo40let(Compartment()), 3.5, 1e-9);
    EXPECT_NEAR(lhc->GetPropertyFloatByName(S("VychovaDo40let")), 3.5, 1e-9);

    // A deleted storey of a stored group lies in the group's deleted-children set.
    other->SetPuvodni_oznaceni(S("1"));
    ASSERT_EQ(other->EtazMN()->Count(), 2);
    other->PresunDoSmazEtaz(other->GetIEtaz(1));
    ASSERT_EQ(other->EtazMN()->Count(), 1);
    ASSERT_EQ(other->SmazanyEtazMN()->Count(), 1);
    EXPECT_NEAR(VychovaDo40let(Compartment()), 2.5, 1e-9);
    EXPECT_NEAR(VychovaDo40let(Stand("c", "1")), 0.0, 1e-9);
}

}  // namespace
