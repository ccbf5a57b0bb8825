#pragma once
// A small, plausible set of code lists in both storage forms, written on
// demand (tests, demonstrations, benchmarks): a few national code lists
// (forest types, tree species, categories, special states, cadastral areas,
// municipalities and their ORP numbers) and the code lists of one
// management unit (management sets, owners, per-stand tables and the
// stand-category table).
#include <QString>

namespace dx::tables {
class TSqlConnection;
}

// National code lists as Paradox tables in the folder (created when
// missing): Cis_LT.db, CIS_DREV.DB, Kategori.db, ZVL_STAT.DB, KuOrpKraj.DB,
// KU6.DB, KU.DB, Obce.db.
void WriteSampleParadoxCodeLists(const QString& folder);
// The same code lists as tables of an SQLite database (created or
// replaced), under the table names the SQLite data module reads.
void WriteSampleSqliteCodeLists(const QString& databasePath);

// The unit's code lists as Paradox tables in the folder: TAB_HS.DB,
// MAJETKY.DB, PorPO.DB and KATEGPOR.DB (the stand-category table, keyed by
// ODD, DIL, POR, ID).
void WriteSampleUnitParadoxTables(const QString& folder);
// The unit's code lists as SQLite databases in the folder: PHS.s3db
// (TAB_HS, MAJETKY, PorPO) and, unless omitted, KategPor.s3db (kategpor).
void WriteSampleUnitSqliteDatabases(const QString& folder, bool withStandCategories = true);

// A code list of n rows "Kod" (text "K00001" ...) -> "POPIS" ("Popis 1" ...)
// in the given order of codes shuffled by a fixed seed, as a Paradox table
// (primary index on "Kod") and as an SQLite table (index on "Kod").
QString LargeCodeListKey(int i);
void WriteLargeParadoxCodeList(const QString& path, int n);
void WriteLargeSqliteCodeList(const QString& databasePath, const QString& table, int n);
