/*
 * Turns the kernel's mount table into a list of mounts and answers path and drive questions from
 * it. CurrentMounts reads the text and ParseMountInfo splits it into records; MountOf and
 * PickableDrives then work on the list they are handed, so one snapshot can serve several
 * questions. The order of the list matters, because a later mount hides an earlier one on the same
 * point. RunWithin stands apart from the list and bounds the wait for work that may block.
 */
#include "core/files/mounts.h"

#include <QFile>
#include <QMap>
#include <QSet>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The octal escapes of mountinfo (\040 a blank, \011 a tab, \012 a line
// feed, \134 a backslash).
QString Unescape(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // The test on i + 3 keeps the three digits inside the field; a backslash without three
        // octal digits after it is copied as it is.
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            // A first digit of at most 3 keeps the value within a byte: \377 gives 3 * 64 + 7 * 8
            // + 7 = 255, and \040 gives 4 * 8 = 32, a blank.
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && d >= '0' && d <= '7') {
                out.append(char((a - '0') * 64 + (b - '0') * 8 + (d - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    // Decoding waits until the bytes are complete, since one escape yields a single byte and a
    // character may take several.
    return QFile::decodeName(out);
}

// Strictly below: "/mnt/a" is below "/mnt", but "/mnt", "/mnt/" and "/mntx" are not. The folder
// must come without a closing slash, so "/" does not work here.
bool Below(const QString& path, const QString& folder)
{
    return path.size() > folder.size() + 1 && path.startsWith(folder)
        && path[folder.size()] == QLatin1Char('/');
}

}  // namespace

QList<TMountPoint> ParseMountInfo(const QByteArray& text)
{
    QList<TMountPoint> mounts;
    for (const QByteArray& line : text.split('\n')) {
        // Splitting at blanks is safe before unescaping, as a blank inside a name is still written
        // \040.
        const QList<QByteArray> fields = line.split(' ');
        // Mount ID, parent ID, device, root, mount point, options; then
        // optional fields up to the lone "-"; then type, source, options.
        qsizetype dash = -1;
        for (qsizetype i = 6; i < fields.size(); ++i)
            if (fields[i] == "-") {
                dash = i;
                break;
            }
        // In "36 35 8:1 / /mnt/a rw - ext4 /dev/sdb1 rw" the dash is field 6, the type 7 and the
        // source 8. The empty piece after the last line feed has no dash and drops out here.
        if (dash < 0 || dash + 2 >= fields.size()) continue;
        if (fields[4].isEmpty() || !fields[4].startsWith('/')) continue;
        mounts.append({Unescape(fields[4]), Unescape(fields[dash + 1]), Unescape(fields[dash + 2])});
    }
    return mounts;
}

QList<TMountPoint> CurrentMounts()
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // A file of /proc has no size; it is read to its end, within reason.
    return ParseMountInfo(f.read(16 * 1024 * 1024));
}

bool IsPseudoFileSystem(const QString& fsType)
{
    // Whole names are compared, case included; a type not listed, such as tmpfs, counts as a real
    // file system.
    static const QSet<QString> pseudo = {QStringLiteral("proc"), QStringLiteral("sysfs"),
        QStringLiteral("devtmpfs"), QStringLiteral("devpts"), QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"), QStringLiteral("securityfs"), QStringLiteral("pstore"),
        QStringLiteral("debugfs"), QStringLiteral("tracefs"), QStringLiteral("configfs"),
        QStringLiteral("fusectl"), QStringLiteral("mqueue"), QStringLiteral("hugetlbfs"),
        QStringLiteral("bpf"), QStringLiteral("binfmt_misc"), QStringLiteral("autofs"),
        QStringLiteral("efivarfs"), QStringLiteral("nsfs"), QStringLiteral("rpc_pipefs"),
        QStringLiteral("selinuxfs"), QStringLiteral("nfsd"), QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"), QStringLiteral("squashfs")};
    return pseudo.contains(fsType);
}

bool IsNetworkFileSystem(const QString& fsType)
{
    static const QSet<QString> network = {QStringLiteral("nfs"), QStringLiteral("nfs4"),
        QStringLiteral("cifs"), QStringLiteral("smb3"), QStringLiteral("smbfs"), QStringLiteral("ncpfs"),
        QStringLiteral("afs"), QStringLiteral("ceph"), QStringLiteral("glusterfs"), QStringLiteral("9p"),
        QStringLiteral("lustre"), QStringLiteral("davfs"), QStringLiteral("fuse.sshfs"),
        QStringLiteral("fuse.davfs2"), QStringLiteral("fuse.rclone"), QStringLiteral("fuse.s3fs"),
        QStringLiteral("fuse.glusterfs"), QStringLiteral("fuse.cephfs")};
    return network.contains(fsType);
}

// The result points into the caller's list, so it is valid only while that list lives unchanged.
const TMountPoint* MountOf(const QString& absolutePath, const QList<TMountPoint>& mounts)
{
    const TMountPoint* best = nullptr;
    for (const TMountPoint& m : mounts) {
        // The root is tested by itself because Below cannot take "/" as a folder.
        const bool holds = m.mountPoint == QLatin1String("/") || absolutePath == m.mountPoint
            || Below(absolutePath, m.mountPoint);
        // The later of two mounts on one point is the one seen.
        if (holds && (!best || m.mountPoint.size() >= best->mountPoint.size())) best = &m;
    }
    return best;
}

QList<TMountPoint> PickableDrives(const QList<TMountPoint>& mounts)
{
    QMap<QString, TMountPoint> last;
    // Inserting replaces the earlier mount of the same point, so a pseudo file system mounted last
    // hides a real one beneath it from the choice.
    for (const TMountPoint& m : mounts) last.insert(m.mountPoint, m);
    QList<TMountPoint> drives;
    const auto pickable = [](const TMountPoint& m) { return !IsPseudoFileSystem(m.fsType); };
    const QString root = QStringLiteral("/");
    // The root skips the pseudo test and is made up when missing, so the result is never empty.
    if (last.contains(root))
        drives.append(last.value(root));
    else
        drives.append({root, QString(), QString()});
    const QString home = QStringLiteral("/home");
    if (last.contains(home) && pickable(last.value(home))) drives.append(last.value(home));
    for (const TMountPoint& m : std::as_const(last)) {  // in name order
        const bool removablePlace = Below(m.mountPoint, QStringLiteral("/media"))
            || Below(m.mountPoint, QStringLiteral("/mnt"))
            || Below(m.mountPoint, QStringLiteral("/run/media"));
        if (removablePlace && pickable(m)) drives.append(m);
    }
    return drives;
}

// The work must not throw: an exception leaving the thread's function ends the program.
bool RunWithin(std::function<void()> work, std::chrono::milliseconds limit)
{
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
    };
    // Shared ownership keeps the mutex and the flag alive for a thread that finishes after this
    // function has returned.
    auto state = std::make_shared<State>();
    std::thread thread([state, work = std::move(work)]() {
        work();
        std::lock_guard<std::mutex> lock(state->mutex);
        state->done = true;
        state->ended.notify_all();
    });
    std::unique_lock<std::mutex> lock(state->mutex);
    // The flag is checked under the lock, so work that ended before the wait began is noticed and
    // a spurious wakeup is not taken for the end.
    const bool inTime = state->ended.wait_for(lock, limit, [&] { return state->done; });
    lock.unlock();
    // A std::thread destroyed while still joinable terminates the program, so each outcome must
    // either join or detach.
    if (inTime)
        thread.join();
    else
        thread.detach();
    return inTime;
}
