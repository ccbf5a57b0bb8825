/*
 * Gathers points, lines or polygons into a temporary .shp/.shx pair and puts the pair under the
 * target name on Commit. The Write methods check the shape against the file's kind, flatten it to
 * one vertex list with part starts and pass it to Write, which makes the shapelib object. An open
 * m_handle means the temporary files are still the writer's to remove: Commit and Discard both
 * clear it, after which writes answer 0 and the destructor does nothing.
 */
#include "platform/tables/shapewriter.h"

#include "platform/errors/exception.h"
#include "platform/paths/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <shapefil.h>

namespace dx::tables {

namespace {

QString WithSuffix(const QString& base, const char* suffix) { return base + QLatin1String(suffix); }

QString BaseOf(const QString& shpPath)
{
    const QFileInfo fi(shpPath);
    return fi.dir().filePath(fi.completeBaseName());
}

// Twice the area the ring encloses, positive when it runs anticlockwise.
double SignedArea2(const TShapeRing& r)
{
    double s = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) s += (r[j].X - r[i].X) * (r[j].Y + r[i].Y);
    return -s;
}

bool Same(const TShapeXY& a, const TShapeXY& b) { return a.X == b.X && a.Y == b.Y; }

}  // namespace

TShapeWriter::TShapeWriter(const QString& shpPath, TShapeKind kind) : m_kind(kind)
{
    // The given extension is dropped, so "data/roads.shp" becomes "data/roads" and both suffixes
    // are added to that.
    m_target = BaseOf(shpPath);
    for (const char* s : {".shp", ".shx"})
        if (dx::paths::isLink(WithSuffix(m_target, s)))
            throw Exception(QStringLiteral("Soubor %1 je symbolický odkaz").arg(WithSuffix(m_target, s)));
    // shapelib takes a dot in the name for the start of an extension.
    m_tempBase = m_target + QStringLiteral("_tmp") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    m_handle = SHPCreate(QFile::encodeName(m_tempBase).constData(), int(kind));
    if (!m_handle)
        throw Exception(QStringLiteral("Nelze vytvořit soubor %1").arg(WithSuffix(m_target, ".shp")));
}

TShapeWriter::~TShapeWriter() { Discard(); }

void TShapeWriter::Discard()
{
    if (!m_handle) return;
    SHPClose(static_cast<SHPHandle>(m_handle));
    m_handle = nullptr;
    QFile::remove(WithSuffix(m_tempBase, ".shp"));
    QFile::remove(WithSuffix(m_tempBase, ".shx"));
}

int TShapeWriter::Write(int nParts, const std::vector<int>& starts, const TShapeRing& xy)
{
    std::vector<double> x(xy.size()), y(xy.size());
    for (size_t i = 0; i < xy.size(); ++i) {
        x[i] = xy[i].X;
        y[i] = xy[i].Y;
    }
    auto* handle = static_cast<SHPHandle>(m_handle);
    SHPObject* obj = SHPCreateObject(int(m_kind), -1, nParts, nParts ? starts.data() : nullptr, nullptr,
        int(xy.size()), x.data(), y.data(), nullptr, nullptr);
    if (!obj) throw Exception(QStringLiteral("Nelze zapsat tvar do %1").arg(WithSuffix(m_target, ".shp")));
    if (m_kind == TShapeKind::Polygon) SHPRewindObject(handle, obj);
    // The -1 appends a record. shapelib counts records from 0, so its answer serves only as the
    // error sign and m_count gives the number from 1.
    const int written = SHPWriteObject(handle, -1, obj);
    SHPDestroyObject(obj);
    if (written < 0)
        throw Exception(QStringLiteral("Nelze zapsat tvar do %1").arg(WithSuffix(m_target, ".shp")));
    return ++m_count;
}

int TShapeWriter::WritePoint(double x, double y)
{
    if (m_kind != TShapeKind::Point || !m_handle) return 0;
    return Write(0, {}, {{x, y}});
}

int TShapeWriter::WriteLine(const TShapeRing& vertices)
{
    if (m_kind != TShapeKind::Arc || !m_handle || vertices.size() < 2) return 0;
    return Write(1, {0}, vertices);
}

int TShapeWriter::WritePolygon(const std::vector<TShapeRing>& rings)
{
    if (m_kind != TShapeKind::Polygon || !m_handle || rings.empty()) return 0;
    std::vector<int> starts;
    TShapeRing all;
    for (size_t i = 0; i < rings.size(); ++i) {
        TShapeRing ring = rings[i];
        // Closed, as the format requires; a ring of fewer than three
        // distinct vertices encloses nothing.
        if (!ring.empty() && !Same(ring.front(), ring.back())) ring.push_back(ring.front());
        // The length is tested after closing, so a triangle has 4 vertices here. Vertices all on
        // one line pass that test but enclose zero area.
        if (ring.size() < 4 || SignedArea2(ring) == 0) {
            // Without its outer ring the polygon is not written at all; a hole that encloses
            // nothing is merely left out.
            if (i == 0) return 0;
            continue;
        }
        // Where this ring begins in the joined list: rings of 5 and 4 closed vertices give starts
        // 0 and 5.
        starts.push_back(int(all.size()));
        all.insert(all.end(), ring.begin(), ring.end());
    }
    return Write(int(starts.size()), starts, all);
}

void TShapeWriter::Commit()
{
    if (!m_handle) return;
    // Closing comes before the renames because shapelib completes the headers on close.
    SHPClose(static_cast<SHPHandle>(m_handle));
    m_handle = nullptr;
    for (const char* s : {".shp", ".shx"}) {
        const QString from = WithSuffix(m_tempBase, s), to = WithSuffix(m_target, s);
        // Tested again, since a link may have appeared after the constructor looked.
        if (dx::paths::isLink(to)) throw Exception(QStringLiteral("Soubor %1 je symbolický odkaz").arg(to));
        // QFile::rename does not overwrite, so an older file has to go first.
        QFile::remove(to);
        if (!QFile::rename(from, to)) {
            QFile::remove(from);
            throw Exception(QStringLiteral("Nelze zapsat soubor %1").arg(to));
        }
    }
}

}  // namespace dx::tables
