#include "forest/records/unittables.h"

#include "forest/records/records.h"

namespace dx::unittab {

TStandPlace PlaceOf(TPorost* stand)
{
    TStandPlace p;
    if (!stand) return p;
    p.por = stand->POR();
    if (TDilec* d = stand->OwnerDilec()) {
        p.dil = d->DIL();
        if (TOddeleni* o = d->OwnerOddeleni()) p.odd = o->ODD();
    }
    return p;
}

TStandPlace PlaceOf(TLesniPlosnyPrvek* element)
{
    return PlaceOf(element ? element->OwnerPorost() : nullptr);
}

QString GroupKey(TLesniPlosnyPrvek* element)
{
    if (auto* g = dynamic_cast<TPorostniSkupina*>(element)) {
        QString k = g->PSK();
        k.remove(QLatin1Char(' '));
        return k;
    }
    if (auto* b = dynamic_cast<TBezlesi*>(element)) return QString::number(b->m_c.FBZL);
    if (auto* j = dynamic_cast<TJinyPozemek*>(element)) return QString::number(j->m_c.FJP);
    if (auto* o = dynamic_cast<TOstatni*>(element)) return QString::number(o->m_c.FOST);
    return QString();
}

}  // namespace dx::unittab
