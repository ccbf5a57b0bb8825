#pragma once
// The lookups the forest records show, export and check their coded values
// with: the text of a code, whether a code exists, the ORP number of a
// cadastral area, a forest category as a number, and the categories,
// remarks and special states the unit's stand-category table records for
// one stand. They work on either kind of dataset through TMujTFDQueryTTable.
//
// A code-list lookup finds the first row, in the table's current order,
// whose key field equals the key as a whole text. Tables are not searched
// row by row on every call: each opened table gets one key index per key
// field and letter-case mode, built on the first lookup and used while the
// dataset's RowsVersion stays the same (any posted edit, deletion,
// emptying, reopening, new order or range changes it; TMujTFDQueryTTable
// also drops the index on every change it makes). A hit is checked against
// the row it names before it is answered.
#include "forest/codes/sqltable.h"

#include <QString>

namespace dx::tables {
class TDataSet;
}

// The text of a code. The result is the result field of the first row whose
// key field equals the key (letter case ignored unless caseSensitive: both
// sides upper-cased); otherwise "*zz1*" + key when there is no
// table, "*zz2*" + key when no row holds the key, and a step marker ("i1",
// "i2" ...) + "*zz3*" + key when reading failed (for example "i2*zz3*" + key
// when the result field does not exist). Errors while opening the table
// reach the caller. After a hit the table stands on the row found, after a
// miss on its first row.
void LookupCodeListText(TMujTFDQueryTTable table, const QString& keyField, const QString& key,
    const QString& resultField, bool caseSensitive, QString& result);
QString LookupCodeListText(TMujTFDQueryTTable table, const QString& keyField, const QString& key,
    const QString& resultField, bool caseSensitive = false);

// Whether a row's field equals the text (whole value). An empty text answers
// answerForEmpty without touching the table; no table answers false.
bool TableContainsText(TMujTFDQueryTTable table, const QString& field, const QString& text,
    bool caseSensitive, bool answerForEmpty);

// The ORP number of a cadastral area through the 6-digit cadastral table
// ("KODKU6" -> "KODOB") and the municipality table ("KODOB" -> "CISORP"):
// "CISORP" + 200000, or 0 when the municipality is not found or a table is
// missing. Both tables are searched on their current index.
void VypORPzObce(
    int cadastralCode, TMujTFDQueryTTable cadastralTable, TMujTFDQueryTTable municipalityTable, int& orp);
// The ORP number from the cadastral-area-to-ORP table ("KU_KOD" -> "ORP"):
// the digits of the ORP text + 100000. A cadastral area that table lacks
// (or cannot be read for) goes the municipality way of VypORPzObce.
void VypORPFromTables(int cadastralCode, TMujTFDQueryTTable kuOrpKraj, TMujTFDQueryTTable cadastralTable,
    TMujTFDQueryTTable municipalityTable, int& orp);

// "32A" -> 321, "32a" -> 321, "10" -> 100, "1" -> 10.
int KategorieToInt(const QString& code);

// The stand-category table ("ODD", "DIL", "POR", "ID", all texts): the rows
// of the stand, else of its sub-compartment, else of its compartment, else
// the unit-wide rows of compartment "0". The range stays applied. A missing
// table answers as an empty one.
// Categories joined with "/", repeats and "0" dropped; "10" when none.
void GetPorostKategorieFromTable(
    const QString& odd, const QString& dil, const QString& por, QString& result, TMujTFDQueryTTable table);
// Remarks ("Poznamka"), each followed by ";"; empty without that field.
void GetPorostKategTextsFromTable(
    const QString& odd, const QString& dil, const QString& por, QString& result, TMujTFDQueryTTable table);
// Special states ("Org_Uroven2") joined with "/", repeats and "0" dropped.
void GetPorostZvlStFromTable(
    const QString& odd, const QString& dil, const QString& por, QString& result, TMujTFDQueryTTable table);

// Drops the lookup indexes of a dataset. TMujTFDQueryTTable calls it for
// every change it makes; code that edits or reopens a code-list dataset
// directly, or frees one, calls it too.
void InvalidateLookupIndex(const dx::tables::TDataSet* dataSet);
// Number of datasets that currently have a lookup index (for tests).
int LookupIndexCount();
