// libFuzzer target of the mount-table reader: any bytes give mounts whose
// points are absolute and no more of them than the text has lines; the
// drives picked from them start with the root and name no pseudo file
// system; the kinds of the drives are asked without touching a disk.
#include "core/files/fileelements.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<TMountPoint> mounts = ParseMountInfo(bytes);
    if (mounts.size() > bytes.count('\n') + 1) std::abort();
    for (const TMountPoint& m : mounts)
        if (!m.mountPoint.startsWith(QLatin1Char('/'))) std::abort();
    const QList<TMountPoint> drives = PickableDrives(mounts);
    if (drives.isEmpty() || drives.first().mountPoint != QLatin1String("/")) std::abort();
    for (qsizetype i = 1; i < drives.size(); ++i)
        if (IsPseudoFileSystem(drives[i].fsType)) std::abort();
    for (const TMountPoint& m : mounts) {
        if (!m.source.startsWith(QLatin1String("/dev/"))
            && DriveTypeText(DriveTypeOf(m.mountPoint, mounts)).isEmpty())
            std::abort();
        if (MountOf(m.mountPoint, mounts) == nullptr) std::abort();
    }
    return 0;
}
