#pragma once
// Height-growth curves of the growth tables and their inversions.
//
// Given a species, an age (years) and a site index (the mean height at age
// 100, in metres) the curves give the mean height; given an age and a
// height the searches find the site index. Three families live side by
// side:
//   - a Chapman-Richards curve in four parameterisations (models 1-4) for
//     the species kinds 0 spruce, 1 pine, 4 oak and 5 beech;
//   - a Chapman-Richards curve whose asymptote, rate and shape are
//     fifth-degree polynomials of the site index, for the species types
//     0-12 (types 13 and 14 have no curve);
//   - one Korf-type curve.
// Every curve passes through the site index at age 100.
//
// Out-of-domain input never yields NaN or infinity. The Chapman-Richards
// and Korf curves answer no value for it (a site index at or above the
// curve's asymptote, a negative site index, an age the curve is not
// defined at, an unknown model or kind); the polynomial curve keeps its
// convention that 0 means "no height". All functions are pure.
#include <optional>

class QString;

// ---- Chapman-Richards by species kind --------------------------------------------

// Height at the age for the site index. Age 0 gives 0. No value for a model
// outside 1-4, a kind other than 0, 1, 4, 5, a negative age, a negative
// site index, or a site index at or above the model's asymptote.
std::optional<double> ComputeHeightChapmanRichards(int age, int model, int kind, double siteIndex);
// The site index whose curve reaches the height at the age: a bisection
// from 30 with steps 12, 6, 3 ... that ends once the heights agree within
// 0.001 or the step is 0.001 or less. A trial site index the curve has no
// value for (at or beyond the asymptote) counts as too high. No value for
// an unknown model or kind or a height that is not a finite number.
std::optional<double> FindSiteIndexChapmanRichards(int age, int model, int kind, double height);

// ---- Chapman-Richards with polynomial parameters --------------------------------

// Height for species type 0-12; the site index is clamped into the type's
// range first. 0 for types 13, 14 and any other value, for a negative age
// and for a site index that is not a finite number.
double ComputeHeightFromSiteIndexPoly(int type, int age, double siteIndex);
// GetGrowthSpeciesType of the code, then ComputeHeightFromSiteIndexPoly.
double ComputeHeightForSpeciesCode(const QString& code, int age, double siteIndex);
// Twelve rounds of bisection within the type's range; lastDifference
// receives the height minus the curve's height of each round (the last
// one stays). The result is the site index reached when the last round's
// heights agree within 0.1, else that site index scaled by height / curve
// height. Types 13 and 14 give 0 and leave lastDifference alone; a curve
// height of 0 (age 0 or below) cannot be scaled and gives 0 too.
double FindSiteIndexFromHeightPoly(int type, double& lastDifference, int age, double height);
// The even site index of the type's range (tried in rising order, the first
// of equally good ones wins) whose curve is nearest to the height at the
// age; smallestDifference receives that distance. 0 for species types 13
// and 14 and for ages below 8 (smallestDifference then left alone).
int FindSiteIndexFromAgeHeight(const QString& code, int age, int height, double& smallestDifference);

// ---- Korf curve --------------------------------------------------------------------

// Height at the age for the site index. No value for an age of 0 or below,
// a negative site index or one at or above the asymptote (about 142.6 m).
std::optional<double> ComputeHeightKorf(int age, int siteIndex);
// The even site index 16-44 whose Korf height at the age is nearest to the
// height (a later one only when strictly nearer); 0 when none comes within
// 500 m or the curve has no value at the age.
int FindSiteIndexKorf(int age, double height);

// ---- Relative site classes ---------------------------------------------------------

// (top - site index) / 2 limited to 1-9, unrounded; the top is the type's
// best class (spruce 36, pine 32 ... Douglas fir 40). 0 for types 13, 14,
// any other value and a site index that is not a finite number.
double AbsToRelSiteClass(int type, double siteIndex);
// top - 2 * class; 0 for types 13, 14 and any other value.
double RelToAbsSiteIndex(int type, double relativeClass);
