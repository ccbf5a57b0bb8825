// The default interpret script with every module of the program
// registered: each row whose element class and renderer are both
// registered maps an element of that class to a renderer of that name (so
// a row never names a class or a renderer wrongly), a row never has one
// without the other, and the labels and notes are drawn by their
// renderers. Here because the renderers of the table come from modules
// above the one that builds the script.
#include "gis/render/layers/defaultscript.h"

#include "app/modules/modules.h"
#include "core/model/registry.h"
#include "gis/engine/options.h"
#include "gis/render/interpret.h"
#include "gis/render/interpretscript.h"
#include "platform/ui/headlessui.h"
#include "platform/ui/userinteraction.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ProgramDefaultScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterProgramModules();
        rasters = RasterSupport();
    }
    void TearDown() override { SetRasterSupport(rasters); }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    bool rasters = false;
};

TEST_F(ProgramDefaultScript, EveryRowOfTheProgramMapsItsClassesToItsRenderer)
{
    SetRasterSupport(true);
    TUniversalOrvikScriptCreator creator;
    creator.DoIt();
    std::unique_ptr<TInterpretScript> script(dynamic_cast<TInterpretScript*>(creator.Output()));
    ASSERT_NE(script, nullptr);
    QStringList checked, halfThere;
    for (const TDefaultInterpretRow& row : DefaultInterpretTable()) {
        const QString interpret = row.interpret ? QString::fromLatin1(row.interpret) : QString();
        const bool hasInterpret = interpret.isEmpty() || GetKavraClass(interpret);
        for (const char* name : row.classes) {
            if (!name) continue;
            TElementClass cls = GetKavraClass(QString::fromLatin1(name));
            if (!cls || !hasInterpret) {
                // A module still to come brings both; only the sheets of
                // the state map series may be missing while their renderer
                // is there.
                if ((cls || hasInterpret) && qstrcmp(name, "TSMO_5") != 0)
                    halfThere << QString::fromLatin1(name);
                continue;
            }
            std::unique_ptr<TElement> element(cls->create());
            TInterpret* found = script->InterpretForElement(element.get());
            EXPECT_EQ(found ? found->ClassName() : QString(), interpret) << name;
            checked << QString::fromLatin1(name);
        }
    }
    EXPECT_TRUE(halfThere.isEmpty()) << "class or renderer missing: "
                                     << halfThere.join(QLatin1Char(' ')).toStdString();
    for (const char* name :
        {"TGeometryTextAnnotation", "Tgis_Note", "Tgis_PorostniSkupina", "TOrvikTextElement"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(name))) << name;
}

}  // namespace
