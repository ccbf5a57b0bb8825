// The layer import form without its window: picked files become layer
// lines, the commands edit the current line's name and value, rows move,
// and the dialog tool answers with the rows on OK and with the input on
// Storno, asked through the user-interaction service.
#include "gis/exchange/modelscript/layerimport.h"

#include "core/registration.h"
#include "core/values/values.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

namespace layerimport_test {

TEST(LayerImportForm, PickedFilesBecomeLayerLines)
{
    // Three rows start empty, so the first three picks fill them in order and leave no gap.
    TLayerImportForm form(3);
    form.AddSource(QStringLiteral("/data/MAPA.BLK/TN.ARE"));
    form.AddSource(QStringLiteral("/data/ortofoto/X.TIF"));
    form.AddSource(QStringLiteral("/data/tab.dbf"));
    form.Current = 1;
    form.AddSource(QStringLiteral("/data/notes.txt"));  // every row below is full: a new last row
    // A file picked inside a block is stored as the block's folder, so TN.ARE drops out of the
    // path but still gives the kind ARE. The other picks keep their full path, with the kind RAS
    // for a TIF, TAB for a dbf and FILE for a txt.
    EXPECT_EQ(form.Rows,
        QStringList({QStringLiteral("ARE=/data/MAPA.BLK"), QStringLiteral("RAS=/data/ortofoto/X.TIF"),
            QStringLiteral("TAB=/data/tab.dbf"), QStringLiteral("FILE=/data/notes.txt")}));
    EXPECT_EQ(form.Lines().size(), 4);
}

TEST(LayerImportForm, CommandsEditTheCurrentLine)
{
    struct Case {
        // The text set into the current row before the command runs.
        const char* line;
        // A member pointer without arguments, which is why SetColor is tested apart below.
        void (TLayerImportForm::*command)();
        const char* result;
    };
    // Wildcard drops the plus sign, the folder and the base name, while ShortenPath keeps the
    // plus. ToggleInclude swaps "!" and "-" and leaves an "@" line alone. The use toggles write
    // FALSE only over a value of true in any case; any other line becomes TRUE under the new name.
    const Case cases[] = {
        {"ARE=+/data/MAPA.BLK", &TLayerImportForm::Wildcard, "ARE=*.BLK"},
        {"ARE=+/data/MAPA.BLK", &TLayerImportForm::ShortenPath, "ARE=+MAPA.BLK"},
        {"ARE=*.BLK", &TLayerImportForm::TogglePlus, "ARE=+*.BLK"},
        {"ARE=+*.BLK", &TLayerImportForm::TogglePlus, "ARE=*.BLK"},
        {"!DRUH=1,2", &TLayerImportForm::ToggleInclude, "-DRUH=1,2"},
        {"-DRUH=1,2", &TLayerImportForm::ToggleInclude, "!DRUH=1,2"},
        {"@COLOR=5", &TLayerImportForm::ToggleInclude, "@COLOR=5"},
        {"=1,2", &TLayerImportForm::ToggleExclude, "-=1,2"},
        {"ARE=X.BLK", &TLayerImportForm::ToggleUseColor, "@USECOLOR=TRUE"},
        {"@USECOLOR=true", &TLayerImportForm::ToggleUseColor, "@USECOLOR=FALSE"},
        {"@USESYMBOL=x", &TLayerImportForm::ToggleUseSymbol, "@USESYMBOL=TRUE"},
        {"ARE=X.BLK", &TLayerImportForm::SetSymbol, "@SYMBOL=0"},
        {"x=Druh > 3", &TLayerImportForm::SetCondition, "@CONDITION=Druh > 3"},
        {"x=1", &TLayerImportForm::SetDruh, "!DRUH=1"},
    };
    for (const Case& c : cases) {
        // A fresh form for each case, with a second row that must stay empty, shows that a command
        // touches the current row only.
        TLayerImportForm form(2);
        form.SetActualLayer(QString::fromUtf8(c.line));
        (form.*c.command)();
        EXPECT_EQ(form.ActualLayer(), QString::fromUtf8(c.result)) << c.line;
        EXPECT_EQ(form.Rows[1], QString());
    }
    TLayerImportForm colour(1);
    colour.SetActualLayer(QStringLiteral("@COLOR=abc"));
    // A value that is no number presets the colour dialog to 0.
    EXPECT_EQ(colour.ColorPreset(), 0);
    colour.SetColor(255);
    EXPECT_EQ(colour.ActualLayer(), QStringLiteral("@COLOR=255"));
    // Cancelling writes 0 instead of keeping the 255 set before.
    colour.SetColor(std::nullopt);
    EXPECT_EQ(colour.ActualLayer(), QStringLiteral("@COLOR=0"));
}

TEST(LayerImportForm, RowsMoveAndGoAway)
{
    TLayerImportForm form(3);
    form.Rows = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    form.MoveUp();  // nothing on the first row
    EXPECT_EQ(form.Rows.first(), QStringLiteral("a"));
    // Current follows the moved row, so "a" is still the current line at index 1.
    form.MoveDown();
    EXPECT_EQ(form.Rows, QStringList({"b", "a", "c"}));
    EXPECT_EQ(form.Current, 1);
    // The empty row takes the current index and pushes "a" down to index 2.
    form.InsertRow();
    EXPECT_EQ(form.Rows, QStringList({"b", "", "a", "c"}));
    // The first call removes the inserted row, the second removes "a", which has slid back into
    // index 1.
    form.DeleteRow();
    form.DeleteRow();
    EXPECT_EQ(form.Rows, QStringList({"b", "c"}));
    form.Current = 1;
    form.MoveDown();  // nothing on the last row
    EXPECT_EQ(form.Current, 1);
    TLayerImportForm one(1);
    one.Rows = {QStringLiteral("x")};
    // Deleting the only row leaves one empty row, so there is still a current line.
    one.DeleteRow();
    EXPECT_EQ(one.Rows, QStringList({QString()}));
}

TEST(LayerImportDialog, OkGivesTheRowsAndStornoTheInput)
{
    RegisterCoreClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    const auto input = [] {
        auto* list = new TStringListElement();
        // Sixty lines are more than the default 50 rows of the form, so the cut on OK can be seen.
        for (int i = 0; i < 60; ++i) list->AddString(QStringLiteral("ARE=B%1.BLK").arg(i));
        return list;
    };
    {
        TLayerImportDialog dialog;
        TStringListElement* in = input();
        dialog.SetInput(in);
        // The answer must be queued before DoIt, which asks for it while it runs.
        ui.queueYesNo(true);
        dialog.DoIt();
        std::unique_ptr<TStringListElement> out(dynamic_cast<TStringListElement*>(dialog.Output()));
        ASSERT_TRUE(out);
        ASSERT_EQ(out->Count(), 50);  // what the grid holds
        // Row 49 is the last one kept; its line ARE=B49.BLK comes back split at the equals sign.
        EXPECT_EQ(out->Get(49)->GetName(), QStringLiteral("ARE"));
        EXPECT_EQ(out->Get(49)->GetPropertyStringByName(QStringLiteral("Value")), QStringLiteral("B49.BLK"));
    }
    {
        TLayerImportDialog dialog;
        std::unique_ptr<TStringListElement> in(input());
        dialog.SetInput(in.get());
        // The window edits a row, and the user cancels.
        SetLayerImportShow([](TLayerImportForm& form, const QString&) {
            form.Rows[0] = QStringLiteral("LIN=edited");
            return false;
        });
        dialog.DoIt();
        // The installed function outlives this dialog, so it is removed before the next one, which
        // must ask the service again.
        SetLayerImportShow(nullptr);
        // Storno hands back the very input object with all 60 entries; the edit of row 0 stays in
        // the form, but the lines are split into names and values.
        EXPECT_EQ(dialog.Output(), in.get());
        EXPECT_EQ(in->Count(), 60);
        EXPECT_EQ(in->Get(0)->GetName(), QStringLiteral("ARE"));
        EXPECT_EQ(in->Get(0)->GetPropertyStringByName(QStringLiteral("Value")), QStringLiteral("B0.BLK"));
    }
    TLayerImportDialog none;
    ui.queueYesNo(false);
    none.DoIt();
    EXPECT_FALSE(none.Output());
}

}  // namespace layerimport_test
