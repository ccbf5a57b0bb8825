// The Orvik line dialog's window and the colour picker on the offscreen
// platform, used as a person uses them: a kind chosen in the list, the
// colour panel clicked and a colour picked, a symbol and a free attribute
// typed, and the line ended.
#include "gis/tools/orvik/window/orvikforms.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "gis/engine/palette.h"
#include "gis/exchange/orvikelements.h"
#include "gis/forms/scriptforms.h"
#include "gis/geometry/geometry.h"
#include "gis/tools/orvik/orvikdialogs.h"
#include "gis/tools/orvik/orvikkinds.h"
#include "gis/tools/orvik/orvikpointdialog.h"
#include "gis/tools/orvik/registration.h"
#include "gis/window/editdialogs.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TOrvikDruh* Kind(const char* name, int kod, int barva, int znacka)
{
    auto* d = new TOrvikDruh();
    d->SetName(QString::fromUtf8(name));
    d->KOD = kod;
    d->Barva = barva;
    d->Znacka = znacka;
    d->Typ = QLatin1Char('L');
    return d;
}

template <class W> W* Find(QWidget* dialog, const char* name)
{
    return dialog ? dialog->findChild<W*>(QString::fromLatin1(name)) : nullptr;
}

// Runs step once the next modal window shows (checked every 20 ms, for at
// most ten seconds).
void WhenModal(QWidget* under, std::function<void(QWidget*)> step)
{
    auto* timer = new QTimer();
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, under, step, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if ((modal && modal != under) || ++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            step(modal != under ? modal : nullptr);
        }
    });
    timer->start(20);
}

// The window as a picture in DX_SHOTS_DIR, when it is set.
void Picture(QWidget* window, const char* name)
{
    const QString dir = qEnvironmentVariable("DX_SHOTS_DIR");
    if (dir.isEmpty() || !window) return;
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name));
}

class OrvikFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterOrvikToolClasses();
        InstallScriptForms();
        InstallEditDialogWindows();
        InstallOrvikDialogWindows();
        InitDefaultPalette();
        world = std::make_unique<TWorld>();
        world->Install();
        auto* catalogue = new TOrvikDruhy();
        catalogue->L()->AddElement(Kind("hranice", 12, 3, 5));
        catalogue->L()->AddElement(Kind("cesta", 15, 6, 2));
        catalogue->B()->AddElement(Kind("hraniční kámen", 30, 13, 104));
        catalogue->B()->AddElement(Kind("strom", 40, 2, 50));
        world->ObjectModel()->AddElement(catalogue);
        orvik = std::make_unique<TOrvikLineElement>();
        auto* line = new TPolyLineElement();
        line->SetCoords({{0, 0}, {3, 4}});
        orvik->SetGeometry(line);
        orvik->Druh = 12;
        orvik->Barva = 3;
        orvik->Znacka = 5;
    }
    void TearDown() override
    {
        orvik.reset();
        DrainEngineMessages();
        world.reset();
        SetOrvikDialogFactory(nullptr);
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TWorld> world;
    std::unique_ptr<TOrvikLineElement> orvik;
};

TEST_F(OrvikFormsTest, APersonChoosesKindColourSymbolAndAttribute)
{
    TOrvikLineDialog dialog;
    dialog.SetDruhyList(QStringLiteral("ALL"));
    dialog.SetDynamicProps(QStringLiteral("Rok"));
    dialog.SetInput(orvik.get());
    QString shownColor, kindColor, pickedColor;
    bool gridShown = false;
    QString failure;
    WhenModal(nullptr, [&](QWidget* window) {
        auto* kinds = Find<QComboBox>(window, "cb_Druh");
        auto* color = Find<QLabel>(window, "p_Barva");
        auto* znacka = Find<QSpinBox>(window, "se_Znacka");
        auto* grid = Find<QTableWidget>(window, "sg_Props");
        auto* ok = Find<QPushButton>(window, "b_OK");
        if (!kinds || !color || !znacka || !grid || !ok) {
            failure = QStringLiteral("a control is missing");
            dialog.SetModalResult(2);
            return;
        }
        shownColor = color->text();
        gridShown = grid->isVisibleTo(window);
        // The second kind, by the keyboard, brings its colour.
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Down);
        kindColor = color->text();
        // The colour panel opens the picker; its panel "7" is clicked.
        WhenModal(window, [&](QWidget* picker) {
            auto* seven = Find<QLabel>(picker, "Panel8");
            if (!seven) {
                failure = QStringLiteral("no Panel8 in the picker");
                if (picker) QTest::keyClick(picker, Qt::Key_Escape);
                return;
            }
            QTest::mouseClick(seven, Qt::LeftButton);
        });
        QTest::mouseClick(color, Qt::LeftButton);
        pickedColor = color->text();
        znacka->setValue(44);
        grid->item(0, 1)->setText(QStringLiteral("2026"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog.DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(shownColor, QStringLiteral("3"));
    EXPECT_TRUE(gridShown);
    EXPECT_EQ(kindColor, QStringLiteral("6"));
    EXPECT_EQ(pickedColor, QStringLiteral("7"));
    EXPECT_EQ(dialog.Result, ldrEnd);
    EXPECT_EQ(orvik->Druh, 15);
    EXPECT_EQ(orvik->Barva, 7);
    EXPECT_EQ(orvik->Znacka, 44);
    ASSERT_FALSE(orvik->NoProperties());
    EXPECT_EQ(orvik->Properties()->GetPropertyStringByName(QStringLiteral("Rok")), QStringLiteral("2026"));
    EXPECT_TRUE(dialog.Modified);
}

// "Značka:" takes no symbol number the line cannot hold: a person typing
// one more digit than fits gets what the box shows, and the line gets
// exactly that.
TEST_F(OrvikFormsTest, TheSymbolBoxTakesOnlyWhatTheLineHolds)
{
    TOrvikLineDialog dialog;
    dialog.SetDruhyList(QStringLiteral("ALL"));
    dialog.SetInput(orvik.get());
    int shown = -1, maximum = -1;
    QString failure;
    WhenModal(nullptr, [&](QWidget* window) {
        auto* znacka = Find<QSpinBox>(window, "se_Znacka");
        auto* ok = Find<QPushButton>(window, "b_OK");
        if (!znacka || !ok) {
            failure = QStringLiteral("a control is missing");
            dialog.SetModalResult(2);
            return;
        }
        maximum = znacka->maximum();
        znacka->setFocus();
        QTest::keyClick(znacka, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(znacka, QStringLiteral("40000"));
        shown = znacka->value();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog.DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(maximum, 32767);
    EXPECT_EQ(dialog.Result, ldrEnd);
    EXPECT_GE(shown, 0);
    EXPECT_LE(shown, 32767);
    EXPECT_EQ(orvik->Znacka, shown);
}

TEST_F(OrvikFormsTest, StornoLeavesTheLineAndThePickerShowsThePalette)
{
    TOrvikLineDialog dialog;
    dialog.SetDruhyList(QStringLiteral("ALL"));
    dialog.SetInput(orvik.get());
    bool gridHidden = false;
    WhenModal(nullptr, [&](QWidget* window) {
        gridHidden
            = !Find<QWidget>(window, "p_Props") || !Find<QWidget>(window, "p_Props")->isVisibleTo(window);
        if (auto* kinds = Find<QComboBox>(window, "cb_Druh")) {
            kinds->setFocus();
            QTest::keyClick(kinds, Qt::Key_Down);
        }
        if (auto* znacka = Find<QSpinBox>(window, "se_Znacka")) znacka->setValue(99);
        if (auto* storno = Find<QPushButton>(window, "b_Storno"))
            QTest::mouseClick(storno, Qt::LeftButton);
        else
            dialog.SetModalResult(2);
    });
    dialog.DoIt();
    EXPECT_TRUE(gridHidden);
    EXPECT_EQ(dialog.Result, ldrStorno);
    EXPECT_EQ(orvik->Druh, 12);
    EXPECT_EQ(orvik->Barva, 3);
    EXPECT_EQ(orvik->Znacka, 5);

    // The picker alone: 16 panels of 75 x 18, each in its palette colour,
    // the current colour's panel focused.
    TSimpleColordialog picker;
    picker.color = 13;
    QStringList captions;
    QList<QColor> grounds;
    QString focused;
    QSize panelSize;
    WhenModal(nullptr, [&](QWidget* window) {
        for (int i = 1; i <= 16; ++i)
            if (auto* p = Find<QLabel>(window, QByteArray("Panel" + QByteArray::number(i)).constData())) {
                captions << p->text();
                grounds << p->palette().color(QPalette::Window);
                panelSize = p->size();
            }
        // The window's own focus child: the application's focus reaches it
        // only once the window system has activated the window, which a
        // loaded machine may not have done yet.
        if (QWidget* f = window->focusWidget()) focused = f->objectName();
        // Closed without a pick, as by the window's close box.
        picker.SetModalResult(2);
    });
    picker.DoIt();
    ASSERT_EQ(captions.size(), 16);
    EXPECT_EQ(captions.first(), QStringLiteral("0"));
    EXPECT_EQ(captions.last(), QStringLiteral("15"));
    EXPECT_EQ(panelSize, QSize(75, 18));
    EXPECT_EQ(focused, QStringLiteral("Panel14"));
    const qint32 black = EnginePalette()->GetColor(13);
    EXPECT_EQ(grounds[13], QColor(black & 0xFF, (black >> 8) & 0xFF, (black >> 16) & 0xFF));
    EXPECT_NE(grounds[13], grounds[0]);
    // Closed without a pick: the colour stays.
    EXPECT_EQ(picker.Result, 2);
    EXPECT_EQ(picker.color, 13);
}

// The Orvik point dialog's window, used as a person uses it: the point's
// kind shown selected, another kind chosen by the keyboard goes to the point
// at once with its colour and symbol, the colour panel opens the picker, a
// symbol and a free attribute are typed, and OK gives the point the values.
// The window is kept as a picture for a person to look at.
TEST_F(OrvikFormsTest, APersonEditsAnOrvikPointInItsWindow)
{
    auto* owner = new TOwnerEntity();
    world->WorkPlace()->AddElement(owner);
    auto* dialog = new TOrvikPointDialog();
    owner->AddElement(dialog);
    dialog->SetDruhyList(QStringLiteral("ALL"));
    dialog->SetDynamicProps(QStringLiteral("Rok,Stav"));
    dialog->SetDruhyListAngle(QStringLiteral("40"));
    TOrvikPointElement point;
    point.SetGeometry(new TPointElement());
    point.Druh = 30;
    point.Barva = 13;
    point.Znacka = 104;
    dialog->SetInput(&point);

    QString failure, formName, shownKind, shownColor, kindColor, pickedColor;
    int druhAtOnce = 0, znackaAtOnce = 0;
    bool belowBase = false, gridShown = false;
    WhenModal(nullptr, [&](QWidget* window) {
        auto* kinds = Find<QComboBox>(window, "cb_Druh");
        auto* color = Find<QLabel>(window, "p_Barva");
        auto* znacka = Find<QSpinBox>(window, "se_Znacka");
        auto* value = Find<QSpinBox>(window, "ed_Value");
        auto* angle = Find<QPushButton>(window, "b_Angle");
        auto* grid = Find<QTableWidget>(window, "sg_Props");
        auto* ok = Find<QPushButton>(window, "b_OK");
        if (!kinds || !color || !znacka || !value || !angle || !grid || !ok) {
            failure = QStringLiteral("a control is missing");
            dialog->SetModalResult(2);
            return;
        }
        formName = window->objectName();
        // The Orvik group lies below the point dialog's own controls and
        // inside the window.
        const QRect group = Find<QWidget>(window, "gb_Orvik")->geometry();
        belowBase = group.top() >= angle->geometry().bottom() && group.bottom() < window->height();
        gridShown = grid->isVisibleTo(window);
        shownKind = kinds->currentText();
        shownColor = color->text();
        // The next kind, by the keyboard: the point takes it at once.
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Down);
        kindColor = color->text();
        druhAtOnce = point.Druh;
        znackaAtOnce = point.Znacka;
        // The colour panel opens the picker; its panel "7" is clicked.
        WhenModal(window, [&](QWidget* picker) {
            auto* seven = Find<QLabel>(picker, "Panel8");
            if (!seven) {
                failure = QStringLiteral("no Panel8 in the picker");
                if (picker) QTest::keyClick(picker, Qt::Key_Escape);
                return;
            }
            QTest::mouseClick(seven, Qt::LeftButton);
        });
        QTest::mouseClick(color, Qt::LeftButton);
        pickedColor = color->text();
        znacka->setFocus();
        QTest::keyClick(znacka, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(znacka, QStringLiteral("77"));
        grid->item(0, 1)->setText(QStringLiteral("2026"));
        grid->item(1, 1)->setText(QStringLiteral("suchý"));
        Picture(window, "orvik_point_dialog.png");
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    dialog->DoIt();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(formName, QStringLiteral("TOrvikPointDialog_Form"));
    EXPECT_TRUE(belowBase);
    EXPECT_TRUE(gridShown);
    EXPECT_EQ(shownKind, QString::fromUtf8("hraniční kámen[30]"));
    EXPECT_EQ(shownColor, QStringLiteral("13"));
    EXPECT_EQ(kindColor, QStringLiteral("2"));
    EXPECT_EQ(druhAtOnce, 40);
    EXPECT_EQ(znackaAtOnce, 50);
    EXPECT_EQ(pickedColor, QStringLiteral("7"));
    EXPECT_EQ(dialog->Result, pdrOK);
    EXPECT_EQ(dialog->Output(), &point);
    EXPECT_EQ(point.Druh, 40);
    EXPECT_EQ(point.Barva, 7);
    EXPECT_EQ(point.Znacka, 77);
    // The kind's symbol takes an angle.
    EXPECT_TRUE(dialog->AngleCHange);
    ASSERT_FALSE(point.NoProperties());
    EXPECT_EQ(point.Properties()->GetPropertyStringByName(QStringLiteral("Rok")), QStringLiteral("2026"));
    EXPECT_EQ(
        point.Properties()->GetPropertyStringByName(QStringLiteral("Stav")), QString::fromUtf8("suchý"));
    dialog->SetInput(nullptr);
    dialog->SetOutput(nullptr);
}

// Storno in the point's window: the symbol and colour typed are not given
// to the point, nor are the free attributes; a bare point shown in the
// window becomes a new Orvik point of the first kind.
TEST_F(OrvikFormsTest, StornoInThePointsWindowKeepsWhatWasTyped)
{
    TOrvikPointDialog dialog;
    dialog.SetDruhyList(QStringLiteral("ALL"));
    dialog.SetDynamicProps(QStringLiteral("Rok"));
    TOrvikPointElement point;
    point.SetGeometry(new TPointElement());
    point.Druh = 40;
    point.Barva = 2;
    point.Znacka = 50;
    dialog.SetInput(&point);
    WhenModal(nullptr, [&](QWidget* window) {
        if (auto* znacka = Find<QSpinBox>(window, "se_Znacka")) znacka->setValue(999);
        if (auto* grid = Find<QTableWidget>(window, "sg_Props"))
            grid->item(0, 1)->setText(QStringLiteral("1999"));
        if (auto* storno = Find<QPushButton>(window, "b_Storno"))
            QTest::mouseClick(storno, Qt::LeftButton);
        else
            dialog.SetModalResult(2);
    });
    dialog.DoIt();
    EXPECT_EQ(dialog.Result, pdrStorno);
    EXPECT_EQ(point.Druh, 40);
    EXPECT_EQ(point.Barva, 2);
    EXPECT_EQ(point.Znacka, 50);
    EXPECT_TRUE(point.NoProperties());
    dialog.SetInput(nullptr);
    dialog.SetOutput(nullptr);

    auto* bare = new TPointElement();
    TOrvikPointDialog fresh;
    fresh.SetDruhyList(QStringLiteral("ALL"));
    fresh.SetInput(bare);
    WhenModal(nullptr, [&](QWidget* window) {
        if (auto* ok = Find<QPushButton>(window, "b_OK"))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            fresh.SetModalResult(2);
    });
    fresh.DoIt();
    auto* made = dynamic_cast<TOrvikPointElement*>(fresh.Output());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Druh, 30);
    EXPECT_EQ(made->Barva, 13);
    EXPECT_EQ(made->Znacka, 104);
    // The new point holds the bare point as its geometry and frees it.
    std::unique_ptr<TOrvikPointElement> owned(made);
    EXPECT_EQ(made->GetGeometry(), bare);
    fresh.SetOutput(nullptr);
    fresh.SetInput(nullptr);
}

}  // namespace
