#pragma once
// What the list layouts of the report set share: an item's properties read
// by name in the value forms of the reports (text, whole number as decimal
// text, number, rounded number) and the unit's fields filled into the
// template's field names after the rows.
#include <QString>

class TElement;
class TLesniCelek;
class TStatistikaMN;

namespace dx::xlsreports::listcells {

// Item i of the set (from 0); raises when the set holds no such item.
TElement* Polozka(TStatistikaMN& set, int i);
// The property's text, unchanged.
QString Text(TElement* item, const char* property);
// An integer property as its decimal text.
QString Cele(TElement* item, const char* property);
// A floating property.
double Cislo(TElement* item, const char* property);
// The value rounded to the nearest integer (halves to the even neighbour),
// as decimal text.
QString Zaokrouhlene(double value);

// Fills every field name of the current workbook ("LHC_NAZ", "LHC_KOD__2")
// with the column of the unit's flat accessor (fieldnames.h); other names
// stay.
void VyplnPoleCelku(TLesniCelek& unit);

}  // namespace dx::xlsreports::listcells
