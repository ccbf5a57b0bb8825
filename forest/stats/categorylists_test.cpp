// Storeys by category and by district on compartments built in memory; the
// summary by category and management set read back with pxlib.
#include "forest/stats/categorylists.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

namespace {

// Builds small compartments in memory, runs them through the statistic sets and checks both the
// items and the Paradox tables read back from disk. Each test creates storeys with the helpers
// below, hands the compartments to a set one after another and then asks for its tables. The
// fixture supplies a temporary directory for the tables and a headless user interface that records
// messages, so a test can also check that no error was shown. The switches must be set before the
// compartments are added, because a set that is switched off collects nothing.
class CategoryLists : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui so that it is destroyed first, while the interface it was given still
    // exists.
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    // The classes are registered before a test creates a set or an item. A failed assertion here
    // ends the setup, and GoogleTest then skips the test body.
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        RegisterForestStatsClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
    }
    // Takes the table name without its extension: "KtgHS" gives the file KtgHS.db in the temporary
    // directory.
    TCilTabulky Cil(const QString& name) const { return {m_tmp.path(), name + QStringLiteral(".db")}; }
    // Keeps only the messages of the error kind; the tests print the joined texts when the list is
    // not empty.
    QStringList Errors() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind == dx::ui::MessageKind::Error) out << i.text;
        return out;
    }
};

// The storey's mark is the number of storeys already in the group plus one, so the first is "1"
// and the second "2", and two storeys of one group differ in their key.
TEtaz* Etaz(TTestOddeleni& c, TPorostniSkupina* s, const char* hs, double pp)
{
    TEtaz* e = c.Etaz(s, QString::number(s->EtazMN()->Count() + 1), 50, pp);
    e->SetPropertyStringByName(QStringLiteral("HS"), QLatin1String(hs));
    return e;
}

// The order of the codes matters: "32A", "21C" is expected back as "32A/21C", not sorted.
void Kategorie(TPorost* por, std::initializer_list<const char*> kody)
{
    for (const char* k : kody) {
        auto* kat = new TKategorie1();
        por->Kategorie1Mn()->AddElement(kat);
        kat->SetPropertyStringByName(QStringLiteral("KATEGORIE"), QLatin1String(k));
    }
}

// The compartment must be set as input before PripoctiOddeleni adds it. Repeated calls add to what
// the set already holds.
template <class S> void Pridej(S& set, TOddeleni* c)
{
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
}

// Four storeys fall into three pairs. The pair "10" and "45" comes from compartments 2 and 17, so
// its row must hold 1.25 + 0.75 = 2.0.
TEST_F(CategoryLists, SummaryByCategoryAndManagementSet)
{
    TTestOddeleni a(2);
    Kategorie(a.por, {"10"});
    TPorostniSkupina* sa = a.Skupina(QStringLiteral("1"));
    Etaz(a, sa, "45", 1.25);
    Etaz(a, sa, "55", 0.5);
    TTestOddeleni b(9);
    Kategorie(b.por, {"32A", "21C"});  // two categories: "32A/21C"
    TPorostniSkupina* sb = b.Skupina(QStringLiteral("1"));
    Etaz(b, sb, "45", 2.0);
    TTestOddeleni c(17);
    Kategorie(c.por, {"10"});
    Etaz(c, c.Skupina(QStringLiteral("1")), "45", 0.75);  // the same pair as in compartment 2

    TEtazeDleKtgHSMN set;
    set.SetProvadetVypocetSum(true);
    EXPECT_TRUE(set.ProvadetVypocet);
    for (TTestOddeleni* x : {&a, &b, &c}) Pridej(set, x->odd.get());
    ASSERT_EQ(set.Count(), 4);
    EXPECT_EQ(dynamic_cast<TEtazeDleKtgHS*>(set.Get(2))->NKtg, QStringLiteral("32A/21C"));

    // Only the summary is switched on: no storey table.
    const TCilTabulky et = Cil(QStringLiteral("EtKtgHS"));
    // MaTabulku follows the storey switch, which is off here, so DoTabulky returns no path and
    // leaves no file behind.
    EXPECT_TRUE(set.DoTabulky(&et).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_tmp.filePath(QStringLiteral("EtKtgHS.db"))));
    const TCilTabulky sum = Cil(QStringLiteral("KtgHS"));
    const TReadTable t = ReadParadox(set.DoTabulkyJenHS(&sum));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"KTG", "HS", "PLOCHA"}));
    EXPECT_EQ(t.primaryKeys, 2);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.At(0, "KTG").toString(), QStringLiteral("10"));
    EXPECT_EQ(t.At(0, "HS").toString(), QStringLiteral("45"));
    EXPECT_DOUBLE_EQ(t.At(0, "PLOCHA").toDouble(), 2.0);
    EXPECT_EQ(t.At(1, "HS").toString(), QStringLiteral("55"));
    EXPECT_DOUBLE_EQ(t.At(1, "PLOCHA").toDouble(), 0.5);
    EXPECT_EQ(t.At(2, "KTG").toString(), QStringLiteral("32A/21C"));
    EXPECT_DOUBLE_EQ(t.At(2, "PLOCHA").toDouble(), 2.0);
    // The set keeps the sorted order.
    QList<int> odd;
    for (int i = 0; i < set.Count(); ++i) odd << dynamic_cast<TEtazeDleKtgHS*>(set.Get(i))->NOdd;
    // Compartments 2 and 17 come first with set "45", then the "55" storey of compartment 2, then
    // compartment 9 with category "32A/21C". Before the summary the order was 2, 2, 9, 17.
    EXPECT_EQ(odd, (QList<int> {2, 17, 2, 9}));
    auto* prvni = dynamic_cast<TEtazeDleKtgHS*>(set.Get(0));
    // Seven blanks stand between "10" and "45": one fills the category to 3 characters and six
    // fill the management set to 8.
    EXPECT_EQ(prvni->NhsNktg(), QStringLiteral("10       450002A1") + prvni->NPSK + prvni->NEtaz);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// The storey of compartment 2 sorts first because its trimmed text begins "40002". A summary that
// only compared neighbouring items would start set 4 a second time after set 45 and repeat the
// key.
TEST_F(CategoryLists, StoreysOfOnePairNeverLoseTheirAreaWhenTheSortSeparatesThem)
{
    // Without a category the sort compares the management set without its
    // leading blanks: set 4 of compartment 5000 sorts after set 45 of
    // compartment 1 ("45000A..." > "450001..."), between the storeys of set 4.
    TTestOddeleni a(2), b(1), c(5000);
    Etaz(a, a.Skupina(QStringLiteral("1")), "4", 1.0);
    Etaz(b, b.Skupina(QStringLiteral("1")), "45", 2.0);
    Etaz(c, c.Skupina(QStringLiteral("1")), "4", 0.25);
    TEtazeDleKtgHSMN set;
    set.SetProvadetVypocetSum(true);
    for (TTestOddeleni* x : {&a, &b, &c}) Pridej(set, x->odd.get());
    // The summary is written before the order is checked, since building it is what sorts the set.
    const TCilTabulky sum = Cil(QStringLiteral("KtgHS"));
    const TReadTable t = ReadParadox(set.DoTabulkyJenHS(&sum));
    // The sorted set has set 45 between the two storeys of set 4.
    QList<int> odd;
    for (int i = 0; i < set.Count(); ++i) odd << dynamic_cast<TEtazeDleKtgHS*>(set.Get(i))->NOdd;
    EXPECT_EQ(odd, (QList<int> {2, 1, 5000}));
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.rows.size(), 2u);
    double vse = 0;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        EXPECT_TRUE(t.At(i, "KTG").toString().isEmpty());
        // The row is found by its code, so the test does not depend on the row order. Set 4 must
        // hold 1.0 + 0.25 = 1.25.
        if (t.At(i, "HS").toString() == QLatin1String("4")) {
            EXPECT_DOUBLE_EQ(t.At(i, "PLOCHA").toDouble(), 1.25);
        }
        vse += t.At(i, "PLOCHA").toDouble();
    }
    // The total 1.0 + 2.0 + 0.25 shows that no storey was dropped, whichever row it went to.
    EXPECT_DOUBLE_EQ(vse, 3.25);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// Takes one storey through three sets: one with both switches off, one with only the storey table
// on, and one by district.
TEST_F(CategoryLists, StoreyTablesAndSwitches)
{
    TTestOddeleni a(3, QStringLiteral("B"), QStringLiteral("12"));
    Kategorie(a.por, {"10"});
    TPorostniSkupina* s = a.Skupina(QStringLiteral("1"));
    Etaz(a, s, "45", 1.5);

    // Switched off: nothing collected, no table.
    TEtazeDleKtgHSMN off;
    Pridej(off, a.odd.get());
    EXPECT_EQ(off.Count(), 0);
    const TCilTabulky sum = Cil(QStringLiteral("KtgHS"));
    EXPECT_TRUE(off.DoTabulkyJenHS(&sum).isEmpty());

    TEtazeDleKtgHSMN set;
    set.SetProvadetVypocetEt(true);
    Pridej(set, a.odd.get());
    // The set holds the storey, but the summary has its own switch, so no path comes back.
    EXPECT_TRUE(set.DoTabulkyJenHS(&sum).isEmpty());
    const TCilTabulky et = Cil(QStringLiteral("EtKtgHS"));
    const TReadTable t = ReadParadox(set.DoTabulky(&et));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"KTG", "HS", "ODD", "DIL", "POR", "PSK", "ETAZ", "ETAZ_PP"}));
    // The key takes in every field but the area ETAZ_PP.
    EXPECT_EQ(t.primaryKeys, 7);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.At(0, "POR").toString(), QStringLiteral("12"));  // written whole
    EXPECT_DOUBLE_EQ(t.At(0, "ETAZ_PP").toDouble(), 1.5);

    // A stand without organisation levels: the district text is one blank.
    TEtazeDleReviruHSMN revir;
    // The district set has no switches for separate tables, so the common one is set directly.
    revir.ProvadetVypocet = true;
    Pridej(revir, a.odd.get());
    ASSERT_EQ(revir.Count(), 1);
    auto* item = dynamic_cast<TEtazeDleReviruHS*>(revir.Get(0));
    // Twelve blanks lead the text: three each for the empty administration and district, and six
    // that fill "45" to 8 characters.
    EXPECT_EQ(item->NhsNRevir(), QStringLiteral("            450003B12") + item->NPSK + item->NEtaz);
    const TCilTabulky rt = Cil(QStringLiteral("EtRevirHS"));
    const TReadTable r = ReadParadox(revir.DoTabulky(&rt));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.fields.first(), QStringLiteral("REVIR"));
    EXPECT_EQ(r.primaryKeys, 7);
    ASSERT_EQ(r.rows.size(), 1u);
    // pxlib gives the text without its trailing blanks.
    EXPECT_TRUE(r.At(0, "REVIR").toString().trimmed().isEmpty());
    EXPECT_EQ(r.At(0, "HS").toString(), QStringLiteral("45"));
}

}  // namespace
