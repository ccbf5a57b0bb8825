#pragma once
// The building of a compartment's record tree from a storage's rows, the
// same for every storage: the walk of the levels, the identities of the
// records, the generic reading of the plan's column table (plan/columns.h),
// the columns read by rule in code, repeated and damaged rows, columns a
// table lacks and the order of children. A storage supplies only its row
// access (TPlanRowSource) and the few things its format does otherwise.
//
// The walk: a compartment row, its sub-compartments, their stands; below a
// stand its category overlaps, special statuses, barren land, other land,
// other areas and stand groups; below a stand group its storeys; below a
// storey its afforestation and species; below a species its damage.
//
// Identities: a record takes its row's ID as RId (0 when the table has no
// ID) and its VAZBA as Vazba; a damage record has RId 0. Puvodni_oznaceni is
// the designation read (its number for compartments, barren land, other
// land and other areas).
//
// Repeated rows: a child goes into its parent's set by designation. A
// repeated stand, stand group, storey, overlap category, special status,
// afforestation species, species or damage kind is reported (the owner's
// full label, the designation, the row's VAZBA and ID) and its row is
// skipped with everything below it. Repeated barren-land numbers get the
// letters a, b, ... (the record keeps the lettered key; a number 0 is
// reported and skipped). A species row of a code already read makes a
// record of its own when either row is a 100 % snag (PROC_SOUS 100): the
// earlier snag record makes way under the key "<code>s DREV", a later snag
// row is keyed "<code>s". Sub-compartments, other land and other areas are
// added whatever their designation.
//
// Damaged values (a value that is not what its column holds: the source
// throws EPlanBadValue): a damaged compartment, sub-compartment, stand or
// storey row fails the compartment (Exception, "Chyba při načítání ...");
// a damaged stand-group row is reported and its storeys are read all the
// same; a damaged row of the other levels is reported, the record keeps
// what was read before the failure (a failure in the designation of such a
// row skips the row: "Řádek tabulky ... nelze načíst a bude vynechán.").
// The forest-type columns of an areal record are guarded apart: their
// failure is reported and the protection codes are read all the same.
//
// Missing columns: a column a table lacks is reported once per source
// (SourceKey) and table, unless its entry reads it only when present; the
// record keeps its own value.
//
// Order of children: rows come in the storage's order (by parent, then
// designation and ID, as each storage's tables are keyed); what a storage
// gives in an order of its rows is put in the plan's order here, once for
// every storage:
// - the species of a storey by share (ZAST), greatest first; the first
//   species becomes the current one;
// - the afforestation of a storey by share (ZAL_DR_P), greatest first; the
//   current afforestation record stays current.
// Records of an equal share keep the order they were read in. The first
// sub-compartment, stand and stand group become the current ones.
#include "forest/element/forestelement.h"
#include "forest/storage/plan/binding.h"
#include "forest/storage/plan/columns.h"
#include "forest/storage/plan/levels.h"
#include "forest/storage/plan/readplan.h"
#include "platform/errors/exception.h"

#include <QString>

#include <memory>

class TDilec;
class TDrevina;
class TElement;
class TEtaz;
class TLesniPlosnyPrvek;
class TLesniPrvek;
class TObecnyLesniPrvek;
class TOddeleni;
class TPorost;
class TPorostniSkupina;

// Orders the species of the storey (see above).
void PlanOrderSpecies(TEtaz& storey);
// Orders the afforestation of the storey (see above).
void PlanOrderAfforestation(TEtaz& storey);
// Both orders in every storey of the compartment.
void PlanOrderCompartment(TOddeleni& compartment);
// The record's owner after transformation (MAJ_KODtransf, MAJ_DRUHtransf)
// from its stand's MAJ_KOD and MAJ_DRUH; nothing without a stand.
void PlanOwnerTransfer(TLesniPlosnyPrvek& r);
// Stores the value into the record's property of that name (ResolvePlanProperty)
// through the property's write routine (routine) or as the stored value;
// nothing when the record's class has no such property.
void PlanStore(TElement& r, const char* property, const TPropValue& v, bool routine = true);

// A value of the current row that cannot be read as what its column holds
// (text where a number belongs, binary data, a number out of range). The
// message names the table, the column and the row.
class EPlanBadValue : public Exception {
public:
    using Exception::Exception;
};

// A column of a level's table as its row source placed it
// (TPlanRowSource::ColumnIndex): its place in the level's rows, -1 when the
// table lacks it, and the name it was asked by, which messages about its
// values give.
struct TPlanField {
    int index = -1;
    const char* name = "";
};

// The bindings and named columns the builder resolved against one source.
struct TPlanReadPlans;

// The row access of one storage format. The builder visits the rows of a
// level below one parent row at a time; while it does, the rows of the
// levels above stay current (a level's rows are read through a cursor of
// their own).
class TPlanRowSource {
public:
    TPlanRowSource();
    virtual ~TPlanRowSource();
    TPlanRowSource(const TPlanRowSource&) = delete;
    TPlanRowSource& operator=(const TPlanRowSource&) = delete;

    // ---- rows ----
    // Starts the rows of the level below the parent row with that ID (the
    // row current at the parent level). False when the level cannot be read
    // (the source has told the user); there are no rows then.
    virtual bool Start(TPlanLevel level, qint64 parentId) = 0;
    // Moves to the next row of the level started (the first after Start);
    // false after the last. Throws Exception when the rows cannot be read.
    virtual bool Step(TPlanLevel level) = 0;

    // ---- the columns of a level's table ----
    // The place of the column (its name matched without regard to case) in
    // the level's rows; -1 when the table lacks it or the level cannot be
    // read. The builder asks once per level and column and keeps the answer
    // while the source lives: a source whose tables can change their
    // columns meanwhile calls ForgetColumns.
    virtual int ColumnIndex(TPlanLevel level, const char* column) = 0;

    // ---- the current row of a level, by a column's place ----
    // Whether the row holds no value there (NULL, or the table lacks it:
    // index -1).
    virtual bool IsNull(TPlanLevel level, TPlanField column) = 0;
    // The value as text, as a number, as a 32-bit integer (a whole number
    // written as text or real reads as that number, a fraction goes to the
    // nearest). Empty / 0 when the table lacks the column (index -1) or the
    // row holds no value. Throw EPlanBadValue, naming column.name, when the
    // value is not one.
    virtual QString Text(TPlanLevel level, TPlanField column) = 0;
    virtual double Number(TPlanLevel level, TPlanField column) = 0;
    virtual qint64 Integer(TPlanLevel level, TPlanField column) = 0;

    // The column by name, placed now (for reads outside the builder's
    // plans).
    TPlanField Field(TPlanLevel level, const char* column) { return {ColumnIndex(level, column), column}; }
    // Whether the level's table has the column.
    bool Has(TPlanLevel level, const char* column) { return ColumnIndex(level, column) >= 0; }
    // Drops what the builder resolved against the source's columns.
    void ForgetColumns();

    // ---- what is read ----
    // The plan the builder reads the next compartments by (readplan.h);
    // none: everything. Not owned; it must outlive the reads.
    void SetReadPlan(const TPlanReadPlan* plan) { m_readPlan = plan; }
    const TPlanReadPlan* ReadPlan() const { return m_readPlan; }

    // ---- naming ----
    // The level's table as messages name it.
    virtual QString TableName(TPlanLevel level) const = 0;
    // The name under which the forest-type columns' failures are reported;
    // the table's name by default.
    virtual QString QueryName(TPlanLevel level) const { return TableName(level); }
    // What a missing column is told once per (a database, a folder).
    virtual QString SourceKey() const = 0;

    // ---- the format ----
    // The format, the editions and each table's columns (Columns) stay the
    // same while the source lives: the builder binds to them once.
    virtual TPlanFormat Format() const = 0;
    // The kPlanPark ... kPlanMorvel bits of the editions switched on.
    virtual quint32 Editions() const = 0;
    // The 1998 storey layout (PODIL_ET); asked at every record, after
    // BeginRecord.
    virtual bool Layout2011() const { return true; }
    // Whether colour twins are read into colour marks.
    virtual bool Colours() const = 0;
    // True: every column is read through its property's write routine;
    // false: only those marked kPlanW (the others as stored).
    virtual bool ReadsThroughWriteRoutine() const = 0;
    // The columns of a table; the plan's column table by default.
    virtual TPlanColumnList Columns(TPlanTable table) const;
    // The column holding a level's designation; by default the one the
    // builder knows (ODD, DIL, POR, ..., DR_ZKR, Druh_poskozeni).
    virtual const char* KeyColumn(TPlanLevel level) const;
    // The designation kept as the record's Puvodni_oznaceni; the key read
    // by default.
    virtual QString StoredDesignation(TPlanLevel, const QString& key) { return key; }
    // The text after a repeated stand's message that names its row; by
    // default "vazba=V  id=I" right after the message's full stop.
    virtual QString StandRowText(const QString& rowText) const { return rowText; }
    // How the message of a repeated overlap category names the category.
    virtual QString RepeatedCategory(const QString& key) const { return key; }
    // Whether the species and damage rows may be taken down and read again
    // later (packedrows.h): the source has no format steps at those levels,
    // designations are stored as read, and what it answers for a row
    // depends on that row alone. False by default.
    virtual bool RowsReplayable() const { return false; }

    // ---- the format's own steps ----
    // Before the columns of a row are read into its record (a storey: the
    // layout check of the 1998 set). May throw.
    virtual void BeginRecord(TPlanLevel, TElement&) { }
    // A column marked kPlanOffice: the source reads it into the record
    // (present in the table). May throw EPlanBadValue.
    virtual void ReadOfficeColumn(TElement&, TPlanLevel, const TPlanColumn&) { }
    // After the row's columns and twins (the 1998 set's note lines and
    // proposal rows). A failure is handled as one of the row's columns.
    virtual void EndRecord(TPlanLevel, TElement&) { }
    // After the whole compartment is built and ordered.
    virtual void EndCompartment(TOddeleni&) { }

private:
    friend class TPlanBuilder;
    std::unique_ptr<TPlanReadPlans> m_plans;
    const TPlanReadPlan* m_readPlan = nullptr;
};

namespace dx::plan {
struct TPackBlock;
}

class TPlanBuilder {
public:
    // source: not owned; it must outlive the builder.
    explicit TPlanBuilder(TPlanRowSource& source) : m_src(source) { }

    // A new compartment (owned by the caller) built from the source's
    // current compartment row and every row below it that the source's read
    // plan reads (ReadPlan; everything without one). Throws Exception
    // when the compartment, a sub-compartment, a stand or a storey row
    // cannot be read (see above).
    std::unique_ptr<TOddeleni> BuildCompartment();

    // The current row of the level into the record (its identity, columns
    // and twins, and the format's steps), as the walk reads it; the record
    // is not attached anywhere and nothing below it is read. Damaged values
    // are handled as the walk handles them at that level.
    void ReadRecord(TPlanLevel level, TElement& record);

    // The data columns of the table (every entry the format stores) from
    // the current row of the level into the record; for rows outside the
    // tree (the unit header). Throws EPlanBadValue.
    void ReadColumns(TElement& record, TPlanLevel level, TPlanTable table);
    // The colour twins of the table from the current row of the level into
    // the record's marks (when the source reads colours), as the walk reads
    // them; for rows outside the tree. Throws EPlanBadValue.
    void ReadTwins(TElement& record, TPlanLevel level, TPlanTable table);

    // A column the current row's table lacks, told once per source key,
    // table and column.
    void ReportMissing(TPlanLevel level, const char* column);

    // The forest-type and protection columns of an areal record (stand
    // group, barren land, other land, other areas) from the current row of
    // its level, as the walk reads them.
    void ReadArea(TLesniPlosnyPrvek& r, TPlanLevel level);

    // The species rows (with their damage) below the storey's row into its
    // species set, as the walk reads them (not yet in the plan's order).
    void ReadStoreySpecies(TEtaz& storey);

private:
    enum class TPart : quint8 { All, Common, Protection };

    // The binding of the table's columns at the level, made on first use.
    TPlanBinding& Bound(TPlanLevel level, TPlanTable table);
    // A column of the level's table by name, placed once per source (name
    // must outlive the source: a literal or a plan table's name).
    TPlanField Named(TPlanLevel level, const char* column);
    bool Has(TPlanLevel level, const char* column) { return Named(level, column).index >= 0; }

    void Columns(TElement& r, TPlanLevel level, TPlanTable table, TPart part = TPart::All,
        const char* from = nullptr, const char* to = nullptr, QString* label = nullptr);
    void Twins(TElement& r, TPlanLevel level, TPlanTable table, TPart part = TPart::All);
    void Put(TElement& r, TPlanLevel level, TPlanBinding& b, int entry, TPlanField field);
    [[noreturn]] void Bad(TPlanLevel level, const char* column, const QString& why);
    void Identity(TLesniPrvek& r, TPlanLevel level);
    qint64 RowId(TPlanLevel level);
    QString RowText(TPlanLevel level);
    QString Key(TPlanLevel level);
    void MarkSet(TElement& r, TPlanLevel level, TPlanTable table);
    bool Routine(const TPlanColumn& c) const;
    // The entry's place among the entries the source's format stores.
    int FormatPlace(const TPlanBinding& b, int entry) const;
    // The source's partial read plan; none when it reads everything.
    const TPlanReadPlan* Partial() const
    {
        if (!m_src.m_readPlan || m_src.m_readPlan->Everything()) return nullptr;
        const TPlanFormat f = m_src.Format();
        return f == TPlanFormat::Lite || f == TPlanFormat::P98 ? m_src.m_readPlan : nullptr;
    }
    // Per entry of the binding, whether the read plan reads it; none: all.
    const std::vector<char>* Read(TPlanLevel level, const TPlanBinding& b) const;
    // Whether colour twins are read: the source reads colours and the plan
    // asks for them.
    bool Colours() const;

    void ReadCompartmentRow(TOddeleni& odd);
    void ReadDilecRow(TDilec& dil);
    void ReadStandRow(TPorost& stand);
    void ReadCategoryRow(TLesniPrvek& k, const QString& key);
    void ReadStatusRow(TLesniPrvek& z, const QString& key);
    void ReadLandRow(TLesniPlosnyPrvek& r, TPlanLevel level);
    void ReadGroupRow(TPorostniSkupina& g);
    void ReadStoreyRow(TEtaz& e);
    void ReadAfforestationRow(TLesniPrvek& z, const QString& key);
    void ReadSpeciesRow(TDrevina& d);
    void ReadDamageRow(TLesniPrvek& p);

    void WalkStand(TPorost& stand);
    void WalkGroup(TPorostniSkupina& group);
    void WalkStorey(TEtaz& storey);
    template <class F> void EachRow(TPlanLevel level, qint64 parentId, bool goesOn, F&& f);

    // Packs the storey's species (packedrows.h); false when they were not.
    bool PackSpecies(TEtaz& storey);

    TPlanRowSource& m_src;
    // The record of the row being read whose mark set the builder made.
    TObecnyLesniPrvek* m_madeMarks = nullptr;
    // The rows of the compartment's packed sets.
    std::shared_ptr<dx::plan::TPackBlock> m_block;
};
