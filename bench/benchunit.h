#pragma once
// The large unit opened as a data set on a working copy of its data root:
// the first unit under LHC/ and the code lists, copied into a temporary
// folder that becomes the program's root and writable root (a run adds
// indexes, side files and result tables, so the build's unit stays as it was).
#include "bench/benchfiles.h"
#include "forest/unit/lesnicelek.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace bench {

struct TLargeUnitCopy {
    QTemporaryDir tmp;
    QString code;      // the unit's folder name below LHC/
    QString folder;    // the unit's data folder in the copy
    TLesniCelek unit;  // freed before the copy is removed

    // Copies the root's first unit and opens it with its first compartment
    // read; false (said on standard error) when the root holds no SQLite unit.
    bool Open(const QString& root)
    {
        const QStringList units
            = QDir(root + QStringLiteral("/LHC")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (units.isEmpty()) {
            std::fprintf(stderr, "no unit under %s/LHC\n", qPrintable(root));
            return false;
        }
        code = units.first();
        CopyDir(root + QStringLiteral("/LHC/") + units.first(),
            tmp.filePath(QStringLiteral("LHC/") + units.first()));
        CopyDir(root + QStringLiteral("/CiselLITE"), tmp.filePath(QStringLiteral("CiselLITE")));
        SetRootDirectory(tmp.path() + QLatin1Char('/'));
        dx::paths::setWritableRoot(tmp.filePath(QStringLiteral("writable")));
        folder = tmp.filePath(QStringLiteral("LHC/") + units.first() + QStringLiteral("/data"));
        unit.NajdiTypDatLHP(false, folder, true, false, true, false);
        if (unit.jmenoLite().isEmpty()) {  // no SQLite plan database found
            std::fprintf(stderr, "no SQLite unit in %s\n", qPrintable(folder));
            return false;
        }
        unit.nactiPrvniOddeleni();  // opens the module, builds the compartment list
        return true;
    }
};

}  // namespace bench
