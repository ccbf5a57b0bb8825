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

int g_initialized = 0;
TStringEntity* g_madePalette = nullptr;

// What rendering installs: the palette made once, refilled every time.
void InitPalette()
{
    ++g_initialized;
    if (!ProcessColorPalette()) {
        g_madePalette = new TStringEntity();
        SetProcessColorPalette(g_madePalette);
    }
    g_madePalette->SetValue(QStringLiteral("16 default colours"));
}

TEST(WCSWorld, EveryNewWorldHasThePalettePreparedFirst)
{
    SetColorPaletteInitializer(&InitPalette);
    {
        TWCSWorld first;
        EXPECT_EQ(g_initialized, 1);
        ASSERT_NE(g_madePalette, nullptr);
        EXPECT_EQ(first.ColorPalette(), g_madePalette);
        g_madePalette->SetValue(QStringLiteral("changed"));
        TWCSWorld second;
        EXPECT_EQ(g_initialized, 2);
        EXPECT_EQ(second.ColorPalette(), g_madePalette);
        EXPECT_EQ(g_madePalette->Value(), QStringLiteral("16 default colours"));
    }
    SetColorPaletteInitializer(nullptr);
    SetProcessColorPalette(nullptr);
    delete g_madePalette;
    TWCSWorld bare;
    EXPECT_EQ(g_initialized, 2);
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
