// mkcatalogue: registers units of a data root in the catalogue of that root,
// as the program registers a unit: an auxiliary folder "<code>_<n>.pom"
// directly below the root with the unit's identifi.ini. The build runs it
// after mksample so that a fresh data root lists the sample unit.
//
//   mkcatalogue --root DATA_ROOT FOLDER...
//
// Each FOLDER is a unit's data folder relative to DATA_ROOT and is kept
// relative in the catalogue (taken from the root directory when the unit is
// opened), so that a copy of the data root keeps a working catalogue. A unit
// already registered with the same code, plan ID, folder and first plan
// year is written again in its own folder rather than registered twice.
// The catalogue is then written to its list file "PolSezCel.Kvr" in the
// root, which the program reads at start.
// Exit status 1 when a folder holds no readable unit or a message of kind
// error was shown (messages go to stderr).
#include "forest/stats/registration.h"
#include "forest/stats/unitcatalogue.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>

namespace {

void Err(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

int Usage()
{
    Err(QStringLiteral("usage: mkcatalogue --root DATA_ROOT FOLDER..."));
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString root;
    QStringList folders;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--root")) {
            if (i + 1 >= args.size()) return Usage();
            root = args[++i];
        } else if (args[i].startsWith(QLatin1Char('-'))) {
            return Usage();
        } else {
            folders << args[i];
        }
    }
    if (root.isEmpty() || folders.isEmpty()) return Usage();
    root = QDir(root).absolutePath();

    dx::ui::HeadlessUi ui;
    ui.setEcho(true);
    dx::ui::ScopedUi scoped(ui);
    // Nothing is kept beside the program: the writable root is the data root.
    dx::paths::setWritableRoot(root);
    SetRootDirectory(IncludeBackslash(root));
    RegisterForestStatsClasses();

    bool failed = false;
    {
        auto catalogue = std::make_unique<TpolozkaSeznamuCelkuMN>();
        catalogue->SetAdresarPomDatu(root);
        catalogue->NactizAdresaruPomDat(true);
        for (const QString& folder : folders) {
            const THlavickaCelku h = NactiRychlePolozkyLHC(folder);
            if (!h.headerRead) {
                Err(QStringLiteral("mkcatalogue: no unit in ") + folder);
                failed = true;
                continue;
            }
            TpolozkaSeznamuCelku* item
                = catalogue->VyhovujiciPolozka(h.LHC_KOD, h.LHC_KOD_ID, folder, h.LHP_OD);
            if (!item) item = catalogue->PridejPolozku();
            PrevezmiHlavicku(*item, h);
            item->adresarObecnychDat_Sc = folder;
            if (!item->UlozDoPomDatVcetneAdresare())
                failed = true;
            else
                std::printf("%s: %d %s (%s)\n", item->AdresarPomDat_SC.toUtf8().constData(),
                    int(item->LHC_KOD_Sc), item->LHC_NAZ_Sc.toUtf8().constData(),
                    item->TypDatLHP_St_SC.toUtf8().constData());
        }
        // The list file the program reads at start, in the root.
        if (!UlozSeznamCelku(*catalogue)) failed = true;
    }
    for (const dx::ui::Interaction& shown : ui.interactions(dx::ui::Interaction::Kind::Message))
        if (shown.messageKind == dx::ui::MessageKind::Error) failed = true;
    return failed ? 1 : 0;
}
