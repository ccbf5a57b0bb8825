// libFuzzer target of the forest-plan XML import: any bytes as the file,
// imported into a copy of the sample unit's SQLite plan (made afresh for
// each input) and finished as a script finishes it (the last compartment
// stored, the compartments the file did not bring deleted, the header and
// the code lists written). The import ends in stored compartments or a
// message, never in a crash, a hang or a read past the input; the plan
// stays readable and holds each compartment number once. The map side runs
// too, into a forest model, a parcel model and layers of their own, freed
// after each input. The same bytes then go through the field-inventory
// loaders (the national-park edition, which does all the other one does),
// into sets of their own, with the sums of the inventory's species made.
#include "gis/exchange/xml/forestplan/forestplanxml.h"
#include "gis/exchange/xml/forestplan/inventoryxml.h"

#include "cmake/fuzz/fuzzinput.h"
#include "forest/records/inventory.h"
#include "forest/records/records.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gis/units/forestmodel.h"
#include "gis/units/parcels.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QDirIterator>

#include <bit>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

QString g_folder;
dx::ui::HeadlessUi* g_ui = nullptr;

void CopyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        if (!QFile::copy(file, target)) dx::fuzz::Fail(QStringLiteral("copying ") + file, target);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_folder = dx::fuzz::InputFolder(QStringLiteral("forestplan_fuzz"));
    static dx::ui::HeadlessUi ui;
    g_ui = &ui;
    dx::ui::setUi(&ui);
    RegisterForestUnitClasses();
    RegisterExchangeForestPlanClasses();
    dx::paths::setWritableRoot(g_folder + QStringLiteral("/writable"));
    SetRootDirectory(g_folder + QStringLiteral("/root/"));
    SetBezDotazuNaAdresar(false);
    CopyTree(QStringLiteral(DX_FUZZ_SAMPLE_ROOT "/CiselLITE"), g_folder + QStringLiteral("/root/CiselLITE"));
    CopyTree(
        QStringLiteral(DX_FUZZ_SAMPLE_ROOT "/LHC/" DX_FUZZ_SAMPLE_UNIT), g_folder + QStringLiteral("/base"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString unit = g_folder + QStringLiteral("/root/U");
    CopyTree(g_folder + QStringLiteral("/base"), unit);
    const QString input = g_folder + QStringLiteral("/input.xml");
    dx::fuzz::WriteInput(input, data, size);
    {
        // The layers share the models' units: they go first.
        auto model = std::make_unique<Tgis_ForestModel>();
        auto parcels = std::make_unique<Tgis_ParcelModel>();
        auto layers = std::make_unique<TOwnerEntity>();
        TLHC_XMLLoader l;
        l.SetLHCModel(model.get());
        l.SetParcelModel(parcels.get());
        l.SetLayers(layers.get());
        l.SetStatusBit(TTool::stNoProgress, true);
        l.PripravLesniCelekZAdresare(unit + QStringLiteral("/data"));
        if (!l.LesniCelek()) dx::fuzz::Fail(QStringLiteral("preparing the unit"), unit);
        l.FileName = input;
        l.DoIt();
        l.UkonciLesniCelek();
        layers.reset();
    }
    // The plan reads, each compartment once.
    TLesniCelek u;
    u.NajdiTypDatLHP(false, unit + QStringLiteral("/data"), true, false, true, false);
    TUnitSource* s = u.Source();
    if (!s) {
        std::fprintf(stderr, "forestplan_fuzz: the plan no longer opens\n");
        std::abort();
    }
    std::set<QString> numbers;
    for (const QString& n : s->CompartmentNumbers())
        if (!numbers.insert(n.trimmed()).second) {
            std::fprintf(stderr, "forestplan_fuzz: compartment %s twice\n", qPrintable(n));
            std::abort();
        }
    {
        TStratumMN strata;
        THospodarskaSkupinaMN groups;
        TRecordNorvakMN records;
        TPILNorvak_XMLLoader pil;
        pil.SetStratumMN(&strata);
        pil.SetHospodarskaSkupinaMN(&groups);
        pil.SetRECORDNorvakMN(&records);
        pil.SetStatusBit(TTool::stNoProgress, true);
        pil.FileName = input;
        pil.DoIt();
        // The species' counts and sums start from nothing at every run: a
        // second run gives what the first gave.
        const auto sums = [&] {
            // Bit for bit: a sum that is not a number equals itself too.
            std::vector<std::pair<qint64, quint64>> out;
            for (int g = 0; g < groups.Count(); ++g) {
                TDrevinaPilMN* species = groups.At(g)->DrevinaPilMN();
                for (int d = 0; d < species->Count(); ++d)
                    out.emplace_back(species->At(d)->m_c.FDRh_pocetKmenuMoje,
                        std::bit_cast<quint64>(species->At(d)->m_c.FDR_ZASmoje));
            }
            return out;
        };
        pil.DoplnPoctyKmenuDoDrevinPil();
        const auto first = sums();
        pil.DoplnPoctyKmenuDoDrevinPil();
        if (sums() != first) {
            std::fprintf(stderr, "forestplan_fuzz: a second count of the inventory's species differs\n");
            std::abort();
        }
    }
    g_ui->clear();
    return 0;
}
