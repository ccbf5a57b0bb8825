/*
 * Turns lines of text into a tree of layer scripts, and such a tree into a map model. The parsing
 * tool starts a layer at each kind line, hangs the sign items that follow on it as properties, and
 * resolves the paths at the end. The building tool makes a source for each path and normally
 * gathers the sources of a layer in one interpret layer that carries its colour and transparency.
 * Another tool writes a tree back as lines. The last one regroups a tree by folder into a dynamic
 * model, which runs the building tool when a folder is asked for.
 */
#include "gis/exchange/modelscript/modelscripts.h"

#include "gis/exchange/modelscript/layerimport.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/text/textutils.h"
#include "core/tools/world.h"
#include "core/values/fileentities.h"
#include "core/values/values.h"
#include "gis/engine/options.h"
#include "gis/exchange/orvik/blockimport.h"
#include "gis/exchange/orvik/kindfilter.h"
#include "gis/exchange/tables/dbtable.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/raster/raster.h"
#include "gis/render/universal.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

KAVRA_IMPLEMENT(TModelScriptCreator, "C_ModelScript")
KAVRA_IMPLEMENT(TStringListFromModelScript, "C_ModelScript")
KAVRA_IMPLEMENT(TModelByScriptCreator, "C_ModelScript")
KAVRA_IMPLEMENT(TDynamicModel, "C_ModelScript")
KAVRA_IMPLEMENT(TModelScriptToDynamicModel, "C_ModelScript")

namespace {

bool IsLayerKind(const QString& name)
{
    static const QStringList kinds = {QStringLiteral("LIN"), QStringLiteral("ARE"), QStringLiteral("PNT"),
        QStringLiteral("TXT"), QStringLiteral("LINSYM"), QStringLiteral("ELEMENT"), QStringLiteral("RAS"),
        QStringLiteral("FILE"), QStringLiteral("TAB")};
    return kinds.contains(name, Qt::CaseInsensitive);
}

// Only the first character is tested, and the test for empty must come first because an empty name
// has no character 0.
bool IsItemName(const QString& name) { return !name.isEmpty() && QStringLiteral("!+-<>@").contains(name[0]); }

// The value of an item by its name with the sign (case ignored).
TStringElement* Item(TEntity* items, const QString& name)
{
    // A layer may have no properties, so callers pass a null container freely. When a name occurs
    // twice, the first one wins.
    if (!items) return nullptr;
    for (int i = 0; i < items->Count(); ++i)
        if (auto* s = dynamic_cast<TStringElement*>(items->Get(i));
            s && s->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

qint32 ItemInteger(TEntity* items, const QString& name)
{
    // A missing item and a text that is no number both give 0: " 12 " gives 12 and "abc" gives 0.
    // Callers that must tell a missing item from 0 ask Item first.
    TStringElement* s = Item(items, name);
    return s ? s->GetAsString().trimmed().toInt() : 0;
}

bool ItemBoolean(TEntity* items, const QString& name)
{
    TStringElement* s = Item(items, name);
    if (!s) return false;
    const QString v = s->GetAsString().trimmed();
    // Only "true" in any case and "1" count as set; other texts such as "yes" give false.
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

// A rect entity grows the container's rectangle, anything else is just
// added; nothing adds nothing.
void AddTo(TEntity* container, TElement* element)
{
    // Callers pass the result of a create function without testing it, so a source that could not
    // be made ends here.
    if (!element || !container) return;
    auto* rectContainer = dynamic_cast<TRectEntity*>(container);
    if (rectContainer && dynamic_cast<TRectEntity*>(element))
        rectContainer->AddAndUpdateRect(element);
    else
        container->AddElement(element);
}

TElement* CreateScriptElement(const QString& className, TEntity* items)
{
    TElement* element = CreateRegisteredElement(className);
    // A class name that cannot be created gives null, which AddTo then ignores.
    if (!element || !items) return element;
    for (int i = 0; i < items->Count(); ++i)
        if (auto* s = dynamic_cast<TStringElement*>(items->Get(i))) {
            QString name = s->GetName();
            // The "@" belongs to the script and not to the property, so an item "@Name" sets the
            // property "Name". Items with another sign keep it in the name.
            if (name.startsWith(QLatin1Char('@'))) name.remove(0, 1);
            SetPublishedPropText(element, name, s->GetAsString());
        }
    return element;
}

QString PathOf(TElement* child)
{
    // Both path types are read through this one function; another type gives an empty path, so
    // callers check the type first.
    if (auto* info = dynamic_cast<TPathRectInfoElement*>(child)) return info->Path;
    if (auto* path = dynamic_cast<TPathElement*>(child)) return path->GetAsString();
    return {};
}

}  // namespace

// ---- Parsing -------------------------------------------------------------------------------

void TModelScriptCreator::DescribeClass(TClassBuilder<TModelScriptCreator>& b)
{
    using E = TModelScriptCreator;
    b.prop(
        "DataDirectory", [](E* e) { return e->DataDirectory; },
        [](E* e, const QString& v) { e->DataDirectory = v; });
    b.writeOnly("NextLayer", [](E* e, const QString& v) { e->NextLayer(v); });
    b.writeOnly("NextLayerProperty", [](E* e, const QString& v) { e->NextLayerProperty(v); });
    b.writeOnly("Layers", [](E* e, TStringListElement* v) { e->Layers(v); });
}

TModelScriptCreator::~TModelScriptCreator()
{
    // A script never handed out is ours.
    TModelScript* script = Script();
    // The script is deleted only if it is neither the output nor held by an owner; otherwise
    // someone else would be left with a pointer to a deleted object.
    if (script && script != Output() && script->NoOwners()) delete script;
}

TModelScript* TModelScriptCreator::Script() const
{
    // The script is looked up from its handle at each call instead of keeping a pointer. The
    // result is null before the first layer line, when the handle is still 0.
    return dynamic_cast<TModelScript*>(ElementFromHandle(m_script));
}

void TModelScriptCreator::NextLayer(const QString& line)
{
    QString name, value;
    if (!SplitNameValue(line, name, value) || name.isEmpty()) return;
    if (IsLayerKind(name)) {
        TModelScript* script = Script();
        // The script is made at the first layer line, so input without one leaves no script and
        // DoIt gives no output.
        if (!script) {
            script = new TModelScript();
            m_script = ElementHandle(script);
        }
        auto* layer = new TLayerScript();
        layer->SetName(name);
        layer->Description = value;
        script->AddElement(layer);
        // The item lines that follow go to this layer until the next layer line replaces it.
        m_current = ElementHandle(layer);
    } else if (IsItemName(name))
        NextLayerProperty(line);
}

void TModelScriptCreator::NextLayerProperty(const QString& line)
{
    QString name, value;
    if (!SplitNameValue(line, name, value) || name.isEmpty()) return;
    auto* layer = dynamic_cast<TLayerScript*>(ElementFromHandle(m_current));
    if (!layer) return;
    auto* item = new TStringElement();
    // The name is stored with its sign, and later lookups such as "@COLOR" rely on that.
    item->SetName(name);
    item->SetAsString(value);
    // Items are kept as properties of the layer, apart from its children, where the builder looks
    // for the paths.
    layer->AddProperty(item);
}

void TModelScriptCreator::Layers(TStringListElement* list)
{
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        auto* entry = dynamic_cast<TTypeElement*>(list->Get(i));
        // Entries in the list of any other type are passed over.
        if (!entry) continue;
        // An unnamed entry holds its whole line.
        NextLayer(entry->StoreName() ? entry->GetName() + QLatin1Char('=') + entry->GetAsString()
                                     : entry->GetAsString());
    }
}

void TModelScriptCreator::DoIt()
{
    // The list is optional, as lines may already have come in through NextLayer; layers from the
    // list are added after those.
    if (auto* list = dynamic_cast<TStringListElement*>(Input())) Layers(list);
    TModelScript* script = Script();
    if (script) {
        QString dir = DataDirectory;
        // The folder gets a closing separator unless it has one: "/data" becomes "/data/", while
        // "/data/" stays. An empty folder stays empty, since a lone slash would mean the root.
        if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')) && !dir.endsWith(QLatin1Char('\\')))
            dir += QLatin1Char('/');
        try {
            script->FillWildNames(dir, nullptr);
        } catch (const std::exception&) {
            // The layers and paths resolved so far stay.
        }
    }
    SetOutput(script);
}

void TStringListFromModelScript::DoIt()
{
    auto* script = dynamic_cast<TModelScript*>(Input());
    if (!script) return;
    auto* lines = new TStringListElement();
    // A std::function, because the lambda has to call itself.
    const std::function<void(TElement*)> walk = [&](TElement* e) {
        // The exact class is compared, so an object of a derived class writes no line of its own,
        // though its children are still visited.
        const TElementClass cls = &e->ClassType();
        if (cls == &TLayerScript::StaticClass())
            lines->AddString(e->GetName() + QLatin1Char('=') + static_cast<TLayerScript*>(e)->Description);
        else if (cls == &TStringElement::StaticClass())
            lines->AddString(
                e->GetName() + QLatin1Char('=') + static_cast<TStringElement*>(e)->GetAsString());
        // Children come after the line of their parent, which keeps a layer ahead of what it
        // holds.
        if (auto* entity = dynamic_cast<TEntity*>(e))
            for (int i = 0; i < entity->Count(); ++i) walk(entity->Get(i));
    };
    for (int i = 0; i < script->Count(); ++i) walk(script->Get(i));
    SetOutput(lines);
}

// ---- Building ------------------------------------------------------------------------------

void TModelByScriptCreator::DescribeClass(TClassBuilder<TModelByScriptCreator>& b)
{
    using E = TModelByScriptCreator;
    b.prop(
        "MinX", [](E* e) { return e->MinX; }, [](E* e, double v) { e->MinX = v; });
    b.prop(
        "MinY", [](E* e) { return e->MinY; }, [](E* e, double v) { e->MinY = v; });
    b.prop(
        "MaxX", [](E* e) { return e->MaxX; }, [](E* e, double v) { e->MaxX = v; });
    b.prop(
        "MaxY", [](E* e) { return e->MaxY; }, [](E* e, double v) { e->MaxY = v; });
    b.prop(
        "CutLayer", [](E* e) { return e->CutLayer; }, [](E* e, bool v) { e->CutLayer = v; });
    b.prop(
        "Compatibility30", [](E* e) { return e->Compatibility30; },
        [](E* e, bool v) { e->Compatibility30 = v; });
    // Both edges move, so the width stays. With MinX 100 and MaxX 150, a DeltaX of 10 gives 110
    // and 160.
    b.writeOnly("DeltaX", [](E* e, double v) {
        e->MinX += v;
        e->MaxX += v;
    });
    b.writeOnly("DeltaY", [](E* e, double v) {
        e->MinY += v;
        e->MaxY += v;
    });
    // The far edge is counted from the near one, so MinX must be set before Width: MinX 100 and
    // Width 50 give MaxX 150. A later change of MinX alone does not move MaxX.
    b.writeOnly("Width", [](E* e, double v) { e->MaxX = e->MinX + v; });
    b.writeOnly("Height", [](E* e, double v) { e->MaxY = e->MinY + v; });
    b.readOnly("CenterX", [](E* e) { return (e->MinX + e->MaxX) / 2; });
    b.readOnly("CenterY", [](E* e) { return (e->MinY + e->MaxY) / 2; });
}

TProjectLayerClasses ProjectLayerClasses(const QString& vrstva)
{
    // The first match wins, so names with a special ending must be tested before the plain prefix.
    // ARE_X_DET gives Tgis_PorostniSkupina and ARE_X falls to TOrvikAreaElement; with the plain
    // test first, the endings would never be reached. Case is ignored.
    const auto starts
        = [&](const char* p) { return vrstva.startsWith(QLatin1String(p), Qt::CaseInsensitive); };
    const auto ends = [&](const char* s) { return vrstva.endsWith(QLatin1String(s), Qt::CaseInsensitive); };
    const auto pair = [](const char* i, const char* c) {
        return TProjectLayerClasses {QString::fromLatin1(i), QString::fromLatin1(c)};
    };
    if (starts("LIN_")) return pair("TZozuzodorOdoLinii", "TOrvikLineElement");
    if (starts("TXT_") && (ends("_POR") || ends("_PSK")))
        return pair("TGeometryTextAnnotationInterpret", "TGeometryTextAnnotation");
    if (starts("TXT_")) return pair("TZozuzodorOdoTextu", "TOrvikTextElement");
    if (starts("PNT_")) return pair("TZozuzodorOdoBodu", "TOrvikPointElement");
    if (starts("ARE_") && ends("_DET")) return pair("Tgis_PorostniSkupinaInterpret", "Tgis_PorostniSkupina");
    if (starts("ARE_") && ends("_SRF")) return pair("TSRFPlochaInterpret", "TSRFPlocha");
    if (starts("ARE_") && (ends("_TYP") || ends("_PLT"))) return pair("Tgis_LTInterpret", "Tgis_LT");
    if (starts("ARE_") && ends("_TEZ")) return pair("TTEZPlochaInterpret", "TTEZPlocha");
    if (starts("ARE_")) return pair("TZozuzodorOdoPloch", "TOrvikAreaElement");
    if (starts("WMS_")) return pair("Tgis_WMSLayerInterpret", "Tgis_WMSLayer");
    if (starts("TILE_")) return pair("TGis_KavraTilesLayerInterpret", "TGis_KavraTilesLayer");
    // With an empty pair the builder leaves the class names of the interpret layer as they are.
    return {};
}

void TModelByScriptCreator::DoIt()
{
    auto* script = dynamic_cast<TModelScript*>(Input());
    if (!script) return;
    // A rect entity already set as output is added to, so several scripts can be built into one
    // model; with any other output a new model is made.
    auto* model = dynamic_cast<TRectEntity*>(Output());
    if (!model) model = new TRectEntity();
    const TDoubleRect region {MinX, MinY, MaxX, MaxY};
    for (int l = 0; l < script->Count(); ++l) {
        auto* layer = dynamic_cast<TLayerScript*>(script->Get(l));
        if (!layer) continue;
        const QString kind = layer->GetName();
        TEntity* items = layer->GetProperties();
        // Here the description is a class name and not a path. The element goes straight into the
        // model, without an interpret layer.
        if (kind == QLatin1String("ELEMENT")) {
            AddTo(model, CreateScriptElement(layer->Description, items));
            continue;
        }
        // These items hold for the whole layer, so they are read once before its paths. A missing
        // one counts as 0 or false.
        const qint32 transparency = ItemInteger(items, QStringLiteral("@TRANSPARENCY"));
        const qint32 color = ItemInteger(items, QStringLiteral("@COLOR"));
        const bool useColor = ItemBoolean(items, QStringLiteral("@USECOLOR"));
        TInterpretLayer* interpret = nullptr;
        for (int c = 0; c < layer->Count(); ++c) {
            TElement* child = layer->Get(c);
            if (!dynamic_cast<TPathElement*>(child) && !dynamic_cast<TPathRectInfoElement*>(child)) continue;
            // Only this path type knows its rectangle, so it can be passed over before its source
            // is made. A plain path goes on, and a block is tested against the region later in
            // ReadBlockLayer.
            if (auto* info = dynamic_cast<TPathRectInfoElement*>(child);
                info && RegionSet() && !info->IsOverRegion(MinX, MinY, MaxX, MaxY))
                continue;
            TElement* source = CreateLayerSource(kind, PathOf(child), items);
            // A layer with transparency keeps its interpret layer even in this mode, because the
            // interpret layer is what carries the transparency.
            if (kind != QLatin1String("VAV") && kind != QLatin1String("RAS") && Compatibility30
                && transparency == 0) {
                AddTo(model, source);
                continue;
            }
            // Made at the first path that gets this far, so a layer whose paths all lie outside
            // the region adds nothing to the model. A path whose source comes back null still
            // brings the interpret layer about.
            if (!interpret) interpret = new TInterpretLayer();
            AddTo(interpret, source);
        }
        (void)region;
        if (!interpret) continue;
        // Backslashes are turned in a copy, so that QFileInfo finds the file name on any platform:
        // "C:\map\MAPA.BLK" gives "MAPA.BLK". The Path set below keeps the description as written.
        interpret->SetName(
            QFileInfo(QString(layer->Description).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
        if (kind == QLatin1String("VAV")) {
            const QString vrstva = Item(items, QStringLiteral("@VRSTVA"))
                ? Item(items, QStringLiteral("@VRSTVA"))->GetAsString()
                : QString();
            // Replaces the file name set above, as the layers of one project file differ only by
            // this item.
            interpret->SetName(QStringLiteral("VAV ") + vrstva);
            const TProjectLayerClasses classes = ProjectLayerClasses(vrstva);
            if (!classes.InterpretName.isEmpty()) {
                interpret->SetInterpretName(classes.InterpretName);
                interpret->SetLayerClassName(classes.LayerClassName);
            }
        }
        interpret->Path = layer->Description;
        interpret->LayerType = kind;
        interpret->SetTransparency(transparency);
        interpret->SetColor(color);
        interpret->SetUseColor(useColor);
        // Added only after its sources, so that a rectangle grown by them is complete when the
        // model takes it in.
        AddTo(model, interpret);
    }
    // A script without usable layers still gives a model, an empty one.
    SetOutput(model);
}

TElement* TModelByScriptCreator::CreateLayerSource(const QString& kind, const QString& path, TEntity* items)
{
    // Without raster support a RAS path falls through to the checks below, where an ordinary file
    // ends as null.
    if (kind == QLatin1String("RAS") && RasterSupport()) {
        if (!QFileInfo(path).isFile()) return nullptr;
        auto* raster = new TRaster();
        raster->SetFileName(path);
        raster->SetActive(true);
        // The colour is set only when the item is there; ItemInteger alone would give 0 for a
        // missing item and overwrite the raster's own colour.
        if (Item(items, QStringLiteral("@COLOR")))
            raster->SetColor(ItemInteger(items, QStringLiteral("@COLOR")));
        return raster;
    }
    if (kind == QLatin1String("TAB") || kind == QLatin1String("FILE")) {
        TElement* e = kind == QLatin1String("TAB") ? static_cast<TElement*>(new TDBTableElement())
                                                   : static_cast<TElement*>(new TFileElement());
        // The path is set by property name, so one call serves both classes.
        SetPublishedPropText(e, QStringLiteral("FileName"), path);
        return e;
    }
    if (kind == QLatin1String("ELEMENT")) return CreateScriptElement(path, items);
    if (kind == QLatin1String("VAV")) return FindProjectLayer(path, items);
    const QFileInfo fi(path);
    // A block is a folder whose name ends in BLK, in any case. The kind then decides what is read
    // from it.
    if (fi.isDir() && fi.suffix().compare(QLatin1String("BLK"), Qt::CaseInsensitive) == 0)
        return ReadBlockLayer(kind, path, items);
    // Shapefiles, ASCII grids and design files are known and not read.
    return nullptr;
}

TElement* TModelByScriptCreator::ReadBlockLayer(const QString& kind, const QString& path, TEntity* items)
{
    // A block outside the region is turned down before a reader is made for it.
    if (RegionSet() && !BlockOverlapsRect(path, {MinX, MinY, MaxX, MaxY})) return nullptr;
    TOrvikBlokReader reader(path);
    // The filter, the items, the callback and the limits must all be set before one of the Read
    // calls below, which do the reading.
    reader.SetFiltrDruhu(BuildKindFilter(kind, items));
    reader.SetProps(items);
    reader.OnNewObject = OnNewObject;
    // Without CutLayer a block that overlaps the region is read without these limits.
    if (RegionSet() && CutLayer) reader.SetRectLimits({MinX, MinY, MaxX, MaxY});
    // Stays null for a kind that has no reader call, and the caller then adds nothing.
    TEntity* collection = nullptr;
    if (kind == QLatin1String("LIN"))
        collection = reader.ReadLines();
    else if (kind == QLatin1String("PNT"))
        collection = reader.ReadPoints();
    else if (kind == QLatin1String("ARE"))
        collection = reader.ReadAreas();
    else if (kind == QLatin1String("TXT"))
        collection = reader.ReadTexts();
    else if (kind == QLatin1String("LINSYM"))
        collection = reader.ReadLineSymbols();
    if (collection && items)
        for (int i = 0; i < items->Count(); ++i)
            if (auto* s = dynamic_cast<TStringElement*>(items->Get(i))) {
                QString name = s->GetName();
                if (name.startsWith(QLatin1Char('@'))) name.remove(0, 1);
                // The items are also put on the collection, without the "@": "@COLOR=5" becomes
                // the property COLOR with the value 5, while "!DRUH" keeps its sign.
                collection->SetPropertyStringByName(name, s->GetAsString());
            }
    return collection;
}

TElement* TModelByScriptCreator::FindProjectLayer(const QString& path, TEntity* items)
{
    const QFileInfo fi(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // The data file lies beside the given path under the same base name: "/p/CESTY.VAV" leads to
    // "/p/CESTY.kvr". Only the last suffix is replaced, so "a.b.vav" gives "a.b.kvr".
    const QString dataFile = fi.dir().filePath(fi.completeBaseName()) + QStringLiteral(".kvr");
    if (!QFileInfo(dataFile).isFile()) return nullptr;
    TWorld* world = World();
    TObjectModel* objects = world ? world->ObjectModel() : nullptr;
    if (!objects) return nullptr;
    // Opened projects are kept in the world's object model under this name, so later layers of the
    // same project find it there instead of loading the file again.
    auto* projects = dynamic_cast<TEntity*>(objects->FindElementName(QStringLiteral("PROJECTS")));
    if (!projects) {
        projects = new TOwnerEntity();
        projects->SetName(QStringLiteral("PROJECTS"));
        objects->AddElement(projects);
    }
    // The key is the path in upper case, so spellings that differ only in case share one project.
    auto* project = dynamic_cast<TEntity*>(projects->FindElementName(path.toUpper()));
    if (!project) {
        project = new TOwnerEntity();
        project->SetName(path.toUpper());
        // The project is entered before its file is loaded and stays there even if loading gives
        // nothing; later calls then find the empty project and do not load again.
        projects->AddElement(project);
        if (TElement* root = LoadElementFile(dataFile)) project->AddElement(root);
    }
    auto* data = dynamic_cast<TEntity*>(project->FindElementName(QStringLiteral("DATA")));
    auto* layers = data ? dynamic_cast<TEntity*>(data->FindElementName(QStringLiteral("Layers"))) : nullptr;
    TStringElement* vrstva = Item(items, QStringLiteral("@VRSTVA"));
    // The layer is looked up in DATA, then Layers, then by the @VRSTVA item, and a gap at any step
    // gives null. The result is the element in the project tree itself, not a copy.
    return layers && vrstva ? layers->FindElementName(vrstva->GetAsString()) : nullptr;
}

// ---- Dynamic model --------------------------------------------------------------------------

void TDynamicModel::DescribeClass(TClassBuilder<TDynamicModel>& b)
{
    using E = TDynamicModel;
    b.prop(
        "Active", [](E* e) { return e->Active; }, [](E* e, bool v) { e->Active = v; });
    b.prop(
        "ActualIndex", [](E* e) { return e->ActualIndex(); }, [](E* e, qint32 v) { e->SetActualIndex(v); });
}

// Goes through the setter so that the model still held is freed by the same rules as on a change.
TDynamicModel::~TDynamicModel() { SetActualModel(nullptr); }

void TDynamicModel::SetActualModel(TElement* model)
{
    if (m_model) {
        TElement* old = m_model;
        // The member is cleared before the delete, so nothing that runs during it can reach the
        // dying model through this object. A model that has an owner is left to that owner.
        m_model = nullptr;
        if (old->NoOwners()) delete old;
        if (TWorld* world = World())
            if (TElement* reg = world->ObjectModel()->FindElementName(QStringLiteral("TRegister")))
                world->ObjectModel()->FreeElement(reg);
    }
    // The old model is already gone here, so the model passed in must not be the one that was
    // held.
    m_model = model;
}

void TDynamicModel::SetActualIndex(qint32 index)
{
    // Asking for the same index again keeps the model already built.
    if (index == m_index) return;
    // The old model is freed before the new one is built, so the two are never held together.
    SetActualModel(nullptr);
    // An index out of range, or a child that is no model script, leaves no model; the index is
    // recorded all the same.
    auto* script = index >= 0 && index < Count() ? dynamic_cast<TModelScript*>(Get(index)) : nullptr;
    if (script) {
        // The creator keeps its default region of zeros, which counts as unset, so the folder is
        // built without a region limit.
        TModelByScriptCreator creator;
        creator.SetInput(script);
        creator.DoIt();
        SetActualModel(creator.Output());
        // The model now belongs to this object, so the local creator lets go of it before it goes
        // out of scope.
        creator.SetOutput(nullptr);
    }
    m_index = index;
}

TElement* TDynamicModel::ModelAt(int index)
{
    if (!Active) return index >= 0 && index < Count() ? Get(index) : nullptr;
    // Moving to another index frees the earlier model unless it has an owner, so a pointer from an
    // earlier call should not be kept.
    SetActualIndex(index);
    return m_model;
}

void TModelScriptToDynamicModel::DoIt()
{
    // A dynamic model already set as output is filled further instead of being replaced.
    if (!Output()) SetOutput(new TDynamicModel());
    auto* dynamic = dynamic_cast<TDynamicModel*>(Output());
    auto* script = dynamic_cast<TModelScript*>(Input());
    if (!dynamic || !script) return;
    // While this is off, ModelAt gives the scripts themselves; the caller turns it on to get built
    // models.
    dynamic->Active = false;
    for (int l = 0; l < script->Count(); ++l) {
        auto* layer = dynamic_cast<TLayerScript*>(script->Get(l));
        if (!layer) continue;
        for (int c = 0; c < layer->Count(); ++c) {
            TElement* child = layer->Get(c);
            if (!dynamic_cast<TPathElement*>(child) && !dynamic_cast<TPathRectInfoElement*>(child)) continue;
            const QString path = QString(PathOf(child)).replace(QLatin1Char('\\'), QLatin1Char('/'));
            const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
            // The folder keeps its closing slash: "C:\d\A.BLK" gives "C:/d/". A bare "A.BLK" has
            // no folder and goes under "/".
            const QString dir = cut < 0 ? QStringLiteral("/") : path.left(cut + 1);
            // Scripts are found by folder name, so paths from different layers that share a folder
            // end up in one script.
            auto* target = dynamic_cast<TModelScript*>(dynamic->FindElementName(dir));
            if (!target) {
                target = new TModelScript();
                target->SetName(dir);
                dynamic->AddElement(target);
            }
            // Each path gets a layer of its own: three paths of one layer in the same folder make
            // three layers there, each with the same name and description.
            auto* copy = new TLayerScript();
            copy->SetName(layer->GetName());
            copy->Description = layer->Description;
            // The path, and the items below, are passed on as the same objects and not cloned
            // here, so a change to one also shows in the source script.
            copy->AddElement(child);
            if (TEntity* items = layer->GetProperties()) copy->AddElement(items);
            target->AddElement(copy);
        }
    }
}

void RegisterExchangeModelScriptClasses()
{
    static bool done = false;
    // Later calls return at once, so each class is registered a single time however many modules
    // ask for it.
    if (done) return;
    done = true;
    RegisterKavraClass<TModelScriptCreator>();
    RegisterKavraClass<TStringListFromModelScript>();
    RegisterKavraClass<TModelByScriptCreator>();
    RegisterKavraClass<TDynamicModel>();
    RegisterKavraClass<TModelScriptToDynamicModel>();
    RegisterKavraClass<TLayerImportDialog>();
}
