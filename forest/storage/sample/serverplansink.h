#pragma once
// The sample unit as rows of the server plan database (the PostgreSQL
// schema ../schema/serverplan.sql), written as a data file of INSERT
// statements that psql loads after the schema:
//
//   ROOT/serverplan/serverplan.data.sql
//
// The file holds three unit versions made from the same rows:
//   - the unit itself (LHC_KOD of unit.txt, LHC_KOD_ID 1), whole;
//   - a second version of it (LHC_KOD_ID 2) with its first two compartments;
//   - a second unit (LHC_KOD + 1, LHC_KOD_ID 1) with its first three
//     compartments.
// A compartment's ODD_ID is the ID of its row in the SQLite plan; barren
// land and other land take their row's ID as BZL_ID and JP_ID. A stand's
// organisational levels OR_UR1_KOD ... OR_UR3_KOD are the integer values of
// ORG_UROVEN1 ... ORG_UROVEN3; the categories are the stand's KTG_STR; a
// damage row's kind and extent go to POSKOZ_D and POSKOZ_R; the storey's
// afforestation kind ZAL_DRUH is repeated on its afforestation rows.
// Columns the server tables lack are not written; empty texts are NULL.
//
// Values are written as SQL literals made by this tool from the generator's
// own rows: texts between apostrophes with apostrophes doubled (the server
// keeps backslashes as they are), numbers as text in apostrophes (the
// server converts them to the column's type).
#include "forest/storage/sample/samplegen.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace dx::sample {

// A value as an SQL literal: NULL, or the value's text between apostrophes
// with every apostrophe doubled.
std::string SqlLiteral(const TSampleValue& value);

class TServerPlanSink : public TSampleSink {
public:
    TServerPlanSink(const std::filesystem::path& root, const std::string& unitCode);
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override;
    // Writes the file (through a temporary file renamed over the old one);
    // throws TSampleError when it cannot be written.
    void Finish();

private:
    struct TServerRow {
        std::string table;
        std::int64_t oddId = 0;  // the compartment's ID in the SQLite plan
        std::vector<std::pair<std::string, TSampleValue>> cells;  // key columns after LHC_KOD_ID
    };

    std::filesystem::path m_file;
    std::int64_t m_unitCode = 0;
    TSampleRow m_lhc;
    std::vector<TServerRow> m_rows;                    // parents before children
    std::vector<std::int64_t> m_compartments;          // compartment IDs in order
    std::map<std::int64_t, std::int64_t> m_oddIdByOdd;  // ODD -> compartment ID
    std::map<std::int64_t, TSampleValue> m_zalDruh;    // storey ID -> ZAL_DRUH
};

} // namespace dx::sample
