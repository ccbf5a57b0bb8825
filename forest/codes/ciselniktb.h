#pragma once
// tciselnik_TB: the Paradox code-list container. One slot per code list
// holds a table of the table layer: filled by the Paradox data module, which
// attaches its own open tables, by a script or caller, or, for the national
// code lists, by the container itself, which opens the file from the
// code-list folder the first time the slot is read. Each code list can also
// be had as a table-class element (TDatabaseClass), so that scripts and
// element paths walk it like any entity.
//
// Opening: a national code list is opened at most once per container. When
// opening fails the slot reads none; it is tried again on a later read only
// after the code-list folder has changed (another folder is configured, or
// the folder's contents changed, e.g. the missing file was copied in).
//
// The container owns the tables it opened itself and frees them with
// itself; attached tables belong to whoever attached them.
#include "core/model/entity.h"
#include "forest/codes/codelistcatalog.h"
#include "forest/codes/tableclasses.h"
#include "platform/paths/rootpaths.h"

#include <QDateTime>

#include <array>
#include <memory>

namespace dx::tables {
class TTable;
}
class TDatabaseMel_DrevClass;

// The program's code-list folder: "ciselnik" under the root directory
// (ExpandRootPath), matched case-insensitively.
QString CodeListFolder();

class tciselnik_TB : public TOwnerEntity {
    KAVRA_CLASS(tciselnik_TB, TOwnerEntity)
public:
    tciselnik_TB();
    ~tciselnik_TB() override;
    static void DescribeClass(TClassBuilder<tciselnik_TB>& b);

    // The table of a slot: the slot's table when it holds one; for a
    // national code list the table opened now (see above); none otherwise.
    dx::tables::TTable* Table(TTbSlot slot);
    // Stores the table (or none) in the slot; a table the container opened
    // itself is still kept (and freed) by it.
    void SetTable(TTbSlot slot, dx::tables::TTable* table);
    // The slot's content without opening anything.
    dx::tables::TTable* SlotTable(TTbSlot slot) const;

    // The wrapper of a code list, built on its first read over the table that
    // stands in the slot (a national code list is opened for it); none while
    // the code list has no table.
    TDatabaseClass* Wrapper(TTbWrapper wrapper);
    // The wrapper slot of the decree table, which nothing fills.
    TDatabaseMel_DrevClass* TB_Mel_DrevClass() const;

    // The ORP number of a cadastral area from this container's tables.
    void VypORP(int cadastralCode, int& orp);

    // One accessor pair per slot and one reader per wrapper, named as the
    // code lists are named everywhere else (Tb_LT(), SetTb_LT(...)).
#define X(name, file)                                                                                        \
    dx::tables::TTable* name() { return Table(TTbSlot::name); }                                              \
    void Set##name(dx::tables::TTable* table) { SetTable(TTbSlot::name, table); }
    DX_CISELNIK_TB_SLOTS(X)
#undef X
#define X(name, list, element, address, nameField)                                                           \
    TDatabaseClass* name() { return Wrapper(TTbWrapper::name); }
    DX_CISELNIK_TB_WRAPPERS(X)
#undef X

private:
    struct Slot {
        dx::tables::TTable* table = nullptr;
        // Opening state of a national code list: not tried, opened, or failed
        // for the folder as it was then.
        enum class Opening { NotTried, Opened, Failed } opening = Opening::NotTried;
        QString failedFolder;
        QDateTime failedFolderStamp;
    };
    dx::tables::TTable* OpenNationalTable(TTbSlot slot);

    std::array<Slot, size_t(TTbSlot::Count)> m_slots;
    std::array<quint32, size_t(TTbWrapper::Count)> m_wrappers {};  // reference numbers
    std::vector<std::unique_ptr<dx::tables::TTable>> m_opened;
};

// The program-wide container, a view for scripts: the container of the
// current unit (CurrentForestUnit, its own child, else its owners'); when
// no unit is current or it has none, the stand-alone container. Containers
// are held by reference number, so one freed reads as none. When the
// current unit is a SQLite one the message "Je-li dbLite nesmí se volat
// cislenikP" is shown first and the container answered all the same.
tciselnik_TB* cislenikP();
// The stand-alone container, for work outside any unit (tools, tests):
// none at start; units never set it. SetCislenikP replaces it (none clears
// it) and changes nothing of any unit.
tciselnik_TB* StandaloneCiselnik_TB();
void SetCislenikP(tciselnik_TB* container);

// The wrapper of the decree table of soil-improving and stabilising species,
// with two values computed from the current row of its source.
class TDatabaseMel_DrevClass : public TDatabaseClass {
    KAVRA_CLASS(TDatabaseMel_DrevClass, TDatabaseClass)
public:
    static void DescribeClass(TClassBuilder<TDatabaseMel_DrevClass>& b);
    // "Mel_DR1", then "&" + each of "Mel_DR2" to "Mel_DR10" that is not blank.
    QString DR_ZKR();
    // "LT" trimmed, its last character dropped, trimmed again, runs of blanks
    // reduced to one, every blank made "&".
    QString LT_SLT();
};
