#pragma once
// Cancelling the prescribed interventions of a compartment, wholly or for
// selected storeys, and clearing fields that carry leftovers. The storey
// cancels themselves are those of forest/records/proposals.h (ZrusTezbu,
// ZrusProbirku, ...); what is added here is which storeys they apply to.
//
// Each walks sub-compartments, stands, stand groups and storeys (or the
// stand's area records) in set order and changes the compartment in memory
// only. Afforestation rows and special statuses that go are taken out
// through the deletion sets, so the next save deletes their rows.
#include "forest/records/records.h"

// Every storey: cleaning, thinning, felling and afforestation cancelled.
void SmazVsechnyZasahy(TOddeleni& o);
// Every storey: felling, then afforestation cancelled.
void ZrusZalesneniATezby(TOddeleni& o);
// Every storey: felling cancelled.
void SmazTezbyObnovniKomplet(TOddeleni& o);
// Every storey: the species' felling volumes 0.
void SmazKubikyVTezbeObnovni(TOddeleni& o);

// The species' thinning volumes 0 (SmazKubikyVProbirce) in storeys whose
// felling is derived deductively (ODVOZ_TEZ "D"):
//  - every such storey;
void SmazKubikyVProbirkachVcetnePtObl(TOddeleni& o);
//  - in stands whose joined special statuses contain neither the text "55"
//    nor "56" (a plain text search: status 155 counts as containing 55);
void SmazKubikyVProbirkachMimoPtObl(TOddeleni& o);
//  - in stands that do not have both special status "7" and "56";
void SmazKubikyVProbirkachMimoZvlST7azaroven56(TOddeleni& o);
//  - as MimoPtObl, in storeys whose regeneration-felling percentage is
//    above 0;
void SmazKubProbKdyzProcTO(TOddeleni& o);
//  - as MimoPtObl, in storeys older than 40 years.
void SmazKubikyVProbirkachNad40(TOddeleni& o);

// Storeys of 80 years or more with a deductive felling and a felling reason
// empty, "0", "5" or "6": afforestation cancelled when TO_P is above 0.005
// ha (or no number), then the felling cancelled.
void SmazTezbyDedukNad80(TOddeleni& o);

// TO_NAL "0" (blanks ignored) becomes empty.
void Smaz0TO_NALi(TOddeleni& o);
// Without a felling area (below 0.001 ha) and felling volume: TO_NAL and
// TO_DUVOD empty; independently, without a thinning area and volume:
// TV_NAL empty.
void SmazTO_NALiTV_NALKdeNeniPlocha(TOddeleni& o);
// A thinning of TV_NAL exactly "1" and TV_POC 1 without area and volume:
// TV_NAL empty, TV_POC 0.
void SmazPrazdneTV(TOddeleni& o);
// Every species: Id_TV and Id_TO 0.
void SmazID_TOaID_TV(TOddeleni& o);
// Storeys for which an MZD value is not obligatory: MZD not stated.
void SmazMZD(TOddeleni& o);
// Every stand group: the five intervention-area accumulators of the P0135
// report 0 (ZPUSOB_P0135 stays).
void Nuluj_P0135(TOddeleni& o);

// Over every stand (TPorost's operations of the same names): owner numbers
// of the area records freed; code rows holding 0 freed from the EVL, NPP
// and NPR sets (a failure reported per stand); every nature-protection code
// cleared.
void smazCisloTel(TOddeleni& o);
void SmazNulyVNasOchrPrir(TOddeleni& o);
void VynulujOchrprir(TOddeleni& o);

// Every stand: the cancelled nature-protection statuses (1-13, 28-31, 44,
// 45, 55-57) taken out of its status set, last first, into the deletion set.
void SmazZruseneStatutyOchPrir(TOddeleni& o);
