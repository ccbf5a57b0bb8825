// libFuzzer target of the comparison of two element trees read from model
// files: any bytes as two model files, compared under the settings the
// input names. An input that starts with "#" gives its settings in the
// next byte (bits 0 and 1 the compare type, bit 2 to compare through
// differences, bit 3 the left root's class as a stop class) and its files
// after that; else the defaults hold. The files are split at the first
// "\n--\n"; without one both sides read the same bytes. The comparison
// must end with every node's status one of the five, the differences
// counted no more than the nodes, and leave both trees as they were read:
// freed afterwards the way their readers' users free them, with no leak.
#include "cmake/fuzz/fuzzinput.h"
#include "core/model/entity.h"
#include "core/registration.h"
#include "core/stream/fuzz/referred.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/values/values.h"
#include "gis/comparison/compare.h"
#include "platform/ui/headlessui.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
QString g_left;
QString g_right;

TElement* Load(const QString& path, const QByteArray& bytes)
{
    dx::fuzz::WriteInput(path, reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    try {
        return LoadElementFile(path);
    } catch (...) {
        return nullptr;
    }
}

int CountNodes(TCompareNode* node, int depth)
{
    if (node->Status < csOK || node->Status > csClassNotFound) std::abort();
    if (node->GlobalStatus < csOK || node->GlobalStatus > csClassNotFound) std::abort();
    if (depth > 10000) std::abort();
    int n = 1;
    for (int i = 0; i < node->Nodes()->Count(); ++i)
        if (TCompareNode* c = node->GetCompareNode(i)) n += CountNodes(c, depth + 1);
    return n;
}

// The tree's elements, by number, to see them unchanged after the run.
void Collect(TElement* e, QSet<quint32>& out, int depth = 0)
{
    if (!e || depth > 10000 || out.contains(ElementHandle(e))) return;
    out.insert(ElementHandle(e));
    if (auto* ent = dynamic_cast<TEntity*>(e); ent && ent->List())
        for (TElement* c : *ent->List()) Collect(c, out, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static dx::ui::HeadlessUi ui;
    static dx::ui::ScopedUi scoped(ui);
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterComparisonClasses();
    const QString folder = dx::fuzz::InputFolder(QStringLiteral("compare_fuzz"));
    g_left = folder + QStringLiteral("/left.kvr");
    g_right = folder + QStringLiteral("/right.kvr");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    int settings = 0;
    if (bytes.startsWith('#') && bytes.size() >= 2) {
        settings = uchar(bytes[1]);
        bytes = bytes.mid(2);
    }
    const qsizetype cut = bytes.indexOf("\n--\n");
    const QByteArray leftBytes = cut < 0 ? bytes : bytes.left(cut);
    const QByteArray rightBytes = cut < 0 ? bytes : bytes.mid(cut + 4);
    TElement* left = Load(g_left, leftBytes);
    TElement* right = Load(g_right, rightBytes);
    std::vector<quint32> referred;
    for (TElement* root : {left, right})
        if (root)
            for (quint32 h : dx::fuzz::ReferredOutside(root)) referred.push_back(h);
    QSet<quint32> before;
    Collect(left, before);
    Collect(right, before);

    // The trees are their reader's; the comparison shares them.
    TOwnerEntity holder;
    for (TElement* root : {left, right})
        if (root && holder.IndexOf(root) < 0) holder.AddElement(root);
    {
        auto model = std::make_unique<TCompareModel>();
        model->CompareType = TCompareType((settings & 3) % 3);
        model->CompareThruDifference = (settings & 4) != 0;
        if (left) {
            TCompareClassModels* script = model->CompareScript();
            script->SetNewClassName(left->ClassName());
            if (auto* cls = dynamic_cast<TCompareClassModel*>(script->ActualItem())) {
                cls->KeyProperties()->AddString(QStringLiteral("Name"));
                for (const char* p : {"Value", "Text", "Count", "Name"})
                    cls->Properties()->AddString(QString::fromLatin1(p));
            }
            if (settings & 8) model->StopClasses()->SetNewClassName(left->ClassName());
        }
        try {
            model->SetModel1(left);
            model->SetModel2(right);
        } catch (...) {
            std::abort();
        }
        const int nodes = CountNodes(model.get(), 0);
        if (model->Differences < 0 || model->Differences > nodes) std::abort();
    }
    // Nothing of either tree went with the comparison.
    QSet<quint32> after;
    Collect(left, after);
    Collect(right, after);
    if (after != before) std::abort();

    for (TElement* root : {left, right})
        if (root) holder.RemoveElement(root);
    delete left;
    if (right != left) delete right;
    for (quint32 h : referred)
        if (TElement* e = ElementFromHandle(h)) delete e;
    return 0;
}
