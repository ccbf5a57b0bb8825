#pragma once
// Every record of a tree with every published value, its identity, its
// edit flags, its colour marks and, for a set, its current element and the
// old name it remembers: one line per element, children in list order. Two
// trees that dump the same were built the same as far as any reader can tell.
// storedOnly: the values a record stores, not those it computes (much
// quicker over a whole unit).
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"

#include <QString>

namespace dx::plantest {

inline void DumpRecordTree(TElement* e, QString& out, bool storedOnly, int depth = 0)
{
    if (!e) {
        out += QString(depth * 2, QLatin1Char(' ')) + QStringLiteral("<none>\n");
        return;
    }
    out += QString(depth * 2, QLatin1Char(' ')) + e->ClassName() + QLatin1Char(' ') + e->GetName();
    if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(e))
        out += QStringLiteral(" rid=%1 vazba=%2 orig=%3 edited=%4 new=%5")
                   .arg(f->RId())
                   .arg(f->Vazba())
                   .arg(f->Puvodni_oznaceni())
                   .arg(f->BylEditovan())
                   .arg(f->BylNoveVytvoren());
    if (auto* set = dynamic_cast<TLesniMnozina*>(e)) {
        TElement* cur = set->AktualniPrvek();
        out += QStringLiteral(" current=%1 old=%2")
                   .arg(cur ? cur->GetName() : QStringLiteral("-"), set->JmenoStarehoPrvku());
    }
    out += QLatin1Char('\n');
    const TClassInfo& cls = e->ClassType();
    for (int i = 0; i < cls.PropCount(); ++i) {
        const TPropInfo* p = cls.PropAt(i);
        if (!p || !p->CanRead() || p->kind == tkClass) continue;
        if (storedOnly && p->stored == TStoredRule::Never) continue;
        QString value;
        try {
            value = PropValueString(p->get(e));
        } catch (const std::exception&) {
            value = QStringLiteral("<fails>");
        }
        out += QString(depth * 2 + 2, QLatin1Char(' ')) + p->name + QLatin1Char('=') + value
            + QLatin1Char('\n');
    }
    if (auto* f = dynamic_cast<TObecnyLesniPrvek*>(e))
        if (TVlastnostiMN* marks = MarksOf(f))
            for (int i = 0; i < marks->Count(); ++i)
                if (auto* m = dynamic_cast<TVlastnosti*>(marks->Get(i)))
                    out += QString(depth * 2 + 2, QLatin1Char(' ')) + QStringLiteral("mark ") + m->GetName()
                        + QLatin1Char('=') + QString::number(qint64(m->barva)) + QLatin1Char('\n');
    if (auto* ent = dynamic_cast<TEntity*>(e))
        for (int i = 0; i < ent->Count(); ++i) DumpRecordTree(ent->Get(i), out, storedOnly, depth + 1);
}

inline QString DumpRecordTree(TElement* e, bool storedOnly = false)
{
    QString out;
    DumpRecordTree(e, out, storedOnly);
    return out;
}

}  // namespace dx::plantest
