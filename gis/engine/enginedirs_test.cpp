// Script names and the engine root.
#include "gis/engine/enginedirs.h"

#include "platform/paths/rootpaths.h"

#include <gtest/gtest.h>

// Pins the order of the two steps: the script directory is put in first, and only then is the root
// added if the result is still relative.
TEST(EngineDirs, ScriptNames)
{
    // The root is shared by the whole process, so it is kept here and put back at the end for
    // other tests.
    const QString saved = GetRootDirectory();
    SetRootDirectory(QStringLiteral("/srv/kavra/"));
    struct Case {
        const char* name;
        const char* scriptDirectory;
        const char* expanded;
    };
    // In the third row both marks become "x", giving the relative "xx", so the root goes in front.
    // With "D:\Skripty" the replaced name holds ":" and gets no root.
    const Case cases[] = {
        {"$SCRIPT\\Model.Oil", "Skripty", "/srv/kavra/Skripty\\Model.Oil"},
        {"$script/a.oil", "/opt/s", "/opt/s/a.oil"},
        {"$Script$SCRIPT", "x", "/srv/kavra/xx"},
        {"$SCRIPT\\a.oil", "", "/srv/kavra/\\a.oil"},
        {"SysReg.Oil", "Skripty", "/srv/kavra/SysReg.Oil"},
        {"C:\\Kavra\\a.oil", "Skripty", "C:\\Kavra\\a.oil"},
        {"\\\\server\\a.oil", "Skripty", "\\\\server\\a.oil"},
        {"$SCRIPT\\a.oil", "D:\\Skripty", "D:\\Skripty\\a.oil"},
        {"", "Skripty", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandScriptName(QString::fromLatin1(c.name), QString::fromLatin1(c.scriptDirectory)),
            QString::fromLatin1(c.expanded))
            << c.name;
    SetRootDirectory(saved);
}

TEST(EngineDirs, ServiceDirectoryFollowsTheRootUntilSet)
{
    const QString saved = GetRootDirectory();
    ResetEngineServiceDirectory();
    SetRootDirectory(QStringLiteral("/srv/kavra/"));
    EXPECT_EQ(EngineServiceDirectory(), QStringLiteral("/srv/kavra"));
    SetRootDirectory(QStringLiteral("/data"));
    EXPECT_EQ(EngineServiceDirectory(), QStringLiteral("/data"));
    // From here on a change of root must no longer matter.
    SetEngineServiceDirectory(QStringLiteral("/opt/znacky"));
    SetRootDirectory(QStringLiteral("/srv/kavra/"));
    EXPECT_EQ(EngineServiceDirectory(), QStringLiteral("/opt/znacky"));
    ResetEngineServiceDirectory();
    SetRootDirectory(saved);
}
