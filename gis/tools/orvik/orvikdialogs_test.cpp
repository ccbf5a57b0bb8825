// The Orvik line dialog and the colour picker without a window: the kinds
// offered from the catalogue, an Orvik line's values shown and given back
// for the answers that keep them, a bare line made an Orvik line, and the
// picker's colour taken from the user's answer.
#include "gis/tools/orvik/orvikdialogs.h"

#include "core/model/entity.h"
#include "core/model/messages.h"
#include "core/registration.h"
#include "core/tools/world.h"
#include "core/values/dynprops.h"
#include "core/values/values.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/geometry.h"
#include "gis/index/qtree.h"
#include "gis/tools/edit/lineeditors.h"
#include "gis/tools/edit/snapping.h"
#include "gis/tools/orvik/orvikkinds.h"
#include "gis/tools/orvik/registration.h"
#include "platform/ui/headlessui.h"

#include <QElapsedTimer>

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

class OrvikLineDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterOrvikToolClasses();
        world = std::make_unique<TWorld>();
        world->Install();
        world->UID = QStringLiteral("taxátor 7");
        catalogue = new TOrvikDruhy();
        catalogue->L()->AddElement(Kind("hranice", 12, 3, 5, 'L'));
        catalogue->L()->AddElement(Kind("cesta", 15, 6, 2, 'L'));
        catalogue->L()->AddElement(Kind("potok", 14, 1, 9, 'L'));
        catalogue->B()->AddElement(Kind("bod", 30, 13, 104, 'B'));
        world->ObjectModel()->AddElement(catalogue);
        line = new TPolyLineElement();
        line->SetCoords({{0, 0}, {3, 4}, {3, 10}});
        orvik = std::make_unique<TOrvikLineElement>();
        orvik->SetGeometry(line);
        orvik->Druh = 15;
        orvik->Barva = 4;
        orvik->Znacka = 7;
        orvik->Presnost = 2;
        dialog = std::make_unique<TOrvikLineDialog>();
    }
    void TearDown() override
    {
        dialog.reset();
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

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TWorld> world;
    TOrvikDruhy* catalogue = nullptr;
    TPolyLineElement* line = nullptr;
    std::unique_ptr<TOrvikLineElement> orvik;
    std::unique_ptr<TOrvikLineDialog> dialog;
};

TEST_F(OrvikLineDialogTest, OffersTheLineKindsTheListNames)
{
    struct {
        const char* list;
        QStringList entries;
        const char* read;
    } cases[] = {
        {"ALL", {"hranice[12]", "cesta[15]", "potok[14]"}, "12,15,14"},
        {"all", {"hranice[12]", "cesta[15]", "potok[14]"}, "12,15,14"},
        // In the catalogue's order, whatever the list's; a point kind's
        // code offers nothing.
        {"15,12", {"hranice[12]", "cesta[15]"}, "15,12"},
        {"30", {}, "30"},
        {"", {}, ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.list);
        dialog->SetPropertyStringByName(QStringLiteral("DruhyList"), QString::fromLatin1(k.list));
        EXPECT_EQ(Entries(), k.entries);
        EXPECT_EQ(dialog->GetPropertyStringByName(QStringLiteral("DruhyList")), QString::fromLatin1(k.read));
    }
    // Choosing an entry shows its kind's colour and symbol.
    dialog->SetDruhyList(QStringLiteral("ALL"));
    dialog->SetPropertyStringByName(QStringLiteral("ActiveDruhIndex"), QStringLiteral("2"));
    TOrvikLinePanel& panel = dialog->OrvikPanel();
    EXPECT_EQ(dialog->ActiveDruh(), 14);
    EXPECT_EQ(dialog->ActiveDruhText(), QStringLiteral("potok[14]"));
    EXPECT_EQ(panel.ColorCaption(), QStringLiteral("1"));
    EXPECT_EQ(panel.Znacka(), 9);
    // A list filled again keeps the entry chosen.
    dialog->SetDruhyList(QStringLiteral("all"));
    EXPECT_EQ(dialog->ActiveDruhIndex(), 2);

    // Without a catalogue the list stays as it was.
    world->ObjectModel()->RemoveElement(catalogue);
    dialog->SetDruhyList(QStringLiteral("12"));
    EXPECT_EQ(Entries(), QStringList({"hranice[12]", "cesta[15]", "potok[14]"}));
    world->ObjectModel()->AddElement(catalogue);
}

// A catalogue of thousands of line kinds fills the list at once, all of
// them or those of a long list of codes: each kind is looked at once, not
// counted and searched for again for every entry.
TEST_F(OrvikLineDialogTest, ThousandsOfKindsFillTheListAtOnce)
{
    constexpr int kKinds = 20000;
    QStringList half;
    for (int i = 0; i < kKinds; ++i) {
        catalogue->L()->AddElement(Kind("druh", 1000 + i, i % 16, i % 500, 'L'));
        if (i % 2 == 0) half << QString::number(1000 + i);
    }
    QElapsedTimer clock;
    clock.start();
    dialog->SetDruhyList(QStringLiteral("ALL"));
    const int all = dialog->OrvikPanel().KindCount();
    dialog->SetDruhyList(half.join(QLatin1Char(',')));
    const int listed = dialog->OrvikPanel().KindCount();
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(all, kKinds + 3);
    EXPECT_EQ(listed, kKinds / 2);
    EXPECT_EQ(dialog->OrvikPanel().KindText(1), QStringLiteral("druh[1002]"));
    EXPECT_LT(ms, 4000) << "filling the list twice took " << ms << " ms";
}

TEST_F(OrvikLineDialogTest, GivesTheLineTheValuesChosenForAnswersThatKeepThem)
{
    dialog->SetDruhyList(QStringLiteral("ALL"));
    dialog->SetDynamicProps(QStringLiteral("Majitel, Rok"));
    auto* props = new TDynamicProperties();
    props->SetPropertyStringByName(QStringLiteral("Majitel"), QStringLiteral("obec"));
    orvik->SetProperties(props);
    dialog->SetInput(orvik.get());
    struct {
        const char* button;
        const char* values;  // kind, colour, symbol, accuracy
        int druh, barva, znacka, presnost;
        bool modified;
    } cases[] = {
        // The values as shown: the line's own.
        {"1", "", 15, 4, 7, 2, false},
        {"1", "12,8,20,3", 12, 8, 20, 3, true},
        // Storno and next leave the line as it was.
        {"2", nullptr, 12, 8, 20, 3, false},
        {"8", nullptr, 12, 8, 20, 3, false},
        // A code the catalogue lacks stays the line's code.
        {"6", "77,,,", 77, 8, 20, 3, true},
        // Another kind brings its colour and symbol; the parts given win.
        {"9", "14,x,1,0", 14, 1, 1, 0, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " " + (k.values ? k.values : "-"));
        ui.queueInput(QString::fromLatin1(k.button));
        if (k.values)
            ui.queueInput(*k.values ? std::optional<QString>(QString::fromLatin1(k.values)) : std::nullopt);
        // The editor hands over its own mark of change before every run.
        dialog->Modified = false;
        dialog->DoIt();
        EXPECT_EQ(dialog->Result, QString::fromLatin1(k.button).toInt());
        EXPECT_EQ(dialog->Output(), orvik.get());
        EXPECT_EQ(orvik->Druh, k.druh);
        EXPECT_EQ(orvik->Barva, k.barva);
        EXPECT_EQ(orvik->Znacka, k.znacka);
        EXPECT_EQ(orvik->Presnost, k.presnost);
        EXPECT_EQ(dialog->Modified, k.modified);
        EXPECT_EQ(ui.pendingAnswers(), 0);
    }
    // The code the catalogue lacks was shown as itself and kept.
    EXPECT_EQ(dialog->ActiveDruhText(), QStringLiteral("potok[14]"));
    ui.queueInput(QStringLiteral("2"));
    orvik->Druh = 77;
    dialog->DoIt();
    EXPECT_EQ(dialog->ActiveDruhText(), QStringLiteral("77"));
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(std::nullopt);
    dialog->DoIt();
    EXPECT_EQ(orvik->Druh, 77);
    // The free attributes: shown from the line and written back into its
    // own property set, a name it lacked included.
    TOrvikLinePanel& panel = dialog->OrvikPanel();
    EXPECT_EQ(panel.DynamicPropNames(), QStringList({"Majitel", "Rok"}));
    EXPECT_EQ(panel.DynamicProp(QStringLiteral("Majitel")), QStringLiteral("obec"));
    EXPECT_EQ(orvik->Properties(), props);
    EXPECT_EQ(props->GetPropertyStringByName(QStringLiteral("Majitel")), QStringLiteral("obec"));
    EXPECT_TRUE(props->HasPropertyByName(QStringLiteral("Rok")));
}

// A value the line cannot hold is neither cut to fit nor wrapped round: the
// line keeps its own value there, takes the others and the user is told
// which one was left out; from the user's answers and from a handler alike.
TEST_F(OrvikLineDialogTest, ValuesTheLineCannotHoldAreLeftOutAndTold)
{
    dialog->SetDruhyList(QStringLiteral("ALL"));
    dialog->SetInput(orvik.get());
    struct {
        const char* values;  // kind, colour, symbol, accuracy as answered
        int druh, barva, znacka, presnost;
        const char* told;  // what the warning names; nullptr: no warning
    } cases[] = {
        {"14,8,20,3", 14, 8, 20, 3, nullptr},
        {"70000,9,21,4", 14, 9, 21, 4, "druh 70000"},
        {"12,40000,22,5", 12, 9, 22, 5, "barva 40000"},
        {"15,-40000,23,5", 15, 9, 23, 5, "barva -40000"},
        {"15,1,40000,6", 15, 1, 23, 6, "značka 40000"},
        {"15,2,-1,7", 15, 2, 23, 7, "značka -1"},
        {"15,3,32767,11", 15, 3, 32767, 7, "atr. původu 11"},
    };
    const auto toldSince = [this](size_t before) {
        auto told = ui.interactions(dx::ui::Interaction::Kind::Message);
        told.erase(told.begin(), told.begin() + std::ptrdiff_t(before));
        return told;
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(QString::fromUtf8(k.values).toStdString());
        const size_t before = ui.interactions(dx::ui::Interaction::Kind::Message).size();
        ui.queueInput(QStringLiteral("1"));
        ui.queueInput(QString::fromLatin1(k.values));
        dialog->DoIt();
        EXPECT_EQ(dialog->Result, ldrEnd);
        EXPECT_EQ(orvik->Druh, k.druh);
        EXPECT_EQ(orvik->Barva, k.barva);
        EXPECT_EQ(orvik->Znacka, k.znacka);
        EXPECT_EQ(orvik->Presnost, k.presnost);
        const auto told = toldSince(before);
        if (!k.told) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].text.contains(QString::fromUtf8(k.told))) << told[0].text.toStdString();
    }

    // A handler's values go through the same check.
    dialog->OnUserLineDialog
        = [](TPropertyGeometryElement*, bool, double, int, bool&, bool&, bool&, bool&, double&,
              const QString&, int& druh, int& barva, int& znacka, int& presnost, int& result) {
              druh = 12;
              barva = 70000;
              znacka = 100000;
              presnost = 256;
              result = ldrEnd;
          };
    const size_t before = ui.interactions(dx::ui::Interaction::Kind::Message).size();
    dialog->DoIt();
    EXPECT_EQ(orvik->Druh, 12);
    EXPECT_EQ(orvik->Barva, 3);
    EXPECT_EQ(orvik->Znacka, 32767);
    EXPECT_EQ(orvik->Presnost, 7);
    const auto told = toldSince(before);
    ASSERT_EQ(told.size(), 1u);
    for (const char* value : {"barva 70000", "značka 100000", "atr. původu 256"})
        EXPECT_TRUE(told[0].text.contains(QString::fromUtf8(value))) << told[0].text.toStdString();
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

// The vertices of an Orvik line moved in the editor are a change the dialog
// did not make and does not undo: after Storno the editor still asks
// before it stores the line.
TEST_F(OrvikLineDialogTest, KeepsTheEditorsChangeSoStornoLeavesItToBeConfirmed)
{
    auto* layer = new TOwnerEntity();
    world->WorkPlace()->AddElement(layer);
    auto* edited = new TOrvikLineElement();
    auto* geometry = new TPolyLineElement();
    geometry->SetCoords({{0, 0}, {5, 5}});
    edited->SetGeometry(geometry);
    edited->Druh = 15;
    layer->AddElement(edited);
    auto* editor = new TPolyLineEditor();
    world->WorkPlace()->AddElement(editor);
    auto* editorDialog = new TOrvikLineDialog();
    editorDialog->SetDruhyList(QStringLiteral("ALL"));
    editor->SetDialog(editorDialog);
    editor->SetGElement(edited);
    editor->SetPolyElement(geometry);
    geometry->SetCoords({{0, 0}, {6, 7}});
    editor->Modified = true;

    ui.queueInput(QStringLiteral("2"));
    ui.queueAnswer(dx::ui::Answer::Cancel);
    editor->ExecuteDialog();
    EXPECT_EQ(editorDialog->Result, 2);
    EXPECT_TRUE(editorDialog->Modified);
    EXPECT_TRUE(editor->Modified);
    int asked = 0;
    for (const auto& i : ui.interactions())
        if (i.kind != dx::ui::Interaction::Kind::InputText) ++asked;
    EXPECT_EQ(asked, 1) << "the moved vertices are confirmed before they are stored";
    EXPECT_EQ(ui.pendingAnswers(), 0);
    EXPECT_EQ(edited->Druh, 15);
    EXPECT_TRUE(layer->IsMyOwner(edited) || edited->IsMyOwner(layer) || layer->IndexOf(edited) >= 0);
    editor->SetPolyElement(nullptr);
    editor->SetGElement(nullptr);
}

TEST_F(OrvikLineDialogTest, GivesALineWithoutAttributesAPropertySet)
{
    dialog->SetDruhyList(QStringLiteral("ALL"));
    dialog->SetDynamicProps(QStringLiteral("Rok"));
    dialog->SetInput(orvik.get());
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(std::nullopt);
    ASSERT_TRUE(orvik->NoProperties());
    dialog->DoIt();
    // A line without a property set gets one.
    ASSERT_FALSE(orvik->NoProperties());
    EXPECT_TRUE(orvik->Properties()->HasPropertyByName(QStringLiteral("Rok")));
    // Storno gives none.
    auto other = std::make_unique<TOrvikLineElement>();
    other->SetGeometry(new TPolyLineElement());
    dialog->SetInput(other.get());
    ui.queueInput(QStringLiteral("2"));
    dialog->DoIt();
    EXPECT_TRUE(other->NoProperties());
}

TEST_F(OrvikLineDialogTest, MakesABareLineANewOrvikLine)
{
    dialog->SetDruhyList(QStringLiteral("12,14"));
    dialog->Presnost = 4;
    auto* bare = new TPolyLineElement();
    bare->SetCoords({{0, 0}, {0, 5}});
    std::unique_ptr<TPolyLineElement> keep(bare);
    dialog->SetInput(bare);
    ui.queueInput(QStringLiteral("1"));
    ui.queueInput(std::nullopt);
    dialog->DoIt();
    keep.release();
    auto* made = dynamic_cast<TOrvikLineElement*>(dialog->Output());
    ASSERT_NE(made, nullptr);
    std::unique_ptr<TOrvikLineElement> owned(made);
    EXPECT_EQ(made->GetGeometry(), bare);
    EXPECT_FALSE(made->UUID().isEmpty());
    EXPECT_EQ(made->UID(), QStringLiteral("taxátor 7"));
    EXPECT_GT(made->TimeStamp(), 0);
    // The first kind offered, with its colour and symbol, and the
    // dialog's accuracy.
    EXPECT_EQ(made->Druh, 12);
    EXPECT_EQ(made->Barva, 3);
    EXPECT_EQ(made->Znacka, 5);
    EXPECT_EQ(made->Presnost, 4);
    EXPECT_EQ(dialog->GetPropertyStringByName(QStringLiteral("Presnost")), QStringLiteral("4"));
    // A point is no line: nothing happens.
    TPointElement point;
    dialog->SetInput(&point);
    dialog->Result = 42;
    dialog->DoIt();
    EXPECT_EQ(dialog->Result, 42);
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST_F(OrvikLineDialogTest, AHandlerAnswersWithTheValuesAndTheSnapSwitches)
{
    dialog->SetDruhyList(QStringLiteral("ALL"));
    auto snap = std::make_unique<TPointLineSnapTool>();
    snap->SnapToLine = true;
    snap->SnapDistance = 2;
    dialog->SetSnapTool(snap.get());
    dialog->SetInput(orvik.get());
    int calls = 0;
    int answer = ldrEnd;
    dialog->OnUserLineDialog
        = [&](TPropertyGeometryElement* l, bool karto, double length, int count, bool& on, bool& toLine,
              bool&, bool& toBody, double& distance, const QString& list, int& druh, int& barva, int& znacka,
              int& presnost, int& result) {
              ++calls;
              EXPECT_EQ(l, orvik.get());
              EXPECT_TRUE(karto);
              EXPECT_DOUBLE_EQ(length, 11);
              EXPECT_EQ(count, 3);
              EXPECT_TRUE(on);
              EXPECT_EQ(list, QStringLiteral("hranice[12]"));
              if (calls == 1) {
                  EXPECT_TRUE(toLine);
                  EXPECT_DOUBLE_EQ(distance, 2);
                  EXPECT_EQ(druh, 15);
                  EXPECT_EQ(barva, 4);
              }
              druh = 14;
              barva = 9;
              znacka = 3;
              presnost = 1;
              toLine = false;
              toBody = true;
              distance = 6;
              result = answer;
          };
    dialog->DoIt();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dialog->Result, ldrEnd);
    EXPECT_EQ(orvik->Druh, 14);
    EXPECT_EQ(orvik->Barva, 9);
    EXPECT_EQ(orvik->Znacka, 3);
    EXPECT_EQ(orvik->Presnost, 1);
    EXPECT_TRUE(dialog->Modified);
    EXPECT_FALSE(snap->SnapToLine);
    EXPECT_TRUE(snap->SnapToLineBody);
    EXPECT_DOUBLE_EQ(snap->SnapDistance, 6);
    // Storno from the handler keeps the line and the switches.
    answer = ldrStorno;
    orvik->Druh = 12;
    dialog->DoIt();
    EXPECT_EQ(dialog->Result, ldrStorno);
    EXPECT_EQ(orvik->Druh, 12);
    EXPECT_EQ(orvik->Barva, 9);
    EXPECT_FALSE(snap->SnapToLine);
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

TEST(SimpleColordialog, TakesTheColourNamedByTheUser)
{
    RegisterCoreClasses();
    RegisterOrvikToolClasses();
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TSimpleColordialog picker;
    picker.SetPropertyStringByName(QStringLiteral("color"), QStringLiteral("3"));
    struct {
        std::optional<QString> answer;
        int result, color;
    } cases[] = {
        {QStringLiteral("7"), 1, 7},
        {QStringLiteral(" 15 "), 1, 15},
        {QStringLiteral("16"), 2, 15},
        {QStringLiteral("-1"), 2, 15},
        {QStringLiteral("modrá"), 2, 15},
        {std::nullopt, 2, 15},
        {QStringLiteral("0"), 1, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.answer.value_or(QStringLiteral("(none)")).toStdString());
        ui.queueInput(k.answer);
        picker.DoIt();
        EXPECT_EQ(picker.Result, k.result);
        EXPECT_EQ(picker.color, k.color);
    }
    // The question offers the colour the picker starts from.
    const auto asked = ui.interactions(dx::ui::Interaction::Kind::InputText);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(ui.pendingAnswers(), 0);
}

}  // namespace
