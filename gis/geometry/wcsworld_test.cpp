// The application's world carries the process palette, lists it as a child
// and never frees the process's own palette.
#include "gis/geometry/wcsworld.h"

#include <gtest/gtest.h>

namespace {

TEST(WCSWorld, ProcessPaletteIsListedAndSurvives)
{
    auto* palette = new TStringEntity();
    palette->SetName("palette");
    SetProcessColorPalette(palette);
    const quint32 h = ElementHandle(palette);
    {
        TWCSWorld world;
        EXPECT_EQ(world.ColorPalette(), palette);
        EXPECT_GE(world.IndexOf(palette), 0);
        EXPECT_EQ(world.GetPropertyStringByName("ColorPalette"), ElementHandleText(palette));
    }
    EXPECT_EQ(ElementFromHandle(h), palette);
    SetProcessColorPalette(nullptr);
    delete palette;
    TWCSWorld bare;
    EXPECT_EQ(bare.ColorPalette(), nullptr);
}

TEST(WCSWorld, WritingColorPaletteListsTheNewPalette)
{
    TWCSWorld world;
    auto* palette = new TStringEntity();
    world.SetPropertyStringByName("ColorPalette", ElementHandleText(palette));
    EXPECT_EQ(world.ColorPalette(), palette);
    EXPECT_EQ(world.IndexOf(palette), world.Count() - 1);
    world.SetColorPalette(palette);  // writing it again lists it once
    EXPECT_EQ(world.GetClassCount(&TStringEntity::StaticClass()), 1);
    // The world's lazily made children are the plain world's.
    EXPECT_NE(world.ObjectModel(), nullptr);
}

}  // namespace
