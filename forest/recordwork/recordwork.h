#pragma once
// Work on a unit's forest-record book beyond editing its rows: the
// clear-cut balance table "BilancHol.db", the rows of another records file
// merged into the book, a new row placed by the book's order, the book
// sorted into one of its orders, and the numbers of an activity code row.
#include "forest/records/recordbook.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace dx::recordwork {

// One row of the clear-cut balance table. A total row has only ODD (the
// compartment or "LHC"), DIL "Cel:" and Plocha; its other values are null.
struct TRadekBilance {
    QString ODD, DIL, POR, PSK;
    QVariant MAJ_KOD;  // the owner code as a number; null when it is none
    QVariant MAJ_DRUH, CisloDokladu;
    QString DruhUkonu;
    QVariant DruhPohybu, Vykon, PodVykon, Rok, Mesic;
    double Plocha = 0;
    QVariant Mnozstvi;
    QString Drevina, Poznamka;
    QVariant PrirustekHoliny;
};

// The rows of the clear-cut balance, walking the book in its order: each
// row with a clear-cut change (its area, negative for a negative change),
// a total row "Cel:" of each compartment after its last row, and one of
// the whole unit ("LHC") after the last row. An empty book gives none.
std::vector<TRadekBilance> BilanceHolin(TRadekLHEvidenceMN& book);

// Writes "BilancHol.db" into the folder, all or nothing: the table is made
// and filled in a folder of its own beside it and put in place of the
// former table by renames only once it is whole. Throws Exception when the
// table cannot be written (the former one is then left as it was).
void ZapisBilanciHolin(const std::vector<TRadekBilance>& rows, const QString& folder);

// The file name of the table.
QString SouborBilance();

// Moves every row of the loaded set into the book, in the loaded set's
// order, after the book's rows; the last one becomes the book's current
// row. The loaded set is left empty. Returns the number of rows moved.
int PripojRadky(TRadekLHEvidenceMN& book, TRadekLHEvidenceMN& loaded);

// The key of a row in the book's order (OddDilPorPskEtMinus, RokMesicVykon
// or CasZadani).
QString KlicTrideni(TtrideniEvidence order);
// Puts the element (not yet in the set) into the set sorted by the text
// property, just after the nearest element by its value (before the first
// when even the first one's value is greater), and makes it the current one.
void VlozZaNejblizsi(TLesniMnozina& set, TElement* element, const QString& property);
// Puts the row (not yet in the book) into the book just after the nearest
// row by its key in the book's order, and makes it the current row.
void VlozDleTrideni(TRadekLHEvidenceMN& book, TRadekLHEvidence* row);
// Sorts the book ascending by the key of the order and keeps the order;
// false (nothing done) when the book is already in that order.
bool Setrid(TRadekLHEvidenceMN& book, TtrideniEvidence order);
// The order of its text in the order box; none for another text.
std::optional<TtrideniEvidence> TrideniZTextu(const QString& text);
QString TextTrideni(TtrideniEvidence order);

// A whole number from a table value or a text: a number with a decimal
// point is read as the number it is ("12.0" is 12), never as its digits
// run together; a value with a fractional part ("12.5"), a text that is no
// number or an empty value gives none.
std::optional<qint32> CeleCislo(const QVariant& value);

}  // namespace dx::recordwork
