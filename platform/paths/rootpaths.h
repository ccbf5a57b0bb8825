#pragma once
// The program's folders as the engine and its scripts name them: the
// executable's folder, the writable root that stands for the system folder,
// the root directory that relative data paths start from, and the store
// directory. Paths come back with a trailing '/'; both separators are
// accepted on input.
#include <QString>

QString GetExeDir();       // the executable's directory with a trailing '/'
QString GetWindowsDir();   // the program's writable root with a trailing '/'
bool IsRelativePath(const QString& path);
QString ExpandRootPath(const QString& path);
QString ExpandPathFrom(const QString& base, const QString& path);
// Ensures a trailing separator in a non-empty path; an empty path stays empty
// and the answer is "/".
QString IncludeBackslash(QString& path);
QString AppendBackslash(QString& path);
// Removes one trailing separator.
QString ExcludeBackslash(QString& path);

// The base of ExpandRootPath (empty: the executable's folder) and the store
// directory; program-wide, set at start or by scripts.
QString GetRootDirectory();
void SetRootDirectory(const QString& value);
QString GetStoreDirectory();
void SetStoreDirectory(const QString& value);
