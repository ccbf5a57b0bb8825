#pragma once
// The minimal share of soil-improving and stabilising species (MZD, whole
// per cent) of the storeys of a compartment: fill-ins in several variants,
// the collection of the unit's management-set and forest-type pairs, and the
// two storey functions of the government-decree report. Only storeys that
// must state an MZD (MusiBytMZD) are filled; none of these sets an edited
// flag.
#include "forest/records/records.h"

// MZD := MZDDleHS.
void DoplnMZDDleHS(TOddeleni& o);
// MZD := MZDDleHS where no MZD is stated.
void DoplnMZDKdeNeni(TOddeleni& o);
// MZD := MZDDleHS where the MZD mark is not blue.
void DoplnMZDDleHSkde999aNeniModre(TOddeleni& o);
// MZD := 15 in stand groups with a protection code (PO_KOD > 0) whose
// forest type has more than two characters, the second one R, Q, G or T.
void DoplnMZDvOchrAtypech(TOddeleni& o);
// Where the MZD mark is not blue, by the storey's target set CIL_HSzHS:
// 12, 13: MZD 10, and afforestation above 0.15 ha becomes pine 90 %, oak
// 5 %, birch 5 %; 26, 27: MZD 20, and afforestation above 0.095 ha becomes
// pine 80 %, oak 10 %, birch 10 %; 40, 41: MZD 30. The replaced rows go into
// the storey's deleted-children set (so the next save deletes their rows);
// the new rows share the afforestation area the storey had.
void DoplnMZDSpecialne(TOddeleni& o);

// Adds every management-set and forest-type pair of the compartment's
// storeys that the unit's MZDHospSoubMN (sorted by CISLOHS_LTSLT) lacks, at
// its sorted place. Nothing when the compartment reaches no code-list
// container.
void VyberMzdHsLTADoplndoMZDHospSoubMN(TOddeleni& o);

// The decree's basic share for the storey's target (HSCodeToBaseCilHS of its
// HS); for target 1 the storey's MZDDleHS; 0 for a target the decree does
// not list.
qint32 ZakladniMZDDleCilHS(TEtaz& e);
// The summed share of the storey's species that count for its target (the
// largest one at most basic share + 10) minus the basic share; may be
// negative.
qint32 procentoMZDProVladNariz(TEtaz& e);
