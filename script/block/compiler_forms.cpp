#include "script/block/compiler_forms.h"

#include "script/block/runtree.h"

namespace {

template <class Plain, class Debug> Plain* make(bool debug)
{
    if (debug) return new Debug();
    return new Plain();
}

}  // namespace

TOilBlock* NewBlockNode(bool debug) { return make<TOilBlock, TOilBlock>(debug); }
TIfLine* NewIfNode(bool debug) { return make<TIfLine, TIfLine>(debug); }
TWhileLine* NewWhileNode(bool debug) { return make<TWhileLine, TWhileLine>(debug); }
TRepeatline* NewRepeatNode(bool debug) { return make<TRepeatline, TRepeatline>(debug); }
TForLine* NewForNode(bool debug) { return make<TForLine, TForLine>(debug); }
TCaseLine* NewCaseNode(bool debug) { return make<TCaseLine, TCaseLine>(debug); }
TProtectBlock* NewTryNode(bool debug) { return make<TProtectBlock, TProtectBlock>(debug); }
TAssignLine* NewAssignNode(bool debug) { return make<TAssignLine, TAssignLine>(debug); }
TExprLine* NewExprNode(bool debug) { return make<TExprLine, TExprLine>(debug); }
TOilProc* NewProcNode(bool debug) { return make<TOilProc, TOilProc>(debug); }
TOilFunc* NewFuncNode(bool debug) { return make<TOilFunc, TOilFunc>(debug); }
TOilProgram* NewProgramNode(bool debug) { return make<TOilProgram, TOilProgram>(debug); }
