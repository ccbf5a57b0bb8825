// Flow control of line scripts: comments, the block words and their stack,
// jumps, and the recording and calling of script functions.
#include "core/model/registry.h"
#include "core/text/textutils.h"
#include "script/line/commandline.h"
#include "script/line/commandline_internal.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <memory>

using namespace dx::cmdline;

namespace {

bool isWordBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.unicode() == 0; }

// The first word of a line (up to a blank or "."), and the index just after it.
QString firstWord(const QString& line, int& after)
{
    const int n = int(line.size());
    int i = 0;
    while (i < n && isWordBlank(line[i])) ++i;
    const int start = i;
    while (i < n && !isWordBlank(line[i]) && line[i] != QLatin1Char('.')) ++i;
    after = i;
    return line.mid(start, i - start);
}

int firstNonBlank(const QString& line)
{
    int i = 0;
    while (i < line.size() && isWordBlank(line[i])) ++i;
    return i;
}

// The next word from an index (up to a blank, "(", "." or "="), and the index
// just after it.
QString nextWord(const QString& line, int from, int& after)
{
    const int n = int(line.size());
    int i = from;
    while (i < n && isWordBlank(line[i])) ++i;
    const int start = i;
    while (i < n && !isWordBlank(line[i]) && line[i] != QLatin1Char('(') && line[i] != QLatin1Char('.')
        && line[i] != QLatin1Char('='))
        ++i;
    after = i;
    return line.mid(start, i - start);
}

// Index of the first occurrence of pattern outside quoted stretches (single
// or double quotes) at or after from, or -1.
qsizetype findOutsideQuotes(const QString& text, QLatin1StringView pattern, qsizetype from,
    Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    const qsizetype n = text.size();
    QChar quote;
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        if (QStringView(text).mid(i).startsWith(pattern, cs)) return i;
    }
    return -1;
}

}  // namespace

namespace dx::cmdline {

qsizetype unclosedQuote(const QString& text)
{
    qsizetype open = -1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (open >= 0) {
            if (c == text[open]) open = -1;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            open = i;
        }
    }
    return open;
}

QString unclosedQuoteText(const QString& line, qsizetype at)
{
    return QStringLiteral("Neukončený řetězec, chybí uvozovka ") + line.at(at)
        + QStringLiteral(" k té na pozici ") + QString::number(at + 1);
}

}  // namespace dx::cmdline

// ---- blocks ----

void TCommandLine::stopFlow(const QString& text)
{
    ReportError(text + GetErrorPosition(), 0);
    SetBreakWork(true);
}

void TCommandLine::recordLine()
{
    TFlowInfo* top = LastFlowInfo();
    if (!top || !top->NewFlowIsShadow()) return;
    if (TCommandLine* f = top->aFunction()) f->FLines.append(FLine);
}

TFlowInfo* TCommandLine::pushFlow(TFlowInfoType type)
{
    ++m_flowPushes;
    auto* fi = new TFlowInfo();
    fi->FlowType = type;
    fi->OpenedAt = FLineNumber;
    FlowInfos()->AddElement(fi);
    return fi;
}

TCommandLine::FlowMark TCommandLine::markTop()
{
    TOwnerEntity* l = FlowInfos();
    const int n = l->Count();
    return FlowMark {m_flowInfos, n, n > 0 ? l->Get(n - 1) : nullptr, m_flowPushes};
}

TFlowInfo* TCommandLine::stillTop(const FlowMark& mark)
{
    if (!mark.top || mark.list != m_flowInfos || mark.pushes != m_flowPushes) return nullptr;
    auto* l = dynamic_cast<TOwnerEntity*>(ElementFromHandle(mark.list));
    if (!l || l->Count() != mark.depth || l->Get(mark.depth - 1) != mark.top) return nullptr;
    return static_cast<TFlowInfo*>(mark.top);
}

void TCommandLine::closeTop()
{
    TOwnerEntity* l = FlowInfos();
    const int last = l->Count() - 1;
    if (last < 0) return;
    // Taken off by its index: looking the block up in the list (as freeing
    // an element does) would walk the whole stack for every END.
    TElement* top = l->Get(last);
    l->RemoveElementIndex(last);
    if (top && top->NoOwners()) delete top;
}

// The flow words of line scripts, dispatched through a table from the word
// (letter case ignored) to its handler, as the commands are (Commands). A
// handler takes the whole line: it opens, turns or closes a block, records
// the line into a function being defined, or reports a syntax error; the
// line is not run as an assignment after it.
struct TCommandLine::FlowCall {
    TCommandLine& cl;
    // The line by reference: what runs below before the line is last looked
    // at (conditions, the path of FOR) runs no lines of this interpreter; a
    // function definition takes its own copy.
    const QString& line;
    int pos;         // just after the flow word
    qsizetype then;  // where THEN starts (words with FlowWord::then), else -1
    TFlowInfo* top;  // the innermost block, or null
    bool shadow;     // the innermost block records or passes over its lines
    int& index;      // the next line to run; a loop going round sets it back
    LineCache* lc;   // what was worked out for the line (may be a passing one)

    // Opens a block of the type inside one that is passed over: the new
    // block is passed over too, and recorded when a function is defined.
    void openShadowed(TFlowInfoType type) const
    {
        TFlowInfo* fi = cl.pushFlow(type);
        fi->Status = fi_Shadow;
        fi->SetaFunction(top ? top->aFunction() : nullptr);
        cl.recordLine();
    }
};

struct TCommandLine::FlowWord {
    QLatin1StringView word;
    void (*handler)(FlowCall&);
    bool then;  // the line is searched for THEN once, when first seen
};

struct TCommandLine::Flow {
    // The entry of the word (letter case ignored), or null.
    static const FlowWord* find(const QString& word);

    static void function(FlowCall& c);
    static void ifWord(FlowCall& c);
    static void elseWord(FlowCall& c);
    static void forWord(FlowCall& c);
    static void whileWord(FlowCall& c);
    static void repeat(FlowCall& c);
    static void end(FlowCall& c);
    static void until(FlowCall& c);
    static void exit(FlowCall& c);
    static void breakWord(FlowCall& c);
    static void continueWord(FlowCall& c);
    // BREAK and CONTINUE: the innermost loop is left or goes round again,
    // the blocks inside it are passed over to their END.
    static void leaveLoop(FlowCall& c, bool isBreak);
};

const TCommandLine::FlowWord* TCommandLine::Flow::find(const QString& word)
{
    static const FlowWord table[] = {
        {QLatin1StringView("FUNCTION"), &function, false},
        {QLatin1StringView("IF"), &ifWord, true},
        {QLatin1StringView("ELSE"), &elseWord, false},
        {QLatin1StringView("FOR"), &forWord, false},
        {QLatin1StringView("WHILE"), &whileWord, false},
        {QLatin1StringView("REPEAT"), &repeat, false},
        {QLatin1StringView("END"), &end, false},
        {QLatin1StringView("UNTIL"), &until, false},
        {QLatin1StringView("EXIT"), &exit, false},
        {QLatin1StringView("BREAK"), &breakWord, false},
        {QLatin1StringView("CONTINUE"), &continueWord, false},
    };
    for (const FlowWord& w : table)
        if (word.compare(w.word, Qt::CaseInsensitive) == 0) return &w;
    return nullptr;
}

// FUNCTION name(parameters) — defines a script function; its lines up to
// the matching END are recorded, not run.
void TCommandLine::Flow::function(FlowCall& c) { c.cl.defineFunction(QString(c.line), c.pos); }

// IF condition THEN — runs the block when the condition holds, else its
// ELSE part.
void TCommandLine::Flow::ifWord(FlowCall& c)
{
    if (c.then < 0) {
        c.cl.stopFlow(QStringLiteral("Chyba Syntaxe, chybí THEN"));
        return;
    }
    if (c.shadow) {
        c.openShadowed(fi_IF);
        return;
    }
    const QString condition = c.line.mid(c.pos, c.then - c.pos);
    c.cl.pushFlow(fi_IF);
    const FlowMark mark = c.cl.markTop();
    const bool ok = c.cl.Process_IF(condition);
    if (TFlowInfo* still = c.cl.stillTop(mark)) still->Status = ok ? fi_IF_RUN : fi_IF_SKIP;
}

// ELSE — turns the innermost IF over.
void TCommandLine::Flow::elseWord(FlowCall& c)
{
    TFlowInfo* top = c.top;
    if (!top || top->FlowType != fi_IF) {
        c.cl.stopFlow(QStringLiteral("Chyba Syntaxe, chybí IF"));
        return;
    }
    if (top->Status == fi_IF_RUN)
        top->Status = fi_ELSE_SKIP;
    else if (top->Status == fi_IF_SKIP)
        top->Status = fi_ELSE_RUN;
    else {
        top->Status = fi_Shadow;
        c.cl.recordLine();
    }
}

// FOR variable IN|OUT path — visits an entity's children or an element's
// owners.
void TCommandLine::Flow::forWord(FlowCall& c)
{
    if (c.shadow) {
        c.openShadowed(fi_FOR);
        return;
    }
    c.cl.checkFor(QString(c.line), c.pos, c.cl.pushFlow(fi_FOR), c.index, c.lc);
}

// WHILE condition — runs the block while the condition holds.
void TCommandLine::Flow::whileWord(FlowCall& c)
{
    if (c.shadow) {
        c.openShadowed(fi_While);
        return;
    }
    TFlowInfo* fi = c.cl.pushFlow(fi_While);
    fi->Condition = c.line.mid(c.pos);
    const FlowMark mark = c.cl.markTop();
    const bool ok = c.cl.Process_IF(fi->Condition);
    if (TFlowInfo* still = c.cl.stillTop(mark)) {
        if (ok) {
            still->Status = fi_FOR_RUN;
            still->FirstLine = c.index;
        } else {
            still->Status = fi_Shadow;
        }
    }
}

// REPEAT — runs the block up to UNTIL at least once.
void TCommandLine::Flow::repeat(FlowCall& c)
{
    if (c.shadow) {
        c.openShadowed(fi_Repeat);
        return;
    }
    TFlowInfo* fi = c.cl.pushFlow(fi_Repeat);
    fi->Status = fi_FOR_RUN;
    fi->FirstLine = c.index;
}

// END — closes the innermost block; a FOR or WHILE goes round again first
// while it has more to do.
void TCommandLine::Flow::end(FlowCall& c)
{
    TFlowInfo* top = c.top;
    if (!top) {
        c.cl.stopFlow(QStringLiteral("Chyba Syntaxe, chybí [IF,FOR,WHILE,Function] "));
        return;
    }
    if (top->Status == fi_Shadow) {
        if (top->aFunction() && top->FlowType != fi_Function) c.cl.recordLine();
        c.cl.closeTop();
        return;
    }
    switch (top->FlowType) {
    case fi_FOR: {
        top->Status = fi_FOR_RUN;
        ++top->ActualIndex;
        bool goesOn = false;
        if (top->_In) {
            TEntity* ent = top->Entity();
            if (ent && top->ActualIndex < ent->Count()) {
                if (TTypeElement* v = top->Variable()) v->SetAsElement(ent->Get(top->ActualIndex));
                goesOn = true;
            }
        } else {
            TElement* el = top->_Element();
            if (el && top->ActualIndex < el->GetOwnersCount()) {
                if (TTypeElement* v = top->Variable()) v->SetAsElement(el->GetOwnerEntity(top->ActualIndex));
                goesOn = true;
            }
        }
        if (goesOn)
            c.index = top->FirstLine;
        else
            c.cl.closeTop();
        break;
    }
    case fi_While: {
        top->Status = fi_FOR_RUN;
        const int first = top->FirstLine;
        const FlowMark mark = c.cl.markTop();
        const bool ok = c.cl.Process_IF(top->Condition);
        if (ok)
            c.index = first;
        else if (c.cl.stillTop(mark))
            c.cl.closeTop();
        break;
    }
    case fi_Repeat:
        break;
    default:
        c.cl.closeTop();
        break;
    }
}

// UNTIL condition — ends a REPEAT when the condition holds, else it goes
// round again.
void TCommandLine::Flow::until(FlowCall& c)
{
    TFlowInfo* top = c.top;
    if (!top || top->FlowType != fi_Repeat) {
        c.cl.stopFlow(QStringLiteral("Chyba Syntaxe, chybí REPEAT "));
        return;
    }
    if (top->Status == fi_Shadow) {
        if (top->aFunction()) c.cl.recordLine();
        c.cl.closeTop();
        return;
    }
    top->Status = fi_FOR_RUN;
    const int first = top->FirstLine;
    const FlowMark mark = c.cl.markTop();
    const bool ok = c.cl.Process_IF(c.line.mid(c.pos));
    if (!ok)
        c.index = first;
    else if (c.cl.stillTop(mark))
        c.cl.closeTop();
}

// EXIT — ends the run (of a function: the function's).
void TCommandLine::Flow::exit(FlowCall& c)
{
    if (c.shadow)
        c.cl.recordLine();
    else
        c.cl.SetBreakWork(true);
}

void TCommandLine::Flow::breakWord(FlowCall& c) { leaveLoop(c, true); }

void TCommandLine::Flow::continueWord(FlowCall& c) { leaveLoop(c, false); }

void TCommandLine::Flow::leaveLoop(FlowCall& c, bool isBreak)
{
    if (!c.top) {
        c.cl.stopFlow(QStringLiteral("Chyba Syntaxe, chybí [FOR,WHILE,REPEAT] "));
        return;
    }
    if (c.shadow) {
        c.cl.recordLine();
        return;
    }
    TOwnerEntity* l = c.cl.FlowInfos();
    for (int i = l->Count() - 1; i >= 0; --i) {
        auto* fi = dynamic_cast<TFlowInfo*>(l->Get(i));
        if (!fi) continue;
        const bool loop = fi->FlowType == fi_FOR || fi->FlowType == fi_While || fi->FlowType == fi_Repeat;
        if (loop) {
            fi->Status = isBreak ? fi_Shadow : fi_FOR_Continue;
            return;
        }
        fi->Status = fi_Shadow;
    }
    c.cl.stopFlow(QStringLiteral("Chyba Syntaxe, chybí [FOR,WHILE,REPEAT] "));
}

bool TCommandLine::CheckFlow(int& index)
{
    LineCache* lc = lineCache(index);
    if (lc && !sameText(lc->raw, FLine)) lc = nullptr;
    ++index;
    std::unique_ptr<LineCache> local;  // a line not kept
    const SpareLineReturn giveBack {*this, local};
    if (!lc || !lc->flowReady) {
        if (!lc) local = takeSpareLine();
        LineCache& f = lc ? *lc : *local;
        // A note after "//" is cut off; a line starting with it is a comment.
        f.slashes = findOutsideQuotes(FLine, QLatin1StringView("//"), 0);
        f.cut = f.slashes > 0 ? FLine.left(f.slashes) : FLine;
        int pos = 0;
        const QString word = firstWord(f.cut, pos);
        f.pos = pos;
        f.blank = word.isEmpty() || word.startsWith(QLatin1Char(';'));
        f.flow = f.blank ? nullptr : Flow::find(word);
        f.then = f.flow && f.flow->then
            ? findOutsideQuotes(f.cut, QLatin1StringView("THEN"), pos, Qt::CaseInsensitive)
            : -1;
        f.star = !f.blank && f.cut.at(firstNonBlank(f.cut)) == QLatin1Char('*');
        f.openQuote = f.blank ? -1 : unclosedQuote(f.cut);
        f.flowReady = true;
        if (!lc) lc = local.get();
    }
    if (lc->slashes == 0) return false;
    if (lc->slashes > 0) FLine = lc->cut;
    if (lc->blank) return false;
    if (lc->star) FComment = !FComment;
    if (FComment) return false;

    TFlowInfo* top = LastFlowInfo();
    const bool shadow = top && top->NewFlowIsShadow();
    // The rest of a line after an open quote would be taken as text (or a
    // condition would lose its end): an error of the line, reported when the
    // line is run rather than passed over.
    if (lc->openQuote >= 0 && !shadow) throw Exception(unclosedQuoteText(FLine, lc->openQuote));

    if (lc->flow) {
        FlowCall call {*this, FLine, lc->pos, lc->then, top, shadow, index, lc};
        lc->flow->handler(call);
        return false;
    }
    if (shadow) {
        recordLine();
        return false;
    }
    return true;
}

void TCommandLine::checkFor(const QString& line, int pos, TFlowInfo* fi, int nextIndex, LineCache* lc)
{
    if (!lc || !lc->forReady) {
        int after = 0;
        const QString varName = nextWord(line, pos, after);
        if (varName.isEmpty()) {
            stopFlow(QStringLiteral("Cyklus FOR, chybí proměnná"));
            return;
        }
        const QString dir = nextWord(line, after, after).toUpper();
        if (dir != QLatin1String("IN") && dir != QLatin1String("OUT")) {
            stopFlow(QStringLiteral("Cyklus FOR, chybí IN|OUT"));
            return;
        }
        LineCache local;
        LineCache& f = lc ? *lc : local;
        f.forVar = varName;
        f.forIn = dir == QLatin1String("IN");
        f.forPath = TrimBlanks(line.mid(after));
        f.forPlan = SidePlan();
        f.forReady = true;
        if (!lc) {
            checkFor(line, pos, fi, nextIndex, &local);
            return;
        }
    }
    const QString varName = lc->forVar;
    const bool in = lc->forIn;
    const QString path = lc->forPath;
    const FlowMark mark = markTop();

    TPropertyInfo info;
    compileSide(path, info, &lc->forPlan);
    TElement* target = info.Element();
    // A path that ends in a name leads to the object whose reference number
    // the name's value is (a property holding one, or a child of that name).
    if (!info.PropertyName.isEmpty() && !info.IsVariable) target = ElementFromHandleText(SideValueText(info));
    // The path may have run commands that emptied the block stack.
    if (stillTop(mark) != fi) return;

    if (in && !dynamic_cast<TEntity*>(target)) {
        ReportError(QStringLiteral("Cyklus FOR,") + QLatin1Char('"') + path + QLatin1Char('"')
                + QStringLiteral(" není entita ") + GetErrorPosition(),
            0);
        target = nullptr;
    }
    if (!in && !target) {
        ReportError(QStringLiteral("Cyklus FOR,") + QLatin1Char('"') + path + QLatin1Char('"')
                + QStringLiteral(" not Assigned ") + GetErrorPosition(),
            0);
    }

    TTypeElement* var = nullptr;
    bool known = lc->forVarStamp == m_varStamp && m_varCacheScope == scope();
    if (known && lc->forVarHandle) {
        var = static_cast<TTypeElement*>(ElementFromHandle(lc->forVarHandle));
        known = var != nullptr;
    }
    if (!known) {
        var = findVar(varName);
        lc->forVarStamp = m_varStamp;
        lc->forVarHandle = var ? ElementHandle(var) : 0;
    }
    if (var && var->GetTyp() != _Pointer) {
        ReportError(QStringLiteral("Cyklus FOR, redeklarace proměnné ") + QLatin1Char('"') + varName
                + QLatin1Char('"') + QStringLiteral(" jiného typu [") + var->GetTypeAsString()
                + QStringLiteral("] ") + GetErrorPosition(),
            0);
        fi->Status = fi_Shadow;
        return;
    }
    if (!var) {
        DeclareVar(varName, _Pointer, &TElement::StaticClass());
        var = ActualVar();
    } else {
        SetActualVar(var);
    }
    fi->SetVariable(var);
    fi->ActualIndex = 0;
    fi->_In = in;
    if (in) {
        auto* ent = dynamic_cast<TEntity*>(target);
        fi->SetEntity(ent);
        if (!ent || ent->Count() == 0) {
            fi->Status = fi_Shadow;
            return;
        }
        if (var) var->SetAsElement(ent->Get(0));
    } else {
        fi->Set_Element(target);
        if (!target || target->GetOwnersCount() == 0) {
            fi->Status = fi_Shadow;
            return;
        }
        if (var) var->SetAsElement(target->GetOwnerEntity(0));
    }
    fi->Status = fi_FOR_RUN;
    fi->FirstLine = nextIndex;
}

void TCommandLine::defineFunction(const QString& line, int pos)
{
    int after = 0;
    const QString name = nextWord(line, pos, after);
    if (IsFunction(name)) {
        stopFlow(QStringLiteral("Duplikované jméno funkce "));
        return;
    }
    auto* f = new TCommandLine();
    f->SetName(name);
    f->SetLocVar(true);
    Functions()->AddElement(f);
    SetActualFunction(f);

    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype close = line.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close < open) {
        stopFlow(QStringLiteral("Function Závorky - Chybí nebo špatné pořadí "));
        return;
    }
    const QString params = line.mid(open + 1, close - open - 1);
    QStringList items;
    {
        QString cur;
        for (const QChar c : params) {
            if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
                items.append(TrimBlanks(cur));
                cur.clear();
            } else {
                cur += c;
            }
        }
        items.append(TrimBlanks(cur));
    }
    for (const QString& item : items) {
        if (item.isEmpty()) break;
        QString pname, ptype;
        if (!SplitAtChar(item, QLatin1Char(':'), pname, ptype)) continue;
        TElementClass cls = nullptr;
        const TType t = GetVarType(ptype, cls);
        if (t == _Other) {
            stopFlow(QStringLiteral("Proměnná - neznámý typ: ") + ptype + QLatin1Char(' '));
            return;
        }
        if (TTypeElement* existing = f->findVar(pname)) {
            if (existing->GetTyp() != t) {
                ReportError(QStringLiteral("Proměnná - redeklarace jiného typu: ") + item, 0);
                SetBreakWork(true);
                return;
            }
            continue;
        }
        f->DeclareVar(pname, t, cls);
    }
    TFlowInfo* fi = pushFlow(fi_Function);
    fi->Status = fi_Shadow;
    fi->SetaFunction(f);
}

// ---- conditions ----

bool TCommandLine::Process_IF(const QString& condition)
{
    const int line = FLineNumber;
    TreeSlot* slot = nullptr;
    if (TElement* t = treeInPlace(line, condition, true, slot)) {
        auto* cond = static_cast<TCondition*>(t);
        try {
            // Such a tree reads no element: it is not given the active one.
            return cond->IsTrue();
        } catch (...) {
            // As a lent tree that failed half-way: it is not used again.
            slot->tree = nullptr;
            delete cond;
            throw;
        }
    }
    auto* cond = static_cast<TCondition*>(takeTree(line, condition, true));
    TreeLoan<TCondition> loan {this, line, condition, true, cond, scope()};
    cond->SetParamItem(0, ActiveElement());
    const bool result = cond->IsTrue();
    loan.done = true;
    return result;
}

// ---- script functions ----

bool TCommandLine::IsFunction(const QString& name)
{
    if (!m_functions) return false;
    auto* l = dynamic_cast<TEntity*>(ElementFromHandle(m_functions));
    if (!l) return false;
    auto* f = dynamic_cast<TCommandLine*>(l->FindElementName(name));
    if (!f) return false;
    SetActualFunction(f);
    return true;
}

void TCommandLine::IncIteration()
{
    ++FIteration;
    if (FIteration > 0) NewIterationCopy();
}

void TCommandLine::DecIteration()
{
    --FIteration;
    TOwnerEntity* copies = IterationCopies();
    if (copies->Count() > 0) copies->FreeElement(copies->Get(copies->Count() - 1));
}

TCommandLine* TCommandLine::NewIterationCopy()
{
    auto* copy = new TCommandLine();
    IterationCopies()->AddElement(copy);
    copy->FLines = FLines;
    copy->FLocVar = FLocVar;
    copy->FFileName = FFileName;
    TOwnerEntity* locals = LocalVars();
    TOwnerEntity* target = copy->LocalVars();
    for (int i = 0; i < locals->Count(); ++i) {
        TElement* v = locals->Get(i);
        TElement* c = nullptr;
        if (auto* tv = dynamic_cast<TTypeElement*>(v)) c = tv->SelfCopy();
        if (!c) c = CloneElement(v);
        if (c) target->AddElement(c);
    }
    varListChanged(target);
    return copy;
}
