// Code texts and code forms of the record fields, read by property name as
// grids and scripts read them, over small code lists written here.
#include "forest/records/codetexts.h"

#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistfixtures_test.h"
#include "forest/codes/derivations.h"
#include "forest/records/records.h"
#include "platform/errors/exception.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace dx::tables;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

// Column widths default to 40, enough for the descriptions. Only the code and number columns pass
// a narrower size.
TFieldDef Text(const char* name, int size = 40) { return TestCodeLists::Text(name, size); }
// The descriptions hold Czech letters, so expected texts with accents go through this UTF-8
// decoding. QLatin1String would spoil them, and it serves here only for plain ASCII codes and
// property names.
QString U(const char* s) { return QString::fromUtf8(s); }

// Small code lists as Paradox tables, put into the program-wide facade for
// the test and taken out again afterwards.
class CodeTexts : public ::testing::Test {
protected:
    // The classes, the current unit, the under-bark switch and the missing-list reports are set
    // outside the fixture, so each test puts them back to the same start. Without the last reset,
    // a list reported missing in one test could stay silent in the next, and the message counts
    // would depend on test order.
    void SetUp() override
    {
        RegisterForestRecordClasses();
        RegisterCodeListClasses();
        SetCurrentForestUnit(nullptr);
        SetStockUnderBark(false);
        ResetMissingCodeListReports();
        // This has to exist before the first List call, which goes straight through the pointer.
        m_codes = std::make_unique<TestCodeLists>();
        // The rows carry the edge cases of the species tests: "SM " and " 1" are padded, BK has no
        // German abbreviation and holds the number "x54", and OL has "abc" and "x" where numbers
        // are expected. SOJ and SOL are the rows that dead standing trees are looked up under.
        // Changing a cell changes what several tests expect.
        List(TCodeList::TB_DrevCis, "CIS_DREV.DB",
            {Text("CKOD", 3), Text("POPIS_CS"), Text("KOD_NEM", 4), Text("POP_NEMEC"), Text("Cislo_SLHP", 5),
                Text("Cislo_Slhp186", 5), Text("NKOD", 5)},
            {{"SM ", "smrk ztepilý", "Fi", "Gemeine Fichte", "1", "2", " 1"},
                {"BK ", "buk lesní", "", "Rotbuche", "20", "x54", "20"},
                {"SOJ", "souše jehličnatá", "", "", "98", "", "98"},
                {"SOL", "souše listnatá", "", "", "99", "", "99"},
                {"OL ", "olše lepkavá", "Erl", "Schwarzerle", "abc", "", "x"}});
        // The blank row is needed: KindInOrderAndGeneticClass expects an empty BZL_DRUH to pass
        // the check because the list has a blank key.
        List(TCodeList::TB_Cis_Bezl, "Cis_Bezl.db", {Text("Kod", 4), Text("POPIS")},
            {{"A", "holina"}, {"B", "nezalesněná plocha"}, {"", ""}});
        List(TCodeList::TB_Druh_vla, "DRUH_VLA.DB", {Text("KOD", 4), Text("POPIS")},
            {{"1", "státní"}, {"2", "obecní"}});
        List(TCodeList::TB_NP, "C_OCHR_NP.DB", {Text("Kod", 4), Text("POPIS")},
            {{"0", "mimo národní park"}, {"3", "Šumava"}});
        List(TCodeList::TB_genKl, "Gen_Klas.db", {Text("Kod", 4), Text("POPIS")},
            {{"B", "identifikovaný zdroj"}, {"C", "kvalifikovaný zdroj"}});
        List(TCodeList::TB_HZ, "Zpusob.db", {Text("Kod", 4), Text("POPIS")},
            {{"1", "podrostní"}, {"3", "holosečný"}});
        List(TCodeList::TB_posk, "Cis_Posk.DB", {Text("Kod", 4), Text("POPIS")}, {{"12", "loupání zvěří"}});
        List(TCodeList::TB_tvar, "tvar.db", {Text("Kod", 4), Text("POPIS")}, {{"V", "vysoký les"}});
    }

    // The lists go while the unit and the UI object still exist. Left to the destructor they would
    // go last, since m_codes is the first member declared and members are destroyed in reverse
    // order.
    void TearDown() override { m_codes.reset(); }

    // Tests call this as well, to add lists that SetUp does not provide, such as the site lists or
    // the pollution zones.
    void List(TCodeList list, const char* file, const std::vector<TFieldDef>& fields,
        const std::vector<std::vector<const char*>>& rows)
    {
        m_codes->List(list, file, fields, rows);
    }

    // A unit with compartment 1, sub-compartment a, stand 1, stand group 1,
    // storey 1 of the given age and one species of the given abbreviation.
    TDrevina* Species(const QString& code, qint32 age = 50)
    {
        // The chain is built from the top down, because each step reaches its parent through the
        // current child that the step before has just made. The unit is the fixture's lhc, so the
        // returned pointer is valid only as long as the fixture is.
        lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("1"));
        lhc->Oddeleni()->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
        lhc->Oddeleni()->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
        TPorost* p = lhc->Oddeleni()->Dilec()->Porost();
        p->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("1"));
        p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
        p->PorostniSkupina()->EtazMN()->SetNovyPrvek(QStringLiteral("1"));
        TEtaz* e = p->PorostniSkupina()->Etaz();
        e->SetPropertyLongIntByName(QStringLiteral("VEK"), age);
        e->DrevinaMN()->SetNovyPrvek(code);
        TDrevina* d = e->Drevina();
        // The code is given twice, as the key of the new element and as the DR_ZKR property. The
        // tests then change only the property.
        d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), code);
        return d;
    }
    // This follows the current children of the unit, so it may be called only after Species has
    // built them.
    TPorost* Stand() { return lhc->Oddeleni()->Dilec()->Porost(); }

    // Only interactions of the message kind are returned, in the order in which they were
    // recorded. The tests index into this list.
    QStringList Messages() const { return ui.texts(Interaction::Kind::Message); }

    std::unique_ptr<TestCodeLists> m_codes;
    // The order of these members matters. ScopedUi takes a reference to ui, so ui must be built
    // first, and lhc comes last so that it is both created and destroyed while the scoped UI is in
    // place.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
};

TEST_F(CodeTexts, SpeciesTextsByPropertyName)
{
    // The lower-case code is deliberate: the first check expects "SM" back, so the upper-casing on
    // the way in is covered too.
    TDrevina* d = Species(QStringLiteral("sm"));
    // Stored padded, read trimmed; the list holds "SM " and is found all the same.
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_ZKR")), QStringLiteral("SM"));
    // Both property names lead to the same POPIS_CS text of the SM row.
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_NAZ")), U("smrk ztepilý"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_ZKR_nazev")), U("smrk ztepilý"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("Nazev_nemecky")), QStringLiteral("Gemeine Fichte"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("Zkratka_nebo_Nazev_nemecky")), QStringLiteral("Fi"));
    // The list key "SM " has a trailing blank and the code read has none, and the check still has
    // to pass.
    EXPECT_TRUE(d->GetPropertyBooleanByName(QStringLiteral("DR_ZKRvPoradku")));
    // The three numbers come from three columns of the SM row: Cislo_SLHP gives 1, Cislo_Slhp186
    // gives 2 and NKOD gives 1 out of " 1". The differing 2 shows that the columns are not mixed
    // up.
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("Cislo_SLHP96")), 1);
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("Cislo_SLHP186")), 2);
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("DR_KOD")), 1);  // blanks removed

    // Beech has no German abbreviation: its German name stands in.
    d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QStringLiteral("BK"));
    EXPECT_EQ(
        d->GetPropertyStringByName(QStringLiteral("Zkratka_nebo_Nazev_nemecky")), QStringLiteral("Rotbuche"));
    // The BK row holds "x54", so a letter in front of the digits does not prevent the number from
    // being read.
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("Cislo_SLHP186")), 54);

    // Dead standing trees read as SOJ / SOL and every companion follows.
    d->SetPropertyLongIntByName(QStringLiteral("PROC_SOUS"), 100);
    // The stored code is still BK. With PROC_SOUS at 100 a hardwood reads as SOL, and the name is
    // then taken from the SOL row, not from the beech row.
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_ZKR")), QStringLiteral("SOL"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_NAZ")), U("souše listnatá"));
    // PROC_SOUS stays at 100, so storing a softwood code now gives SOJ, and DR_KOD gives 98 from
    // the NKOD column of the SOJ row.
    d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QStringLiteral("SM"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_ZKR")), QStringLiteral("SOJ"));
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("DR_KOD")), 98);
}

// A species the list does not hold gets failure texts, and DR_KOD marks it
// with -1, the "not in the list" value, never a number a species could have.
TEST_F(CodeTexts, UnknownSpeciesGivesFailureTextsAndTheNotInListMark)
{
    TDrevina* d = Species(QStringLiteral("XY"));
    // The failure text is the mark "*zz2*" followed by the code looked for, so a grid shows which
    // code was not found.
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_NAZ")), QStringLiteral("*zz2*XY"));
    EXPECT_FALSE(d->GetPropertyBooleanByName(QStringLiteral("DR_ZKRvPoradku")));
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("DR_KOD")), -1);
    // The failure values differ by property: for the same unknown species DR_KOD gives -1,
    // Cislo_SLHP186 gives 0, and ReadCislo_SLHP96 throws.
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("Cislo_SLHP186")), 0);
    // A failure text is no number of the list.
    EXPECT_THROW(ReadCislo_SLHP96(d, {}), Exception);
    // An alder whose list row holds no number.
    d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), QStringLiteral("OL"));
    // The OL row is found, but its NKOD is "x". A row without a usable number thus gives the same
    // -1 as a missing row.
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("DR_KOD")), -1);
    EXPECT_THROW(ReadCislo_SLHP96(d, {}), Exception);
    // A list that cannot be reached is another failure: a message and 1.
    GlobalniCiselnik()->Set(TCodeList::TB_DrevCis, TMujTFDQueryTTable());
    // Messages from the earlier reads are dropped, so the one found below can only come from
    // reading DR_KOD without the species list.
    ui.clear();
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("DR_KOD")), 1);
    EXPECT_FALSE(Messages().filter(QStringLiteral(" není v pořádku.")).isEmpty());
}

// Dead standing trees read as SOJ or SOL by the same softwood rule that the
// bark conversion uses, and Jehlicnaty says the same: the three never
// disagree, also for codes a hand-kept list of conifers would misplace
// (maple JV, the spruces SME and JX, yew TS, the pine BKS, synonyms).
TEST_F(CodeTexts, SoftwoodSplitFollowsTheBarkConversionsRule)
{
    // The table pairs codes that look alike but fall on different sides: BK is a hardwood while
    // BKS and BOK are softwoods, and SOJ and SOL differ in the last letter. XY, which is in no
    // list here, counts as a hardwood.
    const struct {
        const char* code;
        bool softwood;
    } cases[] = {
        {"SM", true},
        {"SME", true},
        {"JX", true},
        {"JD", true},
        {"DG", true},
        {"BKS", true},
        {"MD", true},
        {"MDJ", true},
        {"BOK", true},
        {"SOJ", true},
        {"BK", false},
        {"JV", false},
        {"TS", false},
        {"KOS", false},
        {"SOL", false},
        {"DB", false},
        {"XY", false},
    };
    TDrevina* d = Species(QStringLiteral("SM"));
    // Set once for the whole loop. It makes DR_ZKR read as SOJ or SOL whatever code is stored,
    // which is how the split becomes visible.
    d->SetPropertyLongIntByName(QStringLiteral("PROC_SOUS"), 100);
    for (const auto& c : cases) {
        const QString code = QLatin1String(c.code);
        d->SetPropertyStringByName(QStringLiteral("DR_ZKR"), code);
        // 100 x 0.90909 is 90.909 and rounds to 91, so the result 91 identifies the softwood
        // factor. The volume 100 is large enough for the two factors to give different whole
        // numbers.
        const bool barkSoftwood = ConvertToUnderBark(100, code) == 91;  // x 0.90909 for softwoods
        EXPECT_EQ(barkSoftwood, c.softwood) << c.code;
        EXPECT_EQ(d->GetPropertyBooleanByName(QStringLiteral("Jehlicnaty")), c.softwood) << c.code;
        // A mismatch here while the two checks above pass would mean that the reading of dead
        // trees has its own idea of softwood. The code is streamed into the failure text because
        // all rows share these lines.
        EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_ZKR")),
            c.softwood ? QStringLiteral("SOJ") : QStringLiteral("SOL"))
            << c.code;
    }
    // An afforestation row answers by its species the same way.
    TEtaz* storey = Stand()->PorostniSkupina()->Etaz();
    // The row is created as JV, but the loop overwrites ZAL_DR before each read, so the starting
    // species has no effect on the results.
    storey->ZalesneniMN()->SetNovyPrvek(QStringLiteral("JV"));
    TZalesneni* z = storey->Zalesneni();
    for (const auto& c : cases) {
        z->SetPropertyStringByName(QStringLiteral("ZAL_DR"), QLatin1String(c.code));
        EXPECT_EQ(z->GetPropertyBooleanByName(QStringLiteral("Jehlicnaty")), c.softwood) << c.code;
        // The row offers the answer under two property names, and both are held to the same table.
        EXPECT_EQ(z->GetPropertyBooleanByName(QStringLiteral("Jehlicnaty_ZAL")), c.softwood) << c.code;
    }
}

// The names of the site codes and regions, and the site series of a group.
TEST_F(CodeTexts, SiteAndRegionNames)
{
    // SetUp does not provide these five lists, so the test adds them before any name is read.
    List(TCodeList::TB_LT, "Cis_LT.db", {Text("Kod", 4), Text("POPIS")}, {{"5B1", "svěží bučina"}});
    List(TCodeList::TB_SLT, "Cis_SLT.db", {Text("Kod", 4), Text("POPIS")}, {{"5B", "svěží"}});
    List(TCodeList::TB_LVS, "CIS_LVS.DB", {Text("Kod", 4), Text("POPIS")}, {{"5", "jedlobukový"}});
    List(TCodeList::TB_LeOb98, "Cis_LeOb.db", {Text("Kod", 4), Text("POPIS")}, {{"16", "16-Českomoravská"}});
    List(TCodeList::TB_Podob, "Cis_Podob.db", {Text("Kod", 4), Text("POPIS")},
        {{" a", "podoblast a"}});  // one-letter codes are kept after a blank
    // The species itself plays no part here. The call is needed for the stand and the stand group
    // it builds.
    Species(QStringLiteral("SM"));
    TPorost* p = Stand();
    TPorostniSkupina* g = p->PorostniSkupina();
    g->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("5B1"));
    g->SetPropertyStringByName(QStringLiteral("SLT"), QStringLiteral("5B"));
    // LVS is stored as a number while the list key is the text "5", so this also covers the step
    // from number to key.
    g->SetPropertyLongIntByName(QStringLiteral("LVS"), 5);
    p->SetPropertyStringByName(QStringLiteral("LES_OBL"), QStringLiteral("16"));
    // Stored as "a", while the list key is " a". The name is found only if the lookup puts the
    // blank in front.
    p->SetPropertyStringByName(QStringLiteral("LES_PODOBL"), QStringLiteral("a"));
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("LT_nazev")), U("svěží bučina"));
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("SLT_nazev")), U("svěží"));
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("LVS_Nazev")), U("jedlobukový"));
    // The series is the second character of SLT: "5B" gives "B". With only "5" stored there is no
    // second character, and the result below is empty.
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("STAN_RADA")), QStringLiteral("B"));
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("LES_OBL_nazev")), U("16-Českomoravská"));
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("LES_PODOBL_nazev")), U("podoblast a"));
    // A series shorter than two characters (SLT reads the forest type's start
    // then, so that is cleared too).
    g->SetPropertyStringByName(QStringLiteral("SLT"), QStringLiteral("5"));
    g->SetPropertyStringByName(QStringLiteral("LT"), QStringLiteral("5"));
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("STAN_RADA")), QString());
}

// IMISE_nazev is the description of the pollution zone in the
// pollution-zone list; outside a SQLite unit the zone "0/1" is keyed "01".
TEST_F(CodeTexts, PollutionZoneNameFromItsCodeList)
{
    // The rows "01" and "0/1" have different texts on purpose, so the text that comes back tells
    // which of the two keys was used.
    List(TCodeList::TB_imise98, "IMISE.DB", {Text("Kod", 3), Text("POPIS")},
        {{"0", "bez poškození"}, {"01", "poškození 0 až 1"}, {"2", "střední poškození"},
            {"0/1", "jen v SQLite"}});
    TDrevina* d = Species(QStringLiteral("SM"));
    // Each row gives a stored zone and the text expected for each kind of unit. Only the zones "0
    // 1" and "01" differ between the two columns, and the unknown "3a" gives the failure text in
    // both.
    const struct {
        const char* zone;
        const char* paradox;
        const char* sqlite;
    } cases[] = {
        {"2", "střední poškození", "střední poškození"},
        {"", "bez poškození", "bez poškození"},  // an empty zone reads "0"
        {"0 1", "poškození 0 až 1", "jen v SQLite"},
        {"01", "poškození 0 až 1", "jen v SQLite"},
        {"3a", "*zz2*3a", "*zz2*3a"},
    };
    // The kind is set on the species once per round, before its zones are stored, so that both
    // storing and reading take place under that kind.
    for (TTypDatLHP kind : {vyr98, DBlite}) {
        d->SetTypDatLHP(kind);
        for (const auto& c : cases) {
            d->SetPropertyStringByName(QStringLiteral("IMISE"), QString::fromUtf8(c.zone));
            EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("IMISE_nazev")),
                U(kind == DBlite ? c.sqlite : c.paradox))
                << c.zone << " " << int(kind);
        }
    }
}

TEST_F(CodeTexts, TableOfCodeTexts)
{
    // The records are shared by all rows of the table below and keep what earlier rows stored. A
    // new row should therefore set the property it depends on.
    TDrevina* d = Species(QStringLiteral("SM"));
    TPorost* p = Stand();
    TPorostniSkupina* g = p->PorostniSkupina();
    TEtaz* e = g->Etaz();
    p->BezlesiMN()->SetNovyPrvek(QStringLiteral("1"));
    TBezlesi* b = p->Bezlesi();
    // The damage is added to the storey's current species, which is the same object as d, so
    // d->Poskozeni() finds it on the next line.
    e->Drevina()->PoskozeniMN()->SetNovyPrvek(QStringLiteral("12"));
    TPoskozeni* damage = d->Poskozeni();
    // The damage row of the table sets nothing and relies on this value: code 12 has to give the
    // text of the list key "12".
    damage->SetPropertyLongIntByName(QStringLiteral("POSKOZ_D"), 12);

    const struct {
        TElement* record;
        const char* setProp;  // nullptr: nothing set
        const char* setText;  // a text column
        // Used only when setText is null. An empty setText still counts as a text, and that is how
        // the second GEN_KLAS row clears the "b" stored by the row before it.
        qint32 setNumber;     // else a number column
        // For NP_KOD 0 the two readers differ: NP_Nazev gives the text of the list row "0", while
        // NP_Nazev_QFV stays empty. For code 3 they agree.
        const char* readProp;
        const char* expected;
    } cases[] = {
        {b, "BZL_DRUH", "b", 0, "BZL_DRUH_nazev", "nezalesněná plocha"},  // letter case ignored
        {b, "BZL_DRUH", " A ", 0, "BZL_DRUH_nazev", "holina"},            // trimmed
        {b, "BZL_DRUH", "Q", 0, "BZL_DRUH_nazev", "*zz2*Q"},
        {p, "MAJ_DRUH", nullptr, 2, "MAJ_DR_NAZ", "obecní"},
        {p, "MAJ_DRUH", nullptr, 7, "MAJ_DR_NAZ", "*zz2*7"},
        {g, "NP_KOD", nullptr, 3, "NP_Nazev", "Šumava"},
        {g, "NP_KOD", nullptr, 3, "NP_Nazev_QFV", "Šumava"},
        {g, "NP_KOD", nullptr, 0, "NP_Nazev", "mimo národní park"},
        {g, "NP_KOD", nullptr, 0, "NP_Nazev_QFV", ""},
        {g, "HOSP_ZP", nullptr, 3, "HOSP_ZP_Nazev", "holosečný"},
        {e, "HOSP_TV", "v ", 0, "HOSP_TV_nazev", "vysoký les"},
        {damage, nullptr, nullptr, 0, "POSKOZ_D_nazev", "loupání zvěří"},
        {d, "GEN_KLAS", "b", 0, "GEN_KLAS_nazev", "identifikovaný zdroj"},
        {d, "GEN_KLAS", "", 0, "GEN_KLAS_nazev", ""},  // age 50 of a spruce: no class, no lookup
        {d, "DR_PUVOD", "  ", 0, "DR_PUVOD_nazev", ""},
    };
    // Each round stores at most one value, by text or by number, and then reads the companion
    // text.
    for (const auto& c : cases) {
        if (c.setProp && c.setText)
            c.record->SetPropertyStringByName(QLatin1String(c.setProp), U(c.setText));
        else if (c.setProp)
            c.record->SetPropertyLongIntByName(QLatin1String(c.setProp), c.setNumber);
        // The std::to_string temporary lives until the end of the whole statement, so the pointer
        // streamed into the failure text is still valid when it is used.
        EXPECT_EQ(c.record->GetPropertyStringByName(QLatin1String(c.readProp)), U(c.expected))
            << c.readProp << " after " << (c.setProp ? c.setProp : "-") << " = "
            << (c.setText ? c.setText : std::to_string(c.setNumber).c_str());
    }
}

TEST_F(CodeTexts, KindInOrderAndGeneticClass)
{
    // Age 61 is the lowest at which a spruce gets class C without a stored letter. Lowering the
    // storey to 60 further down takes the class away again.
    TDrevina* d = Species(QStringLiteral("SM"), 61);
    TPorost* p = Stand();
    p->BezlesiMN()->SetNovyPrvek(QStringLiteral("1"));
    TBezlesi* b = p->Bezlesi();
    b->SetPropertyStringByName(QStringLiteral("BZL_DRUH"), QStringLiteral("A"));
    EXPECT_TRUE(b->GetPropertyBooleanByName(QStringLiteral("BZL_DRUHVPoradku")));
    b->SetPropertyStringByName(QStringLiteral("BZL_DRUH"), QStringLiteral("Z"));
    // "Z" has no row in the list of kinds, so the check fails.
    EXPECT_FALSE(b->GetPropertyBooleanByName(QStringLiteral("BZL_DRUHVPoradku")));
    // The list holds a blank key with an empty text: a blank kind is in order.
    b->SetPropertyStringByName(QStringLiteral("BZL_DRUH"), QString());
    EXPECT_TRUE(b->GetPropertyBooleanByName(QStringLiteral("BZL_DRUHVPoradku")));

    // Genetic class: a stored letter wins (upper-cased); else by age and species.
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("GEN_KLAS")), QStringLiteral("C"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("GEN_KLAS_nazev")), U("kvalifikovaný zdroj"));
    // The age belongs to the storey and not to the species, so GEN_KLAS has to change although
    // nothing was stored on d itself.
    d->OwnerEtaz()->SetPropertyLongIntByName(QStringLiteral("VEK"), 60);
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("GEN_KLAS")), QString());
    d->SetPropertyStringByName(QStringLiteral("GEN_KLAS"), QStringLiteral("b"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("GEN_KLAS")), QStringLiteral("B"));
    // The limits depend on the species and are tested on both sides: alder gets the class at 31
    // and not at 30, Douglas fir at 41 and not at 40.
    EXPECT_EQ(GeneticClass(QString(), QStringLiteral("OL"), 31), QStringLiteral("C"));
    EXPECT_EQ(GeneticClass(QString(), QStringLiteral("OL"), 30), QString());
    EXPECT_EQ(GeneticClass(QString(), QStringLiteral("DG"), 41), QStringLiteral("C"));
    EXPECT_EQ(GeneticClass(QString(), QStringLiteral("DG"), 40), QString());
    // "x" is not taken as a stored class, so age and species decide as if nothing were stored, and
    // a spruce of 61 gives "C".
    EXPECT_EQ(GeneticClass(QStringLiteral("x"), QStringLiteral("SM"), 61), QStringLiteral("C"));
}

TEST_F(CodeTexts, CaseOfTheAbbreviationMattersOnlyToTheCheck)
{
    // The key setter upper-cases; an abbreviation stored otherwise (read
    // from a table as it stands) is told apart by the check only.
    TDrevina* d = Species(QStringLiteral("SM"));
    // Writing to the text store directly goes past the property setter, which would have turned
    // "sm" into "SM".
    d->Texts().Set(TDrevina_FDR_ZKR, QStringLiteral("sm"));
    EXPECT_FALSE(d->GetPropertyBooleanByName(QStringLiteral("DR_ZKRvPoradku")));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_NAZ")), U("smrk ztepilý"));
}

TEST_F(CodeTexts, FormsOfDesignationsAndCodes)
{
    TDrevina* d = Species(QStringLiteral("SM"));
    TPorost* p = Stand();
    TPorostniSkupina* g = p->PorostniSkupina();
    // For each stored PSK the table gives the two forms read from it. TYP_POR keeps the leading
    // number ("2 c" gives "2") or the letter if there is no number, and STP is the whole mark
    // without blanks ("2c").
    const struct {
        const char* psk;
        const char* typ;
        const char* stp;
    } marks[] = {{"1b", "1", "1b"}, {"a", "a", "a"}, {"2 c", "2", "2c"}, {"  ", "", ""}};
    for (const auto& m : marks) {
        // Stored directly, so that the blanks in "2 c" and "  " reach the readers unchanged.
        g->Texts().Set(TPorostniSkupina_FPSK, QLatin1String(m.psk));
        EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("TYP_POR")), QLatin1String(m.typ)) << m.psk;
        EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("STP")), QLatin1String(m.stp)) << m.psk;
    }
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("TVL")), QStringLiteral("1"));
    g->SetPropertyStringByName(QStringLiteral("DAN"), QStringLiteral("ab"));
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("DAN")), QStringLiteral("AB"));

    // Both the leading and the inner blank go, and the letter is upper-cased: " a 1" reads "A1".
    p->SetPropertyStringByName(QStringLiteral("PAS_OHR"), QStringLiteral(" a 1"));
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("PAS_OHR")), QStringLiteral("A1"));

    TEtaz* e = g->Etaz();
    // The leading blank is skipped and reading stops at the first non-digit, so " 45x" gives 45.
    // With no digits at all, as in "x", the result is 0.
    e->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral(" 45x"));
    EXPECT_EQ(e->GetPropertyLongIntByName(QStringLiteral("HSi")), 45);
    e->SetPropertyStringByName(QStringLiteral("HS"), QStringLiteral("x"));
    EXPECT_EQ(e->GetPropertyLongIntByName(QStringLiteral("HSi")), 0);

    // At most the first three characters are kept, so "16a1" gives "16a" and the shorter "16"
    // comes back whole.
    d->SetPropertyStringByName(QStringLiteral("GEN_PUVOD_OBLAST"), QStringLiteral("16a1"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("GEN_PUVOD_OBLAST_ZKR")), QStringLiteral("16a"));
    d->SetPropertyStringByName(QStringLiteral("GEN_PUVOD_OBLAST"), QStringLiteral("16"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("GEN_PUVOD_OBLAST_ZKR")), QStringLiteral("16"));

    // Only the capital "V" stands for 99. Other text that does not start with a digit gives 0, so
    // "x1" is not read as 1.
    const struct {
        const char* stored;
        qint32 value;
    } vyb[] = {{"V", 99}, {"v", 0}, {"12", 12}, {"", 0}, {"x1", 0}};
    for (const auto& v : vyb) {
        d->SetPropertyStringByName(QStringLiteral("VYB_STR"), QLatin1String(v.stored));
        EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("VYB_STRInt")), v.value) << v.stored;
    }
    // The number form can be written too, and it lands in the text column as "7".
    d->SetPropertyLongIntByName(QStringLiteral("VYB_STRInt"), 7);
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("VYB_STR")), QStringLiteral("7"));
}

TEST_F(CodeTexts, PrintOption)
{
    // The codes are 1 for NETISKNOUT, 0 for tisknout and 2 for an empty text.
    EXPECT_EQ(ParsePrintOption(QStringLiteral("NETISKNOUT")), 1);
    EXPECT_EQ(ParsePrintOption(QStringLiteral("tisknout")), 0);
    EXPECT_EQ(ParsePrintOption(QString()), 2);
    // The starting text shows that an unknown option such as 5 leaves the string alone instead of
    // clearing it.
    QString s = QStringLiteral("beze změny");
    PrintOptionToString(5, s);
    EXPECT_EQ(s, U("beze změny"));
    PrintOptionToString(2, s);
    EXPECT_EQ(s, QStringLiteral("podle dat"));
    // The way there and back: the text written for option 1 has to parse to 1 again.
    PrintOptionToString(1, s);
    EXPECT_EQ(ParsePrintOption(s), 1);
}

TEST_F(CodeTexts, MissingCodeListGivesEmptyTextAndOneProtocolLine)
{
    TDrevina* d = Species(QStringLiteral("SM"));
    TPorost* p = Stand();
    // No table for the origin list and the pollution-zone list.
    d->SetPropertyStringByName(QStringLiteral("DR_PUVOD"), QStringLiteral("A"));
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_PUVOD_nazev")), QString());
    // The read is repeated on purpose. It gives the same empty text but must add no second message
    // for the list.
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_PUVOD_nazev")), QString());
    // A second absent list, to show that the limit of one message holds for each list and not for
    // the whole program.
    p->SetPropertyStringByName(QStringLiteral("SDR_POR"), QStringLiteral("1"));
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("SDR_POR_nazev")), QString());
    const QStringList m = Messages();
    // ASSERT and not EXPECT, because the next lines index m[0] and m[1] and would run past the end
    // of a shorter list.
    ASSERT_EQ(m.size(), 2) << m.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m[0].contains(QStringLiteral("TB_puvod")));
    EXPECT_TRUE(m[1].contains(QStringLiteral("TB_sdr_por")));

    // Without the species list the checks have nothing to hold against.
    GlobalniCiselnik()->Set(TCodeList::TB_DrevCis, TMujTFDQueryTTable());
    EXPECT_EQ(d->GetPropertyStringByName(QStringLiteral("DR_NAZ")), QString());
    // With no list to compare against, the code counts as being in order, and Cislo_SLHP96 gives 0
    // without throwing. This differs from a species that a present list does not hold.
    EXPECT_TRUE(d->GetPropertyBooleanByName(QStringLiteral("DR_ZKRvPoradku")));
    EXPECT_EQ(d->GetPropertyLongIntByName(QStringLiteral("Cislo_SLHP96")), 0);
}

}  // namespace
