#include "forest/storage/sample/paradox97sink.h"

namespace dx::sample {

namespace {

TParadoxSetLayout Layout97()
{
    TParadoxSetLayout layout;
    layout.setFolder = "LHC97";
    layout.landUnderCompartment = true;
    layout.codeListNames = {{"CISLT", "CIS_LT"}, {"CIS_NALEKOMB", "CIS_NALE"}};
    // The template has every code list the older module opens.
    layout.emptyCodeLists.clear();
    // The program never writes the older set: its proposal rows keep the
    // species codes as written.
    layout.proposalSpeciesPadded = false;
    return layout;
}

} // namespace

TParadox97Sink::TParadox97Sink(const std::filesystem::path& root, const std::string& unitCode,
                               const std::string& templatePath)
    : TParadoxSink(root, unitCode, templatePath, Layout97())
{
}

} // namespace dx::sample
