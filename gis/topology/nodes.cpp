#include "gis/topology/nodes.h"

#include <cmath>
#include <numbers>

double BranchAngle(double dx, double dy)
{
    const double twoPi = 2 * std::numbers::pi;
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(dy, dx);
    if (a < 0) a += twoPi;
    // A direction a hair below east rounds up to 2π; it stays the last one.
    if (a >= twoPi) a = std::nextafter(twoPi, 0.0);
    return a;
}

namespace {

// 0 for the directions from east (inclusive) to west (exclusive), 1 for the
// rest; the zero vector counts as east.
int HalfPlane(TDoubleCoord v)
{
    if (v.Y > 0) return 0;
    if (v.Y == 0 && v.X >= 0) return 0;
    return 1;
}

}  // namespace

int CompareBranchDirections(TDoubleCoord a, TDoubleCoord b)
{
    const int ha = HalfPlane(a);
    const int hb = HalfPlane(b);
    if (ha != hb) return ha < hb ? -1 : 1;
    const double cross = a.X * b.Y - a.Y * b.X;
    if (cross > 0) return -1;
    if (cross < 0) return 1;
    return 0;
}

TDoubleCoord BranchDirection(std::span<const TDoubleCoord> coords, bool fromBegin)
{
    const size_t n = coords.size();
    if (n < 2) return {};
    const TDoubleCoord start = fromBegin ? coords[0] : coords[n - 1];
    for (size_t k = 1; k < n; ++k) {
        const TDoubleCoord c = fromBegin ? coords[k] : coords[n - 1 - k];
        if (c.X != start.X || c.Y != start.Y) return {c.X - start.X, c.Y - start.Y};
    }
    return {};
}

double BranchLineAngle(std::span<const TDoubleCoord> coords, bool fromBegin)
{
    const TDoubleCoord d = BranchDirection(coords, fromBegin);
    return BranchAngle(d.X, d.Y);
}

double BranchMeanAngle(std::span<const TDoubleCoord> coords, bool fromBegin)
{
    const size_t n = coords.size();
    if (n <= 3) return BranchLineAngle(coords, fromBegin);
    const double twoPi = 2 * std::numbers::pi;
    auto at = [&](size_t k) { return fromBegin ? coords[k] : coords[n - 1 - k]; };
    const size_t segments = n / 2 + 1;
    double first = 0;
    bool haveFirst = false;
    double sum = 0;
    double length = 0;
    for (size_t k = 0; k < segments; ++k) {
        const TDoubleCoord p = at(k);
        const TDoubleCoord q = at(k + 1);
        const double len = std::hypot(q.X - p.X, q.Y - p.Y);
        if (len == 0) continue;
        double a = BranchAngle(q.X - p.X, q.Y - p.Y);
        if (!haveFirst) {
            first = a;
            haveFirst = true;
        } else if (a - first > std::numbers::pi) {
            a -= twoPi;
        } else if (first - a > std::numbers::pi) {
            a += twoPi;
        }
        sum += a * len;
        length += len;
    }
    if (length == 0) return BranchLineAngle(coords, fromBegin);
    double mean = std::fmod(sum / length, twoPi);
    if (mean < 0) mean += twoPi;
    if (mean >= twoPi) mean = std::nextafter(twoPi, 0.0);
    return mean;
}

double SubAreaValue(std::span<const TDoubleCoord> coords, bool fromBegin, TDoubleCoord origin)
{
    const size_t n = coords.size();
    if (n < 2) return 0;
    double sum = 0;
    if (fromBegin) {
        for (size_t k = 1; k < n; ++k) {
            const TDoubleCoord p = coords[k - 1];
            const TDoubleCoord q = coords[k];
            sum += (q.X - p.X) * ((q.Y - origin.Y) + (p.Y - origin.Y));
        }
    } else {
        for (size_t k = n - 1; k > 0; --k) {
            const TDoubleCoord p = coords[k];
            const TDoubleCoord q = coords[k - 1];
            sum += (q.X - p.X) * ((q.Y - origin.Y) + (p.Y - origin.Y));
        }
    }
    return sum / 2;
}
