// Tending areas, units of the spatial division and afforestation kinds on
// compartments built in memory; their tables read back with pxlib.
#include "forest/stats/tending.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// Checks the three statistics from start to end on small compartments built in memory. Each test
// fills a compartment, passes it to a set through Pridej, has Zapis write the set as a Paradox
// table and compares the fields and rows read back. The fixture supplies a temporary directory for
// the files and a headless user interface for the duration of the test.
class Tending : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui, which it refers to: members are destroyed in reverse order, so the
    // scope ends while the interface still exists.
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // SetUp runs before every test, so the registration has to bear being repeated within one
        // process.
        RegisterForestStatsClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
    }
    // Writes the set's table as Paradox and reads it back.
    TReadTable Zapis(TStatistikaMN& set, const QString& name)
    {
        const TCilTabulky cil {m_tmp.filePath(QStringLiteral("vypocty")), name + QStringLiteral(".db")};
        const QString path = set.DoTabulky(&cil);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. The
        // tests stop on t.ok instead.
        EXPECT_FALSE(path.isEmpty());
        return ReadParadox(path);
    }
};

// Pripocti is protected, so the set is driven through its public calls; the flag and the input
// compartment are in place before the adding starts.
template <class S> void Pridej(S& set, TOddeleni* c)
{
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
}

TEtaz* Vychova(TTestOddeleni& c, TPorostniSkupina* s, int vek, double pro, const char* proNal, double tv,
    const char* tvNal)
{
    // Numbering by the current count plus one gives the storeys of a group distinct labels "1",
    // "2" and so on.
    TEtaz* e = c.Etaz(s, QString::number(s->EtazMN()->Count() + 1), vek, 1.0);
    e->m_c.FPRO_P = pro;
    // Urgency is written by property name, the way Pripocti reads it, while the areas go straight
    // into the fields.
    e->SetPropertyStringByName(QStringLiteral("PRO_NAL"), QLatin1String(proNal));
    e->m_c.FTV_P = tv;
    e->SetPropertyStringByName(QStringLiteral("TV_NAL"), QLatin1String(tvNal));
    return e;
}

TEST_F(Tending, CleaningsAndThinningsByAgeWithTheirUrgentParts)
{
    TTestOddeleni c(1);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"));
    Vychova(c, s, 40, 0, "", 1.5, "1");     // up to 40, urgent
    Vychova(c, s, 41, 0, "", 0.75, "1");    // over 40, urgent
    Vychova(c, s, 12, 2.0, "1", 0.5, "2");  // both: a cleaning (urgent) and a thinning (not)
    Vychova(c, s, 90, 0.25, " 1", 0, "1");  // an urgency with a blank is not urgent
    TPlochyVychZasahMN set;
    Pridej(set, c.odd.get());
    const TReadTable t = Zapis(set, QStringLiteral("PlVychZas"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"VZasah", "PLOCHA", "PLOCHANal"}));
    EXPECT_EQ(t.primaryKeys, 0);
    struct Row {
        const char* key;
        double plocha, naleh;
    };
    // Cleaning is 2.0 + 0.25 = 2.25, of which 2.0 is urgent. Thinning up to 40 is 1.5 + 0.5 = 2.0
    // with 1.5 urgent, and over 40 it is 0.75, all urgent. The total is 2.25 + 2.0 + 0.75 = 5.0,
    // with 2.0 + 1.5 + 0.75 = 4.25 urgent.
    const Row expected[] = {{"PROREZAVKA", 2.25, 2.0}, {"PROBIRKAdo40", 2.0, 1.5},
        {"PROBIRKAnad40", 0.75, 0.75}, {"CELKEM", 5.0, 4.25}};
    // Fatal on a wrong size, since the loop reads rows by index.
    ASSERT_EQ(t.rows.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(t.At(i, "VZasah").toString(), QLatin1String(expected[i].key));
        EXPECT_DOUBLE_EQ(t.At(i, "PLOCHA").toDouble(), expected[i].plocha) << expected[i].key;
        EXPECT_DOUBLE_EQ(t.At(i, "PLOCHANal").toDouble(), expected[i].naleh) << expected[i].key;
    }
    // The rows are there, at zero, before anything is added.
    TPlochyVychZasahMN empty;
    ASSERT_EQ(empty.Count(), 4);
    EXPECT_EQ(dynamic_cast<TPlochyVychZasah*>(empty.Get(3))->nVychZasah, QStringLiteral("CELKEM"));
    // Initialising again keeps the rows and zeroes them.
    set.Inicializace();
    ASSERT_EQ(set.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dynamic_cast<TPlochyVychZasah*>(set.Get(i))->nPlocha, 0.0);
}

TEST_F(Tending, UnitsOfTheSpatialDivision)
{
    // 2 sub-compartments, 3 stands, 5 stand groups, 6 storeys (one without
    // species) and 10 species rows.
    TTestOddeleni c(7);
    TPorostniSkupina* g1 = c.Skupina(QStringLiteral("1"), 1.25);
    TPorostniSkupina* g2 = c.Skupina(QStringLiteral("2"), 2.0);
    auto* bzl = new TBezlesi();
    c.por->BezlesiMN()->AddElement(bzl);
    // This land belongs to the stand but to no group, so it raises the three upper levels by 0.5
    // ha and leaves groups and storeys alone.
    bzl->m_cPlosny.FPlocha = 0.5;
    auto* por2 = new TPorost();
    c.odd->DilecMN()->At(0)->PorostMN()->AddElement(por2);
    por2->SetPOR(QStringLiteral("2"));
    auto* g3 = new TPorostniSkupina();
    por2->PorostniSkupinaMN()->AddElement(g3);
    g3->SetPSK(QStringLiteral("1"));
    g3->m_cPlosny.FPlocha = 3.0;
    auto* dil2 = new TDilec();
    c.odd->DilecMN()->AddElement(dil2);
    dil2->SetDIL(QStringLiteral("B"));
    auto* por3 = new TPorost();
    dil2->PorostMN()->AddElement(por3);
    por3->SetPOR(QStringLiteral("1"));
    TPorostniSkupina* g4 = new TPorostniSkupina();
    por3->PorostniSkupinaMN()->AddElement(g4);
    g4->SetPSK(QStringLiteral("1"));
    g4->m_cPlosny.FPlocha = 0.75;
    TPorostniSkupina* g5 = new TPorostniSkupina();
    por3->PorostniSkupinaMN()->AddElement(g5);
    g5->SetPSK(QStringLiteral("2"));
    g5->m_cPlosny.FPlocha = 1.0;
    TEtaz* e1 = c.Etaz(g1, QStringLiteral("1"), 50, 1.25);
    // The two storeys of this group split its 2.0 ha into 1.5 and 0.5, so the storey total still
    // equals the group total.
    TEtaz* e2 = c.Etaz(g2, QStringLiteral("1"), 60, 1.5);
    TEtaz* e3 = c.Etaz(g2, QStringLiteral("2"), 10, 0.5);
    TEtaz* e4 = c.Etaz(g3, QStringLiteral("1"), 30, 3.0);
    c.Etaz(g4, QStringLiteral("1"), 0, 0.75);  // a clearing without species
    TEtaz* e6 = c.Etaz(g5, QStringLiteral("1"), 80, 1.0);
    int species = 0;
    // The storey of g4 is left out on purpose, to reach the case where a storey without species
    // counts as one. The running number keeps the species codes distinct, S0 to S9.
    for (TEtaz* e : {e1, e2, e3, e4, e6})
        for (int i = 0; i < 2; ++i) c.Drevina(e, QStringLiteral("S%1").arg(species++), 50);
    ASSERT_EQ(species, 10);
    TPlochyAPocetJPRLMN set;
    Pridej(set, c.odd.get());
    const TReadTable t = Zapis(set, QStringLiteral("PocJPRL"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"JPRL", "POCET", "PLOCHA"}));
    struct Row {
        const char* key;
        int pocet;
        double plocha;
    };
    // Land areas: stand 1 has 3.25 ha of groups and 0.5 ha of non-forest land.
    const Row expected[] = {{"ODDELENI", 1, 8.5}, {"DILEC", 2, 8.5}, {"POROST", 3, 8.5}, {"SKUPINA", 5, 8.0},
        {"ETAZ", 6, 8.0}, {"DREVINA", 11, 0}};
    // Groups add up to 1.25 + 2.0 + 3.0 + 0.75 + 1.0 = 8.0 ha, and the non-forest land makes it
    // 8.5 from the stands upwards. The species count is the ten real rows plus one for the empty
    // storey.
    ASSERT_EQ(t.rows.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(t.At(i, "JPRL").toString(), QLatin1String(expected[i].key));
        EXPECT_EQ(t.At(i, "POCET").toInt(), expected[i].pocet) << expected[i].key;
        EXPECT_NEAR(t.At(i, "PLOCHA").toDouble(), expected[i].plocha, 1e-9) << expected[i].key;
    }
}

TEST_F(Tending, AfforestationKindsKeepTheFiveFixedRowsFirst)
{
    TTestOddeleni c(2);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"));
    // Makes one storey of the given kind with one afforestation record per area, so a list of two
    // areas tests the summing within a storey.
    auto zalesneni = [&](const char* druh, std::initializer_list<double> plochy) {
        TEtaz* e = c.Etaz(s, QString::number(s->EtazMN()->Count() + 1), 0, 1.0);
        e->SetPropertyStringByName(QStringLiteral("ZAL_DRUH"), QLatin1String(druh));
        for (double p : plochy) {
            auto* z = new TZalesneni();
            e->ZalesneniMN()->AddElement(z);
            z->m_c.FZAL_P = p;
        }
    };
    zalesneni("3", {0.5, 0.25});
    // A second storey of the same kind has to land in the same row: 0.75 + 1.0 = 1.75 ha.
    zalesneni("3", {1.0});
    zalesneni("1", {0.001});  // not more than 0.001 ha: not counted
    zalesneni("7", {0.4});    // a kind of its own, after the fixed ones
    TPlochyZAl_DRUHMN set;
    Pridej(set, c.odd.get());
    ASSERT_EQ(set.Count(), 6);
    // Index 5 is the first place after the fixed rows, which the constructor made before any
    // storey was read.
    auto* sedm = dynamic_cast<TPlochyZAl_DRUH*>(set.Get(5));
    EXPECT_EQ(sedm->nZAl_DRUH, QStringLiteral("7"));
    EXPECT_TRUE(sedm->nZAl_DRUH_nazev.isEmpty());
    EXPECT_EQ(dynamic_cast<TPlochyZAl_DRUH*>(set.Get(4))->nZAl_DRUH_nazev,
        QString::fromUtf8("Zalesnění z podsadeb pod porostem"));
    const TReadTable t = Zapis(set, QStringLiteral("plZAl_DR"));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"ZAl_DRUH", "PLOCHA"}));
    EXPECT_EQ(t.primaryKeys, 1);
    // Kind "1" stays at 0 because its only storey lies exactly on the limit; kinds without storeys
    // are still written.
    const std::vector<std::pair<QString, double>> expected
        = {{"1", 0}, {"2", 0}, {"3", 1.75}, {"4", 0}, {"5", 0}, {"7", 0.4}};
    ASSERT_EQ(t.rows.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(t.At(i, "ZAl_DRUH").toString(), expected[i].first);
        EXPECT_DOUBLE_EQ(t.At(i, "PLOCHA").toDouble(), expected[i].second);
    }
}

}  // namespace
