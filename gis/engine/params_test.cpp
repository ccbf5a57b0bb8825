// The script parameters in the world's object model.
#include "gis/engine/params.h"

#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/engine/registration.h"

#include <gtest/gtest.h>

namespace {

class ParamsTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineClasses();
        m_saved = World();
        SetWorld(&m_world);
    }
    void TearDown() override { SetWorld(m_saved); }
    TWorld m_world;
    TWorld* m_saved = nullptr;
};

}  // namespace

TEST_F(ParamsTest, ParametersLiveInTheObjectModel)
{
    EXPECT_EQ(GetParam(QStringLiteral("LHC_KOD")), QString());
    SetParam(QStringLiteral("LHC_KOD"), QStringLiteral("123456"));
    SetParam(QStringLiteral("Result"), QStringLiteral("0"));
    SetParam(QStringLiteral("lhc_kod"), QStringLiteral("654321"));  // the same parameter
    TStringListElement* list = ScriptParams();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, ScriptParams());
    EXPECT_EQ(list->GetName(), QStringLiteral("PARAMS"));
    EXPECT_EQ(m_world.ObjectModel()->FindElementName(QStringLiteral("PARAMS")), list);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(GetParam(QStringLiteral("LHC_KOD")), QStringLiteral("654321"));
    // Scripts see the same list by its name.
    EXPECT_EQ(list->GetStringByName(QStringLiteral("Result")), QStringLiteral("0"));
}

TEST_F(ParamsTest, BooleansAndTexts)
{
    struct Case {
        const char* text;  // as message 119 carries it
        const char* name;
        const char* value;
        bool applied;
        bool boolean;
    };
    const Case cases[] = {
        {"A = 1", "A", "1", true, false},
        {"Split=true", "Split", "true", true, true},
        {" DataFromKVR = TRUE ", "DataFromKVR", "TRUE", true, true},
        {"FileName=C:\\a=b.kvr", "FileName", "C:\\a=b.kvr", true, false},
        {"Empty=", "Empty", "", true, false},
        {"no equals sign", "no equals sign", "", false, false},
        {" = x", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SetParamFromText(QString::fromLatin1(c.text)), c.applied);
        EXPECT_EQ(GetParam(QString::fromLatin1(c.name)), QString::fromLatin1(c.value));
        EXPECT_EQ(GetParamAsBoolean(QString::fromLatin1(c.name)), c.boolean);
    }
}

TEST_F(ParamsTest, WithoutAWorldNothingIsKept)
{
    SetWorld(nullptr);
    EXPECT_EQ(ScriptParams(), nullptr);
    SetParam(QStringLiteral("A"), QStringLiteral("1"));
    EXPECT_EQ(GetParam(QStringLiteral("A")), QString());
    EXPECT_FALSE(GetParamAsBoolean(QStringLiteral("A")));
}
