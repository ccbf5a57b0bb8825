// The Paradox code-list container: opening national code lists once, the
// retry after the code-list folder changed, attached tables, wrappers and
// the program-wide container.
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistfixtures_test.h"

#include "core/text/textutils.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistsamples.h"
#include "forest/element/forestelement.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace dx::tables;

namespace {

// A root directory with the sample code lists in "ciselnik" (or without).
class Container : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCodeListClasses();
        SetRootDirectory(root.path());
    }
    void TearDown() override { SetRootDirectory(QString()); }
    QString CodeLists() const { return root.filePath(QStringLiteral("ciselnik")); }
    static QString FileOf(TTable* t) { return t ? QFileInfo(t->FilePath()).fileName() : QString(); }
    // Sets the folder's change time to a fixed past moment, so that adding
    // a file can be hidden from the container or shown to it.
    static void SetFolderTime(const QString& folder, time_t seconds)
    {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    }

    QTemporaryDir root;
};

TEST_F(Container, WithoutFolderEveryNationalCodeListIsNone)
{
    tciselnik_TB c;
    for (int i = 0; i < int(TTbSlot::Count); ++i)
        EXPECT_EQ(c.Table(TTbSlot(i)), nullptr) << TbSlotName(TTbSlot(i));
    EXPECT_EQ(c.Tb_LTClass(), nullptr);
    EXPECT_EQ(c.Count(), 0);
}

TEST_F(Container, FailedCodeListIsRetriedOnlyAfterTheFolderChanged)
{
    QDir().mkpath(CodeLists());
    SetFolderTime(CodeLists(), 1000000);
    tciselnik_TB c;
    EXPECT_EQ(c.Tb_LT(), nullptr);

    // The file appears but the folder looks as it did: no new attempt.
    WriteSampleParadoxCodeLists(CodeLists());
    SetFolderTime(CodeLists(), 1000000);
    EXPECT_EQ(c.Tb_LT(), nullptr);
    EXPECT_EQ(c.Tb_LT(), nullptr);

    // The folder changed: tried again, opened, and kept from then on.
    SetFolderTime(CodeLists(), 2000000);
    TTable* lt = c.Tb_LT();
    ASSERT_NE(lt, nullptr);
    EXPECT_EQ(FileOf(lt), QStringLiteral("Cis_LT.db"));
    SetFolderTime(CodeLists(), 3000000);
    EXPECT_EQ(c.Tb_LT(), lt);
    // A table emptied out of the slot after opening is not opened again.
    c.SetTb_LT(nullptr);
    EXPECT_EQ(c.Tb_LT(), nullptr);
}

TEST_F(Container, FailedCodeListIsRetriedInAnotherFolder)
{
    tciselnik_TB c;
    ASSERT_EQ(c.tb_DrevCis(), nullptr);
    QTemporaryDir second;
    WriteSampleParadoxCodeLists(second.filePath(QStringLiteral("ciselnik")));
    SetRootDirectory(second.path());
    EXPECT_NE(c.tb_DrevCis(), nullptr);
}

TEST_F(Container, EachCodeListOpensItsOwnFileOnce)
{
    WriteSampleParadoxCodeLists(CodeLists());
    // Files of one name pattern opened in either order.
    const struct {
        TTbSlot a, b;
        const char *fileA, *fileB;
    } pairs[] = {
        {TTbSlot::tb_KU6a, TTbSlot::tb_KU6b, "KU6.DB", "KU.DB"},
        {TTbSlot::tb_KU6b, TTbSlot::tb_KU6a, "KU.DB", "KU6.DB"},
        {TTbSlot::tb_ZVL_Stat, TTbSlot::tb_ZVL_StatZkr, "ZVL_STAT.DB", "ZVL_STAT.DB"},
    };
    for (const auto& p : pairs) {
        tciselnik_TB c;
        TTable* a = c.Table(p.a);
        TTable* b = c.Table(p.b);
        EXPECT_EQ(FileOf(a), QLatin1String(p.fileA));
        EXPECT_EQ(FileOf(b), QLatin1String(p.fileB));  // ZVL_St_Zkr.DB is absent
        EXPECT_NE(a, b);
        EXPECT_EQ(c.Table(p.a), a);
        EXPECT_EQ(c.Table(p.b), b);
        // The container opened the file by full path, without database name.
        EXPECT_TRUE(a->DatabaseName().isEmpty());
        EXPECT_TRUE(QFileInfo(a->TableName()).isAbsolute());
    }
    QFile::copy(CodeLists() + QStringLiteral("/ZVL_STAT.DB"), CodeLists() + QStringLiteral("/ZVL_St_Zkr.DB"));
    tciselnik_TB c;
    EXPECT_EQ(FileOf(c.tb_ZVL_StatZkr()), QStringLiteral("ZVL_St_Zkr.DB"));
}

TEST_F(Container, AttachedTableIsAnsweredAndWrittenSlotsKept)
{
    tciselnik_TB c;  // no code-list folder: nothing could be opened
    TTable attached;
    c.SetTb_LT(&attached);
    EXPECT_EQ(c.Tb_LT(), &attached);
    // Slots of the unit's code lists are never opened, only attached.
    EXPECT_EQ(c.Tb_HS(), nullptr);
    EXPECT_EQ(c.Tb_HSClass(), nullptr);
    c.SetTb_HS(&attached);
    EXPECT_EQ(c.Tb_HS(), &attached);
    c.SetTb_HS(nullptr);
    EXPECT_EQ(c.Tb_HS(), nullptr);
}

TEST_F(Container, WrapperIsBuiltOnceAsAChild)
{
    WriteSampleParadoxCodeLists(CodeLists());
    tciselnik_TB c;
    TDatabaseClass* w = c.Tb_LTClass();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(c.Tb_LTClass(), w);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(w->Name(), QStringLiteral("LT"));
    EXPECT_EQ(w->AdressField(), QStringLiteral("KOD"));
    EXPECT_EQ(w->Count(), 4);
    EXPECT_NE(w->FindElementName(QStringLiteral("4b1")), nullptr);

    // By name, as scripts reach it.
    EXPECT_EQ(c.GetPropertyStringByName(QStringLiteral("Tb_LTClass")), ElementHandleText(w));
    // Two wrappers sharing an element name: the child found by name is the first.
    TDatabaseClass* zvl = c.Tb_ZVL_StatClass();
    c.Tb_ZVL_StatZkrClass();
    EXPECT_EQ(c.FindElementName(QStringLiteral("ZVL_STATUT")), zvl);
    EXPECT_EQ(c.TB_Mel_DrevClass(), nullptr);
}

TEST_F(Container, GlobalContainer)
{
    SetCislenikP(nullptr);
    EXPECT_EQ(cislenikP(), nullptr);
    auto* c = new tciselnik_TB();
    SetCislenikP(c);
    EXPECT_EQ(cislenikP(), c);

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    {
        ModeGuard sqlite(DBlite);   // a current SQLite unit without a container of its own
        EXPECT_EQ(cislenikP(), c);  // warns, answers all the same
    }
    ASSERT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message)[0].text,
        QString::fromUtf8("Je-li dbLite nesmí se volat cislenikP"));

    delete c;  // freed: the global reference does not dangle
    EXPECT_EQ(cislenikP(), nullptr);
}

TEST_F(Container, DecreeRowWrapperValues)
{
    QDir().mkpath(CodeLists());
    TTable t;
    t.SetDatabaseName(CodeLists());
    t.SetTableName(QStringLiteral("MelDrVyhl.DB"));
    std::vector<TFieldDef> defs;
    for (int i = 1; i <= 10; ++i)
        defs.push_back({QStringLiteral("Mel_DR%1").arg(i), TFieldType::ftString, 4, false});
    defs.push_back({QStringLiteral("LT"), TFieldType::ftString, 40, false});
    t.SetFieldDefs(defs);
    t.CreateTable();
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("Mel_DR1")).SetAsString(QStringLiteral("BK"));
    t.FieldByName(QStringLiteral("Mel_DR3")).SetAsString(QStringLiteral("JD "));
    t.FieldByName(QStringLiteral("Mel_DR10")).SetAsString(QStringLiteral("  "));
    t.FieldByName(QStringLiteral("LT")).SetAsString(QStringLiteral("  3K1   4B1  5S1,"));
    t.Post();
    t.Close();

    TDatabaseMel_DrevClass w;
    w.SetDataSourcePath(CodeLists());
    w.SetDataSource(QStringLiteral("MelDrVyhl.DB"));
    ASSERT_EQ(w.Count(), 1);
    w.Get(0);
    EXPECT_EQ(w.DR_ZKR(), QStringLiteral("BK&JD "));  // values as stored
    EXPECT_EQ(w.LT_SLT(), QStringLiteral("3K1&4B1&5S1"));
}

}  // namespace
