#pragma once
// Filling protection, categories and special statuses of records from the
// unit's assignment tables.
//
// Two arrangements exist. The separate tables (PorPO, PorPP, PorPR,
// PorSCHU, PorCHKO, PorNP, PorEVL, PorNPP, PorNPR keyed ODDELENI, DILEC,
// POROST, PSKBzlJP, ID; PorKtg and PorZvl keyed ODDELENI, DILEC, POROST,
// ID) assign one kind each; the combined table KategPor (ODD, DIL, POR,
// ID, with PskBzlJp, SpecOchr, ochrPrir, Org_Uroven2, ZONA) assigns any
// kind per row. The storage option DoplnovatKtgZvlOchrZeSamostTabulek of
// the record's unit chooses between them; CelOddZahrn decides whether the
// list kinds collect the rows of every level or of the most specific one.
//
// A row belongs to one place (unittables.h): an areal element (group key
// filled), a stand, a sub-compartment, a compartment or the whole unit
// (compartment 0). The searches go from the most specific place to the
// whole unit; rows of one place are told apart by ID (-1 to 99999, 30999
// when the column cannot take 99999).
//
// The tables are the record's code-list facade's (Ciselnik()). Every
// operation here starts an element from its own values and fresh buffers
// (nothing read for one element is kept for the next), reads through
// ranges only (no statement text is made from record values) and cancels
// every range it applied before it returns, also when reading a row raises
// (the Exception then reaches the caller). A table the facade cannot give
// is reported by a message naming it and leaves the fields unchanged.
#include "forest/codes/sqltable.h"
#include "forest/element/columns.h"

#include "forest/codes/codelistcatalog.h"

#include <QString>

#include <functional>
#include <initializer_list>

namespace dx::tables {
class TDataSet;
}
class TElement;
class TObecnyLesniPrvek;
class TLesniPlosnyPrvek;
class TPorost;

namespace dx::unitfill {

// The place a search found its rows at.
enum class TLevel { Element, Stand, SubCompartment, Compartment, Unit };

// Cancels the range of a table when it goes out of scope (and when a range
// is applied at that moment). A failing cancel is swallowed there: the
// destructor may run while an exception is on its way.
class TRangeGuard {
public:
    explicit TRangeGuard(TMujTFDQueryTTable table) : m_table(table) { }
    ~TRangeGuard();
    TRangeGuard(const TRangeGuard&) = delete;
    TRangeGuard& operator=(const TRangeGuard&) = delete;

private:
    TMujTFDQueryTTable m_table;
};

// The assignment table of the record's facade, opened; none after the
// message "Tabulka <name> není k dispozici." when the facade cannot give it.
TMujTFDQueryTTable UnitTable(TObecnyLesniPrvek* record, TCodeList list);

// The KategPor rows of an element's place as the fill from KategPor takes
// them: the compartment's rows decide whether the stand, sub-compartment
// or compartment place is looked at, else the whole unit's; the stand
// place's rows are offered in group mode first and, when row() answered
// true (matched) for none of them, again in stand mode; every other place
// in stand mode. row(dataSet, groupMode) reads the current row. The range
// is cancelled before the function returns or raises.
void ForKategPorRows(TLesniPlosnyPrvek* element, TMujTFDQueryTTable table,
    const std::function<bool(dx::tables::TDataSet& row, bool groupMode)>& row);
// Calls row() for every row of each of the places given (in the order
// given) of a table with group key (withGroup; group is the element's key)
// or without. The range is cancelled before the function returns or
// raises.
void ForRowsAt(TMujTFDQueryTTable table, bool withGroup, qint32 odd, const QString& dil, const QString& por,
    const QString& group, std::initializer_list<TLevel> places,
    const std::function<void(dx::tables::TDataSet& row)>& row);
// The text of a column of the current row; empty when the table lacks it.
QString ColumnText(dx::tables::TDataSet& row, const char* column);

// ---- searches ---------------------------------------------------------------------------

// Level search in a table with group key, for an areal element: the first
// of its own place, its stand, sub-compartment, compartment and the whole
// unit that holds rows. True when one did; the table is left on the range
// of that place (of the whole unit when none), on its first row, and the
// caller cancels it (TRangeGuard). The level found goes to *level when
// given. When applying the first range fails, the message "Tabulka :" +
// the table's name + " chyba při ApplyRange" is shown and the search goes
// on. The table is opened when it is closed.
bool najdiVtabulcePoSkupinu(TLesniPlosnyPrvek* element, TMujTFDQueryTTable table, TLevel* level = nullptr);
// The same over the four stand places of a table without group key.
bool najdiVtabulcePoPorostu(
    qint32 odd, const QString& dil, const QString& por, TMujTFDQueryTTable table, TLevel* level = nullptr);
// The column's value of every row of every place (element place first,
// whole unit last), each followed by "/", the last "/" dropped; values are
// neither de-duplicated nor skipped when empty. No range stays applied.
QString najdiVtabulcePoSkupinuSamostatneSLomitkama(
    TLesniPlosnyPrvek* element, TMujTFDQueryTTable table, const QString& column);
QString najdiVtabulcePoPorostuSamostatneSLomitkama(
    qint32 odd, const QString& dil, const QString& por, const QString& column, TMujTFDQueryTTable table);

// ---- fills from the separate tables --------------------------------------------------

// One code from the first row of the place found (0 when none); the
// element is marked edited when the code changed. ask is not used.
void DoplnPODlePor(TLesniPlosnyPrvek* element, bool ask = false);
void DoplnPPDlePor(TLesniPlosnyPrvek* element, bool ask = false);
void DoplnPRDlePor(TLesniPlosnyPrvek* element, bool ask = false);
void DoplnSCHUDlePor(TLesniPlosnyPrvek* element, bool ask = false);
// CHKO_KOD and CHKO_Z_KOD (0 and 0 when no row).
void DoplnCHKODlePor(TLesniPlosnyPrvek* element, bool ask = false);
// NP_KOD, NP_Z_KOD1 and, when the table has NP_Z_KOD_2020, the stored 2020
// zone (kept otherwise); no row gives 0, 0 and the stored zone "0".
void DoplnNPDlePor(TLesniPlosnyPrvek* element, bool ask = false);
// The list from every row of the place found, or with wholeCompartment
// from every row of every place (a code on two places twice); written in
// its "/" form, the element marked edited when that changed.
void DoplnEVLDlePor(TLesniPlosnyPrvek* element, bool ask, bool wholeCompartment);
void DoplnNPPDlePor(TLesniPlosnyPrvek* element, bool ask, bool wholeCompartment);
void DoplnNPRDlePor(TLesniPlosnyPrvek* element, bool ask, bool wholeCompartment);
// PO, PP, PR, NPP, NPR, EVL, SCHU, NP, CHKO in that order, the lists with
// the unit's CelOddZahrn.
void DoplnOchrPrirDleKategPor2(TLesniPlosnyPrvek* element, bool ask = false);

// The stand's categories from PorKtg joined by "/" ("10" when none) and its
// special statuses from PorZvl (empty when none): the rows of the most
// specific stand place, or with wholeCompartment of all four places.
QString KTGDlePor(TPorost* stand, bool wholeCompartment);
QString ZVLDlePor(TPorost* stand, bool wholeCompartment);
// Replace the stand's categories (statuses) by KTGDlePor (ZVLDlePor) with
// the unit's CelOddZahrn when they differ; the stand is not marked edited.
void DoplnKTGDlePor(TPorost* stand, bool ask = false);
void DoplnZVLDlePor(TPorost* stand, bool ask = false);

// ---- fill from KategPor --------------------------------------------------------------

// Replaces the element's protection by the one KategPor gives its place
// (rows keyed to the element first, else the stand's own rows; else the
// sub-compartment's, compartment's or whole unit's rows); marked edited
// when the summary changed. When the element had protection before and
// it differs, with ask the question "Dotaz na změnu ." is asked (Ano
// keeps the new values, Ano všem keeps them and stops every later
// question of the run, any other answer restores the old ones). When
// reading the table raises, the element's protection is put back as it
// was before the Exception goes on to the caller.
void DoplnOchrPrirDleKategPor1(TLesniPlosnyPrvek* element, bool ask);
// DoplnOchrPrirDleKategPor2 when the unit fills from the separate tables,
// else DoplnOchrPrirDleKategPor1.
void DoplnOchrPrirDleKategPor(TLesniPlosnyPrvek* element, bool ask);
// DoplnOchrPrirDleKategPor (ask) on every areal record of the stand (stand
// groups, non-forest, other land, other parts), or on the land parts only.
void DoplnOchrPrir(TPorost* stand);
void DoplnOchrPrirJenBzlJineOst(TPorost* stand);

// The "Ano všem" answer of the protection question, held for the program
// run; tests clear it.
bool ProtectionYesToAll();
void ResetProtectionQuestion();

// ---- column routines (TPorost) -------------------------------------------------------

// Categories ("10" when none) and special statuses of the stand from
// KategPor's most specific non-empty place; empty without a code-list
// object. The range used is cancelled afterwards.
// What one of the stand lookups of the combined table (GetPorostKategorieFromTable,
// GetPorostZvlStFromTable, GetPorostKategTextsFromTable) gives for the stand's place,
// with the range it applies cancelled again; empty without a reachable facade.
using TStandLookup = void (*)(const QString&, const QString&, const QString&, QString&, TMujTFDQueryTTable);
QString FromKategPor(TPorost* stand, TStandLookup lookup);
QString KategorieVcetnePrekryvu_zTabulkyPorostu(TPorost* stand);
QString ZvlStVcetnePrekryvu_zTabulkyPorostu(TPorost* stand);
TPropValue ReadKategorieZTabulkyPorostu(TElement* record, const TColumnDef& col);
TPropValue ReadZvlStZTabulkyPorostu(TElement* record, const TColumnDef& col);

}  // namespace dx::unitfill
