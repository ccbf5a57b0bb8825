#include "forest/operations/walk.h"

bool OdeberZaznam(TElement* record)
{
    if (!record) return false;
    auto listed = [](TLesniMnozina* set, TElement* r) { return set && set->IndexOf(r) >= 0; };
    if (auto* d = dynamic_cast<TDilec*>(record)) {
        TOddeleni* o = d->OwnerOddeleni();
        if (!o || !listed(o->DilecMN(), d)) return false;
        o->PresunDoSmazDilec(d);
        return true;
    }
    if (auto* p = dynamic_cast<TPorost*>(record)) {
        TDilec* d = p->OwnerDilec();
        if (!d || !listed(d->PorostMN(), p)) return false;
        d->PresunDoSmazPorost(p);
        return true;
    }
    if (auto* g = dynamic_cast<TPorostniSkupina*>(record)) {
        TPorost* p = g->OwnerPorost();
        if (!p || !listed(p->PorostniSkupinaMN(), g)) return false;
        p->PresunDoSmazPorostniSkupinu(g);
        return true;
    }
    if (auto* b = dynamic_cast<TBezlesi*>(record)) {
        TPorost* p = b->OwnerPorost();
        if (!p || !listed(p->BezlesiMN(), b)) return false;
        p->PresunDoSmazBezlesi(b);
        return true;
    }
    if (auto* j = dynamic_cast<TJinyPozemek*>(record)) {
        TPorost* p = j->OwnerPorost();
        if (!p || !listed(p->JinyPozemekMN(), j)) return false;
        p->PresunDoSmazJinyPozemek(j);
        return true;
    }
    if (auto* s = dynamic_cast<TOstatni*>(record)) {
        TPorost* p = s->OwnerPorost();
        if (!p || !listed(p->OstatniMN(), s)) return false;
        p->PresunDoSmazOstatni(s);
        return true;
    }
    if (auto* e = dynamic_cast<TEtaz*>(record)) {
        TPorostniSkupina* g = e->OwnerPorostniSkupina();
        if (!g || !listed(g->EtazMN(), e)) return false;
        g->PresunDoSmazEtaz(e);
        return true;
    }
    if (auto* d = dynamic_cast<TDrevina*>(record)) {
        TEtaz* e = d->OwnerEtaz();
        if (!e || !listed(e->DrevinaMN(), d)) return false;
        e->PresunDoSmazDrevina(d);
        return true;
    }
    if (auto* z = dynamic_cast<TZalesneni*>(record)) {
        TEtaz* e = z->OwnerEtaz();
        if (!e || !listed(e->ZalesneniMN(), z)) return false;
        e->PresunDoSmazZalesneni(z);
        return true;
    }
    if (auto* k = dynamic_cast<TPoskozeni*>(record)) {
        TDrevina* d = k->OwnerDrevina();
        if (!d || !listed(d->PoskozeniMN(), k)) return false;
        d->PresunDoSmazPoskozeni(k);
        return true;
    }
    if (auto* k = dynamic_cast<TKategorie1*>(record)) {
        TPorost* p = k->OwnerPorost();
        if (!p || !listed(p->Kategorie1Mn(), k)) return false;
        p->PresunDoSmazKategorie1(k);
        return true;
    }
    if (auto* z = dynamic_cast<TZvlSt*>(record)) {
        TPorost* p = z->OwnerPorost();
        if (!p || !listed(p->ZvlStMn(), z)) return false;
        p->PresunDoSmazZvlSt(z);
        return true;
    }
    if (auto* u = dynamic_cast<TOrg_Uroven*>(record)) {
        TPorost* p = u->OwnerPorost();
        if (!p || !listed(p->Org_UrovenMn(), u)) return false;
        p->PresunDoSmazOrg_Uroven(u);
        return true;
    }
    return false;
}
