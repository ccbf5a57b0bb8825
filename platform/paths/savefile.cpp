/*
 * Refuses to open a name that is a symbolic link; other names go on to QSaveFile::open unchanged.
 */
#include "platform/paths/savefile.h"

#include "platform/paths/paths.h"

namespace dx::paths {

bool TSaveFile::open(QIODeviceBase::OpenMode mode)
{
    if (isLink(fileName())) {
        setErrorString(
            QStringLiteral("Soubor %1 je symbolický odkaz, přes který se nezapisuje.").arg(fileName()));
        return false;
    }
    return QSaveFile::open(mode);
}

}  // namespace dx::paths
