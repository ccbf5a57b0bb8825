/*
 * Turns a pyramid's description into a layer with one child matrix per level, and builds file
 * names for single tiles. ReadDefinition passes the file's bytes to ParseTilesDefinition, which
 * fills plain values and checks the names; matrices are created only after it succeeds, so a
 * refused document leaves no half-built children. The folder has to be set before reading, since
 * both the description and the tiles are found through it. The set, limits and link classes carry
 * a server's matrices instead; a link keeps reference numbers, not pointers, to the two children
 * it answers.
 */
#include "gis/render/tiles/tiles.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "gis/render/tiles/xmltree.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {
const char* const kUnit = "KavraTiles";

// The values of an empty rectangle the matrices grow.
constexpr TDoubleRect kUngrown {1e27, 1e27, -1e27, -1e27};

// A whole number of the description: 0 when the text is not one.
qint32 WholeNumber(const QString& text)
{
    // A text that is no whole qint32 gives 0 and is not cut to its whole part: "12.5", "1e3" and
    // 3000000000 all read as 0.
    bool ok = false;
    const qint32 v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

void Grow(TDoubleRect& r, const TDoubleRect& by)
{
    // Starting from kUngrown, the first rectangle replaces all four edges, because its minimums
    // lie below 1e27 and its maximums above -1e27.
    r.MinX = std::min(r.MinX, by.MinX);
    r.MinY = std::min(r.MinY, by.MinY);
    r.MaxX = std::max(r.MaxX, by.MaxX);
    r.MaxY = std::max(r.MaxY, by.MaxY);
}

template <class T> T* ChildAt(TEntity* owner, int index)
{
    // The range is checked before Get, and the cast turns a child of another class into null, so
    // callers see one answer for both cases.
    return index >= 0 && index < owner->Count() ? dynamic_cast<T*>(owner->Get(index)) : nullptr;
}

// The element a link holds by reference number, while it is still its
// child; else the first child of the class, which it then holds.
template <class T> T* HeldOrFirst(TEntity* owner, quint32& handle)
{
    // The cast also rejects a number that now gives an element of another class.
    auto* held = dynamic_cast<T*>(ElementFromHandle(handle));
    if (held && owner->IndexOf(held) >= 0) return held;
    T* first = owner->FindChild<T>();
    // When no child matches, nothing is held, and the next call searches again.
    handle = ElementHandle(first);
    return first;
}

template <class T> void ReplaceHeld(TEntity* owner, quint32& handle, T* element)
{
    // The former element may be one that was never set but merely is the first child of the class;
    // it is replaced just the same.
    T* old = HeldOrFirst<T>(owner, handle);
    // Setting the element already held must stop here, or it would be freed below and then added
    // again.
    if (old == element) return;
    handle = ElementHandle(element);
    // An element that has another owner too only leaves this one and lives on.
    if (old) owner->FreeElement(old);
    // An element that is already a child is not added a second time. With null nothing is added,
    // and a later read takes the next child of the class, if there is one.
    if (element && owner->IndexOf(element) < 0) owner->AddElement(element);
}
}  // namespace

// ---------------------------------------------------------------- TGis_KavraTilesMatrix

KAVRA_IMPLEMENT(TGis_KavraTilesMatrix, kUnit)

void TGis_KavraTilesMatrix::DescribeClass(TClassBuilder<TGis_KavraTilesMatrix>& b)
{
    using M = TGis_KavraTilesMatrix;
    // The quoted names are those by which the values are read and written as properties, so
    // changing one breaks the scripts that use it.
    b.prop(
        "Matrix_ID", [](M* m) { return m->Matrix_ID; }, [](M* m, const QString& v) { m->Matrix_ID = v; });
    b.prop(
        "Scale", [](M* m) { return m->Scale; }, [](M* m, double v) { m->Scale = v; });
    b.prop(
        "TileWidth", [](M* m) { return m->TileWidth; }, [](M* m, double v) { m->TileWidth = v; });
    b.prop(
        "TileHeight", [](M* m) { return m->TileHeight; }, [](M* m, double v) { m->TileHeight = v; });
    b.prop(
        "OverX", [](M* m) { return m->OverX; }, [](M* m, double v) { m->OverX = v; });
    b.prop(
        "OverY", [](M* m) { return m->OverY; }, [](M* m, double v) { m->OverY = v; });
    b.prop(
        "MatrixWidth", [](M* m) { return m->MatrixWidth; }, [](M* m, qint32 v) { m->MatrixWidth = v; });
    b.prop(
        "MatrixHeight", [](M* m) { return m->MatrixHeight; }, [](M* m, qint32 v) { m->MatrixHeight = v; });
    b.prop(
        "WMTS", [](M* m) { return m->WMTS; }, [](M* m, bool v) { m->WMTS = v; });
}

// ---------------------------------------------------------------- TGis_KavraTilesMatrixSet

KAVRA_IMPLEMENT(TGis_KavraTilesMatrixSet, kUnit)

void TGis_KavraTilesMatrixSet::DescribeClass(TClassBuilder<TGis_KavraTilesMatrixSet>& b)
{
    using S = TGis_KavraTilesMatrixSet;
    b.prop(
        "TileMatrixSet_ID", [](S* s) { return s->TileMatrixSet_ID; },
        [](S* s, const QString& v) { s->TileMatrixSet_ID = v; });
    b.prop(
        "EPSG", [](S* s) { return s->EPSG; }, [](S* s, qint32 v) { s->EPSG = v; });
    b.prop(
        "WMTS", [](S* s) { return s->WMTS; }, [](S* s, bool v) { s->WMTS = v; });
}

TGis_KavraTilesMatrix* TGis_KavraTilesMatrixSet::GetTileMatrix(int index)
{
    return ChildAt<TGis_KavraTilesMatrix>(this, index);
}

// ---------------------------------------------------------------- limits

KAVRA_IMPLEMENT(TGis_KavraTilesMatrixLimits, kUnit)

void TGis_KavraTilesMatrixLimits::DescribeClass(TClassBuilder<TGis_KavraTilesMatrixLimits>& b)
{
    using L = TGis_KavraTilesMatrixLimits;
    b.prop(
        "MinTileRow", [](L* l) { return l->MinTileRow; }, [](L* l, qint32 v) { l->MinTileRow = v; });
    b.prop(
        "MaxTileRow", [](L* l) { return l->MaxTileRow; }, [](L* l, qint32 v) { l->MaxTileRow = v; });
    b.prop(
        "MinTileCol", [](L* l) { return l->MinTileCol; }, [](L* l, qint32 v) { l->MinTileCol = v; });
    b.prop(
        "MaxTileCol", [](L* l) { return l->MaxTileCol; }, [](L* l, qint32 v) { l->MaxTileCol = v; });
}

// This class describes no properties of its own: what it holds are its children.
KAVRA_IMPLEMENT(TGis_KavraTilesMatrixSetLimits, kUnit)

TGis_KavraTilesMatrixLimits* TGis_KavraTilesMatrixSetLimits::GetTileMatrixLimits(int index)
{
    return ChildAt<TGis_KavraTilesMatrixLimits>(this, index);
}

// ---------------------------------------------------------------- TGis_KavraTilesMatrixSetLink

KAVRA_IMPLEMENT(TGis_KavraTilesMatrixSetLink, kUnit)

void TGis_KavraTilesMatrixSetLink::DescribeClass(TClassBuilder<TGis_KavraTilesMatrixSetLink>& b)
{
    using L = TGis_KavraTilesMatrixSetLink;
    // Both properties go through the accessors, so writing one by name frees the former child just
    // as a call of the setter does.
    b.prop("MatrixSet", &L::MatrixSet, &L::SetMatrixSet).never();
    b.prop("Limits", &L::Limits, &L::SetLimits).never();
}

TGis_KavraTilesMatrixSet* TGis_KavraTilesMatrixSetLink::MatrixSet()
{
    return HeldOrFirst<TGis_KavraTilesMatrixSet>(this, m_matrixSet);
}

void TGis_KavraTilesMatrixSetLink::SetMatrixSet(TGis_KavraTilesMatrixSet* set)
{
    ReplaceHeld(this, m_matrixSet, set);
}

TGis_KavraTilesMatrixSetLimits* TGis_KavraTilesMatrixSetLink::Limits()
{
    return HeldOrFirst<TGis_KavraTilesMatrixSetLimits>(this, m_limits);
}

void TGis_KavraTilesMatrixSetLink::SetLimits(TGis_KavraTilesMatrixSetLimits* limits)
{
    ReplaceHeld(this, m_limits, limits);
}

// ---------------------------------------------------------------- the description

bool IsPlainTileName(const QString& name)
{
    // Refuses ".", ".." and longer runs of dots. "L1.5" has one dot in four characters and passes;
    // the test for empty is needed because there 0 dots would equal size 0.
    if (!name.isEmpty() && name.count(QLatin1Char('.')) == name.size()) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control) return false;
    return true;
}

bool ParseTilesDefinition(const QByteArray& xml, TTilesDefinition& definition, QString* error)
{
    // Cleared first, so that a failure leaves nothing of an earlier reading.
    definition = {};
    const std::unique_ptr<TXmlNode> root = ReadXmlTree(xml, error);
    if (!root) return false;
    definition.name = root->ChildText(QStringLiteral("name"));
    definition.ext = root->ChildText(QStringLiteral("ext"));
    const TXmlNode* set = root->Child(QStringLiteral("TileMatrixSet"));
    // A well-formed document without a TileMatrixSet succeeds with no matrices.
    if (!set) return true;
    // Each child element counts as a matrix whatever its tag, in the order of the document. A
    // missing number reads as 0.
    for (const auto& m : set->children) {
        TTilesMatrixDefinition d;
        d.id = m->ChildText(QStringLiteral("ID"));
        d.minX = WholeNumber(m->ChildText(QStringLiteral("MinX")));
        d.minY = WholeNumber(m->ChildText(QStringLiteral("MinY")));
        d.tileWidth = WholeNumber(m->ChildText(QStringLiteral("TileWidth")));
        d.tileHeight = WholeNumber(m->ChildText(QStringLiteral("TileHeight")));
        d.overX = TextToFloat(m->ChildText(QStringLiteral("OverX")));
        d.overY = TextToFloat(m->ChildText(QStringLiteral("OverY")));
        d.matrixWidth = WholeNumber(m->ChildText(QStringLiteral("MatrixWidth")));
        d.matrixHeight = WholeNumber(m->ChildText(QStringLiteral("MatrixHeight")));
        definition.matrices.push_back(d);
    }
    // The names make the tiles' file names: none may lead out of the folder.
    const auto refuse = [&](const QString& what) {
        if (error) *error = QStringLiteral("%1 není prosté jméno").arg(what);
        // Matrices collected so far are dropped too: one bad name refuses the whole document.
        definition = {};
        return false;
    };
    if (!IsPlainTileName(definition.ext)) return refuse(QStringLiteral("Přípona \"%1\"").arg(definition.ext));
    for (const TTilesMatrixDefinition& d : definition.matrices)
        if (!IsPlainTileName(d.id)) return refuse(QStringLiteral("ID \"%1\"").arg(d.id));
    return true;
}

// ---------------------------------------------------------------- TGis_KavraTilesLayer

KAVRA_IMPLEMENT(TGis_KavraTilesLayer, kUnit)

void TGis_KavraTilesLayer::DescribeClass(TClassBuilder<TGis_KavraTilesLayer>& b)
{
    using L = TGis_KavraTilesLayer;
    // The setter is used here as well, so a folder written as a property also gets its delimiter.
    b.prop("MapDir", &L::MapDir, &L::SetMapDir);
    b.prop(
        "MapName", [](L* l) { return l->MapName; }, [](L* l, const QString& v) { l->MapName = v; });
    b.prop(
        "Ext", [](L* l) { return l->Ext; }, [](L* l, const QString& v) { l->Ext = v; });
    b.prop(
        "MapID", [](L* l) { return l->MapID; }, [](L* l, const QString& v) { l->MapID = v; });
    b.prop(
        "Subject", [](L* l) { return l->Subject; }, [](L* l, const QString& v) { l->Subject = v; });
    b.prop(
        "Project", [](L* l) { return l->Project; }, [](L* l, const QString& v) { l->Project = v; });
    b.prop(
        "user", [](L* l) { return l->user; }, [](L* l, const QString& v) { l->user = v; });
    b.prop(
        "Plocha", [](L* l) { return l->Plocha; }, [](L* l, qint32 v) { l->Plocha = v; });
    b.prop(
        "Registered", [](L* l) { return l->Registered; }, [](L* l, bool v) { l->Registered = v; });
    b.prop(
        "Error", [](L* l) { return l->Error; }, [](L* l, qint32 v) { l->Error = v; });
    // A command in the form of a property: writing it runs the reading, and the value written is
    // not looked at.
    b.writeOnly("ReadDefinition", [](L* l, bool) { l->ReadDefinition(); }).never();
}

void TGis_KavraTilesLayer::SetMapDir(const QString& dir)
{
    // An empty folder stays empty, since a lone delimiter would turn relative names into names
    // under the root.
    m_mapDir = dir;
    if (!m_mapDir.isEmpty() && !m_mapDir.endsWith(QLatin1Char('/')) && !m_mapDir.endsWith(QLatin1Char('\\')))
        m_mapDir += QLatin1Char('/');
}

TGis_KavraTilesMatrix* TGis_KavraTilesLayer::GetTileMatrix(int index)
{
    return ChildAt<TGis_KavraTilesMatrix>(this, index);
}

QString TGis_KavraTilesLayer::TileFileName(const TGis_KavraTilesMatrix* matrix, int column, int row) const
{
    // Checked again here because Matrix_ID and Ext can be set without the parser. The matrix must
    // not be null.
    if (!IsPlainTileName(matrix->Matrix_ID) || !IsPlainTileName(Ext)) return QString();
    return m_mapDir + matrix->Matrix_ID + QLatin1Char('_') + QString::number(column) + QLatin1Char('-')
        + QString::number(row) + QLatin1Char('.') + Ext;
}

void TGis_KavraTilesLayer::ReadDefinition()
{
    // Freed before the file is looked for, so both failures leave the layer without children.
    // Matrix pointers taken from the layer earlier must not be used after this.
    FreeAll();
    const QString fileName = m_mapDir + QStringLiteral("MapTiles.xml");
    if (!QFileInfo(fileName).isFile()) {
        // On a failure MapName, Ext, Registered and the rectangle keep their former values; Error
        // is what tells the renderer not to draw.
        Error = 1;
        return;
    }
    QFile file(fileName);
    TTilesDefinition definition;
    // An unreadable file and a refused document share one error number, and the parser's reason is
    // not asked for.
    if (!file.open(QIODevice::ReadOnly) || !ParseTilesDefinition(file.readAll(), definition)) {
        Error = 2;
        return;
    }
    MapName = definition.name;
    Ext = definition.ext;
    TDoubleRect whole = kUngrown;
    for (const TTilesMatrixDefinition& d : definition.matrices) {
        auto* matrix = new TGis_KavraTilesMatrix();
        // Handed over at once, so the layer owns the matrix while its values are filled in.
        AddElement(matrix);
        matrix->Matrix_ID = d.id;
        // The ID serves as the element's name too.
        matrix->SetName(d.id);
        matrix->TileWidth = d.tileWidth;
        matrix->TileHeight = d.tileHeight;
        matrix->OverX = d.overX;
        matrix->OverY = d.overY;
        matrix->MatrixWidth = d.matrixWidth;
        matrix->MatrixHeight = d.matrixHeight;
        TDoubleRect r;
        r.MinX = d.minX;
        r.MinY = d.minY;
        // A row of n tiles shares n - 1 overlaps. From 1000, 3 tiles of 1000 with an overlap of 10
        // end at 1000 + 3000 - 20 = 3980. The counts are made double before multiplying, so large
        // pyramids do not overflow an integer.
        r.MaxX = d.minX + double(d.matrixWidth) * d.tileWidth - double(d.matrixWidth - 1) * d.overX;
        // Model Y grows upwards, so MinY is the bottom edge of row 0 and further rows extend the
        // matrix towards MaxY.
        r.MaxY = d.minY + double(d.matrixHeight) * d.tileHeight - double(d.matrixHeight - 1) * d.overY;
        matrix->SetByDoubleRect(r);
        Grow(whole, r);
    }
    // The levels may cover different areas, so the layer takes the outermost edge on each side.
    SetByDoubleRect(whole);
    // Reached only when the whole description was taken over; this also clears the error of an
    // earlier attempt.
    Error = 0;
    Registered = true;
}

void RegisterTilesClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Geometry comes first, as the matrices, the sets and the layer derive from its TRectEntity.
    RegisterGeometryClasses();
    RegisterKavraClass<TGis_KavraTilesMatrix>();
    RegisterKavraClass<TGis_KavraTilesMatrixSet>();
    RegisterKavraClass<TGis_KavraTilesMatrixLimits>();
    RegisterKavraClass<TGis_KavraTilesMatrixSetLimits>();
    RegisterKavraClass<TGis_KavraTilesMatrixSetLink>();
    RegisterKavraClass<TGis_KavraTilesLayer>();
}
