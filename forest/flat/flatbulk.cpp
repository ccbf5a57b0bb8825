#include "forest/flat/flatbulk.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "forest/unit/lesnicelek.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"
#include "script/line/condcompiler.h"
#include "script/line/operators.h"

#include <algorithm>
#include <memory>
#include <vector>

KAVRA_IMPLEMENT(TZmenHodnotyPodlePodminek, "ZmenHodnotyPodlePodminek")

namespace {

int g_written = 0;

// The elements of a set as they are when the walk enters its level, kept
// by reference number: an element an action frees reads as none.
std::vector<quint32> Snapshot(TLesniMnozina* set)
{
    std::vector<quint32> handles;
    if (!set) return handles;
    handles.reserve(size_t(set->Count()));
    for (int i = 0; i < set->Count(); ++i) handles.push_back(ElementHandle(set->Get(i)));
    return handles;
}

// The element of the snapshot when it still lives and still belongs to
// the set (an action may have moved it to the deleted rows); none
// otherwise.
template <class R> R* StillThere(TLesniMnozina* set, quint32 handle)
{
    auto* r = dynamic_cast<R*>(ElementFromHandle(handle));
    return r && set->PrvekJeVMnozine(r) ? r : nullptr;
}

template <class S> bool Has(TElement* record) { return FlatHasChildSet(record, &S::StaticClass()); }

// Each level's set and the element the walk made current in it, from the
// sub-compartments down; an action may move a current element (adding a
// row makes the new row current), so the chain is set again before every
// row.
struct TLink {
    TLesniMnozina* set;
    quint32 element;
};

// The record while it lives (an action may free a row it removes).
template <class R> R* Alive(quint32 handle) { return dynamic_cast<R*>(ElementFromHandle(handle)); }

class TWalk {
public:
    TWalk(TLHCPrezCele& acc, TCondition* condition, const QString& property, const QString& text)
        : m_acc(acc), m_condition(condition), m_property(property), m_text(text)
    {
    }

    void Compartment(TOddeleni* o)
    {
        if (!Has<TDilecMN>(o)) return;
        TDilecMN* dilce = o->DilecMN();
        const quint32 ho = ElementHandle(o);
        for (quint32 h : Snapshot(dilce)) {
            if (!Alive<TOddeleni>(ho)) return;
            auto* d = StillThere<TDilec>(dilce, h);
            if (!d) continue;
            Enter(0, dilce, d);
            if (!Has<TPorostMN>(d)) continue;
            TPorostMN* porosty = d->PorostMN();
            const quint32 hd = ElementHandle(d);
            for (quint32 hp : Snapshot(porosty)) {
                if (!Alive<TDilec>(hd)) break;
                if (auto* p = StillThere<TPorost>(porosty, hp)) {
                    Enter(1, porosty, p);
                    Stand(p);
                }
            }
        }
    }

private:
    // Makes the element current at the depth of the chain (0 the
    // sub-compartment) and forgets the deeper levels.
    void Enter(size_t depth, TLesniMnozina* set, TElement* element)
    {
        m_chain.resize(depth);
        m_chain.push_back({set, ElementHandle(element)});
        set->SetAktualniPrvek(element);
    }

    void Stand(TPorost* p)
    {
        const std::vector<quint32> groups
            = Has<TPorostniSkupinaMN>(p) ? Snapshot(p->PorostniSkupinaMN()) : std::vector<quint32>();
        if (groups.empty()) Apply(2);
        const quint32 hp = ElementHandle(p);
        for (quint32 h : groups) {
            if (!Alive<TPorost>(hp)) return;
            TPorostniSkupinaMN* set = p->PorostniSkupinaMN();
            auto* g = StillThere<TPorostniSkupina>(set, h);
            if (!g) continue;
            Enter(2, set, g);
            Group(g);
        }
        m_chain.resize(2);
        if (Alive<TPorost>(hp) && Has<TBezlesiMN>(p)) Parcels<TBezlesi>(hp, p->BezlesiMN());
        if (Alive<TPorost>(hp) && Has<TJinyPozemekMN>(p)) Parcels<TJinyPozemek>(hp, p->JinyPozemekMN());
        if (Alive<TPorost>(hp) && Has<TOstatniMN>(p)) Parcels<TOstatni>(hp, p->OstatniMN());
    }

    void Group(TPorostniSkupina* g)
    {
        const std::vector<quint32> storeys = Has<TEtazMN>(g) ? Snapshot(g->EtazMN()) : std::vector<quint32>();
        if (storeys.empty()) Apply(3);
        const quint32 hg = ElementHandle(g);
        for (quint32 h : storeys) {
            if (!Alive<TPorostniSkupina>(hg)) return;
            TEtazMN* set = g->EtazMN();
            auto* e = StillThere<TEtaz>(set, h);
            if (!e) continue;
            Enter(3, set, e);
            Storey(e);
        }
    }

    void Storey(TEtaz* e)
    {
        const std::vector<quint32> species
            = Has<TDrevinaMN>(e) ? Snapshot(e->DrevinaMN()) : std::vector<quint32>();
        if (species.empty()) Apply(4);
        const quint32 he = ElementHandle(e);
        for (quint32 h : species) {
            if (!Alive<TEtaz>(he)) return;
            TDrevinaMN* set = e->DrevinaMN();
            auto* d = StillThere<TDrevina>(set, h);
            if (!d) continue;
            Enter(4, set, d);
            const std::vector<quint32> damages
                = Has<TPoskozeniMN>(d) ? Snapshot(d->PoskozeniMN()) : std::vector<quint32>();
            if (damages.empty()) Apply(5);
            const quint32 hs = ElementHandle(d);
            for (quint32 hd : damages) {
                if (!Alive<TDrevina>(hs)) break;
                TPoskozeniMN* dset = d->PoskozeniMN();
                if (auto* x = StillThere<TPoskozeni>(dset, hd)) {
                    Enter(5, dset, x);
                    Apply(6);
                }
            }
        }
    }

    template <class R> void Parcels(quint32 stand, TLesniMnozina* set)
    {
        for (quint32 h : Snapshot(set)) {
            if (!Alive<TPorost>(stand)) return;
            if (auto* r = StillThere<R>(set, h)) {
                Enter(2, set, r);
                Apply(3);
            }
        }
    }

    // One row: the chain down to `depth` made current again (an element
    // an action took away ends the row unvisited), then the condition and
    // the write.
    void Apply(size_t depth)
    {
        m_chain.resize(std::min(depth, m_chain.size()));
        // From the top down: each set belongs to the element checked
        // just before it, so no set of a freed record is touched.
        for (const TLink& l : m_chain) {
            TElement* e = ElementFromHandle(l.element);
            if (!e || !l.set->PrvekJeVMnozine(e)) return;
            if (l.set->AktualniPrvek() != e) l.set->SetAktualniPrvek(e);
        }
        if (m_condition && !IsConditionTrue(&m_acc, m_condition)) return;
        ++g_written;
        if (m_acc.HasPropertyByName(m_property)) SetPublishedPropText(&m_acc, m_property, m_text);
    }

    TLHCPrezCele& m_acc;
    std::vector<TLink> m_chain;
    TCondition* m_condition;
    QString m_property;
    QString m_text;
};

}  // namespace

void ZmenHodnotyPodlePodminek(
    TLHCPrezCele& acc, const QString& condition, const QString& property, const QString& text)
{
    g_written = 0;
    std::unique_ptr<TCondition> compiled;
    if (!QString(condition).remove(QLatin1Char(' ')).isEmpty()) compiled.reset(CreateCondition(condition));
    TLHC* unit = acc.LHCpc();
    if (!unit) return;
    TOddeleni* o = unit->Oddeleni();
    if (!o) return;
    TWalk(acc, compiled.get(), property, text).Compartment(o);
}

int PocetZmenenychRadku() { return g_written; }

void TZmenHodnotyPodlePodminek::DescribeClass(TClassBuilder<TZmenHodnotyPodlePodminek>& b)
{
    using T = TZmenHodnotyPodlePodminek;
    b.prop(
        "PodminHS", [](T* t) { return t->PodminHS; }, [](T* t, QString v) { t->PodminHS = v; });
    b.prop(
        "JmenoProperty", [](T* t) { return t->JmenoProperty; },
        [](T* t, QString v) { t->JmenoProperty = v; });
    b.prop(
        "AStringProperty", [](T* t) { return t->AStringProperty; },
        [](T* t, QString v) { t->AStringProperty = v; });
    b.prop("Celek", &T::Celek, &T::SetCelek).never();
}

void TZmenHodnotyPodlePodminek::DoIt()
{
    Result.clear();
    try {
        auto* unit = dynamic_cast<TLesniCelek*>(Celek());
        if (!unit) unit = dynamic_cast<TLesniCelek*>(CurrentForestUnit());
        TLHC* lhc = unit ? unit->LHC() : nullptr;
        if (!lhc) throw Exception(QString::fromUtf8("Změna hodnot: není otevřen žádný lesní celek."));
        std::unique_ptr<TLHCPrezCele> acc(new TLHCPrezCele());
        acc->SetLHCpc(lhc);
        ZmenHodnotyPodlePodminek(*acc, PodminHS, JmenoProperty, AStringProperty);
        Result = QString::number(PocetZmenenychRadku());
    } catch (const Exception& e) {
        Result = e.Message();
        Error = 1;
        dx::ui::ui().message(e.Message(), dx::ui::MessageKind::Error);
    }
}

void RegisterFlatBulkClasses() { RegisterKavraClass<TZmenHodnotyPodlePodminek>(); }
