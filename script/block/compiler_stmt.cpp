/*
 * Compiles statements into run-time lines. TCommandCompiler peeks at the first token, puts it back
 * and hands over to the compiler for that kind of statement, which reads its keyword again and
 * comes back to the command compiler for the statements inside it. What starts with no keyword
 * goes to TOtherCompiler, which tells declarations, assignments and calls apart. A statement that
 * needs no run-time line answers null, and the semicolon after a statement is left for CompileList
 * to read. Variables are entered in the innermost open scope, which only BEGIN blocks, routines
 * and the program open.
 */
#include "script/block/compiler_stmt.h"

#include "core/text/textutils.h"
#include "script/block/access.h"
#include "script/block/compiler_expr.h"
#include "script/block/compiler_forms.h"
#include "script/block/errors.h"
#include "script/block/operators.h"
#include "script/block/runtree.h"

#include <cmath>
#include <limits>

KAVRA_IMPLEMENT(TCommandCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TLineCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TBeginCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TIfCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TWhileCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TRepeatCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TForCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TCaseCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TTryCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TOtherCompiler, "BlockCompiler")

bool AssignmentFits(TOilOperator* target, TOilOperator* expression)
{
    // A missing side fits nothing.
    if (!target || !expression) return false;
    const TOilTypeFlags t = target->PossibleTypes();
    const TOilTypeFlags e = expression->PossibleTypes();
    // One shared type is enough: an expression that may yield an integer or a string fits a string
    // target.
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] && e[i]) return true;
    // Beyond that, values only widen: integer or byte to float, byte to integer, char to string.
    // An expression that can only be a float does not fit an integer target.
    if (t[_Float] && (e[_Integer] || e[_Byte])) return true;
    if (t[_Integer] && e[_Byte]) return true;
    if (t[_String] && e[_Char]) return true;
    return false;
}

void DeclareVariable(TCompiler* c, TBlockInfo* scope, const QString& name, TType typ, const QString& typeName,
    const QString& debugName)
{
    (void)c;
    // The block's variable and the scope's name are added together, because a name's position in
    // VarName serves as the variable's index in the block. Adding one without the other would
    // shift every later variable.
    scope->Block->AddVariable(typ, typeName, debugName);
    scope->VarName.append(name.toUpper());
}

// ---------------------------------------------------------------- statement dispatch

TElement* TCommandCompiler::Compile() { return CompileLine(); }

// statement := begin | if | case | while | repeat | for | try | other | (empty)
TOilLine* TCommandCompiler::CompileLine()
{
    TNestingGuard nesting(this);
    QString res;
    const KeyType k = GiveNextWord(res);
    // The token is put back because the chosen compiler starts by reading it itself.
    PreCompiler()->Hold();
    switch (k) {
    case kw_BEGIN:
        return BeginCompiler()->CompileLine();
    case kw_IF:
        return IfCompiler()->CompileLine();
    case kw_CASE:
        return CaseCompiler()->CompileLine();
    case kw_WHILE:
        return WhileCompiler()->CompileLine();
    case kw_REPEAT:
        return RepeatCompiler()->CompileLine();
    case kw_FOR:
        return ForCompiler()->CompileLine();
    case kw_TRY:
        return TryCompiler()->CompileLine();
    case kw_strednik:
        // An empty statement. Its semicolon stays held for CompileList, which expects one after
        // each statement.
        return nullptr;
    case kw_eof:
        PreCompiler()->CancelHold();
        ErrorAtToken(CompErr::UnexpectedEnd);
    default:
        return OtherCompiler()->CompileLine();
    }
}

// list := { statement ";" } closer
KeyType TCommandCompiler::CompileList(TOilBlock* block, std::initializer_list<KeyType> closers)
{
    QString res;
    while (true) {
        const KeyType k = GiveNextWord(res);
        // A closer is looked for only where a statement could start, so the last statement needs
        // its semicolon too: in BEGIN x := 1 END the word END is met where a semicolon is due. The
        // closer is consumed and answered.
        for (KeyType closer : closers)
            if (k == closer) return k;
        PreCompiler()->Hold();
        // Empty statements and plain declarations answer null and add no line.
        if (TOilLine* line = CompileLine()) block->AddPrgLine(line);
        if (GiveNextWord(res) != kw_strednik) ErrorAtToken(CompErr::Expected, Expect::Semicolon);
    }
}

// ---------------------------------------------------------------- keyword statements

TElement* TLineCompiler::Compile() { return CompileLine(); }

// Consumes the token; detail is what the error says was expected.
void TLineCompiler::expectKeyword(KeyType k, const QString& detail)
{
    QString res;
    if (GiveNextWord(res) != k) ErrorAtToken(CompErr::Expected, detail);
}

TOilOperator* TLineCompiler::condition()
{
    TOilOperator* cond = CompileExpression();
    // The expression only has to be able to yield a truth value. No node owns it yet, so it is
    // freed by hand before the error is raised.
    if (!CanYield(cond, {_Boolean})) {
        FreeNode(cond);
        ErrorAtToken(CompErr::Expected, Expect::BoolExpression);
    }
    return cond;
}

namespace {

// Turns the text of a whole-number label into 32 bits, cutting any fraction and clamping what is
// too large or too small: 3000000000 becomes 2147483647. Casting an out-of-range double would be
// undefined. The negated comparison also catches a value that is not a number, which gives the
// maximum.
qint32 wholeLabel(const QString& text)
{
    const double v = std::trunc(TextToFloat(text));
    if (!(v < 2147483647.0)) return std::numeric_limits<qint32>::max();
    if (!(v > -2147483648.0)) return std::numeric_limits<qint32>::min();
    return qint32(v);
}

}  // namespace

// begin := "BEGIN" { statement ";" } "END"
TOilLine* TBeginCompiler::CompileLine()
{
    expectKeyword(kw_BEGIN, Expect::Begin);
    TOwned<TOilBlock> node(NewBlockNode(Debuged()));
    node->SetSourceLineNum(PreCompiler()->RealLine());
    // The enclosing block is looked up before this block's scope opens. The new block works on the
    // same stack and name stack as the enclosing one.
    TBlockInfo* outer = TopBlockInfo();
    if (outer && outer->Block) {
        node->SetStack(outer->Block->Stack());
        node->SetNameStack(outer->Block->NameStack());
    }
    auto info = std::make_unique<TBlockInfo>();
    info->BlockType = _BeginBlock;
    info->Block = node.get();
    // The scope lasts until this method ends, so names declared in the block end with it. As a
    // declaration checks only the innermost scope, the block may reuse a name from outside.
    TScope scope(this, std::move(info));
    CommandCompiler()->CompileList(node.get(), {kw_END});
    return node.release();
}

// if := "IF" expression "THEN" statement ( "ELSE" statement | ";" )
TOilLine* TIfCompiler::CompileLine()
{
    expectKeyword(kw_IF, Expect::If);
    TOwned<TIfLine> node(NewIfNode(Debuged()));
    node->SetSourceLineNum(PreCompiler()->RealLine());
    node->SetExpression(condition());
    expectKeyword(kw_THEN, Expect::Then);
    node->SetThenBlock(CommandCompiler()->CompileLine());
    QString res;
    // Only ELSE or a semicolon may follow the THEN branch, and the semicolon is put back for
    // CompileList. In IF a THEN IF b THEN s ELSE t the inner IF reads on first, so the ELSE
    // belongs to it.
    const KeyType k = GiveNextWord(res);
    if (k == kw_ELSE)
        node->SetElseBlock(CommandCompiler()->CompileLine());
    else if (k == kw_strednik)
        PreCompiler()->Hold();
    else
        ErrorAtToken(CompErr::Expected, Expect::Else);
    return node.release();
}

// while := "WHILE" expression "DO" statement
TOilLine* TWhileCompiler::CompileLine()
{
    expectKeyword(kw_WHILE, Expect::While);
    TOwned<TWhileLine> node(NewWhileNode(Debuged()));
    node->SetSourceLineNum(PreCompiler()->RealLine());
    node->SetExpression(condition());
    expectKeyword(kw_DO, Expect::Do);
    node->SetBlock(CommandCompiler()->CompileLine());
    return node.release();
}

// repeat := "REPEAT" { statement ";" } "UNTIL" expression
TOilLine* TRepeatCompiler::CompileLine()
{
    expectKeyword(kw_REPEAT, Expect::Repeat);
    TOwned<TRepeatline> node(NewRepeatNode(Debuged()));
    node->SetSourceLineNum(PreCompiler()->RealLine());
    // The loop node itself collects the statements, but no scope is opened: variables declared in
    // the body belong to the enclosing scope.
    CommandCompiler()->CompileList(node.get(), {kw_UNTIL});
    node->SetExpression(condition());
    return node.release();
}

// for := "FOR" variable ":=" expression ("TO" | "DOWNTO") expression "DO" statement
TOilLine* TForCompiler::CompileLine()
{
    expectKeyword(kw_FOR, Expect::For);
    TOwned<TForLine> node(NewForNode(Debuged()));
    node->SetSourceLineNum(PreCompiler()->RealLine());
    QString res;
    // The loop variable must already be declared; FOR declares none.
    TVariable* found = GiveNextWord(res) == kw_slovo ? FindVariable(res) : nullptr;
    if (!found) ErrorAtToken(CompErr::Expected, Expect::Variable);
    // The cast is unchecked, so it relies on FindVariable answering a TNormalVariable.
    auto* var = static_cast<TNormalVariable*>(found);
    node->SetVariable(var);
    const TType typ = var->Typ();
    if (typ != _Char && typ != _Integer) ErrorAtToken(CompErr::NotOrdinal);
    expectKeyword(kw_assign, Expect::Assign);
    node->SetStartValue(CompileExpression());
    // Unlike in condition(), nothing is freed by hand here, because the node was given the value
    // before the check can raise an error.
    if (!CanYield(node->StartValue(), {typ})) ErrorAtToken(CompErr::TypeMismatch);
    const KeyType dir = GiveNextWord(res);
    if (dir != kw_TO && dir != kw_DOWNTO) ErrorAtToken(CompErr::Expected, Expect::ToDownTo);
    node->Increase = dir == kw_TO;
    node->SetEndValue(CompileExpression());
    if (!CanYield(node->EndValue(), {typ})) ErrorAtToken(CompErr::TypeMismatch);
    expectKeyword(kw_DO, Expect::Do);
    node->SetBlock(CommandCompiler()->CompileLine());
    return node.release();
}

// case  := "CASE" expression "OF" { label ":" statement } ( "END" | "ELSE" statement )
// label := "TRUE" | "FALSE" | number | string
TOilLine* TCaseCompiler::CompileLine()
{
    expectKeyword(kw_CASE, Expect::Case);
    TOwned<TCaseLine> node(NewCaseNode(Debuged()));
    node->SetSourceLineNum(PreCompiler()->RealLine());
    node->SetExpression(CompileExpression());
    if (!CanYield(node->Expression(), {_Char, _Integer, _Boolean, _String, _Float}))
        ErrorAtToken(CompErr::TypeNotAllowed);
    expectKeyword(kw_OF, Expect::Of);
    QString res;
    // A label and its branch share this index in the node's two lists, so both are set in each
    // round before it moves on.
    int index = 0;
    // Read before the loop, which expects a label at once; a CASE with no label is therefore an
    // error.
    KeyType k = GiveNextWord(res);
    while (true) {
        TTypeElement* label = nullptr;
        switch (k) {
        case kw_TRUE:
        case kw_FALSE:
            label = TBooleanElement::CreateValue(k == kw_TRUE);
            break;
        case kw_celecislo:
            label = TIntegerElement::CreateValue(wholeLabel(res));
            break;
        case kw_cislo:
            label = TFloatElement::CreateValue(TextToFloat(res));
            break;
        case kw_retezec:
            // Drops the quote at each end: a token of five characters such as 'abc' gives mid(1,
            // 3), the text abc.
            label = TStringElement::CreateValue(res.mid(1, res.size() - 2));
            break;
        default:
            ErrorAtToken(CompErr::Expected, Expect::Constant);
        }
        node->SetCaseItem(index, label);
        if (GiveNextWord(res) != kw_dvojtecka) ErrorAtToken(CompErr::Expected, Expect::Colon);
        TOilLine* branch = CommandCompiler()->CompileLine();
        // An empty branch still takes its place beside its label.
        node->SetBlockItem(index, branch ? branch : new TOilLine());
        ++index;
        // No semicolon separates the branches: after one comes END, ELSE or the next label. ELSE
        // takes a single statement and closes the CASE without an END.
        k = GiveNextWord(res);
        if (k == kw_END) break;
        if (k == kw_ELSE) {
            node->SetElseBlock(CommandCompiler()->CompileLine());
            break;
        }
    }
    return node.release();
}

// try := "TRY" { statement ";" } "END"
TOilLine* TTryCompiler::CompileLine()
{
    expectKeyword(kw_TRY, Expect::Try);
    TOwned<TProtectBlock> node(NewTryNode(Debuged()));
    node->SetSourceLineNum(PreCompiler()->RealLine());
    // As with REPEAT, the node is the statement list and no scope is opened, so names declared
    // here remain known after END.
    CommandCompiler()->CompileList(node.get(), {kw_END});
    return node.release();
}

// ---------------------------------------------------------------- assignments, calls, declarations

TElement* TOtherCompiler::Compile() { return CompileLine(); }

// other := procedure-call | declaration | path ":=" expression | call
TOilLine* TOtherCompiler::CompileLine()
{
    QString res;
    const KeyType first = GiveNextWord(res);
    // The place of the first word is kept for going back to it and for reporting errors.
    const int line = PreCompiler()->RealLine();
    const int pos = PreCompiler()->RealPos();
    // A procedure's name with the parenthesis right behind it. The name is put back because the
    // call compiler reads it again.
    if (first == kw_slovo && StopLetter() == u'(' && IsProcedureName(res)) {
        PreCompiler()->Hold();
        TOilOperator* call = FuncCallerCompiler()->CompileNode();
        TExprLine* node = NewExprNode(Debuged());
        node->SetOperator(call);
        node->SetSourceLineNum(PreCompiler()->RealLine());
        return node;
    }
    if (first == kw_slovo) {
        const QString name = res;
        // A second token decides: a comma or colon makes this a declaration. An assignment is not
        // mistaken for one, as := is a token of its own.
        const KeyType next = GiveNextWord(res);
        if (next == kw_carka || next == kw_dvojtecka) return declaration(name, line, pos);
    }
    // Up to two tokens have been read by now, so the lexer is set back to the first word by its
    // position and the term compiler reads the path from its start.
    PreCompiler()->CancelHold();
    PreCompiler()->SetLine(line);
    PreCompiler()->SetPos(pos);
    TOwned<TOilOperator> term(TermCompiler()->CompileNode());
    // The kind of node decides what the statement is: a variable has to be followed by :=, a tool
    // or routine call stands alone, and anything else, such as a * b, is a syntax error at the
    // start of the statement.
    if (auto* var = dynamic_cast<TVariable*>(term.get())) {
        if (GiveNextWord(res) != kw_assign) ErrorAtToken(CompErr::Expected, Expect::Assign);
        // Released only after the := was found, so an error before that still frees the variable.
        // From here the assignment has it.
        term.release();
        return assignment(var);
    }
    if (dynamic_cast<TToolOperator*>(term.get()) || dynamic_cast<TCaller*>(term.get())) {
        TExprLine* node = NewExprNode(Debuged());
        node->SetSourceLineNum(PreCompiler()->RealLine());
        node->SetOperator(term.release());
        return node;
    }
    ErrorAt(CompErr::Syntax, line, pos);
}

// The ":=" has been read.
TOilLine* TOtherCompiler::assignment(TVariable* target)
{
    TOwned<TAssignLine> node(NewAssignNode(Debuged()));
    node->SetLeftVar(target);
    node->SetSourceLineNum(PreCompiler()->RealLine());
    // Taken before the expression is read, so a type mismatch points at the start of the
    // right-hand side.
    const int line = PreCompiler()->GetLine();
    const int pos = PreCompiler()->GetPos();
    node->SetExpression(CompileExpression());
    if (!AssignmentFits(target, node->Expression())) ErrorAt(CompErr::TypeMismatch, line, pos);
    return node.release();
}

// declaration := name { "," name } ":" type [ ":=" expression ]
// The first name and the token after it ("," or ":") have been read.
TOilLine* TOtherCompiler::declaration(const QString& firstName, int line, int pos)
{
    TBlockInfo* scope = TopBlockInfo();
    if (!scope || !scope->Block) ErrorAt(CompErr::Syntax, line, pos);
    QString res;
    QStringList names;
    QString name = firstName;
    KeyType after = kw_carka;  // the token after the name, already read
    // The caller has already read the token after the first name; it is put back and read again to
    // learn its kind.
    PreCompiler()->Hold();
    after = GiveNextWord(res);
    while (true) {
        const QString upper = name.toUpper();
        // Checked against the innermost scope and against the names earlier in this same list,
        // which are not in the scope yet.
        if (scope->VarName.contains(upper) || names.contains(upper))
            ErrorAt(CompErr::VariableExists, line, pos);
        // The names waiting in the list count towards the limit as well.
        if (scope->VarName.size() + names.size() >= MaxScopeVariables)
            ErrorAtToken(CompErr::TooManyVariables);
        names.append(upper);
        if (after == kw_dvojtecka) break;
        // After ",": a further name.
        if (GiveNextWord(res) != kw_slovo) ErrorAtToken(CompErr::Expected, Expect::VariableName);
        name = res;
        line = PreCompiler()->RealLine();
        pos = PreCompiler()->RealPos();
        after = GiveNextWord(res);
        if (after != kw_carka && after != kw_dvojtecka) ErrorAtToken(CompErr::Expected, Expect::Colon);
    }
    const KeyType typeWord = GiveNextWord(res);
    TType typ = _Other;
    QString typeName;
    bool unknownClass = false;
    if (!TypeOfWord(typeWord, res, typ, typeName, unknownClass))
        ErrorAtToken(unknownClass ? CompErr::UnknownType : CompErr::Syntax);
    // Nothing is declared until the whole list and its type have been accepted, and then all the
    // names get the same type.
    for (const QString& n : names) DeclareVariable(this, scope, n, typ, typeName, n);
    // Only a single name can take an initial value; after several, a := is left unread and
    // CompileList refuses it.
    if (names.size() != 1) return nullptr;
    if (GiveNextWord(res) != kw_assign) {
        PreCompiler()->Hold();
        return nullptr;
    }
    auto* target = new TNormalVariable();
    // The variable just declared is the last one in the scope. In a program's scope with only the
    // three predeclared names, n: T := 5 makes four names, so n has index 3.
    target->VarIndex = int(scope->VarName.size()) - 1;
    target->SetBlock(scope->Block);
    return assignment(target);
}

// ---------------------------------------------------------------- sub-compilers

TForCompiler* TCommandCompiler::ForCompiler() { return Sub(m_for, true); }
// The compilers refer to one another in circles, command to IF and back to command, so the fields
// start as null and are reached through Sub when asked for. Creating them in the constructors
// would not end.
TIfCompiler* TCommandCompiler::IfCompiler() { return Sub(m_if, true); }
TWhileCompiler* TCommandCompiler::WhileCompiler() { return Sub(m_while, true); }
TRepeatCompiler* TCommandCompiler::RepeatCompiler() { return Sub(m_repeat, true); }
TCaseCompiler* TCommandCompiler::CaseCompiler() { return Sub(m_case, true); }
TTryCompiler* TCommandCompiler::TryCompiler() { return Sub(m_try, true); }
TBeginCompiler* TCommandCompiler::BeginCompiler() { return Sub(m_begin, true); }
TOtherCompiler* TCommandCompiler::OtherCompiler() { return Sub(m_other, true); }
TCommandCompiler* TLineCompiler::CommandCompiler() { return Sub(m_command, true); }
TTermCompiler* TOtherCompiler::TermCompiler() { return Sub(m_term, false); }
TFuncCallerCompiler* TOtherCompiler::FuncCallerCompiler() { return Sub(m_caller, false); }
