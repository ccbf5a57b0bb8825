#pragma once
// The path layer. Scripts and data files hand the program Windows-style
// paths ("Data\Cis_LT.db"); on Linux both separators are accepted and names
// are matched case-insensitively against what exists on disk. The program
// folder is read-only here, so files the program keeps beside itself live
// in a writable root instead.
#include <QString>

namespace dx::paths {

// '\' and '/' both become '/', runs of separators collapse to one; a
// leading separator keeps the path absolute, a trailing one is kept. Drive
// letters mean nothing on Linux and stay as plain text.
QString normalize(const QString& path);

// Normalizes, makes a relative path absolute against the current directory
// and matches each component against the file system: the exact name when
// it exists, otherwise a name differing only in case. Components that do not
// exist (yet) are kept as given. An empty path stays empty.
QString resolve(const QString& path);

// Whether the resolved path exists.
bool exists(const QString& path);

// Whether the name itself is a symbolic link; what it points to is never
// looked at. The program reads and writes its data files (tables,
// databases, plan text files) only under their own names, never through a
// link to another place: every reader refuses a name for which this holds.
bool isLink(const QString& path);

// Directory of the running executable, ending with '/'.
QString programDir();

// The writable root for files the program writes beside itself: the
// explicit setting, else $DENDRIX24_ROOT, else $XDG_DATA_HOME/dendrix24, else
// ~/.local/share/dendrix24. Created on first use; always ends with '/'.
QString writableRoot();
// Sets the writable root; an empty text returns to the automatic choice.
void setWritableRoot(const QString& root);

// The path of a file "beside the program": inside the writable root
// (resolved, so an existing file is found whatever the case of its name).
QString besideProgram(const QString& name);

} // namespace dx::paths
