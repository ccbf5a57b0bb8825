// Write batches: changes held in memory and shared between the opens of a
// file, written all or nothing, and put back after a failure or a kill.
#include "platform/tables/writebatch.h"

#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"
#include "platform/tables/tables_p.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}
#include <shapefil.h>

#include <csignal>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace dx::tables;
using fixtures::Column;

namespace {

const std::vector<Column> kNavrhColumns = {
    {"ID", pxfLong, 4}, {"ODD", pxfAlpha, 10}, {"NAZEV", pxfAlpha, 20}};
const std::vector<Column> kDrevinaColumns = {
    {"ID", pxfLong, 4}, {"VAZBA", pxfLong, 4}, {"DR", pxfAlpha, 4}, {"ZAST", pxfLong, 4}};
const std::vector<Column> kIdColumns = {{"TABULKA", pxfAlpha, 12}, {"POSLEDNI", pxfLong, 4}};

// A small unit: NAVRH.DB (keyed on ID), DREVINA.DB (keyed on ID, VAZBA
// points at NAVRH), ID.DB (the row-ID counter, not keyed).
void writeUnit(const QString& dir, int drevinaRows = 6)
{
    fixtures::writeParadox(dir + "/NAVRH.DB", kNavrhColumns,
                           {{1, "1a", "prvni"}, {2, "1b", "druhy"}, {3, "2a", "treti"}}, 1250, 1);
    fixtures::Rows drevina;
    for (int i = 0; i < drevinaRows; ++i)
        drevina.push_back({100 + i, 1 + i % 3, i % 2 ? "BK" : "SM", 10 * (i % 10)});
    fixtures::writeParadox(dir + "/DREVINA.DB", kDrevinaColumns, drevina, 1250, 1);
    fixtures::writeParadox(dir + "/ID.DB", kIdColumns, {{"NAVRH", 3}}, 1250, 0);
}

// The first column (an integer) of every record, read with pxlib alone.
std::vector<int> idsWithPxlib(const QString& path)
{
    std::vector<int> out;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        ADD_FAILURE() << "pxlib cannot open " << path.toStdString();
        return out;
    }
    std::vector<char> buf(PX_get_recordsize(px));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        if (!PX_get_record(px, r, buf.data())) {
            ADD_FAILURE() << "pxlib cannot read record " << r << " of " << path.toStdString();
            break;
        }
        long v = 0;
        PX_get_data_long(px, buf.data(), 4, &v);
        out.push_back(int(v));
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

// The number of records pxlib finds in a primary index file, -1 when it
// cannot open it.
int indexRecordsWithPxlib(const QString& path)
{
    pxdoc_t* px = PX_new();
    const int rc = PX_open_file(px, QFile::encodeName(path).constData());
    const int n = rc < 0 ? -1 : px->px_head->px_numrecords;
    if (rc >= 0)
        PX_close(px);
    PX_delete(px);
    return n;
}

// Hash of every file of the folder (hidden ones too), by name.
std::map<QString, QByteArray> folderHashes(const QString& dir)
{
    std::map<QString, QByteArray> out;
    for (const QFileInfo& fi :
         QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (fi.isDir()) {
            out[fi.fileName() + "/"] = QByteArray();
            continue;
        }
        QFile f(fi.filePath());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        out[fi.fileName()] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    return out;
}

std::unique_ptr<TTable> openTable(const QString& dir, const QString& name,
                                  const QString& index = QString())
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(dir);
    t->SetTableName(name);
    if (!index.isEmpty())
        t->SetIndexFieldNames(index);
    t->Open();
    return t;
}

void insertNavrh(TTable& t, int id, const char* odd, const char* name)
{
    t.Insert();
    t.FieldByName("ID").SetAsInteger(id);
    t.FieldByName("ODD").SetAsString(odd);
    t.FieldByName("NAZEV").SetAsString(name);
    t.Post();
}

struct HookReset {
    ~HookReset() { detail::setWriteBatchTestHook({}); }
};

} // namespace

TEST(WriteBatch, ViewsOfOneFileSeeEachOthersChangesAndCommitWritesThemOnce)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeUnit(dir);
    // Opened before the batch: a view by key, one by name, a detail linked
    // to the first on ID -> VAZBA, and a view of DREVINA with a range.
    auto byId = openTable(dir, "navrh.db");
    auto byName = openTable(dir, "NAVRH", "NAZEV");
    auto detail = openTable(dir, "DREVINA.DB", "VAZBA;ID");
    detail->SetMasterFields("ID");
    detail->SetMasterSource(byId.get());
    auto drevina = openTable(dir, "DREVINA.DB");
    const auto before = folderHashes(dir);

    int writes = 0;
    HookReset reset;
    detail::setWriteBatchTestHook([&](const char* step, int) {
        if (QByteArray(step) == "written")
            ++writes;
    });

    TWriteBatch batch(dir);
    insertNavrh(*byId, 4, "3a", "ctvrty");
    // The other view has the row on its next move, in its own order.
    byName->First();
    EXPECT_EQ(byName->RecordCount(), 4);
    ASSERT_TRUE(byName->Locate("NAZEV", {"ctvrty"}));
    EXPECT_EQ(byName->FieldByName("ID").AsInteger(), 4);
    // And edits it; the first view sees the edit.
    byName->Edit();
    byName->FieldByName("ODD").SetAsString("3b");
    byName->Post();
    ASSERT_TRUE(byId->FindKey({4}));
    EXPECT_EQ(byId->FieldByName("ODD").AsString(), "3b");

    // Rows added to DREVINA through another view show in the linked detail.
    drevina->Insert();
    drevina->FieldByName("ID").SetAsInteger(200);
    drevina->FieldByName("VAZBA").SetAsInteger(4);
    drevina->FieldByName("DR").SetAsString("JD");
    drevina->Post();
    drevina->Insert();
    drevina->FieldByName("ID").SetAsInteger(201);
    drevina->FieldByName("VAZBA").SetAsInteger(4);
    drevina->FieldByName("DR").SetAsString("DB");
    drevina->Post();
    ASSERT_TRUE(byId->FindKey({4}));
    detail->First();   // like any other view, it reads the rows on its next move
    EXPECT_EQ(detail->RecordCount(), 2);
    EXPECT_EQ(detail->FieldByName("DR").AsString(), "JD");
    // A delete through the detail shows in the other view.
    detail->Delete();
    drevina->First();
    EXPECT_EQ(drevina->RecordCount(), 7);
    EXPECT_FALSE(drevina->Locate("ID", {200}));

    // A table opened in the batch reads the rows from memory.
    {
        auto late = openTable(dir, "NAVRH.DB");
        EXPECT_EQ(late->RecordCount(), 4);
        // Delete a row through it, then close it: its rows stay in the batch.
        ASSERT_TRUE(late->FindKey({1}));
        late->Delete();
    }
    byName->First();
    EXPECT_EQ(byName->RecordCount(), 3);

    // Nothing reached the disk; FlushBuffers writes nothing either.
    byId->FlushBuffers();
    EXPECT_EQ(folderHashes(dir), before);

    batch.Commit();
    EXPECT_FALSE(batch.Active());
    EXPECT_EQ(writes, 4);   // NAVRH.DB and .PX, DREVINA.DB and .PX, once each
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(idsWithPxlib(dir + "/DREVINA.DB"),
              (std::vector<int>{100, 101, 102, 103, 104, 105, 201}));
    EXPECT_GE(indexRecordsWithPxlib(dir + "/NAVRH.PX"), 1);   // pxlib reads the new index
    EXPECT_FALSE(QFileInfo::exists(dir + "/.dxbatch"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/.dxbatch-new"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/.dxbatch-done"));
    // The views go on from what is now on disk; later posts are written at once.
    insertNavrh(*byName, 5, "4a", "paty");
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int>{2, 3, 4, 5}));
    byId->First();
    EXPECT_EQ(byId->RecordCount(), 4);
}

TEST(WriteBatch, RollbackLeavesFilesByteIdenticalAndShowsTheRowsOnDisk)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeUnit(dir);
    auto navrh = openTable(dir, "NAVRH.DB");
    auto drevina = openTable(dir, "DREVINA.DB");
    ASSERT_TRUE(navrh->FindKey({2}));
    const auto before = folderHashes(dir);
    {
        TWriteBatch batch(dir);
        navrh->Edit();
        navrh->FieldByName("NAZEV").SetAsString("zmeneno");
        navrh->Post();
        insertNavrh(*navrh, 9, "9", "devaty");
        drevina->EmptyTable();
        EXPECT_EQ(drevina->RecordCount(), 0);
    }   // not committed
    EXPECT_EQ(folderHashes(dir), before);
    navrh->First();
    EXPECT_EQ(navrh->RecordCount(), 3);
    ASSERT_TRUE(navrh->FindKey({2}));
    EXPECT_EQ(navrh->FieldByName("NAZEV").AsString(), "druhy");
    drevina->First();
    EXPECT_EQ(drevina->RecordCount(), 6);

    // An explicit Rollback does the same, and the tables can be written again.
    TWriteBatch batch(dir);
    insertNavrh(*navrh, 9, "9", "devaty");
    batch.Rollback();
    EXPECT_EQ(folderHashes(dir), before);
    navrh->Refresh();
    EXPECT_EQ(navrh->RecordCount(), 3);
    EXPECT_THROW(batch.Commit(), EDatabaseError);
}

TEST(WriteBatch, AFailedCommitPutsEveryFileBackAndTheRowsInMemory)
{
    // A write error at each step of the commit.
    for (const char* failAt : {"staged", "written"}) {
        for (int index : {0, 1, 3}) {
            SCOPED_TRACE(std::string(failAt) + " " + std::to_string(index));
            QTemporaryDir tmp;
            const QString dir = tmp.path();
            writeUnit(dir);
            auto navrh = openTable(dir, "NAVRH.DB");
            auto drevina = openTable(dir, "DREVINA.DB");
            const auto before = folderHashes(dir);
            HookReset reset;
            detail::setWriteBatchTestHook([&](const char* step, int i) {
                if (QByteArray(step) == failAt && i == index)
                    throw EDatabaseError("Disk full (injected)");
            });
            TWriteBatch batch(dir);
            insertNavrh(*navrh, 9, "9", "devaty");
            drevina->First();
            drevina->Delete();
            try {
                batch.Commit();
                // Only the staged steps 0 and 1 exist (two tables).
                EXPECT_TRUE(QByteArray(failAt) == "staged" && index == 3);
                continue;
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.Message().contains("Disk full (injected)")) << e.what();
                EXPECT_TRUE(e.Message().contains("could not be saved")) << e.what();
            }
            EXPECT_FALSE(batch.Active());
            EXPECT_EQ(folderHashes(dir), before);
            navrh->First();
            EXPECT_EQ(navrh->RecordCount(), 3);
            drevina->First();
            EXPECT_EQ(drevina->RecordCount(), 6);
        }
    }
}

TEST(WriteBatch, ACommitIntoAReadOnlyFolderFailsAndChangesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeUnit(dir);
    auto navrh = openTable(dir, "NAVRH.DB");
    const auto before = folderHashes(dir);
    TWriteBatch batch(dir);
    insertNavrh(*navrh, 9, "9", "devaty");
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_THROW(batch.Commit(), EDatabaseError);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(folderHashes(dir), before);
    navrh->First();
    EXPECT_EQ(navrh->RecordCount(), 3);
}

TEST(WriteBatch, ImmediateFilesAreWrittenAtOnce)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeUnit(dir);
    auto navrh = openTable(dir, "NAVRH.DB");
    auto ids = openTable(dir, "id.db");
    {
        TWriteBatch batch(dir, {"ID.DB"});
        ids->Edit();
        ids->FieldByName("POSLEDNI").SetAsInteger(4);
        ids->Post();
        insertNavrh(*navrh, 4, "3a", "ctvrty");
        // The counter is on disk, the row is not.
        auto other = openTable(dir, "ID.DB");   // another reader sees the counter
        EXPECT_EQ(other->FieldByName("POSLEDNI").AsInteger(), 4);
        EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int>{1, 2, 3}));
    }
    // A rollback keeps the counter: it is not part of the batch.
    auto again = openTable(dir, "ID.DB");
    EXPECT_EQ(again->FieldByName("POSLEDNI").AsInteger(), 4);
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int>{1, 2, 3}));
}

TEST(WriteBatch, OneBatchPerFolder)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeUnit(dir);
    QDir(dir).mkdir("Sub");
    {
        TWriteBatch first(dir);
        EXPECT_THROW(TWriteBatch second(dir + "/"), EDatabaseError);
        EXPECT_THROW(TWriteBatch second(dir + "/Sub/.."), EDatabaseError);
        TWriteBatch other(dir + "/sub");   // another folder is fine
        // Another process is refused too.
        const pid_t child = ::fork();
        if (child == 0) {
            int code = 1;
            try {
                TWriteBatch theirs(dir);
            } catch (const EDatabaseError&) {
                code = 0;
            }
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TWriteBatch afterwards(dir);
    EXPECT_THROW(TWriteBatch missing(dir + "/nothing-here"), EDatabaseError);
}

TEST(WriteBatch, ATableWithBatchedChangesCannotBeReplaced)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeUnit(dir);
    auto navrh = openTable(dir, "NAVRH.DB");
    TWriteBatch batch(dir);
    insertNavrh(*navrh, 4, "3a", "ctvrty");
    navrh->Close();
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName("NAVRH.DB");
    EXPECT_THROW(t.DeleteTable(), EDatabaseError);
    EXPECT_THROW(t.RestructureTable({{"ID", TFieldType::ftInteger, 0, false},
                                     {"ODD", TFieldType::ftString, 12, false}}),
                 EDatabaseError);
    batch.Commit();
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int>{1, 2, 3, 4}));
}
