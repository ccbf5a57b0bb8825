#pragma once
// The data module of a unit kept in the older Paradox table set (before
// 1998). The set is read, never written: every table is opened read-only.
//
// Three folders: the unit's tables in its data folder, the per-unit tables
// in the folder "PHS" beside it (MAJETKY, KATASTRY, OLH, TAB_HS, MEL_DREV,
// ORGUR1, ORGUR2, KATEGPOR) and the code lists in a code-list folder
// (CIS_NALE, TVAR, ZPUSOB ... ZP_TEZBY). The unit tables are linked master
// to detail as in the 1998 module (a detail shows the rows whose VAZBA
// equals the ID of its master's current row), with two differences: other
// land (JINE_POZ) and other areas (OST_POZ) hang under the compartment, and
// there is no special-status table.
//
//   table     file          index (key order)        master
//   LHC       LHC.DB        primary                  -
//   ODD       ODDELENI.DB   VAZBA;ODD;ID             -
//   DL        DILEC.DB      VAZBA;DIL;ID             ODD
//   Porost    POROST.DB     VAZBA;POR;ID             DL
//   POR_POZN  POR_POZN.DB   VAZBA;ID                 Porost
//   PREKRYV   PREKRYV.DB    VAZBA;ID                 Porost
//   BZL       BEZLESI.DB    VAZBA;BZL;ID             Porost
//   SK        PS.DB         VAZBA;PSK;ID             Porost
//   PS_POZN   PS_POZN.DB    VAZBA;ID                 SK
//   ETAZ      ETAZ.DB       VAZBA;ETAZ;ID            SK
//   DR        DREVINA.DB    VAZBA;ID                 ETAZ
//   Poskoz    POSKOZ.DB     VAZBA;DRUH_POSKOZENI     DR
//   TEZOB     NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID   ETAZ, kind 10 (regeneration felling)
//   NAVRH     NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID   ETAZ, kind 11 (thinning)
//   Pror      NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID   ETAZ, kind 12 (cleaning)
//   ZAL       NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID   ETAZ, kinds 0 to 7 (afforestation)
//   Navrh1    NAVRH.DB      VAZBA;N_DRUH_VYKONU;ID   ETAZ, every kind
//   Jine      JINE_POZ.DB   VAZBA;JP;ID              ODD
//   OST       OST_POZ.DB    VAZBA;OST;ID             ODD
//   ID        ID.DB         TABULKA                  -
//
// Each unit table has its declared columns (Ovr97Declared): a table whose
// columns differ from them in kind or width, or that lacks one, does not
// open, and the module says which table and column (EOvr97Layout). Only
// the land-use column Vyuziti of BEZLESI, JINE_POZ and OST_POZ and the
// categories Kategorie of JINE_POZ, which the set gained late, may be
// missing: the tables open without them and the values read empty (the
// set is never altered).
#include "forest/codes/tablesearch.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

enum class T97 {
    LHC,
    ODD,
    DL,
    Porost,
    POR_POZN,
    PREKRYV,
    BZL,
    SK,
    PS_POZN,
    ETAZ,
    DR,
    Poskoz,
    TEZOB,
    NAVRH,
    Pror,
    ZAL,
    Navrh1,
    Jine,
    OST,
    ID,
    Count
};

struct T97Column {
    const char* name;
    dx::tables::TFieldType type;
    int size;       // characters of a text column, else 0
    bool optional;  // the table opens without it
};

struct T97TableInfo {
    T97 table;
    const char* component;  // "TB_DL"
    const char* file;       // "DILEC.DB"
    T97 master;             // Count: none
    const char* index;      // key fields; "" the primary index
    int kindLow, kindHigh;  // proposal kinds of a ranged view; -1: no range
    // The declared columns; empty for the view of every kind (its table's
    // own columns).
    std::vector<T97Column> columns;
};
const T97TableInfo& Ovr97TableInfo(T97 table);

// A unit table whose columns are not the declared ones.
class EOvr97Layout : public Exception {
public:
    using Exception::Exception;
};

// Why the open table's columns differ from the declared ones (names the
// table and the column); empty when they agree.
QString Ovr97LayoutFault(const dx::tables::TTable& table, const std::vector<T97Column>& declared);

// The code lists of the set, in the order they are opened and closed.
const std::vector<const char*>& Ovr97CodeLists();
// The per-unit tables of the PHS folder the module opens (ORGUR1 and
// ORGUR2 apart).
const std::vector<const char*>& Ovr97PhsTables();

struct TOvrOptions {
    // The unit's data folder (required).
    QString dataDirectory;
    // The per-unit folder; empty: "PHS" beside the data folder.
    QString phsDirectory;
    // The code-list folder (required to open the code lists).
    QString codeListDirectory;
};

class TOvr {
public:
    explicit TOvr(TOvrOptions options);
    ~TOvr();
    TOvr(const TOvr&) = delete;
    TOvr& operator=(const TOvr&) = delete;

    // Opens the unit tables (OtevriSoubory1), the organisational code lists
    // ORGUR1 and ORGUR2 (a missing one is told once and left out), the code
    // lists and per-unit tables, and makes the two finders; the unit tables
    // stand on their first rows. Throws Exception when the data folder does
    // not exist, EOvr97Layout for a unit table of other columns, the table
    // layer's error for a table that cannot be opened (the message names
    // it). Call once.
    void FormCreate();

    dx::tables::TTable& Table(T97 table) const;
    // A per-unit table or code list by its file name without extension,
    // letter case ignored; nullptr when the module has none open.
    dx::tables::TTable* SettingsTable(const QString& name) const;
    dx::tables::TTable* CodeList(const QString& name) const;

    QString DataDirectory() const { return m_dataDirectory; }
    QString PhsDirectory() const { return m_phsDirectory; }
    QString CodeListDirectory() const { return m_codeListDirectory; }

    // The finders of a species' proposal rows (N_Zkratka_Dreviny, from the
    // first row) in the thinning and regeneration-felling views.
    TKSekvenFind* HL_NAVRH() const { return m_hlNavrh.get(); }
    TKSekvenFind* HL_TezOB() const { return m_hlTezOb.get(); }

    // The range routine of the proposal views (NastavRozsahyNavrhu).
    std::function<void(TOvr&)> nastavSetrange1;

    // Opens the unit tables and checks their columns.
    void OtevriSoubory1();
    // Positions ODD, DL and Porost on the first row at or after (current LHC
    // row's ID, compartment), (ODD's ID, sub-compartment), (DL's ID, stand).
    void NastavPorost(int iOdd, const QString& iDil, const QString& iPor);
    // Restricts each open ranged proposal view to the current storey.
    void NastavRozsahyNavrhu();
    // Closes the code lists and per-unit tables, in their order.
    void zavriCiselniky();
    // Makes every table object read-only (the module's tables always are).
    void PredelejReadOnlyTabulek();

private:
    struct Named {
        QString name;  // file name without extension, upper-case
        std::unique_ptr<dx::tables::TTable> table;
    };
    dx::tables::TTable* OpenNamed(std::vector<Named>& list, const QString& folder, const QString& file);
    void OpenChecked(T97 table);

    TOvrOptions m_options;
    QString m_dataDirectory, m_phsDirectory, m_codeListDirectory;
    std::array<std::unique_ptr<dx::tables::TTable>, size_t(T97::Count)> m_tables;
    std::vector<Named> m_settings;
    std::vector<Named> m_codeLists;
    std::unique_ptr<TKSekvenFind> m_hlNavrh, m_hlTezOb;
};

// True when the data set is closed or has no rows.
bool DataSetIsEmpty(const dx::tables::TDataSet& dataSet);
// x × 100 rounded to the nearest integer (halves to even), divided by 100;
// works on the stored double (2.675 is stored slightly below and gives
// 2.67).
double RoundTo2Decimals(double x);
