#pragma once
// Files written whole: written under a temporary name beside the file and
// renamed to its name when committed (Qt's QSaveFile), under the paths
// layer's rule that no data file is written through a symbolic link.
// QSaveFile itself follows a link planted at the name and would put the
// new bytes in place of the link's target, wherever that lies; TSaveFile
// refuses to open such a name, as the tables refuse to read one, and a
// link planted after it opened is replaced by the commit's rename, never
// written through. Every writer of a whole file goes through it.
#include <QSaveFile>

namespace dx::paths {

class TSaveFile : public QSaveFile {
public:
    explicit TSaveFile(const QString& name, QObject* parent = nullptr) : QSaveFile(name, parent) { }
    // False, with the reason in errorString, when the name is a symbolic
    // link; else as QSaveFile opens.
    bool open(QIODeviceBase::OpenMode mode) override;
};

}  // namespace dx::paths
