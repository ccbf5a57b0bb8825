#pragma once
// Shared state of the interpreter's source files (not for other modules).
#include "script/line/commandline.h"

#include <QSet>
#include <vector>

namespace dx::cmdline {

// The engine message that runs the next line in smart mode.
constexpr int tm_CMDLNextLine = 23;

// Nested runs (CALL, INCLUDE, script functions, recursion) beyond this depth
// fail as an error of the calling line instead of exhausting the stack.
constexpr int kMaxRunDepth = 400;

// Bounds of what is kept per interpreter for lines already seen.
constexpr int kMaxCachedLines = 100000;
constexpr size_t kMaxTreesPerLine = 16;

// Raised whenever something may have changed what a compiled condition or
// expression refers to (variables declared, variable lists replaced).
extern quint64 g_generation;
extern int g_runDepth;

QSet<TCommandLine*>& allInterpreters();
// Interpreters whose run is in progress, innermost last.
std::vector<TCommandLine*>& runningInterpreters();

struct RunGuard {
    explicit RunGuard(TCommandLine* cl)
    {
        ++g_runDepth;
        runningInterpreters().push_back(cl);
    }
    ~RunGuard()
    {
        --g_runDepth;
        runningInterpreters().pop_back();
    }
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// Lends a compiled tree of an interpreter for one evaluation: gives it
// back when the evaluation went through, frees it when it failed half-way
// or when the interpreter is gone meanwhile.
template <class T>
struct TreeLoan {
    TCommandLine* self;
    int line;
    QString text;
    bool condition;
    T* tree;
    quint64 generation;
    bool done = false;
    ~TreeLoan()
    {
        if (done && allInterpreters().contains(self)) self->giveBackTree(line, text, condition, tree, generation);
        else delete tree;
    }
};

// Lets posted engine messages and the interface run between script lines.
void pumpMessages();

// The first "=" of a line outside quoted stretches and braces, or -1.
qsizetype findAssignment(const QString& line);

} // namespace dx::cmdline
