// The read half of the source conformance suite over the copy of the
// sample unit in the institute's exchange files (read only), checked
// against the data files parsed here: a header of the separators, the
// column names and the row count, then one row a line.
#include "forest/unit/sourceconformance_read_test.h"

#include <QFile>

#include <map>
#include <set>

namespace {

using conformance::MarksKey;
using conformance::TSampled;
using conformance::TStoredRow;

using TFstRow = std::map<QString, QString>;  // column -> value as written

// A data file: its lines as written and, parsed, its rows.
struct TFstFile {
    // Kept without line ends. These are what WriteFst puts back, so an edit made only in rows
    // never reaches the disk.
    QList<QByteArray> lines;
    int countLine = -1;  // the line of the row count
    std::vector<TFstRow> rows;
    // Runs in step with rows: rowLines[i] is the index in lines of the line that rows[i] was
    // parsed from.
    std::vector<int> rowLines;
};

TFstFile ReadFst(const QString& path)
{
    TFstFile out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    out.lines = f.readAll().split('\n');
    // WriteFst joins with CR LF, so a CR left here would be doubled on the way back.
    for (QByteArray& l : out.lines)
        if (l.endsWith('\r')) l.chop(1);
    if (out.lines.size() < 4) return out;
    const QString separator = QString::fromLatin1(out.lines[0]);
    const int columns = out.lines[2].trimmed().toInt();
    QStringList names;
    for (int i = 0; i < columns; ++i) names << QString::fromLatin1(out.lines[3 + i]).trimmed();
    out.countLine = 3 + columns;
    const int count = out.lines.value(out.countLine).trimmed().toInt();
    // The told count decides what is a row, so the empty piece after the last line end is not
    // taken for one; the second test stops at the end of a file shorter than its count.
    for (int i = 0; i < count && out.countLine + 1 + i < out.lines.size(); ++i) {
        const int at = out.countLine + 1 + i;
        const QStringList values = QString::fromLatin1(out.lines[at]).split(separator);
        TFstRow row;
        // A row with too few values gets empty strings for the rest, so each named column is
        // present in the map.
        for (int c = 0; c < names.size(); ++c) row[names[c]] = values.value(c);
        out.rows.push_back(std::move(row));
        out.rowLines.push_back(at);
    }
    return out;
}

void WriteFst(const QString& path, const TFstFile& file)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(file.lines.join("\r\n"));
}

// A column the file lacks and a blank value both come back as an empty string.
QString V(const TFstRow& row, const char* column)
{
    auto it = row.find(QLatin1String(column));
    return it == row.end() ? QString() : it->second.trimmed();
}

// Empty places are kept, so "1,,3" gives three entries and parallel lists stay aligned by index. A
// blank value gives one empty entry, which callers have to skip.
QStringList Many(const TFstRow& row, const char* column) { return V(row, column).split(QLatin1Char(',')); }

// The records the files make: compartments, sub-compartments and stands of
// all three files; from PP.FST a stand's categories, stand groups, storeys,
// their afforestation, species (rows with a species code) and the
// species' damage; barren land and other land a row each.
std::vector<TStoredRow> Records(const QString& folder, TPlanLevel level)
{
    std::vector<TStoredRow> out;
    std::set<QString> seen;
    // True only the first time a key is met. One call serves a single level, so keys of different
    // levels never mix in the set.
    const auto once = [&](const QStringList& key) { return seen.insert(key.join(QLatin1Char('/'))).second; };
    const std::vector<TFstRow> pp = ReadFst(folder + QStringLiteral("/PP.FST")).rows;
    const std::vector<TFstRow> bzl = ReadFst(folder + QStringLiteral("/BZL.FST")).rows;
    const std::vector<TFstRow> jp = ReadFst(folder + QStringLiteral("/JP.FST")).rows;
    // All three files are walked because a stand may have only barren or other land and so no row
    // in PP.FST.
    for (const auto* file : {&pp, &bzl, &jp})
        for (const TFstRow& r : *file) {
            const QStringList stand = {V(r, "ODD"), V(r, "DIL"), V(r, "POR")};
            if (level == TPlanLevel::Oddeleni && once(stand.mid(0, 1)))
                out.push_back({MarksKey(level, stand.mid(0, 1)), {{QStringLiteral("ODD"), stand[0]}}});
            if (level == TPlanLevel::Dilec && once(stand.mid(0, 2)))
                out.push_back({MarksKey(level, stand.mid(0, 2)), {}});
            if (level == TPlanLevel::Porost && once(stand)) out.push_back({MarksKey(level, stand), {}});
        }
    for (const TFstRow& r : pp) {
        const QStringList group = {V(r, "ODD"), V(r, "DIL"), V(r, "POR"), V(r, "PSK")};
        const QStringList storey = group + QStringList {V(r, "ETAZ")};
        const QStringList species = storey + QStringList {V(r, "DR_ZKR")};
        switch (level) {
        case TPlanLevel::Prekryv:
            // The key leaves out PSK: a category named in two groups of the same stand makes one
            // record.
            for (const QString& k : Many(r, "KATEGORIE"))
                if (!k.isEmpty() && once(group.mid(0, 3) + QStringList {k}))
                    out.push_back({MarksKey(level, group.mid(0, 3) + QStringList {k}), {}});
            break;
        case TPlanLevel::Skupina:
            // Several species rows share a group, and the first of them gives the PSK_P that is
            // kept; VEK of a storey below works the same way.
            if (once(group))
                out.push_back({MarksKey(level, group), {{QStringLiteral("PSK_P"), V(r, "PSK_P")}}});
            break;
        case TPlanLevel::Etaz:
            if (once(storey))
                out.push_back({MarksKey(level, storey), {{QStringLiteral("VEK"), V(r, "VEK")}}});
            break;
        case TPlanLevel::Zalesneni: {
            // Codes and areas pair by position: "SM,BK" with "0.5" gives SM the area 0.5 and BK an
            // empty one.
            const QStringList codes = Many(r, "ZAL_DR"), areas = Many(r, "ZAL_P");
            for (int i = 0; i < codes.size(); ++i)
                if (!codes[i].isEmpty() && once(storey + QStringList {codes[i]}))
                    out.push_back({MarksKey(level, storey + QStringList {codes[i]}),
                        {{QStringLiteral("ZAL_P"), areas.value(i)}}});
            break;
        }
        case TPlanLevel::Drevina:
            // No check for repeats here: two rows of the same species in one storey make two
            // records.
            if (!V(r, "DR_ZKR").isEmpty())
                out.push_back({MarksKey(level, species),
                    {{QStringLiteral("ZAST"), V(r, "ZAST")}, {QStringLiteral("VYSKA"), V(r, "VYSKA")}}});
            break;
        case TPlanLevel::Poskozeni: {
            if (V(r, "DR_ZKR").isEmpty()) break;
            const QStringList kinds = Many(r, "POSKOZ_D"), degrees = Many(r, "POSKOZ_R");
            // A skipped kind still uses up its place: kinds "0,3" with degrees "0,2" give one
            // record, kind 3 with degree 2.
            for (int i = 0; i < kinds.size(); ++i)
                if (!kinds[i].isEmpty() && kinds[i] != QLatin1String("0"))
                    out.push_back({MarksKey(level, species + QStringList {kinds[i]}),
                        {{QStringLiteral("POSKOZ_R"), degrees.value(i)}}});
            break;
        }
        default:
            break;
        }
    }
    if (level == TPlanLevel::Bezlesi)
        for (const TFstRow& r : bzl)
            out.push_back({MarksKey(level, {V(r, "ODD"), V(r, "DIL"), V(r, "POR"), V(r, "BZL")}),
                {{QStringLiteral("BZL_P"), V(r, "BZL_P")}}});
    if (level == TPlanLevel::JinyPozemek)
        for (const TFstRow& r : jp)
            out.push_back({MarksKey(level, {V(r, "ODD"), V(r, "DIL"), V(r, "POR"), V(r, "JP")}),
                {{QStringLiteral("JP_P"), V(r, "JP_P")}}});
    return out;
}

// The first species row of PP.FST (its index among the rows).
int FirstSpeciesRow(const TFstFile& pp)
{
    // The result indexes rows; rowLines turns it into a place in lines.
    for (size_t i = 0; i < pp.rows.size(); ++i)
        if (!V(pp.rows[i], "DR_ZKR").isEmpty()) return int(i);
    return -1;
}

// The type the conformance suite is run with: it supplies the sample copy, the records expected
// from the files and two ways to spoil PP.FST. Both of these rewrite the file in the folder given,
// so they belong on a copy, and both return an empty string with the file untouched when there is
// no row to change.
struct FstKind {
    static constexpr TTypDatLHP kKind = IsKvo99a;
    static QString Copy(const std::function<QString(const QString&)>& path)
    {
        // The whole sample tree is copied, but the unit's files lie in its data folder, which is
        // what is returned.
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHCFST/" DX_SAMPLE_UNIT), path(QStringLiteral("root/F")));
        return path(QStringLiteral("root/F/data"));
    }
    static std::vector<TStoredRow> Stored(const QString& folder, TPlanLevel level)
    {
        return Records(folder, level);
    }
    static QString KeyOf(TLesniPrvek& r) { return conformance::DesignationKey(r); }
    // The first name in each entry is a column Records gives out at that level, so a new entry
    // needs its value added there too. The names differ only for damage, POSKOZ_R against
    // POSKOZ_R10.
    static inline const std::vector<TSampled> kSampled
        = {{TPlanLevel::Skupina, "PSK_P", "PSK_P"}, {TPlanLevel::Etaz, "VEK", "VEK"},
            {TPlanLevel::Drevina, "ZAST", "ZAST"}, {TPlanLevel::Drevina, "VYSKA", "VYSKA"},
            {TPlanLevel::Poskozeni, "POSKOZ_R", "POSKOZ_R10"}, {TPlanLevel::Zalesneni, "ZAL_P", "ZAL_P"},
            {TPlanLevel::Bezlesi, "BZL_P", "BZL_P"}, {TPlanLevel::JinyPozemek, "JP_P", "JP_P"}};

    // The first species row twice (the row count told); the key of its record.
    static QString RepeatSpeciesRow(const QString& folder)
    {
        const QString path = folder + QStringLiteral("/PP.FST");
        TFstFile pp = ReadFst(path);
        const int row = FirstSpeciesRow(pp);
        if (row < 0) return {};
        // The copy goes right below its original, which keeps the compartment's rows together. The
        // count line stands above all rows, so countLine still holds after the insertion.
        pp.lines.insert(pp.rowLines[size_t(row)] + 1, pp.lines[pp.rowLines[size_t(row)]]);
        // Without the raised count the last row of the file would fall outside it. rows was parsed
        // before the insertion, hence the one added.
        pp.lines[pp.countLine] = QByteArray::number(int(pp.rows.size()) + 1);
        WriteFst(path, pp);
        const TFstRow& r = pp.rows[size_t(row)];
        // The same six parts, in the same order, as the species key in Records.
        return MarksKey(TPlanLevel::Drevina,
            {V(r, "ODD"), V(r, "DIL"), V(r, "POR"), V(r, "PSK"), V(r, "ETAZ"), V(r, "DR_ZKR")});
    }
    // The site index of the first species row made letters (the share is
    // read as the digits it holds, letters or not).
    static QString DamageValue(const QString& folder)
    {
        const QString path = folder + QStringLiteral("/PP.FST");
        TFstFile pp = ReadFst(path);
        const int row = FirstSpeciesRow(pp);
        if (row < 0) return {};
        const QByteArray header = pp.lines[2].trimmed();
        QList<QByteArray> names = pp.lines.mid(3, header.toInt());
        const int column = int(names.indexOf(QByteArray("BON_A")));
        QList<QByteArray> values = pp.lines[pp.rowLines[size_t(row)]].split(';');
        // Without the column, or with a row too short to reach it, nothing is written.
        if (column < 0 || column >= values.size()) return {};
        values[column] = "xy";
        pp.lines[pp.rowLines[size_t(row)]] = values.join(';');
        WriteFst(path, pp);
        return QStringLiteral("BON_A");
    }
};

}  // namespace

namespace conformance {
using FstKinds = ::testing::Types<FstKind>;
// Each test of the suite runs once per type listed in FstKinds. The macro has to stand in the
// namespace where the suite is defined.
INSTANTIATE_TYPED_TEST_SUITE_P(Exchange, SourceReadConformance, FstKinds);
}  // namespace conformance
