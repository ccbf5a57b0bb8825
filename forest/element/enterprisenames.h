#pragma once
// The names that a unit read from the state enterprise's database takes
// from that database: forest managers, owners, organisational levels and
// cadastral areas, looked up by code while the unit is loaded.
//
// The unit's code-list container (TCiselKavra) holds the link
// (TEnterpriseNamesLink::LOraQVT): none unless the unit's source is the
// enterprise database, which sets it when it binds the unit's code lists
// and clears it before it goes. The records reach it through
// EnterpriseNamesOf and ask it before their other code lists.
#include <QString>

class TObecnyLesniPrvek;

class TEnterpriseNames {
public:
    virtual ~TEnterpriseNames() = default;
    // Each answers the name the unit's code list gives for the code, or the
    // code between two "-" ("-12-") when the list lacks it. A failure of
    // the database raises Exception.
    //
    // The forest manager of the code.
    virtual QString OLH_NAZEV(const QString& code) = 0;
    // The owner of the code and kind (decimal texts).
    virtual QString MAJ_NAZ(const QString& code, const QString& kind) = 0;
    // The organisational unit of the level (1, 2) and code.
    virtual QString ORG_UROVEN_nazev(int level, const QString& code) = 0;
    // The cadastral area of the code.
    virtual QString KU_nazev(const QString& code) = 0;
};

// What holds the link: the unit's code-list container.
class TEnterpriseNamesLink {
public:
    // Not owned; none until the unit's source sets it.
    TEnterpriseNames* LOraQVT = nullptr;
};

// The link of the unit code lists the record reaches (its
// ciselKavraOwnEnt); none when it reaches none or they hold none.
TEnterpriseNames* EnterpriseNamesOf(TObecnyLesniPrvek* record);
