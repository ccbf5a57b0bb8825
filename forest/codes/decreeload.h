#pragma once
// Filling the run-time decree table (forest/mensuration/decree.h)
// from a unit's own copy of it: the Paradox table "MelDRVyhl.DB" in the
// unit's folder, or the SQLite query of the same rows.
//
// Rows are copied in table order into rows 1-116. Forest types ("LT") and
// species ("DR") are stored blank-free and upper-cased, the forest types
// terminated by ",", the species list enclosed in "," (an empty value stays
// empty); "oHS", "hDR", "p"
// and "LVS" are taken as they are. Every row is read afresh: rows a
// previous, longer table left behind are emptied first. Each row beyond
// 116 is reported in a message and not stored. When there is nothing to
// read, or reading fails, the run-time table is marked empty and the
// built-in rows serve.
#include <QString>

namespace dx::tables {
class TDataSet;
}

// The Paradox table "MelDRVyhl.DB" of the folder, when it exists. After a
// read failure the user is asked whether to delete the file (it has an old
// or damaged layout); on yes it is deleted.
void NactiMelDRVyhlDBKdyzJe(const QString& folder);
// The same from the SQLite data module's query of the decree rows (opened
// when closed). No query, an empty one or a failing one leaves the table
// marked empty.
void NactiMelDRVyhlDBKdyzJeVCL(dx::tables::TDataSet* decreeRows);

// The normalisation of the two list fields ("1k ,2K" -> "1K,2K,";
// "bk, br" -> ",BK,BR,"). A value that is empty or only blanks stays empty.
QString NormalizeMZDForestTypes(const QString& text);
QString NormalizeMZDSpeciesList(const QString& text);
