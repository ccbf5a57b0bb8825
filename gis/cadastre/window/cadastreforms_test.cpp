// The windows of the parcel dialog and the forest-plan unit dialog on the
// offscreen platform, used as a person uses them: the parcel number and
// the owner typed, "(Celé KU)" ticked and OK clicked; the stand group's
// designation typed into the forest dialog, whose age class and colour
// follow, and OK clicked. Each window is pictured (DX_SHOTS_DIR, when set,
// receives the pictures).
#include "gis/cadastre/window/cadastreforms.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "gis/cadastre/forest/dialog/lhcpdialog.h"
#include "gis/cadastre/forest/dialog/registration.h"
#include "gis/cadastre/parcels/parceldialogs.h"
#include "gis/cadastre/parcels/registration.h"
#include "gis/engine/palette.h"
#include "gis/forms/scriptforms.h"
#include "gis/geometry/area.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "gis/units/registration.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Builds a closed ring of five points, the last repeating the first, and puts the reference point
// at its centre: Square(100, 100, 40) spans 100 to 140 both ways and refers to (120, 120).
TAreaElement* Square(double x, double y, double side)
{
    auto* a = new TAreaElement();
    a->SetCoords({{x, y}, {x, y + side}, {x + side, y + side}, {x + side, y}, {x, y}});
    a->RecalculateRect();
    a->SetAbsRefX(x + side / 2);
    a->SetAbsRefY(y + side / 2);
    return a;
}

// Gives null both for a null window and for a name that belongs to a widget of another class, so
// callers test the pointer before using it.
template <class W> W* Find(QWidget* window, const char* name)
{
    return window ? window->findChild<W*>(QString::fromLatin1(name)) : nullptr;
}

// Runs step once the next modal window shows (checked every 20 ms, for at
// most ten seconds).
void WhenModal(std::function<void(QWidget*)> step)
{
    // The timer and the counter outlive this call, hence the heap and the shared pointer. Arm it
    // before the dialog opens, since the dialog call returns only after its window has closed.
    auto* timer = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        // When no window shows in time, step still runs, with null, so each step must cope with a
        // null window.
        if (modal || ++*tries > 500) {
            // Stopped before step runs, so that events handled inside step cannot start it a
            // second time. The timer is deleted later because this code runs within its own
            // signal.
            timer->stop();
            timer->deleteLater();
            step(modal);
        }
    });
    timer->start(20);
}

// Types the text into the line edit (of a combo box too) as keys.
void Type(QWidget* w, const QString& text)
{
    QWidget* target = w;
    // The combo box must be editable, as a plain one has no line edit to receive the keys.
    if (auto* c = qobject_cast<QComboBox*>(w)) target = c->lineEdit();
    target->setFocus();
    // With the old text selected, the first key replaces it instead of adding to it.
    if (auto* e = qobject_cast<QLineEdit*>(target)) e->selectAll();
    QTest::keyClicks(target, text);
}

void Picture(QWidget* window, const char* name)
{
    const QString dir = qEnvironmentVariable("DX_SHOTS_DIR");
    // Without DX_SHOTS_DIR no picture is taken, so the tests leave no files behind by default.
    if (dir.isEmpty() || !window) return;
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name));
}

// Gives each test a fresh world whose DATA entity holds the parcels, the owners, the forest units
// and a layer to draw on. Territory 700 has parcel group 4 covering 0 to 1000 both ways, so the
// squares the tests draw lie inside it. The raw pointers lead into that world and must not be used
// after TearDown.
class CadastreFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterUnitClasses();
        RegisterCadastreParcelClasses();
        RegisterForestPlanDialogClasses();
        InstallScriptForms();
        InstallCadastreDialogWindows();
        InitDefaultPalette();
        world = std::make_unique<TWorld>();
        world->Install();
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("DATA"));
        world->ObjectModel()->AddElement(data);
        parcels = new Tgis_ParcelModel();
        data->AddElement(parcels);
        owners = new Tgis_Majitele();
        data->AddElement(owners);
        forest = new Tgis_ForestModel();
        data->AddElement(forest);
        layer = new TRectEntity();
        data->AddElement(layer);
        Tgis_Katastr* k = parcels->CreateKatastrCislo(700);
        k->Nazev = QStringLiteral("Lhota u Lesa");
        Tgis_Majitel* m = owners->CreateMajitelCislo(QStringLiteral("15"));
        m->Jmeno = QStringLiteral("Jan");
        m->Prijmeni = QStringLiteral("Novák");
        Tgis_SkupinaParcel* g = k->CreateSkupinaParcelCislo(4);
        g->SetGeometry(Square(0, 0, 1000));
        group = g;
    }
    void TearDown() override
    {
        // Waiting messages are worked off while the world they were sent in still exists.
        DrainEngineMessages();
        world.reset();
        // The factory is not part of the world and would outlast it, so it is cleared apart and no
        // test leans on what an earlier one installed.
        SetDialogFieldsFactory(nullptr);
    }
    // The order of these members matters: scoped is built from ui, so ui must come first and be
    // destroyed last.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TWorld> world;
    Tgis_ParcelModel* parcels = nullptr;
    Tgis_Majitele* owners = nullptr;
    Tgis_ForestModel* forest = nullptr;
    Tgis_SkupinaParcel* group = nullptr;
    TRectEntity* layer = nullptr;
};

// The drawn square, 100 to 140, lies in group 4 of territory 700, so the dialog should show both
// before a key is pressed.
TEST_F(CadastreFormsTest, APersonDrawsAPartAndFillsTheParcelDialog)
{
    TAreaElement* area = Square(100, 100, 40);
    layer->AddElement(area);
    TKatastrPDialog dialog;
    dialog.PAR = true;
    dialog.Color = 5;
    dialog.NewObjectText = QStringLiteral("Nová část parcely");
    dialog.SetInput(area);
    QString failure, shownKU, shownName, shownGroup, ownerName;
    // The captured locals stay valid because the step runs while DoIt below is still on the stack.
    WhenModal([&](QWidget* window) {
        auto* cislo = Find<QLineEdit>(window, "ed_Cislo");
        auto* owner = Find<QComboBox>(window, "ed_Vlastnik");
        auto* whole = Find<QCheckBox>(window, "cb_IsKUMajitel");
        auto* ku = Find<QComboBox>(window, "ed_KU");
        auto* skp = Find<QComboBox>(window, "ed_SkParc");
        auto* name = Find<QLabel>(window, "l_KUNazev");
        auto* ok = Find<QPushButton>(window, "b_OK");
        // The window is closed with Escape even on failure, as DoIt would otherwise wait on it.
        // The failure is kept as text and asserted after DoIt, since a fatal assertion in here
        // would leave only the lambda.
        if (!cislo || !owner || !whole || !ku || !skp || !name || !ok) {
            failure = QStringLiteral("a control is missing");
            if (window) QTest::keyClick(window, Qt::Key_Escape);
            return;
        }
        // Read before typing, so these hold what the dialog found from the area and not an effect
        // of the keys.
        shownKU = ku->currentText();
        shownGroup = skp->currentText();
        shownName = name->text();
        Type(cislo, QStringLiteral("-321"));
        Type(owner, QStringLiteral("15"));
        ownerName = Find<QLabel>(window, "l_MajName")->text();
        // Clicked near the left edge, where the box is: the centre of a wide check box can lie
        // past its caption, where a click does nothing.
        QTest::mouseClick(whole, Qt::LeftButton, {}, QPoint(8, whole->height() / 2));
        Picture(window, "parcel_dialog.png");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog.DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(dialog.Result, 1);
    EXPECT_EQ(shownKU, QStringLiteral("700"));
    EXPECT_EQ(shownGroup, QStringLiteral("4"));
    EXPECT_EQ(shownName, QStringLiteral("Lhota u Lesa"));
    EXPECT_EQ(ownerName, QStringLiteral("Jan Novák "));
    auto* part = dynamic_cast<Tgis_ParcelaCast*>(dialog.Output());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetParcela()->Cislo, -321);
    EXPECT_EQ(part->GetSkupinaParcel(), group);
    // With the whole territory ticked, the typed owner is looked for on the territory that the new
    // part belongs to.
    EXPECT_EQ(part->GetKatastr()->GetMajitel(), owners->GetMajitelCislo(QStringLiteral("15")));
    EXPECT_EQ(dialog.Fields().Text(QStringLiteral("l_Kind")), QStringLiteral("1"));
    EXPECT_EQ(part->Barva, 5);
}

TEST_F(CadastreFormsTest, APersonAssignsAnAreaToAStandGroupInTheForestPlanDialog)
{
    TAreaElement* area = Square(200, 200, 50);
    layer->AddElement(area);
    TLHCPDialog dialog;
    dialog.DET = true;
    dialog.NewObjectText = QStringLiteral("Nová porostní skupina");
    // The expected colour comes from this list: designation 4 gives age class 4, and the entry at
    // index 4, counted from zero, is 5, the Barva checked below.
    dialog.Colors()->SetValuesString(QStringLiteral("0,2,3,4,5,6,7,8,9,10"));
    dialog.SetInput(area);
    QString failure, age, shownSKP;
    // Starts as true so that the check below fails if the step never reads the label.
    bool alert = true;
    WhenModal([&](QWidget* window) {
        auto* ok = Find<QPushButton>(window, "b_OK");
        auto* skupina = Find<QComboBox>(window, "ed_Skupina");
        auto* vs = Find<QSpinBox>(window, "ed_VS");
        auto* achtung = Find<QLabel>(window, "p_Achtung");
        if (!ok || !skupina || !vs || !achtung) {
            failure = QStringLiteral("a control is missing");
            if (window) QTest::keyClick(window, Qt::Key_Escape);
            return;
        }
        alert = achtung->isVisibleTo(window);
        shownSKP = Find<QComboBox>(window, "ed_SkParc")->currentText();
        Type(Find<QComboBox>(window, "ed_LHC"), QStringLiteral("411"));
        Type(Find<QComboBox>(window, "ed_LS"), QStringLiteral("2"));
        Type(Find<QComboBox>(window, "ed_Oddeleni"), QStringLiteral("12"));
        Type(Find<QComboBox>(window, "ed_Dilec"), QStringLiteral("A"));
        Type(Find<QComboBox>(window, "ed_Porost"), QStringLiteral("b"));
        Type(skupina, QStringLiteral("4"));
        age = vs->text();
        Type(Find<QLineEdit>(window, "ed_Vymera"), QStringLiteral("0.25"));
        Picture(window, "forest_plan_dialog.png");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog.DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(dialog.Result, 1);
    EXPECT_FALSE(alert);
    EXPECT_EQ(shownSKP, QStringLiteral("4"));
    EXPECT_EQ(age, QStringLiteral("4"));
    auto* g = dynamic_cast<Tgis_PorostniSkupina*>(dialog.Output());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetName(), QStringLiteral("4"));
    EXPECT_EQ(g->GetPorost()->GetName(), QStringLiteral("b"));
    EXPECT_EQ(g->GetOddeleni()->Cislo, 12);
    EXPECT_EQ(g->Barva, 5);
    EXPECT_EQ(g->GetSkupinaParcel(), group);
    // The typed size lands on the drawn element itself. 0.25 has an exact binary form, so
    // comparing for equality is sound.
    EXPECT_EQ(area->GetFixedArea(), 0.25);
}

}  // namespace
