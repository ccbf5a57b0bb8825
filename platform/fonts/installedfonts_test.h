#pragma once
// Whether fontconfig knows a font family, for tests that check which
// installed font a design name resolves to and skip where it is missing.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace dx::ui::test {

inline bool FontInstalled(const QString& family)
{
    QProcess fcList;
    fcList.start(QStringLiteral("fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
    if (!fcList.waitForFinished(10000) || fcList.exitCode() != 0) return false;
    const QStringList lines = QString::fromUtf8(fcList.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        for (const QString& name : line.split(QLatin1Char(',')))
            if (name.trimmed() == family) return true;
    return false;
}

}  // namespace dx::ui::test
