// Writes model files of the map model's classes as seeds of mapmodel_fuzz:
// mapmodel_fuzz_seeds DIR makes DIR afresh and writes every seed in both
// formats (NAME.kvr, NAME.tpf): a registry with unit and cadastre entries,
// a project, a maps set whose maps hold thematic layers with their data
// layers linked and a joined second set, a model script with its entries,
// properties and paths, a code book with a property, and one element of
// every class these modules register, as it is made.
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/stream/fuzz/seedwriter.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/mapmodel/thematic/thematiclayer.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/render/registration.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>

#include <cstdio>
#include <memory>

namespace {

// Set by main before the first seed is written; Write reads it on each call.
QString g_dir;

void Write(const QString& name, TElement* root) { dx::fuzz::WriteSeed(g_dir, name, root); }

// Writes four separate trees: the registry, a project, a property with one enum value, and a
// raster record.
void Registry()
{
    TKavra01Projects registry;
    registry.SetName(QStringLiteral("PROJECTS"));
    for (int i = 0; i < 3; ++i) {
        TKavra01LHCInfo* info = registry.NewLHCInfo();
        info->SetLHCNumber(7);
        // Gives the years 2015, 0 and 2017, all under number 7, so the seed holds an exact year as
        // well as an entry with year 0. mapmodel_fuzz asks for number 7 with year 0 and, strictly,
        // with 2015.
        info->SetLHCYear(i == 1 ? 0 : 2015 + i);
        // The year is read back from the entry, so it must be set first; the names become
        // LHP_7_2015, LHP_7_0 and LHP_7_2017.
        info->ProjectName = QStringLiteral("LHP_7_%1").arg(info->LHCYear());
        info->DataProfileName = QStringLiteral("P");
    }
    TKavra01KatastrInfo* k = registry.NewKatastrInfo();
    // The same number that mapmodel_fuzz looks up, so this seed reaches the lookup with an entry
    // present.
    k->SetKatastrNumber(705);
    k->ProjectName = QStringLiteral("KATASTR_705.kvr");
    Write(QStringLiteral("registry"), &registry);

    TKAVRALHCProject project;
    project.SetName(QStringLiteral("LHP_7_2015"));
    project.Author = QStringLiteral("KAVRA01");
    project.Comment = QStringLiteral("KVR3");
    project.Year = 2015;
    project.DataDirectory = QStringLiteral("PROJEKTY\\");
    Write(QStringLiteral("project"), &project);

    TKavra01Property property;
    property.SetTypeString(QStringLiteral("F"));
    auto* enums = new TKavra01Enums();
    property.AddElement(enums);
    auto* e = new TKavra01Enum();
    e->SetName(QStringLiteral("jedna"));
    e->SetAsString(QStringLiteral("1"));
    e->Code = QStringLiteral("1");
    enums->AddElement(e);
    Write(QStringLiteral("property"), &property);

    TKavra01RasterInfo raster;
    raster.R(QStringLiteral("R1"))->SetRC(0, new TKavra01LayerInfo());
    raster.R(QStringLiteral("R2"));
    Write(QStringLiteral("raster"), &raster);
}

// Builds one tree in which the parts refer to each other: a data layer, a set using it, a second
// set joined to the first, and a profile. All links are made before the single Write at the end,
// so the saved file carries them.
void Maps()
{
    TOwnerEntity root;
    auto* layers = new TOwnerEntity();
    layers->SetName(QStringLiteral("LAYERS"));
    root.AddElement(layers);
    // This element gets two parents: LAYERS here and, further down, the thematic layer of the same
    // name.
    auto* data = new TRectEntity();
    data->SetName(QStringLiteral("Porosty"));
    data->SetByDoubleRect({0, 0, 10, 10});
    layers->AddElement(data);
    auto* set = new TThematicMaps();
    set->SetName(QStringLiteral("MAPS"));
    set->MapName = QStringLiteral("A");
    root.AddElement(set);
    TThematicMap* map = set->NewMap(QStringLiteral("A"));
    for (const char* name : {"Porosty", "LIN_X"}) {
        auto* layer = dynamic_cast<TThematicLayer*>(map->NewLayer(QString::fromLatin1(name)));
        layer->LayerType = QStringLiteral("ARE");
        // Only the layer named like the data element is linked to it; LIN_X stays without data, so
        // the seed has both cases.
        if (layer->LayerName == QLatin1String("Porosty")) layer->AddElement(data);
    }
    auto* other = new TThematicMaps();
    other->SetName(QStringLiteral("OTHER"));
    root.AddElement(other);
    TThematicMap* a = other->NewMap(QStringLiteral("A"));
    a->NewLayer(QStringLiteral("LIN_X"));
    // A second layer with the name LIN_X in the same map, differing from the first by AsText, so
    // the seed also covers duplicate names.
    dynamic_cast<TThematicLayer*>(a->NewLayer(QStringLiteral("LIN_X")))->AsText = true;
    // Both sets hold a map named "A" with a LIN_X layer, so the joined sets overlap in names.
    set->ConnectMaps(other);
    auto* profile = new TMapProfile();
    profile->MapName = QStringLiteral("A");
    profile->Time = QStringLiteral("2026-01-01");
    root.AddElement(profile);
    Write(QStringLiteral("maps"), &root);
}

// Builds a script from text, then adds a path by hand; nothing is expanded, so no data directory
// has to exist.
void Scripts()
{
    TModelScript script;
    // Four pairs give three entries, ARE, LIN and ELEMENT; @Color becomes a property of ARE, the
    // entry current when it is read.
    script.ReadText("ARE=DATA\\*.ARE\n@Color=12\nLIN=+*.LIN\nELEMENT=W\n");
    auto* path = TPathElement::CreateAll(QStringLiteral("PATH"), QStringLiteral("/data/DATA/A.ARE"));
    // Child 0 is the ARE entry just read, which is why the unchecked cast holds; changing the
    // order of the text above would move the path to another entry.
    static_cast<TLayerScript*>(script.Get(0))->AddElement(path);
    Write(QStringLiteral("modelscript"), &script);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_dir = dx::fuzz::SeedFolder(argc, argv, "mapmodel_fuzz_seeds");
    // A wrong argument count ends with 2, a folder that could not be had despite one argument with
    // 1.
    if (g_dir.isEmpty()) return argc != 2 ? 2 : 1;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterUnitClasses();
    RegisterRenderClasses();
    // Taken after the supporting classes are registered and before the map model's own, so that
    // WriteNewClassSeeds can tell the two groups apart. A registration moved across this line
    // changes which classes count as new.
    const QSet<QString> before = dx::fuzz::RegisteredClassNames();
    RegisterThematicLayerClasses();
    try {
        Registry();
        Maps();
        Scripts();
        dx::fuzz::WriteNewClassSeeds(g_dir, before);
    } catch (const Exception& e) {
        std::fprintf(stderr, "mapmodel_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
