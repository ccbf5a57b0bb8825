#pragma once
// What the benchmarks over a unit's SQLite plan database share.
#include "bench/benchfiles.h"
#include "forest/storage/sqlite/litemodule.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace bench {

// The row IDs of the unit's compartments, in ID order.
inline std::vector<qint64> CompartmentIds(dx::tables::TSqlConnection& c)
{
    std::vector<qint64> ids;
    dx::tables::TQuery q(&c);
    q.SetSQL(QStringLiteral("select ID from Oddeleni order by ID"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) ids.push_back(q.FieldByName(QStringLiteral("ID")).AsInteger());
    return ids;
}

// A working copy of the unit whose plan database is sourcePlan (its folder,
// with data/ and PHS/, copied into a temporary folder, since the module adds
// its link indexes) with the SQLite module opened on it and the code lists
// two levels above the unit, as the build lays them out.
struct TUnitCopy {
    explicit TUnitCopy(const QString& sourcePlan)
    {
        const QFileInfo plan(sourcePlan);
        const QDir unitDir = plan.dir().absolutePath() + QStringLiteral("/..");
        CopyDir(unitDir.absolutePath(), tmp.filePath(QStringLiteral("unit")));
        TLiteModuleOptions options;
        options.codeListDatabase = QDir(unitDir.absolutePath() + QStringLiteral("/../../CiselLITE"))
                                       .absoluteFilePath(QStringLiteral("ciselniky.s3db"));
        planPath = tmp.filePath(QStringLiteral("unit/data/") + plan.fileName());
        module = std::make_unique<TFOVR98VCL>(planPath, options);
        module->FormCreate();
    }
    QTemporaryDir tmp;
    QString planPath;  // the copy's plan database
    std::unique_ptr<TFOVR98VCL> module;
};

}  // namespace bench
