// Loading rows into a Paradox table in one pass: what lands, in which
// order, and that a row the table cannot hold is refused with a message
// naming the table, the field and the value, the table left as it was.
#include "platform/tables/paradoxfill.h"
#include "platform/tables/tables.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::tables;

namespace {

class ParadoxFill : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // A code list keyed by a small integer, as the national lists are, or
    // the same layout without a key.
    QString Create(const QString& file, bool keyed)
    {
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(file);
        t.SetFieldDefs({{"Kod", TFieldType::ftSmallint, 0, keyed}, {"POPIS", TFieldType::ftString, 6, false},
            {"POCET", TFieldType::ftInteger, 0, false}, {"PLOCHA", TFieldType::ftFloat, 0, false}});
        std::vector<TIndexDef> indexes;
        if (keyed) indexes.push_back({QString(), "Kod", ixPrimary | ixUnique, {}});
        t.CreateTable(indexes);
        return dir.path() + "/" + file;
    }

    QStringList Read(const QString& file)
    {
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(file);
        t.Open();
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next()) {
            const TField& area = t.FieldByName("PLOCHA");
            rows << t.FieldByName("Kod").AsString() + "|" + t.FieldByName("POPIS").AsString() + "|"
                    + t.FieldByName("POCET").AsString() + "|"
                    + (area.IsNull() ? QString() : QString::number(area.AsFloat()));
        }
        return rows;
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(ParadoxFill, RowsLandInKeyOrderAndReplaceTheFormerOnes)
{
    const QString path = Create("CIS.DB", true);
    FillParadoxTable(path, {{9, "devět"}, {QStringLiteral("2"), "dva", 20, 1.5}, {-1, "mínus", {}, {}}});
    EXPECT_EQ(Read("CIS.DB"), (QStringList {"-1|mínus||", "2|dva|20|1.5", "9|devět||"}));
    FillParadoxTable(path, {{4, "čtyři", 4}});
    EXPECT_EQ(Read("CIS.DB"), (QStringList {"4|čtyři|4|"}));
    FillParadoxTable(path, {});
    EXPECT_TRUE(Read("CIS.DB").isEmpty());
}

TEST_F(ParadoxFill, TableWithoutKeyKeepsTheGivenOrderAndEqualRows)
{
    const QString path = Create("VOLNA.DB", false);
    FillParadoxTable(path, {{3, "c"}, {1, "a"}, {3, "c"}});
    EXPECT_EQ(Read("VOLNA.DB"), (QStringList {"3|c||", "1|a||", "3|c||"}));
}

// Every refusal leaves the bytes of the table and its index untouched; the
// message says which table, field and value.
TEST_F(ParadoxFill, RowTheTableCannotHoldIsRefusedNamingTableFieldAndValue)
{
    const QString path = Create("PUVOD.DB", true);
    FillParadoxTable(path, {{1, "první"}});
    const QByteArray table = Bytes(path), index = Bytes(dir.path() + "/PUVOD.PX");
    ASSERT_FALSE(index.isEmpty());
    const struct {
        std::vector<std::vector<QVariant>> rows;
        QStringList inMessage;
    } cases[] = {
        {{{2, "b"}, {QStringLiteral("A"), "áčko"}}, {"PUVOD.DB", "Kod", "'A'"}},
        {{{70000, "x"}}, {"PUVOD.DB", "Kod", "70000"}},
        {{{3, "x", QStringLiteral("mnoho")}}, {"PUVOD.DB", "POCET", "mnoho"}},
        {{{3, "x", {}, QStringLiteral("1,2,3")}}, {"PUVOD.DB", "PLOCHA"}},
        {{{3, "sedmznk"}}, {"PUVOD.DB", "POPIS", "sedmznk"}},
        {{{3, "x", 1, 1.0, 5}}, {"PUVOD.DB", "more values"}},
        {{{3, "x"}, {3, "y"}}, {"PUVOD.DB", "same primary key"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inMessage.join(' ').toStdString());
        try {
            FillParadoxTable(path, c.rows);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            for (const QString& part : c.inMessage)
                EXPECT_TRUE(e.Message().contains(part)) << e.Message().toStdString();
        }
        EXPECT_EQ(Bytes(path), table);
        EXPECT_EQ(Bytes(dir.path() + "/PUVOD.PX"), index);
    }
    EXPECT_EQ(Read("PUVOD.DB"), (QStringList {"1|první||"}));
}

}  // namespace
