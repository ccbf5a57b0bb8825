#pragma once
// Recomputing the dependent values of a compartment after their inputs
// changed or were imported: stocks of species against the storey area,
// storey shares and areas against the stand group, reduced areas, control
// stocks and thinnings, site indices of older species, the order of species
// and afforestation rows, and stand groups set to 1 ha. Nothing is saved.
//
// A storey has the "same area" as its stand group when ETAZ_PS and the
// group's Plocha agree to three decimals; the storey-on-part-of-the-group
// rules leave such storeys alone. A storey whose area, or a group whose
// area, would be divided by while it is 0 (or no number) is skipped as
// well, so no share, stocking or stock becomes infinite, NaN or negative.
// Stocks are worked out and stored over bark whatever the bark switch
// shows. Rounding is to the nearest integer, halves to even.
#include <QtGlobal>

class TOddeleni;

// The stock of a volume in m³: rounded, 0 for a negative value or NaN.
qint32 NonNegativeStock(double volume);

// DR_ZAS_HA := DR_ZAS_CEL / ETAZ_PS of every species of a storey on part
// of its group.
void prepoctiDR_ZAS_HA(TOddeleni& o);
// DR_ZAS_CEL := DR_ZAS_HA × ETAZ_PS for the same storeys.
void prepoctiDR_ZAS_CEL(TOddeleni& o);
// A storey on part of its group: PODIL_ET from the areas unless PODIL_ET is
// blue, else ETAZ_PS (to hundredths) from the share unless ETAZ_PS is blue.
void prepoctiPodil_EtAEtaz_PS(TOddeleni& o);
// The only storey of a group: PODIL_ET := 100, ETAZ_PS := the group's area.
void UJednoEtPSKDejPodil100aPlochuEtRovnouPSK_P(TOddeleni& o);
// A storey on part of its group: PODIL_ET from the areas, ZAKM scaled from
// the group area to the storey area (0 stays 0; a storey without stock is
// capped at 10), DR_ZAS_HA from DR_ZAS_CEL; then the group's reduced areas.
void prepoctiPodil_ET_parcPl_ZakmNaPS_ET(TOddeleni& o);
// A storey on part of its group: PODIL_ET from the areas, DR_ZAS_CEL from
// DR_ZAS_HA; then the group's reduced areas.
void prepoctiPodil_ET_parcPl_ZAS_CEL_NaPS_ET(TOddeleni& o);
// The reduced areas ETAZ_PP of the storeys of every group (ETAZ_PPzPSK_PdleQVT).
void prepoctiETAZ_PPzPSK_PdleQVT(TOddeleni& o);
// DR_ZAS_HA, N_ObjemHaTV and DR_ZAS_CEL of every species := their control
// values (by the way the stock was entered; an unknown way is reported and
// the table value taken).
void SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny(TOddeleni& o);
// Storeys older than 35 years: a species' BON_A := the site index that fits
// its height and age when they differ; a blue BON_A mark turns yellow.
void OpravBonity(TOddeleni& o);
// Thinning values of every species from the way they were entered.
void OpravTVDreviny(TOddeleni& o);
// Species by ZAST and afforestation rows by ZAL_DR_P, largest first; a
// storey whose TO_P the sorting changed is reported (" fakt se to mění").
void SrovnejDrevinyPodleZastoupeni(TOddeleni& o);
// Afforestation rows by ZAL_DR_P, largest first.
void SrovnejZalesneniPodleZastoupeni(TOddeleni& o);
// Every storey's areas may follow its group (white marks, flags from the
// marks); then every group's PSK_V and PSK_P0 := 1 ha with area quality 1,
// which spreads the new area to its storeys with their stocks.
void NastavPlochyNa1Ha(TOddeleni& o);
