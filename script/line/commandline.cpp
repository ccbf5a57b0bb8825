// The interpreter object: its properties and lists, variables, the run of a
// script file or of lines, the step-by-step (smart) mode, result lines and
// error reporting. Flow control is in commandline_flow.cpp, the execution of
// one line in commandline_exec.cpp.
#include "script/line/commandline.h"

#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/tools/sorting.h"
#include "core/tools/world.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/userinteraction.h"
#include "script/line/commandline_internal.h"
#include "script/line/condcompiler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <span>

namespace dx::cmdline {

quint64 g_generation = 1;
// Counts changes of variables and lists over all interpreters. varListChanged raises it before
// storing it as a list's version, so a stored version is at least 2 and cannot be mistaken for the
// 0 of an unknown list.
quint64 g_scopeChanges = 1;
// Compared with kMaxRunDepth at the start of DoIt, and with the barrier below when a run is
// aborted.
int g_runDepth = 0;
quint64 g_interpretersGone = 0;
// Decides where an aborted run stops unwinding. With a barrier of 0, a run at depth 2 throws the
// error on and a run at depth 1 reports it.
int g_runBarrier = 0;
// Stays set from abortRun until a run reports the abort, so that runLines can go on ending the run
// even if the exception was caught on the way.
bool g_runAborting = false;
QString g_runAbortText;
// One budget for the whole nest of runs: filled by BudgetScope, used up in countLineSlow.
RunBudget g_budget;

namespace {

// Keyed by the list's reference number. As a function-local static it exists from its first use,
// whatever the order in which global objects are set up.
QHash<quint32, quint64>& listVersions()
{
    static QHash<quint32, quint64> versions;
    return versions;
}
// The size at which the versions of lists that are gone are dropped.
qsizetype g_versionsPruneAt = 64;

}  // namespace

// Answers 0 both for no list and for a list without a recorded change.
quint64 varListVersion(quint32 list) { return list ? listVersions().value(list, 0) : 0; }

// To be called after a variable has been added to a list, as DeclareVar does. Without a list only
// the common counter moves, as there is no version to store.
void varListChanged(TEntity* list)
{
    ++g_scopeChanges;
    if (!list) return;
    QHash<quint32, quint64>& versions = listVersions();
    versions.insert(ElementHandle(list), g_scopeChanges);
    if (versions.size() < g_versionsPruneAt) return;
    // Reference numbers are not handed out again: a list that is gone
    // never needs its version.
    for (auto it = versions.begin(); it != versions.end();)
        it = ElementFromHandle(it.key()) ? std::next(it) : versions.erase(it);
    // The limit grows with what survived, so the full walk stays rare: 50 remaining lists put the
    // next one at 100, while 10 leave it at 64.
    g_versionsPruneAt = std::max<qsizetype>(64, versions.size() * 2);
}

// The first call starts the clock, so the values count from there and make sense only when
// compared with each other.
qint64 runClockNs()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.nsecsElapsed();
}

void abortRun(const QString& text)
{
    // Set before the throw: the flag must already stand if something between here and the
    // outermost run catches the exception.
    g_runAborting = true;
    g_runAbortText = text;
    throw ERunAborted(text);
}

// Enforces both limits of the running budget. A limit of 0 is switched off, and the interpreter
// passed in only supplies the position for the message.
void countLineSlow(TCommandLine* cl)
{
    // Counts down before testing: with a limit of 3 the third line brings the rest to 0 and is
    // still allowed, the fourth makes it -1 and aborts.
    if (g_budget.maxLines > 0 && --g_budget.linesLeft < 0)
        abortRun(QStringLiteral("Skript překročil povolený počet řádků (")
            + QString::number(g_budget.maxLines) + QStringLiteral(")") + cl->GetErrorPosition());
    // The clock is read every few lines only.
    static unsigned calls = 0;
    // The mask lets every 64th call read the clock. The counter moves only while a time limit is
    // set, and its wrap-around does no harm because 64 divides its range.
    if (g_budget.maxMs > 0 && (++calls & 63) == 0 && runClockNs() > g_budget.deadlineNs)
        abortRun(QStringLiteral("Skript překročil povolený čas (") + QString::number(g_budget.maxMs)
            + QStringLiteral(" ms)") + cl->GetErrorPosition());
}

// Holds bare pointers without owning them: the constructor enters each interpreter and the
// destructor takes it out. Clearing compiled trees and walking the variables both rely on this
// set.
QSet<TCommandLine*>& allInterpreters()
{
    static QSet<TCommandLine*> set;
    return set;
}

// The last entry is the innermost run; DoIt uses it to name the line that nested too deeply.
std::vector<TCommandLine*>& runningInterpreters()
{
    static std::vector<TCommandLine*> v;
    return v;
}

}  // namespace dx::cmdline

using namespace dx::cmdline;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A script file's lines: a byte-order mark selects UTF-8 or UTF-16, anything
// else is code page 1250. Lines end at CR LF, LF or CR.
QStringList decodeScript(const QByteArray& bytes)
{
    QString text;
    // The three bytes of the mark are cut off, or they would end up as a character in the first
    // line.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        text = d.decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        text = d.decode(bytes.mid(2));
    } else {
        text = dx::encoding::fromCodePage(bytes, "CP1250");
    }
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // Steps over the LF of a CR LF pair, so that "a", CR LF, "b" gives two lines and not
            // an empty one in between. Empty lines of the script itself are kept, as line numbers
            // depend on them.
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    // A last line without a line end still counts, whereas a line end at the very end of the file
    // adds no empty line.
    if (start < n) lines.append(text.mid(start));
    return lines;
}

// An element seen as a value: a class test for the value classes that
// variables are made of (asked on every line), the general cast otherwise.
TTypeElement* asValue(TElement* e)
{
    if (!e) return nullptr;
    // Compares the exact class, which is what makes the unchecked cast below valid. Classes
    // derived from these fail the comparison and take the general cast.
    const TClassInfo* c = &e->ClassType();
    if (c == &TIntegerElement::StaticClass() || c == &TStringElement::StaticClass()
        || c == &TFloatElement::StaticClass() || c == &TBooleanElement::StaticClass()
        || c == &TCharElement::StaticClass() || c == &TElementVar::StaticClass())
        return static_cast<TTypeElement*>(e);
    return dynamic_cast<TTypeElement*>(e);
}

bool hasTrailingSeparator(const QString& s)
{
    return s.endsWith(QLatin1Char('\\')) || s.endsWith(QLatin1Char('/'));
}

// Case-insensitive order of the sorted result list.
int compareResult(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

}  // namespace

// ---------------------------------------------------------------- TElementVar

KAVRA_IMPLEMENT(TElementVar, "CommandLine")

void TElementVar::DescribeClass(TClassBuilder<TElementVar>& b)
{
    b.prop(
        "ElementClass", [](TElementVar* v) { return v->FElementClass ? v->FElementClass->name : QString(); },
        [](TElementVar* v, const QString& name) {
            // An empty name clears the class, matching the getter, which gives an empty name when
            // there is none.
            v->FElementClass = name.isEmpty() ? nullptr : GetKavraClass(name);
        });
}

// The copy refers to the same element as the original; the element itself is not duplicated. The
// new object passes to the caller.
TTypeElement* TElementVar::SelfCopy() const
{
    auto* c = new TElementVar();
    c->SetAsElement(GetAsElement());
    c->aClassName = aClassName;
    c->FElementClass = FElementClass;
    CopyNameTo(c);
    return c;
}

// ---------------------------------------------------------------- TFlowInfo

const TEnumInfo& TEnumTraits<TFlowInfoType>::info()
{
    static const TEnumInfo e {QStringLiteral("TFlowInfoType"),
        {QStringLiteral("fi_NULL"), QStringLiteral("fi_IF"), QStringLiteral("fi_FOR"),
            QStringLiteral("fi_While"), QStringLiteral("fi_Repeat"), QStringLiteral("fi_Function")},
        0};
    return e;
}

const TEnumInfo& TEnumTraits<TFlowInfoStatus>::info()
{
    static const TEnumInfo e {QStringLiteral("TFlowInfoStatus"),
        {QStringLiteral("fi_IF_RUN"), QStringLiteral("fi_IF_SKIP"), QStringLiteral("fi_ELSE_RUN"),
            QStringLiteral("fi_ELSE_SKIP"), QStringLiteral("fi_FOR_Break"), QStringLiteral("fi_FOR_Continue"),
            QStringLiteral("fi_FOR_RUN"), QStringLiteral("fi_Shadow")},
        0};
    return e;
}

KAVRA_IMPLEMENT(TFlowInfo, "CommandLine")

void TFlowInfo::DescribeClass(TClassBuilder<TFlowInfo>& b)
{
    b.prop(
        "FlowType", [](TFlowInfo* f) { return f->FlowType; },
        [](TFlowInfo* f, TFlowInfoType v) { f->FlowType = v; });
    b.prop(
        "Status", [](TFlowInfo* f) { return f->Status; },
        [](TFlowInfo* f, TFlowInfoStatus v) { f->Status = v; });
}

// The entity is kept by reference number, so one that was freed meanwhile reads as null instead of
// leaving a stale pointer.
TEntity* TFlowInfo::Entity() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_entity)); }

TTypeElement* TFlowInfo::Variable() const { return asValue(ElementFromHandle(m_variable)); }

// Null when no function was set, when it was freed, or when the number leads to something else, so
// callers have to test the answer.
TCommandLine* TFlowInfo::aFunction() const
{
    return m_function ? dynamic_cast<TCommandLine*>(ElementFromHandle(m_function)) : nullptr;
}

void TFlowInfo::SetaFunction(TCommandLine* f) { m_function = f ? ElementHandle(f) : 0; }

// Tells whether a block opened inside this one is to be passed over as a whole, for example an IF
// that stands in a branch not being run.
bool TFlowInfo::NewFlowIsShadow() const
{
    // A shadow passes its state on, so blocks at any depth inside a skipped one are shadows too.
    if (Status == fi_Shadow) return true;
    switch (FlowType) {
    case fi_FOR:
    case fi_While:
    case fi_Repeat:
        // For the three kinds of loop the answer depends on this one status.
        return Status == fi_FOR_Continue;
    case fi_IF:
        return Status == fi_IF_SKIP || Status == fi_ELSE_SKIP;
    default:
        return false;
    }
}

TTypeElement* TPropertyInfo::Variable() const
{
    return m_variable ? asValue(ElementFromHandle(m_variable)) : nullptr;
}

// ---------------------------------------------------------------- TCommandLine

KAVRA_IMPLEMENT(TCommandLine, "CommandLine")

void TCommandLine::DescribeClass(TClassBuilder<TCommandLine>& b)
{
    b.prop("Line", &TCommandLine::GetLine, &TCommandLine::SetLine);
    b.writeOnly("NextLine", &TCommandLine::SetNextLine).never();
    b.prop("ActualDirectory", &TCommandLine::GetActualDirectory, &TCommandLine::SetActualDirectory);
    b.prop("FileName", &TCommandLine::GetFileName, &TCommandLine::SetFileName);
    // Reading a list through its property creates it when there is none, because the accessors do
    // so.
    b.prop("Vars", &TCommandLine::Vars, &TCommandLine::SetVars).never();
    b.readOnly("LocalVars", &TCommandLine::LocalVars).never();
    b.prop("LocVar", &TCommandLine::LocVar, &TCommandLine::SetLocVar);
    b.prop("Functions", &TCommandLine::Functions, &TCommandLine::SetFunctions).never();
    b.readOnly("FlowInfos", &TCommandLine::FlowInfos).never();
    b.prop("ActualVar", &TCommandLine::ActualVar, &TCommandLine::SetActualVar);
    b.prop("ActualFunction", &TCommandLine::ActualFunction, &TCommandLine::SetActualFunction);
    b.readOnly("LastFlowInfo", &TCommandLine::LastFlowInfo);
    b.prop("ByDDE", &TCommandLine::ByDDE, &TCommandLine::SetByDDE);
    b.prop("SmartMode", &TCommandLine::SmartMode, &TCommandLine::SetSmartMode);
    b.prop("Iteration", &TCommandLine::Iteration, &TCommandLine::SetIteration);
    b.readOnly("IterationCopies", &TCommandLine::IterationCopies).never();
    b.readOnly("LastIterationCopy", &TCommandLine::LastIterationCopy);
}

TCommandLine::TCommandLine()
{
    // Starts at the world, so an interpreter has an active element even before any input is set.
    SetActiveElement(World());
    allInterpreters().insert(this);
}

TCommandLine::~TCommandLine()
{
    ++g_interpretersGone;
    // Done before the rest is taken apart, so that clearAllCompiled and walkVars no longer find
    // this interpreter.
    allInterpreters().remove(this);
    // Compiled trees may hold variables as further owners; let go of them
    // before the variable lists are freed with the other children.
    clearCompiled();
}

// ---- properties ----

void TCommandLine::SetActualDirectory(const QString& dir)
{
    // An empty directory stays empty: the file name is then used as given
    // instead of being anchored at the file-system root.
    FActualDirectory = dir;
    // DoIt simply joins directory and file name, so the separator has to be there. A directory
    // that already ends in either kind of slash is left as given.
    if (!dir.isEmpty() && !hasTrailingSeparator(dir)) FActualDirectory += QLatin1Char('\\');
}

// DoIt prefers a single line, then a list of lines, then the file. Both must therefore be emptied,
// or the new file would never be read.
void TCommandLine::SetFileName(const QString& name)
{
    FLine.clear();
    FLines.clear();
    FFileName = name;
}

// Clears the single line, which would otherwise be run in place of these. The file name stays and
// still appears in error positions.
void TCommandLine::SetLines(const QStringList& lines)
{
    FLine.clear();
    FLines = lines;
}

namespace {

// The interpreter's lists are kept by reference number: one that a script
// freed reads as none and is created anew when asked for.
template <class T> T* liveChild(TCommandLine*, quint32 handle)
{
    // The number 0 means that no list was made yet. The cast below is unchecked, so a number
    // passed here must belong to a list of type T.
    if (!handle) return nullptr;
    TElement* e = ElementFromHandle(handle);
    return e ? static_cast<T*>(e) : nullptr;
}

}  // namespace

// Creates the list on first use and again after a script freed it. The interpreter holds it as a
// child and remembers only its number.
TOwnerEntity* TCommandLine::Vars()
{
    if (auto* l = liveChild<TOwnerEntity>(this, m_vars)) return l;
    auto* l = new TSortedEntity();
    l->SetName(QStringLiteral("VAR:"));
    AddElement(l);
    m_vars = ElementHandle(l);
    // A new list changes what a name can mean, so results based on the former scope must not be
    // used any more.
    ++g_scopeChanges;
    return l;
}

// Replaces the list and frees the former one. Null leaves the interpreter without a list until
// Vars creates one again.
void TCommandLine::SetVars(TOwnerEntity* list)
{
    TOwnerEntity* old = liveChild<TOwnerEntity>(this, m_vars);
    // Setting the list already in use must do nothing, as it would otherwise be freed and then
    // added again.
    if (old == list) return;
    ++g_scopeChanges;
    // The number is changed before the old list is freed, so it never refers to a list on its way
    // out.
    m_vars = list ? ElementHandle(list) : 0;
    if (old) FreeElement(old);
    if (list) AddElement(list);
}

// Unlike the sorted Vars, this is a plain list. It is searched first, but only while LocVar is on.
TOwnerEntity* TCommandLine::LocalVars()
{
    if (auto* l = liveChild<TOwnerEntity>(this, m_localVars)) return l;
    auto* l = new TOwnerEntity();
    l->SetName(QStringLiteral("LOCVAR:"));
    AddElement(l);
    m_localVars = ElementHandle(l);
    ++g_scopeChanges;
    return l;
}

TOwnerEntity* TCommandLine::Functions()
{
    if (auto* l = liveChild<TOwnerEntity>(this, m_functions)) return l;
    auto* l = new TSortedEntity();
    l->SetName(QStringLiteral("FUNC:"));
    AddElement(l);
    m_functions = ElementHandle(l);
    return l;
}

// Works like SetVars but leaves the scope counter alone, because conditions and expressions are
// compiled from the two variable lists only.
void TCommandLine::SetFunctions(TOwnerEntity* list)
{
    TOwnerEntity* old = liveChild<TOwnerEntity>(this, m_functions);
    if (old == list) return;
    m_functions = list ? ElementHandle(list) : 0;
    if (old) FreeElement(old);
    if (list) AddElement(list);
}

// Used as a stack: the last entry is the innermost open block, the first the outermost.
TOwnerEntity* TCommandLine::FlowInfos()
{
    if (auto* l = liveChild<TOwnerEntity>(this, m_flowInfos)) return l;
    auto* l = new TOwnerEntity();
    l->SetName(QStringLiteral("Flow_Infos"));
    AddElement(l);
    m_flowInfos = ElementHandle(l);
    return l;
}

TOwnerEntity* TCommandLine::IterationCopies()
{
    if (auto* l = liveChild<TOwnerEntity>(this, m_iterationCopies)) return l;
    auto* l = new TOwnerEntity();
    l->SetName(QStringLiteral("ICopies"));
    AddElement(l);
    m_iterationCopies = ElementHandle(l);
    return l;
}

TTypeElement* TCommandLine::ActualVar() const
{
    return m_actualVar ? asValue(ElementFromHandle(m_actualVar)) : nullptr;
}

TCommandLine* TCommandLine::ActualFunction() const
{
    return m_actualFunction ? dynamic_cast<TCommandLine*>(ElementFromHandle(m_actualFunction)) : nullptr;
}

TFlowInfo* TCommandLine::LastFlowInfo()
{
    // Looks without creating: a missing list simply means that no block is open.
    TOwnerEntity* l = liveChild<TOwnerEntity>(this, m_flowInfos);
    if (!l) return nullptr;
    const int n = l->Count();
    if (n == 0) return nullptr;
    TElement* e = l->Get(n - 1);
    // Asked before every line: the class test first, the general cast for
    // anything else that was put in the list.
    if (e && &e->ClassType() == &TFlowInfo::StaticClass()) return static_cast<TFlowInfo*>(e);
    return dynamic_cast<TFlowInfo*>(e);
}

// Gives the interpreter itself while there is no iteration or no copy for it yet. Copies count
// from 0, so iteration 2 is found at position 1.
TCommandLine* TCommandLine::LastIterationCopy()
{
    if (FIteration <= 0) return this;
    TOwnerEntity* copies = IterationCopies();
    const int i = FIteration - 1;
    if (i >= copies->Count()) return this;
    return dynamic_cast<TCommandLine*>(copies->Get(i));
}

// Despite the name of a setter, this adds a line and keeps those already there.
void TCommandLine::SetResultLine(const QString& line) { addResult(line); }

// Replaces all lines, then has them sorted and thinned out if duplicates are not wanted.
void TCommandLine::SetResultLines(const QStringList& lines)
{
    FResult = lines;
    if (FResultLinesNoDuplicates) SetResultLinesNoDuplicates(true);
}

// Switching it on rebuilds the existing lines through addResult, which relies on a sorted list.
// Switching it off leaves the lines in the order they have.
void TCommandLine::SetResultLinesNoDuplicates(bool v)
{
    FResultLinesNoDuplicates = v;
    if (!v) return;
    QStringList old = FResult;
    FResult.clear();
    for (const QString& s : old) addResult(s);
}

void TCommandLine::addResult(QString&& line)
{
    if (!FResultLinesNoDuplicates)
        FResult.append(std::move(line));
    else
        addResult(static_cast<const QString&>(line));
}

void TCommandLine::addResult(const QString& line)
{
    if (!FResultLinesNoDuplicates) {
        FResult.append(line);
        return;
    }
    // Sorted without duplicates: bisect for the place.
    qsizetype lo = 0, hi = FResult.size();
    // Everything before lo sorts below the line and everything from hi on above it. The comparison
    // ignores case, so "ABC" is dropped if "abc" is already there.
    while (lo < hi) {
        const qsizetype mid = (lo + hi) / 2;
        const int c = compareResult(FResult[mid], line);
        if (c == 0) return;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // When lo and hi meet, this is the one place that keeps the order, the end of the list
    // included.
    FResult.insert(lo, line);
}

// ---- the tool ----

void TCommandLine::SetInput(TElement* e)
{
    TTool::SetInput(e);
    // Clearing the input leaves the active element as it was.
    if (e) SetActiveElement(e);
}

QString TCommandLine::NumberToPropertyName(int number)
{
    switch (number) {
    case 0:
        return QStringLiteral("FileName");
    case 1:
        return QStringLiteral("ActualDirectory");
    default:
        return QString();
    }
}

void TCommandLine::HandleMessage(TKavraMessage*& message, bool& handled)
{
    TTool::HandleMessage(message, handled);
    // The base class goes first; the step to the next line is taken only if the message is still
    // unhandled.
    if (!handled && message && message->Message == tm_CMDLNextLine) on_tm_CMDLNextLine(message, handled);
}

// Clears the results and the two sides of the last line. The script lines, the file name, the
// variables and the noted errors of the run stay.
void TCommandLine::Reset()
{
    ActiveElementSetting = false;
    FResult.clear();
    // The text of the last integer result goes back to be written over by
    // the next one (integerText writes only into a buffer nobody shares).
    if (m_intResultText && m_numberText.isNull() && RightSide.PropertyName.constData() == m_intResultText)
        m_numberText = std::move(RightSide.PropertyName);
    // Must follow the rescue of the text buffer above, because this assignment and the next wipe
    // both property records.
    LeftSide = TPropertyInfo();
    RightSide = TPropertyInfo();
}

// ---- variables ----

void TCommandLine::SetLocVar(bool v)
{
    FLocVar = v;
    // The cached answers depend on whether local variables are searched, so none of them may
    // outlive the switch.
    m_varCache.clear();
    ++m_varStamp;
    ++g_scopeChanges;
}

// Finds a variable by name through a cache that also remembers names that are no variable, so that
// repeated property names do not search the lists each time.
TTypeElement* TCommandLine::findVar(const QString& name) const
{
    // Any change of scope throws the whole cache away, as a name may now lead to another variable
    // or to one where there was none.
    if (!(m_varCacheScope == scope())) {
        m_varCache.clear();
        ++m_varStamp;
        m_varCacheScope = scope();
    }
    auto it = m_varCache.constFind(name);
    if (it != m_varCache.constEnd()) {
        // A stored 0 is a known miss. A number whose variable was freed falls through to a new
        // search, whose answer replaces the old entry.
        if (!*it) return nullptr;
        if (TElement* e = ElementFromHandle(*it)) return static_cast<TTypeElement*>(e);
    }
    TTypeElement* v = lookupVar(name);
    m_varCache.insert(name, v ? ElementHandle(v) : 0);
    return v;
}

// A local variable hides a script variable of the same name. Elements of that name that are not
// values are passed over.
TTypeElement* TCommandLine::lookupVar(const QString& name) const
{
    if (FLocVar && m_localVars) {
        if (auto* l = static_cast<TEntity*>(ElementFromHandle(m_localVars)))
            if (auto* v = dynamic_cast<TTypeElement*>(l->FindElementName(name))) return v;
    }
    if (m_vars) {
        if (auto* l = static_cast<TEntity*>(ElementFromHandle(m_vars)))
            if (auto* v = dynamic_cast<TTypeElement*>(l->FindElementName(name))) return v;
    }
    return nullptr;
}

// More than a question: a hit also becomes ActualVar, while a miss leaves ActualVar unchanged.
bool TCommandLine::IsVar(const QString& name)
{
    TTypeElement* v = findVar(name);
    if (!v) return false;
    SetActualVar(v);
    return true;
}

// Creates the variable, puts it into the list in force and makes it ActualVar. Types outside the
// switch return early and declare nothing.
void TCommandLine::DeclareVar(const QString& name, TType type, TElementClass cls)
{
    TTypeElement* v = nullptr;
    switch (type) {
    case _Boolean:
        v = new TBooleanElement();
        break;
    case _Char:
        v = new TCharElement();
        break;
    case _Float:
        v = new TFloatElement();
        break;
    case _Integer:
        v = new TIntegerElement();
        break;
    case _String:
        v = new TStringElement();
        break;
    case _Pointer: {
        auto* ev = new TElementVar();
        ev->SetElementClass(cls);
        if (cls) ev->aClassName = cls->name;
        v = ev;
        break;
    }
    default:
        return;
    }
    v->SetName(name.toUpper());
    // The same switch that rules the search decides the place, so a variable declared with LocVar
    // on is found there first.
    TOwnerEntity* list = FLocVar ? LocalVars() : Vars();
    list->AddElement(v);
    SetActualVar(v);
    // Expressions compiled before over this list read the name as a
    // property; they are compiled again.
    varListChanged(list);
}

// Translates a type word, in any case, into a type. "integer" gives _Integer and "INT" gives
// _Other, since the whole word must match; cls is filled only for class names.
TType TCommandLine::GetVarType(const QString& word, TElementClass& cls)
{
    cls = nullptr;
    const QString w = word.toUpper();
    if (w.isEmpty()) return _Other;
    switch (w[0].unicode()) {
    case 'B':
        return w == QLatin1String("BOOLEAN") ? _Boolean : _Other;
    case 'C':
        return w == QLatin1String("CHAR") ? _Char : _Other;
    case 'F':
        return w == QLatin1String("FLOAT") ? _Float : _Other;
    case 'I':
        return w == QLatin1String("INTEGER") ? _Integer : _Other;
    case 'S':
        return w == QLatin1String("STRING") ? _String : _Other;
    case 'T':
        // Any other word starting with T is taken for a class name and makes a pointer variable if
        // that class is registered.
        cls = GetKavraClass(w);
        return cls ? _Pointer : _Other;
    default:
        return _Other;
    }
}

// ---- errors ----

namespace {

// A script's file as the user reads it in a message: one kind of separator
// however the script was named.
QString ShownFileName(const QString& name) { return name.isEmpty() ? name : dx::paths::normalize(name); }

}  // namespace

QString TCommandLine::GetErrorPosition() const
{
    // Line numbers are kept from 0 and shown from 1.
    return kCrLf + ShownFileName(FFileName) + QStringLiteral(" ř.č.") + QString::number(FLineNumber + 1)
        + kCrLf + FLine;
}

// The code appears only in the ByDDE form, as "ERROR 2: text" among the result lines. Otherwise
// the user gets a message with the text alone.
void TCommandLine::ReportError(const QString& text, int code)
{
    if (FByDDE) {
        const QString line = QStringLiteral("ERROR ") + QString::number(code) + QStringLiteral(": ") + text;
        addResult(line);
        // Noted a second time because the result lines can be cleared while the run goes on; DoIt
        // puts back those that are missing at the end.
        m_runErrors.append(line);
    } else {
        dx::ui::ui().message(text);
    }
}

QString TCommandLine::lineErrorText(const QString& message) const
{
    return QStringLiteral("Soubor ") + ShownFileName(FFileName) + QStringLiteral(", řádek.č.")
        + QString::number(FLineNumber + 1) + QStringLiteral(":") + kCrLf + QLatin1Char('"') + FLine
        + QLatin1Char('"') + QStringLiteral("\r\r\n") + QStringLiteral("Chyba: ") + message;
}

// Takes over a nested interpreter's errors, each text once, so that they reach the caller of the
// outer run.
void TCommandLine::noteChildErrors(const TCommandLine* child)
{
    if (!FByDDE || !child) return;
    for (const QString& e : child->m_runErrors)
        if (!m_runErrors.contains(e)) m_runErrors.append(e);
}

// The new element is not added to any owner here, so the caller has to place or free it. An
// unknown class shows a message and gives null.
TElement* TCommandLine::OnlyCreateElement(const QString& className, const QString& name)
{
    TElementClass cls = GetKavraClass(className);
    if (!cls) {
        dx::ui::ui().message(QStringLiteral("Neregistrovaná třída ") + className + GetErrorPosition());
        return nullptr;
    }
    TElement* e = cls->create();
    e->SetName(name);
    return e;
}

// ---- running ----

namespace {

// Installs the limits of an interpreter for the run it starts, unless a run
// with limits is already in progress (a nested run shares the outer limits).
struct BudgetScope {
    bool installed = false;
    BudgetScope(qint64 maxLines, qint64 maxMs)
    {
        // With no limit set, or inside a run that has one, nothing is installed, and the
        // destructor then leaves the outer budget alone.
        if (g_budget.active || (maxLines <= 0 && maxMs <= 0)) return;
        g_budget.active = true;
        g_budget.maxLines = std::max<qint64>(maxLines, 0);
        g_budget.linesLeft = g_budget.maxLines;
        g_budget.maxMs = std::max<qint64>(maxMs, 0);
        // Milliseconds become nanoseconds: 2 ms are 2000000 ns. Without a time limit the deadline
        // is already reached, but countLineSlow tests maxMs first.
        g_budget.deadlineNs = runClockNs() + g_budget.maxMs * 1000000;
        installed = true;
    }
    ~BudgetScope()
    {
        if (installed) g_budget = RunBudget();
    }
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
};

}  // namespace

// Runs the single line if there is one, else the stored lines, else the script file. Ordinary
// errors are reported here and end only this run; an abort unwinds through nested runs to the
// outermost.
void TCommandLine::DoIt()
{
    // Checked before the guard and outside the try block, so that the abort goes to the calling
    // run and is not reported at this level.
    if (g_runDepth >= kMaxRunDepth) {
        // Every calling level would only reach the limit again (a function
        // calling itself twice would make 2^400 calls): the whole run ends.
        const QString text = QStringLiteral("Příliš hluboké vnoření skriptů a funkcí (")
            + QString::number(kMaxRunDepth) + QStringLiteral(")");
        const auto& running = runningInterpreters();
        abortRun(running.empty() ? text : running.back()->lineErrorText(text));
    }
    RunGuard guard(this);
    BudgetScope budget(FMaxLines, FMaxMilliseconds);
    // The list describes one run only; errors left from an earlier one would otherwise be added to
    // this result.
    m_runErrors.clear();
    FLineNumber = 0;
    bool ranLines = false;
    auto reportFailure = [&](const QString& text) {
        ReportError(text, 2);
        // In step-by-step mode the line number belongs to the pending messages, so it is left
        // alone. A failed single line also stays in place.
        if (ranLines && !FSmartMode) {
            // The run is over: leave the interpreter ready to run its lines
            // again rather than holding on to the failed line.
            FLineNumber = 0;
            FLine.clear();
        }
    };
    try {
        if (!FLine.isEmpty()) {
            countLine(this);
            if (const qsizetype q = unclosedQuote(FLine); q >= 0)
                throw Exception(unclosedQuoteText(FLine, q));
            prepareLine(0, FLine);
            ExecuteLine();
        } else if (!FLines.isEmpty()) {
            ranLines = true;
            runLines();
        } else if (!FFileName.isEmpty()) {
            // FActualDirectory is either empty or ends in a separator, so the two parts can be
            // joined directly.
            QString path = FFileName;
            if (IsRelativePath(FFileName)) path = FActualDirectory + FFileName;
            const QString resolved = dx::paths::resolve(path);
            if (resolved.isEmpty() || !QFileInfo(resolved).isFile()) {
                // The name as the user reads it: scripts name their files
                // with either separator.
                ReportError(QStringLiteral("Skriptový soubor ") + ShownFileName(path)
                        + QStringLiteral(" nenalezen !"),
                    1);
            } else {
                // Fills FLines, so a further DoIt runs the lines already loaded. Setting the file
                // name again empties them and makes the file be read anew.
                loadScriptFile(resolved);
                ranLines = true;
                runLines();
            }
        }
    } catch (const ERunAborted& e) {
        // A nested run passes the error on; the outermost one reports it.
        if (g_runDepth - 1 > g_runBarrier) throw;
        // Only the run that reports the abort clears the flag; left standing, it would end the
        // next script after its first line.
        g_runAborting = false;
        g_runAbortText.clear();
        reportFailure(e.Message());
    } catch (const std::exception& e) {
        reportFailure(lineErrorText(ExceptionText(e)));
    }
    // With ByDDE every error of the run stays visible to the caller.
    if (FByDDE)
        for (const QString& e : m_runErrors)
            if (!FResult.contains(e)) addResult(e);
}

void TCommandLine::loadScriptFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(
            QStringLiteral("Skriptový soubor ") + path + QStringLiteral(" nelze číst: ") + f.errorString());
    FLines = decodeScript(f.readAll());
}

// Runs the stored lines from the first to the last, with CheckFlow deciding both whether a line is
// executed and where to go on.
void TCommandLine::runLines()
{
    if (FSmartMode) {
        SetStatusBit(stBusy, true);
        FLineNumber = 0;
        // Only the first step is posted here. The lines run from the message handler, and DoIt
        // returns before the first of them.
        PostMsg(tm_CMDLNextLine, this, nullptr, false);
        return;
    }
    // Blocks left open by an earlier run that failed would otherwise govern the lines of this one.
    FlowInfos()->FreeAll();
    ++m_flowPushes;
    int index = 0;
    bool stopped = false;
    while (index < FLines.size()) {
        // Set before anything can fail, because every error text takes its line number from here.
        FLineNumber = index;
        const QString& text = FLines.at(index);
        FLine = text;
        if (FLine.isEmpty()) {
            ++index;
            continue;
        }
        // Counted before CheckFlow, so lines inside skipped blocks use up the budget as well, and
        // so does every pass of a loop.
        countLine(this);
        // A line seen before keeps what was worked out for it.
        const LineCache* lc = lineCache(index);
        if (!lc || !sameText(lc->raw, text) || !(lc->flowReady || lc->execReady || !lc->trees.empty()))
            prepareLine(index, text);
        // This loop does not advance the index after a line with text: CheckFlow receives it and
        // has to move it on, or back to the start of a loop.
        if (CheckFlow(index)) ExecuteLine();
        // The error that ends the whole run was caught on its way out of a
        // nested run: it goes on ending it.
        if (g_runAborting) throw ERunAborted(g_runAbortText);
        if (BreakWork()) {
            // The request is used up here, so that it does not stop the next run too. A stop may
            // well come inside a block, hence no report of open blocks afterwards.
            SetBreakWork(false);
            stopped = true;
            break;
        }
        pumpMessages();
    }
    // The script ended inside blocks: their lines (and for a function the
    // rest of the script) were taken as their body, which is an error of the
    // script, not a silent end.
    if (!stopped) reportOpenBlocks();
    FLineNumber = 0;
    FLine.clear();
}

// Goes from the outermost open block inwards and names the line that opened each one.
void TCommandLine::reportOpenBlocks()
{
    TOwnerEntity* l = liveChild<TOwnerEntity>(this, m_flowInfos);
    const int n = l ? l->Count() : 0;
    // The limit keeps a badly broken script from producing a flood of messages; the remaining
    // blocks are only counted below.
    const int shown = std::min(n, kMaxOpenBlocksReported);
    for (int i = 0; i < shown; ++i) {
        auto* fi = dynamic_cast<TFlowInfo*>(l->Get(i));
        if (!fi) continue;
        QString text;
        switch (fi->FlowType) {
        case fi_IF:
            text = QStringLiteral("Neukončený blok IF, chybí END");
            break;
        case fi_FOR:
            text = QStringLiteral("Neukončený cyklus FOR, chybí END");
            break;
        case fi_While:
            text = QStringLiteral("Neukončený cyklus WHILE, chybí END");
            break;
        case fi_Repeat:
            text = QStringLiteral("Neukončený cyklus REPEAT, chybí UNTIL");
            break;
        case fi_Function: {
            TCommandLine* f = fi->aFunction();
            // The function may have been freed in the meantime; the message then goes without its
            // name.
            text = QStringLiteral("Neukončená funkce ") + (f ? f->GetName() : QString())
                + QStringLiteral(", chybí END");
            break;
        }
        default:
            text = QStringLiteral("Neukončený blok, chybí END");
            break;
        }
        // OpenedAt counts from 0 like every line index. Asking with value() gives an empty text
        // instead of failing if that line no longer exists.
        ReportError(text + kCrLf + ShownFileName(FFileName) + QStringLiteral(" ř.č.")
                + QString::number(fi->OpenedAt + 1) + kCrLf + FLines.value(fi->OpenedAt),
            0);
    }
    if (n > shown)
        ReportError(QStringLiteral("Neukončených bloků je dalších ") + QString::number(n - shown)
                + QStringLiteral(" (celkem ") + QString::number(n) + QStringLiteral(")"),
            0);
}

// One step of the step-by-step mode: runs a single line and posts the message for the next.
// CheckFlow is not asked here, and empty lines are passed over.
void TCommandLine::on_tm_CMDLNextLine(TKavraMessage*&, bool& handled)
{
    handled = true;
    const int n = int(FLines.size());
    int i = FLineNumber;
    while (i < n && FLines[i].isEmpty()) ++i;
    // No line is left: the interpreter is made ready to start over, the busy mark goes, and the
    // main tool is told that the work is done.
    if (i >= n) {
        FLineNumber = 0;
        FLine.clear();
        SetStatusBit(stBusy, false);
        PostMsg(tm_Done, World() ? World()->MainTool() : nullptr, nullptr, false);
        return;
    }
    FLineNumber = i;
    FLine = FLines[i];
    try {
        // Each step is a run of its own, because the DoIt that started the mode has long returned.
        RunGuard guard(this);
        countLine(this);
        prepareLine(i, FLine);
        ExecuteLine();
    } catch (const ERunAborted& e) {
        g_runAborting = false;
        g_runAbortText.clear();
        ReportError(e.Message(), 2);
        // Moves past the end, so that the message posted below finds no line and finishes in the
        // usual way, with the busy mark cleared and tm_Done sent.
        FLineNumber = n;
    } catch (const std::exception& e) {
        ReportError(lineErrorText(ExceptionText(e)), 2);
        FLineNumber = n;
    }
    ++FLineNumber;
    // Posting instead of looping lets other messages be handled between two lines.
    PostMsg(tm_CMDLNextLine, this, nullptr, false);
}

// ---- compiled conditions and expressions ----

void TCommandLine::clearCompiled()
{
    // Lines that ran only once have no entry here. The cache owns the trees in its slots, so they
    // are deleted by hand before the slots go.
    for (const auto& lc : m_lineCache) {
        if (!lc) continue;
        for (TreeSlot& t : lc->trees) delete t.tree;
        lc->trees.clear();
    }
    m_varCache.clear();
    ++m_varStamp;
}

// Makes the cache entry for a line ready before it is used. In a loop the first pass only marks
// the line, the second creates the entry, and the third finds it filled.
void TCommandLine::prepareLine(int index, const QString& raw)
{
    if (index < 0) return;
    // A line is kept from its second run on: a script run straight through
    // keeps nothing per line (a generated one has millions of lines, each
    // run once), a loop or a function is compiled once wherever it stands.
    if (size_t(index) >= m_seenLines.size()) m_seenLines.resize(size_t(index) + 1);
    if (!m_seenLines[size_t(index)]) {
        m_seenLines[size_t(index)] = true;
        return;
    }
    if (size_t(index) >= m_lineCache.size()) m_lineCache.resize(size_t(index) + 1);
    std::unique_ptr<LineCache>& slot = m_lineCache[size_t(index)];
    if (!slot) slot = std::make_unique<LineCache>();
    LineCache& lc = *slot;
    // The same text with something worked out for it stays as it is. In any other case the entry
    // starts empty, so nothing from a former text can be used.
    if (sameText(lc.raw, raw) && (lc.flowReady || lc.execReady || !lc.trees.empty())) return;
    for (TreeSlot& t : lc.trees) delete t.tree;
    lc = LineCache();
    lc.raw = raw;
}

// Lends out a compiled tree, which belongs to the caller until giveBackTreeSlow returns it.
// Without a fitting one it compiles a new tree.
TElement* TCommandLine::takeTreeSlow(LineCache* lc, const QString& text, bool condition)
{
    if (lc) {
        for (size_t i = 0; i < lc->trees.size(); ++i) {
            TreeSlot& t = lc->trees[i];
            if (t.condition != condition || !t.tree || !sameText(t.text, text)) continue;
            TElement* tree = t.tree;
            // The slot is emptied while the tree is in use, so a function that reaches the same
            // line again through recursion compiles its own tree instead of sharing a busy one.
            t.tree = nullptr;
            lc->lastSlot[condition] = int(i);
            if (t.scope == scope()) return tree;
            // The tree was compiled for another scope and may refer to variables that no longer
            // apply, so it is dropped and compiled anew.
            delete tree;
            break;
        }
    }
    return compileTree(text, condition);
}

namespace {
// Only ever goes up, so the difference between two readings tells how often something was compiled
// in between.
quint64 g_compiled = 0;
}  // namespace

quint64 TCommandLine::CompiledCount() { return g_compiled; }

// Kept apart from takeTree, whose usual way is to find the tree cached.
TElement* TCommandLine::compileTree(const QString& text, bool condition)
{
    ++g_compiled;
    if (condition) {
        TCondCreator creator;
        creator.SetCommand(text);
        // Asking for both lists creates them if need be, so the compiler is always given real
        // lists.
        creator.SetLocalVars(LocalVars());
        creator.SetVars(Vars());
        creator.DoIt();
        TElement* cond = creator.Output();
        // A condition without a tree is an error at once, whereas the result for an expression is
        // returned as it comes.
        if (!cond) throw Exception(QStringLiteral("Chyba podmínky: ") + text);
        return cond;
    }
    TExpressionCreator creator;
    creator.SetCommand(text);
    creator.SetLocalVars(LocalVars());
    creator.SetVars(Vars());
    creator.DoIt();
    return creator.Output();
}

// Counterpart of takeTreeSlow: takes the tree over and either stores it or deletes it, so the
// caller must not touch it afterwards.
void TCommandLine::giveBackTreeSlow(
    LineCache* lc, const QString& text, bool condition, TElement* tree, const Scope& treeScope)
{
    if (lc) {
        for (size_t i = 0; i < lc->trees.size(); ++i) {
            TreeSlot& t = lc->trees[i];
            if (t.condition != condition || !sameText(t.text, text)) continue;
            if (t.tree) break;  // compiled again meanwhile: keep that one
            t.tree = tree;
            // Stored with the scope it was compiled for, which the next taker compares with its
            // own.
            t.scope = treeScope;
            lc->lastSlot[condition] = int(i);
            return;
        }
        // A line whose text for compiling keeps changing would otherwise collect trees without
        // end.
        if (lc->trees.size() < kMaxTreesPerLine) {
            lc->trees.push_back(TreeSlot {text, tree, treeScope, condition});
            lc->lastSlot[condition] = int(lc->trees.size()) - 1;
            return;
        }
    }
    // Reached without a cache entry, with all places taken, or when the slot was filled again in
    // the meantime.
    delete tree;
}

// Frees the trees lying in the slots of every interpreter. A tree lent out at this moment is in no
// slot and is not touched.
void TCommandLine::clearAllCompiled()
{
    raiseGeneration();
    for (TCommandLine* c : allInterpreters()) c->clearCompiled();
}

// Calls id(number) and name(text) for what the print holds, in its order;
// stops when one of them answers false.
template <class OnId, class OnName> bool TCommandLine::walkVars(OnId&& id, OnName&& name)
{
    // In the order of their addresses; one interpreter (the usual case)
    // needs no sorting.
    const QSet<TCommandLine*>& set = allInterpreters();
    TCommandLine* one = nullptr;
    std::vector<TCommandLine*> several;
    if (set.size() == 1) {
        one = *set.cbegin();
    } else {
        several.assign(set.cbegin(), set.cend());
        std::sort(several.begin(), several.end());
    }
    for (TCommandLine* c :
        one ? std::span<TCommandLine* const>(&one, 1) : std::span<TCommandLine* const>(several)) {
        // For each interpreter come its own number, then for both lists the list's number, its
        // length and the number and name of each variable. Printing and comparing share this walk,
        // so their order cannot drift apart.
        if (!id(ElementHandle(c))) return false;
        for (const quint32 h : {c->m_vars, c->m_localVars}) {
            if (!id(h)) return false;
            auto* list = dynamic_cast<TEntity*>(ElementFromHandle(h));
            // A missing list adds only its number, so its creation later shows up as a difference.
            if (!list) continue;
            const int n = list->Count();
            if (!id(quint64(n))) return false;
            for (int i = 0; i < n; ++i) {
                TElement* v = list->Get(i);
                if (!id(ElementHandle(v)) || !name(v ? v->GetName() : QString())) return false;
            }
        }
    }
    return true;
}

// Both callbacks answer true throughout, so the walk is complete. The former contents of the print
// are dropped first.
void TCommandLine::takeVarsPrint(VarsPrint& p)
{
    p.ids.clear();
    p.names.clear();
    walkVars(
        [&](quint64 id) {
            p.ids.push_back(id);
            return true;
        },
        [&](const QString& name) {
            p.names.append(name);
            return true;
        });
}

// Compares the present variables with an earlier print and drops all compiled trees if anything
// differs, be it a variable, a name, a list or an interpreter.
void TCommandLine::clearCompiledUnless(const VarsPrint& before)
{
    size_t i = 0;
    qsizetype k = 0;
    // The walk stops at the first difference. The two comparisons of length catch the opposite
    // case: a print of 8 numbers of which only the first 5 are still there matches all the way,
    // yet 5 is not 8.
    const bool same = walkVars([&](quint64 id) { return i < before.ids.size() && before.ids[i++] == id; },
                          [&](const QString& name) {
                              return k < before.names.size() && sameText(before.names[k++], name);
                          })
        && i == before.ids.size() && k == before.names.size();
    if (!same) clearAllCompiled();
}

// ---- functions for other subsystems ----

qint64 EvalCommandLineValue(const QString& text)
{
    // A fresh interpreter has no variables of its own, so the text cannot use those of a running
    // script.
    std::unique_ptr<TCommandLine> cl(new TCommandLine());
    cl->SetLine(text);
    cl->DoIt();
    bool ok = false;
    const qint64 v = cl->ResultLine().trimmed().toLongLong(&ok);
    // Text that is no whole number gives 0, which the caller cannot tell from a real 0. Spaces
    // around the number do not matter.
    return ok ? v : 0;
}

TEntity* EvalCommandLineEntity(const QString& text)
{
    // The result of the text is taken as a reference number. One that leads to no element, or to
    // an element that is no entity, gives null.
    return dynamic_cast<TEntity*>(ElementFromHandle(EvalCommandLineValue(text)));
}

void RegisterCommandLineClasses()
{
    // Makes further calls harmless, so every user of the classes may call this without asking
    // first.
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterKavraClass<TCommandLine>();
    RegisterKavraClass<TElementVar>();
    RegisterKavraClass<TFlowInfo>();
}
