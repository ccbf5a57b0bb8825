// The engine messages that open a window of the engine do so with every
// module of the program registered: the explorer along children (39) and
// owners (40), the property editor (63), the script window (88), the block
// import (102) and the explorer of the map sheets (153).
#include "app/modules/modules.h"
#include "core/model/messages.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/exchange/modelscript/layerimport.h"
#include "gis/geometry/wcsworld.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the program's script window: it notes the element it is given and opens nothing,
// so a test can check what message 88 passed on. The pointers are not owned.
class ScriptWindows : public TMainToolWindows {
public:
    void OpenScriptWindow(TElement* element) override { opened.push_back(element); }
    std::vector<TElement*> opened;
};

// A new fixture object serves each test, so the tools counted by ToolsOf come from that test's own
// main tool. The root directory and the windows object are shared settings; SetUp keeps their old
// values and TearDown puts them back.
class EngineMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterProgramModules();
        ASSERT_TRUE(dir.isValid());
        savedRoot = GetRootDirectory();
        // QTemporaryDir::path() ends without a slash, so one is added.
        SetRootDirectory(dir.path() + QLatin1Char('/'));
        main = new TMainTool();
        world = main->CreateWorld();
        previousWindows = SetMainToolWindows(&windows);
    }
    void TearDown() override
    {
        // The callbacks of the block import test capture its local variables by reference; left
        // installed, they would refer to variables that are gone.
        SetLayerImportShow(nullptr);
        SetMainToolWindows(previousWindows);
        // Drained while the world still exists, since a message left in the queue may carry a
        // pointer to one of its elements.
        DrainEngineMessages();
        delete world;
        SetRootDirectory(savedRoot);
        ResetEngineServiceDirectory();
    }
    void Post(int number, TElement* data)
    {
        main->PostMsg(number, main, data, false);
        // Handles the message before returning, so a test can check its effect on the next line.
        DrainEngineMessages();
    }
    // The tools of the main tool of that class, in order.
    std::vector<TTool*> ToolsOf(const char* className)
    {
        std::vector<TTool*> found;
        // Index order is kept, so the explorer opened first is found first. The class name must
        // match exactly.
        for (int i = 0; i < main->ToolCount(); ++i)
            if (TTool* t = main->Tool(i); t && t->ClassName() == QLatin1String(className)) found.push_back(t);
        return found;
    }

    QTemporaryDir dir;
    QString savedRoot;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    ScriptWindows windows;
    TMainToolWindows* previousWindows = nullptr;
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

TEST_F(EngineMessages, ExplorersPropertyEditorAndScriptWindowOpenOnTheirElement)
{
    TElement* model = world->ObjectModel();
    Post(39, model);
    Post(40, model);
    std::vector<TTool*> explorers = ToolsOf("TExplorer");
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(explorers.size(), 2u);
    EXPECT_EQ(explorers[0]->Input(), model);
    EXPECT_EQ(explorers[0]->GetPropertyStringByName("ShowOwners"), QStringLiteral("False"));
    EXPECT_EQ(explorers[1]->GetPropertyStringByName("ShowOwners"), QStringLiteral("True"));
    EXPECT_EQ(explorers[1]->GetPropertyStringByName("Caption"), QStringLiteral("Model vlastníků"));

    Post(63, model);
    std::vector<TTool*> editors = ToolsOf("TObjectPropertyEditor");
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0]->Input(), model);

    Post(88, model);
    // Without an element the script window is expected to open on the world, as the second entry
    // checks.
    Post(88, nullptr);
    ASSERT_EQ(windows.opened.size(), 2u);
    EXPECT_EQ(windows.opened[0], model);
    EXPECT_EQ(windows.opened[1], static_cast<TElement*>(world));
}

TEST_F(EngineMessages, TheMapSheetsAreExploredThroughMessage39)
{
    TElement* sheets = CreateRegisteredElement(QStringLiteral("TMapSheets"));
    ASSERT_NE(sheets, nullptr);
    world->ObjectModel()->AddElement(sheets);
    // The message carries no element, so the sheets must be found in the object model.
    Post(153, nullptr);
    std::vector<TTool*> explorers = ToolsOf("TExplorer");
    ASSERT_EQ(explorers.size(), 1u);
    EXPECT_EQ(explorers[0]->Input(), sheets);
}

TEST_F(EngineMessages, TheBlockImportOpensTheLayerImportAtTheDataDirectory)
{
    main->Options()->DataDirectory = dir.path();
    QString shownAt;
    int shown = 0;
    // Cancelled: no model.
    SetLayerImportShow([&](TLayerImportForm&, const QString& initialDir) {
        ++shown;
        shownAt = initialDir;
        return false;
    });
    Post(102, nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownAt, dir.path());
    EXPECT_EQ(world->ObjectModel()->FindElementName(QStringLiteral("DATA")), nullptr);

    // Confirmed with a line of the block folder: the model built from it
    // joins the object model as "DATA".
    SetLayerImportShow([&](TLayerImportForm& form, const QString&) {
        ++shown;
        form.Rows[0] = QStringLiteral("LIN=") + dir.path() + QStringLiteral("/*.LIN");
        return true;
    });
    Post(102, nullptr);
    // The count runs on from the cancelled import, hence 2.
    EXPECT_EQ(shown, 2);
    EXPECT_NE(world->ObjectModel()->FindElementName(QStringLiteral("DATA")), nullptr);
}

}  // namespace
