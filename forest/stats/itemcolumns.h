#pragma once
// The columns of a statistic's item declared once, in one table per item
// class: each entry names the item's published property (read by scripts
// and the spreadsheet reports), the result table's field it is written to,
// with the field's type and width, and the item's member that holds it. The
// class description publishes the properties from the table and the set's
// table is made from it, so that the two never disagree.
#include "forest/stats/statistics.h"

#include <span>
#include <variant>

template <class T> struct TSloupecPrvku {
    using TClen = std::variant<std::monostate, qint32 T::*, double T::*, QString T::*>;
    // The published property; none: the column is a field of the table only.
    const char* vlastnost = nullptr;
    // The field of the result table; none: the property is not written.
    const char* pole = nullptr;
    dx::tables::TFieldType typ = dx::tables::TFieldType::ftString;
    int sirka = 0;
    // The member holding the value (none: the value below).
    TClen clen {};
    // A value worked out of the item and its position in the set (from 0),
    // for a field without a member.
    QVariant (*hodnota)(const T& item, int index) = nullptr;
    // The property is published by a base class already (the entry only
    // says where its value goes in the table).
    bool zdedena = false;
};

// Publishes the properties of the columns (those not published by a base).
template <class T> void PublikujSloupce(TClassBuilder<T>& b, std::span<const TSloupecPrvku<T>> sloupce)
{
    for (const TSloupecPrvku<T>& s : sloupce) {
        if (!s.vlastnost || s.zdedena) continue;
        const QString name = QLatin1String(s.vlastnost);
        if (auto m = std::get_if<qint32 T::*>(&s.clen))
            b.prop(
                 name, [m = *m](T* t) { return t->*m; }, [m = *m](T* t, qint32 v) { t->*m = v; })
                .never();
        else if (auto m = std::get_if<double T::*>(&s.clen))
            b.prop(
                 name, [m = *m](T* t) { return t->*m; }, [m = *m](T* t, double v) { t->*m = v; })
                .never();
        else if (auto m = std::get_if<QString T::*>(&s.clen))
            b.prop(
                 name, [m = *m](T* t) { return t->*m; }, [m = *m](T* t, const QString& v) { t->*m = v; })
                .never();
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

// The row of an item at its position in the set: one value per field, of
// the field's type (an integer member written to a float field is its
// exact value).
template <class T>
std::vector<QVariant> RadekSloupcu(
    std::span<const TSloupecPrvku<T>> sloupce, const T& item, int index, TVyberPole vyber = nullptr)
{
    using dx::tables::TFieldType;
    std::vector<QVariant> row;
    for (const TSloupecPrvku<T>& s : sloupce) {
        if (!s.pole || (vyber && !vyber(s.pole))) continue;
        QVariant v;
        if (auto m = std::get_if<qint32 T::*>(&s.clen))
            v = item.*(*m);
        else if (auto m = std::get_if<double T::*>(&s.clen))
            v = item.*(*m);
        else if (auto m = std::get_if<QString T::*>(&s.clen))
            v = item.*(*m);
        else if (s.hodnota)
            v = s.hodnota(item, index);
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

// The table of a list of items of one class: the fields and one row per
// item in item order, each row named by the item's designation.
template <class T>
void RadkySloupcu(TStatTabulka& t, TLesniMnozina& set, std::span<const TSloupecPrvku<T>> sloupce,
    QString (*oznaceni)(const T& item), TVyberPole vyber = nullptr)
{
    t.fields = PoleSloupcu(sloupce, vyber);
    for (int i = 0; i < set.Count(); ++i)
        if (auto* item = dynamic_cast<T*>(set.Get(i))) {
            t.rows.push_back(RadekSloupcu(sloupce, *item, i, vyber));
            t.rowLabels << (oznaceni ? oznaceni(*item) : item->GetName());
        }
}
