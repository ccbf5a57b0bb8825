#pragma once
// Fill-ins of the site classification codes of a compartment's areal
// records: the terrain type and terrain group of stand groups, the natural
// forest type PLT, the vegetation zone LVS, the site-type series SLT and the
// forest type LT of non-forest and other land. A code is derived from the
// record's own codes first, then taken as the one prevailing in its stand
// and then in the compartment (sitetypes.h, read afresh for every record,
// so a record filled earlier in the walk counts). A rule that finds no value
// leaves the record's code as it was. None sets an edited flag.
#include <QString>

class TOddeleni;

// The terrain type of a forest type: by its second character A, J, X, Y, Z
// "31"; G, L, R, T, U, V "21"; B, C, D, F, H, I, K, M, O, P, Q, S, W "11";
// none (the type is kept) for E, N and any other character. *clear is set
// when the forest type is shorter than two characters (the type is
// cleared).
const char* TerenniTypDleLT(const QString& lt, bool* clear);
// The terrain group of the terrain type's number; nullptr when the group
// stays as it is, "" when it is cleared.
const char* TerenniSkupinaDleTypu(qint32 terrainType, bool verzeProVRMDolvin);

// TER_TYP of every stand group from its LT.
void DoplnTer_typDleLT(TOddeleni& o);
// Terenni_skupina of every stand group with a terrain type.
void DoplnTskZTerTyp(TOddeleni& o, bool VerzeProVRMDolvin);
// PLT of every stand group, non-forest land and other land record from the
// forest-type table (the second: with a type the table does not name shown
// as such).
void DoplnPLTzLT(TOddeleni& o);
void DoplnPLTzLTAbyVyhovelVorle(TOddeleni& o);
// LVS of stand groups, non-forest land and other land where it is 0: the
// leading digit of LT, else of the site-type series, else the prevailing
// zone. A value marked blue is kept unless menitModre.
void DoplnLVS(TOddeleni& o, bool menitModre);
// SLT of non-forest land and other land where it is missing (empty or
// "NE"): the first two characters of LT, else the prevailing series. A
// value marked blue is kept unless menitModre.
void DoplnSLTDoBZLJP(TOddeleni& o, bool menitModre);
// SLT of non-forest land and other land from LT whatever it was and
// however marked; the prevailing series when that leaves it empty.
void DoplnSLTDoBZLJPvsechno(TOddeleni& o);
// LT of non-forest land and other land where it is missing: the
// prevailing forest type. A value marked blue is kept unless menitModre.
void DoplnLTDoBZLJP(TOddeleni& o, bool menitModre);
