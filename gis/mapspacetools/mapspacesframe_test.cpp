// The map sheet grids frame: the grid and overlap lines over the map, the
// names at the pointer, the sheet a name finds and the messages it answers.
#include "gis/mapspacetools/mapspacesframe.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/stream/saver.h"
#include "gis/mapspaces/registration.h"
#include "gis/mapspaces/smo.h"
#include "gis/processing/imports/model/transforms.h"
#include "gis/render/devices/device.h"
#include "gis/render/registration.h"
#include "gis/render/universal.h"
#include "gis/tools/interaction.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One recorded line, start then end, in the coordinates handed to the device; the tests compare
// them with model coordinates directly.
struct TStroke {
    double x1, y1, x2, y2;
};

// Stands in for a real drawing surface: it paints nothing and keeps the strokes in the order they
// were drawn, so a test can count them and read their positions.
class TLineDevice : public TDevice {
    KAVRA_CLASS(TLineDevice, TDevice)
public:
    void MoveTo(double x, double y) override { at = {x, y}; }
    // The pen stays where the last MoveTo put it, so several LineTo calls in a row are all
    // recorded from that one start.
    void LineTo(double x, double y) override { lines.push_back({at.X, at.Y, x, y}); }
    TDoubleCoord at;
    std::vector<TStroke> lines;
};
KAVRA_IMPLEMENT(TLineDevice, "MapSpacesFrameTest")

class GridsFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterRenderClasses();
        RegisterMapSpaceModuleClasses();
        RegisterMapSpaceToolClasses();
        QFile list(root.filePath(QStringLiteral("MAPLSMO.TXT")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // A heading line, then one 1:50000 sheet per line. The first four letters of the last
        // column come back as the abbreviation and the rest as the name: "ABCDPrvni" gives "ABCD"
        // and "Prvni".
        list.write("SL RA ZKR NAZEV\r\n10 20 ABCDPrvni\r\n11 20 EFGHDruhy\r\n");
        list.close();
        // The root must be set before a test first asks the frame for a sheet system, because the
        // systems are made or loaded at that moment.
        SetRootDirectory(root.path());
        device = new TLineDevice();
        device->Page()->SetRect(0, 0, 1000, 1000);
        device->Page()->SetClipRegion({0, 0, 1000, 1000});
        device->Page()->SetResolution(1, 1);
        frame.SetDevice(device);
    }
    void TearDown() override { SetRootDirectory(QString()); }
    // Puts a square of the model on the page and forgets earlier strokes, so only what is drawn
    // afterwards counts.
    void Show(double minX, double minY, double size)
    {
        device->Projection()->ChangeProjectionByRect({minX, minY, minX + size, minY + size}, device->Page());
        device->lines.clear();
    }
    // The x of each vertical stroke in drawing order. The exact comparison works because a
    // vertical line is given the same x at both ends.
    std::vector<double> Verticals() const
    {
        std::vector<double> xs;
        for (const TStroke& s : device->lines)
            if (s.x1 == s.x2) xs.push_back(s.x1);
        return xs;
    }

    // The members are destroyed in reverse order, so the frame goes before the temporary directory
    // and the headless user interface it was made under.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir root;
    TMapSpacesFrame frame;
    TLineDevice* device = nullptr;
};

}  // namespace

TEST_F(GridsFrame, GridLinesStartAtTheMultipleOfTheStepTowardZero)
{
    frame.ShowSMO = true;
    frame.ShowSMOScale = 0;  // any other scale: 1:5000
    Show(-7300, -7300, 6000);
    frame.DrawGrids(device);
    const std::vector<double> xs = Verticals();
    ASSERT_FALSE(xs.empty());
    // The view's own edges may differ a little from the asked rectangle.
    const TDoubleRect v = device->Projection()->CLipModelView();
    // Truncation moves a negative edge to the right: -7300 / 2500 is -2.92, which becomes -2 and
    // gives -5000, the first line inside the view. Rounding down would give -7500, outside it.
    EXPECT_EQ(xs.front(), std::trunc(v.MinX / 2500) * 2500);
    EXPECT_EQ(xs.front(), -5000);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_EQ(xs[i] - xs[i - 1], 2500);
    EXPECT_LE(xs.back(), v.MaxX);

    // The overlap lines at distance 0 lie on the grid lines.
    frame.ShowSMOOverlay = true;
    device->lines.clear();
    frame.DrawGrids(device);
    std::vector<double> all = Verticals();
    for (double x : all) EXPECT_EQ(std::fmod(x, 2500.0), 0.0) << x;
    // Even at distance 0 the overlap lines are strokes of their own, so the count grows though no
    // new position appears.
    EXPECT_GT(all.size(), xs.size());

    // With an overlap of 100 m the lines stand 100 m either side.
    frame.ShowSMOOverlayH = 100;
    device->lines.clear();
    frame.DrawGrids(device);
    all = Verticals();
    EXPECT_NE(std::find(all.begin(), all.end(), -5100.0), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), -4900.0), all.end());

    // The overlap is still switched on here, so this also checks that it is not drawn without the
    // grid.
    frame.ShowSMO = false;
    device->lines.clear();
    frame.DrawGrids(device);
    EXPECT_TRUE(device->lines.empty());
}

TEST_F(GridsFrame, TheGridIsDrawnWhenTheMapIsDone)
{
    frame.ShowSMO = true;
    frame.ShowSMOScale = 50000;
    Show(-300000, -420000, 60000);
    TUniversalInterpret renderer;
    // Hands a message straight to the frame, without a queue. The handler takes the pointer by
    // reference, so it gets the copy p, and m can still be deleted here whatever happens to p.
    auto send = [&](int number, TElement* sender) {
        auto* m = new TKavraMessage();
        m->CreateAll(number, sender, &frame, nullptr, false);
        bool handled = false;
        TKavraMessage* p = m;
        frame.HandleMessage(p, handled);
        delete m;
    };
    send(tm_Done, &renderer);
    EXPECT_TRUE(device->lines.empty());  // no drawing announced
    send(tm_ReView, nullptr);
    send(tm_Done, &frame);
    EXPECT_TRUE(device->lines.empty());  // not the renderer's end
    // No second tm_ReView is sent: the end reported by the wrong sender must leave the frame still
    // waiting for the renderer.
    send(tm_Done, &renderer);
    EXPECT_FALSE(device->lines.empty());

    frame.SetActive(true);
    EXPECT_TRUE(frame.Active());
    EXPECT_EQ(frame.SMOAbbreviations(), (QStringList {"ABCD", "EFGH"}));
    // Only a hide message that names the frame itself as sender closes it; the window sends
    // exactly that when the user closes it.
    send(tm_Hide, nullptr);
    EXPECT_TRUE(frame.Active());
    send(tm_Hide, &frame);
    EXPECT_FALSE(frame.Active());
}

TEST_F(GridsFrame, NamesAtThePointerAndTheSheetANameFinds)
{
    TSMO* smo = frame.SMO();
    ASSERT_NE(smo, nullptr);
    TSMO_50* s = smo->Get_SMO_50_ByAbbrev(QStringLiteral("ABCD"));
    ASSERT_NE(s, nullptr);
    frame.SetActive(true);
    // A point 100 m inside the maximum corner falls in the sheets numbered 0-0, because columns
    // and rows count from that corner.
    frame.ShowNamesAt(s->MaxX() - 100, s->MaxY() - 100);
    EXPECT_EQ(frame.SMONames(), (QStringList {"Prvni", "2", "ABCD 0-0", "ABCD 0-0", " / 2"}));
    // No cadastral system file: the pages say so.
    EXPECT_EQ(frame.GusterbergName(), QStringLiteral("Error"));
    // The origin lies in no listed sheet, so the names shrink to their separators, but the list
    // keeps its five entries.
    frame.ShowNamesAt(0, 0);
    EXPECT_EQ(frame.SMONames(), (QStringList {" ", "", " ", " ", " "}));

    TDoubleRect box;
    EXPECT_TRUE(frame.SMOFindRect(QStringLiteral("ABCD"), box));
    // Both combo fields are still empty and count as 0, which gives the 2500 by 2000 m sheet at
    // the maximum corner.
    EXPECT_EQ(box, (TDoubleRect {s->MaxX() - 2500, s->MaxY() - 2000, s->MaxX(), s->MaxY()}));
    frame.Combo_SMO_Col = QStringLiteral("9");
    frame.Combo_SMO_Row = QStringLiteral("9");
    EXPECT_TRUE(frame.SMOFindRect(QStringLiteral("ABCD"), box));
    // Number 9 is the tenth and last sheet each way: 10 * 2500 = 25000 m across and 10 * 2000 =
    // 20000 m down end exactly at the minimum corner.
    EXPECT_EQ(box, (TDoubleRect {s->MinX(), s->MinY(), s->MinX() + 2500, s->MinY() + 2000}));
    EXPECT_FALSE(frame.SMOFindRect(QStringLiteral("XXXX"), box));
    frame.FindSMOName(QStringLiteral("ABCD"));  // no map window: nothing happens
}

// A cadastral sheet system in the program root: the sheets shown are drawn
// over the map, their sections too when asked for.
TEST_F(GridsFrame, CadastralSheetsAreDrawnWithTheirSections)
{
    {
        // The system lives only in this block: it is saved to the file and gone before the frame
        // loads its own from there.
        TMaps_SK system;
        auto* sheet = new TMap_SK();
        sheet->SetName(QStringLiteral("VS-I-45"));
        dx::sheets::TSheetSK& s = sheet->Sheet();
        // The corners go round the outline in order, a square of 10 km that the view below shows
        // whole with 5 km to spare on each side.
        s.c1 = {-300000, -400000};
        s.c2 = {-290000, -400000};
        s.c3 = {-290000, -410000};
        s.c4 = {-300000, -410000};
        system.NextMap(sheet);
        system.Sort();
        system.UpdateAll();
        ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("VAV/Klady"))));
        SaveElementFile(&system, root.filePath(QStringLiteral("VAV/Klady/Gusterberg.kvr")));
    }
    Show(-305000, -415000, 20000);
    frame.DrawGrids(device);
    EXPECT_TRUE(device->lines.empty());  // not shown
    frame.ShowGusterberg = true;
    frame.DrawGrids(device);
    EXPECT_EQ(device->lines.size(), 4u);  // the outline
    device->lines.clear();
    frame.SetShowGusterbergSections(true);
    frame.DrawGrids(device);
    // Three and four inner lines divide the sheet into 4 by 5 parts, the 20 sections.
    EXPECT_EQ(device->lines.size(), 4u + 3u + 4u);  // and the columns and rows of sections
}
