/*
 * Turns the text of a condition or expression into a tree of operator objects. CompileExpression
 * prepares the text once and passes index ranges of it to compileRange, which splits a range at
 * its weakest operators and gives a range without any to compileSingle. That one uses
 * compileNumber, compileName or, through compileNested, compileRange again. Positions count from 1
 * within a range, and a syntax error adds the shift of each range it leaves. The nesting depth is
 * kept in the creator, so one creator compiles one text at a time.
 */
#include "script/line/condcompiler.h"

#include "core/values/values.h"
#include "script/line/condscanner.h"
#include "script/line/operators.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <memory>

KAVRA_IMPLEMENT(TExpressionCreator, "CondCreator")
KAVRA_IMPLEMENT(TCondCreator, "CondCreator")

namespace {

// The tests compare these messages literally, so a change of wording must be made there too.
const QString kExpectExpression = QStringLiteral("Ocekavam vyraz");
const QString kSyntaxError = QStringLiteral("Chyba v syntaxi");
const QString kTooDeep = QStringLiteral("Vyraz je prilis vnoren");

// Only ASCII digits count; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

bool isNameStart(QChar c)
{
    // Letters outside ASCII are refused, so an operand starting with one ends in compileSingle as
    // "Nesmyslny znak".
    const char16_t u = c.unicode();
    return u == '@' || u == '_' || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// An operator that compileRange may look up needs a case here, because the node is used at once
// without a test for null. The four text searches share one class and differ only in FFindStatus.
TTwoPtrOperator* makeBinary(int code)
{
    auto substr = [](int status) {
        auto* s = new TSubstrOperator();
        s->FFindStatus = status;
        return s;
    };
    switch (code) {
    case opMatch:
        return substr(TSubstrOperator::fsMatch);
    case opContainsText:
        return substr(TSubstrOperator::fsContains);
    case opStartsText:
        return substr(TSubstrOperator::fsStarts);
    case opEndsText:
        return substr(TSubstrOperator::fsEnds);
    case opAnd:
        return new TAndOperator();
    case opOr:
        return new TOrOperator();
    case opMod:
        return new TModOperator();
    case opDiv:
        return new TDivOperator();
    case opLess:
        return new TMensiOperator();
    case opGreater:
        return new TVetsiOperator();
    case opEqual:
        return new TRovnoOperator();
    case opLessEqual:
        return new TMensiRovnoOperator();
    case opGreaterEqual:
        return new TVetsiRovnoOperator();
    case opNotEqual:
        return new TRuzneOperator();
    case opPlus:
        return new TPlusOperator();
    case opMinus:
        return new TMinusOperator();
    case opTimes:
        return new TKratOperator();
    case opDivide:
        return new TDelenoOperator();
    case opIs:
        return new TIsOperator();
    default:
        return nullptr;
    }
}

// The codes must cover both case lists in compileName that take a parenthesised argument, since
// the result is used there without a test for null.
TOnePtrOperator* makeFunction(int code)
{
    switch (code) {
    case opClass:
        return new TClassIsOperator();
    case opAncestor:
        return new TIsAncestorOperator();
    case opExistsProp:
        return new TPropExistsOperator();
    case opRound:
        return new TRoundOperator();
    case opTrunc:
        return new TTruncOperator();
    case opCos:
        return new TCosOperator();
    case opSin:
        return new TSinOperator();
    case opArcTan:
        return new TArcTanOperator();
    case opExp:
        return new TExpOperator();
    case opFrac:
        return new TFracOperator();
    case opLn:
        return new TLnOperator();
    case opSqr:
        return new TSqrOperator();
    case opSqrt:
        return new TSqrtOperator();
    case opOdd:
        return new TOddOperator();
    case opAbs:
        return new TAbsValOperator();
    case opToBoolean:
        return new TNaBooleanOperator();
    case opToChar:
        return new TNaCharOperator();
    case opToByte:
        return new TNaByteOperator();
    case opToFloat:
        return new TNaFloatOperator();
    case opToString:
        return new TNaStringOperator();
    case opToInteger:
        return new TNaIntegerOperator();
    default:
        return nullptr;
    }
}

// Serves fresh literals and also, from compileName, variables that belong to a script's list and
// must outlive the tree.
TOperator* makeConst(TTypeElement* value)
{
    auto* c = new TConstOperator();
    c->SetConstant(value);
    return c;
}

// Digits with at most one dot, at least one digit; dot as the separator.
bool convertNumber(const QString& text, double& value)
{
    int dots = 0, digits = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('.'))
            ++dots;
        else
            ++digits;
    }
    // "1.2.3" has two dots and is refused here, which compileNumber reports as "Chybna hodnota".
    if (dots > 1 || digits == 0) return false;
    bool ok = false;
    value = text.toDouble(&ok);
    if (!ok) {
        // "1." and ".5" read as 1 and 0.5.
        QString t = text;
        if (t.startsWith(QLatin1Char('.'))) t.prepend(QLatin1Char('0'));
        if (t.endsWith(QLatin1Char('.'))) t.append(QLatin1Char('0'));
        value = t.toDouble(&ok);
    }
    return ok;
}

}  // namespace

// ---- TExpressionCreator -----------------------------------------------------------

void TExpressionCreator::DescribeClass(TClassBuilder<TExpressionCreator>& b)
{
    b.prop("Command", &TExpressionCreator::GetCommand, &TExpressionCreator::SetCommand);
    b.prop("Vars", &TExpressionCreator::GetVars, &TExpressionCreator::SetVars).never();
    b.prop("LocalVars", &TExpressionCreator::GetLocalVars, &TExpressionCreator::SetLocalVars).never();
}

// The list is looked up from its reference number at each call; the result can be null, so
// compileName tests it before use.
TEntity* TExpressionCreator::GetVars() const { return dynamic_cast<TEntity*>(ElementFromHandle(FVars)); }
void TExpressionCreator::SetVars(TEntity* vars) { FVars = ElementHandle(vars); }
TEntity* TExpressionCreator::GetLocalVars() const
{
    return dynamic_cast<TEntity*>(ElementFromHandle(FLocalVars));
}
void TExpressionCreator::SetLocalVars(TEntity* vars) { FLocalVars = ElementHandle(vars); }

void TExpressionCreator::DoIt()
{
    // Cleared before compiling, so that a SyntaxExcept does not leave the tree of an earlier
    // command as the output.
    SetOutput(nullptr);
    if (FLine.isEmpty()) return;
    TOperator* root = CompileExpression(FLine);
    // One table is attached at the root once the tree is complete; its item 0 is the element under
    // test.
    root->SetParamsTable(new TShortList());
    SetOutput(root);
}

namespace {
std::atomic<quint64> g_compiledTexts {0};
}  // namespace

// Relaxed order is enough because the counter publishes no other data.
quint64 CompiledTextCount() { return g_compiledTexts.load(std::memory_order_relaxed); }

TOperator* TExpressionCreator::CompileExpression(const QString& text)
{
    g_compiledTexts.fetch_add(1, std::memory_order_relaxed);
    // The parts hold a bare pointer to this local object, so none of them may outlive the call.
    const TCondSource source(text);
    m_depth = 0;
    return compileRange({&source, 0, text.size(), 0});
}

TOperator* TExpressionCreator::compileNested(const TPart& part, int at)
{
    // Tested before the level is entered: 200 open levels are allowed and the 201st construct
    // fails. The throw happens outside the inner range, so the position gets the shifts of the
    // enclosing ranges only.
    if (m_depth >= MaxNesting) throw SyntaxExcept(kTooDeep, at);
    // The destructor lowers the depth on an exception as well as on a normal return.
    struct TLevel {
        int& depth;
        explicit TLevel(int& d) : depth(d) { ++depth; }
        ~TLevel() { --depth; }
    } level(m_depth);
    return compileRange(part);
}

// expr := operand { op operand }
// The operators of the weakest level present split the text into operands;
// the tree is left-deep: ((o0 op1 o1) op2 o2) ... Built in one pass over the
// operators, which is what splitting at the last operator and compiling its
// left side again would build, with the same errors in the same order.
TOperator* TExpressionCreator::compileRange(const TPart& part)
{
    try {
        const TCondSource& source = *part.source;
        const QStringView text = QStringView(source.Text()).mid(part.begin, part.end - part.begin);
        // An empty range fails here too. In "1 * * 2" the blank operand between the signs starts
        // at offset 3, so position 1 becomes 4.
        if (IsBlankFrom(text, 1)) throw SyntaxExcept(kExpectExpression, 1);
        int level = 0;
        // The offsets in ops count from part.begin, not from the start of the whole text.
        const std::vector<TFoundOperator> ops = FindMainOperators(source, part.begin, part.end, &level);
        if (ops.empty()) return compileSingle(part);
        const qsizetype n = qsizetype(ops.size());
        const qsizetype size = text.size();
        // Splitting the text before each operator from the last one back:
        // the operator must have an operand on both sides.
        for (qsizetype k = n - 1; k >= 0; --k) {
            // The operand after operator k runs from opEnd to limit, the start of the next
            // operator or the end of the range.
            const qsizetype limit = k + 1 < n ? ops[size_t(k + 1)].start : size;
            const qsizetype opEnd = ops[size_t(k)].start + ops[size_t(k)].length;
            if (k + 1 < n && level == 3
                && EndsWithGluedOperator(source, part.begin, part.begin + limit, opEnd))
                throw SyntaxExcept(kExpectExpression, int(limit) + 1);
            // In "x AND" the operator ends at 5, which is also the size, so the error is at 6. An
            // operand of blanks passes this test and fails when it is compiled.
            if (opEnd >= limit) throw SyntaxExcept(kExpectExpression, int(limit) + 1);
            // Operators stand in ascending order, so only the first can start at 0 and lack a left
            // operand.
            if (ops[size_t(k)].start == 0) throw SyntaxExcept(kExpectExpression, 1);
        }
        // The first operand begins where the part begins, hence the shift of 0. Operands hold only
        // stronger operators, so this recursion is bounded by the number of levels and needs no
        // nesting count.
        std::unique_ptr<TOperator> tree(
            compileRange({part.source, part.begin, part.begin + ops[0].start, 0}));
        for (qsizetype k = 0; k < n; ++k) {
            const TFoundOperator& op = ops[size_t(k)];
            const qsizetype opEnd = op.start + op.length;
            const qsizetype limit = k + 1 < n ? ops[size_t(k + 1)].start : size;
            std::unique_ptr<TTwoPtrOperator> node(
                makeBinary(LookupOperator(text.mid(op.start, op.length).toString())));
            node->SetParamsIndex(0);
            // The node takes over the tree built so far before the right operand is compiled, so
            // if that throws, the unique_ptr still holds everything.
            node->SetFirstOperator(tree.release());
            // The operand's positions start after the operator, so opEnd brings them back to this
            // part's count.
            node->SetSecondOperator(
                compileRange({part.source, part.begin + opEnd, part.begin + limit, int(opEnd)}));
            tree = std::move(node);
        }
        return tree.release();
    } catch (SyntaxExcept& e) {
        // The same exception object travels on, so the shifts add up. In "a = 1 + b c" the error
        // is 3 in " b c", 7 after adding 4 for the "+", and 10 after adding 3 for the "=".
        e.Pos += part.shift;
        throw;
    }
}

// single := "'" chars "'" | "(" expr ")" | ("+" | "-") expr | number | name
// Text after a closing ")" is not looked at.
TOperator* TExpressionCreator::compileSingle(const TPart& part)
{
    const QStringView text = QStringView(part.source->Text()).mid(part.begin, part.end - part.begin);
    // compileRange has already refused blank text, so p is at least 1 and the index below is
    // valid.
    const int p = SkipBlanks(text, 1);
    const QChar c = text[p - 1];
    const int length = int(text.size());
    TOperator* node = nullptr;
    if (c == QLatin1Char('\'')) {
        int pos = p;
        const QString value = ScanString(text, pos);
        if (!IsBlankFrom(text, pos)) throw SyntaxExcept(kSyntaxError, pos);
        node = makeConst(TStringElement::CreateValue(value));
    } else if (c == QLatin1Char('(')) {
        // The result is the offset just behind the closing ")", so the group's contents end one
        // before it.
        const qsizetype after = SkipGroup(*part.source, part.begin, part.end, p - 1);
        // Positions inside the group count from the "(" (one before it).
        node = compileNested({part.source, part.begin + p, part.begin + after - 1, 1}, p);
    } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        const QStringView rest = text.mid(p);
        const int q = SkipBlanks(rest, 1);
        if (q == 0) throw SyntaxExcept(kExpectExpression, length + 1);
        if (rest[q - 1] == QLatin1Char('\'')) throw SyntaxExcept(QStringLiteral("Vyraz nema smysl"), p + q);
        const TPart operand {part.source, part.begin + p, part.end, p};
        if (c == QLatin1Char('+')) {
            // A plus sign makes no node of its own but still uses up a nesting level.
            node = compileNested(operand, p);
        } else if (isDigit(rest[q - 1])) {
            // A minus before digits becomes part of the literal, so "- 3" is the constant -3 and
            // takes no nesting level.
            node = compileNumber(part, p + 1, true);
        } else {
            std::unique_ptr<TUnMinusOperator> minus(new TUnMinusOperator());
            minus->SetFirstOperator(compileNested(operand, p));
            node = minus.release();
        }
    } else if (isDigit(c)) {
        node = compileNumber(part, p, false);
    } else if (isNameStart(c)) {
        node = compileName(part, p);
    } else {
        throw SyntaxExcept(QStringLiteral("Nesmyslny znak"), p);
    }
    // Index 0 points the node at the element under test in the parameter table.
    node->SetParamsIndex(0);
    return node;
}

// number := digits [ "." digits ]   (a sign before it makes it negative)
TOperator* TExpressionCreator::compileNumber(const TPart& part, int pos, bool negative)
{
    const QStringView text = QStringView(part.source->Text()).mid(part.begin, part.end - part.begin);
    // After a sign pos may stand on a blank; the error for a bad value should point at the first
    // digit.
    const int first = SkipBlanks(text, pos);
    int after = pos;
    const QString digits = ScanNumber(text, after);
    if (!IsBlankFrom(text, after)) throw SyntaxExcept(QStringLiteral("Chyba v sytaxi"), after);
    double value = 0;
    if (!convertNumber(digits, value)) throw SyntaxExcept(QStringLiteral("Chybna hodnota"), first);
    // Negated before the range test, so "-2147483648" is still an integer while "2147483648"
    // becomes a float.
    if (negative) value = -value;
    // Whole values beyond 32 bits stay floats.
    if (value == std::trunc(value) && value >= double(INT_MIN) && value <= double(INT_MAX))
        return makeConst(TIntegerElement::CreateValue(qint32(value)));
    return makeConst(TFloatElement::CreateValue(value));
}

// name := "NIL" | "NOT" expr | function "(" expr ")" | variable | property path
// Positions inside a function's argument and after NOT count from the
// argument's own start.
TOperator* TExpressionCreator::compileName(const TPart& part, int pos)
{
    const QStringView text = QStringView(part.source->Text()).mid(part.begin, part.end - part.begin);
    int after = pos;
    const QString name = UpperAscii(ScanIdentifier(text, after));
    const int code = LookupOperator(name);

    // The parenthesised argument right after a function's name: its range.
    auto argument = [&]() -> TPart {
        // ScanIdentifier leaves 0 when the text ends with the name, so a bare "ROUND" is reported
        // at position 0.
        if (after == 0) throw SyntaxExcept(QStringLiteral("Ocekavam: ("), 0);
        if (text[after - 1] != QLatin1Char('(')) throw SyntaxExcept(QStringLiteral("Ocekavam: ("), after);
        const qsizetype close = SkipGroup(*part.source, part.begin, part.end, after - 1);
        // Turns the offset into a position, with 0 for nothing left. "ROUND(x) y" has close 8, so
        // the check starts at 9 and fails there; "ROUND(x)" gives 0.
        const int end = close >= text.size() ? 0 : int(close) + 1;
        if (!IsBlankFrom(text, end)) throw SyntaxExcept(kSyntaxError, end);
        return {part.source, part.begin + after, part.begin + close - 1, 0};
    };

    switch (code) {
    case opClass:
    case opAncestor:
    case opExistsProp: {
        const TPart group = argument();
        // The argument is a class or property name, read as a text.
        QString quotedText = QStringLiteral("'");
        quotedText += QStringView(part.source->Text()).mid(group.begin, group.end - group.begin);
        quotedText += QLatin1Char('\'');
        // Must live until compileNested returns, as the part points to it. Errors count in the
        // quoted text: CLASS('x') is read as ''x'' and fails at 3, behind the empty string.
        const TCondSource quoted(quotedText);
        std::unique_ptr<TOnePtrOperator> node(makeFunction(code));
        node->SetFirstOperator(compileNested({&quoted, 0, quoted.Text().size(), 0}, pos));
        return node.release();
    }
    case opRound:
    case opTrunc:
    case opCos:
    case opSin:
    case opArcTan:
    case opExp:
    case opFrac:
    case opLn:
    case opSqr:
    case opSqrt:
    case opOdd:
    case opAbs:
    case opToBoolean:
    case opToChar:
    case opToByte:
    case opToFloat:
    case opToString:
    case opToInteger: {
        const TPart group = argument();
        std::unique_ptr<TOnePtrOperator> node(makeFunction(code));
        node->SetFirstOperator(compileNested(group, pos));
        return node.release();
    }
    case opNot: {
        std::unique_ptr<TNotOperator> node(new TNotOperator());
        // With nothing after NOT the operand is the empty range at the end, which fails at its
        // position 1.
        const qsizetype from = after == 0 ? part.end : part.begin + after - 1;
        node->SetFirstOperator(compileNested({part.source, from, part.end, 0}, pos));
        return node.release();
    }
    case opNil:
        return makeConst(TPointerElement::CreateValue(nullptr));
    default:
        break;
    }

    if (!IsBlankFrom(text, after)) throw SyntaxExcept(kSyntaxError, after);
    TElement* var = nullptr;
    // A local variable hides a global one of the same name.
    if (TEntity* local = GetLocalVars()) var = local->FindElementName(name);
    if (!var)
        if (TEntity* vars = GetVars()) var = vars->FindElementName(name);
    // The variable itself is the constant, so its value is read at evaluation.
    if (auto* typed = dynamic_cast<TTypeElement*>(var)) return makeConst(typed);
    // Reached when no typed variable has this name. The lists go along because a path such as
    // "Other.Kind" may start at a variable.
    auto* read = new TReadPropOperator();
    read->SetComparedName(name);
    read->SetVars(GetVars());
    read->SetLocalVars(GetLocalVars());
    return read;
}

// ---- TCondCreator ------------------------------------------------------------------

void TCondCreator::DoIt()
{
    SetOutput(nullptr);
    // Held by a unique_ptr because CompileExpression may throw.
    std::unique_ptr<TCondition> condition(new TCondition());
    condition->SetName(QStringLiteral("Condition"));
    if (!FLine.isEmpty()) {
        condition->SetFirstOperator(CompileExpression(FLine));
        condition->SetParamsTable(new TShortList());
    }
    SetOutput(condition.release());
}

TCondition* CreateCondition(const QString& text)
{
    std::unique_ptr<TCondCreator> creator(new TCondCreator());
    creator->SetCommand(text);
    creator->DoIt();
    return dynamic_cast<TCondition*>(creator->Output());
}

bool IsConditionTrue(TElement* element, TCondition* condition)
{
    if (!condition) return true;
    // Item 0 is replaced at each call, so one condition can test many elements in turn, but not
    // from two threads at once.
    condition->SetParamItem(0, element);
    return condition->IsTrue();
}
