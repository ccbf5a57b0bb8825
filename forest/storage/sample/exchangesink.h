#pragma once
// The sample unit as the institute's exchange files of the 1999 layout:
//
//   ROOT/LHCFST/<LHC_KOD>/data/   LHC.FST, PP.FST, BZL.FST, JP.FST,
//                                 Cis_051.FST ... Cis_054.FST, Maj.FST
//
// PP.FST has one row per species (a storey without species: one row with
// DR_ZKR empty) carrying its stand's, stand group's and storey's values;
// the categories of a stand, the afforestation of a storey and the damage
// of a species are multi-valued fields ("," between the values). BZL.FST
// and JP.FST have one row per non-forest and other-land record. The code
// lists come from the unit's code tables (management sets, the first two
// organisational levels, the managers) and the owners from its owner table.
// Files are 8-bit text in code page 1250 with CR LF; names and notes
// (LHC_NAZ, POR_TEXT, PSK_TEXT, the land uses, the code lists' texts) are
// written in code page 852, as the import expects them.
//
// What the layout has no field for is not written: other areas (ost_poz),
// special statuses and protection codes, the storey's share PODIL_ET, the
// species' stem count and basal area, the notes' assignment tables.
#include "forest/storage/sample/samplegen.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace dx::sample {

class TExchangeSink : public TSampleSink {
public:
    TExchangeSink(const std::filesystem::path& root, const std::string& unitCode);
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override;
    // Writes the files; throws TSampleError when one cannot be written.
    void Finish();

private:
    using TValues = std::map<std::string, TSampleValue>;
    std::filesystem::path m_dir;
    TValues m_lhc;
    std::map<std::int64_t, TValues> m_stands, m_groups, m_storeys;
    std::map<std::int64_t, std::vector<std::string>> m_categories;  // stand ID -> KTG_STR
    std::vector<TValues> m_storeyOrder;                              // storeys in arrival order
    std::map<std::int64_t, std::vector<TValues>> m_species;          // storey ID -> species
    std::map<std::int64_t, std::vector<TValues>> m_afforestation;    // storey ID -> records
    std::map<std::int64_t, std::vector<TValues>> m_damage;           // species ID -> records
    std::vector<TValues> m_bzl, m_jp;
    std::map<std::string, std::vector<TValues>> m_codeTables;        // PHS table -> rows
};

} // namespace dx::sample
