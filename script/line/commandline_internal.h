#pragma once
// Shared state of the interpreter's source files (not for other modules).
#include "core/text/texthash.h"
#include "script/line/commandline.h"
#include "script/line/operators.h"

#include <QSet>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace dx::cmdline {

// The engine message that runs the next line in smart mode.
constexpr int tm_CMDLNextLine = 23;

// Nested runs (CALL, INCLUDE, script functions, recursion) beyond this depth
// fail as an error of the calling line instead of exhausting the stack.
constexpr int kMaxRunDepth = 400;

// What is kept per interpreter for a line already seen.
constexpr size_t kMaxTreesPerLine = 16;

// Blocks left open at the end of a script are reported one by one up to this
// many, the rest counted in one more error.
constexpr int kMaxOpenBlocksReported = 5;

// Raised whenever anything compiled may refer to what is gone (elements
// freed by a script, a tool run): every compiled condition and expression
// is made again. What a variable declared or lists taken change is told by
// the scope of an interpreter instead (TCommandLine::Scope).
extern quint64 g_generation;
// The version of a variable list (by reference number): 0 for a list that
// was never declared into, else the count of scope changes
// (g_scopeChanges, operators.h) at its last declaration.
quint64 varListVersion(quint32 list);
// A variable was added to the list: the list gets a new version and every
// interpreter works out its scope again.
void varListChanged(TEntity* list);
// Raises g_generation (and with it every scope).
inline void raiseGeneration()
{
    ++g_generation;
    ++g_scopeChanges;
}
extern int g_runDepth;
// Interpreters destroyed so far: while it stays the same, one that was
// alive still is.
extern quint64 g_interpretersGone;

// An error that ends the whole run rather than the line it happened on:
// every nested run (script functions, CALL, INCLUDE) unwinds at once and the
// outermost one reports it. Used where going on at the calling levels would
// only repeat the failure (the nesting limit, the limits of a run).
class ERunAborted : public Exception {
public:
    using Exception::Exception;
};

// Runs at this depth or below belong to a caller that is delivering engine
// messages (pumpMessages): a run started by such a message is the outermost
// one for its errors, so an aborted run never unwinds through the event
// loop.
extern int g_runBarrier;
// Set while an aborted run unwinds; a level that finds it set after a line
// (someone between the levels caught the error) goes on unwinding.
extern bool g_runAborting;
extern QString g_runAbortText;

// The limits of the run in progress (TCommandLine::SetMaxLines,
// SetMaxMilliseconds), shared by every nested run; active only while an
// interpreter that has limits runs as the outermost one.
struct RunBudget {
    bool active = false;
    qint64 linesLeft = 0;   // < 0 after the last allowed line; unused when maxLines is 0
    qint64 maxLines = 0;    // 0: no limit
    qint64 maxMs = 0;       // 0: no limit
    qint64 deadlineNs = 0;  // on the monotonic clock of runClockNs
};
extern RunBudget g_budget;
qint64 runClockNs();
// Ends the whole run with the error text (see ERunAborted).
[[noreturn]] void abortRun(const QString& text);
// Counts one line against the limits of the run; throws ERunAborted (text
// made by the interpreter) when one is used up.
void countLineSlow(TCommandLine* cl);
inline void countLine(TCommandLine* cl)
{
    if (g_budget.active) countLineSlow(cl);
}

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
// The text is the caller's, alive for the whole loan (evaluating a tree
// runs no script lines).
template <class T> struct TreeLoan {
    TCommandLine* self;
    int line;
    const QString& text;
    bool condition;
    T* tree;
    TCommandLine::Scope scope;
    bool done = false;
    // The interpreter is still there when no interpreter went meanwhile, or
    // when its reference number still names it (numbers of freed elements
    // are not handed out again).
    quint64 gone = g_interpretersGone;
    quint32 selfHandle = ElementHandle(self);
    ~TreeLoan()
    {
        if (done && (gone == g_interpretersGone || ElementFromHandle(selfHandle) == self))
            self->giveBackTree(line, text, condition, tree, scope);
        else
            delete tree;
    }
};

// Equality of two texts code unit by code unit (QString's ==), quick when
// both share one buffer (a text compared with the copy it was cached from).
inline bool sameText(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    return n == b.size()
        && (a.constData() == b.constData()
            || std::memcmp(a.constData(), b.constData(), size_t(n) * sizeof(QChar)) == 0);
}

// The interpreter's own tables hash their texts cheaply (core/text/texthash.h).
inline size_t textHash(QStringView s) { return size_t(dx::text::TextHash(s)); }
struct TextHash {
    size_t operator()(const QString& s) const { return textHash(s); }
};

// At most this many side texts keep their steps per interpreter; a script
// with more distinct sides starts the table again.
constexpr size_t kMaxPathPlans = 8192;

}  // namespace dx::cmdline

struct TCommandLine::PathPlans {
    std::unordered_map<QString, std::shared_ptr<const PathPlan>, dx::cmdline::TextHash> bySide;
};

inline const TCommandLine::Scope& TCommandLine::scope() const
{
    if (m_scopeSeen != dx::cmdline::g_scopeChanges) {
        m_scope = Scope {dx::cmdline::g_generation, m_localVars, dx::cmdline::varListVersion(m_localVars),
            m_vars, dx::cmdline::varListVersion(m_vars), FLocVar};
        m_scopeSeen = dx::cmdline::g_scopeChanges;
    }
    return m_scope;
}

// The usual case first: the tree sits in the slot lent last.
inline TElement* TCommandLine::takeTree(int line, const QString& text, bool condition)
{
    LineCache* lc = lineCache(line);
    if (lc) {
        const int i = lc->lastSlot[condition];
        if (i >= 0 && size_t(i) < lc->trees.size()) {
            TreeSlot& t = lc->trees[size_t(i)];
            if (t.condition == condition && t.tree && t.scope == scope()
                && dx::cmdline::sameText(t.text, text)) {
                TElement* tree = t.tree;
                t.tree = nullptr;
                return tree;
            }
        }
    }
    return takeTreeSlow(lc, text, condition);
}

inline void TCommandLine::giveBackTree(
    int line, const QString& text, bool condition, TElement* tree, const Scope& treeScope)
{
    if (!(treeScope == scope())) {
        delete tree;
        return;
    }
    LineCache* lc = lineCache(line);
    if (lc) {
        const int i = lc->lastSlot[condition];
        if (i >= 0 && size_t(i) < lc->trees.size()) {
            TreeSlot& t = lc->trees[size_t(i)];
            if (t.condition == condition && !t.tree && dx::cmdline::sameText(t.text, text)) {
                t.tree = tree;
                t.scope = treeScope;
                return;
            }
        }
    }
    giveBackTreeSlow(lc, text, condition, tree, treeScope);
}

inline TElement* TCommandLine::treeInPlace(int line, const QString& text, bool condition, TreeSlot*& slot)
{
    LineCache* lc = lineCache(line);
    if (!lc) return nullptr;
    const int i = lc->lastSlot[condition];
    if (i < 0 || size_t(i) >= lc->trees.size()) return nullptr;
    TreeSlot& t = lc->trees[size_t(i)];
    if (t.condition != condition || !t.tree || !(t.scope == scope()) || !dx::cmdline::sameText(t.text, text)
        || !static_cast<TOperator*>(t.tree)->EvaluatesInPlace())
        return nullptr;
    slot = &t;
    return t.tree;
}

namespace dx::cmdline {

// Lets posted engine messages and the interface run between script lines.
void pumpMessages();

// Index of a quote (single or double) that the line leaves open, or -1, and
// the error text for it.
qsizetype unclosedQuote(const QString& text);
QString unclosedQuoteText(const QString& line, qsizetype at);

// The first "=" of a line outside quoted stretches and braces, or -1.
qsizetype findAssignment(const QString& line);

}  // namespace dx::cmdline
