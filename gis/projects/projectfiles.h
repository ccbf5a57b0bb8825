#pragma once
// The files of a project that must never be lost: the data file saved with
// the former one kept as its backup, the exchange of a damaged data file
// with its backup, and the move of a file into another folder. A file is
// always written under a temporary name beside its place and renamed over
// it only when complete and on the disk; every rename and removal is
// checked, and a failure raises Exception with its reason, leaving the
// files as they were before the step that failed.
#include <QString>

#include <functional>

class TElement;

// The name with its extension replaced (".KV_", ".KV1"), as the engine
// names a data file's backup and swap file.
QString ChangeFileExt(const QString& fileName, const QString& extension);

// Writes the tree below root to fileName as a model file. When that file
// exists, its content is kept as the backup (fileName with ".KV_"),
// replacing the former backup. At every moment the data file holds either
// its former or its new content whole, and the backup its former content or
// that of the data file before this save. Message 84 is posted with the
// file name once it is in place.
void SaveModelFileWithBackup(TElement* root, const QString& fileName);

// Writes the tree below root to fileName through a temporary file beside
// it (no backup); message 84 once it is in place.
void SaveModelFileInPlace(TElement* root, const QString& fileName);

// Exchanges the names of the data file and its backup through the swap
// file (the data file with ".KV1"): afterwards the former backup is the
// data file and the former data file the backup. A failed move undoes the
// moves before it, so that both files keep their names; raises then.
void ExchangeWithBackup(const QString& dataFile, const QString& backupFile, const QString& swapFile);

// Moves the file to target, replacing it: a rename, or across file systems
// a copy written under a temporary name beside target, renamed over it and
// only then the source removed. Raises when the target is not complete in
// its place; the source is then where it was.
void MoveFileChecked(const QString& source, const QString& target);

// Copies the file to target through a temporary name beside target;
// raises when the copy is not complete in its place.
void CopyFileChecked(const QString& source, const QString& target);

// Removes the file when it exists; raises when it stays.
void RemoveFileChecked(const QString& fileName);

namespace dx::projects::detail {
// Called at each step of the writes above with the step's name ("written",
// "backup-linked", "backup", "renamed", "swap", "exchanged", "copied",
// "moved"), for the tests that fail or kill a write there.
void setProjectFileTestHook(std::function<void(const char* step)> hook);
}  // namespace dx::projects::detail
