#pragma once
// The engine's directories and the rule of its paths.
//
// Every file name kept in the options or built from them is made absolute
// against the engine root when it is used (ExpandRootPath of
// platform/paths: the root the embedding component sets, else the program's
// folder); a name is absolute when it holds ":", begins with "\\" or begins
// with "/". In a script name "$SCRIPT" (any letter case) stands for the
// script directory.
#include <QString>

// The symbol directory that the stroke-font, hatch, line-symbol and
// point-symbol loaders read: set through the option ServiceDirectory (made
// absolute, without a trailing separator; an empty option: the engine root).
// Before it is set it is the engine root too, so that a symbol directory
// not named anywhere is the same before and after the options were read.
QString EngineServiceDirectory();
void SetEngineServiceDirectory(const QString& directory);
// Back to the state before the first setting (for tests).
void ResetEngineServiceDirectory();

// A script's file name for running: every "$SCRIPT", without regard to
// case, replaced by the script directory as given (no separator added),
// then made absolute against the engine root. An empty name stays empty.
QString ExpandScriptName(const QString& name, const QString& scriptDirectory);
