#pragma once
// Areas and volumes of a storey's prescribed interventions (final felling,
// thinning, cleaning, afforestation): from the storey's area and stocking,
// from the final-felling area, from a side table, from a felling
// coefficient, and from the percentages of a stand group's P0135 record.
//
// Areas are hectares; volumes whole m³ over bark, rounded half to even,
// never negative. Only EtatDleKoefDoTezbyObnovni sets edited flags (of the
// storeys and species it changes, and through the cancellations it runs);
// the others set none.
#include <QtGlobal>

class TOddeleni;
class TPorostniSkupina;
namespace dx::tables {
class TTable;
}

// Stand groups with two or more storeys, storeys whose EtVedle is not "A":
// PRO_P and TV_P equal to ETAZ_PS (to 5 decimals) become ZAKM/10 × ETAZ_PS.
void PlVychEtaz(TOddeleni& o);
// Every storey: ETAZ_PS := the group's area when below 0.0001; with a
// thinning volume per hectare, TV_P := group area − TO_P (not below 0) and
// each species' DR_TV := N_ObjemHaTV × TV_P; with cleaning passes, PRO_P :=
// group area − TO_P (not below 0).
void doplnPlochyProbirek(TOddeleni& o);
// Storeys with a thinning volume: a thinning over ETAZ_PS − TO_P, urgency
// "1", one pass.
void DopTVvsude(TOddeleni& o);
// Storeys of age 0 without species: the afforestation area := ETAZ_PP.
void PlHolinyDoZalesneni(TOddeleni& o);
// Storeys whose ZAL_DRUH is "3" or "4": the afforestation area := TO_P.
void PlTezbyDoZalesneni(TOddeleni& o);
// Storeys of stands in zone "ZPB" (blanks removed, upper-cased): every
// intervention cancelled; then, with stock, over 80 years a final felling
// over ETAZ_PS (urgency "0", reason "0", method "6") with DR_TO := koef ×
// DR_ZAS_CEL, otherwise a thinning over ETAZ_PS (urgency "0", one pass)
// with DR_TV := koef × DR_ZAS_CEL, N_ProcentoTV := koef × 100 and
// N_ObjemHaTV := koef × DR_ZAS_HA. A negative koef counts as 0.
void EtatDleKoefDoTezbyObnovni(TOddeleni& o, double koef);
// Storeys whose felling transport code is "I": each species takes
// N_ProcentoTV, N_ObjemHaTV and DR_TV from the row of the side table
// (open, keyed on ODD, DIL, PSK, ETAZ, DR_ZKR) that the nearest search for
// its key reaches and that matches it (ODD as a number, DIL exactly, PSK,
// ETAZ and DR_ZKR without blanks); a species without a row is reported
// ("nenašel jsem drevinu ..."). The table is not owned; none does nothing.
void DoplnTVzTabulky(TOddeleni& o, dx::tables::TTable* table);
// Every stand group: VlozPlochyZasahu_P0135, then vlozKubikyTO_P0135.
void VlozPlochyZasahu_P0135(TOddeleni& o);

// The group's intervention areas from its P0135 record: Proc_P0135 below
// 0.001 becomes 100; each area above 0.001 ha (TO, TV, PRO, TV+PRO,
// PomRek_DomVyst) times Proc_P0135 %, in hundredths, is distributed to the
// storeys through the group totals (Skup_TO_P ...); TV, PRO and TV+PRO only
// when the group total differs from the record's area (to 3 decimals).
void VlozPlochyZasahu_P0135(TPorostniSkupina& g);
// Every species' DR_TO of the group := DR_TO × ProcTO_P0135 / 100 (over
// bark); ProcTO_P0135 below 0.001 becomes 100.
void vlozKubikyTO_P0135(TPorostniSkupina& g);
