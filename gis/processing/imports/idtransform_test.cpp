#include "gis/processing/imports/idtransform.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>

using namespace dx::idtrans;

namespace {

TIdPoint Pair(double zx, double zy, double cx, double cy, bool active = true)
{
    TIdPoint p;
    p.zX = zx;
    p.zY = zy;
    p.cX = cx;
    p.cY = cy;
    p.Active = active;
    return p;
}

// An affine map in S-JTSK magnitudes: a turn of a few degrees, a scale a
// little off 1, a shift of kilometres.
void Affine(double x, double y, double& X, double& Y)
{
    X = 0.9993 * x - 0.0612 * y - 1250.25;
    Y = 0.0609 * x + 1.0004 * y + 3310.5;
}

}  // namespace

// The corners of a unit square onto a square twice as large: the
// collinear key is a pure scale, every residual and mean error 0, and the
// inverse brings a point back.
TEST(IdTransform, CollinearKeyOfAScaledSquare)
{
    std::vector<TIdPoint> t = {Pair(0, 0, 0, 0), Pair(1, 0, 2, 0), Pair(1, 1, 2, 2), Pair(0, 1, 0, 2)};
    TPlaneTransformation tr(TTransformationKind::Collinear);
    ASSERT_EQ(tr.Initialize(&t), kTrOk);
    EXPECT_TRUE(tr.KlicVypocten());
    double X, Y;
    tr.TransformXY(0.25, 0.75, X, Y);
    EXPECT_NEAR(X, 0.5, 1e-12);
    EXPECT_NEAR(Y, 1.5, 1e-12);
    double x, y;
    tr.InvTransformXY(X, Y, x, y);
    EXPECT_NEAR(x, 0.25, 1e-12);
    EXPECT_NEAR(y, 0.75, 1e-12);
    const TMeanErrors m = tr.EvaluateDifferences(t);
    EXPECT_NEAR(m.mP, 0, 1e-12);
    for (const TIdPoint& p : t) EXPECT_NEAR(std::hypot(p.OdchX, p.OdchY), 0, 1e-12);
}

// Keys the points do not determine are refused with their code and leave
// the key held before: too few pairs, pairs on one line (parallel to an
// axis or slanted, in national-grid magnitudes where rounding leaves a tiny
// pivot rather than 0), one place repeated, every pair switched off.
TEST(IdTransform, UndeterminedKeysAreRefused)
{
    const double x0 = -745123.4, y0 = -1040987.6;
    auto line = [&](int n, double dx, double dy) {
        std::vector<TIdPoint> t;
        for (int i = 0; i < n; ++i) {
            double X, Y;
            Affine(x0 + i * dx, y0 + i * dy, X, Y);
            t.push_back(Pair(x0 + i * dx, y0 + i * dy, X, Y));
        }
        return t;
    };
    std::vector<TIdPoint> inactive = line(5, 100, 37);
    inactive[1].zY += 50;
    for (TIdPoint& p : inactive) p.Active = false;
    std::vector<TIdPoint> threeActive = line(4, 70, 10);
    threeActive[2].zY += 300;
    threeActive[3].Active = false;
    const std::vector<TIdPoint> none;
    struct Case {
        const char* what;
        TTransformationKind kind;
        const std::vector<TIdPoint>* table;
        int error;
    };
    const std::vector<TIdPoint> two = line(2, 10, 10), parallel = line(3, 25, 0),
                                slanted = line(3, 137.1, 41.3), slanted5 = line(6, -13.7, 91.9),
                                same = line(5, 0, 0);
    const Case cases[] = {
        {"no table", TTransformationKind::Affine, nullptr, kTrNoTable},
        {"no points", TTransformationKind::Affine, &none, kTrTooFewPairs},
        {"two pairs", TTransformationKind::Affine, &two, kTrTooFewPairs},
        {"three pairs for the collinear key", TTransformationKind::Collinear, &parallel, kTrTooFewPairs},
        {"on a line parallel to X", TTransformationKind::Affine, &parallel, kTrSingular},
        {"on a slanted line", TTransformationKind::Affine, &slanted, kTrSingular},
        {"six on a slanted line, collinear key", TTransformationKind::Collinear, &slanted5, kTrSingular},
        {"one place five times", TTransformationKind::Affine, &same, kTrSingular},
        {"every pair switched off", TTransformationKind::Affine, &inactive, kTrSingular},
        {"two active for the collinear key", TTransformationKind::Collinear, &threeActive, kTrSingular},
    };
    std::vector<TIdPoint> good = line(4, 100, 0);
    good[1].zY += 200;
    good[3].zY -= 150;
    for (TIdPoint& p : good) Affine(p.zX, p.zY, p.cX, p.cY);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlaneTransformation tr(c.kind);
        ASSERT_EQ(tr.Initialize(&good), kTrOk);
        double before[2];
        tr.TransformXY(x0 + 10, y0 + 20, before[0], before[1]);
        EXPECT_EQ(tr.Initialize(c.table), c.error);
        EXPECT_EQ(tr.Error(), c.error);
        if (c.error != kTrNoTable) {
            EXPECT_TRUE(tr.NelzeVypocistKlic());
        }
        double after[2];
        tr.TransformXY(x0 + 10, y0 + 20, after[0], after[1]);
        EXPECT_EQ(after[0], before[0]);
        EXPECT_EQ(after[1], before[1]);
    }
}

// A drawing moved by an affine key from noisy identical points lands where
// numpy's least-squares solution of the same points puts it; the residuals
// of inactive points are filled but do not enter the mean errors.
TEST(IdTransform, AffineKeyAgreesWithNumpy)
{
    const QString python
        = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) GTEST_SKIP() << "python3 is missing";
    std::vector<TIdPoint> t;
    const double src[][2] = {{-745000, -1040000}, {-744200, -1040100}, {-744300, -1039200},
        {-745100, -1039300}, {-744650, -1039650}, {-744900, -1039800}, {-744400, -1039900}};
    const double noise[][2] = {
        {0.12, -0.05}, {-0.08, 0.11}, {0.03, 0.07}, {-0.1, -0.02}, {0.05, -0.09}, {0.0, 0.04}, {5.0, -4.0}};
    for (size_t i = 0; i < std::size(src); ++i) {
        double X, Y;
        Affine(src[i][0], src[i][1], X, Y);
        t.push_back(Pair(src[i][0], src[i][1], X + noise[i][0], Y + noise[i][1]));
    }
    t.back().Active = false;  // a blunder switched off
    TPlaneTransformation tr(TTransformationKind::Affine);
    ASSERT_EQ(tr.Initialize(&t), kTrOk);
    const double drawing[][2] = {{-744800, -1039700}, {-746000, -1041000}, {-744000, -1039000}};

    QString script
        = QStringLiteral("import numpy as np\n"
                         "s=np.array(%1,dtype=float);c=np.array(%2,dtype=float);d=np.array(%3,dtype=float)\n"
                         "A=np.column_stack([s,np.ones(len(s))])\n"
                         "k,_,_,_=np.linalg.lstsq(A,c,rcond=None)\n"
                         "r=c-A@k\n"
                         "out=np.column_stack([d,np.ones(len(d))])@k\n"
                         "print(' '.join('%.6f'%v for v in out.ravel()))\n"
                         "m=np.sqrt((r**2).sum(axis=0)/(len(s)-1))\n"
                         "print('%.9f %.9f'%(m[0],m[1]))\n");
    QStringList s, c, d;
    for (const TIdPoint& p : t)
        if (p.Active) {
            s << QStringLiteral("[%1,%2]").arg(p.zX, 0, 'f', 6).arg(p.zY, 0, 'f', 6);
            c << QStringLiteral("[%1,%2]").arg(p.cX, 0, 'f', 6).arg(p.cY, 0, 'f', 6);
        }
    for (const auto& q : drawing) d << QStringLiteral("[%1,%2]").arg(q[0], 0, 'f', 6).arg(q[1], 0, 'f', 6);
    script = script.arg(QStringLiteral("[") + s.join(',') + ']', QStringLiteral("[") + c.join(',') + ']',
        QStringLiteral("[") + d.join(',') + ']');
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QStringList moved = lines[0].split(' ');
    ASSERT_EQ(moved.size(), 6);
    for (size_t i = 0; i < std::size(drawing); ++i) {
        double X, Y;
        tr.TransformXY(drawing[i][0], drawing[i][1], X, Y);
        EXPECT_NEAR(X, moved[int(2 * i)].toDouble(), 1e-5) << i;
        EXPECT_NEAR(Y, moved[int(2 * i + 1)].toDouble(), 1e-5) << i;
        // The inverse key brings it back.
        double x, y;
        tr.InvTransformXY(X, Y, x, y);
        EXPECT_NEAR(x, drawing[i][0], 1e-3);
        EXPECT_NEAR(y, drawing[i][1], 1e-3);
    }
    const TMeanErrors m = tr.EvaluateDifferences(t);
    const QStringList mean = lines[1].split(' ');
    EXPECT_NEAR(m.mX, mean[0].toDouble(), 1e-6);
    EXPECT_NEAR(m.mY, mean[1].toDouble(), 1e-6);
    EXPECT_NEAR(m.mP, std::hypot(mean[0].toDouble(), mean[1].toDouble()), 1e-6);
    // The blunder's residual is there, near the noise put into it.
    EXPECT_NEAR(t.back().OdchX, 5.0, 0.5);
    EXPECT_NEAR(t.back().OdchY, -4.0, 0.5);
    // One active point: no mean error.
    for (size_t i = 1; i < t.size(); ++i) t[i].Active = false;
    const TMeanErrors one = tr.EvaluateDifferences(t);
    EXPECT_EQ(one.mX, 0);
    EXPECT_EQ(one.mY, 0);
    EXPECT_EQ(one.mP, 0);
}

// The inversion with full pivoting: a matrix with zeros on its diagonal
// and rows out of order inverts to what multiplies back to the identity;
// an exactly singular one and one above 21 rows are refused.
TEST(IdTransform, MatrixInversion)
{
    const long double a[16] = {0, 2, 0, 1, 3, 0, 1, 0, 0, 1, 0, 4, 1, 0, 5, 0};
    long double m[16];
    std::copy(a, a + 16, m);
    ASSERT_TRUE(InvertMatrix(m, 4));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            long double s = 0;
            for (int k = 0; k < 4; ++k) s += a[i * 4 + k] * m[k * 4 + j];
            EXPECT_NEAR(double(s), i == j ? 1.0 : 0.0, 1e-15) << i << "," << j;
        }
    long double singular[9] = {1, 2, 3, 2, 4, 6, 0, 1, 1};
    EXPECT_FALSE(InvertMatrix(singular, 3));
    std::vector<long double> big(22 * 22, 0);
    for (int i = 0; i < 22; ++i) big[size_t(i * 22 + i)] = 1;
    EXPECT_FALSE(InvertMatrix(big.data(), 22));
}
