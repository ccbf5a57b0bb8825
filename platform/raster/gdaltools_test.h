#pragma once
// What the tests of images share: GDAL's programs (the test target is
// compiled with DX_GDAL_TRANSLATE naming gdal_translate), pictures written
// as PPM or PGM, and the pattern picture whose every pixel names its own
// column and row.
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

namespace dx::raster::test {

inline QString GdalTranslate() { return QStringLiteral(DX_GDAL_TRANSLATE); }

// Whether GDAL's programs (gdal-bin) are there.
inline bool HaveGdalTools() { return !GdalTranslate().isEmpty() && QFile::exists(GdalTranslate()); }

// Runs a program; the test fails with its output when it does not end well.
inline void RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString()
                               << "\n"
                               << p.readAll().toStdString();
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The colour of pixel (x, y) of the pattern: red and green its column and
// row modulo 256, blue the rest of both, so that every pixel of a picture
// up to 4096 x 4096 has a colour of its own.
inline Rgb PatternAt(int x, int y) { return {x % 256, y % 256, (x / 256) * 16 + y / 256}; }

// A binary PPM (a PGM of the red values with grey) of the given pixels.
inline QByteArray Picture(int w, int h, const std::function<Rgb(int, int)>& pixel, bool grey = false)
{
    QByteArray bytes = (grey ? QByteArray("P5\n") : QByteArray("P6\n")) + QByteArray::number(w) + " "
        + QByteArray::number(h) + "\n255\n";
    bytes.reserve(bytes.size() + qsizetype(w) * h * (grey ? 1 : 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = pixel(x, y);
            bytes.append(char(c.r));
            if (!grey) {
                bytes.append(char(c.g));
                bytes.append(char(c.b));
            }
        }
    return bytes;
}

// The picture turned by gdal_translate into target, with the options
// given (the picture is written beside the target first).
inline void MakeRaster(const QString& target, int w, int h, const std::function<Rgb(int, int)>& pixel,
    const QStringList& options = {}, bool grey = false)
{
    const QString source = target + (grey ? QStringLiteral(".pgm") : QStringLiteral(".ppm"));
    WriteFile(source, Picture(w, h, pixel, grey));
    RunTool(GdalTranslate(), QStringList {QStringLiteral("-q")} + options + QStringList {source, target});
    QFile::remove(source);
}

}  // namespace dx::raster::test
