/*
 * Answers a code list from one of two stores, choosing the store afresh on each access. Sources()
 * finds the unit, reads its storage mode and looks up the one object that mode needs. Get and Set
 * then use the catalogue row of the list to pick a slot in that object, while VypORP passes the
 * whole job to it. The stand-alone SQLite object is kept as a reference number beside the facade.
 * RegisterCodeListClasses has to run before forest records can reach any of this through their
 * links.
 */
#include "forest/codes/ciselnik.h"

#include "core/model/registry.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistlookup.h"
#include "forest/codes/tableclasses.h"
#include "forest/element/forestelement.h"
#include "platform/tables/tables.h"

using dx::tables::TQuery;
using dx::tables::TTable;

namespace {
constexpr const char* kUnit = "ciselnik";
quint32 g_ciselnikVCL = 0;
}  // namespace

// ---- tciselnikVCL ------------------------------------------------------------------

KAVRA_IMPLEMENT(tciselnikVCL, kUnit)

void tciselnikVCL::SetQuery(TFdSlot slot, TQuery* query) { m_slots[size_t(slot)] = query; }

// The three queries go on as they stand in the slots, so any of them may be null here; slots start
// out empty and SetQuery accepts null.
void tciselnikVCL::VypORP(int cadastralCode, int& orp)
{
    VypORPFromTables(cadastralCode, fd_KuOrpKraj(), FD_KU6(), FD_Obce6(), orp);
}

tciselnikVCL* GlobalniCiselnikVCL() { return dynamic_cast<tciselnikVCL*>(ElementFromHandle(g_ciselnikVCL)); }

void SetGlobalniCiselnikVCL(tciselnikVCL* object) { g_ciselnikVCL = ElementHandle(object); }

// ---- tciselnik -----------------------------------------------------------------------

KAVRA_IMPLEMENT(tciselnik, kUnit)

tciselnik::TSources tciselnik::Sources() const
{
    TSources s;
    // The unit: the first forest record among the facade's owners, else the
    // current one.
    TObecnyLesniPrvek* unit = nullptr;
    const int n = GetOwnersCount();
    // Owners of other kinds cast to null and are passed over; the loop stops at the first forest
    // record.
    for (int i = 0; i < n && !unit; ++i) unit = dynamic_cast<TObecnyLesniPrvek*>(GetOwnerEntity(i));
    if (!unit) unit = CurrentForestUnit();
    if (!unit) {
        // s.sqlite keeps its default of false, which is what puts a facade without a unit into
        // Paradox mode.
        s.container = StandaloneCiselnik_TB();
        return s;
    }
    // The unit's own objects (its children), else its owners', else the
    // stand-alone ones; only the one the mode reads is looked up.
    s.sqlite = unit->SourceAbilities().sqliteCodeLists;
    if (s.sqlite) {
        // An element of another class casts to null just like a missing one, so both cases reach
        // the fallback.
        s.vcl = dynamic_cast<tciselnikVCL*>(unit->CiselnikVCLElement());
        if (!s.vcl) s.vcl = GlobalniCiselnikVCL();
    } else {
        s.container = dynamic_cast<tciselnik_TB*>(unit->CiselnikTBElement());
        if (!s.container) s.container = StandaloneCiselnik_TB();
    }
    return s;
}

TMujTFDQueryTTable tciselnik::Get(TCodeList list) const
{
    const TCodeListInfo& info = CodeListInfo(list);
    const TSources s = Sources();
    // Without an object the answer is empty but still marked Sqlite, so the caller can tell the
    // mode from it.
    if (s.sqlite)
        return s.vcl ? TMujTFDQueryTTable(s.vcl->Query(info.sqliteSlot), TTableForm::Sqlite)
                     : TMujTFDQueryTTable(nullptr, TTableForm::Sqlite);
    // Table() may open the file on this read, so even this const call can change the container.
    return s.container ? TMujTFDQueryTTable(s.container->Table(info.paradoxSlot), TTableForm::Paradox)
                       : TMujTFDQueryTTable();
}

void tciselnik::Set(TCodeList list, TMujTFDQueryTTable dataSet)
{
    const TCodeListInfo& info = CodeListInfo(list);
    const TSources s = Sources();
    if (s.sqlite) {
        auto* query = dynamic_cast<TQuery*>(dataSet.DataSet());
        // An empty reference passes this check and clears the slot; only a dataset of the wrong
        // kind is refused. The check comes before the one for a missing object, so a wrong kind is
        // reported first.
        if (dataSet && !query)
            throw Exception(QStringLiteral("tciselnik.%1: SQLite mode keeps queries, not tables")
                                .arg(QLatin1String(info.facadeProperty)));
        if (!s.vcl)
            throw Exception(QStringLiteral("tciselnik.%1: there is no SQLite code-list object")
                                .arg(QLatin1String(info.facadeProperty)));
        s.vcl->SetQuery(info.sqliteSlot, query);
        return;
    }
    auto* table = dynamic_cast<TTable*>(dataSet.DataSet());
    if (dataSet && !table)
        throw Exception(QStringLiteral("tciselnik.%1: Paradox mode keeps tables, not queries")
                            .arg(QLatin1String(info.facadeProperty)));
    if (!s.container)
        throw Exception(QStringLiteral("tciselnik.%1: there is no Paradox code-list container")
                            .arg(QLatin1String(info.facadeProperty)));
    // Only the slot's pointer changes. A table the container opened itself stays in its own list
    // until the container is freed.
    s.container->SetTable(info.paradoxSlot, table);
}

TMujTFDQueryTTable tciselnik::Get(const QString& property) const
{
    TCodeList list;
    // list has no value until FindCodeList succeeds, so it must not be read on the other branch.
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
    // Cleared first so that a missing source gives 0 and not whatever the caller's variable held.
    orp = 0;
    const TSources s = Sources();
    if (s.sqlite) {
        if (s.vcl) s.vcl->VypORP(cadastralCode, orp);
    } else if (s.container) {
        s.container->VypORP(cadastralCode, orp);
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
    if (done) return;
    // Set before the registrations, so a nested call made during them returns at once.
    done = true;

    // The forest roots the code-list items stand on, and the table class
    // scripts walk code lists with.
    RegisterForestElementClasses();
    RegisterForestCodesHelperClasses();
    RegisterKavraClass<tciselnik_TB>();
    RegisterKavraClass<tciselnik>();
    RegisterKavraClass<tciselnikVCL>();
    RegisterKavraClass<TDatabaseMel_DrevClass>();

    TForestCodeListLinks links;
    links.ciselnikClass = &tciselnik::StaticClass();
    links.ciselnikTBClass = &tciselnik_TB::StaticClass();
    links.ciselnikVCLClass = &tciselnikVCL::StaticClass();
    // The lambdas capture nothing and ask again on each call, so an object set later through
    // SetCislenikP or SetGlobalniCiselnikVCL is found without linking again.
    links.globalCiselnik = []() -> TElement* { return GlobalniCiselnik(); };
    links.globalCiselnikTB = []() -> TElement* { return StandaloneCiselnik_TB(); };
    links.globalCiselnikVCL = []() -> TElement* { return GlobalniCiselnikVCL(); };
    links.asCiselnik = [](TElement* e) { return dynamic_cast<tciselnik*>(e); };
    links.asCiselnikTB = [](TElement* e) { return dynamic_cast<tciselnik_TB*>(e); };
    links.asCiselnikVCL = [](TElement* e) { return dynamic_cast<tciselnikVCL*>(e); };
    SetForestCodeListLinks(links);
}
