#pragma once
// The table entry of an operation of a compartment that takes no
// parameters, changes the plan (written back by the runner) and sets no
// edited flag of its own (the runner marks the compartment before writing it
// back).
#include "forest/operations/optable.h"

inline TOperation PlainEditOperation(
    const char* name, const char* caption, const QString& family, void (*f)(TOddeleni&))
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), family, {}, TOperationKind::Edit, false,
        [f](TOddeleni& o, TOperationArgs&) { f(o); }};
}

inline void AddPlainOperation(
    TOperationTable& t, const QString& family, const char* name, const char* caption, void (*f)(TOddeleni&))
{
    t.push_back(PlainEditOperation(name, caption, family, f));
}
