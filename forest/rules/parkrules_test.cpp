// National-park rule rows and the minimum species shares.
#include "forest/rules/parkrules.h"

#include "forest/mensuration/decree.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace dx::tables;

namespace {

// Fills both arrays from index 1, as the rule rows are numbered. Places not given keep their
// defaults, an empty type and group 0. There is room for ten types and three groups, and nothing
// here checks the list lengths.
TTalvoRSH* Row(int tvl, std::initializer_list<const char*> lt, std::initializer_list<int> mng = {})
{
    auto* r = new TTalvoRSH();
    r->TVL = tvl;
    int i = 1;
    for (const char* l : lt) r->SLT_LT[i++] = QString::fromLatin1(l);
    i = 1;
    for (int m : mng) r->MNG[i++] = m;
    return r;
}

TEST(TalvoRules, RowChoice)
{
    TTalvoRSHMN set;
    TTalvoRSH* any = Row(1, {"5B", "5B2"});
    TTalvoRSH* only2 = Row(1, {"5C1"}, {2, 0, 0});
    set.AddElement(any);
    set.AddElement(only2);
    // The stand type 1 row lists "5B" and "5B2", and neither starts with the whole of "5B1", so
    // the match has to rest on a shorter key. The row names no group, which admits group 7.
    EXPECT_EQ(set.NajdiVhodnyRadek(1, QStringLiteral("5B1"), 7), any);
    EXPECT_EQ(set.NajdiVhodnyRadek(1, QStringLiteral("5C1"), 2), only2);
    // A row that names group 2 is closed to group 3, and the zeros beside the 2 do not open it.
    // The other row admits any group but lists only 5B types, so the key must still tell 5C from
    // 5B.
    EXPECT_EQ(set.NajdiVhodnyRadek(1, QStringLiteral("5C1"), 3), nullptr);
    EXPECT_EQ(set.NajdiVhodnyRadek(2, QStringLiteral("5B1"), 0), nullptr);
    // Every text starts with an empty one, so a plain prefix test would accept the first row here.
    // An empty forest type has to give no row.
    EXPECT_EQ(set.NajdiVhodnyRadek(1, QString(), 0), nullptr);
}

TEST(TalvoRules, PresenceFlags)
{
    TTalvoRSH r;
    r.HL_DR[1] = QStringLiteral("BK");
    r.ZAST_DR[1] = 50;
    r.HL_DR[2] = QStringLiteral("JD");
    r.ZAST_DR[2] = 0;  // a bad row: no share required
    // The code comes with a leading blank and still has to match "BK". 38 of the required 50 is
    // 0.76, which reaches both the 75 and the 50 level.
    r.ZaradDoHL_DR(QStringLiteral(" BK"), 38);
    EXPECT_TRUE(r.JePritomnaVeSK75[1]);
    EXPECT_TRUE(r.JePritomnaVeSK50[1]);
    // Cleared so that the flags checked next come from the second share alone: 37 of 50 is 0.74,
    // below 0.75 but above 0.5.
    r.VynulujJePritomnaVeSK();
    r.ZaradDoHL_DR(QStringLiteral("BK"), 37);
    EXPECT_FALSE(r.JePritomnaVeSK75[1]);
    EXPECT_TRUE(r.JePritomnaVeSK50[1]);
    // A zero required share or a share that is no number sets nothing.
    r.ZaradDoHL_DR(QStringLiteral("JD"), 10);
    r.ZaradDoHL_DR(QStringLiteral("JD"), std::numeric_limits<double>::quiet_NaN());
    r.ZaradDoHL_DR(QStringLiteral("BK"), std::numeric_limits<double>::infinity());
    EXPECT_FALSE(r.JePritomnaVeSK50[2]);
    // BK has its flag, but JD is named as a main species and never got one, so the row as a whole
    // is not fulfilled.
    EXPECT_FALSE(r.VsechnyHlDrBylyPritomny50());
    EXPECT_EQ(r.SumZASTHl_DR(), 50);
    EXPECT_EQ(r.ZASTdleHl_DR(QStringLiteral("BK")), 50);
    // A row without main species has nothing to wait for, so the check over all of them holds.
    TTalvoRSH empty;
    EXPECT_TRUE(empty.VsechnyHlDrBylyPritomny75());
}

TEST(TalvoRules, LoadedFromTableCutsCodes)
{
    auto q = std::make_unique<TQuery>();
    // Only four of the columns are defined. Nactise has to take the rest as empty, which the check
    // of V_DR[7] at the end relies on. The numbers passed to Fields below follow this order.
    q->SetFieldDefs({{QStringLiteral("TVL"), TFieldType::ftString, 5},
        {QStringLiteral("HL_DR1"), TFieldType::ftString, 6},
        {QStringLiteral("ZAST_DR1"), TFieldType::ftString, 6},
        {QStringLiteral("SLT_LT1"), TFieldType::ftString, 6}});
    q->CreateTable();
    q->Append();
    q->Fields(0).SetAsString(QStringLiteral("3"));
    // Codes longer than three characters are cut on loading: "BKXX" becomes "BKX", and the type
    // "5B12" becomes "5B1".
    q->Fields(1).SetAsString(QStringLiteral("BKXX"));
    // The share is text with other characters around the digits; 40 is what must remain.
    q->Fields(2).SetAsString(QStringLiteral("x40%"));
    q->Fields(3).SetAsString(QStringLiteral("5B12"));
    q->Post();
    TTalvoRSHMN set;
    set.Nactise(*q);
    ASSERT_EQ(set.Count(), 1);
    auto* r = dynamic_cast<TTalvoRSH*>(set.Get(0));
    EXPECT_EQ(r->TVL, 3);
    EXPECT_EQ(r->HL_DR[1], QStringLiteral("BKX"));
    EXPECT_EQ(r->ZAST_DR[1], 40);
    EXPECT_EQ(r->SLT_LT[1], QStringLiteral("5B1"));
    EXPECT_TRUE(r->V_DR[7].isEmpty());
}

TEST(MinimumShares, SplitCombinedRows)
{
    TMZDHospSoubMN set;
    // Two species times two types give four rows in place of this one; with the untouched row
    // below that makes five.
    set.Pridej(
        QStringLiteral("41"), 20, QStringLiteral("5B1$5B2"), QStringLiteral("JD$BK"), QStringLiteral("r"));
    set.Pridej(QStringLiteral("45"), 10, QStringLiteral("3K"), QStringLiteral("BK"), QStringLiteral("s"));
    set.TransformujSe();
    ASSERT_EQ(set.Count(), 5);
    // The row that needed no split comes first although it was added second, because the combined
    // row is gone and its parts stand at the end.
    EXPECT_EQ(set.Get(0)->GetPropertyStringByName(QStringLiteral("LT_SLT")), QStringLiteral("3K"));
    QStringList names;
    for (int i = 1; i < 5; ++i) names << set.KratkeJmeno(set.Get(i));
    // Part names are the old name, the species and the type joined by "_". The species changes
    // slowest: both JD rows come before the BK rows.
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("r_JD_5B1"), QStringLiteral("r_JD_5B2"), QStringLiteral("r_BK_5B1"),
            QStringLiteral("r_BK_5B2")}));
    // Each part carries the full 20; the share is not divided among the four.
    EXPECT_EQ(set.Get(4)->GetPropertyLongIntByName(QStringLiteral("MZD")), 20);
}

// Rows that hold one species and one type are kept as they are (name and
// place): the split runs every time the unit's code lists are loaded, and
// a second run over split rows changes nothing.
TEST(MinimumShares, SplittingAgainChangesNothing)
{
    TMZDHospSoubMN set;
    set.Pridej(
        QStringLiteral("41"), 20, QStringLiteral("5B1$5B2"), QStringLiteral("JD"), QStringLiteral("r"));
    set.Pridej(QStringLiteral("45"), 10, QStringLiteral("3K"), QStringLiteral("BK"), QStringLiteral("s"));
    set.Pridej(QStringLiteral("45"), 15, QStringLiteral("3K"), QStringLiteral("DB"), QStringLiteral("t"));
    // Collects the names in set order, so one comparison covers both the naming and the places.
    auto names = [&set] {
        QStringList out;
        for (int i = 0; i < set.Count(); ++i) out << set.KratkeJmeno(set.Get(i));
        return out;
    };
    set.TransformujSe();
    const QStringList once = names();
    EXPECT_EQ(once,
        (QStringList {QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("r_JD_5B1"),
            QStringLiteral("r_JD_5B2")}));
    // No row holds a "$" any more. Were the parts handled again, their names would grow by another
    // species and type, and the lists would differ.
    set.TransformujSe();
    EXPECT_EQ(names(), once);
}

TEST(MinimumShares, KeyText)
{
    TMZDHospSoub r;
    r.SetPropertyStringByName(QStringLiteral("CISLO_HS"), QStringLiteral("41"));
    r.SetPropertyStringByName(QStringLiteral("LT_SLT"), QStringLiteral("5B1"));
    // The key is read through its published name. "41" fills up to eight characters and "5B1" to
    // five, so the text is 13 long.
    EXPECT_EQ(r.GetPropertyStringByName(QStringLiteral("CISLOHS_LTSLT")), QStringLiteral("000000415B1  "));
}

TEST(MinimumShares, FromDecreeRowsAndRebuiltByForestType)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    // The decree rows are read without any container, so they are shared by the tests of this
    // process; the reset comes before the first row is read.
    ResetRuntimeMZDTable();
    // Find a built-in general row and use a management set aimed at it.
    int row = 0;
    // Rows count from 1, which leaves 0 free to mean that none was found. The search stops at the
    // first row with no hdr, an odd oHS and a species list.
    for (int i = 1; i <= kMZDRowCount && !row; ++i)
        if (GetMZDRow(i).hdr.isEmpty() && GetMZDRow(i).oHS % 2 == 1 && !GetMZDRow(i).Dr.isEmpty()) row = i;
    ASSERT_GT(row, 0);
    const strlt_MZD r = GetMZDRow(row);
    TCiselKavra k;
    auto* hs = new TCisHs();
    // A set code whose base target is r.oHS and whose group is none.
    hs->SetPropertyStringByName(QStringLiteral("CISLO_HS"), QString::number(r.oHS * 10));
    k.cisHsMN()->AddElement(hs);
    DoplnMZDHospSoub1(&k);
    TMZDHospSoubMN* rows = k.MZDHospSoubMN();
    ASSERT_GT(rows->Count(), 0);
    for (int i = 0; i < rows->Count(); ++i) {
        const QString dr = rows->Get(i)->GetPropertyStringByName(QStringLiteral("DR_ZKR"));
        EXPECT_FALSE(dr.isEmpty());  // the list's closing comma gives no empty species
        EXPECT_GE(rows->Get(i)->GetPropertyLongIntByName(QStringLiteral("MZD")), 0);
    }
    // The container is asked for its rows again after the rebuild; the pointer taken before it is
    // not used any more.
    RozvinMZDHospSoub1(&k);
    EXPECT_NE(k.MZDHospSoubMN(), nullptr);
    EXPECT_GT(k.MZDHospSoubMN()->Count(), 0);
    // The rebuilt set must also be found among the container's own elements, not just be returned
    // by the accessor.
    EXPECT_GE(k.IndexOf(k.MZDHospSoubMN()), 0);
}

}  // namespace
