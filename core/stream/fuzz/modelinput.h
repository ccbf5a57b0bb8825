// What the model-file fuzz targets of the element classes share: one input
// loaded, used, written in both formats and read back, and everything the
// load made freed once.
#pragma once

#include "core/model/entity.h"
#include "core/stream/fuzz/referred.h"
#include "core/stream/loader.h"
#include "core/stream/saver.h"

#include <QSet>
#include <QString>

#include <vector>

namespace dx::fuzz {

// Frees a root taken from LoadElementFile and what its tree refers to
// outside itself, each element once (the referrer may have freed it).
inline void FreeLoadedFile(TElement* root)
{
    if (!root) return;
    const std::vector<quint32> referred = ReferredOutside(root);
    delete root;
    for (quint32 h : referred)
        if (TElement* e = ElementFromHandle(h)) delete e;
}

// Writes the tree below root in the format of Saver and reads it back.
template <class Saver> void RoundTripModel(TElement* root, const QString& path)
{
    try {
        Saver saver;
        saver.CreateAll(path);
        saver.SetInput(root);
        saver.DoIt();
    } catch (const Exception&) {
        return;
    }
    FreeLoadedFile(LoadElementFile(path));
}

// Loads the model file at path; use gets every element the load made, by
// handle (a shape that takes its vertex elements back into its array, as a
// save does, frees them); the tree is then written in both formats into
// folder and read back. The root goes with its tree; then every loaded
// element still alive that no living entity lists, in load order. An
// element that frees another it keeps by a field of its own (an area its
// holes) does so by handle, so each is freed once whichever comes first.
template <class Use> void RunModelInput(const QString& path, const QString& folder, Use&& use)
{
    TQuickEntity all;  // lists every loaded element without owning it
    TElement* root = nullptr;
    {
        TLoad load;
        load.FileName = path;
        load.SetContainerEntity(&all);
        try {
            load.DoIt();
            root = load.Output();
        } catch (...) {
        }
    }
    std::vector<quint32> loaded;
    if (all.List())
        for (TElement* e : *all.List()) loaded.push_back(ElementHandle(e));
    all.Clear();

    use(loaded);
    if (root) {
        RoundTripModel<TSave>(root, folder + QStringLiteral("/again.kvr"));
        RoundTripModel<TSaver>(root, folder + QStringLiteral("/again.tpf"));
    }

    delete root;
    QSet<TElement*> listed;
    for (quint32 h : loaded)
        if (auto* ent = dynamic_cast<TEntity*>(ElementFromHandle(h)); ent && ent->List())
            for (TElement* c : *ent->List()) listed.insert(c);
    std::vector<quint32> tops;
    for (quint32 h : loaded)
        if (TElement* e = ElementFromHandle(h); e && !listed.contains(e)) tops.push_back(h);
    for (quint32 h : tops) delete ElementFromHandle(h);
}

}  // namespace dx::fuzz
