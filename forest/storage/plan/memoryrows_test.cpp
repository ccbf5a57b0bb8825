/*
 * Tests the in-memory rows first by themselves and then under the builder. A small derived class
 * supplies the answers about the format that the base leaves open. The tests fill columns, rows
 * and values, then start a level below a parent or choose a compartment row, and read back. The
 * last one lets the builder turn such rows into records and checks what it does with a repeated
 * stand.
 */
#include "forest/storage/plan/memoryrows.h"

#include "forest/records/records.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace {

// A format of rows in memory, as the plan text files make them.
class TTextRows : public TPlanMemoryRows {
public:
    // The level's name doubles as the table name, which is why the message about a bad value is
    // expected to contain "Oddeleni".
    QString TableName(TPlanLevel level) const override { return QString::fromLatin1(PlanLevel(level).name); }
    QString SourceKey() const override { return QStringLiteral("text"); }
    TPlanFormat Format() const override { return TPlanFormat::Lite; }
    quint32 Editions() const override { return 0; }
    bool Colours() const override { return false; }
    bool ReadsThroughWriteRoutine() const override { return true; }
};

TEST(PlanMemoryRows, RowsBelowAParentComeInTheOrderAdded)
{
    TTextRows rows;
    rows.SetColumns(TPlanLevel::Dilec, {"ID", "VAZBA", "DIL"});
    const struct {
        int id, parent;
        const char* dil;
    } added[] = {{11, 1, "b"}, {12, 2, "x"}, {13, 1, "a"}};
    for (const auto& a : added) {
        const int r = rows.AddRow(TPlanLevel::Dilec);
        rows.Set(TPlanLevel::Dilec, r, "ID", a.id);
        rows.Set(TPlanLevel::Dilec, r, "VAZBA", a.parent);
        // The lower case name still finds the column "DIL", as names are compared without regard
        // to case.
        rows.Set(TPlanLevel::Dilec, r, "dil", QString::fromLatin1(a.dil));
    }
    ASSERT_TRUE(rows.Start(TPlanLevel::Dilec, 1));
    const TPlanField dil = rows.Field(TPlanLevel::Dilec, "DIL");
    QStringList seen;
    while (rows.Step(TPlanLevel::Dilec)) seen << rows.Text(TPlanLevel::Dilec, dil);
    // Rows 11 and 13 have parent 1 and keep their order of adding, so "b" stays before "a"; row 12
    // has parent 2 and is left out.
    EXPECT_EQ(seen, QStringList({"b", "a"}));
    // No row has parent 7: Start still succeeds, and the first Step says there is nothing.
    ASSERT_TRUE(rows.Start(TPlanLevel::Dilec, 7));
    EXPECT_FALSE(rows.Step(TPlanLevel::Dilec));
}

TEST(PlanMemoryRows, NumbersFromTextsAndWhatIsNoNumber)
{
    TTextRows rows;
    rows.SetColumns(TPlanLevel::Oddeleni, {"ID", "ODD", "X"});
    const int r = rows.AddRow(TPlanLevel::Oddeleni);
    rows.StandOnCompartment(r);
    const TPlanField x = rows.Field(TPlanLevel::Oddeleni, "X");
    // An unknown column gives a field with index -1, which reads as NULL instead of failing.
    const TPlanField missing = rows.Field(TPlanLevel::Oddeleni, "NONE");
    EXPECT_EQ(missing.index, -1);
    EXPECT_TRUE(rows.IsNull(TPlanLevel::Oddeleni, missing));
    EXPECT_TRUE(rows.IsNull(TPlanLevel::Oddeleni, x));
    EXPECT_EQ(rows.Integer(TPlanLevel::Oddeleni, x), 0);

    // The integer is the rounded number, so 12.5 gives 13 and 2.4 gives 2.
    const struct {
        QVariant stored;
        double number;
        qint64 integer;
    } good[] = {{QStringLiteral(" 12.5 "), 12.5, 13}, {QStringLiteral("-3"), -3, -3},
        {QStringLiteral(""), 0, 0}, {7, 7, 7}, {2.4, 2.4, 2}};
    for (const auto& g : good) {
        rows.Set(TPlanLevel::Oddeleni, r, "X", g.stored);
        EXPECT_DOUBLE_EQ(rows.Number(TPlanLevel::Oddeleni, x), g.number) << g.stored.toString().toStdString();
        EXPECT_EQ(rows.Integer(TPlanLevel::Oddeleni, x), g.integer) << g.stored.toString().toStdString();
    }
    // Each text fails for its own reason: a trailing letter, a value that is not finite, a size
    // beyond the integer bound, and a comma where the C locale wants a point.
    for (const QVariant& bad : {QVariant(QStringLiteral("12a")), QVariant(QStringLiteral("nan")),
             QVariant(QStringLiteral("1e300")), QVariant(QStringLiteral("1,5"))}) {
        rows.Set(TPlanLevel::Oddeleni, r, "X", bad);
        // 1e300 is a finite double, which Number accepts; only Integer, with its bound of 9e15,
        // rejects it.
        if (bad.toString() == QLatin1String("1e300")) {
            EXPECT_THROW(rows.Integer(TPlanLevel::Oddeleni, x), EPlanBadValue);
            continue;
        }
        try {
            rows.Number(TPlanLevel::Oddeleni, x);
            ADD_FAILURE() << bad.toString().toStdString() << " read as a number";
        } catch (const EPlanBadValue& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String("Oddeleni"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(bad.toString())) << e.Message().toStdString();
        }
    }
}

TEST(PlanMemoryRows, TheBuilderReadsACompartmentFromThem)
{
    RegisterForestRecordClasses();
    // Messages of the builder are collected by this interface, and the check at the end reads them
    // from it.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TTextRows rows;
    rows.SetColumns(TPlanLevel::Oddeleni, {"ID", "ODD"});
    rows.SetColumns(TPlanLevel::Dilec, {"ID", "VAZBA", "DIL"});
    rows.SetColumns(TPlanLevel::Porost, {"ID", "VAZBA", "POR"});
    const int o = rows.AddRow(TPlanLevel::Oddeleni);
    rows.Set(TPlanLevel::Oddeleni, o, "ID", 1);
    rows.Set(TPlanLevel::Oddeleni, o, "ODD", 5);
    const int d = rows.AddRow(TPlanLevel::Dilec);
    rows.Set(TPlanLevel::Dilec, d, "ID", 2);
    rows.Set(TPlanLevel::Dilec, d, "VAZBA", 1);
    rows.Set(TPlanLevel::Dilec, d, "DIL", QStringLiteral("a"));
    for (int id : {3, 4}) {
        const int p = rows.AddRow(TPlanLevel::Porost);
        rows.Set(TPlanLevel::Porost, p, "ID", id);
        rows.Set(TPlanLevel::Porost, p, "VAZBA", 2);
        rows.Set(TPlanLevel::Porost, p, "POR", 1);  // the second is a repeat
    }
    // The builder starts from the current compartment row, so one has to be chosen before it runs.
    rows.StandOnCompartment(o);
    TPlanBuilder builder(rows);
    std::unique_ptr<TOddeleni> odd = builder.BuildCompartment();
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->RId(), 1);
    ASSERT_EQ(odd->DilecMN()->Count(), 1);
    auto* dil = static_cast<TDilec*>(odd->DilecMN()->At(0));
    EXPECT_EQ(dil->RId(), 2);
    // Of the two rows with POR 1 the first, with ID 3, becomes the record; the second adds none.
    ASSERT_EQ(dil->PorostMN()->Count(), 1);
    EXPECT_EQ(static_cast<TLesniPrvek*>(dil->PorostMN()->At(0))->RId(), 3);
    // The repeated stand was told, not merged.
    const QStringList told = ui.texts(dx::ui::Interaction::Kind::Message);
    EXPECT_EQ(told.filter(QString::fromUtf8("duplicitní označení porostu")).size(), 1)
        << told.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
