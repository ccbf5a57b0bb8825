// Nature protection of a unit and per compartment, on compartments built in
// memory (the sample unit's tables are compared with sqlite3 by
// check_protection_example.sh).
#include "forest/stats/natureprotection.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"

#include <QTemporaryDir>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

class NatureProtection : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// A compartment with sub-compartments and stands made on demand.
struct TOdd {
    std::unique_ptr<TOddeleni> odd = std::make_unique<TOddeleni>();
    explicit TOdd(int number) { odd->SetODD(number); }
    TPorost* Stand(const QString& dil, const QString& por)
    {
        TDilec* d = nullptr;
        for (int i = 0; i < odd->DilecMN()->Count(); ++i)
            if (odd->DilecMN()->At(i)->DIL() == dil) d = odd->DilecMN()->At(i);
        if (!d) {
            d = new TDilec();
            odd->DilecMN()->AddElement(d);
            d->SetDIL(dil);
        }
        for (int i = 0; i < d->PorostMN()->Count(); ++i)
            if (d->PorostMN()->At(i)->POR() == por) return d->PorostMN()->At(i);
        auto* p = new TPorost();
        d->PorostMN()->AddElement(p);
        p->SetPOR(por);
        return p;
    }
    static TPorostniSkupina* Group(TPorost* p, const QString& mark, double area)
    {
        auto* s = new TPorostniSkupina();
        p->PorostniSkupinaMN()->AddElement(s);
        s->SetPSK(mark);
        s->m_cPlosny.FPlocha = area;
        return s;
    }
    static TBezlesi* NonForest(TPorost* p, int number, double area)
    {
        auto* b = new TBezlesi();
        p->BezlesiMN()->AddElement(b);
        b->m_c.FBZL = number;
        b->m_cPlosny.FPlocha = area;
        return b;
    }
    static TOstatni* Other(TPorost* p, int number, double area)
    {
        auto* o = new TOstatni();
        p->OstatniMN()->AddElement(o);
        o->m_c.FOST = number;
        o->m_cPlosny.FPlocha = area;
        return o;
    }
};

template <class Set> void Add(Set& set, TOddeleni* c)
{
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
    set.SetInputOddeleni(nullptr);
}

template <class Item, class Set> Item* ItemAt(Set& set, int i) { return dynamic_cast<Item*>(set.Get(i)); }

// The items of the unit-wide set as "kind code zone porPuda Bzl_Pl Jine_Pl Ost_PL".
QStringList Items(TPlochyOchrPrirMN& set)
{
    QStringList out;
    for (int i = 0; i < set.Count(); ++i) {
        auto* t = ItemAt<TPlochyOchrPrir>(set, i);
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(t->OchrPrir)
                   .arg(t->SpecOchr)
                   .arg(t->Zona)
                   .arg(t->porPuda)
                   .arg(t->Bzl_Pl)
                   .arg(t->Jine_Pl)
                   .arg(t->Ost_PL);
    }
    return out;
}

TEST_F(NatureProtection, EntriesOfTheUnitByKindCodeAndZone)
{
    TOdd c(3);
    TPorost* p = c.Stand(QStringLiteral("A"), QStringLiteral("1"));
    TPorostniSkupina* g1 = TOdd::Group(p, QStringLiteral("1"), 10.0);
    g1->m_cPlosny.FPO_KOD = 5;
    g1->m_cPlosny.FCHKO_KOD = 3;
    g1->m_cPlosny.FCHKO_Z_KOD = 2;
    // Lists read from storage hold 0 for "none": no European site 0.
    g1->EVL_KODmn()->SetCISLO_LongIntVcetnePrekryvuLom(QStringLiteral("0"));
    g1->NPP_KODmn()->SetCISLO_LongIntVcetnePrekryvuLom(QStringLiteral("0"));
    ASSERT_EQ(g1->EVL_KODmn()->Count(), 1);
    // The same national park in two zones gives two items; a code of 0 or
    // below is no protection.
    TPorostniSkupina* g2 = TOdd::Group(p, QStringLiteral("2"), 2.0);
    g2->m_cPlosny.FNP_KOD = 12;
    g2->m_cPlosny.FNP_Z_KOD1 = 1;
    g2->m_cPlosny.FPO_KOD = -1;
    TPorostniSkupina* g3 = TOdd::Group(p, QStringLiteral("3"), 3.0);
    g3->m_cPlosny.FNP_KOD = 12;
    g3->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, QStringLiteral("B"));
    g3->m_cPlosny.FPO_KOD = 0;
    g3->EVL_KODmn()->SetCISLO_LongIntVcetnePrekryvuLom(QStringLiteral("7/8"));
    // Land of a stand with two special statuses counts in both; "A12" is
    // counted under 12.
    TPorost* q = c.Stand(QStringLiteral("B"), QStringLiteral("1"));
    q->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(QStringLiteral("A12/4"));
    TOdd::NonForest(q, 4, 1.0);
    TOdd::Other(q, 1, 0.5);

    TPlochyOchrPrirMN set;
    Add(set, c.odd.get());
    EXPECT_EQ(Items(set),
        (QStringList {S("PO 5 0 10 0 0 0"), S("CHKO 3 2 10 0 0 0"), S("NP 12 A 2 0 0 0"),
            S("EVL 7 0 3 0 0 0"), S("EVL 8 0 3 0 0 0"), S("NP 12 B 3 0 0 0"), S("ZvlSt 12 0 0 1 0 0.5"),
            S("ZvlSt 4 0 0 1 0 0.5")}));
    // Every areal record counts in the unit's area, protected or not.
    EXPECT_DOUBLE_EQ(set.plochaLHC, 16.5);
    // A second compartment adds to the same items.
    Add(set, c.odd.get());
    EXPECT_DOUBLE_EQ(ItemAt<TPlochyOchrPrir>(set, 0)->porPuda, 20.0);
    EXPECT_DOUBLE_EQ(set.plochaLHC, 33.0);
    EXPECT_EQ(set.Count(), 8);

    // The key of the sort: kind to 5, code to 10, zone.
    EXPECT_EQ(ItemAt<TPlochyOchrPrir>(set, 2)->OchrPrir_SpecOchr_Zona(), QStringLiteral("---NP--------12A"));

    // The selection by kind ignores letter case and blanks and sorts by the key.
    for (const char* kind : {"np", " N P", "NP"}) {
        std::unique_ptr<TPlochyOchrPrirMN> np = set.vyberPodleOchrPrir(QLatin1String(kind));
        ASSERT_EQ(np->Count(), 2) << kind;
        EXPECT_EQ(ItemAt<TPlochyOchrPrir>(*np, 0)->Zona, QStringLiteral("A"));
        EXPECT_EQ(ItemAt<TPlochyOchrPrir>(*np, 1)->Zona, QStringLiteral("B"));
    }
    std::unique_ptr<TPlochyOchrPrirMN> evl = set.vyberPodleOchrPrir(QStringLiteral("evl"));
    EXPECT_EQ(evl->Count(), 2);
    EXPECT_EQ(set.vyberPodleOchrPrir(QStringLiteral("NPR"))->Count(), 0);
    evl.reset();
    // The items stay in the set the selection was made from.
    ASSERT_EQ(set.Count(), 8);
    EXPECT_EQ(ItemAt<TPlochyOchrPrir>(set, 3)->OchrPrir, QStringLiteral("EVL"));
}

TEST_F(NatureProtection, TableIsSortedDescendingAndWrittenWhole)
{
    TOdd c(1);
    TPorost* p = c.Stand(QStringLiteral("A"), QStringLiteral("1"));
    TPorostniSkupina* g = TOdd::Group(p, QStringLiteral("1"), 1.25);
    g->m_cPlosny.FPO_KOD = 2;
    g->m_cPlosny.FSCHU_KOD = 9;
    g->m_cPlosny.FCHKO_KOD = 1;
    g->m_cPlosny.FCHKO_Z_KOD = 10000;  // wider than the zone field's 4 characters
    TPlochyOchrPrirMN set;
    Add(set, c.odd.get());

    QTemporaryDir dir;
    for (const char* ext : {".db", ".dbf"}) {
        const TCilTabulky cil {dir.path(), QStringLiteral("PlOchrPrir") + QLatin1String(ext)};
        const TReadTable t = ReadResultTable(set.DoTabulky(&cil));
        ASSERT_TRUE(t.ok) << ext;
        EXPECT_EQ(t.fields,
            (QStringList {
                "OchrPrir", "SpecOchr", "OchrJmeno", "Zona", "porPuda", "Bzl_Pl", "Jine_Pl", "Ost_PL"}));
        ASSERT_EQ(t.rows.size(), 3u) << ext;
        // Descending by the key (the kind padded with "-"): SCHU, CHKO, PO.
        EXPECT_EQ(t.At(0, QStringLiteral("OchrPrir")).toString(), QStringLiteral("SCHU"));
        EXPECT_EQ(t.At(1, QStringLiteral("Zona")).toString(), QStringLiteral("10000"));
        EXPECT_EQ(t.At(2, QStringLiteral("OchrPrir")).toString(), QStringLiteral("PO"));
        EXPECT_EQ(t.At(2, QStringLiteral("SpecOchr")).toInt(), 2);
        EXPECT_DOUBLE_EQ(t.At(2, QStringLiteral("porPuda")).toDouble(), 1.25);
    }
    // A set that is switched off writes nothing.
    TPlochyOchrPrirMN off;
    const TCilTabulky cil {dir.path(), QStringLiteral("Off.dbf")};
    EXPECT_TRUE(off.DoTabulky(&cil).isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Off.dbf"))));
}

// The per-compartment items as "kind code zone levels odd: parts".
QStringList Groups(TSkupinyOchrPrirMN& set)
{
    QStringList out;
    for (int i = 0; i < set.Count(); ++i) {
        auto* t = ItemAt<TSkupinyOchrPrir>(set, i);
        out << QStringLiteral("%1 %2 %3 %4/%5/%6 %7: %8")
                   .arg(t->OchrPrir)
                   .arg(t->SpecOchr)
                   .arg(t->Zona)
                   .arg(t->OrgUR1Och, t->OrgUR2Och, t->OrgUR3Och)
                   .arg(t->OddOch)
                   .arg(t->ZkrDilPorPSK);
    }
    return out;
}

TEST_F(NatureProtection, PartsOfTheCompartmentInEachArea)
{
    // Compartment 12: sub-compartment k with stands 1 (groups 1, 2, 3) and
    // 2 (group 1); sub-compartment m with stand 1 (group 1, non-forest
    // land 4, other area 2).
    TOdd c(12);
    TPorost* k1 = c.Stand(QStringLiteral("k"), QStringLiteral("1"));
    TPorost* k2 = c.Stand(QStringLiteral("k"), QStringLiteral("2"));
    TPorost* m1 = c.Stand(QStringLiteral("m"), QStringLiteral("1"));
    std::vector<TLesniPlosnyPrvek*> all;
    for (const char* mark : {"1", "2", "3"}) all.push_back(TOdd::Group(k1, QLatin1String(mark), 1.0));
    all.push_back(TOdd::Group(k2, QStringLiteral("1"), 2.0));
    all.push_back(TOdd::Group(m1, QStringLiteral("1"), 3.0));
    all.push_back(TOdd::NonForest(m1, 4, 0.5));
    all.push_back(TOdd::Other(m1, 2, 0.25));
    // Everything in bird area 5; groups 2, 3 of k1 and all of k2 in
    // natural reserve 7; the non-forest land 4 in monument 3; all of k and
    // the other area of m in contractual protection 1.
    for (TLesniPlosnyPrvek* e : all) e->m_cPlosny.FPO_KOD = 5;
    for (int i : {1, 2, 3}) all[size_t(i)]->m_cPlosny.FPR_KOD = 7;
    all[5]->m_cPlosny.FPP_KOD = 3;
    for (int i : {0, 1, 2, 3, 6}) all[size_t(i)]->m_cPlosny.FSCHU_KOD = 1;

    TSkupinyOchrPrirMN set;
    Add(set, c.odd.get());
    EXPECT_EQ(Groups(set),
        (QStringList {S("PO 5 0 // 12: Celé odd.12"), S("SCHU 1 0 // 12: k,m1(2)"),
            S("PR 7 0 // 12: k1(2,3),k2"), S("PP 3 0 // 12: m1(4)")}));
    auto* po = ItemAt<TSkupinyOchrPrir>(set, 0);
    EXPECT_DOUBLE_EQ(po->porPuda, 8.0);
    EXPECT_DOUBLE_EQ(po->Bzl_Pl, 0.5);
    EXPECT_DOUBLE_EQ(po->Ost_PL, 0.25);
    EXPECT_EQ(po->DilPorPskMN()->Count(), 7);
    auto* pp = ItemAt<TSkupinyOchrPrir>(set, 3);
    EXPECT_DOUBLE_EQ(pp->Bzl_Pl, 0.5);
    EXPECT_DOUBLE_EQ(pp->porPuda, 0.0);
}

TEST_F(NatureProtection, CompartmentsAndLevelsKeepTheirOwnItems)
{
    TOdd a(1), b(2);
    TPorost* p1 = a.Stand(QStringLiteral("A"), QStringLiteral("1"));
    TPorost* p2 = a.Stand(QStringLiteral("A"), QStringLiteral("2"));
    p1->SetPropertyStringByName(QStringLiteral("ORG_UROVEN2"), QStringLiteral("5"));
    p2->SetPropertyStringByName(QStringLiteral("ORG_UROVEN2"), QStringLiteral("6"));
    TOdd::Group(p1, QStringLiteral("1"), 1.0)->m_cPlosny.FPO_KOD = 5;
    TOdd::Group(p2, QStringLiteral("1"), 1.0)->m_cPlosny.FPO_KOD = 5;
    TPorost* p3 = b.Stand(QStringLiteral("A"), QStringLiteral("1"));
    p3->SetPropertyStringByName(QStringLiteral("ORG_UROVEN2"), QStringLiteral("5"));
    TOdd::Group(p3, QStringLiteral("1"), 2.0)->m_cPlosny.FPO_KOD = 5;
    TOdd::Group(p3, QStringLiteral("2"), 2.0);

    TSkupinyOchrPrirMN set;
    Add(set, a.odd.get());
    EXPECT_EQ(set.IPrvnihoRadkuODD, 0);
    Add(set, b.odd.get());
    EXPECT_EQ(set.IPrvnihoRadkuODD, 2);
    const QStringList got = Groups(set);
    ASSERT_EQ(got.size(), 3);
    EXPECT_TRUE(got[0].startsWith(S("PO 5 0 0/5/"))) << got[0].toStdString();
    EXPECT_TRUE(got[0].endsWith(S(" 1: A1"))) << got[0].toStdString();
    EXPECT_TRUE(got[1].startsWith(S("PO 5 0 0/6/"))) << got[1].toStdString();
    EXPECT_TRUE(got[2].endsWith(S(" 2: A1(1)"))) << got[2].toStdString();

    // The table: descending by the key (compartment 2 before 1, level 6
    // before 5), every designation in full.
    QTemporaryDir dir;
    const TCilTabulky cil {dir.path(), QStringLiteral("SkOchrPrir.db")};
    const TReadTable t = ReadResultTable(set.DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields.size(), 16);
    EXPECT_EQ(t.fields[11], QStringLiteral("DilPorPsk"));
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.At(0, QStringLiteral("OrgUr2")).toString(), QStringLiteral("6"));
    EXPECT_EQ(t.At(1, QStringLiteral("ODD")).toInt(), 2);
    EXPECT_EQ(t.At(1, QStringLiteral("DilPorPsk")).toString(), QStringLiteral("A1(1)"));
    EXPECT_EQ(t.At(2, QStringLiteral("ODD")).toInt(), 1);
}

TEST_F(NatureProtection, LevelNamesAndBlockChanges)
{
    TSkupinyOchrPrir names;
    names.OrgUR1OchNazev = S("Správa A");
    names.OrgUR2OchNazev = QStringLiteral("*");
    EXPECT_EQ(names.OrgUROchNazvy(), S("Správa A"));
    names.OrgUR2OchNazev = QStringLiteral("B");
    names.OrgUR3OchNazev = QStringLiteral("C");
    names.OrgUR1OchNazev = QStringLiteral("A");
    EXPECT_EQ(names.OrgUROchNazvy(), QStringLiteral("A,B,C"));

    struct Row {
        qint32 code;
        const char* zone;
        const char* level1;
        bool lokality, zony, org;
    };
    const Row rows[] = {
        {5, "1", "1", true, true, true},
        {5, "2", "1", false, true, true},
        {7, "2", "1", true, true, true},
        {7, "2", "2", false, false, true},
        {7, "2", "2", false, false, false},
    };
    TSkupinyOchrPrirMN set;
    for (const Row& r : rows) {
        auto* item = new TSkupinyOchrPrir();
        item->SpecOchr = r.code;
        item->Zona = QLatin1String(r.zone);
        item->OrgUR1Och = QLatin1String(r.level1);
        set.AddElement(item);
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(set.ZmenaOchrLokality(i), rows[i].lokality) << i;
        EXPECT_EQ(set.ZmenaOchrLokalityCiZony(i), rows[i].zony) << i;
        EXPECT_EQ(set.ZmenaOrgUr(i), rows[i].org) << i;
    }
    // Past the items: a change.
    EXPECT_TRUE(set.ZmenaOchrLokality(5));
    EXPECT_TRUE(set.ZmenaOrgUr(-1));
}

}  // namespace
