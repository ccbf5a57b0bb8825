#pragma once
// A small compartment in memory for the tests of the owner operations and
// the keep-only filters: sub-compartments, stands, stand groups with
// storeys and species, and the three kinds of non-forest records, each made
// as if read from storage (so that a removal goes into the parent's
// deleted-children set), and a picture of what is left.
#include "forest/codes/ciselnik.h"
#include "forest/measures/registration.h"
#include "forest/operations/walk.h"
#include "forest/rules/codeitems.h"
#include "platform/ui/headlessui.h"
#include "script/line/registration.h"

#include <QString>
#include <QStringList>

#include <ostream>

#include <gtest/gtest.h>

inline QString U(const char* t) { return QString::fromUtf8(t); }
// Texts in failure reports as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class TFilterCompartment {
public:
    TFilterCompartment()
    {
        RegisterScriptLineClasses();
        RegisterCodeListClasses();
        RegisterForestRecordClasses();
        RegisterCodeItemClasses();
        RegisterForestMeasureClasses();
        Stored(&o, QStringLiteral("1"));
    }

    TDilec* Sub(const char* dil)
    {
        o.DilecMN()->SetNovyPrvek(U(dil));
        TDilec* d = o.Dilec();
        d->SetDIL(U(dil));
        return Stored(d, U(dil));
    }
    TPorost* Stand(TDilec* d, const char* por)
    {
        d->PorostMN()->SetNovyPrvek(U(por));
        TPorost* p = d->Porost();
        p->SetPOR(U(por));
        return Stored(p, U(por));
    }
    TPorostniSkupina* Group(TPorost* p, const char* psk)
    {
        p->PorostniSkupinaMN()->SetNovyPrvek(U(psk));
        TPorostniSkupina* g = p->PorostniSkupina();
        g->SetPSK(U(psk));
        return Stored(g, U(psk));
    }
    TEtaz* Storey(TPorostniSkupina* g, const char* etaz)
    {
        g->EtazMN()->SetNovyPrvek(U(etaz));
        TEtaz* e = g->Etaz();
        e->SetETAZ(U(etaz));
        return Stored(e, U(etaz));
    }
    TDrevina* Species(TEtaz* e, const char* code, int zast)
    {
        e->DrevinaMN()->SetNovyPrvekVzdy(U(code));
        TDrevina* d = e->Drevina();
        d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), U(code));
        d->m_c.FZAST = zast;
        return Stored(d, U(code));
    }
    TBezlesi* Bzl(TPorost* p, int n)
    {
        p->BezlesiMN()->SetNovyPrvek(QString::number(n));
        TBezlesi* b = p->Bezlesi();
        b->m_c.FBZL = n;
        return Stored(b, QString::number(n));
    }
    TJinyPozemek* Jp(TPorost* p, int n)
    {
        p->JinyPozemekMN()->SetNovyPrvek(QString::number(n));
        TJinyPozemek* j = p->JinyPozemek();
        j->m_c.FJP = n;
        return Stored(j, QString::number(n));
    }
    TOstatni* Ost(TPorost* p, int n)
    {
        p->OstatniMN()->SetNovyPrvek(QString::number(n));
        TOstatni* s = p->Ostatni();
        s->m_c.FOST = n;
        return Stored(s, QString::number(n));
    }

    // Per stand "<DIL><POR>[<records>]": stand groups by PSK (with their
    // storeys as "/<ETAZ>" when withStoreys), non-forest land "b<n>", other
    // land "j<n>", other areas "o<n>".
    QStringList Left(bool withStoreys = false)
    {
        QStringList out;
        ForEachStand(o, [&](TPorost& p) {
            QStringList items;
            for (int i = 0; i < p.PorostniSkupinaMN()->Count(); ++i) {
                TPorostniSkupina* g = p.PorostniSkupinaMN()->At(i);
                QString item = g->PSK().trimmed();
                if (withStoreys)
                    for (int k = 0; k < g->EtazMN()->Count(); ++k)
                        item += QLatin1Char('/') + g->EtazMN()->At(k)->ETAZ().trimmed();
                items << item;
            }
            for (int i = 0; i < p.BezlesiMN()->Count(); ++i)
                items << QStringLiteral("b%1").arg(p.BezlesiMN()->At(i)->m_c.FBZL);
            for (int i = 0; i < p.JinyPozemekMN()->Count(); ++i)
                items << QStringLiteral("j%1").arg(p.JinyPozemekMN()->At(i)->m_c.FJP);
            for (int i = 0; i < p.OstatniMN()->Count(); ++i)
                items << QStringLiteral("o%1").arg(p.OstatniMN()->At(i)->m_c.FOST);
            out << p.OwnerDilec()->DIL() + p.POR() + QLatin1Char('[') + items.join(QLatin1Char(' '))
                    + QLatin1Char(']');
        });
        return out;
    }
    // Records waiting in the deleted-children sets of the stands and stand
    // groups, and stands in those of the sub-compartments.
    int DeletedCount()
    {
        int n = 0;
        for (int i = 0; i < o.DilecMN()->Count(); ++i) {
            TDilec* d = o.DilecMN()->At(i);
            n += d->SmazanyPorostMN()->Count();
            for (int j = 0; j < d->PorostMN()->Count(); ++j) {
                TPorost* p = d->PorostMN()->At(j);
                n += p->SmazanyPorostniSkupinaMN()->Count() + p->SmazanyBezlesiMN()->Count()
                    + p->SmazanyJinyPozemekMN()->Count() + p->SmazanyOstatniMN()->Count();
                for (int k = 0; k < p->PorostniSkupinaMN()->Count(); ++k) {
                    TPorostniSkupina* g = p->PorostniSkupinaMN()->At(k);
                    n += g->SmazanyEtazMN()->Count();
                    for (int l = 0; l < g->EtazMN()->Count(); ++l)
                        n += g->EtazMN()->At(l)->SmazanyDrevinaMN()->Count();
                }
            }
        }
        return n;
    }

    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    TOddeleni o;

private:
    // As if read from storage: a designation and a row of its own.
    template <class R> R* Stored(R* r, const QString& designation)
    {
        r->SetPuvodni_oznaceni(designation);
        r->SetRId(++m_lastId);
        return r;
    }
    int m_lastId = 0;
};
