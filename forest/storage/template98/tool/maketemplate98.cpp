// maketemplate98: writes the empty 1998 table set into a folder:
//   ROOT/data      the unit's tables
//   ROOT/PHS       the unit's code tables
//   ROOT/CISELNIK  the program-wide code lists
// Usage: maketemplate98 TEMPLATE ROOT
#include "forest/storage/template98/template98.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: maketemplate98 TEMPLATE ROOT\n", stderr);
        return 2;
    }
    try {
        const QString root = QString::fromLocal8Bit(argv[2]);
        dx::template98::CreateTemplate(dx::template98::ReadTemplate(QString::fromLocal8Bit(argv[1])),
                                       root + QStringLiteral("/data"), root + QStringLiteral("/PHS"),
                                       root + QStringLiteral("/CISELNIK"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "maketemplate98: %s\n", e.what());
        return 1;
    }
    return 0;
}
