// The views file of a project as the main tool opens and saves the
// project: read with the project projects, built by the engine's script
// when missing, written beside the project file, and never replaced by
// nothing when it does not read. Here because the views class belongs to
// the map tools, which the projects find by its registered name.
#include "gis/projects/projectviews.h"

#include "app/modules/modules.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/projects.h"
#include "gis/projects/engineprojects.h"
#include "gis/tools/viewhistory.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

class ProjectViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterProgramModules();
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        savedRoot = GetRootDirectory();
        SetRootDirectory(root);
        main = new TMainTool();
        world = main->CreateWorld();
        projects = root + QStringLiteral("PROJEKTY/");
        QDir().mkpath(projects);
        TOptions* options = main->Options();
        options->ProjectDirectory = projects;
        // The engine's own scripts, as the build ships them.
        options->ScriptDirectory = QFileInfo(QStringLiteral(DX_ENGINE_SCRIPTS)).absoluteFilePath();
        main->On_FileExistsEvent = [this](const QString& f) { looked << f; };
    }
    void TearDown() override
    {
        ProcessPendingMessages();
        delete world;
        SetRootDirectory(savedRoot);
    }
    TProjectionInfoModel* Views() { return dynamic_cast<TProjectionInfoModel*>(ProjectionInfo()); }
    int ViewsCount()
    {
        int n = 0;
        for (int i = 0; i < world->ObjectModel()->Count(); ++i)
            n += dynamic_cast<TProjectionInfoModel*>(world->ObjectModel()->Get(i)) ? 1 : 0;
        return n;
    }
    QByteArray Bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QString root, savedRoot, projects;
    QStringList looked;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TMainTool* main = nullptr;
    TWCSWorld* world = nullptr;
};

TEST_F(ProjectViewsTest, TheViewsFileLiesBesideTheProjectFile)
{
    struct Case {
        const char* project;
        QString file;
    };
    const Case cases[]
        = {{"", QString()}, {"PROJEKTY/LHP.opr", root + "PROJEKTY/LHP.OPP"}, {"LHP", root + "LHP.OPP"},
            {"st.ary/LHP", root + "st.ary/LHP.OPP"}, {"PROJEKTY/LHP.v2.opr", root + "PROJEKTY/LHP.v2.OPP"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        main->Options()->ProjectFile = QString::fromLatin1(c.project);
        EXPECT_EQ(ProjectionInfoFileName(*main), c.file);
    }
}

TEST_F(ProjectViewsTest, ViewsAreBuiltWhenMissingAndReadBackAsSaved)
{
    main->Options()->ProjectFile = projects + "LHP.opr";
    const QString file = projects + "LHP.OPP";
    LoadProjectionInfo(*main);
    EXPECT_EQ(looked, QStringList {file});
    ASSERT_NE(Views(), nullptr);
    EXPECT_EQ(Views()->NamedProjections()->Count(), 0);

    auto* named = new TProjectionInfo();
    named->SetName("Les");
    named->SetView(-740000, -1040000, 5000, 5000);
    Views()->NamedProjections()->AddElement(named);
    SaveProjectionInfo(*main);
    ASSERT_TRUE(QFile::exists(file));

    // Read again: the one views element comes from the file.
    LoadProjectionInfo(*main);
    EXPECT_EQ(ViewsCount(), 1);
    ASSERT_NE(Views(), nullptr);
    ASSERT_EQ(Views()->NamedProjections()->Count(), 1);
    auto* back = dynamic_cast<TProjectionInfo*>(Views()->NamedProjections()->Get(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), "Les");
    EXPECT_EQ(back->Scale, 5000);

    // Without a project file there is nothing to save to.
    main->Options()->ProjectFile.clear();
    QFile::remove(file);
    SaveProjectionInfo(*main);
    EXPECT_FALSE(QFile::exists(file));
}

// A views file that holds something else (or nothing readable) is said and
// left as it is: no views are built over it and none saved over it.
TEST_F(ProjectViewsTest, AViewsFileThatDoesNotReadIsKept)
{
    main->Options()->ProjectFile = projects + "LHP.opr";
    const QString file = projects + "LHP.OPP";
    auto writeOther = [&] {
        TOwnerEntity other;
        other.SetName("JINE");
        SaveElementFile(&other, file);
    };
    auto writeJunk = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x01\x02not a model file");
    };
    for (const auto& write : {std::function<void()>(writeOther), std::function<void()>(writeJunk)}) {
        LoadProjectionInfo(*main);  // views of the former project
        write();
        const QByteArray before = Bytes(file);
        const qsizetype lines = main->ProtocolLines().size();
        LoadProjectionInfo(*main);
        ProcessPendingMessages();
        EXPECT_EQ(Views(), nullptr);
        EXPECT_TRUE(main->ProtocolLines().mid(lines).contains("Soubor pohledů nelze načíst: " + file))
            << main->ProtocolLines().mid(lines).join('\n').toStdString();
        SaveProjectionInfo(*main);
        EXPECT_EQ(Bytes(file), before);
    }
}

// Opening a project reads its views; saving the project writes them.
TEST_F(ProjectViewsTest, TheProjectsOpenAndSaveCarryItsViews)
{
    auto* project = new TKAVRALHCProject();
    project->SetName("LHP");
    main->SetProject(project);
    main->Options()->ProjectFile = projects + "LHP.opr";
    LoadProjectionInfo(*main);
    ASSERT_NE(Views(), nullptr);
    auto* named = new TProjectionInfo();
    named->SetName("Paseka");
    Views()->NamedProjections()->AddElement(named);
    TEngineProjects::SaveProject(*main);
    ASSERT_TRUE(QFile::exists(projects + "LHP.OPP"));

    world->ObjectModel()->FreeElement(Views());
    main->Options()->ProjectFile.clear();
    ui.queueYesNo(false);  // no import of data
    main->SetPropertyStringByName("ProjectFromFile", projects + "LHP.opr");
    ASSERT_NE(main->Project(), nullptr);
    ASSERT_NE(Views(), nullptr);
    ASSERT_EQ(Views()->NamedProjections()->Count(), 1);
    EXPECT_EQ(Views()->NamedProjections()->Get(0)->GetName(), "Paseka");
}

}  // namespace
