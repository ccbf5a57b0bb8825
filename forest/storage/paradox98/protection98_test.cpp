/*
 * Checks creation and emptying of the PHS tables on real files in the fixture's folder. The module
 * does the work, while the results are mostly read around it: PxLayout asks pxlib for the columns
 * and key, Bytes compares raw file content and Rows counts through a table object of its own.
 * Damage is simulated by overwriting a .DB file with plain text.
 */
#include "forest/storage/paradox98/protection98.h"
#include "forest/storage/paradox98/paradox98fixture_test.h"

#include <QFile>

using namespace p98test;

namespace {

// A file that cannot be opened gives an empty array.
QByteArray Bytes(const QString& path)
{
    QFile f(dx::paths::resolve(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Field names in table order and the number of primary-key fields, by pxlib.
std::pair<QStringList, int> PxLayout(const QString& path)
{
    QStringList names;
    // Stays -1, with no names, when pxlib cannot open the file, so a layout check then fails.
    int keys = -1;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(dx::paths::resolve(path)).constData()) == 0) {
        pxfield_t* pf = PX_get_fields(px);
        // The names are copied here because pf belongs to the document that is released below.
        for (int i = 0; i < PX_get_num_fields(px); ++i) names << QString::fromLatin1(pf[i].px_fname);
        keys = px->px_head->px_primarykeyfields;
        PX_close(px);
    }
    PX_delete(px);
    return {names, keys};
}

int Rows(const QString& folder, const QString& file)
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(file);
    t.Open();
    return t.RecordCount();
}

} // namespace

TEST_F(Paradox98Test, ModuleMakesTheMissingProtectionTables)
{
    // Creating the module is enough; the test calls no VytvorTb function itself.
    auto m = Create();
    for (const QString& f : ProtectionTableFiles()) {
        EXPECT_TRUE(QFileInfo::exists(m_phs + QLatin1Char('/') + f)) << f.toStdString();
        ASSERT_NE(m->SettingsTable(f), nullptr);
        EXPECT_TRUE(m->SettingsTable(f)->Active()) << f.toStdString();
    }
    const auto np = PxLayout(m_phs + QStringLiteral("/PorNP.DB"));
    EXPECT_EQ(np.first, (QStringList{"ODDELENI", "DILEC", "POROST", "PSKBzlJP", "ID", "NP_KOD", "NP_Z_KOD", "NAZEV", "TEXT"}));
    EXPECT_EQ(np.second, 5);
    const auto zvl = PxLayout(m_phs + QStringLiteral("/PorZvl.DB"));
    EXPECT_EQ(zvl.first, (QStringList{"ODDELENI", "DILEC", "POROST", "ID", "ZVL_KOD", "TEXT"}));
    EXPECT_EQ(zvl.second, 4);
    const auto ktg = PxLayout(m_phs + QStringLiteral("/PorKtg.DB"));
    EXPECT_EQ(ktg.first, (QStringList{"ODDELENI", "DILEC", "POROST", "ID", "KTG", "TEXT"}));
    const auto po = PxLayout(m_phs + QStringLiteral("/PorPO.DB"));
    // One fewer than PorNP, as PorPO has no zone column.
    EXPECT_EQ(po.first.size(), 8);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Paradox98Test, OnlyTheMissingProtectionTableIsMadeAndADamagedOneIsKept)
{
    // A first module makes the full set of tables and is destroyed before the files are changed by
    // hand.
    Create().reset();
    // Rows in the tables that are there; PorPR.DB missing; PorPO.DB damaged.
    {
        TTable np;
        np.SetDatabaseName(m_phs);
        np.SetTableName(QStringLiteral("PorNP.DB"));
        np.Open();
        np.Append();
        np.FieldByName(QStringLiteral("ODDELENI")).SetAsInteger(1);
        np.FieldByName(QStringLiteral("NP_KOD")).SetAsFloat(7);
        np.Post();
    }
    QFile::remove(m_phs + QStringLiteral("/PorPR.DB"));
    // The primary index goes with its table, so that none is left over from the removed one.
    QFile::remove(m_phs + QStringLiteral("/PorPR.PX"));
    {
        QFile po(m_phs + QStringLiteral("/PorPO.DB"));
        // WriteOnly truncates, so the text becomes the file's whole content.
        po.open(QIODevice::WriteOnly);
        po.write("not a table");
    }
    // Taken after the row is posted and np is gone; comparing bytes would also reveal a rewrite
    // that kept the row.
    const QByteArray npBefore = Bytes(m_phs + QStringLiteral("/PorNP.DB"));
    auto m = Create();
    EXPECT_TRUE(QFileInfo::exists(m_phs + QStringLiteral("/PorPR.DB")));
    EXPECT_TRUE(m->SettingsTable(QStringLiteral("PorPR"))->Active());
    EXPECT_EQ(Bytes(m_phs + QStringLiteral("/PorNP.DB")), npBefore);
    EXPECT_EQ(Bytes(m_phs + QStringLiteral("/PorPO.DB")), QByteArray("not a table"));
    // The module is still created and has an object for the damaged table, but leaves it closed.
    EXPECT_FALSE(m->SettingsTable(QStringLiteral("PorPO"))->Active());
}

TEST_F(Paradox98Test, ReadOnlyModuleMakesNoTable)
{
    TOvr98Options o = Options();
    o.readOnly = true;
    auto m = Create(o);
    EXPECT_FALSE(QFileInfo::exists(m_phs + QStringLiteral("/PorPO.DB")));
    // A direct call is refused as well, not just the creation at start.
    EXPECT_FALSE(VytvorTb_PorPO(*m));
}

TEST_F(Paradox98Test, PerUnitTablesAreEmptiedAllOrNothing)
{
    auto m = Create();
    // Writes through the module's open tables, which the end of the test looks at again. It sets
    // ODDELENI, so OLH, filled by KOD, has its own block.
    auto addRow = [&](const char* file) {
        TTable& t = *m->SettingsTable(QLatin1String(file));
        t.Append();
        t.FieldByName(QStringLiteral("ODDELENI")).SetAsInteger(3);
        t.Post();
    };
    addRow("PorPO.DB");
    addRow("PorZvl.DB");
    ASSERT_EQ(Rows(m_phs, QStringLiteral("OLH.DB")), 0);
    {
        TTable& olh = *m->SettingsTable(QStringLiteral("OLH"));
        olh.Append();
        olh.FieldByName(QStringLiteral("KOD")).SetAsInteger(4);
        olh.Post();
    }

    // A table that cannot be emptied (PorSCHU, damaged) stops it: nothing
    // is emptied.
    const QByteArray schu = Bytes(m_phs + QStringLiteral("/PorSCHU.DB"));
    // Closed before its file is overwritten, so SmazTabulkyPHS has to open the damaged file and
    // fails there.
    m->SettingsTable(QStringLiteral("PorSCHU"))->Close();
    {
        QFile f(m_phs + QStringLiteral("/PorSCHU.DB"));
        f.open(QIODevice::WriteOnly);
        f.write("broken");
    }
    const QByteArray po = Bytes(m_phs + QStringLiteral("/PorPO.DB"));
    EXPECT_THROW(SmazTabulkyPHS(*m), Exception);
    // PorPO comes first in kWipeOrder and PorSCHU fifth, so PorPO had its turn before the failure;
    // equal bytes show that the emptying was undone.
    EXPECT_EQ(Bytes(m_phs + QStringLiteral("/PorPO.DB")), po);
    // OLH.DB comes after PorSCHU, so the loop had not reached it.
    EXPECT_EQ(Rows(m_phs, QStringLiteral("OLH.DB")), 1);

    {
        QFile f(m_phs + QStringLiteral("/PorSCHU.DB"));
        f.open(QIODevice::WriteOnly);
        // With the saved bytes back, the second call can get through the whole list.
        f.write(schu);
    }
    SmazTabulkyPHS(*m);
    for (const char* f : {"PorPO.DB", "PorZvl.DB", "OLH.DB"}) EXPECT_EQ(Rows(m_phs, QLatin1String(f)), 0) << f;
    // The module's open tables show it.
    m->SettingsTable(QStringLiteral("PorPO"))->First();
    EXPECT_TRUE(m->SettingsTable(QStringLiteral("PorPO"))->IsEmpty());
}
