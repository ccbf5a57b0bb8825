// libFuzzer target: any bytes as a project's data file, as its project file
// and as the project registry, opened by the main tool as a user opens
// them. Opening must end in the data read or the restore from the backup
// (a good data file kept beside it), never in a crash, a hang or a leak,
// and no file may be lost: afterwards the data file and its backup hold
// the two contents they held before, the input's under the backup's name
// only when it did not read as data; a project file or registry that does
// not read leaves the open project as it was.
#include "cmake/fuzz/fuzzinput.h"
#include "core/registration.h"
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
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kMaxInput = 64 * 1024;

QString g_folder;
TMainTool* g_main = nullptr;
QByteArray g_backup;

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "project_fuzz: %s\n", what);
    std::abort();
}

TEntity* Data()
{
    return dynamic_cast<TEntity*>(World()->ObjectModel()->FindElementName(QStringLiteral("DATA")));
}

QString DataVersion()
{
    TEntity* data = Data();
    return data && data->Count() > 0 ? data->Get(0)->GetName() : QString();
}

// The project "P" with its data file, and its backup, a good data file.
void OpenWithDataFile(dx::ui::HeadlessUi& ui, const uint8_t* input, size_t size)
{
    const QString data = g_folder + QStringLiteral("/P.kvr");
    const QString backup = g_folder + QStringLiteral("/P.KV_");
    dx::fuzz::WriteInput(data, input, size);
    dx::fuzz::WriteInput(
        backup, reinterpret_cast<const uint8_t*>(g_backup.constData()), size_t(g_backup.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(input), qsizetype(size));
    g_main->SetProject(nullptr);
    g_main->SetPropertyStringByName(QStringLiteral("ProjectFromFile"), g_folder + QStringLiteral("/P.opr"));
    Check(g_main->Project() != nullptr, "the project did not open");
    const bool asked = !ui.interactions(dx::ui::Interaction::Kind::AskYesNo).empty()
        || !ui.interactions(dx::ui::Interaction::Kind::AskYesNoCancel).empty();
    if (asked) {
        // The input did not read: the backup took its place.
        Check(DataVersion() == QLatin1String("zaloha"), "the backup was not read");
        Check(Bytes(data) == g_backup, "restored data is not the backup");
        Check(Bytes(backup) == bytes, "the input is not kept as the backup");
    } else {
        Check(Bytes(data) == bytes, "the data file changed");
        Check(Bytes(backup) == g_backup, "the backup changed");
    }
    Check(!QFileInfo::exists(g_folder + QStringLiteral("/P.KV1")), "a swap file was left");
}

void OpenAsProjectFile(const uint8_t* input, size_t size)
{
    const QString file = g_folder + QStringLiteral("/Q.opr");
    dx::fuzz::WriteInput(file, input, size);
    g_main->SetPropertyStringByName(QStringLiteral("ProjectFromFile"), g_folder + QStringLiteral("/P.opr"));
    TElement* before = g_main->Project();
    g_main->SetPropertyStringByName(QStringLiteral("ProjectFromFile"), file);
    TElement* after = g_main->Project();
    Check(after != nullptr, "no project after a project file");
    if (after != before) Check(g_main->Options()->ProjectFile == file, "another project without its file");
}

void LoadAsRegistry(const uint8_t* input, size_t size)
{
    dx::fuzz::WriteInput(g_folder + QStringLiteral("/STORE/PROJECTS.kvr"), input, size);
    TEngineProjects::LoadProjects(*g_main);
    auto* registry = dynamic_cast<TKavra01Projects*>(
        World()->ObjectModel()->FindElementName(QStringLiteral("PROJECTS")));
    if (registry) {
        TKavra01LHCInfo* info = registry->GetLHCInfo(601000, 2021, true);
        Check(!info || info->LHCYear() == 2021, "a strict lookup found another year");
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
    g_folder = dx::fuzz::InputFolder(QStringLiteral("project_fuzz"));
    if (!QDir().mkpath(g_folder + QStringLiteral("/STORE")))
        dx::fuzz::Fail(QStringLiteral("making a folder"), g_folder);
    SetRootDirectory(g_folder + QLatin1Char('/'));
    g_main = new TMainTool();
    g_main->CreateWorld();
    g_main->Options()->SetStoreDirectory(g_folder + QStringLiteral("/STORE"));
    g_main->Options()->ScriptDirectory = g_folder;

    TKAVRALHCProject project;
    project.SetName(QStringLiteral("P"));
    try {
        SaveElementFile(&project, g_folder + QStringLiteral("/P.opr"));
        TOwnerEntity data;
        data.SetName(QStringLiteral("DATA"));
        auto* child = new TStringListElement();
        child->SetName(QStringLiteral("zaloha"));
        data.AddElement(child);
        SaveElementFile(&data, g_folder + QStringLiteral("/good.kvr"));
    } catch (const std::exception& e) {
        dx::fuzz::Fail(QStringLiteral("writing the project"), QString::fromLocal8Bit(e.what()));
    }
    g_backup = Bytes(g_folder + QStringLiteral("/good.kvr"));
    if (g_backup.isEmpty()) dx::fuzz::Fail(QStringLiteral("reading the backup"), g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    // Every question of a restore is answered Yes.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    for (int i = 0; i < 2; ++i) ui.queueYesNo(true);
    OpenWithDataFile(ui, data, size);
    OpenAsProjectFile(data, size);
    LoadAsRegistry(data, size);
    ProcessPendingMessages();
    return 0;
}
