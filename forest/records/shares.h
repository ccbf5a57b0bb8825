#pragma once
// Shares of the species and afforestation rows of a storey: sums, shares
// computed from the growing stock and the species that absorbs a rounding
// difference, ordering, lookups, completion of empty shares, afforestation
// shares from afforestation areas and a new species row.
//
// Shares are whole per cents (ZAST of a species, ZAL_DR_P of an
// afforestation row) and are meant to add up to 100. Rounding is to the
// nearest integer, halves to even. Nothing here divides by a zero stock or
// area: a storey without stock keeps the shares it has, and no share is
// ever NaN.
//
// e, d and the sets must not be null unless a comment says so.
#include "forest/records/records.h"

// The program-wide option "offer the missing share to a new species row"
// (off at start; the collective operations turn it on).
bool NabizetZast100();
void SetNabizetZast100(bool on);

// ---- sums --------------------------------------------------------------------------

// Rounded sum of the species' ZAST.
qint32 ZastoupeniDrevin(TEtaz* e);
// Rounded sum of the afforestation rows' ZAL_DR_P.
qint32 ZastoupeniDrevinZal(TEtaz* e);

// ---- shares from stock -------------------------------------------------------------

// The species that absorbs a correction: the first with the largest ZAST
// among those entered by share with free correction (dleZastVolne), else
// among those entered by share (dleZast), else among all; none without
// species.
TDrevina* drevinaVeKtereSeMuzeOpravovatZastoupeni(TEtaz* e);
// Shares from the species' reduced areas (stock over table stock). Each
// species keeps its share before the computation in Volny; a species whose
// ZAST mark is blue keeps its share; a storey whose reduced areas add up to
// 0.00001 ha or less (no stock) keeps every share. A sum other than 100 is
// corrected on the correcting species, silently when the difference is at
// most 50, the species not blue and its share stays non-negative; otherwise
// the user is asked ("Ne" puts every share back as it was). Every species
// whose share changed is flagged edited and a blue ZAST mark turns yellow.
// A storey without species, or with one species of an empty code, is left
// alone.
void VypoctiZastoupeni(TEtaz* e);

// ---- order and lookups ---------------------------------------------------------------

// Species sorted by ZAST, greatest first; the only-species felling flags
// move to the first species.
void SrovnejDrevinyPodleZastoupeni(TEtaz* e);
// Afforestation rows sorted by ZAL_DR_P, greatest first (both names do the
// same).
void SrovnejZalesneniPodleZastoupeni(TEtaz* e);
void SrovnejDrevinyZalesneniPodleZastoupeni(TEtaz* e);
// The species (afforestation row) whose code, blanks removed and upper
// case, equals the code treated likewise; the last of several; none when
// none matches.
TDrevina* DrevinaDleDR_ZKR(TEtaz* e, const QString& code);
TZalesneni* ZalesneniDleDR_ZKR(TEtaz* e, const QString& code);
// DR_ZKR of the species with the largest share; without species the code
// of the afforestation row with the largest share; "xxx" with neither.
QString DrevinaSMaxZast(TEtaz* e);
// True when no species of the storey with another code has a ZAST equal to
// or greater than this species' ZAST. A species outside a storey is true.
bool MaNejvyssiZastZEtaze(TDrevina* d);
// "BON_A VEK ZAKM " (BON_A of the current species, empty without one), then
// each species as its code and share followed by ", ", the last ", " cut.
QString PopisBonVekZakmZast(TEtaz* e);

// ---- completing shares ---------------------------------------------------------------

// Every row with share 0 gets 1 per cent, taken from the last row with the
// largest share. A set whose donor cannot give that much (all shares 0, or
// fewer per cents than empty rows) is left unchanged. Changed rows are
// flagged edited.
void Dopln1procentoDoRadkuBezZastoupeni(TDrevinaMN* set);
void Dopln1procentoDoRadkuBezZastoupeni(TZalesneniMN* set);
// Afforestation shares from the rows' areas ZAL_P; the first row with the
// largest share takes the rounding difference. Areas adding up to 0.001 ha
// or less change nothing. Changed rows are flagged edited.
void ProcentaZalesneniDlePlochyZalesneni(TZalesneniMN* set);

// Adds an empty species row (code of three blanks) and makes it current.
// When such a row exists already it is made current and the user is told
// (after beeps). With NabizetZast100 on the new row gets the missing share
// (100 − ZastoupeniDrevin) with a fixed (aqua) mark.
void pridejDrevinuProKolDotAMaly(TEtaz* e);

// ---- column routines (the column tables of TEtaz and TDrevina use them) --------

TPropValue ReadZastoupeniDrevin(TElement* record, const TColumnDef& col);
TPropValue ReadZastoupeniDrevinZal(TElement* record, const TColumnDef& col);
TPropValue ReadDrevinaSMaxZast(TElement* record, const TColumnDef& col);
TPropValue ReadPopisBonVekZakmZast(TElement* record, const TColumnDef& col);
TPropValue ReadMaNejvyssiZastZEtaze(TElement* record, const TColumnDef& col);
