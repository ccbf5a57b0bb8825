#pragma once
// The columns of a row of a plan database on the server into the
// properties of a record, shared by the readers of the server plan
// database and of the enterprise database.
//
// A column is read from the current row of a result as an integer, a real,
// a text, or the digits of its text (the text reduced to its digits and
// converted to an integer, 0 when that fails). The value goes into the
// record's property either through the property's write routine (Set: key
// write routines normalise the key and rename the record) or into its
// field as it is (Stored: no write routine's effects). The property names
// are the record classes' own; a wrong one is a mistake of the caller
// (assert).
#include "core/model/typeinfo.h"
#include "forest/element/columns.h"
#include "platform/pgsql/pgconnection.h"

#include <QString>

#include <cassert>
#include <initializer_list>

class TElement;

namespace dx::plandb {

enum class THow : quint8 { Set, Stored };
enum class TRead : quint8 { Int, Real, Text, Digits };

// The value of a column of the current row as the reader takes it (NULL:
// 0, 0.0 or an empty text).
TPropValue Value(const dx::pg::TPgResult& rows, const char* column, TRead read);

// The value in the form a record's column of that type holds (numbers
// from texts, integers rounded from reals, texts from numbers).
TPropValue AsColumn(const TPropValue& v, TColTyp typ);

// Writes the property of the record (see above); the value is converted to
// the form the record's column holds.
void Put(TElement& record, const char* property, const TPropValue& v, THow how);

// Column -> property, read as the reader reads the column.
struct TColumn {
    const char* column;
    const char* property;
    TRead read;
    THow how;
};

// Every column of the list from the current row into the record, in order.
void Take(TElement& record, const dx::pg::TPgResult& rows, std::initializer_list<TColumn> columns);

// The texts of the row's columns joined into one key (a child row finds
// its parent record by the parent's key columns).
QString RowKey(const dx::pg::TPgResult& rows, std::initializer_list<const char*> columns);

// Chooses the record of the key in the set (it becomes current; made when
// missing) and returns it.
template <class Set> auto Choose(Set* set, const QString& key)
{
    set->SetNovyNeboAktualniPrvek(key);
    auto* record = set->Current();
    assert(record);
    return record;
}

}  // namespace dx::plandb
