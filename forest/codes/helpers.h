#pragma once
// Free functions every forest module calls: text clean-up and the
// normalisation of forest-record codes (species, storey, stand-group,
// forest-type codes), small number helpers, the power routines the
// mensuration formulas rest on, the Czech 8-bit encodings, INI and
// computer-name access, stale Paradox lock files, and the bands that sort a
// numeric land code.
//
// A blank is U+0020; to trim is to remove leading and trailing blanks.
// Rounding to an integer is to the nearest, halves to even.
#include "forest/mensuration/power.h"
#include <QString>
#include <QStringList>

class QObject;

// ---- Text and code helpers ------------------------------------------------------

// separator+item+separator occurs in separator+list+separator.
bool IsItemInDelimitedList(QChar separator, const QString& item, const QString& list);
QString RemoveTrailingChar(const QString& text, QChar c);    // one occurrence
QString RemoveTrailingChars(const QString& text, QChar c);   // all trailing ones
QString RemoveChar(const QString& text, QChar c);
QString RemoveSpaces(const QString& text);
QString RemoveSpacesOrZero(const QString& text);             // "0" when nothing is left
QString KeepAlphanumeric(const QString& text);               // A-Z a-z 0-9
QString KeepLetters(const QString& text);                    // A-Z a-z
QString KeepDigits(const QString& text);                     // trimmed, 0-9
QString KeepDigits1To9(const QString& text);                 // trimmed, 1-9
QString TrimDigitsOrZero(const QString& text);               // trimmed, 0-9, "0" when none
QString DigitsOrZero(const QString& text);                   // 0-9, "0" when none
// The text unchanged when the number its digits form is not 0, else empty.
QString NonZeroNumberTextOrEmpty(const QString& text);
// The digits of the text as one integer; 0 when none or too large.
int DigitsToIntSafe(const QString& text);
bool IsDigitsOnly(const QString& text);
bool IsDigitsAndSlashes(const QString& text);
bool IsLettersSpacesDashes(const QString& text);             // empty gives true
bool StartsWithAOrT(const QString& text);
QString CommaToDot(const QString& text);
QString CommaToDotOrNull(const QString& text);               // "" -> "null"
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
void SplitAtLastBefore(const QString& text, const QString& separator, int position, QString& before,
                       QString& after);
// Items blank-stripped, empty ones and repeats dropped, order kept.
QString RemoveDuplicateListItems(QChar separator, const QString& list);
bool IsHigherCode(const QString& first, const QString& second);
// A note cut to 135 characters with its "@$&" line-break markers blanked.
QString PrepareNoteText(const QString& note);
// "day.month.year[ time]" -> "'05-LED-2020'"; "null" without two dots or
// with a month outside 1-12. A month that is no number raises Exception.
QString DateToSqlMonthLiteral(const QString& text);

// ---- Forest-code normalisers ------------------------------------------------------

void NormalizeDrevinaCode(QString& code);
QString NormalizeDrevinaCodeCopy(const QString& code);
void NormalizeEtazMark(QString& mark);
// The mark normalised with its blanks removed first.
QString NormalizeEtazMarkCopy(const QString& mark);
QString NormalizeEtazMarkBlankZero(const QString& mark);
QString NormalizePSKMark(const QString& mark);
void NormalizeOblastCode(QString& code);
void NormalizeCode3(QString& code);
bool IsLesTypCode(const QString& text);
bool IsEtazMark(const QString& text);
bool IsEtazMarkList(const QString& text);

// ---- Number helpers ------------------------------------------------------------------

int MaxInt(int a, int b);
int MinInt(int a, int b);
bool SameValueToDecimals(int decimals, double a, double b);
double RoundTo6Decimals(double x);
double RoundToPowerOf10(int exponent, double x);
double Log10(double x);
// Blanks removed; "" gives 0; otherwise TextToFloat.
double StrToFloatNoSpaces(const QString& text);

// ---- Encodings (texts hold one Windows-1250 character per byte) ---------------------

QString RemoveCzechDiacritics(const QString& text);
QString ConvertCP852ToAnsi(const QString& text);
QString ConvertAltCzechToAnsi(const QString& text);
QString DecodeHexCzechLetters(const QString& text);

// ---- System helpers -------------------------------------------------------------------

void Beep32Times();
void ShowMessageAfterBeeps(const QString& text);
// Puts the text into an edit control (any object with a "text" property;
// repainted when visible), then lets pending messages run.
void ShowStatusText(const QString& text, QObject* edit);
// The file version of the running program.
QString GetExeFileVersion();

// ---- Bands of numeric land codes ------------------------------------------------------------
//
// A land code that is not a number (after trimming) is a stand-group code,
// as is a number below the first bound; [B1, B2) are non-forest land (BZL),
// [B2, B3) other land (JP), B3 and above other areas (OST). Stand-group
// marks are at most two digits, so the defaults are 100, 200 and 300.

void GetLandCodeBands(int& b1, int& b2, int& b3);
// Ascending bounds (b1 <= b2 <= b3, none negative) replace the current
// ones; false, with nothing changed, otherwise.
bool SetLandCodeBands(int b1, int b2, int b3);
bool IsNumberBelowBand1(const QString& code);
bool IsNumberInBand1(const QString& code);
bool IsNumberInBand2(const QString& code);
bool IsNumberInBand3(const QString& code);
