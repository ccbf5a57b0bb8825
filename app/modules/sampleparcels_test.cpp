// The sample project as the build ships it holds the parcel model of the
// sample unit's owners: read from the project's data file, every part of it
// is a stand group of the plan with its owner, cadastral area, parcel and
// area as sqlite3 reads them from the unit's plan database.
#include "app/modules/modules.h"
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/wcsworld.h"
#include "gis/units/parcels.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

QStringList Sqlite3(const QString& database, const QString& sql)
{
    const QString tool = QStandardPaths::findExecutable(S("sqlite3"));
    if (tool.isEmpty()) return {S("<no sqlite3 program>")};
    QProcess p;
    p.start(tool, {S("-readonly"), database, sql});
    p.waitForFinished(60000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

TEST(SampleParcels, TheShippedProjectHoldsTheParcelModelOfTheUnitsOwners)
{
    dx::ui::HeadlessUi ui;
    ui.setEcho(false);
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();
    auto* main = new TMainTool();
    main->MayQuit = false;
    TWCSWorld* world = main->CreateWorld();

    const QString data = S(DX_SAMPLEMAP_DATA);
    const QStringList projects = QDir(data + S("/PROJEKTY")).entryList({S("LHP_*.kvr")}, QDir::Files);
    ASSERT_EQ(projects.size(), 1) << "build the target sample_project first";
    const QString unit = projects.front().section(QLatin1Char('_'), 1, 1);
    std::unique_ptr<TElement> loaded(LoadElementFile(data + S("/PROJEKTY/") + projects.front()));
    auto* root = dynamic_cast<TEntity*>(loaded.get());
    ASSERT_NE(root, nullptr);
    auto* model = dynamic_cast<Tgis_ParcelModel*>(root->FindElementName(S("PARCELY")));
    ASSERT_NE(model, nullptr);

    // Owner, cadastral area, parcel, part and its area, one line a part,
    // reached through the area's groups and the parcels they hold.
    std::multiset<std::string> shipped;
    for (int i = 0; i < model->Count(); ++i) {
        auto* k = dynamic_cast<Tgis_Katastr*>(model->Get(i));
        ASSERT_NE(k, nullptr);
        for (int j = 0; k->SkupinyParcel() && j < k->SkupinyParcel()->Count(); ++j) {
            auto* g = static_cast<Tgis_SkupinaParcel*>(k->SkupinyParcel()->Get(j));
            for (int p = 0; g->Parcely() && p < g->Parcely()->Count(); ++p) {
                auto* parcel = static_cast<Tgis_Parcela*>(g->Parcely()->Get(p));
                for (int c = 0; c < parcel->PartCount(); ++c) {
                    Tgis_ParcelaCast* part = parcel->Part(c);
                    Tgis_Majitel* owner = part->GetMajitel();
                    shipped.insert(QStringList {owner ? owner->Cislo : S("-"), QString::number(k->Cislo),
                        parcel->GetName(), part->aID, QString::number(part->Vymera, 'f', 2)}
                                       .join(QLatin1Char('|'))
                                       .toStdString());
                }
            }
        }
    }
    const QStringList rows = Sqlite3(data + S("/LHC/") + unit + S("/data/") + unit + S(".s3db"),
        S("select p.MAJ_DRUH||p.MAJ_KOD||'|'||s.KU_KOD||'|'||o.ODD||'/'||p.MAJ_KOD||'|'||"
          "o.ODD||' '||trim(d.DIL)||' '||trim(p.POR)||' '||trim(s.PSK)||'|'||printf('%.2f', s.PSK_P) "
          "from ps s join porost p on s.VAZBA = p.ID join dilec d on p.VAZBA = d.ID "
          "join Oddeleni o on d.VAZBA = o.ID where s.KU_KOD > 0 and p.MAJ_KOD <> ''"));
    ASSERT_GT(rows.size(), 100);
    std::multiset<std::string> expected;
    for (const QString& row : rows) expected.insert(row.toStdString());
    EXPECT_EQ(shipped, expected);

    loaded.reset();
    ProcessPendingMessages();
    delete world;
}

}  // namespace
