// mapcsv: map layers between CSV with a WKT column and model files.
//
//   mapcsv tomodel LAYER.csv LAYER.kvr   the layer as a geometry-element
//                                        collection named after the file
//   mapcsv tocsv MODEL.kvr LAYER.csv     every shape of the model file
//
// Faults (a line of the CSV file, a model file that cannot be read or
// written) are said on stderr; the exit status is then 1, 2 on wrong
// arguments, else 0. The output file is written only when the whole input
// was read.
#include "app/modules/modules.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "gis/app/maintool.h"
#include "gis/geometry/rectentity.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapcsv/mapmodel.h"
#include "platform/errors/exception.h"
#include "platform/paths/savefile.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace {

void Err(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

int Usage()
{
    Err(QStringLiteral("usage: mapcsv tomodel LAYER.csv LAYER.kvr | mapcsv tocsv MODEL.kvr LAYER.csv"));
    return 2;
}

int ToModel(const QString& in, const QString& out)
{
    TWktTable table;
    QString error;
    if (!ReadWktCsvFile(in, table, &error)) {
        Err(error);
        return 1;
    }
    std::unique_ptr<TRectEntity> layer(TableToLayer(table, QFileInfo(in).completeBaseName()));
    try {
        SaveElementFile(layer.get(), out);
    } catch (const Exception& e) {
        Err(QString::fromUtf8("Soubor %1 nelze zapsat: %2").arg(out, e.Message()));
        return 1;
    } catch (const std::exception& e) {
        Err(QString::fromUtf8("Soubor %1 nelze zapsat: %2").arg(out, QString::fromLocal8Bit(e.what())));
        return 1;
    }
    return 0;
}

int ToCsv(const QString& in, const QString& out)
{
    if (!QFileInfo(in).isFile()) {
        Err(QString::fromUtf8("Soubor %1 neexistuje.").arg(in));
        return 1;
    }
    std::unique_ptr<TElement> root(LoadElementFile(in));
    if (!root) {
        Err(QString::fromUtf8("Soubor %1 nelze načíst jako model.").arg(in));
        return 1;
    }
    QByteArray bytes;
    QString error;
    if (!WriteWktCsv(LayerToTable(root.get()), bytes, &error)) {
        Err(QString::fromUtf8("Soubor %1: %2").arg(in, error));
        return 1;
    }
    dx::paths::TSaveFile f(out);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        Err(QString::fromUtf8("Soubor %1 nelze zapsat: %2").arg(out, f.errorString()));
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) return Usage();

    // Nobody answers questions: the headless service takes the safe choice
    // and echoes what it was asked to stderr.
    dx::ui::HeadlessUi ui;
    ui.setEcho(true);
    dx::ui::ScopedUi scoped(ui);
    RegisterProgramModules();
    // The engine's world, as the program has it: the readers and writers
    // report into its protocol, which goes to stderr here.
    auto* mainTool = new TMainTool();
    mainTool->MayQuit = false;
    TWCSWorld* world = mainTool->CreateWorld();
    mainTool->SetProtocolSink([](const QString& line) { Err(line); });

    int status = 2;
    if (args[1] == QLatin1String("tomodel"))
        status = ToModel(args[2], args[3]);
    else if (args[1] == QLatin1String("tocsv"))
        status = ToCsv(args[2], args[3]);
    else
        Usage();
    ProcessPendingMessages();
    delete world;
    // An error shown to the user fails the run.
    for (const dx::ui::Interaction& shown : ui.interactions(dx::ui::Interaction::Kind::Message))
        if (shown.messageKind == dx::ui::MessageKind::Error && status == 0) status = 1;
    return status;
}
