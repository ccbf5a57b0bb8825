/*
 * Checks the plan column tables as plain data, without opening a storage. The table tests step
 * through TPlanTable by casting 0 to Count - 1, so a table added to the enum is visited without a
 * change here. Two tests use no table: one feeds small hand-made entries to PlanEditionApplies,
 * the other converts stock years in both directions. The last test compares the SQLite entries
 * with the column names that SchemaColumns extracts from the schema file, and its own map from
 * plan tables to SQLite tables must grow with the enum.
 */
#include "forest/storage/plan/columns.h"

#include "forest/records/records.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(PlanColumns, EveryEntryNamesAPropertyItsRecordClassPublishes)
{
    // Registered first, because the names are looked up in the record classes and
    // ResolvePlanProperty resolves each class and name only once.
    RegisterForestRecordClasses();
    const QStringList unresolved = UnresolvedPlanProperties();
    EXPECT_TRUE(unresolved.isEmpty()) << unresolved.join(QStringLiteral("\n")).toStdString();
}

TEST(PlanColumns, AFormatStoresEachColumnOfATableOnce)
{
    // Per-format entries replace one another; two entries of one format
    // under one name would write the column twice with different rules.
    for (int t = 0; t < int(TPlanTable::Count); ++t) {
        const TPlanTableInfo& info = PlanColumns(TPlanTable(t));
        // An entry found under another table's tag would give a level the wrong columns.
        EXPECT_EQ(info.table, TPlanTable(t));
        EXPECT_GT(info.count, 0) << info.name;
        for (TPlanFormat format : {TPlanFormat::Lite, TPlanFormat::P98, TPlanFormat::P97, TPlanFormat::Lhp160,
                 TPlanFormat::Exchange, TPlanFormat::ServerPlan, TPlanFormat::Enterprise}) {
            // A fresh set per format, so one name may appear in a Lite entry and again in a 1998
            // entry, but not in two entries that both hold for the same format.
            QSet<QString> seen;
            for (int i = 0; i < info.count; ++i) {
                const TPlanColumn& c = info.cols[i];
                // Entries for a twin alone have no data column and are passed over, so repeated
                // twins are not looked at here.
                if (!c.column || !PlanFormatHas(c, format)) continue;
                const QString name = QString::fromLatin1(c.column).toUpper();
                EXPECT_FALSE(seen.contains(name)) << info.name << "." << c.column << " twice";
                seen.insert(name);
            }
        }
    }
}

TEST(PlanColumns, EditionsLayoutsAndFormatsDecideWhetherAnEntryApplies)
{
    const TPlanColumn both {"A", TPlanKind::Int, "A", nullptr, nullptr, 0};
    const TPlanColumn lite {"A", TPlanKind::Int, "A", nullptr, nullptr, kPlanOnlyLite};
    // Two edition bits on one entry are alternatives: the cases below switch on either one and
    // expect the entry to apply.
    const TPlanColumn park {"A", TPlanKind::Int, "A", nullptr, nullptr, kPlanPark | kPlanMorvel};
    const TPlanColumn parkWrite {
        "A", TPlanKind::Int, "A", nullptr, nullptr, kPlanPark | kPlanEditionWriteOnly};
    const TPlanColumn old {"A", TPlanKind::Int, "A", nullptr, nullptr, kPlanLayout2010};
    const TPlanColumn shared97 {"A", TPlanKind::Int, "A", nullptr, nullptr, kPlanBoth | kPlan97};
    const TPlanColumn only160 {"A", TPlanKind::Int, "A", nullptr, nullptr, kPlan160};
    // The edition bits are 10 to 13 and 26, so quint32 holds them, while the entries' flags reach
    // bit 38 and need quint64.
    struct Case {
        const TPlanColumn* c;
        TPlanFormat format;
        quint32 editions;
        bool writing, layout2011, applies;
    } cases[] = {
        {&both, TPlanFormat::Lite, 0, false, true, true},
        {&both, TPlanFormat::P98, 0, true, true, true},
        {&lite, TPlanFormat::Lite, 0, false, true, true},
        {&lite, TPlanFormat::P98, 0, false, true, false},
        {&park, TPlanFormat::Lite, 0, false, true, false},
        {&park, TPlanFormat::Lite, kPlanMorvel, false, true, true},
        {&park, TPlanFormat::P98, kPlanPark | kPlanTalvo, true, true, true},
        {&parkWrite, TPlanFormat::P98, 0, false, true, true},
        {&parkWrite, TPlanFormat::P98, 0, true, true, false},
        {&old, TPlanFormat::P98, 0, false, true, false},
        {&old, TPlanFormat::P98, 0, false, false, true},
        // The read-only formats store only what names them.
        {&both, TPlanFormat::P97, 0, false, true, false},
        {&both, TPlanFormat::ServerPlan, 0, false, true, false},
        {&shared97, TPlanFormat::P97, 0, false, true, true},
        {&shared97, TPlanFormat::Lite, 0, false, true, true},
        {&shared97, TPlanFormat::Exchange, 0, false, true, false},
        {&only160, TPlanFormat::Lhp160, 0, false, true, true},
        {&only160, TPlanFormat::Lite, 0, false, true, false},
        {&only160, TPlanFormat::P98, 0, false, true, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(PlanEditionApplies(*k.c, k.format, k.editions, k.writing, k.layout2011), k.applies)
            << k.c->flags << " format " << int(k.format) << " editions " << k.editions;
}

TEST(PlanColumns, StockYearIsStoredWithTwoDigitsAndNoYearIsEmpty)
{
    const struct {
        qint64 year, stored;
    } toStored[] = {{0, -1}, {-5, -1}, {2000, 0}, {2003, 3}, {2049, 49}, {1987, 87}, {1950, 50}, {850, 850}};
    for (const auto& c : toStored) EXPECT_EQ(StockYearToStored(c.year), c.stored) << c.year;
    // The turn lies between 49 and 50, so only 1950 to 2049 goes round: 2050 would be stored as 50
    // and read as 1950. A stored 0 is the year 2000, which is why "no year" needs the separate -1.
    const struct {
        qint64 stored, year;
    } fromStored[]
        = {{0, 2000}, {3, 2003}, {49, 2049}, {50, 1950}, {87, 1987}, {99, 1999}, {850, 850}, {2011, 2011}};
    for (const auto& c : fromStored) EXPECT_EQ(StockYearFromStored(c.stored), c.year) << c.stored;
    // Every year the program writes reads back as itself.
    for (qint64 y : {1950, 1987, 1999, 2000, 2003, 2049})
        EXPECT_EQ(StockYearFromStored(StockYearToStored(y)), y) << y;
}

// The SQLite tables of the plan schema and their columns (upper case).
QHash<QString, QSet<QString>> SchemaColumns()
{
    QFile f(QStringLiteral(DX_PLAN_SCHEMA));
    // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. If the
    // file does not open, the result is empty and the caller's check for an empty column set ends
    // the test.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << DX_PLAN_SCHEMA;
    QString sql = QString::fromUtf8(f.readAll());
    // Comments go first: a semicolon inside one would cut the table body short, and a comma would
    // split a definition.
    sql.remove(QRegularExpression(QStringLiteral("--[^\n]*")));
    QHash<QString, QSet<QString>> tables;
    // The body runs to the closing bracket before the first semicolon, so brackets within a column
    // type stay inside it. The statement must have exactly this spacing to match.
    QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+) \\(([^;]*)\\);"));
    for (auto it = create.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        QSet<QString>& cols = tables[m.captured(1).toLower()];
        for (const QString& def : m.captured(2).split(QLatin1Char(','))) {
            // The first word of a piece is the column name: "ODD INTEGER" gives ODD. A table
            // constraint adds its first word as well, which does not matter to a test that only
            // asks whether wanted names are contained.
            const QString name = def.trimmed().section(QLatin1Char(' '), 0, 0);
            if (!name.isEmpty()) cols.insert(name.toUpper());
        }
    }
    return tables;
}

TEST(PlanColumns, EveryColumnSQLiteStoresIsInThePlanSchema)
{
    // A column the table lacks stops a SQLite save: every entry that is not
    // stored "only when present" must be in the tables the schema makes.
    const QHash<QString, QSet<QString>> schema = SchemaColumns();
    const std::map<TPlanTable, const char*> tableOf = {
        {TPlanTable::Header, "lhc"},
        {TPlanTable::HeaderPlots, "lhc"},
        {TPlanTable::Oddeleni, "oddeleni"},
        {TPlanTable::Dilec, "dilec"},
        {TPlanTable::Porost, "porost"},
        {TPlanTable::Prekryv, "prekryv"},
        {TPlanTable::ZvlSt, "zvlst"},
        {TPlanTable::Skupina, "ps"},
        {TPlanTable::ArealPS, "ps"},
        {TPlanTable::ArealBZL, "bezlesi"},
        {TPlanTable::ArealJP, "jine_poz"},
        {TPlanTable::ArealOST, "ost_poz"},
        {TPlanTable::Bezlesi, "bezlesi"},
        {TPlanTable::JinyPozemek, "jine_poz"},
        {TPlanTable::Ostatni, "ost_poz"},
        {TPlanTable::Etaz, "etaz"},
        {TPlanTable::Drevina, "drevina"},
        {TPlanTable::Zalesneni, "zalesneni"},
        {TPlanTable::Poskozeni, "poskoz"},
    };
    // Checked before the loop, because tableOf.at throws for a table without an entry.
    ASSERT_EQ(tableOf.size(), size_t(TPlanTable::Count));
    for (int t = 0; t < int(TPlanTable::Count); ++t) {
        const TPlanTableInfo& info = PlanColumns(TPlanTable(t));
        const QSet<QString> cols = schema.value(QString::fromLatin1(tableOf.at(TPlanTable(t))));
        // A table name the schema lacks gives an empty set; stopping here avoids one failure per
        // column.
        ASSERT_FALSE(cols.isEmpty()) << info.name;
        for (int i = 0; i < info.count; ++i) {
            const TPlanColumn& c = info.cols[i];
            if (!PlanFormatHas(c, TPlanFormat::Lite)) continue;
            // Only kPlanIfPresent excuses a column. One with kPlanWriteIfPresent must still be in
            // the schema, because the reader wants it.
            if (c.column && !(c.flags & kPlanIfPresent)) {
                EXPECT_TRUE(cols.contains(QString::fromLatin1(c.column).toUpper()))
                    << info.name << "." << c.column;
            }
            // The twin is judged by its own flag, so a data column that may be absent does not
            // excuse its twin. Entries for a twin alone are checked here too.
            if (c.twin && !(c.flags & kPlanTwinIfPresent)) {
                EXPECT_TRUE(cols.contains(QString::fromLatin1(c.twin).toUpper()))
                    << info.name << "." << c.twin;
            }
        }
    }
}

}  // namespace
