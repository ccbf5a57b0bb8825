#pragma once
// The sample unit as rows of the enterprise database (the PostgreSQL
// schema ../schema/enterprise.sql), written as a data file of INSERT
// statements that psql loads after the schema:
//
//   ROOT/enterprise/enterprise.data.sql
//
// The file holds two units made from the same rows:
//   - LHC_ID 1: the unit itself (LHC_KOD of unit.txt), whole;
//   - LHC_ID 2: a second unit (LHC_KOD + 1) with the first three
//     compartments.
// The rows keep the sample's keys, but the enterprise's own forms: a
// storey mark of one digit is written with a leading zero ("01"); the
// stand key carries the owner (MAJ_KOD); a category's PORADI is its place
// among the stand's categories (1, 2 ...), KAT_SPEC the stand's; the
// damage and species rows carry the species' PROC_SOUS. Columns the
// program reduces to their digits are written as texts.
//
// Code lists, so that a unit holds some codes and lacks others: unit 1's
// forest managers (C_054: the manager code OLH of the unit's OLH table with
// its POPIS), owners (C_MAJ: MAJETKY), organisational levels 1 and 2
// (C_ORG_UR: orgur1, orgur2) hold every code but the last of each list;
// unit 2's hold only the last. The cadastral areas (C_KU, the national
// list KU) lack the last code.
//
// Values are written as SQL literals of the generator's own rows
// (SqlLiteral of serverplansink.h).
#include "forest/storage/sample/samplegen.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace dx::sample {

class TEnterpriseSink : public TSampleSink {
public:
    TEnterpriseSink(const std::filesystem::path& root, const std::string& unitCode);
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override;
    // Writes the file (through a temporary file renamed over the old one);
    // throws TSampleError when it cannot be written.
    void Finish();

private:
    using TCells = std::vector<std::pair<std::string, TSampleValue>>;
    struct TOutRow {
        std::string table;
        std::int64_t odd = 0;
        TCells cells;  // the columns after LHC_ID
    };
    // A code list of a unit: its rows' columns after LHC_ID.
    struct TCodeList {
        std::string table;
        std::vector<TCells> rows;
    };

    void PlanRow(const std::string& table, const TSampleRow& row);

    std::filesystem::path m_file;
    std::int64_t m_unitCode = 0;
    std::string m_unitName;
    TSampleValue m_planFrom, m_planTo;  // the plan period (LHP_OD, LHP_DO)
    std::vector<std::int64_t> m_compartments;  // ODD in the order made
    std::vector<TOutRow> m_rows;               // parents before children
    std::map<std::string, std::int64_t> m_standOwner;      // ODD|DIL|POR -> MAJ_KOD
    std::map<std::string, TSampleValue> m_standKatSpec;   // ODD|DIL|POR -> KAT_SPEC
    std::map<std::string, int> m_categories;              // ODD|DIL|POR -> categories so far
    std::map<std::int64_t, std::int64_t> m_speciesShare;  // species ID -> PROC_SOUS
    std::vector<TCodeList> m_codeLists;                   // C_054, C_MAJ, C_ORG_UR 1, C_ORG_UR 2
    std::vector<TCells> m_cadastres;
};

} // namespace dx::sample
