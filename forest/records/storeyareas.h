#pragma once
// Storey areas that follow the stand-group area: the area on which a
// storey's stock stands (ETAZ_PS) and its share of the group (PODIL_ET),
// the stand areas (ETAZ_PP), the areas of the proposed cleaning, thinning,
// regeneration felling and partial felling, and the area to be afforested;
// the per-storey flags saying which of them follow; the distribution of the
// afforestation area over the afforestation rows; the species areas; the
// felling areas loaded from a felling map.
//
// Rounding to an integer is to the nearest, halves to even; an area is
// rounded to hundredths of a hectare as Round(x × 100) / 100. An area that
// would be divided by a previous area of 0 is left as it is. Records and
// sets must not be null.
#include "forest/records/records.h"

// The answers held for the program run (not per unit): the zero-area notice
// (on at start) and the answer to the regeneration-felling-area question
// with whether it holds for all further storeys (no, off at start). One
// object for the module; tests reset it.
struct TStoreyAreaAnswers {
    bool zeroAreaNotice = true;
    bool regenerationAreaYes = false;
    bool regenerationAreaForAll = false;
};
TStoreyAreaAnswers& StoreyAreaAnswers();
void ResetStoreyAreaAnswers();

// ---- species areas -----------------------------------------------------------------

// Species areas: each ZAST × ETAZ_PP / 100, rounded to hundredths, the
// remainder given to the largest so that they add up to ETAZ_PP.
void VypocitejPlochyDrevin(TEtaz* e);

// ---- afforestation area of a storey ------------------------------------------------------

// The storey's afforestation area: the sum of its rows' ZAL_P; writing
// distributes the area over the rows by their shares.
double PlochaZalesneni(TEtaz* e);
// Rounds x to hundredths; every row gets its share of it (rounded to
// hundredths) and the first row of the largest share takes the remainder,
// so the rows add up to the rounded x. A row whose area changes (at three
// decimals) is flagged edited. An empty set ignores the write.
void SetPlochaZalesneni(TEtaz* e, double x);
// ZAL_P_TAX: the recorded afforestation area when it is above 0.001 ha,
// otherwise the rows' sum.
double ZAL_P_TAX(TEtaz* e);
// Records x; with the rows' shares adding up to less than 100 each row gets
// x × its share / 100 (hundredths, no remainder correction), with exactly
// 100 the area is distributed as by SetPlochaZalesneni; shares adding up to
// 0 or above 100 leave the rows alone.
void SetZAL_P_TAX(TEtaz* e, double x);
// With the shares adding up to exactly 100: the row of the largest area
// takes the difference between ZAL_P_TAX and the rows' sum.
void upravPlochuZalesneni(TEtaz* e);

// ---- propagation of a stand group's area ---------------------------------------------

// PSK_P write: the group's stored area := x when x > 0.001 (else ignored).
void SetPSK_P(TPorostniSkupina* g, double x);
// PSK_P_TAX write: for x > 0.001 the previous area is kept in StaraPlocha,
// the area becomes x, the storey flags are set from the marks and the
// storeys follow (upravPodlePSK_P). Smaller values change nothing.
void SetPSK_P_TAX(TPorostniSkupina* g, double x);
// PSK_KVAL_Vypocet / PSK_KVAL_BezVypoctu write: the area quality k; the
// area is taken from Plocha0 (k above 1 as an unsigned number) or Vymera,
// rounded to hundredths, the previous one kept in StaraPlocha; an area
// below 0.001 puts the previous area back, otherwise the storeys follow
// (with or without the stock adjustment).
void SetPSK_KVAL_Vypocet(TPorostniSkupina* g, qint32 k);
void SetPSK_KVAL_BezVypoctu(TPorostniSkupina* g, qint32 k);
// The storeys follow the group's area, then every storey's stock is
// adjusted (storeyadjust.h), then the stand areas are set.
void upravPodlePSK_P(TPorostniSkupina* g);
// The same without the stock adjustment.
void upravPodlePSK_PBezZasob(TPorostniSkupina* g);
// The storey areas follow the group's new area (Plocha) from its previous
// one (StaraPlocha), as the storeys' flags allow. False (nothing changed)
// when the previous area is below 0.001 ha: the user is told while the
// zero-area notice is on and the answer becomes the notice's state.
bool PlochyEtazizPSK_P(TPorostniSkupina* g);
// ETAZ_PS from PODIL_ET, or PODIL_ET from a fixed (blue) ETAZ_PS; a storey
// with both fixed is reported and left alone.
void ETAZ_PSzPSK_P(TPorostniSkupina* g);
// Stand areas: storeys that are clearings or lie beside the others keep
// ETAZ_PS; the others share the rest of the group's area by ZAKM × ETAZ_PS;
// the largest takes the rounding difference. Flags the group and everything
// below it edited.
void ETAZ_PPzPSK_PdleQVT(TPorostniSkupina* g);
// The flags ETAZ_PSMenit … PlochaZalesneniMenit of every storey: true
// unless the matching mark is blue.
void NastavZdaMenitPodleBarev(TPorostniSkupina* g);
// White marks on ETAZ_PS, PRO_P, TV_P_TAX, TO_P_TAX and ZAL_P_TAX of every
// storey (marks are made when the storey has none).
void NastavBarvynaMenitVse(TPorostniSkupina* g);

// ---- the same over a compartment (every stand group below it) ----------------------

void NastavZdaMenitPodleBarev(TOddeleni* o);
void NastavBarvynaMenitVse(TOddeleni* o);
// The flags from the areas: an area follows when it equals the group's area
// (ETAZ_PS, PRO_P, TV_P at two decimals, the afforestation area at four);
// TO_PMenit when the first species' ZpZadTO is "1" or "3".
void nastavZdaMenitPlochy(TOddeleni* o);
// Podil_TO_P := TO_P / the group's area (0 for an area of 0.0001 or less).
void doplnPodil_TO_P(TOddeleni* o);

// ---- felling areas from a felling map -----------------------------------------------

// Reads: the sums over the storeys of TO_P, TV_P, PRO_P and TV_P + PRO_P;
// Skup_PomRek_DomVyst is 0.
double Skup_TO_P(TPorostniSkupina* g);
double Skup_TV_P(TPorostniSkupina* g);
double Skup_PRO_P(TPorostniSkupina* g);
double Skup_TV_PRO_P(TPorostniSkupina* g);
// Writes: the storeys that hold such a felling take the map's value (the
// regeneration felling also the storey of the greatest age when none does);
// values that cannot be placed are reported and ignored.
void SetSkup_TO_P(TPorostniSkupina* g, double x);
void SetSkup_TV_P(TPorostniSkupina* g, double x);
void SetSkup_PRO_P(TPorostniSkupina* g, double x);
void SetSkup_TV_PRO_P(TPorostniSkupina* g, double x);
void SetSkup_PomRek_DomVyst(TPorostniSkupina* g, double x);

// ---- column routines ------------------------------------------------------------------

TPropValue ReadPSK_P(TElement* record, const TColumnDef& col);
void WritePSK_P(TElement* record, const TColumnDef& col, const TPropValue& value);
void WritePSK_P_TAX(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadAreaNothing(TElement* record, const TColumnDef& col);
void WritePSK_KVAL_Vypocet(TElement* record, const TColumnDef& col, const TPropValue& value);
void WritePSK_KVAL_BezVypoctu(TElement* record, const TColumnDef& col, const TPropValue& value);
// Skup_TO_P, Skup_TV_P, Skup_PRO_P, Skup_TV_PRO_P, Skup_PomRek_DomVyst by the column's name.
TPropValue ReadSkup(TElement* record, const TColumnDef& col);
void WriteSkup(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadZAL_P(TElement* record, const TColumnDef& col);
void WriteZAL_P(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadZAL_P_TAX(TElement* record, const TColumnDef& col);
void WriteZAL_P_TAX(TElement* record, const TColumnDef& col, const TPropValue& value);
// ETAZ_PP_XML, ETAZ_PS_XML: two decimals and a decimal point; writing takes
// the text without blanks as a number.
TPropValue ReadEtazAreaXml(TElement* record, const TColumnDef& col);
void WriteEtazAreaXml(TElement* record, const TColumnDef& col, const TPropValue& value);
// PLOCHA_DREVINY reads after VypocitejPlochyDrevin of the species' storey.
TPropValue ReadPLOCHA_DREVINY(TElement* record, const TColumnDef& col);
TPropValue ReadPLOCHA_DREVINY_XML(TElement* record, const TColumnDef& col);
void WritePLOCHA_DREVINY_XML(TElement* record, const TColumnDef& col, const TPropValue& value);
