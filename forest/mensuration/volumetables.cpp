/*
 * Turns tab-separated text files into volume tables held in one shared state that the free
 * functions build, search and release. LoadULTVolumeTables drives the work: CreateULTSpecies makes
 * empty tables from the names in the form-height file, LoadULTFormHeights reads that file again
 * for their value rows, and NaplnTab fills each table's diameter grid from its own file. The
 * tables must exist before the heights are loaded, because rows are matched to them by name. Read
 * errors travel as exceptions up to the driver, which turns them into problem texts.
 */
#include "forest/mensuration/volumetables.h"

#include "core/model/element.h"
#include "core/text/textutils.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kSpeciesFile = QStringLiteral("ULT_Dreviny.txt");
const QString kFormHeightsFile = QStringLiteral("HT_VV.txt");

struct ULTState {
    TULTSpeciesList tables;
    QStringList speciesLines;
};

ULTState& State()
{
    static ULTState state;
    return state;
}

// An integer cell; the fallback when the trimmed text is no integer.
int CellInt(const QString& cell, int fallback)
{
    bool ok = false;
    const int value = cell.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QStringList Cells(const QString& line) { return line.split(QLatin1Char('\t')); }

// Column heights of a header line (its first cell is a label).
std::vector<double> HeaderHeights(const QString& line)
{
    const QStringList cells = Cells(line);
    std::vector<double> heights;
    for (int i = 1; i < cells.size(); ++i) heights.push_back(CellInt(cells[i], -1));
    return heights;
}

double NextStep(const std::vector<double>& heights, size_t column)
{
    return column + 1 < heights.size() ? heights[column + 1] - heights[column] : 0;
}

QString FilePath(const QString& name) { return dx::paths::resolve(GetULTFolder() + name); }

} // namespace

// ---- TDrevinaULT -------------------------------------------------------------------

void TDrevinaULT::ClearTl() { Tloustky.clear(); }

// Blank lines are filtered out first, so row 0 is the header and rows 1 and 2 are the first two
// diameters, which the j tests below rely on. Refilling replaces the grid but leaves VytV alone.
void TDrevinaULT::NaplnTab(const QStringList& lines)
{
    ClearTl();
    dmin = dmax = ddif = 0;
    QStringList rows;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) rows << line;
    if (rows.isEmpty()) return;

    const std::vector<double> heights = HeaderHeights(rows.first());
    // Provisional limits from the header; they stand only when no diameter row follows.
    dr_hmin = heights.empty() ? 0 : heights.front();
    dr_hmax = heights.empty() ? 0 : heights.back();
    dr_hdif = heights.size() >= 2 ? heights[1] - heights[0] : 0;

    for (int j = 1; j < rows.size(); ++j) {
        const QStringList cells = Cells(rows[j]);
        TTloustka row;
        row.d = CellInt(cells[0], 0);
        bool filled = false;
        for (size_t i = 0; i < heights.size(); ++i) {
            // Cell 0 holds the diameter, hence the shift by one. A line that ends early reads as
            // empty cells, so every row gets one value per header column.
            const QString cell = int(i) + 1 < cells.size() ? cells[int(i) + 1].trimmed() : QString();
            if (cell.isEmpty()) {
                // Under the heights 20, 22, 24, 26 the line "30, empty, 120, 135" gives -1, 1.2,
                // 1.35, -2.
                row.v.push_back(filled ? kULTEmptyAfterFirst : kULTEmptyBeforeFirst);
                continue;
            }
            // Text that is no integer still counts as filled, with the value 0, and so can set the
            // row's height limits.
            row.v.push_back(CellInt(cell, 0) / 100.0);
            if (!filled) {
                filled = true;
                row.hmin = heights[i];
                row.hdif = NextStep(heights, i);
                row.ihmin = int(i);
            }
            // Overwritten at each filled cell, so the last one remains, even after a gap.
            row.hmax = heights[i];
            row.ihmax = int(i);
        }
        if (j == 1) dmin = row.d;
        // Taken from the first two rows only: 26 and 30 give 4. With a single row it stays 0.
        if (j == 2) ddif = row.d - dmin;
        dmax = row.d;
        Tloustky.push_back(std::move(row));
    }
    // The lower limit and step come from the first row and the upper limit from the last; the rows
    // between are not searched.
    if (!Tloustky.empty()) {
        dr_hmin = Tloustky.front().hmin;
        dr_hdif = Tloustky.front().hdif;
        dr_hmax = Tloustky.back().hmax;
    }
}

// ---- The program-wide set ---------------------------------------------------------------

QString GetULTFolder()
{
    QString folder = dx::paths::resolve(ExpandRootPath(QStringLiteral("ObjULT")));
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

QStringList ReadULTTextFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString()));
    const QString text = dx::encoding::fromCodePage(f.readAll(), "CP1250");
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A final line end leaves one empty string after the split; only that one goes, and an empty
    // file yields no lines.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

void CreateULTSpecies()
{
    FreeULTSpecies();
    ULTState& s = State();
    s.speciesLines.clear();
    s.speciesLines = ReadULTTextFile(FilePath(kSpeciesFile));
    QStringList lines = ReadULTTextFile(FilePath(kFormHeightsFile));
    if (!lines.isEmpty()) lines.removeFirst();
    for (const QString& line : lines) {
        const QString name = line.section(QLatin1Char('\t'), 0, 0).trimmed();
        // A blank line names no table (it would look for "HT_.txt").
        if (name.isEmpty()) continue;
        auto table = std::make_unique<TDrevinaULT>();
        table->drevina = name;
        table->tmin = 0;
        // Names matched by no branch below keep 0 to INT_MAX. Each branch changes only the limits
        // that differ, so JD_121 stays open above.
        table->tmax = INT_MAX;
        // Fir and pine are tabled by age class.
        if (name == QLatin1String("JD_41") || name == QLatin1String("BO_41")) {
            table->tmax = 80;
        } else if (name == QLatin1String("JD_81")) {
            table->tmin = 81;
            table->tmax = 120;
        } else if (name == QLatin1String("JD_121")) {
            table->tmin = 121;
        } else if (name == QLatin1String("BO_81")) {
            table->tmin = 81;
        }
        table->fname = QStringLiteral("HT_") + name + QStringLiteral(".txt");
        s.tables.push_back(std::move(table));
    }
}

// Appends to each VytV without clearing it, so it needs tables freshly made by CreateULTSpecies.
void LoadULTFormHeights()
{
    const QStringList lines = ReadULTTextFile(FilePath(kFormHeightsFile));
    if (lines.isEmpty()) return;
    const std::vector<double> heights = HeaderHeights(lines.first());
    for (int j = 1; j < lines.size(); ++j) {
        const QStringList cells = Cells(lines[j]);
        const int index = FindULTSpeciesIndex(cells[0].trimmed());
        if (index < 0) continue;
        TTloustka& row = State().tables[size_t(index)]->VytV;
        for (size_t i = 0; i < heights.size() && int(i) + 1 < cells.size(); ++i) {
            const QString cell = cells[int(i) + 1].trimmed();
            // Empty cells leave no placeholder here, unlike in the diameter rows, so ihmin and
            // ihmax are positions in v and not header columns. Under 10, 12, 14, 16 the cells
            // "empty, 510, empty, 690" give v = 5.1, 6.9 with hmin 12, hmax 16, ihmin 0 and ihmax
            // 1.
            if (cell.isEmpty()) continue;
            row.v.push_back(CellInt(cell, 0) / 100.0);
            const int position = int(row.v.size()) - 1;
            if (row.ihmin < 0) {
                row.hmin = heights[i];
                row.hdif = NextStep(heights, i);
                row.ihmin = position;
            }
            row.hmax = heights[i];
            row.ihmax = position;
        }
    }
}

QStringList LoadULTVolumeTables()
{
    QStringList problems;
    // Without the folder every file of the set is missing: one report says
    // so, instead of one for each file looked for in it.
    const QString folder = GetULTFolder();
    if (!QFileInfo(folder).isDir()) {
        FreeULTSpecies();
        // FreeULTSpecies drops only the tables, so the species lines of an earlier load are
        // cleared separately.
        State().speciesLines.clear();
        problems << QStringLiteral("The folder of the volume tables \"%1\" does not exist.").arg(folder);
        return problems;
    }
    try {
        CreateULTSpecies();
    } catch (const Exception& e) {
        FreeULTSpecies();
        problems << e.Message();
        return problems;
    }
    try {
        LoadULTFormHeights();
    } catch (const Exception& e) {
        problems << e.Message();
    }
    TULTSpeciesList& tables = State().tables;
    for (auto it = tables.begin(); it != tables.end();) {
        try {
            (*it)->NaplnTab(ReadULTTextFile(FilePath((*it)->fname)));
            ++it;
        } catch (const Exception& e) {
            problems << e.Message();
            // erase returns the following element, so the iterator advances only on success. Later
            // tables move down one index.
            it = tables.erase(it);
        }
    }
    return problems;
}

// The comparison is case-sensitive. An index holds only until the set is next loaded, trimmed or
// freed.
int FindULTSpeciesIndex(const QString& name)
{
    const TULTSpeciesList& tables = State().tables;
    for (size_t i = 0; i < tables.size(); ++i)
        if (tables[i]->drevina == name) return int(i);
    return -1;
}

void FreeULTSpecies() { State().tables.clear(); }

const TULTSpeciesList& ULTSpecies() { return State().tables; }

const QStringList& ULTSpeciesLines() { return State().speciesLines; }
