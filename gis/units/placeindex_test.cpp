// The place of a stand group found through the lists' indexes: on a
// generated unit every place (and places that are not there) comes out as
// a walk over the lists finds it, and stays so after each kind of change of
// the tree, those the lists report and those that go around them.
#include "gis/units/unitfixture_test.h"

#include "core/stream/loader.h"
#include "core/stream/saver.h"

#include <QTemporaryDir>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Place {
    qint32 lhc;
    qint32 odd;
    QString dilec, porost, skupina;
};

std::string Text(const Place& p)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(p.lhc)
        .arg(p.odd)
        .arg(p.dilec, p.porost, p.skupina)
        .toStdString();
}

// What a walk over the lists finds: the first item of the number or of the
// name ignoring case at each level, the compartment in the first district
// that has it; the deepest unit found.
Tgis_ForestUnit* Walk(Tgis_ForestModel& m, const Place& p)
{
    auto firstNumber = [](TEntity* list, qint32 n) -> Tgis_CisloForestUnit* {
        for (int i = 0; list && i < list->Count(); ++i)
            if (auto* u = dynamic_cast<Tgis_CisloForestUnit*>(list->Get(i)); u && u->Cislo == n) return u;
        return nullptr;
    };
    auto firstName = [](Tgis_ItemsForestUnit* parent, const QString& name) -> TElement* {
        TEntity* list = parent ? parent->Items() : nullptr;
        for (int i = 0; list && i < list->Count(); ++i)
            if (list->Get(i)->GetName().compare(name, Qt::CaseInsensitive) == 0) return list->Get(i);
        return nullptr;
    };
    Tgis_LHC* lhc = nullptr;
    for (int i = 0; i < m.Count() && !lhc; ++i)
        if (auto* u = dynamic_cast<Tgis_LHC*>(m.Get(i)); u && u->Cislo == p.lhc) lhc = u;
    if (!lhc) return nullptr;
    Tgis_Oddeleni* odd = nullptr;
    for (int i = 0; lhc->Items() && i < lhc->Items()->Count(); ++i)
        if (auto* ls = dynamic_cast<Tgis_LS*>(lhc->Items()->Get(i))) {
            if (Tgis_CisloForestUnit* u = firstNumber(ls->Items(), p.odd)) {
                odd = dynamic_cast<Tgis_Oddeleni*>(u);
                break;
            }
        }
    if (!odd) return lhc;
    auto* dilec = dynamic_cast<Tgis_Dilec*>(firstName(odd, p.dilec));
    if (!dilec) return odd;
    auto* porost = dynamic_cast<Tgis_Porost*>(firstName(dilec, p.porost));
    if (!porost) return dilec;
    auto* skupina = dynamic_cast<Tgis_PorostniSkupina*>(firstName(porost, p.skupina));
    return skupina ? static_cast<Tgis_ForestUnit*>(skupina) : porost;
}

// Two units of three districts, 24 compartments spread over them, three
// sub-compartments of each, two stands of each, up to three stand groups
// of each; names in mixed case, one "Č", and one stand group name held
// twice in one stand.
void Generate(Tgis_ForestModel& m)
{
    const QString dilce[] = {"A", "b", QStringLiteral("Č")};
    for (qint32 lhc : {601000, 601001})
        for (qint32 odd = 1; odd <= 24; ++odd)
            for (const QString& d : dilce)
                for (const char* p : {"1", "2"})
                    for (int s = 1; s <= 1 + (odd + int(d[0].unicode())) % 3; ++s)
                        m.CreateSkupina(lhc, 1 + odd % 3, odd, d, QString::fromLatin1(p),
                            QString::number(s) + (s == 2 ? QStringLiteral("a") : QString()));
    // A second stand group of the name "1" in one stand: the first one is
    // the one found.
    Tgis_Porost* porost = m.CreateSkupina(601000, 2, 7, "A", "1", "1")->GetPorost();
    auto* twin = new Tgis_PorostniSkupina();
    twin->SetName(QStringLiteral("1"));
    porost->Items()->AddElement(twin);
}

// The places asked: every stand group there is, written in the other case,
// and the same cut short at each level or ending in a name not there.
std::vector<Place> Places(Tgis_ForestModel& m)
{
    std::vector<Place> out;
    for (int a = 0; a < m.Count(); ++a) {
        auto* lhc = dynamic_cast<Tgis_LHC*>(m.Get(a));
        for (int b = 0; lhc && lhc->Items() && b < lhc->Items()->Count(); ++b) {
            auto* ls = dynamic_cast<Tgis_LS*>(lhc->Items()->Get(b));
            for (int c = 0; ls && ls->Items() && c < ls->Items()->Count(); ++c) {
                auto* odd = dynamic_cast<Tgis_Oddeleni*>(ls->Items()->Get(c));
                for (int d = 0; odd && odd->Items() && d < odd->Items()->Count(); ++d) {
                    auto* dil = dynamic_cast<Tgis_Dilec*>(odd->Items()->Get(d));
                    for (int e = 0; dil && dil->Items() && e < dil->Items()->Count(); ++e) {
                        auto* por = dynamic_cast<Tgis_Porost*>(dil->Items()->Get(e));
                        for (int f = 0; por && por->Items() && f < por->Items()->Count(); ++f) {
                            TElement* g = por->Items()->Get(f);
                            const QString dn = dil->GetName();
                            out.push_back({lhc->Cislo, odd->Cislo, f % 2 ? dn.toLower() : dn.toUpper(),
                                por->GetName(), g->GetName().toUpper()});
                        }
                    }
                }
            }
        }
    }
    const size_t whole = out.size();
    for (size_t i = 0; i < whole; i += 7) {
        Place p = out[i];
        out.push_back({p.lhc, p.odd, p.dilec, p.porost, p.skupina + "x"});
        out.push_back({p.lhc, p.odd, p.dilec, "9", p.skupina});
        out.push_back({p.lhc, p.odd, "Z", p.porost, p.skupina});
        out.push_back({p.lhc, p.odd + 1000, p.dilec, p.porost, p.skupina});
        out.push_back({p.lhc + 5, p.odd, p.dilec, p.porost, p.skupina});
    }
    return out;
}

// Every place comes out of FindPlace as the walk finds it, with the
// cursors on the found chain.
void ExpectAgrees(Tgis_ForestModel& m, const std::vector<Place>& places, const std::string& after)
{
    int mismatches = 0;
    for (const Place& p : places) {
        Tgis_ForestUnit* walked = Walk(m, p);
        Tgis_ForestUnit* found = m.FindPlace(p.lhc, p.odd, p.dilec, p.porost, p.skupina);
        if (found != walked && ++mismatches <= 5)
            ADD_FAILURE() << "after " << after << ": " << Text(p) << " found "
                          << (found ? found->GetName().toStdString() : "none") << ", the walk "
                          << (walked ? walked->GetName().toStdString() : "none");
        if (found && found == walked) {
            EXPECT_EQ(m.ActualSkupina()  ? static_cast<Tgis_ForestUnit*>(m.ActualSkupina())
                    : m.ActualPorost()   ? static_cast<Tgis_ForestUnit*>(m.ActualPorost())
                    : m.ActualDilec()    ? static_cast<Tgis_ForestUnit*>(m.ActualDilec())
                    : m.ActualOddeleni() ? static_cast<Tgis_ForestUnit*>(m.ActualOddeleni())
                                         : static_cast<Tgis_ForestUnit*>(m.ActualLHC()),
                found)
                << after << ": " << Text(p);
        }
    }
    EXPECT_EQ(mismatches, 0) << "after " << after;
}

Tgis_Porost* StandOf(Tgis_ForestModel& m, qint32 lhc, qint32 odd, const char* d, const char* p)
{
    return dynamic_cast<Tgis_Porost*>(m.FindPlace(lhc, odd, d, p, "no such group"));
}

using PlaceIndex = UnitsTest;

TEST_F(PlaceIndex, FindsWhatAWalkFindsOnAGeneratedUnit)
{
    Tgis_ForestModel m;
    Generate(m);
    const std::vector<Place> places = Places(m);
    ASSERT_GT(places.size(), 900u);
    ExpectAgrees(m, places, "generation");
    // Asked again, each stand group comes from the places kept.
    ExpectAgrees(m, places, "asking again");
    // The property writes of a host reach the same stand group.
    m.SetPropertyStringByName("LHC_Cislo", "601001");
    m.SetActualLS(nullptr);
    m.SetPropertyStringByName("Oddeleni_Cislo", "13");
    m.SetPropertyStringByName("Dilec_Name", QStringLiteral("č"));
    m.SetPropertyStringByName("Porost_Name", "2");
    m.SetPropertyStringByName("Skupina_Name", "2A");
    ASSERT_NE(m.ActualSkupina(), nullptr);
    EXPECT_EQ(m.ActualSkupina(), Walk(m, {601001, 13, QStringLiteral("Č"), "2", "2a"}));
    // The first of two stand groups of one name.
    Tgis_Porost* twins = StandOf(m, 601000, 7, "a", "1");
    ASSERT_NE(twins, nullptr);
    EXPECT_EQ(m.FindPlace(601000, 7, "A", "1", "1"), twins->Items()->Get(0));
}

// One change of the tree; the places are asked again after each.
struct Change {
    const char* what;
    std::function<void(Tgis_ForestModel&)> apply;
};

TEST_F(PlaceIndex, FollowsEveryChangeOfTheTree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<Change> changes = {
        {"stand groups added",
            [](Tgis_ForestModel& m) {
                m.CreateSkupina(601000, 2, 5, "A", "1", "7");
                m.CreateSkupina(601000, 3, 25, "N", "1", "1");
            }},
        {"a stand group freed by its list",
            [](Tgis_ForestModel& m) {
                Tgis_Porost* p = StandOf(m, 601000, 5, "A", "1");
                p->Items()->FreeElement(p->Items()->Get(0));
            }},
        {"a stand group deleted", [](Tgis_ForestModel& m) { delete m.FindPlace(601000, 8, "b", "2", "1"); }},
        {"the first of two of one name removed",
            [](Tgis_ForestModel& m) { StandOf(m, 601000, 7, "A", "1")->Items()->RemoveElementIndex(0); }},
        {"a stand group renamed",
            [](Tgis_ForestModel& m) { m.FindPlace(601000, 9, "A", "1", "1")->SetName("1b"); }},
        {"a stand group renamed to a name its stand has",
            [](Tgis_ForestModel& m) {
                m.FindPlace(601000, 10, "A", "2", "2a")->SetPropertyStringByName("Name", "1");
            }},
        {"a compartment renumbered by its property",
            [](Tgis_ForestModel& m) {
                m.FindPlace(601001, 4, "", "", "")->SetPropertyStringByName("Oddeleni", "40");
            }},
        {"a compartment renumbered onto one its district has",
            [](Tgis_ForestModel& m) {
                dynamic_cast<Tgis_CisloForestUnit*>(m.FindPlace(601001, 6, "", "", ""))->SetCislo(3);
            }},
        {"a unit renumbered",
            [](Tgis_ForestModel& m) { m.FindPlace(601001, 0, "", "", "")->SetName("601002"); }},
        {"a stand group moved to another stand",
            [](Tgis_ForestModel& m) {
                auto* g = dynamic_cast<Tgis_PorostniSkupina*>(m.FindPlace(601000, 11, "A", "1", "1"));
                g->SetPorost(StandOf(m, 601000, 12, "b", "2"));
            }},
        {"a sub-compartment inserted in front under a name there",
            [](Tgis_ForestModel& m) {
                auto* odd = dynamic_cast<Tgis_Oddeleni*>(m.FindPlace(601000, 14, "", "", ""));
                auto* d = new Tgis_Dilec();
                d->SetName("B");
                odd->Items()->InsertElement(0, d);
            }},
        {"a stand's list emptied around its reports",
            [](Tgis_ForestModel& m) { StandOf(m, 601000, 15, "A", "1")->Items()->HardFreeAll(); }},
        {"a list cleared and filled again in reverse order",
            [](Tgis_ForestModel& m) {
                auto* odd = dynamic_cast<Tgis_Oddeleni*>(m.FindPlace(601000, 16, "", "", ""));
                TEntity* list = odd->Items();
                std::vector<TElement*> items;
                for (int i = 0; i < list->Count(); ++i) items.push_back(list->Get(i));
                for (TElement* e : items) list->RemoveElement(e);
                auto* twin = new Tgis_Dilec();
                twin->SetName("a");
                items.insert(items.begin() + 1, twin);
                for (auto it = items.rbegin(); it != items.rend(); ++it) list->AddElement(*it);
            }},
        {"the tree sorted", [](Tgis_ForestModel& m) { m.Sort(); }},
        {"a district's compartments freed all at once",
            [](Tgis_ForestModel& m) {
                auto* lhc = dynamic_cast<Tgis_LHC*>(m.FindPlace(601000, 0, "", "", ""));
                dynamic_cast<Tgis_LS*>(lhc->Items()->Get(1))->Items()->FreeAll();
            }},
        {"a unit freed", [](Tgis_ForestModel& m) { m.FreeElement(m.FindPlace(601002, 0, "", "", "")); }},
    };
    Tgis_ForestModel m;
    Generate(m);
    const std::vector<Place> before = Places(m);
    ExpectAgrees(m, before, "generation");
    for (const Change& c : changes) {
        c.apply(m);
        // The places there are now, then those there were (a stale entry
        // met first would send its list to a rebuild and hide a missed
        // report).
        ExpectAgrees(m, Places(m), c.what);
        ExpectAgrees(m, before, c.what);
    }

    // The tree through a model file: the loaded model's lists are found
    // through indexes of their own.
    const QString file = dir.filePath("model.kvr");
    SaveElementFile(&m, file);
    std::unique_ptr<TElement> loaded(LoadElementFile(file));
    auto* back = dynamic_cast<Tgis_ForestModel*>(loaded.get());
    ASSERT_NE(back, nullptr);
    const std::vector<Place> saved = Places(m);
    const std::vector<Place> read = Places(*back);
    ASSERT_EQ(read.size(), saved.size());
    ExpectAgrees(*back, saved, "loading");
    const Place& some = saved.at(saved.size() / 2);
    auto* g = dynamic_cast<Tgis_PorostniSkupina*>(
        back->FindPlace(some.lhc, some.odd, some.dilec, some.porost, some.skupina));
    ASSERT_NE(g, nullptr);
    g->SetName("renamed");
    ExpectAgrees(*back, saved, "a rename in the loaded tree");
}

// Stand groups once found are kept by their designation: changes that
// go past the lists' reports, made after they were kept, must not bring
// back what is no longer there (nor touch what was freed).
struct PastTheReports {
    const char* what;
    // The change; answers what the test frees afterwards.
    std::function<std::vector<TElement*>(Tgis_ForestModel&)> apply;
    // Whether the places of the tree as it is now are asked too (not after
    // a number written into its field, which the lists' indexes do not see).
    bool askNew = true;
};

TEST_F(PlaceIndex, KeptPlacesFollowChangesPastTheReports)
{
    const std::vector<PastTheReports> cases = {
        {"a stand's list cleared",
            [](Tgis_ForestModel& m) {
                TEntity* list = StandOf(m, 601000, 5, "A", "1")->Items();
                std::vector<TElement*> held;
                for (int i = 0; i < list->Count(); ++i) held.push_back(list->Get(i));
                list->Clear();
                return held;
            }},
        {"a district's compartments hard-freed",
            [](Tgis_ForestModel& m) {
                auto* odd = dynamic_cast<Tgis_Oddeleni*>(m.FindPlace(601000, 4, "", "", ""));
                odd->GetLS()->Items()->HardFreeAll();
                return std::vector<TElement*> {};
            }},
        {"a stand's collection taken from it",
            [](Tgis_ForestModel& m) {
                Tgis_Porost* p = StandOf(m, 601000, 6, "b", "2");
                TElement* items = p->Items();
                p->RemoveElement(items);
                return std::vector<TElement*> {items};
            }},
        {"a sub-compartment's collection freed by the sub-compartment",
            [](Tgis_ForestModel& m) {
                auto* d = dynamic_cast<Tgis_Dilec*>(m.FindPlace(601000, 8, "a", "", ""));
                d->FreeElement(d->Items());
                return std::vector<TElement*> {};
            }},
        {"a stand's collection replaced by one of a stand group of the same name",
            [](Tgis_ForestModel& m) {
                Tgis_Porost* p = StandOf(m, 601001, 9, "A", "1");
                auto* items = new Tgis_PorostniSkupinaCollection();
                auto* g = new Tgis_PorostniSkupina();
                g->SetName("1");
                items->AddElement(g);
                p->SetItems(items);
                return std::vector<TElement*> {};
            }},
        {"a unit's number written into its field",
            [](Tgis_ForestModel& m) {
                dynamic_cast<Tgis_LHC*>(m.FindPlace(601001, 0, "", "", ""))->Cislo = 601005;
                return std::vector<TElement*> {};
            },
            false},
        {"a compartment's number written into its field",
            [](Tgis_ForestModel& m) {
                dynamic_cast<Tgis_Oddeleni*>(m.FindPlace(601000, 10, "", "", ""))->Cislo = 1010;
                return std::vector<TElement*> {};
            },
            false},
    };
    for (const PastTheReports& c : cases) {
        Tgis_ForestModel m;
        Generate(m);
        const std::vector<Place> before = Places(m);
        ExpectAgrees(m, before, "generation");
        const std::vector<TElement*> held = c.apply(m);
        ExpectAgrees(m, before, c.what);
        if (c.askNew) ExpectAgrees(m, Places(m), c.what);
        for (TElement* e : held) delete e;
    }
}

// Of two units of one number the current one is kept, as the host's write
// of the unit's number keeps it; a place found under the second is not
// kept for the designation alone.
TEST_F(PlaceIndex, TheCurrentUnitOfANumberWinsOverAKeptPlace)
{
    Tgis_ForestModel m;
    Tgis_PorostniSkupina* first = m.CreateSkupina(601000, 1, 3, "A", "1", "1");
    auto* second = new Tgis_LHC();
    second->Cislo = 601000;
    m.AddElement(second);
    m.SetActualLHC(second);
    Tgis_PorostniSkupina* twin = m.CreateSkupina(601000, 1, 3, "A", "1", "1");
    ASSERT_NE(twin, first);
    ASSERT_EQ(twin->GetLHC(), second);

    m.SetActualLHC(nullptr);
    EXPECT_EQ(m.FindPlace(601000, 3, "a", "1", "1"), first);
    EXPECT_EQ(m.FindPlace(601000, 3, "a", "1", "1"), first);
    m.SetActualLHC(second);
    EXPECT_EQ(m.FindPlace(601000, 3, "a", "1", "1"), twin);
    EXPECT_EQ(m.ActualLHC(), second);
    m.SetActualLHC(nullptr);
    EXPECT_EQ(m.FindPlace(601000, 3, "A", "1", "1"), first);
    EXPECT_EQ(m.ActualLHC(), first->GetLHC());
}

// Letter case is ignored for every letter, those outside Latin-1 and
// outside the basic plane too; a designation that differs in anything
// else finds no stand group.
TEST_F(PlaceIndex, KeptPlacesIgnoreLetterCaseOnly)
{
    Tgis_ForestModel m;
    // U+10400 and U+10428 are one letter in upper and lower case.
    const QString deseret = QString::fromUcs4(U"\U00010400x");
    Tgis_PorostniSkupina* g
        = m.CreateSkupina(601000, 1, 2, QStringLiteral("Č"), QStringLiteral("Ω1"), deseret);
    Tgis_PorostniSkupina* plain
        = m.CreateSkupina(601000, 1, 2, QStringLiteral("Č"), QStringLiteral("Ω1"), "1");
    Tgis_PorostniSkupina* withR
        = m.CreateSkupina(601000, 1, 2, QStringLiteral("Č"), QStringLiteral("Ω1"), QStringLiteral("Ř"));
    Tgis_PorostniSkupina* withS
        = m.CreateSkupina(601000, 1, 2, QStringLiteral("Č"), QStringLiteral("Ω1"), QStringLiteral("Š"));
    const QString lower = QString::fromUcs4(U"\U00010428X");
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(
            m.FindPlace(601000, 2, QStringLiteral("č"), QStringLiteral("ω1"), QStringLiteral("ř")), withR);
        EXPECT_EQ(
            m.FindPlace(601000, 2, QStringLiteral("č"), QStringLiteral("ω1"), QStringLiteral("š")), withS);
        EXPECT_EQ(m.FindPlace(601000, 2, QStringLiteral("č"), QStringLiteral("ω1"), lower), g);
        EXPECT_EQ(m.FindPlace(601000, 2, QStringLiteral("Č"), QStringLiteral("Ω1"), deseret), g);
        EXPECT_EQ(m.FindPlace(601000, 2, QStringLiteral("č"), QStringLiteral("ω1"), "1"), plain);
        // Names moved from one level to the next, or cut, are other places.
        EXPECT_NE(m.FindPlace(601000, 2, QStringLiteral("čΩ"), QStringLiteral("1"), "1"), plain);
        EXPECT_NE(m.FindPlace(601000, 2, QStringLiteral("č"), QStringLiteral("ω"), "11"), plain);
        EXPECT_NE(m.FindPlace(601000, 2, QStringLiteral("č"), QStringLiteral("ω1"), lower.left(1)), g);
    }
}

}  // namespace
