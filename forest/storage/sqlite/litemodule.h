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
#include "forest/storage/settings.h"

#include <QString>

#include <array>
#include <memory>

namespace dx::tables {
class TDataSet;
class TDetailQuery;
class TQuery;
class TSqlConnection;
} // namespace dx::tables
class TCiselnikLiteModule;
class tciselnikVCL;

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
    // Throws when the plan database does not exist or
    // a plan table cannot be read; nothing is created.
    void FormCreate();

    // Opens the plan queries (in the order of TLiteTable); each stands on its
    // first row. zavriSouboryLHP closes them; both together re-read the plan.
    void OtevriSouboryLHP();
    void zavriSouboryLHP();
    bool PlanOpen() const { return m_planOpen; }

    // The level's query showing the rows of its parent's current row (the
    // parents are brought up to date first). Throws while the plan is closed.
    dx::tables::TQuery& Query(TLiteTable table);
    // The same without bringing it up to date.
    dx::tables::TDetailQuery& RawQuery(TLiteTable table) const;
    // The free statement query of the plan database.
    dx::tables::TQuery& FDQuerLHP();
    dx::tables::TSqlConnection& PlanConnection() const;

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
};
