// Field-inventory records added from exchange attribute lists, the
// categories and sums of management groups, and the records in model files.
#include "forest/records/inventory.h"

#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/values/values.h"
#include "forest/records/records.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;
using namespace dx::inventory;

namespace {

// Names, values and message texts here hold Czech letters, so the literals are read as UTF-8.
QString U(const char* s) { return QString::fromUtf8(s); }

// An attribute list of an exchange element.
std::unique_ptr<TStringListElement> Attributes(const std::vector<std::pair<const char*, const char*>>& pairs)
{
    // The caller owns the list and lends it to an Add operation as a raw pointer. One list may
    // serve several calls, as the species and diameter class tests do.
    auto list = std::make_unique<TStringListElement>();
    for (const auto& [name, value] : pairs) list->AddNameString(U(name), U(value));
    return list;
}

// Each test gets its own empty sets and its own headless user interface, so neither current
// records nor messages carry over from one test to the next.
class Inventory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before a test body makes or loads a record. SetUp runs for
        // every test, so in one process these calls are repeated.
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterForestRecordClasses();
    }
    // Gives the texts of all messages shown so far in the test, with the newest last; other kinds
    // of interaction are left out.
    QStringList Messages() const { return ui.texts(Interaction::Kind::Message); }
    // Adds a group through the loading path, which leaves it as the current group of the set.
    // Diameter classes and species added afterwards go to this group until the next call.
    THospodarskaSkupina* Group(const char* hos, double area, qint32 needle, qint32 broad, qint32 total)
    {
        auto a = Attributes({{"HOS", hos}, {"HOS_V", "0"}});
        THospodarskaSkupina* g = AddHospodarskaSkupina(a.get(), &groups);
        // The numbers are written straight into the number block after loading; set earlier, the
        // area would be replaced by the "0" loaded for HOS_V.
        g->m_c.FHOS_V = area;
        g->m_c.FDRH_zasobaJehlicnata = needle;
        g->m_c.FDRH_zasobaListnata = broad;
        g->m_c.FINV_ZAS_SOUC_CEL = total;
        return g;
    }

    // The interface must be declared before the scope that refers to it. Members are destroyed in
    // reverse order, so the sets go first, then the scope, and the interface last.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    TStratumMN strata;
    THospodarskaSkupinaMN groups;
};

// The three additions depend on their order: a plot goes to the current stratum, and a tree to the
// current plot of the current stratum.
TEST_F(Inventory, StrataPlotsAndTreesFormTheirTree)
{
    auto sa = Attributes({{"Stratum", "S1"}, {"STRATUM_POPIS", "smrkové"}, {"KAMPAN_DO", "2024"}});
    TStratum* s = AddStratum(sa.get(), &strata);
    auto pa = Attributes({{"LOKALITA", "P7"}, {"ODD", "12"}, {"DIL", "a"}, {"MDCEL", "1.5"}, {"LT", "5S1"}});
    TInvPlochaPil* plot = AddInvPlochaPil(pa.get(), &strata);
    // NEZNAMY is no column of a tree. It is included to show that an unknown attribute neither
    // stops the values after it, such as POZN_KM, nor causes a message.
    auto ka = Attributes({{"KMEN", "17"}, {"DR_ZKR", "SM"}, {"TLOUSTKA_KM", "31.5"}, {"PNO", "2"},
        {"NEZNAMY", "x"}, {"POZN_KM", "zlom"}});
    TKmenPil* tree = AddKmenPil(ka.get(), &strata);

    // Stops the test here on a null result, since the checks below dereference all three records.
    ASSERT_TRUE(s && plot && tree);
    EXPECT_EQ(s->GetName(), QStringLiteral("Stratum S1"));
    EXPECT_EQ(strata.Current(), s);
    EXPECT_EQ(s->GetPropertyStringByName(QStringLiteral("STRATUM_POPIS")), U("smrkové"));
    EXPECT_EQ(s->InvPlochaPilMN()->GetName(), QStringLiteral("InvPlochaPilMN"));
    EXPECT_EQ(s->InvPlochaPilMN()->At(0), plot);
    EXPECT_EQ(plot->GetName(), QStringLiteral("InvPlo P7"));
    EXPECT_EQ(plot->m_c.FODD, 12);
    EXPECT_DOUBLE_EQ(plot->m_c.FMDCEL, 1.5);
    EXPECT_EQ(plot->GetPropertyStringByName(QStringLiteral("LT")), QStringLiteral("5S1"));
    EXPECT_EQ(plot->kmenPilMN()->GetName(), QStringLiteral("kmenPilMN"));
    EXPECT_EQ(plot->kmenPilMN()->At(0), tree);
    EXPECT_EQ(tree->GetName(), QStringLiteral("Kmen 17"));
    EXPECT_EQ(tree->m_c.FKMEN, 17);
    EXPECT_EQ(tree->m_c.FPNO, 2);
    EXPECT_DOUBLE_EQ(tree->m_c.FTLOUSTKA_KM, 31.5);
    EXPECT_EQ(tree->Text(TKmenPil::kFPOZN_KM), QStringLiteral("zlom"));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();

    // A second tree goes to the same plot, a second plot to the same stratum.
    auto k2 = Attributes({{"KMEN", "18"}});
    // Added while P7 is still the current plot. Once P8 is added below, a further tree would go to
    // P8.
    EXPECT_EQ(AddKmenPil(k2.get(), &strata)->GetName(), QStringLiteral("Kmen 18"));
    EXPECT_EQ(plot->kmenPilMN()->Count(), 2);
    auto p2 = Attributes({{"LOKALITA", "P8"}});
    AddInvPlochaPil(p2.get(), &strata);
    EXPECT_EQ(s->InvPlochaPilMN()->Count(), 2);
    // The children of a stratum are its sets, not its plots, so two plots still give a count of 1.
    EXPECT_EQ(s->Count(), 1);  // one plot set, not one per plot
}

// Both sets start empty, so there is no current stratum, plot or group for the first four cases to
// attach to.
TEST_F(Inventory, ChildRecordsNeedTheirCurrentParent)
{
    struct Case {
        // Returning void* lets operations with different record types share one table.
        std::function<void*()> add;
        const char* message;
    };
    // Holds the naming attribute of all four child records, so that only the absent parent can
    // make those calls fail.
    auto a = Attributes({{"KMEN", "1"}, {"LOKALITA", "1"}, {"TLT_TEXT", "1"}, {"DRH_ZKR", "SM"}});
    const Case cases[] = {
        {[&] { return static_cast<void*>(AddInvPlochaPil(a.get(), &strata)); },
            "chyba při načítání inv.plochy: "},
        {[&] { return static_cast<void*>(AddKmenPil(a.get(), &strata)); }, "chyba při načítání KmenPil: "},
        {[&] { return static_cast<void*>(AddTloustkovaTridaPil(a.get(), &groups)); },
            "chyba při načítání tloustkove tridy: "},
        {[&] { return static_cast<void*>(AddDrevinaPil(a.get(), &groups)); },
            "chyba při načítání dreviny PIL: "},
        {[&] { return static_cast<void*>(AddStratum(nullptr, &strata)); },
            "chyba při načítání hospodářské skupiny: "},
    };
    for (const Case& c : cases) {
        // Messages add up over the loop, so each case is measured against the count before it and
        // must add exactly one.
        const int before = int(Messages().size());
        EXPECT_EQ(c.add(), nullptr) << c.message;
        const QStringList m = Messages();
        ASSERT_EQ(m.size(), before + 1) << c.message;
        // Only the start is compared, because the reason follows the operation's message.
        EXPECT_TRUE(m.last().startsWith(U(c.message))) << m.last().toStdString();
    }
    // A stratum without a plot: no tree is added anywhere.
    auto sa = Attributes({{"Stratum", "S"}});
    TStratum* s = AddStratum(sa.get(), &strata);
    EXPECT_EQ(AddKmenPil(a.get(), &strata), nullptr);
    EXPECT_EQ(s->InvPlochaPilMN()->Count(), 0);
}

TEST_F(Inventory, CategoryOfAManagementGroup)
{
    struct Case {
        const char* hos;
        const char* category;
    };
    // The number is taken from the digits of HOS: "H05" gives 5 and so "32f", while "" and "x"
    // hold no digit, count as 0 and fall to "32d".
    const Case cases[] = {
        {"5", "32f"}, {"3", "32f"}, {"11", "21a"}, {"7", "32d"}, {"", "32d"}, {"x", "32d"}, {"H05", "32f"}};
    for (const Case& c : cases) {
        THospodarskaSkupina g;
        g.SetPropertyStringByName(QStringLiteral("HOS"), U(c.hos));
        // Reads the category by property name, so the test also covers its publication as a
        // property and not just the method.
        EXPECT_EQ(g.GetPropertyStringByName(QStringLiteral("KategorieNaVRMDolvin")), U(c.category)) << c.hos;
    }
}

TEST_F(Inventory, AreaAndStockSumsByForestCategory)
{
    Group("5", 10.5, 100, 200, 1000);  // special purpose
    Group("11", 4.25, 10, 20, 40);     // protective
    Group("7", 1.0, 1, 2, 3);          // special purpose
    // The possible categories are 32f, 32d and 21a, whose numbers are 32 and 21. None is below 20,
    // so the commercial sums stay zero whatever the groups hold.
    EXPECT_DOUBLE_EQ(groups.LesyHospodPlocha(), 0.0);
    EXPECT_DOUBLE_EQ(groups.LesyOchrannePlocha(), 4.25);
    // HOS 5 gives "32f" and HOS 7 gives "32d"; both count as 32, so the areas add up to 10.5 + 1.0
    // = 11.5.
    EXPECT_DOUBLE_EQ(groups.LesyZvlUrcPlocha(), 11.5);
    struct Case {
        qint32 kind, commercial, protective, special;
    };
    // The special-purpose column adds groups 5 and 7: 100 + 1, 200 + 2 and 1000 + 3 for kinds 1 to
    // 3. Kinds 4 and 0 lie outside that range and give 0.
    const Case cases[] = {{1, 0, 10, 101}, {2, 0, 20, 202}, {3, 0, 40, 1003}, {4, 0, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(groups.LesyHospodZasoba(c.kind), c.commercial) << c.kind;
        EXPECT_EQ(groups.LesyOchranneZasoba(c.kind), c.protective) << c.kind;
        EXPECT_EQ(groups.LesyZvlUrcZasoba(c.kind), c.special) << c.kind;
    }
}

TEST_F(Inventory, DiameterClassesAndSpeciesOfTheCurrentGroup)
{
    THospodarskaSkupina* first = Group("1", 1, 0, 0, 0);
    auto t1 = Attributes({{"TLT_TEXT", "8-12"}, {"TLT", "1"}, {"TLT_ZAS", "150"}});
    auto t2 = Attributes({{"TLT_TEXT", "12-16"}, {"TLT", "2"}, {"TLT_ZAS", "250"}});
    auto d1 = Attributes({{"DRH_ZKR", "SM"}, {"DRH_ZAS", "300"}, {"DR_ZASmoje", "2.5"}});
    EXPECT_EQ(AddTloustkovaTridaPil(t1.get(), &groups)->GetName(), QStringLiteral("TLT 8-12"));
    AddTloustkovaTridaPil(t2.get(), &groups);
    TDrevinaPil* sm = AddDrevinaPil(d1.get(), &groups);
    EXPECT_EQ(sm->GetName(), QStringLiteral("DRH SM"));
    EXPECT_EQ(first->DrevinaPilMN()->At(0), sm);
    EXPECT_DOUBLE_EQ(sm->m_c.FDR_ZASmoje, 2.5);
    // The sum of TLT_ZAS over both classes, 150 + 250.
    EXPECT_EQ(first->ZasobaZTloustkovychtrid(), 400);
    EXPECT_EQ(first->tloustkovaTridaPilMN()->GetName(), QStringLiteral("tloustkovaTridaPilMN"));

    // The next group collects its own classes.
    THospodarskaSkupina* second = Group("2", 1, 0, 0, 0);
    EXPECT_EQ(second->ZasobaZTloustkovychtrid(), 0);
    // Reusing the list makes a new record in the second group; the first group keeps its own class
    // and its sum of 400.
    AddTloustkovaTridaPil(t1.get(), &groups);
    EXPECT_EQ(second->ZasobaZTloustkovychtrid(), 150);
    EXPECT_EQ(first->ZasobaZTloustkovychtrid(), 400);
}

TEST_F(Inventory, CustomerEditionRecordIsNamedByItsType)
{
    TRecordNorvakMN records;
    // The attribute is called TYPE, while the stored column is TYPEnorvak. The loader prefers a
    // property with the _XML ending, so the value arrives through TYPE_XML and is readable under
    // both names.
    auto a = Attributes({{"LAYER", "L1"}, {"TYPE", "X"}, {"LEVEL", "2"}});
    TRecordNorvak* r = AddRecordNorvak(a.get(), &records);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetName(), QStringLiteral("REC X"));
    EXPECT_EQ(records.Current(), r);
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("TYPEnorvak")), QStringLiteral("X"));
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("TYPE_XML")), QStringLiteral("X"));
    EXPECT_EQ(r->GetPropertyStringByName(QStringLiteral("LAYER")), QStringLiteral("L1"));
    // Counted before AttribNorvakMN is first called, since that call would make a missing set
    // itself. The one child therefore comes from AddRecordNorvak.
    ASSERT_EQ(r->Count(), 1);
    EXPECT_EQ(r->AttribNorvakMN(), r->Get(0));
    EXPECT_EQ(r->AttribNorvakMN()->GetName(), QStringLiteral("AttribNorvakMN"));
    EXPECT_EQ(r->AttribNorvakMN()->Count(), 0);

    // A record without a type takes nothing of the one before.
    auto b = Attributes({{"LAYER", "L2"}});
    TRecordNorvak* second = AddRecordNorvak(b.get(), &records);
    ASSERT_NE(second, nullptr);
    // With an empty type only the fixed part of the name remains, including its trailing space.
    EXPECT_EQ(second->GetName(), QStringLiteral("REC "));
    EXPECT_EQ(second->GetPropertyStringByName(QStringLiteral("TYPEnorvak")), QString());
    EXPECT_EQ(r->GetName(), QStringLiteral("REC X"));
    EXPECT_EQ(records.Count(), 2);
}

TEST_F(Inventory, RecordsComeBackFromAModelFileWithTheirOwnChildSets)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The accented text checks that text cells survive the file unchanged, beside the numbers.
    Group("11", 4.25, 10, 20, 40)->SetPropertyStringByName(QStringLiteral("HOS_TEXT"), U("ochranné"));
    auto t1 = Attributes({{"TLT_TEXT", "8-12"}, {"TLT_ZAS", "150"}});
    AddTloustkovaTridaPil(t1.get(), &groups);
    auto d1 = Attributes({{"DRH_ZKR", "BK"}});
    AddDrevinaPil(d1.get(), &groups);
    const QString path = dir.filePath(QStringLiteral("HOS.KVR"));
    SaveElementFile(&groups, path);

    // The loaded tree belongs to root; the pointers taken from it below are valid only while root
    // lives.
    std::unique_ptr<TElement> root(LoadElementFile(path));
    auto* loaded = dynamic_cast<THospodarskaSkupinaMN*>(root.get());
    ASSERT_NE(loaded, nullptr);
    THospodarskaSkupina* g = loaded->At(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetName(), QStringLiteral("HOS 11"));
    EXPECT_DOUBLE_EQ(g->m_c.FHOS_V, 4.25);
    EXPECT_EQ(g->m_c.FINV_ZAS_SOUC_CEL, 40);
    EXPECT_EQ(g->Text(THospodarskaSkupina::kFHOS_TEXT), U("ochranné"));
    // The loaded child sets are the group's sets: no second one is made.
    EXPECT_EQ(g->ZasobaZTloustkovychtrid(), 150);
    EXPECT_EQ(g->DrevinaPilMN()->Count(), 1);
    // Checked after both child sets were asked for: had either not been found by its class, a new
    // one would have been made and the count would exceed 2.
    EXPECT_EQ(g->Count(), 2);
}

}  // namespace
