/*
 * Makes the run-time nodes the compilers fill in, choosing between the plain and the debug class
 * of each kind by a single flag. Callers hold the plain type either way and own what they get, so
 * the choice stays in this one place.
 */
#include "script/block/compiler_forms.h"

#include "script/block/debug.h"
#include "script/block/runtree.h"

namespace {

// The Debug pointer is returned as a Plain one, which compiles only while Debug derives from
// Plain.
template <class Plain, class Debug> Plain* make(bool debug)
{
    if (debug) return new Debug();
    return new Plain();
}

}  // namespace

TOilBlock* NewBlockNode(bool debug) { return make<TOilBlock, TDBOilBlock>(debug); }
TIfLine* NewIfNode(bool debug) { return make<TIfLine, TDBIfLine>(debug); }
TWhileLine* NewWhileNode(bool debug) { return make<TWhileLine, TDBWhileLine>(debug); }
TRepeatline* NewRepeatNode(bool debug) { return make<TRepeatline, TDBRepeatLine>(debug); }
TForLine* NewForNode(bool debug) { return make<TForLine, TDBForLine>(debug); }
TCaseLine* NewCaseNode(bool debug) { return make<TCaseLine, TDBCaseLine>(debug); }
TProtectBlock* NewTryNode(bool debug) { return make<TProtectBlock, TDBProtectBlock>(debug); }
TAssignLine* NewAssignNode(bool debug) { return make<TAssignLine, TDBAssignLine>(debug); }
TExprLine* NewExprNode(bool debug) { return make<TExprLine, TDBExprLine>(debug); }
TOilProc* NewProcNode(bool debug) { return make<TOilProc, TDBOilProc>(debug); }
TOilFunc* NewFuncNode(bool debug) { return make<TOilFunc, TDBOilFunc>(debug); }
TOilProgram* NewProgramNode(bool debug) { return make<TOilProgram, TDBOilProgram>(debug); }
