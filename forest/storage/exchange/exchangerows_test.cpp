// The lines of an exchange compartment as rows of the plan's levels.
#include "forest/storage/exchange/exchangerows.h"

#include "forest/records/records.h"
#include "forest/records/storeyareas.h"
#include "forest/storage/exchange/exchangedata.h"
#include "forest/storage/exchange/exchangetest_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TFile = TExchangeRows::TFile;

class ExchangeRows : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    QDir m_dir {m_tmp.path()};
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    struct TLines {
        QStringList columns, rows;
    };

    void SetUp() override { RegisterForestRecordClasses(); }

    // Compartment 7 of the files' lines, read as the unit source reads it.
    std::unique_ptr<TOddeleni> Read(
        const TLines& pp, const TLines& bzl = {}, const TLines& jp = {}, TTypDatLHP kind = IsKvo99a)
    {
        const TLines* lines[3] = {&pp, &bzl, &jp};
        const char* names[3] = {"PP.FST", "BZL.FST", "JP.FST"};
        std::unique_ptr<TPrenasecZeStandarduData> readers[3];
        for (int i = 0; i < 3; ++i) {
            const QString name = QString::fromLatin1(names[i]);
            readers[i] = std::make_unique<TPrenasecZeStandarduData>(WriteFst(
                m_dir, name, FstHeader(lines[i]->columns, int(lines[i]->rows.size())) + lines[i]->rows));
        }
        TExchangeRows rows(kind, m_tmp.path());
        rows.SetHeaders(TExchangeRows::HeaderOf(*readers[0]), TExchangeRows::HeaderOf(*readers[1]),
            TExchangeRows::HeaderOf(*readers[2]));
        rows.BeginCompartment(7);
        const TFile files[3] = {TFile::PP, TFile::BZL, TFile::JP};
        for (int i = 0; i < 3; ++i) {
            for (readers[i]->NactiRadek(); !readers[i]->Konec(); readers[i]->NactiRadek())
                rows.AddLine(files[i], *readers[i]);
            EXPECT_TRUE(readers[i]->Chyba().isEmpty()) << readers[i]->Chyba().toStdString();
        }
        return rows.Build();
    }
    static TPorost* Stand(TOddeleni& c, const char* dil, const char* por)
    {
        for (int i = 0; i < c.DilecMN()->Count(); ++i) {
            TDilec* d = c.DilecMN()->At(i);
            if (P(d, "DIL") != QLatin1String(dil)) continue;
            for (int j = 0; j < d->PorostMN()->Count(); ++j)
                if (P(d->PorostMN()->At(j), "POR") == QLatin1String(por)) return d->PorostMN()->At(j);
        }
        return nullptr;
    }
    static TPorostniSkupina* Group(TPorost* p, int i)
    {
        return dynamic_cast<TPorostniSkupina*>(p->PorostniSkupinaMN()->Get(i));
    }
    static TEtaz* Storey(TPorostniSkupina* g, int i) { return dynamic_cast<TEtaz*>(g->EtazMN()->Get(i)); }
    static QString P(TElement* e, const char* name)
    {
        return e->GetPropertyStringByName(QString::fromLatin1(name));
    }
    static qint64 N(TElement* e, const char* name)
    {
        return e->GetPropertyLongIntByName(QString::fromLatin1(name));
    }
    QStringList Told() const { return m_ui.texts(dx::ui::Interaction::Kind::Message); }
};

TEST_F(ExchangeRows, LinesOfOneStandMakeOneRecordAndFillIt)
{
    const QStringList cols = {"ODD", "DIL", "POR", "KATEGORIE", "PSK", "PSK_P", "PSK_TEXT", "ETAZ_TEXT",
        "ETAZ", "HS", "ETAZ_PP", "DR_ZKR", "ZAST", "VYSKA"};
    auto c = Read({cols,
        {"7;A;1;K1,K2;1;2.5;abc;dolni;1; 4 1 ;2.5;SM;60;25",
            "7;A;1;K1,K2;1;2.5;abc;dolni;1; 4 1 ;2.5;BK;40;20", "7;A;1;K3;2;1;;;1;;1;;;",
            "7;B;1;;3;1;;;2;;1;JD;100;9"}});
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ODD(), 7);
    EXPECT_EQ(c->DilecMN()->Count(), 2);
    TPorost* a1 = Stand(*c, "A", "1");
    ASSERT_TRUE(a1);
    ASSERT_TRUE(Stand(*c, "B", "1"));
    EXPECT_EQ(a1->RId(), 0);

    // The stand's categories: value i of a later line replaces value i of
    // an earlier one.
    TKategorie1MN* ktg = a1->Kategorie1Mn();
    ASSERT_EQ(ktg->Count(), 2);
    EXPECT_EQ(P(ktg->Get(0), "KATEGORIE"), QStringLiteral("K3"));
    EXPECT_EQ(P(ktg->Get(1), "KATEGORIE"), QStringLiteral("K2"));

    ASSERT_EQ(a1->PorostniSkupinaMN()->Count(), 2);
    TPorostniSkupina* g1 = Group(a1, 0);
    EXPECT_DOUBLE_EQ(g1->GetPropertyFloatByName(QStringLiteral("PSK_P")), 2.5);
    // ETAZ_TEXT adds to PSK_TEXT, which each line gives anew.
    EXPECT_EQ(P(g1, "PSK_TEXT"), QString::fromUtf8("abc ETÁŽ: dolni"));
    ASSERT_EQ(g1->EtazMN()->Count(), 1);
    TEtaz* e = Storey(g1, 0);
    EXPECT_EQ(P(e, "HS"), QStringLiteral("41"));
    ASSERT_EQ(e->DrevinaMN()->Count(), 2);
    EXPECT_EQ(P(e->DrevinaMN()->Get(0), "DR_ZKR"), QStringLiteral("SM"));
    EXPECT_EQ(N(e->DrevinaMN()->Get(0), "VYSKA"), 25);
    EXPECT_EQ(N(e->DrevinaMN()->Get(1), "ZAST"), 40);

    // DR_ZKR empty: no species, the storey's columns still apply; an empty
    // HS becomes "0".
    TEtaz* e2 = Storey(Group(a1, 1), 0);
    EXPECT_EQ(e2->DrevinaMN()->Count(), 0);
    EXPECT_EQ(P(e2, "HS"), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(e2->GetPropertyFloatByName(QStringLiteral("ETAZ_PP")), 1.0);
    EXPECT_TRUE(Told().isEmpty()) << Told().join(QLatin1Char('\n')).toStdString();
}

// A value a line does not give leaves what an earlier line of the row gave
// and what the record has of its own.
TEST_F(ExchangeRows, AStandOfSeveralFilesKeepsWhatEachGives)
{
    auto c = Read({{"ODD", "DIL", "POR", "SDR_POR", "MAJ_KOD", "PSK"}, {"7;A;1;x; 1 5;1"}},
        {{"ODD", "DIL", "POR", "BZL", "BZL_P", "MAJ_DRUH"}, {"7;A;1;1;0.5;3", "7;A;2;4;0.25;2"}},
        {{"ODD", "DIL", "POR", "JP", "MAJ_KOD", "MAJ_DRUH", "JP_DRUH"},
            {QString::fromUtf8("7;A;1;1;99;9;Loź")}});
    ASSERT_TRUE(c);
    TPorost* a1 = Stand(*c, "A", "1");
    ASSERT_TRUE(a1);
    ASSERT_EQ(c->DilecMN()->At(0)->PorostMN()->Count(), 2);
    EXPECT_EQ(P(a1, "SDR_POR"), QStringLiteral("x"));
    // Blanks removed; JP.FST's owner is not the stand's after the 1998 layout.
    EXPECT_EQ(P(a1, "MAJ_KOD"), QStringLiteral("15"));
    EXPECT_EQ(N(a1, "MAJ_DRUH"), 3);
    ASSERT_EQ(a1->BezlesiMN()->Count(), 1);
    EXPECT_DOUBLE_EQ(a1->BezlesiMN()->Get(0)->GetPropertyFloatByName(QStringLiteral("BZL_P")), 0.5);
    // The land takes its stand's owner.
    EXPECT_EQ(P(a1->BezlesiMN()->Get(0), "MAJ_KODtransf"), QStringLiteral("15"));
    // Code page 852 letters (0x9F: "č", "ź" in the file's code page 1250).
    ASSERT_EQ(a1->JinyPozemekMN()->Count(), 1);
    EXPECT_EQ(P(a1->JinyPozemekMN()->Get(0), "JP_DRUH"), QString::fromUtf8("Loč"));
    EXPECT_EQ(P(a1->PorostniSkupinaMN()->Get(0), "MAJ_KODtransf"), QStringLiteral("15"));

    c = Read({{"ODD", "DIL", "POR"}, {"7;A;1"}}, {},
        {{"ODD", "DIL", "POR", "JP", "MAJ_KOD", "MAJ_DRUH"}, {"7;A;1;1; 15;2", "7;;;3; 8;1"}}, IsKvo98);
    ASSERT_TRUE(c);
    EXPECT_EQ(P(Stand(*c, "A", "1"), "MAJ_KOD"), QStringLiteral("15"));
    EXPECT_EQ(N(Stand(*c, "A", "1"), "MAJ_DRUH"), 2);
    // Other land without stand and sub-compartment names gets "-".
    TPorost* unnamed = Stand(*c, "-", "-");
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(unnamed->JinyPozemekMN()->Count(), 1);
    EXPECT_EQ(P(unnamed, "MAJ_KOD"), QStringLiteral("8"));
}

TEST_F(ExchangeRows, AfforestationAreas)
{
    const QStringList cols = {"ODD", "DIL", "POR", "PSK", "ETAZ", "ZAL_DR", "ZAL_DR_P", "ZAL_P"};
    auto c = Read({cols,
        {"7;A;1;1;1;SM,BK;70,30;0.7,0.3", "7;A;1;2;1;DB;100;0.4", "7;A;1;3;1;SM,BK;70,30;0.5",
            "7;A;1;4;1;SM,BK;70,30;0.0005", "7;A;1;2;1;DB;100;0.0005"}});
    ASSERT_TRUE(c);
    TPorost* a1 = Stand(*c, "A", "1");
    ASSERT_EQ(a1->PorostniSkupinaMN()->Count(), 4);
    TEtaz* two = Storey(Group(a1, 0), 0);
    ASSERT_EQ(two->ZalesneniMN()->Count(), 2);
    EXPECT_NEAR(PlochaZalesneni(two), 1.0, 1e-9);
    // One value for two records: the first takes it, then the total is it.
    TEtaz* half = Storey(Group(a1, 2), 0);
    ASSERT_EQ(half->ZalesneniMN()->Count(), 2);
    EXPECT_NEAR(PlochaZalesneni(half), 0.5, 1e-9);
    // Too small a value: no record's area, but the total of two still.
    EXPECT_NEAR(PlochaZalesneni(Storey(Group(a1, 3), 0)), 0.0, 1e-3);
    // ... and of one record nothing: its earlier line's area stays.
    TEtaz* one = Storey(Group(a1, 1), 0);
    ASSERT_EQ(one->ZalesneniMN()->Count(), 1);
    EXPECT_NEAR(PlochaZalesneni(one), 0.4, 1e-9);

    // ZAL_DRUH is the storey's own only while it has no afforestation.
    c = Read(
        {{"ODD", "DIL", "POR", "PSK", "ETAZ", "ZAL_DR", "ZAL_DRUH"}, {"7;A;1;1;1;SM;2", "7;A;1;2;1;;3"}});
    ASSERT_TRUE(c);
    a1 = Stand(*c, "A", "1");
    EXPECT_NE(P(Storey(Group(a1, 0), 0), "ZAL_DRUH"), QStringLiteral("2"));
    EXPECT_EQ(Storey(Group(a1, 0), 0)->ZalesneniMN()->Count(), 1);
    EXPECT_EQ(P(Storey(Group(a1, 1), 0), "ZAL_DRUH"), QStringLiteral("3"));
}

TEST_F(ExchangeRows, FieldsOfSeveralValuesMakeDamageAndLevels)
{
    auto c = Read({{"ODD", "DIL", "POR", "ORG_UROVEN", "PSK", "ETAZ", "DR_ZKR", "POSKOZ_D", "POSKOZ_R"},
        {"7;A;1;11,12;1;1;SM;3,5;1,2", "7;A;1;;1;1;BK;;"}});
    ASSERT_TRUE(c);
    TPorost* a1 = Stand(*c, "A", "1");
    TOrg_UrovenMN* levels = a1->Org_UrovenMn();
    ASSERT_EQ(levels->Count(), 2);
    EXPECT_EQ(P(levels->Get(1), "ORG_UROVEN"), QStringLiteral("12"));
    TEtaz* e = Storey(Group(a1, 0), 0);
    ASSERT_EQ(e->DrevinaMN()->Count(), 2);
    auto* sm = dynamic_cast<TDrevina*>(e->DrevinaMN()->Get(0));
    ASSERT_EQ(sm->PoskozeniMN()->Count(), 2);
    EXPECT_EQ(N(sm->PoskozeniMN()->Get(1), "POSKOZ_D"), 5);
    // The degree in tens of per cent.
    EXPECT_EQ(N(sm->PoskozeniMN()->Get(1), "POSKOZ_R"), 20);
    EXPECT_EQ(dynamic_cast<TDrevina*>(e->DrevinaMN()->Get(1))->PoskozeniMN()->Count(), 0);
}

// Damaged values are decided by the builder: a damaged stand-group row is
// told with its file and line and its storeys are read, a damaged barren
// land number skips the row, a damaged storey fails the compartment.
TEST_F(ExchangeRows, DamagedValuesAreToldWithTheirFileAndLine)
{
    auto c = Read(
        {{"ODD", "DIL", "POR", "PSK", "PRIB_VZD", "ETAZ", "VEK"}, {"7;A;1;1;x2;1; 4 0", "7;A;1;2;2.5;1;5"}},
        {{"ODD", "DIL", "POR", "BZL"}, {"7;A;1;x", "7;A;1;2"}});
    ASSERT_TRUE(c);
    TPorost* a1 = Stand(*c, "A", "1");
    ASSERT_EQ(a1->PorostniSkupinaMN()->Count(), 2);
    EXPECT_EQ(N(Storey(Group(a1, 0), 0), "VEK"), 40);
    EXPECT_EQ(N(Group(a1, 1), "PRIB_VZD"), 0);
    ASSERT_EQ(a1->BezlesiMN()->Count(), 1);
    EXPECT_EQ(N(a1->BezlesiMN()->Get(0), "BZL"), 2);
    const QStringList told = Told();
    ASSERT_EQ(told.size(), 3) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("BZL.FST, řádek 9: Hodnota \"x\" sloupce BZL")))
        << told[0].toStdString();
    EXPECT_TRUE(told[1].contains(QString::fromUtf8("PP.FST, řádek 12: Hodnota \"x2\" sloupce PRIB_VZD")))
        << told[1].toStdString();
    EXPECT_TRUE(told[2].contains(QString::fromUtf8("PP.FST, řádek 13: Hodnota \"2.5\"")))
        << told[2].toStdString();

    try {
        Read({{"ODD", "DIL", "POR", "PSK", "ETAZ", "VEK"}, {"7;A;1;1;1;1.5"}});
        ADD_FAILURE() << "a damaged storey was read";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8("PP.FST, řádek 11: Hodnota \"1.5\" sloupce VEK")))
            << e.Message().toStdString();
    }
}

}  // namespace
