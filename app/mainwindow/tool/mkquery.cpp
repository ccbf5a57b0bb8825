// mkquery DESCRIPTION.txt OUTPUT.kvr: writes a stored query from a text
// description. The query starts as the whole column catalogue without
// conditions; each line of the description then is one of
//   # ...                   a comment (blank lines are skipped too)
//   column=condition        a condition, as the query tool takes it
//                           ("VEK=>80", "Etaz.VEK=>80")
//   export col1 col2 ...    columns switched to export
// Any column the catalogue does not have fails the build.
#include "app/modules/modules.h"
#include "forest/flat/query.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkquery DESCRIPTION.txt OUTPUT.kvr\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mkquery: %s: %s\n", argv[1], qPrintable(in.errorString()));
        return 1;
    }
    dx::ui::HeadlessUi ui;
    ui.setEcho(true);
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();
    try {
        TKolonkaDotazuMN query;
        query.NovyDotaz();
        const QStringList lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        static const QRegularExpression kList(QStringLiteral("[;,\\s]+"));
        for (int i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
            if (line.startsWith(QLatin1String("export "))) {
                for (const QString& c : line.mid(7).split(kList, Qt::SkipEmptyParts)) {
                    TKolonkaDotazu* k = query.Najdi(c);
                    if (!k) {
                        std::fprintf(stderr, "mkquery: %s:%d: no column %s\n", argv[1], i + 1, qPrintable(c));
                        return 1;
                    }
                    k->SetExportovat(QString::fromLatin1(kExportAno));
                }
            } else if (!NastavPodminku(query, line)) {
                std::fprintf(stderr, "mkquery: %s:%d: no column for %s\n", argv[1], i + 1, qPrintable(line));
                return 1;
            }
        }
        const QString out = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        QDir().mkpath(QFileInfo(out).path());
        // Written under a temporary name and moved into place whole.
        const QString temp = out + QStringLiteral(".tmp");
        QFile::remove(temp);
        query.Uloz(temp);
        if (!QFileInfo(temp).isFile() || (QFile::exists(out) && !QFile::remove(out))
            || !QFile::rename(temp, out)) {
            QFile::remove(temp);
            std::fprintf(stderr, "mkquery: cannot write %s\n", argv[2]);
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "mkquery: %s: %s\n", argv[1], qPrintable(e.Message()));
        return 1;
    }
    return 0;
}
