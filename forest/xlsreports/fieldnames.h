#pragma once
// The named cells of a report's template filled from the unit's current
// records: every workbook-defined name that is a column of the flat
// accessor (TLHCPrezCele), or such a column, "__" and anything, gets the
// column's value as text.
class TElement;
class TLesniCelek;

namespace dx::xlsreports {

// Fills the names of the current workbook from a flat accessor over the
// unit, positioned where the unit's records are now; seedStands is the
// seed-stand set the accessor's seed columns read (none for the reports
// without seed stands).
void VyplnJmenaZPristupu(TLesniCelek& unit, TElement* seedStands = nullptr);

}  // namespace dx::xlsreports
