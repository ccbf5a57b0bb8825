/*
 * Connects one unit's plan database to a chain of master/detail queries and keeps everything built
 * on it. Two constant tables drive the work: FormCreate makes one query per entry of kTables, and
 * OtevriSouboryLHP makes one finder per entry of kFinders. FormCreate must run before the plan can
 * be used; after that, closing and opening may alternate to re-read it. Callers reach a level
 * through Query, which first brings its ancestors up to date, from the top level down. The decree
 * table that FormCreate fills is shared by the whole process, while the queries, finders and work
 * tables belong to the module.
 */
#include "forest/storage/sqlite/litemodule.h"

#include "forest/codes/codelistattach.h"
#include "forest/mensuration/decree.h"
#include "forest/storage/sqlite/litecodelists.h"
#include "forest/storage/sqlite/litewriter.h"
#include "platform/errors/exception.h"
#include "platform/paths/paths.h"
#include "platform/tables/detailquery.h"
#include "platform/tables/tables.h"

#include <QFileInfo>

using dx::tables::TDataSet;
using dx::tables::TDataSetState;
using dx::tables::TDetailQuery;
using dx::tables::TQuery;
using dx::tables::TSqlConnection;

namespace {

// Count doubles as "no parent"; it is not a valid index into kTables or m_queries, so test for it
// before indexing.
constexpr TLiteTable kNone = TLiteTable::Count;

// Entries stand in the order of TLiteTable, because LiteTableInfo indexes by the enum value. A
// parent must also come before its children: FormCreate takes the master from m_queries while it
// is still filling that array, and the opening loop puts a master on its first row before its
// details are read.
const std::array<TLiteTableInfo, size_t(TLiteTable::Count)> kTables = {{
    {TLiteTable::LHC, "FD_LHC", "lhc", kNone, "", nullptr},
    {TLiteTable::Odd, "FD_Odd", "Oddeleni", kNone, "VAZBA;ODD;ID", "ODDELENI"},
    {TLiteTable::DL, "FD_DL", "dilec", TLiteTable::Odd, "VAZBA;DIL;ID", "DILEC"},
    {TLiteTable::POROST, "FD_POROST", "porost", TLiteTable::DL, "VAZBA;POR;ID", "POROST"},
    {TLiteTable::ZvlSt, "FD_zvlSt", "ZvlSt", TLiteTable::POROST, "VAZBA;ID", "ZVL_STATUT"},
    {TLiteTable::Prekryv, "FD_Prekryv", "prekryv", TLiteTable::POROST, "VAZBA;ID", "PREKRYV"},
    {TLiteTable::BZL, "FD_BZL", "bezlesi", TLiteTable::POROST, "VAZBA;BZL;ID", "BEZLESI"},
    {TLiteTable::JINE, "FD_JINE", "jine_poz", TLiteTable::POROST, "VAZBA;JP;ID", "JINE_POZ"},
    {TLiteTable::OST, "FD_OST", "ost_poz", TLiteTable::POROST, "VAZBA;OST;ID", "OST_POZ"},
    {TLiteTable::SK, "FD_SK", "ps", TLiteTable::POROST, "VAZBA;PSK;ID", "PS"},
    {TLiteTable::ETAZ, "FD_ETAZ", "etaz", TLiteTable::SK, "VAZBA;ETAZ;ID", "ETAZ"},
    {TLiteTable::DR, "FD_DR", "drevina", TLiteTable::ETAZ, "VAZBA;ID", "DREVINA"},
    {TLiteTable::Zalesneni, "FD_Zalesneni", "zalesneni", TLiteTable::ETAZ, "VAZBA;ID", "ZALESNENI"},
    {TLiteTable::Poskoz, "FD_Poskoz", "poskoz", TLiteTable::DR, "VAZBA;DRUH_POSKOZENI", nullptr},
    {TLiteTable::ID, "FD_ID", "id", kNone, "TABULKA", nullptr},
}};

// Indexed by the value of TLiteFinder, so a new finder goes to the same position here and in the
// enum.
const std::array<TLiteFinderInfo, size_t(TLiteFinder::Count)> kFinders = {{
    {TLiteFinder::HL_ODD1, "HL_ODD1", TLiteTable::Odd, "ODD"},
    {TLiteFinder::HL_DL1, "HL_DL1", TLiteTable::DL, "DIL"},
    {TLiteFinder::HL_Porost, "HL_Porost", TLiteTable::POROST, "POR"},
    {TLiteFinder::HL_PSK, "HL_PSK", TLiteTable::SK, "PSK"},
    {TLiteFinder::HL_DR, "HL_DR", TLiteTable::DR, "DR_ZKR"},
    {TLiteFinder::Hl_BZL, "Hl_BZL", TLiteTable::BZL, "BZL"},
    {TLiteFinder::HL_OST, "HL_OST", TLiteTable::OST, "OST"},
    {TLiteFinder::HL_JINE, "HL_JINE", TLiteTable::JINE, "JP"},
    {TLiteFinder::Hl_Prekryv, "Hl_Prekryv", TLiteTable::Prekryv, "Ktg_Str"},
    {TLiteFinder::Hl_ZvlSt, "Hl_ZvlSt", TLiteTable::ZvlSt, "ZVL_STATUT"},
    {TLiteFinder::HL_POSKOZ, "HL_POSKOZ", TLiteTable::Poskoz, "POSKOZ_D"},
}};

QString Quote(const char* identifier)
{
    return QLatin1Char('"') + QLatin1String(identifier) + QLatin1Char('"');
}

}  // namespace

// A value outside the table, such as Count, makes at() throw std::out_of_range.
const TLiteTableInfo& LiteTableInfo(TLiteTable table) { return kTables.at(size_t(table)); }
const TLiteFinderInfo& LiteFinderInfo(TLiteFinder finder) { return kFinders.at(size_t(finder)); }

// A code-list module is made already here so that the path getters work before FormCreate. It
// knows only the code-list path; the options of phs.ini are not read yet, and FormCreate replaces
// it with one that has them.
TFOVR98VCL::TFOVR98VCL(const QString& planDatabasePath, TLiteModuleOptions options)
    : m_planDatabase(dx::paths::resolve(planDatabasePath)), m_options(std::move(options))
{
    TCiselnikLiteSettings s;
    s.codeListDatabase = m_options.codeListDatabase;
    m_codeLists = std::make_unique<TCiselnikLiteModule>(m_planDatabase, s);
}

TFOVR98VCL::~TFOVR98VCL()
{
    // Finders before the queries they search, queries before the
    // connections they read.
    m_finderSets.clear();
    m_freeQuery.reset();
    // A detail query is given a pointer to its master, so the array is emptied from the end:
    // children stand after their parents in TLiteTable.
    for (auto it = m_queries.rbegin(); it != m_queries.rend(); ++it) it->reset();
    m_inserter.reset();
    m_plan.reset();
    m_codeLists.reset();
}

QString TFOVR98VCL::cestaLiteLHP() const { return m_planDatabase; }
QString TFOVR98VCL::cestaLitePHS() const { return m_codeLists->PhsDatabasePath(); }
QString TFOVR98VCL::cestaLiteKategPor() const { return m_codeLists->StandCategoryDatabasePath(); }
QString TFOVR98VCL::adresarPHSzparams() const { return QFileInfo(cestaLitePHS()).path(); }
QString TFOVR98VCL::adresarLHPzparams() const { return m_planDatabase; }
TCiselnikLiteModule& TFOVR98VCL::CodeLists() const { return *m_codeLists; }

// Both structures go back to their defaults first, so a repeated reading does not start from
// values of the previous one.
void TFOVR98VCL::spolecnesSP_Ovr98()
{
    m_edition = TEditionSettings();
    m_phsOptions = TNastaveniPHS();
    ReadStorageSettingsLite(m_planDatabase, cestaLitePHS(), m_edition, m_phsOptions, m_options.chooser);
}

void TFOVR98VCL::FormCreate()
{
    // The decree table is process-wide: from here on it must not hold the
    // rows of the unit loaded before, even when this creation fails before
    // it reaches this unit's own decree table.
    ResetRuntimeMZDTable();
    // A plan database that is not there is an error: opening it would make
    // an empty one and show an empty unit as if it were this one.
    if (!QFileInfo(m_planDatabase).isFile())
        throw Exception(QString::fromUtf8("Databáze plánu \"%1\" neexistuje.").arg(m_planDatabase));
    // Must precede the code lists, whose settings below take CiselnikZvlStBezOchrPrir from the
    // options read here.
    spolecnesSP_Ovr98();
    // Each module has work tables of its own for the management-set
    // computations of its unit.
    m_workTables = std::make_unique<TMgmtSetWorkTables>();

    TCiselnikLiteSettings s;
    s.codeListDatabase = m_options.codeListDatabase;
    s.CiselnikZvlStBezOchrPrir = m_phsOptions.CiselnikZvlStBezOchrPrir;
    // Replaces the module made by the constructor; pointers taken from CodeLists() before this
    // point are no longer valid.
    m_codeLists = std::make_unique<TCiselnikLiteModule>(m_planDatabase, s);
    m_codeLists->FormCreate();  // makes the module's code-list object too

    // The inserter's statements belong to the connection that the next line replaces.
    m_inserter.reset();
    m_plan = std::make_unique<TSqlConnection>(m_planDatabase);
    m_plan->Open();
    m_freeQuery = std::make_unique<TQuery>(m_plan.get());
    for (const TLiteTableInfo& info : kTables) {
        // The parent's query already exists, as kTables lists parents first. A top-level table
        // gets no master and shows all its rows.
        TDataSet* master = info.parent == kNone ? nullptr : m_queries[size_t(info.parent)].get();
        auto query = std::make_unique<TDetailQuery>(m_plan.get(), QLatin1String(info.tableName),
            QStringLiteral("VAZBA"), master, QStringLiteral("ID"));
        if (*info.order) query->SetIndexFieldNames(QLatin1String(info.order));
        m_queries[size_t(info.table)] = std::move(query);
    }
    // Comes before the opening, so that the first reading of the details can already use the
    // indexes.
    CreateLinkIndexes();
    OtevriSouboryLHP();
    NactiMelDRVyhlDBKdyzJe(*this);
}

void TFOVR98VCL::CreateLinkIndexes()
{
    for (const TLiteTableInfo& info : kTables) {
        // Only lhc and id are skipped. Oddeleni has no parent either, but gets its index for the
        // lookup by number.
        if (info.parent == kNone && info.table != TLiteTable::Odd) continue;
        // The compartment lookup by number goes through (VAZBA, ODD).
        const QString columns = info.table == TLiteTable::Odd ? QStringLiteral("\"VAZBA\", \"ODD\"")
                                                              : QStringLiteral("\"VAZBA\"");
        try {
            // For dilec this runs: create index if not exists "dx_link_dilec" on "dilec"
            // ("VAZBA"). On later openings the index is found and nothing changes.
            m_plan->ExecSQL(QStringLiteral("create index if not exists ")
                + Quote((QByteArray("dx_link_") + info.tableName).constData()) + QStringLiteral(" on ")
                + Quote(info.tableName) + QStringLiteral(" (") + columns + QStringLiteral(")"));
        } catch (const std::exception&) {
            // A read-only database or a missing table: the queries still
            // work (the latter fails when it is opened, with its own message).
        }
    }
}

void TFOVR98VCL::OtevriSouboryLHP()
{
    if (!m_plan) throw Exception(QString::fromUtf8("Databáze plánu není připojena."));
    for (auto& query : m_queries) {
        query->Reopen();
        query->First();
    }
    // Set only after every query has opened; when one throws during the first creation, the plan
    // still counts as closed and Query refuses it.
    m_planOpen = true;
    // Earlier sets stay, so finder pointers handed out before remain valid. Growth of the vector
    // moves only the owning pointers, not the finders.
    auto& set = m_finderSets.emplace_back();
    for (const TLiteFinderInfo& info : kFinders) {
        auto finder = std::make_unique<TKSekvenFind>();
        finder->SetDataSource(m_queries[size_t(info.table)].get());
        finder->SetDataField(QLatin1String(info.field));
        finder->SetFindStyle(FromTop);
        set[size_t(info.finder)] = std::move(finder);
    }
}

TKSekvenFind* TFOVR98VCL::Finder(TLiteFinder finder) const
{
    return m_finderSets.empty() ? nullptr : m_finderSets.back().at(size_t(finder)).get();
}

// May be called before FormCreate, when the array still holds null pointers. Pending edits are
// posted before each query closes; if a Post throws, the remaining queries stay open and
// m_planOpen stays true.
void TFOVR98VCL::zavriSouboryLHP()
{
    for (auto& query : m_queries)
        if (query) {
            PostIfEditing(*query);
            query->Close();
            query->Invalidate();
        }
    m_planOpen = false;
}

TDetailQuery& TFOVR98VCL::RawQuery(TLiteTable table) const
{
    TDetailQuery* q = m_queries.at(size_t(table)).get();
    if (!q) throw Exception(QString::fromUtf8("Databáze plánu není připojena."));
    return *q;
}

// The recursion climbs to the top level before anything is refreshed. Query(SK) thus refreshes
// Odd, DL, POROST and SK in that order, each against a master that is already current. The
// returned object is the same at every call, but its rows change with the parent's position.
TQuery& TFOVR98VCL::Query(TLiteTable table)
{
    if (!m_planOpen) throw Exception(QString::fromUtf8("Tabulky plánu nejsou otevřené."));
    const TLiteTableInfo& info = LiteTableInfo(table);
    if (info.parent != kNone) Query(info.parent);
    TDetailQuery& q = RawQuery(table);
    q.FollowMaster();
    return q;
}

// One query is shared by all callers: setting a new statement ends the use of the previous one.
TQuery& TFOVR98VCL::FDQuerLHP()
{
    if (!m_freeQuery) throw Exception(QString::fromUtf8("Databáze plánu není připojena."));
    return *m_freeQuery;
}

TSqlConnection& TFOVR98VCL::PlanConnection() const
{
    if (!m_plan) throw Exception(QString::fromUtf8("Databáze plánu není připojena."));
    return *m_plan;
}

TLiteRowInserter& TFOVR98VCL::RowInserter()
{
    if (!m_plan) throw Exception(QString::fromUtf8("Databáze plánu není připojena."));
    if (!m_inserter) m_inserter = std::make_unique<TLiteRowInserter>(*this);
    return *m_inserter;
}

// Neither loop stops at a match, so a code-list query hides a plan query that reads a table of the
// same name.
TQuery* TFOVR98VCL::najdiTabulku(const QString& tableName) const
{
    TQuery* found = nullptr;
    const QString wanted = tableName.toUpper();
    for (const auto& q : m_queries)
        if (q && TableNameOfQuery(*q).toUpper() == wanted) found = q.get();
    for (int slot = 0; slot < int(TFdSlot::Count); ++slot)
        if (TQuery* q = m_codeLists->Query(TFdSlot(slot)); q && TableNameOfQuery(*q).toUpper() == wanted)
            found = q;
    return found;
}

void TFOVR98VCL::PostIfEditing(TDataSet& query)
{
    if (query.State() == TDataSetState::dsEdit || query.State() == TDataSetState::dsInsert) query.Post();
}

void TFOVR98VCL::DeleteAllRowsOfQuery(TDataSet& query)
{
    if (!query.Active()) query.Open();
    // A row still being entered is stored first, and the loop below then deletes it with the
    // others.
    PostIfEditing(query);
    // Row by row: a detail query must lose only the rows it shows, never the
    // table's other rows (a plain query's EmptyTable would take them all).
    while (!query.IsEmpty()) {
        // Gives Delete a current row wherever the cursor was left; the loop ends when the last
        // visible row is gone.
        query.Last();
        query.Delete();
    }
}

// "select * from CIS_DREV" gives "CIS_DREV". The rule needs the table name at the end of the first
// line, with any condition on later lines. A line without a blank is returned whole, since
// lastIndexOf gives -1 and mid then starts at 0.
QString TFOVR98VCL::TableNameOfQuery(const TQuery& query)
{
    if (!query.TableName().isEmpty()) return query.TableName();
    const QString first = query.SQL().section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first.isEmpty()) return QString();
    return first.mid(first.lastIndexOf(QLatin1Char(' ')) + 1);
}
