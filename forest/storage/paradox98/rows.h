#pragma once
// Row operations of the Paradox 1998 data module (module.h).
//
// They work on the current rows of the module's unit tables: making a row
// current restricts every table below it to that row's children, so a
// record's row is located from the top down and a row is appended under the
// parent row that is current. Every post is stored at once.
//
// Row identity (forest/element/forestelement.h): RId is the record's row
// ID (-1: not stored yet), Vazba its parent row's ID, Puvodni_oznaceni the
// designation it was stored with. Damage rows carry VAZBA only and are told
// apart by DRUH_POSKOZENI.
#include "forest/storage/paradox98/module.h"
#include "forest/storage/plan/saver.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

class TOvr98;
class TObecnyLesniPrvek;
class TOddeleni;
class TLesniMnozina;
namespace dx::tables {
class TDataSet;
}

// Posts the dataset when it is being edited or inserted.
void PostIfEditing98(dx::tables::TDataSet& table);

// The row identifiers of one save, taken from the counter table ID.DB in
// one block: the counter's lock (the one TakeNextIdFromIdTable takes) is
// held from the first identifier to Finish, the counter is read once under
// it, identifiers are handed out from memory, and Finish writes each
// counter row that moved once, then lets the lock go. The identifiers and
// the counter's final values are the ones taking them one at a time gives.
// While one is set as the module's idBlock, appended rows take theirs from
// it. Finish must run before the rows carrying the identifiers reach the
// disk (a crash then leaves unused identifiers, never used ones counted
// free); the destructor finishes when Finish did not run.
class TIdBlock98 {
public:
    explicit TIdBlock98(TOvr98& m);
    ~TIdBlock98();
    TIdBlock98(const TIdBlock98&) = delete;
    TIdBlock98& operator=(const TIdBlock98&) = delete;

    // The next identifier of the counter name (TABULKA). Throws Exception
    // when the lock cannot be had or the counter holds no valid value,
    // EDatabaseError when the counter table cannot be read.
    qint32 Next(const QString& name);
    // Writes the counter rows that moved and lets the lock go; throws
    // EDatabaseError when the counter cannot be written (the lock goes
    // all the same). Does nothing the second time.
    void Finish();

private:
    TOvr98& m_m;
    std::unique_ptr<class QLockFile> m_lock;
    std::map<QString, std::pair<qint32, qint32>> m_names;  // name -> (read, last given)
};

// ---- Locating ------------------------------------------------------------------
// True when the level's table now stands on the record's row. The table goes
// to the first row at or after the key (VAZBA, designation, ID) and the row
// found must carry the record's Vazba, designation and RId; there is no
// further search and no message, and a record without a row (RId -1) is
// never located. Compartment, sub-compartment and stand designations are
// compared exactly; stand group and storey trimmed; non-forest land, other
// land, other areas and damage as the integer of their digits (0 when
// none); species, category overlaps and special statuses by VAZBA and ID;
// damage by VAZBA and kind (no ID); afforestation by VAZBA, kind (the digits
// of the designation) and ID.
bool nastavOddeleniObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavDilecObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavPorostObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavSkupinuObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavEtazObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavDrevinuObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavPoskozeniObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavZalesneniObj1(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavBezlesiObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavJinyPozemekObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavOstatniObj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavKategorie1Obj(TOvr98& m, TObecnyLesniPrvek& record);
bool nastavZvlStObj(TOvr98& m, TObecnyLesniPrvek& record);  // false while the table is closed

// The first compartment row of the current unit header row whose ODD equals
// the number (blanks removed); ODD then stands on it. Throws Exception when
// the text is not a whole number.
bool nastavOddeleni_dleCisla(TOvr98& m, const QString& number);

// The tending-felling (kind 11, TB_NAVRH) or regeneration-felling (kind 10,
// TB_TEZOB) row of the current storey with the species' code (trimmed) or
// with the given ID; the view stands on it when found.
bool nastavTezVychObj(TOvr98& m, const QString& speciesCode);
bool nastavTezVychObjID(TOvr98& m, int idTV);
bool nastavTezObnObj(TOvr98& m, const QString& speciesCode);
bool nastavTezObnObjID(TOvr98& m, int idTO);

// Copies ID and VAZBA of the table's current row into the record's RId and
// Vazba; a table without them or without a row changes nothing.
void PrevezmiIdAVazbu(TObecnyLesniPrvek& record, dx::tables::TDataSet& table);

// ---- Appending -----------------------------------------------------------------
// Inserts a row under the parent table's current row (VAZBA := its ID),
// gives it the next ID of the level's counter in ID.DB (names cut to 8
// characters: "ZVL_STAT"), posts it and leaves it current in edit mode.
// Damage rows get no ID and are not posted: the row is left in insert mode
// for its writer to fill and post whole (a damage row is known by its kind
// only, so a blank one must never be stored). Throws Exception, with
// nothing appended, when the parent table has no current row; errors of
// posting reach the caller.
void PridejRadekOdd(TOvr98& m);
void PridejRadekDil(TOvr98& m);
void PridejRadekPor(TOvr98& m);
void PridejRadekPS(TOvr98& m);
void PridejRadekEtaz(TOvr98& m);
void PridejRadekDrev(TOvr98& m);
void PridejRadekPosk(TOvr98& m);
void PridejNavrh(TOvr98& m);
void PridejNavrhTV(TOvr98& m);  // N_Druh_Vykonu 11
void PridejNavrhTO(TOvr98& m);  // N_Druh_Vykonu 10
void PridejRadekBezlesi(TOvr98& m);
void PridejRadekJinyPozemek(TOvr98& m);
void PridejRadekOstatni(TOvr98& m);
void PridejRadekPrekryv1(TOvr98& m);
void PridejRadekZvlSt(TOvr98& m);  // creates ZvlSt.DB first when it is missing
void PridejRadekPOR_POZN(TOvr98& m);
void PridejRadekPS_POZN(TOvr98& m);

// ---- Deleting ------------------------------------------------------------------
// Opens the table when closed, posts a pending edit and deletes every row it
// shows (of a detail: the rows of its master's current row only).
void SmazVsechnyRadky(dx::tables::TDataSet& table);
// The current row with every row below it. A stand takes its stand groups
// (with storeys, species, damage, proposals), category overlaps, special
// statuses, non-forest land, other land, other areas and notes.
void SmazOddeleni(TOvr98& m);
void SmazDilec(TOvr98& m);
void SmazPorost(TOvr98& m);
void SmazSkupinu(TOvr98& m);
void SmazETAZ(TOvr98& m);  // nothing when the stand group has no storey row
void SmazTV(TOvr98& m);    // the storey's proposal rows of kind 11
void SmazTO(TOvr98& m);    // 10
void SmazPror(TOvr98& m);  // 12
void SmazZal(TOvr98& m);   // 0 to 7
void SmazDreviny(TOvr98& m);
void SmazPoskoz(TOvr98& m);
void SmazZalesneni(TOvr98& m);       // the current row of Tb_navrh1
void SmazJednoPoskozeni(TOvr98& m);  // the current damage row
// The species row of the current storey with that ID (a storey may hold two
// rows of one species) and its damage rows, then the storey's tending- and
// regeneration-felling rows with the given IDs (the felling views are ranged
// to the current storey first). False when the storey has no such species
// row (the felling rows go all the same).
bool SmazDrevina(TOvr98& m, int speciesId, int idTV, int idTO);
// Locates the compartment's row and deletes it with its subtree; false (and
// nothing deleted) when it is not found.
bool SmazOddeleniDleObjektu(TOvr98& m, TObecnyLesniPrvek& compartment);

// ---- The row sink of the compartment saver ----------------------------------------

// The table that holds the rows of a plan level (afforestation: the
// proposal table it is written into); throws for a level without one.
T98 TableOfLevel(TPlanLevel level);
// The 1998 form of the saver's row access (forest/storage/plan/saver.h):
// Locate is the nastav...Obj of the record's level (a storey located also
// ranges the proposal views to it), Append the PridejRadek... of its level
// (afforestation: a row of the all-proposals view; the identity: ID and VAZBA
// of the new row) and Delete the Smaz... of its level: a species by its ID
// with its damage and felling rows (SmazDrevina); category overlaps, special
// statuses, non-forest land, other land, other areas, damage and
// afforestation one row each. Rows are stored as they are posted, so Begin,
// Commit and Rollback do nothing here and Write throws: the writer's sink
// (writer98.cpp) adds the write batch and the row writers.
class TRowSink98 : public TPlanRowSink {
public:
    explicit TRowSink98(TOvr98& m) : m_m(m) { }

    void Begin(TOddeleni&) override { }
    void Commit() override { }
    void Rollback() noexcept override { }
    bool Locate(TLesniPrvek& record) override;
    void Write(TLesniPrvek& record) override;
    TPlanRowIdentity Append(TLesniPrvek& record) override;
    void Delete(TLesniPrvek& record) override;

protected:
    TOvr98& m_m;
};

// ---- The deletion pass ---------------------------------------------------------
// Deletes the rows of the records deleted since loading from anywhere in the
// compartment, before the compartment is written again: the plan saver's
// deletion pass (TPlanSaver::DeletePass) over this table set. Deleted
// sub-compartments, stands, stand groups and storeys go with everything below
// them; non-forest land, other land, other areas, category overlaps and
// special statuses one row each (a deleted special status marks its stand
// edited); species with their damage rows and their tending- and
// regeneration-felling rows; damage and afforestation rows one each. Every
// deletion set it passes is emptied (its records freed), so a second pass
// finds nothing.
//
// True when every deleted record's row was deleted or the record never had
// one (RId -1); false when the compartment's row or a deleted record's row
// could not be located (a damage or afforestation row that cannot be
// located does not count). A live sub-compartment, stand, stand group,
// storey or species with deletions below it whose row cannot be located is
// reported ("Nemužu nastavit dilec ..."), skipped with everything below it,
// and does not change the result. A compartment without deleted records
// returns true without touching a table. The unit header row must be
// current. Errors of deleting reach the caller.
bool SmazPresunDoSmazOddeleni(TOvr98& m, TOddeleni& compartment);
// The same for a caller that may still undo the deletions (a write batch
// that is rolled back): the deletion sets passed are appended to
// processedSets instead of being emptied; the caller empties them
// (SmazVsechnyPrvkyVMnozine) once the deletions are committed.
bool SmazPresunDoSmazOddeleni(TOvr98& m, TOddeleni& compartment, std::vector<TLesniMnozina*>* processedSets);
