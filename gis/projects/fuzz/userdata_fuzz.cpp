// libFuzzer target: any bytes as a unit's user data, read as the main tool
// reads them: as an older user data file renamed to the unit's name and
// loaded, as the file whose layers are counted and deleted, as the file
// whose geometry elements are given identifiers, and as the combined file
// that a split divides into layer files. Nothing may crash, hang or leak,
// and no user data may be lost: the renamed file keeps its bytes, a
// stamped file keeps its former bytes as the backup, and a split that does
// not end complete leaves the combined file as it was and no layer file.
#include "cmake/fuzz/fuzzinput.h"
#include "core/registration.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/wcsworld.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/registration.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/userdata.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t kMaxInput = 64 * 1024;

QString g_folder;
TMainTool* g_main = nullptr;

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "userdata_fuzz: %s\n", what);
    std::abort();
}

TObjectModel* Model() { return World()->ObjectModel(); }

void FreeWork()
{
    while (TElement* work = Model()->FindElementName(QStringLiteral("WORK"))) Model()->FreeElement(work);
}

void WriteText(const QString& file, const QByteArray& text)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        dx::fuzz::Fail(QStringLiteral("writing a script"), file);
}

QString Input(const QString& name) { return g_folder + QLatin1Char('/') + name; }

void LoadAsOlderFile(const QByteArray& bytes, const uint8_t* input, size_t size)
{
    QFile::remove(Input(QStringLiteral("USERDATA_7_2020.kvr")));
    dx::fuzz::WriteInput(Input(QStringLiteral("USERDATA_7.kvr")), input, size);
    const bool loaded = TUserData::LoadUserData(*g_main);
    FreeWork();
    Check(Bytes(Input(QStringLiteral("USERDATA_7_2020.kvr"))) == bytes, "the renamed file changed");
    Check(!QFileInfo::exists(Input(QStringLiteral("USERDATA_7.kvr"))), "the older file stayed");
    Check(!loaded || Model()->FindElementName(QStringLiteral("USERDATA")), "loaded without user data");
}

void QueryAndDeleteLayers(const uint8_t* input, size_t size)
{
    const QString file = Input(QStringLiteral("USERDATA_7_2020.kvr"));
    dx::fuzz::WriteInput(file, input, size);
    TKavra01UserLayerCounts counts;
    if (TUserData::QueryUserLayerCounts(*g_main, 7, 2020, QStringLiteral("A"), counts, false))
        Check(counts.ARE >= -1 && counts.TXT >= -1 && counts.NOTE >= -1, "a count below -1");
    TUserData::DeleteUserPhysicalLayer(*g_main, 7, 2020, QStringLiteral("A"), QStringLiteral("PNT"), false);
    TUserData::DeleteUserLayer(*g_main, 7, 2020, QStringLiteral("A"), false);
    // What was saved back reads again.
    const QByteArray after = Bytes(file);
    if (after != QByteArray(reinterpret_cast<const char*>(input), qsizetype(size))) {
        std::unique_ptr<TElement> back(LoadElementFile(file));
        Check(back != nullptr, "a layer deletion wrote a file that does not read");
    }
}

void Stamp(const QByteArray& bytes, const uint8_t* input, size_t size)
{
    const QString file = Input(QStringLiteral("USERDATA_5_2019.kvr"));
    const QString backup = Input(QStringLiteral("USERDATA_5_2019.KV_"));
    QFile::remove(backup);
    dx::fuzz::WriteInput(file, input, size);
    TUserData::SetUserDataUUID(*g_main, 5, 2019, QStringLiteral("fuzz"), true);
    if (Bytes(file) == bytes) return;
    // Stamped: the former bytes are the backup and the new file reads.
    Check(Bytes(backup) == bytes, "a stamped file without its former content as backup");
    std::unique_ptr<TElement> back(LoadElementFile(file));
    Check(back != nullptr, "a stamped file that does not read");
}

void Split(const QByteArray& bytes, const uint8_t* input, size_t size)
{
    const QString combined = Input(QStringLiteral("USERDATA_5_2019.kvr"));
    dx::fuzz::WriteInput(combined, input, size);
    for (const QString& layer : QDir(g_folder).entryList({QStringLiteral("UDSL_*")}, QDir::Files))
        QFile::remove(Input(layer));
    const bool split = TUserData::SplitUserData(*g_main, 5, 2019);
    FreeWork();
    const QStringList layers = QDir(g_folder).entryList({QStringLiteral("UDSL_*")}, QDir::Files);
    if (split) {
        Check(!QFileInfo::exists(combined), "a split kept the combined file");
        Check(layers.size() == 1, "a split without its layer file");
        std::unique_ptr<TElement> back(LoadElementFile(Input(layers.value(0))));
        Check(back != nullptr, "a layer file that does not read");
    } else {
        Check(Bytes(combined) == bytes, "a failed split changed the combined file");
        Check(layers.isEmpty(), "a failed split left a layer file");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterScriptLineClasses();
    RegisterMainToolClasses();
    RegisterMapModelClasses();
    RegisterProjectClasses();
    g_folder = dx::fuzz::InputFolder(QStringLiteral("userdata_fuzz"));
    if (!QDir().mkpath(g_folder + QStringLiteral("/STORE")))
        dx::fuzz::Fail(QStringLiteral("making a folder"), g_folder);
    SetRootDirectory(g_folder + QLatin1Char('/'));
    g_main = new TMainTool();
    g_main->CreateWorld();
    TOptions* options = g_main->Options();
    options->SetStoreDirectory(g_folder + QStringLiteral("/STORE"));
    options->ScriptDirectory = g_folder;
    options->ProjectDirectory = g_folder;
    // The loading script lists one layer and drops what was read; the
    // saving script gathers that layer.
    options->AfterLoadUserDataScript = Input(QStringLiteral("after.oil"));
    WriteText(options->AfterLoadUserDataScript,
        "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, WORK)\n"
        "WORLD.ObjectModel.WORK.CREATEELEMENT(OwnerEntity, USERLAYERS_LOCAL)\n"
        "WORLD.ObjectModel.WORK.USERLAYERS_LOCAL.CREATEELEMENT(TKavra01UserLayerInfo, A)\n");
    options->BeforeSaveUserDataScript = Input(QStringLiteral("before.oil"));
    WriteText(options->BeforeSaveUserDataScript,
        "WORLD.ObjectModel.CREATEELEMENT(OwnerEntity, USERDATA)\n"
        "WORLD.ObjectModel.USERDATA.CREATEELEMENT(OwnerEntity, ARE_A)\n");
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("DATA"));
    auto* model = new Tgis_ForestModel();
    model->SetName(QStringLiteral("LHC"));
    data->AddElement(model);
    model->CreateLHCCislo(7)->ROK = 2020;
    Model()->AddElement(data);
    auto* registry = new TKavra01Projects();
    registry->SetName(QStringLiteral("PROJECTS"));
    TKavra01LHCInfo* info = registry->NewLHCInfo();
    info->SetLHCNumber(5);
    info->SetLHCYear(2019);
    Model()->AddElement(registry);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Each input starts from data that are not split.
    if (auto* registry
        = dynamic_cast<TKavra01Projects*>(Model()->FindElementName(QStringLiteral("PROJECTS"))))
        registry->GetLHCInfo(5, 2019, true)->UserDataSplitted = false;
    if (TElement* old = Model()->FindElementName(QStringLiteral("USERDATA"))) Model()->FreeElement(old);
    LoadAsOlderFile(bytes, data, size);
    QueryAndDeleteLayers(data, size);
    Stamp(bytes, data, size);
    Split(bytes, data, size);
    ProcessPendingMessages();
    return 0;
}
