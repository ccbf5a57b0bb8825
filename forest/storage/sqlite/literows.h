#pragma once
// Row operations of the SQLite data module (litemodule.h): locating the row
// of a loaded forest record, appending a row with a fresh ID, deleting a row
// with every row below it, finding a compartment row by its number and
// wiping the plan or the unit's settings.
//
// They work on the current rows of the module's plan queries: a level's
// query shows the rows of its parent's current row, so a record is located
// from the top down (compartment, sub-compartment, stand ...), and a row is
// appended under the parent row that is current. Every value reaches the
// database as a bound parameter.
//
// Row identity (forest/element/forestelement.h): RId is the record's row
// ID (-1: not stored yet), Vazba its parent row's ID, Puvodni_oznaceni the
// designation it was stored with. Damage rows carry VAZBA only and are told
// apart by DRUH_POSKOZENI.
#include "forest/element/forestelement.h"
#include "forest/storage/plan/saver.h"
#include "forest/storage/plan/wipe.h"
#include "forest/storage/sqlite/litemodule.h"

#include <QString>

#include <array>

class TFOVR98VCL;
class TLesniPrvek;
namespace dx::tables {
class TDataSet;
}

// ---- Locating ------------------------------------------------------------------
// True when the level's query stands on the record's row. A record without
// a row (RId -1) is not looked for and reports nothing; otherwise the query
// goes to the first row at or after the key (VAZBA, designation, ID) and,
// when that is not the record's row, steps back up to 101 rows looking for
// it; failing that, it reports "nepovedlo se nastavit ..." with the row
// where the search ended. Sub-compartment and stand designations are
// compared exactly, stand-group and storey designations trimmed, the
// designations of barren land, other land, other areas and damage as the
// integer of their digits; species, afforestation, category-overlap and
// special-status rows by VAZBA and ID alone, damage rows by VAZBA and kind.
bool nastavOddeleniObjVCL(TFOVR98VCL& m, TLesniPrvek& record);  // no step back, no message
bool nastavDilecObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavPorostObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavSkupinuObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavEtazObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavDrevinuObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavPoskozeniObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavZalesneniObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavBezlesiObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavJinyPozemekObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavOstatniObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavKategorieObjVCL(TFOVR98VCL& m, TLesniPrvek& record);
bool nastavZvlStObjVCL(TFOVR98VCL& m, TLesniPrvek& record);  // false, silently, while closed

// ---- Appending -----------------------------------------------------------------
// Appends a row under the parent query's current row: VAZBA := the parent's
// ID, ID := the next ID of the table's counter (damage rows get none), the
// row posted and left current in edit mode for the writer to fill and post.
// A compartment row starts with ODD 0 under the unit header row. Throws,
// with nothing appended, when the parent has no current row or no ID can be
// issued.
void PridejRadekOddVCL(TFOVR98VCL& m);
void PridejRadekDilVCL(TFOVR98VCL& m);
void PridejRadekPorVCL(TFOVR98VCL& m);
void PridejRadekPSVCL(TFOVR98VCL& m);
void PridejRadekEtazVCL(TFOVR98VCL& m);
void PridejRadekDrevVCL(TFOVR98VCL& m);
void PridejRadekPoskVCL(TFOVR98VCL& m);
void PridejRadekZalesneniVCL(TFOVR98VCL& m);
void PridejRadekBezlesiVCL(TFOVR98VCL& m);
void PridejRadekJinyPozemekVCL(TFOVR98VCL& m);
void PridejRadekOstatniVCL(TFOVR98VCL& m);
void PridejRadekPrekryvVCL(TFOVR98VCL& m);
void PridejRadekZvlStVCL(TFOVR98VCL& m);

// Issues the next ID of the counter (table id, one row per counter name,
// letter case ignored; a missing row starts at 0) and puts it into the
// target's current row (put into edit mode unless inserting). The counter
// is advanced first, so an ID whose row is never posted is lost, never
// reused. Throws Exception("Chyba v IDPridejVCL ...") on any failure.
int IDPridejVCL(TFOVR98VCL& m, dx::tables::TDataSet& target, const QString& counterName);
// Issues count IDs of the counter at once, as count calls of IDPridejVCL
// would (the counter advanced by count), and answers the first; the
// counter query reads the table again when next asked for it. Throws
// Exception("Chyba v IDPridejVCL ...") on any failure.
qint64 IDBlokVCL(TFOVR98VCL& m, const QString& counterName, qint64 count);
// Copies the columns ID and VAZBA of the query's current row into the
// record's RId and Vazba; a query without them or without a row changes
// nothing.
void PrevezmiIdAVazbuVCL(TLesniPrvek& record, dx::tables::TDataSet& query);

// ---- Deleting ------------------------------------------------------------------
// The current row of the level with every row below it (bottom up). A stand
// takes its stand groups (with their storeys, species, damage and
// afforestation), barren land, other land, other areas, category overlaps
// and special states with it.
void SmazOddeleniVCL(TFOVR98VCL& m);
void SmazDilecVCL(TFOVR98VCL& m);
void SmazPorostVCL(TFOVR98VCL& m);
void SmazSkupinuVCL(TFOVR98VCL& m);
void SmazETAZVCL(TFOVR98VCL& m);  // nothing when the stand group has no storey row
// Every species row of the current storey with its damage rows; every
// damage row of the current species; every afforestation row of the storey.
void SmazDrevinyVCL(TFOVR98VCL& m);
void SmazPoskozVCL(TFOVR98VCL& m);
void SmazZalesneniVCL(TFOVR98VCL& m);
// The current afforestation / damage row alone.
void SmazjednoZalesneniVCL(TFOVR98VCL& m);
void SmazJednoPoskozeniVCL(TFOVR98VCL& m);
// The species row of the current storey with that ID (a storey may hold two
// rows of one species) and its damage rows; false when the storey has no
// such row (nothing deleted). The proposal IDs are not used: this table set
// keeps no proposal rows.
bool SmazDrevinaVCL(TFOVR98VCL& m, qint64 speciesId, int idTV = 0, int idTO = 0);
// Locates the compartment's row and deletes it with its subtree; false when
// it is not found (nothing deleted).
bool SmazOddeleniDleObjektuVCL(TFOVR98VCL& m, TLesniPrvek& compartment);

// ---- The row sink of the compartment saver ----------------------------------------
// The SQLite form of the saver's row access (forest/storage/plan/saver.h):
// Begin, Commit and Rollback are a transaction of the plan connection,
// Locate the nastav...ObjVCL of the record's level, Append the
// PridejRadek...VCL of its level (the identity: ID and VAZBA of the new row),
// Write TLiteRowInserter::Update (litewriter.h: only the cells that differ
// from the row, one UPDATE or none) and Delete the Smaz...VCL of its level:
// a new record's row is written whole by Insert (TLiteRowInserter,
// litewriter.h) under its parent's ID, none of the queries moved, its ID
// from the block Expect took for the save's new rows of its level (one
// more at a time beyond it);
// a species takes its damage rows with it; category overlaps, special
// statuses, non-forest land, other land, other areas, damage and
// afforestation go one row each. Rollback also cancels a row left in edit
// mode, so that closing the queries does not post it.
class TLiteRowSink : public TPlanRowSink {
public:
    TLiteRowSink(TFOVR98VCL& m, TVcetneBarev barvy) : m_m(m), m_barvy(barvy) { }

    void Begin(TOddeleni& compartment) override;
    void Commit() override;
    void Rollback() noexcept override;
    bool Locate(TLesniPrvek& record) override;
    void Write(TLesniPrvek& record) override;
    TPlanRowIdentity Append(TLesniPrvek& record) override;
    void Delete(TLesniPrvek& record) override;
    TPlanRowIdentity Insert(TLesniPrvek& record, TLesniPrvek* parent) override;
    void Expect(const TPlanNewRows& counts) override;

protected:
    TFOVR98VCL& m_m;
    TVcetneBarev m_barvy;

private:
    // IDs taken for the save's new rows: next up to end (exclusive).
    struct TIdBlock {
        qint64 next = 0;
        qint64 end = 0;
    };
    std::array<TIdBlock, size_t(TLiteTable::Count)> m_ids {};
    bool m_schemaChecked = false;
};

// ---- Finding a compartment -------------------------------------------------------
// The first compartment row (in the order VAZBA, ODD, ID) of the current
// unit header row whose ODD, blanks removed, equals the number, blanks
// removed; FD_Odd then stands on it. Answered by an indexed statement, not
// by walking the compartments.
bool nastavOddeleni_dleCislaVCL(TFOVR98VCL& m, const QString& number);
// The statement it runs for a number that is a plain integer (parameters:
// the unit header's ID, the number), for checking its query plan.
QString CompartmentByNumberSql();

// ---- Wiping ---------------------------------------------------------------------
// Empties every plan table but the unit header, and sets every row-ID
// counter above 1 to 1, in one transaction (on a failure nothing is wiped
// and the error is raised). With ask, and when the plan holds compartments
// (not only one with ODD 0), asks first: "Ne" declines, "ukončit" (the
// cancel answer) answers Quit and the caller ends the program.
TWipeResult SmazVseVCL(TFOVR98VCL& m, bool ask);
// Empties the unit's settings tables in PHS.s3db (and KategPor in
// KategPor.s3db when that file exists), asking first as above. A table the
// database lacks has nothing to empty. Throws when PHS.s3db does not exist.
TWipeResult SmazVsePHSvcl(TFOVR98VCL& m, bool ask);
