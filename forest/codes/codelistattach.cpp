/*
 * Opens code-list tables, from Paradox files or SQLite databases, and lends them to containers by
 * plain pointer while keeping ownership. On the Paradox side a table is opened for its slot first
 * and attached afterwards, since attaching passes on the pointers held at that moment. On the
 * SQLite side FormCreate makes the connections, then the queries, then the object that holds them.
 * Borrowers are remembered by reference number, which the destructors use to reach them before the
 * tables or queries go.
 */
#include "forest/codes/codelistattach.h"

#include "core/model/element.h"
#include "core/text/textutils.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistlookup.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFileInfo>

using dx::tables::TQuery;
using dx::tables::TSqlConnection;
using dx::tables::TTable;

// ---- Paradox --------------------------------------------------------------------------

namespace {
// The slots the 1998 table set's data module fills.
constexpr TTbSlot kOvr98Slots[] = {
    TTbSlot::Tb_PorPO,
    TTbSlot::Tb_PorPP,
    TTbSlot::Tb_PorPR,
    TTbSlot::Tb_PorNPP,
    TTbSlot::Tb_PorNPR,
    TTbSlot::Tb_PorSCHU,
    TTbSlot::Tb_PorEVL,
    TTbSlot::Tb_PorNP,
    TTbSlot::Tb_PorCHKO,
    TTbSlot::Tb_PorKtg,
    TTbSlot::Tb_PorZvl,
    TTbSlot::Tb_Probir,
    TTbSlot::Tb_HS,
    TTbSlot::Tb_LT,
    TTbSlot::Tb_SLT,
    TTbSlot::Tb_Ktg,
    TTbSlot::Tb_PorKtg1,
    TTbSlot::tb_PLT_LT,
    TTbSlot::Tb_PorZvlSt,
    TTbSlot::tb_nal,
    TTbSlot::tb_tvar,
    TTbSlot::tb_HZ,
    TTbSlot::tb_ZJZ,
    TTbSlot::tb_ZVL_Stat,
    TTbSlot::tb_Druh_vla,
    TTbSlot::Tb_PaOh,
    TTbSlot::tb_LeOb98,
    TTbSlot::tb_LeOb99,
    TTbSlot::tb_sdr_por,
    TTbSlot::tb_Druh_poz,
    TTbSlot::tb_Pot_vla,
    TTbSlot::tb_TeTy1,
    TTbSlot::tb_Kval_P,
    TTbSlot::tb_Duv_tezb,
    TTbSlot::tb_OmezeniTO,
    TTbSlot::tb_Druh_Zal,
    TTbSlot::tb_Dan,
    TTbSlot::tb_Majetky,
    TTbSlot::tb_Katastry,
    TTbSlot::tb_OLH,
    TTbSlot::tb_genKl,
    TTbSlot::tb_imise98,
    TTbSlot::tb_imise99,
    TTbSlot::Tb_puvod,
    TTbSlot::tb_posk,
    TTbSlot::tb_DrevCis,
    TTbSlot::Tb_OrgUr1,
    TTbSlot::Tb_OrgUr2,
    TTbSlot::Tb_OrgUr3,
    TTbSlot::TB_MelDrVyhl,
    TTbSlot::TB_Cis_Bezl,
    TTbSlot::TB_Cis_Jine,
    TTbSlot::TB_Zp_TEZBY,
    TTbSlot::TB_ODVOZ_TEZ,
    TTbSlot::Tb_RustTab,
};
}  // namespace

TParadoxCodeListTables::TParadoxCodeListTables() = default;

TParadoxCodeListTables::~TParadoxCodeListTables()
{
    // Each slot is compared with every held table, not just its own, because
    // AttachCiselnikTablesOvr can put the tb_LeOb98 table into tb_LeOb99 as well. A slot that has
    // since been given another table is left alone.
    for (quint32 handle : m_containers) {
        auto* container = dynamic_cast<tciselnik_TB*>(ElementFromHandle(handle));
        if (!container) continue;
        for (size_t i = 0; i < m_tables.size(); ++i)
            for (const auto& table : m_tables)
                if (table && container->SlotTable(TTbSlot(i)) == table.get())
                    container->SetTable(TTbSlot(i), nullptr);
    }
    // The tables are still alive here; m_tables frees them only after this body has run.
    for (const auto& table : m_tables) InvalidateLookupIndex(table.get());
}

bool TParadoxCodeListTables::Open(TTbSlot slot, const QString& path)
{
    // The earlier table goes first, its index before the object, because a new TTable may get the
    // same address. A failed open then leaves the slot empty instead of keeping the old list.
    auto& held = m_tables[size_t(slot)];
    InvalidateLookupIndex(held.get());
    held.reset();
    auto table = std::make_unique<TTable>();
    // "/data/ciselnik/Cis_LT.db" is split into database name "/data/ciselnik" and table name
    // "Cis_LT.db".
    table->SetDatabaseName(QFileInfo(path).path());
    table->SetTableName(QFileInfo(path).fileName());
    try {
        table->Open();
    } catch (const std::exception&) {
        return false;
    }
    held = std::move(table);
    return true;
}

TTable* TParadoxCodeListTables::Table(TTbSlot slot) const { return m_tables[size_t(slot)].get(); }

void TParadoxCodeListTables::Attach(tciselnik_TB& container, TTbSlot slot, TTable* table)
{
    // Without an open table the container's slot keeps what it had; it is not cleared.
    if (!table) return;
    container.SetTable(slot, table);
    // Attach runs once per slot, so the container's number is stored only the first time.
    const quint32 handle = ElementHandle(&container);
    if (std::find(m_containers.begin(), m_containers.end(), handle) == m_containers.end())
        m_containers.push_back(handle);
}

void TParadoxCodeListTables::AttachCiselnikTablesOvr98(tciselnik_TB& container)
{
    for (TTbSlot slot : kOvr98Slots) Attach(container, slot, Table(slot));
}

void TParadoxCodeListTables::AttachCiselnikTablesOvr(tciselnik_TB& container)
{
    for (TTbSlot slot : kOvr98Slots) {
        TTable* table = Table(slot);
        // The 1999 slots borrow the 1998 tables, whatever was opened for tb_LeOb99 or tb_imise99
        // itself. If the 1998 table is not open, Attach gets null and skips the slot.
        if (slot == TTbSlot::tb_LeOb99)
            table = Table(TTbSlot::tb_LeOb98);
        else if (slot == TTbSlot::tb_imise99)
            table = Table(TTbSlot::tb_imise98);
        Attach(container, slot, table);
    }
}

// ---- SQLite ---------------------------------------------------------------------------

TCiselnikLiteModule::TCiselnikLiteModule(
    const QString& planDatabasePath, const TCiselnikLiteSettings& settings)
    : m_planDatabase(planDatabasePath), m_settings(settings)
{
}

TCiselnikLiteModule::~TCiselnikLiteModule()
{
    // The objects go first because they hold pointers to the queries. The members are then
    // destroyed in reverse order of declaration, so the queries go before the connections they
    // read through.
    for (quint32 handle : m_objects) TSuperList::FreeItem(ElementFromHandle(handle));
    for (const auto& query : m_queries) InvalidateLookupIndex(query.get());
}

QString TCiselnikLiteModule::CodeListDatabasePath() const
{
    const QString path = m_settings.codeListDatabase.isEmpty()
        ? ExpandRootPath(QStringLiteral("CiselLITE/ciselniky.s3db"))
        : m_settings.codeListDatabase;
    return dx::paths::resolve(path);
}

namespace {
// The folder "PHS" beside the plan database's folder.
QString PhsFolder(const QString& planDatabase)
{
    // For "/data/unit/LHP/plan.s3db" the folder is "/data/unit/LHP", its parent "/data/unit", and
    // the result "/data/unit/PHS".
    QDir dir = QFileInfo(dx::paths::resolve(planDatabase)).absoluteDir();
    return dx::paths::resolve(QFileInfo(dir.absolutePath()).path() + QStringLiteral("/PHS"));
}
}  // namespace

QString TCiselnikLiteModule::PhsDatabasePath() const
{
    return dx::paths::resolve(PhsFolder(m_planDatabase) + QStringLiteral("/PHS.s3db"));
}

QString TCiselnikLiteModule::StandCategoryDatabasePath() const
{
    const QString path = dx::paths::resolve(PhsFolder(m_planDatabase) + QStringLiteral("/KategPor.s3db"));
    // The fallback path is not tested here; FormCreate checks that the file exists before
    // connecting.
    return QFileInfo(path).isFile() ? path : PhsDatabasePath();
}

TSqlConnection* TCiselnikLiteModule::Connection(TCodeListDatabase database) const
{
    switch (database) {
    case TCodeListDatabase::CodeLists:
        return m_codeLists.get();
    case TCodeListDatabase::Phs:
        return m_phs.get();
    case TCodeListDatabase::StandCategories:
        return m_standCategories.get();
    case TCodeListDatabase::None:
        break;
    }
    return nullptr;
}

void TCiselnikLiteModule::FormCreate()
{
    // A database that does not exist is not created: its code lists are none.
    auto connect = [](const QString& path) -> std::unique_ptr<TSqlConnection> {
        if (!QFileInfo(path).isFile()) return nullptr;
        auto c = std::make_unique<TSqlConnection>(path);
        try {
            c->Open();
        } catch (const std::exception&) {
            return nullptr;
        }
        return c;
    };
    m_codeLists = connect(CodeListDatabasePath());
    m_phs = connect(PhsDatabasePath());
    m_standCategories = connect(StandCategoryDatabasePath());

    for (const TCodeListInfo& info : CodeListCatalogue()) {
        auto& slot = m_queries[size_t(info.sqliteSlot)];
        TSqlConnection* connection = Connection(info.database);
        // Catalogue rows can share a query slot: TB_KU6a and TB_KU6b both name FD_KU6. The first
        // row that opens it also decides its index fields, and the later row is skipped because
        // the slot is filled.
        if (!info.sqliteTable || slot || !connection) continue;
        QString table = QLatin1String(info.sqliteTable);
        if (info.sqliteSlot == TFdSlot::fd_ZVL_Stat && m_settings.CiselnikZvlStBezOchrPrir)
            table = QLatin1String(kZvlStatBezOchranyTable);
        auto query = std::make_unique<TQuery>(connection);
        query->SetSQL(QStringLiteral("Select * from ") + table);
        if (info.indexFields) query->SetIndexFieldNames(QLatin1String(info.indexFields));
        try {
            query->Open();
        } catch (const std::exception&) {
            continue;  // a table the database lacks: the code list is none
        }
        // Stored only after Open succeeded, so a query held in m_queries has been opened.
        slot = std::move(query);
    }
    // Runs last because it copies the query pointers as they stand now.
    naplnCiselnikVCL();
}

tciselnikVCL* TCiselnikLiteModule::naplnCiselnikVCL()
{
    auto* vcl = new tciselnikVCL();
    for (const TCodeListInfo& info : CodeListCatalogue())
        vcl->SetQuery(info.sqliteSlot, Query(info.sqliteSlot));
    // The forest-category query also serves under its upper-case name.
    vcl->SetFD_Kategorie(Query(TFdSlot::fd_Ktg));
    m_objects.push_back(ElementHandle(vcl));
    return vcl;
}

tciselnikVCL* TCiselnikLiteModule::CiselnikVCL() const
{
    // Only the newest object is looked up; if that one is gone, an earlier one is not answered in
    // its place.
    return m_objects.empty() ? nullptr : dynamic_cast<tciselnikVCL*>(ElementFromHandle(m_objects.back()));
}
