#pragma once
// Descriptive texts of stands, storeys and damage: the short composed texts
// that grids, printed documents and exports show for a storey, a species'
// damage and a damage row, the row counts printed layouts reserve, the
// exchange forms of a damage row, and the filling of stand descriptions
// from description records (TOwPopisText, multivalue.h).
//
// Every routine reads the record it is given and the records below it; none
// keeps anything between calls.
#include "forest/element/columns.h"

#include <QString>

class TEtaz;
class TDrevina;
class TPoskozeni;
class TPorostniSkupina;
class TOddeleni;
class TOwPopisText;
class TOwPopisTextMN;

namespace dx::desc {

// ---- storey texts and counts ----------------------------------------------------------

// Every species in set order as its abbreviation (DR_ZKR as read) and its
// share, joined by ", " ("SM80, BK20"); empty without species.
QString PopisZast(TEtaz* e);
// "V" age "Z" stocking and one blank, then for every species a blank, the
// abbreviation, a blank, the share, "%D", the diameter, "H", the height:
// "V45Z9  SM 80%D24H22 BK 20%D18H20".
QString ETAZzkrPopis(TEtaz* e);
// The storey's tag: the unit code of the compartment (0 without a unit),
// "_", the compartment number, the sub-compartment, the stand, the stand
// group without blanks, "_", the storey without blanks ("612345_12a1b_1").
// A missing level above the storey gives 0 or an empty text.
QString TAG_NPN(TEtaz* e);
// The number of species plus, for every species with more than one damage
// row, its damage rows less one.
qint32 PocetRadkuDrevVcetnePoskozeni(TEtaz* e);
// The damage rows of every species of the storey.
qint32 PocetPoskozeniVEtazi(TEtaz* e);

// The last storey of the group whose mark without blanks is longer than one
// character; the first storey when none is; none when the group has no
// storey. The storey belongs to the group.
TEtaz* DvoumistnaEtaz(TPorostniSkupina* g);

// ---- damage texts ---------------------------------------------------------------------

// The kind's name (POSKOZ_D_nazev), " -", the extent, "%".
QString POSKOZ_Slovne(TPoskozeni* p);
// The kind, "-", the extent, "%" ("12-30%").
QString POSKOZ_ciselne(TPoskozeni* p);
// The extent in tens of percent: POSKOZ_R / 10 rounded (halves to even), and
// 1 instead of 0.
qint32 POSKOZ_R10(TPoskozeni* p);
// POSKOZ_R := value x 10 (limited to the integer range).
void WritePOSKOZ_R10(TElement* record, const TColumnDef& col, const TPropValue& value);

// Exchange forms. POSKOZ_D_xml: the kind as decimal text, empty for 0;
// written, the digits of the text as a number through the key POSKOZ_D
// (which renames the row). POSKOZ_R_xml: empty for an extent of 0, else
// POSKOZ_R10; written, POSKOZ_R := the digits as a number x 10.
TPropValue ReadPOSKOZ_D_xml(TElement* record, const TColumnDef& col);
void WritePOSKOZ_D_xml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadPOSKOZ_R_xml(TElement* record, const TColumnDef& col);
void WritePOSKOZ_R_xml(TElement* record, const TColumnDef& col, const TPropValue& value);

// The species' damage rows in set order, leaving out rows whose text is
// empty without blanks: POSKOZ_Slovne joined by "@$&" (the line break of
// multi-line captions), POSKOZ_ciselne joined by "@$&" and by " ".
QString Poskozeni_Slovne_Prelamane(TDrevina* d);
QString Poskozeni_Ciselne_Prelamane(TDrevina* d);
QString Poskozeni_Ciselne_sMezerou(TDrevina* d);

// ---- stand descriptions ---------------------------------------------------------------

// Line n (1 to 9) of a description record decoded from code page 1250; a
// length byte beyond the line's 88 characters reads the 88, never more.
QString PopisRadek(const TOwPopisText& record, int n);

// Appends the matching description record to every stand of the
// compartment: for each sub-compartment, the first record of the set whose
// ODD is the compartment number and whose PORDIL is the sub-compartment's
// DIL; each further match is reported once per stand ("Pro porost ...
// se vyskytuje více textů.") and ignored. Lines 2 to 9 are appended to
// POR_TEXT with their labels; a sub-compartment without a match leaves its
// stands as they are (the record of another sub-compartment is never
// carried over). A missing set does nothing.
void doplnTLHPopisyPorostu(TOddeleni* odd, TOwPopisTextMN* records);

}  // namespace dx::desc
