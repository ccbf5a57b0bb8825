#pragma once
// The code-list facade and the SQLite code-list object.
//
// Every code list exists in two forms: a table of the Paradox container
// (tciselnik_TB) and a query of the SQLite data module, kept in the SQLite
// code-list object tciselnikVCL. The facade tciselnik answers each code
// list as one TMujTFDQueryTTable, taken from the container in Paradox mode
// and from tciselnikVCL in SQLite mode. A facade answers for its unit: the
// first forest record among its owners (the unit data set keeps its facade
// as a child); the program-wide facade, which has no such owner, answers
// for the current unit (CurrentForestUnit). What that unit's storage can
// do (code lists in SQLite: SQLite mode) and its own code-list objects decide at every
// access; a unit without one of them falls back to the stand-alone object
// (cislenikP's, GlobalniCiselnikVCL). With no unit at all the facade is in
// Paradox mode on the stand-alone container. The facade holds nothing of
// its own, so a change takes effect at the next access.
#include "core/model/entity.h"
#include "forest/codes/codelistcatalog.h"
#include "forest/codes/sqltable.h"

#include <array>

namespace dx::tables {
class TQuery;
}
class tciselnik_TB;

// ---- The SQLite code-list object ----------------------------------------------

class tciselnikVCL : public TOwnerEntity {
    KAVRA_CLASS(tciselnikVCL, TOwnerEntity)
public:
    dx::tables::TQuery* Query(TFdSlot slot) const { return m_slots[size_t(slot)]; }
    void SetQuery(TFdSlot slot, dx::tables::TQuery* query);

    // The ORP number of a cadastral area from this object's queries.
    void VypORP(int cadastralCode, int& orp);

#define X(name)                                                                                              \
    dx::tables::TQuery* name() const { return Query(TFdSlot::name); }                                        \
    void Set##name(dx::tables::TQuery* query) { SetQuery(TFdSlot::name, query); }
    DX_CISELNIK_VCL_SLOTS(X)
#undef X

private:
    std::array<dx::tables::TQuery*, size_t(TFdSlot::Count)> m_slots {};
};

// The stand-alone SQLite code-list object, for work outside any unit
// (tools, tests): what a facade answers in SQLite mode when its unit has no
// object of its own. None at start; data modules never set it. Held by
// reference number: one freed reads as none.
tciselnikVCL* GlobalniCiselnikVCL();
void SetGlobalniCiselnikVCL(tciselnikVCL* object);

// ---- The facade ------------------------------------------------------------------

class tciselnik : public TOwnerEntity {
    KAVRA_CLASS(tciselnik, TOwnerEntity)
public:
    // SQLite mode: the slot of the unit's SQLite code-list object that the
    // catalogue names; Paradox mode: the slot of the unit's container (a
    // national code list is opened on its first read). None when the source
    // object does not exist. The reference has the form of the mode.
    TMujTFDQueryTTable Get(TCodeList list) const;
    using TOwnerEntity::Get;  // the children by index stay reachable
    // Stores into the same place. Raises when the dataset is not of the
    // kind the mode keeps (a query in SQLite mode, a table in Paradox mode)
    // or SQLite mode offers no such code list.
    void Set(TCodeList list, TMujTFDQueryTTable dataSet);
    // The same by facade property name (letter case ignored); an unknown
    // name answers none / raises.
    TMujTFDQueryTTable Get(const QString& property) const;
    void Set(const QString& property, TMujTFDQueryTTable dataSet);

    // The ORP number of a cadastral area from the source the mode selects;
    // 0 when there is no source object.
    void VypORP(int cadastralCode, int& orp);

#define X(name)                                                                                              \
    TMujTFDQueryTTable name() const { return Get(TCodeList::name); }                                         \
    void Set##name(TMujTFDQueryTTable dataSet) { Set(TCodeList::name, dataSet); }
    DX_CISELNIK_CODELISTS(X)
#undef X

private:
    // Where the facade answers from now (see the top of this header).
    struct TSources {
        bool sqlite = false;
        tciselnikVCL* vcl = nullptr;
        tciselnik_TB* container = nullptr;
    };
    TSources Sources() const;
};

// The program-wide facade, created on first use and never freed.
tciselnik* GlobalniCiselnik();

// Registers the code-list classes (with the forest roots and the table
// class TDatabaseClass) in the script class registry and makes
// them known to the forest records (their Ciselnik, Ciselnik_TB and
// CiselnikVCL lookups). Runs once.
void RegisterCodeListClasses();
