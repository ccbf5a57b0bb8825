// libFuzzer target: any bytes as a device's copy of a user layer and as a
// desktop-shaped copy, synchronised with a good desktop file, and the same
// bytes as the desktop file against a good device file. The
// synchronisation must end in a result code or a reported failure, never
// in a crash, a hang or a leak; a file of the wrong form leaves both files
// as they were, and whatever it wrote reads again.
#include "cmake/fuzz/fuzzinput.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/geometry/collections.h"
#include "gis/geometry/geoelement.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/registration.h"
#include "gis/notes/notes.h"
#include "gis/notes/registration.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/userlayersync.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// Longer inputs are dropped before any file is written.
constexpr size_t kMaxInput = 64 * 1024;

// These four are set once in LLVMFuzzerInitialize and then shared by every input. The two byte
// arrays are the good copies, from which Run writes its files anew each time.
QString g_folder;
TMainTool* g_main = nullptr;
QByteArray g_desktop;
QByteArray g_device;

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The abort is what makes libFuzzer report the input as failing.
void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "userlayersync_fuzz: %s\n", what);
    std::abort();
}

QString File(const char* name) { return g_folder + QLatin1Char('/') + QLatin1String(name); }

// The position is fixed, so two areas differ only in identifier and stamp. The caller hands the
// result on to a collection.
TGeometryElement* Area(const QString& uuid, double stamp)
{
    auto* e = new TGeometryElement();
    e->SetUUID(uuid);
    e->SetTimeStamp(stamp);
    auto* shape = new TPointElement();
    shape->SetX(1);
    shape->SetY(2);
    e->SetGeometry(shape);
    return e;
}

// One synchronisation: the files as given, then the checks.
void Run(bool deviceVariant, const QByteArray& other, const QByteArray& desktop)
{
    const QString otherFile = File("other.kvr");
    const QString desktopFile = File("desktop.kvr");
    const QString media = File("media.txt");
    // A list left by an earlier run would trip the check that a refused file writes none.
    QFile::remove(media);
    dx::fuzz::WriteInput(
        otherFile, reinterpret_cast<const uint8_t*>(other.constData()), size_t(other.size()));
    dx::fuzz::WriteInput(
        desktopFile, reinterpret_cast<const uint8_t*>(desktop.constData()), size_t(desktop.size()));
    qint32 added = 0, deleted = 0, changed = 0, ressurected = 0;
    // Stays -1 when the synchronisation throws, which is how the code after the catch tells a
    // failure from a result.
    int result = -1;
    try {
        result = deviceVariant ? TUserLayerSync::Synchronize_with_mobile_user_data_layer(
                     *g_main, "X", otherFile, desktopFile, media, added, deleted, changed, ressurected)
                               : TUserLayerSync::Synchronize_with_New_user_data_layer(*g_main, "X", otherFile,
                                   desktopFile, media, added, deleted, changed, ressurected);
    } catch (const Exception&) {
        // Only Exception counts as a reported failure; any other type leaves Run uncaught. A
        // reported failure must come before either file is touched.
        Check(Bytes(otherFile) == other && Bytes(desktopFile) == desktop, "a failure changed a file");
    }
    // Checked after a failure too, since the catch falls through to here. The main tool is shared
    // by all runs, so a flag left set would carry over into the next one.
    Check(!g_main->No_FileEvents, "file events stayed held back");
    Check(added >= 0 && deleted >= 0 && changed >= 0 && ressurected >= 0, "a counter below 0");
    // Both codes stand for a refusal. The return skips the reading check below, because refused
    // bytes need not read as an element file.
    if (result == 3 || result == 30) {
        Check(Bytes(otherFile) == other && Bytes(desktopFile) == desktop,
            "a file of the wrong form was written");
        Check(!QFileInfo::exists(media), "a media list without a synchronisation");
        return;
    }
    // After a failure the files still hold the input as given, which may not read either.
    if (result < 0) return;
    // Together with 3 and 30 these are all the codes accepted, so a new result code must be added
    // here or the target aborts on it.
    Check(result == 4 || result == 11 || result == 40 || result == 55 || result == 1 || result == 10,
        "an unknown result");
    // Both files are read back whichever of them was written, so an input accepted with a result
    // must itself be readable.
    for (const QString& file : {otherFile, desktopFile}) {
        std::unique_ptr<TElement> back(LoadElementFile(file));
        Check(back != nullptr, "a synchronised file that does not read");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Static, so that this UI outlives the function; each input later puts its own over it.
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterScriptLineClasses();
    RegisterMainToolClasses();
    RegisterMapModelClasses();
    RegisterProjectClasses();
    RegisterNoteClasses();
    g_folder = dx::fuzz::InputFolder(QStringLiteral("userlayersync_fuzz"));
    g_main = new TMainTool();
    g_main->CreateWorld();

    // A good desktop file and a good device file of the layer "X".
    TOwnerEntity desktop;
    desktop.SetName(QStringLiteral("USERDATA"));
    auto* areas = new TGeometryElementCollection();
    areas->SetName(QStringLiteral("ARE_X"));
    areas->AddElement(Area(QStringLiteral("{1}"), 45000.5));
    areas->AddElement(Area(QStringLiteral("{2}"), 45000.25));
    // A deletion record carries the identifier as its name and goes in through AddRIPElement,
    // apart from the living areas. No area {3} stands beside it.
    auto* rip = new TGeometryElementRIP();
    rip->SetName(QStringLiteral("{3}"));
    rip->TimeStamp = 45000.5;
    areas->AddRIPElement(rip);
    desktop.AddElement(areas);
    auto* notes = new TGeometryElementCollection();
    notes->SetName(QStringLiteral("NOT_X"));
    auto* note = new Tgis_Note();
    note->SetUUID(QStringLiteral("{4}"));
    note->SetTimeStamp(45000.5);
    note->CheckImages();
    notes->AddElement(note);
    desktop.AddElement(notes);
    SaveElementFile(&desktop, File("good_desktop.kvr"));
    // Kept as bytes because Run both writes its files from them and compares against them.
    g_desktop = Bytes(File("good_desktop.kvr"));

    TComplicatedGECollection device;
    device.SetName(QStringLiteral("X"));
    // Area {1} is on both sides with different stamps, 45000.25 here and 45000.5 on the desktop,
    // so the desktop's is the later one.
    device.GetLayer(QStringLiteral("A"))->AddElement(Area(QStringLiteral("{1}"), 45000.25));
    // The desktop still holds {2} as a living area, so this deletion meets an existing element.
    device.GetLayer(QStringLiteral("A"))->AddDeletedUUID(QStringLiteral("{2}"));
    // Called for the layer itself, which stays empty against the desktop's note {4}.
    device.GetLayer(QStringLiteral("N"));
    SaveElementFile(&device, File("good_device.kvr"));
    g_device = Bytes(File("good_device.kvr"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The input first stands in for the other copy, once for each variant, against the good
    // desktop file.
    Run(true, bytes, g_desktop);
    Run(false, bytes, g_desktop);
    // Now the input is the desktop file. The good partner has to fit the variant: the device file
    // for true, a desktop-shaped file for false.
    Run(true, g_device, bytes);
    Run(false, g_desktop, bytes);
    ProcessPendingMessages();
    return 0;
}
