#pragma once
// Values the forest records derive from code lists combined with fixed
// rules: the natural forest type (PLT) of a forest type (LT) in a natural
// forest region, the target management set of a forest type by the decree
// table, the increments of the growth tables, the relative site class of a
// species, and volumes over and under bark.
//
// Integers are rounded to the nearest, halves to even.
#include "forest/codes/sqltable.h"

#include <QString>

// Whether a species code names a softwood (needle-leaved) species: spruce,
// pine, larch, fir or Douglas fir by the growth type of the species tables
// (types 0-3 and 12, synonyms normalised first); false for every other
// code, one the species tables lack included. The one rule of the
// softwood/hardwood split: the bark conversions below, a species'
// Jehlicnaty and its dead-tree codes SOJ/SOL all use it.
bool IsSoftwoodSpecies(const QString& code);

// Volume over bark to under bark: x 0.90909 for softwoods, x 0.86956
// otherwise (1/1.1 and 1/1.15 to five decimals), rounded. A value converted
// there and back need not come back exactly. Results beyond the integer
// range saturate.
int ConvertToUnderBark(int value, const QString& code);
// Under bark to over bark: the same factors, divided.
int ConvertToOverBark(int value, const QString& code);

// Relative site class (1-9) of a species of the given age and absolute site
// class from the fixed class table; 0 for an absolute site class outside
// 10-41. Species without a growth model count as spruce, "OS" as birch.
int GetRelSiteClassFromTable(const QString& code, int age, int absoluteSiteClass);

// The growth table (keyed by "DR_ZKR", "BONITA", "VEK", "VEK_PRED") is
// searched under the representative species of the code's group ("SM",
// "BO", "BK", "DB" or "XXX"):
//   current increment: the nearest row at (species, site class, decade of
//     the age up to 120, decade + 5), field "BEZNPRIR";
//   mean increments: the nearest row at (species, site class, decade at
//     least 40, rotation in fives up to 130), "Z_HR_H" and "CELKPROD"
//     divided by that rotation and rounded; both 0 for a rotation below 5.
// With underBark set the three values are converted under bark. The table
// is opened when it is closed; its errors (not openable, a missing field)
// reach the caller. Without a table all three are 0.
void LookupGrowthTableIncrements(TMujTFDQueryTTable growthTable, const QString& code, int age,
    int absoluteSiteClass, int rotation, bool underBark, int& currentIncrement, int& meanIncrementMainStand,
    int& meanTotalIncrement);

// The natural forest type of a forest type in a natural forest region and
// sub-region from the table of forest types to natural forest types (keyed
// by "LT" and "PLO", result "PLT"). The forest type is taken blank-free,
// upper-cased and cut to three characters. Rows of the forest type are
// ranked: exact type and sub-region first, then exact type and region,
// then rows whose stored type contains it with the sub-region, with the
// region, rows of the exact type whose PLO contains the region, rows that
// contain the type with a PLO containing the region, and finally the first
// row that contains the type at all; the last row of the best rank wins.
// When no row answers: "3K-" for a type shorter than three characters,
// else its first two characters + "-". An empty forest type, or a table
// that is missing or cannot be opened, gives an empty result.
void FindPLTForLT(const QString& forestType, const QString& region, const QString& subRegion, QString& plt,
    TMujTFDQueryTTable pltTable);
// FindPLTForLT; an empty answer becomes the first two characters of the
// forest type as given + "-"; the result is then generalised.
void GetPLTForLT(const QString& forestType, const QString& region, const QString& subRegion, QString& plt,
    TMujTFDQueryTTable pltTable);
// A code cut to three characters; one of the natural forest types that
// are not kept apart ("2Kh", "9Zg" ...; exact case) becomes its first two
// characters + "-".
QString GeneralizePLT(const QString& code);

// The target management set the decree table gives for the forest type in
// the forest vegetation zone (no main species); 0 when no row has the type.
// The table argument is not consulted.
int GetCilHSForLTByDecree(const QString& forestType, int zone, TMujTFDQueryTTable table = {});
