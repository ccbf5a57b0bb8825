/*
 * Turns rows of the sample databases into an SQL script for the enterprise tables. Row takes one
 * sample row at a time, renames and reshapes its cells and gathers the result in memory; Finish
 * then writes everything at once. Order matters: a porost row supplies the owner that later rows
 * of its stand need, and a drevina row the share that its poskoz rows need. Finish writes two
 * units from the same gathered rows, the second holding only a few compartments.
 */
#include "forest/storage/sample/enterprisesink.h"

#include "forest/storage/sample/serverplansink.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace dx::sample {

namespace {

// How a sample value becomes the enterprise's.
enum class TForm {
    AsIs,
    Text,  // a number as its decimal text
    Mark,  // a storey mark of one digit with a leading zero
};

// The enterprise name comes first here, while TTableMap puts the sample name first: {"DR_PUVOD",
// "PUVOD_DR"} fills DR_PUVOD from the sample's PUVOD_DR.
struct TColumnMap {
    const char* enterprise;
    const char* sample;
    TForm form = TForm::AsIs;
};

// A plan table of the sample and its enterprise table. Below the
// compartment every row starts with the stand key (DIL, POR, MAJ_KOD);
// levels puts PSK, ETAZ (and DR_ZKR, PROC_SOUS) after it.
enum class TLevels { None, Group, Storey, Species };
struct TTableMap {
    const char* sample;
    const char* enterprise;
    TLevels levels;
    std::vector<TColumnMap> columns;
};

// The columns listed are those beyond the key, which PlanRow adds itself. drevina stops at Storey
// although its rows carry DR_ZKR and PROC_SOUS, because both are in its own list; only poskoz gets
// them through Species. A column must not be both listed and part of the key, or the INSERT would
// name it twice.
const std::vector<TTableMap>& TableMaps()
{
    static const std::vector<TTableMap> maps = {
        {"porost", "T_POR", TLevels::None,
            {{"PAS_OHR", "PAS_OHR"}, {"SDR_POR", "SDR_POR"}, {"POR_TEXT", "POR_TEXT"}, {"LES_OBL", "LES_OBL"},
                {"OLH", "OLH"}, {"ORG_UR1", "ORG_UROVEN1"}, {"ORG_UR2", "ORG_UROVEN2"},
                {"ORG_UR3", "ORG_UROVEN3"}}},
        {"ZvlSt", "T_ZVS", TLevels::None, {{"ZVL_STATUT", "ZVL_STATUT"}}},
        {"prekryv", "T_KATEG", TLevels::None, {{"KATEGORIE", "KTG_STR"}}},
        {"ps", "T_PSK", TLevels::Group,
            {{"PSK_P0", "PSK_P0"}, {"PSK_V", "PSK_V"}, {"PSK_P", "PSK_P"}, {"SLT", "SLT"},
                {"TER_TYP", "TER_TYP"}, {"PRIB_VZD", "PRIB_VZD"}, {"PSK_TEXT", "PSK_TEXT"},
                {"KVAL_P", "KVAL_P", TForm::Text}, {"HOSP_ZP", "HOSP_ZP", TForm::Text}, {"LES_URAD", "LES_URAD"},
                {"LT", "LT"}, {"KU_KOD", "KU_KOD"}}},
        {"etaz", "T_ETAZ", TLevels::Storey,
            {{"ETAZ_PS", "ETAZ_PS"}, {"ETAZ_PP", "ETAZ_PP"}, {"HS", "HS", TForm::Text}, {"OBMYTI", "OBMYTI"},
                {"OBN_DOBA", "OBN_DOBA"}, {"VEK", "VEK"}, {"ZAKM", "ZAKM"}, {"HOSP_TV", "HOSP_TV"},
                {"PRO_P", "PRO_P"}, {"PRO_NAL", "PRO_NAL"}, {"PRO_POC", "PRO_POC"}, {"TV_P", "TV_P"},
                {"TV_NAL", "TV_NAL"}, {"TV_POC", "TV_POC"}, {"TO_P", "TO_P"}, {"TO_NAL", "TO_NAL"},
                {"TO_DUVOD", "TO_DUVOD"}, {"TO_ZPUSOB", "TO_ZPUSOB"}, {"ZAL_DRUH", "ZAL_DRUH"},
                {"ZAL_P", "ZAL_P"}}},
        {"drevina", "T_DREVIN", TLevels::Storey,
            {{"DR_ZKR", "DR_ZKR"}, {"PROC_SOUS", "PROC_SOUS"}, {"DR_PUVOD", "PUVOD_DR"}, {"ZAST", "ZAST"},
                {"VYSKA", "VYSKA"}, {"TLOUSTKA", "TLOUSTKA"}, {"GEN_KLAS", "GEN_KLAS"}, {"VYB_STR", "VYB_STR"},
                {"DR_KVAL", "DR_KVAL"}, {"BON_R", "BON_R", TForm::Text}, {"BON_A", "BON_A"},
                {"DR_ZAS_HA", "DR_ZAS_HA"}, {"DR_ZAS_CEL", "DR_ZAS_CELK"}, {"IMISE", "IMISE"},
                {"DR_TV", "DR_TV"}, {"DR_TO", "DR_TO"}, {"DR_ZAS_TAB", "ZAS_TAB_HA"}}},
        {"poskoz", "T_POSKOZ", TLevels::Species,
            {{"POSKOZ_D", "Druh_poskozeni", TForm::Text}, {"POSKOZ_R", "Stupen_poskozeni"}}},
        {"zalesneni", "T_ZAL_DR", TLevels::Storey, {{"ZAL_DR", "ZAL_DR"}, {"ZAL_DR_P", "ZAL_DR_P"}}},
        {"bezlesi", "T_BZL", TLevels::None,
            {{"BZL", "BZL"}, {"KU_KOD", "KU_KOD"}, {"LES_URAD", "LES_URAD", TForm::Text}, {"BZL_P0", "BZL_P0"},
                {"BZL_V", "BZL_V"}, {"BZL_P", "BZL_P"}, {"BZL_VYUZ", "BZL_VYUZ"}, {"BZL_DRUH", "BZL_DRUH"},
                {"KVAL_P", "KVAL_P", TForm::Text}}},
        {"jine_poz", "T_JP", TLevels::None,
            {{"JP", "JP"}, {"KU_KOD", "KU_KOD"}, {"LES_URAD", "LES_URAD"}, {"JP_P0", "JP_P0"}, {"JP_V", "JP_V"},
                {"JP_P", "JP_P"}, {"KVAL_P", "KVAL_P"}, {"JP_DRUH", "JP_DRUH"}, {"JP_VYUZ", "JP_VYUZ"}}},
    };
    return maps;
}

// The name must match exactly, case included. A missing column gives a default value and no error;
// where a value is required, IntOf is the one that throws.
TSampleValue CellOf(const TSampleRow& row, const std::string& column)
{
    for (const auto& [name, value] : row.cells)
        if (name == column) return value;
    return {};
}

// Takes an integer cell or a text made of digits only, so "017" gives 17. An empty text, a sign or
// a blank is refused.
std::int64_t IntOf(const TSampleRow& row, const std::string& column)
{
    const TSampleValue v = CellOf(row, column);
    if (v.kind == TSampleValue::Kind::Int) return v.i;
    if (v.kind == TSampleValue::Kind::Text && !v.s.empty()
        && std::all_of(v.s.begin(), v.s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::stoll(v.s);
    throw TSampleError("enterprise: the sample row lacks the integer " + column);
}

TSampleValue InForm(const TSampleValue& v, TForm form)
{
    switch (form) {
    case TForm::AsIs: return v;
    // Only integers are converted; a value of another kind passes unchanged.
    case TForm::Text: return v.kind == TSampleValue::Kind::Int ? TSampleValue(std::to_string(v.i)) : v;
    case TForm::Mark: {
        // The integer 3 and the text "3" both become "03"; "12" and "a" stay as they are.
        const std::string s = v.kind == TSampleValue::Kind::Int ? std::to_string(v.i) : v.s;
        return TSampleValue(s.size() == 1 && s[0] >= '0' && s[0] <= '9' ? "0" + s : s);
    }
    }
    return v;
}

// The key under which PlanRow remembers facts about a stand: ODD 12, DIL "A" and POR "3" give
// "12|A|3". ODD goes through IntOf, so 12 and "012" name the same compartment, while DIL and POR
// are compared as texts.
std::string StandOf(const TSampleRow& row)
{
    return std::to_string(IntOf(row, "ODD")) + "|" + CellOf(row, "DIL").s + "|" + CellOf(row, "POR").s;
}

// Writes one statement. Table and column names go in unquoted, as they come from literals in this
// code; values go through SqlLiteral. Without withUnit the LHC_ID column is left out and lhcId is
// ignored, for tables that the units share.
void Insert(std::ostream& out, const std::string& table, std::int64_t lhcId, const std::vector<
    std::pair<std::string, TSampleValue>>& cells, bool withUnit = true)
{
    std::string columns, values;
    if (withUnit) {
        columns = "LHC_ID";
        values.append(1, '\'').append(std::to_string(lhcId)).append(1, '\'');
    }
    for (const auto& [column, value] : cells) {
        // The separator depends on what is already there, so the list is right with or without the
        // leading LHC_ID.
        columns += (columns.empty() ? "" : ", ") + column;
        values += (values.empty() ? "" : ", ") + SqlLiteral(value);
    }
    out << "INSERT INTO " << table << " (" << columns << ") VALUES (" << values << ");\n";
}

} // namespace

// Only composes the path; the file is first touched in Finish. Row addresses the code lists by
// their place in this order. C_ORG_UR is there twice, once for each level of units, because Finish
// splits every list separately at its last row.
TEnterpriseSink::TEnterpriseSink(const std::filesystem::path& root, const std::string& unitCode)
    : m_file(root / "enterprise" / "enterprise.data.sql"), m_unitCode(std::stoll(unitCode)),
      m_codeLists {{"C_054", {}}, {"C_MAJ", {}}, {"C_ORG_UR", {}}, {"C_ORG_UR", {}}}
{
}

void TEnterpriseSink::Row(TSampleDatabase database, const std::string& table, const TSampleRow& row)
{
    switch (database) {
    case TSampleDatabase::Plan:
        PlanRow(table, row);
        return;
    // Each list takes only the columns named here, and other tables are ignored. orgur1 and orgur2
    // go to one enterprise table, told apart by PORADI 1 and 2.
    case TSampleDatabase::Phs:
        if (table == "OLH")
            m_codeLists[0].rows.push_back({{"KOD", CellOf(row, "OLH")}, {"JMENO", CellOf(row, "POPIS")}});
        else if (table == "MAJETKY")
            m_codeLists[1].rows.push_back({{"MAJ_KOD", CellOf(row, "MAJ_KOD")},
                {"MAJ_DRUH", CellOf(row, "MAJ_DRUH")}, {"MAJ_NAZ", CellOf(row, "MAJ_NAZ")}});
        else if (table == "orgur1" || table == "orgur2")
            m_codeLists[table == "orgur1" ? 2 : 3].rows.push_back({{"PORADI", TSampleValue(table == "orgur1" ? 1 : 2)},
                {"KOD", CellOf(row, "KOD")}, {"POPIS", CellOf(row, "POPIS")}});
        return;
    case TSampleDatabase::CodeLists:
        // Kept apart from the code lists because cadastres belong to no unit and are written once.
        if (table == "KU") m_cadastres.push_back({{"KOD", CellOf(row, "Kod")}, {"POPIS", CellOf(row, "POPIS")}});
        return;
    case TSampleDatabase::StandCategories:
        return;
    }
}

void TEnterpriseSink::PlanRow(const std::string& table, const TSampleRow& row)
{
    // Gives no output row yet: Finish writes T_LHC once for each unit, with its own code and name.
    if (table == "lhc") {
        m_unitName = CellOf(row, "LHC_NAZ").s;
        m_planFrom = CellOf(row, "LHP_OD");
        m_planTo = CellOf(row, "LHP_DO");
        return;
    }
    if (table == "Oddeleni") {
        // The order of arrival counts, since Finish gives the second unit the first compartments
        // of this list.
        m_compartments.push_back(IntOf(row, "ODD"));
        m_rows.push_back({"T_ODD", IntOf(row, "ODD"), {{"ODD", CellOf(row, "ODD")}}});
        return;
    }
    // Handled outside the table maps because these rows carry no POR or MAJ_KOD.
    if (table == "dilec") {
        m_rows.push_back({"T_DIL", IntOf(row, "ODD"), {{"ODD", CellOf(row, "ODD")}, {"DIL", CellOf(row, "DIL")}}});
        return;
    }
    // At most one map applies; a table that is in none of them is passed over silently.
    for (const TTableMap& map : TableMaps()) {
        if (table != map.sample) continue;
        const std::string stand = StandOf(row);
        // Recorded before the owner is looked up below, so that a porost row finds its own stand.
        // Any other mapped table must come after the porost row of its stand.
        if (table == "porost") {
            m_standOwner[stand] = IntOf(row, "MAJ_KOD");
            m_standKatSpec[stand] = InForm(CellOf(row, "KAT_SPEC"), TForm::Text);
        }
        // Kept by the row's ID, which a poskoz row names in VAZBA.
        if (table == "drevina") m_speciesShare[IntOf(row, "ID")] = IntOf(row, "PROC_SOUS");
        const auto owner = m_standOwner.find(stand);
        if (owner == m_standOwner.end()) throw TSampleError("enterprise: a " + table + " row of an unknown stand");
        // The compartment number is also kept beside the cells, so that Finish can pick rows by
        // it.
        TOutRow out {map.enterprise, IntOf(row, "ODD"),
            {{"ODD", CellOf(row, "ODD")}, {"DIL", CellOf(row, "DIL")}, {"POR", CellOf(row, "POR")},
                {"MAJ_KOD", TSampleValue(owner->second)}}};
        if (map.levels != TLevels::None) out.cells.emplace_back("PSK", CellOf(row, "PSK"));
        if (map.levels == TLevels::Storey || map.levels == TLevels::Species)
            out.cells.emplace_back("ETAZ", InForm(CellOf(row, "ETAZ"), TForm::Mark));
        // The sample's damage row points to its species row by id, while the enterprise key
        // repeats the species and its share, so the share is fetched from the row remembered
        // earlier.
        if (map.levels == TLevels::Species) {
            const auto share = m_speciesShare.find(IntOf(row, "VAZBA"));
            if (share == m_speciesShare.end()) throw TSampleError("enterprise: damage of an unknown species");
            out.cells.emplace_back("DR_ZKR", CellOf(row, "DR_ZKR"));
            out.cells.emplace_back("PROC_SOUS", TSampleValue(share->second));
        }
        for (const TColumnMap& c : map.columns) out.cells.emplace_back(c.enterprise, InForm(CellOf(row, c.sample), c.form));
        // PORADI counts the categories within a stand in order of arrival: 1, 2, 3. KAT_SPEC comes
        // from the porost row and is repeated on each category of the stand.
        if (table == "prekryv") {
            out.cells.emplace_back("PORADI", TSampleValue(++m_categories[stand]));
            out.cells.emplace_back("KAT_SPEC", m_standKatSpec[stand]);
        }
        m_rows.push_back(std::move(out));
        return;
    }
}

void TEnterpriseSink::Finish()
{
    struct TUnit {
        std::int64_t id, code;
        std::string nameSuffix;
        size_t compartments;
        bool lastCodesOnly;
    };
    // The first unit takes every compartment, the second the first three under the next code. Both
    // draw on the same rows and differ in LHC_ID.
    const std::vector<TUnit> units = {
        {1, m_unitCode, "", m_compartments.size(), false},
        {2, m_unitCode + 1, " B", 3, true},
    };
    std::filesystem::create_directories(m_file.parent_path());
    // Written beside the target and renamed at the end, so an exception on the way leaves an
    // earlier script in place.
    const std::filesystem::path temporary = m_file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // One transaction: if a statement fails, the closing COMMIT rolls back and nothing is
        // loaded.
        out << "-- The sample unit in the enterprise database: made by mksample, loaded by psql\n"
               "-- after enterprise.sql.\n"
               "BEGIN;\n";
        // The last cadastre is left out: of three gathered, two are written. Comparing i + 1 also
        // copes with an empty list, where size() - 1 would wrap around.
        for (size_t i = 0; i + 1 < m_cadastres.size(); ++i) Insert(out, "C_KU", 0, m_cadastres[i], false);
        for (const TUnit& u : units) {
            Insert(out, "T_LHC", u.id,
                {{"LHC_KOD", TSampleValue(u.code)}, {"LHC_NAZ", TSampleValue(m_unitName + u.nameSuffix)},
                    {"LHP_OD", m_planFrom}, {"LHP_DO", m_planTo}});
            // The units share no code row: of a list of five, the first unit gets four and the
            // second the last one. A list of a single row goes to the second unit alone.
            for (const TCodeList& list : m_codeLists)
                for (size_t i = 0; i < list.rows.size(); ++i)
                    if ((i + 1 == list.rows.size()) == u.lastCodesOnly) Insert(out, list.table, u.id, list.rows[i]);
            // The minimum keeps the range inside the list when the sample has fewer than three
            // compartments.
            const std::set<std::int64_t> kept(m_compartments.begin(),
                m_compartments.begin() + std::min(u.compartments, m_compartments.size()));
            // Rows keep their order of arrival, so a parent row that came first is also inserted
            // first.
            for (const TOutRow& r : m_rows)
                if (kept.count(r.odd)) Insert(out, r.table, u.id, r.cells);
        }
        out << "COMMIT;\n";
        if (!out) throw TSampleError("cannot write " + temporary.string());
    }
    // Done after the block has closed the stream, as Windows may refuse to rename an open file. An
    // existing target is replaced.
    std::filesystem::rename(temporary, m_file);
}

} // namespace dx::sample
