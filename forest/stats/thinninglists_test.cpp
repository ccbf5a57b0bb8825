// Cleanings and thinnings lists on a compartment built in memory.
#include "forest/stats/thinninglists.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "forest/unit/lesnicelek.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

namespace {

// SetUp runs before each test, so in one process the classes are registered repeatedly and the
// registration has to allow that.
class ThinningLists : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

// One storey as input: proP, proPoc and proNal are the area, count and urgency of a cleaning, the
// tv fields the same for a thinning. etaz must be the storey's place in kStoreys counted from 1,
// because the test finds the row again from that number.
struct Storey {
    const char* etaz;
    int vek;
    double proP;
    int proPoc;
    const char* proNal;
    double tvP;
    int tvPoc;
    const char* tvNal;
};

// Storeys and the lists each belongs to, by kind (0 to 5).
const Storey kStoreys[] = {
    {"1", 15, 0.005, 0, "1", 0, 0, ""},     // a cleaning of 0.005 ha: in no list
    {"2", 15, 0.006, 0, " 1 ", 0, 0, ""},   // 0.006 ha, urgent with blanks
    {"3", 15, 0, 1, "10", 0, 0, ""},        // a count without area, urgency 10
    {"4", 40, 0, 0, "", 1.5, 0, "1"},       // thinning at 40, urgent
    {"5", 41, 0, 0, "", 0.75, 0, "2"},      // over 40, not urgent
    {"6", 60, 0, 0, "", 0, 2, "1"},         // a count over 40, urgent
    {"7", 30, 0.5, 0, "1", 0.004, 0, "1"},  // a cleaning; the thinning too small
};
// Each text joins the one-digit storey names in set order. Kind 0 gives "237": 0.006 and 0.5 ha
// pass, and storey 3 passes by its count alone. Kind 1 keeps "27", since " 1 " counts as urgent
// and "10" does not. Age 40 still falls in kinds 2 and 3, age 41 in kind 4.
const char* const kMembers[6] = {"237", "27", "4", "4", "56", "6"};

TEST_F(ThinningLists, EachKindListsItsStoreys)
{
    TTestOddeleni c(8);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"), 4.0);
    for (const Storey& k : kStoreys) {
        TEtaz* e = c.Etaz(s, QLatin1String(k.etaz), k.vek, 0.5);
        e->m_c.FPRO_P = k.proP;
        e->m_c.FPRO_POC = k.proPoc;
        e->SetPropertyStringByName(QStringLiteral("PRO_NAL"), QLatin1String(k.proNal));
        e->m_c.FTV_P = k.tvP;
        e->m_c.FTV_POC = k.tvPoc;
        e->SetPropertyStringByName(QStringLiteral("TV_NAL"), QLatin1String(k.tvNal));
    }
    QTemporaryDir tmp;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    const char* const labels[] = {"Pror", "ProrNal", "Do40", "Do40Nal", "Nad40", "Nad40Nal"};
    for (int typ = 0; typ < 6; ++typ) {
        TProbirkyVEtazichMN set;
        // The kind decides which storeys belong, so it is set before the compartment is added.
        set.TypProbirkyVEtazich = TTypProbirkyVEtazich(typ);
        set.ProvadetVypocet = true;
        set.SetInputOddeleni(c.odd.get());
        set.PripoctiOddeleni();
        QString members;
        for (int i = 0; i < set.Count(); ++i)
            members += dynamic_cast<TProbirkyVEtazich*>(set.Get(i))->NEtaz.trimmed();
        EXPECT_EQ(members, QLatin1String(kMembers[typ])) << labels[typ];
        EXPECT_EQ(TProbirkyVEtazichMN::NazevTabulky(set.TypProbirkyVEtazich), QLatin1String(labels[typ]));

        const TCilTabulky cil {tmp.path(), QLatin1String(labels[typ]) + QStringLiteral(".db")};
        const TReadTable t = ReadParadox(set.DoTabulky(&cil));
        ASSERT_TRUE(t.ok) << labels[typ];
        EXPECT_EQ(t.fields, (QStringList {"ODD", "DIL", "POR", "PSK", "ETAZ", "PLOPROB", "PLOPSK"}));
        EXPECT_EQ(t.primaryKeys, 5);
        // Fatal on a mismatch, because the loop below uses the row number as an index into the
        // set.
        ASSERT_EQ(t.rows.size(), size_t(set.Count()));
        for (size_t i = 0; i < t.rows.size(); ++i) {
            auto* item = dynamic_cast<TProbirkyVEtazich*>(set.Get(int(i)));
            // Leads back from the item to its input: storey "4" is kStoreys[3].
            const Storey& k = kStoreys[item->NEtaz.trimmed().toInt() - 1];
            // Kinds 0 and 1 report the cleaning area, the others the thinning area. Storey 6,
            // listed by its count, therefore has 0 here.
            EXPECT_DOUBLE_EQ(t.At(i, "PLOPROB").toDouble(), typ < 2 ? k.proP : k.tvP);
            EXPECT_DOUBLE_EQ(t.At(i, "PLOPSK").toDouble(), 4.0);
            EXPECT_EQ(t.At(i, "ODD").toInt(), 8);
        }
    }
}

// The unit makes the six lists each with its kind.
TEST_F(ThinningLists, TheUnitMakesEachListWithItsKind)
{
    TLesniCelek unit;
    const char* const names[] = {"LPlanovaneProrezavky", "LPlanovaneProrezavkyNal1", "LProbirkaDo40",
        "LProbirkaDo40Nal1", "LProbirkaNad40", "LProbirkaNad40Nal1"};
    for (int typ = 0; typ < 6; ++typ) {
        auto* set = dynamic_cast<TProbirkyVEtazichMN*>(unit.StatistickaMnozina(QLatin1String(names[typ])));
        ASSERT_TRUE(set) << names[typ];
        EXPECT_EQ(int(set->TypProbirkyVEtazich), typ);
        // The property gives the enumerator's name, which is the list's name without its leading
        // L: "LProbirkaDo40" gives "ProbirkaDo40".
        EXPECT_EQ(set->GetPropertyStringByName(QStringLiteral("TypProbirkyVEtazich")),
            QLatin1String(names[typ] + 1));
    }
}

}  // namespace
