#pragma once
// World files: the six numbers beside an image that place it on the map
// (".tfw" beside a TIFF, ".pgw" beside a PNG, ".wld" beside any image).
// They are read here, not by the image library, so that the program
// decides which file places an image and refuses a malformed one with its
// reason.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace dx::raster {

// The six numbers in their order in the file.
struct WorldFile {
    double a = 0;  // model X step per column (the pixel width)
    double d = 0;  // model Y step per column (a rotation term)
    double b = 0;  // model X step per row (a rotation term)
    double e = 0;  // model Y step per row (negative: rows go down)
    double c = 0;  // model X of the centre of the upper-left pixel
    double f = 0;  // model Y of the centre of the upper-left pixel
};

// World files are a few lines; anything longer is refused unread.
inline constexpr qint64 kMaxWorldFileBytes = 4096;

// The first six lines that are not blank, each one number in plain
// notation (a point for the decimal mark, an optional exponent), blanks
// and a carriage return around it allowed; lines after the sixth are not
// looked at. Every number must be finite and the two steps a and e must
// not be 0. False with the reason (in error, when given) otherwise.
bool ParseWorldFile(QByteArrayView bytes, WorldFile& out, QString* error = nullptr);

// The names a world file of an image with that suffix may have, in the
// order they are looked for: the suffix's first and last letter with "w"
// ("tfw" for "tif"), the suffix with "w" ("tifw"), then "wld"; all in
// lower case (files are matched regardless of case).
QStringList WorldFileSuffixes(const QString& imageSuffix);

// The world file beside the image (same directory, same base name, one of
// the suffixes above, any letter case), empty when there is none. Where
// names differ only in letter case, the one in the case of the image's
// suffix ("map.tfw" for "map.tif", "MAP.TFW" for "MAP.TIF") is taken.
QString FindWorldFile(const QString& imagePath);

// Reads and parses the file; false with the reason (a file too large or
// unreadable names the file).
bool ReadWorldFile(const QString& path, WorldFile& out, QString* error = nullptr);

}  // namespace dx::raster
