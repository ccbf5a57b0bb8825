/*
 * Loads what a WMTS server says about itself and turns it into a tree of elements under the layer.
 * The work runs in three steps: LoadInfo fetches the capabilities, ParseWmtsCapabilities reads
 * them into plain structures, and ApplyCapabilities rebuilds the child lists from those. Parsing
 * makes no elements, so a failed request or an unreadable answer leaves the lists of an earlier
 * load alone and shows only in Error. Layers and matrix sets are tied together by name, after both
 * have been built.
 */
#include "gis/render/tiles/wms.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/values/values.h"
#include "gis/render/tiles/tiles.h"
#include "gis/render/tiles/xmltree.h"
#include "platform/net/net.h"

#include <algorithm>

namespace {
const char* const kUnit = "WMSLayer";

// The standard rendering pixel of WMTS, in metres.
constexpr double kWmtsPixel = 0.00028;

QString Ows() { return QString::fromLatin1(kOwsNamespace); }

// A whole number of the capabilities: 0 when the text is not one.
qint32 WholeNumber(const QString& text)
{
    bool ok = false;
    // Blanks around the number are allowed, so " 256 " gives 256, while "12.5" or a value too
    // large for 32 bits gives 0 like any other bad text.
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Identifier and SupportedCRS are asked for in the OWS namespace, the elements that belong to WMTS
// itself without naming one. The matrices keep the order of the document.
TWmtsMatrixSet ReadMatrixSet(const TXmlNode& node)
{
    TWmtsMatrixSet set;
    set.id = node.ChildText(QStringLiteral("Identifier"), Ows());
    set.crs = node.ChildText(QStringLiteral("SupportedCRS"), Ows());
    for (const TXmlNode* m : node.Children(QStringLiteral("TileMatrix"))) {
        TWmtsMatrix matrix;
        matrix.id = m->ChildText(QStringLiteral("Identifier"), Ows());
        matrix.scale = TextToFloat(m->ChildText(QStringLiteral("ScaleDenominator")));
        const QString corner = m->ChildText(QStringLiteral("TopLeftCorner"));
        // The corner is one text holding two numbers, X first: "-925000 -920000" is split at the
        // first blank into X -925000 and Y -920000. The trim below lets more than one blank stand
        // between them; with no blank at all, the whole text is X and Y is 0.
        const qsizetype blank = corner.indexOf(QLatin1Char(' '));
        matrix.topLeftX = TextToFloat(blank < 0 ? corner : corner.left(blank));
        matrix.topLeftY = blank < 0 ? 0 : TextToFloat(corner.mid(blank + 1).trimmed());
        matrix.tileWidth = WholeNumber(m->ChildText(QStringLiteral("TileWidth")));
        matrix.tileHeight = WholeNumber(m->ChildText(QStringLiteral("TileHeight")));
        matrix.matrixWidth = WholeNumber(m->ChildText(QStringLiteral("MatrixWidth")));
        matrix.matrixHeight = WholeNumber(m->ChildText(QStringLiteral("MatrixHeight")));
        set.matrices.push_back(matrix);
    }
    return set;
}

// Keeps only the names of the matrix sets a layer links to. The sets themselves may stand before
// or after the layer in the document, so they are looked up later, in ApplyCapabilities.
TWmtsLayer ReadLayer(const TXmlNode& node)
{
    TWmtsLayer layer;
    layer.id = node.ChildText(QStringLiteral("Identifier"), Ows());
    layer.title = node.ChildText(QStringLiteral("Title"), Ows());
    for (const TXmlNode* l : node.Children(QStringLiteral("TileMatrixSetLink"))) {
        TWmtsLink link;
        link.set = l->ChildText(QStringLiteral("TileMatrixSet"));
        for (const TXmlNode* group : l->Children(QStringLiteral("TileMatrixSetLimits"))) {
            std::vector<TWmtsMatrixLimits> limits;
            for (const TXmlNode* m : group->Children(QStringLiteral("TileMatrixLimits"))) {
                TWmtsMatrixLimits one;
                one.matrix = m->ChildText(QStringLiteral("TileMatrix"));
                one.minRow = WholeNumber(m->ChildText(QStringLiteral("MinTileRow")));
                one.maxRow = WholeNumber(m->ChildText(QStringLiteral("MaxTileRow")));
                one.minCol = WholeNumber(m->ChildText(QStringLiteral("MinTileCol")));
                one.maxCol = WholeNumber(m->ChildText(QStringLiteral("MaxTileCol")));
                limits.push_back(one);
            }
            link.limits.push_back(std::move(limits));
        }
        layer.links.push_back(std::move(link));
    }
    return layer;
}

// Makes a new set with one child for each matrix and hands it to the caller, who has to put it
// into a tree. The sets are given with a scale and a corner, so each matrix's rectangle is
// computed here.
TGis_KavraTilesMatrixSet* MakeMatrixSet(const TWmtsMatrixSet& s)
{
    auto* set = new TGis_KavraTilesMatrixSet();
    set->SetName(s.id);
    set->TileMatrixSet_ID = s.id;
    // The number can be fixed because ApplyCapabilities passes on only sets that IsNationalGridCrs
    // accepts.
    set->EPSG = 5514;
    set->WMTS = true;
    // Starts inside out, with minima above maxima, so that the first matrix replaces all four
    // sides and later ones can only widen the rectangle.
    TDoubleRect whole {1e27, 1e27, -1e27, -1e27};
    for (const TWmtsMatrix& m : s.matrices) {
        auto* matrix = new TGis_KavraTilesMatrix();
        set->AddElement(matrix);
        matrix->Matrix_ID = m.id;
        matrix->SetName(m.id);
        matrix->WMTS = true;
        matrix->Scale = m.scale;
        matrix->TileWidth = m.tileWidth;
        matrix->TileHeight = m.tileHeight;
        matrix->MatrixWidth = m.matrixWidth;
        matrix->MatrixHeight = m.matrixHeight;
        TDoubleRect r;
        r.MinX = m.topLeftX;
        r.MaxY = m.topLeftY;
        // A tile's width on the ground is its pixels x scale x the standard pixel: 256 pixels at
        // scale 10000 are 256 x 10000 x 0.00028 = 716.8 m, and 4 columns reach 2867.2 m to the
        // right of the corner. Rows are counted off downwards from the top, hence the minus for
        // MinY. The product is taken in doubles, so large matrices do not overflow 32 bits.
        r.MaxX = m.topLeftX + double(m.tileWidth) * m.scale * kWmtsPixel * double(m.matrixWidth);
        r.MinY = m.topLeftY - double(m.tileHeight) * m.scale * kWmtsPixel * double(m.matrixHeight);
        matrix->SetByDoubleRect(r);
        whole.MinX = std::min(whole.MinX, r.MinX);
        whole.MinY = std::min(whole.MinY, r.MinY);
        whole.MaxX = std::max(whole.MaxX, r.MaxX);
        whole.MaxY = std::max(whole.MaxY, r.MaxY);
    }
    set->SetByDoubleRect(whole);
    return set;
}
}  // namespace

// Looks at the end only, so "EPSG:5514" and "urn:ogc:def:crs:EPSG::5514" both match. The colon
// belongs to the test: without it "EPSG:15514" would pass too.
bool IsNationalGridCrs(const QString& crs)
{
    return crs.endsWith(QLatin1String(":5514"), Qt::CaseInsensitive);
}

// Clears caps before anything else, so after an error it holds nothing from an earlier call. The
// result is wmsErrNone or the reason why the document could not be used.
qint32 ParseWmtsCapabilities(const QByteArray& xml, TWmtsCapabilities& caps)
{
    caps = {};
    const std::unique_ptr<TXmlNode> root = ReadXmlTree(xml);
    if (!root) return wmsErrNotXml;
    // Well-formed XML is not enough, since a server may report an error as XML as well; the root's
    // name tells the two apart.
    if (!root->name.contains(QLatin1String("Capabilities"), Qt::CaseInsensitive))
        return wmsErrNotCapabilities;
    caps.version = root->attributes.value(QLatin1String("version")).toString();
    // The question marks stay only where the service gives no such element; an element that is
    // there replaces them with its text.
    caps.title = caps.abstract = QStringLiteral("?");
    if (const TXmlNode* service = root->Child(QStringLiteral("ServiceIdentification"), Ows())) {
        if (const TXmlNode* t = service->Child(QStringLiteral("Title"), Ows())) caps.title = t->text;
        if (const TXmlNode* a = service->Child(QStringLiteral("Abstract"), Ows())) caps.abstract = a->text;
    }
    const TXmlNode* contents = root->Child(QStringLiteral("Contents"));
    // A document without contents is no error: the caller gets the version and titles with empty
    // lists.
    if (!contents) return wmsErrNone;
    for (const auto& item : contents->children) {
        if (item->name == QLatin1String("TileMatrixSet"))
            caps.sets.push_back(ReadMatrixSet(*item));
        else if (item->name == QLatin1String("Layer"))
            caps.layers.push_back(ReadLayer(*item));
    }
    return wmsErrNone;
}

// ---------------------------------------------------------------- Tgis_WMSLayer

KAVRA_IMPLEMENT(Tgis_WMSLayer, kUnit)

template <class T, class M>
static void Plain(TClassBuilder<Tgis_WMSLayer>& b, const char* name, M Tgis_WMSLayer::*member)
{
    // The accessors capture the pointer to the member, so one line in DescribeClass is enough to
    // publish a plain field. T is the type the property shows, to which the field's value is
    // converted on reading.
    b.prop(
        QString::fromLatin1(name), [member](Tgis_WMSLayer* l) { return T(l->*member); },
        [member](Tgis_WMSLayer* l, T v) { l->*member = v; });
}

void Tgis_WMSLayer::DescribeClass(TClassBuilder<Tgis_WMSLayer>& b)
{
    using L = Tgis_WMSLayer;
    Plain<QString>(b, "URL", &L::URL);
    Plain<QString>(b, "Version", &L::Version);
    Plain<QString>(b, "Layers", &L::Layers);
    Plain<QString>(b, "Comment", &L::Comment);
    Plain<QString>(b, "LibraryName", &L::LibraryName);
    Plain<qint32>(b, "MaxWidth", &L::MaxWidth);
    Plain<qint32>(b, "MaxHeight", &L::MaxHeight);
    Plain<double>(b, "MinScale", &L::MinScale);
    Plain<double>(b, "MaxScale", &L::MaxScale);
    Plain<bool>(b, "PNG", &L::PNG);
    Plain<bool>(b, "Transparent", &L::Transparent);
    Plain<QString>(b, "PNGFormat", &L::PNGFormat);
    Plain<qint32>(b, "EPSG", &L::EPSG);
    Plain<bool>(b, "WMTS", &L::WMTS);
    Plain<QString>(b, "Layer", &L::Layer);
    Plain<QString>(b, "TileMatrixSetName", &L::TileMatrixSetName);
    b.prop("TileMatrixSetLink", &L::TileMatrixSetLink, &L::SetTileMatrixSetLink).never();
    // Works as a command: writing either value, false included, starts the download.
    b.writeOnly("LoadInfo", [](L* l, bool) { l->LoadInfo(); }).never();
    Plain<bool>(b, "LoadTileMatrixOnly", &L::LoadTileMatrixOnly);
    Plain<qint32>(b, "Error", &L::Error);
}

// The remembered handle counts only while its element is still a child of this layer. Otherwise
// the first link among the children is taken and remembered in its place, so this getter may
// change m_link; with no link it returns null.
TGis_KavraTilesMatrixSetLink* Tgis_WMSLayer::TileMatrixSetLink()
{
    auto* held = dynamic_cast<TGis_KavraTilesMatrixSetLink*>(ElementFromHandle(m_link));
    if (held && IndexOf(held) >= 0) return held;
    auto* first = FindChild<TGis_KavraTilesMatrixSetLink>();
    m_link = ElementHandle(first);
    return first;
}

void Tgis_WMSLayer::SetTileMatrixSetLink(TGis_KavraTilesMatrixSetLink* link)
{
    // The old link has to be found before m_link changes, as the getter goes by m_link. Setting
    // the same link again must end here, or the link would be freed and then used. Null frees the
    // old link and adds nothing, and a link that is already a child is not added twice.
    TGis_KavraTilesMatrixSetLink* old = TileMatrixSetLink();
    if (old == link) return;
    m_link = ElementHandle(link);
    if (old) FreeElement(old);
    if (link && IndexOf(link) < 0) AddElement(link);
}

// Finds the child or makes it, so the result is not null and the first request for a list adds it
// to the tree. A child of that name but of another type does not count as found.
template <class T> T* Tgis_WMSLayer::NamedChild(const char* name)
{
    const QString n = QString::fromLatin1(name);
    if (auto* found = dynamic_cast<T*>(FindElementName(n))) return found;
    auto* made = new T();
    made->SetName(n);
    AddElement(made);
    return made;
}

TOwnerEntity* Tgis_WMSLayer::LayersList() { return NamedChild<TOwnerEntity>("_LayersList"); }
TOwnerEntity* Tgis_WMSLayer::TileMatrixSetList() { return NamedChild<TOwnerEntity>("_TileMatrixSetList"); }
TStringListElement* Tgis_WMSLayer::LayersNames() { return NamedChild<TStringListElement>("_Layers"); }
TStringListElement* Tgis_WMSLayer::CheckedLayers()
{
    return NamedChild<TStringListElement>("_CheckedLayers");
}

void Tgis_WMSLayer::LoadInfo()
{
    Error = wmsErrNone;
    // For a layer that is not WMTS there is nothing to ask: the lists stay as they are and Error
    // is left cleared.
    if (!WMTS) return;
    dx::net::THttpRequest request;
    // The query is appended with its own question mark, so URL has to be the bare address of the
    // service.
    request.url = URL + QStringLiteral("?service=WMTS&version=1.0.0&request=GetCapabilities");
    request.maxBytes = kMaxCapabilitiesBytes;
    const dx::net::THttpReply reply = dx::net::Get(request);
    if (!reply.ok()) {
        Error = wmsErrRequest;
        return;
    }
    TWmtsCapabilities caps;
    Error = ParseWmtsCapabilities(reply.body, caps);
    if (Error != wmsErrNone) return;
    ApplyCapabilities(caps);
}

// Works in two modes. Normally it takes every layer and renews the names, version and comment.
// With LoadTileMatrixOnly it keeps those, takes only the layer whose id equals Layer, and picks
// that layer's link as the current one.
void Tgis_WMSLayer::ApplyCapabilities(const TWmtsCapabilities& caps)
{
    TOwnerEntity* layersList = LayersList();
    TOwnerEntity* setList = TileMatrixSetList();
    TStringListElement* names = LayersNames();
    TStringListElement* checked = CheckedLayers();
    layersList->FreeAll();
    setList->FreeAll();
    if (!LoadTileMatrixOnly) {
        names->FreeAll();
        checked->FreeAll();
        Version = caps.version;
        Comment = caps.title + QStringLiteral(" [") + caps.abstract + QLatin1Char(']');
    }
    for (const TWmtsMatrixSet& s : caps.sets) {
        // EPSG is written only when a set is taken; if none is in this coordinate system, it keeps
        // its value.
        if (!IsNationalGridCrs(s.crs)) continue;
        setList->AddElement(MakeMatrixSet(s));
        EPSG = 5514;
    }
    for (const TWmtsLayer& l : caps.layers) {
        if (LoadTileMatrixOnly && l.id != Layer) continue;
        // The first text joins id and title, "orto~~Orthophoto" for a layer orto titled
        // Orthophoto; the title alone goes with it.
        if (!LoadTileMatrixOnly) names->AddNameString(l.id + QStringLiteral("~~") + l.title, l.title);
        auto* entity = new TOwnerEntity();
        entity->SetName(l.id);
        layersList->AddElement(entity);
        for (const TWmtsLink& k : l.links) {
            auto* link = new TGis_KavraTilesMatrixSetLink();
            // This name is what the pairing below searches for, so it must equal the name
            // MakeMatrixSet gives the set, which is the set's identifier.
            link->SetName(k.set);
            entity->AddElement(link);
            for (const std::vector<TWmtsMatrixLimits>& group : k.limits) {
                auto* limits = new TGis_KavraTilesMatrixSetLimits();
                limits->SetName(QStringLiteral("Limits - ") + k.set);
                for (const TWmtsMatrixLimits& m : group) {
                    auto* one = new TGis_KavraTilesMatrixLimits();
                    // Named after the matrix, just as MakeMatrixSet names the matrix itself, so
                    // the two can be matched.
                    one->SetName(m.matrix);
                    one->MinTileRow = m.minRow;
                    one->MaxTileRow = m.maxRow;
                    one->MinTileCol = m.minCol;
                    one->MaxTileCol = m.maxCol;
                    limits->AddElement(one);
                }
                link->SetLimits(limits);
            }
        }
    }
    // Every link gets the set of its name; links to sets that were not
    // taken (another coordinate system) are dropped.
    for (int i = 0; i < setList->Count(); ++i) {
        auto* set = dynamic_cast<TGis_KavraTilesMatrixSet*>(setList->Get(i));
        if (!set) continue;
        for (int j = 0; j < layersList->Count(); ++j) {
            auto* entity = dynamic_cast<TEntity*>(layersList->Get(j));
            if (!entity) continue;
            if (auto* link
                = dynamic_cast<TGis_KavraTilesMatrixSetLink*>(entity->FindElementName(set->GetName())))
                link->SetMatrixSet(set);
        }
    }
    for (int j = 0; j < layersList->Count(); ++j) {
        auto* entity = dynamic_cast<TEntity*>(layersList->Get(j));
        if (!entity) continue;
        // Runs backwards because freeing a child moves the later ones down: after number 1 of 0,
        // 1, 2 is freed, the old 2 stands at 1 and has already been checked. The layer's entity
        // stays even when it loses all its links.
        for (int k = entity->Count() - 1; k >= 0; --k) {
            auto* link = dynamic_cast<TGis_KavraTilesMatrixSetLink*>(entity->Get(k));
            if (link && !link->MatrixSet()) entity->FreeElementIndex(k);
        }
    }
    // Has to come after the links without a set are dropped, or the first link found could be one
    // of those. A Layer that the server does not list and one with no usable link end in the same
    // error.
    if (LoadTileMatrixOnly) {
        auto* entity = dynamic_cast<TEntity*>(layersList->FindElementName(Layer));
        TGis_KavraTilesMatrixSetLink* link
            = entity ? entity->FindChild<TGis_KavraTilesMatrixSetLink>() : nullptr;
        if (link)
            SetTileMatrixSetLink(link);
        else
            Error = wmsErrNoMatrixSet;
    }
}

void RegisterWmsLayerClasses()
{
    // Further calls do nothing, so several callers may each ask for the registration. The tile
    // classes from which ApplyCapabilities builds its tree are registered along with the layer.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterTilesClasses();
    RegisterKavraClass<Tgis_WMSLayer>();
}
