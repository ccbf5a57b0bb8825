// The parcel model of the sample unit's owners against what sqlite3 reads
// from the plan and its owner tables: every owner with its groups, parcels
// and parts, their areas and managers.
#include "gis/cadastre/parcels/unitparcels.h"

#include "core/model/messages.h"
#include "core/tools/world.h"
#include "forest/unit/unitfixture_test.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"

#include <set>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

class OwnerParcels : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterUnitClasses();
        world = std::make_unique<TWorld>();
        world->Install();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        world.reset();
        SampleUnitTest::TearDown();
    }
    QString Phs() const { return LiteData() + S("/../PHS/PHS.s3db"); }

    // Owner number, area, parcel, part and its registered area, one line a
    // part, as the model holds them; every part is reached through its
    // area's groups and the whole parcels they hold.
    static std::multiset<std::string> PartsOf(Tgis_ParcelModel* m)
    {
        std::multiset<std::string> out;
        for (int i = 0; i < m->Count(); ++i) {
            auto* k = dynamic_cast<Tgis_Katastr*>(m->Get(i));
            Tgis_SkupinyParcel* groups = k ? k->SkupinyParcel() : nullptr;
            for (int j = 0; groups && j < groups->Count(); ++j) {
                auto* g = static_cast<Tgis_SkupinaParcel*>(groups->Get(j));
                for (int p = 0; g->Parcely() && p < g->Parcely()->Count(); ++p) {
                    auto* parcel = static_cast<Tgis_Parcela*>(g->Parcely()->Get(p));
                    for (int c = 0; c < parcel->PartCount(); ++c) {
                        Tgis_ParcelaCast* part = parcel->Part(c);
                        Tgis_Majitel* owner = part->GetMajitel();
                        out.insert(QStringList {owner ? owner->Cislo : S("-"), QString::number(k->Cislo),
                            parcel->GetName(), part->aID, QString::number(part->Vymera, 'f', 2),
                            part->GetPropertyStringByName(S("OLH_ID"))}
                                       .join(QLatin1Char('|'))
                                       .toStdString());
                    }
                }
            }
        }
        return out;
    }

    std::unique_ptr<TWorld> world;
};

TEST_F(OwnerParcels, TheSampleOwnersParcelsPartsAndGroupsAreThoseOfThePlan)
{
    auto u = Open(LiteData());
    TOwnerEntity data;
    const TUnitParcelModel r = BuildParcelModelOfOwners(*u, data);
    ASSERT_TRUE(r.Owners && r.Managers && r.Model);

    // One part a stand group, under the parcel "compartment/owner code" of
    // the owner's group in the stand group's cadastral area.
    const QStringList rows = Sqlite3(LitePlan(),
        S("select p.MAJ_DRUH||p.MAJ_KOD||'|'||s.KU_KOD||'|'||o.ODD||'/'||p.MAJ_KOD||'|'||"
          "o.ODD||' '||trim(d.DIL)||' '||trim(p.POR)||' '||trim(s.PSK)||'|'||printf('%.2f', "
          "s.PSK_P)||'|'||p.OLH "
          "from ps s join porost p on s.VAZBA = p.ID join dilec d on p.VAZBA = d.ID "
          "join Oddeleni o on d.VAZBA = o.ID where s.KU_KOD > 0 and p.MAJ_KOD <> ''"));
    ASSERT_GT(rows.size(), 100);
    std::multiset<std::string> expected;
    for (const QString& row : rows) expected.insert(row.toStdString());
    EXPECT_EQ(PartsOf(r.Model), expected);
    EXPECT_EQ(r.Parts, int(rows.size()));
    EXPECT_EQ(
        r.LeftOut, Sqlite3(LitePlan(), S("select count(*) from ps")).value(0).toInt() - int(rows.size()));

    // Every owner once, named as the owner table names it (every owner of
    // the sample's table has stands).
    const QStringList owners
        = Sqlite3(Phs(), S("select MAJ_DRUH||MAJ_KOD||'|'||MAJ_NAZ from MAJETKY order by MAJ_DRUH||MAJ_KOD"));
    ASSERT_EQ(owners.size(),
        Sqlite3(LitePlan(), S("select count(distinct MAJ_DRUH||'-'||MAJ_KOD) from porost")).value(0).toInt());
    QStringList listed;
    for (int i = 0; i < r.Owners->Count(); ++i) {
        auto* m = static_cast<Tgis_Majitel*>(r.Owners->Get(i));
        listed << m->Cislo + S("|") + m->Jmeno;
    }
    listed.sort();
    EXPECT_EQ(listed, owners);
    // The managers the stands name, with their titles from the managers'
    // table.
    QStringList managers;
    for (int i = 0; i < r.Managers->Count(); ++i) {
        auto* m = static_cast<TGis_OLH*>(r.Managers->Get(i));
        managers << m->OLH_ID + S("|") + m->OLH_PR_TIT;
    }
    managers.sort();
    const QStringList named
        = Sqlite3(LitePlan(), S("select distinct OLH from porost where OLH <> '' order by OLH"));
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(managers,
        Sqlite3(Phs(),
            S("select Kod||'|'||ifnull(OLH_PRAV_TIT, '') from OLH where Kod in ('") + named.join(S("','"))
                + S("') order by Kod")));

    // One group an owner in an area, numbered by the owner code and owned
    // by the owner alone; the areas are those of the stand groups.
    const QStringList groups = Sqlite3(LitePlan(),
        S("select distinct s.KU_KOD||'|'||p.MAJ_KOD||'|'||p.MAJ_DRUH||p.MAJ_KOD from ps s "
          "join porost p on s.VAZBA = p.ID where s.KU_KOD > 0 and p.MAJ_KOD <> '' order by 1"));
    QStringList made;
    for (int i = 0; i < r.Model->Count(); ++i) {
        auto* k = static_cast<Tgis_Katastr*>(r.Model->Get(i));
        for (int j = 0; j < k->SkupinyParcel()->Count(); ++j) {
            auto* g = static_cast<Tgis_SkupinaParcel*>(k->SkupinyParcel()->Get(j));
            EXPECT_TRUE(g->SameMajitel()) << g->GetName().toStdString();
            EXPECT_EQ(g->GetKatastr(), k);
            made << QStringList {QString::number(k->Cislo), QString::number(g->Cislo),
                g->GetMajitel() ? g->GetMajitel()->Cislo : S("-")}
                        .join(QLatin1Char('|'));
        }
        // Every parcel of the area is in a group.
        for (int j = 0; j < k->Parcely()->Count(); ++j)
            EXPECT_NE(static_cast<Tgis_Parcela*>(k->Parcely()->Get(j))->GetSkupinaParcel(), nullptr);
    }
    made.sort();
    EXPECT_EQ(made, groups);

    // Made again into the same lists: nothing twice.
    const TUnitParcelModel again = BuildParcelModelOfOwners(*u, data);
    EXPECT_EQ(again.Model, r.Model);
    EXPECT_EQ(again.Parts, 0);
    EXPECT_EQ(PartsOf(r.Model), expected);
    EXPECT_EQ(r.Owners->Count(), owners.size());
}

}  // namespace
