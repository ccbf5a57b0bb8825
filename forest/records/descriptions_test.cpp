// Composed texts of storeys, species damage and damage rows, read by
// property name as grids and exports read them; the damage exchange forms;
// and the filling of stand descriptions from description records.
#include "forest/records/descriptions.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/codelistfixtures_test.h"
#include "forest/records/records.h"
#include "platform/encoding/codepage.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

// Czech letters in the expected texts need UTF-8 decoding; fromLatin1 would turn each of their two
// bytes into a character of its own.
QString U(const char* s) { return QString::fromUtf8(s); }

// Gives each test a stand group holding one storey under the key "1", and a headless UI that
// collects messages instead of showing them. The helpers fill fields directly or by property name.
// The results are mostly read by property name, so the column lookup is tested together with the
// routine behind it.
class Descriptions : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        // With no current unit, the bare group stands outside any unit, which the tag test relies
        // on for its zeros.
        SetCurrentForestUnit(nullptr);
        group.EtazMN()->SetNovyPrvek(QStringLiteral("1"));
        storey = group.Etaz();
    }

    // The new species becomes the current one of its set, so Current() here, and storey->Drevina()
    // in a test, give the species added last. The code serves both as key and as DR_ZKR, the
    // abbreviation that the texts print. The storey's set holds the species; the caller only
    // borrows the pointer.
    TDrevina* AddSpecies(const char* code, qint32 share, qint32 diameter = 0, qint32 height = 0)
    {
        storey->DrevinaMN()->SetNovyPrvekVzdy(QString::fromLatin1(code));
        TDrevina* d = storey->DrevinaMN()->Current();
        d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QString::fromLatin1(code));
        d->m_c.FZAST = share;
        d->m_c.FTLOUSTKA = diameter;
        d->m_c.FVYSKA = height;
        return d;
    }
    // Appends the row under its kind as key and then writes kind and extent by property name.
    // Calls keep their order in the set, and the joined damage texts depend on that order.
    static TPoskozeni* AddDamage(TDrevina* d, qint32 kind, qint32 extent)
    {
        d->PoskozeniMN()->SetNovyPrvekVzdy(QString::number(kind));
        TPoskozeni* p = d->PoskozeniMN()->Current();
        p->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), kind);
        p->SetPropertyLongIntByName(QStringLiteral("POSKOZ_R"), extent);
        return p;
    }
    QString Storey(const char* name) { return storey->GetPropertyStringByName(QString::fromLatin1(name)); }
    QStringList Messages() const { return ui.texts(Interaction::Kind::Message); }

    // The order of the members matters: scoped refers to ui, so ui must be built first and
    // destroyed last. The group comes later still and is gone before either of them.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    TPorostniSkupina group;
    TEtaz* storey = nullptr;
};

TEST_F(Descriptions, StoreyCompositionTexts)
{
    storey->m_c.FVEK = 45;
    storey->m_c.FZAKM = 9;
    // Without species: nothing to list; the short text keeps its blank.
    EXPECT_EQ(Storey("PopisZast"), QString());
    // The trailing blank belongs to the head of the text. Every species then brings its own
    // leading blank, which is why two blanks stand before "SM" in the longer text below.
    EXPECT_EQ(Storey("ETAZzkrPopis"), QStringLiteral("V45Z9 "));

    AddSpecies("SM", 100);
    EXPECT_EQ(Storey("PopisZast"), QStringLiteral("SM100"));

    // Drevina() is still SM here. These three lines must run before BK is added, because BK then
    // becomes the current species.
    storey->Drevina()->m_c.FZAST = 80;
    storey->Drevina()->m_c.FTLOUSTKA = 24;
    storey->Drevina()->m_c.FVYSKA = 22;
    AddSpecies("BK", 20, 18, 20);
    EXPECT_EQ(Storey("PopisZast"), QStringLiteral("SM80, BK20"));
    EXPECT_EQ(Storey("ETAZzkrPopis"), QStringLiteral("V45Z9  SM 80%D24H22 BK 20%D18H20"));
}

TEST_F(Descriptions, StoreyTagFromTheLevelsAbove)
{
    // Outside a unit every missing level reads as 0 or empty.
    storey->SetPropertyStringByName(QStringLiteral("ETAZ"), QStringLiteral("1"));
    // Unit code 0, "_", compartment 0, three empty texts for sub-compartment, stand and group,
    // "_", and the storey "1".
    EXPECT_EQ(Storey("TAG_NPN"), QStringLiteral("0_0_1"));

    // Builds the whole chain from unit to storey. Each SetNovyPrvek makes the new element current,
    // so the accessor on the next line reaches it. The key and the field are set separately, since
    // the tag is composed from the fields.
    TLHC lhc;
    lhc.SetPropertyLongIntByName(QStringLiteral("LHC_KOD"), 612345);
    lhc.OddeleniMN()->SetNovyPrvek(QStringLiteral("12"));
    lhc.Oddeleni()->SetODD(12);
    lhc.Oddeleni()->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
    lhc.Oddeleni()->Dilec()->SetDIL(QStringLiteral("a"));
    lhc.Oddeleni()->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
    TPorost* p = lhc.Oddeleni()->Dilec()->Porost();
    p->SetPOR(QStringLiteral("1"));
    p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("b"));
    TPorostniSkupina* g = p->PorostniSkupina();
    g->SetPSK(QStringLiteral("b"));
    g->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
    TEtaz* e = g->Etaz();
    e->SetETAZ(QStringLiteral("1"));
    // Pieces in order: 612345, "_", 12, "a", "1", "b", "_", "1".
    EXPECT_EQ(e->GetPropertyStringByName(QStringLiteral("TAG_NPN")), QStringLiteral("612345_12a1b_1"));
}

TEST_F(Descriptions, DamageRowCountsOfAStorey)
{
    // SM stays without damage on purpose: it must count as one row, not as one row plus 0 - 1. BK
    // with a single damage row adds nothing extra, and DB with three adds two, so 3 + 0 + 0 + 2 =
    // 5.
    AddSpecies("SM", 50);
    TDrevina* bk = AddSpecies("BK", 30);
    TDrevina* db = AddSpecies("DB", 20);
    AddDamage(bk, 1, 10);
    for (qint32 kind : {1, 2, 3}) AddDamage(db, kind, 10);
    // Three species rows and two more for the third damage list.
    EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("PocetRadkuDrevVcetnePoskozeni")), 5);
    // Here the rows are simply added up: 0 for SM, 1 for BK and 3 for DB.
    EXPECT_EQ(storey->GetPropertyLongIntByName(QStringLiteral("PocetPoskozeniVEtazi")), 4);
}

TEST_F(Descriptions, TwoCharacterStoreyOfAGroup)
{
    struct Case {
        std::vector<const char*> marks;
        const char* chosen;  // nullptr: none
    };
    // The four outcomes: the last of several long marks wins, a long mark wins even when a short
    // one follows it, the first storey stands in when no mark is long, and an empty group gives
    // none.
    const Case cases[] = {
        {{"1", "2a", "3b"}, "3b"},
        {{"1", "2a", "3"}, "2a"},
        {{"1", "2"}, "1"},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        TPorostniSkupina g;
        for (const char* m : c.marks) {
            g.EtazMN()->SetNovyPrvek(QString::fromLatin1(m));
            g.Etaz()->SetETAZ(QString::fromLatin1(m));
        }
        TEtaz* e = dx::desc::DvoumistnaEtaz(&g);
        if (!c.chosen) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        // Stops the test here on a null storey, because the next lines dereference it.
        ASSERT_NE(e, nullptr) << c.chosen;
        // Blanks do not count towards the length of a mark, so the comparison leaves them out as
        // well.
        EXPECT_EQ(e->ETAZ().remove(QLatin1Char(' ')), QString::fromLatin1(c.chosen));
        EXPECT_EQ(e->OwnerPorostniSkupina(), &g);
    }
}

TEST_F(Descriptions, DamageExtentInTensAndItsExchangeForm)
{
    TPoskozeni* p = AddDamage(AddSpecies("SM", 100), 12, 0);
    struct Case {
        qint32 percent;
        qint32 tens;
        const char* exchange;
    };
    // Further values worked through: 35 gives 3.5, whose even neighbour is 4; 16 gives 1.6 and so
    // 2; 4 gives 0.4, rounds to 0 and is raised to 1. The two forms differ only for an extent of
    // 0, where the tens still read 1 but the exchange text is empty.
    const Case cases[] = {
        {15, 2, "2"},                             // 1.5 goes to the even neighbour
        {25, 2, "2"},                             // and so does 2.5
        {35, 4, "4"}, {16, 2, "2"}, {4, 1, "1"},  // 0 tens read as 1
        {0, 1, ""},                               // no damage: no exchange value
    };
    for (const Case& c : cases) {
        p->SetPropertyLongIntByName(QStringLiteral("POSKOZ_R"), c.percent);
        EXPECT_EQ(p->GetPropertyLongIntByName(QStringLiteral("POSKOZ_R10")), c.tens) << c.percent;
        EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("POSKOZ_R_xml")), QString::fromLatin1(c.exchange))
            << c.percent;
    }

    struct Write {
        const char* property;
        const char* value;
        qint32 percent;
    };
    // Blanks around the digit are dropped, and a text without digits counts as 0. The last value
    // would become 20000000000 after the multiplication, far above the 2147483647 that the field
    // can hold.
    const Write writes[] = {
        {"POSKOZ_R10", "3", 30},
        {"POSKOZ_R_xml", "3", 30},
        {"POSKOZ_R_xml", " 7 ", 70},
        {"POSKOZ_R_xml", "abc", 0},
        {"POSKOZ_R_xml", "", 0},
        // Beyond the integer range once multiplied: held at its limit.
        {"POSKOZ_R_xml", "2000000000", 2147483647},
    };
    for (const Write& w : writes) {
        // Resets the extent to a value that no case expects, so a write that did nothing cannot
        // pass on the result of the case before it.
        p->SetPropertyLongIntByName(QStringLiteral("POSKOZ_R"), 55);
        p->SetPropertyStringByName(QString::fromLatin1(w.property), QString::fromLatin1(w.value));
        EXPECT_EQ(p->m_c.FPOSKOZ_R, w.percent) << w.property << " '" << w.value << "'";
    }
}

TEST_F(Descriptions, DamageKindExchangeFormWritesTheKey)
{
    TPoskozeni* p = AddDamage(AddSpecies("SM", 100), 12, 30);
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("POSKOZ_D_xml")), QStringLiteral("12"));
    // Only the digits count: the blank and the dash drop out, and 4 and 1 join to 41.
    p->SetPropertyStringByName(QStringLiteral("POSKOZ_D_xml"), QStringLiteral(" 4-1"));
    EXPECT_EQ(p->m_c.FPOSKOZ_D, 41);
    // Written through the key: the row carries its new kind in its name.
    EXPECT_TRUE(p->GetName().endsWith(QStringLiteral(" 41"))) << p->GetName().toStdString();
    // Without any digit the kind becomes 0, and kind 0 reads back as an empty text, not as "0".
    p->SetPropertyStringByName(QStringLiteral("POSKOZ_D_xml"), QStringLiteral("x"));
    EXPECT_EQ(p->m_c.FPOSKOZ_D, 0);
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("POSKOZ_D_xml")), QString());
}

TEST_F(Descriptions, DamageTextsAndTheSpeciesLists)
{
    TestCodeLists codes;
    // The table from which POSKOZ_Slovne takes the names of the kinds. It covers just the two
    // kinds used below.
    codes.List(TCodeList::TB_posk, "Cis_Posk.DB",
        {TestCodeLists::Text("Kod", 4), TestCodeLists::Text("POPIS")},
        {{"12", "loupání zvěří"}, {"3", "imise"}});
    TDrevina* d = AddSpecies("SM", 100);
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("Poskozeni_Slovne_Prelamane")), QString());
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("Poskozeni_Ciselne_sMezerou")), QString());

    // Kind 12 is added before kind 3, so the expected lists also show that rows come in set order
    // and are not sorted by kind.
    TPoskozeni* a = AddDamage(d, 12, 30);
    AddDamage(d, 3, 5);
    EXPECT_EQ(a->GetPropertyStringByName(QStringLiteral("POSKOZ_Slovne")), U("loupání zvěří -30%"));
    EXPECT_EQ(a->GetPropertyStringByName(QStringLiteral("POSKOZ_ciselne")), QStringLiteral("12-30%"));
    // The separator stands only between rows, with none after the last one.
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("Poskozeni_Slovne_Prelamane")),
        U("loupání zvěří -30%@$&imise -5%"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("Poskozeni_Ciselne_Prelamane")),
        QStringLiteral("12-30%@$&3-5%"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("Poskozeni_Ciselne_sMezerou")),
        QStringLiteral("12-30% 3-5%"));
}

// ---- stand descriptions from description records ----------------------------------------

// A description record of nine lines; line k holds lines[k - 1] in code
// page 1250 with its length, unless a length byte is given for it.
TOwPopisText* AddRecord(TOwPopisTextMN& set, const std::vector<QByteArray>& lines,
    const std::vector<std::pair<int, int>>& lengthBytes = {})
{
    auto* r = new TOwPopisText();
    // Lines beyond the nine of a record are ignored, and lines not given are left as the
    // constructor made them.
    for (int k = 0; k < int(lines.size()) && k < TOwPopisText::kLines; ++k) {
        const QByteArray& text = lines[size_t(k)];
        // Each line takes kLineBytes: one length byte followed by its characters. Line k, counted
        // from 0, therefore starts at k * kLineBytes.
        char* line = r->SPopis.data() + k * TOwPopisText::kLineBytes;
        line[0] = char(quint8(text.size()));
        // The copy is cut to the room of the line, so an overlong text cannot spill into the
        // length byte of the next line.
        memcpy(
            line + 1, text.constData(), size_t(std::min<qsizetype>(text.size(), TOwPopisText::kLineChars)));
    }
    // Applied after the texts, so a given length replaces the true one. Line numbers count from 1
    // here: {3, 200} writes 200 at offset 2 * kLineBytes.
    for (const auto& [k, length] : lengthBytes)
        r->SPopis[(k - 1) * TOwPopisText::kLineBytes] = char(quint8(length));
    set.AddElement(r);
    return r;
}

// The length byte counts bytes of code page 1250, where a Czech letter takes one byte. A UTF-8
// literal would give a wrong length and wrong letters.
QByteArray Cp1250(const char* utf8) { return dx::encoding::toCodePage(QString::fromUtf8(utf8), "CP1250"); }

// Adds compartment 12 inside a unit and an empty set of description records. Tests add stands with
// AddStand and records with AddRecord, run the filling, and compare POR_TEXT with what Expected
// composes.
class StandDescriptions : public Descriptions {
protected:
    void SetUp() override
    {
        Descriptions::SetUp();
        lhc.OddeleniMN()->SetNovyPrvek(QStringLiteral("12"));
        odd = lhc.Oddeleni();
        odd->SetODD(12);
    }
    TPorost* AddStand(const char* dil, const char* por)
    {
        // An existing sub-compartment is reused, so two calls with "a" give two stands under one
        // sub-compartment. The stand goes in through d, because the current sub-compartment may be
        // another one by then.
        TDilec* d = odd->DilecJmenem(QString::fromLatin1(dil));
        if (!d) {
            odd->DilecMN()->SetNovyPrvek(QString::fromLatin1(dil));
            d = odd->Dilec();
            d->SetDIL(QString::fromLatin1(dil));
        }
        d->PorostMN()->SetNovyPrvek(QString::fromLatin1(por));
        TPorost* p = d->Porost();
        p->SetPOR(QString::fromLatin1(por));
        return p;
    }
    static QString Text(TPorost* p) { return p->GetPropertyStringByName(QStringLiteral("POR_TEXT")); }

    TLHC lhc;
    TOddeleni* odd = nullptr;
    TOwPopisTextMN records;
};

// The text a record of those eight description lines gives, with labels.
QString Expected(const QStringList& lines)
{
    const QString blanks(22, QLatin1Char(' '));
    const QString labels[] = {U("Popis porostu: "), blanks, blanks, U("Zdravotní stav: "),
        U("Plán hosp.opatření: "), blanks, U("Perspektivní záměr: "), blanks};
    QString out;
    // value(i) gives an empty text past the end of the list, so a short list still yields all
    // eight labels.
    for (int i = 0; i < 8; ++i) out += labels[i] + lines.value(i);
    return out;
}

TEST_F(StandDescriptions, EveryStandOfTheSubCompartmentGetsTheRecord)
{
    TPorost* a1 = AddStand("a", "1");
    TPorost* a2 = AddStand("a", "2");
    TPorost* b1 = AddStand("b", "1");
    a1->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("old "));
    // Another compartment's record and the record of sub-compartment a.
    AddRecord(records, {"HLAVICKA011a"}, {});
    // The heading matches compartment 12 and sub-compartment a, while the record before it belongs
    // to compartment 11 and must be skipped.
    AddRecord(records,
        {"HLAVICKA012a", Cp1250("smrková tyčovina"), "", "", Cp1250("zdravý"), Cp1250("probírka"), "",
            Cp1250("přestavba"), "konec"});

    dx::desc::doplnTLHPopisyPorostu(odd, &records);

    const QString text
        = Expected({U("smrková tyčovina"), "", "", U("zdravý"), U("probírka"), "", U("přestavba"), "konec"});
    // The description goes after the text already stored, which stays in front.
    EXPECT_EQ(Text(a1), QStringLiteral("old ") + text);
    EXPECT_EQ(Text(a2), text);
    // Sub-compartment b has no record: nothing of a's is carried over to it.
    EXPECT_EQ(Text(b1), QString());
    EXPECT_TRUE(Messages().isEmpty());

    // A second call appends the description again.
    dx::desc::doplnTLHPopisyPorostu(odd, &records);
    EXPECT_EQ(Text(a2), text + text);
}

TEST_F(StandDescriptions, FurtherRecordsOfASubCompartmentAreReportedAndIgnored)
{
    TPorost* a1 = AddStand("a", "1");
    TPorost* a2 = AddStand("a", "2");
    // All three records match sub-compartment a. The first one supplies the text, and the other
    // two cause one message each for every stand.
    AddRecord(records, {"HLAVICKA012a", "first"});
    AddRecord(records, {"HLAVICKA012a", "second"});
    AddRecord(records, {"HLAVICKA012a", "third"});

    dx::desc::doplnTLHPopisyPorostu(odd, &records);

    EXPECT_EQ(Text(a1), Expected({"first"}));
    EXPECT_EQ(Text(a2), Expected({"first"}));
    const QStringList m = Messages();
    ASSERT_EQ(m.size(), 4);  // two extra records for each of two stands
    // Messages come stand by stand: 0 and 1 concern the first stand, 2 and 3 the second.
    EXPECT_EQ(m[0], QStringLiteral("Pro porost ") + a1->CeleOznaceni() + U(" se vyskytuje více textů."));
    EXPECT_EQ(m[2], QStringLiteral("Pro porost ") + a2->CeleOznaceni() + U(" se vyskytuje více textů."));
}

TEST_F(StandDescriptions, ADamagedLengthByteNeverReadsPastItsLine)
{
    TPorost* a1 = AddStand("a", "1");
    // Line 3 full of "x" claims 200 characters; line 4 starts right after
    // its 88 characters with a length byte and "NEXT".
    const QByteArray full(TOwPopisText::kLineChars, 'x');
    TOwPopisText* r = AddRecord(records, {"HLAVICKA012a", "two", full, "NEXT"}, {{3, 200}});
    EXPECT_EQ(dx::desc::PopisRadek(*r, 3), QString::fromLatin1(full));
    // The length byte 89, one past the line, reads the line's 88 characters too.
    r->SPopis[2 * TOwPopisText::kLineBytes] = char(89);
    EXPECT_EQ(dx::desc::PopisRadek(*r, 3), QString::fromLatin1(full));

    dx::desc::doplnTLHPopisyPorostu(odd, &records);
    // "NEXT" appears exactly once, as the text of its own line.
    EXPECT_EQ(Text(a1), Expected({"two", QString::fromLatin1(full), "NEXT"}));

    // A record cut short reads no line at all.
    TOwPopisText cut;
    cut.SPopis.truncate(100);
    EXPECT_EQ(dx::desc::PopisRadek(cut, 1), QString());
    EXPECT_EQ(cut.ODD(), 0);
}

TEST_F(StandDescriptions, HeadingKeysAreCompartmentAndSubCompartment)
{
    TOwPopisTextMN set;
    struct Case {
        QByteArray heading;
        qint32 odd;
        const char* dil;
    };
    // The heading has eight fixed characters, then three for the compartment number and then the
    // sub-compartment. " 7 " reads as 7, three blanks read as 0, and a heading that ends too early
    // gives 0 and an empty text.
    const Case cases[] = {
        {"HLAVICKA012a", 12, "a"},
        {"HLAVICKA 7 b", 7, "b"},
        {"HLAVICKA   c", 0, "c"},
        {Cp1250("HLAVICKA100č"), 100, "č"},
        {"HLAV", 0, ""},
    };
    for (const Case& c : cases) {
        TOwPopisText* r = AddRecord(set, {c.heading});
        EXPECT_EQ(r->ODD(), c.odd) << c.heading.constData();
        EXPECT_EQ(r->PORDIL(), U(c.dil)) << c.heading.constData();
    }
}

TEST_F(StandDescriptions, MissingRecordsChangeNothing)
{
    TPorost* a1 = AddStand("a", "1");
    // Neither a missing set nor an empty one touches the stand or fails.
    dx::desc::doplnTLHPopisyPorostu(odd, nullptr);
    dx::desc::doplnTLHPopisyPorostu(odd, &records);
    EXPECT_EQ(Text(a1), QString());
    // The text of the whole description is the stored one.
    a1->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("abc"));
    EXPECT_EQ(a1->GetPropertyStringByName(QStringLiteral("POR_TEXT_Vse_BezZavin")), QStringLiteral("abc"));
}

}  // namespace
