#pragma once
// The Paradox 1998 data module of a forest-management unit.
//
// A unit kept in the 1998 table set lives in three folders: the unit's
// tables in its data folder, the per-unit settings tables in the folder
// "PHS" beside it, and the code lists in the folder "CISELNIK" below the
// program's folder. The module holds one table object per table of the set
// and links the unit tables master to detail: a detail shows the rows whose
// VAZBA equals the ID of its master's current row.
//
//   table       file          index (key order)      master
//   LHC         LHC.DB        primary                -
//   ODD         ODDELENI.DB   VAZBA;ODD;ID           -
//   DL          DILEC.DB      VAZBA;DIL;ID           ODD
//   Porost      POROST.DB     VAZBA;POR;ID           DL
//   SK          PS.DB         VAZBA;PSK;ID           Porost
//   PS_POZN     PS_POZN.DB    VAZBA;ID               SK
//   POR_POZN    POR_POZN.DB   VAZBA;ID               Porost
//   PREKRYV1    PREKRYV.DB    VAZBA;ID               Porost
//   ZvlSt       ZvlSt.DB      VAZBA;ID               Porost
//   BZL         BEZLESI.DB    VAZBA;BZL;ID           Porost
//   Jine        JINE_POZ.DB   VAZBA;JP;ID            Porost
//   OST         OST_POZ.DB    VAZBA;OST;ID           Porost
//   ETAZ        ETAZ.DB       VAZBA;ETAZ;ID          SK
//   DR          DREVINA.DB    VAZBA;ID               ETAZ
//   Poskoz      POSKOZ.DB     VAZBA;DRUH_POSKOZENI   DR
//   TEZOB       NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID ETAZ, kind 10 (regeneration felling)
//   NAVRH       NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID ETAZ, kind 11 (tending felling)
//   Pror        NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID ETAZ, kind 12
//   ZAL         NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID ETAZ, kinds 0 to 7 (afforestation)
//   Navrh1      NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID ETAZ, every kind
//   ID          ID.DB         TABULKA                - (the row-ID counters)
//
// The four ranged proposal views show the current storey's rows of their
// kinds with IDs from 0 to 900000 (NastavRozsahyNavrhu).
//
// The module is made for the unit whose folders it is given; it keeps no
// path of an earlier module and closes every table when it is freed. While
// the process-wide switch DataJenProCteni is on (or the options ask for it)
// every table is opened read-only and nothing is written: no column is
// added, no missing table is created. Otherwise a missing protection-status
// table of the settings folder is made empty (protection98.h).
//
// The module owns thirteen sequential finders (TKSekvenFind), made by its
// creation once the unit tables are open, each searching one column of one
// unit table from its first row:
//
//   finder      table      column
//   HL_NAVRH    NAVRH      N_Zkratka_Dreviny
//   HL_TezOB    TEZOB      N_Zkratka_Dreviny
//   HL_DR       DR         DR_ZKR
//   HL_ODD1     ODD        ODD
//   HL_DL1      DL         DIL
//   HL_Porost   Porost     POR
//   HL_PSK      SK         PSK
//   Hl_BZL      BZL        BZL
//   HL_OST      OST        OST
//   HL_JINE     Jine       JP
//   Hl_Prekryv  PREKRYV1   Ktg_Str
//   Hl_ZvlSt    ZvlSt      ZVL_STATUT
//   HL_POSKOZ   Poskoz     POSKOZ_D
//
// It also owns the management-set work tables its creation makes
// (mgmtsetbuffers.h).
#include "forest/codes/tablesearch.h"
#include "forest/rules/mgmtsetbuffers.h"
#include "forest/storage/settings.h"

#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace dx::tables {
class TDataSet;
class TTable;
}  // namespace dx::tables

// Opens the closed table; when its file is missing, make (which creates the
// table and leaves it closed) runs first. The check and the making hold the
// lock of the table's folder (platform/tables/writebatch.h): of two programs
// opening one fresh unit at once, the second waits and opens the table the
// first made, never making it twice. Throws what make or the open throws.
void CreateIfMissingAndOpen(dx::tables::TTable& table, const std::function<void(dx::tables::TTable&)>& make);

// Process-wide switch: open the 1998 table set read-only. Off until set.
bool DataJenProCteni();
void SetDataJenProCteni(bool on);

// The password of the table set; added to the session's password list once
// however many modules are made.
inline constexpr char kOvr98Password[] = "81K7P04";

enum class T98 {
    LHC,
    ODD,
    DL,
    Porost,
    SK,
    PS_POZN,
    POR_POZN,
    PREKRYV1,
    ZvlSt,
    BZL,
    Jine,
    OST,
    ETAZ,
    DR,
    Poskoz,
    TEZOB,
    NAVRH,
    Pror,
    ZAL,
    Navrh1,
    ID,
    Count
};

struct T98TableInfo {
    T98 table;
    const char* component;    // "TB_DL"
    const char* file;         // "DILEC.DB"
    T98 master;               // Count: none
    const char* index;        // key fields; "" the primary index
    int kindLow, kindHigh;    // proposal kinds of a ranged view; -1: no range
    const char* counterName;  // row-ID counter; nullptr: the rows get no ID
};
const T98TableInfo& Ovr98TableInfo(T98 table);

// The module's finders, in the order the creation makes them.
enum class T98Finder {
    HL_NAVRH,
    HL_TezOB,
    HL_DR,
    HL_ODD1,
    HL_DL1,
    HL_Porost,
    HL_PSK,
    Hl_BZL,
    HL_OST,
    HL_JINE,
    Hl_Prekryv,
    Hl_ZvlSt,
    HL_POSKOZ,
    Count
};

struct T98FinderInfo {
    T98Finder finder;
    const char* name;   // "HL_DR"
    T98 table;          // the table searched
    const char* field;  // the column compared
};
const T98FinderInfo& Ovr98FinderInfo(T98Finder finder);

struct TOvr98Options {
    // The unit's data folder (required).
    QString dataDirectory;
    // The settings folder; empty: "PHS" beside the data folder.
    QString phsDirectory;
    // The folder whose "CISELNIK" holds the code lists; empty: the program's
    // folder.
    QString programDirectory;
    // Open everything read-only even while DataJenProCteni is off.
    bool readOnly = false;
    // Lets the user fill a code list that was just created (ORGUR1 and
    // ORGUR2): the table (open) and the label of its window. None: the
    // table stays empty.
    std::function<void(dx::tables::TTable& table, const QString& label)> fillCodeList;
    // The growth type of a species code (14: no known species); none: the
    // mensuration tables' lookup.
    std::function<int(const QString& code)> growthType;
};

class TOvr98 {
public:
    explicit TOvr98(TOvr98Options options);
    // Closes every table (pending edits of the unit tables posted first).
    ~TOvr98();
    TOvr98(const TOvr98&) = delete;
    TOvr98& operator=(const TOvr98&) = delete;

    // Adds the password, reads phs.ini of the settings folder into the
    // edition settings and the module's options, loads the decree rows of
    // soil-improving species of the settings folder (MelDRVyhl.DB, when
    // there; a damaged one is offered for deletion), opens the settings tables and code
    // lists, then the unit tables (adding missing columns unless read-only)
    // and leaves them on their first rows. Makes a new set of the
    // management-set work tables (after the settings, before the tables are
    // opened) and the finders (once the unit tables are open). Throws
    // Exception when the data folder does not exist; a table that cannot be
    // opened throws the table layer's error, with the steps before it done.
    // Call once.
    void FormCreate();

    // The finder bound to its table's current rows (style FromTop); owned
    // by the module; nullptr before the creation made it.
    TKSekvenFind* Finder(T98Finder finder) const { return m_finders.at(size_t(finder)).get(); }
    // The management-set work tables the creation made; owned by the
    // module; nullptr before.
    TMgmtSetWorkTables* WorkTables() const { return m_workTables.get(); }

    // ---- Tables ------------------------------------------------------------
    dx::tables::TTable& Table(T98 table) const;
    // A settings table ("MAJETKY", "OLH" ...) or code list ("ZPUSOB" ...) by
    // its file name without extension, letter case ignored; nullptr.
    dx::tables::TTable* SettingsTable(const QString& name) const;
    dx::tables::TTable* CodeList(const QString& name) const;
    // The module's table object of a settings table of the PHS folder or of
    // a code list ("Probir.DB", "PLT_LT.DB"), made closed when the module
    // has none yet; the module owns it and frees it with itself.
    dx::tables::TTable& SettingsTableObject(const QString& file);
    dx::tables::TTable& CodeListObject(const QString& file);
    // Every table object of the module whose file is the given one (the
    // proposal views share NAVRH.DB).
    std::vector<dx::tables::TTable*> ViewsOfFile(const QString& file) const;

    bool ReadOnly() const { return m_readOnly; }
    QString DataDirectory() const { return m_dataDirectory; }
    QString PhsDirectory() const { return m_phsDirectory; }
    QString CodeListDirectory() const { return m_codeListDirectory; }
    const TEditionSettings& Edition() const { return m_edition; }
    TEditionSettings& Edition() { return m_edition; }
    // The options of the unit's phs.ini, as read by FormCreate.
    const TNastaveniPHS& Options() const { return m_phsOptions; }
    int GrowthType(const QString& code) const;

    bool nutnoNacitatData2010aStarsi = false;
    bool MoznoNacitatData2010aStarsi = true;
    // Row hooks of the species and afforestation views; cleared at creation.
    std::function<void(dx::tables::TDataSet&)> TB_DRAfterInsertProc;
    std::function<void(dx::tables::TDataSet&)> TB_ZALAfterInsertProc;
    // The range routine of the proposal views.
    std::function<void(TOvr98&)> nastavSetrange1;
    // Set while a save takes its row identifiers in one block (rows.h,
    // TIdBlock98): new rows get theirs from it instead of from ID.DB one
    // at a time. Not owned.
    class TIdBlock98* idBlock = nullptr;

    // ---- Operations ----------------------------------------------------------
    // Positions ODD, DL and Porost on the first row at or after (current LHC
    // row's ID, compartment), (ODD's ID, sub-compartment), (DL's ID, stand);
    // an exact match is not required.
    void NastavPorost(int iOdd, const QString& iDil, const QString& iPor);
    // Restricts each open ranged proposal view to the current storey.
    void NastavRozsahyNavrhu();
    // Opens the unit tables with their column checks (opentables.h).
    void OtevriSoubory1();
    // Closes the unit tables without posting.
    void OtevriSouboryNegace();
    // Posts pending edits of the unit tables and closes them.
    void ZavriSoubory1();
    // Closes the code lists and the settings tables the creation opened.
    void zavriCiselniky();
    // Makes every table object read-only (they must be closed to matter).
    void PredelejreadOnlyTabulek();

private:
    struct Named {
        QString name;  // file name without extension, upper-case
        std::unique_ptr<dx::tables::TTable> table;
    };
    dx::tables::TTable* MakeNamed(std::vector<Named>& list, const QString& folder, const QString& file);
    dx::tables::TTable* FindNamed(const std::vector<Named>& list, const QString& name) const;
    void OpenOrgUr(const QString& name, const QString& label);
    void OpenSettingsAndCodeLists();
    void CheckPhsColumns();

    TOvr98Options m_options;
    QString m_dataDirectory, m_phsDirectory, m_codeListDirectory;
    bool m_readOnly = false;
    TEditionSettings m_edition;
    TNastaveniPHS m_phsOptions;
    std::array<std::unique_ptr<dx::tables::TTable>, size_t(T98::Count)> m_tables;
    std::vector<Named> m_settings;
    std::vector<Named> m_codeLists;
    std::array<std::unique_ptr<TKSekvenFind>, size_t(T98Finder::Count)> m_finders;
    std::unique_ptr<TMgmtSetWorkTables> m_workTables;
};
