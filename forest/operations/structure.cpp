#include "forest/operations/structure.h"

#include "forest/element/changeclock.h"
#include "forest/operations/optable.h"
#include "forest/operations/plainop.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "platform/ui/userinteraction.h"

#include <algorithm>
#include <vector>

namespace {

void MarkNew(TObecnyLesniPrvek* r)
{
    if (r) r->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
}

void Empty(TLesniMnozina* deleted)
{
    if (deleted) deleted->SmazVsechnyPrvkyVMnozine();
}

// Frees the records waiting in the deletion sets below a stand that is
// about to move: their rows go with the old sub-compartment's row, and the
// stand is saved anew, so a later save must not look for them again (it
// would not find them under the stand's new row and would refuse to save).
void DropPendingDeletions(TPorost& p)
{
    if (p.MaSmazany()) {
        Empty(p.SmazanyPorostniSkupinaMN());
        Empty(p.SmazanyBezlesiMN());
        Empty(p.SmazanyJinyPozemekMN());
        Empty(p.SmazanyOstatniMN());
        Empty(p.SmazanyKategorie1Mn());
        Empty(p.SmazanyZvlStMn());
        Empty(p.SmazanyOrg_UrovenMn());
    }
    ForEachAreaRecord(p, false, [](TLesniPlosnyPrvek& area) {
        auto& g = static_cast<TPorostniSkupina&>(area);
        if (g.MaSmazany()) Empty(g.SmazanyEtazMN());
        for (int i = 0; i < g.EtazMN()->Count(); ++i) {
            TEtaz* e = g.EtazMN()->At(i);
            if (!e) continue;
            if (e->MaSmazany()) {
                Empty(e->SmazanyDrevinaMN());
                Empty(e->SmazanyZalesneniMN());
            }
            for (int j = 0; j < e->DrevinaMN()->Count(); ++j)
                if (TDrevina* d = e->DrevinaMN()->At(j); d && d->MaSmazany()) Empty(d->SmazanyPoskozeniMN());
        }
    });
}

// Moves every stand of s into a new sub-compartment of its own (DIL := the
// stand's POR upper-cased), then takes s out through the deletion sets.
// The stands are taken out of s first, so nothing of them goes with it.
void SplitByStands(TOddeleni& o, TDilec& s)
{
    TDilecMN* dilce = o.DilecMN();
    TPorostMN* stands = s.PorostMN();
    std::vector<TPorost*> moved;
    for (int i = 0; i < stands->Count(); ++i)
        if (TPorost* p = stands->At(i)) moved.push_back(p);
    for (TPorost* p : moved) {
        const QString dil = p->POR().toUpper();
        dilce->SetNovyPrvekVzdy(dilce->JmenoProKlic(dil));
        TDilec* d = dilce->Current();
        if (!d) continue;
        MarkNew(d);
        d->SetDIL(dil);
        DropPendingDeletions(*p);
        stands->RemoveElement(p);
        d->PorostMN()->AddElement(p);
    }
    OdeberZaznam(&s);
    NoteForestChange();
}

// An empty record added to the set, new.
template <class Set> auto* AddEmpty(Set* set)
{
    set->SetNovyPrvekVzdy(set->JmenoProKlic(QString()));
    auto* r = set->Current();
    MarkNew(r);
    return r;
}

// Merges the records of one set of a stand (see SectiBezlesiaJP); number
// gives a record's number.
template <class Set, class Number> void MergeSameNumberAndCadastre(Set* set, Number number)
{
    for (int i = 0; i < set->Count() - 1;) {
        auto* first = set->At(i);
        if (!first) {
            ++i;
            continue;
        }
        decltype(first) same = nullptr;
        for (int j = set->Count() - 1; j > i && !same; --j) {
            auto* r = set->At(j);
            if (r && number(*r) == number(*first) && r->m_cPlosny.FKU_KOD1 == first->m_cPlosny.FKU_KOD1)
                same = r;
        }
        if (!same) {
            ++i;
            continue;
        }
        const double sum = Plocha(same) + Plocha(first);
        first->m_cPlosny.FPlocha = sum;
        first->m_cPlosny.FPlocha0 = sum;
        first->m_cPlosny.FVymera = sum;
        NoteForestChange();
        if (!OdeberZaznam(same)) set->FreeElement(same);
    }
}

}  // namespace

void vytvorDilceDlePorostu(TOddeleni& o)
{
    TDilecMN* dilce = o.DilecMN();
    if (dilce->Count() >= 2) {
        dx::ui::ui().message(
            QStringLiteral("V oddeleni ") + QString::number(o.ODD()) + QStringLiteral(" je vice dilcu"));
        return;
    }
    if (TDilec* s = dilce->At(0)) SplitByStands(o, *s);
}

void doplnDilceKPorostum(TOddeleni& o)
{
    if (TDilec* s = o.DilecMN()->At(0)) SplitByStands(o, *s);
}

void PorostyDleDilcu(TOddeleni& o)
{
    TDilecMN* ds = o.DilecMN();
    for (int i = 0; i < ds->Count(); ++i) {
        TDilec* d = ds->At(i);
        if (!d) continue;
        TPorostMN* ps = d->PorostMN();
        // Several stands named alike would be one stand when the compartment
        // is read again, and the others lost with everything below them.
        if (ps->Count() > 1) {
            dx::ui::ui().message(QStringLiteral("V dílci ") + d->CeleOznaceni()
                + QString::fromUtf8(" je více porostů, jejich označení zůstává."));
            continue;
        }
        if (TPorost* p = ps->At(0)) p->SetPOR(d->DIL().toLower());
    }
}

void DoplnDrevineRadkyDoHolin(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        // The number 0 is no valid designation of non-forest land: a row
        // stored with it is refused when the compartment is read again, and
        // each run would store one more. The empty record takes 1, the first
        // number (the stand has none).
        if (p.BezlesiMN()->Count() == 0)
            if (TBezlesi* b = AddEmpty(p.BezlesiMN())) b->m_c.FBZL = 1;
        if (p.JinyPozemekMN()->Count() == 0)
            if (TJinyPozemek* j = AddEmpty(p.JinyPozemekMN()))
                j->SetPropertyStringByName(QStringLiteral("JP_DRUH"), QStringLiteral("DJ"));
        if (p.OstatniMN()->Count() == 0) AddEmpty(p.OstatniMN());
    });
    // Each rule adds only where a set is empty, so the order of the passes
    // does not change what is added.
    ForEachStorey(o, [](TEtaz& e) {
        if (e.DrevinaMN()->Count() == 0) AddEmpty(e.DrevinaMN());
        if (e.ZalesneniMN()->Count() == 0) AddEmpty(e.ZalesneniMN());
    });
    ForEachSpecies(o, [](TDrevina& d) {
        if (d.PoskozeniMN()->Count() == 0) AddEmpty(d.PoskozeniMN());
    });
}

void SectiBezlesiaJP(TOddeleni& o)
{
    ForEachStand(o, [](TPorost& p) {
        MergeSameNumberAndCadastre(p.BezlesiMN(), [](TBezlesi& r) { return r.m_c.FBZL; });
        MergeSameNumberAndCadastre(p.JinyPozemekMN(), [](TJinyPozemek& r) { return r.m_c.FJP; });
        MergeSameNumberAndCadastre(p.OstatniMN(), [](TOstatni& r) { return r.m_c.FOST; });
    });
}

qint32 pocetBeslesiaJP(TOddeleni& o)
{
    qint32 n = 0;
    ForEachStand(o, [&](TPorost& p) { n += p.BezlesiMN()->Count() + p.JinyPozemekMN()->Count(); });
    return n;
}

qint32 PocetSkupinBezlaJPaOst(TPorost& p)
{
    return p.PorostniSkupinaMN()->Count() + p.BezlesiMN()->Count() + p.JinyPozemekMN()->Count()
        + p.OstatniMN()->Count();
}

qint32 NejvyssiPocetzBzlJPOst(TPorost& p)
{
    return std::max({p.BezlesiMN()->Count(), p.JinyPozemekMN()->Count(), p.OstatniMN()->Count()});
}

void AddStructureOperations(TOperationTable& t)
{
    const QString family = QStringLiteral("Struktura, slučování a počty");
    auto plain = [&](const char* name, const char* caption, void (*f)(TOddeleni&)) {
        t.push_back(PlainEditOperation(name, caption, family, f));
    };
    plain("vytvorDilceDlePorostu", "Vytvoř dílce podle porostů", vytvorDilceDlePorostu);
    plain("doplnDilceKPorostum", "Doplň dílce k porostům", doplnDilceKPorostum);
    plain("PorostyDleDilcu", "Porosty podle dílců", PorostyDleDilcu);
    plain("DoplnDrevineRadkyDoHolin", "Doplň prázdné řádky do holin", DoplnDrevineRadkyDoHolin);
    plain("SectiBezlesiaJP", "Sečti bezlesí a jiné pozemky", SectiBezlesiaJP);
    t.push_back({QStringLiteral("pocetBeslesiaJP"), QStringLiteral("Počet bezlesí a jiných pozemků"), family,
        {}, TOperationKind::Count, false,
        [](TOddeleni& o, TOperationArgs& a) { a.result = pocetBeslesiaJP(o); }});
    // It counts the records of two levels and reads none of their values.
    t.back().plan = [] {
        TPlanReadPlan p = TPlanReadPlan::Nothing();
        p.Level(TPlanLevel::Bezlesi).Level(TPlanLevel::JinyPozemek);
        return p;
    };
}
