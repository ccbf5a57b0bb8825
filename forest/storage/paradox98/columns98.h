#pragma once
// The column maps of the 1998 table set: for every table (and for each kind
// of row of NAVRH.DB) which column feeds which record property, how it is
// read and written, its colour twin and the conditions under which it is
// touched. The compartment reader (reader98.h) and writer use the same maps.
//
// ID and VAZBA of every level are not listed: both directions handle them
// with the record's RId and Vazba (rows.h). A map lists its columns in the
// order the reader reads them; the twins of a map are read after its data
// columns.
//
// Properties are names of the record classes' column tables (ColumnsOf,
// forest/model/base/columns.h); "A|B" means the first of the names that the
// record's class publishes. They are resolved once per class (Resolve98).
// Colour keys are the names under which colour marks are kept (SetBarva);
// they are not resolved.
//
// A property is read into the record as the stored value unless the column
// says k98W (then through the property's write routine, which normalises
// it or derives further fields), and written from the stored value unless
// it says k98R (then from the property's read routine).
#include "forest/storage/paradox98/module.h"

#include "core/model/typeinfo.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TColumnDef;
struct TEditionSettings;
namespace dx::tables {
class TDataSet;
}

// How a column is read and written.
enum class T98Kind : quint8 {
    Int,          // 32-bit integer
    Float,        // floating point
    Text,         // text
    Digits,       // read as text and taken as the integer of its digits (0 when none); written as an integer
    TextReadInt,  // read as text, written as an integer (ORG_UROVEN1..3)
};

// Conditions and rules of a column.
enum : quint32 {
    k98W = 1u << 0,              // read through the property's write routine
    k98R = 1u << 1,              // written from the property's read routine
    k98R6 = 1u << 2,             // the value read is rounded to 6 decimals (RoundTo6Decimals)
    k98Round2 = 1u << 3,         // written rounded to hundredths, halves away from zero
    k98IfPresent = 1u << 4,      // read and written only when the table has the column
    k98TwinIfPresent = 1u << 5,  // the twin is read and written only when the table has it
    k98NoRead = 1u << 6,         // the data column is written only
    k98NoWrite = 1u << 7,        // the data column is read only
    k98NoTwinRead = 1u << 8,     // the twin is written only
    k98NoTwinWrite = 1u << 9,    // the twin is read only (an extra key of a twin written elsewhere)
    // Edition columns: touched only while one of the named editions is on.
    k98Park = 1u << 10,              // VerzeProPark
    k98Vrm = 1u << 11,               // VerzeProVRMDolvin
    k98Talvo = 1u << 12,             // VerzeProTalvo
    k98Ardvel = 1u << 13,            // VerzeProArdvel
    k98EditionWriteOnly = 1u << 14,  // the edition condition holds for writing only (read whenever present)
    // Table layout of ETAZ.DB (the 2011 layout has PODIL_ET).
    k98Layout2011 = 1u << 15,  // only in the 2011 layout
    k98Layout2010 = 1u << 16,  // only in the 2010 and older layout
    // Common areal columns: only when the table has EVL_KOD; their twins
    // only when it has EVL_KOD_br.
    k98Protection = 1u << 17,
    k98Key = 1u << 18,     // the level's designation (also Puvodni_oznaceni)
    k98Storey = 1u << 19,  // the property belongs to the storey owning the species (NAVRH rows)
    // Rules the reader and the writer carry out in code rather than by the
    // generic loop (office codes, notes, designations of proposals, the
    // stock year ...); the column's entry documents it.
    k98Special = 1u << 20,
    k98Office = 1u << 21,           // an office code: stored +200000 for a municipality (StoredOfficeCode98)
    k98DigitsOnWrite = 1u << 22,    // written as its digits only, "0" when it has none
    k98NoBlanksOnWrite = 1u << 23,  // written with every blank removed
    k98TrimOnWrite = 1u << 24,      // written trimmed
    // Read by the generic rule; the writer writes it in code (its entry
    // says how).
    k98SpecialWrite = 1u << 25,
};

struct T98Column {
    const char* column;  // the data column; nullptr: an entry for a twin alone
    T98Kind kind;
    const char* property;  // read into and written from; nullptr: none
    const char* twin;      // the colour twin column; nullptr: none
    const char* twinKey;   // colour key read into (and written from unless twinWriteKey)
    quint32 flags = 0;
    const char* declared = nullptr;       // the type the program adds the column with ("CHAR(4)", "INTEGER")
    const char* writeProperty = nullptr;  // written from this property instead of property
    const char* twinWriteKey = nullptr;   // the twin is written from this key instead of twinKey
};

// The maps: one per table, the areal columns once per kind of areal
// record, NAVRH.DB once per kind of row.
enum class T98Map : quint8 {
    Oddeleni,
    Dilec,
    Porost,
    PorPozn,  // note lines of a stand (POR_TEXT)
    Prekryv,
    ZvlSt,
    Skupina,      // PS.DB, the stand group's own columns
    SkupinaPozn,  // note lines of a stand group (PSK_TEXT)
    PlosnyPS,     // the areal columns of PS.DB
    PlosnyBZL,    // ... of BEZLESI.DB
    PlosnyJP,     // ... of JINE_POZ.DB
    PlosnyOST,    // ... of OST_POZ.DB
    Bezlesi,
    JinyPozemek,
    Ostatni,
    Etaz,
    Drevina,
    NavrhPro,  // thinning (12), on the storey
    NavrhTV,   // tending felling (11), one row per species
    NavrhTO,   // renewal felling (10), one row per species
    NavrhZal,  // afforestation (0 to 7), on the afforestation record
    Poskoz,
    Count
};

struct T98MapInfo {
    T98Map map;
    T98 table;              // the module's table object the rows are read through
    const char* className;  // the record class the properties belong to
    const T98Column* cols;
    int count;
};
const T98MapInfo& Columns98(T98Map map);

// The column of a map by its data column's name (letter case ignored);
// nullptr when the map has none.
const T98Column* FindColumn98(T98Map map, const char* column);

// Whether the column's edition and layout conditions hold. layout2011:
// ETAZ.DB has PODIL_ET (or the data module reads in the older layout).
bool EditionApplies98(
    const T98Column& c, const TEditionSettings& edition, bool writing, bool layout2011 = true);

// The column of the class's column tables that a map property names ("A|B":
// the first the class publishes); nullptr when the class has none of them.
// Resolved once per class and name for the run.
const TColumnDef* Resolve98(TElementClass cls, const char* property);

// Where the columns of a map are in an open table: the field index of each
// entry's data column and twin, -1 where the table lacks it.
struct T98Bound {
    const T98MapInfo* map = nullptr;
    std::vector<int> data, twin;
    int protection = -1, protectionTwin = -1;  // EVL_KOD, EVL_KOD_br
};
T98Bound Bind98(T98Map map, const dx::tables::TDataSet& table);

// ---- Value rules of the table set ------------------------------------------------
// The stored form of an office code: below 200000 (a municipality with
// extended competence) with 200000 added, else unchanged.
qint32 StoredOfficeCode98(qint64 code);
// A stored office code from 100000 to 199999 on a row whose KU_KOD lies
// from 100000 to 999999 needs the municipality code derived from KU_KOD.
bool OfficeCodeNeedsRepair98(qint64 stored, qint64 cadastralCode);
// The stock survey year stored with two digits: below 50 this century,
// from 50 to 99 the last one; other values as they are.
qint64 StockYearFromStored98(qint64 stored);
// The lines of a note as stored: at most 255 characters each, at least one
// (an empty note keeps one empty line).
QStringList NoteLines98(const QString& text);
inline constexpr int kNoteLine98 = 255;
// The digits of a text ("0" when it has none), as codes are written.
QString DigitsOrZero98(const QString& text);
// A text with every blank removed.
QString NoBlanks98(const QString& text);
// The tending and renewal proposal kinds of NAVRH.DB.
inline constexpr int kKindTO98 = 10, kKindTV98 = 11, kKindPro98 = 12;
