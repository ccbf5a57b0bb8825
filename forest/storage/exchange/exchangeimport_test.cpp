// The import of exchange rows into the forest records.
#include "forest/storage/exchange/exchangeimport.h"

#include "forest/records/records.h"
#include "forest/records/storeyareas.h"
#include "forest/storage/exchange/exchangedata.h"
#include "forest/storage/exchange/exchangetest_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ExchangeImport : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    QDir m_dir {m_tmp.path()};
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    std::unique_ptr<TLHC> m_lhc;
    TImportStandardPP_FST m_imp;

    void SetUp() override
    {
        RegisterForestRecordClasses();
        m_lhc = std::make_unique<TLHC>();
        m_lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("7"));
        m_imp.LesniCelek = m_lhc.get();
        m_imp.JmenoTextFile = QStringLiteral("PP.FST");
        m_imp.PUVOD_DAT_PP = QStringLiteral("IS 98");
    }
    // Applies every row of the file (both passes).
    void Import(const QString& name, const QStringList& columns, const QStringList& rows)
    {
        TPrenasecZeStandarduData r(WriteFst(m_dir, name, FstHeader(columns, int(rows.size())) + rows));
        m_imp.JmenoTextFile = name;
        for (r.NactiRadek(); !r.Konec(); r.NactiRadek()) m_imp.ApplyRow(r);
        ASSERT_TRUE(r.Chyba().isEmpty()) << r.Chyba().toStdString();
    }
    TPorost* Stand(const char* dil, const char* por)
    {
        TDilec* d
            = dynamic_cast<TDilec*>(m_lhc->Oddeleni()->DilecMN()->prvekDleJmena(QString::fromLatin1(dil)));
        return d ? dynamic_cast<TPorost*>(d->PorostMN()->prvekDleJmena(QString::fromLatin1(por))) : nullptr;
    }
    static QString P(TElement* e, const char* name)
    {
        return e->GetPropertyStringByName(QString::fromLatin1(name));
    }
};

TEST_F(ExchangeImport, RowsBuildTheTreeAndFillTheirRecords)
{
    const QStringList cols = {"ODD", "DIL", "POR", "KATEGORIE", "PSK", "PSK_P", "PSK_TEXT", "ETAZ_TEXT",
        "ETAZ", "HS", "ETAZ_PP", "DR_ZKR", "ZAST", "VYSKA"};
    Import(QStringLiteral("PP.FST"), cols,
        {"7;A;1;K1,K2;1;2.5;abc;dolni;1; 4 1 ;2.5;SM;60;25",
            "7;A;1;K1,K2;1;2.5;abc;dolni;1; 4 1 ;2.5;BK;40;20", "7;A;1;K3;2;1;;;1;;1;;;",
            "7;B;1;;3;1;;;2;;1;JD;100;9"});
    TPorost* a1 = Stand("A", "1");
    ASSERT_TRUE(a1);
    ASSERT_TRUE(Stand("B", "1"));
    EXPECT_EQ(m_lhc->Oddeleni()->DilecMN()->Count(), 2);

    // The stand was found again by each row; its categories follow the
    // last row's parts.
    TKategorie1MN* ktg = a1->Kategorie1Mn();
    ASSERT_EQ(ktg->Count(), 2);
    EXPECT_EQ(P(ktg->Get(0), "KATEGORIE"), QStringLiteral("K3"));
    EXPECT_EQ(P(ktg->Get(1), "KATEGORIE"), QStringLiteral("K2"));

    TPorostniSkupinaMN* groups = a1->PorostniSkupinaMN();
    ASSERT_EQ(groups->Count(), 2);
    auto* g1 = dynamic_cast<TPorostniSkupina*>(groups->Get(0));
    EXPECT_DOUBLE_EQ(g1->GetPropertyFloatByName(QStringLiteral("PSK_P")), 2.5);
    // ETAZ_TEXT adds to PSK_TEXT, which each row gives anew.
    EXPECT_EQ(P(g1, "PSK_TEXT"), QString::fromUtf8("abc ETÁŽ: dolni"));
    auto* e = dynamic_cast<TEtaz*>(g1->EtazMN()->Get(0));
    ASSERT_TRUE(e);
    EXPECT_EQ(g1->EtazMN()->Count(), 1);
    EXPECT_EQ(P(e, "HS"), QStringLiteral("41"));
    ASSERT_EQ(e->DrevinaMN()->Count(), 2);
    EXPECT_EQ(P(e->DrevinaMN()->Get(0), "DR_ZKR"), QStringLiteral("SM"));
    EXPECT_EQ(e->DrevinaMN()->Get(1)->GetPropertyLongIntByName(QStringLiteral("ZAST")), 40);

    // DR_ZKR empty: no species, the species' columns are passed over, the
    // storey's still apply; an empty HS becomes "0".
    auto* g2 = dynamic_cast<TPorostniSkupina*>(groups->Get(1));
    auto* e2 = dynamic_cast<TEtaz*>(g2->EtazMN()->Get(0));
    EXPECT_EQ(e2->DrevinaMN()->Count(), 0);
    EXPECT_EQ(P(e2, "HS"), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(e2->GetPropertyFloatByName(QStringLiteral("ETAZ_PP")), 1.0);
}

TEST_F(ExchangeImport, HeaderNamesInCodePage852AndOwnersOfOtherLandByLayout)
{
    // "Ločenice" with its č written in code page 852 (0x9F).
    QByteArray bytes = ";\r\n,\r\n2\r\nLHC_KOD\r\nLHC_NAZ\r\n1\r\n 601 000;Lo\x9F"
                       "enice\r\n";
    TPrenasecZeStandarduData r(WriteRaw(m_dir, QStringLiteral("LHC.FST"), bytes));
    r.NactiRadek();
    m_imp.JmenoTextFile = QStringLiteral("LHC.FST");
    m_imp.ApplyPass(r, true);
    EXPECT_EQ(P(m_lhc.get(), "LHC_NAZ"), QString::fromUtf8("Ločenice"));
    EXPECT_EQ(m_lhc->GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), 601000);
    EXPECT_EQ(P(m_lhc.get(), "PUVOD_DAT"), QStringLiteral("IS 98"));

    const QStringList cols = {"ODD", "DIL", "POR", "JP", "MAJ_KOD", "MAJ_DRUH"};
    m_imp.Druh = IsKvo99a;
    Import(QStringLiteral("JP.FST"), cols, {"7;A;1;1; 15;2"});
    EXPECT_EQ(P(Stand("A", "1"), "MAJ_KOD"), QString());
    EXPECT_EQ(Stand("A", "1")->JinyPozemekMN()->Count(), 1);
    m_imp.Druh = IsKvo98;
    Import(QStringLiteral("JP.FST"), cols, {"7;A;1;2; 15;2"});
    EXPECT_EQ(P(Stand("A", "1"), "MAJ_KOD"), QStringLiteral("15"));
    EXPECT_EQ(Stand("A", "1")->GetPropertyLongIntByName(QStringLiteral("MAJ_DRUH")), 2);
    // Other land always makes a new record.
    EXPECT_EQ(Stand("A", "1")->JinyPozemekMN()->Count(), 2);
    // Other land without stand and sub-compartment names gets "-".
    Import(QStringLiteral("JP.FST"), {"ODD", "DIL", "POR", "JP"}, {"7;;;3"});
    TDilec* unnamed = m_lhc->DileckdyzJe();
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(P(unnamed, "DIL"), QStringLiteral("-"));
    EXPECT_EQ(P(m_lhc->PorostkdyzJe(), "POR"), QStringLiteral("-"));
    EXPECT_EQ(m_lhc->PorostkdyzJe()->JinyPozemekMN()->Count(), 1);
}

TEST_F(ExchangeImport, AfforestationAreas)
{
    const QStringList cols = {"ODD", "DIL", "POR", "PSK", "ETAZ", "ZAL_DR", "ZAL_DR_P", "ZAL_P"};
    Import(QStringLiteral("PP.FST"), cols, {"7;A;1;1;1;SM,BK;70,30;0.7,0.3", "7;A;1;2;1;DB;100;0.4"});
    auto storey = [&](int group) {
        auto* g = dynamic_cast<TPorostniSkupina*>(Stand("A", "1")->PorostniSkupinaMN()->Get(group));
        return dynamic_cast<TEtaz*>(g->EtazMN()->Get(0));
    };
    TEtaz* two = storey(0);
    TEtaz* one = storey(1);
    ASSERT_EQ(two->ZalesneniMN()->Count(), 2);
    EXPECT_NEAR(PlochaZalesneni(two), 1.0, 1e-9);
    ASSERT_EQ(one->ZalesneniMN()->Count(), 1);

    // One value for two records: the first takes it, then the total is it.
    m_imp.Nastavuj = false;
    m_lhc->DilecVzdy()->PorostMN()->SetAktualniPrvek(Stand("A", "1"));
    Stand("A", "1")->PorostniSkupinaMN()->SetAktualniPrvek(Stand("A", "1")->PorostniSkupinaMN()->Get(0));
    m_imp.Apply(QStringLiteral("ZAL_P"), QStringLiteral("0.5"));
    EXPECT_NEAR(PlochaZalesneni(two), 0.5, 1e-9);
    // Too small a value: no record's area, but the total of two still.
    m_imp.Apply(QStringLiteral("ZAL_P"), QStringLiteral("0.0005"));
    EXPECT_NEAR(PlochaZalesneni(two), 0.0, 1e-9);
    Stand("A", "1")->PorostniSkupinaMN()->SetAktualniPrvek(Stand("A", "1")->PorostniSkupinaMN()->Get(1));
    m_imp.Apply(QStringLiteral("ZAL_P"), QStringLiteral("0.0005"));
    EXPECT_NEAR(PlochaZalesneni(one), 0.4, 1e-9);
    // ZAL_DRUH on a storey with afforestation records is not stored on the storey.
    m_imp.Apply(QStringLiteral("ZAL_DRUH"), QStringLiteral("2"));
    EXPECT_EQ(one->ZalesneniMN()->Count(), 1);
}

TEST_F(ExchangeImport, AValueThatIsNoWholeNumberEndsTheRow)
{
    EXPECT_THROW(Import(QStringLiteral("PP.FST"), {"ODD", "DIL", "POR", "PSK", "PRIB_VZD"}, {"7;A;1;1;x2"}),
        Exception);
}

}  // namespace
