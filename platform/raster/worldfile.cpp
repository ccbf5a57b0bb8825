/*
 * Finds the small text file that places an image on the map and turns its first six numbers into a
 * WorldFile. FindWorldFile matches the names built from WorldFileSuffixes against the image's
 * directory. ReadWorldFile limits the size and hands the bytes to ParseWorldFile, which has
 * ParseNumber check one line at a time. The functions share no state; the parsing and reading ones
 * return false with a Czech reason, and the caller's result is written only after every check has
 * passed.
 */
#include "platform/raster/worldfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace dx::raster {

namespace {

void SetError(QString* error, const QString& text)
{
    if (error) *error = text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// A number in plain notation: [sign] digits [. digits] [e [sign] digits],
// with at least one digit before the exponent.
bool ParseNumber(QByteArrayView text, double& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    int digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // Digits on either side of the point count together, so ".5" and "5." pass while "-" and "."
    // stop here.
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        int exponent = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
        if (exponent == 0) return false;
    }
    if (i != n) return false;
    // The notation is settled by now, so "nan" and "inf" never get this far; what is left to
    // refuse is a value out of range, such as "1e999".
    bool ok = false;
    value = text.toByteArray().toDouble(&ok);
    return ok && std::isfinite(value);
}

}  // namespace

bool ParseWorldFile(QByteArrayView bytes, WorldFile& out, QString* error)
{
    if (bytes.size() > kMaxWorldFileBytes) {
        SetError(
            error, QStringLiteral("Soubor souřadnic rastru je delší než %1 bajtů.").arg(kMaxWorldFileBytes));
        return false;
    }
    double values[6] = {};
    int count = 0;
    qsizetype start = 0;
    int line = 0;
    while (count < 6 && start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        // Blank lines count too, so the number in the message is the one a text editor shows.
        ++line;
        qsizetype a = start, b = end;
        while (a < b && IsBlank(bytes[a])) ++a;
        while (b > a && IsBlank(bytes[b - 1])) --b;
        if (b > a) {
            if (!ParseNumber(bytes.sliced(a, b - a), values[count])) {
                SetError(error, QStringLiteral("Řádek %1 souboru souřadnic rastru není číslo.").arg(line));
                return false;
            }
            ++count;
        }
        start = end + 1;
    }
    if (count < 6) {
        SetError(error, QStringLiteral("Soubor souřadnic rastru má %1 čísel místo šesti.").arg(count));
        return false;
    }
    WorldFile w;
    // The file lists both steps per column before those per row: "1, 0.1, 0.2, -1, 10, 20" gives d
    // = 0.1 and b = 0.2.
    w.a = values[0];
    w.d = values[1];
    w.b = values[2];
    w.e = values[3];
    w.c = values[4];
    w.f = values[5];
    if (w.a == 0 || w.e == 0) {
        SetError(error, QStringLiteral("Soubor souřadnic rastru udává nulovou velikost pixelu."));
        return false;
    }
    // Assigned last, so a refused file leaves the caller's value as it was.
    out = w;
    return true;
}

QStringList WorldFileSuffixes(const QString& imageSuffix)
{
    const QString s = imageSuffix.toLower();
    QStringList list;
    if (s.size() >= 2) list << QString(s.front()) + s.back() + QLatin1Char('w');
    if (!s.isEmpty()) list << s + QLatin1Char('w');
    list << QStringLiteral("wld");
    // A two-letter suffix yields the same name twice: "ab" gives "abw" from both rules.
    list.removeDuplicates();
    return list;
}

QString FindWorldFile(const QString& imagePath)
{
    const QFileInfo image(imagePath);
    // Only the last suffix is cut off: "Mapa.v1.TIF" keeps "Mapa.v1".
    const QString base = image.completeBaseName();
    const QDir dir = image.absoluteDir();
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Of names that differ only in letter case, the one in the image's own
    // case wins (the one the writer gives it), then one with the image's
    // base name as it is; a stale one in another case never comes first.
    const QString imageSuffix = image.suffix();
    // The last letter alone decides: "TIF" looks for "TFW" first, "Tif" for "tfw".
    const bool upper = !imageSuffix.isEmpty() && imageSuffix.back().isUpper();
    // The order of suffixes outranks letter case: a "tfw" in another case is taken before a "wld"
    // that matches exactly.
    for (const QString& suffix : WorldFileSuffixes(imageSuffix)) {
        const QString own = base + QLatin1Char('.') + (upper ? suffix.toUpper() : suffix);
        QString sameBase, any;
        for (const QString& name : names) {
            if (name.compare(own, Qt::CaseInsensitive) != 0) continue;
            if (name == own) return dir.filePath(name);
            if (sameBase.isEmpty() && name.startsWith(base + QLatin1Char('.'))) sameBase = name;
            if (any.isEmpty()) any = name;
        }
        if (!sameBase.isEmpty()) return dir.filePath(sameBase);
        if (!any.isEmpty()) return dir.filePath(any);
    }
    return QString();
}

bool ReadWorldFile(const QString& path, WorldFile& out, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(
            error, QStringLiteral("Soubor souřadnic rastru %1 nelze číst: %2").arg(path, file.errorString()));
        return false;
    }
    if (file.size() > kMaxWorldFileBytes) {
        SetError(error,
            QStringLiteral("Soubor souřadnic rastru %1 je delší než %2 bajtů.")
                .arg(path)
                .arg(kMaxWorldFileBytes));
        return false;
    }
    // One byte more than allowed is asked for, so a file that grew after the size check is refused
    // by ParseWorldFile instead of being cut off unnoticed.
    const QByteArray bytes = file.read(kMaxWorldFileBytes + 1);
    QString reason;
    if (!ParseWorldFile(bytes, out, &reason)) {
        SetError(error, path + QStringLiteral(": ") + reason);
        return false;
    }
    return true;
}

}  // namespace dx::raster
