// The field-inventory commands of the unit list.
#include "gis/component/fieldinventory.h"

#include "core/tools/world.h"
#include "forest/records/inventory.h"
#include "gis/exchange/xml/forestplan/inventoryxml.h"
#include "platform/ui/userinteraction.h"

#include <memory>

namespace dx::component {

namespace {

// Adds up the totals of whichever sets the run made; a null set leaves its counters at zero. The
// nested totals are sums over the parents: two strata with 3 and 2 plots give strata 2 and plots
// 5, and trees then sums over those 5 plots.
void Count(
    TFieldInventoryResult& r, TStratumMN* strata, THospodarskaSkupinaMN* groups, TRecordNorvakMN* records)
{
    if (strata) {
        r.strata = strata->Count();
        for (int i = 0; i < strata->Count(); ++i) {
            TInvPlochaPilMN* plots = strata->At(i)->InvPlochaPilMN();
            r.plots += plots->Count();
            for (int p = 0; p < plots->Count(); ++p) r.trees += plots->At(p)->kmenPilMN()->Count();
        }
    }
    if (groups) {
        r.groups = groups->Count();
        for (int i = 0; i < groups->Count(); ++i) {
            r.classes += groups->At(i)->tloustkovaTridaPilMN()->Count();
            r.species += groups->At(i)->DrevinaPilMN()->Count();
        }
    }
    if (records) r.records = records->Count();
}

}  // namespace

TFieldInventoryResult RunFieldInventory(
    TFieldInventoryCommand command, const QString& file, const QString& outputFolder)
{
    const bool norvak = command == TFieldInventoryCommand::Norvak;
    // The edition is fixed here, and the cast to TPILNorvak_XMLLoader further down relies on the
    // same norvak flag.
    std::unique_ptr<TPIL_XMLLoader> owned(norvak ? new TPILNorvak_XMLLoader() : new TPIL_XMLLoader());
    TPIL_XMLLoader* loader = owned.get();
    TObjectModel* model = World() ? World()->ObjectModel() : nullptr;
    // With an object model, release() hands the loader over so that it is not freed twice; without
    // one, owned frees it on return. The raw pointer serves both cases.
    if (model) model->AddElement(owned.release());
    loader->FileName = file;
    loader->OutputFolder = outputFolder;

    TStratumMN* strata = nullptr;
    THospodarskaSkupinaMN* groups = nullptr;
    TRecordNorvakMN* records = nullptr;
    // Only one branch makes its sets, so the pointers of the other stay null and Count skips them.
    if (norvak) {
        records = new TRecordNorvakMN();
        records->SetName(QStringLiteral("RECORDNorvakMN"));
        loader->AddElement(records);
        static_cast<TPILNorvak_XMLLoader*>(loader)->SetRECORDNorvakMN(records);
    } else {
        strata = new TStratumMN();
        strata->SetName(command == TFieldInventoryCommand::DolvinTrial
                ? QStringLiteral("Stratum")
                : QStringLiteral("HospodarskaSkupina"));
        groups = new THospodarskaSkupinaMN();
        groups->SetName(QStringLiteral("HospodarskaSkupina"));
        loader->AddElement(strata);
        loader->AddElement(groups);
        loader->SetStratumMN(strata);
        loader->SetHospodarskaSkupinaMN(groups);
    }

    // The sets must be attached by now, since the run reads into them.
    loader->DoIt();
    TFieldInventoryResult result;
    result.error = loader->Error;
    // Counted whatever Error says, and before owned can free the loader along with its sets; the
    // result keeps only numbers.
    Count(result, strata, groups, records);
    if (command == TFieldInventoryCommand::Dolvin) {
        loader->tiskTloustTridDoXLS();
        loader->tiskDrevinDoXLS();
        loader->tiskHospodarskychSkupinDoXLS();
        loader->tiskKategDoXLS();
    }
    dx::ui::ui().message(norvak ? QStringLiteral(" NORVAK pil hotov") : QStringLiteral(" tisk pil hotov"));
    return result;
}

}  // namespace dx::component
