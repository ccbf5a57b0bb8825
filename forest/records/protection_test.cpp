// Nature protection of areal records and their multi-valued code fields:
// list fields in their storage, exchange and shown forms, the summary text
// and its parsing, derived zones and zoning shared with the stand, code
// texts and the report of missing codes, the batch predicates and the
// stand-wide operations.
#include "forest/codes/codelistfixtures_test.h"
#include "forest/records/protection.h"

#include "core/model/messages.h"
#include "core/model/registry.h"
#include "forest/codes/ciselnik.h"
#include "forest/records/records.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Gives each test a fresh forest unit with a single branch down to one stand and one group in it.
// The group serves as the areal record under test, and a headless UI collects the messages that
// reads may show.
class Protection : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCodeListClasses();
        RegisterForestRecordClasses();
        // Each test starts without a current forest unit, whatever ran before it.
        SetCurrentForestUnit(nullptr);
        // Builds the branch from the top, since each level is added to the one above. After
        // SetNovyPrvek the plain accessor returns the element just added, which later tests also
        // rely on when they add a second group.
        lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("3"));
        TOddeleni* o = lhc->Oddeleni();
        o->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
        o->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
        stand = o->Dilec()->Porost();
        stand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
        group = stand->PorostniSkupina();
    }
    // Goes through the published property, so the column routine runs. Tests that set m_cPlosny or
    // Texts() directly do so to bypass those routines.
    static QString Read(TElement* e, const char* name)
    {
        return e->GetPropertyStringByName(QString::fromLatin1(name));
    }
    static void Write(TElement* e, const char* name, const QString& v)
    {
        e->SetPropertyStringByName(QString::fromLatin1(name), v);
    }
    QStringList Messages() const { return ui.texts(Interaction::Kind::Message); }

    // The order of these members matters: scoped refers to ui and lhc is built last, so on
    // destruction the records go first, while the UI is still in place.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
    // Not owned: both point into the tree held by lhc and are valid only as long as it is.
    TPorost* stand = nullptr;
    TPorostniSkupina* group = nullptr;
};

TEST_F(Protection, ListFieldsInTheirThreeForms)
{
    struct Case {
        const char* property;
        QString text;
        QString dollar;  // EVL_KOD / NPP_KOD ... afterwards
        QString xml;
    };
    // The cases run in order on the same group, and the later checks use what they leave behind:
    // EVL holds 7 and 8, NPP 12, 0 and 13, and NPR 0 and 6.
    const Case cases[] = {
        {"EVL_KOD", QStringLiteral("1234$ 5678"), QStringLiteral("1234$5678"), QStringLiteral("1234$5678")},
        {"EVL_KOD", QString(), QString(), QStringLiteral("0")},
        {"EVL_KOD_XML", QStringLiteral("0"), QString(), QStringLiteral("0")},
        {"EVL_KOD_XML", QStringLiteral("7$8$"), QStringLiteral("7$8"), QStringLiteral("7$8")},
        {"NPP_KODLom", QStringLiteral("12/x/13"), QStringLiteral("12$0$13"), QStringLiteral("12$0$13")},
        // A code is never negative: a negative piece reads as 0.
        {"NPR_KODLom", QStringLiteral("-5/6"), QStringLiteral("0$6"), QStringLiteral("0$6")},
    };
    for (const Case& c : cases) {
        // The first three letters name the list, so "NPP_KODLom" is checked through NPP_KOD and
        // NPP_KOD_XML, whichever form was written.
        const QByteArray set = QByteArray(c.property).left(3);
        Write(group, c.property, c.text);
        EXPECT_EQ(Read(group, (set + "_KOD").constData()), c.dollar)
            << c.property << " " << c.text.toStdString();
        EXPECT_EQ(Read(group, (set + "_KOD_XML").constData()), c.xml) << c.property;
    }
    EXPECT_EQ(Read(group, "NPP_KODLom"), QStringLiteral("12/0/13"));
    // The same text keeps the rows; the zeros go on clean-up.
    TElement* first = group->EVL_KODmn()->At(0);
    // Differs from the held "7$8" only in blanks, so the rows must not be rebuilt; comparing the
    // pointer of the first row shows that.
    Write(group, "EVL_KOD", QStringLiteral("7 $ 8"));
    EXPECT_EQ(group->EVL_KODmn()->At(0), first);
    // Called on the stand but acts on the lists of its group: "12$0$13" becomes "12$13" and "0$6"
    // becomes "6".
    stand->SmazNulyVNasOchrPrir();
    EXPECT_EQ(Read(group, "NPP_KOD"), QStringLiteral("12$13"));
    EXPECT_EQ(Read(group, "NPR_KOD"), QStringLiteral("6"));
}

TEST_F(Protection, OwnerNumbersOfRecordsAndStand)
{
    Write(group, "CISLO_TEL_XML", QStringLiteral("0"));
    // Counts the rows because the exchange form cannot tell the cases apart: a single owner 0 and
    // an empty list both read "0", as the end of this block shows.
    EXPECT_EQ(group->Nasobny_VlastnikMN()->Count(), 1);
    EXPECT_EQ(Read(group, "CISLO_TEL_XML"), QStringLiteral("0"));
    Write(group, "CISLO_TEL_Lom", QStringLiteral("5/7"));
    // An empty text adds nothing. The next write differs from the clearing word only in case, so
    // it is taken as a number and adds 0.
    Write(group, "PridejCislo_TEL", QString());
    Write(group, "PridejCislo_TEL", QStringLiteral("vymazvse"));  // not the word: a number 0
    EXPECT_EQ(Read(group, "CISLO_TEL_Lom"), QStringLiteral("5/7/0"));
    Write(group, "PridejCislo_TEL", QStringLiteral("VymazVse"));
    EXPECT_EQ(Read(group, "CISLO_TEL_XML"), QStringLiteral("0"));

    // Every areal record of the stand at once, each kind under its name.
    stand->BezlesiMN()->SetNovyPrvek(QStringLiteral("1"));
    TBezlesi* bzl = stand->Bezlesi();
    // Reaches the group as well as the non-forest record, so both hold 5 and 7 afterwards.
    Write(stand, "CIS_TELpor", QStringLiteral("5/7"));
    EXPECT_EQ(Read(bzl, "CISLO_TEL_BZL"), QStringLiteral("5/7"));
    Write(bzl, "CISLO_TEL_BZL", QStringLiteral("5"));
    // The stand shows the union without repeats: the record now has only 5, the group still has 5
    // and 7, and 5 appears once.
    EXPECT_EQ(Read(stand, "Cisla_Tel"), QStringLiteral("5, 7"));
    stand->smazCisloTel();
    EXPECT_EQ(Read(stand, "Cisla_Tel"), QString());
}

TEST_F(Protection, SummaryReadsAndWritesEveryField)
{
    Write(group, "EVL_KOD", QStringLiteral("1$2"));
    group->m_cPlosny.FPO_KOD = 5;
    group->m_cPlosny.FCHKO_KOD = 12;
    group->m_cPlosny.FCHKO_Z_KOD = 2;
    const QString summary = Read(group, "OCHR_PRIR");
    // The national-park keys are absent because their fields are zero; every item, the last
    // included, ends with "; ".
    EXPECT_EQ(summary, QStringLiteral("EVL:1/2; PO:5; CHKO:12; CHKO-Z:2; "));
    // CHKO is set but does not belong to the kinds this column lists.
    EXPECT_EQ(Read(group, "OCHR_PRIR_norvak"), QStringLiteral("EVL PO "));
    EXPECT_EQ(Read(group, "CHKO_KOD_Z_KOD"), QStringLiteral("122"));

    group->VynulujOchrPrirDleKategPor();
    EXPECT_EQ(Read(group, "OCHR_PRIR"), QString());
    // Starts from a cleared record, so whatever reads back must have come from the text.
    Write(group, "OCHR_PRIR", summary);
    EXPECT_EQ(Read(group, "OCHR_PRIR"), summary);

    // Keys missing from the text clear their fields; "NP:" is not found in
    // "NPP:", nor "NP-Z:" in "NP-Z2020:".
    Write(group, "OCHR_PRIR", QStringLiteral("PO:7"));
    EXPECT_EQ(Read(group, "OCHR_PRIR"), QStringLiteral("PO:7; "));
    // The keys come in a different order from the one they are read back in. Only digits count in
    // a number, so "x9" gives 9 and "-2" gives 2.
    Write(group, "OCHR_PRIR", QStringLiteral("NPP:3/4; NP-Z2020:B; SCHU:x9; NP:-2"));
    EXPECT_EQ(group->m_cPlosny.FNP_KOD, 2);
    EXPECT_EQ(group->m_cPlosny.FNP_Z_KOD1, 0);
    EXPECT_EQ(group->m_cPlosny.FSCHU_KOD, 9);
    EXPECT_EQ(Read(group, "SCHU_KOD_XML"), QStringLiteral("9"));
    EXPECT_EQ(Read(group, "OCHR_PRIR"), QStringLiteral("NP:2; NP-Z2020:B; NPP:3/4; SCHU:9; "));
    EXPECT_EQ(Read(group, "OCHR_PRIR_norvak"), QStringLiteral("NPP SCHU "));
    // No digits means code 0, and this column shows 0 as an empty text.
    Write(group, "SCHU_KOD_XML", QStringLiteral("abc"));
    EXPECT_EQ(Read(group, "SCHU_KOD_XML"), QString());

    // Non-forest land publishes the same under its own name.
    stand->BezlesiMN()->SetNovyPrvek(QStringLiteral("1"));
    Write(stand->Bezlesi(), "OCHR_PRIR_BZL", QStringLiteral("PR:4"));
    EXPECT_EQ(stand->Bezlesi()->m_cPlosny.FPR_KOD, 4);
}

TEST_F(Protection, DamagedTextsNeverGiveNegativeCodes)
{
    // Mixes empty items, signs, numbers beyond the range of qint32 such as 2147483648, wrong
    // separators, stray blanks and digits outside ASCII. The test fixes no exact result for them,
    // only that no code is negative and that the outcome is stable.
    const QString texts[] = {
        QString(),
        QStringLiteral(";"),
        QStringLiteral("; ; ;"),
        QStringLiteral("PO:-5; CHKO:99999999999999; CHKO-Z:-1"),
        QStringLiteral("EVL:-1/-2/; NPP://; NPR:2147483648/3"),
        QStringLiteral("EVL:$$$; PP:1e9; PR: 7 ; SCHU:--3"),
        QString::fromUtf8("NP:٣; NP-Z:; NP-Z2020:; PO:\u0000"),
    };
    for (const QString& t : texts) {
        Write(group, "OCHR_PRIR", t);
        // The whole text also goes to one list unparsed, so the list setter meets the damaged
        // input directly.
        Write(group, "NPR_KOD_XML", t);
        const TLesniPlosnyPrvekCols& c = group->m_cPlosny;
        for (qint32 v : {c.FPO_KOD, c.FCHKO_KOD, c.FCHKO_Z_KOD, c.FNP_KOD, c.FNP_Z_KOD1, c.FPP_KOD, c.FPR_KOD,
                 c.FSCHU_KOD})
            EXPECT_GE(v, 0) << t.toStdString();
        for (TNasobny_LongIntMN* set : {group->EVL_KODmn(), group->NPP_KODmn(), group->NPR_KODmn()})
            for (int i = 0; i < set->Count(); ++i)
                EXPECT_GE(set->At(i)->CISLO_LongInt(), 0) << t.toStdString();
        // What was read back parses to the same summary.
        const QString summary = Read(group, "OCHR_PRIR");
        // Compares the summary with itself after one more pass and not with the input, since
        // reading may already have normalised it.
        Write(group, "OCHR_PRIR", summary);
        EXPECT_EQ(Read(group, "OCHR_PRIR"), summary) << t.toStdString();
    }
}

TEST_F(Protection, NationalParkZonesDerivedAndShared)
{
    struct Case {
        QString stored;
        qint32 oldZone;
        QString derived;
        QString withPark;
    };
    // An empty text with old zone 3 gives "C", and park code 2 in front makes "2C". " 0 " counts
    // as not set, so 4 gives "D"; "B 1" is a stored zone and overrides the 3; 7 has no letter and
    // gives "0".
    const Case cases[] = {
        {QString(), 3, QStringLiteral("C"), QStringLiteral("2C")},
        {QString(), 0, QStringLiteral("0"), QStringLiteral("20")},
        {QStringLiteral(" 0 "), 4, QStringLiteral("D"), QStringLiteral("2D")},
        {QStringLiteral("B 1"), 3, QStringLiteral("B1"), QStringLiteral("2B1")},
        {QString(), 7, QStringLiteral("0"), QStringLiteral("20")},
    };
    group->m_cPlosny.FNP_KOD = 2;
    for (const Case& c : cases) {
        group->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, c.stored);
        group->m_cPlosny.FNP_Z_KOD1 = c.oldZone;
        EXPECT_EQ(Read(group, "NP_Z_KOD_2020"), c.derived) << c.stored.toStdString();
        EXPECT_EQ(Read(group, "NP_KOD_Z_KOD"), c.withPark);
    }
    // With no stored zone, old zone 2 has to satisfy both predicates: as "B" in the 2020 one and
    // as "2" in the old one.
    group->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, QString());
    group->m_cPlosny.FNP_Z_KOD1 = 2;
    EXPECT_TRUE(group->KodVybraneZonyOdpovida2020(QStringLiteral("np"), QStringLiteral("B")));
    EXPECT_FALSE(group->KodVybraneZonyOdpovida2020(QStringLiteral("NP"), QStringLiteral("C")));
    EXPECT_TRUE(group->KodVybraneZonyOdpovida1(QStringLiteral("NP"), QStringLiteral("2")));
    // The star accepts the record although its CHKO zone is 0; the next line asks for zone 2 and
    // fails.
    EXPECT_TRUE(group->KodVybraneZonyOdpovida1(QStringLiteral("CHKO"), QStringLiteral("*")));
    EXPECT_FALSE(group->KodVybraneZonyOdpovida1(QStringLiteral("CHKO"), QStringLiteral("2")));

    // The zoning: written to the record and its stand; a conflict shows a
    // message and reads empty.
    Write(group, "NP_ZONA_2020", QStringLiteral("A"));
    EXPECT_EQ(Read(stand, "NP_ZONA_2020"), QStringLiteral("A"));
    // Set directly on the stand, because a write through the group would change both sides and
    // leave no conflict.
    stand->Texts().Set(TPorost_FZONACE, QStringLiteral("B"));
    // This read is what shows the message, so a further read of the column before the count below
    // would make it two.
    EXPECT_EQ(Read(group, "NP_ZONA_2020"), QString());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(QStringLiteral("Chyba : NP_ZONA_2020 v porostu ")))
        << Messages()[0].toStdString();
    EXPECT_TRUE(
        Messages()[0].endsWith(QStringLiteral(" = B se liší od NP_ZONA_2020 v  lesním plosnym Prvku =A")));
    // " 0" counts as no zoning once its blank is removed, so the stand's "B" is read without a
    // conflict.
    group->Texts().Set(TLesniPlosnyPrvek_FNP_ZONA_2020, QStringLiteral(" 0"));
    EXPECT_EQ(Read(group, "NP_ZONA_2020"), QStringLiteral("B"));
    stand->Texts().Set(TPorost_FZONACE, QString());
    // Neither side has a zoning, so the record's own blanks come back, and the exchange form
    // replaces them with "0".
    group->Texts().Set(TLesniPlosnyPrvek_FNP_ZONA_2020, QStringLiteral("  "));
    EXPECT_EQ(Read(group, "NP_ZONA_2020_XML"), QStringLiteral("0"));
}

TEST_F(Protection, PredicatesOfTheBatchRules)
{
    Write(group, "NPP_KOD", QStringLiteral("15$16"));
    group->m_cPlosny.FCHKO_KOD = 12;
    EXPECT_TRUE(group->KodVybraneOchrPrirOdpovida(QStringLiteral(" n pp "), QStringLiteral("*")));
    EXPECT_TRUE(group->KodVybraneOchrPrirOdpovida(QStringLiteral("NPP"), QStringLiteral("16")));
    // "1" is only the beginning of the held codes 15 and 16, so a search by substring would
    // wrongly succeed.
    EXPECT_FALSE(group->KodVybraneOchrPrirOdpovida(QStringLiteral("NPP"), QStringLiteral("1")));
    EXPECT_TRUE(group->KodVybraneOchrPrirOdpovida(QStringLiteral("chko"), QStringLiteral("12")));
    EXPECT_FALSE(group->KodVybraneOchrPrirOdpovida(QStringLiteral("PO"), QStringLiteral("*")));
    // An unknown kind has no value, so even the star fails.
    EXPECT_FALSE(group->KodVybraneOchrPrirOdpovida(QStringLiteral("XYZ"), QStringLiteral("*")));

    EXPECT_FALSE(group->MaEVL_PO_Zvlst55_56());
    // The group itself has no EVL or PO code; the status of its stand alone makes the difference.
    stand->SetPropertyStringByName(QStringLiteral("ZVL_STATUT"), QStringLiteral("56"));
    EXPECT_TRUE(group->MaEVL_PO_Zvlst55_56());
    // A group outside any stand: only its own PO code can decide, and the missing owner must do no
    // harm.
    TPorostniSkupina loose;
    loose.m_cPlosny.FPO_KOD = 1;
    EXPECT_TRUE(loose.MaEVL_PO_Zvlst55_56());
}

TEST_F(Protection, StandZoneOfTheWholeStandAndClearing)
{
    EXPECT_EQ(TPorost().GetPropertyLongIntByName(QStringLiteral("CHKO_Z_POR")), -1);
    group->m_cPlosny.FCHKO_Z_KOD = 1;
    EXPECT_EQ(stand->GetPropertyLongIntByName(QStringLiteral("CHKO_Z_POR")), 1);
    stand->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("2"));
    // The accessor now returns the second group, so the two zones are 1 and 2 and the stand reads
    // 9.
    stand->PorostniSkupina()->m_cPlosny.FCHKO_Z_KOD = 2;
    EXPECT_EQ(stand->GetPropertyLongIntByName(QStringLiteral("CHKO_Z_POR")), 9);
    // Writing to the stand sets both groups, so the next read finds them in agreement.
    stand->SetPropertyLongIntByName(QStringLiteral("CHKO_Z_POR"), 1);
    EXPECT_EQ(stand->PorostniSkupina()->m_cPlosny.FCHKO_Z_KOD, 1);
    EXPECT_EQ(stand->GetPropertyLongIntByName(QStringLiteral("CHKO_Z_POR")), 1);

    Write(group, "OCHR_PRIR", QStringLiteral("EVL:3; PO:1; NP:2; NP-Z:3; PP:4; PR:5; SCHU:6; NPR:9"));
    stand->VynulujOchrprir();
    EXPECT_EQ(Read(group, "OCHR_PRIR"), QString());
    // Clearing stores "0" and not an empty text, though DerivedNpZone treats both alike.
    EXPECT_EQ(group->Texts().Get(TLesniPlosnyPrvek_FNP_Z_KOD_2020), QStringLiteral("0"));
    EXPECT_EQ(group->m_cPlosny.FCHKO_Z_KOD, 0);
}

// A code list of Kod -> POPIS rows in an SQLite table, served as the
// program-wide SQLite code-list object's slot.
class CodeLists {
public:
    // Keeps the previous code-list object so that the destructor can put it back.
    CodeLists() : m_db(m_dir.filePath(QStringLiteral("c.s3db"))), m_before(GlobalniCiselnikVCL())
    {
        m_db.Open();
        SetGlobalniCiselnikVCL(&m_vcl);
    }
    ~CodeLists()
    {
        // The slots hold plain pointers to queries owned by m_queries, so they are emptied before
        // the members are destroyed.
        for (int i = 0; i < int(TFdSlot::Count); ++i) m_vcl.SetQuery(TFdSlot(i), nullptr);
        SetGlobalniCiselnikVCL(m_before);
    }
    void Add(TFdSlot slot, const QString& table, const std::vector<std::pair<QString, QString>>& rows)
    {
        // Creates the table, so each call on the same object needs a new table name. The name is
        // placed in the SQL text, while the row values are bound as parameters.
        m_db.ExecSQL(QStringLiteral("CREATE TABLE %1 (Kod TEXT, POPIS TEXT)").arg(table));
        for (const auto& [kod, popis] : rows)
            m_db.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table), {kod, popis});
        auto q = std::make_unique<dx::tables::TQuery>(&m_db);
        q->SetSQL(QStringLiteral("SELECT * FROM %1").arg(table));
        q->Open();
        m_vcl.SetQuery(slot, q.get());
        // Moving the unique_ptr does not move the query, so the pointer already given to the slot
        // stays valid.
        m_queries.push_back(std::move(q));
    }

private:
    // The order of members sets the order of destruction: queries go before the connection they
    // use, and the connection before the directory with its file.
    QTemporaryDir m_dir;
    dx::tables::TSqlConnection m_db;
    tciselnikVCL m_vcl;
    tciselnikVCL* m_before;
    std::vector<std::unique_ptr<dx::tables::TQuery>> m_queries;
    ModeGuard m_sqlite {DBlite};  // records of no unit answer from the current (SQLite) one
};

TEST_F(Protection, CodeTextsAndTheReportOfMissingCodes)
{
    CodeLists lists;
    lists.Add(TFdSlot::fd_PO, QStringLiteral("po"), {{QStringLiteral("5"), QString::fromUtf8("Šumava")}});
    lists.Add(TFdSlot::fd_CHKO, QStringLiteral("chko"), {{QStringLiteral("12"), QStringLiteral("Beskydy")}});
    // The row for "0" is needed: the group has no old park zone, and the error report looks up
    // zone 0 too, so without it the report below would not be empty.
    lists.Add(TFdSlot::fd_ZONA1, QStringLiteral("zony"),
        {{QStringLiteral("0"), QString::fromUtf8("bez zóny")},
            {QStringLiteral("1"), QStringLiteral("I. zona")}});
    lists.Add(TFdSlot::fd_EVL, QStringLiteral("evl"),
        {{QStringLiteral("1"), QStringLiteral("Niva")}, {QStringLiteral("2"), QStringLiteral("Hora")}});

    group->m_cPlosny.FPO_KOD = 5;
    group->m_cPlosny.FCHKO_KOD = 12;
    group->m_cPlosny.FCHKO_Z_KOD = 1;
    Write(group, "EVL_KOD", QStringLiteral("1$2"));
    EXPECT_EQ(Read(group, "PO_Nazev"), QString::fromUtf8("Šumava"));
    EXPECT_EQ(Read(group, "PO_Nazev_QFV"), QString::fromUtf8("Šumava"));
    EXPECT_EQ(Read(group, "CHKO_Z_Nazev"), QStringLiteral("I. zona"));
    EXPECT_EQ(Read(group, "CHKO_Z_KOD_QFV"), QStringLiteral("1"));
    EXPECT_EQ(Read(group, "NP_Z_KOD1_QFV"), QString());
    EXPECT_EQ(Read(group, "EVL_NazevMN_QFV"), QStringLiteral("Niva@$&Hora"));
    EXPECT_EQ(Read(group, "NPP_NazevMN_QFV"), QString());
    EXPECT_EQ(Read(group, "PP_Nazev_QFV"), QString());  // code 0: nothing to print
    EXPECT_EQ(Read(group, "ChybaVOchrPrir"), QString());

    // Codes missing from their lists are reported, in order (zone 0 has its
    // row in this zone list, so it is no error).
    group->m_cPlosny.FPO_KOD = 6;
    group->m_cPlosny.FCHKO_Z_KOD = 5;
    Write(group, "EVL_KOD", QStringLiteral("1$3"));
    EXPECT_EQ(Read(group, "ChybaVOchrPrir"),
        QString::fromUtf8("  PO=6 ,kod není v poradku.  CHKO_Z=5 ,kod není v "
                          "poradku.  EVL=3 ,kod není v poradku."));
}

TEST_F(Protection, UnreachableCodeListsReadEmptyWithAProtocolLine)
{
    QStringList lines;
    // The hook marks every message as handled and therefore frees its object itself. It writes to
    // the local lines, so it has to be removed before the test ends.
    SetApplicationMessageHook([&](TWinMsg& w, bool& handled) {
        if (auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam); t && t->Message == tm_AddToProtocol)
            lines << t->Text;
        handled = true;
        delete w.lParam;
    });
    tciselnikVCL* before = GlobalniCiselnikVCL();
    SetGlobalniCiselnikVCL(nullptr);
    auto sqlite = std::make_unique<ModeGuard>(DBlite);
    group->m_cPlosny.FPO_KOD = 5;
    Write(group, "NPR_KOD", QStringLiteral("4"));
    EXPECT_EQ(Read(group, "PO_Nazev"), QString());
    EXPECT_EQ(group->GetINPR_Nazev(0), QString());
    // The list has a single row, so index 7 lies past its end.
    EXPECT_EQ(group->GetINPR_Nazev(7), QString());  // past the end: code 0
    // The texts are empty and do not start with "*", so an unreachable list is not reported as a
    // wrong code.
    EXPECT_EQ(Read(group, "ChybaVOchrPrir"), QString());
    // Lets pending messages arrive while the hook is still set.
    QCoreApplication::processEvents();
    // The global state is restored before the checks, because a failing ASSERT leaves the test at
    // once and would skip it.
    SetApplicationMessageHook(nullptr);
    SetGlobalniCiselnikVCL(before);
    sqlite.reset();
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("TB_PO"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("TB_NPR")));
}

TEST_F(Protection, ScriptsSetAndReadListFieldsByName)
{
    TPorostniSkupina* g = lhc->PorostniSkupinaVzdy();
    ASSERT_EQ(g, group);
    // Written with a lower-case name and read back under the upper-case one: property names are
    // found regardless of case.
    g->SetPropertyStringByName(QStringLiteral("evl_kodlom"), QStringLiteral("11/ 12"));
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("EVL_KOD")), QStringLiteral("11$12"));
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("OCHR_PRIR")), QStringLiteral("EVL:11/12; "));
    // The lists live in their child sets; the text forms are not stored.
    const TPropInfo* evl = g->ClassType().Prop(QStringLiteral("EVL_KOD"));
    ASSERT_NE(evl, nullptr);
    EXPECT_EQ(evl->stored, TStoredRule::Never);
    std::unique_ptr<TElement> clone(CloneElement(g));
    // The clone has no EVL codes: the text column is never stored, and the child rows are not
    // carried over.
    EXPECT_EQ(clone->GetPropertyStringByName(QStringLiteral("EVL_KOD")), QString());
}

}  // namespace
