#pragma once
// Column writers of the SQLite plan tables (litemodule.h): each fills the
// current row of its level's query from one forest record and posts it.
// Which row that is, and whether it is new, is the caller's business
// (locating and appending: literows.h; the order of a whole save:
// litesave.h).
//
// What goes into which column is a table per level (litewriter.cpp): a
// table column, the record property it takes its value from, the property
// whose colour mark goes into the column's colour twin (the column name
// plus "_br") and the few conversions the stored form needs. The properties
// are resolved once per record class through the class's column tables
// (forest/model/base/columns.h) and read per record; a column the table
// lacks, or a property the record class lacks, is left out. Every value
// reaches the database as a bound parameter of the query's post.
//
// Shared by all writers:
// - Rows below the compartment repeat their ancestors' designations (ODD,
//   DIL, POR, PSK, ETAZ, and DR_ZKR on damage rows), taken from the
//   record's owners. ID and VAZBA are never written here.
// - The record's designation as written becomes its Puvodni_oznaceni, so
//   the record counts as stored (no longer new) and can be located.
// - With VcetneBarvy1 each twin gets the colour code of the record's mark
//   of its property (ColorToBarvaCode; -1 when the property has no mark);
//   with BezBarvy1 no twin is touched.
// - A failing write throws Exception with the writer's Czech message and
//   the record's designation; the row may stay in edit mode. The caller
//   (a save in one transaction) rolls back.
#include "forest/model/base/forestelement.h"
#include "forest/storage/litemodule.h"

#include <QString>
#include <QStringList>

class TLHC;
class TLesniPrvek;

// The unit header row of lhc (put into edit mode, inserted when the table
// is empty): ID := RId, then the header columns; the sample-plot inventory
// columns only where the table has LHC_PIL.
void WriteLHCHeaderDB98VCL(TLHC& unit, TFOVR98VCL& m);

// The row of the record's level (by the record's class: compartment,
// sub-compartment, stand, category overlap, special status, stand group,
// non-forest land, other land, other area, storey, species, damage,
// afforestation) on which that level's query stands: edit mode (unless
// inserting), columns, post. Throws Exception for a record of another class.
// A species is written with the stock-unit switch off (stored values,
// never the under-bark ones); the switch is restored afterwards.
void UlozPolozkyLite(TLesniPrvek& record, TFOVR98VCL& m, TVcetneBarev barvy);

// The level a record class is written to; TLiteTable::Count for a class
// that has no table.
TLiteTable LiteTableOfRecord(const TLesniPrvek& record);

// Column-table entries whose property the record class of their level does
// not publish (level table name, column, property), for checking the
// tables against the record classes.
QStringList UnresolvedLiteColumns();

// The colour code stored for the record's mark of the property: -1 without
// a mark (0 while the SQLite-storage switch of colourmarks.h is on).
int LiteColourCode(TObecnyLesniPrvek& record, const QString& propertyName);
