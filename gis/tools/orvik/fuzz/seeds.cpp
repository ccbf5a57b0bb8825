// Writes the seeds of the Orvik fuzz targets: orvik_fuzz_seeds DIR makes
// DIR/znacky (catalogue tables, one folder's "znacky.dbf" a file) and
// DIR/led30 (older model files with Orvik property records) afresh.
#include "core/registration.h"
#include "core/stream/fuzz/seedwriter.h"
#include "core/stream/registration.h"
#include "gis/tools/orvik/led30file_test.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>

#include <cstdio>

using namespace dx::tables;
using dx::orvik_test::TOldModelFile;

namespace {

// Makes one dBase table whose contents follow from row and field number alone, so a rerun gives
// the same values. With no rows the loop is skipped and the table has its field definitions only.
void WriteTable(const QString& dir, const QString& name, const std::vector<TFieldDef>& defs, int rows)
{
    TTable t;
    t.SetDatabaseName(dir);
    t.SetTableName(name);
    t.SetTableType(TTable::TTableType::ttDBase);
    t.SetFieldDefs(defs);
    t.CreateTable();
    t.Open();
    // Row r takes entry r % 6, so six rows meet each value once. Besides the letters L, B and P
    // there are a whole word, an empty text and the letter T.
    const char* types[] = {"L", "B", "P", "Linie", "", "T"};
    for (int r = 0; r < rows; ++r) {
        t.Append();
        for (int i = 0; i < t.FieldCount(); ++i) {
            TField& f = t.Fields(i);
            // Tested before the data type: TYP_OBJEKT is itself a text field and would otherwise
            // get the "druh" text of the next branch.
            if (f.FieldName() == u"TYP_OBJEKT")
                f.SetAsString(QString::fromLatin1(types[r % 6]));
            else if (f.DataType() == TFieldType::ftString)
                f.SetAsString(QStringLiteral("druh %1 žluť").arg(r));
            else
                f.SetAsInteger(r * 7 + i);
        }
        t.Post();
    }
}

// True only when the file opened and took all the bytes; a short write counts as a failure. An
// existing file is overwritten.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A model with point, area and text property records. Records refer to each other by the numbers
// that Class and Element return, so whatever is referred to has to be written first.
QByteArray PointAndAreaModel()
{
    TOldModelFile f;
    const int layer = f.Class(QStringLiteral("TOwnerEntity"), {{QStringLiteral("Name"), tkLString}});
    const int point = f.Class(QStringLiteral("TPointElement"), {{QStringLiteral("Attr"), tkClass}});
    const int area = f.Class(QStringLiteral("TAreaElement"), {{QStringLiteral("Attr"), tkClass}});
    // Spelled in lower case on purpose of the lookup: the loader's class mapping ignores case. No
    // element below gives a value for Symbol.
    const int pprops = f.Class(QStringLiteral("torvikpointprops"),
        {{QStringLiteral("Druh"), tkInteger}, {QStringLiteral("Znacka"), tkInteger},
            {QStringLiteral("Symbol"), tkChar}});
    const int aprops = f.Class(QStringLiteral("TOrvikAreaProps"),
        {{QStringLiteral("Barva"), tkInteger}, {QStringLiteral("Znacka"), tkInteger}});
    const int tprops = f.Class(QStringLiteral("TOrvikTextProps"), {{QStringLiteral("Height"), tkFloat}});
    const int p = f.Element(pprops, {TOldModelFile::Int(0, 30), TOldModelFile::Int(1, 104)});
    const int a = f.Element(aprops, {TOldModelFile::Int(0, 2), TOldModelFile::Int(1, 7)});
    // A record with no values at all, which no geometry refers to; only the layer lists it.
    const int t = f.Element(tprops, {});
    const int pt = f.Element(point, {TOldModelFile::Ref(0, p)});
    const int ar = f.Element(area, {TOldModelFile::Ref(0, a)});
    // The second point referring to record p. The elements are numbered from 0 in writing order,
    // so points 3 and 5 both name record 0, and the loader has two geometries for one Orvik
    // element.
    const int pt2 = f.Element(point, {TOldModelFile::Ref(0, p)});
    // Written last because its child list needs the numbers of all the others, 0 to 5; it becomes
    // element 6.
    f.Element(layer, {TOldModelFile::Text(0, QStringLiteral("BOD"))}, {p, a, t, pt, ar, pt2});
    return f.Bytes();
}

}  // namespace

int main(int argc, char** argv)
{
    const QString dir = dx::fuzz::SeedFolder(argc, argv, "orvik_fuzz_seeds");
    // Exit code 2 means no folder to write to; later failures end with 1.
    if (dir.isEmpty()) return 2;
    RegisterCoreClasses();
    RegisterStreamClasses();
    const QString tables = dir + QStringLiteral("/znacky");
    const QString models = dir + QStringLiteral("/led30");
    if (!QDir().mkpath(tables) || !QDir().mkpath(models)) return 1;
    // Each table is written as znacky.dbf in a folder of its own, then
    // moved to a seed file of its name.
    struct {
        // Becomes the seed's file name, with ".dbf" added.
        const char* name;
        std::vector<TFieldDef> defs;
        // Twelve rows go through the six TYP_OBJEKT values twice and six rows once; 0 leaves a
        // table without records. The "texts" table also declares KOD_OBJEKT as text and DISP_ZNAC
        // as a float, where "full" has integers.
        int rows;
    } kinds[] = {
        {"full",
            {{"NAZEV", TFieldType::ftString, 30, false}, {"KOD_OBJEKT", TFieldType::ftInteger, 0, false},
                {"DISP_BARVA", TFieldType::ftInteger, 0, false},
                {"DISP_ZNAC", TFieldType::ftInteger, 0, false},
                {"TYP_OBJEKT", TFieldType::ftString, 10, false}, {"TRIDA", TFieldType::ftString, 10, false},
                {"REZERVA", TFieldType::ftInteger, 0, false}},
            12},
        {"texts",
            {{"NAZEV", TFieldType::ftString, 12, false}, {"KOD_OBJEKT", TFieldType::ftString, 6, false},
                {"TYP_OBJEKT", TFieldType::ftString, 1, false}, {"DISP_ZNAC", TFieldType::ftFloat, 0, false}},
            6},
        {"empty", {{"NAZEV", TFieldType::ftString, 10, false}}, 0},
    };
    for (const auto& k : kinds) {
        // Lies inside the target folder, so the move to the seed's name is a plain rename.
        const QString work = tables + QStringLiteral("/work");
        if (!QDir().mkpath(work)) return 1;
        try {
            // The TTable lives only inside this call, so it is gone before its file is renamed.
            WriteTable(work, QStringLiteral("znacky.dbf"), k.defs, k.rows);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orvik_fuzz_seeds: %s: %s\n", k.name, e.what());
            return 1;
        }
        // QFile::rename does not overwrite: a seed of that name already in place ends the run with
        // 1.
        if (!QFile::rename(work + QStringLiteral("/znacky.dbf"),
                tables + QLatin1Char('/') + QLatin1String(k.name) + QStringLiteral(".dbf")))
            return 1;
        // Clears whatever else the table left beside the moved file, so the next kind starts in an
        // empty folder.
        QDir(work).removeRecursively();
    }
    // The first failed write stops the chain. "line" and "lower" differ only in the case of the
    // property class's name.
    if (!Write(models + QStringLiteral("/line.kvr"), dx::orvik_test::OrvikLineModel())
        || !Write(models + QStringLiteral("/lower.kvr"),
            dx::orvik_test::OrvikLineModel(QStringLiteral("torviklineprops")))
        || !Write(models + QStringLiteral("/points.kvr"), PointAndAreaModel()))
        return 1;
    return 0;
}
