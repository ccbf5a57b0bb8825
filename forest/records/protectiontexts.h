#pragma once
// Protection texts of stands and stand groups for printing, and their print
// rows.
//
// The printed description shows a stand's protection in three columns:
// protected landscape area and national park; small-area protection
// (natural monuments and reserves, contractually protected areas, national
// monuments and reserves); Natura 2000 (European sites, bird areas).
// Protection that is the same on every areal record of the stand is printed
// with the stand, the rest with each stand group. Lines inside a text end
// with the print line break "@$&".
//
// Whether a property is the same in the whole stand is answered by
// vPoliVsudeStejnaHodnota, which the unit-table writes (unitwrite.h) use too.
//
// The functions with the only-stand-groups switch are also published as
// read-only columns (recordtables.inc) with the switch on, as the printed
// documents read them: OchrCHKO_NP_Nazvy, OchrMChU_Nazvy, OchrNatura_Nazvy
// of stands and stand groups and OCHR_PRIR_pocet_RadkuProTisk of stands.
// The areal record's OCHR_PRIR_pocet_RadkuProTisk is its item count (the
// stand group's print-row count has the same name, so it is a function
// only).
#include "forest/element/columns.h"

#include <QString>

class TLesniPlosnyPrvek;
class TPorost;
class TPorostniSkupina;
class TDilec;
class TOddeleni;

namespace dx::prottext {

// The common value a stand without areal records answers: it counts as no
// value.
const QString& NoCommonValue();

// Whether the property (a published name, read as text from each record's
// column table) reads the same on every stand group of the stand and, when
// onlyStandGroups is off, also on every non-forest land, other land and
// other part. True when all agree, with the common text in value; false
// when one differs, with the last text read that differed from the one
// before it in value; true with NoCommonValue() when there is no such
// record. The stand must not be null.
bool vPoliVsudeStejnaHodnota(TPorost* stand, const QString& property, bool onlyStandGroups, QString& value);

// ---- the three print columns ----------------------------------------------------

// A stand: the protection that is the same in the whole stand, with the
// values of its first areal record; the empty text without the records
// compared (no stand group when only those are asked for).
QString OchrCHKO_NP_Nazvy(TPorost* stand, bool onlyStandGroups);
QString OchrMChU_Nazvy(TPorost* stand, bool onlyStandGroups);
QString OchrNatura_Nazvy(TPorost* stand, bool onlyStandGroups);
// A stand group: the protection that is not the same in its stand, with
// the group's own values (a group outside a stand: all of its protection).
QString OchrCHKO_NP_Nazvy(TPorostniSkupina* group, bool onlyStandGroups);
QString OchrMChU_Nazvy(TPorostniSkupina* group, bool onlyStandGroups);
QString OchrNatura_Nazvy(TPorostniSkupina* group, bool onlyStandGroups);

// ---- print rows and counts ---------------------------------------------------------

// The rows the stand's protection block needs: the largest of the three
// columns' line counts (0 without the records compared).
int OCHR_PRIR_pocet_RadkuProTisk(TPorost* stand, bool onlyStandGroups);
// The rows a stand group's block needs.
int OCHR_PRIR_pocet_RadkuProTisk(TPorostniSkupina* group, bool onlyStandGroups);
// The number of protection items of an areal record (every list number,
// every code and zone that is not 0).
int OCHR_PRIR_pocet_RadkuProTisk(TLesniPlosnyPrvek* record);

// The full protection text of an areal record, every item on its line
// (the empty text for a record without protection).
QString OCHR_PRIR_Nazvy(TLesniPlosnyPrvek* record);

// The number of areal records (stand groups, non-forest land, other land,
// other parts) of a stand; summed over the stands of a sub-compartment and
// over the sub-compartments of a compartment.
int pocetSkupBzlJpOst(TPorost* stand);
int pocetSkupBzlJpOst(TDilec* subCompartment);
int pocetSkupBzlJpOst(TOddeleni* compartment);

// ---- column routines (switch on) ---------------------------------------------------

QString StandChkoNpPrint(TPorost* stand);
QString StandSmallAreasPrint(TPorost* stand);
QString StandNaturaPrint(TPorost* stand);
qint32 StandProtectionPrintRows(TPorost* stand);
QString GroupChkoNpPrint(TPorostniSkupina* group);
QString GroupSmallAreasPrint(TPorostniSkupina* group);
QString GroupNaturaPrint(TPorostniSkupina* group);
QString ArealProtectionNames(TLesniPlosnyPrvek* record);
qint32 ArealProtectionItems(TLesniPlosnyPrvek* record);
qint32 StandArealCount(TPorost* stand);
qint32 SubCompartmentArealCount(TDilec* subCompartment);
qint32 CompartmentArealCount(TOddeleni* compartment);

}  // namespace dx::prottext
