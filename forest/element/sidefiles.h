#pragma once
// Side object files of forest sets and their share locks.
//
// Some sets of forest records (decision rows, the register of performed
// measures, owners, forest managers) live in model files of their own
// (core/stream/format.h) in a folder that several computers may share.
//
// Files beside an object file "OLH.KVR" (the name inserted before the last
// "." of the file name; a name without "." gets it appended):
//   OLH1.KVR, OLH2.KVR ...   numbered backups, the higher the older
//   OLHnn.KVR                replacement twin: loaded instead of OLH.KVR when
//                            that is missing or older, deleted otherwise
//   OLH.UZI                  the share lock (below)
//   OLH.UZI.lck              guard of the share lock, present only for the
//                            instant a process reads and rewrites OLH.UZI
//
// The share lock OLH.UZI is an INI file (code page 1250) that older
// programs on other computers read and write as well:
//   section   key             value
//   Sdileni   Prave_uziva     the computer name of the holder, or "nikdo"
//                             (missing: "nikdo")
//   Sdileni   Proces          the holder's process number (this program only)
//   Sdileni   Boot_id         the boot of the holder's computer (this program only)
//   Sdileni   Start_procesu   the start time of the holder's process in clock
//                             ticks since boot (this program only)
// The three added keys let this program tell its own processes apart: a lock
// naming this computer and a process that no longer runs (another boot, a
// process number that is gone or now belongs to a later process) is taken
// over without asking; a lock of a live other process of this computer is
// treated like one of another computer. A lock naming this computer without
// the added keys (written by an older program) counts as this computer's.
// Releasing the lock writes "nikdo" and removes the added keys.
//
// The guard makes reading and rewriting the lock one step among the
// processes of this program: it is created exclusively, names its process
// (host, process number, boot) and is removed at once. A guard left by a
// dead process of this computer is broken at once, one of another computer
// when it is older than half a minute. The lock file itself is replaced as a
// whole (written beside it and renamed), so a reader never sees half of it.
// Older programs do not know the guard; against them the lock stays the
// advisory one it always was.
#include <QString>

class TElement;
class TLesniMnozina;

// The path with the insert put before the last "." of its file name (never
// into a folder name); appended when the file name has no ".".
QString InsertBeforeExtension(const QString& path, const QString& insert);
// Backup k of the object file (k >= 1): "OLH.KVR" -> "OLH<k>.KVR".
QString BackupFilePath(const QString& path, int k);
// The replacement twin: "OLH.KVR" -> "OLHnn.KVR".
QString ReplacementTwinPath(const QString& path);
// The share lock: the path up to the last "." of its file name + ".UZI".
QString ShareLockPath(const QString& path);

// Loads a model file whose root is an owner entity; the caller owns the
// result. The replacement twin is preferred when it is newer (or the file is
// missing) and deleted when it is older. None, with the message
//   Soubor "<path>" neexistuje.                (only when reportMissing)
//   Soubor "<path>" nejde načíst jako Kvr.
//   Soubor "<path>" neobsahuje TOwnerEntity.
// A root named "BaUKL" is a wrapper: its first child is the result (the
// wrapper is freed). While the file loads, the read-only setters of the sets
// in it only store the value (no share-lock protocol runs).
TElement* LoadOwnerEntityFile(const QString& path, bool reportMissing);

// Saves the tree below the element to the path, keeping `backups` numbered
// copies (0: none): the oldest copy goes, each copy moves one number up, the
// previous file becomes backup 1 and the new file takes its place. The new
// file is written completely under a temporary name in the same folder
// before any copy moves, and replaces the main file by one rename, so that a
// failure at any point leaves a loadable main file (the old or the new one).
// noGandalf leaves out the end marker record, which older readers lack.
// Pending window messages run before and after. A failure shows
//   Chyba při ukládání do bloku "<path>"  č.<step>
// (steps 1 to 8) and gives false; copies already moved stay moved.
bool SaveEntityFileWithBackups(TElement* element, const QString& path, int backups, bool noGandalf = false);

// Loads a shared set from the path (LoadOwnerEntityFile, missing reported)
// and remembers the path in AdresaKavru. The set is writable when the share
// lock names this process, or this computer without a process or with a
// process that no longer runs; otherwise it is read-only (set through
// SetPouzeCteni either way). None when the file gives no set; a root of
// another class is freed with the message
//   Soubor "<path>" neobsahuje TLesniMnozina.
// The caller owns the result.
TLesniMnozina* LoadSharedMnozina(const QString& path);

// What the share lock says, seen from this process.
enum class TShareLockState {
    Free,              // "nikdo" (or no lock file)
    ThisProcess,       // this computer and this process
    ThisComputer,      // this computer, no process named (an older program)
    DeadProcess,       // this computer, a process that no longer runs
    LiveOtherProcess,  // this computer, another process that runs
    OtherComputer,     // another computer
};
struct TShareLock {
    TShareLockState state = TShareLockState::Free;
    QString holder = QStringLiteral("nikdo");  // Prave_uziva as read
    qint64 pid = 0;                            // Proces (0: none)
};
// Reads the lock of the object file (not the lock file's own path).
TShareLock ReadShareLock(const QString& objectPath);
// Whether this process may take the lock without asking.
bool MayTakeShareLock(TShareLockState state);

// Test hook: makes the next saves fail at the start of the given step (0: never).
void SetSideFileSaveFaultForTests(int step);
