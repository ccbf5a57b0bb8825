#pragma once
// Plane transformations determined from identical points (the same point in
// a source and a target system): the affine transformation of six
// parameters and the collinear (projective) one of eight, each solved by
// weighted least squares in extended precision on coordinates reduced to
// their centroids, with the inverse key solved separately, the residuals of
// every point and the mean errors.
//
// A key that the points do not determine (too few pairs; pairs on one line,
// or all in one place) is refused with its error code, never computed from
// a division by a vanishing pivot.
#include <vector>

namespace dx::idtrans {

// One identical point.
struct TIdPoint {
    double zX = 0, zY = 0;        // source
    double cX = 0, cY = 0;        // target
    double OdchX = 0, OdchY = 0;  // target - transformed source
    int Cislo = 0;
    double Vaha = 1;  // weight
    bool Active = true;
};

enum class TTransformationKind { Affine, Collinear };

// Error codes of Initialize.
enum TTransformationError { kTrOk = 0, kTrNoTable = 1, kTrSingular = 2, kTrTooFewPairs = 3 };

struct TMeanErrors {
    double mX = 0, mY = 0, mP = 0;
};

class TPlaneTransformation {
public:
    explicit TPlaneTransformation(TTransformationKind kind) : kind_(kind) { }

    // Computes the key and the inverse key from the active points of the
    // table (nullptr: no table); answers the error code, also kept as
    // Error(). A refused key leaves the key held before.
    int Initialize(const std::vector<TIdPoint>* table);

    int Error() const { return error_; }
    bool KlicVypocten() const { return computed_; }
    bool NelzeVypocistKlic() const { return cannot_; }
    int DostatecnyPocetDvojic() const { return kind_ == TTransformationKind::Affine ? 3 : 4; }

    void TransformXY(double x, double y, double& X, double& Y) const;
    void InvTransformXY(double X, double Y, double& x, double& y) const;

    // Residuals of every point (inactive ones too) and the mean errors over
    // the active ones.
    TMeanErrors EvaluateDifferences(std::vector<TIdPoint>& table) const;

private:
    bool Solve(const std::vector<TIdPoint>& pts, bool inverse, long double* key) const;
    void Apply(const long double* key, long double x, long double y, long double& X, long double& Y) const;

    TTransformationKind kind_;
    int error_ = 0;
    bool computed_ = false;
    bool cannot_ = false;
    long double srcX_ = 0, srcY_ = 0, dstX_ = 0, dstY_ = 0;  // centroids
    long double key_[8] = {};
    long double inv_[8] = {};
};

// Inverts the n x n matrix m (row by row) in place by Gauss-Jordan
// elimination with full pivoting; false when n is above 21 or a pivot is
// exactly 0.
bool InvertMatrix(long double* m, int n);

}  // namespace dx::idtrans
