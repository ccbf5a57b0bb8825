#pragma once
// Site types, forest regions and vegetation zones of stands: the forest
// type LT, the site-type series SLT, the natural forest type PLT and the
// vegetation zone LVS of the areal records, the natural forest region
// LES_OBL and sub-region LES_PODOBL of a stand; how the codes are
// normalised when written and read, the natural forest type derived from
// the forest type, the prevailing codes of a stand or a compartment by
// area, the stand-type letter of a site-type series, the site-type series
// of the non-forest and other land, and two small derived fields of the
// areal and composite records.
#include "forest/element/columns.h"

#include <QString>

class TElement;
class TLesniPlosnyPrvek;
class TLesniSlozenyPrvek;
class TPorost;
class TOddeleni;
class TPorostniSkupina;

namespace dx::site {

// ---- codes --------------------------------------------------------------------------

// The forest type as it is stored when written: blanks removed, the second
// character upper-cased and the fourth lower-cased ("5 s 1" -> "5S1",
// "5s1A" -> "5S1a", "5" -> "5").
QString NormalizedLT(const QString& value);
// Stores the normalised forest type.
void SetLT(TLesniPlosnyPrvek* r, const QString& value);
// The site-type series as read: the stored one when it has at least two
// characters after blanks are removed, otherwise the first two characters
// of the stored forest type (all of it when shorter).
QString SLT(TLesniPlosnyPrvek* r);
// The natural forest region as read: for a unit whose storage keeps the
// codes of the 1999 data (regionCodes99) the first two characters of the stored code and one blank; otherwise
// the stored code.
QString LES_OBL(TPorost* p);
// Region and sub-region are stored normalised (NormalizeOblastCode).
void SetLES_OBL(TPorost* p, const QString& value);
void SetLES_PODOBL(TPorost* p, const QString& value);

// ---- natural forest type from the forest type ------------------------------------------
// The region and sub-region are those of the stand owning the record (none
// outside a stand). "není čísel" when the record reaches no code list.

// In SQLite mode by fd_PLT_LT of the record's SQLite code lists, otherwise
// by TB_PLT_LT (FindPLTForLT with the stored LT).
QString GetPLTdleLT_z_tabulky(TLesniPlosnyPrvek* r);
// GetPLTForLT with TB_PLT_LT; a type that TB_PLT does not name gets "-" as
// its third character.
QString GetPLTdleLT_z_tabulkyAbyVyhovelVorle(TLesniPlosnyPrvek* r);
// The same for the forest type of the exchange form (LT_XML: the stored LT,
// else the prevailing one of the stand, else of the compartment).
QString GetPLTdleLT_z_tabulkyAbyVyhovelVorle_xml(TLesniPlosnyPrvek* r);

// ---- prevailing codes by area -------------------------------------------------------------
// The code whose stand groups cover the largest area (Plocha); of equal
// areas the one met first. A stand's groups are visited in set order; a
// compartment's sub-compartments, their stands and the stands' groups
// likewise, in one walk. The code of a group is its read SLT, its stored
// LT, or for the zone the digit value of the first character of its read
// SLT; groups without a code (zone 0) are not counted. Codes are compared
// exactly as written (5S and 5s differ). Empty text or 0 when no group
// counts.
//
// The areas are summed in a fixed table of kPrevailingSlots codes, with
// nothing allocated per group. When more distinct codes occur, the codes
// beyond the table's room are not counted at all: their groups are
// skipped, and nothing is written outside the table.
constexpr int kPrevailingSlots = 100;
QString Prevladajici_SLT(TPorost* p);
QString Prevladajici_LT(TPorost* p);
qint32 Prevladajici_LVS(TPorost* p);
QString Prevladajici_SLT(TOddeleni* o);
QString Prevladajici_LT(TOddeleni* o);
qint32 Prevladajici_LVS(TOddeleni* o);

// The stand type letter of the group's site-type series (zone digit and
// category letter, letter case as written); "*" for any other pair and for
// a series shorter than two characters.
QString PorostZeSLT(TPorostniSkupina* g);
QString PorostZeSLTCode(const QString& slt);

// ---- land records and small derived fields ---------------------------------------------------

// The site-type series shown for a land record: its own read SLT, else the
// prevailing series of its stand, else of the stand's compartment.
QString LandSLT(TLesniPlosnyPrvek* r);
// CIL_HS := the digits of the text as one number, 0 when it holds none.
void SetCHS(TLesniPlosnyPrvek* r, const QString& value);
// The tending and thinning area of young storeys: over the record's whole
// subtree (walked once; deleted-children sets are not part of it), the
// TV_P and PRO_P of every storey aged 40 years or less.
double VychovaDo40let(TLesniSlozenyPrvek* r);

// ---- column routines (used by recordtables.inc) ------------------------------------------------
void WriteLT(TElement* record, const TColumnDef& col, const TPropValue& value);  // LT, LT_XML
TPropValue ReadSLT(TElement* record, const TColumnDef& col);
TPropValue ReadLES_OBL(TElement* record, const TColumnDef& col);
void WriteRegionCode(
    TElement* record, const TColumnDef& col, const TPropValue& value);  // LES_OBL, LES_PODOBL
// Prevladajici_SLT, Prevladajici_LT, Prevladajici_LVS of a stand or a
// compartment, by the descriptor's name.
TPropValue ReadPrevailing(TElement* record, const TColumnDef& col);
// SLT_BZL, SLT_JP, SLT_XML of the land records; writing stores SLT.
TPropValue ReadLandSLT(TElement* record, const TColumnDef& col);
void WriteStoredSLT(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteCHS(TElement* record, const TColumnDef& col, const TPropValue& value);

}  // namespace dx::site
