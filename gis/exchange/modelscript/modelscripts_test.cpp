// Model scripts: the text form parsed (kinds in any case, items below the
// nearest layer, everything else dropped), written back and parsed again
// to the same layers, paths resolved in the data folder, and built into a
// model: block layers read through the block import with their items,
// kinds that match in upper case only, the compatibility mode, elements
// made by class name, the renderers of other projects' layers, the
// dynamic model of the data folders.
#include "gis/exchange/modelscript/modelscripts.h"

#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/exchange/orvik/blockwrite.h"
#include "gis/exchange/orvik/registration.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapmodel/registration.h"
#include "gis/render/registration.h"
#include "gis/render/universal.h"
#include "script/line/registration.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace modelscripts_test {

// The fixture owns the world and a temporary data folder that holds two empty blocks, A.BLK at its
// root and B.BLK one folder below, so that a mask with "+" has something to find on both levels.
class ModelScripts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before a script is parsed or built, since a script can name
        // the class of an element to make, as ELEMENT=TStringElement does below.
        RegisterCoreClasses();
        RegisterScriptLineClasses();
        RegisterGeometryClasses();
        RegisterExchangeClasses();
        RegisterExchangeOrvikClasses();
        RegisterMapModelClasses();
        RegisterRenderClasses();
        RegisterExchangeModelScriptClasses();
        SetWorld(&world);
        // A fatal failure here leaves SetUp and keeps the test body from running, so no test works
        // on a folder that could not be made.
        ASSERT_TRUE(dir.isValid());
        dx::orvik::CreateEmptyBlock(dir.filePath(QStringLiteral("A.BLK")));
        dx::orvik::CreateEmptyBlock(dir.filePath(QStringLiteral("sub/B.BLK")));
    }
    // The world is a member of the fixture, so the global pointer to it has to go before the
    // fixture does.
    void TearDown() override { SetWorld(nullptr); }

    // Parses the lines in the data folder; the caller owns the script.
    std::unique_ptr<TModelScript> Parse(const QStringList& lines)
    {
        // The lines are fed one by one before DoIt; the round trip test uses the other way in, a
        // string list given to SetInput.
        TModelScriptCreator creator;
        creator.DataDirectory = dir.path();
        for (const QString& l : lines) creator.NextLayer(l);
        creator.DoIt();
        // An output of another type gives a null pointer, which is why the tests assert the script
        // before they use it.
        return std::unique_ptr<TModelScript>(dynamic_cast<TModelScript*>(creator.Output()));
    }
    // Gives a layer's items as "name=value" in their stored order, so one comparison checks names,
    // values and order; a layer without properties gives an empty list.
    QStringList Items(TLayerScript* layer)
    {
        QStringList out;
        TEntity* items = layer->GetProperties();
        for (int i = 0; items && i < items->Count(); ++i)
            out << items->Get(i)->GetName() + QLatin1Char('=')
                    + items->Get(i)->GetPropertyStringByName(QStringLiteral("Value"));
        return out;
    }

    TWorld world;
    QTemporaryDir dir;
};

TEST_F(ModelScripts, LinesAreParsedWrittenBackAndParsedAgain)
{
    // Nine lines go in and five survive. The first @COLOR=1 has no layer above it and is dropped,
    // as are the NAZEV line and the one without an equals sign. " @COLOR = 255" loses the spaces
    // around its name and its value.
    auto script
        = Parse({QStringLiteral("@COLOR=1"), QStringLiteral("ARE=+*.BLK"), QStringLiteral(" @COLOR = 255"),
            QStringLiteral("!DRUH=1,5"), QStringLiteral("NAZEV=x"), QStringLiteral("no equals sign"),
            QStringLiteral("lin=A.BLK"), QStringLiteral("VAV=x"), QStringLiteral("@TRANSPARENCY=20")});
    ASSERT_TRUE(script);
    ASSERT_EQ(script->Count(), 2);
    auto* are = dynamic_cast<TLayerScript*>(script->Get(0));
    auto* lin = dynamic_cast<TLayerScript*>(script->Get(1));
    ASSERT_TRUE(are && lin);
    EXPECT_EQ(are->GetName(), QStringLiteral("ARE"));
    // The kind is recognised in lower case too, but its name keeps the case it was written in.
    EXPECT_EQ(lin->GetName(), QStringLiteral("lin"));
    EXPECT_EQ(Items(are), QStringList({QStringLiteral("@COLOR=255"), QStringLiteral("!DRUH=1,5")}));
    // The VAV line is no layer here: its item went to the layer above.
    EXPECT_EQ(Items(lin), QStringList({QStringLiteral("@TRANSPARENCY=20")}));
    // "+" searches the folder and its subfolders.
    QStringList found = are->PathNames();
    // The paths are brought to forward slashes and sorted, so the comparison depends neither on
    // the separator nor on the order in which the search meets the folders.
    for (QString& p : found) p = QDir::cleanPath(QString(p).replace(QLatin1Char('\\'), QLatin1Char('/')));
    found.sort();
    EXPECT_EQ(found,
        QStringList({dir.filePath(QStringLiteral("A.BLK")), dir.filePath(QStringLiteral("sub/B.BLK"))}));

    TStringListFromModelScript back;
    // The script stays owned by the test, and it has to live on because the layers in it are
    // compared with the copy at the end.
    back.SetInput(script.get());
    back.DoIt();
    std::unique_ptr<TStringListElement> lines(dynamic_cast<TStringListElement*>(back.Output()));
    ASSERT_TRUE(lines);
    QStringList text;
    for (int i = 0; i < lines->Count(); ++i)
        text << lines->Get(i)->GetPropertyStringByName(QStringLiteral("Value"));
    // The writer puts a layer's line first and its items right below it, the order the parser
    // needs to hang the items on the same layer again.
    EXPECT_EQ(text,
        QStringList({QStringLiteral("ARE=+*.BLK"), QStringLiteral("@COLOR=255"), QStringLiteral("!DRUH=1,5"),
            QStringLiteral("lin=A.BLK"), QStringLiteral("@TRANSPARENCY=20")}));
    TModelScriptCreator again;
    again.SetInput(lines.get());
    again.DataDirectory = dir.path();
    again.DoIt();
    std::unique_ptr<TModelScript> copy(dynamic_cast<TModelScript*>(again.Output()));
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->Count(), 2);
    EXPECT_EQ(Items(dynamic_cast<TLayerScript*>(copy->Get(0))), Items(are));
    // Description holds the text to the right of the layer's equals sign.
    EXPECT_EQ(dynamic_cast<TLayerScript*>(copy->Get(1))->Description, QStringLiteral("A.BLK"));
}

TEST_F(ModelScripts, TheBuilderReadsBlocksIntoInterpretLayers)
{
    // The three entries of the script become three children of the model in the same order: the
    // ARE layer, the lin layer and the element made by class name.
    auto script = Parse({QStringLiteral("ARE=+*.BLK"), QStringLiteral("@COLOR=255"),
        QStringLiteral("@USECOLOR=true"), QStringLiteral("-DRUH=3"), QStringLiteral("lin=A.BLK"),
        QStringLiteral("ELEMENT=TStringElement"), QStringLiteral("@Value=hello")});
    ASSERT_TRUE(script);
    TModelByScriptCreator builder;
    builder.SetInput(script.get());
    builder.DoIt();
    std::unique_ptr<TRectEntity> model(dynamic_cast<TRectEntity*>(builder.Output()));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->Count(), 3);
    auto* areas = dynamic_cast<TInterpretLayer*>(model->Get(0));
    ASSERT_TRUE(areas);
    EXPECT_EQ(areas->LayerType, QStringLiteral("ARE"));
    // 255 is 0x0000FF, pure red, as the engine keeps red in the lowest byte.
    EXPECT_EQ(areas->Color(), 255);
    EXPECT_TRUE(areas->UseColor());
    // The mask finds A.BLK and sub/B.BLK. Both are empty, yet each still gives its collection.
    ASSERT_EQ(areas->Count(), 2);  // one collection a block
    auto* collection = dynamic_cast<TAreaCollection*>(areas->Get(0));
    ASSERT_TRUE(collection);
    EXPECT_TRUE(collection->GetName().endsWith(QStringLiteral(" ARE")));
    EXPECT_EQ(collection->Color, 255);  // the items are the collection's properties too
    // "lin" is no kind the builder reads: an empty layer, without colour.
    auto* lin = dynamic_cast<TInterpretLayer*>(model->Get(1));
    ASSERT_TRUE(lin);
    EXPECT_EQ(lin->Count(), 0);
    EXPECT_FALSE(lin->UseColor());
    EXPECT_EQ(lin->GetName(), QStringLiteral("A.BLK"));
    // The "@Value" item under an ELEMENT line sets the property of that name on the new element.
    EXPECT_EQ(model->Get(2)->GetPropertyStringByName(QStringLiteral("Value")), QStringLiteral("hello"));

    // The compatibility mode puts an opaque layer's sources in the model.
    TModelByScriptCreator old;
    // The same script is built a second time by a fresh builder. Children 0 and 1 are now the
    // collections of the two blocks themselves, with no interpret layer around them.
    old.Compatibility30 = true;
    old.SetInput(script.get());
    old.DoIt();
    std::unique_ptr<TRectEntity> flat(dynamic_cast<TRectEntity*>(old.Output()));
    ASSERT_TRUE(flat);
    EXPECT_TRUE(dynamic_cast<TAreaCollection*>(flat->Get(0)));
    EXPECT_TRUE(dynamic_cast<TAreaCollection*>(flat->Get(1)));
}

TEST_F(ModelScripts, OtherProjectsLayersChooseTheirRenderers)
{
    struct Case {
        const char* vrstva;
        const char* interpret;
        const char* cls;
    };
    // Several rows share a prefix and differ in the ending: ARE_X_TEZ and ARE_X_plt get renderers
    // of their own while plain ARE_X gets the general one, so the endings have to win over the
    // prefix. A name that fits nothing, such as XYZ, gives two empty names.
    const Case cases[] = {
        {"LIN_X", "TZozuzodorOdoLinii", "TOrvikLineElement"},
        {"txt_a_psk", "TGeometryTextAnnotationInterpret", "TGeometryTextAnnotation"},
        {"TXT_A", "TZozuzodorOdoTextu", "TOrvikTextElement"},
        {"ARE_X_TEZ", "TTEZPlochaInterpret", "TTEZPlocha"},
        {"ARE_X_plt", "Tgis_LTInterpret", "Tgis_LT"},
        {"ARE_X", "TZozuzodorOdoPloch", "TOrvikAreaElement"},
        {"TILE_1", "TGis_KavraTilesLayerInterpret", "TGis_KavraTilesLayer"},
        {"XYZ", "", ""},
    };
    for (const Case& c : cases) {
        const TProjectLayerClasses got = ProjectLayerClasses(QString::fromLatin1(c.vrstva));
        // The layer name is added to the message because the loop goes on after a failed row.
        EXPECT_EQ(got.InterpretName, QString::fromLatin1(c.interpret)) << c.vrstva;
        EXPECT_EQ(got.LayerClassName, QString::fromLatin1(c.cls)) << c.vrstva;
    }
}

TEST_F(ModelScripts, TheDynamicModelBuildsOneFolderAtATime)
{
    auto script = Parse({QStringLiteral("ARE=+*.BLK")});
    ASSERT_TRUE(script);
    TModelScriptToDynamicModel split;
    split.SetInput(script.get());
    split.DoIt();
    std::unique_ptr<TDynamicModel> dynamic(dynamic_cast<TDynamicModel*>(split.Output()));
    ASSERT_TRUE(dynamic);
    // One mask line is split by folder: the root with A.BLK and sub with B.BLK make two parts.
    ASSERT_EQ(dynamic->Count(), 2);
    // While the model is inactive, ModelAt hands out the part's script; once Active is set, it
    // hands out the model built from it.
    EXPECT_FALSE(dynamic->Active);
    EXPECT_TRUE(dynamic_cast<TModelScript*>(dynamic->ModelAt(0)));
    dynamic->Active = true;
    TElement* first = dynamic->ModelAt(0);
    ASSERT_TRUE(dynamic_cast<TRectEntity*>(first));
    // Asking again for the current index gives the same object, so the model is not built twice.
    EXPECT_EQ(dynamic->ModelAt(0), first);
    EXPECT_EQ(dynamic->ActualIndex(), 0);
    TElement* second = dynamic->ModelAt(1);
    ASSERT_TRUE(second);
    // The actual index follows the model asked for last.
    EXPECT_EQ(dynamic->ActualIndex(), 1);
}

}  // namespace modelscripts_test
