#pragma once
// Stem volume and growth-table stock: the volume of one stem from its
// breast-height diameter and height, the growth-table stock per hectare of a
// fully stocked stand, the basal area that stock implies, a power-law stock
// for the four main species, the coppice-oak stock table and the share of
// the regeneration period.
//
// Diameters are in cm, heights in m, volumes in m³, stocks in m³ per
// hectare. Integers are rounded half to even. No function here gives a
// negative number, an infinity or NaN: input outside an equation's domain
// gives 0.
#include <QString>

// Height of the diameter measurement; a stem not this tall has no volume.
constexpr double kBreastHeight = 1.3;

// Volume of one stem by the equation of the species' volume type
// (GetVolumeSpeciesType of the first three characters); 0 for species
// without an equation, for a diameter not above 0, a height below breast
// height, and wherever the equation gives no positive number.
void ComputeStemVolume(const QString& code, double& volume, double d, double h);

// Growth-table values of the species' growth type: the mean-stem volume V,
// the reference volume V1 and the table stock Z per hectare. All three are
// 0 for stands too small for the tables (d below 6 or h below 6, unless d is
// at least 10 and h at least 4) and for types 13 and 14; a V the equation
// cannot give (birch below 4.5 m) is 0.
void ComputeTableStockValues(const QString& code, double& v, double& v1, double d, double h,
                             double& z);
// Power-law stock c·h^d·d^e for growth types 0, 1, 4 and 5; 0 for other
// types, a height below breast height and a diameter not above 0.
double ComputeTableStockNew(int type, double h, double d);
// Basal area per hectare (m²) at full stocking: the stems Z/V1 times the
// basal area of the mean stem; 0 when V is 0.0001 or less.
double ComputeTableBasalArea(const QString& code, double d, double h);
// The same with Z from ComputeTableStockNew for growth types 0, 1, 4, 5.
double ComputeTableBasalAreaNew(const QString& code, double d, double h);

// Coppice-oak stock (m³/ha) interpolated in the table for ages 20-89 and
// heights 8-23; 0 outside.
int LookupVymlDubTable(int age, int height);
// Age limited to 20-80; 0 below 8 m; above 22 m extrapolated from the
// 20-22 m difference.
int InterpolateVymlDubTable(int age, int height);
// Percent of the stand in regeneration by age against the rotation age and
// the regeneration period (years, used in decades 1-6; 0 outside).
int LookupProcHSTable(int age, int rotation, int period);
