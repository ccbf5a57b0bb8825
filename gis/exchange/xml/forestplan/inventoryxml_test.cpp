// The field-inventory import: records tied to the parent read last before
// them whatever the nesting, attributes into properties by name without
// regard to case, other letter cases of the element names passed over,
// entities decoded, and a file cut short keeping what was read.
#include "gis/exchange/xml/forestplan/inventoryxml.h"

#include "core/registration.h"
#include "forest/records/inventory.h"
#include "forest/records/records.h"
#include "gis/exchange/xml/forestplan/forestplanxml.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace inventoryxml_test {

// Holds a loader already joined to two empty sets. The loader never empties them, so a test that
// called Run twice would see the records of both files.
class InventoryImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterForestRecordClasses();
        RegisterExchangeForestPlanClasses();
        ASSERT_TRUE(dir.isValid());
        loader.SetStratumMN(&strata);
        loader.SetHospodarskaSkupinaMN(&groups);
    }
    // Writes the text to a file because the loader reads by file name. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void Run(const QByteArray& xml)
    {
        const QString path = dir.filePath(QStringLiteral("pil.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        loader.FileName = path;
        loader.DoIt();
    }
    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TPIL_XMLLoader loader;
    TStratumMN strata;
    THospodarskaSkupinaMN groups;
};

// Plots 1 and 2 go to S1 and plot 3 to S2. Trees 1 and 2 follow plot 1 as siblings, while tree 3
// is nested in plot 2, yet all are tied by the same rule. Plot 3 ends with no tree.
TEST_F(InventoryImport, RecordsFollowTheDocumentOrderNotTheNesting)
{
    Run("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAISLH><LHC LHC_KOD=\"1\"><ODD ODD=\"1\"/></LHC>"
        "<VS Stratum=\"S1\" STRATUM_POPIS=\"Smrk &amp; buk\"/><IP LOKALITA=\"1\" HOS=\"007\"/>"
        "<VZ KMEN=\"1\" DR_ZKR=\"SM\" tloustka_km=\"32.5\" POZNAMKA_X=\"ignored\"/><VZ KMEN=\"2\"/>"
        "<IP LOKALITA=\"2\"><VZ KMEN=\"3\"/></IP>"
        "<VS Stratum=\"S2\"/><IP LOKALITA=\"3\"/>"
        "<HOS HOS=\"1\" HOS_V=\"12.5\"/><TLT TLT_TEXT=\"12-16\" TLT=\"3\"/><DRH DRH_ZKR=\"BK\" "
        "DRH_ZAST=\"40\"/>"
        "<vs Stratum=\"lower\"/><Hos HOS=\"9\"/></DATAISLH>\n");
    // Elements without a handler, such as LHC and ODD, and the unknown attribute POZNAMKA_X must
    // pass without a message.
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList());
    ASSERT_EQ(strata.Count(), 2);
    auto* s1 = dynamic_cast<TStratum*>(strata.Get(0));
    auto* s2 = dynamic_cast<TStratum*>(strata.Get(1));
    // Stops the test before a failed cast is dereferenced.
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(s1->GetPropertyStringByName(QStringLiteral("STRATUM_POPIS")), "Smrk & buk");
    ASSERT_EQ(s1->InvPlochaPilMN()->Count(), 2);
    auto* p1 = dynamic_cast<TInvPlochaPil*>(s1->InvPlochaPilMN()->Get(0));
    auto* p2 = dynamic_cast<TInvPlochaPil*>(s1->InvPlochaPilMN()->Get(1));
    EXPECT_EQ(p1->kmenPilMN()->Count(), 2);
    EXPECT_EQ(p2->kmenPilMN()->Count(), 1);
    // The leading zeros survive, so HOS is kept as text on the plot.
    EXPECT_EQ(p1->GetPropertyStringByName(QStringLiteral("HOS")), "007");
    auto* tree = dynamic_cast<TKmenPil*>(p1->kmenPilMN()->Get(0));
    // The attribute was written in small letters and is asked for in capitals. The replacement
    // lets the check hold whether the number is given back with a decimal comma or a point.
    EXPECT_DOUBLE_EQ(
        tree->GetPropertyStringByName(QStringLiteral("TLOUSTKA_KM")).replace(',', '.').toDouble(), 32.5);
    ASSERT_EQ(s2->InvPlochaPilMN()->Count(), 1);
    EXPECT_EQ(dynamic_cast<TInvPlochaPil*>(s2->InvPlochaPilMN()->Get(0))->kmenPilMN()->Count(), 0);
    ASSERT_EQ(groups.Count(), 1) << "an element \"Hos\" is not \"HOS\"";
    auto* g = dynamic_cast<THospodarskaSkupina*>(groups.Get(0));
    EXPECT_EQ(g->tloustkovaTridaPilMN()->Count(), 1);
    EXPECT_EQ(g->DrevinaPilMN()->Count(), 1);
}

// Also covers a document without an XML declaration and a value in single quotes.
TEST_F(InventoryImport, TheLastBytesOfTheFileAreRead)
{
    // No line end after the root's end tag: the last value is read whole.
    Run("<DATAISLH><HOS HOS=\"12\" HOS_TEXT='a&lt;b'/></DATAISLH>");
    ASSERT_EQ(groups.Count(), 1);
    EXPECT_EQ(groups.Get(0)->GetPropertyStringByName(QStringLiteral("HOS")), "12");
    EXPECT_EQ(groups.Get(0)->GetPropertyStringByName(QStringLiteral("HOS_TEXT")), "a<b");
}

// The text ends inside the VZ tag, so that tree never becomes an element. The stratum read before
// it stays, and the one message comes from the catch in DoIt.
TEST_F(InventoryImport, AFileCutShortKeepsWhatWasReadAndSaysWhy)
{
    Run("<DATAISLH><VS Stratum=\"S1\"/><IP LOKALITA=\"1\"/><VZ KMEN=");
    EXPECT_EQ(strata.Count(), 1);
    EXPECT_EQ(loader.Error, 1);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).size(), 1);
}

// The IP comes before any VS, so it has no parent. That costs one message and the plot itself, but
// does not stop the run: the HOS after it is still loaded.
TEST_F(InventoryImport, APlotWithoutStratumIsReportedAndLeftOut)
{
    Run("<DATAISLH><IP LOKALITA=\"1\"/><HOS HOS=\"1\"/></DATAISLH>");
    EXPECT_EQ(strata.Count(), 0);
    EXPECT_EQ(groups.Count(), 1);
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message).size(), 1);
}

// Uses its own loader instead of the fixture, whose loader is of the base class and would pass
// over RECORD.
TEST(InventoryImportNorvak, RecordsAreNamedByTheirType)
{
    RegisterCoreClasses();
    RegisterForestRecordClasses();
    RegisterExchangeForestPlanClasses();
    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    const QString path = dir.filePath(QStringLiteral("n.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<DATAISLH><RECORD LAYER=\"L1\" TYPE=\"bod\" LEVEL=\"2\"/><RECORD LAYER=\"L2\"/></DATAISLH>");
    f.close();
    TPILNorvak_XMLLoader l;
    TRecordNorvakMN records;
    // Only the third set is supplied; the file holds nothing but RECORD elements, so the two
    // missing sets are not needed and no message appears.
    l.SetRECORDNorvakMN(&records);
    l.FileName = path;
    l.DoIt();
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList());
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records.Get(0)->GetName(), "REC bod");
    // The attribute TYPE is read back under the property name TYPE_XML, while LEVEL keeps its own
    // name.
    EXPECT_EQ(records.Get(0)->GetPropertyStringByName(QStringLiteral("TYPE_XML")), "bod");
    EXPECT_EQ(records.Get(0)->GetPropertyStringByName(QStringLiteral("LEVEL")), "2");
    // Without a TYPE the name is the bare prefix, including its trailing space, and the record is
    // still added.
    EXPECT_EQ(records.Get(1)->GetName(), "REC ");
}

}  // namespace inventoryxml_test
