#pragma once
// The sample unit as LHP 160 plan files:
//
//   ROOT/LHC160/<LHC_KOD>/data/<LHC_KOD>.01V, .02V, .04V   the plan lines,
//       the compartments split over three district files (no district 3)
//   ROOT/LHC160/<LHC_KOD>/data/<LHC_KOD>01.tlh ...         one description
//       record per sub-compartment
//   ROOT/LHC160/CISELNIK/SEZLHC00.DB                       the unit's row
//
// One line per species of a storey. The format keeps less than the SQLite
// unit: a stand group holds one storey (the second storey of a group is
// written as a stand group of its own, mark 90, 91 ..., its area the rest
// of the group's), there are no non-forest lines, owner codes become
// <code>0 (D31 is 0), and the stands of a sub-compartment are formed by
// owner when the files are read, so stands of one owner in a
// sub-compartment become one.
#include "forest/storage/sample/samplegen.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace dx::sample {

class TLhp160Sink : public TSampleSink {
public:
    TLhp160Sink(const std::filesystem::path& root, const std::string& unitCode);
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override;
    // Writes the files; throws TSampleError when one cannot be written.
    void Finish();
    // Compartments the format cannot number (above 999), left out.
    size_t LeftOut() const { return m_leftOut.size(); }

private:
    using TValues = std::map<std::string, TSampleValue>;
    std::filesystem::path m_root;
    std::string m_unit;
    TValues m_lhc;
    std::set<std::int64_t> m_leftOut;
    std::vector<TValues> m_compartments, m_stands, m_groups, m_storeys, m_species, m_damage, m_afforestation;
};

} // namespace dx::sample
