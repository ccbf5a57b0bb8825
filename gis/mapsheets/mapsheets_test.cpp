// Map sheets: their views and texts by name, the save text that beeps, and
// the explorer the main tool opens on the engine's map sheets.
#include "gis/mapsheets/mapsheets.h"
#include "gis/mapsheets/registration.h"

#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/enginedirs.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/views/views.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class MapSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMapSheetClasses();
        auto* view = new TView();
        view->SetName(QStringLiteral("Mapa"));
        sheet->AddElement(view);
        auto* title = new TText();
        title->SetName(QStringLiteral("Nazev"));
        sheet->AddElement(title);
        auto* frame = new TDrawRectangle();
        frame->SetName(QStringLiteral("Ramecek"));
        sheet->AddElement(frame);
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TmapSheet> sheet = std::make_unique<TmapSheet>();
};

TEST_F(MapSheets, ViewsAndTextsAreFoundByNameAndOnlyAsTheirKind)
{
    struct Case {
        const char* name;
        const char* view;  // name of the child found, "" for none
        const char* text;
    };
    const Case cases[] = {
        {"Mapa", "Mapa", ""},
        {"MAPA", "Mapa", ""},
        {"nazev", "", "Nazev"},
        {"Ramecek", "", ""},
        {"Legenda", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TView* view = sheet->GetViewByName(QString::fromUtf8(c.name));
        TText* text = sheet->GetTextByName(QString::fromUtf8(c.name));
        EXPECT_EQ(view ? view->GetName() : QString(), QString::fromUtf8(c.view));
        EXPECT_EQ(text ? text->GetName() : QString(), QString::fromUtf8(c.text));
    }
}

TEST_F(MapSheets, TheSaveTextBeepsAndIsKeptAndTheSheetIsADesktop)
{
    EXPECT_TRUE(SetPublishedPropText(sheet.get(), QStringLiteral("Save"), QStringLiteral("list 24-13")));
    EXPECT_EQ(GetPublishedPropText(sheet.get(), QStringLiteral("Save")), QStringLiteral("list 24-13"));
    EXPECT_EQ(sheet->Save(), QStringLiteral("list 24-13"));
    int beeps = 0;
    for (const auto& i : ui.interactions())
        if (i.kind == dx::ui::Interaction::Kind::Beep) ++beeps;
    EXPECT_EQ(beeps, 1);

    // Made by name, as scripts and model files make them, with the
    // desktop's white paper.
    for (const char* name : {"TMapSheetTemplate", "TmapSheet", "TMapSheets"}) {
        TElementClass cls = FindKavraClass(QString::fromLatin1(name));
        ASSERT_TRUE(cls) << name;
    }
    std::unique_ptr<TElement> made(CreateRegisteredElement(QStringLiteral("TMAPSHEET")));
    ASSERT_TRUE(dynamic_cast<TmapSheet*>(made.get()));
    EXPECT_TRUE(made->InheritsFrom(FindKavraClass(QStringLiteral("TDesktop"))));
    EXPECT_EQ(static_cast<TmapSheet*>(made.get())->BrushColor, 0xFFFFFF);
}

// The main tool, asked to explore the map sheets, posts the explorer's
// message with the object model's map sheets; without them, with none.
class ExploringTool : public TMainTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        if (message && message->Message == 39) explored.push_back(message->Data());
        TMainTool::HandleMessage(message, handled);
    }
    std::vector<TElement*> explored;
};

TEST_F(MapSheets, TheMainToolOpensTheExplorerOnTheMapSheetsOfTheObjectModel)
{
    RegisterCoreClasses();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString savedRoot = GetRootDirectory();
    SetRootDirectory(dir.path() + QLatin1Char('/'));
    auto* main = new ExploringTool();
    TWCSWorld* world = main->CreateWorld();

    // One pass delivers the request, the next the explorer's message the
    // request posted.
    main->PostMsg(153, main, nullptr, false);
    ProcessPendingMessages();
    ProcessPendingMessages();
    auto* sheets = new TMapSheets();
    world->ObjectModel()->AddElement(sheets);
    main->PostMsg(153, main, nullptr, false);
    ProcessPendingMessages();
    ProcessPendingMessages();
    ASSERT_EQ(main->explored.size(), 2u);
    EXPECT_EQ(main->explored[0], nullptr);
    EXPECT_EQ(main->explored[1], sheets);

    delete world;
    SetRootDirectory(savedRoot);
    ResetEngineServiceDirectory();
}

}  // namespace
