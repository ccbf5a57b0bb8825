#pragma once
// Shapefiles (.shp with its .shx index) written through shapelib: points,
// polylines and polygons, one record after another, numbered from 1
// without gaps. A polygon's rings are closed and oriented as the format
// requires (the outer ring clockwise, holes anticlockwise). Both files are
// made under temporary names beside the target and renamed when the writer
// is committed, so a failure leaves nothing under the names, and neither
// name may be a symbolic link.
#include <QString>

#include <vector>

namespace dx::tables {

enum class TShapeKind { Point = 1, Arc = 3, Polygon = 5 };

struct TShapeXY {
    double X = 0;
    double Y = 0;
};
using TShapeRing = std::vector<TShapeXY>;

class TShapeWriter {
public:
    // The target's .shp; its .shx beside it. Throws Exception when the
    // files cannot be made.
    TShapeWriter(const QString& shpPath, TShapeKind kind);
    ~TShapeWriter();
    TShapeWriter(const TShapeWriter&) = delete;
    TShapeWriter& operator=(const TShapeWriter&) = delete;

    TShapeKind Kind() const { return m_kind; }
    // Each writes one record and answers its number (1, 2, ...); a shape of
    // another kind than the file's, a line of fewer than two vertices or a
    // polygon whose outer ring has fewer than three distinct vertices
    // writes nothing and answers 0.
    int WritePoint(double x, double y);
    int WriteLine(const TShapeRing& vertices);
    // The first ring is the outer one, the others its holes.
    int WritePolygon(const std::vector<TShapeRing>& rings);
    int RecordCount() const { return m_count; }

    // Closes the files and renames them into place; throws Exception when
    // that fails. Without a commit the temporary files are removed.
    void Commit();

private:
    int Write(int nParts, const std::vector<int>& starts, const TShapeRing& xy);
    void Discard();

    QString m_target;
    QString m_tempBase;
    TShapeKind m_kind;
    void* m_handle = nullptr;
    int m_count = 0;
};

}  // namespace dx::tables
