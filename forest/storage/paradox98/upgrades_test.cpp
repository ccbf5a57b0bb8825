/*
 * Runs the column upgrades against Paradox tables in the fixture's data folder and checks the
 * outcome mostly in the files on disk, not in the module's open tables. Create() opens the module,
 * which already applies part of the upgrades, so tests that need an untouched starting point take
 * their snapshots after it. Failures and working folders are reached through the copy back hook.
 * That hook is one static function shared by the whole process, so a test that sets it has to
 * clear it before it ends.
 */
#include "forest/storage/paradox98/paradox98fixture_test.h"
#include "forest/storage/paradox98/upgrades.h"
#include "forest/storage/paradox98/workingcopy98.h"
#include "platform/tables/writebatch.h"

#include <QFile>
#include <QFileInfo>

using namespace p98test;

TEST_F(Paradox98Test, OpeningAddsMissingColumnsKeepingRows)
{
    // No upgrade is called by name here: opening the module alone has to bring in every column
    // checked below.
    auto m = Create();
    const PxInfo ps = ReadPx(Data(QStringLiteral("PS.DB")));
    EXPECT_EQ(ps.rows, 1);
    for (const char* c : {"CISLO_TEL", "TXTNEPIS", "TXTNEPIS_br", "PocCasti", "LVS", "PLT", "SCHU_KOD_BR"})
        EXPECT_EQ(ps.lengths.count(c), 1u) << c;
    EXPECT_EQ(ps.lengths.at("PLT"), 5);
    EXPECT_EQ(ps.lengths.at("TXTNEPIS"), 255);
    const PxInfo jine = ReadPx(Data(QStringLiteral("JINE_POZ.DB")));
    EXPECT_EQ(jine.rows, 2);
    EXPECT_EQ(jine.lengths.at("PLT"), 4);  // other land keeps its narrower PLT
    const PxInfo etaz = ReadPx(Data(QStringLiteral("ETAZ.DB")));
    for (const char* c : {"TBH_P", "OMEZ_TEZ", "OMEZ_TEZ_BR", "KVAL_HS", "EtVedle"})
        EXPECT_EQ(etaz.lengths.count(c), 1u) << c;
    EXPECT_EQ(ReadPx(Data(QStringLiteral("LHC.DB"))).lengths.count("KU_DATUM"), 1u);
    EXPECT_EQ(ReadPx(m_phs + QStringLiteral("/KATASTRY.DB")).lengths.count("ORP"), 1u);
    EXPECT_EQ(ReadPx(m_phs + QStringLiteral("/TAB_HS.DB")).lengths.at("SEST_DTO"), 2);
    // The values are kept.
    m->Table(T98::ETAZ).Close();
    // A table object of its own reads the value from the file, independent of what the module
    // holds open.
    TTable bzl;
    bzl.SetDatabaseName(m_data);
    bzl.SetTableName(QStringLiteral("BEZLESI.DB"));
    bzl.Open();
    EXPECT_EQ(bzl.FieldByName(QStringLiteral("BZL_VYUZ")).AsString(), QStringLiteral("louka"));
}

TEST_F(Paradox98Test, LandUseTextIsWidenedOnlyWhenShort)
{
    auto m = Create();
    EXPECT_EQ(ReadPx(Data(QStringLiteral("BEZLESI.DB"))).lengths.at("BZL_VYUZ"), 70);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("BEZLESI.DB"))).rows, 1);
    // Taken after Create(), so changes made while opening do not count. WidenTextColumn also
    // returns false when a widening fails; the unchanged time shows in addition that the file was
    // not replaced.
    const QDateTime jineTime = QFileInfo(Data(QStringLiteral("JINE_POZ.DB"))).lastModified();
    EXPECT_FALSE(WidenTextColumn(*m, m->Table(T98::Jine), QStringLiteral("JP_VYUZ"), 70));
    EXPECT_EQ(QFileInfo(Data(QStringLiteral("JINE_POZ.DB"))).lastModified(), jineTime);
}

TEST_F(Paradox98Test, UpgradeWhoseColumnsExistChangesNothing)
{
    auto m = Create();
    PridejTBH(*m);
    // The snapshot follows Create(), which has already added PLT, so the upgrade below finds its
    // columns present. The lambda's QFile closes on return, so no handle of the test is on PS.DB
    // while the upgrade runs.
    const QByteArray before = [&] {
        QFile f(Data(QStringLiteral("PS.DB")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    PridejPLTaOchrPrir(*m);
    QFile f(Data(QStringLiteral("PS.DB")));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(Paradox98Test, Zona2020IsAddedOnlyWhereMissing)
{
    auto m = Create();
    // Three of the four tables get the columns beforehand, which leaves OST_POZ as the one still
    // lacking them. PS.DB must then stay the same byte for byte while OST_POZ.DB gains the column.
    for (T98 t : {T98::SK, T98::BZL, T98::Jine})
        AddMissingColumns(*m, m->Table(t), QStringLiteral("NP_Z_KOD_2020 CHAR(3), NP_Z_KOD_2020_br INTEGER"));
    const QByteArray ps = [&] {
        QFile f(Data(QStringLiteral("PS.DB")));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    PridejZONA_2020(*m);
    QFile f(Data(QStringLiteral("PS.DB")));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), ps);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("OST_POZ.DB"))).lengths.at("NP_Z_KOD_2020"), 3);
}

TEST_F(Paradox98Test, ColourUpgradeFollowsItsTests)
{
    auto m = Create();
    // POROST already has POR_br: BEZLESI gets no colour columns from it.
    AddMissingColumns(*m, m->Table(T98::Porost), QStringLiteral("POR_br INTEGER"));
    PridejBarvy(*m);
    // The colour columns of BEZLESI hang on the test of POROST, not on what BEZLESI itself lacks;
    // ODDELENI has a test of its own and still gets its twin.
    EXPECT_EQ(ReadPx(Data(QStringLiteral("BEZLESI.DB"))).lengths.count("BZL_br"), 0u);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("ODDELENI.DB"))).lengths.count("ODD_br"), 1u);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("NAVRH.DB"))).lengths.count("Duvod_br"), 1u);
    EXPECT_EQ(ReadPx(Data(QStringLiteral("NAVRH.DB"))).rows, 7);
    // The twin may be spelt with either ending, and the names are looked up as written. A sum of 1
    // accepts either spelling but not both side by side.
    EXPECT_EQ(ReadPx(Data(QStringLiteral("ZvlSt.DB"))).lengths.count("ZVL_STATUT_br")
            + ReadPx(Data(QStringLiteral("ZvlSt.DB"))).lengths.count("ZVL_STATUT_BR"),
        1u);
    // The proposal views are open and ranged again.
    GoToStorey(*m);
    // Two of the file's 7 rows belong to the view's range, so a view reopened without its range
    // would not pass.
    EXPECT_EQ(m->Table(T98::NAVRH).RecordCount(), 2);
}

TEST_F(Paradox98Test, ColumnListParsing)
{
    // The list is uneven on purpose: a type in lower case and a comma without a space after it
    // must parse too.
    const auto defs = ParseColumnList(QStringLiteral("A INTEGER, B char(12), C FLOAT,D DATE"));
    ASSERT_EQ(defs.size(), 4u);
    EXPECT_EQ(defs[1].DataType, TFieldType::ftString);
    EXPECT_EQ(defs[1].Size, 12);
    EXPECT_EQ(defs[3].DataType, TFieldType::ftDate);
    EXPECT_THROW(ParseColumnList(QStringLiteral("A BLOB")), Exception);
}

TEST_F(Paradox98Test, Vyr2011TestReportsOlderStoreyTable)
{
    auto m = Create();
    EXPECT_FALSE(OtestujZdaVYR2011(*m));
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(Paradox98Test, UpgradesWorkOnACopyInTheWritableRootOnly)
{
    auto m = Create();
    const QStringList program
        = QDir(m_prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList seen;
    // The hook is called with the working folder once the copy has been restructured and before
    // anything is written beside the original, so it records one path per table changed.
    SetWorkingCopyBackHook([&](const QString& folder) { seen << folder; });
    PridejStareOzn(*m);
    // The hook holds a reference to the local list and would outlive it if left set.
    SetWorkingCopyBackHook({});
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.first().startsWith(dx::paths::writableRoot())) << seen.first().toStdString();
    // The working folder is a temporary directory that goes when the restructuring returns; only
    // its parent, the working copy root, may remain.
    EXPECT_FALSE(QFileInfo::exists(seen.first()));
    EXPECT_EQ(ReadPx(Data(QStringLiteral("PS.DB"))).lengths.count("StareOzn"), 1u);
    EXPECT_EQ(QDir(m_prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), program);
    EXPECT_TRUE(QDir(WorkingCopyRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(Paradox98Test, ACopyBackThatFailsIsReportedAndKeepsTheTable)
{
    auto m = Create();
    auto bytes = [&](const char* file) {
        QFile f(Data(QLatin1String(file)));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    };
    const QByteArray ps = bytes("PS.DB"), px = bytes("PS.PX");
    // Throwing here stands for a full disk. RestructureOnWorkingCopy catches any std::exception at
    // this point and raises EDatabaseError with its text included, which is why the message can be
    // searched for it below.
    SetWorkingCopyBackHook([](const QString&) { throw std::runtime_error("no space left on device"); });
    try {
        PridejStareOzn(*m);
        ADD_FAILURE() << "the failed copy back was not reported";
    } catch (const dx::tables::EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no space left on device")))
            << e.Message().toStdString();
    }
    SetWorkingCopyBackHook({});
    EXPECT_EQ(bytes("PS.DB"), ps);
    EXPECT_EQ(bytes("PS.PX"), px);
    // Nothing stray beside the table or in the writable root; the table is
    // open again and still without the column.
    for (const QString& f : QDir(m_data).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(f.startsWith(QLatin1Char('.'))) << f.toStdString();
    EXPECT_TRUE(QDir(WorkingCopyRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(m->Table(T98::SK).Active());
    EXPECT_EQ(m->Table(T98::SK).FindField(QStringLiteral("StareOzn")), nullptr);
}

TEST_F(Paradox98Test, UpgradeDuringAWriteBatchLeavesTheBatchItsRows)
{
    auto m = Create();
    {
        // The batch has not touched PS: the column goes in, in place.
        dx::tables::TWriteBatch batch(m_data);
        // With a batch active on the folder, the restructuring cannot hold one of its own and
        // changes the table directly, without a working copy. The check before Commit() shows the
        // file has the column at once; the one after it shows the commit did not put the old
        // layout back.
        PridejStareOzn(*m);
        EXPECT_EQ(ReadPx(Data(QStringLiteral("PS.DB"))).lengths.count("StareOzn"), 1u);
        batch.Commit();
    }
    EXPECT_EQ(ReadPx(Data(QStringLiteral("PS.DB"))).lengths.count("StareOzn"), 1u);
    // It has: the change is refused and the batch's row stays to be written.
    dx::tables::TWriteBatch batch(m_data);
    GoToStorey(*m);
    TTable& ps = m->Table(T98::SK);
    ps.Edit();
    ps.FieldByName(QStringLiteral("PSK_P")).SetAsFloat(2.5);
    ps.Post();
    // The posted 2.5 exists only in the batch's memory so far. Restructuring the file now would
    // set it against a row of the old layout, so the change is refused.
    EXPECT_THROW(PridejCIL_HS(*m), dx::tables::EDatabaseError);
    if (!ps.Active()) ps.Open();
    batch.Commit();
    TTable check;
    check.SetDatabaseName(m_data);
    check.SetTableName(QStringLiteral("PS.DB"));
    check.Open();
    EXPECT_DOUBLE_EQ(check.FieldByName(QStringLiteral("PSK_P")).AsFloat(), 2.5);
    EXPECT_EQ(check.FindField(QStringLiteral("CIL_HS")), nullptr);
}

TEST_F(Paradox98Test, SpecialStatusesSurviveAColourColumnThatCannotBeAdded)
{
    // Made before Create(), so the module finds an existing table with a row and without the
    // colour column instead of creating an empty one.
    MakeTable(m_data, QStringLiteral("ZvlSt.DB"), {F("VAZBA"), F("ID"), S("ZVL_STATUT", 4)},
        QStringLiteral("VAZBA;ID"), {{30, 100, "55"}});
    auto m = Create();
    SetWorkingCopyBackHook([](const QString& folder) {
        // Each working folder holds a single table, so this fails the copy back of ZvlSt.DB and
        // lets the other tables through.
        if (QDir(folder).exists(QStringLiteral("ZvlSt.DB"))) throw std::runtime_error("locked");
    });
    PridejBarvy(*m);
    SetWorkingCopyBackHook({});
    TTable zvl;
    zvl.SetDatabaseName(m_data);
    zvl.SetTableName(QStringLiteral("ZvlSt.DB"));
    zvl.Open();
    // One row means the table was neither dropped nor created anew after the failure, which
    // reaches the user as a message and not as an exception.
    ASSERT_EQ(zvl.RecordCount(), 1);
    EXPECT_EQ(zvl.FieldByName(QStringLiteral("ZVL_STATUT")).AsString(), QStringLiteral("55"));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages().first().contains(QStringLiteral("ZVL_STATUT_br")));
    // The other tables got their colour columns.
    EXPECT_EQ(ReadPx(Data(QStringLiteral("DREVINA.DB"))).lengths.count("DR_ZKR_br"), 1u);
}
