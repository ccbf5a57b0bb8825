#pragma once
// Notes of stands and stand groups from the unit's assignment tables: the
// TEXT column of the separate tables (PorPO ... PorNPR, PorKtg, PorZvl) and
// the Poznamka column of KategPor go into the stand's note POR_TEXT and the
// stand group's note PSK_TEXT, never twice. A text counts as contained when
// it occurs in the note with every blank removed from both; a text empty
// without its blanks adds nothing.
//
// A stand group's note is a plain note optionally followed by tagged tails
// " NMD:" text and " DTO:" text (read apart by Poznamka_Text, NMD_Text and
// DTO_Text).
//
// Land parts (non-forest, other land, other parts) have no note of their
// own: a text of a separate table keyed to a land part is not taken, and
// a KategPor note keyed to a land part is appended (after two blanks, when
// not yet contained) to the note POR_TEXT of the stand that owns it; the
// land part's kind code is left alone.
//
// The tables are read as unitfill.h reads them (ranges only, every range
// cancelled afterwards, a missing table reported).
#include "forest/element/columns.h"

#include <QString>

class TElement;
class TLesniPlosnyPrvek;
class TPorost;
class TPorostniSkupina;

namespace dx::unitnotes {

// ---- separate tables ----------------------------------------------------------------------

// The TEXT of the first row of the place found in PorPO (PorPP, PorPR,
// PorSCHU, PorNP, PorCHKO): a row of the stand or above goes into the
// stand's note (text + " "; the stand marked edited), a row keyed to the
// element into a stand group's note (the group not marked edited).
void DoplnPODlePorTEXT(TLesniPlosnyPrvek* element);
void DoplnPPDlePorTEXT(TLesniPlosnyPrvek* element);
void DoplnPRDlePorTEXT(TLesniPlosnyPrvek* element);
void DoplnSCHUDlePorTEXT(TLesniPlosnyPrvek* element);
void DoplnNPDlePorTEXT(TLesniPlosnyPrvek* element);
void DoplnCHKODlePorTEXT(TLesniPlosnyPrvek* element);
// The TEXT of the rows of PorEVL (PorNPP, PorNPR). With wholeCompartment:
// the rows of the stand, sub-compartment, compartment and unit places into
// the stand's note (" " + text) and the rows keyed to a stand group into
// its note, each note marked edited when it changed. Without: the rows of
// the most specific place, into the group's note (text + " ") when they
// are keyed to it, else into the stand's note, which is then marked edited
// even when every text was there already.
void DoplnEVLDlePorTEXT(TLesniPlosnyPrvek* element, bool wholeCompartment);
void DoplnNPPDlePorTEXT(TLesniPlosnyPrvek* element, bool wholeCompartment);
void DoplnNPRDlePorTEXT(TLesniPlosnyPrvek* element, bool wholeCompartment);
// PO, PP, PR, SCHU, NP, CHKO, EVL, NPP, NPR, the lists with the unit's
// CelOddZahrn.
void DoplnOchrPrirText(TLesniPlosnyPrvek* element);
// DoplnOchrPrirText on every areal record of the stand.
void DoplnOchrPrirText(TPorost* stand);
// The TEXT of PorKtg (PorZvl) into the stand's note: with the unit's
// CelOddZahrn of every stand place (" " + text), else of the most specific
// one (text + " "); the stand marked edited when the note changed. ask is
// not used.
void DoplnKTGDlePorText(TPorost* stand, bool ask = false);
void DoplnZVLDlePorText(TPorost* stand, bool ask = false);

// ---- KategPor ----------------------------------------------------------------------------

// The Poznamka of the KategPor rows of the element's place (as the fill of
// protection from KategPor finds them) into the notes, each after two
// blanks when not yet in the note (plain substring test): a row keyed to a
// stand group into its note, to a land part into the stand's note, a row
// of the whole stand or above into the stand's note. A row keyed to any
// other kind of element shows "Chyba u plošného prvku". The element is
// marked edited when the stand's note changed (and the stand too, so that
// the note is saved); a group whose note changed is marked edited.
void DoplnPoznamkuDleKategPor1(TLesniPlosnyPrvek* element);
// DoplnOchrPrirText when the unit fills from the separate tables, else
// DoplnPoznamkuDleKategPor1.
void DoplnPoznamkuDleKategPor(TLesniPlosnyPrvek* element);
// With the separate tables DoplnZVLDlePorText and DoplnKTGDlePorText
// first; then DoplnPoznamkuDleKategPor on every areal record.
void DoplnPoznamkuDleKategPor(TPorost* stand);

// The Poznamka values of the stand's most specific KategPor place, each
// followed by ";" unless it ends with one; empty without a code-list
// object or without that column. The range used is cancelled.
QString Texty_Z_KategPor(TPorost* stand);
// Adds those items to POR_TEXT as ";"-separated items not yet present
// (";" + item + ";"), without a leading ";"; the stand is not marked
// edited. Nothing happens when there are none.
void Texty_Z_KategPor_do_Poznamky(TPorost* stand);

// ---- notes of a stand group ------------------------------------------------------------------

// The plain note: the text before the first "NMD:" and, within it, before
// a "DTO:"; the whole note when neither tag occurs.
QString Poznamka_Text(TPorostniSkupina* group);
// The text after the first "NMD:" up to a following "DTO:"; empty without
// "NMD:".
QString NMD_Text(TPorostniSkupina* group);
// Adds the text to the group's note before its tagged tails (rewritten
// NMD first, then DTO) unless the note holds it; a note that would be 1024
// characters or longer is refused with the message "Do poznámky skupiny "
// + label + " nelze přidat." and stays as it was.
void PridejPoznamku(TPorostniSkupina* group, const QString& text);

// ---- column routines -------------------------------------------------------------------------

// TPorost
TPropValue ReadTextyZKategPor(TElement* record, const TColumnDef& col);
// TPorostniSkupina: PRIDPOZN reads empty and adds on writing.
TPropValue ReadNothingText(TElement* record, const TColumnDef& col);
void WriteGroupPridpozn(TElement* record, const TColumnDef& col, const TPropValue& value);

}  // namespace dx::unitnotes
