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

// Conditions and rules of a column (bits of TPlanColumn::flags).
// Read through the property's write routine.
inline constexpr quint64 kPlanW = 1ull << 0;
// Written from the property's read routine.
inline constexpr quint64 kPlanR = 1ull << 1;
// The value read is rounded to 6 decimals (RoundTo6Decimals).
inline constexpr quint64 kPlanR6 = 1ull << 2;
// Written rounded to hundredths, halves away from zero.
inline constexpr quint64 kPlanRound2 = 1ull << 3;
// Read and written only when the table has the column.
inline constexpr quint64 kPlanIfPresent = 1ull << 4;
// The twin is read and written only when the table has it.
inline constexpr quint64 kPlanTwinIfPresent = 1ull << 5;
// The data column is written only.
inline constexpr quint64 kPlanNoRead = 1ull << 6;
// The data column is read only.
inline constexpr quint64 kPlanNoWrite = 1ull << 7;
// The twin is written only.
inline constexpr quint64 kPlanNoTwinRead = 1ull << 8;
// The twin is read only (an extra key of a twin written elsewhere).
inline constexpr quint64 kPlanNoTwinWrite = 1ull << 9;
// Edition columns: touched only while one of the named editions is on.
inline constexpr quint64 kPlanPark = 1ull << 10;    // VerzeProPark
inline constexpr quint64 kPlanVrm = 1ull << 11;     // VerzeProVRMDolvin
inline constexpr quint64 kPlanTalvo = 1ull << 12;   // VerzeProTalvo
inline constexpr quint64 kPlanArdvel = 1ull << 13;  // VerzeProArdvel
// The edition condition holds for writing only (read whenever present).
inline constexpr quint64 kPlanEditionWriteOnly = 1ull << 14;
// Table layout of the 1998 storey table (the 2011 layout has PODIL_ET):
// only in the 2011 layout, only in the 2010 and older layout.
inline constexpr quint64 kPlanLayout2011 = 1ull << 15;
inline constexpr quint64 kPlanLayout2010 = 1ull << 16;
// Common areal columns: only when the table has EVL_KOD; their twins
// only when it has EVL_KOD_br.
inline constexpr quint64 kPlanProtection = 1ull << 17;
// The level's designation (also Puvodni_oznaceni).
inline constexpr quint64 kPlanKey = 1ull << 18;
// The property belongs to the storey owning the species (1998 NAVRH rows).
inline constexpr quint64 kPlanStorey = 1ull << 19;
// Rules the readers and writers carry out in code rather than by the
// generic loop (office codes, notes, designations of proposals, the
// stock year ...); the column's entry documents it.
inline constexpr quint64 kPlanSpecial = 1ull << 20;
// An office code: stored +200000 for a municipality (StoredOfficeCode98).
inline constexpr quint64 kPlanOffice = 1ull << 21;
// Written as its digits only, "0" when it has none.
inline constexpr quint64 kPlanDigitsOnWrite = 1ull << 22;
// Written with every blank removed.
inline constexpr quint64 kPlanNoBlanksOnWrite = 1ull << 23;
// Written trimmed.
inline constexpr quint64 kPlanTrimOnWrite = 1ull << 24;
// Read by the generic rule; the writer writes it in code (its entry
// says how).
inline constexpr quint64 kPlanSpecialWrite = 1ull << 25;
// Edition VerzeProMorvel.
inline constexpr quint64 kPlanMorvel = 1ull << 26;
// Read only when the row holds a value (not NULL / empty).
inline constexpr quint64 kPlanIfValue = 1ull << 27;
// Formats: the bits name the formats that store the entry; an entry with
// none of them is stored by the two writable formats (the SQLite plan
// tables and the 1998 table set). The read-only formats store only the
// entries that name them: a column they share with the writable formats
// is one entry naming them all (kPlanBoth | kPlan97), a column one format
// has otherwise (another name, kind or rule) an entry of that format alone.
inline constexpr quint64 kPlanOnlyLite = 1ull << 28;
inline constexpr quint64 kPlanOnly98 = 1ull << 29;
inline constexpr quint64 kPlanLite = kPlanOnlyLite;
inline constexpr quint64 kPlan98 = kPlanOnly98;
// The stock survey year: a year of 0 ("no year") is stored as an empty
// value, years from 2000 as the year - 2000, from 1001 to 1999 as the
// year - 1900; a stored value reads as StockYearFromStored, an empty one
// as 0.
inline constexpr quint64 kPlanStockYear = 1ull << 30;
// The property belongs to the stand group owning the storey (STR_VRS of
// a storey row).
inline constexpr quint64 kPlanOfGroup = 1ull << 31;
// Written only when the table has the column (its twin: only when the
// table has the twin); read as the entry's other flags say. For the
// columns a writer stores "if present" although the reader wants them:
// their absence never stops a save, the reader still tells of it.
inline constexpr quint64 kPlanWriteIfPresent = 1ull << 32;
inline constexpr quint64 kPlanTwinWriteIfPresent = 1ull << 33;

// Formats, continued: the read-only ones.
inline constexpr quint64 kPlan97 = 1ull << 34;      // the older Paradox table set
inline constexpr quint64 kPlan160 = 1ull << 35;     // the LHP 160 plan files
inline constexpr quint64 kPlanFst = 1ull << 36;     // the institute's exchange files
inline constexpr quint64 kPlanServer = 1ull << 37;  // the server plan database
inline constexpr quint64 kPlanQvt = 1ull << 38;     // the state enterprise's database
inline constexpr quint64 kPlanBoth = kPlanLite | kPlan98;
inline constexpr quint64 kPlanFormats = kPlanBoth | kPlan97 | kPlan160 | kPlanFst | kPlanServer | kPlanQvt;

inline constexpr quint64 kPlanEditions = kPlanPark | kPlanVrm | kPlanTalvo | kPlanArdvel | kPlanMorvel;

struct TPlanColumn {
    const char* column;  // the data column; nullptr: an entry for a twin alone
    TPlanKind kind;
    const char* property;  // read into and written from; nullptr: none
    const char* twin;      // the colour twin column; nullptr: none
    const char* twinKey;   // colour key read into (and written from unless twinWriteKey)
    quint64 flags = 0;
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

// The storage formats of a plan: the two that are written, then those
// that are read only.
enum class TPlanFormat : quint8 { Lite, P98, P97, Lhp160, Exchange, ServerPlan, Enterprise };
// The format's bit of the entries' flags (kPlanLite ... kPlanQvt).
quint64 PlanFormatBit(TPlanFormat format);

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

// Whether the format stores the entry (its bit; no format bit: the two
// writable formats).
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
// record class does not publish (the stand group's for kPlanOfGroup, the
// storey's for kPlanStorey), as "Table.COLUMN <- property"; empty when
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
