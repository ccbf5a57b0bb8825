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
// A folder as the catalogue and the settings files keep it, so that a copy
// of the data root works on its own files: a path inside the folder base is
// given relative to it ("." for base itself), any other path as it is.
// Nothing is made relative against a blank base. RelativeToRoot takes the
// root directory for base.
QString RelativeToFolder(const QString& path, const QString& base);
QString RelativeToRoot(const QString& path);
// The way back: a relative path is taken from base (blank: the root
// directory, as ExpandRootPath), without a trailing separator; an absolute
// or blank one stays as it is.
QString FromFolder(const QString& path, const QString& base);
QString FromRootDirectory(const QString& path);
// A path inside the folder from (or that folder itself) moved along with it
// into the folder to; any other path stays as it is.
QString MovedWithFolder(const QString& path, const QString& from, const QString& to);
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
