// The design-file import tool on a drawing written by ogr2ogr from a layer
// of our own: the lines come back with their vertices on their levels, the
// labels as Orvik texts or as temporary texts.
#include "gis/processing/imports/model/dgnimport.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/coordinate.h"
#include "gis/geometry/geometry.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcs.h"
#include "gis/geometry/wcsworld.h"
#include "gis/processing/imports/dgnfile.h"
#include "gis/processing/imports/model/designfile_test.h"
#include "gis/processing/imports/model/parcelimport.h"
#include "gis/render/textdocument.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class DesignFileImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterParcelImportClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override
    {
        DrainEngineMessages();
        scope.reset();
        world.reset();
    }
    // Reads the file as a script sets the tool up; the caller owns the
    // levels.
    std::unique_ptr<TRectEntity> Read(const QString& file, bool tmpTexts)
    {
        std::unique_ptr<TDGNImport> tool(new TDGNImport());
        tool->SetPropertyStringByName(QStringLiteral("FileName"), file);
        tool->SetPropertyStringByName(
            QStringLiteral("AsTMPText"), tmpTexts ? QStringLiteral("True") : QStringLiteral("False"));
        tool->DoIt();
        std::unique_ptr<TRectEntity> levels(tool->Levels());
        tool->SetOutput(nullptr);
        return levels;
    }
    static std::vector<TDoubleCoord> Vertices(TElement* e)
    {
        auto* line = dynamic_cast<TOrvikLineElement*>(e);
        auto* shape = line ? dynamic_cast<TPolyLineElement*>(line->GetGeometry()) : nullptr;
        if (!shape) return {};
        const auto v = shape->CoordsView();
        return {v.begin(), v.end()};
    }

    QTemporaryDir dir;
    std::unique_ptr<TWorld> world;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
};

TEST_F(DesignFileImport, LinesAndTextsOnTheirLevels)
{
    const std::vector<std::vector<TDoubleCoord>> source {
        {{-745100, -1045000}, {-745200, -1045000}, {-745200, -1044900.5}},
        {{-745100.25, -1045000}, {-745000, -1044999.75}},
        {{-745300, -1045300}, {-745350, -1045310}, {-745400, -1045300}, {-745450, -1045333}},
    };
    const int levels[] = {10, 10, 12};
    QByteArray csv = "WKT,lev,lab\n";
    for (size_t i = 0; i < source.size(); ++i) {
        QStringList xy;
        for (const TDoubleCoord& c : source[i])
            xy << QString::number(c.X, 'f', 3) + QLatin1Char(' ') + QString::number(c.Y, 'f', 3);
        csv += "\"LINESTRING (" + xy.join(QLatin1Char(',')).toUtf8() + ")\"," + QByteArray::number(levels[i])
            + ",\n";
    }
    csv += "\"POINT (-745150 -1044950)\",20,125/3\n";
    QString file, why;
    ASSERT_TRUE(DesignFile(dir.path(), csv, file, why)) << why.toStdString();

    std::unique_ptr<TRectEntity> read = Read(file, false);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Name(), file);
    // Only the used levels are left.
    ASSERT_EQ(read->Count(), 3);
    auto* l10 = dynamic_cast<TEntity*>(read->FindElementName(QStringLiteral("Level 10")));
    auto* l12 = dynamic_cast<TEntity*>(read->FindElementName(QStringLiteral("Level 12")));
    auto* l20 = dynamic_cast<TEntity*>(read->FindElementName(QStringLiteral("Level 20")));
    ASSERT_TRUE(l10 && l12 && l20);
    ASSERT_EQ(l10->Count(), 2);
    ASSERT_EQ(l12->Count(), 1);
    const std::vector<std::vector<TDoubleCoord>> got {
        Vertices(l10->Get(0)), Vertices(l10->Get(1)), Vertices(l12->Get(0))};
    for (size_t i = 0; i < source.size(); ++i) {
        ASSERT_EQ(got[i].size(), source[i].size()) << i;
        for (size_t k = 0; k < source[i].size(); ++k) {
            // A unit of resolution is a millimetre.
            EXPECT_NEAR(got[i][k].X, source[i][k].X, 1e-3) << i << ":" << k;
            EXPECT_NEAR(got[i][k].Y, source[i][k].Y, 1e-3) << i << ":" << k;
        }
    }
    auto* line = static_cast<TOrvikLineElement*>(l10->Get(0));
    EXPECT_EQ(line->Cislo, 1);
    EXPECT_EQ(line->Presnost, 9);
    auto* text = dynamic_cast<TOrvikTextElement*>(l20->Get(0));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), QStringLiteral("125/3"));
    EXPECT_EQ(text->TextMode, 1);
    EXPECT_NEAR(text->StartPoint()->GetX(), -745150, 1e-3);
    EXPECT_NEAR(text->StartPoint()->GetY(), -1044950, 1e-3);
    EXPECT_GT(text->Height, 0);
    // The container covers every line.
    EXPECT_NEAR(read->MinX(), -745450, 1e-3);
    EXPECT_NEAR(read->MaxY(), -1044900.5, 1e-3);

    // As temporary texts for the parcel builder.
    std::unique_ptr<TRectEntity> tmp = Read(file, true);
    auto* t20 = dynamic_cast<TEntity*>(tmp->FindElementName(QStringLiteral("Level 20")));
    ASSERT_TRUE(t20);
    auto* t = dynamic_cast<TtmpText*>(t20->Get(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Text, QStringLiteral("125/3"));
    EXPECT_EQ(t->FontName, QStringLiteral("Arial"));
    EXPECT_NEAR(t->AbsRefX(), -745150, 1e-3);
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

// A temporary text takes the paragraph style named by its font number:
// font name, font style, colour and size; a colour of the tool's own wins
// over the style's, and a text of another font keeps the plain style.
TEST_F(DesignFileImport, TemporaryTextsTakeTheirFontsParagraphStyle)
{
    QString file, why;
    ASSERT_TRUE(DesignFile(dir.path(), "WKT,lev,lab\n\"POINT (-745150 -1044950)\",20,125/3\n", file, why))
        << why.toStdString();
    // The font number the other program gave the text.
    QByteArray bytes;
    ASSERT_TRUE(dx::dgn::OpenDgn(file, &bytes, &why));
    const dx::dgn::TDgnDrawing drawing = dx::dgn::ReadDgn(bytes);
    ASSERT_EQ(drawing.elements.size(), 1u);
    const int font = drawing.elements[0].font;

    TEntity styles;
    auto* style = new textdoc::TParagraphStyle();
    style->SetName(QString::number(font));
    style->FontName = QStringLiteral("Times New Roman");
    style->FontStyle = 3;  // bold and italic
    style->TextColor = 255;
    style->TextSize = 12;
    styles.AddElement(style);
    auto* other = new textdoc::TParagraphStyle();
    other->SetName(QString::number(font + 1));
    other->FontStyle = 8;
    styles.AddElement(other);

    struct Case {
        qint32 tmpColor;
        qint32 wantColor;
    } cases[] = {{0, 255}, {7, 7}};
    for (const Case& c : cases) {
        TDGNImport tool;
        tool.FileName = file;
        tool.AsTMPText = true;
        tool.TMPTextColor = c.tmpColor;
        tool.SetTextStyles(&styles);
        tool.DoIt();
        std::unique_ptr<TRectEntity> levels(tool.Levels());
        tool.SetOutput(nullptr);
        auto* level = dynamic_cast<TEntity*>(levels->FindElementName(QStringLiteral("Level 20")));
        ASSERT_TRUE(level);
        auto* t = dynamic_cast<TtmpText*>(level->Get(0));
        ASSERT_TRUE(t);
        EXPECT_EQ(t->FontCode, font);
        EXPECT_EQ(t->FontName, QStringLiteral("Times New Roman"));
        EXPECT_EQ(t->FontStyle, 3) << c.tmpColor;
        // Scripts read it as they read the style's.
        EXPECT_EQ(t->GetPropertyStringByName(QStringLiteral("FontStyle")),
            style->GetPropertyStringByName(QStringLiteral("FontStyle")));
        EXPECT_EQ(t->TextColor, c.wantColor);
        EXPECT_DOUBLE_EQ(t->TextSize, 12);
    }
    // Without a style of the font: Arial and no font style.
    style->SetName(QStringLiteral("none"));
    TDGNImport plain;
    plain.FileName = file;
    plain.AsTMPText = true;
    plain.SetTextStyles(&styles);
    plain.DoIt();
    std::unique_ptr<TRectEntity> levels(plain.Levels());
    plain.SetOutput(nullptr);
    auto* level = dynamic_cast<TEntity*>(levels->FindElementName(QStringLiteral("Level 20")));
    ASSERT_TRUE(level);
    auto* t = dynamic_cast<TtmpText*>(level->Get(0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->FontName, QStringLiteral("Arial"));
    EXPECT_EQ(t->FontStyle, 0);
    EXPECT_EQ(t->TextColor, 0);
}

TEST_F(DesignFileImport, NoFileNameNoFile)
{
    TDGNImport none;
    none.DoIt();
    EXPECT_EQ(none.Output(), nullptr);
    TDGNImport missing;
    missing.FileName = dir.path() + QStringLiteral("/none.dgn");
    EXPECT_THROW(missing.DoIt(), std::exception);
    delete missing.Output();
    missing.SetOutput(nullptr);
}

// A run takes S-JTSK from a world that keeps coordinate systems: corners
// given as Y and X become the model's corners with their signs inverted.
TEST(DesignFileSystem, RectanglesOfTheDrawingsSystemInTheModel)
{
    RegisterCoreClasses();
    TWCSWorld world;
    world.Install();
    TDGNImport tool;
    std::unique_ptr<TRectangle> asIs(tool.CreateICSRect(600000, 1100000, 600100, 1100200));
    EXPECT_EQ(asIs->DoubleRect(), (TDoubleRect {600000, 1100000, 600100, 1100200}));
    tool.DoIt();
    ASSERT_NE(tool.DEZ(), nullptr);
    EXPECT_EQ(tool.DEZ()->WCSID(), 1);
    std::unique_ptr<TRectangle> r(tool.CreateICSRect(600000, 1100000, 600100, 1100200));
    EXPECT_EQ(r->DoubleRect(), (TDoubleRect {-600100, -1100200, -600000, -1100000}));
}

}  // namespace
