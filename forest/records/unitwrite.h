#pragma once
// Writing a stand's categories, special statuses and protection into the
// unit's assignment tables (PorKtg, PorZvl and the nine protection tables
// PorPO ... PorNP), the reverse of filling records from them.
//
// Categories and statuses become stand rows (ID = the row's position in the
// stand's list; category 10 and empty codes are left out). Protection that
// is the same on every areal record of the stand (vPoliVsudeStejnaHodnota,
// protectiontexts.h, over all areal records) becomes stand rows (empty
// PSKBzlJP); protection that differs becomes rows of each areal record under
// its group key (unittables.h). Every protection row carries NAZEV, the
// code's text in the kind's code list, when the table has that column; the
// national park's 2020 zone goes to NP_Z_KOD_2020 when the table has it.
// Only columns a table has are written.
//
// The tables are the datasets of the record's code-list facade
// (Ciselnik()->Get(TCodeList::TB_PorPO) ...): Paradox tables of the unit's
// PHS folder or updatable SQLite queries of its PHS database.
//
// Every operation replaces rows: it first deletes, in each table it writes,
// the rows of the records it was asked for (the whole stand's rows of its
// place, or only its stand rows, or only one areal record's rows), then
// inserts the new ones. Rows of other stands and of the sub-compartment,
// compartment and unit levels are never touched, so writing the same stand
// twice gives the same rows. A row's note (TEXT) goes over to the new row
// of the same place and code (of the same group key when there is one); a
// row whose code the records no longer hold goes with its note. Each
// operation is all or nothing: one SQLite transaction on the database's
// connection, or one write batch over the Paradox folder
// (platform/tables/writebatch.h); on a failure nothing of it stays in the
// tables and the datasets show the rows as they were.
//
// Failures are not thrown: each operation shows one error message through
// the user-interaction service (naming the stand and the cause) and returns
// false. A stand without a sub-compartment and compartment, or with an
// empty sub-compartment or stand mark, is refused that way, since its rows
// would read as rows of a higher level.
#include <QString>

class TLesniPlosnyPrvek;
class TPorost;
class TOddeleni;

namespace dx::unitwrite {

// All of the stand: its categories and statuses, its stand rows and the
// rows of every stand group, non-forest land, other land and other part.
// Replaces every row of the stand's place in the eleven tables.
bool doplnDoTabulekKtg_ZvlSt_OchrPrir(TPorost* stand);
// The same for every stand of every sub-compartment of the compartment, as
// one write: all of it or nothing.
bool doplnDoTabulekKtg_ZvlSt_OchrPrir(TOddeleni* compartment);

// Category rows into PorKtg and status rows into PorZvl (replacing the
// stand's rows of those two tables).
bool doplnDoTabulekKtg_ZvlSt(TPorost* stand);
// The stand rows of the protection that is the same in the whole stand
// (replacing the stand's rows with an empty group key in the nine
// protection tables). A stand without areal records writes none.
bool doplnDoTabulekOchrPrirKdyzJsouVCelemPorostu(TPorost* stand);
// The rows of one areal record for the protection that is not the same in
// its stand (replacing the record's rows: its stand's place and its group
// key). The record must belong to a stand.
bool doplnDoTabulek_OchrPrir(TLesniPlosnyPrvek* record);

}  // namespace dx::unitwrite
