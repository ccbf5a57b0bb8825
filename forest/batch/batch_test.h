#pragma once
// What the runner's tests share: copies of the sample unit on both storages
// (SQLite and the 1998 Paradox copy), the stored ages of the storeys of
// each compartment read by the storage's own tool (the sqlite3 program,
// pxlib), and an operation of the tests that ages every storey.
#include "forest/batch/batch.h"
#include "forest/operations/walk.h"
#include "forest/storage/plan/levels.h"
#include "forest/storage/plan/saver.h"
#include "forest/unit/pxnumbers_test.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/errors/exception.h"

#include <QDir>

#include <cmath>
#include <functional>
#include <map>

namespace batchtest {

enum class Storage { Lite, P98 };
inline const char* StorageName(Storage s) { return s == Storage::Lite ? "SQLite" : "Paradox 1998"; }

// Every record of the subtree, the record first.
inline void ForEachRecord(TLesniPrvek& r, const std::function<void(TLesniPrvek&)>& f)
{
    f(r);
    for (int i = 0; i < int(TPlanLevel::Count); ++i)
        if (TLesniMnozina* set = PlanChildren(r, TPlanLevel(i)))
            for (int j = 0; j < set->Count(); ++j)
                if (auto* c = dynamic_cast<TLesniPrvek*>(set->Get(j))) ForEachRecord(*c, f);
}

// How many records of each level the compartment holds.
inline std::map<int, int> LevelCounts(TOddeleni& o)
{
    std::map<int, int> counts;
    ForEachRecord(o, [&](TLesniPrvek& r) {
        // A damage row of no kind and no degree means no damage: it is
        // neither stored nor read.
        if (auto* d = dynamic_cast<TPoskozeni*>(&r); d && PlanNoDamage(d->m_c.FPOSKOZ_D, d->m_c.FPOSKOZ_R))
            return;
        ++counts[int(PlanLevelOf(r))];
    });
    return counts;
}

// Test operations: ages every storey by the first parameter; `calls`
// counts the compartments it ran on, and on the call numbered throwAt (from
// 1) it throws after changing the storeys.
inline TOperation AgeingOperation(int* calls = nullptr, int throwAt = -1)
{
    TOperation op;
    op.name = QStringLiteral("ZestarniEtazeTest");
    op.caption = QString::fromUtf8("Zestárni etáže");
    op.family = QStringLiteral("Test");
    op.params
        = {{QStringLiteral("roky"), TParamKind::Int, QString::fromUtf8("O kolik let"), QStringLiteral("10")}};
    op.kind = TOperationKind::Edit;
    op.run = [calls, throwAt](TOddeleni& o, TOperationArgs& a) {
        const int call = calls ? ++*calls : 0;
        ForEachStorey(o, [&](TEtaz& e) {
            e.SetPropertyIntByName(
                QStringLiteral("VEK"), e.GetPropertyIntByName(QStringLiteral("VEK")) + a.Int(0));
        });
        if (call == throwAt) throw Exception(QStringLiteral("rozbitá operace"));
    };
    return op;
}

class BatchUnitTest : public SampleUnitTest, public ::testing::WithParamInterface<Storage> {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestBatchClasses();
    }
    // A fresh copy of the sample unit of the storage (name: its folder); its
    // data folder.
    QString Copy(const QString& name) { return GetParam() == Storage::Lite ? CopyLite(name) : CopyP98(name); }
    // The stored ages of each compartment's storeys ("ID:VEK,..." by ID),
    // by compartment number, read by the storage's own tool.
    std::map<int, QString> StoredAges(const QString& data) const
    {
        std::map<int, QString> out;
        if (GetParam() == Storage::Lite) {
            const QString plan = QDir(data).filePath(QStringLiteral(DX_SAMPLE_UNIT ".s3db"));
            for (const QString& line : Sqlite3(plan,
                     QStringLiteral("select ODD, group_concat(ID || ':' || VEK, ',') from "
                                    "(select ODD, ID, VEK from etaz order by ODD, ID) group by ODD"))) {
                out[line.section(QLatin1Char('|'), 0, 0).toInt()] = line.section(QLatin1Char('|'), 1);
            }
            return out;
        }
        // The 1998 set links each row to its parent by VAZBA only.
        auto parents = [&](const char* table) {
            std::map<qint64, qint64> up;
            for (const auto& row : PxNumbers(data, table))
                up[qint64(std::llround(row.at(QStringLiteral("ID"))))] = qint64(
                    std::llround(row.count(QStringLiteral("VAZBA")) ? row.at(QStringLiteral("VAZBA")) : -1));
            return up;
        };
        std::map<qint64, int> odd;
        for (const auto& row : PxNumbers(data, "ODDELENI.DB"))
            odd[qint64(std::llround(row.at(QStringLiteral("ID"))))]
                = int(std::llround(row.at(QStringLiteral("ODD"))));
        const auto dilec = parents("DILEC.DB"), porost = parents("POROST.DB"), ps = parents("PS.DB");
        std::map<int, std::map<qint64, int>> ages;
        for (const auto& row : PxNumbers(data, "ETAZ.DB")) {
            const qint64 id = qint64(std::llround(row.at(QStringLiteral("ID"))));
            qint64 up = qint64(std::llround(row.at(QStringLiteral("VAZBA"))));
            for (const auto* level : {&ps, &porost, &dilec}) {
                auto it = level->find(up);
                up = it == level->end() ? -1 : it->second;
            }
            const int vek
                = row.count(QStringLiteral("VEK")) ? int(std::llround(row.at(QStringLiteral("VEK")))) : 0;
            ages[odd.count(up) ? odd.at(up) : -1][id] = vek;
        }
        for (const auto& [n, storeys] : ages) {
            QStringList parts;
            for (const auto& [id, vek] : storeys) parts << QStringLiteral("%1:%2").arg(id).arg(vek);
            out[n] = parts.join(QLatin1Char(','));
        }
        return out;
    }
    // The unit's first compartment numbers, as many as asked.
    static QList<qint32> FirstNumbers(TLesniCelek& u, int count)
    {
        QList<qint32> out;
        for (const QString& n : *u.SeznamOddeleni())
            if (out.size() < count) out << n.trimmed().toInt();
        return out;
    }
};

}  // namespace batchtest
