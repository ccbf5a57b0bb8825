#pragma once
// The power routine of the mensuration formulas: exact products for the small integer
// exponents, exp and ln otherwise, and for bases in (0, 1] the reciprocal
// form that flushes tiny results to 0 and caps huge ones at 1e30. A negative
// base lies outside its domain (NaN for a fractional exponent); callers turn
// that into "no value".
double RaiseToPower(double base, double exponent);
// The extended-precision twin; a negative base gives the signed cube root
// for the exponent 1/3.
long double RaiseToPowerExt(long double base, long double exponent);
