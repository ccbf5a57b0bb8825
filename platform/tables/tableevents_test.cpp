// Events of a dataset around edits, inserts, posts and deletes: a Before
// handler that throws stops the operation and leaves the file as it was.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

using namespace dx::tables;
using fixtures::Column;

namespace {

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Events : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file;
    TTable t;
    QStringList log;

    void SetUp() override
    {
        file = dir.path() + "/ETAZ.DB";
        fixtures::writeParadox(
            file, {{"ID", pxfLong, 4}, {"ETAZ_PP", pxfNumber, 8}}, {{1, 1.5}, {2, 2.0}}, 1250, 1);
        t.SetDatabaseName(dir.path());
        t.SetTableName("ETAZ");
        const auto record = [this](const char* name) {
            return [this, name](TDataSet& ds) {
                EXPECT_EQ(&ds, &t);
                log << QString::fromLatin1(name);
            };
        };
        t.SetBeforeEdit(record("BeforeEdit"));
        t.SetAfterEdit(record("AfterEdit"));
        t.SetBeforeInsert(record("BeforeInsert"));
        t.SetAfterInsert(record("AfterInsert"));
        t.SetBeforePost(record("BeforePost"));
        t.SetAfterPost(record("AfterPost"));
        t.SetBeforeDelete(record("BeforeDelete"));
        t.SetAfterDelete(record("AfterDelete"));
        t.Open();
    }
};

TEST_F(Events, RunInTheirOrderAroundEachOperation)
{
    t.Edit();
    t.FieldByName("ETAZ_PP").SetAsFloat(1.25);
    t.Next();  // moving away posts
    t.Append();
    t.FieldByName("ID").SetAsInteger(3);
    t.Post();
    t.Delete();
    t.Edit();
    t.Cancel();  // no Post events for a cancelled edit
    EXPECT_EQ(log,
        (QStringList {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeInsert", "AfterInsert",
            "BeforePost", "AfterPost", "BeforeDelete", "AfterDelete", "BeforeEdit", "AfterEdit"}));
}

TEST_F(Events, ABeforePostHandlerThatThrowsCancelsThePost)
{
    const QByteArray before = fileBytes(file);
    // The rule of a storey: shares rounded to hundredths, none above 100.
    t.SetBeforePost([](TDataSet& ds) {
        TField& pp = ds.FieldByName("ETAZ_PP");
        if (pp.AsFloat() > 100) throw EDatabaseError("ETAZ_PP nad 100");
        pp.SetAsFloat(std::round(pp.AsFloat() * 100) / 100);
    });
    int afterPosts = 0;
    t.SetAfterPost([&](TDataSet&) { ++afterPosts; });

    t.Edit();
    t.FieldByName("ETAZ_PP").SetAsFloat(150);
    EXPECT_THROW(t.Post(), EDatabaseError);
    EXPECT_EQ(t.State(), TDataSetState::dsEdit);  // the buffer is kept to be corrected
    EXPECT_EQ(t.FieldByName("ETAZ_PP").AsFloat(), 150);
    EXPECT_EQ(afterPosts, 0);
    EXPECT_EQ(fileBytes(file), before);
    // Moving away tries the post too, and fails the same way.
    EXPECT_THROW(t.Next(), EDatabaseError);
    t.Cancel();
    EXPECT_EQ(t.FieldByName("ETAZ_PP").AsFloat(), 1.5);

    // An insert refused the same way adds nothing.
    t.Insert();
    t.FieldByName("ID").SetAsInteger(9);
    t.FieldByName("ETAZ_PP").SetAsFloat(101);
    EXPECT_THROW(t.Post(), EDatabaseError);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(fileBytes(file), before);

    // What the handler changes is what gets written.
    t.Edit();
    t.FieldByName("ETAZ_PP").SetAsFloat(12.345678);
    t.Post();
    EXPECT_EQ(afterPosts, 1);
    t.Close();
    t.Open();
    EXPECT_DOUBLE_EQ(t.FieldByName("ETAZ_PP").AsFloat(), 12.35);
}

TEST_F(Events, AHandlerMayDetachItselfAndPostOtherTables)
{
    // A handler that runs once: it clears itself while running.
    int runs = 0;
    t.SetBeforePost([&](TDataSet& ds) {
        ++runs;
        ds.SetBeforePost({});
    });
    // The after-post of a child level posts its parent's pending edit.
    QTemporaryDir other;
    fixtures::writeParadox(
        other.path() + "/ID.DB", {{"NAZEV", pxfAlpha, 10}, {"N", pxfLong, 4}}, {{"ETAZ", 1}}, 1250, 1);
    TTable counter;
    counter.SetDatabaseName(other.path());
    counter.SetTableName("ID");
    counter.Open();
    t.SetAfterPost([&](TDataSet&) {
        if (counter.State() == TDataSetState::dsEdit) counter.Post();
    });
    counter.Edit();
    counter.FieldByName("N").SetAsInteger(2);
    for (int i = 0; i < 2; ++i) {
        t.Edit();
        t.FieldByName("ETAZ_PP").SetAsFloat(3 + i);
        t.Post();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(counter.State(), TDataSetState::dsBrowse);
    counter.Close();
    counter.Open();
    EXPECT_EQ(counter.FieldByName("N").AsInteger(), 2);

    // A before-delete handler that throws keeps the row.
    t.SetBeforeDelete([](TDataSet&) { throw EDatabaseError("Nelze smazat"); });
    EXPECT_THROW(t.Delete(), EDatabaseError);
    EXPECT_EQ(t.RecordCount(), 2);
    t.SetBeforeDelete({});
    t.Delete();
    EXPECT_EQ(t.RecordCount(), 1);
}

TEST(EventsMemory, ApplyToQueriesToo)
{
    TQuery q;
    q.SetFieldDefs({{"ID", TFieldType::ftInteger, 0, false}});
    q.CreateTable();
    QStringList log;
    q.SetBeforePost([&](TDataSet& ds) { log << "before " + ds.FieldByName("ID").AsString(); });
    q.SetAfterPost([&](TDataSet& ds) { log << "after " + ds.FieldByName("ID").AsString(); });
    q.Append();
    q.FieldByName("ID").SetAsInteger(7);
    q.Post();
    EXPECT_EQ(log, (QStringList {"before 7", "after 7"}));
}

// A dataset of one integer field in memory, with a way to post a row.
class Listeners : public ::testing::Test {
protected:
    TQuery q;
    QStringList log;

    void SetUp() override
    {
        q.SetFieldDefs({{"ID", TFieldType::ftInteger, 0, false}});
        q.CreateTable();
    }
    void PostRow(int id)
    {
        q.Append();
        q.FieldByName("ID").SetAsInteger(id);
        q.Post();
    }
    TDataSet::TDataSetNotifyEvent Record(const QString& name)
    {
        return [this, name](TDataSet& ds) {
            EXPECT_EQ(&ds, &q);
            log << name;
        };
    }
};

TEST_F(Listeners, RunAfterTheHandlerInTheOrderAddedUntilRemoved)
{
    using E = TDataSet::TDataSetEvent;
    q.SetAfterPost(Record("handler"));
    const auto grid = q.AddListener(E::AfterPost, Record("grid"));
    const auto form = q.AddListener(E::AfterPost, Record("form"));
    q.AddListener(E::BeforeDelete, Record("before delete"));
    EXPECT_NE(grid, 0u);
    EXPECT_NE(grid, form);
    EXPECT_EQ(q.AddListener(E::AfterPost, {}), 0u);  // nothing to run

    PostRow(1);
    EXPECT_EQ(log, (QStringList {"handler", "grid", "form"}));

    // Replacing the handler leaves the listeners; removing one leaves the rest.
    log.clear();
    q.SetAfterPost({});
    EXPECT_TRUE(q.RemoveListener(grid));
    EXPECT_FALSE(q.RemoveListener(grid));
    EXPECT_FALSE(q.RemoveListener(0));
    PostRow(2);
    q.Delete();
    EXPECT_EQ(log, (QStringList {"form", "before delete"}));
}

TEST_F(Listeners, OneRemovedWhileTheEventRunsIsSkippedAndOneAddedWaits)
{
    using E = TDataSet::TDataSetEvent;
    TDataSet::TListenerId second = 0, self = 0;
    // The first removes the second before its turn; the third removes
    // itself while it runs (its function must stay alive to the end) and
    // adds a fourth, which runs from the next event on.
    q.AddListener(E::AfterPost, [&](TDataSet&) {
        log << "first";
        q.RemoveListener(second);
    });
    second = q.AddListener(E::AfterPost, Record("second"));
    const QString word = QStringLiteral("third");
    self = q.AddListener(E::AfterPost, [&, word](TDataSet&) {
        EXPECT_TRUE(q.RemoveListener(self));
        log << word;  // a capture of the removed function, still alive
        q.AddListener(E::AfterPost, Record("fourth"));
    });

    PostRow(1);
    EXPECT_EQ(log, (QStringList {"first", "third"}));
    log.clear();
    PostRow(2);
    EXPECT_EQ(log, (QStringList {"first", "fourth"}));
}

TEST_F(Listeners, ABeforeListenerThatThrowsStopsTheOperationAndTheListenersAfterIt)
{
    using E = TDataSet::TDataSetEvent;
    q.AddListener(E::BeforePost, Record("check"));
    q.AddListener(E::BeforePost, [](TDataSet& ds) {
        if (ds.FieldByName("ID").AsInteger() < 0) throw EDatabaseError("ID < 0");
    });
    q.AddListener(E::BeforePost, Record("late"));
    q.AddListener(E::AfterPost, Record("after"));
    q.Append();
    q.FieldByName("ID").SetAsInteger(-1);
    EXPECT_THROW(q.Post(), EDatabaseError);
    EXPECT_EQ(q.State(), TDataSetState::dsInsert);
    EXPECT_EQ(log, (QStringList {"check"}));
    q.Cancel();
    EXPECT_EQ(q.RecordCount(), 0);
}

}  // namespace
