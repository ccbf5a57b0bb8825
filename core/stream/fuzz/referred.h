// What the model-file fuzz targets share: the elements a loaded tree
// refers to without listing them, which the targets free apart.
#pragma once

#include "core/model/entity.h"
#include "core/model/typeinfo.h"

#include <QSet>

#include <vector>

namespace dx::fuzz {

// The elements the root's tree refers to through stored class-typed
// properties (as the writer finds them) and does not list, by number.
inline std::vector<quint32> ReferredOutside(TElement* root)
{
    QSet<TElement*> tree;
    std::vector<TElement*> stack {root};
    while (!stack.empty()) {
        TElement* x = stack.back();
        stack.pop_back();
        if (!x || tree.contains(x)) continue;
        tree.insert(x);
        if (auto* ent = dynamic_cast<TEntity*>(x); ent && ent->List())
            for (TElement* c : *ent->List()) stack.push_back(c);
    }
    std::vector<quint32> outside;
    QSet<TElement*> seen;
    std::vector<TElement*> todo(tree.begin(), tree.end());
    while (!todo.empty()) {
        TElement* x = todo.back();
        todo.pop_back();
        for (const TPropInfo& p : x->ClassType().props) {
            if (p.kind != tkClass || p.stored == TStoredRule::Never || !p.CanRead() || !p.CanWrite())
                continue;
            TElement* v = nullptr;
            try {
                v = PropValueElement(p.get(x));
            } catch (...) {
                continue;
            }
            if (!v || tree.contains(v) || seen.contains(v)) continue;
            seen.insert(v);
            outside.push_back(ElementHandle(v));
            todo.push_back(v);
            if (auto* ent = dynamic_cast<TEntity*>(v); ent && ent->List())
                for (TElement* c : *ent->List()) todo.push_back(c);
        }
    }
    return outside;
}

}  // namespace dx::fuzz
