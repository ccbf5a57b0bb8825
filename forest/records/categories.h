#pragma once
// Forest categories and special statuses of a stand: the one-line text forms
// of the two lists (every code joined by a separator, and the writers that
// rebuild or merge the rows from such a text), the positional statuses of
// the stand, the main category and its number, the code texts and export
// forms of a status and its sort key.
//
// The record and set classes are declared with the other records
// (records.h); this file holds what they do with their codes. The column
// routines below are listed in the classes' column tables
// (recordtables.inc): they compute a value and are not stored.
#include "forest/codes/codelistcatalog.h"
#include "forest/element/columns.h"

#include <QString>

class TElement;
class TObecnyLesniPrvek;
class TKategorie1MN;
class TZvlStMN;
class TPorost;
class TZvlSt;

namespace dx::categ {

// The text ("POPIS") of the code ("Kod") in a code list the record reaches.
// A list the record cannot reach (no code-list object, no such table, or
// one that fails to open) gives the empty text and a protocol line naming
// listName; a code missing from a reachable list gives the lookup's "*"
// text.
QString CodeListText(TObecnyLesniPrvek* record, TCodeList list, const QString& listName, const QString& code);

// ---- text forms --------------------------------------------------------------------

// The values of the property over the set's rows, in list order, each
// followed by the separator, the last one cut off. A row without the
// property or whose value is blank is skipped; an empty or all-blank list
// gives the empty text.
QString JoinCodes(TElement* set, const QString& property, const QString& separator);

// Frees every row and makes one row per piece of the text cut at the
// separator: piece i becomes row i, named by the set's prefix, a blank and
// the piece, with the code property set to the piece. The piece after the
// last separator counts only when it is not empty, so a trailing separator
// adds nothing and a leading or doubled one gives a row with an empty code.
// Pieces are neither trimmed nor checked.
void ReplaceCodes(TKategorie1MN* set, const QString& text, const QString& separator);
void ReplaceCodes(TZvlStMN* set, const QString& text, const QString& separator);

// The main category as a number in text form: the category trimmed and
// upper-cased; two characters give the number × 10, three characters the
// number of the first two × 10 plus the place of the letter in the
// alphabet (A 1, B 2 ...); any other length gives the empty text. A third
// character before "A" adds nothing, so the number is never negative.
QString CategoryNumberText(const QString& category);
// The same rule without trimming for the numeric main category of a set:
// 0 for an empty code, never negative.
qint32 CategoryNumber(const QString& category);

// The status as exported: "29" is written "53" unless the unit of the
// stand has its export flag for the enterprise database set.
QString ExportedStatus(TZvlSt* row);
// The sort key of a status: the digits of the code as one number (0 when
// none); 2, 6, 10 and 11 less 50 so that they come first.
qint32 StatusSortKey(const QString& code);

// ---- class descriptions --------------------------------------------------------------

// The text forms and write-only members the sets publish.
void DescribeCategorySet(TClassBuilder<TKategorie1MN>& b);
void DescribeStatusSet(TClassBuilder<TZvlStMN>& b);
// The write-only members of the stand (adding one status).
void DescribeStandCategories(TClassBuilder<TPorost>& b);

// ---- column routines -------------------------------------------------------------------

// A computed read-only column: a write through the storage layer is
// ignored (there is no field behind it).
void IgnoreWrite(TElement* record, const TColumnDef& col, const TPropValue& value);

// TKategorie1
TPropValue ReadKatSpecOfStand(TElement* record, const TColumnDef& col);
// TZvlSt
void WriteStatusCode(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadStatusName(TElement* record, const TColumnDef& col);
TPropValue ReadStatusShortName(TElement* record, const TColumnDef& col);
TPropValue ReadStatusExported(TElement* record, const TColumnDef& col);
TPropValue ReadStatusXml(TElement* record, const TColumnDef& col);
TPropValue ReadStatusSortKey(TElement* record, const TColumnDef& col);
// TPorost
TPropValue ReadStandStatus1(TElement* record, const TColumnDef& col);
TPropValue ReadStandStatus2(TElement* record, const TColumnDef& col);
TPropValue ReadStandStatus3(TElement* record, const TColumnDef& col);
void WriteStandStatus1(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteStandStatus2(TElement* record, const TColumnDef& col, const TPropValue& value);
void WriteStandStatus3(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadStandStatusesSlash(TElement* record, const TColumnDef& col);
TPropValue ReadStandStatusesBlank(TElement* record, const TColumnDef& col);
TPropValue ReadStandStatusesXml(TElement* record, const TColumnDef& col);
void WriteStandStatusesXml(TElement* record, const TColumnDef& col, const TPropValue& value);
TPropValue ReadStandStatusNames(TElement* record, const TColumnDef& col);
TPropValue ReadStandMainCategory(TElement* record, const TColumnDef& col);
TPropValue ReadStandMainCategoryNumber(TElement* record, const TColumnDef& col);
TPropValue ReadStandMainStatus(TElement* record, const TColumnDef& col);

}  // namespace dx::categ
