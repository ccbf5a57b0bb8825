// The operations that mark their own edits mark exactly the records they
// changed, so that a save writes those and no other: each record's stored
// values and colour marks are read through its published properties before
// and after the operation, and a record is edited exactly when they differ
// (or, after a rename, when a designation it repeats in its row changed).
#include "forest/element/columns.h"
#include "forest/operations/optable.h"
#include "forest/operations/recompute_test.h"

#include <functional>
#include <map>

namespace {

// The records of the compartment, each level after its parent.
void EachRecord(TOddeleni& o, const std::function<void(TLesniPrvek&)>& f)
{
    auto each = [&](TLesniMnozina* set, const std::function<void(TLesniPrvek&)>& g) {
        for (int i = 0; i < set->Count(); ++i)
            if (auto* r = dynamic_cast<TLesniPrvek*>(set->Get(i))) g(*r);
    };
    f(o);
    each(o.DilecMN(), [&](TLesniPrvek& d) {
        f(d);
        each(static_cast<TDilec&>(d).PorostMN(), [&](TLesniPrvek& p) {
            f(p);
            each(static_cast<TPorost&>(p).PorostniSkupinaMN(), [&](TLesniPrvek& g) {
                f(g);
                each(static_cast<TPorostniSkupina&>(g).EtazMN(), [&](TLesniPrvek& e) {
                    f(e);
                    each(static_cast<TEtaz&>(e).DrevinaMN(), [&](TLesniPrvek& s) {
                        f(s);
                        each(static_cast<TDrevina&>(s).PoskozeniMN(), f);
                    });
                    each(static_cast<TEtaz&>(e).ZalesneniMN(), f);
                });
            });
        });
    });
}

// A record's stored values and colour marks as text, read through its
// published properties.
QString Snapshot(TLesniPrvek& r)
{
    QStringList parts;
    for (const TColumnRef& ref : ColumnsOf(&r.ClassType())) {
        if (ref.def->flags & (kColAlias | kColReadOnly)) continue;
        const QString name = QString::fromLatin1(ref.def->name);
        parts << name + QLatin1Char('=') + r.GetPropertyStringByName(name);
    }
    if (TVlastnostiMN* marks = MarksOf(&r))
        for (int i = 0; i < marks->Count(); ++i)
            if (auto* m = dynamic_cast<TVlastnosti*>(marks->Get(i)))
                parts << m->GetName() + QLatin1Char(':') + QString::number(qint64(m->barva));
    return parts.join(QLatin1Char(';'));
}

// The designations a record's row repeats: those of the stand group and
// storey above it.
QString Above(TLesniPrvek& r)
{
    QString path;
    for (TEntity* e = r.GetOwnersCount() ? r.GetOwnerEntity(0) : nullptr; e;
         e = e->GetOwnersCount() ? e->GetOwnerEntity(0) : nullptr) {
        if (auto* g = dynamic_cast<TPorostniSkupina*>(e)) path += QLatin1Char('/') + g->PSK();
        if (auto* s = dynamic_cast<TEtaz*>(e)) path += QLatin1Char('/') + s->ETAZ();
    }
    return path;
}

using OwnEdits = SmallCompartmentTest;

TEST_F(OwnEdits, AnOperationMarksExactlyTheRecordsItChanged)
{
    // Two stand groups: one with a blue mark the ageing clears, storeys of
    // several ages, a species the recomputing leaves as it is, damage and
    // afforestation no operation here touches.
    TPorostniSkupina* g1 = Group("1", 2.0);
    SetBarva(g1, U8("Plocha"), clAqua);
    TEtaz* e1 = Storey(g1, "1", 25, 10, 2.0);
    TDrevina* sm = Species(e1, "SM", 70, 8, 9, 30);
    Species(e1, "BK", 30, 7, 8, 28);
    auto* damage = new TPoskozeni();
    sm->PoskozeniMN()->AddElement(damage);
    damage->m_c.FPOSKOZ_D = 2;
    Afforestation(e1, "SM", 100, 0.5);
    TPorostniSkupina* g2 = Group("2", 1.0);
    TEtaz* e2 = Storey(g2, "2", 33, 8, 0.7);
    Species(e2, "BO", 100, 14, 15, 26);
    TEtaz* e3 = Storey(g2, "3", 95, 9, 0.3);
    Species(e3, "DB", 100, 25, 36, 24);

    struct Case {
        const char* operation;
        TOperationArgs args;
    };
    const Case cases[] = {
        {"PostarsiDyn", TOperationArgs({qint32(10)})},
        {"PostarsiDynStat", TOperationArgs({qint32(10), false, false})},
        {"PostarsiDynStat", TOperationArgs({qint32(10), false, true})},
        {"PostarsiDynStat", TOperationArgs({qint32(10), true, false})},
        {"SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny", TOperationArgs()},
        // Run again, the recomputing finds every value as it leaves it.
        {"SrovnejDR_ZAS_HAaN_ObjemHaTVDreviny", TOperationArgs()},
        {"PostarsiDyn", TOperationArgs({qint32(0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const TOperation* op = FindOperation(U8(c.operation));
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(op->marksOwnEdits);
        SetBarva(g1, U8("Plocha"), clAqua);
        std::map<TLesniPrvek*, std::pair<QString, QString>> before;
        EachRecord(o, [&](TLesniPrvek& r) {
            r.SetBylEditovan(false);
            before[&r] = {Snapshot(r), Above(r)};
        });
        TOperationArgs args = c.args;
        op->run(o, args);
        int changed = 0;
        EachRecord(o, [&](TLesniPrvek& r) {
            ASSERT_TRUE(before.count(&r));
            const bool own = Snapshot(r) != before[&r].first;
            const bool renamedAbove = Above(r) != before[&r].second;
            changed += own ? 1 : 0;
            EXPECT_EQ(r.BylEditovan(), own || renamedAbove)
                << r.ClassName().toStdString() << " " << r.CeleOznaceni().toStdString();
        });
        EXPECT_LT(changed, int(before.size()));
    }
    // The blue mark went with the first ageing: the group counted as changed.
    EXPECT_FALSE(IsBlueMark(g1, "Plocha"));
}

}  // namespace
