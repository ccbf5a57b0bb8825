// Owners, their stand lists and the forest managers' lists, the stand-name
// grammar and the owner-transformation rows.
#include "forest/records/owners.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets just the stand's name; owner code and kind keep their defaults. The object is made with new
// because its callers hand it to a list with AddElement.
TMajPoPorostech* Stand(int odd, const char* dil, const char* por)
{
    auto* s = new TMajPoPorostech();
    s->Set(odd, QString::fromLatin1(dil), QString::fromLatin1(por));
    return s;
}

// One owner holding 12Aa, 12Ab and 12Ac, with no forest-manager list yet, so the tests can also
// see whether a list gets created.
class OwnerWithStands : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = std::make_unique<Tmajetky>();
        // The order counts: 12Ab is entry 1, which a test below compares by pointer.
        for (const char* p : {"a", "b", "c"}) owner->MajPoPorostechMN()->AddElement(Stand(12, "A", p));
    }
    // Must stand before scope, which takes a reference to it. Members are destroyed in reverse
    // order, so the owner goes first, then the scope, then the ui.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope {ui};
    std::unique_ptr<Tmajetky> owner;
};

// A stand named for one manager leaves the list of another without a message: 12Aa starts in list
// 3 and ends in list 2.
TEST_F(OwnerWithStands, StandsGoToOneManagerListAtATime)
{
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH3"), QStringLiteral("12Aa"));
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH2"), QStringLiteral(" 12Ab 12Aa "));
    // The typed order is kept (12Ab before 12Aa, unlike the owner's own order). The result has one
    // blank before each name and none at the end, whatever blanks were typed.
    EXPECT_EQ(owner->NamePorostuOLH(2), QStringLiteral(" 12Ab 12Aa"));
    // List 3 is empty but still exists, so the pointer can be followed; a list that was never
    // filled would give null here.
    EXPECT_EQ(owner->BMajPoPorostechOLHMN(3)->Count(), 0);
    // The list entry is the owner's own entry, not a copy.
    EXPECT_EQ(owner->BMajPoPorostechOLHMN(2)->Get(0), owner->MajPoPorostechMN()->Get(1));
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::Message).empty());

    // Leaving a stand out is refused and changes nothing.
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH2"), QStringLiteral("12Ab"));
    EXPECT_EQ(owner->NamePorostuOLH(2), QStringLiteral(" 12Ab 12Aa"));
    // ASSERT stops the test when there is no message, so back() below is not called on an empty
    // list. The count of one also covers the silent moves above.
    ASSERT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
    EXPECT_TRUE(ui.interactions().back().text.contains(QStringLiteral("nelze mazat")));
}

// Two kinds of bad input are treated differently: a malformed name refuses the whole text, while a
// well-formed name the owner doesn't hold is skipped with a message and the rest is taken.
TEST_F(OwnerWithStands, BadNameChangesNothingAndForeignStandIsSkipped)
{
    // "12a1" breaks the grammar because its sub-compartment letter is lower case. The valid 12Aa
    // in front of it must not be entered either.
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH1"), QStringLiteral("12Aa 12a1"));
    // Null shows that the refusal comes before list 1 is made; creating it first would leave an
    // empty list behind.
    EXPECT_EQ(owner->BMajPoPorostechOLHMN(1), nullptr);
    EXPECT_TRUE(
        ui.interactions().back().text.startsWith(QStringLiteral("Chyba při vkládání porostu u OLH1:\"")));
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH1"), QStringLiteral("12Aa 99Bc"));
    EXPECT_EQ(owner->NamePorostuOLH(1), QStringLiteral(" 12Aa"));
    EXPECT_EQ(ui.interactions().back().text, QStringLiteral(" Porost \"99Bc\" nepatří majiteli."));
}

// The manager of a stand comes from the manager list that names it (OLH2_C for list 2). A stand in
// none of the lists falls back to the owner's ODB_SPR_C.
TEST_F(OwnerWithStands, ManagerOfStand)
{
    owner->SetPropertyStringByName(QStringLiteral("ODB_SPR_C"), QStringLiteral("OLH-A"));
    owner->SetPropertyStringByName(QStringLiteral("OLH2_C"), QStringLiteral("OLH-B"));
    owner->SetPropertyStringByName(QStringLiteral("MAJ_KOD_C"), QStringLiteral("7"));
    owner->SetPropertyStringByName(QStringLiteral("NamePorostuOLH2"), QStringLiteral("12Ac"));
    TmajetkyMN set;
    // release() hands the owner over to the set and leaves the fixture's pointer null, so all
    // properties have to be set before this line.
    set.AddElement(owner.release());
    // The code is given as " 7" to show that blanks around it don't matter. The kind was never set
    // on the owner, and "0" matches it.
    EXPECT_EQ(set.OLH_DLE_MAJ(QStringLiteral("0"), QStringLiteral(" 7"), 12, QStringLiteral("A"),
                  QStringLiteral("c"), QString()),
        QStringLiteral("OLH-B"));
    // 12Aa was not given to list 2, so the general manager answers.
    EXPECT_EQ(set.OLH_DLE_MAJ(QStringLiteral("0"), QStringLiteral("7"), 12, QStringLiteral("A"),
                  QStringLiteral("a"), QString()),
        QStringLiteral("OLH-A"));
    // Kind "1" matches no owner, even though code 7 exists: both must agree.
    EXPECT_EQ(set.OLH_DLE_MAJ(QStringLiteral("1"), QStringLiteral("7"), 12, QStringLiteral("A"),
                  QStringLiteral("a"), QString()),
        QString());
}

TEST(Owner, NamesOfStandsAndTooMany)
{
    Tmajetky m;
    // A fresh owner already has a code here: 99999 filled with zeros to 15 characters.
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("MAJ_KOD_C0")), QStringLiteral("000000000099999"));
    // 101 is the first count above the limit of 100. From there on the text is a notice and no
    // longer a list of names.
    for (int i = 1; i <= 101; ++i) m.MajPoPorostechMN()->AddElement(Stand(i, "A", "a"));
    EXPECT_EQ(m.NamePorostu(), QStringLiteral("příliš mnoho"));
}

TEST(Owner, LongNameInTwoPartsAndPostalCode)
{
    Tmajetky m;
    const QString name = QString(300, QLatin1Char('x'));
    // The long name is cut after 254 characters: 300 gives parts of 254 and 46. Reading MAJ_NAZ_C
    // must join them again without loss, and writing the second part must leave the first intact.
    m.SetPropertyStringByName(QStringLiteral("MAJ_NAZ_C1"), name.left(254));
    m.SetPropertyStringByName(QStringLiteral("MAJ_NAZ_C2"), name.mid(254));
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C")), name);
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C1")).size(), 254);
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("MAJ_NAZ_C2")).size(), 46);

    // An unset postal code reads as empty text, although the number behind it defaults to 0.
    EXPECT_EQ(m.GetPropertyStringByName(QStringLiteral("PSC_txt_C")), QString());
    // The blank inside the number and everything from "@" on are dropped: "370 01@Budějovice"
    // gives 37001.
    m.SetPropertyStringByName(QStringLiteral("PSC_txt_C"), QStringLiteral("370 01@Budějovice"));
    EXPECT_EQ(m.GetPropertyLongIntByName(QStringLiteral("PSC_C")), 37001);
    // The value comes back with four decimals: 1.234567 becomes 1.2346.
    m.SetPropertyFloatByName(QStringLiteral("LesniPoz_C"), 1.234567);
    EXPECT_DOUBLE_EQ(m.GetPropertyFloatByName(QStringLiteral("LesniPoz_C")), 1.2346);
}

// Both owners keep the default kind and code, so the incoming one counts as the same owner and
// only its manager is merged.
TEST(Owners, MergeOfManagersForSameOwner)
{
    TmajetkyMN set;
    auto* a = new Tmajetky();
    set.AddElement(a);
    struct Case {
        const char* existing;
        const char* incoming;
        const char* result;
    };
    // An empty side yields to the other, equal names are compared without outer blanks, and two
    // different managers become "Více OLH".
    const Case cases[] = {{"", "B", "B"}, {"A", "", "A"}, {"A", " A ", "A"}, {"A", "B", "Více OLH"}};
    for (const Case& c : cases) {
        // Set anew in each round, because the merge before has changed this same owner.
        a->SetText(Tmajetky::kODB_SPR_C, QString::fromLatin1(c.existing));
        // May live on the stack only because a merged owner is not added. Were it added, the set
        // would hold a pointer to an object that ends with this round.
        Tmajetky b;
        b.SetText(Tmajetky::kODB_SPR_C, QString::fromLatin1(c.incoming));
        EXPECT_FALSE(set.kdyzNeniMAJ_DRUH_MAJ_KODTakPridej(&b));
        EXPECT_EQ(a->Text(Tmajetky::kODB_SPR_C), QString::fromUtf8(c.result))
            << c.existing << "/" << c.incoming;
    }
    EXPECT_EQ(set.Count(), 1);
}

// Each refused name shows one rule of the grammar: number, then upper-case sub-compartment, then a
// stand letter or a stand-group number but not both.
TEST(StandNames, CheckTable)
{
    struct Case {
        const char* name;
        bool ok;
        const char* errorStart;
    };
    // "12Ab" names a stand and "12A1" a stand group; "12AB3" names both and is refused. Just the
    // start of each error text is compared.
    const Case cases[] = {
        {"12Ab", true, ""},
        {"12A1", true, ""},
        {"Ab", false, "Jmeno porostu nebo porostni skupiny \"Ab\" musí obsahovat císlo"},
        {"12", false, "Jmeno porostu nebo porostni skupiny \"12\" musí obsahovat označení dílce."},
        {"12a1", false, "Jmeno porostu nebo porostni skupiny \"12a1\" musí být označení dílce velkým"},
        {"12A", false, "V \"12A\" musí být jméno porostu nebo porostni skupiny."},
        {"12AB3", false, "V \"12AB3\" je jméno porostu \"B\" a zaroveň"},
    };
    for (const Case& c : cases) {
        QString odd, dil, por, psk, error;
        EXPECT_EQ(CheckPorostName(QString::fromUtf8(c.name), odd, dil, por, psk, error), c.ok) << c.name;
        if (c.ok)
            EXPECT_TRUE(error.isEmpty()) << c.name;
        else
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.errorStart)))
                << c.name << " " << error.toStdString();
    }
}

// Letter case is put right while parsing: the first letter after the number becomes upper case and
// the second lower case, so "13CD" gives "13Cd".
TEST(StandNames, ParseRun)
{
    bool valid = false;
    EXPECT_EQ(ParsePorostName(QStringLiteral("12ab 13CD"), valid), QStringLiteral("12Ab 13Cd"));
    EXPECT_TRUE(valid);
    // The stand letter is missing. valid was true from the call before, so false here shows that
    // the function writes it on failure too.
    ParsePorostName(QStringLiteral("12a"), valid);
    EXPECT_FALSE(valid);
    ParsePorostName(QStringLiteral("  "), valid);
    EXPECT_FALSE(valid);
}

// The test goes one way: it looks for old words that are gone from the new text. A changed order
// or an added name (13Bc) doesn't count.
TEST(StandNames, WordsMissingFromNewList)
{
    EXPECT_FALSE(HasWordNotInList(QStringLiteral(" 12Aa 12Ab"), QStringLiteral("12Ab 12Aa 13Bc")));
    EXPECT_TRUE(HasWordNotInList(QStringLiteral(" 12Aa 12Ab"), QStringLiteral("12Ab")));
    // An empty old list has no word that could be missing.
    EXPECT_FALSE(HasWordNotInList(QString(), QStringLiteral("12Ab")));
}

// Follows stand 7Bc from owner 1 to owner 3 and back to owner 1, with a row for compartment 9 in
// between to show where new rows go.
TEST(Transformation, MarksOldOwnersAndKeepsOrder)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TTransforDleMajiteleMN set;
    MarkTransforDleMajitele(QStringLiteral("1"), 0, 7, QStringLiteral("B"), QStringLiteral("c"), &set);
    MarkTransforDleMajitele(QStringLiteral("2"), 0, 9, QStringLiteral("A"), QStringLiteral("a"), &set);
    MarkTransforDleMajitele(QStringLiteral("3"), 0, 7, QStringLiteral("B"), QStringLiteral("c"), &set);
    ASSERT_EQ(set.Count(), 3);
    // Looks the row up afresh at each call, so an index means the position after the latest
    // insertion.
    auto at = [&](int i) { return dynamic_cast<TTransforDleMajitele*>(set.Get(i)); };
    // Owner 1's row is not removed when owner 3 takes the stand; it stays and is marked.
    EXPECT_EQ(at(0)->Zmena, BudeSmazan1);
    EXPECT_EQ(at(1)->Zmena, bylNoveZaveden);
    EXPECT_EQ(at(1)->m_c.FODD, 7);  // inserted within compartment 7, before 9
    EXPECT_EQ(at(2)->m_c.FODD, 9);
    // The compartment is shifted by 5000: 7 gives 5007.
    EXPECT_EQ(at(1)->OddDilPor(), QStringLiteral("5007Bc"));

    // The same owner again: no new row, the older ones stay marked.
    MarkTransforDleMajitele(QStringLiteral("1"), 0, 7, QStringLiteral("B"), QStringLiteral("c"), &set);
    // Owner 1's old row is used again: it returns to bylNoveZaveden and owner 3's row takes the
    // BudeSmazan1 mark.
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(at(0)->Zmena, bylNoveZaveden);
    EXPECT_EQ(at(1)->Zmena, BudeSmazan1);

    QStringList memo;
    set.vypisSeDoMema(memo);
    // The count comes first, so element i stands in line i + 1.
    EXPECT_EQ(memo.first(), QStringLiteral("pocet TTransforDleMajiteleMN =3"));
    EXPECT_EQ(memo.at(1), QStringLiteral("0.M_DR:0M_KD:1 por:\"7Bc\" Zm:bylNoveZaveden"));

    // A refused name is reported; the valid names around it still count.
    EXPECT_FALSE(CheckPorostNameList(QStringLiteral("4"), 0, QStringLiteral("7b1 7Bc"), &set));
    // "7b1" is refused for its lower-case b and makes the result false, yet 7Bc after it still
    // adds a fourth row, for owner 4.
    EXPECT_EQ(set.Count(), 4);
}

// Change names are read in any letter case. An unknown one sets the state back to nezmenilse
// instead of keeping the former state, and the message quotes it in lower case.
TEST(Transformation, ChangeNames)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TTransforDleMajitele t;
    t.SetPropertyStringByName(QStringLiteral("Zmena_nazev"), QStringLiteral("BUDESMAZAN"));
    EXPECT_EQ(t.Zmena, BudeSmazan1);
    t.SetPropertyStringByName(QStringLiteral("Zmena_nazev"), QStringLiteral("Jiny"));
    EXPECT_EQ(t.Zmena, nezmenilse);
    EXPECT_EQ(ui.interactions().back().text, QStringLiteral("Neznám typZmeny =\"jiny\""));
}

TEST(StandLists, FromSetAndExtraction)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope(ui);
    TMajPoPorostechMN src;
    src.AddElement(Stand(3, "C", "d"));
    // The new set belongs to the caller, hence the unique_ptr.
    std::unique_ptr<TMajPoPorostechMN> copy(CreateMajPoPorostechFromSet(&src));
    ASSERT_EQ(copy->Count(), 1);
    EXPECT_EQ(dynamic_cast<TMajPoPorostech*>(copy->Get(0))->ODD_DIL_PORtr(), QStringLiteral("0003Cd"));

    TmajetkyMN owners;
    auto* m = new Tmajetky();
    owners.AddElement(m);
    m->MajPoPorostechMN()->AddElement(Stand(3, "C", "d"));
    Tmajetky* who = nullptr;
    EXPECT_NE(FindPorostOwnerEntry(&owners, 3, QStringLiteral("C"), QStringLiteral("d"), who), nullptr);
    EXPECT_EQ(who, m);
    // The entry leaves the owner's list and now belongs to the returned set, which the caller must
    // free.
    std::unique_ptr<TMajPoPorostechMN> moved(
        ExtractPorostEntries(&owners, 3, QStringLiteral("C"), QStringLiteral("d")));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Count(), 1);
    EXPECT_EQ(m->MajPoPorostechMN()->Count(), 0);
    // Nothing left to match gives null, not an empty set, so callers have to test the pointer.
    EXPECT_EQ(ExtractPorostEntries(&owners, 3, QStringLiteral("C"), QStringLiteral("d")), nullptr);

    // Here it is the other way round: a file that can't be opened gives an empty set and not null.
    std::unique_ptr<TMajPoPorostechMN> none(LoadMajPoPorostechFromTable(QStringLiteral("/nonexistent/x.DB")));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
}

// The second call with the same five fields must return the first parcel; a second one would
// double the entry.
TEST(Parcels, FoundOrCreated)
{
    TParcelyMN set;
    TParcely* a
        = set.NajdiNeboVytvorParcelu(QStringLiteral("12"), QStringLiteral("1"), 5, QString(), QString());
    TParcely* b
        = set.NajdiNeboVytvorParcelu(QStringLiteral("12"), QStringLiteral("1"), 5, QString(), QString());
    EXPECT_EQ(a, b);
    EXPECT_EQ(set.Count(), 1);
    EXPECT_DOUBLE_EQ(a->GetPropertyFloatByName(QStringLiteral("Plocha")), 0.0);
}

}  // namespace

namespace {

// Three owners: 101 holds 12Aa (two cadastral parts) and 12Ab, its forest
// manager 1 caring for 12Aa; 102 holds 13Ba; 103 holds nothing.
class StandMovedByList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hands the move the rows it records into. One test below takes this hook away again.
        owners.TransforDleMajitele = [this] { return &rows; };
        // Runs after a stand has moved, so an empty moved list later proves that no move took
        // place.
        owners.PoPresunuPorostu = [this](Tmajetky* m, const QStringList& trace) {
            moved << m->Text(Tmajetky::kMAJ_KOD_C);
            lastTrace = trace;
        };
        auto add = [this](const char* kod, std::initializer_list<TMajPoPorostech*> stands) {
            auto* m = new Tmajetky();
            m->SetName(QString::fromLatin1(kod));
            m->SetText(Tmajetky::kMAJ_KOD_C, QString::fromLatin1(kod));
            m->SetText(Tmajetky::kMAJ_DRUH_C, QStringLiteral("2"));
            for (TMajPoPorostech* s : stands) {
                // An entry carries its owner's code and kind itself, besides standing in that
                // owner's list. A move has to change both places, and Holdings() compares them.
                s->m_texts.Set(TMajPoPorostech::kMAJ_KOD, QString::fromLatin1(kod));
                s->m_c.FMAJ_DRUH = 2;
                m->MajPoPorostechMN()->AddElement(s);
            }
            owners.AddElement(m);
            return m;
        };
        // Same stand name as the first entry but another FKU_KOD (7 against 0), so a move that
        // took just the first match would leave this one behind.
        TMajPoPorostech* part2 = Stand(12, "A", "a");
        part2->m_c.FKU_KOD = 7;
        a = add("101", {Stand(12, "A", "a"), part2, Stand(12, "A", "b")});
        b = add("102", {Stand(13, "B", "a")});
        c = add("103", {});
        a->SetPropertyStringByName(QStringLiteral("NamePorostuOLH1"), QStringLiteral("12Aa"));
        // Drops whatever the preparation reported, so the tests count just their own messages.
        ui.clear();
    }
    QStringList Messages() const
    {
        QStringList out;
        for (const auto& i : ui.interactions(dx::ui::Interaction::Kind::Message)) out << i.text;
        return out;
    }
    // What each owner holds: "code: stands" and their entries' owner code.
    QString Holdings()
    {
        QStringList out;
        for (Tmajetky* m : {a, b, c}) {
            QString line = m->Text(Tmajetky::kMAJ_KOD_C) + QLatin1Char(':') + m->NamePorostu();
            TMajPoPorostechMN* list = m->MajPoPorostechMN();
            // An entry whose stored code differs from its holder's adds a mark to the line.
            // Comparing the whole text therefore also proves that moved entries took the new
            // owner's code.
            for (int i = 0; i < list->Count(); ++i)
                if (static_cast<TMajPoPorostech*>(list->Get(i))->m_texts.Get(TMajPoPorostech::kMAJ_KOD)
                    != m->Text(Tmajetky::kMAJ_KOD_C))
                    line += QStringLiteral(" (foreign entry)");
            out << line;
        }
        return out.join(QLatin1Char('|'));
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope {ui};
    TmajetkyMN owners;
    TTransforDleMajiteleMN rows;
    Tmajetky *a = nullptr, *b = nullptr, *c = nullptr;
    QStringList moved, lastTrace;
};

TEST_F(StandMovedByList, TheStandWithAllItsEntriesLeavesItsFormerOwner)
{
    // Typed at the end of the list, in any letter case and with blanks.
    b->SetPropertyStringByName(QStringLiteral("NamePorostu"), b->NamePorostu() + QStringLiteral(" 12 a A"));
    // " 12 a A" is read as 12, A, a: blanks are ignored and position decides the letter case. 12Aa
    // appears twice because both its entries moved.
    EXPECT_EQ(Holdings(), QStringLiteral("101: 12Ab|102: 13Ba 12Aa 12Aa|103: "));
    EXPECT_EQ(b->MajPoPorostechMN()->Count(), 3);
    // Entry 2 follows 13Ba and the first 12Aa. Its FKU_KOD of 7 shows that the other fields and
    // the order survive the move.
    EXPECT_EQ(static_cast<TMajPoPorostech*>(b->MajPoPorostechMN()->Get(2))->m_c.FKU_KOD, 7);
    // The former owner's forest manager no longer cares for it.
    EXPECT_EQ(a->NamePorostuOLH(1), QStringLiteral(" "));
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(moved, QStringList {QStringLiteral("102")});
    EXPECT_TRUE(lastTrace.contains(QStringLiteral("vODD=12 vDIL=A vPOR=a")));
    EXPECT_TRUE(lastTrace.contains(QStringLiteral("pocet TTransforDleMajiteleMN =1")));
    // The move is recorded for the new owner.
    ASSERT_EQ(rows.Count(), 1);
    auto* row = static_cast<TTransforDleMajitele*>(rows.Get(0));
    EXPECT_EQ(row->celeOzn(), QStringLiteral("M_DR:2M_KD:102 por:\"12Aa\" Zm:bylNoveZaveden"));

    // Moving it on to an owner without stands (whose list is a blank).
    c->SetPropertyStringByName(QStringLiteral("NamePorostu"), QStringLiteral(" 12Aa"));
    EXPECT_EQ(Holdings(), QStringLiteral("101: 12Ab|102: 13Ba|103: 12Aa 12Aa"));
    // The row of 102 stays, now marked, and 103 gets its own. Owner 101 never had a row, so there
    // was none to mark on the first move.
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(static_cast<TTransforDleMajitele*>(rows.Get(0))->Zmena, BudeSmazan1);
}

// Whatever is refused leaves every owner, forest-manager list and
// transformation row as it was, and tells why.
TEST_F(StandMovedByList, RefusedListsChangeNothingAndSayWhy)
{
    // In " 121a" the digits run on, so it is compartment 121 with sub-compartment A and no stand.
    // " 12A7" is refused although CheckPorostName takes such stand-group names: a move needs a
    // stand letter. "= 12Aa" fails because it drops 13Ba from the list.
    const struct {
        const char* typed;  // after 102's list; "=" replaces the list
        const char* message;
    } cases[] = {
        {" A1", "V přidávaném porostu jste nezadal číslo oddělení."},
        {" 12", "V přidávaném porostu jste nezadal označení dílce a porostu."},
        {" 121a", "V přidávaném porostu jste nezadal označení porostu."},
        {" 12A", "V přidávaném porostu jste nezadal označení porostu."},
        {" 12*a", "V přidávaném porostu jste nezadal správně označení dílce."},
        {" 12A7", "V přidávaném porostu jste nezadal správně označení porostu."},
        {" 12Aa 12Ab", "Porosty majitele jsou chybně. Vracím původní."},
        {" 99Zz", "Nenasel jsem porost99Zz. Vracím původní seznam porostů u majitele."},
        {"= 12Aa", "Porosty majitele jsou chybně. Vracím původní."},
        {"=", "Porosty majitele jsou chybně. Vracím původní."},
    };
    // Taken once for all cases: since none may change anything, the same text must hold after each
    // of them.
    const QString before = Holdings();
    for (const auto& k : cases) {
        ui.clear();
        const QString typed = QString::fromUtf8(k.typed);
        // The addition is appended to the list as it stands now, because the text is accepted only
        // if it begins with that list.
        const QString text = typed.startsWith(QLatin1Char('=')) ? typed.mid(1) : b->NamePorostu() + typed;
        b->SetPropertyStringByName(QStringLiteral("NamePorostu"), text);
        EXPECT_EQ(Holdings(), before) << k.typed;
        EXPECT_EQ(a->NamePorostuOLH(1), QStringLiteral(" 12Aa")) << k.typed;
        EXPECT_EQ(rows.Count(), 0) << k.typed;
        // Exactly one message per refusal; ASSERT also protects the access to the first element
        // below.
        ASSERT_EQ(Messages().size(), 1) << k.typed;
        EXPECT_TRUE(Messages()[0].startsWith(QString::fromUtf8(k.message)))
            << k.typed << " " << Messages()[0].toStdString();
    }
    EXPECT_TRUE(moved.isEmpty());

    // The same list again, or blanks added, is no change and no message.
    ui.clear();
    // Trailing blanks add no stand, so this ends silently, unlike the refusals above.
    b->SetPropertyStringByName(QStringLiteral("NamePorostu"), b->NamePorostu() + QStringLiteral("  "));
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(Holdings(), before);
}

// Without the unit's transformation rows a move would not last: refused.
TEST_F(StandMovedByList, NoMoveWithoutTheTransformationRows)
{
    // An empty std::function stands for a unit without rows. The refusal has to come before any
    // entry leaves its owner, as the unchanged holdings show.
    owners.TransforDleMajitele = nullptr;
    b->SetPropertyStringByName(QStringLiteral("NamePorostu"), b->NamePorostu() + QStringLiteral(" 12Ab"));
    EXPECT_EQ(Holdings(), QStringLiteral("101: 12Aa 12Aa 12Ab|102: 13Ba|103: "));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(moved.isEmpty());
}

}  // namespace
