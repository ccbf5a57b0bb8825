/*
 * Builds the polyline beside another one vertex at a time. Interior vertices are classed by the
 * angle between their two segments and by the side the line turns to, and yield one corner point
 * or several points of an arc. The tool's DoIt collects the input's coordinates, runs them through
 * ParalelniLinie with the settings from Setup and wraps the result in a new entity.
 */
#include "gis/render/symbols/paralel.h"

#include "gis/geometry/coordinate.h"
#include "gis/geometry/rectentity.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

double Direction(TDoubleCoord from, TDoubleCoord to) { return std::atan2(to.Y - from.Y, to.X - from.X); }

TDoubleCoord At(TDoubleCoord from, double distance, double angle)
{
    return {from.X + distance * std::cos(angle), from.Y + distance * std::sin(angle)};
}

// Rounding can push a cosine slightly past 1 or -1, where acos would give not-a-number.
double ClampedArcCos(double x) { return std::acos(std::clamp(x, -1.0, 1.0)); }

// Angle at b between the rays to a and to c, 0 .. pi; 0 for a zero ray.
double AngleAtVertex(TDoubleCoord a, TDoubleCoord b, TDoubleCoord c)
{
    const double ux = a.X - b.X, uy = a.Y - b.Y, vx = c.X - b.X, vy = c.Y - b.Y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu == 0 || lv == 0) return 0;
    return ClampedArcCos((ux * vx + uy * vy) / (lu * lv));
}

// > 0 when c lies left of the line a -> b, < 0 right of it.
double Side(TDoubleCoord a, TDoubleCoord b, TDoubleCoord c)
{
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
}

}  // namespace

// Values are stored as given; the tolerance is clamped inside ParalelniLinie, so ProcRozs returns
// the raw one.
void TParalel::Setup(double InitRozestup, bool InitVpravo, double PresnostVProcRozest)
{
    m_rozestup = InitRozestup;
    m_vpravo = InitVpravo;
    m_procRozs = PresnostVProcRozest;
}

std::vector<TDoubleCoord> ParalelniLinie(
    std::span<const TDoubleCoord> vertices, double rozestup, bool vpravo, double procRozs)
{
    std::vector<TDoubleCoord> out;
    if (vertices.size() < 2) return out;
    double p = procRozs;
    // The negated comparison also catches not-a-number, which becomes 0.
    if (!(p >= 0)) p = 0;
    if (!(p <= 99)) p = 99;
    const double d = rozestup;
    const double s = vpravo ? 1 : -1;

    out.push_back(At(vertices[0], d, Direction(vertices[0], vertices[1]) - s * Pi / 2));
    for (size_t i = 1; i + 1 < vertices.size(); ++i) {
        const TDoubleCoord a = vertices[i - 1], b = vertices[i], c = vertices[i + 1];
        // Angles below start from the way back to a. For (0,0), (10,0), (10,10), q is pi and gamma
        // pi/2; the right mitre for d = 2 lies 2.83 away along pi + 3pi/4, at (12, -2).
        const double q = Direction(b, a);
        const double gamma = AngleAtVertex(a, b, c);
        const double turn = Pi - gamma;
        const double side = Side(a, b, c);
        // The offset runs on the outside of the turn when c lies on the
        // side opposite to it.
        const bool outside = vpravo ? side > 0 : side < 0;
        if (outside) {
            if (p == 0) {
                if (gamma == 0)
                    out.push_back(At(b, d, q + s * Pi / 2));
                else
                    out.push_back(At(b, d / std::sin(gamma / 2), q + s * (Pi - gamma / 2)));
            } else if (2 * d * std::sin(turn / 2) < d * p / 100) {
                out.push_back(At(b, d, q + s * (Pi - gamma / 2)));
            } else {
                // A chord over the angle 2f leaves the arc by d(1 - cos f), so the widest step is
                // 2 acos(1 - p/100). At 10 percent a right angle holds 1.74 such steps, so 1 + 2 =
                // 3 points, both arc ends included.
                const int n = int(std::trunc(turn / (2 * ClampedArcCos(1 - p / 100)))) + 2;
                for (int k = 0; k < n; ++k) out.push_back(At(b, d, q + s * Pi / 2 + s * k * turn / (n - 1)));
            }
        } else if (gamma < 1e-6) {
            // Exact reversals and zero-length segments have gamma 0 and land here, since dividing
            // by its sine would give infinity.
            out.push_back(At(b, d, q + s * Pi / 2));
        } else {
            out.push_back(At(b, d / std::sin(gamma / 2), q + s * gamma / 2));
        }
    }
    const size_t n = vertices.size();
    out.push_back(At(vertices[n - 1], d, Direction(vertices[n - 2], vertices[n - 1]) - s * Pi / 2));
    return out;
}

KAVRA_IMPLEMENT(TParalel, "Symbols")

void TParalel::DoIt()
{
    std::vector<TDoubleCoord> vertices;
    if (auto* input = dynamic_cast<TEntity*>(Input()))
        for (int i = 0; i < input->Count(); ++i)
            if (auto* c = dynamic_cast<TCoordinate*>(input->Get(i)))
                vertices.push_back({c->GetX(), c->GetY()});
    auto* output = new TRectEntity;
    for (const TDoubleCoord& p : DoIt(vertices)) output->AddElement(new T2DCoordinate(p.X, p.Y));
    SetOutput(output);
}
