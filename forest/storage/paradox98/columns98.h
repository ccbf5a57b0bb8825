#pragma once
// The column maps of the 1998 table set: for every table (and for each kind
// of row of NAVRH.DB) which column feeds which record property, how it is
// read and written, its colour twin and the conditions under which it is
// touched. The compartment reader (reader98.h) and writer use the same maps.
//
// The maps of the levels are the plan's tables (plan/columns.h), shared with
// the SQLite storage; an entry marked kPlanOnlyLite is not the 1998 set's
// and is never touched here (EditionApplies98, FindColumn98). The set's own
// maps are the note lines of stands and stand groups and the proposal rows
// of NAVRH.DB.
//
// ID and VAZBA of every level are not listed: both directions handle them
// with the record's RId and Vazba (rows.h). A map lists its columns in the
// order the reader reads them; the twins of a map are read after its data
// columns. Properties: see plan/columns.h.
#include "forest/storage/paradox98/module.h"
#include "forest/storage/plan/columns.h"

#include "core/model/typeinfo.h"

#include <QString>
#include <QStringList>

struct TColumnDef;
struct TEditionSettings;

// The entries of the maps are the plan's (plan/columns.h); the names below
// are the 1998 set's names of its kinds and flags.
using T98Kind = TPlanKind;
using T98Column = TPlanColumn;
inline constexpr quint32 k98W = kPlanW, k98R = kPlanR, k98R6 = kPlanR6, k98Round2 = kPlanRound2,
                         k98IfPresent = kPlanIfPresent, k98TwinIfPresent = kPlanTwinIfPresent,
                         k98NoRead = kPlanNoRead, k98NoWrite = kPlanNoWrite, k98NoTwinRead = kPlanNoTwinRead,
                         k98NoTwinWrite = kPlanNoTwinWrite, k98Park = kPlanPark, k98Vrm = kPlanVrm,
                         k98Talvo = kPlanTalvo, k98Ardvel = kPlanArdvel,
                         k98EditionWriteOnly = kPlanEditionWriteOnly, k98Layout2011 = kPlanLayout2011,
                         k98Layout2010 = kPlanLayout2010, k98Protection = kPlanProtection, k98Key = kPlanKey,
                         k98Storey = kPlanStorey, k98Special = kPlanSpecial, k98Office = kPlanOffice,
                         k98DigitsOnWrite = kPlanDigitsOnWrite, k98NoBlanksOnWrite = kPlanNoBlanksOnWrite,
                         k98TrimOnWrite = kPlanTrimOnWrite, k98SpecialWrite = kPlanSpecialWrite;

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

// The column of a map by its data column's name (letter case ignored),
// among the entries the 1998 set stores; nullptr when the map has none.
const T98Column* FindColumn98(T98Map map, const char* column);

// Whether the 1998 set stores the column and its edition and layout
// conditions hold (PlanEditionApplies). layout2011: ETAZ.DB has PODIL_ET (or
// the data module reads in the older layout).
bool EditionApplies98(
    const T98Column& c, const TEditionSettings& edition, bool writing, bool layout2011 = true);

// The column of the class's column tables that a map property names ("A|B":
// the first the class publishes); nullptr when the class has none of them
// (ResolvePlanProperty).
const TColumnDef* Resolve98(TElementClass cls, const char* property);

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
