#pragma once
// The columns of a statistic's result table named by the item properties
// they are read from: the table reads the items through the same published
// properties that scripts and reports read, so a column is declared once,
// in the item class, and the table only maps it to a field.
#include "forest/stats/statistics.h"

#include <vector>

// One field of a result table and the item property that fills it (none:
// the item's 0-based position in its set).
struct TSloupecPolozky {
    const char* pole;
    dx::tables::TFieldType typ;
    int sirka;
    const char* vlastnost;
};

// The table of the set's items in item order: one row per item of the set's
// item class, each field read from the item's published property (texts as
// text, integers as integers, floats as floats). Rows are labelled, for the
// messages of rows that cannot be written, by the storey marks of list items
// and by the item's name otherwise.
TStatTabulka TabulkaPolozek(TLesniMnozina& set, const QString& label,
    const std::vector<TSloupecPolozky>& sloupce, const QString& primaryIndex, bool indexText = true);

// A published property kept in a data member of the item: read and written
// by scripts, never stored in a model file.
template <class T, class C, class V> TPropInfo& PolePrvku(TClassBuilder<T>& b, const char* name, V C::*member)
{
    return b
        .prop(
            QLatin1String(name), [member](T* t) -> V { return t->*member; },
            [member](T* t, V v) { t->*member = std::move(v); })
        .never();
}
