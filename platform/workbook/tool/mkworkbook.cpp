// mkworkbook DESCRIPTION.txt OUTPUT: writes the workbook (or template) a
// text description gives (platform/workbook/templatebuilder.h).
#include "platform/workbook/templatebuilder.h"
#include "platform/workbook/workbook.h"

#include <QFile>

#include <cstdio>

// Exit status 2 stands for wrong arguments, 1 for a description that cannot be read or a workbook
// that cannot be built or written.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkworkbook DESCRIPTION.txt OUTPUT.xltx\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mkworkbook: %s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    try {
        // The description is read as UTF-8, while both paths come in the system's local encoding.
        dx::workbook::BuildWorkbookFile(QString::fromUtf8(in.readAll()), QString::fromLocal8Bit(argv[2]));
    } catch (const Exception& e) {
        std::fprintf(stderr, "mkworkbook: %s: %s\n", argv[1], qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
