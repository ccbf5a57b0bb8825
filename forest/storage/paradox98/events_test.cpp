/*
 * Drives the module's tables through Edit, Insert and Post and checks what the bound events did to
 * the rows and which messages they raised. The fixture supplies the module, the move to a storey
 * and the list of messages. Expected row counts and IDs depend on the fixture's data, so a change
 * there has to be followed here.
 */
#include "forest/storage/paradox98/events.h"
#include "forest/storage/paradox98/paradox98fixture_test.h"
#include "forest/storage/paradox98/rows.h"

using namespace p98test;

// The value 1.005 is stored slightly below its decimal form, so its product with 100 lies under
// 100.5 and gives 1.0; it is no true half.
TEST(Paradox98Rounding, HundredthsTakeHalvesToEven)
{
    const struct {
        double in, out;
    } cases[] = {{0.125, 0.12}, {0.375, 0.38}, {1.005, 1.0}, {2.0, 2.0}, {-0.125, -0.12}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(RoundToHundredths(c.in), c.out) << c.in;
}

TEST_F(Paradox98Test, StandGroupGetsDesignationAndRoundedAreas)
{
    auto m = Create();
    GoToStorey(*m);
    TTable& sk = m->Table(T98::SK);
    sk.Edit();
    sk.FieldByName(QStringLiteral("PSK")).SetAsString(QString());
    // The two values are exact halves that round in opposite directions, 12.5 down to 12 and 37.5
    // up to 38, so plain half-up rounding would fail here.
    sk.FieldByName(QStringLiteral("PSK_P")).SetAsFloat(0.125);
    sk.FieldByName(QStringLiteral("PSK_V")).SetAsFloat(0.375);
    sk.Post();
    EXPECT_EQ(sk.FieldByName(QStringLiteral("PSK")).AsString(), QStringLiteral("vv"));
    EXPECT_DOUBLE_EQ(sk.FieldByName(QStringLiteral("PSK_P")).AsFloat(), 0.12);
    EXPECT_DOUBLE_EQ(sk.FieldByName(QStringLiteral("PSK_V")).AsFloat(), 0.38);
}

TEST_F(Paradox98Test, BlankSpeciesRowIsDroppedBeforeAnInsert)
{
    auto m = Create();
    GoToStorey(*m);
    TTable& dr = m->Table(T98::DR);
    dr.First();
    dr.Edit();
    dr.FieldByName(QStringLiteral("DR_ZKR")).SetAsString(QString());
    dr.Post();
    // The count is taken with the blank row already stored. Cancelling the insert removes the new
    // row again, so the difference of one comes from the deletion alone.
    const int before = dr.RecordCount();
    dr.Insert();
    dr.Cancel();
    EXPECT_EQ(dr.RecordCount(), before - 1);
}

TEST_F(Paradox98Test, SecondDamageOfOneKindIsDroppedWithMessage)
{
    auto m = Create();
    GoToStorey(*m);
    TTable& dr = m->Table(T98::DR);
    // The damage view follows the current species row, so the position on SM decides both the
    // single row expected below and the VAZBA of 60.
    ASSERT_TRUE(dr.Locate(QStringLiteral("DR_ZKR"), {QStringLiteral("SM")}));
    TTable& posk = m->Table(T98::Poskoz);
    ASSERT_EQ(posk.RecordCount(), 1);
    posk.Insert();
    EXPECT_EQ(posk.FieldByName(QStringLiteral("VAZBA")).AsInteger(), 60);
    posk.FieldByName(QStringLiteral("DRUH_POSKOZENI")).SetAsInteger(5);
    // The handler cancels the duplicate and leaves the view in edit mode, so the post ends without
    // an error and the count stays at 1.
    EXPECT_NO_THROW(posk.Post());
    EXPECT_EQ(posk.RecordCount(), 1);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().startsWith(QString::fromUtf8("U jedné dřeviny")));
    // Another kind, and an edit of the stored row, are kept.
    posk.Insert();
    posk.FieldByName(QStringLiteral("DRUH_POSKOZENI")).SetAsInteger(6);
    posk.Post();
    EXPECT_EQ(posk.RecordCount(), 2);
    posk.First();
    // Editing the stored row checks that it is not compared with itself; the message count must
    // stay at 1.
    posk.Edit();
    posk.FieldByName(QStringLiteral("STUPEN_POSKOZENI")).SetAsInteger(3);
    posk.Post();
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(Paradox98Test, AfforestationRowsAreCheckedBeforeStoring)
{
    auto m = Create();
    GoToStorey(*m);
    TTable& zal = m->Table(T98::ZAL);
    const struct {
        int kind;
        const char* code;
        bool stored;
        bool message;
    } cases[] = {{0, "BK", true, false}, {1, "BK", true, false}, {2, "BK", true, false},
        {3, "BK", true, false}, {3, "", true, false}, {4, "BK", true, false}, {5, "BK", true, false},
        {6, "BK", true, false}, {7, "BK", true, false}, {8, "BK", false, true}, {3, "XX", false, true}};
    // Holds the expected row count and grows only with the cases that are to be stored.
    int rows = zal.RecordCount();
    for (const auto& c : cases) {
        const int messages = Messages().size();
        zal.Insert();
        zal.FieldByName(QStringLiteral("VAZBA")).SetAsInteger(50);
        // Adding the running count keeps the IDs apart when a kind repeats: the two stored rows of
        // kind 3 get IDs one apart.
        zal.FieldByName(QStringLiteral("ID")).SetAsInteger(500 + rows + c.kind);
        zal.FieldByName(QStringLiteral("N_DRUH_VYKONU")).SetAsInteger(c.kind);
        zal.FieldByName(QStringLiteral("N_ZKRATKA_DREVINY")).SetAsString(QLatin1String(c.code));
        zal.FieldByName(QStringLiteral("N_PLOCHA")).SetAsFloat(0.125);
        // A refused row is cancelled inside the post, which must still end without an exception.
        EXPECT_NO_THROW(PostIfEditing98(zal));
        if (c.stored) ++rows;
        EXPECT_EQ(zal.RecordCount(), rows) << c.kind << c.code;
        EXPECT_EQ(Messages().size() > messages, c.message) << c.kind << c.code;
    }
}

TEST_F(Paradox98Test, SpeciesPostKeepsFellingViewsInStep)
{
    auto m = Create();
    GoToStorey(*m);
    // Two species, one TO row: posting a third species inserts a TO row.
    PridejRadekDrev(*m);
    m->Table(T98::DR).FieldByName(QStringLiteral("DR_ZKR")).SetAsString(QStringLiteral("JD"));
    // With three species and one TO row the count rule holds (1 < 3), so the post itself opens the
    // new rows.
    m->Table(T98::DR).Post();
    EXPECT_EQ(m->Table(T98::TEZOB).State(), dx::tables::TDataSetState::dsInsert);
    EXPECT_EQ(m->Table(T98::NAVRH).State(), dx::tables::TDataSetState::dsInsert);
    // The rows opened by the event are still pending and are discarded here.
    m->Table(T98::TEZOB).Cancel();
    m->Table(T98::NAVRH).Cancel();
}
