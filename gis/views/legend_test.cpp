// The legend table: one row per key, its text from the first object of the
// key, the rows placed from the top down with their sample view, frame and
// text; an area of the exchange blocks gives its view a swatch of its
// symbology reaching beyond the view's window, other objects none; the
// objects stay where they were and building again replaces the rows.
#include "gis/views/legend.h"
#include "gis/views/viewsfixture_test.h"

#include "core/model/properties.h"
#include "core/tools/sorting.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/area.h"
#include "gis/views/drawstyles.h"
#include "gis/views/views.h"

namespace {

class Legend : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        table.SetByDoubleRect({10, 50, 90, 100});
        table.ImageWidth = 15;
        table.ImageHeight = 10;
        table.Margins = 2;
        table.TextHeight = 4;
        table.ImageScale = 500;
        table.ImageVirtualScale = 2000;
        table.Property1 = QStringLiteral("Znacka");
        table.Delimiter1 = QStringLiteral("symbol ");
        table.Property2 = QStringLiteral("Barva");
        table.Delimiter2 = QStringLiteral(", barva ");
        table.SortBy1 = QStringLiteral("Znacka");
        table.SetFont(QStringLiteral("Arial"), 255, 1, 238);
        table.Orientation = 0;
    }
    TOrvikAreaElement* Area(qint16 barva, qint16 znacka)
    {
        auto* e = new TOrvikAreaElement();
        e->Druh = 3;
        e->Barva = barva;
        e->Znacka = znacka;
        e->Presnost = 2;
        auto* shape = new TAreaElement();
        shape->AddXY(0, 0);
        shape->AddXY(0, 10);
        shape->AddXY(10, 10);
        shape->AddXY(0, 0);
        e->SetGeometry(shape);
        objects.AddElement(e);
        return e;
    }
    TElement* Row(int i) { return table.GES()->Get(i); }
    template <class T> T* Part(int row) { return dynamic_cast<TEntity*>(Row(row))->FindChild<T>(); }

    TGeometryElementTable table;
    TOwnerEntity objects;
};

TEST_F(Legend, EachKeyGivesOneRowFromItsFirstObject)
{
    Area(4, 1002);
    Area(7, 1001);
    Area(9, 1002);  // the key of the first: skipped
    auto* notMapObject = new TText();
    objects.AddElement(notMapObject);
    EXPECT_TRUE(SetPublishedObjectProp(&table, QStringLiteral("Entity"), &objects));
    TSortedEntity* ges = table.GES();
    EXPECT_EQ(ges->Name(), QStringLiteral("GES"));
    ASSERT_EQ(ges->Count(), 2);
    // Rows in the order of their keys.
    EXPECT_EQ(Row(0)->Name(), QStringLiteral("1001"));
    EXPECT_EQ(Row(1)->Name(), QStringLiteral("1002"));
    EXPECT_EQ(dynamic_cast<TStringEntity*>(Row(1))->Value(), QStringLiteral("symbol 1002, barva 4"));
    EXPECT_EQ(Part<TText>(1)->Text, QStringLiteral("symbol 1002, barva 4"));
    // The objects stay with the entity, none is left in a row.
    EXPECT_EQ(objects.Count(), 4);
    for (int i = 0; i < ges->Count(); ++i) EXPECT_EQ(Part<TOrvikAreaElement>(i), nullptr);

    // Building again replaces the rows.
    table.SetEntity(&objects);
    EXPECT_EQ(table.GES()->Count(), 2);
    EXPECT_EQ(table.GetClassCount(&TSortedEntity::StaticClass()), 1);
    table.SetEntity(nullptr);  // nothing
    EXPECT_EQ(table.GES()->Count(), 2);
}

TEST_F(Legend, RowsArePlacedFromTheTopDown)
{
    Area(1, 1001);
    Area(2, 1002);
    Area(3, 1003);
    table.SetEntity(&objects);
    ASSERT_EQ(table.GES()->Count(), 3);
    const double tops[] = {100 - 12, 100 - 24, 100 - 36};
    for (int i = 0; i < 3; ++i) {
        auto* view = Part<TView>(i);
        ASSERT_NE(view, nullptr) << i;
        EXPECT_DOUBLE_EQ(view->MinX(), 12) << i;
        EXPECT_DOUBLE_EQ(view->MinY(), tops[i]) << i;
        EXPECT_DOUBLE_EQ(view->Width(), 15) << i;
        EXPECT_DOUBLE_EQ(view->Height(), 10) << i;
        EXPECT_EQ(view->Scale(), 500);
        EXPECT_EQ(view->VirtualScale(), 2000);
        EXPECT_EQ(view->PenColor, kColorBlack);
        EXPECT_EQ(view->PenStyle, kPenSolid);
        // The frame over the view: clear brush, solid black pen.
        TDrawRectangle* frame = nullptr;
        auto* row = dynamic_cast<TEntity*>(Row(i));
        for (int k = 0; k < row->Count(); ++k)
            if (auto* r = dynamic_cast<TDrawRectangle*>(row->Get(k)); r && r != view) frame = r;
        ASSERT_NE(frame, nullptr);
        const TDoubleRect f = frame->DoubleRect();
        EXPECT_DOUBLE_EQ(f.MinX, 12);
        EXPECT_DOUBLE_EQ(f.MaxY, tops[i] + 10);
        EXPECT_EQ(frame->BrushStyle, kBrushClear);
        EXPECT_EQ(frame->PenStyle, kPenSolid);
        EXPECT_EQ(frame->PenColor, kColorBlack);
        // The text right of the view, in the middle of its height.
        TText* text = nullptr;
        for (int k = 0; k < row->Count(); ++k)
            if (auto* t = dynamic_cast<TText*>(row->Get(k))) text = t;
        ASSERT_NE(text, nullptr);
        EXPECT_DOUBLE_EQ(text->MinX(), 12 + 15 + 2);
        EXPECT_DOUBLE_EQ(text->MinY(), tops[i] + 3);
        EXPECT_DOUBLE_EQ(text->Height(), 4);
        EXPECT_EQ(text->FontName, QStringLiteral("Arial"));
        EXPECT_EQ(text->Color, 255);
        EXPECT_EQ(text->FontStyle, 1);
        EXPECT_EQ(text->Charset, 238);
    }
}

TEST_F(Legend, AnAreaGivesItsViewASwatchOfItsSymbology)
{
    Area(6, 1004);
    auto* line = new TOrvikLineElement();
    line->Znacka = 5;
    objects.AddElement(line);
    table.SetEntity(&objects);
    ASSERT_EQ(table.GES()->Count(), 2);
    // The area's row ("1004") comes before the line's ("5").
    auto* view = Part<TView>(0);
    auto* swatch = dynamic_cast<TOrvikAreaElement*>(view->Model());
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->Druh, 3);
    EXPECT_EQ(swatch->Barva, 6);
    EXPECT_EQ(swatch->Znacka, 1004);
    EXPECT_EQ(swatch->Presnost, 2);
    TAreaElement* shape = swatch->AreaGeometry();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->CoordsCount(), 5);
    const TDoubleRect w = view->ModelRect();
    const TDoubleRect s = shape->DoubleRect();
    EXPECT_DOUBLE_EQ(s.MinX, w.MinX - 100);
    EXPECT_DOUBLE_EQ(s.MinY, w.MinY - 100);
    EXPECT_DOUBLE_EQ(s.MaxX, w.MaxX + 100);
    EXPECT_DOUBLE_EQ(s.MaxY, w.MaxY + 100);
    EXPECT_EQ(Part<TView>(1)->Model(), nullptr);
}

}  // namespace
