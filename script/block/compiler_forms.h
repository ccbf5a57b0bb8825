#pragma once
// The nodes the compilers build, in their plain form or, when the program
// is compiled for debugging, in their debug form (which carries its source
// line and the names of its variables).
class TOilBlock;
class TIfLine;
class TWhileLine;
class TRepeatline;
class TForLine;
class TCaseLine;
class TProtectBlock;
class TAssignLine;
class TExprLine;
class TOilProc;
class TOilFunc;
class TOilProgram;

TOilBlock* NewBlockNode(bool debug);
TIfLine* NewIfNode(bool debug);
TWhileLine* NewWhileNode(bool debug);
TRepeatline* NewRepeatNode(bool debug);
TForLine* NewForNode(bool debug);
TCaseLine* NewCaseNode(bool debug);
TProtectBlock* NewTryNode(bool debug);
TAssignLine* NewAssignNode(bool debug);
TExprLine* NewExprNode(bool debug);
TOilProc* NewProcNode(bool debug);
TOilFunc* NewFuncNode(bool debug);
TOilProgram* NewProgramNode(bool debug);
