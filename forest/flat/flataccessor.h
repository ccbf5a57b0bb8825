#pragma once
// TLHCPrezCele: the current position in a loaded unit as one flat row of
// named columns (flatcolumns.h). It holds no forest data: each column reads
// or writes the record of its level that is current at that moment.
//
// Use: make one, set LHCpc to the unit (TLHC), make current the records you
// mean in their sets, then read or write columns by name (the element
// model's property operations, or a condition compiled by the condition
// language). Every column is a published property of this class, not
// stored in model files.
#include "forest/flat/flatcolumns.h"
#include "forest/records/records.h"

class TLHCPrezCele : public TObecnyLesniPrvek {
    KAVRA_CLASS(TLHCPrezCele, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TLHCPrezCele>& b);

    // The unit whose current records the columns read; not owned (kept by
    // reference number: a unit freed elsewhere reads as none, and then every
    // column reads its default and every write is dropped).
    TLHC* LHCpc() const;
    void SetLHCpc(TLHC* unit);
    // The seed-stand set a report supplies; not owned (by reference number);
    // none after construction. Read by the seed-stand column.
    TElement* UznanePorostyMNpc() const;
    void SetUznanePorostyMNpc(TElement* set);

    // The record of the level a read sees, never creating anything: none
    // when a set on the way is empty (or missing). A set with elements but
    // no current one makes its last element current (its first for
    // TFlatLookup::FirstElement at the column's own level). For
    // TFlatLevel::Unit and TFlatLevel::None: the unit.
    TElement* RecordForRead(TFlatLevel level, TFlatLookup lookup);
    // The record a write goes to: the unit's creating lookup (a missing
    // record becomes a placeholder keyed "Vzdy") or, for
    // TFlatLookup::FirstElement, the first-element lookup. A guarded column
    // (TFlatLookup::NonCreating) writes through the creating lookup too.
    TElement* RecordForWrite(TFlatLevel level, TFlatLookup lookup);

    // A column's value as its property reads it (the default when its level
    // has no record) and a write as its property writes it. For routines
    // that build on another column; col must be an entry of a table of
    // AllFlatColumnTables().
    TPropValue ReadColumn(const TFlatColumn& col);
    void WriteColumn(const TFlatColumn& col, const TPropValue& value);

    // The default of a column (its `missing` text in the column's type).
    static TPropValue MissingValue(const TFlatColumn& col);
    // The record's published property `field` (name when field is nullptr)
    // as the column's type, and a write of it converted to the property's
    // type. The property is looked up once per column and record class.
    static TPropValue ReadField(TElement* record, const TFlatColumn& col);
    static void WriteField(TElement* record, const TFlatColumn& col, const TPropValue& value);
    // A value converted to a column type (texts of numbers in decimal,
    // numbers of texts parsed; an unparsable text reads 0).
    static TPropValue ToColumnType(TColTyp typ, const TPropValue& value);

private:
    quint32 m_hLHC = 0;
    quint32 m_hUznane = 0;
};

// The condition hook of the management-set and thinning rules
// (rulehooks.h): the condition evaluated against a flat accessor on the
// record's unit, positioned on the record (its chain of sets made current
// for the evaluation, and every set's previous current element restored
// afterwards). A record in no unit is evaluated against itself.
bool PodminkaPlatiProPrezCele(TLesniPrvek* record, const QString& condition);
