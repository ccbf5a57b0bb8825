/*
 * Binds thematic maps to project data and joins sets of maps with each other. A reset runs from
 * the set to its maps; each map resolves its LayersPath by running it as a script line, then links
 * the data element of the matching name under each of its layers. Clear goes the same way and
 * releases those links. Data and layers can have several owners at once, so linking shares an
 * element instead of copying it. ConnectMaps uses this to show another set's layers inside this
 * set's maps, held by connection elements, and DisConnectMaps takes them out again.
 */
#include "gis/mapmodel/thematicmaps.h"

#include "core/model/registry.h"
#include "script/line/commandline.h"

#include <QList>
#include <QSet>

namespace {

// Serves twice: alone it names the set's own connection, and appended to a layer's name it names
// the connection for that layer, as in "Porosty_CONNECT", or "Porosty_CONNECT_txt" for a text
// layer.
const QString kConnectSuffix = QStringLiteral("_CONNECT");

template <class T> void Text(TClassBuilder<T>& b, const char* name, QString T::*member)
{
    b.prop(
        name, [member](T* e) { return e->*member; }, [member](T* e, const QString& v) { e->*member = v; });
}

// Whether e is candidate or lies below it (through any of its owners):
// linking candidate under e would make a cycle.
bool LiesBelow(TElement* e, TElement* candidate)
{
    // The search climbs from e through all owners. Owners can share an ancestor, and the visited
    // set keeps such an ancestor from being walked again.
    QSet<TElement*> seen;
    QList<TElement*> open {e};
    while (!open.isEmpty()) {
        TElement* x = open.takeLast();
        if (x == candidate) return true;
        if (seen.contains(x)) continue;
        seen.insert(x);
        for (int i = 0; i < x->GetOwnersCount(); ++i)
            if (TEntity* owner = x->GetOwnerEntity(i)) open.append(owner);
    }
    return false;
}

}  // namespace

KAVRA_IMPLEMENT(TThematicMapEntity, "MapModelThematic")
KAVRA_IMPLEMENT(TThematicConnection, "MapModelThematic")
KAVRA_IMPLEMENT(TThematicMap, "MapModelThematic")
KAVRA_IMPLEMENT(TThematicMaps, "MapModelThematic")
KAVRA_IMPLEMENT(TMapProfile, "MapModelThematic")

TThematicLayerFace* ThematicLayerOf(TElement* element) { return dynamic_cast<TThematicLayerFace*>(element); }

// ---- the base ----

void TThematicMapEntity::DescribeClass(TClassBuilder<TThematicMapEntity>& b)
{
    using E = TThematicMapEntity;
    Text(b, "LayersPath", &E::LayersPath);
    Text(b, "Comment", &E::Comment);
    b.writeOnly("Reset", [](E* e, bool v) { e->SetReset(v); }).never();
    b.writeOnly("ClearIt", &E::SetClearIt).never();
}

// The entity is kept as a handle and looked up on each call, so callers must expect null when the
// handle yields no entity.
TEntity* TThematicMapEntity::Layers() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_layers)); }

// The value is ignored: writing False resets as well. TThematicMaps differs and acts on True only.
void TThematicMapEntity::SetReset(bool) { ResetAndUpdate(); }

// Runs the text as a script line and reads the result as a decimal element handle. Blank text
// returns null without running anything; a result that is no number, or a handle of something
// other than an entity, gives null too.
TEntity* TThematicMapEntity::FindEntity(const QString& Value)
{
    if (Value.trimmed().isEmpty()) return nullptr;
    TCommandLine line;
    line.SetLine(Value);
    line.DoIt();
    bool ok = false;
    const qint64 handle = line.ResultLine().trimmed().toLongLong(&ok);
    return ok ? dynamic_cast<TEntity*>(ElementFromHandle(handle)) : nullptr;
}

// ---- connections ----

void TThematicConnection::DescribeClass(TClassBuilder<TThematicConnection>& b)
{
    b.prop(
        "ConnectionType", [](TThematicConnection* e) { return e->ConnectionType; },
        [](TThematicConnection* e, qint32 v) { e->ConnectionType = v; });
}

void TThematicConnection::SetReset(bool)
{
    // Type 1 marks the connections ConnectMaps puts into a map. They hold single layers, so there
    // is no set inside to reset.
    if (ConnectionType == 1 || Count() == 0) return;
    for (int i = 0; i < Count(); ++i)
        if (auto* maps = dynamic_cast<TThematicMaps*>(Get(i))) maps->SetReset(true);
}

void TThematicConnection::Clear() { FreeAll(); }

// ---- a map ----

void TThematicMap::DescribeClass(TClassBuilder<TThematicMap>& b)
{
    using M = TThematicMap;
    b.prop(
        "UserMap", [](M* e) { return e->UserMap; }, [](M* e, bool v) { e->UserMap = v; });
    b.writeOnly("NewLayer", [](M* e, const QString& v) { e->NewLayer(v); }).never();
    b.readOnly("LastLayer", &M::LastLayer).never();
}

// Links every layer to its data afresh. When the path finds nothing, a message is posted and the
// loop still runs, so the layers lose their old data instead of showing what no longer belongs to
// the path. A layer whose name has no match among the data stays empty without a message.
void TThematicMap::SetReset(bool)
{
    TEntity* layers = FindEntity(LayersPath);
    SetLayers(layers);
    if (!layers)
        PostTextMsg(8,
            QStringLiteral("ThematicMap ") + GetName() + QStringLiteral(": Layers entity ") + LayersPath
                + QStringLiteral(" not found"));
    for (int i = 0; i < Count(); ++i) {
        TElement* child = Get(i);
        TThematicLayerFace* layer = ThematicLayerOf(child);
        if (!layer) continue;
        // Comes before the lookup; otherwise each reset would leave the earlier data linked beside
        // the new.
        layer->ReleaseData();
        auto* rect = dynamic_cast<TRectEntity*>(child);
        if (layers) {
            TElement* data = layers->FindElementName(layer->ThematicLayerName());
            // Data that is the layer itself or one of its ancestors is not linked, since the owner
            // graph would then contain a loop.
            if (data && rect && !LiesBelow(child, data)) rect->AddElement(data);
        }
        if (rect) rect->ResetAndUpdate();
    }
    ResetAndUpdate();
}

// Empties the map but keeps its layers. Connections of a type above 0 lose their content and keep
// their place in the drawing order; other connections are removed altogether. The walk goes
// backwards and checks LastIndex because children may disappear on the way.
void TThematicMap::Clear()
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (i > LastIndex()) continue;
        TElement* child = Get(i);
        if (auto* connection = dynamic_cast<TThematicConnection*>(child)) {
            if (connection->ConnectionType > 0)
                connection->Clear();
            else
                FreeElement(connection);
        } else if (TThematicLayerFace* layer = ThematicLayerOf(child)) {
            layer->ReleaseData();
        }
    }
}

TElement* TThematicMap::NewLayer(const QString& name)
{
    // Looked up by name, so this code needs only the TThematicLayerFace interface and not the
    // layer class. Null is returned if the class is not registered or cannot be created.
    TElementClass cls = GetKavraClass(QStringLiteral("TThematicLayer"));
    if (!cls || !cls->create) return nullptr;
    TElement* e = cls->create();
    TThematicLayerFace* layer = ThematicLayerOf(e);
    if (!layer) {
        // Nothing owns the new element yet, so it has to be deleted here.
        delete e;
        return nullptr;
    }
    e->SetName(name);
    layer->SetThematicLayerName(name);
    AddElement(e);
    return e;
}

// ---- the set ----

void TThematicMaps::DescribeClass(TClassBuilder<TThematicMaps>& b)
{
    using S = TThematicMaps;
    Text(b, "UserMapsPath", &S::UserMapsPath);
    Text(b, "MapName", &S::MapName);
    Text(b, "Version", &S::Version);
    b.writeOnly("NewMap", [](S* e, const QString& v) { e->NewMap(v); }).never();
    b.readOnly("LastMap", &S::LastMap).never();
    b.readOnly("ActualMap", &S::ActualMap).never();
    b.writeOnly("ConnectMaps", &S::ConnectMaps).never();
    b.writeOnly("DisConnectMaps", &S::DisConnectMaps).never();
}

void TThematicMaps::SetReset(bool value)
{
    if (!value) return;
    for (int i = 0; i < Count(); ++i)
        if (auto* map = dynamic_cast<TThematicMap*>(Get(i))) map->SetReset(true);
    ResetAndUpdate();
    // User maps live elsewhere, under UserMapsPath. They are marked, reset and joined to this set,
    // while their own folder goes on holding them. Without such a folder the reset ends with the
    // set's own maps.
    TEntity* userMaps = FindEntity(UserMapsPath);
    if (!userMaps) return;
    for (int i = 0; i < userMaps->Count(); ++i) {
        auto* map = dynamic_cast<TThematicMap*>(userMaps->Get(i));
        if (!map) continue;
        map->UserMap = true;
        map->SetReset(true);
        // A user map joined at an earlier reset stays joined once.
        if (IndexOf(map) < 0)
            AddAndUpdateRect(map);
        else
            UpdateRect(map);
    }
}

// The maps and connections themselves stay in the set; only what they hold is released. Unlike in
// a map, a connection is emptied whatever its type.
void TThematicMaps::Clear()
{
    for (int i = Count() - 1; i >= 0; --i) {
        if (i > LastIndex()) continue;
        TElement* child = Get(i);
        if (auto* connection = dynamic_cast<TThematicConnection*>(child))
            connection->Clear();
        else if (auto* map = dynamic_cast<TThematicMap*>(child))
            map->Clear();
    }
}

TThematicMap* TThematicMaps::NewMap(const QString& name)
{
    auto* map = new TThematicMap();
    map->SetName(name);
    // Copied at creation: a later change of the set's path does not reach maps made before it.
    map->LayersPath = LayersPath;
    AddElement(map);
    return map;
}

// The name must match exactly, including case. The first of several equal names wins, and null
// means no map has it.
TThematicMap* TThematicMaps::ActualMap()
{
    for (int i = 0; i < Count(); ++i)
        if (auto* map = dynamic_cast<TThematicMap*>(Get(i)); map && map->GetName() == MapName) return map;
    return nullptr;
}

// With create, only the connection named "_CONNECT" counts, and it is made if missing. Without it,
// the first connection of any name is returned, or null.
TThematicConnection* TThematicMaps::SetConnection(bool create)
{
    for (int i = 0; i < Count(); ++i)
        if (auto* c = dynamic_cast<TThematicConnection*>(Get(i));
            c && (!create || c->GetName() == kConnectSuffix))
            return c;
    if (!create) return nullptr;
    auto* c = new TThematicConnection();
    c->SetName(kConnectSuffix);
    AddElement(c);
    return c;
}

// Joins the layers of another set to the maps of the same names here, making maps that are
// missing. A second call with the same source adds nothing twice, because connections are found by
// name and contents are checked before adding.
void TThematicMaps::ConnectMaps(TElement* other)
{
    auto* source = dynamic_cast<TThematicMaps*>(other);
    if (!source || source == this || source->Count() == 0) return;
    for (int m = 0; m < source->Count(); ++m) {
        auto* from = dynamic_cast<TThematicMap*>(source->Get(m));
        if (!from) continue;
        auto* to = dynamic_cast<TThematicMap*>(FindElementName(from->GetName()));
        if (!to) to = NewMap(from->GetName());
        // Position for the next layer without a counterpart. Say the source has Porosty, X, Linie
        // and this map Porosty, Linie. Porosty's connection goes in at 0 and p becomes 2; X goes
        // in at 2, between the two own layers, and p becomes 3; Linie is then found at 3 and its
        // connection goes in before it.
        int p = 0;
        for (int l = 0; l < from->Count(); ++l) {
            TElement* layerElement = from->Get(l);
            TThematicLayerFace* layer = ThematicLayerOf(layerElement);
            if (!layer) continue;
            const bool asText = layer->ThematicAsText();
            const QString name
                = layerElement->GetName() + kConnectSuffix + (asText ? QStringLiteral("_txt") : QString());
            auto* connection = dynamic_cast<TThematicConnection*>(to->FindElementName(name));
            if (!connection) {
                connection = new TThematicConnection();
                connection->SetName(name);
                connection->ConnectionType = 1;
                int counterpart = -1;
                for (int i = 0; i < to->Count() && counterpart < 0; ++i) {
                    TElement* e = to->Get(i);
                    TThematicLayerFace* own = ThematicLayerOf(e);
                    // Text and drawn layers of one name are different layers, so a counterpart
                    // must agree in both.
                    if (own && own->ThematicAsText() == asText
                        && e->GetName().compare(layerElement->GetName(), Qt::CaseInsensitive) == 0)
                        counterpart = i;
                }
                if (counterpart >= 0) {
                    to->InsertElement(counterpart, connection);
                    p = counterpart + 2;
                } else {
                    if (p > to->LastIndex())
                        to->AddElement(connection);
                    else
                        to->InsertElement(p, connection);
                    ++p;
                }
            }
            if (connection->IndexOf(layerElement) < 0) connection->AddElement(layerElement);
        }
    }
    // Also records the source set as a whole, which lets the connection's SetReset pass a reset on
    // to it.
    TThematicConnection* joined = SetConnection(true);
    if (joined->IndexOf(source) < 0) joined->AddElement(source);
}

// Undoes the joining layer by layer. The emptied connections and any maps made by ConnectMaps
// stay, so a later joining finds them again by name.
void TThematicMaps::DisConnectMaps(TElement* other)
{
    auto* source = dynamic_cast<TThematicMaps*>(other);
    if (!source || source == this || source->Count() == 0) return;
    for (int m = 0; m < source->Count(); ++m) {
        auto* from = dynamic_cast<TThematicMap*>(source->Get(m));
        if (!from) continue;
        auto* to = dynamic_cast<TThematicMap*>(FindElementName(from->GetName()));
        if (!to) continue;
        for (int l = 0; l < from->Count(); ++l) {
            TElement* layer = from->Get(l);
            if (!ThematicLayerOf(layer)) continue;
            // Searches from the layer's owners, as the layer may sit in connections of other maps;
            // only one that belongs to this map is touched. The loop must stop after the release,
            // which changes the owner list being walked.
            for (int o = 0; o < layer->GetOwnersCount(); ++o) {
                auto* connection = dynamic_cast<TThematicConnection*>(layer->GetOwnerEntity(o));
                if (connection && to->IndexOf(connection) >= 0) {
                    connection->FreeElement(layer);
                    break;
                }
            }
        }
    }
    // Asks without creating, so disconnecting a set that was never joined leaves no empty
    // connection behind.
    if (TThematicConnection* joined = SetConnection(false)) joined->RemoveElement(source);
}

// ---- map profiles ----

void TMapProfile::DescribeClass(TClassBuilder<TMapProfile>& b)
{
    Text(b, "MapName", &TMapProfile::MapName);
    Text(b, "Comment", &TMapProfile::Comment);
    // Kept as plain text like the other two; nothing here parses or checks it.
    Text(b, "Time", &TMapProfile::Time);
}
