// Result tables read from the items' published properties.
#include "forest/stats/itemproperties.h"

#include "forest/stats/storeylists.h"

// Builds a result table by reading each item's published properties by name, so it needs no
// knowledge of the item's class. The columns give the fields and the getter used for each value;
// rows and labels are then added together, one of each per item, and stay in step. Storeys are
// labelled by their marks, other items by name.
TStatTabulka TabulkaPolozek(TLesniMnozina& set, const QString& label,
    const std::vector<TSloupecPolozky>& sloupce, const QString& primaryIndex, bool indexText)
{
    using dx::tables::TFieldType;
    TStatTabulka t;
    t.label = label;
    t.indexText = indexText;
    t.primaryIndex = primaryIndex;
    std::vector<QString> vlastnosti;
    for (const TSloupecPolozky& s : sloupce) {
        t.fields.push_back({QLatin1String(s.pole), s.typ, s.sirka});
        vlastnosti.push_back(s.vlastnost ? QLatin1String(s.vlastnost) : QString());
    }
    for (int i = 0; i < set.Count(); ++i) {
        TElement* item = set.Get(i);
        if (!item) continue;
        std::vector<QVariant> row;
        row.reserve(sloupce.size());
        for (size_t k = 0; k < sloupce.size(); ++k) {
            if (vlastnosti[k].isEmpty()) {
                // A column without a property takes the position in the set. Skipped null items
                // still count: items at 0 and 2 get 0 and 2.
                row.emplace_back(i);
                continue;
            }
            switch (sloupce[k].typ) {
            case TFieldType::ftString:
                row.emplace_back(item->GetPropertyStringByName(vlastnosti[k]));
                break;
            case TFieldType::ftFloat:
                row.emplace_back(item->GetPropertyFloatByName(vlastnosti[k]));
                break;
            // Types other than text and float are read as integers.
            default:
                row.emplace_back(item->GetPropertyLongIntByName(vlastnosti[k]));
                break;
            }
        }
        t.rows.push_back(std::move(row));
        if (auto* e = dynamic_cast<TSeznEtazi*>(item))
            t.rowLabels
                << QStringLiteral("%1%2%3 %4 %5").arg(e->NOdd).arg(e->NDil, e->NPor, e->NPSK, e->NEtaz);
        else
            t.rowLabels << item->Name();
    }
    return t;
}
