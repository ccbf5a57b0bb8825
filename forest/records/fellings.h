#pragma once
// Felling volumes and increments of a species: thinning values from their
// input method, regeneration-felling volumes from the felling area, the
// recorded felling areas of a storey, control values and growth-table
// increments.
//
// Units. The recomputations hold the under-bark switch off while they work
// (TStockOverBarkScope) and put back the state they found, so they compute
// in stored (over-bark) volumes; the control values read volumes as the
// species present them.
//
// Numbers. Volumes are integers rounded to the nearest, halves to even. No
// volume computed here is negative or NaN: a negative or non-numeric area
// counts as 0, and a negative product gives 0.
//
// Marks. A blue mark (aqua, fuchsia) fixes a value; a recomputable one
// (clInfoBk, white, yellow) lets it be recomputed; a record without marks
// is neither (colourmarks.h).
#include "forest/records/records.h"

// ---- the questions held for the program run --------------------------------------

// The answers to the question whether volumes are computed from the felling
// area for felling methods "4", "5" and "6". One object for the run (not
// per unit); tests reset it.
class TFellingVolumeAnswers {
public:
    enum TState : quint8 { YesAskAgain, NoAskAgain, YesForAll, NoForAll };
    // The state of method 4, 5 or 6 (YesAskAgain for any other).
    TState State(int method) const;
    void SetState(int method, TState state);
    // Every method back to YesAskAgain.
    void Reset();

private:
    TState m_state[3] = {YesAskAgain, YesAskAgain, YesAskAgain};
};
TFellingVolumeAnswers& FellingVolumeAnswers();

// ---- recomputations (records must not be null) -----------------------------------

// Thinning values of one species from its marks and input method: ZpZadTV
// becomes "1", then "1", "2" or "3" by the last blue mark of N_ProcentoTV,
// N_ObjemHaTV, DR_TV; the other two values follow from the given one, the
// storey's TV_P and DR_ZAS_HA. A change marks the species edited.
void vypoctiTVDleZpZadTV(TDrevina* d);
// Thinning values of every species of the storey from its input method.
void DR_TVPodlePlochy(TEtaz* e);
// TV_P_TAX write: when x differs from TV_P (or either is no number) TV_P
// := x and every species recomputes its thinning and is marked edited.
void SetTV_P_TAX(TEtaz* e, double x);
// Regeneration-felling volumes of the storey's species from its felling
// area (may ask the user for felling methods 4, 5 and 6; a "no" leaves
// the volumes as they are).
void DR_TOPodlePlochy(TEtaz* e);
// The regeneration-felling volume of one species from the storey's felling
// area: DR_ZAS_CEL / group Plocha × TO_P. A species without a stand group,
// or of a group of area 0, is left alone.
void dopoctiTO(TDrevina* d);
// TO_P_TAX write: the recorded regeneration-felling area, with the
// species' volumes and the afforestation area following it.
void SetTO_P_TAX(TEtaz* e, double x);
// Does nothing (kept for the batch operations that call it).
void SpoctiPlochyDR_TO(TEtaz* e);

// ---- control and computed values of a species (d must not be null) ----------------

// The thinning per hectare the input method stands for.
qint32 KontrolniN_ObjemHaTV(TDrevina* d);
// The computed thinning percentage (ComputeThinningPercent, proposals.h)
// and what follows from it.
qint32 SpocteneN_ProcentoTV(TDrevina* d);
qint32 SpocteneN_ObjemHaTV(TDrevina* d);
qint32 SpocteneDR_TV(TDrevina* d);
// Mean diameter of the thinned trees: Round((q × 0.3 + 0.7) × TLOUSTKA),
// q the thinned part of the stock (0 when there is no stock or thinning).
qint32 PrumerTloustTV(TDrevina* d);
qint32 PrumerTloustTVzeSpoctenehoProcentaTV(TDrevina* d);
// Round(PROC_HS of the storey × DR_ZAS_CEL / 100).
qint32 SpocteneDR_TO(TDrevina* d);
// DR_TO / ZAS_TAB_HA (over bark); 0 when ZAS_TAB_HA is 0.1 or less.
double RedukovanaPlochaDrevT0(TDrevina* d);
// ZAKM / 10 × ETAZ_PP × ZAST / 100, ha.
double RedukovanaPlocha(TDrevina* d);
// Growth-table increments per hectare (current, mean at rotation, total
// mean); 0 when the species reaches no code lists or growth table.
qint32 BeznyPrirTab(TDrevina* d);
qint32 PMPTab(TDrevina* d);
qint32 CPPTab(TDrevina* d);
// The increments of the species' reduced area.
qint32 BeznyPrirSkut(TDrevina* d);
qint32 PMPSkut(TDrevina* d);
qint32 CPPSkut(TDrevina* d);
// BeznyPrirSkut, capped: 1000 or more is reported and gives 999.
qint32 DR_CBP(TDrevina* d);

// Of a storey: the sum of the species' RedukovanaPlochaDrevT0.
double RedukovanaPlochaT0(TEtaz* e);

// ---- column routines --------------------------------------------------------------

void WriteTV_P_TAX(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteTO_P_TAX(TElement* record, const TColumnDef& col, const TPropValue& value);
