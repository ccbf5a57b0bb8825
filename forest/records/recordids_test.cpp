// Row identifiers from the counter table: first use of a name, the data
// table's states, the lock that keeps two programs from taking the same
// identifier, on a Paradox counter and on an SQLite one.
#include "forest/records/recordids.h"

#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace dx::tables;

namespace {

enum class Store { Paradox, Sqlite };

TFieldDef Text(const char* name, int size)
{
    return {QLatin1String(name), TFieldType::ftString, size, false};
}
TFieldDef Int(const char* name) { return {QLatin1String(name), TFieldType::ftInteger, 0, false}; }

// The counter and a data table of one store in one folder; made by
// Create, opened again by Open (as a second program would).
struct Tables {
    std::unique_ptr<TSqlConnection> connection;
    std::unique_ptr<TDataSet> counter;
    std::unique_ptr<TDataSet> data;

    static void Create(Store store, const QString& folder)
    {
        if (store == Store::Paradox) {
            TTable c;
            c.SetDatabaseName(folder);
            c.SetTableName(QStringLiteral("ID.DB"));
            c.SetFieldDefs({Text("TABULKA", 20), Int("ID")});
            c.CreateTable({{QString(), QStringLiteral("TABULKA"), ixPrimary, QString()}});
            TTable d;
            d.SetDatabaseName(folder);
            d.SetTableName(QStringLiteral("ODDELENI.DB"));
            d.SetFieldDefs({Int("ID"), Text("ODD", 5)});
            d.CreateTable();
        } else {
            TSqlConnection c(folder + QStringLiteral("/plan.s3db"));
            c.Open();
            c.ExecSQL(QStringLiteral("CREATE TABLE id (TABULKA TEXT, ID INTEGER)"));
            c.ExecSQL(QStringLiteral("CREATE TABLE oddeleni (ID INTEGER, ODD TEXT)"));
        }
    }

    static Tables Open(Store store, const QString& folder)
    {
        Tables t;
        if (store == Store::Paradox) {
            auto c = std::make_unique<TTable>();
            c->SetDatabaseName(folder);
            c->SetTableName(QStringLiteral("ID.DB"));
            auto d = std::make_unique<TTable>();
            d->SetDatabaseName(folder);
            d->SetTableName(QStringLiteral("ODDELENI.DB"));
            d->Open();
            t.counter = std::move(c);
            t.data = std::move(d);
        } else {
            t.connection = std::make_unique<TSqlConnection>(folder + QStringLiteral("/plan.s3db"));
            t.connection->Open();
            auto c = std::make_unique<TQuery>(t.connection.get());
            c->SetSQL(QStringLiteral("select * from id"));
            auto d = std::make_unique<TQuery>(t.connection.get());
            d->SetSQL(QStringLiteral("select * from oddeleni"));
            d->Open();
            t.counter = std::move(c);
            t.data = std::move(d);
        }
        return t;
    }
};

const char* StoreName(Store s) { return s == Store::Paradox ? "paradox" : "sqlite"; }

class RecordIds : public ::testing::TestWithParam<Store> {
protected:
    QTemporaryDir dir;
};

TEST_P(RecordIds, FirstIdOfANameIsOneAndNamesCountApart)
{
    Tables::Create(GetParam(), dir.path());
    Tables t = Tables::Open(GetParam(), dir.path());
    EXPECT_EQ(TakeNextIdFromIdTable(*t.counter, QStringLiteral("ODDELENI")), 1);
    EXPECT_EQ(TakeNextIdFromIdTable(*t.counter, QStringLiteral("NAVRH")), 1);
    EXPECT_EQ(TakeNextIdFromIdTable(*t.counter, QStringLiteral("ODDELENI")), 2);
    // The range stays on the last name; its counter row holds the last id.
    EXPECT_TRUE(t.counter->RangeApplied());
    EXPECT_EQ(t.counter->RecordCount(), 1);
    EXPECT_EQ(t.counter->FieldByName(QStringLiteral("ID")).AsInteger(), 2);

    // A second program opening the store sees what the first one gave out.
    Tables other = Tables::Open(GetParam(), dir.path());
    EXPECT_EQ(TakeNextIdFromIdTable(*other.counter, QStringLiteral("NAVRH")), 2);
    // And the first one, still open, does not hand out that number again.
    EXPECT_EQ(TakeNextIdFromIdTable(*t.counter, QStringLiteral("NAVRH")), 3);
}

TEST_P(RecordIds, DataRowGetsTheIdInInsertAndBrowseState)
{
    Tables::Create(GetParam(), dir.path());
    Tables t = Tables::Open(GetParam(), dir.path());
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);

    // Insert state: the new row keeps its values and receives the id.
    t.data->Insert();
    t.data->FieldByName(QStringLiteral("ODD")).SetAsString(QStringLiteral("12"));
    AssignIdFromIdTable(*t.counter, *t.data, QStringLiteral("ODDELENI"));
    EXPECT_EQ(t.data->State(), TDataSetState::dsEdit);  // the caller goes on filling
    t.data->Post();
    EXPECT_EQ(t.data->RecordCount(), 1);
    EXPECT_EQ(t.data->FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    EXPECT_EQ(t.data->FieldByName(QStringLiteral("ODD")).AsString(), QStringLiteral("12"));

    // Browse state: the current row is edited and gets the next id.
    ASSERT_EQ(t.data->State(), TDataSetState::dsBrowse);
    AssignIdFromIdTable(*t.counter, *t.data, QStringLiteral("ODDELENI"));
    t.data->Post();
    EXPECT_EQ(t.data->RecordCount(), 1);
    EXPECT_EQ(t.data->FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());

    // Written to the store at once: a fresh reader sees both the row and the counter.
    Tables again = Tables::Open(GetParam(), dir.path());
    EXPECT_EQ(again.data->FieldByName(QStringLiteral("ID")).AsInteger(), 2);
    EXPECT_EQ(TakeNextIdFromIdTable(*again.counter, QStringLiteral("ODDELENI")), 3);
}

TEST_P(RecordIds, BrokenCounterIsRefusedNotWrapped)
{
    Tables::Create(GetParam(), dir.path());
    Tables t = Tables::Open(GetParam(), dir.path());
    TakeNextIdFromIdTable(*t.counter, QStringLiteral("NAVRH"));
    t.counter->Edit();
    t.counter->FieldByName(QStringLiteral("ID")).SetAsInteger(-5);
    t.counter->Post();
    EXPECT_THROW(TakeNextIdFromIdTable(*t.counter, QStringLiteral("NAVRH")), Exception);
    t.counter->Edit();
    t.counter->FieldByName(QStringLiteral("ID")).SetAsInteger(std::numeric_limits<qint32>::max());
    t.counter->Post();
    EXPECT_THROW(TakeNextIdFromIdTable(*t.counter, QStringLiteral("NAVRH")), Exception);
}

TEST_P(RecordIds, LockHeldElsewhereTimesOutWithAnError)
{
    Tables::Create(GetParam(), dir.path());
    Tables t = Tables::Open(GetParam(), dir.path());
    const QString lockPath = IdCounterLockPath(*t.counter);
    ASSERT_FALSE(lockPath.isEmpty());
    QLockFile held(lockPath);
    ASSERT_TRUE(held.lock());
    // QLockFile refuses a second lock of the same file in one process too.
    EXPECT_THROW(TakeNextIdFromIdTable(*t.counter, QStringLiteral("ODDELENI"), 50), Exception);
    held.unlock();
    EXPECT_EQ(TakeNextIdFromIdTable(*t.counter, QStringLiteral("ODDELENI"), 50), 1);
}

// Two programs (this test program run twice, below) take identifiers of one
// name from one store at the same time: every number from 1 on is given out
// exactly once.
TEST_P(RecordIds, TwoProcessesNeverShareAnId)
{
    constexpr int kPerProcess = 150;
    Tables::Create(GetParam(), dir.path());
    const QString self = QCoreApplication::applicationFilePath();
    QProcess a, b;
    for (QProcess* p : {&a, &b}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DX_IDCOUNTER_FOLDER"), dir.path());
        env.insert(QStringLiteral("DX_IDCOUNTER_STORE"), QLatin1String(StoreName(GetParam())));
        env.insert(QStringLiteral("DX_IDCOUNTER_COUNT"), QString::number(kPerProcess));
        env.insert(QStringLiteral("DX_IDCOUNTER_OUT"),
            dir.filePath(p == &a ? QStringLiteral("a.txt") : QStringLiteral("b.txt")));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(self, {QStringLiteral("--gtest_filter=RecordIdsChild.TakeIds")});
    }
    ASSERT_TRUE(a.waitForStarted(60000));
    ASSERT_TRUE(b.waitForStarted(60000));
    ASSERT_TRUE(a.waitForFinished(300000));
    ASSERT_TRUE(b.waitForFinished(300000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);

    QSet<int> seen;
    int total = 0;
    for (const char* name : {"a.txt", "b.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines
            = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), kPerProcess) << name;
        for (const QString& l : lines) {
            EXPECT_FALSE(seen.contains(l.toInt())) << "identifier " << l.toStdString() << " given twice";
            seen.insert(l.toInt());
            ++total;
        }
    }
    EXPECT_EQ(total, 2 * kPerProcess);
    for (int i = 1; i <= 2 * kPerProcess; ++i) EXPECT_TRUE(seen.contains(i)) << "identifier " << i << " lost";
    Tables t = Tables::Open(GetParam(), dir.path());
    EXPECT_EQ(TakeNextIdFromIdTable(*t.counter, QStringLiteral("ODDELENI")), 2 * kPerProcess + 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, RecordIds, ::testing::Values(Store::Paradox, Store::Sqlite),
    [](const auto& info) { return std::string(StoreName(info.param)); });

// The child program of the two-process test; does nothing unless started by it.
TEST(RecordIdsChild, TakeIds)
{
    const QString folder = qEnvironmentVariable("DX_IDCOUNTER_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "run by TwoProcessesNeverShareAnId only";
    const Store store = qEnvironmentVariable("DX_IDCOUNTER_STORE") == QLatin1String("paradox")
        ? Store::Paradox
        : Store::Sqlite;
    const int count = qEnvironmentVariableIntValue("DX_IDCOUNTER_COUNT");
    Tables t = Tables::Open(store, folder);
    QFile out(qEnvironmentVariable("DX_IDCOUNTER_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream s(&out);
    for (int i = 0; i < count; ++i)
        s << TakeNextIdFromIdTable(*t.counter, QStringLiteral("ODDELENI")) << '\n';
}

}  // namespace
