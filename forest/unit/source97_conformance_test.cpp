// The read half of the source conformance suite over the older Paradox
// copy of the sample unit (read only), checked with pxlib.
#include "forest/unit/pxrows_test.h"
#include "forest/unit/sourceconformance_read_test.h"

#include "platform/tables/tables.h"

#include <array>

namespace {

using conformance::TSampled;
using conformance::TStoredRow;

QString FileOf(TPlanLevel level)
{
    static const char* const files[]
        = {"LHC.DB", "ODDELENI.DB", "DILEC.DB", "POROST.DB", "PREKRYV.DB", "ZvlSt.DB", "BEZLESI.DB",
            "JINE_POZ.DB", "OST_POZ.DB", "PS.DB", "ETAZ.DB", "NAVRH.DB", "DREVINA.DB", "POSKOZ.DB"};
    static_assert(std::size(files) == size_t(TPlanLevel::Count));
    return QLatin1String(files[int(level)]);
}

// The rows of a level's table read by pxlib alone; the afforestation rows
// are the proposals of kinds 0 to 7.
std::vector<TPxRow> Rows97(const QString& folder, TPlanLevel level, QStringList* fields = nullptr)
{
    std::vector<TPxRow> rows = PxRows(folder, FileOf(level), fields);
    if (level == TPlanLevel::Zalesneni)
        std::erase_if(rows, [](const TPxRow& row) {
            const qint64 kind = PxId(row, "N_DRUH_VYKONU");
            return kind < 0 || kind > 7;
        });
    return rows;
}

struct P97Kind {
    static constexpr TTypDatLHP kKind = vyr97;
    // The unit under root97 with the set's code lists beside it.
    static QString Copy(const std::function<QString(const QString&)>& path)
    {
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC97/" DX_SAMPLE_UNIT), path(QStringLiteral("root97/P")));
        CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHC97/CISELNIK"), path(QStringLiteral("root97/CISELNIK")));
        return path(QStringLiteral("root97/P/data"));
    }
    static std::vector<TStoredRow> Stored(const QString& folder, TPlanLevel level)
    {
        std::vector<TStoredRow> out;
        // The set has no status table: a stand's status is its ZVL_STATUS
        // (0: none).
        if (level == TPlanLevel::ZvlSt) {
            for (const TPxRow& row : Rows97(folder, TPlanLevel::Porost))
                if (PxId(row, "ZVL_STATUS") > 0)
                    out.push_back({StatusKey(PxId(row, "ID"), QString::number(PxId(row, "ZVL_STATUS"))), {}});
            return out;
        }
        return PxStoredRows(Rows97(folder, level), level, kSampled);
    }
    static QString StatusKey(qint64 stand, const QString& status)
    {
        return QStringLiteral("ZvlSt of %1/%2").arg(stand).arg(conformance::Mark(status));
    }
    // A status record by its stand's row and its status.
    static QString KeyOf(TLesniPrvek& r)
    {
        if (PlanLevelOf(r) != TPlanLevel::ZvlSt) return conformance::IdKey(r);
        auto* stand = dynamic_cast<TLesniPrvek*>(r.OwnerTypu(PlanLevel(TPlanLevel::Porost).cls()));
        return StatusKey(stand ? stand->RId() : -1, r.GetPropertyStringByName(QStringLiteral("ZVL_STATUT")));
    }
    static inline const std::vector<TSampled> kSampled
        = {{TPlanLevel::Porost, "MAJ_KOD", "MAJ_KOD"}, {TPlanLevel::Skupina, "PSK_P", "PSK_P"},
            {TPlanLevel::Etaz, "VEK", "VEK"}, {TPlanLevel::Drevina, "ZAST", "ZAST"},
            {TPlanLevel::Drevina, "VYSKA", "VYSKA"}, {TPlanLevel::Poskozeni, "Stupen_poskozeni", "POSKOZ_R"},
            {TPlanLevel::Zalesneni, "N_Plocha", "ZAL_P"}, {TPlanLevel::Bezlesi, "BZL_P", "BZL_P"},
            {TPlanLevel::JinyPozemek, "JP_P", "JP_P"}, {TPlanLevel::Ostatni, "OST_P", "OST_P"}};

    // A second row of the first species' code in its storey; its key.
    static QString RepeatSpeciesRow(const QString& folder) { return PxRepeatSpeciesRow(folder); }
};

}  // namespace

namespace conformance {
using P97Kinds = ::testing::Types<P97Kind>;
INSTANTIATE_TYPED_TEST_SUITE_P(Paradox97, SourceReadConformance, P97Kinds);
}  // namespace conformance
