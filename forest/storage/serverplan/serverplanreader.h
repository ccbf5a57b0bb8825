#pragma once
// Reading a unit from the server plan database (PostgreSQL, the tables of
// forest/storage/schema/serverplan.sql): the units it holds, a unit's
// header row, its compartments and one compartment with everything below
// it into a new record tree.
//
// A compartment is the stand rows (POROST) of one unit (LHC_KOD,
// LHC_KOD_ID) with one compartment number ODD and one record ID ODD_ID;
// two records of one number (ODD_ID differs) are two compartments.
//
// Every statement takes its values as parameters. Rows come in the order
// of their keys (the tables' primary keys), and each level is one query
// for the whole compartment (POROST, PREKRYV, BEZLESI, JINE_POZ,
// POROST_SKUP, ETAZ, DREVINA, DREV_ZALES, SKODY), or for a run of
// compartments when a walk reads many (TServerCompartmentWalk); the nine
// queries go to the server together and their results are read as they
// come (one exchange instead of nine). The children of a record are the
// rows whose key columns repeat the parent row's key values.
// Sub-compartments are the distinct DIL of the stand rows.
//
// The record tree is built by the plan builder (forest/storage/plan/
// builder.h) over the rows (rowcolumns.h), as every storage's: the columns
// are the plan's column table's entries of the server plan format
// (TPlanFormat::ServerPlan), and the builder decides repeated rows (told
// and left out; repeated barren-land numbers get letters), damaged values
// (a text that is no number where a number belongs) and missing columns.
// The reader's own steps: a compartment's RId is its ODD_ID; the header's
// ETAT_TV is ETAT_TC - ETAT_TO; a storey's ZAL_DRUH comes from its
// afforestation rows; a damage row's degree is POSKOZ_R.
//
// Each record read shows its step on the progress line of the
// user-interaction service: "před načtením porostu " and, once read,
// "načten porost " and "načteny polozky porostu " with the stand's full
// designation, and for each stand group, storey, category, barren land and
// other land a text before it ("Před načtením porostní skupiny ", "pred
// načtením etáže ", "Před načtením kategorie ", "Před načtením bezlesi ",
// "Před načtením jiných pozemků ") and one naming it once read ("načtena
// porostní skupina ", "načtena etáž ", "načtena kategorie ", "načteno
// bezlesí ", "načten jiný pozemek " and its full designation), stand by
// stand in the builder's order.
//
// Errors of the server (a lost connection, a missing table or key column)
// are raised as dx::pg::EPgError, and so is a damaged row a compartment
// cannot be given without (a compartment, stand or storey row).
#include "platform/pgsql/pgconnection.h"

#include <QtGlobal>

#include <memory>
#include <vector>

class TLHC;
class TOddeleni;

// A unit version of the database.
struct TServerUnitKey {
    qint32 code = 0;  // LHC_KOD
    qint32 id = 0;    // LHC_KOD_ID
    bool operator==(const TServerUnitKey&) const = default;
};

// A compartment record of a unit.
struct TServerCompartmentKey {
    qint32 odd = 0;    // ODD
    qint32 oddId = 0;  // ODD_ID
    bool operator==(const TServerCompartmentKey&) const = default;
};

// The units of the database in the unit list's order (LHC_KOD, LHC_KOD_ID).
std::vector<TServerUnitKey> ServerPlanUnits(dx::pg::TPgConnection& db);

// The unit's LHC row into the unit record; false (nothing changed) when
// the database has no such unit.
bool ReadLHCHeaderSQL(dx::pg::TPgConnection& db, TLHC& unit, TServerUnitKey key);

// The compartments of the unit in the order of their keys (ODD, ODD_ID).
std::vector<TServerCompartmentKey> ServerPlanCompartments(dx::pg::TPgConnection& db, TServerUnitKey unit);

// A new compartment (owned by the caller) built from the rows of that
// compartment; a compartment without rows comes back empty with number 0.
// A damaged row the compartment cannot be given without (builder.h) raises
// dx::pg::EPgError as the server's errors do.
std::unique_ptr<TOddeleni> ReadOddeleniSQL(
    dx::pg::TPgConnection& db, TServerUnitKey unit, TServerCompartmentKey compartment);

// The compartment of that number (the first record of it by ODD_ID), or
// nullptr when the unit has none; found (when given) receives its key.
std::unique_ptr<TOddeleni> ReadOddeleniByNumberSQL(
    dx::pg::TPgConnection& db, TServerUnitKey unit, qint32 number, TServerCompartmentKey* found = nullptr);

// Reads compartments of a unit one after the other, as ReadOddeleniSQL
// reads each, but the rows of a run of up to runLength compartments at a
// time: each level is one query for the run (its first to its last key),
// so walking a whole unit takes nine queries per run instead of nine per
// compartment. The compartments are taken in the order given; a run ends
// where a key is not greater than the one before it (ServerPlanCompartments
// gives them ascending). The rows of a run are held (as the server sent
// them, rowcolumns.h) until the walk leaves it, and they are as the
// server had them when the run was read: a walk suits reading a unit
// through, a compartment shown to the user is better read on its own.
// The connection must outlive the walk.
class TServerCompartmentWalk {
public:
    TServerCompartmentWalk(dx::pg::TPgConnection& db, TServerUnitKey unit,
        std::vector<TServerCompartmentKey> compartments, size_t runLength = 100);
    ~TServerCompartmentWalk();
    TServerCompartmentWalk(const TServerCompartmentWalk&) = delete;
    TServerCompartmentWalk& operator=(const TServerCompartmentWalk&) = delete;

    bool AtEnd() const { return m_position >= m_compartments.size(); }
    // The place in the list of the compartment read next.
    size_t Position() const { return m_position; }
    // Moves to that place: the rows held serve when it lies ahead in the
    // run held, else the next read reads a new run from there.
    void Seek(size_t position);
    // The next compartment (owned by the caller); nullptr after the last.
    // Errors of the server, and a damaged row the compartment cannot be
    // given without, are raised as dx::pg::EPgError; the walk goes on after
    // the compartment that failed.
    std::unique_ptr<TOddeleni> ReadAndAdvance();

private:
    struct TRun;
    dx::pg::TPgConnection& m_db;
    TServerUnitKey m_unit;
    std::vector<TServerCompartmentKey> m_compartments;
    size_t m_runLength;
    size_t m_position = 0;
    size_t m_runEnd = 0;  // the position after the run held
    std::unique_ptr<TRun> m_run;
};
