#pragma once
// Reshaping a compartment delivered in a form the plan does not use: stands
// moved into sub-compartments of their own, stand numbers taken from the
// sub-compartment letters, the empty rows the data-entry grids expect,
// several non-forest records of one kind and cadastral area merged into
// one; and the counts the print layout needs.
//
// Records created here are new records (appended by the next save);
// records that go (a split sub-compartment, merged non-forest rows) go
// through the deletion sets, so the next save deletes their stored rows and
// a reload shows no duplicates. A stand moved to a new sub-compartment is
// saved under it as a new row with everything below it, while the old
// sub-compartment's row goes with the rows that were below it, so after a
// save each stand is stored once, under its new sub-compartment. None of
// the operations sets an edited flag.
#include <QtGlobal>

class TOddeleni;
class TPorost;

// With two or more sub-compartments: "V oddeleni <ODD> je vice dilcu" and
// nothing else. With exactly one: every stand of it gets a sub-compartment
// of its own, whose DIL is the stand's POR upper-cased, and the old
// sub-compartment goes. A compartment without sub-compartments is left as
// it is.
void vytvorDilceDlePorostu(TOddeleni& o);
// The same on the first sub-compartment, without the count test; the other
// sub-compartments stay as they are. Nothing without sub-compartments.
void doplnDilceKPorostum(TOddeleni& o);
// Each stand's POR := its sub-compartment's DIL in lower case (a blank DIL
// leaves POR alone). A sub-compartment holding more than one stand keeps
// their designations and is reported: they would all get the same one.
void PorostyDleDilcu(TOddeleni& o);
// Each stand gets an empty non-forest record (numbered 1, as a stored
// non-forest row numbered 0 is refused when read back), other-land record
// (JP_DRUH "DJ") and other-area record where it has none of the kind; each
// storey an
// empty species and afforestation row where it has none; each species an
// empty damage row where it has none. A second run adds nothing.
void DoplnDrevineRadkyDoHolin(TOddeleni& o);
// In each stand, separately for non-forest land, other land and other
// areas: records of the same number and cadastral area (KU_KOD) are merged
// into the first of them, whose area, Plocha0 and Vymera become the sum of
// the areas as read; the others go through the deletion sets.
void SectiBezlesiaJP(TOddeleni& o);
// Non-forest land and other-land records of every stand.
qint32 pocetBeslesiaJP(TOddeleni& o);

// Stand groups + non-forest land + other land + other areas of the stand.
qint32 PocetSkupinBezlaJPaOst(TPorost& p);
// The largest of the counts of non-forest land, other land and other areas.
qint32 NejvyssiPocetzBzlJPOst(TPorost& p);
