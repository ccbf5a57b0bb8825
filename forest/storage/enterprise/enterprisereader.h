#pragma once
// Reading a unit from the state enterprise's database (PostgreSQL, alias
// "QVT", the tables of forest/storage/schema/enterprise.sql) and the names
// of its codes. The database is only read.
//
// TFOraQVT holds the connection and the unit ID (FLHC_ID) and answers the
// name lookups of the unit's records (TEnterpriseNames): the first row's
// name of the code in the unit's code list (C_054 JMENO, C_MAJ MAJ_NAZ,
// C_ORG_UR POPIS; C_KU POPIS, which serves every unit), or the code
// between two "-" when the list lacks it ("-12-"), also for a code that is
// no number (no list holds one). Every name is looked up when asked.
//
// A compartment is the rows of one unit ID (LHC_ID) and one compartment
// number (ODD) below T_ODD: sub-compartments (T_DIL), stands (T_POR, keyed
// by DIL, POR and the owner MAJ_KOD), their stand groups (T_PSK), special
// statuses (T_ZVS), categories (T_KATEG), non-forest land (T_BZL) and
// other land (T_JP); storeys of a stand group (T_ETAZ), species (T_DREVIN,
// keyed by DR_ZKR and PROC_SOUS) and afforestation (T_ZAL_DR) of a storey,
// damage of a species (T_POSKOZ). Each level is one query for the whole
// compartment, its values as parameters, its rows in the order of the
// table's key; a child row finds its parent by the parent's key columns.
//
// The record tree is built by the plan builder (forest/storage/plan/
// builder.h) over the rows (forest/storage/plandb/rowcolumns.h), as
// every storage's: the columns are the plan's column table's entries of
// the enterprise format (TPlanFormat::Enterprise), some read as the digits
// of their text (0 when none), and the builder decides repeated rows (two
// stand rows of one POR, two owners, are a repeated stand: the second is
// told, naming its MAJ_KOD, and left out with its rows), damaged values
// and missing columns. The reader's own steps:
// - the compartment's row is its first sub-compartment's; a compartment
//   without one is the number alone;
// - a category's RId is its PORADI; the stand's KAT_SPEC the digits of the
//   category row's KAT_SPEC; the special statuses are the T_ZVS rows;
// - a stand group keeps the PSK text read in PSK_Nactene; once the
//   compartment is read its PSK is written with the mark derived from its
//   storeys (PSKzEtaziProKont1), whatever the text read was, unless another
//   group of the stand has that mark already: then with the text read;
// - a storey keeps the ETAZ text read in ETAZ_nactene (its species,
//   afforestation and damage rows are found by that text) and its ETAZ is
//   the normalised mark ("01" gives " 1 "); its ZAL_DRUH and ZAL_P are
//   written once its species and afforestation are read;
// - a damage row's degree is POSKOZ_R.
//
// Errors of the server (a lost connection, a missing table or key column)
// are raised as dx::pg::EPgError, and so is a damaged row a compartment
// cannot be given without (a compartment, stand or storey row).
#include "forest/element/enterprisenames.h"
#include "platform/pgsql/pgconnection.h"

#include <QString>

#include <memory>
#include <vector>

class TLHC;
class TOddeleni;

// A unit of the enterprise database.
struct TEnterpriseUnitKey {
    qint32 code = 0;  // LHC_KOD
    qint32 id = 0;    // LHC_ID
    bool operator==(const TEnterpriseUnitKey&) const = default;
};

class TFOraQVT : public TEnterpriseNames {
public:
    // The connection (closed until Connect or its own Open).
    dx::pg::TPgConnection& QVT_Database() { return m_db; }
    // Connects to the database of alias "QVT" (dx::plandb::
    // ConnectEnterpriseDatabase: the settings of the alias in iniFile, the
    // login asked when they are refused); false when the user gave up.
    bool Connect(const QString& iniFile);

    // The unit ID the lookups take their unit's code lists by.
    qint32 FLHC_ID() const { return m_lhcId; }
    void SetFLHC_ID(qint32 id) { m_lhcId = id; }

    QString OLH_NAZEV(const QString& code) override;
    QString MAJ_NAZ(const QString& code, const QString& kind) override;
    QString ORG_UROVEN_nazev(int level, const QString& code) override;
    QString KU_nazev(const QString& code) override;

private:
    dx::pg::TPgConnection m_db;
    qint32 m_lhcId = 0;
};

// The units of the database in the order (LHC_KOD, LHC_ID).
std::vector<TEnterpriseUnitKey> EnterpriseUnits(dx::pg::TPgConnection& db);

// The unit's T_LHC row (LHC_KOD and LHC_ID both as given) into the unit
// record: LHC_KOD, LHC_ID into LHC_KOD_ID, LHC_NAZ, stored. False (nothing
// changed) when the database has no such row.
bool ReadLHCHeaderQVT(dx::pg::TPgConnection& db, TLHC& unit, TEnterpriseUnitKey key);

// The compartment numbers of the unit (T_ODD, ODD not 0) in order.
std::vector<qint32> EnterpriseCompartments(dx::pg::TPgConnection& db, qint32 lhcId);

// A new compartment (owned by the caller) numbered odd, built from the
// rows below it; without rows it holds no sub-compartment.
std::unique_ptr<TOddeleni> ReadOddeleniQVT(dx::pg::TPgConnection& db, qint32 lhcId, qint32 odd);

// The compartment of that number, or nullptr when T_ODD has no row of it.
std::unique_ptr<TOddeleni> ReadOddeleniByNumberQVT(dx::pg::TPgConnection& db, qint32 lhcId, qint32 number);
