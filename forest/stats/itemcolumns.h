#pragma once
// The columns of a statistic's item declared once, in one table per item
// class: each entry names the item's published property (read by scripts
// and the spreadsheet reports), the result table's field it is written to,
// with the field's type and width, and where the value comes from: a
// member of the item (a property read and written) or a function of the
// item (a property read only). The class description publishes the
// properties from the table and the set's table is made from it, so that
// the two never disagree.
#include "core/text/textutils.h"
#include "forest/stats/storeylists.h"
#include "platform/errors/exception.h"

#include <array>
#include <span>
#include <type_traits>
#include <variant>

// One element of an array member of an item (values the item keeps per
// class or zone in one array), as a column's source: read and written as a
// member is. Made by PrvekPole.
template <class T, class V> struct TPrvekPole {
    const V& (*cti)(const T& item) = nullptr;
    V& (*pis)(T& item) = nullptr;
};

namespace dx::stats::detail {
template <class M> struct TClenPole;
template <class C, class V, size_t N> struct TClenPole<std::array<V, N> C::*> {
    using Trida = C;
    using Hodnota = V;
    static constexpr size_t Delka = N;
};
}  // namespace dx::stats::detail

// The element I of the array member Pole (&T::member, a std::array).
template <auto Pole, size_t I> constexpr auto PrvekPole()
{
    using Clen = dx::stats::detail::TClenPole<decltype(Pole)>;
    using C = typename Clen::Trida;
    using V = typename Clen::Hodnota;
    static_assert(I < Clen::Delka, "the array has no such element");
    return TPrvekPole<C, V> {
        [](const C& t) -> const V& { return (t.*Pole)[I]; }, [](C& t) -> V& { return (t.*Pole)[I]; }};
}

template <class T> struct TSloupecPrvku {
    using TZdroj = std::variant<std::monostate, qint32 T::*, double T::*, QString T::*, bool T::*,
        TPrvekPole<T, qint32>, TPrvekPole<T, double>, qint32 (*)(const T&), double (*)(const T&),
        QString (*)(const T&)>;
    // The published property; none: the column is a field of the table only.
    const char* vlastnost = nullptr;
    // The field of the result table; none: the property is not written.
    const char* pole = nullptr;
    dx::tables::TFieldType typ = dx::tables::TFieldType::ftString;
    int sirka = 0;
    // Where the value comes from: a member or an element of an array member
    // (read and written by scripts) or a function of the item (read only);
    // none: the value below.
    TZdroj zdroj {};
    // A value worked out of the item and its position in the set (from 0;
    // for a set that writes several rows of an item, the number the set
    // gives the row), for a field without a property; an invalid value
    // leaves the field blank.
    QVariant (*hodnota)(const T& item, int index) = nullptr;
    // The property is published already, by a base class or by an entry
    // above it in the table (where the fields go in another order than the
    // properties): the entry only says where its value goes in the table.
    bool zdedena = false;
};

namespace dx::stats::detail {

// Whether Z is a source of values of type V: a member, an element of an
// array member or a function of the item.
template <class T, class Z, class V>
constexpr bool ZdrojDruhu
    = std::is_same_v<Z, V T::*> || std::is_same_v<Z, TPrvekPole<T, V>> || std::is_same_v<Z, V (*)(const T&)>;

template <class Z> constexpr bool JePrvekPole = false;
template <class T, class V> constexpr bool JePrvekPole<TPrvekPole<T, V>> = true;

// The kind of property a column's source publishes (tkUnknown: none).
template <class T> TTypeKind DruhZdroje(const typename TSloupecPrvku<T>::TZdroj& zdroj)
{
    return std::visit(
        [](auto z) -> TTypeKind {
            using Z = decltype(z);
            if constexpr (ZdrojDruhu<T, Z, qint32>)
                return tkInteger;
            else if constexpr (ZdrojDruhu<T, Z, double>)
                return tkFloat;
            else if constexpr (ZdrojDruhu<T, Z, QString>)
                return tkUString;
            else if constexpr (std::is_same_v<Z, bool T::*>)
                return tkEnumeration;  // a Boolean
            else
                return tkUnknown;
        },
        zdroj);
}

[[noreturn]] inline void OdmitniSloupec(const char* vlastnost, const char* pole, const char* proc)
{
    throw Exception(QString::fromUtf8("Sloupec statistiky %1 (pole %2): %3.")
                        .arg(QLatin1String(vlastnost ? vlastnost : "-"), QLatin1String(pole ? pole : "-"),
                            QString::fromUtf8(proc)));
}

}  // namespace dx::stats::detail

// Publishes the properties of the columns (those not published already).
// A table that cannot be read is refused with Exception when the class is
// described: a column without a source, and a column that says its
// property is published already when neither the base class nor an entry
// above publishes a property of that name and kind.
template <class T> void PublikujSloupce(TClassBuilder<T>& b, std::span<const TSloupecPrvku<T>> sloupce)
{
    using dx::stats::detail::DruhZdroje;
    using dx::stats::detail::OdmitniSloupec;
    for (size_t k = 0; k < sloupce.size(); ++k) {
        const TSloupecPrvku<T>& s = sloupce[k];
        const TTypeKind druh = DruhZdroje<T>(s.zdroj);
        if (druh == tkUnknown && (s.vlastnost || !s.hodnota))
            OdmitniSloupec(s.vlastnost, s.pole, "nemá člen ani funkci, z níž se čte");
        if (!s.vlastnost) continue;
        const QString name = QLatin1String(s.vlastnost);
        if (s.zdedena) {
            bool publikovana = false;
            if (const TPropInfo* p = T::Inherited::StaticClass().Prop(name)) publikovana = p->kind == druh;
            for (size_t j = 0; j < k && !publikovana; ++j)
                publikovana = sloupce[j].vlastnost && !sloupce[j].zdedena
                    && name.compare(QLatin1String(sloupce[j].vlastnost), Qt::CaseInsensitive) == 0
                    && DruhZdroje<T>(sloupce[j].zdroj) == druh;
            if (!publikovana) OdmitniSloupec(s.vlastnost, s.pole, "vlastnost tohoto druhu není publikována");
            continue;
        }
        std::visit(
            [&](auto z) {
                using Z = decltype(z);
                if constexpr (std::is_same_v<Z, qint32 T::*>)
                    b.prop(
                         name, [z](T* t) { return t->*z; }, [z](T* t, qint32 v) { t->*z = v; })
                        .never();
                else if constexpr (std::is_same_v<Z, double T::*>)
                    b.prop(
                         name, [z](T* t) { return t->*z; }, [z](T* t, double v) { t->*z = v; })
                        .never();
                else if constexpr (std::is_same_v<Z, QString T::*>)
                    b.prop(
                         name, [z](T* t) { return t->*z; }, [z](T* t, const QString& v) { t->*z = v; })
                        .never();
                else if constexpr (std::is_same_v<Z, bool T::*>)
                    b.prop(
                         name, [z](T* t) { return t->*z; }, [z](T* t, bool v) { t->*z = v; })
                        .never();
                else if constexpr (std::is_same_v<Z, TPrvekPole<T, qint32>>)
                    b.prop(
                         name, [z](T* t) { return z.cti(*t); }, [z](T* t, qint32 v) { z.pis(*t) = v; })
                        .never();
                else if constexpr (std::is_same_v<Z, TPrvekPole<T, double>>)
                    b.prop(
                         name, [z](T* t) { return z.cti(*t); }, [z](T* t, double v) { z.pis(*t) = v; })
                        .never();
                else if constexpr (!std::is_same_v<Z, std::monostate>)
                    b.readOnly(name, [z](T* t) { return z(*t); }).never();
            },
            s.zdroj);
    }
}

// Whether a field is in the table (some sets of one item class leave a
// field out); every field when none.
using TVyberPole = bool (*)(const char* pole);

// The fields of the table, in the order of the columns.
template <class T>
std::vector<TStatPole> PoleSloupcu(std::span<const TSloupecPrvku<T>> sloupce, TVyberPole vyber = nullptr)
{
    std::vector<TStatPole> fields;
    for (const TSloupecPrvku<T>& s : sloupce)
        if (s.pole && (!vyber || vyber(s.pole))) fields.push_back({QLatin1String(s.pole), s.typ, s.sirka});
    return fields;
}

// The row of an item at its position in the set (or at the number the set
// gives one of the item's rows): one value per field, of the field's type
// (an integer written to a float field is its exact value); a blank value
// stays blank.
template <class T>
std::vector<QVariant> RadekSloupcu(
    std::span<const TSloupecPrvku<T>> sloupce, const T& item, int index, TVyberPole vyber = nullptr)
{
    using dx::stats::detail::JePrvekPole;
    using dx::tables::TFieldType;
    std::vector<QVariant> row;
    for (const TSloupecPrvku<T>& s : sloupce) {
        if (!s.pole || (vyber && !vyber(s.pole))) continue;
        QVariant v = std::visit(
            [&](auto z) -> QVariant {
                using Z = decltype(z);
                if constexpr (std::is_same_v<Z, std::monostate>)
                    return s.hodnota ? s.hodnota(item, index) : QVariant();
                else if constexpr (std::is_member_object_pointer_v<Z>)
                    return QVariant(item.*z);
                else if constexpr (JePrvekPole<Z>)
                    return QVariant(z.cti(item));
                else
                    return QVariant(z(item));
            },
            s.zdroj);
        if (!v.isValid()) {
            row.push_back(v);  // blank
            continue;
        }
        switch (s.typ) {
        case TFieldType::ftFloat:
            v = v.toDouble();
            break;
        case TFieldType::ftInteger:
            v = v.toInt();
            break;
        case TFieldType::ftString:
            v = v.toString();
            break;
        default:
            break;
        }
        row.push_back(v);
    }
    return row;
}

// What a row of an item stands for in the messages of rows that cannot be
// written: a storey's marks ("%1%2%3 %4 %5" of the compartment, the
// sub-compartment, stand and stand group, and the storey), else the
// item's name.
template <class T> QString OznaceniPrvku(const T& item)
{
    if constexpr (std::is_base_of_v<TSeznEtazi, T>)
        return QStringLiteral("%1%2%3 %4 %5").arg(item.NOdd).arg(item.NDil, item.NPor, item.NPSK, item.NEtaz);
    else
        return item.Name();
}

// The table of a list of items of one class: the fields and one row per
// item in item order, each row named by the item's designation (by
// OznaceniPrvku when none is given). The label, key and progress texts are
// the caller's.
template <class T>
void RadkySloupcu(TStatTabulka& t, TLesniMnozina& set, std::span<const TSloupecPrvku<T>> sloupce,
    QString (*oznaceni)(const T& item) = nullptr, TVyberPole vyber = nullptr)
{
    t.fields = PoleSloupcu(sloupce, vyber);
    for (int i = 0; i < set.Count(); ++i)
        if (auto* item = dynamic_cast<T*>(set.Get(i))) {
            t.rows.push_back(RadekSloupcu(sloupce, *item, i, vyber));
            t.rowLabels << (oznaceni ? oznaceni(*item) : OznaceniPrvku(*item));
        }
}

// The float values of a table as the text of a float property gives them
// back (15 significant digits): the lists whose tables were always filled
// from the texts of the items' published properties keep that precision.
inline void DesetinnaJakoText(TStatTabulka& t)
{
    for (size_t k = 0; k < t.fields.size(); ++k)
        if (t.fields[k].type == dx::tables::TFieldType::ftFloat)
            for (std::vector<QVariant>& row : t.rows)
                if (k < row.size() && row[k].isValid())
                    row[k] = TextToFloat(FormatGeneralFloat(row[k].toDouble()));
}
