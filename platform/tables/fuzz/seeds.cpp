// Writes a few small valid tables of every field type the layer writes, as
// seeds of the table fuzzers: table_fuzz_seeds DIR makes DIR/paradox and
// DIR/dbase afresh, one table per file and nothing else (the fuzzers read
// every file there as a table).
#include "platform/tables/tables.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace dx::tables;

namespace {

// Creates one table through the table layer itself and fills it with values that depend only on
// the row and column numbers, so a new run gives the same rows. An EDatabaseError passes through
// to main.
void writeTable(const QString& dir, const QString& name, const std::vector<TFieldDef>& defs,
    const std::vector<TIndexDef>& indexes, int rows)
{
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(name);
    t.SetFieldDefs(defs);
    t.CreateTable(indexes);
    t.Open();
    for (int r = 0; r < rows; ++r) {
        t.Append();
        for (int i = 0; i < t.FieldCount(); ++i) {
            TField& f = t.Fields(i);
            // The nulls run diagonally: row 0 skips column 4, row 1 column 3, and row 4 column 0.
            // An auto-increment field is left for the table to number.
            if ((r + i) % 5 == 4 || f.DataType() == TFieldType::ftAutoInc) continue;  // some nulls
            switch (f.DataType()) {
            case TFieldType::ftString:
                // The text starts with the row number because a short field cuts its end off: in
                // KOD, six characters wide, row 0 keeps "r0 žlu". The keys of KEYED.DB therefore
                // stay distinct, and just one of its five rows has a null key.
                f.SetAsString(QStringLiteral("r%1 žluť").arg(r));
                break;
            case TFieldType::ftDate:
                // The month stays within 1 to 12 and day 1 exists in each of them, so the date is
                // valid for any small row number.
                f.SetAsDateTime(QDateTime(QDate(2000 + r, 1 + r % 12, 1), QTime()));
                break;
            case TFieldType::ftTime:
                f.SetValue(QTime(r % 24, 30));
                break;
            case TFieldType::ftDateTime:
                f.SetAsDateTime(QDateTime(QDate(1999, 12, 31), QTime(23, r % 60)));
                break;
            case TFieldType::ftBoolean:
                f.SetAsBoolean(r % 2);
                break;
            default:
                // The remaining types, whole numbers included, get multiples of 1.5.
                f.SetAsFloat(r * 1.5);
                break;
            }
        }
        t.Post();
    }
}

}  // namespace

// Returns 2 for a wrong call and 1 when a folder, a table or the final clearing fails, so a build
// step can tell that the seeds are incomplete.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: table_fuzz_seeds DIR\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString px = root + QStringLiteral("/paradox"), db = root + QStringLiteral("/dbase");
    for (const QString& dir : {px, db}) {
        // Removing comes before making, so a seed left by an earlier run under another name does
        // not survive. A folder that does not exist yet counts as removed.
        if (!QDir(dir).removeRecursively() || !QDir().mkpath(dir)) {
            std::fprintf(stderr, "table_fuzz_seeds: cannot make the folder %s afresh\n", qPrintable(dir));
            return 1;
        }
    }
    // These types go into the tables of both formats; the ones added below go into a Paradox table
    // alone.
    const std::vector<TFieldDef> all = {
        {QStringLiteral("KOD"), TFieldType::ftString, 6, false},
        {QStringLiteral("N"), TFieldType::ftInteger, 0, false},
        {QStringLiteral("S"), TFieldType::ftSmallint, 0, false},
        {QStringLiteral("F"), TFieldType::ftFloat, 0, false},
        {QStringLiteral("D"), TFieldType::ftDate, 0, false},
        {QStringLiteral("B"), TFieldType::ftBoolean, 0, false},
    };
    std::vector<TFieldDef> paradoxOnly = all;
    paradoxOnly.push_back({QStringLiteral("C"), TFieldType::ftCurrency, 0, false});
    paradoxOnly.push_back({QStringLiteral("T"), TFieldType::ftTime, 0, false});
    paradoxOnly.push_back({QStringLiteral("TS"), TFieldType::ftDateTime, 0, false});
    paradoxOnly.push_back({QStringLiteral("BCD"), TFieldType::ftBCD, 2, false});
    paradoxOnly.push_back({QStringLiteral("A"), TFieldType::ftAutoInc, 0, false});
    try {
        writeTable(px, QStringLiteral("EMPTY.DB"), all, {}, 0);
        writeTable(px, QStringLiteral("SMALL.DB"), all, {}, 3);
        writeTable(px, QStringLiteral("KEYED.DB"), all,
            {{QString(), QStringLiteral("KOD"), ixPrimary, QString()}}, 5);
        // Four rows are fewer than the five-row cycle of nulls, so each column that is filled here
        // has at most one null.
        writeTable(px, QStringLiteral("TYPES.DB"), paradoxOnly, {}, 4);
        writeTable(px, QStringLiteral("BLOCKS.DB"), {all[0], all[1]}, {}, 200);
        writeTable(db, QStringLiteral("EMPTY.DBF"), all, {}, 0);
        writeTable(db, QStringLiteral("SMALL.DBF"), all, {}, 3);
        writeTable(db, QStringLiteral("MORE.DBF"), {all[0], all[1]}, {}, 40);
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "table_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    // The fuzzers read files of one name: the .PX index beside a keyed
    // table and the code-page files beside the dBase tables are no seeds.
    for (const QString& dir : {px, db}) {
        // The list of names is complete before the loop starts, so removing files does not disturb
        // it.
        for (const QString& name : QDir(dir).entryList(QDir::Files)) {
            // Both endings are needed, as a name ending in ".DBF" does not end in ".DB". KEYED.PX
            // matches neither and is removed.
            if (name.endsWith(QStringLiteral(".DB"), Qt::CaseInsensitive)
                || name.endsWith(QStringLiteral(".DBF"), Qt::CaseInsensitive))
                continue;
            if (!QFile::remove(dir + QLatin1Char('/') + name)) {
                std::fprintf(
                    stderr, "table_fuzz_seeds: cannot remove %s/%s\n", qPrintable(dir), qPrintable(name));
                return 1;
            }
        }
    }
    return 0;
}
