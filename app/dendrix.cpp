// The desktop program: the main window over the units of the catalogue.
//
//   dendrix [--root DIR] [--drive STEPS [--answers ANSWERS] [--log FILE]]
//
// --root: the data root that relative data folders start from (default: the
// folder "data" beside the program's folder when there is one, as the build
// writes it). Files the program keeps beside itself (dvx.ini, the unit list
// "PolSezCel.Kvr", "adrPomu.txt") lie in the writable root ($DENDRIX24_ROOT).
//
// --drive: runs the steps of the file on the window as a person would
// (app/dendrix_driver.h) and answers its questions from --answers; messages
// and answers go to --log (default: standard output). The exit status is 1
// when a step could not be done or an error message was shown.
#include "app/dendrix_driver.h"
#include "app/mainwindow/mainwindow.h"
#include "app/mainwindow/mainwindow_print.h"
#include "app/modules/modules.h"
#include "forest/mensuration/volumetables.h"
#include "forest/storage/serverplan/sourceserver.h"
#include "forest/storage/settings.h"
#include "gis/cadastre/forest/window/forestforms.h"
#include "gis/cadastre/window/cadastreforms.h"
#include "gis/exchange/modelscript/window/layerimportform.h"
#include "gis/forms/scriptforms.h"
#include "gis/render/textwindow/stdtxtform.h"
#include "gis/tools/orvik/window/orvikforms.h"
#include "gis/window/graphicwindow.h"
#include "gui/canvas/printer.h"
#include "gui/dialogs/paletteeditor.h"
#include "gui/dialogs/sourcechooser.h"
#include "gui/inspect/inspectforms.h"
#include "gui/plandb/plandbdialogs_qt.h"
#include "gui/plandb/unitlistform.h"
#include "gui/scripteditor/commandlinedlg.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui_widgets/translations.h"
#include "platform/ui_widgets/widgetsui.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: dendrix [--root DIR] [--drive STEPS [--answers ANSWERS] [--log FILE]]\n");
    return 2;
}

bool ReadLines(const QString& path, QStringList& lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    return true;
}

// The windows of what scripts and the map's tools build: the dialogs and
// controls of scripts, the engine's map windows with its form, control
// group and extended form windows and the edit dialogs' windows, and the
// Orvik dialogs' windows; the engine's explorer, property editor and watch
// window (F12 on the map, messages 39, 40, 63 and 153) and its script
// window (F11, message 88). A driven run shows the same windows as a
// person's.
void InstallToolWindows()
{
    InstallInspectionWindows();
    InstallScriptEditorWindow();
    InstallScriptForms();
    InstallGraphicWindows();
    InstallOrvikDialogWindows();
    InstallLayerImportWindow();
    InstallCadastreDialogWindows();
    InstallForestDialogWindows();
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dendrix"));
    // Qt's own buttons and dialogs in Czech like the program's texts; without
    // the translation files they stay English.
    dx::ui::InstallQtTranslations();

    QString root, drive, answers, logPath;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        QString* target = a == QLatin1String("--root") ? &root
            : a == QLatin1String("--drive")            ? &drive
            : a == QLatin1String("--answers")          ? &answers
            : a == QLatin1String("--log")              ? &logPath
                                                       : nullptr;
        if (!target || i + 1 >= args.size()) return Usage();
        *target = args[++i];
    }
    if (drive.isEmpty() && (!answers.isEmpty() || !logPath.isEmpty())) return Usage();

    if (root.isEmpty()) {
        const QString beside = GetExeDir() + QStringLiteral("../data");
        if (QFileInfo(beside).isDir()) root = QFileInfo(beside).canonicalFilePath();
    }
    if (!root.isEmpty()) SetRootDirectory(IncludeBackslash(root));

    RegisterProgramModules();
    // Missing volume tables only leave their values out.
    LoadULTVolumeTables();

    if (drive.isEmpty()) {
        dx::ui::WidgetsUi ui;
        // The help pages, when installed, lie in the writable root.
        ui.setHelpFolder(dx::paths::writableRoot() + QStringLiteral("help"));
        dx::ui::ScopedUi scoped(ui);
        // The plan databases' questions as their windows; a driven run
        // keeps the default, which its answers reach through the service.
        dx::plandb::TWidgetsPlanDbDialogs planDbDialogs;
        dx::plandb::ScopedPlanDbDialogs scopedPlanDb(planDbDialogs);
        // Files and directories are asked for in the chooser window.
        InstallSourceChooserForm();
        // The engine's protocols go to their windows.
        InstallTextWindows();
        // Dialogs, controls and map tools show as windows.
        InstallToolWindows();
        // The GIS engine's palette is edited in its editor window.
        InstallPaletteEditor();
        // Print jobs go where the system's print dialog sends them (a PDF
        // file on a machine without a printer); in a driven run the dialog
        // takes its answer from the answers' list.
        InstallSystemPrintDialog();
        // A unit kept in the server plan database is chosen in its unit list.
        SetServerUnitChooser([] { return ChooseServerPlanUnit(DvxIniPath()); });
        TFVyrWie window;
        window.show();
        return app.exec();
    }

    QStringList steps, answerLines;
    if (!ReadLines(drive, steps)) {
        std::fprintf(stderr, "dendrix: cannot read %s\n", qPrintable(drive));
        return 2;
    }
    if (!answers.isEmpty() && !ReadLines(answers, answerLines)) {
        std::fprintf(stderr, "dendrix: cannot read %s\n", qPrintable(answers));
        return 2;
    }
    QFile logFile;
    if (logPath.isEmpty()) {
        if (!logFile.open(stdout, QIODevice::WriteOnly)) return 2;
    } else {
        logFile.setFileName(logPath);
        if (!logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            std::fprintf(stderr, "dendrix: cannot write %s\n", qPrintable(logPath));
            return 2;
        }
    }
    QTextStream log(&logFile);

    TDriverUi ui(answerLines, log);
    dx::ui::ScopedUi scoped(ui);
    // The dialogs that scripts and the map's tools build are windows, as in
    // a person's run: the steps reach them as such.
    InstallToolWindows();
    // The print dialog of a driven run takes the next answer as a person's
    // choice of a PDF file ("vstup FILE"); any other answer calls the job
    // off.
    SetPrintDialog([&ui](QPrinter& printer) {
        const std::optional<QString> file
            = ui.inputText(QStringLiteral("Tisk"), printer.docName(), QString(), false);
        if (!file || file->trimmed().isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file->trimmed());
        return true;
    });
    bool stepsDone = false;
    {
        TFVyrWie window;
        window.show();
        QTimer::singleShot(0, &window, [&] {
            stepsDone = RunDriverSteps(window, steps, log);
            // A run whose steps did not close the window ends here.
            if (window.isVisible()) window.close();
            QApplication::quit();
        });
        app.exec();
    }
    log << (stepsDone && ui.errors() == 0 ? "OK" : "NEÚSPĚCH") << Qt::endl;
    return stepsDone && ui.errors() == 0 ? 0 : 1;
}
