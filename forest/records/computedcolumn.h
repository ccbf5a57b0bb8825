#pragma once
// The read routine of a computed column of a record class: a function that
// computes the value from the record (qint32, double, bool or QString from
// a pointer to the record's class), named in the column table as
// ReadComputed<&Function>. The record the routine is called with is of
// that class: the column belongs to it.
#include "forest/element/columns.h"

#include <QString>

namespace dx::detail {
template <class F> struct TComputedOf;
template <class R, class V> struct TComputedOf<V (*)(R*)> {
    using Record = R;
};
inline TPropValue ComputedValue(qint32 v) { return TPropValue(qint64(v)); }
inline TPropValue ComputedValue(bool v) { return TPropValue(qint64(v ? 1 : 0)); }
inline TPropValue ComputedValue(double v) { return TPropValue(v); }
inline TPropValue ComputedValue(const QString& v) { return TPropValue(v); }
}  // namespace dx::detail

template <auto F> TPropValue ReadComputed(TElement* record, const TColumnDef&)
{
    using R = typename dx::detail::TComputedOf<decltype(F)>::Record;
    return dx::detail::ComputedValue(F(static_cast<R*>(record)));
}
