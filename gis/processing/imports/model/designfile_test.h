#pragma once
// Design files made by another program for the tests of the design-file
// import and of the parcel model built from it.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// A design file written by ogr2ogr from a CSV of our own (columns WKT,
// level, label; a millimetre a unit of resolution), so that the reader of
// design files and the builder see a file another program made.
inline bool DesignFile(const QString& folder, const QByteArray& csv, QString& out, QString& why)
{
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty()) {
        why = QStringLiteral("ogr2ogr is not installed");
        return false;
    }
    QFile f(folder + QStringLiteral("/src.csv"));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(csv);
    f.close();
    out = folder + QStringLiteral("/drawing.dgn");
    QProcess p;
    p.start(ogr2ogr,
        {QStringLiteral("-f"), QStringLiteral("DGN"), out, f.fileName(), QStringLiteral("-oo"),
            QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-dialect"), QStringLiteral("sqlite"),
            QStringLiteral("-sql"),
            QStringLiteral("SELECT geometry, CAST(lev AS INTEGER) AS Level, CASE WHEN lab <> '' THEN "
                           "'LABEL(t:\"' || lab || '\",s:2g)' END AS OGR_STYLE FROM src"),
            QStringLiteral("-dsco"), QStringLiteral("ORIGIN=0,0,0"), QStringLiteral("-dsco"),
            QStringLiteral("UOR_PER_SUB_UNIT=100"), QStringLiteral("-dsco"),
            QStringLiteral("SUB_UNITS_PER_MASTER_UNIT=10"), QStringLiteral("-dsco"),
            QStringLiteral("3D=OFF")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        why = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}
