// The common dataset's reads by reference and its rows version, on an
// in-memory dataset (the same code serves every back end).
#include "platform/tables/tables.h"

#include <QTemporaryDir>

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

}  // namespace
