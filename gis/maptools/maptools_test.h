/*
 * Stands a link tool between fake windows and a small map, so that a test can send it messages and
 * read what came of them from plain public fields. The fixture registers the classes, adds the
 * tool, gives it the frame and then the map, and drains the queued messages before the test body
 * starts.
 */
#pragma once
// What the tests of the map tools share: a map frame that keeps its bitmap
// and what the tool set, a link tool drawing into it over a small map, and
// a tool that notes every message it sees.
#include "gis/maptools/linktool.h"
#include "gis/maptools/registration.h"
#include "gis/tools/fakewindows_test.h"
#include "gis/tools/tooltest_test.h"

#include <algorithm>

// Changes made by the tool end up in fields: the repaint count, the cursors and the tool handle.
class FakeFrame : public FakePart<TGraphicToolFrame> {
public:
    FakeFrame() : image(400, 300, QImage::Format_RGB32) { image.fill(Qt::white); }
    ~FakeFrame() override
    {
        // Announces the end of the bitmap through the same callback as a resize, while the image
        // member still exists.
        if (OnImageResizing) OnImageResizing();
    }
    QImage* ImageBitmap() override { return &image; }
    int ImageWidth() const override { return image.width(); }
    int ImageHeight() const override { return image.height(); }
    void RefreshImage() override { ++refreshes; }
    qint32 ImageCursor() const override { return cursor; }
    void SetImageCursor(qint32 c) override { cursor = c; }
    bool Dragging() const override { return dragging; }
    void SetDragCursor(qint32 c) override { dragCursor = c; }
    QPoint CursorImagePos() const override { return mouse; }
    TTool* Tool() const override { return dynamic_cast<TTool*>(ElementFromHandle(tool)); }
    void SetTool(TTool* t) override
    {
        // Null clears the handle, while a tool that is not a TDeviceTool is ignored and leaves the
        // earlier one in place.
        if (!t || dynamic_cast<TDeviceTool*>(t)) tool = ElementHandle(t);
    }
    void StartSizeMove() override { ++sizeMoves; }
    // Counts back down, so zero means that starts and ends were balanced.
    void EndSizeMove() override { --sizeMoves; }

    QImage image;
    quint32 tool = 0;
    qint32 cursor = 0, dragCursor = 0;
    bool dragging = false;
    QPoint mouse;
    int refreshes = 0;
    int sizeMoves = 0;
};

// Sees every message, handles none.
class SeeingTool : public TInterfaceTool {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        handled = false;
        if (message) seen.push_back(message->Message);
    }
    int CountOf(int number) const { return int(std::count(seen.begin(), seen.end(), number)); }
    std::vector<int> seen;
};

class LinkToolTest : public ToolsTest {
protected:
    void SetUp() override
    {
        ToolsTest::SetUp();
        RegisterMapToolClasses();
        link = new TGraphicLinkTool();
        main->AddTool(link);
        frame = std::make_unique<FakeFrame>();
        link->SetGFrame(frame.get());
        map = new TRectEntity();
        map->SetName("map");
        // The map measures 400 by 300 units, the proportions of the 400 by 300 pixel image.
        map->SetByDoubleRect({1000, 2000, 1400, 2300});
        world->WorkPlace()->AddElement(map);
        link->SetInput(map);
        DrainEngineMessages();
    }
    void TearDown() override
    {
        DrainEngineMessages();
        ToolsTest::TearDown();
        // The frame goes last because the link tool was given only a raw pointer to it.
        frame.reset();
    }
    TPageProjection* P() { return link->Projection(); }

    std::unique_ptr<FakeFrame> frame;
    TGraphicLinkTool* link = nullptr;
    TRectEntity* map = nullptr;
};
