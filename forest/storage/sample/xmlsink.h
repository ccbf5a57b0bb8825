#pragma once
// The sample unit as forest-plan exchange XML:
//
//   ROOT/LHCXML/<LHC_KOD>/<LHC_KOD>.xml
//
// One element a record, nested as the records are: DATAISLH holds LHC,
// which holds the compartments (ODD), their sub-compartments (DIL) and
// stands (POR); a stand holds its categories (KAT), non-forest land (BZL),
// other land (JP), other areas (OST) and stand groups (PSK); a stand group
// its storeys (ETZ), a storey its species (DRV) and afforestation (ZAL).
// Each element carries the row's stored values as attributes named by
// their columns, the designations of the levels above it, the row
// identities and the colour marks left out; a category's text is its
// KATEGORIE, an afforestation's species also its DR_ZAL. UTF-8, escaped.
// The format has no element for special statuses and damage: they are not
// written.
//
// With the sample map (ReadMap: the stand-group polygons that genforestmap.py
// writes from the unit's plan database, "id;odd;dil;por;psk;...;wkt"), each
// stand group also carries its shape: a P per polygon, in it an L per ring
// (the outline first, then the holes) and a B per vertex whose S holds the
// model's coordinates as S-JTSK writes them, positive, Y first ("Y$X").
#include "forest/storage/sample/samplegen.h"

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace dx::sample {

class TXmlSink : public TSampleSink {
public:
    TXmlSink(const std::filesystem::path& root, const std::string& unitCode);
    void Row(TSampleDatabase database, const std::string& table, const TSampleRow& row) override;
    // Writes the file; throws TSampleError when it cannot be written.
    void Finish();
    // Reads the stand-group polygons of the map; throws TSampleError when
    // the file cannot be read or a line is not a polygon.
    void ReadMap(const std::filesystem::path& polygons);

private:
    struct TRecord {
        std::string table;
        TSampleRow row;
    };
    std::filesystem::path m_file;
    TSampleRow m_lhc;
    // (parent's table, parent's ID) -> the records below it in arrival
    // order: each table numbers its rows on its own.
    std::map<std::pair<std::string, std::int64_t>, std::vector<TRecord>> m_children;
    std::vector<TRecord> m_compartments;
    // (compartment, sub-compartment, stand, stand group) -> rings.
    using TRing = std::vector<std::pair<double, double>>;
    std::map<std::tuple<std::int64_t, std::string, std::string, std::string>, std::vector<TRing>> m_map;
};

}  // namespace dx::sample
