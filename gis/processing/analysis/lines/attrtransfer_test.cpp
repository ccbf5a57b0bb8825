// Attributes carried from a source line layer to the lines on top of them.
#include "gis/processing/analysis/lines/attrtransfer.h"

#include "core/values/values.h"
#include "gis/processing/analysis/lines/lines_test.h"

namespace {

class AttributeTransfer : public LineLayers {
protected:
    // A target line with its label point at half its length.
    TOrvikLineElement* Target(std::vector<TDoubleCoord> c)
    {
        TOrvikLineElement* e = Orvik(layer.get(), std::move(c), 0);
        // The tool searches at the line's reference point, so the label properties are worked out
        // before it runs.
        static_cast<TPolyElement*>(e->GetGeometry())->CalculateLabelProps();
        return e;
    }
    QStringList Messages() const { return ui.texts(dx::ui::Interaction::Kind::Message); }
};

// One tool passes through the three checks in order: no layers, two empty layers, then lines
// without attribute pairs. Error is 1 each time, so the messages tell which check stopped the run.
TEST_F(AttributeTransfer, Refusals)
{
    TTransferLineAttributes t;
    t.DoIt();
    EXPECT_EQ(t.Error, 1);
    t.SetSourceLevel(fixed.get());
    t.SetTargetLevel(layer.get());
    t.DoIt();
    EXPECT_EQ(t.Error, 1);
    Orvik(fixed.get(), {{0, 0}, {10, 0}}, 3);
    Target({{0, 0}, {10, 0}});
    EXPECT_TRUE(t.NoTransferModel());
    t.DoIt();
    EXPECT_EQ(t.Error, 1);
    EXPECT_EQ(Messages(),
        (QStringList {QString::fromUtf8("Nebyla nastavena zdrojová nebo cílová vrstva - The end"),
            QString::fromUtf8("Zdrojová nebo cílová vrstva neobsahuje žádné linie - The end"),
            QString::fromUtf8("Nejsou definovány atributy pro přenos - The end")}));
}

TEST_F(AttributeTransfer, ValuesOfTheLineUnderTheLabelPoint)
{
    Orvik(fixed.get(), {{0, 0}, {30, 0}, {100, 0}}, 3, 7);
    Orvik(fixed.get(), {{0, 50}, {100, 50}}, 4, 8);
    // The label points are (30, 0), (30, 50.4) and (30, 80): on the first source line, 0.4 from
    // the second, and 30 from the nearest one.
    TOrvikLineElement* onFirst = Target({{20, 0}, {40, 0}});
    TOrvikLineElement* nearSecond = Target({{20, 50.4}, {40, 50.4}});
    TOrvikLineElement* alone = Target({{20, 80}, {40, 80}});
    layer->AddElement(new TOwnerEntity());  // no map object: passed over
    TTransferLineAttributes t;
    t.SetSourceLevel(fixed.get());
    t.SetTargetLevel(layer.get());
    t.TransferModel()->SetNextNameIsValue(QStringLiteral("Druh=Druh"));
    // Different names on the two sides show that the source's Presnost, 7 or 8, lands in the
    // target's Barva.
    t.TransferModel()->SetNextNameIsValue(QStringLiteral("Presnost=Barva"));
    t.Tolerance = 0.5;
    t.DoIt();
    EXPECT_EQ(t.Error, 0);
    // The line at y = 80 finds nothing within 0.5 and the plain entity is skipped, which leaves
    // two.
    EXPECT_EQ(t.LCount, 2);
    EXPECT_EQ(onFirst->Druh, 3);
    EXPECT_EQ(onFirst->Barva, 7);
    EXPECT_EQ(nearSecond->Druh, 4);
    EXPECT_EQ(nearSecond->Barva, 8);
    EXPECT_EQ(alone->Druh, 0);
    EXPECT_EQ(Messages(), (QStringList {QString::fromUtf8("Asi hotovo (teda jako přenos Atributů)")}));

    // Without tolerance only a line through the label point counts.
    nearSecond->Druh = 0;
    onFirst->Druh = 0;
    TTransferLineAttributes exact;
    exact.SetSourceLevel(fixed.get());
    exact.SetTargetLevel(layer.get());
    exact.TransferModel()->SetNextNameIsValue(QStringLiteral("Druh=Druh"));
    exact.SilentMode = true;
    exact.DoIt();
    EXPECT_EQ(exact.LCount, 1);
    EXPECT_EQ(onFirst->Druh, 3);
    EXPECT_EQ(nearSecond->Druh, 0);
    // The one message is from the first run; SilentMode held back the second.
    EXPECT_EQ(Messages().size(), 1);
}

}  // namespace
