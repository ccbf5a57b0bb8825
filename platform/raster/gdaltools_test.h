#pragma once
// What the tests of images share: GDAL's programs (the test target is
// compiled with DX_GDAL_TRANSLATE naming gdal_translate), pictures written
// as PPM or PGM, the pattern picture whose every pixel names its own
// column and row, and a limit of the size of files written meanwhile.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <vector>

#include <sys/resource.h>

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

// Files may grow no further than this while the guard lives: writes past
// it fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old {};
    void (*m_signal)(int) = nullptr;
};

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

#ifdef DX_GDALINFO
inline QString GdalInfoProgram() { return QStringLiteral(DX_GDALINFO); }

// What gdalinfo says of the file (its -json form); empty when it fails.
inline QJsonObject GdalInfo(const QString& path)
{
    QProcess p;
    p.start(GdalInfoProgram(), {QStringLiteral("-json"), path});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The six numbers of its geotransform (empty without one).
inline std::vector<double> GeoTransformOf(const QJsonObject& info)
{
    std::vector<double> gt;
    for (const QJsonValue v : info.value(QStringLiteral("geoTransform")).toArray())
        gt.push_back(v.toDouble());
    return gt;
}
#endif

// The pixels of an image as gdal_translate writes them into a PPM (three
// bands or more: the first three) or PGM (one band): the bytes after the
// header, with width and height. An image that gives no pixels, or fewer
// or more bytes than its size says, fails the test (so that two images
// that cannot be read never compare equal unnoticed).
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 0;
    QByteArray bytes;
};
inline Pixels PixelsOf(const QString& image, const QString& scratch)
{
    Pixels px;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(GdalTranslate(),
        {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("PNM"), image, scratch});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "no pixels of " << image.toStdString() << ": gdal_translate failed\n"
                      << p.readAll().toStdString();
        return px;
    }
    QFile f(scratch);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no pixels of " << image.toStdString() << ": " << scratch.toStdString()
                      << " cannot be read";
        return px;
    }
    const QByteArray all = f.readAll();
    f.close();
    QFile::remove(scratch);
    QFile::remove(scratch + QStringLiteral(".aux.xml"));
    // "P6\n<w> <h>\n255\n" then the bytes.
    int at = 0, fields = 0;
    QList<QByteArray> values;
    while (fields < 4 && at < all.size()) {
        while (at < all.size() && QChar(all[at]).isSpace()) ++at;
        const int start = at;
        while (at < all.size() && !QChar(all[at]).isSpace()) ++at;
        values.append(all.mid(start, at - start));
        ++fields;
    }
    if (values.size() < 4) {
        ADD_FAILURE() << "no pixels of " << image.toStdString() << ": no PNM header";
        return px;
    }
    ++at;
    px.channels = values[0] == "P6" ? 3 : 1;
    px.width = values[1].toInt();
    px.height = values[2].toInt();
    px.bytes = all.mid(at);
    if (px.width <= 0 || px.height <= 0 || px.bytes.size() != qsizetype(px.width) * px.height * px.channels) {
        ADD_FAILURE() << "no pixels of " << image.toStdString() << ": " << px.bytes.size() << " bytes for "
                      << px.width << " x " << px.height << " x " << px.channels;
        px.bytes.clear();
    }
    return px;
}

}  // namespace dx::raster::test
