// The Orvik point dialog without a window: the point kinds offered from the
// catalogue, a kind chosen going to the point at once, an Orvik point's
// values shown and given back on OK only, a bare point made an Orvik point,
// and the kinds whose symbol takes an angle.
#include "gis/tools/orvik/orvikpointdialog.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geometry.h"
#include "gis/tools/interaction.h"
#include "gis/tools/orvik/orvikkinds.h"
#include "gis/tools/orvik/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TOrvikDruh* Kind(const char* name, int kod, int barva, int znacka, char typ)
{
    auto* d = new TOrvikDruh();
    d->SetName(QString::fromUtf8(name));
    d->KOD = kod;
    d->Barva = barva;
    d->Znacka = znacka;
    d->Typ = QLatin1Char(typ);
    return d;
}

// The dialog's owner: notes the messages the dialog posts to it.
class NotingOwner : public TOwnerEntity {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        handled = false;
        if (message) seen.push_back(message->Message);
    }
    std::vector<int> seen;
};

class OrvikPointDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterOrvikToolClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        catalogue = new TOrvikDruhy();
        catalogue->L()->AddElement(Kind("hranice", 12, 3, 5, 'L'));
        catalogue->B()->AddElement(Kind("bod", 30, 13, 104, 'B'));
        catalogue->B()->AddElement(Kind("kříž", 31, 5, 7, 'B'));
        catalogue->B()->AddElement(Kind("strom", 40, 2, 50, 'B'));
        world->ObjectModel()->AddElement(catalogue);
        owner = std::make_unique<NotingOwner>();
        dialog = new TOrvikPointDialog();
        owner->AddElement(dialog);
        orvik = std::make_unique<TOrvikPointElement>();
        orvik->SetGeometry(new TPointElement());
        orvik->Druh = 31;
        orvik->Barva = 4;
        orvik->Znacka = 8;
    }
    void TearDown() override
    {
        owner.reset();
        orvik.reset();
        DrainEngineMessages();
        world.reset();
    }
    QStringList Entries()
    {
        QStringList texts;
        TOrvikLinePanel& panel = dialog->OrvikPanel();
        for (int i = 0; i < panel.KindCount(); ++i) texts << panel.KindText(i);
        return texts;
    }
    int Redraws()
    {
        DrainEngineMessages();
        return int(std::count(owner->seen.begin(), owner->seen.end(), int(tm_Resize)));
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TWorld> world;
    TOrvikDruhy* catalogue = nullptr;
    std::unique_ptr<NotingOwner> owner;
    TOrvikPointDialog* dialog = nullptr;
    std::unique_ptr<TOrvikPointElement> orvik;
};

TEST_F(OrvikPointDialogTest, OffersThePointKindsAndAppliesAChosenKindAtOnce)
{
    const struct {
        const char* list;
        QStringList entries;
    } cases[] = {
        {"all", {"bod[30]", "kříž[31]", "strom[40]"}},
        // A line kind's code offers nothing.
        {"40,12", {"strom[40]"}},
    };
    for (const auto& k : cases) {
        dialog->SetPropertyStringByName(QStringLiteral("DruhyList"), QString::fromLatin1(k.list));
        EXPECT_EQ(Entries(), k.entries) << k.list;
    }
    dialog->SetDruhyList(QStringLiteral("ALL"));
    EXPECT_EQ(dialog->DruhyList(), "30,31,40");
    // Without a point nothing is applied.
    dialog->SetActiveDruhIndex(1);
    EXPECT_EQ(Redraws(), 0);
    // With one, the chosen kind, its colour and symbol go to it at once,
    // the map redrawn before and after.
    dialog->SetOutput(orvik.get());
    dialog->SetPropertyStringByName(QStringLiteral("ActiveDruhIndex"), QStringLiteral("2"));
    EXPECT_EQ(orvik->Druh, 40);
    EXPECT_EQ(orvik->Barva, 2);
    EXPECT_EQ(orvik->Znacka, 50);
    EXPECT_EQ(dialog->OrvikPanel().ColorCaption(), "2");
    EXPECT_EQ(Redraws(), 2);
}

TEST_F(OrvikPointDialogTest, GivesThePointTheValuesChosenOnOKOnly)
{
    dialog->SetDruhyList(QStringLiteral("ALL"));
    dialog->SetDynamicProps(QStringLiteral("Poznamka"));
    dialog->SetDruhyListAngle(QStringLiteral("40,31"));
    dialog->SetInput(orvik.get());
    // Storno: the point shows its own kind, colour and symbol and keeps
    // them.
    ui.queueInput(QStringLiteral("2"));
    dialog->DoIt();
    EXPECT_EQ(dialog->Output(), orvik.get());
    EXPECT_EQ(dialog->OrvikPanel().KindText(dialog->ActiveDruhIndex()), "kříž[31]");
    EXPECT_EQ(dialog->OrvikPanel().ColorCaption(), "4");
    EXPECT_EQ(dialog->OrvikPanel().Znacka(), 8);
    EXPECT_EQ(orvik->Druh, 31);
    EXPECT_EQ(orvik->Barva, 4);
    EXPECT_EQ(orvik->Znacka, 8);
    EXPECT_TRUE(orvik->NoProperties());
    // OK with another kind, colour and symbol; the free attribute goes
    // into a property set of its own, and the kind's symbol takes an angle.
    dialog->AngleCHange = false;
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("0"));
    ui.queueInput(QStringLiteral("30,9,77"));
    dialog->DoIt();
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(orvik->Druh, 30);
    EXPECT_EQ(orvik->Barva, 9);
    EXPECT_EQ(orvik->Znacka, 77);
    EXPECT_FALSE(dialog->AngleCHange);
    ASSERT_FALSE(orvik->NoProperties());
    EXPECT_TRUE(orvik->Properties()->HasPropertyByName(QStringLiteral("Poznamka")));
    // A kind the catalogue lacks is shown as its code and kept on OK.
    orvik->Druh = 99;
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("0"));
    ui.queueInput(std::nullopt);
    dialog->DoIt();
    EXPECT_EQ(dialog->OrvikPanel().KindText(dialog->ActiveDruhIndex()), "99");
    EXPECT_EQ(orvik->Druh, 99);
    // A kind listed for angles.
    orvik->Druh = 40;
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(QStringLiteral("0"));
    ui.queueInput(std::nullopt);
    dialog->DoIt();
    EXPECT_EQ(orvik->Druh, 40);
    EXPECT_TRUE(dialog->AngleCHange);
}

TEST_F(OrvikPointDialogTest, MakesABarePointAnOrvikPointOfTheFirstKind)
{
    dialog->SetDruhyList(QStringLiteral("31,40"));
    dialog->DontShowForm = true;
    auto* bare = new TPointElement();
    std::unique_ptr<TPointElement> keep(bare);
    dialog->SetInput(bare);
    dialog->DoIt();
    keep.release();
    auto* made = dynamic_cast<TOrvikPointElement*>(dialog->Output());
    ASSERT_NE(made, nullptr);
    std::unique_ptr<TOrvikPointElement> owned(made);
    EXPECT_EQ(made->GetGeometry(), bare);
    EXPECT_FALSE(made->UUID().isEmpty());
    EXPECT_EQ(made->Druh, 31);
    EXPECT_EQ(made->Barva, 5);
    EXPECT_EQ(made->Znacka, 7);
    EXPECT_TRUE(ui.interactions().empty());
    // Anything else is left alone.
    auto other = std::make_unique<TOrvikLineElement>();
    dialog->SetInput(other.get());
    dialog->SetOutput(nullptr);
    dialog->DoIt();
    EXPECT_EQ(dialog->Output(), nullptr);
}

}  // namespace
