// Master/detail links and several datasets over one table: what the forest
// tables rely on when compartments, sub-compartments and stands are walked
// level by level and the same table is open in more than one place.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <paradox.h>
}

using namespace dx::tables;
using fixtures::Column;

namespace {

// Compartments, sub-compartments and stands, each row tied to its parent's
// ID through VAZBA; the rows are written out of key order on purpose.
const std::vector<Column> kOddColumns = {{"ID", pxfLong, 4}, {"ODD", pxfAlpha, 4}};
const std::vector<Column> kChildColumns = {{"ID", pxfLong, 4}, {"VAZBA", pxfLong, 4}, {"NAZEV", pxfAlpha, 8}};

class Links : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    void SetUp() override
    {
        fixtures::writeParadox(path("ODD.DB"), kOddColumns, {{2, "2"}, {1, "1"}, {3, "3"}}, 1250, 1);
        fixtures::writeParadox(path("DIL.DB"), kChildColumns,
            {{12, 1, "1b"}, {11, 1, "1a"}, {21, 2, "2a"}, {99, 7, "orphan"}}, 1250, 1);
        fixtures::writeParadox(path("POR.DB"), kChildColumns,
            {{111, 11, "1a1"}, {112, 11, "1a2"}, {121, 12, "1b1"}, {211, 21, "2a1"}}, 1250, 1);
    }

    std::unique_ptr<TTable> table(const QString& name, const QString& index = QString())
    {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(dir.path());
        t->SetTableName(name);
        if (!index.isEmpty()) t->SetIndexFieldNames(index);
        return t;
    }

    static QStringList names(TDataSet& t)
    {
        QStringList out;
        const auto bm = t.GetBookmark();
        for (t.First(); !t.Eof(); t.Next()) out << t.FieldByName("NAZEV").AsString();
        if (bm) t.GotoBookmark(bm);
        return out;
    }
};

TEST_F(Links, DetailsFollowTheirMasterThreeLevelsDeep)
{
    auto odd = table("ODD");
    auto dil = table("DIL", "VAZBA;ID");
    auto por = table("POR", "VAZBA;ID");
    dil->SetMasterSource(odd.get());
    dil->SetMasterFields("ID");
    por->SetMasterSource(dil.get());
    por->SetMasterFields("ID");
    // Details opened before their master show nothing until it opens.
    por->Open();
    dil->Open();
    EXPECT_TRUE(dil->IsEmpty());
    EXPECT_TRUE(por->IsEmpty());
    odd->Open();

    struct Step {
        const char* odd;
        QStringList dil, por;
    };
    const Step steps[] = {
        {"1", {"1a", "1b"}, {"1a1", "1a2"}},
        {"2", {"2a"}, {"2a1"}},
        {"3", {}, {}},
    };
    odd->First();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.odd);
        ASSERT_EQ(odd->FieldByName("ODD").AsString(), s.odd);
        EXPECT_EQ(names(*dil), s.dil);
        EXPECT_EQ(dil->RecordCount(), s.dil.size());
        EXPECT_EQ(names(*por), s.por);
        odd->Next();
    }

    // Moving the middle level moves the lowest one; a key search on the
    // master moves both.
    ASSERT_TRUE(odd->FindKey({1}));
    dil->Last();
    EXPECT_EQ(names(*por), QStringList {"1b1"});
    odd->Locate("ODD", {"2"});
    EXPECT_EQ(dil->FieldByName("NAZEV").AsString(), "2a");
    EXPECT_EQ(por->FieldByName("NAZEV").AsString(), "2a1");

    // A key search and a range on a detail stay within its master's rows.
    odd->FindKey({1});
    EXPECT_FALSE(dil->FindKey({2, 21}));
    dil->FindNearest({1, 12});
    EXPECT_EQ(dil->FieldByName("NAZEV").AsString(), "1b");
    dil->FindNearest({0});  // before the link's rows: the first of them
    EXPECT_EQ(dil->FieldByName("NAZEV").AsString(), "1a");
    dil->SetRange({1, 12}, {1, 99});
    EXPECT_EQ(names(*dil), QStringList {"1b"});
    dil->CancelRange();
    EXPECT_EQ(names(*dil), (QStringList {"1a", "1b"}));

    // A closed or empty master leaves its details empty.
    odd->Close();
    EXPECT_TRUE(dil->IsEmpty());
    EXPECT_TRUE(por->IsEmpty());
    odd->Open();
    EXPECT_EQ(names(*dil), (QStringList {"1a", "1b"}));

    // Without the link the detail shows every row again.
    dil->SetMasterSource(nullptr);
    EXPECT_EQ(dil->RecordCount(), 4);
}

TEST_F(Links, RowsInsertedIntoADetailBelongToTheMasterRow)
{
    auto odd = table("ODD");
    auto dil = table("DIL", "VAZBA;ID");
    dil->SetMasterSource(odd.get());
    dil->SetMasterFields("ID");
    odd->Open();
    dil->Open();
    odd->FindKey({3});
    EXPECT_TRUE(dil->IsEmpty());
    dil->Append();
    EXPECT_EQ(dil->FieldByName("VAZBA").AsInteger(), 3);
    dil->FieldByName("ID").SetAsInteger(31);
    dil->FieldByName("NAZEV").SetAsString("3a");
    dil->Post();
    EXPECT_EQ(names(*dil), QStringList {"3a"});

    // A row posted under another master's ID leaves this master's rows.
    dil->Edit();
    dil->FieldByName("VAZBA").SetAsInteger(2);
    dil->Post();
    EXPECT_TRUE(dil->IsEmpty());
    odd->FindKey({2});
    EXPECT_EQ(names(*dil), (QStringList {"2a", "3a"}));

    // An edit pending in the detail is posted when the master moves.
    dil->First();
    dil->Edit();
    dil->FieldByName("NAZEV").SetAsString("2A!");
    odd->FindKey({1});
    EXPECT_EQ(dil->State(), TDataSetState::dsBrowse);
    odd->FindKey({2});
    EXPECT_EQ(dil->FieldByName("NAZEV").AsString(), "2A!");
}

TEST_F(Links, BadLinksAreRefused)
{
    auto odd = table("ODD");
    auto dil = table("DIL", "VAZBA;ID");
    auto por = table("POR", "VAZBA;ID");
    dil->SetMasterSource(odd.get());
    por->SetMasterSource(dil.get());
    EXPECT_THROW(odd->SetMasterSource(por.get()), EDatabaseError);  // a cycle
    EXPECT_THROW(odd->SetMasterSource(odd.get()), EDatabaseError);
    EXPECT_EQ(odd->MasterSource(), nullptr);

    // More master fields than the detail's index has.
    dil->SetMasterFields("ID;ODD");
    dil->SetIndexFieldNames("VAZBA");
    odd->Open();
    EXPECT_THROW(dil->Open(), EDatabaseError);
    EXPECT_FALSE(dil->Active());
    dil->SetIndexFieldNames("VAZBA;ID");
    dil->SetMasterFields("ID");
    dil->Open();
    EXPECT_NO_THROW(dil->SetIndexFieldNames("VAZBA"));
    EXPECT_THROW(dil->SetMasterFields("ID;ODD"), EDatabaseError);
}

TEST_F(Links, EitherSideMayBeDestroyedFirst)
{
    auto odd = table("ODD");
    odd->Open();
    {
        auto dil = table("DIL", "VAZBA;ID");
        dil->SetMasterSource(odd.get());
        dil->SetMasterFields("ID");
        dil->Open();
    }
    odd->Next();  // the destroyed detail is no longer told
    auto dil = table("DIL", "VAZBA;ID");
    dil->SetMasterSource(odd.get());
    dil->SetMasterFields("ID");
    dil->Open();
    odd.reset();
    EXPECT_EQ(dil->MasterSource(), nullptr);
    dil->First();
}

TEST(LinksSqlite, QueriesLinkLikeTables)
{
    QTemporaryDir dir;
    TSqlConnection db(dir.path() + "/plan.s3db");
    db.Open();
    db.ExecSQL("create table ODD (ID integer, ODD text)");
    db.ExecSQL("create table DIL (ID integer, VAZBA integer, NAZEV text)");
    db.ExecSQL("insert into ODD values (1, '1'), (2, '2')");
    db.ExecSQL("insert into DIL values (11, 1, '1a'), (21, 2, '2a'), (12, 1, '1b')");
    TQuery odd(&db), dil(&db);
    odd.SetSQL("select * from ODD");
    dil.SetSQL("select * from DIL");
    dil.SetIndexFieldNames("VAZBA;ID");
    dil.SetMasterSource(&odd);
    dil.SetMasterFields("ID");
    odd.Open();
    dil.Open();
    QStringList seen;
    for (odd.First(); !odd.Eof(); odd.Next())
        for (dil.First(); !dil.Eof(); dil.Next())
            seen << odd.FieldByName("ODD").AsString() + ":" + dil.FieldByName("NAZEV").AsString();
    EXPECT_EQ(seen, (QStringList {"1:1a", "1:1b", "2:2a"}));
    odd.First();
    dil.Insert();
    dil.FieldByName("ID").SetAsInteger(13);
    dil.Post();
    EXPECT_EQ(db.ExecSQLScalar("select VAZBA from DIL where ID = 13").toInt(), 1);

    // Another query over the table reads what was written since on Refresh,
    // and keeps its current row.
    TQuery other(&db);
    other.SetSQL("select * from DIL");
    other.SetIndexFieldNames("ID");
    other.Open();
    ASSERT_TRUE(other.FindKey({21}));
    db.ExecSQL("delete from DIL where ID = 13");
    EXPECT_EQ(other.RecordCount(), 4);
    other.Refresh();
    EXPECT_EQ(other.RecordCount(), 3);
    EXPECT_EQ(other.FieldByName("ID").AsInteger(), 21);
}

// ---- One table, several datasets ------------------------------------------

// The rows of a table as pxlib reads them: "ID:VAZBA:NAZEV".
QStringList pxlibRows(const QString& file)
{
    QStringList out;
    pxdoc_t* px = PX_new();
    EXPECT_GE(PX_open_file(px, QFile::encodeName(file).constData()), 0);
    std::vector<char> buf(PX_get_recordsize(px));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        PX_get_record(px, r, buf.data());
        // A null number is all zero bytes (pxlib would read it as the
        // smallest value).
        const auto number = [&](int at) {
            const char* p = buf.data() + at;
            long v = 0;
            if (std::all_of(p, p + 4, [](char c) { return c == 0; })) return QString();
            PX_get_data_long(px, buf.data() + at, 4, &v);
            return QString::number(v);
        };
        char* name = nullptr;
        PX_get_data_alpha(px, buf.data() + 8, 8, &name);
        out << number(0) + ":" + number(4) + ":" + QString::fromLatin1(name);
        if (name) px->free(px, name);
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

// A view reading the table again after another view wrote it keeps the
// rows that did not change under their bookmarks, however little the
// changed row differs from what it was (one letter of its last field): a row
// changed by another view is a row this view has not seen.
TEST_F(Links, AnotherViewsWriteKeepsTheBookmarksOfTheUnchangedRows)
{
    auto a = table("DIL");
    auto b = table("DIL");
    a->Open();
    b->Open();
    std::map<int, TDataSet::TBookmark> marks;
    for (a->First(); !a->Eof(); a->Next()) marks[a->FieldByName("ID").AsInteger()] = a->GetBookmark();
    ASSERT_EQ(marks.size(), 4u);

    ASSERT_TRUE(b->FindKey({12}));
    b->Edit();
    b->FieldByName("NAZEV").SetAsString("1c");
    b->Post();
    b->Append();
    b->FieldByName("ID").SetAsInteger(5);
    b->FieldByName("VAZBA").SetAsInteger(1);
    b->FieldByName("NAZEV").SetAsString("1b");
    b->Post();

    a->First();
    EXPECT_EQ(a->RecordCount(), 5);
    for (const int id : {11, 21, 99}) {
        ASSERT_TRUE(a->GotoBookmark(marks[id])) << id;
        EXPECT_EQ(a->FieldByName("ID").AsInteger(), id);
    }
    EXPECT_FALSE(a->BookmarkValid(marks[12]));
    ASSERT_TRUE(a->FindKey({12}));
    EXPECT_EQ(a->FieldByName("NAZEV").AsString(), "1c");
}

TEST_F(Links, ViewsOfOneTableSeeEachOthersPosts)
{
    auto a = table("DIL");
    auto b = table("dil.db");
    a->Open();
    b->Open();
    b->FindKey({21});
    const auto bookmark = b->GetBookmark();

    a->Append();
    a->FieldByName("ID").SetAsInteger(5);
    a->FieldByName("VAZBA").SetAsInteger(1);
    a->FieldByName("NAZEV").SetAsString("new");
    a->Post();

    // b sees the row on its next move, still stands on its row and its
    // bookmark still names it.
    EXPECT_EQ(b->RecordCount(), 4);  // no move yet
    b->First();
    EXPECT_EQ(b->RecordCount(), 5);
    EXPECT_EQ(b->FieldByName("NAZEV").AsString(), "new");
    ASSERT_TRUE(b->GotoBookmark(bookmark));
    EXPECT_EQ(b->FieldByName("ID").AsInteger(), 21);

    // A write through b keeps what a wrote, and a sees b's change.
    b->Edit();
    b->FieldByName("NAZEV").SetAsString("2a*");
    b->Post();
    EXPECT_EQ(pxlibRows(path("DIL.DB")),
        (QStringList {"5:1:new", "11:1:1a", "12:1:1b", "21:2:2a*", "99:7:orphan"}));
    ASSERT_TRUE(a->FindKey({21}));
    EXPECT_EQ(a->FieldByName("NAZEV").AsString(), "2a*");

    // An edit begun before the other view deleted its row is refused and
    // cancelled; the other view's delete stays.
    a->Edit();
    a->FieldByName("NAZEV").SetAsString("lost");
    b->Delete();
    EXPECT_THROW(a->Post(), EDatabaseError);
    EXPECT_EQ(a->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(a->FindKey({21}));
    EXPECT_EQ(pxlibRows(path("DIL.DB")).size(), 4);

    // A detail view follows rows another view added under its master.
    auto odd = table("ODD");
    auto detail = table("DIL", "VAZBA;ID");
    detail->SetMasterSource(odd.get());
    detail->SetMasterFields("ID");
    odd->Open();
    detail->Open();
    EXPECT_EQ(names(*detail), (QStringList {"new", "1a", "1b"}));
    a->Append();
    a->FieldByName("ID").SetAsInteger(13);
    a->FieldByName("VAZBA").SetAsInteger(1);
    a->FieldByName("NAZEV").SetAsString("1c");
    a->Post();
    EXPECT_EQ(names(*detail), (QStringList {"new", "1a", "1b", "1c"}));
}

TEST_F(Links, AWriteRereadsWhatAnotherProcessWrote)
{
    auto t = table("DIL");
    t->Open();
    // Another program rewrites the table behind this dataset's back.
    fixtures::writeParadox(path("DIL.DB"), kChildColumns, {{11, 1, "1a"}, {50, 5, "theirs"}}, 1250, 1);
    ASSERT_TRUE(t->FindKey({12}));  // not read yet: a move reads only this process's writes
    t->Edit();
    t->FieldByName("NAZEV").SetAsString("mine");
    // The row it edits is gone from the file: refused rather than written
    // back over the other program's rows.
    EXPECT_THROW(t->Post(), EDatabaseError);
    EXPECT_EQ(pxlibRows(path("DIL.DB")), (QStringList {"11:1:1a", "50:5:theirs"}));

    t->Append();
    t->FieldByName("ID").SetAsInteger(60);
    t->Post();
    EXPECT_EQ(pxlibRows(path("DIL.DB")), (QStringList {"11:1:1a", "50:5:theirs", "60::"}));

    // Refresh reads them without a write.
    fixtures::writeParadox(path("DIL.DB"), kChildColumns, {{1, 1, "only"}}, 1250, 1);
    t->Refresh();
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName("NAZEV").AsString(), "only");
}

TEST_F(Links, ExclusiveOpenAgainstAnotherProcess)
{
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const QByteArray file = QFile::encodeName(path("ODD.DB"));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another program with the table open (a shared lock, as a reader).
        const int fd = ::open(file.constData(), O_RDONLY);
        const char ok = fd >= 0 && ::flock(fd, LOCK_SH) == 0 ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        char c = 0;
        (void)!::read(done[0], &c, 1);
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);

    auto t = table("ODD");
    t->SetExclusive(true);
    try {
        t->Open();
        ADD_FAILURE() << "opened exclusively while another process has the table";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("exclusively")) << e.Message().toStdString();
    }
    // A shared open works beside it.
    auto shared = table("ODD");
    shared->Open();
    EXPECT_EQ(shared->RecordCount(), 3);
    shared->Close();

    (void)!::write(done[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
    t->Open();  // the other program is gone
    EXPECT_TRUE(t->Active());

    // An exclusive open here keeps out a second open in this process.
    auto second = table("odd.db");
    try {
        second->Open();
        ADD_FAILURE() << "opened beside an exclusive open";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("opened exclusively by another user")) << e.Message().toStdString();
    }
}

}  // namespace
