#pragma once
// The SQLite data module of a forest-management unit.
//
// A unit kept in SQLite lives in four databases: the plan database (a
// ".s3db" file in the unit's data folder), "PHS/PHS.s3db" and
// "PHS/KategPor.s3db" in the folder "PHS" beside the data folder (the stand
// categories fall back to PHS.s3db when their file is missing), and the
// program's code-list database "CiselLITE/ciselniky.s3db". The module is
// made for one plan database, whose path it is given; it keeps no path of
// an earlier module, and closes its databases when it is freed.
//
// Plan tables: one table per record level, each row tied to its parent row
// (VAZBA = the parent's ID). The module keeps one query per table; a level's
// query shows the rows of its parent query's current row, read with a
// parameter-bound statement over the link column (see
// platform/tables/detailquery.h), in the order of its index columns:
//
//   query         table       parent       order
//   FD_LHC        lhc         -            table order
//   FD_Odd        Oddeleni    -            VAZBA, ODD, ID (all compartments)
//   FD_DL         dilec       FD_Odd       VAZBA, DIL, ID
//   FD_POROST     porost      FD_DL        VAZBA, POR, ID
//   FD_zvlSt      ZvlSt       FD_POROST    VAZBA, ID
//   FD_Prekryv    prekryv     FD_POROST    VAZBA, ID
//   FD_BZL        bezlesi     FD_POROST    VAZBA, BZL, ID
//   FD_JINE       jine_poz    FD_POROST    VAZBA, JP, ID
//   FD_OST        ost_poz     FD_POROST    VAZBA, OST, ID
//   FD_SK         ps          FD_POROST    VAZBA, PSK, ID
//   FD_ETAZ       etaz        FD_SK        VAZBA, ETAZ, ID
//   FD_DR         drevina     FD_ETAZ      VAZBA, ID
//   FD_Zalesneni  zalesneni   FD_ETAZ      VAZBA, ID
//   FD_Poskoz     poskoz      FD_DR        VAZBA, DRUH_POSKOZENI
//   FD_ID         id          -            TABULKA (the row-ID counters)
//
// Opening the plan makes an index on each link column when the database
// lacks one (and can be written), so that reading a parent's rows never
// scans a table. The code lists and the per-unit settings tables are the
// queries of a TCiselnikLiteModule (forest/codes/codelistattach.h) that the
// module owns.
//
// Each opening of the plan queries makes a new set of eleven sequential
// finders (TKSekvenFind), each searching one column of one level's query
// from its first row; the module keeps every set it made until it is freed:
//
//   finder      query       column
//   HL_ODD1     FD_Odd      ODD
//   HL_DL1      FD_DL       DIL
//   HL_Porost   FD_POROST   POR
//   HL_PSK      FD_SK       PSK
//   HL_DR       FD_DR       DR_ZKR
//   Hl_BZL      FD_BZL      BZL
//   HL_OST      FD_OST      OST
//   HL_JINE     FD_JINE     JP
//   Hl_Prekryv  FD_Prekryv  Ktg_Str
//   Hl_ZvlSt    FD_zvlSt    ZVL_STATUT
//   HL_POSKOZ   FD_Poskoz   POSKOZ_D
//
// Its creation also makes a new set of the management-set work tables
// (mgmtsetbuffers.h), which the module owns.
#include "forest/codes/tablesearch.h"
#include "forest/rules/mgmtsetbuffers.h"
#include "forest/storage/settings.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace dx::tables {
class TDataSet;
class TDetailQuery;
class TQuery;
class TSqlConnection;
}  // namespace dx::tables
class TCiselnikLiteModule;
class tciselnikVCL;
class TLiteRowInserter;

enum class TLiteTable {
    LHC,
    Odd,
    DL,
    POROST,
    ZvlSt,
    Prekryv,
    BZL,
    JINE,
    OST,
    SK,
    ETAZ,
    DR,
    Zalesneni,
    Poskoz,
    ID,
    Count
};

struct TLiteTableInfo {
    TLiteTable table;
    const char* queryName;    // "FD_DL"
    const char* tableName;    // "dilec"
    TLiteTable parent;        // Count: none
    const char* order;        // client-side index fields; "" table order
    const char* counterName;  // row-ID counter; nullptr: the rows get no ID
};
const TLiteTableInfo& LiteTableInfo(TLiteTable table);

// The module's finders, in the order each opening of the plan makes them.
enum class TLiteFinder {
    HL_ODD1,
    HL_DL1,
    HL_Porost,
    HL_PSK,
    HL_DR,
    Hl_BZL,
    HL_OST,
    HL_JINE,
    Hl_Prekryv,
    Hl_ZvlSt,
    HL_POSKOZ,
    Count
};

struct TLiteFinderInfo {
    TLiteFinder finder;
    const char* name;   // "HL_DR"
    TLiteTable table;   // the level's query searched
    const char* field;  // the column compared
};
const TLiteFinderInfo& LiteFinderInfo(TLiteFinder finder);

struct TLiteModuleOptions {
    // The code-list database; empty: "CiselLITE/ciselniky.s3db" under the
    // root directory.
    QString codeListDatabase;
    // Asked for the data directory (see settings.h); none: no question.
    TDataDirectoryChooser chooser;
};

class TFOVR98VCL {
public:
    // planDatabasePath: the unit's plan database. Nothing is opened yet.
    explicit TFOVR98VCL(const QString& planDatabasePath, TLiteModuleOptions options = {});
    ~TFOVR98VCL();
    TFOVR98VCL(const TFOVR98VCL&) = delete;
    TFOVR98VCL& operator=(const TFOVR98VCL&) = delete;

    // Reads the storage settings (into the edition settings and the
    // module's options), opens the code-list and settings queries, makes the
    // module's code-list object, opens the plan queries and loads the
    // unit's decree table (the decree table of the unit loaded before is
    // dropped first, so a creation that fails leaves the built-in rows).
    // A new set of the management-set work tables is made right after the
    // settings. Throws when the plan database does not exist or
    // a plan table cannot be read; nothing is created.
    void FormCreate();

    // Opens the plan queries (in the order of TLiteTable); each stands on its
    // first row. Then makes a new set of the finders. zavriSouboryLHP closes
    // the queries; both together re-read the plan.
    void OtevriSouboryLHP();
    void zavriSouboryLHP();
    bool PlanOpen() const { return m_planOpen; }

    // The finder of the set made last, bound to its level's raw query (style
    // FromTop); owned by the module; nullptr before the plan was opened.
    TKSekvenFind* Finder(TLiteFinder finder) const;
    // How many sets of finders the openings of the plan made.
    size_t FinderSetCount() const { return m_finderSets.size(); }
    // The management-set work tables the creation made; owned by the
    // module; nullptr before.
    TMgmtSetWorkTables* WorkTables() const { return m_workTables.get(); }

    // The level's query showing the rows of its parent's current row (the
    // parents are brought up to date first). Throws while the plan is closed.
    dx::tables::TQuery& Query(TLiteTable table);
    // The same without bringing it up to date.
    dx::tables::TDetailQuery& RawQuery(TLiteTable table) const;
    // The free statement query of the plan database.
    dx::tables::TQuery& FDQuerLHP();
    dx::tables::TSqlConnection& PlanConnection() const;
    // The writer of whole new rows into the plan database (litewriter.h),
    // made on first use and kept with the plan connection; owned by the
    // module. Throws while the plan is not connected.
    TLiteRowInserter& RowInserter();

    TCiselnikLiteModule& CodeLists() const;

    // The databases of this unit.
    QString cestaLiteLHP() const;
    QString cestaLitePHS() const;
    QString cestaLiteKategPor() const;
    // The PHS database's folder; the plan database's full path.
    QString adresarPHSzparams() const;
    QString adresarLHPzparams() const;

    const TEditionSettings& Edition() const { return m_edition; }
    // The options of the unit's phs.ini, as read by FormCreate.
    const TNastaveniPHS& Options() const { return m_phsOptions; }
    bool VerzeProParkV() const { return m_edition.VerzeProPark; }
    bool VerzeProMorvel() const { return m_edition.VerzeProMorvel; }
    bool VerzeProVRMDolvin() const { return m_edition.VerzeProVRMDolvin; }
    bool VerzeProTalvo() const { return m_edition.VerzeProTalvo; }
    bool VerzeProArdvel() const { return m_edition.VerzeProArdvel; }
    TZpusobVyplneniPovinnehoMZD ZpusobVyplneniPovinnehoMZD() const
    {
        return m_edition.ZpusobVyplneniPovinnehoMZD;
    }
    // The settings reading of FormCreate alone.
    void spolecnesSP_Ovr98();

    // The query of the module whose table has that name (letter case
    // ignored; plan queries, then code lists; the last match wins); nullptr.
    dx::tables::TQuery* najdiTabulku(const QString& tableName) const;

    // Utilities on a query.
    static void PostIfEditing(dx::tables::TDataSet& query);
    // Opens the query when closed, posts a pending edit and deletes every row
    // it shows (of a detail query: the rows of its parent's current row only).
    static void DeleteAllRowsOfQuery(dx::tables::TDataSet& query);
    // The table a query reads: its table name, else the text after the last
    // blank of its statement's first line; "" without a statement.
    static QString TableNameOfQuery(const dx::tables::TQuery& query);

private:
    void CreateLinkIndexes();

    QString m_planDatabase;
    TLiteModuleOptions m_options;
    TEditionSettings m_edition;
    TNastaveniPHS m_phsOptions;
    std::unique_ptr<dx::tables::TSqlConnection> m_plan;
    std::array<std::unique_ptr<dx::tables::TDetailQuery>, size_t(TLiteTable::Count)> m_queries;
    std::unique_ptr<dx::tables::TQuery> m_freeQuery;
    std::unique_ptr<TCiselnikLiteModule> m_codeLists;
    bool m_planOpen = false;
    std::vector<std::array<std::unique_ptr<TKSekvenFind>, size_t(TLiteFinder::Count)>> m_finderSets;
    std::unique_ptr<TMgmtSetWorkTables> m_workTables;
    // After m_plan: its statements go before the connection does.
    std::unique_ptr<TLiteRowInserter> m_inserter;
};
