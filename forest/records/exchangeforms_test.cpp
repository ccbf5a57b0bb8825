// Exchange forms of record fields, read and written by property name as the
// exchange readers and writers do.
#include "forest/records/exchangeforms.h"

#include "core/text/textutils.h"
#include "forest/codes/ciselnik.h"
#include "forest/codes/ciselniktb.h"
#include "forest/codes/codelistfixtures_test.h"
#include "forest/records/records.h"
#include "forest/records/stock.h"
#include "platform/paths/rootpaths.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <memory>

using namespace dx::xchg;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

namespace {

// Literals are read as UTF-8, because messages and list names in the tests carry Czech letters.
QString S(const char* t) { return QString::fromUtf8(t); }

// Records of a process whose code lists never announced their facade.
class NoCodeListLinks {
public:
    // The initialiser saves the links before the body replaces them with empty ones, so the
    // destructor can put the real ones back even when a test stops at a failed ASSERT.
    NoCodeListLinks() : m_saved(ForestCodeListLinks()) { SetForestCodeListLinks(TForestCodeListLinks {}); }
    ~NoCodeListLinks() { SetForestCodeListLinks(m_saved); }
    NoCodeListLinks(const NoCodeListLinks&) = delete;
    NoCodeListLinks& operator=(const NoCodeListLinks&) = delete;

private:
    TForestCodeListLinks m_saved;
};

// Each test gets a fresh unit with one compartment and builds the stands, groups and storeys it
// needs through the helpers. Values are set and read by property name, so the column routines are
// exercised and not just the functions behind them.
class ExchangeForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestRecordClasses();
        // The current unit and the bark setting are reached through free functions and outlive a
        // fixture, so they are put into a known state before each test.
        SetCurrentForestUnit(nullptr);
        SetStockUnderBark(false);
        // Compartment() relies on this element having become the current one of the unit.
        lhc->OddeleniMN()->SetNovyPrvek(S("1"));
    }

    TOddeleni* Compartment() { return lhc->Oddeleni(); }
    // Finds or creates: a second call with the same marks returns the same stand, so two groups
    // can be put side by side in one stand. The result is looked up by name, not taken from the
    // current element.
    TPorost* Stand(const char* sub, const char* mark)
    {
        TOddeleni* o = Compartment();
        if (!o->DilecJmenem(S(sub))) o->DilecMN()->SetNovyPrvek(S(sub));
        TDilec* d = o->DilecJmenem(S(sub));
        if (!d->PorostJmenem(S(mark))) d->PorostMN()->SetNovyPrvek(S(mark));
        return d->PorostJmenem(S(mark));
    }
    // Unlike Stand, this adds a group on every call and returns it through Current(), which works
    // because the element just added is the current one. Keep the pointer; the group is not looked
    // up again by its mark.
    static TPorostniSkupina* Group(TPorost* p, const char* mark)
    {
        p->PorostniSkupinaMN()->SetNovyPrvek(S(mark));
        return p->PorostniSkupinaMN()->Current();
    }
    static TEtaz* Storey(TPorostniSkupina* g, const char* mark)
    {
        g->EtazMN()->SetNovyPrvek(S(mark));
        return g->EtazMN()->Current();
    }
    static QString Text(TElement* e, const char* name) { return e->GetPropertyStringByName(S(name)); }
    static void Set(TElement* e, const char* name, const QString& v)
    {
        e->SetPropertyStringByName(S(name), v);
    }

    QStringList Messages() const { return ui.texts(Interaction::Kind::Message); }

    // The order of these three members matters. They are destroyed in reverse, so the unit goes
    // first, while the headless user interface is still installed and able to take a message.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
};

// The program's decimal comma, the Czech default locale and, where the
// system has one, a C library locale with a comma, for the life of a scope.
class CommaLocale {
public:
    CommaLocale() : m_separator(DecimalSeparator()), m_locale(QLocale())
    {
        SetDecimalSeparator(QLatin1Char(','));
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        // With a null locale name setlocale only reports the setting. The text is copied into a
        // string at once, because a later setlocale call may overwrite the buffer it returned.
        if (const char* old = std::setlocale(LC_NUMERIC, nullptr)) m_numeric = old;
        // Stops at the first locale the system knows. When none is installed the C library setting
        // stays as it was, and the scope still changes the program separator and the Qt default
        // locale.
        for (const char* name : {"cs_CZ.UTF-8", "cs_CZ.utf8", "de_DE.UTF-8", "de_DE.utf8"})
            if (std::setlocale(LC_NUMERIC, name)) break;
    }
    ~CommaLocale()
    {
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
        QLocale::setDefault(m_locale);
        SetDecimalSeparator(m_separator);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    QChar m_separator;
    QLocale m_locale;
    // Used for the restore when the query in the constructor gives no name.
    std::string m_numeric = "C";
};

// The number forms of the storey and the unit: two places, some rounded
// first (halves to even), with a point whatever the locale.
TEST_F(ExchangeForms, NumberFormsUseAPointAndTwoPlaces)
{
    const struct {
        double value;
        const char* rounded;  // TV_P_XML, TO_P_XML, PRO_P_XML
        // A null entry leaves the row out of the plain two-place check; it is used for the exact
        // halves, where only the rounded forms have a fixed expectation here.
        const char* plain;    // TVYB_P_XML, MVYCH_DO40_XML, VYCH_DO40_XML
    } cases[] = {
        {0.125, "0.12", nullptr},  // the halved hundredth goes to the even neighbour
        {0.375, "0.38", nullptr},
        {2, "2.00", "2.00"},
        {1.5, "1.50", "1.50"},
        {0, "0.00", "0.00"},
        {12.3456, "12.35", "12.35"},
        {-0.5, "-0.50", "-0.50"},
    };
    TEtaz* e = Storey(Group(Stand("a", "1"), "1"), "1");
    // The first pass runs in the settings of the process and the second under a decimal comma. The
    // expected texts are the same for both, which shows that no locale reaches the exchange form.
    for (int pass = 0; pass < 2; ++pass) {
        // Held by a pointer so that the scope can be opened conditionally and still closes at the
        // end of the pass.
        std::unique_ptr<CommaLocale> comma;
        if (pass == 1) comma = std::make_unique<CommaLocale>();
        for (const auto& c : cases) {
            for (const char* name : {"TV_P", "TO_P", "PRO_P"}) {
                // The number goes in through the stored field and comes back through the "_XML"
                // column. 0.125, 0.375 and 0.625 are exact in binary, so they are true halves:
                // 12.5 hundredths become 12, 37.5 become 38.
                e->SetPropertyFloatByName(S(name), c.value);
                EXPECT_EQ(Text(e, qPrintable(S(name) + S("_XML"))), S(c.rounded)) << name << " " << c.value;
            }
            if (!c.plain) continue;
            e->SetPropertyFloatByName(S("TVYB_P"), c.value);
            EXPECT_EQ(Text(e, "TVYB_P_XML"), S(c.plain)) << c.value;
            lhc->SetPropertyFloatByName(S("MVYCH_DO40"), c.value);
            lhc->SetPropertyFloatByName(S("VYCH_DO40"), c.value);
            EXPECT_EQ(Text(lhc.get(), "MVYCH_DO40_XML"), S(c.plain)) << c.value;
            EXPECT_EQ(Text(lhc.get(), "VYCH_DO40_XML"), S(c.plain)) << c.value;
        }
        EXPECT_EQ(TwoPlaces(1234.5), S("1234.50"));
        EXPECT_EQ(RoundedTwoPlaces(0.625), S("0.62"));
    }
}

// Writing takes a point or a comma; a text that is no number gives 0; the
// blank-free forms ignore blanks.
TEST_F(ExchangeForms, NumberFormsReadLenientlyWhenWritten)
{
    const struct {
        const char* text;
        // Rows with this flag skip the TV_P, TO_P and PRO_P columns, so the number in their
        // lenient column is not compared with anything.
        bool blanks;      // the blank-free forms only
        double lenient;   // TV_P_XML, TO_P_XML, PRO_P_XML
        double noBlanks;  // TVYB_P_XML, MVYCH_DO40_XML, VYCH_DO40_XML
    } cases[] = {
        {"1.5", false, 1.5, 1.5},
        {"1,5", false, 1.5, 1.5},
        {"abc", false, 0, 0},
        {"", false, 0, 0},
        {"-0,25", false, -0.25, -0.25},
        {"1 234.5", true, 0, 1234.5},
        {" 2 , 25 ", true, 0, 2.25},
    };
    TEtaz* e = Storey(Group(Stand("a", "1"), "1"), "1");
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<CommaLocale> comma;
        if (pass == 1) comma = std::make_unique<CommaLocale>();
        for (const auto& c : cases) {
            for (const char* name : {"TV_P", "TO_P", "PRO_P"}) {
                if (c.blanks) continue;
                // The field starts at 9, a value no row expects. A result of 0 for "abc" or an
                // empty text therefore proves that the write took place and did not just leave the
                // field alone.
                e->SetPropertyFloatByName(S(name), 9);
                Set(e, qPrintable(S(name) + S("_XML")), S(c.text));
                EXPECT_DOUBLE_EQ(e->GetPropertyFloatByName(S(name)), c.lenient) << name << " " << c.text;
            }
            e->SetPropertyFloatByName(S("TVYB_P"), 9);
            // Blanks are dropped before the text is read, inside the number too: " 2 , 25 "
            // becomes "2,25" and gives 2.25.
            Set(e, "TVYB_P_XML", S(c.text));
            EXPECT_DOUBLE_EQ(e->GetPropertyFloatByName(S("TVYB_P")), c.noBlanks) << c.text;
            for (const char* name : {"MVYCH_DO40", "VYCH_DO40"}) {
                lhc->SetPropertyFloatByName(S(name), 9);
                Set(lhc.get(), qPrintable(S(name) + S("_XML")), S(c.text));
                EXPECT_DOUBLE_EQ(lhc->GetPropertyFloatByName(S(name)), c.noBlanks) << name << " " << c.text;
            }
        }
    }
}

TEST_F(ExchangeForms, StoreyAndStandGroupMarks)
{
    TPorostniSkupina* g = Group(Stand("a", "1"), "1");
    TEtaz* e = Storey(g, "2");
    // The storey was created as "2", so the checks below can only pass when the write really
    // renames it.
    Set(e, "ETAZ_XML", S("1"));
    EXPECT_EQ(e->ETAZ(), S(" 1 "));  // normalised and padded to three characters
    EXPECT_EQ(Text(e, "ETAZ_XML"), S("1"));
    EXPECT_EQ(g->EtazMN()->KratkeJmeno(e), S(" 1 "));  // renamed through the key
    // The exchange text has no blanks even where the written mark had one between its characters.
    Set(e, "ETAZ_XML", S("1 a"));
    EXPECT_EQ(Text(e, "ETAZ_XML"), S("1a"));

    Set(g, "PSK_XML", S("2"));
    EXPECT_EQ(g->PSK(), S(" 2 "));
    EXPECT_EQ(Text(g, "PSK_XML"), S("2"));
    // The stored key keeps its padding to three characters; only the exchange form drops it. A
    // lookup by the key must therefore use the padded text.
    EXPECT_EQ(Text(g, "PSK"), S(" 2 "));
}

// The forest type and zone fall back on the stand's prevailing ones, then
// on the compartment's.
TEST_F(ExchangeForms, ForestTypeAndZoneFallBackOnStandAndCompartment)
{
    TPorost* p = Stand("a", "1");
    TPorostniSkupina* g = Group(p, "1");
    // With no forest type anywhere in the compartment the fallback ends in an empty text and zone
    // 0, not in an error.
    EXPECT_EQ(Text(g, "LT_XML"), QString());
    EXPECT_EQ(g->GetPropertyLongIntByName(S("LVS_XML")), 0);

    // This group stands in another stand of the same compartment. The stand of g still has no type
    // of its own, so the answer for g comes from the compartment; the zone 7 agrees with the
    // leading digit of 7M1.
    TPorostniSkupina* elsewhere = Group(Stand("b", "1"), "1");
    Set(elsewhere, "LT", S("7M1"));
    EXPECT_EQ(Text(g, "LT_XML"), S("7M1"));
    EXPECT_EQ(g->GetPropertyLongIntByName(S("LVS_XML")), 7);

    // A type inside the stand of g now goes before the one found in the compartment, so 5S1
    // replaces 7M1.
    TPorostniSkupina* sibling = Group(p, "2");
    Set(sibling, "LT", S("5S1"));
    EXPECT_EQ(Text(g, "LT_XML"), S("5S1"));
    EXPECT_EQ(g->GetPropertyLongIntByName(S("LVS_XML")), 5);

    // Once the group has its own type no fallback is used for LT_XML, and the lower-case letter
    // reads back in upper case.
    Set(g, "LT", S("6k2"));
    EXPECT_EQ(Text(g, "LT_XML"), S("6K2"));
    // Its own series now counts in the stand: 6 met first at equal areas.
    EXPECT_EQ(g->GetPropertyLongIntByName(S("LVS_XML")), 6);
    // Writing LVS_XML stores LVS itself. From then on the stored 3 answers and the prevailing zone
    // 6 no longer counts.
    g->SetPropertyLongIntByName(S("LVS_XML"), 3);
    EXPECT_EQ(g->GetPropertyLongIntByName(S("LVS")), 3);
    EXPECT_EQ(g->GetPropertyLongIntByName(S("LVS_XML")), 3);
}

TEST_F(ExchangeForms, CadastralAreaCodes)
{
    TPorost* p = Stand("a", "1");
    TPorostniSkupina* g = Group(p, "1");
    // A code of 0 means none and reads as an empty text, not as "0".
    EXPECT_EQ(Text(g, "KU_KOD_xml"), QString());
    // Only the digits are taken, in their order: "61 2a3" gives 6123. No list exists in the unit
    // yet, so this also covers a write that has nothing to register.
    Set(g, "KU_KOD_xml", S("61 2a3"));
    EXPECT_EQ(g->GetPropertyLongIntByName(S("KU_KOD")), 6123);
    EXPECT_EQ(Text(g, "KU_KOD_xml"), S("6123"));
    EXPECT_EQ(Text(g, "KATUZE_KOD"), S("6123"));
    // A text without a digit clears the code to 0. KATUZE_KOD is a second name for the same field,
    // so a write through it shows in KU_KOD.
    Set(g, "KATUZE_KOD", S("x"));
    EXPECT_EQ(g->GetPropertyLongIntByName(S("KU_KOD")), 0);

    // The unit's in-memory cadastral list learns each code once.
    auto* lists = new TOwnerEntity();
    // The cadastral list is found by its name inside the unit. It is put in only here, after the
    // writes that have to work without it.
    lists->SetName(S("CiselKavra"));
    lhc->AddElement(lists);
    auto* cadastral = new TLesniMnozina();
    // The element class is given before any code is written, since registering a code adds a new
    // element to this list.
    cadastral->FClass = &TKategorie1::StaticClass();
    cadastral->SetName(S("katastryMN"));
    lists->AddElement(cadastral);

    p->BezlesiMN()->SetNovyPrvek(S("1"));
    p->JinyPozemekMN()->SetNovyPrvek(S("1"));
    p->OstatniMN()->SetNovyPrvek(S("1"));
    // One write on the stand has to reach all four kinds of areal record, so one of each was
    // created before it.
    Set(p, "KU_KODpor", S("700123"));
    for (TLesniPlosnyPrvek* r : std::initializer_list<TLesniPlosnyPrvek*> {
             g, p->BezlesiMN()->Current(), p->JinyPozemekMN()->Current(), p->OstatniMN()->Current()}) {
        // Stops the test before a null record would be used on the next line.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetPropertyLongIntByName(S("KU_KOD")), 700123) << r->GetName().toStdString();
    }
    // Four records wrote the same code, yet the list holds it once; a different code, written
    // below, adds the second element.
    EXPECT_EQ(cadastral->Count(), 1);
    EXPECT_NE(cadastral->prvekDleJmena(S("700123")), nullptr);
    Set(g, "KU_KOD_xml", S("700124"));
    EXPECT_EQ(cadastral->Count(), 2);
}

TEST_F(ExchangeForms, PollutionZoneSpeciesSelectionAndUnitHeader)
{
    TPorost* p = Stand("a", "1");
    // A lone "-" counts as no zone, also with blanks around it, and reads "D" like the empty text.
    // Real marks come back trimmed and in upper case.
    const struct {
        const char* stored;
        const char* xml;
    } zones[] = {{"", "D"}, {"-", "D"}, {" - ", "D"}, {"b", "B"}, {" a ", "A"}, {"C", "C"}};
    for (const auto& z : zones) {
        Set(p, "PAS_OHR", S(z.stored));
        EXPECT_EQ(Text(p, "PAS_OHR_XML"), S(z.xml)) << z.stored;
    }
    // The write goes to PAS_OHR unchanged; "D" is put in on reading only.
    Set(p, "PAS_OHR_XML", S("B"));
    EXPECT_EQ(Text(p, "PAS_OHR"), S("B"));

    // Only a lone "A", after trimming and upper-casing, is kept. "ANO" becomes "N" although it
    // begins with that letter.
    const struct {
        const char* written;
        const char* stored;
    } lho[] = {{"a", "A"}, {"A", "A"}, {" a ", "A"}, {"N", "N"}, {"ANO", "N"}, {"", "N"}, {"x", "N"}};
    for (const auto& c : lho) {
        Set(lhc.get(), "LHO", S(c.written));
        EXPECT_EQ(Text(lhc.get(), "LHO"), S(c.stored)) << c.written;
    }
    // Nothing has been stored yet, so the exchange form gives "0". KVORN_KOD, written next,
    // differs from the name of the exchange form only in case.
    EXPECT_EQ(Text(lhc.get(), "Kvorn_KOD"), S("0"));
    Set(lhc.get(), "KVORN_KOD", S("4711"));
    EXPECT_EQ(Text(lhc.get(), "Kvorn_KOD"), S("4711"));
    lhc->SetPropertyLongIntByName(S("ETAT_TO_XML"), 120);
    EXPECT_EQ(lhc->GetPropertyLongIntByName(S("ETAT_TO")), 120);
    lhc->SetPropertyLongIntByName(S("ETAT_TV_XML"), 80);
    EXPECT_EQ(lhc->GetPropertyLongIntByName(S("ETAT_TV_XML")), 80);

    TEtaz* e = Storey(Group(p, "1"), "1");
    e->DrevinaMN()->SetNovyPrvek(S("SM"));
    TDrevina* d = e->Drevina();
    // The mark "V" has the number 99 in the exchange form, digits stand for themselves, and an
    // empty or other text gives 0.
    const struct {
        const char* stored;
        qint32 xml;
    } selections[] = {{"V", 99}, {"12", 12}, {"", 0}, {"x", 0}};
    for (const auto& c : selections) {
        Set(d, "VYB_STR", S(c.stored));
        EXPECT_EQ(d->GetPropertyLongIntByName(S("VYB_STR_XML")), c.xml) << c.stored;
    }
    d->SetPropertyLongIntByName(S("VYB_STR_XML"), 7);
    EXPECT_EQ(Text(d, "VYB_STR"), S("7"));
}

// The natural forest type: as stored, "0" for "***", and derived from the
// exchange form of the forest type when blank or "0".
class ExchangeNaturalForestType : public ExchangeForms {
protected:
    void SetUp() override
    {
        ExchangeForms::SetUp();
        RegisterCodeListClasses();
        m_codes = std::make_unique<TestCodeLists>();
        // The rows are keyed by forest type and region together, so the stand needs LES_OBL 31 for
        // them to be found. 6Kx is missing from the second list on purpose, to cover a derived
        // code without a name.
        List(TCodeList::TB_PLT_LT, "PLT_LT.DB", "LT;PLO", {"LT", "PLO", "PLT"},
            {{"5B1", "31", "5Bs"}, {"6K1", "31", "6Kx"}});
        List(TCodeList::TB_PLT, "CIS_PLT.DB", "Kod", {"Kod", "POPIS"}, {{"5Bs", "bohatá buková"}});
    }
    void TearDown() override { m_codes.reset(); }
    void List(TCodeList list, const char* file, const char* key, const std::vector<const char*>& fields,
        const std::vector<std::vector<const char*>>& rows)
    {
        std::vector<dx::tables::TFieldDef> defs;
        for (const char* f : fields) defs.push_back(TestCodeLists::Text(f, 20));
        // The table is closed once its rows are in, so the test itself holds no open handle while
        // the records read the list.
        m_codes->List(list, file, defs, rows, key)->Close();
    }
    std::unique_ptr<TestCodeLists> m_codes;
};

TEST_F(ExchangeNaturalForestType, StoredDerivedOrZero)
{
    TPorost* p = Stand("a", "1");
    Set(p, "LES_OBL", S("31"));
    TPorostniSkupina* g = Group(p, "1");
    // Without code lists a derived PLT would be a fixed text, and the cases below would fail for a
    // misleading reason.
    ASSERT_NE(g->Ciselnik(), nullptr);
    // A stored "***" ends as "0" although 6K1 could be derived from, while " 0 " does start the
    // derivation. There 6K1 in region 31 leads to 6Kx, which has no name, so the answer is the
    // series 6K with a dash.
    const struct {
        const char* plt;
        const char* lt;
        const char* xml;
    } cases[] = {
        {"5Bs", "6K1", "5Bs"},                    // stored
        {"***", "6K1", "0"}, {"", "5B1", "5Bs"},  // derived from the forest type
        {" 0 ", "6K1", "6K-"},                    // derived; no name for 6Kx
        {"", "3C2", "3C-"},                       // no row: the series fallback
    };
    for (const auto& c : cases) {
        Set(g, "PLT", S(c.plt));
        Set(g, "LT", S(c.lt));
        EXPECT_EQ(Text(g, "PLT_XML"), S(c.xml)) << c.plt << "/" << c.lt;
    }
    // A group without a forest type derives from its stand's prevailing one.
    Set(g, "PLT", QString());
    Set(g, "LT", QString());
    // Only the sibling has a type now, so g takes 5B1 from the stand and reaches 5Bs through the
    // same list row as before.
    Set(Group(p, "2"), "LT", S("5B1"));
    EXPECT_EQ(Text(g, "PLT_XML"), S("5Bs"));
    // The written code is stored as it is: 5Bx is in neither list.
    Set(g, "PLT_XML", S("5Bx"));
    EXPECT_EQ(Text(g, "PLT"), S("5Bx"));
}

TEST_F(ExchangeForms, NaturalForestTypeWithoutCodeLists)
{
    // Must come before the records are asked for their code lists; it puts the links back at the
    // end of the test.
    NoCodeListLinks none;
    TPorostniSkupina* g = Group(Stand("a", "1"), "1");
    Set(g, "LT", S("5B1"));
    ASSERT_EQ(g->Ciselnik(), nullptr);
    EXPECT_EQ(Text(g, "PLT_XML"), S("není čísel"));
    // A stored code needs no lists, so it is answered even though Ciselnik() is null.
    Set(g, "PLT", S("5Bs"));
    EXPECT_EQ(Text(g, "PLT_XML"), S("5Bs"));
}

// The unit code in the receiver's numbering, through two small Paradox
// translation tables in the program's code-list folder.
class UnitCodeTranslation : public ExchangeForms {
protected:
    void SetUp() override
    {
        ExchangeForms::SetUp();
        // The root folder belongs to the whole process. The old one is kept before the switch, and
        // TearDown must restore it before the temporary folder is removed.
        m_oldRoot = GetRootDirectory();
        SetRootDirectory(m_root.path());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(S("ciselnik")));
    }
    void TearDown() override { SetRootDirectory(m_oldRoot); }

    void Table(const char* file, const char* keyField, const char* textField,
        const std::vector<std::pair<const char*, const char*>>& rows)
    {
        dx::tables::TTable t;
        t.SetDatabaseName(QDir(m_root.path()).filePath(S("ciselnik")));
        t.SetTableName(S(file));
        // Both fields are text, also for codes that are numbers. That allows rows such as "abc", "
        // 12 " or an empty text, which the translation has to cope with.
        t.SetFieldDefs({TestCodeLists::Text(keyField, 10), TestCodeLists::Text(textField, 10)});
        t.CreateTable();
        t.Open();
        for (const auto& r : rows) {
            t.Append();
            t.Fields(0).SetAsString(S(r.first));
            t.Fields(1).SetAsString(S(r.second));
            t.Post();
        }
        t.Close();
    }
    void Tables()
    {
        Table("LHC_QVT.DB", "LHC_KOD", "LHC_KOD_QVT",
            {{"612345", "4321"}, {"633333", "abc"}, {"644444", " 12 "}});
        Table(
            "LHC_SSL_QVT.DB", "LHC_KOD_QVT", "LHC_KOD", {{"4321", "612345"}, {"77", " 6 1x2 "}, {"78", ""}});
    }

    QTemporaryDir m_root;
    QString m_oldRoot;
};

TEST_F(UnitCodeTranslation, ByTheReceiversNumbering)
{
    Tables();
    // The two directions treat a bad table text differently. Towards the enterprise "abc" is
    // refused, the unit keeps 633333 and a message appears; the other way the digits are picked
    // out, so " 6 1x2 " gives 612 and an empty text gives 0, both in silence.
    const struct {
        bool forEnterprise;
        qint32 code;
        qint32 xml;
        bool message;
    } cases[] = {
        {true, 612345, 4321, false},     // translated for the enterprise
        {true, 644444, 12, false},       // the number trimmed
        {true, 699999, 699999, true},    // missing from the table
        {true, 633333, 633333, true},    // no number in the table
        {true, 4321, 4321, false},       // already an enterprise code
        {false, 4321, 612345, false},    // translated back for the administration
        {false, 5555, 5555, false},      // missing: stays
        {false, 77, 612, false},         // the digits of the text
        {false, 78, 0, false},           // an empty text has no digits
        {false, 612345, 612345, false},  // already an administration code
    };
    for (const auto& c : cases) {
        // Messages pile up in the headless interface, so they are cleared for each row before
        // being counted.
        ui.clear();
        lhc->SetPropertyBooleanByName(S("ExportProQVT"), c.forEnterprise);
        lhc->SetPropertyLongIntByName(S("LHC_KOD"), c.code);
        EXPECT_EQ(lhc->GetPropertyLongIntByName(S("LHC_KOD_XML")), c.xml) << c.code;
        // Reading the exchange form must not change the stored code.
        EXPECT_EQ(lhc->GetPropertyLongIntByName(S("LHC_KOD")), c.code) << c.code;
        const QStringList messages = Messages();
        if (c.message) {
            // An ASSERT, because the next check reads the first message and needs it to exist.
            ASSERT_EQ(messages.size(), 1) << c.code;
            EXPECT_TRUE(messages[0].startsWith(S("V tabulce \"\\ciselnik\\LHC_QVT.DB\" není uveden LHC_KOD")))
                << messages[0].toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << c.code;
        }
    }
    // Writing stores the code.
    lhc->SetPropertyLongIntByName(S("LHC_KOD_XML"), 612346);
    EXPECT_EQ(lhc->GetPropertyLongIntByName(S("LHC_KOD")), 612346);
}

TEST_F(UnitCodeTranslation, MissingTablesKeepTheUnitsCodeAndSaySo)
{
    for (bool forEnterprise : {true, false}) {
        ui.clear();
        lhc->SetPropertyBooleanByName(S("ExportProQVT"), forEnterprise);
        // Each direction gets a code that needs its table. With the two swapped the code would be
        // answered as stored, no table would be opened and no message would come.
        lhc->SetPropertyLongIntByName(S("LHC_KOD"), forEnterprise ? 612345 : 4321);
        EXPECT_EQ(lhc->GetPropertyLongIntByName(S("LHC_KOD_XML")), forEnterprise ? 612345 : 4321);
        EXPECT_EQ(Messages().size(), 1) << forEnterprise;
    }
}

// After an import a species gets its number of trees, basal area and table
// stock; without a storey it keeps what was computed and says so.
TEST_F(ExchangeForms, SpeciesCompletedAfterImport)
{
    TEtaz* e = Storey(Group(Stand("a", "1"), "1"), "1");
    // A stocking of 8 stands for 0.8 of the table basal area.
    e->m_c.FZAKM = 8;
    e->m_c.FETAZ_PS = 2.5;
    e->DrevinaMN()->SetNovyPrvek(S("SM"));
    TDrevina* d = e->Drevina();
    Set(d, "DR_ZKR", S("SM"));
    d->m_c.FZAST = 60;
    d->m_c.FTLOUSTKA = 30;
    d->m_c.FVYSKA = 25;
    d->m_c.FDR_ZAS_CEL2 = 631;
    VypocetPoImportu_z_XML(d);
    // 631 / 0.795024 = 793.69, which rounds to 794. The basal area below is likewise rounded to a
    // whole number, 22.31 to 22.
    EXPECT_EQ(d->GetPropertyLongIntByName(S("POCET_KMENU")), 794);  // 631 / 0.795024
    // 0.8 × 46.47375 × 0.6 = 22.31
    EXPECT_DOUBLE_EQ(d->GetPropertyFloatByName(S("VYCETNI_ZAKLADNA")), 22.0);
    EXPECT_EQ(d->GetPropertyLongIntByName(S("ZAS_TAB_HA")), 526);
    EXPECT_TRUE(Messages().isEmpty());

    // A species outside a storey.
    TDrevina loose;
    loose.SetPropertyStringByName(S("DR_ZKR"), S("SM"));
    loose.m_c.FZAST = 60;
    loose.m_c.FTLOUSTKA = 30;
    loose.m_c.FVYSKA = 25;
    loose.m_c.FDR_ZAS_CEL2 = 631;
    // A value set beforehand, to show that the step which fails leaves the field alone and does
    // not clear it.
    loose.m_c.FVYCETNI_ZAKLADNA = 3;
    VypocetPoImportu_z_XML(&loose);
    // The number of trees needs no storey, so it is computed before the failure and kept. The
    // basal area is the step that stops the rest, which leaves the table stock at 0.
    EXPECT_EQ(loose.m_c.FPOCET_KMENU, 794);
    EXPECT_DOUBLE_EQ(loose.m_c.FVYCETNI_ZAKLADNA, 3.0);
    EXPECT_EQ(loose.m_c.FZAS_TAB_HA2, 0);
    const QStringList messages = Messages();
    // One message covers the whole species, although two values were left uncomputed.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0],
        S("U dreviny \"") + loose.CeleOznaceni()
            + S("\" nemohu dopočítat tab. zásobu, poč.kmenů a kruhovou základnu."));
}

}  // namespace
