// The record columns that read through the rule hooks.
#include "forest/records/rulehooks.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

// Puts the hooks back as they were, whatever the test installed.
class RuleHookColumns : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        // Saved after registration, so TearDown also gives back any hook that registration
        // installed. The table is shared by the whole program, and a hook left behind would answer
        // in other tests.
        saved = RuleHooks();
        RuleHooks() = TRuleHooks {};
    }
    void TearDown() override { RuleHooks() = saved; }
    TRuleHooks saved;
};

TEST_F(RuleHookColumns, WithoutHooksTextsAreEmptyAndNumbersZero)
{
    // Neither record has an owner or stored values; the columns must cope with both.
    TEtaz storey;
    TPorostniSkupina group;
    EXPECT_EQ(storey.GetPropertyStringByName(S("HSdleZatwinNas")), QString());
    EXPECT_EQ(storey.GetPropertyStringByName(S("HSdleZatwinNasStary")), QString());
    EXPECT_EQ(storey.GetPropertyStringByName(S("zasahDlePHS")), QString());
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("ProcHlavDrKtgPhs")), 0);
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("ProcPodpurDrKtgPhs")), 0);
    EXPECT_EQ(group.GetPropertyStringByName(S("PrvniMistoPSKDleTalvoRSH")), QString());
}

TEST_F(RuleHookColumns, InstalledHooksAnswerAndWritesChangeNothing)
{
    // Built from the record's own HS, so "H41" below shows that the column passes on the very
    // storey it is read from.
    RuleHooks().HSdleZatwinNas = [](TEtaz* e) { return S("H") + e->Texts().Get(TEtaz_FHS); };
    RuleHooks().ProcHlavDrKtgPhs = [](TEtaz*) { return qint32(42); };
    RuleHooks().PrvniMistoPSKDleTalvoRSH = [](TPorostniSkupina*) { return S("2"); };
    TEtaz storey;
    storey.SetPropertyStringByName(S("HS"), S("41"));
    EXPECT_EQ(storey.GetPropertyStringByName(S("HSdleZatwinNas")), S("H41"));
    // The column takes the write without an error but keeps nothing: HS must still be "41", not
    // "99".
    storey.SetPropertyStringByName(S("HSdleZatwinNas"), S("99"));
    EXPECT_EQ(storey.GetPropertyStringByName(S("HS")), S("41"));
    EXPECT_EQ(storey.GetPropertyLongIntByName(S("ProcHlavDrKtgPhs")), 42);
    TPorostniSkupina group;
    EXPECT_EQ(group.GetPropertyStringByName(S("PrvniMistoPSKDleTalvoRSH")), S("2"));
}

}  // namespace
