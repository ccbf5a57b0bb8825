#pragma once
// Exchange forms of record fields: the form in which the forest-plan
// exchange files carry a value when it differs from the stored one
// (decimals with a point and two places, codes without blanks, codes of
// another numbering, derived values where the record has none). Each is a
// column of the record class named after the field with the suffix "_XML"
// (older ones "_xml"), so that the exchange readers and writers ask a
// record for a field's exchange text by name; the header values of the
// unit that go with them, and the completion of a species read from an
// exchange file.
//
// Number forms (whatever the locale and the program's decimal separator):
// - two places: the value with exactly two decimals and "." ("2.00");
// - rounded two places: the value rounded to hundredths, exact halves to
//   the even neighbour, then in two places (0.125 -> "0.12").
// Exchange writes of numbers take 0 for a text that is no number.
#include "forest/element/columns.h"

#include <QString>

class TElement;
class TLHC;
class TEtaz;
class TPorost;
class TPorostniSkupina;
class TLesniPlosnyPrvek;
class TDrevina;

namespace dx::xchg {

QString TwoPlaces(double value);
QString RoundedTwoPlaces(double value);

// ---- unit header --------------------------------------------------------------------------

// The unit code in the numbering of the receiver. An export for the state
// enterprise (ExportProQVT) of a state-administration code (100000 and
// more) translates it by LHC_QVT.DB (LHC_KOD -> LHC_KOD_QVT); any other
// export of an enterprise code (below 100000) by LHC_SSL_QVT.DB
// (LHC_KOD_QVT -> LHC_KOD; a code the table lacks stays). Both tables are
// Paradox tables in the program's "ciselnik" folder (CodeListFolder). When
// a table cannot be read, or LHC_QVT.DB gives no number, the unit's own
// code is the answer and the user is told so through the user-interaction
// service. Other codes are answered as stored.
qint32 LHC_KOD_XML(TLHC* unit);
// The institute's code of the unit: the stored text, "0" when empty.
QString Kvorn_KOD(TLHC* unit);
// LHO is stored "A" when the value without blanks, upper-cased, is "A",
// and "N" for any other value.
void SetLHO(TLHC* unit, const QString& value);

// ---- storey and stand group -------------------------------------------------------------------

// ETAZ without blanks; writing normalises the mark (NormalizeCode3) and
// renames the storey through its key column.
QString ETAZ_XML(TEtaz* e);
void SetETAZ_XML(TEtaz* e, const QString& value);
// PSK without blanks; writing goes through the key column PSK.
QString PSK_XML(TPorostniSkupina* g);
void SetPSK_XML(TPorostniSkupina* g, const QString& value);

// ---- site codes of the areal records and the stand ----------------------------------------------

// The stored LT when it is not blank; else the prevailing LT of the owning
// stand; when that is empty, of the owning compartment.
QString LT_XML(TLesniPlosnyPrvek* r);
// LVS when not 0; else the prevailing zone of the stand, else of the
// compartment.
qint32 LVS_XML(TLesniPlosnyPrvek* r);
// The stored PLT ("***" reads "0"); a blank or "0" one is derived from the
// exchange form of the forest type (GetPLTdleLT_z_tabulkyAbyVyhovelVorle_xml).
QString PLT_XML(TLesniPlosnyPrvek* r);
// KU_KOD as decimal text, empty when 0.
QString KU_KOD_xml(TLesniPlosnyPrvek* r);
// Registers the code in the unit's in-memory cadastral list ("katastryMN")
// when the unit has one (a new element keyed and coded by the value), then
// KU_KOD := the digits of the value (0 when none).
void SetKU_KOD_xml(TLesniPlosnyPrvek* r, const QString& value);
// SetKU_KOD_xml of every stand group, non-forest, other-land and other
// record of the stand.
void SetKU_KODpor(TPorost* p, const QString& value);
// The read PAS_OHR when neither empty nor "-"; otherwise "D".
QString PAS_OHR_XML(TPorost* p);

// ---- species ------------------------------------------------------------------------------

// Completes a species read from an exchange file: POCET_KMENU from the
// computed number of trees, VYCETNI_ZAKLADNA from the storey's stocking
// (ZAKM), the table basal area and the share, ZAS_TAB_HA from the table
// stock. A failure (a species outside a storey, a computation that raises)
// stops the remaining steps, keeps what was computed before and is told to
// the user through the user-interaction service; nothing is raised.
void VypocetPoImportu_z_XML(TDrevina* d);

// ---- column routines (used by recordtables.inc) ------------------------------------------------
TPropValue ReadLHC_KOD_XML(TElement* record, const TColumnDef& col);
TPropValue ReadKvorn_KOD(TElement* record, const TColumnDef& col);
void WriteLHO(TElement* record, const TColumnDef& col, const TPropValue& value);
// Two-place forms of a double field named by the descriptor without its
// "_XML" suffix (MVYCH_DO40_XML, VYCH_DO40_XML, TVYB_P_XML); writing reads
// the text leniently with blanks removed.
TPropValue ReadTwoPlaces(TElement* record, const TColumnDef& col);
void WriteTwoPlacesNoBlanks(TElement* record, const TColumnDef& col, const TPropValue& value);
// Rounded two-place forms (TV_P_XML, TO_P_XML, PRO_P_XML); writing reads the
// text leniently.
TPropValue ReadRoundedTwoPlaces(TElement* record, const TColumnDef& col);
void WriteLenient(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadETAZ_XML(TElement* record, const TColumnDef& col);
void WriteETAZ_XML(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadPSK_XML(TElement* record, const TColumnDef& col);
void WritePSK_XML(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadLT_XML(TElement* record, const TColumnDef& col);
TPropValue ReadLVS_XML(TElement* record, const TColumnDef& col);
TPropValue ReadPLT_XML(TElement* record, const TColumnDef& col);
TPropValue ReadKU_KOD_xml(TElement* record, const TColumnDef& col);  // KU_KOD_xml, KATUZE_KOD
void WriteKU_KOD_xml(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteKU_KODpor(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadPAS_OHR_XML(TElement* record, const TColumnDef& col);
// LES_OBL_XML, LES_PODOBL_XML: the read code without blanks.
TPropValue ReadRegionXml(TElement* record, const TColumnDef& col);

}  // namespace dx::xchg
