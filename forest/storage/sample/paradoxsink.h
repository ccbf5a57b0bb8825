#pragma once
// The sample unit in the 1998 Paradox table set: the generator's rows
// written into the empty tables of the template (forest/storage/template98):
//
//   ROOT/LHC98/<LHC_KOD>/data/   the unit's tables (OST_POZ.DB, LHC.DB ...)
//   ROOT/LHC98/<LHC_KOD>/PHS/    the unit's code tables
//   ROOT/LHC98/CISELNIK/         the national code lists
//
// The SQLite layout keeps the proposals of a storey and of its species as
// columns and afforestation as a table of its own; here they become the
// rows of NAVRH.DB (kind 12 thinning, 11 tending and 10 renewal felling
// per species, the storey's afforestation kind for afforestation), with
// IDs from the counter NAVRH. Notes become note rows (line 0), the counter
// names are cut to 8 characters, ZAKM goes to ZAKM_ET. Columns and tables
// the template lacks are left out, but for the code lists the data module
// opens; a text longer than its field is cut (trailing blanks are dropped
// without counting).
#include "forest/storage/sample/samplegen.h"
#include "forest/storage/template98/template98.h"

#include <QVariant>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace dx::sample {

// How a Paradox table set lays the sample out; the defaults are the 1998
// set's.
struct TParadoxSetLayout {
    // The folder below the data root that holds the set's units and its
    // CISELNIK.
    std::string setFolder = "LHC98";
    // Other land and other areas hang under the compartment (VAZBA = the
    // compartment's ID) rather than under the stand.
    bool landUnderCompartment = false;
    // Code lists the set keeps under another name: upper-case SQLite table
    // -> file name without ".DB".
    std::map<std::string, std::string> codeListNames;
    // The species code of a felling or thinning row of a species (NAVRH.DB)
    // padded to three characters, as the program's writer of the set
    // stores it (an afforestation row keeps it as written).
    bool proposalSpeciesPadded = true;
    // Code lists the set's data module opens that the template lacks: made
    // (KOD, POPIS) with the rows the sample's sources give, empty when they
    // give none.
    std::vector<std::string> emptyCodeLists = {"CIS_NALEKomb.DB", "TVAR.DB", "ZPUSOB.DB", "CIS_ZJZ.DB",
        "ZVL_STAT.DB", "ZVL_STBzOchr.DB", "DRUH_VLA.DB", "CIS_PAOH.DB", "CIS_LEOB.DB", "CISLOB99.DB", "SDR_POR.DB",
        "DRUH_POZ.DB", "POT_VLA.DB", "CisLT.DB", "Cis_SLT.DB", "CIS_TETY.DB", "TechnTyp.db", "KVAL_P.DB",
        "DUV_TEZB.DB", "DRUH_ZAL.DB", "CIS_DAN.DB", "GEN_KLAS.DB", "IMISE.DB", "IMISE99.DB", "KATEGORI.DB",
        "PUVOD_DR.DB", "CISPOSK1.DB", "CIS_DREV.DB", "CIS_BEZL.DB", "Cis_jine.db", "ZP_TEZBY.DB", "ODV_TEZ.DB",
        "RustTab.db"};
};

class TParadoxSink : public TSampleSink {
public:
    // root: the data root; templatePath: tables.txt of the template.
    TParadoxSink(const std::filesystem::path& root, const std::string& unitCode, const std::string& templatePath,
                 TParadoxSetLayout layout = {});
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override;
    // Creates the tables and writes the rows; throws TSampleError (or the
    // table layer's EDatabaseError) on failure, among them a value that does
    // not fit the declared type of its field (the message names the table,
    // the field and the value): no table is left empty for that. Texts cut
    // to fit their width are counted.
    void Finish();
    int CutTexts() const { return m_cut; }

private:
    using TValues = std::map<std::string, TSampleValue>;   // upper-case column -> value
    void Add(dx::template98::TFolder folder, const QString& file, const TValues& values);
    TSampleValue ProposalSpecies(const TSampleValue& code) const;
    std::int64_t NextNavrhId() { return ++m_navrhId; }

    TParadoxSetLayout m_layout;
    std::filesystem::path m_unitDir, m_ciselnikDir;
    // The parent of each sub-compartment and stand row (ID -> VAZBA).
    std::map<std::int64_t, std::int64_t> m_parentOfDilec, m_parentOfPorost;
    std::vector<dx::template98::TTemplateTable> m_tables;
    // Rows per table (by the template table's index), in arrival order.
    std::map<size_t, std::vector<std::vector<QVariant>>> m_rows;
    struct TStorey {
        TValues values;
        bool tendingAreaGiven = false;
        bool renewalAreaGiven = false;
    };
    std::map<std::int64_t, TStorey> m_storeys;
    std::vector<TValues> m_pendingNavrh;   // rows still without an ID
    std::vector<TValues> m_counters;
    std::int64_t m_navrhId = 0;
    int m_cut = 0;
    // Rows of the code lists the template lacks, by upper-case file name:
    // (code, text).
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_otherCodeLists;
};

} // namespace dx::sample
