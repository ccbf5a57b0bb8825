// Continual loading over a generated set of two units: what a pass reads
// and frees as the view moves and zooms, the overview threshold, the
// cancellation of an older pass by a newer one started inside it, a set
// freed during a pass, damaged files, a unit without a registry entry, the
// single-compartment read and the deletion of a unit's continual files.
#include "gis/continual/continual.h"

#include "core/registration.h"
#include "core/stream/registration.h"
#include "gis/app/maintool.h"
#include "gis/continual/contset_test.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/options.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/registration.h"
#include "gis/projects/engineprojects.h"
#include "platform/paths/rootpaths.h"
#include "script/line/registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int tm_ReViewByElement = 35;

// The map link tool as the loader sees it: it records the elements posted
// for drawing and may act on them.
class ReviewProbe : public TOwnerEntity {
public:
    void HandleMessage(TKavraMessage*& message, bool& handled) override
    {
        if (!message || message->Message != tm_ReViewByElement) return;
        handled = true;
        drawn.push_back(message->Data() ? message->Data()->GetName() : QString());
        if (onDraw) onDraw();
    }
    QStringList drawn;
    std::function<void()> onDraw;
};

class Continual : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterStreamClasses();
        RegisterScriptLineClasses();
        RegisterMainToolClasses();
        RegisterMapModelClasses();
        RegisterProjectClasses();
        ASSERT_TRUE(dir.isValid());
        root = QFileInfo(dir.path()).absoluteFilePath() + QLatin1Char('/');
        savedRoot = GetRootDirectory();
        savedStore = GetStoreDirectory();
        SetRootDirectory(root);
        main = new TMainTool();
        world = main->CreateWorld();
        main->SetArguments({});
        QDir().mkpath(root + "PROJEKTY");
        QDir().mkpath(root + "STORE");
        main->Options()->ProjectDirectory = QStringLiteral("PROJEKTY");
        main->Options()->SetStoreDirectory(QStringLiteral("STORE"));
        probe = new ReviewProbe();
        main->AddElement(probe);
        loader.OnLoadStart = [this] { events << "start"; };
        loader.OnLoadEnd = [this] { events << "end"; };
    }
    void TearDown() override
    {
        ProcessPendingMessages();
        delete world;
        SetRootDirectory(savedRoot);
        SetStoreDirectory(savedStore);
        ResetEngineServiceDirectory();
    }
    void Build(int withoutEntry = -1)
    {
        folder = contset::Build(*world, root + "PROJEKTY", grid, withoutEntry);
    }
    TEntity* Element(const QString& path)
    {
        TEntity* e = world->ObjectModel();
        for (const QString& name : path.split(QLatin1Char('/'))) {
            e = e ? dynamic_cast<TEntity*>(e->FindElementName(name)) : nullptr;
        }
        return e;
    }
    int Count(const QString& path)
    {
        TEntity* e = Element(path);
        return e ? e->Count() : -1;
    }
    // A pass over the rectangle at the scale.
    void Pass(const TDoubleRect& r, double scale = 5000)
    {
        loader.Pass(*main, {r, scale}, probe);
        ProcessPendingMessages();
    }
    // The compartment parts read now, by compartment number, of unit u.
    QList<qint32> Loaded(int u)
    {
        QList<qint32> out;
        TEntity* list = Element("CONT/LHC/" + contset::UnitName(grid, u) + "/R/ODD");
        for (int i = 0; list && i < list->Count(); ++i)
            if (auto* part = dynamic_cast<TEntity*>(list->Get(i)); part && part->Count() > 0) out << 1 + i;
        return out;
    }
    // The compartments of the forest model, by number, with their district.
    QStringList Compartments()
    {
        QStringList out;
        auto* model = dynamic_cast<Tgis_ForestModel*>(Element("DATA/LHC"));
        for (int a = 0; model && a < model->Count(); ++a) {
            auto* lhc = dynamic_cast<Tgis_LHC*>(model->Get(a));
            for (int b = 0; lhc && lhc->Items() && b < lhc->Items()->Count(); ++b) {
                auto* ls = dynamic_cast<Tgis_LS*>(lhc->Items()->Get(b));
                for (int c = 0; ls && ls->Items() && c < ls->Items()->Count(); ++c)
                    out << QStringLiteral("%1/%2/%3")
                               .arg(lhc->Cislo)
                               .arg(ls->Cislo)
                               .arg(ls->Items()->Get(c)->GetName());
            }
        }
        out.sort();
        return out;
    }

    QTemporaryDir dir;
    QString root, savedRoot, savedStore, folder;
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
    ReviewProbe* probe = nullptr;
    TContinualLoader loader;
    QStringList events;
    contset::Grid grid;
};

// Of a unit of 4 x 4 parts of 100 m: the view from (50, 50) to (150, 150)
// touches the parts 1, 2, 5, 6.
const TDoubleRect kCorner {50, 50, 150, 150};

TEST_F(Continual, APassReadsThePartsInViewAndFreesThemWhenTheyLeave)
{
    Build();
    Pass(kCorner);
    EXPECT_EQ(events, QStringList({"start", "end"}));
    EXPECT_EQ(Loaded(0), QList<qint32>({1, 2, 5, 6}));
    EXPECT_TRUE(Loaded(1).isEmpty());
    EXPECT_EQ(Count("CONT/LOAD/ODD"), 4);
    EXPECT_EQ(Count("CONT/LOAD/KART"), 1);
    EXPECT_EQ(Count("CONT/LOAD/G"), 0);
    EXPECT_EQ(Count("CONT/LID"), 0);
    EXPECT_EQ(Count("CONT/LOADLOCK"), 0);
    // Each part's layer joined the map layer of its name.
    EXPECT_EQ(Count("DATA/LAYERS/Porosty"), 4);
    EXPECT_EQ(Count("DATA/LAYERS/TXT"), 1);
    EXPECT_EQ(Count("DATA/LAYERS/GEN"), 0);
    // The compartments in the forest model, the third of a row in district 1.
    EXPECT_EQ(Compartments(), QStringList({"601000/2/1", "601000/2/2", "601000/3/5", "601000/3/6"}));
    // Every piece read drawn by itself; the unit's entry active.
    EXPECT_EQ(probe->drawn.size(), 5);
    EXPECT_TRUE(probe->drawn.contains(contset::OddPart(grid, 0, 6)));
    EXPECT_TRUE(probe->drawn.contains(contset::KartPart(grid, 0)));
    ASSERT_EQ(Count("CONT/ActiveLHC"), 1);
    EXPECT_EQ(Element("CONT/ActiveLHC")->Get(0)->GetName(), contset::UnitName(grid, 0));
    // Nothing more is read when the view stays.
    probe->drawn.clear();
    Pass(kCorner);
    EXPECT_TRUE(probe->drawn.isEmpty());
    EXPECT_EQ(Count("DATA/LAYERS/Porosty"), 4);

    // A pan of one view width: the parts 2 and 6 stay, 1 and 5 go, 3 and 7
    // come.
    Pass({150, 50, 250, 150});
    EXPECT_EQ(Loaded(0), QList<qint32>({2, 3, 6, 7}));
    EXPECT_EQ(Count("CONT/LOAD/ODD"), 4);
    EXPECT_EQ(Count("DATA/LAYERS/Porosty"), 4);
    EXPECT_EQ(Compartments(), QStringList({"601000/1/3", "601000/1/7", "601000/2/2", "601000/3/6"}));
    EXPECT_EQ(probe->drawn, QStringList({contset::OddPart(grid, 0, 3), contset::OddPart(grid, 0, 7)}));

    // Across into the second unit; a root in "LOCK" stays.
    TEntity* kept
        = dynamic_cast<TEntity*>(Element("CONT/LHC/" + contset::UnitName(grid, 0) + "/R/ODD")->Get(1));
    Element("CONT/LOCK")->AddElement(kept->Get(0));
    Pass({450, 250, 550, 350});
    EXPECT_EQ(Loaded(0), QList<qint32>({2}));
    EXPECT_EQ(Loaded(1), QList<qint32>({9, 10, 13, 14}));
    EXPECT_EQ(Count("CONT/LOAD/KART"), 1);
    EXPECT_EQ(Count("DATA/LAYERS/TXT"), 1);
    EXPECT_EQ(Compartments(),
        QStringList({"601000/2/2", "601001/2/10", "601001/2/9", "601001/3/13", "601001/3/14"}));
    EXPECT_EQ(Element("CONT/ActiveLHC")->Get(0)->GetName(), contset::UnitName(grid, 1));
}

TEST_F(Continual, TheOverviewThresholdAndTheGeneralisedData)
{
    struct Case {
        const char* setup;
        double scale;
        bool overview;
    };
    const Case cases[] = {
        {nullptr, 50000, true},
        {nullptr, 49999, false},
        {"GScale=10000", 10000, true},
        {"GScale=10000", 9999, false},
        {"GScale=0", 49999, false},
        {"GScale=-5", 50000, true},
    };
    Build();
    for (const Case& c : cases) {
        if (TElement* old = Element("CONT/Setup")) Element("CONT")->FreeElement(old);
        if (c.setup) {
            auto* setup = new TStringListElement();
            setup->SetName(QStringLiteral("Setup"));
            setup->AddNameIsValue(QString::fromLatin1(c.setup));
            Element("CONT")->AddElement(setup);
        }
        EXPECT_EQ(TContinualLoader::IsOverview(c.scale), c.overview)
            << (c.setup ? c.setup : "no Setup") << " at " << c.scale;
    }
    Element("CONT")->FreeElement(Element("CONT/Setup"));

    // Zooming out frees every compartment, map-text and user root but the
    // locked ones and attaches the generalised data in view.
    Pass({0, 0, 800, 400}, 10000);
    ASSERT_EQ(Loaded(0).size() + Loaded(1).size(), 32);
    auto* user = new TRectEntity();
    user->SetName(QStringLiteral("user data"));
    user->SetByDoubleRect({0, 0, 10, 10});
    user->AddElement(new TRectEntity());
    Element("CONT/LOAD/USER")->AddElement(user);
    TElement* locked = Element("CONT/LOAD/ODD")->Get(0);
    Element("CONT/LOCK")->AddElement(locked);
    Pass({0, 0, 800, 400}, 50000);
    EXPECT_EQ(Count("CONT/LOAD/ODD"), 1);
    EXPECT_EQ(Count("CONT/LOAD/USER"), 0);
    EXPECT_EQ(Count("CONT/LOAD/KART"), 0);
    EXPECT_EQ(Count("CONT/LOAD/G"), 2);
    EXPECT_EQ(Count("DATA/LAYERS/GEN"), 2);
    EXPECT_EQ(Count("DATA/LAYERS/TXT"), 0);
    EXPECT_EQ(Count("DATA/LAYERS/Porosty"), 1);
    EXPECT_EQ(Compartments().size(), 1);

    // Zooming in detaches them; they stay read and are attached again
    // without their files.
    Pass({0, 0, 100, 100}, 5000);
    EXPECT_EQ(Count("CONT/LOAD/G"), 0);
    EXPECT_EQ(Count("DATA/LAYERS/GEN"), 0);
    EXPECT_EQ(Count("CONT/LHC/" + contset::UnitName(grid, 0) + "/R/G/" + contset::GenPart(grid, 0)), 1);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    probe->drawn.clear();
    Pass({0, 0, 100, 100}, 60000);
    EXPECT_EQ(Count("CONT/LOAD/G"), 1);
    EXPECT_EQ(Count("DATA/LAYERS/GEN"), 1);
    EXPECT_EQ(probe->drawn, QStringList({contset::GenPart(grid, 0)}));
}

TEST_F(Continual, ANewerPassStartedInsideCancelsTheOlderOne)
{
    Build();
    int draws = 0;
    probe->onDraw = [&] {
        // The view moves while the first piece is drawn.
        if (++draws == 1) loader.Pass(*main, {{450, 250, 550, 350}, 5000}, probe);
    };
    Pass(kCorner);
    EXPECT_EQ(events, QStringList({"start", "start", "end"}));
    EXPECT_EQ(Count("CONT/LID"), 0);
    // The older pass read one part before it stopped; the newer one freed
    // it again (it is out of its view) and read its own.
    EXPECT_TRUE(Loaded(0).isEmpty()) << Loaded(0).size();
    EXPECT_EQ(Loaded(1), QList<qint32>({9, 10, 13, 14}));
    EXPECT_EQ(Count("CONT/LOADLOCK"), 0);
}

TEST_F(Continual, ASetFreedDuringAPassEndsIt)
{
    Build();
    probe->onDraw = [&] { world->ObjectModel()->FreeElement(Element("CONT")); };
    Pass(kCorner);
    EXPECT_EQ(events, QStringList({"start"}));
    EXPECT_EQ(Element("CONT"), nullptr);
    // The next pass finds nothing to do.
    Pass(kCorner);
    EXPECT_EQ(events, QStringList({"start"}));
}

TEST_F(Continual, DamagedFilesAndAUnitWithoutEntry)
{
    Build(/*withoutEntry=*/1);
    // A damaged compartment file and a missing one: their parts stay empty
    // and the pass goes on.
    const QString damaged = folder + contset::OddPart(grid, 0, 1).replace('\\', '/');
    const QString missing = folder + contset::OddPart(grid, 0, 2).replace('\\', '/');
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(whole.left(whole.size() / 2));
    f.close();
    ASSERT_TRUE(QFile::rename(missing, missing + ".away"));
    Pass(kCorner);
    EXPECT_EQ(Loaded(0), QList<qint32>({5, 6}));
    EXPECT_EQ(events, QStringList({"start", "end"}));
    // Mended, they are read by the next pass.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(whole);
    f.close();
    ASSERT_TRUE(QFile::rename(missing + ".away", missing));
    Pass(kCorner);
    EXPECT_EQ(Loaded(0), QList<qint32>({1, 2, 5, 6}));

    // The second unit has no registry entry: its map texts are read, its
    // compartments are not, and no entry is active.
    Pass({450, 250, 550, 350});
    EXPECT_TRUE(Loaded(1).isEmpty());
    EXPECT_EQ(Count("CONT/LOAD/KART"), 1);
    EXPECT_EQ(Count("CONT/ActiveLHC"), 0);
    EXPECT_EQ(Count("CONT/LHC/" + contset::UnitName(grid, 1) + "/R/KART/" + contset::KartPart(grid, 1)), 1);
}

TEST_F(Continual, TheSingleCompartmentRead)
{
    Build();
    auto* registry = world->ObjectModel()->FindChild<TKavra01Projects>();
    TKavra01LHCInfo* entry = registry->GetLHCInfo(grid.firstUnit + 1, grid.year, true);
    ASSERT_NE(entry, nullptr);
    TContinualLoader::LoadCompartment(*main, entry, 7);
    ProcessPendingMessages();
    EXPECT_EQ(Loaded(1), QList<qint32>({7}));
    EXPECT_EQ(Compartments(), QStringList({"601001/1/7"}));
    EXPECT_TRUE(probe->drawn.isEmpty());
    // Read once; an unknown compartment or no entry does nothing.
    TContinualLoader::LoadCompartment(*main, entry, 7);
    TContinualLoader::LoadCompartment(*main, entry, 99);
    TContinualLoader::LoadCompartment(*main, nullptr, 7);
    EXPECT_EQ(Count("CONT/LOAD/ODD"), 1);
    EXPECT_EQ(Count("DATA/LAYERS/Porosty"), grid.objects > 0 ? 1 : 0);
}

TEST_F(Continual, DeletingAUnitsContinualFiles)
{
    QStringList asked;
    main->On_FileExistsEvent = [&](const QString& f) { asked << f; };
    int error = -1;
    EXPECT_FALSE(TContinualLoader::DeleteLHC_Continual(*main, 601000, 0, error));
    EXPECT_EQ(error, 4);
    Build();
    EXPECT_FALSE(TContinualLoader::DeleteLHC_Continual(*main, 601000, 2021, error));
    EXPECT_EQ(error, 2);
    auto* registry = world->ObjectModel()->FindChild<TKavra01Projects>();
    registry->GetLHCInfo(601001, grid.year, true)->Continual = false;
    EXPECT_FALSE(TContinualLoader::DeleteLHC_Continual(*main, 601001, grid.year, error));
    EXPECT_EQ(error, 0);

    // Year 0: "CONTINUAL/601000.kvr" and the folder of that name.
    TKavra01LHCInfo* zero = registry->NewLHCInfo();
    zero->SetLHCNumber(601000);
    zero->Continual = true;
    QDir().mkpath(folder + "601000/sub");
    for (const char* name :
        {"601000.kvr", "601000/a.kvr", "601000/b.txt", "601000/sub/c.kvr", "601000_2020.kvr"}) {
        QFile f(folder + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    asked.clear();
    EXPECT_TRUE(TContinualLoader::DeleteLHC_Continual(*main, 601000, 0, error));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(QFileInfo::exists(folder + "601000.kvr"));
    EXPECT_FALSE(QFileInfo::exists(folder + "601000/a.kvr"));
    EXPECT_FALSE(QFileInfo::exists(folder + "601000/b.txt"));
    EXPECT_TRUE(QFileInfo::exists(folder + "601000/sub/c.kvr"));
    EXPECT_TRUE(QFileInfo::exists(folder + "601000_2020.kvr"));
    EXPECT_FALSE(zero->Continual);
    EXPECT_TRUE(registry->GetLHCInfo(601000, grid.year, true)->Continual);
    EXPECT_TRUE(asked.filter("*.*").size() == 1) << asked.join(", ").toStdString();
    // The registry was saved.
    EXPECT_TRUE(QFileInfo::exists(root + "STORE/PROJECTS.kvr"));

    // With the year: that unit's parts go, the other unit's stay.
    EXPECT_TRUE(TContinualLoader::DeleteLHC_Continual(*main, 601000, grid.year, error));
    EXPECT_FALSE(QFileInfo::exists(folder + "601000_2020/ODD_1.kvr"));
    EXPECT_FALSE(QFileInfo::exists(folder + "601000_2020.kvr"));
    EXPECT_TRUE(QFileInfo::exists(folder + "601001_2020/ODD_1.kvr"));
}

}  // namespace
