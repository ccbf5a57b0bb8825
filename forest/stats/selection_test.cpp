// Selected storey lists and species shares on compartments built in memory.
#include "forest/stats/selection.h"

#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "forest/stats/storeylists.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QTemporaryDir>

#include <numeric>

namespace {

class Selection : public ::testing::Test {
protected:
    void SetUp() override { RegisterForestStatsClasses(); }
};

template <class S> void Pridej(S& set, TOddeleni* c)
{
    set.ProvadetVypocet = true;
    set.SetInputOddeleni(c);
    set.PripoctiOddeleni();
}

template <class I> I* Polozka(TLesniMnozina& set, int i) { return dynamic_cast<I*>(set.Get(i)); }

// A stand group of 2.5 ha with a storey of three species (one damaged by
// kinds 7 and 26 and another kind) and a storey without species.
struct Fixture {
    TTestOddeleni c {4, QStringLiteral("B"), QStringLiteral("12")};
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1"), 2.5);
    TEtaz* e1 = c.Etaz(s, QStringLiteral("1"), 60, 2.0);
    TEtaz* e2 = c.Etaz(s, QStringLiteral("2"), 0, 0.5);
    Fixture()
    {
        e1->m_c.FZAKM = 9;
        e1->m_c.FTV_P = 1.25;
        e1->m_c.FTV_POC = 1;
        e1->m_c.FTO_P = 0.4;
        e1->m_c.FOBMYTI = 110;
        e1->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("45"));
        e1->SetPropertyStringByName(QStringLiteral("TV_NAL"), QStringLiteral("1"));
        s->m_cPlosny.FCIL_HS = 43;
        s->m_cPlosny.FKU_KOD1 = 612345;
        TDrevina* sm = c.Drevina(e1, QStringLiteral("SM"), 60, 24, 30);
        c.Drevina(e1, QStringLiteral("BK"), 30, 22);
        c.Drevina(e1, QStringLiteral("JD"), 10, 20);
        for (auto [druh, rozsah] : {std::pair {7, 20}, {26, 5}, {3, 40}}) {
            auto* p = new TPoskozeni();
            sm->PoskozeniMN()->AddElement(p);
            p->m_c.FPOSKOZ_D = druh;
            p->m_c.FPOSKOZ_R = rozsah;
        }
        e2->m_c.FPRO_P = 0.3;
    }
};

TEST_F(Selection, StoreyRowsOverwriteByDesignation)
{
    Fixture f;
    TVybLHPBolvekMN set;
    Pridej(set, f.c.odd.get());
    ASSERT_EQ(set.Count(), 2);
    auto* r = Polozka<TVybLHPBolvek>(set, 0);
    EXPECT_EQ(r->nOddeleni, 4);
    EXPECT_EQ(r->nPorost, QStringLiteral("12"));
    EXPECT_EQ(r->nHS, QStringLiteral("45"));
    EXPECT_EQ(r->nZakm, 9);
    EXPECT_DOUBLE_EQ(r->nPSK_P, 2.5);
    EXPECT_DOUBLE_EQ(r->nTV_P, 1.25);
    EXPECT_EQ(r->nTV_NAL, QStringLiteral("1"));
    EXPECT_EQ(r->nKU_KOD, 612345);
    // A second pass over the same compartment overwrites: still two rows.
    f.e1->m_c.FZAKM = 7;
    set.SetInputOddeleni(f.c.odd.get());
    set.PripoctiOddeleni();
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(Polozka<TVybLHPBolvek>(set, 0)->nZakm, 7);

    // The table: the two-character stand mark and the cadastral code (a
    // float field) written whole.
    QTemporaryDir tmp;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    const TCilTabulky cil {tmp.path(), QStringLiteral("VybLHPBol.db")};
    const TReadTable t = ReadParadox(set.DoTabulky(&cil));
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(t.fields.size(), 33);
    EXPECT_EQ(t.fields.first(), QStringLiteral("Oddeleni"));
    EXPECT_EQ(t.fields.last(), QStringLiteral("ZAL_P"));
    EXPECT_EQ(t.primaryKeys, 0);
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.At(0, "Porost").toString(), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(t.At(0, "KU_KOD").toDouble(), 612345.0);
    EXPECT_EQ(t.At(0, "OBMYTI").toInt(), 110);
    EXPECT_DOUBLE_EQ(t.At(1, "PRO_P").toDouble(), 0.3);
}

TEST_F(Selection, SpeciesRowsCarryTheAreasOnlyOnTheFirstSpecies)
{
    Fixture f;
    TVybLHPBolvekDrevinyMN set;
    Pridej(set, f.c.odd.get());
    // Three species rows of the first storey, one row of the storey without species.
    ASSERT_EQ(set.Count(), 4);
    const QStringList druhy {"SM", "BK", "JD", ""};
    for (int i = 0; i < 4; ++i) {
        auto* r = Polozka<TVybLHPBolvekDreviny>(set, i);
        EXPECT_EQ(r->nDR_ZKR, druhy[i]);
        EXPECT_EQ(r->nCIL_HS, 43) << i;
        EXPECT_EQ(r->nHS, i < 3 ? QStringLiteral("45") : QString()) << i;
        const bool prvni = i == 0;
        EXPECT_DOUBLE_EQ(r->nTV_P, prvni ? 1.25 : 0.0) << i;
        EXPECT_DOUBLE_EQ(r->nTO_P, prvni ? 0.4 : 0.0) << i;
        EXPECT_DOUBLE_EQ(r->nEtaz_PP, prvni ? 2.0 : i == 3 ? 0.5 : 0.0) << i;
        // The group's area on the first species of the first storey and on
        // the storey without species.
        EXPECT_DOUBLE_EQ(r->nPSK_P, prvni || i == 3 ? 2.5 : 0.0) << i;
    }
    EXPECT_EQ(Polozka<TVybLHPBolvekDreviny>(set, 0)->nSkody, 25);
    EXPECT_EQ(Polozka<TVybLHPBolvekDreviny>(set, 1)->nSkody, 0);
    EXPECT_EQ(Polozka<TVybLHPBolvekDreviny>(set, 0)->nBON_A, 30);
    EXPECT_DOUBLE_EQ(Polozka<TVybLHPBolvekDreviny>(set, 3)->nPRO_P, 0.3);
    EXPECT_EQ(Polozka<TVybLHPBolvekDreviny>(set, 0)->nORG_UROVEN, QStringLiteral("--"));
}

// Every species row of a storey carries the storey's and its group's fields,
// the further rows as well as the first: the same texts as the storey's row.
TEST_F(Selection, SpeciesRowsOfAStoreyCarryItsFieldsAlike)
{
    Fixture f;
    f.e1->m_c.FPRO_POC = 2;
    f.e1->m_c.FOBN_DOBA = 30;
    f.e1->m_c.FM_TEZ_PROC = 12;
    f.e1->SetPropertyStringByName(QStringLiteral("PRO_NAL"), QStringLiteral("2"));
    f.e1->SetPropertyStringByName(QStringLiteral("ZAL_DRUH"), QStringLiteral("1"));
    f.e1->SetPropertyStringByName(QStringLiteral("MZD"), QStringLiteral("25"));
    f.s->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("4K1"));
    f.s->SetPropertyLongIntByName(QStringLiteral("LES_URAD"), 3101);
    f.c.por->SetPropertyStringByName(QStringLiteral("LES_OBL"), QStringLiteral("16"));
    f.c.por->SetPropertyStringByName(QStringLiteral("ORG_UROVEN1"), QStringLiteral("102"));
    f.c.por->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(QStringLiteral("32A/21C"));
    f.c.por->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(QStringLiteral("2/6"));
    TVybLHPBolvekDrevinyMN druhy;
    Pridej(druhy, f.c.odd.get());
    TVybLHPBolvekMN etaze;
    Pridej(etaze, f.c.odd.get());
    ASSERT_EQ(druhy.Count(), 4);
    ASSERT_EQ(etaze.Count(), 2);
    // The storey's fields (all but the cadastral name, which comes from code
    // lists the fixture has none of, are set) and the group's.
    const char* const zEtaze[] = {"nOddeleni", "nDilec", "nPorost", "nPsk", "nEtaz", "nKateg", "nZvl_St",
        "nLT", "nKU_KOD", "nHS", "nVek", "nZakm", "nPRO_NAL", "nPRO_POC", "nTV_NAL", "nTV_POC", "nTEZ_PROC",
        "nOBMYTI", "nOBN_DOBA", "nMZD", "nZAL_DRUH", "nKU_NAZ"};
    const char* const zeSkupiny[] = {"nCIL_HS", "nLES_OBL", "nORG_UROVEN", "nORP"};
    auto text = [](TLesniMnozina& set, int i, const char* p) {
        return set.Get(i)->GetPropertyStringByName(QLatin1String(p));
    };
    for (const char* p : zEtaze) {
        const QString etaz = text(etaze, 0, p);
        if (qstrcmp(p, "nKU_NAZ") != 0) {
            EXPECT_FALSE(etaz.isEmpty() || etaz == QLatin1String("0")) << p;
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(text(druhy, i, p), etaz) << p << " species row " << i;
    }
    for (const char* p : zeSkupiny) {
        EXPECT_FALSE(text(druhy, 0, p).isEmpty() || text(druhy, 0, p) == QLatin1String("0")) << p;
        for (int i = 1; i < 3; ++i)
            EXPECT_EQ(text(druhy, i, p), text(druhy, 0, p)) << p << " species row " << i;
    }
    EXPECT_EQ(text(druhy, 1, "nKateg"), QStringLiteral("32A/21C"));
    EXPECT_EQ(text(druhy, 2, "nORG_UROVEN"), QStringLiteral("102--"));
}

// The species list of stage 1 with the items given as (species, share, area).
struct TDruh {
    const char* druh;
    int zast;
    double plocha;
};
std::vector<TDrevinaPlZast> Podily(std::initializer_list<TDruh> druhy)
{
    TEtazStup1DrevMN list;
    for (const TDruh& d : druhy) {
        list.SetNovyPrvekVzdy(QString());
        auto* item = dynamic_cast<TEtazStup1Drev*>(list.AktualniPrvek());
        item->StDrev = QLatin1String(d.druh);
        item->StZast = d.zast;
        item->NEtaz_PS1 = d.plocha;
    }
    return ComputeDrevinaShares(list);
}

double Soucet(const std::vector<TDrevinaPlZast>& t)
{
    return std::accumulate(
        t.begin(), t.end(), 0.0, [](double s, const TDrevinaPlZast& r) { return s + r.zastoup; });
}

TEST_F(Selection, SpeciesSharesOfTheYoungStoreys)
{
    const std::vector<TDrevinaPlZast> t = Podily({{"SM", 60, 1.0}, {"BK", 40, 1.0}, {"SM", 50, 0.5}});
    ASSERT_EQ(t.size(), 84u);
    EXPECT_EQ(t[0].dDR_ZKR, QStringLiteral("SM "));
    EXPECT_DOUBLE_EQ(t[0].plocha, 0.85);
    EXPECT_DOUBLE_EQ(t[0].zastoup, 68.0);
    EXPECT_EQ(t[36].dDR_ZKR, QStringLiteral("BK "));
    EXPECT_DOUBLE_EQ(t[36].plocha, 0.4);
    EXPECT_DOUBLE_EQ(t[36].zastoup, 32.0);
    EXPECT_EQ(t[83].dDR_ZKR, QStringLiteral("SOJ"));

    // Three equal areas: the remainder goes to the first of them.
    const std::vector<TDrevinaPlZast> tri = Podily({{"JD", 100, 1.0}, {"DB", 100, 1.0}, {"BK", 100, 1.0}});
    EXPECT_NEAR(tri[7].zastoup, 33.34, 1e-9);
    EXPECT_NEAR(tri[28].zastoup, 33.33, 1e-9);
    EXPECT_NEAR(tri[36].zastoup, 33.33, 1e-9);
    EXPECT_NEAR(Soucet(tri), 100.0, 1e-9);

    // A lower-case code is a species of its own, after the preset ones.
    const std::vector<TDrevinaPlZast> male = Podily({{"sm", 100, 1.0}});
    ASSERT_EQ(male.size(), 85u);
    EXPECT_EQ(male[84].dDR_ZKR, QStringLiteral("sm"));
    EXPECT_DOUBLE_EQ(male[84].zastoup, 100.0);
    EXPECT_DOUBLE_EQ(male[0].plocha, 0.0);
}

TEST_F(Selection, SpeciesSharesHoldAnyNumberOfCodesAndNoArea)
{
    // More than the sixteen extra codes a fixed table of 100 would hold.
    std::vector<std::string> kody;
    for (int i = 0; i < 40; ++i) kody.push_back("X" + std::to_string(i));
    TEtazStup1DrevMN list;
    for (const std::string& k : kody) {
        list.SetNovyPrvekVzdy(QString());
        auto* item = dynamic_cast<TEtazStup1Drev*>(list.AktualniPrvek());
        item->StDrev = QString::fromStdString(k);
        item->StZast = 100;
        item->NEtaz_PS1 = 1.0;
    }
    const std::vector<TDrevinaPlZast> t = ComputeDrevinaShares(list);
    ASSERT_EQ(t.size(), 124u);
    EXPECT_EQ(t.back().dDR_ZKR, QStringLiteral("X39"));
    EXPECT_DOUBLE_EQ(t.back().zastoup, 2.5);
    EXPECT_NEAR(Soucet(t), 100.0, 1e-9);

    // No area at all: every share 0, nothing divided by zero.
    const std::vector<TDrevinaPlZast> nic = Podily({{"SM", 0, 1.0}, {"BK", 60, 0.0}});
    for (const TDrevinaPlZast& r : nic) EXPECT_EQ(r.zastoup, 0.0) << r.dDR_ZKR.toStdString();
    EXPECT_EQ(ComputeDrevinaShares(list).size(), 124u);
}

}  // namespace
