#pragma once
// The table entry of an operation that takes no parameters, edits the plan
// and leaves the edited flags to the runner (it marks the compartment
// before writing it back).
#include "forest/operations/optable.h"

inline TOperation PlainEditOperation(
    const char* name, const char* caption, const QString& family, void (*f)(TOddeleni&))
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), family, {}, TOperationKind::Edit, false,
        [f](TOddeleni& o, TOperationArgs&) { f(o); }};
}
