// mkstartroot writes a data root on which the engine starts with registered
// projects and thematic maps: the registry STORE/PROJECTS.kvr, the project
// files PROJEKTY/<name>.opr and the maps STORE/Maps.kvr (the generator the
// tests of the map model use, testroot_test.h), and Kavra01.ini naming the
// script, store and project directories. The engine scripts are not
// written: the caller copies them into the script directory "Skripty".
//
//   mkstartroot ROOT [PROJECTS [MAPS]]
#include "app/modules/modules.h"
#include "gis/mapmodel/testroot_test.h"
#include "platform/errors/exception.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool okProjects = true;
    bool okMaps = true;
    const int projects = args.size() > 2 ? args[2].toInt(&okProjects) : 20;
    const int maps = args.size() > 3 ? args[3].toInt(&okMaps) : 10;
    if (args.size() < 2 || args.size() > 4 || !okProjects || !okMaps || projects < 0 || maps < 0) {
        std::fputs("usage: mkstartroot ROOT [PROJECTS [MAPS]]\n", stderr);
        return 2;
    }
    RegisterProgramModules();
    try {
        const TTestRoot root = WriteTestRoot(args[1], projects, maps);
        QFile ini(root.root + QStringLiteral("Kavra01.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("cannot write ") + ini.fileName());
        ini.write("[Options]\r\nScriptDirectory=Skripty\r\nStoreDirectory=STORE\r\n"
                  "ProjectDirectory=PROJEKTY\r\n");
        if (!ini.flush()) throw Exception(QStringLiteral("cannot write ") + ini.fileName());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkstartroot: %s\n", e.what());
        return 1;
    }
    return 0;
}
