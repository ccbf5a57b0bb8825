#pragma once
// Where the data modules meet the code lists.
//
// TParadoxCodeListTables: the code-list tables a Paradox table set keeps
// open (the unit's own code lists and any national ones it opens itself);
// AttachCiselnikTablesOvr98 / AttachCiselnikTablesOvr hand them to a
// container, whose slots then answer them instead of opening files.
//
// TCiselnikLiteModule: the SQLite side. It connects to the code-list
// database "CiselLITE/ciselniky.s3db" under the root directory and to the
// unit's management-set and stand-category databases ("PHS/PHS.s3db",
// "PHS/KategPor.s3db" beside the plan database's folder; the stand
// categories fall back to the management-set database when their file is
// missing), gives every code list one query "Select * from <table>" with the
// client-side index its lookups need, and fills a new tciselnikVCL with them
// (naplnCiselnikVCL), which becomes the program-wide one.
#include "forest/codes/codelistcatalog.h"

#include <QString>

#include <array>
#include <memory>
#include <vector>

namespace dx::tables {
class TTable;
class TQuery;
class TSqlConnection;
}  // namespace dx::tables
class tciselnik_TB;
class tciselnikVCL;

class TParadoxCodeListTables {
public:
    TParadoxCodeListTables();
    // Takes the tables out of the containers they were attached to (when
    // those still hold them), then frees them.
    ~TParadoxCodeListTables();
    TParadoxCodeListTables(const TParadoxCodeListTables&) = delete;
    TParadoxCodeListTables& operator=(const TParadoxCodeListTables&) = delete;

    // Opens the table file for the slot (replacing an earlier one); false,
    // with the slot empty, when it cannot be opened.
    bool Open(TTbSlot slot, const QString& path);
    dx::tables::TTable* Table(TTbSlot slot) const;

    // The 1998 table set: every open table goes into its container slot.
    void AttachCiselnikTablesOvr98(tciselnik_TB& container);
    // The older table set: the same; its one forest-region table and its
    // one air-pollution table serve both list years.
    void AttachCiselnikTablesOvr(tciselnik_TB& container);

private:
    void Attach(tciselnik_TB& container, TTbSlot slot, dx::tables::TTable* table);

    std::array<std::unique_ptr<dx::tables::TTable>, size_t(TTbSlot::Count)> m_tables;
    std::vector<quint32> m_containers;  // reference numbers of the containers attached to
};

struct TCiselnikLiteSettings {
    // Special states without nature-protection categories: the special-status
    // query reads "ZVL_STBzOchr" instead of "ZVL_STAT".
    bool CiselnikZvlStBezOchrPrir = false;
    // The code-list database; empty: "CiselLITE/ciselniky.s3db" under the
    // root directory.
    QString codeListDatabase;
};

class TCiselnikLiteModule {
public:
    // planDatabasePath: the unit's SQLite plan database; its folder's sibling
    // "PHS" holds the unit's code-list databases.
    explicit TCiselnikLiteModule(const QString& planDatabasePath, const TCiselnikLiteSettings& settings = {});
    // Frees the tciselnikVCL objects it made, the queries and connections.
    ~TCiselnikLiteModule();
    TCiselnikLiteModule(const TCiselnikLiteModule&) = delete;
    TCiselnikLiteModule& operator=(const TCiselnikLiteModule&) = delete;

    // Connects, opens a query per code list (a database file that does not
    // exist, or a table it lacks, leaves the code list none) and runs
    // naplnCiselnikVCL.
    void FormCreate();
    // A new tciselnikVCL holding the module's queries, kept by the module
    // (CiselnikVCL answers the newest; an earlier one stays with the module
    // until it is freed). Nothing program-wide is changed: the unit that
    // owns the module adds it as a child so that its records find it.
    tciselnikVCL* naplnCiselnikVCL();

    dx::tables::TQuery* Query(TFdSlot slot) const { return m_queries[size_t(slot)].get(); }
    tciselnikVCL* CiselnikVCL() const;
    QString CodeListDatabasePath() const;
    QString PhsDatabasePath() const;
    QString StandCategoryDatabasePath() const;

private:
    dx::tables::TSqlConnection* Connection(TCodeListDatabase database) const;

    QString m_planDatabase;
    TCiselnikLiteSettings m_settings;
    std::unique_ptr<dx::tables::TSqlConnection> m_codeLists, m_phs, m_standCategories;
    std::array<std::unique_ptr<dx::tables::TQuery>, size_t(TFdSlot::Count)> m_queries;
    std::vector<quint32> m_objects;  // the tciselnikVCL made, by reference number
};
