#pragma once
// Keep-only filters of a compartment by what grows in its stand groups: the
// management set, the target management set, the second character of the
// designation, the share of soil-improving and stabilising species, the
// needle-leaved or broadleaved species, the habitat and bird directives, or
// how the felling volume is derived. They walk and remove as the filters of
// areafilters.h do (OdeberZaznam into the deleted-children sets, containers
// stay).
//
// Common ending: unless said otherwise, once a stand's stand groups are
// filtered, all of its non-forest, other-land and other-area records are
// removed, so that only the selected stand groups remain for the report. A
// parameter that stops a filter stops the ending too.
#include "forest/operations/optable.h"

#include <QString>

#include <functional>

class TEtaz;

// Storeys whose normalised HS differs from the normalised parameter are
// removed, then stand groups left without storeys; common ending. Empty or
// "*" does nothing.
void SmazPodleHS(TOddeleni& o, const QString& VybHSs);
// Stand groups whose CIL_HS differs from the integer of the parameter's
// digits (0 when it does not convert) are removed; common ending. No digits
// do nothing.
void SmazPodleCil_HS(TOddeleni& o, const QString& VybCil_HSs);
// Stand groups whose PSK, blanks removed, has a second character other than
// the parameter (blanks removed) are removed; a PSK shorter than two
// characters compares as "blbost". Common ending. Empty or "*" does nothing.
void SmazPodleDruhehoZnakuVPsk(TOddeleni& o, const QString& druhyZnak);

// A storey's share of soil-improving species counted under the government
// decree (procentoMZDProVladNariz of the soil-improving species rules).
using TProcentoMZDDleVladNariz = std::function<qint32(TEtaz&)>;
// A stand group stays when one of its storeys passes: 6 <= stariPlanu + VEK
// <= 30, the group's CelZakmZEtazi >= 7, and the storey's decree share p
// lies in the band of CisloPodminky (1: 5-15, 2: 16-25, 3: 26-35, 4: 36 and
// more, any other: no band). Others (and groups without storeys) are
// removed; common ending. procentoMZD gives p; none raises Exception before
// anything is removed. The decree report calls it per compartment.
void SmazPodleMZDDleVladNariz(TOddeleni& o, qint32 CisloPodminky, qint32 stariPlanu,
    const TProcentoMZDDleVladNariz& procentoMZDProVladNariz);
// A stand group stays when one of its storeys passes by the sum s of ZAST of
// its needle-leaved species and its species "DBC" and "AK": condition 1:
// s < 10; 2: s > 50; any other: always. Common ending.
void SmazPodleMZDDleDrevin(TOddeleni& o, qint32 CisloPodminky);
// Condition 3 removes the broadleaved species, 4 the needle-leaved ones, any
// other none; then storeys without species and stand groups without storeys
// are removed; common ending.
void VyberJenJehicnanyNeboJenListnace(TOddeleni& o, qint32 CisloPodminky);
// Keeps the stand groups in Natura 2000 areas (MaEVL_PO_Zvlst55_56) and in
// them the storeys that hold at least half the group's area (ETAZ_PP >=
// Plocha / 2 - 0.001), whose management set ends in 2, 5, 6, 7, 8 or 9 and
// whose age at the report (stariPlanu + VEK) has reached POC_OBNOVY; a group
// left without storeys is removed; common ending. The decree report calls it
// per compartment.
void Smaz_PonechJenEVL_PO_Zvlst55_56(TOddeleni& o, qint32 stariPlanu);
// "induktivní" removes the stand groups whose first storey's ODVOZ_TEZ is not
// "I", "deduktivní" those where it is not "D", any other text none; a group
// without storeys stays. The common ending is always applied.
void smazvybIndDedukt(TOddeleni& o, const QString& VvybIndDedukt);
