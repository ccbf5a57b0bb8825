#pragma once
// Small number helpers of the forest modules: minimum and maximum, rounding
// and comparison to decimals, decimal logarithm, numbers from texts with
// blanks.
//
// Rounding to an integer is to the nearest, halves to even.
#include <QString>

int MaxInt(int a, int b);
int MinInt(int a, int b);
bool SameValueToDecimals(int decimals, double a, double b);
double RoundTo6Decimals(double x);
// The nearest integer, halves to even; 0 for NaN and infinities, and finite
// values beyond the range limited to it.
qint32 RoundHalfEven(double x);
double RoundToPowerOf10(int exponent, double x);
double Log10(double x);
// Blanks removed; "" gives 0; otherwise TextToFloat.
double StrToFloatNoSpaces(const QString& text);
