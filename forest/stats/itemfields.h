#pragma once
// The columns of a statistic's item, declared once: the item's published
// properties (a member read and written by scripts, or a value derived from
// the members and read only) and the fields of the result table, each
// field naming the property it takes its value from. DescribeClass
// publishes the properties from the one list, the set's table is built from
// the other, so scripts, reports and the table read the same declaration.
#include "core/model/typeinfo.h"
#include "forest/stats/statistics.h"
#include "platform/errors/exception.h"

#include <QVariant>

#include <cmath>
#include <variant>
#include <vector>

template <class T> struct TVlastnostPolozky {
    const char* name;
    std::variant<qint32 T::*, double T::*, QString T::*, qint32 (*)(const T&), double (*)(const T&),
        QString (*)(const T&)>
        value;

    QVariant Hodnota(const T& item) const
    {
        return std::visit(
            [&](auto v) -> QVariant {
                if constexpr (std::is_member_object_pointer_v<decltype(v)>)
                    return QVariant::fromValue(item.*v);
                else
                    return QVariant::fromValue(v(item));
            },
            value);
    }
};

template <class T> struct TPolePolozky {
    const char* name;  // the field as the table names it
    dx::tables::TFieldType type;
    int width;             // text fields: the width in characters
    const char* property;  // the property written; none: derived below
    QVariant (*derived)(const T&) = nullptr;
};

template <class T> struct TSloupcePolozky {
    std::vector<TVlastnostPolozky<T>> properties;
    std::vector<TPolePolozky<T>> fields;

    // Publishes every property: members read and written, derived values
    // read only.
    void Publish(TClassBuilder<T>& b) const
    {
        for (const TVlastnostPolozky<T>& p : properties) {
            const QString name = QLatin1String(p.name);
            std::visit(
                [&](auto v) {
                    using V = decltype(v);
                    if constexpr (std::is_same_v<V, qint32 T::*>)
                        b.prop(
                             name, [v](T* t) { return t->*v; }, [v](T* t, qint32 x) { t->*v = x; })
                            .never();
                    else if constexpr (std::is_same_v<V, double T::*>)
                        b.prop(
                             name, [v](T* t) { return t->*v; }, [v](T* t, double x) { t->*v = x; })
                            .never();
                    else if constexpr (std::is_same_v<V, QString T::*>)
                        b.prop(
                             name, [v](T* t) { return t->*v; }, [v](T* t, const QString& x) { t->*v = x; })
                            .never();
                    else
                        b.readOnly(name, [v](T* t) { return v(*t); }).never();
                },
                p.value);
        }
    }

    // The fields of the result table, in order.
    std::vector<TStatPole> Pole() const
    {
        std::vector<TStatPole> out;
        for (const TPolePolozky<T>& f : fields) out.push_back({QLatin1String(f.name), f.type, f.width});
        return out;
    }

    // The row of the item: each field's property in the field's type (an
    // integer written to a float field keeps its exact value).
    std::vector<QVariant> Radek(const T& item) const
    {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (const TPolePolozky<T>& f : fields) {
            QVariant v;
            if (f.derived)
                v = f.derived(item);
            else if (const TVlastnostPolozky<T>* p = Vlastnost(f.property))
                v = p->Hodnota(item);
            if (!v.isValid()) {
                row.push_back(v);
                continue;
            }
            switch (f.type) {
            case dx::tables::TFieldType::ftString:
                row.push_back(v.toString());
                break;
            case dx::tables::TFieldType::ftInteger:
                row.push_back(v.toInt());
                break;
            case dx::tables::TFieldType::ftFloat:
                row.push_back(v.toDouble());
                break;
            default:
                row.push_back(v);
                break;
            }
        }
        return row;
    }

    const TVlastnostPolozky<T>* Vlastnost(const char* name) const
    {
        if (!name) return nullptr;
        for (const TVlastnostPolozky<T>& p : properties)
            if (qstrcmp(p.name, name) == 0) return &p;
        throw Exception(QString::fromUtf8("Položka statistiky nemá vlastnost %1.").arg(QLatin1String(name)));
    }
};

// Rounds to the nearest whole number, halves to the even neighbour.
inline double ZaokrouhliSude(double v) { return std::nearbyint(v); }
