/*
 * Drives the tool through a cancelled, a confirmed and a chooserless run, using a fake chooser
 * that records its starting colour and returns whatever answer holds. The chooser is shared by the
 * whole process, so it is saved first and restored last.
 */
#include "gis/mapmanager/colordialogtool.h"

#include "gis/mapmanager/mapmanager.h"

#include <gtest/gtest.h>

TEST(KavraColorDialog, ConfirmTakesTheColourCancelKeepsIt)
{
    TColorChooser saved = MapColorChooser();
    std::optional<qint32> answer;
    qint32 offered = -1;
    MapColorChooser() = [&](qint32 start) {
        offered = start;
        return answer;
    };
    TKavra_ColorDialog tool;
    tool.Color = 0x0000FF;
    tool.Result = true;
    tool.DoIt();  // cancelled
    EXPECT_EQ(offered, 0x0000FF);
    EXPECT_FALSE(tool.Result);
    EXPECT_EQ(tool.Color, 0x0000FF);
    answer = 0x00FF00;
    tool.DoIt();
    EXPECT_TRUE(tool.Result);
    EXPECT_EQ(tool.Color, 0x00FF00);
    // Without a dialog every choice is cancelled.
    MapColorChooser() = nullptr;
    tool.DoIt();
    EXPECT_FALSE(tool.Result);
    EXPECT_EQ(tool.Color, 0x00FF00);
    MapColorChooser() = saved;
}
