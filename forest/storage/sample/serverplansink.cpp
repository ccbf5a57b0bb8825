/*
 * Turns the generator's plan rows into the server's tables and columns and writes them out as
 * INSERT statements for three unit versions. Row only stores: the unit row, the compartment IDs,
 * the storeys' ZAL_DRUH values and the translated rows. Finish goes over that store for each
 * version, so the versions differ just in their keys, name and number of compartments. The order
 * of the Row calls matters: a compartment must come before the rows in it and a storey before its
 * afforestation rows, because these links are looked up on arrival.
 */
#include "forest/storage/sample/serverplansink.h"

#include <cstdio>
#include <fstream>
#include <set>

namespace dx::sample {

namespace {

// A plan table of the SQLite sample and its server table: the server's
// columns in order (the keys after ODD_ID first), each with the sample
// column it comes from.
struct TColumnMap {
    const char* server;
    const char* sample;
};
struct TTableMap {
    const char* sample;
    const char* server;
    std::vector<TColumnMap> columns;
};

// Built on the first call and shared afterwards. Columns are written in the order listed, while
// the order of the tables has no effect on the file. ODD and ODD_ID are not listed because Row
// adds them itself. A table without an entry, such as dilec, is dropped without an error, and a
// sample column that a row lacks is not reported either.
const std::vector<TTableMap>& TableMaps()
{
    static const std::vector<TTableMap> maps = {
        {"porost", "POROST",
            {{"DIL", "DIL"}, {"POR", "POR"}, {"MAJ_KOD", "MAJ_KOD"}, {"LES_OBL", "LES_OBL"},
                {"PAS_OHR", "PAS_OHR"}, {"OLH", "OLH"}, {"OR_UR1_KOD", "ORG_UROVEN1"},
                {"OR_UR2_KOD", "ORG_UROVEN2"}, {"OR_UR3_KOD", "ORG_UROVEN3"}, {"POR_TEXT", "POR_TEXT"}}},
        {"prekryv", "PREKRYV", {{"DIL", "DIL"}, {"POR", "POR"}, {"KATEGORIE", "KTG_STR"}}},
        {"ps", "POROST_SKUP",
            {{"DIL", "DIL"}, {"POR", "POR"}, {"PSK", "PSK"}, {"KVAL_P", "KVAL_P"}, {"LES_URAD", "LES_URAD"},
                {"SLT", "SLT"}, {"TER_TYP", "TER_TYP"}, {"PSK_P0", "PSK_P0"}, {"PSK_V", "PSK_V"},
                {"PSK_P", "PSK_P"}, {"LT", "LT"}, {"PRIB_VZD", "PRIB_VZD"}, {"PSK_TEXT", "PSK_TEXT"}}},
        {"etaz", "ETAZ",
            {{"DIL", "DIL"}, {"POR", "POR"}, {"PSK", "PSK"}, {"ETAZ", "ETAZ"}, {"HOSP_TV", "HOSP_TV"},
                {"ETAZ_PS", "ETAZ_PS"}, {"ETAZ_PP", "ETAZ_PP"}, {"VEK", "VEK"}, {"ZAKM", "ZAKM"}, {"HS", "HS"},
                {"OBMYTI", "OBMYTI"}, {"OBN_DOBA", "OBN_DOBA"}, {"PRO_P", "PRO_P"}, {"PRO_NAL", "PRO_NAL"},
                {"PRO_POC", "PRO_POC"}, {"TV_P", "TV_P"}, {"TV_NAL", "TV_NAL"}, {"TV_POC", "TV_POC"},
                {"TO_P", "TO_P"}, {"TO_DUVOD", "TO_DUVOD"}, {"TO_NAL", "TO_NAL"}}},
        {"drevina", "DREVINA",
            {{"DIL", "DIL"}, {"POR", "POR"}, {"PSK", "PSK"}, {"ETAZ", "ETAZ"}, {"DR_ZKR", "DR_ZKR"},
                {"DR_PUVOD", "PUVOD_DR"}, {"IMISE", "IMISE"}, {"GEN_KLAS", "GEN_KLAS"}, {"VYB_STR", "VYB_STR"},
                {"ZAST", "ZAST"}, {"VYSKA", "VYSKA"}, {"TLOUSTKA", "TLOUSTKA"}, {"BON_R", "BON_R"},
                {"BON_A", "BON_A"}, {"DR_ZAS_HA", "DR_ZAS_HA"}, {"DR_ZAS_CEL", "DR_ZAS_CELK"},
                {"DR_KVAL", "DR_KVAL"}, {"DR_TV", "DR_TV"}, {"DR_TO", "DR_TO"}, {"OBJ_SOUSI", "PROC_SOUS"}}},
        {"poskoz", "SKODY",
            {{"DIL", "DIL"}, {"POR", "POR"}, {"PSK", "PSK"}, {"ETAZ", "ETAZ"}, {"DR_ZKR", "DR_ZKR"},
                {"POSKOZ_D", "Druh_poskozeni"}, {"POSKOZ_R", "Stupen_poskozeni"}}},
        {"zalesneni", "DREV_ZALES",
            {{"DIL", "DIL"}, {"POR", "POR"}, {"PSK", "PSK"}, {"ETAZ", "ETAZ"}, {"ZAL_DR", "ZAL_DR"},
                {"ZAL_DR_P", "ZAL_DR_P"}, {"ZAL_P", "ZAL_P"}}},
        {"bezlesi", "BEZLESI",
            {{"DIL", "DIL"}, {"POR", "POR"}, {"BZL", "BZL"}, {"BZL_ID", "ID"}, {"KVAL_P", "KVAL_P"},
                {"KU_KOD", "KU_KOD"}, {"BZL_P0", "BZL_P0"}, {"BZL_V", "BZL_V"}, {"BZL_P", "BZL_P"},
                {"BZL_DRUH", "BZL_DRUH"}, {"BZL_VYUZ", "BZL_VYUZ"}}},
        {"jine_poz", "JINE_POZ",
            {{"DIL", "DIL"}, {"POR", "POR"}, {"JP", "JP"}, {"JP_ID", "ID"}, {"MAJ_KOD", "MAJ_KOD"},
                {"KU_KOD", "KU_KOD"}, {"KVAL_P", "KVAL_P"}, {"DRUH_POZ", "DRUH_POZ"}, {"LES_URAD", "LES_URAD"},
                {"JP_P0", "JP_P0"}, {"JP_V", "JP_V"}, {"JP_P", "JP_P"}, {"JP_DRUH", "JP_DRUH"},
                {"JP_VYUZ", "JP_VYUZ"}}},
    };
    return maps;
}

// The result points into the row and lasts only as long as it does. Null means that the row has no
// such column; the first cell of that name wins.
const TSampleValue* Cell(const TSampleRow& row, const std::string& column)
{
    for (const auto& [name, value] : row.cells)
        if (name == column) return &value;
    return nullptr;
}

// For the columns that link rows together. A missing column, a null, a real or a text throws,
// since such a row could not be tied to its compartment or storey.
std::int64_t IntCell(const TSampleRow& row, const std::string& column)
{
    const TSampleValue* v = Cell(row, column);
    if (!v || v->kind != TSampleValue::Kind::Int)
        throw TSampleError("server plan: the sample row lacks the integer " + column);
    return v->i;
}

// A text of digits as its integer; none for anything else.
TSampleValue DigitsToInt(const TSampleValue& v)
{
    if (v.kind != TSampleValue::Kind::Text) return v;
    // Nine digits keep the result within a 32-bit integer (999999999 is below 2147483647) and
    // stoll from overflowing. "012" becomes 12.
    if (v.s.empty() || v.s.size() > 9) return {};
    for (char c : v.s)
        if (c < '0' || c > '9') return {};
    return TSampleValue(std::int64_t(std::stoll(v.s)));
}

} // namespace

// Numbers become text first and then pass through the same quoting loop as texts, so 12 is written
// as '12'.
std::string SqlLiteral(const TSampleValue& value)
{
    std::string text;
    switch (value.kind) {
    case TSampleValue::Kind::Null: return "NULL";
    case TSampleValue::Kind::Int: text = std::to_string(value.i); break;
    case TSampleValue::Kind::Real: {
        char buffer[40];
        // Seventeen significant digits let a double be read back unchanged; 0.1 comes out as
        // 0.10000000000000001.
        std::snprintf(buffer, sizeof buffer, "%.17g", value.r);
        text = buffer;
        break;
    }
    case TSampleValue::Kind::Text:
        if (value.s.empty()) return "NULL";
        text = value.s;
        break;
    }
    std::string quoted = "'";
    for (char c : text) {
        // PostgreSQL texts cannot hold a NUL character, so the export stops here and not later,
        // when psql loads the file.
        if (c == '\0') throw TSampleError("server plan: a text holds a NUL character");
        // A single apostrophe would end the literal early: it's must become 'it''s'.
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted + "'";
}

// The code is kept as a number because Finish adds 1 to it for the second unit. A code that does
// not begin with a number makes stoll throw.
TServerPlanSink::TServerPlanSink(const std::filesystem::path& root, const std::string& unitCode)
    : m_file(root / "serverplan" / "serverplan.data.sql"), m_unitCode(std::stoll(unitCode))
{
}

void TServerPlanSink::Row(TSampleDatabase database, const std::string& table, const TSampleRow& row)
{
    if (database != TSampleDatabase::Plan) return;
    if (table == "lhc") {
        m_lhc = row;
        return;
    }
    // A compartment gives no statement of its own. Rows name it by ODD but the server also wants
    // ODD_ID, so both are kept: after a compartment with ID 7 and ODD 3, a row with ODD 3 gets
    // ODD_ID 7.
    if (table == "Oddeleni") {
        const std::int64_t id = IntCell(row, "ID");
        m_oddIdByOdd[IntCell(row, "ODD")] = id;
        m_compartments.push_back(id);
        return;
    }
    // Unlike the two branches above, this one does not return: the storey's kind is noted for its
    // afforestation rows, and the storey itself goes on to the loop below to be stored.
    if (table == "etaz") {
        const TSampleValue* zal = Cell(row, "ZAL_DRUH");
        m_zalDruh[IntCell(row, "ID")] = zal ? *zal : TSampleValue();
    }
    for (const TTableMap& map : TableMaps()) {
        if (table != map.sample) continue;
        TServerRow out;
        out.table = map.server;
        const std::int64_t odd = IntCell(row, "ODD");
        const auto compartment = m_oddIdByOdd.find(odd);
        // Without the compartment there is no ODD_ID to write, and Finish could not tell which
        // versions the row belongs to.
        if (compartment == m_oddIdByOdd.end())
            throw TSampleError("server plan: a " + table + " row of an unknown compartment");
        out.oddId = compartment->second;
        out.cells.emplace_back("ODD", TSampleValue(odd));
        out.cells.emplace_back("ODD_ID", TSampleValue(out.oddId));
        for (const TColumnMap& c : map.columns) {
            const TSampleValue* v = Cell(row, c.sample);
            TSampleValue value = v ? *v : TSampleValue();
            // The prefix matches OR_UR1_KOD to OR_UR3_KOD. The sample's text "12" is stored as the
            // integer 12.
            if (std::string(c.server).starts_with("OR_UR")) value = DigitsToInt(value);
            out.cells.emplace_back(c.server, value);
        }
        // VAZBA holds the ID of the storey, the key under which the etaz branch stored ZAL_DRUH.
        // An unknown storey is no error here; the column is then added without a value.
        if (table == "zalesneni") {
            const auto storey = m_zalDruh.find(IntCell(row, "VAZBA"));
            out.cells.emplace_back("ZAL_DRUH", storey == m_zalDruh.end() ? TSampleValue() : storey->second);
        }
        m_rows.push_back(std::move(out));
        return;
    }
}

// For each version the unit row goes first, then the owners, then the plan rows in arrival order,
// so that a row follows those it refers to.
void TServerPlanSink::Finish()
{
    struct TVersion {
        std::int64_t code, id;
        std::string nameSuffix;
        size_t compartments;
    };
    // With unit code 105 and five compartments this gives keys 105/1 with five compartments, 105/2
    // with two and 106/1 with three.
    const std::vector<TVersion> versions = {
        {m_unitCode, 1, "", m_compartments.size()},
        {m_unitCode, 2, " (verze 2)", 2},
        {m_unitCode + 1, 1, " B", 3},
    };
    std::filesystem::create_directories(m_file.parent_path());
    const std::filesystem::path temporary = m_file.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        // One transaction spans all the versions. If a statement fails while loading, PostgreSQL
        // ends it as a rollback and no partly loaded unit remains.
        out << "-- The sample unit in the server plan database: made by mksample, loaded by psql\n"
               "-- after serverplan.sql.\n"
               "BEGIN;\n";
        for (const TVersion& v : versions) {
            // Both keys as finished literals, such as '105', '1', ready to head each VALUES list
            // below.
            const std::string keys = "'" + std::to_string(v.code) + "', '" + std::to_string(v.id) + "'";
            const TSampleValue* name = Cell(m_lhc, "LHC_NAZ");
            std::string lhcName = name ? name->s : std::string();
            // ETAT_TC is the sum of the sample's ETAT_TO and ETAT_TV: 1200 and 300 give 1500.
            TSampleValue etatTo, etatTc;
            if (const TSampleValue* to = Cell(m_lhc, "ETAT_TO")) etatTo = *to;
            if (const TSampleValue* tv = Cell(m_lhc, "ETAT_TV"))
                etatTc = TSampleValue(etatTo.i + tv->i);
            out << "INSERT INTO LHC (LHC_KOD, LHC_KOD_ID, LHC_NAZ, LHP_OD, LHP_DO, ETAT_TO, ETAT_TC) VALUES ("
                << keys << ", " << SqlLiteral(TSampleValue(lhcName + v.nameSuffix)) << ", "
                << SqlLiteral(Cell(m_lhc, "LHP_OD") ? *Cell(m_lhc, "LHP_OD") : TSampleValue()) << ", "
                << SqlLiteral(Cell(m_lhc, "LHP_DO") ? *Cell(m_lhc, "LHP_DO") : TSampleValue()) << ", "
                << SqlLiteral(etatTo) << ", " << SqlLiteral(etatTc) << ");\n";
            // Takes compartments from the front, in arrival order. The min keeps the iterator
            // inside the vector: a unit of one compartment has that one in all three versions.
            const std::set<std::int64_t> kept(
                m_compartments.begin(), m_compartments.begin() + std::min(v.compartments, m_compartments.size()));
            // Owners are gathered from the stands this version keeps. The set writes an owner
            // once, however many stands name it, and in sorted order.
            std::set<std::string> owners;
            for (const TServerRow& r : m_rows)
                if (r.table == "POROST" && kept.count(r.oddId))
                    for (const auto& [column, value] : r.cells)
                        if (column == "MAJ_KOD" && value.kind == TSampleValue::Kind::Text && !value.s.empty())
                            owners.insert(value.s);
            for (const std::string& owner : owners)
                out << "INSERT INTO MAJETEK (LHC_KOD, LHC_KOD_ID, MAJ_KOD) VALUES (" << keys << ", "
                    << SqlLiteral(TSampleValue(owner)) << ");\n";
            for (const TServerRow& r : m_rows) {
                // Rows of compartments outside this version are passed over; the others are
                // written again under this version's keys.
                if (!kept.count(r.oddId)) continue;
                std::string columns = "LHC_KOD, LHC_KOD_ID", values = keys;
                for (const auto& [column, value] : r.cells) {
                    columns += ", " + column;
                    values += ", " + SqlLiteral(value);
                }
                out << "INSERT INTO " << r.table << " (" << columns << ") VALUES (" << values << ");\n";
            }
        }
        out << "COMMIT;\n";
        // A stream that has failed stays failed, so one check at the end covers the writes above.
        // Throwing here skips the rename and leaves an earlier data file as it was.
        if (!out) throw TSampleError("cannot write " + temporary.string());
    }
    std::filesystem::rename(temporary, m_file);
}

} // namespace dx::sample
