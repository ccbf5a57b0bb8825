#pragma once
// The levels of a forest management plan as every storage keeps them: one
// kind of row per record class, each below its parent level. The order of
// the table is the order of building a compartment: a parent level comes
// before the levels below it.
//
//   level        record class        parent level
//   Header       TLHC                (none)
//   Oddeleni     TOddeleni           Header
//   Dilec        TDilec              Oddeleni
//   Porost       TPorost             Dilec
//   Prekryv      TKategorie1         Porost
//   ZvlSt        TZvlSt              Porost
//   Bezlesi      TBezlesi            Porost
//   JinyPozemek  TJinyPozemek        Porost
//   Ostatni      TOstatni            Porost
//   Skupina      TPorostniSkupina    Porost
//   Etaz         TEtaz               Skupina
//   Zalesneni    TZalesneni          Etaz
//   Drevina      TDrevina            Etaz
//   Poskozeni    TPoskozeni          Drevina
#include "core/model/typeinfo.h"

class TElement;

enum class TPlanLevel : quint8 {
    Header,
    Oddeleni,
    Dilec,
    Porost,
    Prekryv,
    ZvlSt,
    Bezlesi,
    JinyPozemek,
    Ostatni,
    Skupina,
    Etaz,
    Zalesneni,
    Drevina,
    Poskozeni,
    Count
};

struct TPlanLevelInfo {
    TPlanLevel level;
    const char* name;        // the level's name in messages and tests ("Drevina")
    TPlanLevel parent;       // Count: none
    TElementClass (*cls)();  // the record class of the level's rows
};

// The entry of a level; the level must not be Count.
const TPlanLevelInfo& PlanLevel(TPlanLevel level);
// The level of a record (by its class); Count for an element of no level.
TPlanLevel PlanLevelOf(const TElement& record);

// A damage row of kind and degree 0 is no damage (a placeholder of an empty
// row): the builder reads none, and the saver writes none for a new record.
inline bool PlanNoDamage(qint64 kind, qint64 degree) { return kind == 0 && degree == 0; }
