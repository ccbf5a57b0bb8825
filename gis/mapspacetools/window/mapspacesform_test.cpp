// The window of the map sheet grids frame: it opens with the frame, shows
// the names at the pointer as they change, fills its lists from the sheet
// systems, writes the user's choices as the frame's properties, follows the
// visibility rules of its panels, and closing it closes the frame through
// the frame's own message, the window's place kept. A screenshot of it is
// saved where DX_SHOTS names a folder.
#include "gis/mapspacetools/window/mapspacesform.h"

#include "core/model/messages.h"
#include "core/registration.h"
#include "core/stream/saver.h"
#include "gis/mapspaces/registration.h"
#include "gis/mapspaces/smo.h"
#include "gis/processing/imports/model/transforms.h"
#include "gis/render/registration.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class GridsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterRenderClasses();
        RegisterMapSpaceModuleClasses();
        RegisterMapSpaceToolClasses();
        QFile list(root.filePath(QStringLiteral("MAPLSMO.TXT")));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("SL RA ZKR NAZEV\r\n10 20 ABCDPrvni\r\n11 20 EFGHDruhy\r\n10 21 AAAAJizni\r\n");
        list.close();
        {
            TMaps_SK system;
            for (int i = 0; i < 2; ++i) {
                auto* sheet = new TMap_SK();
                sheet->SetName(i == 0 ? QStringLiteral("VS-I-45") : QStringLiteral("VS-I-46"));
                dx::sheets::TSheetSK& s = sheet->Sheet();
                const double x = -300000 + i * 10000;
                s.c1 = {x, -400000};
                s.c2 = {x + 10000, -400000};
                s.c3 = {x + 10000, -410000};
                s.c4 = {x, -410000};
                system.NextMap(sheet);
            }
            system.Sort();
            system.UpdateAll();
            ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("VAV/Klady"))));
            SaveElementFile(&system, root.filePath(QStringLiteral("VAV/Klady/Gusterberg.kvr")));
        }
        SetRootDirectory(root.path());
        // Engine messages go to their receivers.
        SetApplicationMessageHook([](TWinMsg& w, bool& handled) {
            if (w.message != WM_KAVRAMESSAGE || w.wParam != KAVRAMESSAGE_WPARAM) return;
            TKavraMessage* m = w.lParam;
            if (TElement* r = m->Receiver()) r->HandleMessage(m, handled);
            delete m;
        });
        SetMapSpacesWindowMaker([this](TMapSpacesFrame& f) -> std::unique_ptr<TMapSpacesWindow> {
            auto form = std::make_unique<TMapSpacesForm>(f);
            form->show();
            window = form.get();
            return form;
        });
    }
    void TearDown() override
    {
        frame.SetActive(false);
        SetMapSpacesWindowMaker(nullptr);
        DrainEngineMessages();
        SetApplicationMessageHook(nullptr);
        SetRootDirectory(QString());
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir root;
    TMapSpacesFrame frame;
    TMapSpacesForm* window = nullptr;
};

TEST_F(GridsWindow, OpensWithTheFrameAndShowsTheNamesAtThePointer)
{
    frame.FormLeft = 30;
    frame.FormTop = 40;
    frame.ShowSMOScale = 10000;
    frame.SetActive(true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(frame.Window(), window);
    EXPECT_TRUE(window->isVisible());
    // The sorted abbreviations, the first chosen.
    EXPECT_EQ(window->Sheets50()->count(), 3);
    EXPECT_EQ(window->Sheets50()->currentText(), QStringLiteral("AAAA"));
    EXPECT_EQ(window->Sheets50()->itemText(2), QStringLiteral("EFGH"));
    EXPECT_EQ(window->SheetLabel(0)->text(), QStringLiteral("Mimo klad"));
    // The cadastral system's quadrants, columns and rows.
    EXPECT_GT(window->Quadrants(0)->count(), 0);
    EXPECT_GT(window->RowsOf(0)->count(), 0);
    // The Štěpán system has no file.
    EXPECT_EQ(window->Quadrants(1)->count(), 0);

    // The pointer over the first 1:50000 sheet and over the first cadastral
    // sheet: the labels follow the frame at once.
    TSMO* smo = frame.SMO();
    ASSERT_NE(smo, nullptr);
    TSMO_50* first = smo->Get_SMO_50_ByAbbrev(QStringLiteral("ABCD"));
    ASSERT_NE(first, nullptr);
    frame.ShowNamesAt(first->MaxX() - 100, first->MaxY() - 100);
    EXPECT_EQ(window->NameLabel(0)->text(), QStringLiteral("Prvni"));
    EXPECT_EQ(window->NameLabel(3)->text(), QStringLiteral("ABCD 0-0"));
    TMaps_SK* gusterberg = frame.Gusterberg();
    ASSERT_NE(gusterberg, nullptr);
    TMap_SK* sheet = gusterberg->GetMapByName(QStringLiteral("VS-I-45"));
    ASSERT_NE(sheet, nullptr);
    frame.ShowNamesAt(sheet->CenterX(), sheet->CenterY());
    // The labels show what the frame names there: the sheet itself at its
    // centre, and outside every sheet "Mimo klad".
    EXPECT_EQ(frame.GusterbergName(), QStringLiteral("VS-I-45"));
    EXPECT_EQ(window->SheetLabel(0)->text(), QStringLiteral("VS-I-45"));
    EXPECT_EQ(window->SheetLabel(1)->text(), QStringLiteral("Error"));
    frame.ShowNamesAt(sheet->CenterX() + 10000, sheet->CenterY());
    EXPECT_EQ(window->SheetLabel(0)->text(), QStringLiteral("VS-I-46"));
    frame.ShowNamesAt(sheet->CenterX(), sheet->CenterY() + 10000);
    EXPECT_EQ(window->SheetLabel(0)->text(), QStringLiteral("Mimo klad"));

    if (const QByteArray shots = qgetenv("DX_SHOTS"); !shots.isEmpty()) {
        frame.ShowNamesAt(first->MaxX() - 3000, first->MaxY() - 5000);
        window->resize(window->sizeHint());
        QApplication::processEvents();
        QDir().mkpath(QString::fromLocal8Bit(shots));
        EXPECT_TRUE(
            window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/mapspaces_names.png")));
        window->Pages()->setCurrentIndex(1);
        QApplication::processEvents();
        EXPECT_TRUE(
            window->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/mapspaces_gusterberg.png")));
    }
}

TEST_F(GridsWindow, ChoicesAreWrittenAsTheFramesPropertiesAndPanelsFollow)
{
    frame.SetActive(true);
    ASSERT_NE(window, nullptr);
    // Filling the window wrote nothing.
    EXPECT_FALSE(frame.ShowSMO);
    EXPECT_TRUE(window->SMOPanel()->isHidden());
    EXPECT_FALSE(window->OverlayBox()->isEnabled());
    window->ShowSMOBox()->setChecked(true);
    EXPECT_TRUE(frame.ShowSMO);
    EXPECT_FALSE(window->SMOPanel()->isHidden());
    EXPECT_TRUE(window->OverlayBox()->isEnabled());
    EXPECT_TRUE(window->OverlayPanel()->isHidden());
    window->OverlayBox()->setChecked(true);
    EXPECT_TRUE(frame.ShowSMOOverlay);
    EXPECT_FALSE(window->OverlayPanel()->isHidden());
    for (QComboBox* c : window->findChildren<QComboBox*>())
        if (c->findText(QStringLiteral("25000")) >= 0)
            c->setCurrentIndex(c->findText(QStringLiteral("25000")));
    EXPECT_EQ(frame.ShowSMOScale, 25000);
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("Zobrazit klad")) box->setChecked(true);
    EXPECT_TRUE(frame.ShowGusterberg);
    EXPECT_TRUE(frame.ShowStepan);
}

TEST_F(GridsWindow, ClosingTheWindowClosesTheFrameThroughItsMessage)
{
    frame.SetActive(true);
    ASSERT_NE(window, nullptr);
    window->move(70, 80);
    const QPoint at = window->pos();
    window->close();
    // Still open until the frame's message comes back.
    EXPECT_TRUE(frame.Active());
    DrainEngineMessages();
    EXPECT_FALSE(frame.Active());
    EXPECT_EQ(frame.Window(), nullptr);
    EXPECT_EQ(frame.FormLeft, at.x());
    EXPECT_EQ(frame.FormTop, at.y());
}

}  // namespace
