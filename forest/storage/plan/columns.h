#pragma once
// The stored columns of a plan: for every kind of row (a level of levels.h,
// the shared areal columns once per kind of areal record, the unit header)
// which column feeds which record property, how it is read and written,
// its colour twin and the conditions under which it is touched. Every
// storage reads and writes through these tables: the SQLite plan tables
// (litereader.h, litewriter.h) and the 1998 table set (paradox98/
// columns98.h binds them to its open tables and adds the rows only it has:
// the proposal rows of NAVRH.DB and the note lines).
//
// ID and VAZBA of every level are not listed: the storages handle them with
// the record's RId and Vazba. A table lists its columns in the order they
// are read; the twins of a table are read after its data columns.
//
// Properties are names of the record classes' column tables (ColumnsOf,
// forest/element/columns.h); "A|B" means the first of the names that the
// record's class publishes (ResolvePlanProperty). Colour keys are the names
// under which colour marks are kept (SetBarva); they are not resolved.
//
// An entry without a format flag is stored by both formats under the same
// name; kPlanOnlyLite / kPlanOnly98 entries are the format's own (a column
// only one format has, or the other format's different name, kind or
// conditions of the same value).
//
// A property is read into the record as the stored value unless the column
// says kPlanW (then through the property's write routine, which normalises
// it or derives further fields); the SQLite reader reads every column
// through the write routine. A value is written from the stored value
// unless the column says kPlanR (then from the property's read routine).
#include "core/model/typeinfo.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct TColumnDef;

// How a column is read and written.
enum class TPlanKind : quint8 {
    Int,          // 32-bit integer
    Float,        // floating point
    Text,         // text
    Digits,       // read as text and taken as the integer of its digits (0 when none); written as an integer
    TextReadInt,  // read as text, written as an integer (ORG_UROVEN1..3 of the 1998 set)
};

// Conditions and rules of a column.
enum : quint32 {
    kPlanW = 1u << 0,              // read through the property's write routine
    kPlanR = 1u << 1,              // written from the property's read routine
    kPlanR6 = 1u << 2,             // the value read is rounded to 6 decimals (RoundTo6Decimals)
    kPlanRound2 = 1u << 3,         // written rounded to hundredths, halves away from zero
    kPlanIfPresent = 1u << 4,      // read and written only when the table has the column
    kPlanTwinIfPresent = 1u << 5,  // the twin is read and written only when the table has it
    kPlanNoRead = 1u << 6,         // the data column is written only
    kPlanNoWrite = 1u << 7,        // the data column is read only
    kPlanNoTwinRead = 1u << 8,     // the twin is written only
    kPlanNoTwinWrite = 1u << 9,    // the twin is read only (an extra key of a twin written elsewhere)
    // Edition columns: touched only while one of the named editions is on.
    kPlanPark = 1u << 10,              // VerzeProPark
    kPlanVrm = 1u << 11,               // VerzeProVRMDolvin
    kPlanTalvo = 1u << 12,             // VerzeProTalvo
    kPlanArdvel = 1u << 13,            // VerzeProArdvel
    kPlanEditionWriteOnly = 1u << 14,  // the edition condition holds for writing only (read whenever present)
    // Table layout of the 1998 storey table (the 2011 layout has PODIL_ET).
    kPlanLayout2011 = 1u << 15,  // only in the 2011 layout
    kPlanLayout2010 = 1u << 16,  // only in the 2010 and older layout
    // Common areal columns: only when the table has EVL_KOD; their twins
    // only when it has EVL_KOD_br.
    kPlanProtection = 1u << 17,
    kPlanKey = 1u << 18,     // the level's designation (also Puvodni_oznaceni)
    kPlanStorey = 1u << 19,  // the property belongs to the storey owning the species (1998 NAVRH rows)
    // Rules the readers and writers carry out in code rather than by the
    // generic loop (office codes, notes, designations of proposals, the
    // stock year ...); the column's entry documents it.
    kPlanSpecial = 1u << 20,
    kPlanOffice = 1u << 21,         // an office code: stored +200000 for a municipality (StoredOfficeCode98)
    kPlanDigitsOnWrite = 1u << 22,  // written as its digits only, "0" when it has none
    kPlanNoBlanksOnWrite = 1u << 23,  // written with every blank removed
    kPlanTrimOnWrite = 1u << 24,      // written trimmed
    // Read by the generic rule; the writer writes it in code (its entry
    // says how).
    kPlanSpecialWrite = 1u << 25,
    kPlanMorvel = 1u << 26,   // edition VerzeProMorvel
    kPlanIfValue = 1u << 27,  // read only when the row holds a value (not NULL / empty)
    // Formats: an entry with neither is stored by both.
    kPlanOnlyLite = 1u << 28,  // only the SQLite plan tables have it (or have it so)
    kPlanOnly98 = 1u << 29,    // only the 1998 table set has it (or has it so)
    // The stock survey year: a year of 0 ("no year") is stored as an empty
    // value, years from 2000 as the year - 2000, from 1001 to 1999 as the
    // year - 1900; a stored value reads as StockYearFromStored, an empty one
    // as 0.
    kPlanStockYear = 1u << 30,
    // The property belongs to the stand group owning the storey (STR_VRS of
    // a storey row).
    kPlanOfGroup = 1u << 31,
};
inline constexpr quint32 kPlanEditions = kPlanPark | kPlanVrm | kPlanTalvo | kPlanArdvel | kPlanMorvel;

struct TPlanColumn {
    const char* column;  // the data column; nullptr: an entry for a twin alone
    TPlanKind kind;
    const char* property;  // read into and written from; nullptr: none
    const char* twin;      // the colour twin column; nullptr: none
    const char* twinKey;   // colour key read into (and written from unless twinWriteKey)
    quint32 flags = 0;
    const char* declared = nullptr;       // the type the 1998 set adds the column with ("CHAR(4)", "INTEGER")
    const char* writeProperty = nullptr;  // written from this property instead of property
    const char* twinWriteKey = nullptr;   // the twin is written from this key instead of twinKey
};

// The tables: one per level, the areal columns once per kind of areal
// record, the unit header with its sample-plot columns apart.
enum class TPlanTable : quint8 {
    Header,       // the unit header (the SQLite lhc row)
    HeaderPlots,  // ... its sample-plot inventory columns, when the table has LHC_PIL
    Oddeleni,
    Dilec,
    Porost,
    Prekryv,
    ZvlSt,
    Skupina,   // the stand group's own columns
    ArealPS,   // the areal columns of stand groups
    ArealBZL,  // ... of barren land
    ArealJP,   // ... of other land
    ArealOST,  // ... of other areas
    Bezlesi,
    JinyPozemek,
    Ostatni,
    Etaz,
    Drevina,
    Zalesneni,  // the SQLite afforestation rows (the 1998 set keeps them as NAVRH rows)
    Poskozeni,
    Count
};

// The storage formats of a plan.
enum class TPlanFormat : quint8 { Lite, P98 };

struct TPlanTableInfo {
    TPlanTable table;
    const char* name;        // in messages and tests ("Porost", "ArealBZL")
    const char* className;   // the record class the properties belong to ("TPorost")
    TElementClass (*cls)();  // ... and its class description
    const TPlanColumn* cols;
    int count;
};
// The table's entry; table must not be Count.
const TPlanTableInfo& PlanColumns(TPlanTable table);

// Whether the format stores the entry (no format flag, or its own).
bool PlanFormatHas(const TPlanColumn& c, TPlanFormat format);

// Whether the entry's edition and layout conditions hold. editionsOn: the
// kPlanPark ... kPlanMorvel bits of the editions switched on. layout2011:
// the 1998 storey table has PODIL_ET (always true for SQLite). An entry of
// the other format never applies.
bool PlanEditionApplies(
    const TPlanColumn& c, TPlanFormat format, quint32 editionsOn, bool writing, bool layout2011 = true);

// The column of the class's column tables that an entry's property names
// ("A|B": the first the class publishes); nullptr when the class has none
// of them or property is nullptr. Resolved once per class and name.
const TColumnDef* ResolvePlanProperty(TElementClass cls, const char* property);

// The record class of a table's properties.
TElementClass PlanTableClass(TPlanTable table);

// Every entry of every table whose property (or writeProperty) the table's
// record class does not publish, as "Table.COLUMN <- property"; empty when
// every name resolves.
QStringList UnresolvedPlanProperties();

// ---- Value rules shared by the formats ------------------------------------------
// The stock survey year stored with two digits: below 50 this century,
// from 50 to 99 the last one; other values as they are.
qint64 StockYearFromStored(qint64 stored);
// The stored form of a stock survey year: years from 2000 as the year -
// 2000, from 1001 to 1999 as the year - 1900, others as they are; -1 for
// "no year" (a year of 0 or less), which is stored as an empty value.
qint64 StockYearToStored(qint64 year);
