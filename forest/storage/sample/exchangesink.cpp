/*
 * Collects the generator's rows for one sample unit and writes them out as exchange files. Row
 * sorts the records into maps keyed by their own ID or, for child records, by the parent's ID in
 * VAZBA; Finish then walks the storeys in arrival order and joins group, stand, species,
 * afforestation and damage back into flat rows. Nothing reaches the disk before Finish, so it has
 * to be called after the last Row. The helpers at the top turn typed values into text, and both
 * kinds of file end in TFstFile::Save, which puts a file in place by renaming a complete temporary
 * one.
 */
#include "forest/storage/sample/exchangesink.h"

#include "platform/encoding/codepage.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace dx::sample {

namespace {

// Null becomes an empty string, so in a file it cannot be told from an empty text.
std::string Text(const TSampleValue& v)
{
    switch (v.kind) {
    case TSampleValue::Kind::Null:
        return {};
    case TSampleValue::Kind::Int:
        return std::to_string(v.i);
    case TSampleValue::Kind::Real: {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6f", v.r);
        // Six decimals are printed and the trailing zeros cut: 12.500000 gives "12.5". A whole
        // number loses its point as well: 100.000000 becomes "100." and then "100". The zeros
        // before the point stay, because the cutting stops at the point.
        std::string s = buf;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
    case TSampleValue::Kind::Text:
        return v.s;
    }
    return {};
}

// A column the record lacks gives the same empty text as a Null value, so callers may ask for a
// column without checking that it is there.
std::string Get(const std::map<std::string, TSampleValue>& values, const std::string& column)
{
    const auto it = values.find(column);
    return it == values.end() ? std::string() : Text(it->second);
}

// Gives -1 when the column is missing. The integer member is read without looking at the kind, so
// the key columns ID and VAZBA have to arrive as Int.
std::int64_t Id(const std::map<std::string, TSampleValue>& values, const char* column)
{
    const auto it = values.find(column);
    return it == values.end() ? -1 : it->second.i;
}

// A column of a file: its name, and whether its values are written in
// code page 852 (names and notes).
struct TCol {
    // The pointer is only borrowed: the characters it points to must outlive the column list and
    // the TFstFile made from it.
    const char* name;
    bool cp852 = false;
};

// One exchange data file: the header and the rows (UTF-8 values, one per
// column), written at once.
class TFstFile {
public:
    explicit TFstFile(std::vector<TCol> columns) : m_columns(std::move(columns)) {}
    void Add(std::vector<std::string> row) { m_rows.push_back(std::move(row)); }
    // The header is the field separator, the separator inside multi-valued fields, the number of
    // columns, their names one per line, and the number of rows. The counts come from the stored
    // vectors, so they agree with the lines that follow.
    void Write(const fs::path& path) const
    {
        QByteArray out;
        auto line = [&out](const QByteArray& text) {
            out += text;
            out += "\r\n";
        };
        line(";");
        line(",");
        line(QByteArray::number(qsizetype(m_columns.size())));
        for (const TCol& c : m_columns) line(c.name);
        line(QByteArray::number(qsizetype(m_rows.size())));
        for (const auto& row : m_rows) {
            QByteArray r;
            // The loop runs over the columns, not over the row: a short row is filled up with
            // empty fields and surplus values are dropped, so each line has the number of fields
            // the header announces.
            for (size_t i = 0; i < m_columns.size(); ++i) {
                if (i) r += ';';
                const QString v = QString::fromStdString(i < row.size() ? row[i] : std::string());
                r += dx::encoding::toCodePage(v, m_columns[i].cp852 ? "CP852" : "CP1250");
            }
            line(r);
        }
        Save(path, out);
    }
    // Static so that WriteCodeList, which has another header, can use the same way of replacing a
    // file.
    static void Save(const fs::path& path, const QByteArray& bytes)
    {
        const fs::path temporary = path.string() + ".tmp";
        {
            // The inner block closes the stream before the rename below. When a write error is
            // seen, the exception leaves before the rename, and a file already standing under the
            // final name stays as it was.
            std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
            f.write(bytes.constData(), bytes.size());
            if (!f) throw TSampleError("cannot write " + temporary.string());
        }
        fs::rename(temporary, path);
    }

private:
    std::vector<TCol> m_columns;
    std::vector<std::vector<std::string>> m_rows;
};

// A code-list file: name, columns, separator, rows; texts in code page 852.
void WriteCodeList(const fs::path& path, const std::string& name, const std::vector<std::string>& columns,
    const std::vector<std::map<std::string, TSampleValue>>& rows)
{
    // The header order differs from TFstFile: here the list's name and the columns come first, and
    // the field separator follows them. There is no line for a multi-value separator.
    QByteArray out;
    auto line = [&out](const QByteArray& text) {
        out += text;
        out += "\r\n";
    };
    line(dx::encoding::toCodePage(QString::fromStdString(name), "CP852"));
    line(QByteArray::number(qsizetype(columns.size())));
    for (const std::string& c : columns) line(QByteArray::fromStdString(c));
    line(";");
    line(QByteArray::number(qsizetype(rows.size())));
    for (const auto& row : rows) {
        QByteArray r;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) r += ';';
            r += dx::encoding::toCodePage(QString::fromStdString(Get(row, columns[i])), "CP852");
        }
        line(r);
    }
    TFstFile::Save(path, out);
}

// An empty list gives an empty field and a single value stands without a comma; "a" and "b" give
// "a,b".
std::string Join(const std::vector<std::string>& parts)
{
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) s += (i ? "," : "") + parts[i];
    return s;
}

}  // namespace

// Only the path is put together here; the directories are made in Finish.
TExchangeSink::TExchangeSink(const fs::path& root, const std::string& unitCode)
    : m_dir(root / "LHCFST" / unitCode / "data")
{
}

// Keeps a record under the key by which Finish will look for it. Parents and children may arrive
// in either order, since the links are followed only in Finish; records of other tables or
// databases are ignored.
void TExchangeSink::Row(TSampleDatabase database, const std::string& table, const TSampleRow& row)
{
    TValues v;
    // If a column occurs twice in a row, the later value replaces the earlier one.
    for (const auto& [column, value] : row.cells) v[column] = value;
    if (database == TSampleDatabase::Phs) {
        if (table == "TAB_HS" || table == "orgur1" || table == "orgur2" || table == "OLH" || table == "MAJETKY")
            m_codeTables[table].push_back(std::move(v));
        return;
    }
    if (database != TSampleDatabase::Plan) return;
    if (table == "lhc")
        m_lhc = std::move(v);
    else if (table == "porost")
        m_stands[Id(v, "ID")] = std::move(v);
    else if (table == "prekryv")
        m_categories[Id(v, "VAZBA")].push_back(Get(v, "KTG_STR"));
    else if (table == "ps")
        m_groups[Id(v, "ID")] = std::move(v);
    else if (table == "etaz") {
        m_storeys[Id(v, "ID")] = v;
        // This list sets the order of the storeys in PP.FST. The record is moved here last, after
        // the copy above has been taken from it.
        m_storeyOrder.push_back(std::move(v));
    } else if (table == "drevina")
        m_species[Id(v, "VAZBA")].push_back(std::move(v));
    else if (table == "zalesneni")
        m_afforestation[Id(v, "VAZBA")].push_back(std::move(v));
    else if (table == "poskoz")
        m_damage[Id(v, "VAZBA")].push_back(std::move(v));
    else if (table == "bezlesi")
        m_bzl.push_back(std::move(v));
    else if (table == "jine_poz")
        m_jp.push_back(std::move(v));
}

// The files are replaced one after another. If one cannot be written, the exception leaves those
// before it new and those after it as they were.
void TExchangeSink::Finish()
{
    fs::create_directories(m_dir);
    const std::string lhcKod = Get(m_lhc, "LHC_KOD");

    // The unit header.
    {
        const std::vector<TCol> cols = {{"LHC_KOD"}, {"LHC_NAZ", true}, {"LHP_OD"}, {"LHP_DO"}, {"ETAT_TV"},
            {"ETAT_TO"}, {"ETAT_TVYB"}, {"TEZ_PROC"}, {"NOR_PAS"}, {"LHC_PN_PRO"}, {"LHC_IND"}, {"LHC_MAX"},
            {"LHP_Z_OD"}, {"LHP_Z_DO"}, {"LHP_LIC"}, {"LHP_Z_LIC"}, {"MVYCH_DO40"}};
        TFstFile f(cols);
        std::vector<std::string> row;
        // The row is built from the column list itself, so values and header cannot get out of
        // step when a column is added or moved.
        for (const TCol& c : cols) row.push_back(Get(m_lhc, c.name));
        f.Add(row);
        f.Write(m_dir / "LHC.FST");
    }

    // The stands: one row per species, or per storey without species.
    {
        const std::vector<TCol> cols = {{"LHC_KOD"}, {"ODD"}, {"DIL"}, {"POR"}, {"SDR_POR"}, {"MAJ_KOD"},
            {"MAJ_DRUH"}, {"KATEGORIE"}, {"KAT_SPEC"}, {"PAS_OHR"}, {"LES_OBL"}, {"OLH"}, {"POR_TEXT", true},
            {"PSK"}, {"PSK_P0"}, {"PSK_V"}, {"PSK_P"}, {"KVAL_P"}, {"KU_KOD"}, {"LES_URAD"}, {"SLT"}, {"LT"},
            {"TER_TYP"}, {"PRIB_VZD"}, {"HOSP_ZP"}, {"DAN"}, {"PSK_TEXT", true}, {"ETAZ"}, {"ETAZ_PS"},
            {"ETAZ_PP"}, {"HS"}, {"OBMYTI"}, {"OBN_DOBA"}, {"POC_OBNOVY"}, {"MZD"}, {"VEK"}, {"ZAKM"},
            {"HOSP_TV"}, {"PRO_P"}, {"PRO_NAL"}, {"PRO_POC"}, {"TV_P"}, {"TV_NAL"}, {"TV_POC"}, {"TO_P"},
            {"TO_NAL"}, {"TO_DUVOD"}, {"TO_ZPUSOB"}, {"ZAL_DR"}, {"ZAL_DRUH"}, {"ZAL_DR_P"}, {"ZAL_P"},
            {"DR_ZKR"}, {"DR_PUVOD"}, {"ZAST"}, {"VYSKA"}, {"TLOUSTKA"}, {"BON_A"}, {"BON_R"}, {"GEN_KLAS"},
            {"VYB_STR"}, {"DR_ZAS_HA"}, {"DR_ZAS_CEL"}, {"DR_ZAS_TAB"}, {"DR_KVAL"}, {"IMISE"}, {"DR_TV"},
            {"DR_TO"}, {"PROC_SOUS"}, {"POSKOZ_D"}, {"POSKOZ_R"}};
        TFstFile f(cols);
        for (const TValues& storey : m_storeyOrder) {
            const std::int64_t storeyId = Id(storey, "ID");
            // The links are climbed from the storey: its VAZBA names the group, the group's VAZBA
            // the stand. The lookup with [] adds an empty record for an unknown ID, so a broken
            // link gives empty fields instead of a failure. References into a std::map stay valid
            // when such entries are added.
            const TValues& group = m_groups[Id(storey, "VAZBA")];
            const std::int64_t standId = Id(group, "VAZBA");
            const TValues& stand = m_stands[standId];
            // Three parallel lists: the values at one position of each come from the same
            // afforestation record. They belong to the storey and are therefore repeated on each
            // of its species rows.
            std::vector<std::string> zalDr, zalP, zalShare;
            for (const TValues& z : m_afforestation[storeyId]) {
                zalDr.push_back(Get(z, "ZAL_DR"));
                zalP.push_back(Get(z, "ZAL_P"));
                zalShare.push_back(Get(z, "ZAL_DR_P"));
            }
            const std::vector<TValues>& species = m_species[storeyId];
            const size_t rows = species.empty() ? 1 : species.size();
            for (size_t k = 0; k < rows; ++k) {
                // Null marks the single row of a storey without species; the species' columns
                // below have to test it before use.
                const TValues* sp = species.empty() ? nullptr : &species[k];
                std::vector<std::string> damageKinds, damageDegrees;
                if (sp)
                    for (const TValues& d : m_damage[Id(*sp, "ID")]) {
                        damageKinds.push_back(Get(d, "Druh_poskozeni"));
                        damageDegrees.push_back(Get(d, "Stupen_poskozeni"));
                    }
                std::vector<std::string> row;
                // The named cases take lists, fields whose name differs in the record (DR_ZAS_CEL
                // comes from DR_ZAS_CELK) and columns that must come from the group. For the
                // others the storey is asked first, then the species, then the stand. ODD, DIL and
                // POR skip the storey, so that a column of that name there does not hide the
                // stand's. A new column whose name occurs in several records needs its own case if
                // this order does not suit it.
                for (const TCol& c : cols) {
                    const std::string n = c.name;
                    if (n == "LHC_KOD")
                        row.push_back(lhcKod);
                    else if (n == "KATEGORIE")
                        row.push_back(Join(m_categories[standId]));
                    else if (n == "HOSP_TV")
                        row.push_back(Get(storey, "HOSP_TV"));
                    else if (n == "ZAL_DR")
                        row.push_back(Join(zalDr));
                    else if (n == "ZAL_P")
                        row.push_back(zalP.empty() ? Get(storey, "ZAL_P") : Join(zalP));
                    else if (n == "ZAL_DR_P")
                        row.push_back(zalShare.empty() ? std::string("0") : Join(zalShare));
                    else if (n == "ZAL_DRUH")
                        row.push_back(Get(storey, "ZAL_DRUH"));
                    else if (n == "POSKOZ_D")
                        row.push_back(Join(damageKinds));
                    else if (n == "POSKOZ_R")
                        row.push_back(Join(damageDegrees));
                    else if (n == "DR_ZAS_CEL")
                        row.push_back(sp ? Get(*sp, "DR_ZAS_CELK") : std::string());
                    else if (n == "DR_ZAS_TAB")
                        row.push_back(sp ? Get(*sp, "ZAS_TAB_HA") : std::string());
                    else if (n == "DR_PUVOD")
                        row.push_back(sp ? Get(*sp, "PUVOD_DR") : std::string());
                    else if (n == "HOSP_ZP" || n == "PRIB_VZD" || n == "TER_TYP" || n == "DAN" || n == "PSK"
                        || n == "PSK_P0" || n == "PSK_V" || n == "PSK_P" || n == "KVAL_P" || n == "KU_KOD"
                        || n == "LES_URAD" || n == "SLT" || n == "LT" || n == "PSK_TEXT")
                        row.push_back(Get(group, n));
                    else if (storey.count(n) && n != "ODD" && n != "DIL" && n != "POR")
                        row.push_back(Get(storey, n));
                    else if (sp && sp->count(n))
                        row.push_back(Get(*sp, n));
                    else
                        row.push_back(Get(stand, n));
                }
                f.Add(row);
            }
        }
        f.Write(m_dir / "PP.FST");
    }

    // Non-forest land and other land.
    auto land = [this](const std::vector<TCol>& cols, const std::vector<TValues>& records, const char* file) {
        TFstFile f(cols);
        // Without records the file is still written, with its header and a row count of 0.
        for (const TValues& r : records) {
            std::vector<std::string> row;
            for (const TCol& c : cols) row.push_back(Get(r, c.name));
            f.Add(row);
        }
        f.Write(m_dir / file);
    };
    land({{"ODD"}, {"DIL"}, {"POR"}, {"BZL"}, {"MAJ_KOD"}, {"MAJ_DRUH"}, {"KVAL_P"}, {"KU_KOD"}, {"LES_URAD"},
             {"BZL_P0"}, {"BZL_V"}, {"BZL_P"}, {"BZL_VYUZ", true}, {"BZL_DRUH", true}},
        m_bzl, "BZL.FST");
    land({{"ODD"}, {"DIL"}, {"POR"}, {"JP"}, {"MAJ_KOD"}, {"MAJ_DRUH"}, {"KVAL_P"}, {"KU_KOD"}, {"LES_URAD"},
             {"JP_PUPFL"}, {"JP_P0"}, {"JP_V"}, {"JP_P"}, {"DRUH_POZ"}, {"JP_VYUZ", true}, {"JP_DRUH", true}},
        m_jp, "JP.FST");

    // The code lists and the owners from the unit's code tables.
    auto columnsOf = [this](const std::string& table) {
        // The columns are gathered from the rows themselves in the order first met. Within a row
        // the map gives them alphabetically, so rows with A, C and then A, B give A, C, B. A row
        // that lacks one of them gets an empty field.
        std::vector<std::string> cols;
        for (const TValues& r : m_codeTables[table])
            for (const auto& [c, v] : r)
                if (std::find(cols.begin(), cols.end(), c) == cols.end()) cols.push_back(c);
        return cols;
    };
    const struct {
        const char* table;
        const char* file;
        const char* name;
    } lists[] = {{"TAB_HS", "Cis_051.FST", "Hospodářské soubory"}, {"orgur1", "Cis_052.FST", "Organizační úroveň 1"},
        {"orgur2", "Cis_053.FST", "Organizační úroveň 2"}, {"OLH", "Cis_054.FST", "Odborní lesní hospodáři"}};
    // A code table that received no rows gets no file, and a file from an earlier run is not
    // removed.
    for (const auto& l : lists)
        if (!m_codeTables[l.table].empty())
            WriteCodeList(m_dir / l.file, l.name, columnsOf(l.table), m_codeTables[l.table]);
    if (!m_codeTables["MAJETKY"].empty()) {
        const std::vector<std::string> cols = columnsOf("MAJETKY");
        std::vector<TCol> fcols;
        // The column names point into the strings of cols, which must therefore stay alive and
        // unchanged until the file is written.
        for (const std::string& c : cols) fcols.push_back({c.c_str(), true});
        TFstFile f(fcols);
        for (const TValues& r : m_codeTables["MAJETKY"]) {
            std::vector<std::string> row;
            for (const std::string& c : cols) row.push_back(Get(r, c));
            f.Add(row);
        }
        f.Write(m_dir / "Maj.FST");
    }
}

} // namespace dx::sample
