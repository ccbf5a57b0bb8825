#pragma once
// The procedures of the script language that compute a text value:
// comparisons of numbers and date-times, the current date and time,
// rounding and angles, string operations, code-page conversion, digests,
// sums and averages of a property over an entity's children and the colour
// of a palette index. They follow the calling convention of the element
// procedures (elementprocs.h); Result is the call's value. Numbers are
// written in the general format with the program's decimal separator and
// read back from texts with either separator. None raises an error of its
// own: a missing or wrong argument gives "0", an empty text or the
// unchanged input.
#include "core/tools/tool.h"

#include <QDateTime>

class TStringListElement;

// ---- the computations behind them ----

// Rounds half away from zero to a multiple of 10 to the power digit, digit
// taken as a signed byte (-2 rounds to hundredths, 2 to hundreds).
double RoundToDigit(int digit, double value);
// The angle brought into 0 to 2 pi as the angle procedures do: the
// magnitude less whole turns, a negative angle measured back from 2 pi
// (2 pi stays 2 pi, -2 pi becomes 0).
double AngleTo2Pi(double value);
// The first run of digits in the text as a whole number without leading
// zeros, with the minus sign written right before it; "0" when there is no
// digit or the number does not fit a 32-bit integer.
QString LeadingIntegerText(const QString& text);
// The date-time as the pattern gives it: d dd ddd dddd, m mm mmm mmmm
// (minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm
// and a/p, letters in either case; text in quotes and every other
// character kept as it stands.
QString FormatDateTimePattern(const QString& pattern, const QDateTime& when);
// Days since 30 December 1899, the fraction the time of day.
double DateTimeToNumber(const QDateTime& when);
// The text converted between the code pages named by cp1 and cp2 (lower
// case; see TConvertCodePage).
QString ConvertCodePageText(const QString& text, const QString& cp1, const QString& cp2);

// ---- the procedures ----

// 0 when V1 and V2 agree within Epsilon, -1 when V1 is smaller, else 1.
class TCompareValue : public TResultTool {
    KAVRA_CLASS(TCompareValue, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TCompareValue>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    double V1 = 0, V2 = 0, Epsilon = 0;
};

// 0 when T1 and T2 lie less than a millisecond apart, -1 when T1 is
// earlier, else 1.
class TCompareDateTime : public TResultTool {
    KAVRA_CLASS(TCompareDateTime, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TCompareDateTime>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    double T1 = 0, T2 = 0;
};

// The current local date and time in Format ("d.m.yyyy" when empty; "I"
// the date-time number).
class TNow : public TResultTool {
    KAVRA_CLASS(TNow, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TNow>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString Format;
};

// aValue (or the value of a float element Input, which takes the result)
// rounded to aDigit.
class TRoundTo : public TResultTool {
    KAVRA_CLASS(TRoundTo, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TRoundTo>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    double aValue = 0;
    qint32 aDigit = 0;
};

// aValue (or the value of a float element Input, which takes the result)
// brought into 0 to 2 pi.
class TAngle22PI : public TResultTool {
    KAVRA_CLASS(TAngle22PI, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TAngle22PI>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    double aValue = 0;
};

// The arguments joined, after the value of a string element Input, which
// takes the joined text.
class TCat : public TResultTool {
    KAVRA_CLASS(TCat, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TCat>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString Joined;
};

// The first run of digits of aString (or of a string element Input) as a
// whole number (LeadingIntegerText).
class TStringToInteger : public TResultTool {
    KAVRA_CLASS(TStringToInteger, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TStringToInteger>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString aString;
};

// The left (aStart 0) or right (1) part of aString around the first
// delimiter (the first character of aDelimiter, "=" when empty), trimmed.
class TStringToDelimiter : public TResultTool {
    KAVRA_CLASS(TStringToDelimiter, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TStringToDelimiter>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString aString, aDelimiter;
    qint32 aStart = 0;
};

// aCount characters of aString from the 1-based position aStart.
class TStringCopy : public TResultTool {
    KAVRA_CLASS(TStringCopy, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TStringCopy>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString aString;
    qint32 aStart = 0, aCount = 0;
};

// Text in upper case.
class TUpperCase : public TResultTool {
    KAVRA_CLASS(TUpperCase, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TUpperCase>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString Text;
};

// aString with every OldPattern (case ignored) replaced by NewPattern.
class TStringReplace : public TResultTool {
    KAVRA_CLASS(TStringReplace, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TStringReplace>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString aString, OldPattern, NewPattern;
};

// aString with the name of each item of TranslateTable (case ignored)
// replaced by its value, item after item.
class TStringTranslate : public TStringReplace {
    KAVRA_CLASS(TStringTranslate, TStringReplace)
public:
    static void DescribeClass(TClassBuilder<TStringTranslate>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    // The tool's first string list child, made empty when there is none.
    TStringListElement* TranslateTable();
    // Takes a copy of the list's items in place of the table's.
    void SetTranslateTable(TStringListElement* list);
};

// Text converted from the code page CP1 to CP2.
class TConvertCodePage : public TResultTool {
    KAVRA_CLASS(TConvertCodePage, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TConvertCodePage>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString Text, CP1, CP2;
};

// The MD5 or SHA-1 digest of aString in lower-case hexadecimal.
class THashString : public TResultTool {
    KAVRA_CLASS(THashString, TResultTool)
public:
    static void DescribeClass(TClassBuilder<THashString>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString HashType, aString;
};

// The sum of a property over the children of the entity Input.
class TSumProperty : public TResultTool {
    KAVRA_CLASS(TSumProperty, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TSumProperty>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString PropertyToSum;
    qint32 Digit = 0;
};

// The average (weighted when PropertyToWeight is given) of a property over
// the children of the entity Input.
class TAverageProperty : public TResultTool {
    KAVRA_CLASS(TAverageProperty, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TAverageProperty>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString PropertyToAverage, PropertyToWeight;
    qint32 Digit = 0;
};

// The direction (0 to 2 pi) of the sum of the children's vectors.
class TSumVectors : public TResultTool {
    KAVRA_CLASS(TSumVectors, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TSumVectors>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    QString PropertyToAngle, PropertyToValue;
    qint32 Digit = 0;
};

// The colour of a palette index as a decimal number: the RGB colour, or
// with WinOrvik the direct 15-bit form.
class TPaletteColorToRGB : public TResultTool {
    KAVRA_CLASS(TPaletteColorToRGB, TResultTool)
public:
    static void DescribeClass(TClassBuilder<TPaletteColorToRGB>& b);
    QString NumberToPropertyName(int number) override;
    void DoIt() override;
    qint32 aColor = 0;
    bool WinOrvik = false;
};

void RegisterValueProcedureClasses();
