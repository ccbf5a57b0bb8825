#pragma once
// Composition class of a stand group under the national-park rules
// (TTalvoRSHMN of the unit's code-list container).
#include "forest/records/records.h"

#include <QString>

class TTalvoRSH;

// The class by the rule row the container finds for the group's CIL_HS,
// LT and the digits of TypManag; "0" after the message "nenasel Radek RSH"
// when there is no container or no row.
QString PrvniMistoPSKDleTalvoRSH(TPorostniSkupina* g);
// The class by the given row: "4" as soon as a species of genetic class
// "D" is met; else the species' areas (ZAST x ETAZ_PS / 100, summed per
// code over every storey) as shares of their total are offered to the row:
// "1" when every main species is present at 75 % and some species is one
// the row admits, "2" when every main species is present at 50 %, else "3"
// (also when the total area is 0).
QString PrvniMistoPSKDleRadkuTalvoRSH(TPorostniSkupina* g, TTalvoRSH* row);
// Writes the class into TxtNepis as "ZnakPSKDleTalvo=<class>;", replacing
// an earlier entry or putting it first.
void PrvniMistoPSKDleTalvoDoPozn(TPorostniSkupina* g);
