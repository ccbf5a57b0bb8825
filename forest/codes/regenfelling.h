#pragma once
// The code lists' regeneration-felling percentage: the share of the stock
// that regeneration felling takes in a decade, by age, rotation and
// regeneration period.

// With k = Round(obnDoba / 10) (halves to even), 0 when k is outside 1 ... 6;
// otherwise the table entry of row (vek - obmyti + 49) div 10, limited to
// 0 ... 7, and column k. Always within 0 ... 100.
int RegenerationFellingPercent(int vek, int obmyti, int obnDoba);
