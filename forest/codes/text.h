#pragma once
// Text helpers of the forest modules: blank and character clean-up, digit
// filters, padding, splitting at separators, delimited lists, note texts and
// SQL date literals.
//
// A blank is U+0020; to trim is to remove leading and trailing blanks.
#include "core/text/textutils.h"  // DigitsToIntSafe

#include <QString>

// separator+item+separator occurs in separator+list+separator.
bool IsItemInDelimitedList(QChar separator, const QString& item, const QString& list);
QString RemoveTrailingChar(const QString& text, QChar c);   // one occurrence
QString RemoveTrailingChars(const QString& text, QChar c);  // all trailing ones
QString RemoveChar(const QString& text, QChar c);
QString RemoveSpaces(const QString& text);
QString RemoveSpacesOrZero(const QString& text);  // "0" when nothing is left
QString KeepAlphanumeric(const QString& text);    // A-Z a-z 0-9
QString KeepLetters(const QString& text);         // A-Z a-z
QString KeepDigits(const QString& text);          // trimmed, 0-9
QString KeepDigits1To9(const QString& text);      // trimmed, 1-9
QString TrimDigitsOrZero(const QString& text);    // trimmed, 0-9, "0" when none
QString DigitsOrZero(const QString& text);        // 0-9, "0" when none
// The text unchanged when the number its digits form is not 0, else empty.
QString NonZeroNumberTextOrEmpty(const QString& text);
bool IsDigitsOnly(const QString& text);
bool IsDigitsAndSlashes(const QString& text);
bool IsLettersSpacesDashes(const QString& text);  // empty gives true
bool StartsWithAOrT(const QString& text);
QString CommaToDot(const QString& text);
QString CommaToDotOrNull(const QString& text);  // "" -> "null"
QString DoubleApostrophes(const QString& text);
QString ReplaceAllText(const QString& text, const QString& oldText, const QString& newText);
QString PadLeft(const QString& text, int length, QChar c);
QString PadRight(const QString& text, int length, QChar c);
// Parts around the first separator; the whole text and "" when absent.
void SplitAtFirst(const QString& text, const QString& separator, QString& before, QString& after);
QString InsertBeforeFirst(const QString& text, const QString& separator, const QString& insert);
QString InsertAfterFirst(const QString& text, const QString& separator, const QString& insert);
QString InsertBeforeLastChar(const QString& text, QChar c, const QString& insert);
QString TextAfterFirst(const QString& text, const QString& substring);
QString TextAfterFirstChar(const QString& text, QChar c);
QString TextBeforeFirstChar(const QString& text, QChar c);
QString TextBeforeLastChar(const QString& text, QChar c);
QString TextAfterLastChar(const QString& text, QChar c);
// Line wrapping: splits at the last separator that starts at or before the
// position (1-based), dropping the separator; at the position itself when
// there is none.
void SplitAtLastBefore(
    const QString& text, const QString& separator, int position, QString& before, QString& after);
// Items blank-stripped, empty ones and repeats dropped, order kept.
QString RemoveDuplicateListItems(QChar separator, const QString& list);
bool IsHigherCode(const QString& first, const QString& second);
// A note cut to 135 characters with its "@$&" line-break markers blanked.
QString PrepareNoteText(const QString& note);
// "day.month.year[ time]" -> "'05-LED-2020'"; "null" without two dots or
// with a month outside 1-12. A month that is no number raises Exception.
QString DateToSqlMonthLiteral(const QString& text);
