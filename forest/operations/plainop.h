#pragma once
// An entry of the operation table for an operation of a compartment that
// takes no parameters, changes the plan (written back by the runner) and
// sets no edited flag of its own.
#include "forest/operations/optable.h"

inline void AddPlainOperation(
    TOperationTable& t, const QString& family, const char* name, const char* caption, void (*f)(TOddeleni&))
{
    TOperation op;
    op.name = QString::fromLatin1(name);
    op.caption = QString::fromUtf8(caption);
    op.family = family;
    op.run = [f](TOddeleni& o, TOperationArgs&) { f(o); };
    t.push_back(std::move(op));
}
