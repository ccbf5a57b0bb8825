#include "forest/storage/plan/planfiles.h"

#include "forest/records/records.h"

#include <vector>

namespace {

// Every record below the element takes the key it is filed under in its
// set (its name when it is in no set) as its stored designation.
void MarkStored(TObecnyLesniPrvek& e)
{
    const TSuperList* list = e.List();
    if (!list) return;
    auto* set = dynamic_cast<TLesniMnozina*>(&e);
    const std::vector<TElement*> children(list->begin(), list->end());
    for (TElement* child : children) {
        auto* r = dynamic_cast<TObecnyLesniPrvek*>(child);
        if (!r) continue;
        if (r->BylNoveVytvoren()) r->SetPuvodni_oznaceni(set ? set->KratkeJmeno(r) : r->Name());
        MarkStored(*r);
    }
}

}  // namespace

void OznacOddeleniJakoNactene(TOddeleni& compartment)
{
    compartment.SetPuvodni_oznaceni(QString::number(compartment.ODD()));
    MarkStored(compartment);
    compartment.NastavNebylEditovanVytvorRekurz();
}

QString ZpravaRozdeleneOddeleni(int number, const QStringList& places)
{
    return QString::fromUtf8("Oddělení %1 nelze načíst celé: jeho řádky nejsou v souborech pohromadě (%2).")
        .arg(number)
        .arg(places.join(QStringLiteral("; ")));
}
