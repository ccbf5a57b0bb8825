/*
 * Tests the two script tools against a small world holding a string list, Log, and an entity, Box,
 * with children A, B and C. The scripts append to Log through its NextValue property, so its
 * contents show which runs took place and in what order. The fixture points the root directory at
 * a temporary folder, and puts the former root back afterwards.
 */
#include "gis/scriptrun/scriptrun.h"

#include "core/model/properties.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& s) { return s.toStdString(); }

class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        // Registration is repeated before each test; the guard inside RegisterScriptRunClasses
        // makes later calls return at once.
        RegisterScriptRunClasses();
        ASSERT_TRUE(dir.isValid());
        savedRoot = GetRootDirectory();
        SetRootDirectory(dir.path() + QLatin1Char('/'));
        world = new TWorld();
        world->Install();
        log = new TStringListElement();
        log->SetName(QStringLiteral("Log"));
        world->ObjectModel()->AddElement(log);
        box = new TOwnerEntity();
        box->SetName(QStringLiteral("Box"));
        world->ObjectModel()->AddElement(box);
        for (const char* n : {"A", "B", "C"}) {
            auto* e = new TOwnerEntity();
            e->SetName(QString::fromLatin1(n));
            box->AddElement(e);
        }
    }
    void TearDown() override
    {
        // Pending events are handled while the world still exists, and the world is uninstalled
        // before it is deleted so that nothing can reach it through World() in between.
        QCoreApplication::processEvents();
        SetWorld(nullptr);
        delete world;
        SetRootDirectory(savedRoot);
    }
    QTemporaryDir dir;
    QString savedRoot;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TWorld* world = nullptr;
    TStringListElement* log = nullptr;
    TOwnerEntity* box = nullptr;
};

TEST_F(ScriptRun, ForEachRunsTheScriptOncePerElementInOrder)
{
    TForEachDoScript each;
    each.SetLines({QStringLiteral("WORLD.ObjectModel.Log.NextValue = Name")});
    each.SetInput(box);
    each.DoIt();
    EXPECT_EQ(S(log->GetValuesString()), "A,B,C");
    // The loop leaves its last element, C at index 2, as the input.
    EXPECT_EQ(each.Input(), box->Get(2));

    // A non-entity input does nothing.
    TStringElement text;
    each.SetInput(&text);
    each.DoIt();
    EXPECT_EQ(log->Count(), 3);
}

TEST_F(ScriptRun, PositionsAndAutomaticVariables)
{
    TForEachDoScript each;
    EXPECT_EQ(S(each.NumberToPropertyName(0)), "ActualDirectory");
    EXPECT_EQ(S(each.NumberToPropertyName(1)), "FileName");
    EXPECT_EQ(S(each.NumberToPropertyName(2)), "NextAutoVar");
    EXPECT_EQ(S(each.NumberToPropertyName(7)), "NextAutoVar");
    // Each element written becomes a variable of its upper-cased name.
    ASSERT_TRUE(SetPublishedObjectProp(&each, QStringLiteral("NextAutoVar"), box));
    // A null element declares nothing, and the variable made just before stays usable by the
    // script below.
    each.SetNextAutoVar(nullptr);
    // BOX is the variable, found by its upper-cased name, and not the input, which is X during the
    // run.
    each.SetLines({QStringLiteral("WORLD.ObjectModel.Log.NextValue = BOX.Name")});
    TOwnerEntity one;
    auto* x = new TOwnerEntity();
    x->SetName(QStringLiteral("X"));
    // One child means one pass, so Log receives "Box" exactly once.
    one.AddElement(x);
    each.SetInput(&one);
    each.DoIt();
    EXPECT_EQ(S(log->GetValuesString()), "Box");

    TScriptTool tool;
    EXPECT_EQ(S(tool.NumberToPropertyName(0)), "Script");
    EXPECT_EQ(S(tool.NumberToPropertyName(1)), "Script");
}

// The script name carries no folder; it is found because SetUp made the temporary folder the root
// directory.
TEST_F(ScriptRun, ScriptToolRunsItsFileFromTheRoot)
{
    QFile f(dir.filePath(QStringLiteral("append.oil")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("WORLD.ObjectModel.Log.NextValue = \"ran\"\r\n");
    f.close();
    TScriptTool tool;
    tool.DoIt();  // no script: nothing
    EXPECT_EQ(log->Count(), 0);
    // The last of two positional arguments wins.
    SetPublishedPropText(&tool, tool.NumberToPropertyName(0), QStringLiteral("missing.oil"));
    // Both positions map to Script, so this overwrites missing.oil before anything runs.
    SetPublishedPropText(&tool, tool.NumberToPropertyName(1), QStringLiteral("append.oil"));
    tool.DoIt();
    EXPECT_EQ(S(log->GetValuesString()), "ran");
}

}  // namespace
