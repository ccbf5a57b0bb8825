// Execution of one line: the split into sides, object paths, constants,
// declarations, expressions in braces, commands and calls of tools and
// script functions, assignments and the result lines.
#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "core/tools/technology.h"
#include "core/tools/world.h"
#include "platform/paths/rootpaths.h"
#include "script/line/commandline.h"
#include "script/line/commandline_internal.h"
#include "script/line/operators.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <memory>

using namespace dx::cmdline;

namespace dx::cmdline {

void pumpMessages()
{
    if (!QCoreApplication::instance()) return;
    // A run started by a message delivered here is an outermost run.
    struct Barrier {
        int saved = g_runBarrier;
        Barrier() { g_runBarrier = g_runDepth; }
        ~Barrier() { g_runBarrier = saved; }
    } barrier;
    // Posted engine messages are delivered after every line, as before; the
    // rest of the event loop (other posted events, input, timers, painting,
    // sockets) gets its turn every few milliseconds, which keeps the
    // interface alive without paying a trip through the event queue and the
    // operating system after every line.
    if (EngineMessagesPending()) QCoreApplication::sendPostedEvents();
    static QElapsedTimer lastFullPass;
    static unsigned calls = 0;
    static bool started = false;  // lastFullPass.isValid()
    if ((++calls & 31) != 1 && started) return;
    started = true;
    if (!lastFullPass.isValid() || lastFullPass.elapsed() >= 15) {
        ProcessPendingMessages();
        lastFullPass.restart();
    }
}

qsizetype findAssignment(const QString& line)
{
    QChar quote;
    int braces = 0;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = line[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            quote = c;
        else if (c == QLatin1Char('{'))
            ++braces;
        else if (c == QLatin1Char('}')) {
            if (braces > 0) --braces;
        } else if (c == QLatin1Char('=') && braces == 0)
            return i;
    }
    return -1;
}

}  // namespace dx::cmdline

namespace {

const TSysCharSet kSideDelimiters("\"'(),.:");
const TSysCharSet kArgDelimiters("(),");
const TSysCharSet kQuotes("\"'");
const TSysCharSet kAfterCallDelimiters("\"'(),.");

// Spaces, tabs and NULs at both ends of a line's sides.
QString trimSide(const QString& s)
{
    qsizetype b = 0, e = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == 0; };
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

QString expectedText(int pos, const QString& what)
{
    return QStringLiteral("Syntaktická chyba - na pozici ") + QString::number(pos) + QLatin1Char(' ')
        + QStringLiteral("očekávám ") + QLatin1Char(' ') + QLatin1Char('"') + what + QLatin1Char('"');
}

// Whether freeing the element (or, for whole, everything in it) would pull
// the ground from under a script that is running: the interpreter itself,
// one of the entities that hold it, or the world.
bool holdsRunningScript(TElement* e, bool includeSelf)
{
    if (!e) return false;
    if (e == World() || e == KavraClasses()) return true;  // the class registry belongs to the process
    for (TCommandLine* r : runningInterpreters()) {
        if (r == e) {
            if (includeSelf) return true;
            continue;
        }
        QSet<const TElement*> seen;
        std::vector<TElement*> todo {r};
        while (!todo.empty()) {
            TElement* x = todo.back();
            todo.pop_back();
            for (int i = 0; i < x->GetOwnersCount(); ++i) {
                TEntity* o = x->GetOwnerEntity(i);
                if (!o || seen.contains(o)) continue;
                if (o == e) return true;
                seen.insert(o);
                todo.push_back(o);
            }
        }
    }
    return false;
}

}  // namespace

bool HoldsRunningScript(TElement* element, bool includeSelf)
{
    return holdsRunningScript(element, includeSelf);
}

// A property set runs whatever its setter does; what was compiled before
// is dropped only when that changed the variables.
// The prints are kept for the next check (a check runs for every property
// a script line sets): their buffers are used again instead of made anew.
struct TCommandLine::CompiledCheck {
    std::unique_ptr<VarsPrint> before;
    CompiledCheck()
    {
        std::vector<std::unique_ptr<VarsPrint>>& spare = sparePrints();
        if (spare.empty()) {
            before = std::make_unique<VarsPrint>();
        } else {
            before = std::move(spare.back());
            spare.pop_back();
        }
        takeVarsPrint(*before);
    }
    ~CompiledCheck()
    {
        clearCompiledUnless(*before);
        std::vector<std::unique_ptr<VarsPrint>>& spare = sparePrints();
        if (spare.size() < 8) spare.push_back(std::move(before));
    }
    static std::vector<std::unique_ptr<VarsPrint>>& sparePrints()
    {
        static std::vector<std::unique_ptr<VarsPrint>> spare;
        return spare;
    }
    CompiledCheck(const CompiledCheck&) = delete;
    CompiledCheck& operator=(const CompiledCheck&) = delete;
};

// ---- the line ----

void TCommandLine::ExecuteLine()
{
    Reset();
    LineCache* lc = lineCache(FLineNumber);
    if (lc && lc->execReady && sameText(lc->execText, FLine)) {
        // The line's text as it was when the line started, kept by the
        // cache entry (FLine may be set again by what the line runs).
        executeSides(lc->execText, *lc);
        return;
    }
    const QString line = FLine;
    std::unique_ptr<LineCache> local;  // a line not kept
    const SpareLineReturn giveBack {*this, local};
    if (!lc || !lc->execReady || !sameText(lc->execText, line)) {
        if (!lc) local = takeSpareLine();
        LineCache& c = lc ? *lc : *local;
        c.eq = findAssignment(line);
        c.left = trimSide(c.eq >= 0 ? line.left(c.eq) : line);
        c.right = c.eq >= 0 ? trimSide(line.mid(c.eq + 1)) : QString();
        c.leftIsActiveElement = c.left.compare(QLatin1String("ACTIVEELEMENT"), Qt::CaseInsensitive) == 0;
        c.leftPlan = SidePlan();
        c.rightPlan = SidePlan();
        c.execText = line;
        c.execReady = true;
        if (!lc) lc = local.get();
    }
    executeSides(line, *lc);
}

std::unique_ptr<TCommandLine::LineCache> TCommandLine::takeSpareLine()
{
    if (!m_spareLine) return std::make_unique<LineCache>();
    std::unique_ptr<LineCache> line = std::move(m_spareLine);
    *line = LineCache();
    return line;
}

void TCommandLine::executeSides(const QString& line, LineCache& c)
{
    const bool hasEq = c.eq >= 0;
    if (c.leftIsActiveElement) {
        ActiveElementSetting = true;
        if (!hasEq) {
            ReportError(QStringLiteral("Chyba .. nastavení aktivního elementu: ") + line, 3);
            return;
        }
    } else if (hasEq && c.leftPlan.kind == SidePlan::spWord && c.rightPlan.kind == SidePlan::spBraces) {
        // A word given an expression: what compileSide does for the two
        // sides and what assign does for a constant right side. Nothing
        // that runs for the sides can change the active element (asked for
        // once) or free the variable unless the expression reads properties.
        TElement* const active = ActiveElement();
        TPropertyInfo l;
        l.SetElement(active);
        TTypeElement* v = applyWord(c.leftPlan.text, c.leftPlan.word, l, &c.leftPlan);
        const quint32 variable = v ? ElementHandle(v) : 0;
        LeftSide = std::move(l);
        TPropertyInfo r;
        r.SetElement(active);
        evaluateExpression(c.rightPlan.text, r, &active);
        RightSide = std::move(r);
        if (!LeftSide.IsVariable) {
            assign(line);
            return;
        }
        // The value of a constant side is its text (FillResultLines).
        FResult.clear();
        addResult(QString(RightSide.PropertyName));
        // LeftSide.Variable(): v while it is alive.
        if (v && ElementFromHandle(variable) != v) v = nullptr;
        assignToVariable(line, v);
        return;
    } else if (hasEq && c.leftPlan.kind == SidePlan::spWord && c.rightPlan.kind == SidePlan::spWord) {
        // Two words: nothing that runs for the sides can change the active
        // element, asked for once.
        TElement* const active = ActiveElement();
        TPropertyInfo l;
        compileSide(c.left, l, &c.leftPlan, &active);
        LeftSide = std::move(l);
        TPropertyInfo r;
        compileSide(c.right, r, &c.rightPlan, &active);
        RightSide = std::move(r);
        assign(line);
        return;
    } else {
        TPropertyInfo l;
        compileSide(c.left, l, &c.leftPlan);
        LeftSide = std::move(l);
    }
    if (!hasEq) {
        FillResultLines(LeftSide);
        return;
    }
    TPropertyInfo r;
    compileSide(c.right, r, &c.rightPlan);
    RightSide = std::move(r);
    assign(line);
}

void TCommandLine::assign(const QString& line)
{
    const TPropertyInfo& rs = RightSide;
    if (ActiveElementSetting) {
        if (rs.List) {
            ReportError(
                QStringLiteral("Chyba .. jako aktivní element nelze přiřadit seznam (klíčové slovo ELEMENT "
                               "nahraďte názvem property): ")
                    + line,
                4);
            return;
        }
        if (rs.PropertyName.isEmpty()) {
            SetActiveElement(rs.Element());
            return;
        }
        TElement* el = rs.Element();
        TElement* found = el ? GetPublishedObjectProp(el, rs.PropertyName) : nullptr;
        if (!found)
            if (auto* ent = dynamic_cast<TEntity*>(el)) found = ent->FindElementName(rs.PropertyName);
        if (found)
            SetActiveElement(found);
        else
            ReportError(QStringLiteral("Chyba .. Nemohu nalézt objekt ") + rs.PropertyName, 5);
        return;
    }

    TTypeElement* rightVar = rs.IsVariable ? rs.Variable() : nullptr;
    const bool varIsElement = rightVar && rightVar->GetTyp() == _Pointer;
    const bool elementValue = varIsElement || (rs.PropertyName.isEmpty() && !rs.IsConstant && !rs.IsVariable);
    TElement* valueElement = !elementValue ? nullptr : varIsElement ? rightVar->GetAsElement() : rs.Element();
    std::unique_ptr<TStringListElement> list;
    if (!elementValue) {
        FillResultLines(rs);
        if (rs.List) list.reset(TStringListElement::CreateFromStringList(FResult));
    }
    // The value as text: the first result line, taken as it is now (a
    // receiving property may change the result lines).
    auto resultText = [this, elementValue]() -> const QString& {
        static const QString none;
        return elementValue || FResult.isEmpty() ? none : FResult.first();
    };
    // A list that a receiving property took is the receiver's business
    // from then on; one that nobody took is freed.

    const TPropertyInfo& ls = LeftSide;
    if (ls.List) {
        auto* ent = dynamic_cast<TEntity*>(ls.Element());
        if (!ent) {
            ReportError(QStringLiteral(
                            "Chyba .. Základ seznamu na levé straně není entita (nebo je objekt poškozen) : ")
                    + line,
                7);
            return;
        }
        const CompiledCheck check;
        const QString text = resultText();
        const quint32 entHandle = ElementHandle(ent);
        bool taken = false;
        for (int i = 0; ElementFromHandle(entHandle) == ent && i < ent->Count(); ++i) {
            TElement* child = ent->Get(i);
            if (!child) continue;
            if (list)
                taken = SetPublishedObjectProp(child, ls.PropertyName, list.get()) || taken;
            else if (elementValue)
                SetPublishedObjectProp(child, ls.PropertyName, valueElement);
            else
                child->SetPropertyStringByName(ls.PropertyName, text);
        }
        if (taken) (void)list.release();
        return;
    }
    if (ls.IsVariable) {
        TTypeElement* v = ls.Variable();
        if (elementValue) {
            if (v && v->GetTyp() == _Pointer)
                v->SetAsElement(valueElement);
            else
                ReportError(QStringLiteral("Proměnná na levé straně není element: ") + line, 8);
            return;
        }
        assignToVariable(line, v);
        return;
    }
    TElement* el = ls.Element();
    if (!el || ls.PropertyName.isEmpty()) {
        ReportError(
            QStringLiteral("Chyba .. Chybný objekt nebo properta na levé straně výrazu : ") + line, 9);
        return;
    }
    const CompiledCheck check;
    const QString text = resultText();
    if (list) {
        if (SetPublishedObjectProp(el, ls.PropertyName, list.get())) (void)list.release();
    } else if (elementValue) {
        SetPublishedObjectProp(el, ls.PropertyName, valueElement);
    } else {
        el->SetPropertyStringByName(ls.PropertyName, text);
    }
}

// A text value (the first result line) to a variable.
void TCommandLine::assignToVariable(const QString& line, TTypeElement* v)
{
    try {
        if (!v) throw Exception(QString());
        // A variable takes the text without running anything else. An
        // integer variable given the text of an integer result (see
        // m_intResult) takes the number the text would be read back as.
        static const QString none;
        const QString& t = FResult.isEmpty() ? none : FResult.first();
        if (m_intResultText && t.constData() == m_intResultText
            && RightSide.PropertyName.constData() == m_intResultText
            && &v->ClassType() == &TIntegerElement::StaticClass())
            static_cast<TIntegerElement*>(v)->TIntegerElement::SetAsInteger(m_intResult);
        else
            v->SetAsString(t);
    } catch (const std::exception&) {
        ReportError(QStringLiteral("Chyba .. výsledek na pravé straně výrazu: ") + line, 8);
    }
}

// ---- results ----

QString TCommandLine::SideValueText(const TPropertyInfo& info)
{
    if (info.IsVariable) {
        TTypeElement* v = info.Variable();
        return v ? v->GetAsString() : QString();
    }
    if (info.IsConstant) return info.PropertyName;
    TElement* el = info.Element();
    if (!el) return QString();
    if (info.PropertyName.isEmpty()) return ElementHandleText(el);
    const bool dollar = info.PropertyName.startsWith(QLatin1Char('$'));
    const QString name = dollar ? info.PropertyName.mid(1) : info.PropertyName;
    const QString text = el->GetPropertyStringByName(name);
    if (text.isEmpty() && !dollar)
        if (auto* ent = dynamic_cast<TEntity*>(el)) return ElementHandleText(ent->FindElementName(name));
    return text;
}

void TCommandLine::FillResultLines(const TPropertyInfo& info)
{
    FResult.clear();
    if (!info.List) {
        addResult(SideValueText(info));
        return;
    }
    auto* ent = dynamic_cast<TEntity*>(info.Element());
    if (!ent) return;
    QStringList names;
    if (info.PropertyName.contains(QLatin1Char('|'))) {
        QString cur;
        for (const QChar c : info.PropertyName) {
            if (c == QLatin1Char('|') || c == QLatin1Char(',')) {
                names.append(TrimBlanks(cur));
                cur.clear();
            } else {
                cur += c;
            }
        }
        names.append(TrimBlanks(cur));
    }
    for (int i = 0; i < ent->Count(); ++i) {
        TElement* child = ent->Get(i);
        if (!child) continue;
        if (names.isEmpty()) {
            addResult(child->GetPropertyStringByName(info.PropertyName));
        } else {
            QStringList parts;
            for (const QString& n : names) parts.append(child->GetPropertyStringByName(n));
            addResult(parts.join(QLatin1Char(' ')));
        }
    }
}

// ---- sides ----

// The reserved words a single-word side may be (letter case ignored).
TCommandLine::SidePlan::Word TCommandLine::classifyWord(const QString& token)
{
    auto is = [&token](const char* w) { return token.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; };
    if (is("VAR")) return SidePlan::swVar;
    if (is("WORLD")) return SidePlan::swWorld;
    if (is("ACTIVEELEMENT")) return SidePlan::swActiveElement;
    return SidePlan::swOther;
}

void TCommandLine::CompileLine(const QString& side, TPropertyInfo& info) { compileSide(side, info, nullptr); }

// ---- paths ----

// The interpreter's commands, dispatched through a table from the command
// word (letter case ignored) to its handler. A word of the table wins over
// a script function of the same name; a name outside the table is a
// script function when one is defined, else a tool class.
struct TCommandLine::Commands {
    using Handler = void (*)(CommandCall&);
    // The handler of the upper-cased word, or null.
    static Handler find(const QString& upperWord);

    static void close(CommandCall& c);
    static void free(CommandCall& c);
    static void freeAll(CommandCall& c);
    static void doIt(CommandCall& c);
    static void findByName(CommandCall& c);
    static void findByClass(CommandCall& c);
    static void findByProperty(CommandCall& c);
    static void create(CommandCall& c);
    static void createElement(CommandCall& c);
    static void createTool(CommandCall& c);
    static void call(CommandCall& c);
    static void include(CommandCall& c);
    // Not in the table: what a name outside it is.
    static void function(CommandCall& c);
    static void tool(CommandCall& c);
    static void runScriptFile(CommandCall& c, const QString& file, bool shareLists);
};

// One step of a path side, worked out from the side's text alone; running
// it looks at variables, elements and values every time.
struct TCommandLine::PathStep {
    enum Kind : quint8 {
        psWord,         // the last word (no delimiter after it)
        psCall,         // name(arguments)
        psQuote,        // a quoted constant (ends the side)
        psDot,          // name.
        psDeclaration,  // name: type
        psSkip          // a stray ")" or ","
    };
    // What a step before "." is, the letter case ignored.
    enum DotWord : quint8 { dwOther, dwElement, dwWorld, dwActiveElement, dwSelf };
    // An argument of a command or call as the text gave it.
    struct Argument {
        enum Kind : quint8 {
            akValue,  // a side whose value is the argument
            akNamed,  // name:side, the side's value goes to the property name
            akRaw     // name::... stays text as it stands
        };
        Kind kind = akValue;
        QString name;  // akNamed
        QString side;  // akValue, akNamed: the side compiled for the value
        // The side's plan, used by the interpreter whose line this is.
        mutable SidePlan plan;
    };
    // What follows the closing parenthesis of a call.
    enum After : quint8 { afEnd, afDot, afBad };

    Kind kind = psSkip;
    SidePlan::Word word = SidePlan::swOther;  // psWord
    DotWord dot = dwOther;                    // psDot
    QString token;  // the word, the step's name, the call's name, the constant (psQuote)
    // psDot as a first step: the variable its name found last time in the
    // interpreter that looked, valid while that interpreter's variable cache
    // is (as SidePlan's).
    mutable const TCommandLine* varOwner = nullptr;
    mutable quint64 varStamp = 0;
    mutable quint32 varHandle = 0;
    QString type;  // psDeclaration: the type's text
    // psCall.
    Commands::Handler command = nullptr;  // a built-in command, else a function or a tool
    QString upper;                        // the name upper-cased, for error texts
    QString toolClass;                    // the name with the class prefix
    QStringList texts;                    // the arguments' texts (ParamList)
    QString firstArg, secondArg;          // the second is the first when there is one argument
    QString firstClass;                   // the first argument with the class prefix
    std::vector<Argument> args;
    int parenPos = 0;
    int endPos = 0;       // where ")" was looked for
    bool closed = false;  // the arguments end with ")"
    After after = afEnd;
};

struct TCommandLine::PathPlan {
    std::vector<PathStep> steps;
    // The steps of a path side. Scanning the text is all this does; nothing
    // runs, so a plan made once gives the steps the side would be scanned
    // into every time.
    static std::shared_ptr<PathPlan> make(const QString& side);
};

namespace {

// The part of a side in braces: up to the first "}" (or the end).
QString bracedExpression(const QString& side)
{
    const qsizetype close = side.indexOf(QLatin1Char('}'), 1);
    return close < 0 ? side.mid(1) : side.mid(1, close - 1);
}

// The text of a side that starts with a quote, as the side's one step
// reads it: up to the closing quote (or the end), a single-quoted one
// without blanks at its ends.
QString quotedConstant(const QString& side)
{
    const QChar q = side[0];
    const qsizetype close = side.indexOf(q, 1);
    QString token = close < 0 ? side.mid(1) : side.mid(1, close - 1);
    if (q == QLatin1Char('\'')) token = TrimBlanks(token);
    return token;
}

}  // namespace

// One command being run: the step, the side's value so far and the element
// the command is applied to.
struct TCommandLine::CommandCall {
    TCommandLine& cl;
    const PathStep& step;
    TPropertyInfo& info;
    TElement* recv;

    QString at() const
    {
        return QStringLiteral("Objekt na pozici ") + QString::number(step.parenPos) + QLatin1Char(' ');
    }
    TEntity* entity() const
    {
        auto* e = dynamic_cast<TEntity*>(recv);
        if (!e) throw Exception(at() + QStringLiteral("není Entita"));
        return e;
    }
    // The class named by the first argument; raises when none is registered.
    const QString& className() const
    {
        FindKavraClass(step.firstClass);
        return step.firstClass;
    }
    // Binds the arguments of a script function or a tool to target, which
    // must stay alive meanwhile (else the call fails): "name:value" gives
    // the value of the side after the colon to the property name of target,
    // "name::..." is passed as it stands, anything else is compiled as a
    // side and passed as its value (an element as its reference number).
    // positional(i, text) takes the i-th argument that is passed.
    template <class Positional> void bindArguments(TElement* target, Positional&& positional) const
    {
        const quint32 handle = ElementHandle(target);
        for (size_t i = 0; i < step.args.size(); ++i) {
            const PathStep::Argument& a = step.args[i];
            switch (a.kind) {
            case PathStep::Argument::akRaw:
                positional(int(i), step.texts[qsizetype(i)]);
                break;
            case PathStep::Argument::akNamed: {
                TPropertyInfo v;
                cl.compileSide(a.side, v, &a.plan);
                target->SetPropertyStringByName(a.name, cl.SideValueText(v));
                break;
            }
            case PathStep::Argument::akValue: {
                TPropertyInfo v;
                cl.compileSide(a.side, v, &a.plan);
                const bool object = v.PropertyName.isEmpty() && !v.IsConstant && !v.IsVariable && v.Element();
                positional(int(i), object ? ElementHandleText(v.Element()) : cl.SideValueText(v));
                break;
            }
            }
            if (ElementFromHandle(handle) != target)
                throw Exception(QStringLiteral("chybná funkce: ") + step.upper);
        }
    }
};

std::shared_ptr<TCommandLine::PathPlan> TCommandLine::PathPlan::make(const QString& side)
{
    using Step = PathStep;
    auto plan = std::make_shared<PathPlan>();
    const int len = int(side.size());
    int pos = 1;
    for (;;) {
        Step s;
        QChar d;
        int next = 0;
        ScanTokenTrim(side, kSideDelimiters, pos, s.token, d, next);
        switch (d.unicode()) {
        case 0:
            s.kind = Step::psWord;
            s.word = classifyWord(s.token);
            plan->steps.push_back(std::move(s));
            return plan;
        case '(': {
            s.kind = Step::psCall;
            s.parenPos = next - 1;
            int p = next;
            QChar ad;
            for (;;) {
                QString tok;
                int nx = 0;
                ScanTokenQuoted(side, kArgDelimiters, kQuotes, p, tok, ad, nx);
                if (!tok.isEmpty()) s.texts.append(tok);
                if (ad.isNull()) {
                    s.endPos = len + 1;
                    next = len + 2;
                    break;
                }
                s.endPos = nx - 1;
                p = nx;
                if (ad == QLatin1Char(')')) {
                    next = nx;
                    break;
                }
            }
            s.closed = ad == QLatin1Char(')');
            s.upper = s.token.toUpper();
            s.command = Commands::find(s.upper);
            s.toolClass = EnsureTPrefix(s.token);
            s.firstArg = s.texts.value(0);
            s.secondArg = s.texts.size() == 1 ? s.firstArg : s.texts.value(1);
            s.firstClass = EnsureTPrefix(s.firstArg);
            for (const QString& arg : std::as_const(s.texts)) {
                Step::Argument a;
                QString name, value;
                if (!arg.startsWith(QLatin1Char('"')) && !arg.startsWith(QLatin1Char('\''))
                    && SplitAtChar(arg, QLatin1Char(':'), name, value)) {
                    if (value.startsWith(QLatin1Char(':'))) {
                        a.kind = Step::Argument::akRaw;
                    } else {
                        a.kind = Step::Argument::akNamed;
                        a.name = name;
                        a.side = value;
                    }
                } else {
                    a.side = arg;
                }
                s.args.push_back(std::move(a));
            }
            // After the call: the end of the side, or "." and more path.
            bool more = false;
            if (s.closed) {
                QString tok;
                QChar d2;
                int nx = 0;
                ScanTokenTrim(side, kAfterCallDelimiters, next, tok, d2, nx);
                if (d2.isNull()) {
                    s.after = Step::afEnd;
                } else if (d2 == QLatin1Char('.')) {
                    s.after = Step::afDot;
                    more = true;
                    pos = nx;
                } else {
                    s.after = Step::afBad;
                }
            }
            plan->steps.push_back(std::move(s));
            if (!more) return plan;
            break;
        }
        case '"':
        case '\'': {
            const qsizetype from = next - 1;
            const qsizetype close = side.indexOf(d, from);
            s.kind = Step::psQuote;
            s.token = close < 0 ? side.mid(from) : side.mid(from, close - from);
            if (d == QLatin1Char('\'')) s.token = TrimBlanks(s.token);
            plan->steps.push_back(std::move(s));
            return plan;
        }
        case '.': {
            s.kind = Step::psDot;
            const QString up = s.token.toUpper();
            s.dot = up == QLatin1String("ELEMENT")     ? Step::dwElement
                : up == QLatin1String("WORLD")         ? Step::dwWorld
                : up == QLatin1String("ACTIVEELEMENT") ? Step::dwActiveElement
                : up == QLatin1String("SELF")          ? Step::dwSelf
                                                       : Step::dwOther;
            plan->steps.push_back(std::move(s));
            pos = next;
            break;
        }
        case ':': {
            s.kind = Step::psDeclaration;
            QString rest = side.mid(next - 1);
            const qsizetype semi = rest.indexOf(QLatin1Char(';'));
            if (semi >= 0) rest = rest.left(semi);
            s.type = TrimBlanks(rest);
            plan->steps.push_back(std::move(s));
            return plan;
        }
        default:  // ")" or ","
            s.kind = Step::psSkip;
            plan->steps.push_back(std::move(s));
            pos = next;
            break;
        }
    }
}

std::shared_ptr<const TCommandLine::PathPlan> TCommandLine::pathPlan(const QString& side)
{
    if (!m_pathPlans) m_pathPlans = std::make_unique<PathPlans>();
    auto& bySide = m_pathPlans->bySide;
    auto it = bySide.find(side);
    if (it != bySide.end()) return it->second;
    std::shared_ptr<const PathPlan> path = PathPlan::make(side);
    // Plans in use are held by their users, not by the table.
    if (bySide.size() >= kMaxPathPlans) bySide.clear();
    bySide.emplace(side, path);
    return path;
}

// A side compiled with a plan: what depends on the side's text alone (its
// kind, the word, the expression's text, the steps of a path) is worked
// out once and kept; the rest (variables, elements, values) is looked at
// every time, exactly as the step-by-step compilation does.
void TCommandLine::compileSide(
    const QString& side, TPropertyInfo& info, SidePlan* plan, TElement* const* active)
{
    info = TPropertyInfo();
    info.SetElement(active ? *active : ActiveElement());
    if (plan) {
        switch (plan->kind) {
        case SidePlan::spWord:
            (void)applyWord(plan->text, plan->word, info, plan);
            return;
        case SidePlan::spBraces:
            evaluateExpression(plan->text, info, active);
            return;
        case SidePlan::spQuote:
            info.IsConstant = true;
            info.PropertyName = plan->text;
            return;
        case SidePlan::spGeneral:
            if (plan->path) {
                // A copy: what the side runs may replace the plan.
                const std::shared_ptr<const PathPlan> path = plan->path;
                runPath(*path, info, plan);
                return;
            }
            break;
        default:
            break;
        }
    }
    if (side.size() > 1 && side[0] == QLatin1Char('{')) {
        if (plan) {
            plan->kind = SidePlan::spBraces;
            plan->text = bracedExpression(side);
            evaluateExpression(plan->text, info);
        } else {
            evaluateExpression(bracedExpression(side), info);
        }
        return;
    }
    if (!side.isEmpty() && (side[0] == QLatin1Char('"') || side[0] == QLatin1Char('\''))) {
        // A quoted constant: the one step its path would be, without making
        // the path (most lines of a generated script give one).
        QString constant = quotedConstant(side);
        info.IsConstant = true;
        if (plan) {
            plan->kind = SidePlan::spQuote;
            plan->text = constant;
        }
        info.PropertyName = std::move(constant);
        return;
    }
    const std::shared_ptr<const PathPlan> path = pathPlan(side);
    if (plan) {
        const PathStep& first = path->steps.front();
        if (first.kind == PathStep::psWord) {
            plan->kind = SidePlan::spWord;
            plan->word = first.word;
            plan->text = first.token;
        } else {
            plan->kind = SidePlan::spGeneral;
            plan->path = path;
        }
    }
    runPath(*path, info, plan);
}

void TCommandLine::runPath(const PathPlan& path, TPropertyInfo& info, SidePlan* plan)
{
    // The first step is taken even without an active element (one freed by
    // the script, say): words, variables and declarations need none. Later
    // steps stop the side where the path ran out of elements.
    bool first = true;
    for (const PathStep& s : path.steps) {
        if (!first && !info.Element()) return;
        switch (s.kind) {
        case PathStep::psWord:
            if (first)
                (void)applyWord(s.token, s.word, info, plan);
            else if (s.word != SidePlan::swVar)
                info.PropertyName = s.token;
            return;
        case PathStep::psCall: {
            bool finished = false;
            runCall(s, info, finished);
            if (finished) return;
            break;
        }
        case PathStep::psQuote:
            info.IsConstant = true;
            info.PropertyName = s.token;
            return;
        case PathStep::psDot:
            pathStep(s, first, info);
            break;
        case PathStep::psDeclaration:
            declaration(s.token, s.type, info);
            return;
        case PathStep::psSkip:
            break;
        }
        first = false;
    }
}

// The first (and only) word of a side: VAR leaves the side at its element
// without a name, WORLD and ACTIVEELEMENT name those elements, a variable
// names itself, anything else is a property of the active element.
TTypeElement* TCommandLine::applyWord(
    const QString& token, SidePlan::Word word, TPropertyInfo& info, SidePlan* plan)
{
    switch (word) {
    case SidePlan::swVar:
        return nullptr;
    case SidePlan::swWorld:
        info.SetElement(World());
        return nullptr;
    case SidePlan::swActiveElement:
        info.SetElement(ActiveElement());
        return nullptr;
    default:
        break;
    }
    TTypeElement* v = nullptr;
    // The variable found last time, while the variable cache it came from
    // still holds and the variable is alive (findVar would answer the same);
    // otherwise findVar.
    bool known = plan && plan->varStamp == m_varStamp && m_varCacheScope == scope();
    if (known && plan->varHandle) {
        v = static_cast<TTypeElement*>(ElementFromHandle(plan->varHandle));
        known = v != nullptr;
    }
    if (!known) {
        v = findVar(token);
        if (plan) {
            plan->varStamp = m_varStamp;
            plan->varHandle = v ? ElementHandle(v) : 0;
        }
    }
    if (v) {
        SetActualVar(v);
        info.IsVariable = true;
        info.SetVariable(v);
        if (v->GetTyp() == _Pointer) info.SetElement(v->GetAsElement());
    } else {
        info.PropertyName = token;
    }
    return v;
}

void TCommandLine::pathStep(const PathStep& step, bool firstStep, TPropertyInfo& info)
{
    const QString& token = step.token;
    if (step.dot == PathStep::dwElement) {
        info.List = true;
        return;
    }
    if (firstStep) {
        switch (step.dot) {
        case PathStep::dwWorld:
            info.SetElement(World());
            return;
        case PathStep::dwActiveElement:
            info.SetElement(ActiveElement());
            return;
        case PathStep::dwSelf:
            info.SetElement(this);
            return;
        default:
            break;
        }
        TTypeElement* v = nullptr;
        bool known = step.varOwner == this && step.varStamp == m_varStamp && m_varCacheScope == scope();
        if (known && step.varHandle) {
            v = static_cast<TTypeElement*>(ElementFromHandle(step.varHandle));
            known = v != nullptr;
        }
        if (!known) {
            v = findVar(token);
            step.varOwner = this;
            step.varStamp = m_varStamp;
            step.varHandle = v ? ElementHandle(v) : 0;
        }
        if (v) {
            SetActualVar(v);
            info.SetElement(v->GetTyp() == _Pointer ? v->GetAsElement() : v);
            return;
        }
    }
    TElement* el = info.Element();
    if (!el) throw Exception(QStringLiteral("Nemohu nalézt element ") + token);
    TElement* found = GetPublishedObjectProp(el, token);
    // A property whose text is a reference number leads to that element,
    // but only to a live one; anything else goes on to the child name.
    if (!found) found = ElementFromHandleText(el->GetPropertyStringByName(token));
    if (!found)
        if (auto* ent = dynamic_cast<TEntity*>(el)) found = ent->FindElementName(token);
    if (!found) throw Exception(QStringLiteral("Nemohu nalézt element ") + token);
    info.SetElement(found);
}

void TCommandLine::declaration(const QString& token, const QString& type, TPropertyInfo& info)
{
    TElementClass cls = nullptr;
    const TType t = GetVarType(type, cls);
    if (t == _Other) throw Exception(QStringLiteral("Chybná definice proměnné- Neznámý typ: ") + type);
    TTypeElement* v = findVar(token);
    if (v) {
        if (v->GetTyp() != t)
            throw Exception(QStringLiteral("Chybná definice proměnné redeklarace jiného typu: ") + type);
        SetActualVar(v);
    } else {
        DeclareVar(token, t, cls);
        v = ActualVar();
    }
    if (!v) return;
    info.IsVariable = true;
    info.SetVariable(v);
    if (t == _Pointer) info.SetElement(v->GetAsElement());
}

// The decimal text of an integer, as QString::number gives it, written
// into the buffer of an earlier one when nobody else holds that (a text in
// use is never written to), else into a new one.
QString TCommandLine::integerText(qint32 n)
{
    char16_t buf[12];
    char16_t* end = buf + 12;
    char16_t* p = end;
    static constexpr char pairs[]
        = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
          "8081828384858687888990919293949596979899";
    quint32 m = n < 0 ? 0u - quint32(n) : quint32(n);
    while (m >= 100) {
        const quint32 r = m % 100;
        m /= 100;
        *--p = char16_t(pairs[2 * r + 1]);
        *--p = char16_t(pairs[2 * r]);
    }
    if (m >= 10) {
        *--p = char16_t(pairs[2 * m + 1]);
        *--p = char16_t(pairs[2 * m]);
    } else {
        *--p = char16_t(u'0' + m);
    }
    if (n < 0) *--p = u'-';
    const qsizetype len = end - p;
    if (!m_numberText.isDetached() || m_numberText.capacity() < 12) {
        m_numberText = QString();
        m_numberText.reserve(12);
    }
    if (m_numberText.size() != len) m_numberText.resize(len);
    std::copy(p, end, reinterpret_cast<char16_t*>(m_numberText.data()));
    // Handed over whole: Reset takes it back when the line is done with it.
    return std::move(m_numberText);
}

void TCommandLine::evaluateExpression(const QString& expr, TPropertyInfo& info, TElement* const* active)
{
    const int line = FLineNumber;
    QString text = QStringLiteral("0");
    m_intResultText = nullptr;
    auto evaluate = [&](TOperator* tree, bool inPlace) {
        // A tree evaluated in place reads no element: it is not given the
        // active one.
        if (!inPlace) tree->SetParamItem(0, active ? *active : ActiveElement());
        tree->DoIt();
        if (TTypeElement* v = tree->Value()) {
            // An integer's text is GetAsString's, made without the general
            // number formatting.
            if (&v->ClassType() == &TIntegerElement::StaticClass()) {
                m_intResult = static_cast<TIntegerElement*>(v)->TIntegerElement::GetAsInteger();
                text = integerText(m_intResult);
                m_intResultText = text.constData();
            } else {
                text = v->GetAsString();
            }
        }
        tree->CleanData();
    };
    TreeSlot* slot = nullptr;
    if (TElement* t = treeInPlace(line, expr, false, slot)) {
        auto* tree = static_cast<TOperator*>(t);
        try {
            evaluate(tree, true);
        } catch (...) {
            // As a lent tree that failed half-way: it is not used again.
            slot->tree = nullptr;
            delete tree;
            throw;
        }
    } else if (auto* tree = static_cast<TOperator*>(takeTree(line, expr, false))) {
        TreeLoan<TOperator> loan {this, line, expr, false, tree, scope()};
        evaluate(tree, false);
        loan.done = true;
    }
    info.IsConstant = true;
    info.PropertyName = std::move(text);
}

// ---- commands and calls ----

void TCommandLine::freeReceiver(TElement* element)
{
    if (!element) return;
    if (holdsRunningScript(element, true))
        throw Exception(QStringLiteral("Nelze uvolnit objekt, ve kterém běží skript"));
    clearAllCompiled();
    // An element that keeps its owners leaves every one of them as it goes.
    delete element;
}

void TCommandLine::runCall(const PathStep& step, TPropertyInfo& info, bool& finished)
{
    FParamList = step.texts;
    CommandCall call {*this, step, info, info.Element()};
    if (step.command)
        step.command(call);
    else if (IsFunction(step.token))
        Commands::function(call);
    else
        Commands::tool(call);

    if (!step.closed) throw Exception(expectedText(step.endPos, QStringLiteral(")")));
    switch (step.after) {
    case PathStep::afEnd:
        finished = true;
        return;
    case PathStep::afDot:
        // The path goes on from the element: a tool's result is no longer
        // the value of the side.
        info.IsConstant = false;
        info.PropertyName.clear();
        return;
    case PathStep::afBad:
        break;
    }
    throw Exception(expectedText(step.endPos, QStringLiteral(".")));
}

TCommandLine::Commands::Handler TCommandLine::Commands::find(const QString& upperWord)
{
    struct Entry {
        QLatin1StringView word;
        Handler handler;
    };
    static const Entry table[] = {
        {QLatin1StringView("CLOSE"), &close},
        {QLatin1StringView("FREE"), &free},
        {QLatin1StringView("FREEALL"), &freeAll},
        {QLatin1StringView("DOIT"), &doIt},
        {QLatin1StringView("FINDELEMENTBYNAME"), &findByName},
        {QLatin1StringView("FINDELEMENTBYCLASS"), &findByClass},
        {QLatin1StringView("FINDELEMENTBYPROPERTY"), &findByProperty},
        {QLatin1StringView("CREATE"), &create},
        {QLatin1StringView("CREATEELEMENT"), &createElement},
        {QLatin1StringView("CREATETOOL"), &createTool},
        {QLatin1StringView("CALL"), &call},
        {QLatin1StringView("INCLUDE"), &include},
    };
    for (const Entry& e : table)
        if (upperWord == e.word) return e.handler;
    return nullptr;
}

// CLOSE() — asks the main tool to end the program.
void TCommandLine::Commands::close(CommandCall& c)
{
    c.cl.PostMsg(tm_QuitTask, World() ? World()->MainTool() : nullptr, nullptr, false);
}

// path.FREE() — frees the element; the side names nothing after it.
void TCommandLine::Commands::free(CommandCall& c)
{
    c.cl.freeReceiver(c.recv);
    c.info.SetElement(nullptr);
}

// entity.FREEALL() — frees the entity's children.
void TCommandLine::Commands::freeAll(CommandCall& c)
{
    TEntity* e = c.entity();
    if (holdsRunningScript(e, false))
        throw Exception(QStringLiteral("Nelze uvolnit objekt, ve kterém běží skript"));
    clearAllCompiled();
    e->FreeAll();
}

// tool.DOIT() — runs the tool.
void TCommandLine::Commands::doIt(CommandCall& c)
{
    auto* tool = dynamic_cast<TTool*>(c.recv);
    if (!tool) throw Exception(c.at() + QStringLiteral("není Tool"));
    clearAllCompiled();
    tool->SetStatusBit(stNoProgress, c.cl.NoProgress());
    tool->DoIt();
}

// entity.FINDELEMENTBYNAME(name) — the child of that name (or nothing).
void TCommandLine::Commands::findByName(CommandCall& c)
{
    c.info.SetElement(c.entity()->FindElementName(c.step.firstArg));
}

// entity.FINDELEMENTBYCLASS(class) — the first child of the class.
void TCommandLine::Commands::findByClass(CommandCall& c)
{
    TEntity* e = c.entity();
    c.info.SetElement(e->FindElementClass(FindKavraClass(c.step.firstClass)));
}

// entity.FINDELEMENTBYPROPERTY(property[, value]) — the first child whose
// property has the value (or, without one, that has the property).
void TCommandLine::Commands::findByProperty(CommandCall& c)
{
    TEntity* e = c.entity();
    c.info.SetElement(c.step.texts.size() >= 2 ? e->FindElementByProperty(c.step.firstArg, c.step.secondArg)
                                               : e->FindElementByProperty(c.step.firstArg));
}

// CREATE(class[, name]) — a new element of the class, owned by nobody.
void TCommandLine::Commands::create(CommandCall& c)
{
    const QString& cls = c.className();
    c.info.SetElement(c.cl.OnlyCreateElement(cls, c.step.secondArg));
}

// entity.CREATEELEMENT(class[, name]) — a new child of the entity.
void TCommandLine::Commands::createElement(CommandCall& c)
{
    TEntity* e = c.entity();
    // The entity may be a list of variables: names looked up before are
    // looked up again.
    ++g_scopeChanges;
    e->CreateElement(c.className(), c.step.secondArg);
}

// technology.CREATETOOL(class[, name]) — a new tool of the technology.
void TCommandLine::Commands::createTool(CommandCall& c)
{
    auto* tech = dynamic_cast<TTechnology*>(c.recv);
    if (!tech) throw Exception(c.at() + QStringLiteral("není Technology"));
    tech->CreateTool(c.className(), c.step.secondArg);
}

// Runs a script file in an interpreter of its own; with shareLists it
// works with the caller's variables and functions.
void TCommandLine::Commands::runScriptFile(CommandCall& c, const QString& file, bool shareLists)
{
    std::unique_ptr<TCommandLine> child(new TCommandLine());
    child->SetFileName(ExpandRootPath(file));
    child->SetActiveElement(c.cl.ActiveElement());
    child->SetByDDE(c.cl.FByDDE);
    if (shareLists) {
        child->SetVars(c.cl.Vars());
        child->SetFunctions(c.cl.Functions());
    }
    child->DoIt();
    c.cl.noteChildErrors(child.get());
}

// CALL(file) — runs the script file with variables and functions of its own.
void TCommandLine::Commands::call(CommandCall& c) { runScriptFile(c, c.step.firstArg, false); }

// INCLUDE(side) — runs the script file the side's value names, sharing this
// script's variables and functions.
void TCommandLine::Commands::include(CommandCall& c)
{
    TPropertyInfo a;
    c.cl.CompileLine(c.step.firstArg, a);
    runScriptFile(c, c.cl.SideValueText(a), true);
}

// function(arguments) — runs the script function (see ActualFunction) in a
// copy of its own for this call, arguments bound to its parameters in
// order; the side's value is the function's first result line.
void TCommandLine::Commands::function(CommandCall& c)
{
    TCommandLine* fn = c.cl.ActualFunction();
    const quint32 fnHandle = ElementHandle(fn);
    fn->IncIteration();
    struct Dec {
        quint32 h;
        ~Dec()
        {
            if (auto* f = dynamic_cast<TCommandLine*>(ElementFromHandle(h))) f->DecIteration();
        }
    } dec {fnHandle};
    TCommandLine* copy = fn->LastIterationCopy();
    copy->SetVars(c.cl.Vars());
    copy->SetFunctions(c.cl.Functions());
    copy->SetStatusBit(stNoProgress, c.cl.NoProgress());
    copy->SetInput(c.recv);
    if (!copy->Input()) copy->SetInput(c.cl.ActiveElement());
    copy->SetByDDE(c.cl.ByDDE());
    const quint32 copyHandle = ElementHandle(copy);
    c.bindArguments(copy, [&](int i, const QString& text) {
        TOwnerEntity* locals = copy->LocalVars();
        auto* v = i < locals->Count() ? dynamic_cast<TTypeElement*>(locals->Get(i)) : nullptr;
        if (!v)
            throw Exception(QStringLiteral("Funkce ") + fn->GetName() + QStringLiteral(" nemá parametr č. ")
                + QString::number(i + 1));
        v->SetAsString(text);
    });
    copy->DoIt();
    QString value;
    if (ElementFromHandle(copyHandle) == copy) {
        c.cl.noteChildErrors(copy);
        value = copy->ResultLine();
        // The caller's lists were lent for the call only; keeping them
        // would make the function list own itself through the function.
        copy->SetVars(nullptr);
        copy->SetFunctions(nullptr);
    }
    c.info.SetElement(nullptr);
    c.info.IsConstant = true;
    c.info.PropertyName = value;
}

// tool(arguments) — creates a tool of the class named (the "T" added),
// gives it the element as input, binds the arguments to its numbered
// properties, runs it and frees it. The side goes on from the tool's
// output; a result tool's result is the side's value.
void TCommandLine::Commands::tool(CommandCall& c)
{
    TElementClass cls = GetKavraClass(c.step.toolClass);
    if (!cls) throw Exception(QStringLiteral("chybná funkce: ") + c.step.upper);
    clearAllCompiled();
    TElement* obj = cls->create();
    auto* tool = dynamic_cast<TTool*>(obj);
    if (!tool) {
        delete obj;
        throw Exception(QStringLiteral("chybná funkce: ") + c.step.upper);
    }
    struct Free {
        quint32 h;
        void now()
        {
            delete ElementFromHandle(h);
            h = 0;
        }
        ~Free() { now(); }
    } freeTool {ElementHandle(tool)};
    tool->SetStatusBit(stNoProgress, c.cl.NoProgress());
    tool->SetInput(c.recv);
    if (!tool->Input()) tool->SetInput(c.cl.ActiveElement());
    c.bindArguments(tool, [tool](int i, const QString& text) { tool->SetPropertyNumber(i, text); });
    const quint32 toolHandle = freeTool.h;
    tool->DoIt();
    TElement* out = nullptr;
    if (ElementFromHandle(toolHandle) == tool) {
        out = tool->Output();
        if (auto* rt = dynamic_cast<TResultTool*>(tool)) {
            c.info.IsConstant = true;
            c.info.PropertyName = rt->Result;
        }
    }
    const quint32 outHandle = out ? ElementHandle(out) : 0;
    freeTool.now();
    c.info.SetElement(ElementFromHandle(outHandle));
}
