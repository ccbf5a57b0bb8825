#pragma once
// The script parameters: name=value pairs that the main tool, scripts and
// the embedding component pass to and from scripts, kept in the list
// "PARAMS" directly in the world's object model (made on first use).
#include <QString>

class TStringListElement;

// The list of the process's world; none without a world.
TStringListElement* ScriptParams();

// The parameter's value; empty without a world or such a parameter.
QString GetParam(const QString& name);
// Sets (or adds) the parameter; nothing without a world.
void SetParam(const QString& name, const QString& value);
// True when the value, upper-cased, is "TRUE" ("1" is false).
bool GetParamAsBoolean(const QString& name);
// A text "name=value" (split at the first "=", both sides trimmed) sets that
// parameter, as the text message 119 does; a text without "=" or with an
// empty name is ignored (answers false).
bool SetParamFromText(const QString& text);
