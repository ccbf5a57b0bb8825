/*
 * Compiles a whole program or one routine by recursive descent over a shared lexer, and turns the
 * values left by a run into console text. CompileProgram resets the shared compile state, opens
 * the program's scope and compiles the routines, then the main body; a routine registers its
 * header first, opens its own scope and recurses for the routines nested in it. Statements are
 * left to the command compiler, which adds them to the node it is given. Errors are raised, so a
 * node stays in a TOwned until it is complete. CompileBlockProgram wraps all this for callers.
 */
#include "script/block/compiler_program.h"

#include "core/text/textutils.h"
#include "core/values/fileentities.h"
#include "script/block/access.h"
#include "script/block/compiler_forms.h"
#include "script/block/compiler_stmt.h"
#include "script/block/errors.h"
#include "script/block/runtree.h"

KAVRA_IMPLEMENT(TFuncDeclarationCompiler, "BlockCompiler")
KAVRA_IMPLEMENT(TProgramCompiler, "BlockCompiler")

namespace {

// Ends the progress the program compile started, however it ends.
class TProgressEnd {
public:
    explicit TProgressEnd(TTool* tool) : m_tool(tool) { }
    ~TProgressEnd() { m_tool->EndProgress(); }
    TProgressEnd(const TProgressEnd&) = delete;
    TProgressEnd& operator=(const TProgressEnd&) = delete;

private:
    TTool* m_tool;
};

}  // namespace

void TFuncDeclarationCompiler::DescribeClass(TClassBuilder<TFuncDeclarationCompiler>& b)
{
    b.readOnly("FuncDeclCompiler", &TFuncDeclarationCompiler::FuncDeclCompiler).never();
    b.readOnly("CommandCompiler", &TFuncDeclarationCompiler::CommandCompiler).never();
}

TElement* TFuncDeclarationCompiler::Compile() { return CompileNode(); }

// routine := ("PROCEDURE" | "FUNCTION") name [ "(" [ group { ";" group } ] ")" ]
//            [ ":" type ] ";" { routine ";" } "BEGIN" { statement ";" } "END"
// group   := [ "VAR" ] name { "," name } ":" type
TOilProc* TFuncDeclarationCompiler::CompileNode()
{
    TNestingGuard nesting(this);
    QString res;
    const KeyType kind = GiveNextWord(res);
    if (kind != kw_PROCEDURE && kind != kw_FUNCTION) ErrorAtToken(CompErr::Expected, Expect::ProcOrFunc);
    const bool function = kind == kw_FUNCTION;
    if (GiveNextWord(res) != kw_slovo)
        ErrorAtToken(CompErr::Expected, function ? Expect::FuncName : Expect::ProcName);
    // The name is tested before the header is registered; afterwards the routine would meet its
    // own entry.
    if (IsRoutineName(res)) ErrorAtPos(CompErr::IdentifierUsed);

    TCompileState& state = *State();
    std::unique_ptr<TProcHeaderInfo> made;
    if (function)
        made = std::make_unique<TFuncHeaderInfo>();
    else
        made = std::make_unique<TProcHeaderInfo>();
    // Headers holds owning pointers, so this raw one stays valid while nested routines make the
    // list grow.
    TProcHeaderInfo* header = made.get();
    header->ProcName = res.toUpper();
    state.Headers.push_back(std::move(made));
    state.HeaderByName.insert(header->ProcName, header);
    // Counted with this routine's own header, so the cleanup at the end keeps it for later callers
    // and drops just the nested ones. With one earlier routine, visible is 2; a nested routine
    // makes it 3 and is removed again.
    const size_t visible = state.Headers.size();

    // Fetched before the new scope opens, since from then on the top block is this routine.
    TBlockInfo* outer = TopBlockInfo();
    TOwned<TOilProc> node(function ? NewFuncNode(Debuged()) : NewProcNode(Debuged()));
    node->SetName(res);
    header->OilProc = node.get();
    // RESULT stands in as the first parameter while the header is read. It thereby counts towards
    // the variable limit, and a parameter of the same name is refused as a duplicate. Its type is
    // filled in once the function's type has been read.
    if (function) header->Params.push_back({QStringLiteral("RESULT"), primary, 0, _Other, QString()});
    if (outer && outer->Block) {
        node->SetStack(outer->Block->Stack());
        node->SetNameStack(outer->Block->NameStack());
    }
    auto made_info = std::make_unique<TProcInfo>();
    TProcInfo* info = made_info.get();
    info->BlockType = function ? _Function : _Procedure;
    info->Block = node.get();
    TScope scope(this, std::move(made_info));

    // Reads a type word; false for a token that is no type.
    auto readType = [&](TType& typ, QString& typeName) {
        // A word that TypeOfWord refuses raises an error here, so the callers use typ and typeName
        // without a check.
        QString word;
        const KeyType k = GiveNextWord(word);
        bool unknownClass = false;
        if (!TypeOfWord(k, word, typ, typeName, unknownClass))
            ErrorAtToken(unknownClass ? CompErr::UnknownType : CompErr::Expected,
                unknownClass ? QString() : Expect::TypeIdentifier);
    };

    KeyType k = GiveNextWord(res);
    if (k == kw_zavorka) {
        k = GiveNextWord(res);
        // Empty parentheses are accepted. Otherwise the token is put back, because the group loop
        // reads its own first word.
        if (k != kw_zavorka2) {
            PreCompiler()->Hold();
            while (true) {
                // The status starts anew with each group, so VAR reaches only to the next
                // semicolon: in (VAR a, b: T; c: U), a and b are called and c is primary.
                TVarStatus status = primary;
                k = GiveNextWord(res);
                if (k == kw_VAR)
                    status = called;
                else
                    PreCompiler()->Hold();
                // The type follows the names, so the group's entries are stored with a placeholder
                // type and completed from this position on.
                const size_t groupStart = header->Params.size();
                while (true) {
                    if (GiveNextWord(res) != kw_slovo)
                        ErrorAtToken(CompErr::Expected, Expect::VariableIdentifier);
                    const QString upper = res.toUpper();
                    // Names are compared in upper case, so x and X clash, and the search covers
                    // the earlier groups too.
                    for (const TVarCompileInfo& p : header->Params)
                        if (p.VarName == upper) ErrorAtToken(CompErr::IdentifierUsed);
                    if (int(header->Params.size()) >= MaxScopeVariables)
                        ErrorAtToken(CompErr::TooManyVariables);
                    header->Params.push_back({upper, status, 0, _Other, QString()});
                    k = GiveNextWord(res);
                    if (k == kw_dvojtecka) break;
                    if (k != kw_carka) ErrorAtToken(CompErr::Expected, Expect::Colon);
                }
                TType typ = _Other;
                QString typeName;
                readType(typ, typeName);
                for (size_t i = groupStart; i < header->Params.size(); ++i) {
                    header->Params[i].Typ = typ;
                    header->Params[i].TypeName = typeName;
                }
                k = GiveNextWord(res);
                if (k == kw_zavorka2) break;
                if (k != kw_strednik) ErrorAtToken(CompErr::Expected, Expect::RParen);
            }
        }
        k = GiveNextWord(res);
    }
    if (function) {
        if (k != kw_dvojtecka) ErrorAtToken(CompErr::Expected, Expect::Colon);
        auto* fh = static_cast<TFuncHeaderInfo*>(header);
        readType(fh->FuncTyp, fh->FuncTypeName);
        header->Params[0].Typ = fh->FuncTyp;
        header->Params[0].TypeName = fh->FuncTypeName;
        k = GiveNextWord(res);
    }
    if (k != kw_strednik) ErrorAtToken(CompErr::Expected, Expect::Semicolon);

    // The routine's variables: by-reference parameters first, then RESULT
    // and the by-value parameters, each group in header order.
    int index = 0;
    // VarIndex has to match the order of the DeclareVariable calls, as both number the same slots.
    // For FUNCTION F(a: T; VAR b: U; c: T), the first pass gives b slot 0, and the second gives
    // RESULT 1, a 2 and c 3; FCalls ends as 1. The plus sign marks a by-reference variable in its
    // debug name.
    for (int pass = 0; pass < 2; ++pass)
        for (TVarCompileInfo& p : header->Params) {
            if ((p.Status == called) != (pass == 0)) continue;
            p.VarIndex = index++;
            DeclareVariable(this, info, p.VarName, p.Typ, p.TypeName,
                p.Status == called ? p.VarName + QLatin1Char('+') : p.VarName);
            if (p.Status == called) ++info->FCalls;
        }
    node->Calls = info->FCalls;
    // RESULT goes once it has its slot, leaving only the parameters a caller supplies. This must
    // precede the nested routines and the body, which may already call this routine through its
    // header.
    if (function) header->Params.erase(header->Params.begin());

    while (true) {
        k = GiveNextWord(res);
        if (k != kw_FUNCTION && k != kw_PROCEDURE) break;
        PreCompiler()->Hold();
        node->SubProcs()->AddElement(FuncDeclCompiler()->CompileNode());
        if (GiveNextWord(res) != kw_strednik) ErrorAtPos(CompErr::Expected, Expect::Semicolon);
    }
    if (k != kw_BEGIN) ErrorAtToken(CompErr::Expected, Expect::Begin);
    node->SetSourceLineNum(PreCompiler()->RealLine());
    CommandCompiler()->CompileList(node.get(), {kw_END});

    // Routines declared inside are visible only up to here.
    while (state.Headers.size() > visible) {
        // The name is unhooked first, since it is read from the header that pop_back destroys.
        state.HeaderByName.remove(state.Headers.back()->ProcName);
        state.Headers.pop_back();
    }
    return node.release();
}

TElement* TProgramCompiler::Compile() { return CompileProgram(); }

// program := "PROGRAM" name ";" { routine ";" } "BEGIN" { statement ";" } "END" "."
TOilProgram* TProgramCompiler::CompileProgram()
{
    // Cleared at the start and set again only on success, so a failed compile does not leave the
    // names of the one before.
    m_programVariables.clear();
    TCompileState& state = *State();
    // An earlier compile that ended in an error may have left scopes, headers and a nesting depth
    // behind.
    state.Blocks.clear();
    state.Headers.clear();
    state.HeaderByName.clear();
    state.Depth = 0;
    TPreCompiler* lexer = PreCompiler();
    lexer->Restart();

    // A program too large is refused before it is read.
    const QStringList& lines = lexer->GetSource();
    if (lines.size() > MaxProgramLines)
        ErrorAt(CompErr::NotAllowedHere, MaxProgramLines, 1, QStringLiteral("delší program"));
    // Each line counts one more character for its end. With a limit of 10, lines of 6 and 8
    // characters add up to 7 and then 16, so the second is refused.
    qsizetype chars = 0;
    for (int i = 0; i < lines.size(); ++i) {
        chars += lines.at(i).size() + 1;
        if (chars > MaxProgramChars)
            ErrorAt(CompErr::NotAllowedHere, i, int(lines.at(i).size() - (chars - MaxProgramChars) + 1),
                QStringLiteral("delší program"));
    }

    QString res;
    if (GiveNextWord(res) != kw_PROGRAM) ErrorAtPos(CompErr::Expected, Expect::Program);
    TOwned<TOilProgram> node(NewProgramNode(Debuged()));
    // Kept from before the name is read, so that an unusable name is reported where it starts.
    const int nameLine = lexer->GetLine();
    const int namePos = lexer->GetPos();
    const KeyType nameKind = GiveNextWord(res);
    node->SetName(res);
    if (nameKind != kw_slovo) ErrorAt(CompErr::Expected, nameLine, namePos, Expect::ProgramName);
    // Set up ahead of StartProgress, so the progress is also ended when a later step raises an
    // error.
    TProgressEnd progressEnd(lexer);
    lexer->StartProgress(QStringLiteral("Compiling: ") + res, 0, int(lines.size()));
    if (GiveNextWord(res) != kw_strednik) ErrorAtToken(CompErr::Expected, Expect::Semicolon);

    auto made = std::make_unique<TProcInfo>();
    TProcInfo* info = made.get();
    info->BlockType = _Program;
    info->Block = node.get();
    TScope scope(this, std::move(made));
    // These three take slots 0 to 2. ProgramVariableLines skips exactly that many, so a further
    // predeclared variable would need a change there as well.
    DeclareVariable(
        this, info, QStringLiteral("WORLD"), _Pointer, QStringLiteral("TELEMENT"), QStringLiteral("WORLD"));
    DeclareVariable(this, info, QStringLiteral("MAINTOOL"), _Pointer, QStringLiteral("TTOOL"),
        QStringLiteral("MAINTOOL"));
    DeclareVariable(this, info, QStringLiteral("ACTIVEELEMENT"), _Pointer, QStringLiteral("TELEMENT"),
        QStringLiteral("ACTIVEELEMENT"));

    KeyType k;
    // The program's own variables are declared by statements in the main body, so while the
    // routines are compiled the program's scope holds just the three predeclared names.
    while (true) {
        k = GiveNextWord(res);
        if (k != kw_FUNCTION && k != kw_PROCEDURE) break;
        PreCompiler()->Hold();
        node->SubProcs()->AddElement(FuncDeclCompiler()->CompileNode());
        if (GiveNextWord(res) != kw_strednik) ErrorAtPos(CompErr::Expected, Expect::Semicolon);
    }
    if (k != kw_BEGIN) ErrorAtToken(CompErr::Expected, Expect::Begin);
    node->SetSourceLineNum(lexer->RealLine());
    CommandCompiler()->CompileList(node.get(), {kw_END});
    // StopLetter is the character that ended the word END, so it is tested before the dot is read
    // as a token. After the dot only the end of the text may follow.
    if (StopLetter() != u'.') ErrorAtPos(CompErr::Expected, Expect::Dot);
    GiveNextWord(res);
    if (GiveNextWord(res) != kw_eof) ErrorAtToken(CompErr::Expected, Expect::EndOfFile);
    // Only names declared in the program's own scope are listed; a nested BEGIN block keeps its
    // variables in a scope of its own.
    m_programVariables = info->VarName;
    return node.release();
}

TOilProgram* CompileBlockProgram(const QStringList& lines, bool debug, QStringList* variables)
{
    auto* compiler = new TProgramCompiler();
    // Deletes the compiler on an error as well as on a normal return.
    struct TFree {
        TProgramCompiler* c;
        ~TFree() { delete c; }
    } freeCompiler {compiler};
    compiler->SetDebuged(debug);
    compiler->SetSource(lines);
    compiler->DoIt();
    auto* program = dynamic_cast<TOilProgram*>(compiler->Output());
    // Output is emptied before the compiler is deleted, leaving the program to the caller. The
    // names are copied out for the same reason: they live in the compiler.
    compiler->SetOutput(nullptr);
    if (variables) *variables = compiler->ProgramVariables();
    return program;
}

QString BlockValueText(const TTypeElement* value)
{
    if (!value) return QStringLiteral("NIL");
    switch (value->GetTyp()) {
    case _Boolean:
        return value->GetAsBoolean() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case _Float:
        return FormatGeneralFloat(value->GetAsFloat());
    case _Pointer: {
        TElement* e = value->GetAsElement();
        return e ? e->GetName() : QStringLiteral("NIL");
    }
    default:
        return value->GetAsString();
    }
}

QStringList BlockProgramLines(const QByteArray& bytes) { return TextLinesFromBytes(bytes); }

QStringList ProgramVariableLines(TOilProgram* program, const QStringList& variables)
{
    QStringList out;
    if (!program) return out;
    // The first three names are the predeclared ones. With StackIndex 0 and four names, the single
    // line shown comes from stack item 3. A stack shorter than the list ends the output early.
    for (int i = 3; i < variables.size(); ++i) {
        const int at = program->StackIndex + i;
        if (at >= program->Stack()->Count()) break;
        out << variables.at(i) + QStringLiteral(" = ") + BlockValueText(program->GetStackItem(at));
    }
    return out;
}

// ---------------------------------------------------------------- sub-compilers

TFuncDeclarationCompiler* TFuncDeclarationCompiler::FuncDeclCompiler() { return Sub(m_decl, true); }
// TProgramCompiler inherits this and compiles the main body with it.
TCommandCompiler* TFuncDeclarationCompiler::CommandCompiler() { return Sub(m_command, true); }
