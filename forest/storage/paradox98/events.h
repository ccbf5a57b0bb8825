#pragma once
// Table events of the Paradox 1998 data module.
//
// Bound once by the module's creation; they fire whenever rows are inserted,
// edited or posted through the module's tables (row operations, writer):
//
//   table    event         effect
//   SK       BeforePost    an empty PSK becomes "vv"; PSK_P0, PSK_V, PSK_P
//                          rounded to hundredths
//   SK       AfterPost     flush
//   ETAZ     BeforeEdit, AfterEdit, AfterPost
//                          the proposal views ranged to the storey; flush
//                          after a post
//   ETAZ     BeforePost    ETAZ_PP, ETAZ_PS rounded to hundredths
//   DR       BeforeInsert  a current row with an empty DR_ZKR is deleted
//   DR       AfterInsert   the module's TB_DRAfterInsertProc, when set
//   DR       AfterPost     a tending-felling (TV) and a regeneration-felling
//                          (TO) row inserted when the view holds rows but
//                          fewer than the storey has species (no TV row while
//                          the one TV row is "000" of kind 12); counters
//                          posted; flush
//   TEZOB, NAVRH BeforeInsert  a current row with an empty species code is deleted
//   TEZOB, NAVRH, ZAL AfterPost  counters posted; flush
//   ZAL      AfterInsert   the module's TB_ZALAfterInsertProc, when set
//   ZAL      BeforePost    N_PLOCHA rounded to hundredths; every kind the
//                          view shows (0 to 7) is stored; a kind outside them
//                          (message "Chybný druh zalesnění ...") or a species
//                          code the species tables do not know (message
//                          "Chybně zales.dřevina ...") is not stored: the
//                          change is cancelled
//   Poskoz   AfterInsert   VAZBA := the current species row's ID
//   Poskoz   BeforePost    a second row of one damage kind under a species
//                          is dropped with the message "U jedné dřeviny se
//                          nemůže vyskytovat dvakrát stejny druh poškozeni.
//                          Ruším poslední řádek."
//   Poskoz   AfterPost     flush
//
// Rounding to hundredths takes halves to the even neighbour, on the stored
// floating-point value (0.125 -> 0.12, 0.375 -> 0.38).
#include <QVariant>

class TOvr98;
namespace dx::tables {
class TDataSet;
}

void BindOvr98Events(TOvr98& m);

// True when another row the damage table shows (those of the current
// species row) has the VAZBA and DRUH_POSKOZENI of the row being edited or
// inserted: the post would give the species a second row of that kind.
bool DamageKindTaken98(dx::tables::TDataSet& t);

// value*100 rounded half to even, divided by 100.
double RoundToHundredths(double value);
