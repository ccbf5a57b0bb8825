#pragma once
// A data root of registered projects and thematic maps for tests: the
// registry "PROJECTS" in STORE/PROJECTS.kvr with one entry per project, each
// project's file in PROJEKTY/<name>.opr, and the maps set "MAPS" in
// STORE/Maps.kvr. The first project is the sample unit 601000; the others
// are units 700001 and on. Each map shows the layers LayersOfMap names, its
// layers found by the script line "WORLD.ObjectModel.DATA.LAYERS".
#include "core/stream/saver.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/thematicmaps.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct TTestRoot {
    QString root;
    QString storeDirectory;    // with a trailing '/'
    QString projectDirectory;  // with a trailing '/'
    QString registryFile;
    QString mapsFile;
    QStringList projectFiles;
};

// The data layers each generated map shows, in drawing order.
inline QStringList LayersOfMap(int map)
{
    QStringList layers {QStringLiteral("Porosty"), QStringLiteral("Linie")};
    if (map % 2 == 0) layers.append(QStringLiteral("Body"));
    return layers;
}

inline qint32 TestRootUnit(int i) { return i == 0 ? 601000 : 700000 + i; }
inline qint32 TestRootYear(int i) { return 2016 + i % 5; }

// Writes the root; newLayer makes a thematic layer of that name in a map
// (the maps' own NewLayer when not given). Raises when a file cannot be
// written.
inline TTestRoot WriteTestRoot(const QString& root, int projects = 20, int maps = 10,
    const std::function<TElement*(TThematicMap&, const QString&)>& newLayer = {})
{
    TTestRoot r;
    r.root = QDir(root).absolutePath() + QLatin1Char('/');
    r.storeDirectory = r.root + QStringLiteral("STORE/");
    r.projectDirectory = r.root + QStringLiteral("PROJEKTY/");
    QDir().mkpath(r.storeDirectory);
    QDir().mkpath(r.projectDirectory);
    r.registryFile = r.storeDirectory + QStringLiteral("PROJECTS.kvr");
    r.mapsFile = r.storeDirectory + QStringLiteral("Maps.kvr");

    TKavra01Projects registry;
    registry.SetName(QStringLiteral("PROJECTS"));
    for (int i = 0; i < projects; ++i) {
        const QString name = QStringLiteral("LHP_%1_%2").arg(TestRootUnit(i)).arg(TestRootYear(i));
        TKavra01LHCInfo* info = registry.NewLHCInfo();
        info->SetLHCNumber(TestRootUnit(i));
        info->SetLHCYear(TestRootYear(i));
        info->SourceTyp = QStringLiteral("BLK");
        info->SourcePath = QStringLiteral("C:\\LHP\\%1\\").arg(TestRootUnit(i));
        info->ProjectName = name;
        info->UserDataUUIDExists = true;
        TKAVRALHCProject project;
        project.SetName(name);
        project.Author = QStringLiteral("KAVRA01");
        project.Comment = QStringLiteral("BLK");
        project.Year = TestRootYear(i);
        project.ExternalDataDirectory = info->SourcePath;
        project.DataDirectory = r.projectDirectory;
        const QString file = r.projectDirectory + name + QStringLiteral(".opr");
        SaveElementFile(&project, file);
        r.projectFiles.append(file);
    }
    registry.NewKatastrInfo()->SetKatastrNumber(705);
    SaveElementFile(&registry, r.registryFile);

    TThematicMaps set;
    set.SetName(QStringLiteral("MAPS"));
    set.LayersPath = QStringLiteral("WORLD.ObjectModel.DATA.LAYERS");
    set.Version = QStringLiteral("1");
    for (int m = 1; m <= maps; ++m) {
        TThematicMap* map = set.NewMap(QStringLiteral("Mapa %1").arg(m));
        for (const QString& layer : LayersOfMap(m)) {
            if (newLayer)
                newLayer(*map, layer);
            else
                map->NewLayer(layer);
        }
    }
    if (maps > 0) set.MapName = QStringLiteral("Mapa 1");
    SaveElementFile(&set, r.mapsFile);
    return r;
}
