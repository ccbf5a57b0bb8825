// mkproject: the project of a forest management unit from map layers in CSV
// with a WKT column, as an import makes it, written into a data root.
//
//   mkproject ROOT UNIT YEAR POLYGONS.csv LINES.csv [FOLDER] [--maps MAPS.txt]
//
// The data ("DATA") holds the forest-unit model "LHC" with the unit of that
// number and year and a stand group for each polygon (by its columns odd,
// dil, por and psk) whose shape is the area its boundary lines enclose: the
// areas built from the lines of LINES.csv (the layer "Linie"), each over
// those very lines, so that the line between two neighbouring stand groups
// is one element that both share (the data file stores it once) and a
// vertex moved on it changes both areas; a polygon that gets no area, or an
// area that lies in no polygon, is a fault and nothing is written. Then the
// parcel model "PARCELY" of the unit's
// owners (made from the unit's records in ROOT/LHC/UNIT/data when they are
// there, with the owner and manager lists beside it) and under
// "LAYERS" the layers "Porosty" (the stand groups of POLYGONS.csv) and
// "Linie" (the boundaries of LINES.csv), the empty layers of the user's
// own lines "LIN_USR" and map notes "NOT_USR", which the map's editors
// fill, the empty selections "Select_Majitel", "Select_Dotaz" and
// "Select_Rozhodnuti" and the empty raster layer "RAS_LET". The project
// LHP_UNIT_YEAR is entered in the registry of
// ROOT/STORE/PROJECTS.kvr (replacing an entry of the same unit and year) and
// written as ROOT/FOLDER/LHP_UNIT_YEAR.opr with its data file
// LHP_UNIT_YEAR.kvr beside it (FOLDER "PROJEKTY" unless given; the registry
// names a project by its name only, so the same project may be written into
// the project folders of several installations of one root). Each cadastral
// area of that parcel model also gets its cadastral map: the cadastre's
// data file KATASTR_<area>.kvr beside the project, its parcels' parts in
// the shapes of the stand groups they were made of (plain areas of their
// own, the rings copied from the lines), entered in the
// registry's cadastres, which the map's setup of the cadastres loads.
//
// With --maps, the thematic maps of MAPS.txt (its head says how they are
// written) go into ROOT/STORE/Maps.kvr, the first the one shown: the stand
// groups take the attributes the maps colour by from the polygons' columns
// of those names, and "DATA" gets a layer for each class of each map,
// named by the attribute in capitals, "_" and the value, linking the stand
// groups of that value, which the map's thematic layer of the class fills
// in its colour. Faults are said on stderr; the exit status is then 1, 2 on
// wrong arguments, else 0.
#include "app/modules/modules.h"
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "forest/storage/settings.h"
#include "forest/unit/lesnicelek.h"
#include "gis/app/maintool.h"
#include "gis/cadastre/parcels/unitparcels.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/multigeometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapcsv/mapmodel.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematic/thematiclayer.h"
#include "gis/mapmodel/thematicmaps.h"
#include "gis/projects/mapsandcodes.h"
#include "gis/projects/projectfiles.h"
#include "gis/raster/raster.h"
#include "gis/render/general/generalinterprets.h"
#include "gis/render/layers/areainterprets.h"
#include "gis/render/universal.h"
#include "gis/topology/areabuild.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>
#include <memory>
#include <vector>

namespace {

void Err(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

TRectEntity* Layer(const QString& csv, const QString& name)
{
    TWktTable table;
    QString error;
    if (!ReadWktCsvFile(csv, table, &error)) throw Exception(csv + QStringLiteral(": ") + error);
    return TableToLayer(table, name);
}

// A class of a thematic map: the stand groups of one value of its
// attribute, in one colour (an engine colour: red in the low byte).
struct TClass {
    QString value;
    qint32 colour = 0;
    QString caption;
};

struct TMapDescription {
    QString name;
    QString attribute;  // empty: the plain map
    std::vector<TClass> classes;
};

std::vector<TMapDescription> ReadMaps(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw Exception(file + QStringLiteral(": soubor nelze číst."));
    std::vector<TMapDescription> maps;
    int number = 0;
    for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        ++number;
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const auto fault = [&](const char* why) {
            return Exception(
                QStringLiteral("%1, řádek %2: %3").arg(file).arg(number).arg(QString::fromUtf8(why)));
        };
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            maps.push_back({line.mid(1, line.size() - 2).trimmed(), QString(), {}});
            if (maps.back().name.isEmpty()) throw fault("mapa bez jména");
            continue;
        }
        if (maps.empty()) throw fault("údaj před první mapou");
        if (line.startsWith(QLatin1String("atribut="))) {
            maps.back().attribute = line.mid(8).trimmed();
            continue;
        }
        const QStringList parts = line.split(QLatin1Char(';'));
        bool ok = false;
        const uint rgb
            = parts.size() == 3 && parts[1].trimmed().size() == 6 ? parts[1].trimmed().toUInt(&ok, 16) : 0;
        if (!ok || parts[0].trimmed().isEmpty() || maps.back().attribute.isEmpty())
            throw fault("třída mapy s atributem se píše \"hodnota;RRGGBB;popis\"");
        const qint32 colour = qint32(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
        maps.back().classes.push_back({parts[0].trimmed(), colour, parts[2].trimmed()});
    }
    return maps;
}

// The data layer of a class.
QString ClassLayerName(const QString& attribute, const QString& value)
{
    return attribute.toUpper() + QLatin1Char('_') + value;
}

// The thematic maps in the store's Maps.kvr: the plain map shows the data
// as they are; a map with an attribute fills the layer of each class in
// its colour (white outlines, as the plain map has them) and draws the
// parcels, the boundaries, the selections and the stand groups' marks
// over it.
void WriteMaps(const QString& root, const std::vector<TMapDescription>& descriptions)
{
    const QString groups = QStringLiteral("Tgis_PorostniSkupina");
    auto set = std::make_unique<TThematicMaps>();
    set->SetName(QStringLiteral("MAPS"));
    set->LayersPath = QStringLiteral("WORLD.ObjectModel.DATA");
    for (const TMapDescription& d : descriptions) {
        TThematicMap* map = set->NewMap(d.name);
        if (!map) throw Exception(QStringLiteral("Mapu nelze vytvořit."));
        const auto layer = [map](const QString& name) {
            auto* l = dynamic_cast<TThematicLayer*>(map->NewLayer(name));
            if (!l) throw Exception(QStringLiteral("Vrstvu mapy nelze vytvořit."));
            return l;
        };
        if (d.attribute.isEmpty()) {
            for (const char* name : {"LHC", "PARCELY", "LAYERS"}) layer(QLatin1String(name));
            continue;
        }
        for (const TClass& c : d.classes) {
            TThematicLayer* l = layer(ClassLayerName(d.attribute, c.value));
            l->SetName(c.caption);
            l->Comment = c.caption;
            l->LayerType = QStringLiteral("ARE");
            l->SetLayerClassName(groups);
            l->SetUseColor(true);
            l->SetColor(c.colour);
            auto* fill = new Tgis_PorostniSkupinaInterpret();
            fill->SetUseColor(true);
            fill->SetColor(c.colour);
            l->SetInterpret(fill);
            l->SetBorderColor(0xFFFFFF);
            l->SetDrawBorder(true);
            fill->SetDrawBorder(true);
            fill->SetBorderColor(0xFFFFFF);
        }
        layer(QStringLiteral("PARCELY"));
        layer(QStringLiteral("LAYERS"));
        // The marks as the plain map writes them (MapRules.OIL).
        TThematicLayer* marks = layer(QStringLiteral("LHC"));
        marks->SetName(QStringLiteral("Značky skupin"));
        marks->SetLayerClassName(groups);
        // The layer's colour, which it hands its renderer, is the marks'.
        marks->SetColor(0x202020);
        auto* text = new TGeneralTextInterpret();
        text->SetProcessClassName(groups);
        text->PropText = QStringLiteral("Name");
        text->PropX = QStringLiteral("CenterX");
        text->PropY = QStringLiteral("CenterY");
        text->ValHeight = 0.0025;
        text->ValFont = QStringLiteral("Arial");
        text->Color = 0x202020;
        marks->SetInterpret(text);
    }
    if (!descriptions.empty()) set->MapName = descriptions.front().name;
    QDir().mkpath(root + QStringLiteral("STORE"));
    SaveModelFileInPlace(set.get(), root + QStringLiteral("STORE/Maps.kvr"));
}

// The layers of the classes in "DATA", each linking the stand groups of
// its value.
void EnterClassLayers(TOwnerEntity* data, const std::vector<Tgis_PorostniSkupina*>& groups,
    const std::vector<TMapDescription>& maps)
{
    for (const TMapDescription& d : maps)
        for (const TClass& c : d.classes) {
            auto* layer = new TInterpretLayer();
            layer->SetName(ClassLayerName(d.attribute, c.value));
            for (Tgis_PorostniSkupina* group : groups)
                if (group->GetPropertyStringByName(d.attribute).trimmed() == c.value)
                    layer->AddAndUpdateRect(group);
            data->AddElement(layer);
        }
}

// The stand groups of the polygons entered in the forest model, each
// filled in a colour of the palette that its stand's number chooses, so
// that neighbouring stands differ on the map, and with the polygon's
// columns named in attributes as its own. A stand group's shape is the
// area its boundary lines enclose: the areas the area builder makes of the
// lines of the layer, each over the layer's own polylines, go to the stand
// group whose polygon holds the area's label point. A polygon left without
// an area, or an area that no polygon holds, is a fault of the map.
// The stand groups are also found by the designation of the parcel part
// the unit's records make of them (StandGroupPartID).
std::vector<Tgis_PorostniSkupina*> EnterStandGroups(Tgis_ForestModel* forest, qint32 unitNumber,
    const QString& polygons, TRectEntity* lines, const QStringList& attributes,
    QHash<QString, Tgis_PorostniSkupina*>& byPart)
{
    std::vector<Tgis_PorostniSkupina*> entered;
    static const qint32 kColours[] = {2, 3, 4, 5, 6, 9, 10, 11};
    std::unique_ptr<TRectEntity> shapes(Layer(polygons, QStringLiteral("PSK")));
    // The polygon of each stand group, which only says where its area lies.
    std::vector<std::pair<TAreaElement*, Tgis_PorostniSkupina*>> drawn;
    for (int i = 0; i < shapes->Count(); ++i) {
        auto* record = dynamic_cast<TGeometryElement*>(shapes->Get(i));
        auto* shape = record ? dynamic_cast<TAreaElement*>(record->GetGeometry()) : nullptr;
        if (!shape) continue;
        bool ok = false;
        const qint32 compartment = record->GetPropertyStringByName(QStringLiteral("odd")).toInt(&ok);
        const QString stand = record->GetPropertyStringByName(QStringLiteral("por"));
        if (!ok) continue;
        Tgis_PorostniSkupina* group = forest->CreateSkupina(unitNumber, 1, compartment,
            record->GetPropertyStringByName(QStringLiteral("dil")), stand,
            record->GetPropertyStringByName(QStringLiteral("psk")));
        if (!group) continue;
        group->Znacka = 1;
        group->Barva = kColours[static_cast<quint32>(stand.toInt()) % std::size(kColours)];
        if (!attributes.isEmpty()) {
            auto* own = new TDynamicProperties();
            for (const QString& name : attributes) {
                TStringElement* value
                    = TStringElement::CreateValue(record->GetPropertyStringByName(name).trimmed());
                value->SetName(name);
                own->AddElement(value);
            }
            group->SetProperties(own);
        }
        entered.push_back(group);
        drawn.emplace_back(shape, group);
        byPart.insert(StandGroupPartID(compartment, record->GetPropertyStringByName(QStringLiteral("dil")),
                          stand, record->GetPropertyStringByName(QStringLiteral("psk"))),
            group);
    }

    TAreasFromClearLines build;
    build.SetInput(lines);
    build.DoIt();
    std::unique_ptr<TElement> built(build.Output());
    build.SetOutput(nullptr);
    build.SetInput(nullptr);
    auto* areas = dynamic_cast<TEntity*>(built.get());
    int outside = 0;
    for (int i = 0; areas && i < areas->Count(); ++i) {
        auto* area = dynamic_cast<TAreaElement*>(areas->Get(i));
        if (!area) continue;
        Tgis_PorostniSkupina* holder = nullptr;
        for (const auto& [shape, group] : drawn)
            if (shape->XYIsInside(area->AbsRefX(), area->AbsRefY())) {
                holder = group;
                break;
            }
        // The group holds the area from now on, the area string no more.
        if (holder)
            holder->AddGeometry(area);
        else
            ++outside;
    }
    built.reset();
    QStringList without;
    for (const auto& [shape, group] : drawn)
        if (group->NoGeometry())
            without << QStringLiteral("%1 %2 %3 %4")
                           .arg(group->GetOddeleni() ? group->GetOddeleni()->Cislo : 0)
                           .arg(group->GetDilec() ? group->GetDilec()->GetName() : QString(),
                               group->GetPorost() ? group->GetPorost()->GetName() : QString(),
                               group->GetName());
    if (!without.isEmpty())
        throw Exception(QString::fromUtf8("Linie %1 neuzavírají plochu porostních skupin: %2")
                            .arg(lines->GetName(), without.join(QStringLiteral(", "))));
    if (outside > 0)
        throw Exception(QString::fromUtf8("Linie %1 uzavírají %2 ploch mimo porostní skupiny.")
                            .arg(lines->GetName())
                            .arg(outside));
    forest->UpdateAll();
    return entered;
}

// The shape of a cadastral map's part: the stand group's area as a plain
// area of its own, its vertices (and holes) copied from the lines around
// it, so that the cadastre's file holds the ring and not the forest map's
// lines. None for a shape of another kind.
TGeometry* PlainArea(TGeometry* shape)
{
    if (auto* fromLines = dynamic_cast<TPolyLineAreaElement*>(shape)) return fromLines->CreateAreaElement();
    auto* multi = dynamic_cast<TMultiAreaElement*>(shape);
    if (!multi) return nullptr;
    auto* plain = new TMultiAreaElement();
    for (int i = 0; i < multi->Count(); ++i)
        if (TGeometry* part = PlainArea(dynamic_cast<TGeometry*>(multi->Get(i))))
            plain->AddAndUpdateRect(part);
    plain->SetAbsRefX(multi->AbsRefX());
    plain->SetAbsRefY(multi->AbsRefY());
    return plain;
}

// The cadastral maps of the unit: for each cadastral area of the owners'
// parcel model, its parcels with every part in the shape of the stand
// group it was made of, written as the cadastre's data file
// KATASTR_<area>.kvr into the project folder and entered in the registry
// under that file. Parts whose stand group has no shape are left out.
void WriteKatastrs(const QString& projects, Tgis_ParcelModel* parcels,
    const QHash<QString, Tgis_PorostniSkupina*>& byPart, TKavra01Projects* registry)
{
    for (int i = 0; i < parcels->Count(); ++i) {
        auto* area = dynamic_cast<Tgis_Katastr*>(parcels->Get(i));
        Tgis_KParcely* list = area ? area->Parcely() : nullptr;
        if (!list) continue;
        Tgis_ParcelModel map;
        map.SetName(QStringLiteral("KATASTR"));
        Tgis_Katastr* copy = map.CreateKatastrCislo(area->Cislo);
        copy->Nazev = area->Nazev;
        int parts = 0;
        for (int j = 0; j < list->Count(); ++j) {
            auto* parcel = dynamic_cast<Tgis_Parcela*>(list->Get(j));
            for (int k = 0; parcel && k < parcel->PartCount(); ++k) {
                Tgis_ParcelaCast* part = parcel->Part(k);
                Tgis_PorostniSkupina* group = part ? byPart.value(part->aID) : nullptr;
                TGeometry* shape = group ? PlainArea(group->GetGeometry()) : nullptr;
                if (!shape) continue;
                Tgis_Parcela* to = copy->CreateParcelaCislo(
                    parcel->Cislo, parcel->PARPOD, parcel->KATUZE_KOD_PUV, nullptr);
                to->Vymera = parcel->Vymera;
                Tgis_ParcelaCast* drawn = to->CreateParcastID(part->aID);
                drawn->Vymera = part->Vymera;
                drawn->SetGeometry(shape);
                ++parts;
            }
        }
        if (parts == 0) continue;
        map.UpdateAll();
        const QString file = TEngineMaps::GetKatastrFileName(area->Cislo);
        SaveModelFileInPlace(&map, projects + file);
        TKavra01KatastrInfo* info = registry->GetKatastrInfo(area->Cislo);
        if (!info) info = registry->NewKatastrInfo();
        info->SetKatastrNumber(area->Cislo);
        info->SourceTyp = QStringLiteral("KVR");
        info->ProjectName = file;
    }
}

int Write(const QString& root, qint32 unitNumber, qint32 year, const QString& polygons, const QString& lines,
    const QString& folder, const QString& mapsFile)
{
    const std::vector<TMapDescription> maps
        = mapsFile.isEmpty() ? std::vector<TMapDescription>() : ReadMaps(mapsFile);
    QStringList attributes;
    for (const TMapDescription& d : maps)
        if (!d.attribute.isEmpty() && !attributes.contains(d.attribute)) attributes << d.attribute;
    TObjectModel* model = World()->ObjectModel();
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("DATA"));
    model->AddElement(data);
    auto* forest = new Tgis_ForestModel();
    forest->SetName(QStringLiteral("LHC"));
    data->AddElement(forest);
    Tgis_LHC* unit = forest->CreateLHCCislo(unitNumber);
    unit->SetName(QString::number(unitNumber));
    unit->ROK = year;
    auto* parcels = new Tgis_ParcelModel();
    parcels->SetName(QStringLiteral("PARCELY"));
    data->AddElement(parcels);
    // The parcel model of the unit's owners, from the unit's records in the
    // root when the unit is there (LHC/UNIT/data).
    const QString unitData
        = root + QStringLiteral("LHC/") + QString::number(unitNumber) + QStringLiteral("/data");
    if (QFileInfo(unitData).isDir()) {
        // Whatever opening the unit writes for itself goes to a folder of
        // its own, not into the root.
        QTemporaryDir writable;
        dx::paths::setWritableRoot(writable.path());
        SetRootDirectory(root);
        SetBezDotazuNaAdresar(false);
        TLesniCelek source;
        source.NajdiTypDatLHP(false, unitData, true, false, true, false);
        source.nactiPrvniOddeleni();
        const TUnitParcelModel made = BuildParcelModelOfOwners(source, *data);
        if (!made.Model || made.Parts == 0)
            throw Exception(
                QStringLiteral("Z dat celku ") + unitData + QStringLiteral(" nevznikl model parcel."));
        dx::paths::setWritableRoot(QString());
    }
    auto* layers = new TOwnerEntity();
    layers->SetName(QStringLiteral("LAYERS"));
    data->AddElement(layers);
    layers->AddElement(Layer(polygons, QStringLiteral("Porosty")));
    TRectEntity* boundaries = Layer(lines, QStringLiteral("Linie"));
    layers->AddElement(boundaries);
    // The user's own lines and notes, empty: the map's line editors and
    // note editor draw into them.
    auto* userLines = new TPolyLineCollection();
    userLines->SetName(QStringLiteral("LIN_USR"));
    layers->AddElement(userLines);
    auto* notes = new TGeometryElementCollection();
    notes->SetName(QStringLiteral("NOT_USR"));
    layers->AddElement(notes);
    // The selections the desktop program fills with stand groups (an
    // owner's, a query result's, the decisions'): map layers, empty, that
    // the engine's scripts give their looks.
    for (const char* name : {"Select_Majitel", "Select_Dotaz", "Select_Rozhodnuti"}) {
        auto* selection = new TInterpretLayer();
        selection->SetName(QLatin1String(name));
        layers->AddElement(selection);
    }
    // The layer of the rasters the map tab's raster tool loads, empty.
    auto* rasters = new TRasterCollection();
    rasters->SetName(QStringLiteral("RAS_LET"));
    layers->AddElement(rasters);
    // The layers the map tab's area editors file into, empty: harvest
    // areas and parcel parts.
    auto* harvest = new TAreaCollection();
    harvest->SetName(QStringLiteral("ARE_TEZ"));
    layers->AddElement(harvest);
    auto* parcelParts = new TGeometryElementCollection();
    parcelParts->SetName(QStringLiteral("ARE_PAR"));
    layers->AddElement(parcelParts);
    QHash<QString, Tgis_PorostniSkupina*> byPart;
    const std::vector<Tgis_PorostniSkupina*> groups
        = EnterStandGroups(forest, unitNumber, polygons, boundaries, attributes, byPart);
    // Every stand group in one layer of "DATA", which those editors take
    // their stand groups from.
    auto* standGroups = new TInterpretLayer();
    standGroups->SetName(QStringLiteral("ARE_DET"));
    for (Tgis_PorostniSkupina* group : groups) standGroups->AddAndUpdateRect(group);
    data->AddElement(standGroups);
    EnterClassLayers(data, groups, maps);

    const QString registryFile = root + QStringLiteral("STORE/PROJECTS.kvr");
    std::unique_ptr<TElement> loaded;
    if (QFileInfo(registryFile).isFile()) loaded.reset(LoadElementFile(registryFile));
    auto* registry = dynamic_cast<TKavra01Projects*>(loaded.get());
    if (!registry) {
        if (QFileInfo::exists(registryFile))
            throw Exception(
                QStringLiteral("Soubor ") + registryFile + QStringLiteral(" není registr projektů."));
        loaded = std::make_unique<TKavra01Projects>();
        registry = static_cast<TKavra01Projects*>(loaded.get());
        registry->SetName(QStringLiteral("PROJECTS"));
    }
    // The registry finds the unit in the object model's "DATA".
    model->AddElement(loaded.release());

    auto project = std::make_unique<TKAVRALHCProject>();
    project->SetName(QStringLiteral("LHPtmp"));
    project->Author = QStringLiteral("KAVRA01");
    project->Comment = QStringLiteral("BLK");
    project->DataDirectory = folder + QLatin1Char('\\');
    QString oldName;
    if (!registry->AddProject(project.get(), oldName, false, QString()))
        throw Exception(QStringLiteral("Data neobsahují lesní hospodářský celek."));
    const QString projects = root + folder + QLatin1Char('/');
    QDir().mkpath(projects);
    QDir().mkpath(root + QStringLiteral("STORE"));
    SaveModelFileInPlace(data, projects + project->GetName() + QStringLiteral(".kvr"));
    SaveModelFileInPlace(project.get(), projects + project->GetName() + QStringLiteral(".opr"));
    WriteKatastrs(projects, parcels, byPart, registry);
    SaveModelFileInPlace(registry, registryFile);
    if (!mapsFile.isEmpty()) WriteMaps(root, maps);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    QString mapsFile;
    if (const qsizetype at = args.indexOf(QStringLiteral("--maps")); at > 0) {
        if (at + 1 >= args.size()) {
            Err(QStringLiteral(
                "usage: mkproject ROOT UNIT YEAR POLYGONS.csv LINES.csv [FOLDER] [--maps MAPS.txt]"));
            return 2;
        }
        mapsFile = args[at + 1];
        args.remove(at, 2);
    }
    bool unitOk = false;
    bool yearOk = false;
    const bool sized = args.size() == 6 || args.size() == 7;
    const qint32 unit = sized ? args[2].toInt(&unitOk) : 0;
    const qint32 year = sized ? args[3].toInt(&yearOk) : 0;
    const QString folder = args.size() == 7 ? args[6] : QStringLiteral("PROJEKTY");
    if (!unitOk || !yearOk || folder.isEmpty() || folder.contains(QLatin1Char('/'))
        || folder.contains(QLatin1Char('\\')) || folder == QLatin1String("..")) {
        Err(QStringLiteral(
            "usage: mkproject ROOT UNIT YEAR POLYGONS.csv LINES.csv [FOLDER] [--maps MAPS.txt]"));
        return 2;
    }
    dx::ui::HeadlessUi ui;
    ui.setEcho(true);
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();
    auto* mainTool = new TMainTool();
    mainTool->MayQuit = false;
    TWCSWorld* world = mainTool->CreateWorld();
    mainTool->SetProtocolSink([](const QString& line) { Err(line); });
    int status = 0;
    try {
        status = Write(
            QDir(args[1]).absolutePath() + QLatin1Char('/'), unit, year, args[4], args[5], folder, mapsFile);
    } catch (const Exception& e) {
        Err(e.Message());
        status = 1;
    }
    ProcessPendingMessages();
    delete world;
    return status;
}
