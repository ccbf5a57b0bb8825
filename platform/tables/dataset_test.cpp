// The common dataset's reads by reference and its rows version, on an
// in-memory dataset (the same code serves every back end).
#include "platform/tables/tables.h"

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include <gtest/gtest.h>

using namespace dx::tables;

namespace {

class MemoryDataset : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TSqlConnection conn;
    TQuery m;

    void SetUp() override
    {
        conn.SetDatabaseName(dir.path() + "/ciselniky.s3db");
        conn.Open();
        m.SetConnection(&conn);
        m.SetFieldDefs({{"KOD", TFieldType::ftString, 3, false}, {"POPIS", TFieldType::ftMemo, 0, false},
            {"POCET", TFieldType::ftInteger, 0, false}});
        m.CreateTable({{"ByKod", "KOD", 0, ""}});
        for (auto [kod, popis, n] : {std::tuple {"SM", "smrk", 3}, {"BK", "buk", 1}, {"DB", "", 2}}) {
            m.Append();
            m.FieldByName("KOD").SetAsString(kod);
            if (*popis) m.FieldByName("POPIS").SetAsString(popis);
            m.FieldByName("POCET").SetAsInteger(n);
            m.Post();
        }
        m.First();
    }

    // Whether the by-reference reads of every field give what the copying
    // reads give, in the dataset's current state.
    void ExpectReadsAgree(const char* where)
    {
        SCOPED_TRACE(where);
        for (int i = 0; i < m.FieldCount(); ++i) {
            const TField& f = m.Fields(i);
            EXPECT_EQ(f.ValueRef(), f.Value()) << f.FieldName().toStdString();
            const QString* text = f.TextRef();
            if (f.DataType() == TFieldType::ftInteger) {
                EXPECT_EQ(text, nullptr);
            } else {
                ASSERT_NE(text, nullptr) << f.FieldName().toStdString();
                EXPECT_EQ(*text, f.AsString()) << f.FieldName().toStdString();
            }
        }
    }
};

// The reads follow the value a field shows in every state: the current
// row, no row, the edit buffer, the key buffer.
TEST_F(MemoryDataset, ReadsByReferenceGiveWhatTheCopiesGive)
{
    for (m.First(); !m.Eof(); m.Next()) ExpectReadsAgree("rows");  // includes a null memo
    // The reference is the stored value itself, not a copy made per call.
    m.First();
    EXPECT_EQ(&m.FieldByName("KOD").ValueRef(), &m.FieldByName("KOD").ValueRef());
    EXPECT_EQ(m.FieldByName("KOD").TextRef(), m.FieldByName("KOD").TextRef());
    EXPECT_EQ(*m.FieldByName("KOD").TextRef(), QStringLiteral("BK"));

    m.Edit();
    m.FieldByName("KOD").SetAsString("XYZW");  // kept to the field's size
    m.FieldByName("POPIS").Clear();
    ExpectReadsAgree("edit buffer");
    EXPECT_EQ(*m.FieldByName("KOD").TextRef(), QStringLiteral("XYZ"));
    m.Cancel();
    EXPECT_EQ(*m.FieldByName("KOD").TextRef(), QStringLiteral("BK"));

    m.SetKey();
    m.FieldByName("KOD").SetAsString("DB");
    ExpectReadsAgree("key buffer");
    EXPECT_EQ(*m.FieldByName("KOD").TextRef(), QStringLiteral("DB"));
    ASSERT_TRUE(m.GotoKey());
    EXPECT_EQ(m.FieldByName("POCET").ValueRef().toInt(), 2);

    m.EmptyTable();
    ExpectReadsAgree("no row");
    EXPECT_TRUE(m.FieldByName("KOD").TextRef()->isEmpty());

    m.Close();
    EXPECT_THROW(m.FieldByName("KOD").ValueRef(), EDatabaseError);
    EXPECT_THROW(m.FieldByName("KOD").TextRef(), EDatabaseError);
}

// SetRecNo lands where First and MoveBy land, inside a range too, past
// either end as well.
TEST_F(MemoryDataset, SetRecNoMovesAsFirstAndMoveByDo)
{
    auto state = [&] { return std::tuple {m.RecNo(), m.Eof(), m.Bof(), m.FieldByName("KOD").AsString()}; };
    for (bool range : {false, true}) {
        if (range) m.SetRange({"BK"}, {"DB"});
        for (int recNo : {-1, 0, 1, 2, 3, 4, 9}) {
            m.First();
            m.MoveBy(recNo - 1);
            const auto expected = state();
            m.Last();
            m.SetRecNo(recNo);
            EXPECT_EQ(state(), expected) << "range " << range << ", RecNo " << recNo;
        }
    }
    m.EmptyTable();
    m.SetRecNo(2);
    EXPECT_TRUE(m.Eof() && m.Bof());
}

// Every change of the rows, their order or the range gives a new number;
// moving and editing the buffer do not. A cache keyed on the number (the
// code-list lookups' key indexes) relies on both halves.
TEST_F(MemoryDataset, RowsVersionChangesWithTheRowsOnly)
{
    struct Step {
        const char* what;
        std::function<void()> run;
        bool changes;
    };
    const std::vector<Step> steps = {
        {"First/Next/Last/MoveBy",
            [&] {
                m.First();
                m.Next();
                m.Last();
                m.MoveBy(-2);
            },
            false},
        {"Edit, set a value, Cancel",
            [&] {
                m.Edit();
                m.FieldByName("KOD").SetAsString("QQ");
                m.Cancel();
            },
            false},
        {"key search",
            [&] {
                m.FindKey({"SM"});
                m.SetKey();
                m.Cancel();
            },
            false},
        {"Edit and Post of another value",
            [&] {
                m.Edit();
                m.FieldByName("POPIS").SetAsString("x");
                m.Post();
            },
            true},
        {"Post of a key that keeps the order",
            [&] {
                m.First();
                m.Edit();
                m.FieldByName("KOD").SetAsString("AA");
                m.Post();
            },
            true},
        {"Edit then move (posts)",
            [&] {
                m.Edit();
                m.FieldByName("POCET").SetAsInteger(9);
                m.Next();
            },
            true},
        {"Append and Post",
            [&] {
                m.Append();
                m.FieldByName("KOD").SetAsString("JD");
                m.Post();
            },
            true},
        {"Delete",
            [&] {
                m.First();
                m.Delete();
            },
            true},
        {"another order", [&] { m.SetIndexFieldNames("POCET"); }, true},
        {"the same order again", [&] { m.SetIndexFieldNames("POCET"); }, true},
        {"range applied", [&] { m.SetRange({1}, {2}); }, true},
        {"range cancelled", [&] { m.CancelRange(); }, true},
        {"EmptyTable", [&] { m.EmptyTable(); }, true},
        {"Close", [&] { m.Close(); }, true},
    };
    for (const Step& step : steps) {
        const quint64 before = m.RowsVersion();
        step.run();
        EXPECT_EQ(m.RowsVersion() != before, step.changes) << step.what;
    }
}

// Another dataset, even one made where a dropped one lived, never shows a
// number an earlier dataset showed.
TEST_F(MemoryDataset, RowsVersionsAreNeverShared)
{
    std::vector<quint64> seen {m.RowsVersion()};
    for (int i = 0; i < 3; ++i) {
        auto other = std::make_unique<TQuery>(&conn);
        other->SetFieldDefs({{"KOD", TFieldType::ftString, 3, false}});
        other->CreateTable();
        for (quint64 v : seen) EXPECT_NE(other->RowsVersion(), v);
        seen.push_back(other->RowsVersion());
    }
    m.Close();  // and a dataset closed and made again
    m.CreateTable();
    for (quint64 v : seen) EXPECT_NE(m.RowsVersion(), v);
}

// An integer field takes a text of an integer, also one written as a
// whole real, and refuses every other text with the table layer's error,
// numbers far beyond any integer included (their conversion was once
// made before the check).
TEST_F(MemoryDataset, IntegerFieldsTakeIntegerTextsAndRefuseTheRest)
{
    m.Edit();
    TField& n = m.FieldByName("POCET");
    for (auto [text, value] : {std::pair {"12", 12}, {" -7 ", -7}, {"3.0", 3}, {"2147483647", 2147483647}}) {
        n.SetAsString(text);
        EXPECT_EQ(n.AsInteger(), value) << text;
    }
    for (const char* text :
        {"1.5", "abc", "2147483648", "99999999999999999999999999999", "1e300", "-1e19", "nan"})
        EXPECT_THROW(n.SetAsString(text), EDatabaseError) << text;
    m.Cancel();
}

// The cursor after posts, deletes and cancels, checked against the rows
// kept aside and sorted anew after every step: a posted row (appended or
// with its key edited) is current at its place in the index's order, a
// delete leaves the cursor on the row that followed (the new last row when
// the last went), a cancelled append leaves it where it was. Placing a
// posted row uses where it was just put instead of a search of the order;
// a wrong place shows here as a wrong current row or RecNo. Rows come in
// the index's order, against it and shuffled, with and without a range that
// leaves some of them out.
TEST(DatasetPlacement, PostedDeletedAndCancelledRowsLeaveTheCursorWhereARecomputationDoes)
{
    enum class Index { Natural, Ascending, Descending };
    enum class Feed { InOrder, Reversed, Shuffled };
    struct Case {
        Index index;
        Feed feed;
        bool range;  // only the rows of N 30 to 80 visible
    };
    std::vector<Case> cases;
    for (Feed feed : {Feed::InOrder, Feed::Reversed, Feed::Shuffled}) {
        cases.push_back({Index::Natural, feed, false});
        for (Index index : {Index::Ascending, Index::Descending})
            for (bool range : {false, true}) cases.push_back({index, feed, range});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
            << "index " << int(c.index) << ", feed " << int(c.feed) << ", range " << c.range);
        quint32 seed = 12345;
        const auto random = [&](quint32 below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % below;
        };
        // Appended keys are even, keys given by an edit odd: every key once.
        std::vector<int> feed;
        for (int k = 2; k <= 120; k += 2) feed.push_back(k);
        if (c.feed == Feed::Reversed) std::reverse(feed.begin(), feed.end());
        if (c.feed == Feed::Shuffled)
            for (size_t i = feed.size(); i > 1; --i) std::swap(feed[i - 1], feed[random(quint32(i))]);
        std::vector<int> editKeys;
        for (int k = 1; k <= 121; k += 2) editKeys.push_back(k);

        TQuery t;
        t.SetFieldDefs({{"N", TFieldType::ftInteger, 0, false}, {"TAG", TFieldType::ftString, 8, false}});
        if (c.index == Index::Natural)
            t.CreateTable();
        else
            t.CreateTable({{"ByN", "N", c.index == Index::Descending ? int(ixDescending) : 0, ""}});
        if (c.range) {
            if (c.index == Index::Descending)
                t.SetRange({80}, {30});
            else
                t.SetRange({30}, {80});
        }

        // The rows aside: key and the order they were made in.
        struct Kept {
            int n;
            int made;
        };
        std::vector<Kept> kept;
        int made = 0;
        const auto visibleKeys = [&] {
            std::vector<Kept> v;
            for (const Kept& k : kept)
                if (!c.range || (k.n >= 30 && k.n <= 80)) v.push_back(k);
            std::sort(v.begin(), v.end(), [&](const Kept& a, const Kept& b) {
                switch (c.index) {
                case Index::Ascending:
                    return a.n < b.n;
                case Index::Descending:
                    return a.n > b.n;
                default:
                    return a.made < b.made;
                }
            });
            std::vector<int> keys;
            for (const Kept& k : v) keys.push_back(k.n);
            return keys;
        };
        const auto rankOf = [&](int n) {
            const std::vector<int> keys = visibleKeys();
            const auto at = std::find(keys.begin(), keys.end(), n);
            return at == keys.end() ? -1 : int(at - keys.begin());
        };
        int current = -1;  // the key of the row expected current, -1 for none
        // The cursor on `current` at its place; a row the dataset chose
        // (a posted row the range leaves out) is taken when visible.
        const auto check = [&](const char* step, int i, bool adopt) {
            SCOPED_TRACE(testing::Message() << "step " << i << ": " << step);
            const std::vector<int> keys = visibleKeys();
            ASSERT_EQ(t.RecordCount(), int(keys.size()));
            if (keys.empty()) {
                EXPECT_EQ(t.RecNo(), 0);
                EXPECT_TRUE(t.Eof() && t.Bof());
                current = -1;
                return;
            }
            if (adopt) current = t.FieldByName("N").AsInteger();
            const int rank = rankOf(current);
            ASSERT_GE(rank, 0) << "the current row " << current << " is not visible";
            EXPECT_EQ(t.FieldByName("N").AsInteger(), current);
            EXPECT_EQ(t.RecNo(), rank + 1);
        };

        size_t nextFeed = 0;
        for (int i = 0; i < 400; ++i) {
            const quint32 op = random(10);
            if (op <= 5 && nextFeed < feed.size()) {
                const int n = feed[nextFeed++];
                t.Append();
                t.FieldByName("N").SetAsInteger(n);
                t.FieldByName("TAG").SetAsString(QString::number(i));
                t.Post();
                kept.push_back({n, made++});
                const bool visible = rankOf(n) >= 0;
                if (visible) current = n;
                check("append", i, !visible);
                if (visible) {
                    EXPECT_FALSE(t.Eof() || t.Bof());
                }
            } else if (op == 6) {
                t.Append();
                t.FieldByName("N").SetAsInteger(999);
                t.Cancel();
                check("cancelled append", i, false);
            } else if (op == 7 && current >= 0) {
                const std::vector<int> keys = visibleKeys();
                const size_t rank = size_t(rankOf(current));
                t.Delete();
                kept.erase(
                    std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.n == current; }));
                const bool wasLast = rank + 1 == keys.size();
                current = keys.size() == 1 ? -1 : wasLast ? keys[rank - 1] : keys[rank + 1];
                check("delete", i, false);
                if (current >= 0) {
                    EXPECT_EQ(t.Eof(), wasLast);
                }
            } else if (op == 8 && current >= 0 && !editKeys.empty()) {
                const size_t pick = random(quint32(editKeys.size()));
                const int n = editKeys[pick];
                editKeys.erase(editKeys.begin() + qsizetype(pick));
                t.Edit();
                t.FieldByName("N").SetAsInteger(n);
                t.Post();
                std::find_if(kept.begin(), kept.end(), [&](const Kept& k) { return k.n == current; })->n = n;
                const bool visible = rankOf(n) >= 0;
                if (visible) current = n;
                check("edited key", i, !visible);
            } else {
                const std::vector<int> keys = visibleKeys();
                const int recNo = int(random(quint32(keys.size() + 2)));
                t.SetRecNo(recNo);
                if (!keys.empty()) current = keys[size_t(std::clamp(recNo, 1, int(keys.size())) - 1)];
                check("move", i, false);
            }
            if (testing::Test::HasFatalFailure()) return;
            if (i % 25 == 24) {
                // Every visible row in its order, then back to the current one.
                std::vector<int> walked;
                for (t.First(); !t.Eof(); t.Next()) walked.push_back(t.FieldByName("N").AsInteger());
                EXPECT_EQ(walked, visibleKeys());
                if (current >= 0) t.SetRecNo(rankOf(current) + 1);
            }
        }
        EXPECT_EQ(nextFeed, feed.size());
    }
}

}  // namespace
