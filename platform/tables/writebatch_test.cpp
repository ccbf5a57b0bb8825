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
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

using namespace dx::tables;
using fixtures::Column;

namespace {

const std::vector<Column> kNavrhColumns
    = {{"ID", pxfLong, 4}, {"ODD", pxfAlpha, 10}, {"NAZEV", pxfAlpha, 20}};
const std::vector<Column> kDrevinaColumns
    = {{"ID", pxfLong, 4}, {"VAZBA", pxfLong, 4}, {"DR", pxfAlpha, 4}, {"ZAST", pxfLong, 4}};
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
    if (rc >= 0) PX_close(px);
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

std::unique_ptr<TTable> openTable(const QString& dir, const QString& name, const QString& index = QString())
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(dir);
    t->SetTableName(name);
    if (!index.isEmpty()) t->SetIndexFieldNames(index);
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

}  // namespace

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
    auto ranged = openTable(dir, "NAVRH.DB", "ODD");
    ranged->SetRange({"3"}, {"3z"});
    EXPECT_TRUE(ranged->IsEmpty());
    const auto before = folderHashes(dir);

    int writes = 0;
    HookReset reset;
    detail::setWriteBatchTestHook([&](const char* step, int) {
        if (QByteArray(step) == "written") ++writes;
    });

    ASSERT_TRUE(byName->Locate("NAZEV", {"treti"}));
    const TDataSet::TBookmark treti = byName->GetBookmark();
    TWriteBatch batch(dir);
    insertNavrh(*byId, 4, "3a", "ctvrty");
    // The other view has the row on its next move, in its own order; its
    // bookmarks still name their rows.
    byName->First();
    EXPECT_EQ(byName->RecordCount(), 4);
    ASSERT_TRUE(byName->GotoBookmark(treti));
    EXPECT_EQ(byName->FieldByName("ID").AsInteger(), 3);
    ASSERT_TRUE(byName->Locate("NAZEV", {"ctvrty"}));
    EXPECT_EQ(byName->FieldByName("ID").AsInteger(), 4);
    // And edits it; the first view sees the edit.
    byName->Edit();
    byName->FieldByName("ODD").SetAsString("3b");
    byName->Post();
    ASSERT_TRUE(byId->FindKey({4}));
    EXPECT_EQ(byId->FieldByName("ODD").AsString(), "3b");
    ranged->First();
    EXPECT_EQ(ranged->RecordCount(), 1);
    EXPECT_EQ(ranged->FieldByName("NAZEV").AsString(), "ctvrty");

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
    detail->First();  // like any other view, it reads the rows on its next move
    EXPECT_EQ(detail->RecordCount(), 2);
    EXPECT_EQ(detail->FieldByName("DR").AsString(), "JD");
    // A delete through the detail shows in the other view.
    detail->Delete();
    drevina->First();
    EXPECT_EQ(drevina->RecordCount(), 7);
    EXPECT_FALSE(drevina->Locate("ID", {200}));

    // An edit begun before another view deleted its row is refused.
    ASSERT_TRUE(byId->FindKey({2}));
    byId->Edit();
    byId->FieldByName("NAZEV").SetAsString("ztraceno");
    ASSERT_TRUE(byName->Locate("ID", {2}));
    byName->Delete();
    EXPECT_THROW(byId->Post(), EDatabaseError);
    EXPECT_FALSE(byId->FindKey({2}));

    // A table opened in the batch reads the rows from memory.
    {
        auto late = openTable(dir, "NAVRH.DB");
        EXPECT_EQ(late->RecordCount(), 3);
        // Delete a row through it, then close it: its rows stay in the batch.
        ASSERT_TRUE(late->FindKey({1}));
        late->Delete();
    }
    byName->First();
    EXPECT_EQ(byName->RecordCount(), 2);

    // Nothing reached the disk; FlushBuffers writes nothing either.
    byId->FlushBuffers();
    EXPECT_EQ(folderHashes(dir), before);

    batch.Commit();
    EXPECT_FALSE(batch.Active());
    EXPECT_EQ(writes, 4);  // NAVRH.DB and .PX, DREVINA.DB and .PX, once each
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int> {3, 4}));
    EXPECT_EQ(idsWithPxlib(dir + "/DREVINA.DB"), (std::vector<int> {100, 101, 102, 103, 104, 105, 201}));
    EXPECT_GE(indexRecordsWithPxlib(dir + "/NAVRH.PX"), 1);  // pxlib reads the new index
    EXPECT_FALSE(QFileInfo::exists(dir + "/.dxbatch"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/.dxbatch-new"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/.dxbatch-done"));
    // The views go on from what is now on disk; later posts are written at once.
    insertNavrh(*byName, 5, "4a", "paty");
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int> {3, 4, 5}));
    byId->First();
    EXPECT_EQ(byId->RecordCount(), 3);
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
    }  // not committed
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
    for (const char* failAt : {"staged", "journaled", "written"}) {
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
                if (QByteArray(step) == failAt && i == index) throw EDatabaseError("Disk full (injected)");
            });
            TWriteBatch batch(dir);
            insertNavrh(*navrh, 9, "9", "devaty");
            drevina->First();
            drevina->Delete();
            try {
                batch.Commit();
                // Only the staged steps 0 and 1 exist (two tables), and
                // one journaled step.
                EXPECT_TRUE((QByteArray(failAt) == "staged" && index == 3)
                    || (QByteArray(failAt) == "journaled" && index > 0));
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

namespace {
void commitIntoAReadOnlyFolder(const QString& dir)
{
    QDir().mkpath(dir);
    writeUnit(dir);
    auto navrh = openTable(dir, "NAVRH.DB");
    const auto before = folderHashes(dir);
    TWriteBatch batch(dir);
    insertNavrh(*navrh, 9, "9", "devaty");
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    try {
        batch.Commit();
        ADD_FAILURE() << "the commit succeeded";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("not writable")) << e.what();
    }
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(folderHashes(dir), before);
    navrh->First();
    EXPECT_EQ(navrh->RecordCount(), 3);
}
}  // namespace

TEST(WriteBatch, ACommitIntoAReadOnlyFolderFailsAndChangesNothing)
{
    QTemporaryDir tmp;
    if (::geteuid() != 0) {
        commitIntoAReadOnlyFolder(tmp.path() + "/unit");
        return;
    }
    // Permissions do not bind root: the test runs as nobody.
    QFile::setPermissions(tmp.path(), QFileDevice::Permissions(0x7777));
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        commitIntoAReadOnlyFolder(tmp.path() + "/unit");
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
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
        auto other = openTable(dir, "ID.DB");  // another reader sees the counter
        EXPECT_EQ(other->FieldByName("POSLEDNI").AsInteger(), 4);
        EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int> {1, 2, 3}));
    }
    // A rollback keeps the counter: it is not part of the batch.
    auto again = openTable(dir, "ID.DB");
    EXPECT_EQ(again->FieldByName("POSLEDNI").AsInteger(), 4);
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int> {1, 2, 3}));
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
        TWriteBatch other(dir + "/sub");  // another folder is fine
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
    EXPECT_THROW(t.RestructureTable(
                     {{"ID", TFieldType::ftInteger, 0, false}, {"ODD", TFieldType::ftString, 12, false}}),
        EDatabaseError);
    batch.Commit();
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int> {1, 2, 3, 4}));
}

namespace {

constexpr int kOldDrevina = 2000;
constexpr int kAddedDrevina = 200;

// The child's part of the kill test: a batch over two tables, committed;
// `ready` gets a byte just before the commit starts.
[[noreturn]] void commitInChild(const QString& dir, int ready, const char* killAt, int killIndex)
{
    try {
        if (killAt)
            detail::setWriteBatchTestHook([&](const char* step, int i) {
                if (QByteArray(step) == killAt && i == killIndex) ::raise(SIGKILL);
            });
        auto navrh = openTable(dir, "NAVRH.DB");
        auto drevina = openTable(dir, "DREVINA.DB");
        TWriteBatch batch(dir);
        insertNavrh(*navrh, 4, "3a", "ctvrty");
        for (int i = 0; i < kAddedDrevina; ++i) {
            drevina->Insert();
            drevina->FieldByName("ID").SetAsInteger(100000 + i);
            drevina->FieldByName("VAZBA").SetAsInteger(4);
            drevina->FieldByName("DR").SetAsString("SM");
            drevina->Post();
        }
        const char byte = 1;
        if (::write(ready, &byte, 1) != 1) ::_exit(3);
        batch.Commit();
        if (::write(ready, &byte, 1) != 1) ::_exit(3);
    } catch (...) {
        ::_exit(2);
    }
    ::_exit(0);
}

// After recovery the unit is all old or all new; returns true when new.
bool checkAllOldOrAllNew(const QString& dir)
{
    const std::vector<int> navrh = idsWithPxlib(dir + "/NAVRH.DB");
    const std::vector<int> drevina = idsWithPxlib(dir + "/DREVINA.DB");
    const bool navrhNew = navrh == std::vector<int> {1, 2, 3, 4};
    EXPECT_TRUE(navrhNew || navrh == (std::vector<int> {1, 2, 3}));
    const bool drevinaNew = int(drevina.size()) == kOldDrevina + kAddedDrevina;
    EXPECT_TRUE(drevinaNew || int(drevina.size()) == kOldDrevina) << drevina.size();
    EXPECT_EQ(navrhNew, drevinaNew);
    // The primary indexes are those of the tables beside them: absent
    // before the first commit, readable after it.
    for (const char* index : {"/NAVRH.PX", "/DREVINA.PX"}) {
        if (drevinaNew)
            EXPECT_GE(indexRecordsWithPxlib(dir + index), 1) << index;
        else
            EXPECT_FALSE(QFileInfo::exists(dir + index)) << index;
    }
    for (const char* left : {"/.dxbatch", "/.dxbatch-new", "/.dxbatch-done"})
        EXPECT_FALSE(QFileInfo::exists(dir + left)) << left;
    // The layer reads what pxlib reads.
    auto t = openTable(dir, "DREVINA.DB");
    EXPECT_EQ(t->RecordCount(), int(drevina.size()));
    return navrhNew;
}

struct KillRun {
    bool killed = false;
    qint64 commitNs = 0;  // from the ready byte to the end of the commit
};

KillRun runChild(const QString& dir, const char* killAt, int killIndex, qint64 killAfterNs)
{
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        commitInChild(dir, fds[1], killAt, killIndex);
    }
    ::close(fds[1]);
    KillRun run;
    char byte = 0;
    const bool ready = ::read(fds[0], &byte, 1) == 1;
    QElapsedTimer clock;
    clock.start();
    if (ready && killAfterNs >= 0) {
        while (clock.nsecsElapsed() < killAfterNs) { }
        ::kill(child, SIGKILL);
    } else if (ready && ::read(fds[0], &byte, 1) == 1) {
        run.commitNs = clock.nsecsElapsed();
    }
    ::close(fds[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!run.killed) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    return run;
}

}  // namespace

TEST(WriteBatch, AKilledCommitLeavesAllOldOrAllNew)
{
    QTemporaryDir tmp;
    const QString pristine = tmp.path() + "/pristine";
    QDir().mkpath(pristine);
    writeUnit(pristine, kOldDrevina);
    int run = 0;
    const auto freshCopy = [&] {
        const QString dir = tmp.path() + QStringLiteral("/run%1").arg(run++);
        QDir().mkpath(dir);
        for (const QString& name : QDir(pristine).entryList(QDir::Files))
            QFile::copy(pristine + "/" + name, dir + "/" + name);
        return dir;
    };

    // At each step of the commit; recovered by RecoverWriteBatch or by
    // opening a table, by turns.
    struct Case {
        const char* step;
        int index;
        bool expectNew;
    };
    const Case cases[] = {
        {"staged", 0, false},
        {"staged", 1, false},
        {"journaled", 0, false},
        {"written", 0, false},
        {"written", 1, false},
        {"written", 2, false},
        {"written", 3, false},
        {"done", 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.index));
        const QString dir = freshCopy();
        const KillRun result = runChild(dir, c.step, c.index, -1);
        EXPECT_TRUE(result.killed);
        switch (n++ % 3) {
        case 0:
            EXPECT_EQ(RecoverWriteBatch(dir), QByteArray(c.step) != "staged" && !c.expectNew);
            break;
        case 1:
            openTable(dir, "ID.DB");  // any table of the folder
            break;
        default:
            TWriteBatch next(dir);  // the next batch
            break;
        }
        EXPECT_EQ(checkAllOldOrAllNew(dir), c.expectNew);
    }

    // At moments spread over the whole commit, measured first.
    const QString measured = freshCopy();
    const KillRun whole = runChild(measured, nullptr, 0, -1);
    ASSERT_FALSE(whole.killed);
    EXPECT_TRUE(checkAllOldOrAllNew(measured));
    constexpr int kMoments = 16;
    int olds = 0, news = 0;
    for (int k = 0; k < kMoments; ++k) {
        const QString dir = freshCopy();
        const qint64 delay = whole.commitNs * 3 * (k + 1) / (2 * kMoments);
        SCOPED_TRACE("kill after " + std::to_string(delay) + " ns");
        runChild(dir, nullptr, 0, delay);
        RecoverWriteBatch(dir);
        (checkAllOldOrAllNew(dir) ? news : olds)++;
        QDir(dir).removeRecursively();
    }
    std::printf("kills over 1.5 times a commit of %lld us: %d left the old tables, %d the new\n",
        whole.commitNs / 1000, olds, news);
}

TEST(WriteBatch, DbaseTablesKeepTheirRecordNumbers)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const std::vector<Column> columns = {{"KOD", 'C', 6}, {"POCET", 'N', 9}};
    fixtures::writeDbase(dir + "/PODKLAD.DBF", columns, {{"A", 1}, {"B", 2}, {"C", 3}}, "CP1250");
    auto first = openTable(dir, "podklad.dbf");
    auto second = openTable(dir, "PODKLAD.DBF", "KOD");
    const auto before = folderHashes(dir);
    const auto change = [&] {
        // Through one view: B changed, A deleted, D and E added, E deleted again.
        ASSERT_TRUE(first->Locate("KOD", {"B"}));
        first->Edit();
        first->FieldByName("POCET").SetAsInteger(20);
        first->Post();
        ASSERT_TRUE(first->Locate("KOD", {"A"}));
        first->Delete();
        for (const char* kod : {"D", "E"}) {
            first->Insert();
            first->FieldByName("KOD").SetAsString(kod);
            first->FieldByName("POCET").SetAsInteger(9);
            first->Post();
        }
        // Through the other: E deleted, F added.
        second->First();
        ASSERT_TRUE(second->Locate("KOD", {"E"}));
        second->Delete();
        second->Insert();
        second->FieldByName("KOD").SetAsString("F");
        second->Post();
        first->First();
        EXPECT_EQ(first->RecordCount(), 4);  // B C D F
    };
    {
        TWriteBatch batch(dir);
        change();
    }
    EXPECT_EQ(folderHashes(dir), before);
    first->First();
    EXPECT_EQ(first->RecordCount(), 3);

    TWriteBatch batch(dir);
    change();
    batch.Commit();
    // shapelib reads records 1-6: A deleted, B 20, C, D, E (deleted), F.
    DBFHandle h = DBFOpen(QFile::encodeName(dir + "/PODKLAD.DBF").constData(), "rb");
    ASSERT_TRUE(h);
    ASSERT_EQ(DBFGetRecordCount(h), 6);
    const char* kods[] = {"A", "B", "C", "D", "E", "F"};
    const bool gone[] = {true, false, false, false, true, false};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(bool(DBFIsRecordDeleted(h, r)), gone[r]) << r;
        if (!gone[r]) {
            EXPECT_STREQ(DBFReadStringAttribute(h, r, 0), kods[r]) << r;
        }
    }
    EXPECT_EQ(DBFReadIntegerAttribute(h, 1, 1), 20);
    DBFClose(h);
    // The views' bookmarks (record numbers) still hold.
    ASSERT_TRUE(second->Locate("KOD", {"F"}));
    const TDataSet::TBookmark f = second->GetBookmark();
    second->First();
    EXPECT_TRUE(second->GotoBookmark(f));
    EXPECT_EQ(second->FieldByName("KOD").AsString(), "F");
}

// A commit writes a dBase table as the same changes written at once,
// record by record, leave it: byte for byte (but the header's date of the
// last change). The commit hands shapelib the table's bytes in memory; a
// fault there (a record out of place, a header not updated, a missing end
// mark) shows as a difference.
TEST(WriteBatch, ACommittedDbaseTableHoldsTheBytesOfTheSameChangesWrittenAtOnce)
{
    const std::vector<Column> columns
        = {{"KOD", 'C', 8}, {"POCET", 'N', 9}, {"PLOCHA", 'N', 12, 3}, {"DATUM", 'D', 8}, {"OK", 'L', 1}};
    const fixtures::Rows rows = {{"A", 1, 1.5, QDate(2020, 1, 2), true},
        {QString::fromUtf8("Žďár"), 2, 0.25, QDate(1999, 12, 31), false},
        {"C", 3, QVariant(), QVariant(), true}};
    const auto append = [](TTable& t, int i) {
        t.Append();
        t.FieldByName("KOD").SetAsString(i % 5 ? QString::fromUtf8("č%1").arg(i) : QString());
        if (i % 7) t.FieldByName("POCET").SetAsInteger(i * 37 - 500);
        t.FieldByName("PLOCHA").SetAsFloat(i / 8.0);
        if (i % 3) t.FieldByName("DATUM").SetValue(QDate(2000, 1, 1).addDays(i));
        t.FieldByName("OK").SetAsBoolean(i % 2);
        t.Post();
    };
    struct Scenario {
        const char* what;
        std::function<void(TTable&)> change;
    };
    const std::vector<Scenario> scenarios = {
        {"an edit, a delete and many rows appended",
            [&](TTable& t) {
                ASSERT_TRUE(t.Locate("POCET", {2}));
                t.Edit();
                t.FieldByName("KOD").SetAsString("B2");
                t.FieldByName("PLOCHA").Clear();
                t.Post();
                ASSERT_TRUE(t.Locate("POCET", {1}));
                t.Delete();
                for (int i = 0; i < 300; ++i) append(t, i);
            }},
        {"emptied and filled again",
            [&](TTable& t) {
                t.EmptyTable();
                for (int i = 0; i < 4; ++i) append(t, i);
            }},
        {"nothing but rows appended", [&](TTable& t) { append(t, 1); }},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.what);
        QTemporaryDir tmp;
        QByteArray bytes[2];
        for (int batched = 0; batched < 2; ++batched) {
            const QString dir = tmp.path() + (batched ? "/batch" : "/atonce");
            QDir().mkpath(dir);
            fixtures::writeDbase(dir + "/T.dbf", columns, rows, "CP1250", "1250");
            auto t = openTable(dir, "T.dbf");
            std::unique_ptr<TWriteBatch> batch;
            if (batched) batch = std::make_unique<TWriteBatch>(dir);
            scenario.change(*t);
            if (testing::Test::HasFatalFailure()) return;
            if (batch) batch->Commit();
            t->Close();
            QFile f(dir + "/T.dbf");
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            bytes[batched] = f.readAll();
            ASSERT_GT(bytes[batched].size(), 4);
            bytes[batched].replace(1, 3, "\0\0\0", 3);  // the date of the last change
        }
        EXPECT_EQ(bytes[1].size(), bytes[0].size());
        EXPECT_TRUE(bytes[1] == bytes[0]) << "the committed table differs from the one written at once";
    }
}

// Before its first change of a table in a batch, a dataset reads what
// another program wrote to the file since it read it, so that the commit
// does not write its older rows over them; later changes in the batch need
// not look at the file again.
TEST(WriteBatch, AWriteInABatchFirstReadsWhatAnotherProgramWrote)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeUnit(dir);
    auto navrh = openTable(dir, "NAVRH.DB");
    // Another program adds a row.
    fixtures::writeParadox(dir + "/NAVRH.DB", kNavrhColumns,
        {{1, "1a", "prvni"}, {2, "1b", "druhy"}, {3, "2a", "treti"}, {4, "2b", "jejich"}}, 1250, 1);
    TWriteBatch batch(dir);
    insertNavrh(*navrh, 9, "9", "devaty");
    insertNavrh(*navrh, 10, "10", "desaty");
    batch.Commit();
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int> {1, 2, 3, 4, 9, 10}));
}

// Posting many rows into a large table in a batch costs one write of the
// file; without a batch every post rewrites it. Run by hand for the figure
// (--gtest_also_run_disabled_tests).
TEST(WriteBatch, DISABLED_ManyPostsIntoALargeTable)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    // DX_BENCH_ROWS sets another size of the table.
    const int kRows = qEnvironmentVariableIntValue("DX_BENCH_ROWS") > 0
        ? qEnvironmentVariableIntValue("DX_BENCH_ROWS")
        : 100000;
    constexpr int kPosts = 500;
    writeUnit(dir, kRows);
    QElapsedTimer clock;
    clock.start();
    auto drevina = openTable(dir, "DREVINA.DB");
    const qint64 openMs = clock.restart();
    int writes = 0;
    HookReset reset;
    detail::setWriteBatchTestHook([&](const char* step, int) {
        if (QByteArray(step) == "written") ++writes;
    });
    TWriteBatch batch(dir);
    for (int i = 0; i < kPosts; ++i) {
        drevina->Insert();
        drevina->FieldByName("ID").SetAsInteger(1000000 + i);
        drevina->FieldByName("VAZBA").SetAsInteger(i % 7);
        drevina->FieldByName("DR").SetAsString("SM");
        drevina->Post();
    }
    const qint64 postMs = clock.restart();
    batch.Commit();
    const qint64 commitMs = clock.restart();
    EXPECT_EQ(writes, 2);  // DREVINA.DB and its .PX
    EXPECT_EQ(int(idsWithPxlib(dir + "/DREVINA.DB").size()), kRows + kPosts);
    // A few posts without a batch, for comparison.
    for (int i = 0; i < 5; ++i) {
        drevina->Insert();
        drevina->FieldByName("ID").SetAsInteger(2000000 + i);
        drevina->Post();
    }
    const qint64 fiveMs = clock.restart();
    std::printf("%d rows (%lld bytes): open %lld ms; %d posts in a batch %lld ms, commit %lld ms; "
                "5 posts without a batch %lld ms\n",
        kRows, QFileInfo(dir + "/DREVINA.DB").size(), openMs, kPosts, postMs, commitMs, fiveMs);
}

TEST(WriteBatch, AnotherProgramWaitsForACommitInsteadOfUndoingIt)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    writeUnit(dir);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        int code = 0;
        try {
            // The journal is in place and the tables are about to be written
            // when the parent opens one.
            detail::setWriteBatchTestHook([&](const char* step, int) {
                if (QByteArray(step) == "journaled") {
                    const char byte = 1;
                    if (::write(fds[1], &byte, 1) != 1) ::_exit(3);
                    ::usleep(300000);
                }
            });
            auto navrh = openTable(dir, "NAVRH.DB");
            TWriteBatch batch(dir);
            insertNavrh(*navrh, 4, "3a", "ctvrty");
            batch.Commit();
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    char byte = 0;
    ASSERT_EQ(::read(fds[0], &byte, 1), 1);
    ::close(fds[0]);
    ASSERT_TRUE(QFileInfo::exists(dir + "/.dxbatch"));
    auto navrh = openTable(dir, "NAVRH.DB");  // waits for the commit to end
    EXPECT_EQ(navrh->RecordCount(), 4);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(idsWithPxlib(dir + "/NAVRH.DB"), (std::vector<int> {1, 2, 3, 4}));
    EXPECT_FALSE(RecoverWriteBatch(dir));
}

// Several views of one large table in a batch: each post through one makes
// the others copy the rows on their next move. Run by hand for the figure.
TEST(WriteBatch, DISABLED_ViewsOfALargeTableTakingTurns)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    const int rows = qEnvironmentVariableIntValue("DX_BENCH_ROWS") > 0
        ? qEnvironmentVariableIntValue("DX_BENCH_ROWS")
        : 50000;
    writeUnit(dir, rows);
    std::vector<std::unique_ptr<TTable>> views;
    for (const char* index : {"", "VAZBA;ID", "DR", "ZAST", ""})
        views.push_back(openTable(dir, "DREVINA.DB", index));
    QElapsedTimer clock;
    clock.start();
    TWriteBatch batch(dir);
    constexpr int kPosts = 20;
    for (int i = 0; i < kPosts; ++i) {
        TTable& t = *views[i % views.size()];
        t.Insert();
        t.FieldByName("ID").SetAsInteger(1000000 + i);
        t.FieldByName("VAZBA").SetAsInteger(i);
        t.Post();
        for (auto& other : views) other->First();
    }
    const qint64 postMs = clock.restart();
    batch.Commit();
    std::printf("%d rows, %zu views: %d posts, each view moving after each, %lld ms; commit %lld ms\n", rows,
        views.size(), kPosts, postMs, clock.elapsed());
}

// ---- Journals that are not what their commit left --------------------------

namespace {

// A unit whose commit was killed after it had written NAVRH (its table and
// index), before DREVINA: the journal is in the folder.
QString interruptedUnit(const QString& dir)
{
    QDir().mkpath(dir);
    writeUnit(dir, kOldDrevina);
    const KillRun run = runChild(dir, "written", 1, -1);
    EXPECT_TRUE(run.killed);
    EXPECT_TRUE(QFileInfo(dir + "/.dxbatch/manifest").isFile());
    return dir;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drops the stamps from the manifest, as the previous version wrote it.
void unstampManifest(const QString& dir)
{
    QList<QByteArray> lines = readFile(dir + "/.dxbatch/manifest").split('\n');
    for (QByteArray& line : lines) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 6) line = parts[0] + '\t' + parts[1] + '\t' + parts[2];
    }
    writeFile(dir + "/.dxbatch/manifest", lines.join('\n'));
}

// Every open of the folder's tables and the recovery refuse the journal
// with a message holding `says`.
void expectRefused(const QString& dir, const char* says)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                openTable(dir, "ID.DB");
            else
                RecoverWriteBatch(dir);
            ADD_FAILURE() << "the journal was accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(says))) << e.what();
        }
    }
}

}  // namespace

TEST(WriteBatch, AJournalIsPutBackOnlyOntoTheTablesItsCommitWrote)
{
    // A table put into the folder after the killed commit (copied in from
    // another unit, or a backup copied with its old time) is not the one
    // the commit wrote: it is reported and never replaced, and the journal
    // stays for the user to decide. Journals of the previous version
    // (without the stamps) are held to the same rule by their contents.
    struct Case {
        const char* name;
        const char* table;  // replaced after the kill
        bool oldTime;       // the copy keeps an earlier modification time
        bool unstamped;     // the journal as the previous version wrote it
    };
    const Case cases[] = {
        {"WrittenTableReplaced", "NAVRH.DB", false, false},
        {"UnwrittenTableReplaced", "DREVINA.DB", false, false},
        {"BackupWithItsOldTime", "DREVINA.DB", true, false},
        {"WrittenTableReplacedPreviousFormat", "NAVRH.DB", false, true},
        {"UnwrittenTableReplacedPreviousFormat", "DREVINA.DB", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString dir = interruptedUnit(tmp.path() + "/unit");
        if (c.unstamped) unstampManifest(dir);
        // Another unit's table of the same name and layout.
        const QString elsewhere = tmp.path() + "/other/" + c.table;
        QDir().mkpath(tmp.path() + "/other");
        if (QByteArray(c.table) == "NAVRH.DB") {
            fixtures::writeParadox(elsewhere, kNavrhColumns, {{7, "7a", "cizi"}, {8, "8a", "jiny"}}, 1250, 1);
        } else {
            fixtures::Rows rows;
            for (int i = 0; i < 50; ++i) rows.push_back({900 + i, 9, "DB", i});
            fixtures::writeParadox(elsewhere, kDrevinaColumns, rows, 1250, 1);
        }
        const QString target = dir + "/" + c.table;
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(elsewhere, target));
        if (c.oldTime) {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(
                f.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
        }
        const auto before = folderHashes(dir);
        expectRefused(dir, c.table);
        expectRefused(dir, "was not put back");
        EXPECT_EQ(folderHashes(dir), before) << "something was restored or removed";
        EXPECT_EQ(readFile(target), readFile(elsewhere));
    }
}

TEST(WriteBatch, AJournalOfThePreviousFormatIsStillPutBack)
{
    QTemporaryDir tmp;
    const QString dir = interruptedUnit(tmp.path() + "/unit");
    unstampManifest(dir);
    EXPECT_TRUE(RecoverWriteBatch(dir));
    EXPECT_FALSE(checkAllOldOrAllNew(dir));
}

TEST(WriteBatch, TheJournalNeverReachesOutOfItsFolder)
{
    // Each layout would have the recovery delete, read or write a file
    // outside the folder: the journal (or a leftover of one) is a link, a
    // file of the journal is a link, the manifest names a file elsewhere,
    // or a table it names is a link. Each is refused with a message, and
    // nothing inside or outside the folder is removed, restored or written.
    struct Case {
        const char* name;
        std::function<void(const QString& dir, const QString& outside)> make;
        const char* says;
    };
    const auto journal = [](const QString& dir, const QByteArray& manifest) {
        QDir().mkpath(dir + "/.dxbatch");
        writeFile(dir + "/.dxbatch/manifest", manifest + "end\n");
        writeFile(dir + "/.dxbatch/O0", "junk");
        writeFile(dir + "/.dxbatch/N0", "junk");
    };
    const auto named
        = [](const char* name) { return "0\t0\t" + QByteArray(name).toPercentEncoding() + "\n"; };
    const Case cases[] = {
        {"JournalIsALink",
            [&](const QString& dir, const QString& out) {
                journal(out + "/j", "0\t1\tNAVRH.DB\n");
                ASSERT_TRUE(QFile::link(out + "/j", dir + "/.dxbatch"));
            },
            "is a link"},
        {"StagingIsALink",
            [](const QString& dir, const QString& out) {
                ASSERT_TRUE(QFile::link(out, dir + "/.dxbatch-new"));
            },
            "is a link"},
        {"DoneIsALink",
            [](const QString& dir, const QString& out) {
                ASSERT_TRUE(QFile::link(out, dir + "/.dxbatch-done"));
            },
            "is a link"},
        {"ManifestIsALink",
            [&](const QString& dir, const QString& out) {
                journal(dir, "0\t1\tNAVRH.DB\n");
                QFile::remove(dir + "/.dxbatch/manifest");
                writeFile(out + "/manifest", "0\t1\tNAVRH.DB\nend\n");
                ASSERT_TRUE(QFile::link(out + "/manifest", dir + "/.dxbatch/manifest"));
            },
            "is a link"},
        {"OriginalIsALink",
            [&](const QString& dir, const QString& out) {
                journal(dir, "0\t1\tNAVRH.DB\n");
                QFile::remove(dir + "/.dxbatch/O0");
                ASSERT_TRUE(QFile::link(out + "/secret", dir + "/.dxbatch/O0"));
            },
            "O0"},
        {"NameLeadsUp", [&](const QString& dir, const QString&) { journal(dir, named("../outside/secret")); },
            "not a file of its folder"},
        {"NameIsDotDot", [&](const QString& dir, const QString&) { journal(dir, named("..")); },
            "not a file of its folder"},
        {"NameHoldsABackslash",
            [&](const QString& dir, const QString&) { journal(dir, named("..\\secret")); },
            "not a file of its folder"},
        {"NameHoldsASeparator",
            [&](const QString& dir, const QString&) { journal(dir, named("sub/NAVRH.DB")); },
            "not a file of its folder"},
        {"TableIsALink",
            [&](const QString& dir, const QString& out) {
                journal(dir, "0\t1\tLINKED.DB\n");
                ASSERT_TRUE(QFile::link(out + "/secret", dir + "/LINKED.DB"));
            },
            "LINKED.DB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString dir = tmp.path() + "/unit";
        const QString outside = tmp.path() + "/outside";
        QDir().mkpath(dir);
        writeUnit(dir);
        writeFile(outside + "/secret", "not a table of the unit");
        writeFile(outside + "/keep/file", "kept");
        c.make(dir, outside);
        const auto insideBefore = folderHashes(dir);
        const auto outsideBefore = folderHashes(outside);
        const auto keepBefore = folderHashes(outside + "/keep");
        expectRefused(dir, c.says);
        EXPECT_EQ(folderHashes(dir), insideBefore);
        EXPECT_EQ(folderHashes(outside), outsideBefore);
        EXPECT_EQ(folderHashes(outside + "/keep"), keepBefore);
        EXPECT_EQ(readFile(outside + "/secret"), QByteArray("not a table of the unit"));
    }
}

TEST(WriteBatch, ATableIsNeverOpenedMadeOrDeletedThroughALink)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + "/unit";
    const QString outside = tmp.path() + "/outside";
    QDir().mkpath(dir);
    QDir().mkpath(outside);
    writeUnit(dir);
    writeUnit(outside);
    ASSERT_TRUE(QFile::link(outside + "/NAVRH.DB", dir + "/LINKED.DB"));
    ASSERT_TRUE(QFile::link(outside + "/MISSING.DB", dir + "/DANGLING.DB"));
    ASSERT_TRUE(QFile::link(outside + "/DREVINA.DB", dir + "/ID.PX"));
    const auto outsideBefore = folderHashes(outside);
    TTable t;
    t.SetDatabaseName(dir);
    const std::vector<TFieldDef> fields = {{"ID", TFieldType::ftInteger, 0, false}};
    t.SetFieldDefs(fields);
    for (const char* name :
        {"LINKED.DB", "linked", "ID.DB", "DANGLING.DB", "../outside/NAVRH.DB", "..\\outside\\NAVRH.DB"}) {
        SCOPED_TRACE(name);
        t.SetTableName(name);
        EXPECT_THROW(t.Open(), EDatabaseError);
        EXPECT_THROW(t.CreateTable(), EDatabaseError);
        EXPECT_THROW(t.DeleteTable(), EDatabaseError);
    }
    EXPECT_EQ(folderHashes(outside), outsideBefore);
    EXPECT_FALSE(QFileInfo::exists(outside + "/MISSING.DB"));
    EXPECT_TRUE(QFileInfo(dir + "/LINKED.DB").isSymLink());
    // A folder reached through a link is the user's choice of folder.
    ASSERT_TRUE(QFile::link(outside, tmp.path() + "/via"));
    EXPECT_EQ(openTable(tmp.path() + "/via", "NAVRH.DB")->RecordCount(), 3);
}

namespace {
// Tables without any write permission in a folder the user may write:
// opened without asking for read-only, they are read and not written.
void readOnlyTablesAreReadNotWritten(const QString& dir)
{
    QDir().mkpath(dir);
    writeUnit(dir);
    for (const QString& name : QDir(dir).entryList(QDir::Files))
        QFile::setPermissions(dir + "/" + name, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const auto before = folderHashes(dir);
    auto navrh = openTable(dir, "NAVRH.DB");
    EXPECT_EQ(navrh->RecordCount(), 3);
    EXPECT_FALSE(navrh->CanModify());
    EXPECT_THROW(insertNavrh(*navrh, 4, "4a", "ctvrty"), EDatabaseError);
    if (navrh->State() == TDataSetState::dsInsert) navrh->Cancel();
    EXPECT_FALSE(FileWritable(dir + "/NAVRH.DB"));
    EXPECT_TRUE(FileWritable(dir));
    EXPECT_EQ(folderHashes(dir), before);
}
}  // namespace

TEST(WriteBatch, TablesTheUserMayOnlyReadAreReadAndNotWritten)
{
    // As the user and, when that is root (whom the permissions do not
    // stop), as nobody too.
    QTemporaryDir tmp;
    readOnlyTablesAreReadNotWritten(tmp.path() + "/me");
    if (::geteuid() != 0) return;
    QFile::setPermissions(tmp.path(), QFileDevice::Permissions(0x7777));
    const QString dir = tmp.path() + "/nobody";
    QDir().mkpath(dir);
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), 65534, 65534), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        readOnlyTablesAreReadNotWritten(dir);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}
