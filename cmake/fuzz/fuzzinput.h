// What the fuzz targets share: putting an input where the code under test
// reads it. A target that cannot do that tests nothing, so it stops the run
// with a message (a run that passes such inputs over would look clean).
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace dx::fuzz {

// Prints "fuzz target cannot run its input: <what>: <detail>" and aborts.
[[noreturn]] inline void Fail(const QString& what, const QString& detail)
{
    std::fprintf(stderr, "fuzz target cannot run its input: %s: %s\n", qPrintable(what), qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

// A folder of the process's own for its inputs (made on the first call,
// named after prefix in the temporary folder), removed when the process
// ends; aborts through Fail when none can be made.
inline QString InputFolder(const QString& prefix)
{
    static QTemporaryDir dir(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("_XXXXXX"));
    if (!dir.isValid()) Fail(QStringLiteral("a temporary folder"), dir.errorString());
    return dir.path();
}

// Writes the size bytes at data as the whole file path (created or
// emptied); aborts through Fail when the file cannot be opened, written in
// full or closed.
inline void WriteInput(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        Fail(QStringLiteral("opening ") + path + QStringLiteral(" for writing"), f.errorString());
    if (f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        Fail(QStringLiteral("writing ") + path, f.errorString());
    f.close();
    if (f.error() != QFileDevice::NoError) Fail(QStringLiteral("closing ") + path, f.errorString());
}

}  // namespace dx::fuzz
