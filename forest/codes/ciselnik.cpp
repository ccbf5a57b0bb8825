#include "forest/codes/ciselnik.h"

#include "core/model/registry.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/tableclasses.h"
#include "forest/model/base/forestelement.h"
#include "platform/tables/tables.h"

using dx::tables::TQuery;
using dx::tables::TTable;

namespace {
constexpr const char* kUnit = "ciselnik";
quint32 g_ciselnikVCL = 0;
} // namespace

// ---- tciselnikVCL ------------------------------------------------------------------

KAVRA_IMPLEMENT(tciselnikVCL, kUnit)

void tciselnikVCL::SetQuery(TFdSlot slot, TQuery* query)
{
    m_slots[size_t(slot)] = query;
}

void tciselnikVCL::VypORP(int cadastralCode, int& orp)
{
    VypORPFromTables(cadastralCode, fd_KuOrpKraj(), FD_KU6(), FD_Obce6(), orp);
}

tciselnikVCL* GlobalniCiselnikVCL()
{
    return dynamic_cast<tciselnikVCL*>(ElementFromHandle(g_ciselnikVCL));
}

void SetGlobalniCiselnikVCL(tciselnikVCL* object) { g_ciselnikVCL = ElementHandle(object); }

// ---- tciselnik -----------------------------------------------------------------------

KAVRA_IMPLEMENT(tciselnik, kUnit)

namespace {
// The container the facade reads in Paradox mode (without the SQLite-mode
// warning of cislenikP, since the facade never reads it in that mode).
tciselnik_TB* ParadoxContainer()
{
    return IsDBliteMode() ? nullptr : cislenikP();
}
} // namespace

TMujTFDQueryTTable tciselnik::Get(TCodeList list) const
{
    const TCodeListInfo& info = CodeListInfo(list);
    if (IsDBliteMode()) {
        tciselnikVCL* vcl = GlobalniCiselnikVCL();
        return vcl ? TMujTFDQueryTTable(vcl->Query(info.sqliteSlot)) : TMujTFDQueryTTable();
    }
    tciselnik_TB* container = ParadoxContainer();
    return container ? TMujTFDQueryTTable(container->Table(info.paradoxSlot))
                     : TMujTFDQueryTTable();
}

void tciselnik::Set(TCodeList list, TMujTFDQueryTTable dataSet)
{
    const TCodeListInfo& info = CodeListInfo(list);
    if (IsDBliteMode()) {
        auto* query = dynamic_cast<TQuery*>(dataSet.DataSet());
        if (dataSet && !query)
            throw Exception(QStringLiteral("tciselnik.%1: SQLite mode keeps queries, not tables")
                                .arg(QLatin1String(info.facadeProperty)));
        tciselnikVCL* vcl = GlobalniCiselnikVCL();
        if (!vcl)
            throw Exception(QStringLiteral("tciselnik.%1: there is no SQLite code-list object")
                                .arg(QLatin1String(info.facadeProperty)));
        vcl->SetQuery(info.sqliteSlot, query);
        return;
    }
    auto* table = dynamic_cast<TTable*>(dataSet.DataSet());
    if (dataSet && !table)
        throw Exception(QStringLiteral("tciselnik.%1: Paradox mode keeps tables, not queries")
                            .arg(QLatin1String(info.facadeProperty)));
    tciselnik_TB* container = ParadoxContainer();
    if (!container)
        throw Exception(QStringLiteral("tciselnik.%1: there is no Paradox code-list container")
                            .arg(QLatin1String(info.facadeProperty)));
    container->SetTable(info.paradoxSlot, table);
}

TMujTFDQueryTTable tciselnik::Get(const QString& property) const
{
    TCodeList list;
    return FindCodeList(property, list) ? Get(list) : TMujTFDQueryTTable();
}

void tciselnik::Set(const QString& property, TMujTFDQueryTTable dataSet)
{
    TCodeList list;
    if (!FindCodeList(property, list))
        throw Exception(QStringLiteral("tciselnik: no code list named %1").arg(property));
    Set(list, dataSet);
}

void tciselnik::VypORP(int cadastralCode, int& orp)
{
    orp = 0;
    if (IsDBliteMode()) {
        if (tciselnikVCL* vcl = GlobalniCiselnikVCL())
            vcl->VypORP(cadastralCode, orp);
    } else if (tciselnik_TB* container = ParadoxContainer()) {
        container->VypORP(cadastralCode, orp);
    }
}

tciselnik* GlobalniCiselnik()
{
    // Lives for the whole program, like every start-up object of the
    // code-list unit; freeing it at exit would race the element registry.
    static tciselnik* facade = new tciselnik();
    return facade;
}

// ---- Registration ------------------------------------------------------------------------

void RegisterCodeListClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // The forest roots the code-list items stand on, and the table class
    // scripts walk code lists with.
    RegisterForestBaseClasses();
    RegisterForestCodesHelperClasses();
    RegisterKavraClass<tciselnik_TB>();
    RegisterKavraClass<tciselnik>();
    RegisterKavraClass<tciselnikVCL>();
    RegisterKavraClass<TDatabaseMel_DrevClass>();

    TForestCodeListLinks links;
    links.ciselnikClass = &tciselnik::StaticClass();
    links.ciselnikTBClass = &tciselnik_TB::StaticClass();
    links.ciselnikVCLClass = &tciselnikVCL::StaticClass();
    links.globalCiselnik = []() -> TElement* { return GlobalniCiselnik(); };
    links.globalCiselnikTB = []() -> TElement* { return cislenikP(); };
    links.globalCiselnikVCL = []() -> TElement* { return GlobalniCiselnikVCL(); };
    links.asCiselnik = [](TElement* e) { return dynamic_cast<tciselnik*>(e); };
    links.asCiselnikTB = [](TElement* e) { return dynamic_cast<tciselnik_TB*>(e); };
    links.asCiselnikVCL = [](TElement* e) { return dynamic_cast<tciselnikVCL*>(e); };
    SetForestCodeListLinks(links);
}
