#pragma once
// The cursor-movement rules of the data-entry grids. When a field is
// confirmed with Enter, or left, the grids consult a tree of rule elements
// kept in the world's object model:
//
//   "PohybKurzoru" (TPohybKurzoru)
//     <field key> (any owner entity; a record grid's key is its name, "#"
//                  and the column's property, a field grid's its name)
//       TPodminkaSkoku   jump rule: Podminka = "<condition>::<direction>",
//                        its first TOkynkoTlacitko child names the target
//       TAkcePoEntru     enter action, run through the posted message
//       TAkcePoEntruIhned immediate enter action, run during Enter
//       TAkcePoExitu     exit action, run when the field is left
//
// An action rule's Podminka is its whole condition and its name the action:
// a Boolean property of the flat accessor (TLHCPrezCele), optionally
// followed by "%" characters. Conditions are written in the condition
// language over the flat accessor of the unit in the object model's
// "TLesniCelek" element, or are the word "VZDY" (always). Names of fields
// are compared without regard to case; the first match wins.
//
// The rules are data made by scripts and model files from the classes
// registered here. Everything runs on the GUI thread.
#include "core/model/entity.h"

#include <QString>

#include <functional>

class TLHC;

class TPohybKurzoru : public TOwnerEntity {
    KAVRA_CLASS(TPohybKurzoru, TOwnerEntity)
};

class TOkynkoTlacitko : public TOwnerEntity {
    KAVRA_CLASS(TOkynkoTlacitko, TOwnerEntity)
};

class TPodminkaSkoku : public TOwnerEntity {
    KAVRA_CLASS(TPodminkaSkoku, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TPodminkaSkoku>& b);
    QString FPodminka;
};

class TAkcePoEntru : public TPodminkaSkoku {
    KAVRA_CLASS(TAkcePoEntru, TPodminkaSkoku)
};

class TAkcePoEntruIhned : public TPodminkaSkoku {
    KAVRA_CLASS(TAkcePoEntruIhned, TPodminkaSkoku)
};

class TAkcePoExitu : public TPodminkaSkoku {
    KAVRA_CLASS(TAkcePoExitu, TPodminkaSkoku)
};

// Registers the rule classes with the script class registry (once).
void RegisterForestEntryClasses();

// The answer of a jump search when there is no rule tree or no entity for
// the field: the grids then make their default move.
inline constexpr const char* kNoCursorRules = "PohybKurzoru=nil";

enum class TSmerSkoku { Napred, Zpet };

// "VZDY" (spaces and case aside) is true; otherwise the condition is
// compiled and evaluated on a flat accessor of the unit. Raises Exception
// (or the compiler's syntax error) when it cannot be compiled or evaluated.
bool EvaluateCursorCondition(const QString& condition);
// Switches on the accessor's Boolean property named by the action (trailing
// "%" removed); a name the accessor does not publish changes nothing.
void RunCursorAction(const QString& action);

// The target text of the first true jump rule of the direction for the
// field ("control" or "control#property"); empty when no rule answers or a
// condition cannot be evaluated (told to the user); kNoCursorRules without
// a rule tree or an entity for the field. Rules of the other direction are
// passed over.
QString FindCursorJumpTarget(const QString& fieldKey, TSmerSkoku direction);
// Run every true action of the kind for the field, in tree order; true when
// at least one ran. `refreshScreen` tells that an "ObnovObrazovku" action
// ran among the immediate ones.
bool RunEnterActions(const QString& fieldKey);
bool RunExitActions(const QString& fieldKey);
bool RunImmediateEnterActions(const QString& fieldKey, bool& refreshScreen);

// The class of the flat accessor the rules create (TLHCPrezCele, or a
// class derived from it); none restores TLHCPrezCele.
void SetCursorAccessorClass(TElementClass cls);

// Timing of one Enter: the start is taken at the start of the key
// handling; ShowStopwatch writes the elapsed time ("h:mm:ss,zzz") to the
// registered label, which nothing registers by default.
void StartStopwatch();
void ShowStopwatch();
void SetStopwatchLabel(std::function<void(const QString&)> label);
QString FormatStopwatch(qint64 milliseconds);
