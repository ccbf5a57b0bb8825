// Writes files of a project's views as seeds of viewsfile_fuzz:
// viewsfile_fuzz_seeds DIR makes DIR afresh and writes every seed in both
// model formats (NAME.kvr, NAME.tpf): a fresh model, a history stepped back
// with named views, and a history whose current index lies outside it.
#include "core/registration.h"
#include "core/stream/fuzz/seedwriter.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/tools/registration.h"
#include "gis/tools/viewhistory.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

QString g_dir;

void Write(const QString& name, TElement* root) { dx::fuzz::WriteSeed(g_dir, name, root); }

void Seeds()
{
    {
        TProjectionInfoModel fresh;
        fresh.Projections()->ActualProjectionInfo();
        fresh.NamedProjections();
        Write(QStringLiteral("fresh"), &fresh);
    }
    {
        TProjectionInfoModel model;
        TProjectionInfoEntity* history = model.Projections();
        history->ProjectionChange(-740000.5, -1040000.25, 5000, 5000);
        history->ProjectionChange(-739000, -1039000, 2500, 10000);
        history->ProjectionChange(-738000, -1038000, 1250, 5000);
        history->Previous();
        for (const char* name : {"Sever", "Jih"}) {
            auto* view = new TProjectionInfo();
            view->SetName(QString::fromUtf8(name));
            view->SetView(-737000, -1037000, 800, 4000);
            model.NamedProjections()->AddElement(view);
        }
        Write(QStringLiteral("stepped"), &model);
        history->SetActualInfoIndex(1000000);
        Write(QStringLiteral("index-outside"), &model);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    g_dir = dx::fuzz::SeedFolder(argc, argv, "viewsfile_fuzz_seeds");
    if (g_dir.isEmpty()) return argc != 2 ? 2 : 1;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterToolClasses();
    try {
        Seeds();
    } catch (const Exception& e) {
        std::fprintf(stderr, "viewsfile_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
