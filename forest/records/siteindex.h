#pragma once
// Site index of a species in its two scales (absolute: the expected height
// at the reference age, even numbers; relative: classes 1 to 9) and the
// smaller computed attributes of species, storeys and stand groups that
// reports and checks read. All are published as columns by the names in
// the comments.
#include "forest/codes/sqltable.h"
#include "forest/element/columns.h"
#include "forest/records/computedcolumn.h"
#include "forest/records/records.h"

// ---- species (d must not be null) ----

// BON_A write: 1 ... 9 is a relative class (SetBON_RVyhl); any other value
// is stored as the absolute index.
void SetBON_A(TDrevina* d, qint32 v);
// BON_RVyhl write: outside 0 ... 9 stores BON_A := 0; otherwise the
// absolute index of that class for the species' growth type (0 for a code
// of five or more characters or a type without classes).
void SetBON_RVyhl(TDrevina* d, qint32 v);
// The relative class of the stored BON_A: 0 for growth types 13 and 14, a
// BON_A outside 10 ... 50 and codes of five or more characters.
qint32 BON_RVyhl(TDrevina* d);
// The relative class by the class table for the storey's VEK and BON_A.
qint32 BON_R(TDrevina* d);
// An even BON_A within its growth type's range (0 only for types 13, 14).
bool BON_AvPoradku(TDrevina* d);
// The absolute index whose height curve fits VYSKA at the storey's VEK best.
qint32 BON_AVypoctena(TDrevina* d);
// The best fit lies less than 2 m from VYSKA (true when no fit is made).
bool VyskaAVekVPoradku(TDrevina* d);
// Decimal BON_A, empty for 0; writing stores the text's digits (0 for none).
QString BON_A_XML(TDrevina* d);
void SetBON_A_XML(TDrevina* d, const QString& text);
// Decimal stored BON_R, empty for 0; writing stores the text's digits.
QString BON_R_XML(TDrevina* d);
void SetBON_R_XML(TDrevina* d, const QString& text);
// VYSKA / TLOUSTKA; 1 without a diameter.
double StihlKoef(TDrevina* d);
// The growth type of the species code.
qint32 drevTaxTab(TDrevina* d);
// IMISE write: "0/1" (blanks ignored) stores "01"; anything else as given.
void SetIMISE(TDrevina* d, const QString& v);

// ---- storey, areal record, stand group ----

// (VEK + 9) div 10.
qint32 VekovyStupen(TEtaz* e);
// The normalised storey mark of VekovyStupen followed by ETAZ's letters.
QString EtazPodleVeku(TEtaz* e);
// The name of the stock-determination method M_Z_ZASOBY (TB_ZJZ).
QString M_Z_ZASOBY_nazev(TEtaz* e);
// CIL_HS in decimal, at least two digits.
QString CHS(TLesniPlosnyPrvek* p);
// "A" when the stand's PAS_OHR is "A" or "B" or its categories (overlaps
// included, blanks removed) are neither empty nor "10"; otherwise "N".
QString DAN_Vypoctena(TPorostniSkupina* g);

// ---- code-table lookups of the storey and stock tables ----

// The first two characters of the mark, blanks removed ("0" when nothing
// is left), as an integer; -2 when that is no number.
qint32 CisloEtazeZOznaceni(const QString& mark);
// NKOD of the row whose CKOD is the species code, in the species code list
// the record reaches, blanks removed ("0" when nothing is left), as an
// integer; -1 on any failure.
qint32 CisloDreviny(TElement* record, const QString& code);
// ZASOBA of the row whose TVL equals the key in the table; -1 on any failure.
qint32 ZasobaTypuLesa(TMujTFDQueryTTable table, const QString& key);

// ---- column routines ----

void WriteBON_A(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadBON_RVyhl(TElement* record, const TColumnDef& col);
void WriteBON_RVyhl(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadBON_R(TElement* record, const TColumnDef& col);
TPropValue ReadBON_A_XML(TElement* record, const TColumnDef& col);
void WriteBON_A_XML(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadBON_R_XML(TElement* record, const TColumnDef& col);
void WriteBON_R_XML(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteIMISE(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadCHS(TElement* record, const TColumnDef& col);
