#pragma once
// The mounted file systems as the drive elements and the directory scan see
// them: read from /proc/self/mountinfo, never by asking a mounted device
// anything, so that a server that does not answer holds nothing up.
#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>

struct TMountPoint {
    QString mountPoint;  // as the kernel gives it, the octal escapes undone
    QString fsType;      // "ext4", "nfs4", "fuse.sshfs", …
    QString source;      // "/dev/sdb1", "server:/export", …
};

// The mounts of mountinfo's text, in its order. A line that does not have
// the form (mount ID, parent ID, device, root, mount point, options,
// optional fields, "-", type, source, super options) is passed over.
QList<TMountPoint> ParseMountInfo(const QByteArray& text);
// The mounts of this process now (an empty list when /proc is not there).
QList<TMountPoint> CurrentMounts();

// Kernel and virtual file systems that hold no files a user keeps.
bool IsPseudoFileSystem(const QString& fsType);
// File systems whose files lie on another machine.
bool IsNetworkFileSystem(const QString& fsType);
// The mount that holds the absolute path (the longest mount point that is
// the path or one of its folders), or null.
const TMountPoint* MountOf(const QString& absolutePath, const QList<TMountPoint>& mounts);

// The places a user would pick as a drive, in this order: the root "/",
// "/home" when it is a mount of its own, then the mounts below "/media",
// "/mnt" and "/run/media" in name order (removable disks, network shares,
// images), pseudo and automount file systems left out. A mount point
// mounted over again counts once, by its last mount.
QList<TMountPoint> PickableDrives(const QList<TMountPoint>& mounts);

// Runs the work on a thread of its own and waits for it at most the limit:
// true when it ended in time. Otherwise the thread is left to end alone, so
// the work must own everything it touches (capture by value or shared
// pointer). For reading what may lie on a device that does not answer.
bool RunWithin(std::function<void()> work, std::chrono::milliseconds limit);
