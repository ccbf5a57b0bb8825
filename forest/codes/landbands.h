#pragma once
// The bands that sort a numeric land code into stand groups, non-forest
// land, other land and other areas.
#include <QString>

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
