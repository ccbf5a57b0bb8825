// libFuzzer target of the model-script text: any bytes are read as a model
// script. Every pair read makes at most one entry or one property, every
// entry is a layer entry named by one of the layer kinds, and a property
// belongs to the entry before it. Each relative entry is then expanded
// against an index of a data directory held in memory (the disk is not
// searched), twice with the same answer, and its flags and numbers are
// written and read back.
#include "core/model/entity.h"
#include "core/registration.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapmodel/registration.h"
#include "platform/ui/headlessui.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr size_t kMaxInput = 16 * 1024;

std::unique_ptr<TOwnerEntity> g_index;

// An index of a small data directory: its files by extension.
void MakeIndex()
{
    g_index = std::make_unique<TOwnerEntity>();
    const char* files[][2] = {{"ARE", "D:\\Data\\DATA\\A1.ARE"}, {"ARE", "D:\\Data\\DATA\\SUB\\A2.ARE"},
        {"ARE", "D:\\Data\\B.ARE"}, {"LIN", "D:\\Data\\DATA\\L.LIN"}, {"TIF", "D:\\Data\\R\\M.TIF"},
        {"BLK", "D:\\Data\\BLOKY\\X.BLK"}};
    for (const auto& f : files) {
        auto* kind = dynamic_cast<TEntity*>(g_index->FindElementName(QString::fromLatin1(f[0])));
        if (!kind) {
            kind = new TOwnerEntity();
            kind->SetName(QString::fromLatin1(f[0]));
            g_index->AddElement(kind);
        }
        auto* file = new TPathRectInfoElement();
        file->SetName(QString::fromLatin1(f[1]));
        kind->AddElement(file);
    }
}

bool Absolute(const QString& d)
{
    return d.contains(QLatin1Char(':')) || d.startsWith(QLatin1Char('\\')) || d.startsWith(QLatin1Char('/'))
        || d.startsWith(QLatin1String("+\\")) || d.startsWith(QLatin1String("+/"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterMapModelClasses();
    MakeIndex();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TModelScript script;
    const int pairs = script.ReadText(bytes);
    if (pairs < 0 || script.Count() > pairs) std::abort();
    static const QStringList kinds {QStringLiteral("VAV"), QStringLiteral("LIN"), QStringLiteral("ARE"),
        QStringLiteral("PNT"), QStringLiteral("TXT"), QStringLiteral("LINSYM"), QStringLiteral("ELEMENT"),
        QStringLiteral("RAS")};
    int properties = 0;
    for (int i = 0; i < script.Count(); ++i) {
        auto* entry = dynamic_cast<TLayerScript*>(script.Get(i));
        if (!entry || !kinds.contains(entry->GetName())) std::abort();
        if (TPropertyList* list = entry->GetProperties()) properties += list->Count();
    }
    if (script.Count() + properties > pairs) std::abort();
    for (int i = 0; i < script.Count(); ++i) {
        auto* entry = static_cast<TLayerScript*>(script.Get(i));
        if (Absolute(entry->Description)) continue;
        entry->FillWildNames(QStringLiteral("D:\\Data"), g_index.get());
        const QStringList first = entry->PathNames();
        entry->FillWildNames(QStringLiteral("D:\\Data"), g_index.get());
        if (entry->PathNames() != first) std::abort();
        if (entry->GetName() == QLatin1String("ELEMENT") && !first.isEmpty()) std::abort();
        entry->ClearPaths();
        if (!entry->PathNames().isEmpty()) std::abort();
        const QString before = entry->Description;
        entry->SetGoIntoDirs(true);
        entry->SetGoIntoDirs(true);
        const QString deep = before.startsWith(QLatin1Char('+')) ? before : QLatin1Char('+') + before;
        if (entry->Description != deep) std::abort();
        entry->SetGoIntoDirs(false);
        if (entry->GoIntoDirs() != entry->Description.startsWith(QLatin1Char('+'))) std::abort();
        entry->SetIntegerProp(QStringLiteral("@N"), 7);
        if (entry->GetIntegerProp(QStringLiteral("@N")) != 7) std::abort();
    }
    return 0;
}
