#pragma once
// Searching and replacing in the script editor's text, without the window:
// the options of the search dialog, the next match in a scope forwards or
// backwards, and the dialog's rules (which of its controls are enabled, its
// history lists).
#include <QString>
#include <QStringList>

struct TSearchOptions {
    bool matchCase = false;          // "&Case sensitive"
    bool wholeWord = false;          // "&Whole words only"
    bool backwards = false;          // "&Backward"
    bool entireScope = false;        // "From &home position"
    bool selectedOnly = false;       // "Selected text"
    bool ignoreNonSpacing = false;   // "&Ignore non-spacing characters"
    bool spaceCompression = false;   // "Space c&ompression"
    bool regularExpression = false;  // "&Regular expression"
    bool prompt = false;             // "&Prompt on replace"
    bool replace = false;            // "Search and replace"
    bool replaceAll = false;         // closed by "Replace &all"
};

struct TSearchMatch {
    int start = -1;
    int length = 0;
    bool found() const { return start >= 0; }
};

// The next match of what in text[scopeBegin, scopeEnd): forwards the first
// one starting at from or after it, backwards the last one ending at from
// or before it; from the scope's start (backwards its end) with
// entireScope. An empty text to find, a pattern that is not a valid
// regular expression or a match of no characters find nothing.
TSearchMatch FindText(const QString& text, const QString& what, const TSearchOptions& options, int from,
    int scopeBegin, int scopeEnd);

// Why the text to find cannot be searched for under the options (a
// regular expression that does not compile: its error and where); empty
// when it can.
QString PatternError(const QString& what, const TSearchOptions& options);

// The text with every non-spacing mark after a letter left out, each
// character standing where it stood ("č" is "c"): what the search compares
// with "&Ignore non-spacing characters".
QString WithoutNonSpacing(const QString& text);

// What the search dialog shows enabled for the choices made in it.
struct TFindDialogStates {
    bool insertText = false;        // "Text to insert:" and its label
    bool replaceAllButton = false;  // "Replace &all"
    bool promptOnReplace = false;   // "&Prompt on replace"
    bool okButton = false;          // "OK"
    bool spaceCompression = true;
    bool wholeWords = true;
    bool direction = true;  // "Forwar&d", "&Backward"
};
TFindDialogStates FindDialogStates(const QString& textToFind, bool replacing, bool regularExpression);

// A history list with the text at its top, an equal older entry removed;
// an empty text leaves it as it is.
QStringList HistoryWithText(const QStringList& history, const QString& text);
