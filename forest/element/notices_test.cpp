// What the forest records and sets tell their listeners: a record joining,
// leaving or going from a set, the set's order and current record, a
// record renamed, a set that goes.
#include "core/model/notices.h"
#include "core/model/properties.h"
#include "forest/element/forestelement.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A record with one published text, so that sorting by a property and setting it by name can be
// tried on a set.
class TNtRec : public TObecnyLesniPrvek {
    KAVRA_CLASS(TNtRec, TObecnyLesniPrvek)
public:
    static void DescribeClass(TClassBuilder<TNtRec>& b)
    {
        b.prop(
            "KOD", [](TNtRec* e) { return e->kod; }, [](TNtRec* e, QString v) { e->kod = v; });
    }
    QString kod;
};

// Counts what it hears of one element.
class Counter : public TElementListener {
public:
    explicit Counter(const TElement* of) : m_of(of) { Listen(); }
    int values = 0, members = 0, currents = 0;
    // Notices about other elements are heard too, since listening is not tied to one element; the
    // comparison leaves them out.
    void ElementChanged(TElement* e) override { values += e == m_of; }
    void MembersChanged(TElement* e) override { members += e == m_of; }
    void CurrentMoved(TElement* e) override { currents += e == m_of; }
    void Clear() { values = members = currents = 0; }

private:
    // Compared as an address and not read through, so it may name a set that is just being
    // destroyed.
    const TElement* m_of;
};

std::unique_ptr<TLesniMnozina> Set()
{
    auto set = std::make_unique<TLesniMnozina>();
    // The class the set makes its new records from; it has to be given before the first record is
    // asked for.
    set->FClass = &TNtRec::StaticClass();
    set->SetPredponaName(QStringLiteral("R"));
    return set;
}

}  // namespace

KAVRA_IMPLEMENT(TNtRec, "ForestNoticesTest")

TEST(ForestNotices, SetsTellTheirMembersAndCurrentRecord)
{
    auto set = Set();
    Counter heard(set.get());
    set->SetNovyPrvekVzdy(QStringLiteral("1"));
    EXPECT_GE(heard.members, 1);
    EXPECT_GE(heard.currents, 1);
    TElement* first = set->AktualniPrvek();
    set->SetNovyPrvekVzdy(QStringLiteral("2"));
    auto* inserted = new TNtRec();
    inserted->SetName(QStringLiteral("R 0"));

    heard.Clear();
    set->InsertElement(0, inserted);
    // An insertion tells its listeners exactly once.
    EXPECT_EQ(heard.members, 1);
    heard.Clear();
    set->SetAktualniPrvek(first);
    EXPECT_EQ(heard.currents, 1);
    EXPECT_EQ(heard.members, 0);

    heard.Clear();
    set->RemoveElement(inserted);
    EXPECT_EQ(heard.members, 1);
    // The set has let go of the record, so the test frees it.
    delete inserted;
    heard.Clear();
    set->FreeElement(first);  // the set's current record goes
    EXPECT_GE(heard.members, 1);

    // One record is left here; giving it "b" and the next one "a" makes the ascending sort really
    // swap the two.
    SetPublishedPropText(set->Get(0), QStringLiteral("KOD"), QStringLiteral("b"));
    set->SetNovyPrvekVzdy(QStringLiteral("3"));
    SetPublishedPropText(set->Get(1), QStringLiteral("KOD"), QStringLiteral("a"));
    heard.Clear();
    set->setridPodlePropertyString(QStringLiteral("KOD"), true);
    EXPECT_GE(heard.members, 1);

    heard.Clear();
    // The counter is still listening while the set is destroyed.
    set.reset();
    EXPECT_GE(heard.members, 1);
}

TEST(ForestNotices, ARenamedRecordTellsItsChange)
{
    auto set = Set();
    set->SetNovyPrvekVzdy(QStringLiteral("1"));
    TElement* rec = set->AktualniPrvek();
    Counter heard(rec);
    rec->SetName(QStringLiteral("R 9"));
    // One rename gives one notice, even though the record has an owner whose index is updated as
    // well.
    EXPECT_EQ(heard.values, 1);
}
