/*
 * Fits a plane transformation to pairs of points and applies it in both directions. Initialize
 * reduces the active pairs to their centroids, and Solve builds and inverts the weighted normal
 * equations, once per direction. The two keys hold only for coordinates taken from those
 * centroids, so keys and centroids must change together. TransformXY and InvTransformXY subtract
 * one centroid, run Apply and add the other. EvaluateDifferences measures the fit through
 * TransformXY, so it needs a computed key first.
 */
#include "gis/processing/imports/idtransform.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dx::idtrans {

namespace {

// A pivot of the equilibrated normal matrix (unit diagonal) at or below
// this leaves the key undetermined: the points lie on one line or in one
// place, and what rounding leaves of the pivot is no information.
constexpr long double kPivotTolerance = 1e-12L;

// Works in place with no second matrix: each step turns the pivot's column into a column of the
// inverse. On false, m may be left partly reduced.
bool Invert(long double* m, int n, long double tolerance)
{
    // The bound 21 is the size of the two exchange arrays below.
    if (n < 1 || n > 21) return false;
    int rowOf[21], colOf[21];
    for (int k = 0; k < n; ++k) {
        int pr = k, pc = k;
        long double best = -1;
        for (int r = k; r < n; ++r)
            for (int c = k; c < n; ++c)
                if (std::fabs(m[r * n + c]) > best) {
                    best = std::fabs(m[r * n + c]);
                    pr = r;
                    pc = c;
                }
        if (!(best > tolerance)) return false;
        rowOf[k] = pr;
        colOf[k] = pc;
        if (pr != k)
            for (int c = 0; c < n; ++c) std::swap(m[k * n + c], m[pr * n + c]);
        if (pc != k)
            for (int r = 0; r < n; ++r) std::swap(m[r * n + k], m[r * n + pc]);
        const long double pivot = m[k * n + k];
        // The pivot's place takes the identity's 1 before the division, so it ends as the
        // reciprocal: a 1 x 1 matrix of 4 becomes 0.25.
        m[k * n + k] = 1;
        for (int c = 0; c < n; ++c) m[k * n + c] /= pivot;
        for (int r = 0; r < n; ++r) {
            if (r == k) continue;
            const long double f = m[r * n + k];
            if (f == 0) continue;
            m[r * n + k] = 0;
            for (int c = 0; c < n; ++c) m[r * n + c] -= f * m[k * n + c];
        }
    }
    // The exchanges undone in reverse order: a row exchange of the matrix
    // is a column exchange of its inverse and the other way round.
    for (int k = n - 1; k >= 0; --k) {
        if (colOf[k] != k)
            for (int c = 0; c < n; ++c) std::swap(m[k * n + c], m[colOf[k] * n + c]);
        if (rowOf[k] != k)
            for (int r = 0; r < n; ++r) std::swap(m[r * n + k], m[r * n + rowOf[k]]);
    }
    return true;
}

}  // namespace

bool InvertMatrix(long double* m, int n) { return Invert(m, n, 0); }

// Only the roles of source and target change with inverse; key is written in full only on success.
bool TPlaneTransformation::Solve(const std::vector<TIdPoint>& pts, bool inverse, long double* key) const
{
    const int u = kind_ == TTransformationKind::Affine ? 6 : 8;
    long double N[64] = {}, rhs[8] = {};
    for (const TIdPoint& p : pts) {
        const long double x = (inverse ? p.cX - dstX_ : p.zX - srcX_);
        const long double y = (inverse ? p.cY - dstY_ : p.zY - srcY_);
        const long double X = (inverse ? p.zX - srcX_ : p.cX - dstX_);
        const long double Y = (inverse ? p.zY - srcY_ : p.cY - dstY_);
        // The projective equation X = (ax + by + c) / (gx + hy + 1) multiplied out to be linear in
        // the key: ax + by + c - gxX - hyX = X. The affine key stops at u = 6 and never reads the
        // last two columns.
        long double rows[2][8] = {{x, y, 1, 0, 0, 0, -x * X, -y * X}, {0, 0, 0, x, y, 1, -x * Y, -y * Y}};
        const long double l[2] = {X, Y};
        for (int e = 0; e < 2; ++e)
            for (int i = 0; i < u; ++i) {
                rhs[i] += rows[e][i] * p.Vaha * l[e];
                for (int j = 0; j < u; ++j) N[i * u + j] += rows[e][i] * p.Vaha * rows[e][j];
            }
    }
    // Equilibrated so that the pivots compare with 1 whatever the units of
    // each parameter.
    long double d[8];
    for (int i = 0; i < u; ++i) {
        // Negated so that NaN is refused as well as 0, which a zero column gives, as when all
        // points share one x.
        if (!(N[i * u + i] > 0)) return false;
        d[i] = std::sqrt(N[i * u + i]);
    }
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < u; ++j) N[i * u + j] /= d[i] * d[j];
    if (!Invert(N, u, kPivotTolerance)) return false;
    for (int i = 0; i < u; ++i) {
        long double s = 0;
        // Dividing by d[i] * d[j] again undoes the scaling: for N = 4, d is 2, the scaled entry
        // and its inverse are 1, and 1 / 4 is the true inverse.
        for (int j = 0; j < u; ++j) s += N[i * u + j] / (d[i] * d[j]) * rhs[j];
        if (!std::isfinite(s)) return false;
        key[i] = s;
    }
    for (int i = u; i < 8; ++i) key[i] = 0;
    return true;
}

int TPlaneTransformation::Initialize(const std::vector<TIdPoint>* table)
{
    error_ = kTrOk;
    if (!table) return error_ = kTrNoTable;
    cannot_ = false;
    // Counts inactive rows too: four rows with three active pass here for the collinear key and
    // are refused below as singular.
    if (int(table->size()) < DostatecnyPocetDvojic()) {
        cannot_ = true;
        return error_ = kTrTooFewPairs;
    }
    std::vector<TIdPoint> active;
    for (const TIdPoint& p : *table)
        if (p.Active) active.push_back(p);
    // Too few active pairs leave the system singular; no centroid of no
    // points is taken.
    if (int(active.size()) < DostatecnyPocetDvojic()) {
        cannot_ = true;
        return error_ = kTrSingular;
    }
    const long double n = active.size();
    long double sx = 0, sy = 0, tx = 0, ty = 0;
    for (const TIdPoint& p : active) {
        sx += p.zX;
        sy += p.zY;
        tx += p.cX;
        ty += p.cY;
    }
    // Solve reads the centroids from the members, so they are set before it succeeds; a refusal
    // must restore them, or the old key would be applied about the wrong origin.
    const long double keep[4] = {srcX_, srcY_, dstX_, dstY_};
    srcX_ = sx / n;
    srcY_ = sy / n;
    dstX_ = tx / n;
    dstY_ = ty / n;
    long double key[8], inv[8];
    if (!Solve(active, false, key) || !Solve(active, true, inv)) {
        srcX_ = keep[0];
        srcY_ = keep[1];
        dstX_ = keep[2];
        dstY_ = keep[3];
        cannot_ = true;
        return error_ = kTrSingular;
    }
    std::copy(key, key + 8, key_);
    std::copy(inv, inv + 8, inv_);
    computed_ = true;
    return error_;
}

void TPlaneTransformation::Apply(
    const long double* k, long double x, long double y, long double& X, long double& Y) const
{
    if (kind_ == TTransformationKind::Affine) {
        X = k[0] * x + k[1] * y + k[2];
        Y = k[3] * x + k[4] * y + k[5];
        return;
    }
    const long double d = k[6] * x + k[7] * y + 1;
    X = (k[0] * x + k[1] * y + k[2]) / d;
    Y = (k[3] * x + k[4] * y + k[5]) / d;
}

void TPlaneTransformation::TransformXY(double x, double y, double& X, double& Y) const
{
    long double rx, ry;
    Apply(key_, x - srcX_, y - srcY_, rx, ry);
    X = double(rx + dstX_);
    Y = double(ry + dstY_);
}

// With noisy pairs this is a fit of its own, so a round trip returns near the start, not exactly
// to it.
void TPlaneTransformation::InvTransformXY(double X, double Y, double& x, double& y) const
{
    long double rx, ry;
    Apply(inv_, X - dstX_, Y - dstY_, rx, ry);
    x = double(rx + srcX_);
    y = double(ry + srcY_);
}

TMeanErrors TPlaneTransformation::EvaluateDifferences(std::vector<TIdPoint>& table) const
{
    long double sx = 0, sy = 0;
    int n = 0;
    for (TIdPoint& p : table) {
        double X, Y;
        TransformXY(p.zX, p.zY, X, Y);
        p.OdchX = p.cX - X;
        p.OdchY = p.cY - Y;
        if (!p.Active) continue;
        ++n;
        sx += (long double)p.OdchX * p.OdchX;
        sy += (long double)p.OdchY * p.OdchY;
    }
    TMeanErrors m;
    // The divisor is n - 1, whatever the weights: two active residuals of 3 and 4 in x give mX =
    // sqrt(25 / 1) = 5. Fewer than two active points leave the errors at 0.
    if (n - 1 < 1) return m;
    m.mX = double(std::sqrt(sx / (n - 1)));
    m.mY = double(std::sqrt(sy / (n - 1)));
    m.mP = std::sqrt(m.mX * m.mX + m.mY * m.mY);
    return m;
}

}  // namespace dx::idtrans
