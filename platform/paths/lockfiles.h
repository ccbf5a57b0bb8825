#pragma once
// Host names and the lock files of shared table folders.
#include <QString>
#include <QStringList>

// The computer's name as other computers on the network see it.
QString GetComputerNameText();

// Lock files ("Pdoxusrs.lck", "Paradox.lck") may sit in folders shared by
// several computers and processes. This program removes one only when it
// can prove the lock is not held by anybody else: the file must carry the
// owner record written by WriteParadoxLockOwnerRecord, naming this computer
// and either this process or a process that no longer runs (a different
// boot of the computer, or a process number that is not alive). Lock files
// of other computers, of live processes and of any other format (those of
// other table engines) are left alone.

struct TParadoxLockOwner {
    QString host;
    qint64 pid = 0;
    QString bootId;  // empty when the system has none
};

// This process's owner record.
TParadoxLockOwner CurrentParadoxLockOwner();
// Writes (replaces) the lock file with this process's owner record; false
// when it cannot be written.
bool WriteParadoxLockOwnerRecord(const QString& lockFilePath);
// Reads an owner record; false when the file is missing or of another format.
bool ReadParadoxLockOwnerRecord(const QString& lockFilePath, TParadoxLockOwner& owner);
// Whether the lock file may be removed by this process (see above).
bool IsParadoxLockFileRemovable(const QString& lockFilePath);
// The folders cleaned for a data folder: the folder itself, "PHS" beside it
// and the program's "ciselnik" folder.
QStringList ParadoxLockFolders(const QString& dataFolder);
// Removes the removable lock files of those folders; the paths removed.
QStringList DeleteParadoxLockFiles(const QString& dataFolder);
