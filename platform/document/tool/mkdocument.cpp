// mkdocument DESCRIPTION.txt OUTPUT: writes the word-processor template a
// text description gives (platform/document/templatebuilder.h).
#include "platform/document/document.h"
#include "platform/document/templatebuilder.h"

#include <QFile>

#include <cstdio>

// Exits with 2 for wrong usage and 1 for a failed read or build, so a calling build step can stop.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdocument DESCRIPTION.txt OUTPUT.dotx\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mkdocument: %s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    try {
        // The description is read as UTF-8 whatever the locale, while the paths follow the local
        // encoding.
        dx::document::BuildDocumentFile(QString::fromUtf8(in.readAll()), QString::fromLocal8Bit(argv[2]));
    } catch (const Exception& e) {
        // Names the description even when writing the output failed.
        std::fprintf(stderr, "mkdocument: %s: %s\n", argv[1], qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
