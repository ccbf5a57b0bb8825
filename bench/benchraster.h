#pragma once
// The large raster of the raster benchmarks: a pattern of 1000 x 1000
// pixels made `side` / 1000 times larger in each direction by gdal_translate
// (nearest, so the file holds real rows, not one colour), RGB, striped,
// uncompressed, placed from (0, side) with 1 m pixels. Made once: a file
// already there is kept.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <string>

namespace bench {

inline bool MakePatternRaster(const QString& folder, const QString& file, int side)
{
    if (QFile::exists(file)) return true;
    const QString ppm = folder + QStringLiteral("/pattern.ppm");
    QFile f(ppm);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const int n = 1000;
    QByteArray bytes = QByteArray("P6\n") + QByteArray::number(n) + " " + QByteArray::number(n) + "\n255\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bytes.append(char(x % 256));
            bytes.append(char(y % 256));
            bytes.append(char((x * 7 + y * 13) % 256));
        }
    f.write(bytes);
    f.close();
    const std::string s = std::to_string(side);
    const std::string cmd = "gdal_translate -q -outsize " + s + " " + s + " -a_srs EPSG:5514 -a_ullr 0 " + s
        + " " + s + " 0 " + ppm.toStdString() + " " + file.toStdString();
    return std::system(cmd.c_str()) == 0;
}

}  // namespace bench
