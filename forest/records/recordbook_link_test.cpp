// The unit's forest-record book and the storey's view of its rows.
#include "forest/records/records.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The unit and its book are two separate objects joined in SetUp. Group builds the stand down to
// its storeys and Row fills the book. The two meet only through the key, so Row must write the
// same compartment, sub-compartment, stand and group as Group does.
class RecordBookLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        RegisterRecordBookClasses();
        // Cleared before each test, so that a unit made current elsewhere does not carry over.
        SetCurrentForestUnit(nullptr);
        book = std::make_unique<TRadekLHEvidenceMN>();
        // The unit gets a plain pointer, while the unique_ptr of the fixture goes on owning the
        // book.
        lhc->SetFRadekLHEvidenceMN(book.get());
    }
    // Compartment 7, sub-compartment A, stand 1, group 1 and the storeys.
    TPorostniSkupina* Group(const QStringList& storeys)
    {
        // At each level the new element becomes the current one and is then reached through the
        // accessor of its parent, so the calls must go from the top down.
        lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("7"));
        lhc->Oddeleni()->SetPropertyLongIntByName(QStringLiteral("ODD"), 7);
        lhc->Oddeleni()->DilecMN()->SetNovyPrvek(QStringLiteral("A"));
        TDilec* d = lhc->Oddeleni()->Dilec();
        d->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("A"));
        d->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
        TPorost* p = d->Porost();
        p->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("1"));
        p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
        TPorostniSkupina* g = p->PorostniSkupina();
        g->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
        for (const QString& m : storeys) {
            g->EtazMN()->SetNovyPrvek(m);
            g->Etaz()->SetPropertyStringByName(QStringLiteral("ETAZ"), m);
        }
        return g;
    }
    TRadekLHEvidence* Row(const char* etaz, int vykon)
    {
        // The new row becomes the book's current one, which is how the next line gets hold of it.
        book->SetNovyPrvekVzdy(QStringLiteral("r%1").arg(book->Count()));
        auto* r = dynamic_cast<TRadekLHEvidence*>(book->AktualniPrvek());
        r->SetPropertyLongIntByName(QStringLiteral("ODD"), 7);
        r->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("A"));
        r->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("1"));
        r->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
        r->SetPropertyStringByName(QStringLiteral("ETAZ"), QString::fromLatin1(etaz));
        r->SetPropertyLongIntByName(QStringLiteral("Vykon"), vykon);
        return r;
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    std::unique_ptr<TRadekLHEvidenceMN> book;  // freed after the unit below
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
};

// Rows match a storey by key: 7, A, 1, 1 and storey 1 give "---7A1 1  1 ", which rows a and b
// share, while c ends in storey 2.
TEST_F(RecordBookLink, StoreyTakesTheRowsOfItsKey)
{
    TPorostniSkupina* g = Group({QStringLiteral("1"), QStringLiteral("2")});
    // The unit's book held sorted by key: storey 1 rows, then storey 2.
    TRadekLHEvidence* a = Row("1", 10);
    TRadekLHEvidence* b = Row("1", 11);
    TRadekLHEvidence* c = Row("2", 25);
    // Adding c left c current. Without this step the view of storey 1 would have no current row to
    // take over.
    book->SetAktualniPrvek(b);

    TEtaz* first = g->GetIEtaz(0);
    TEtaz* second = g->GetIEtaz(1);
    EXPECT_EQ(first->KlicLHEvidence(), a->OddDilPorPskEtMinus());
    TRadekLHEvidenceMN* rows = first->RadekLHEvidenceMN();
    ASSERT_EQ(rows->Count(), 2);
    EXPECT_EQ(rows->Get(0), a);
    EXPECT_EQ(rows->Get(1), b);
    EXPECT_EQ(rows->AktualniPrvek(), b);          // the unit's current row is of this storey
    EXPECT_EQ(first->RadekLHEvidenceMN(), rows);  // kept
    EXPECT_EQ(first->IndexOf(rows), -1);          // not a child

    TRadekLHEvidenceMN* rows2 = second->RadekLHEvidenceMN();
    ASSERT_EQ(rows2->Count(), 1);
    EXPECT_EQ(rows2->Get(0), c);
    EXPECT_EQ(rows2->AktualniPrvek(), nullptr);
    // The rows stay in the unit's book; freeing the storey leaves them there.
    EXPECT_EQ(book->Count(), 3);
    // Being listed by the storey's view does not take the row away from the unit's book.
    EXPECT_TRUE(c->IsMyOwner(book.get()));
    // This also ends the use of second and rows2; only the book and its rows are read afterwards.
    g->EtazMN()->FreeElement(second);
    EXPECT_EQ(book->Count(), 3);
    EXPECT_EQ(c->OwnerRadekLHEvidenceMN(), book.get());
}

TEST_F(RecordBookLink, NavigationAndAStoreyWithoutAUnitBook)
{
    Group({QStringLiteral("1")});
    Row("1", 10);
    TRadekLHEvidenceMN* viaUnit = lhc->RadekLHEvidenceVzdy();
    ASSERT_NE(viaUnit, nullptr);
    EXPECT_EQ(viaUnit->Count(), 1);
    const TPropInfo* published = lhc->ClassType().Prop(QStringLiteral("RadekLHEvidenceMN"));
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(PropValueElement(published->get(lhc.get())), book.get());

    // A storey that stands in no unit answers an empty set, not null, so callers can count its
    // rows without a check.
    TEtaz loose;
    TRadekLHEvidenceMN* empty = loose.RadekLHEvidenceMN();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Count(), 0);

    // A unit book freed elsewhere reads as none.
    book.reset();
    EXPECT_EQ(lhc->FRadekLHEvidenceMN(), nullptr);
}

}  // namespace
