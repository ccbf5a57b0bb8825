#pragma once
// The sample unit in the older Paradox table set (before 1998): the
// generator's rows written into the empty tables of its template
// (forest/storage/template97/tables.txt), as the 1998 copy is
// (paradoxsink.h), with the older set's layout:
//
//   ROOT/LHC97/<LHC_KOD>/data/   the unit's tables
//   ROOT/LHC97/<LHC_KOD>/PHS/    the unit's code tables
//   ROOT/LHC97/CISELNIK/         the code lists, under the older names
//                                (CIS_LT.DB, CIS_NALE.DB)
//
// Other land and other areas hang under the compartment; the columns the
// older tables lack are left out.
#include "forest/storage/sample/paradoxsink.h"

namespace dx::sample {

class TParadox97Sink : public TParadoxSink {
public:
    // root: the data root; templatePath: tables.txt of the older set's
    // template.
    TParadox97Sink(const std::filesystem::path& root, const std::string& unitCode, const std::string& templatePath);
};

} // namespace dx::sample
