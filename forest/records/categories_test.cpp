// Categories and special statuses of a stand: text forms of both lists,
// positional statuses, the main category and its number, code texts and
// export forms of a status, merging, clean-up of unmarked statuses and
// ordering.
#include "forest/codes/codelistfixtures_test.h"
#include "forest/records/categories.h"

#include "core/model/messages.h"
#include "forest/codes/ciselnik.h"
#include "forest/records/records.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

using namespace dx::categ;
using dx::ui::HeadlessUi;
using dx::ui::ScopedUi;

// Protocol lines posted while the guard lives (read after processEvents).
class ProtocolLines {
public:
    ProtocolLines()
    {
        // Takes over the application-wide message hook. Messages of other kinds arriving meanwhile
        // are dropped, since each one is marked handled.
        SetApplicationMessageHook([this](TWinMsg& w, bool& handled) {
            if (auto* t = dynamic_cast<TKavraTextMessage*>(w.lParam); t && t->Message == tm_AddToProtocol)
                m_lines << t->Text;
            handled = true;
            // The hook frees the payload of a message it has handled; the text was copied into
            // m_lines before.
            delete w.lParam;
        });
    }
    // The hook captures this, so it must be removed before the object dies. It is set to none, not
    // back to an earlier hook, so two guards must not overlap.
    ~ProtocolLines() { SetApplicationMessageHook(nullptr); }
    QStringList Take()
    {
        // Posted messages reach the hook only when the event queue runs. The exchange then empties
        // m_lines, so a second call returns only newer lines.
        QCoreApplication::processEvents();
        return std::exchange(m_lines, {});
    }

private:
    QStringList m_lines;
};

// Gives each test a fresh unit holding one stand under "3", "a" and "1". Values are mostly written
// and read by property name, as scripts do, while the rows behind them are checked directly.
class Categories : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCodeListClasses();
        RegisterForestRecordClasses();
        SetCurrentForestUnit(nullptr);
        // SetNovyPrvek makes the new element current, and the next step reads it back through
        // Oddeleni(), Dilec() or Porost(). The order from the unit down to the stand is therefore
        // fixed.
        lhc->OddeleniMN()->SetNovyPrvek(QStringLiteral("3"));
        TOddeleni* o = lhc->Oddeleni();
        o->DilecMN()->SetNovyPrvek(QStringLiteral("a"));
        o->Dilec()->PorostMN()->SetNovyPrvek(QStringLiteral("1"));
        stand = o->Dilec()->Porost();
    }
    QString Read(TElement* e, const char* name)
    {
        return e->GetPropertyStringByName(QString::fromLatin1(name));
    }
    void Write(TElement* e, const char* name, const QString& v)
    {
        e->SetPropertyStringByName(QString::fromLatin1(name), v);
    }
    // Lists the raw codes row by row, because the joined text would hide rows with an empty code.
    QStringList Statuses()
    {
        QStringList out;
        for (int i = 0; i < stand->ZvlStMn()->Count(); ++i)
            out << stand->GetIZvlSt(i)->Texts().Get(TZvlSt_FZVL_STATUT);
        return out;
    }
    QStringList CategoryRows()
    {
        QStringList out;
        for (int i = 0; i < stand->Kategorie1Mn()->Count(); ++i)
            out << stand->GetIKategorie1(i)->Texts().Get(TKategorie1_FKATEGORIE);
        return out;
    }

    // Members are destroyed in reverse order: the unit goes while the headless UI is still
    // installed, and scoped goes before the ui it refers to.
    HeadlessUi ui;
    ScopedUi scoped {ui};
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
    // Points into the tree owned by lhc and is valid only as long as that lives.
    TPorost* stand = nullptr;
};

TEST_F(Categories, CategoryTextFormsReplaceAndJoin)
{
    // The expected codes stand one by one in rows and joined in slash. The two differ where a code
    // is empty: "/10" makes two rows but reads back as "10".
    struct Case {
        const char* property;
        QString text;
        QStringList rows;
        QString slash;
    };
    const Case cases[] = {
        {"NovaKategorieVcetnePrekryvu", QString(), {}, QString()},
        {"NovaKategorieVcetnePrekryvu", QStringLiteral("10/"), {QStringLiteral("10")}, QStringLiteral("10")},
        {"NovaKategorieVcetnePrekryvu", QStringLiteral("/10"), {QString(), QStringLiteral("10")},
            QStringLiteral("10")},
        {"NovaKategorieVcetnePrekryvu", QStringLiteral("32a//10"),
            {QStringLiteral("32a"), QString(), QStringLiteral("10")}, QStringLiteral("32a/10")},
        {"NovaKategorieVcetnePrekryvu", QStringLiteral(" 21b /10"),
            {QStringLiteral(" 21b "), QStringLiteral("10")}, QStringLiteral(" 21b /10")},
        {"NovaKategorieVcetnePrekryvuSCarkama", QStringLiteral("31a,32b"),
            {QStringLiteral("31a"), QStringLiteral("32b")}, QStringLiteral("31a/32b")},
    };
    TKategorie1MN* set = stand->Kategorie1Mn();
    for (const Case& c : cases) {
        Write(set, "NovaKategorieVcetnePrekryvu", QStringLiteral("99"));  // something to replace
        // The "99" must be gone after this write, as the check compares the whole list.
        Write(set, c.property, c.text);
        EXPECT_EQ(CategoryRows(), c.rows) << c.property << " " << c.text.toStdString();
        EXPECT_EQ(Read(set, "KategorieVcetnePrekryvu"), c.slash) << c.text.toStdString();
    }
    // Rows are named by the prefix and the piece.
    EXPECT_EQ(stand->GetIKategorie1(0)->GetName(), QStringLiteral("KTG 31a"));
    EXPECT_EQ(Read(set, "KategorieVcetnePrekryvuSMezerama"), QStringLiteral("31a 32b"));
    EXPECT_TRUE(set->ObsahujeKategorii(QStringLiteral(" 32B ")));
    // Part of a code is no match.
    EXPECT_FALSE(set->ObsahujeKategorii(QStringLiteral("32")));
}

TEST_F(Categories, MainCategoryAndItsNumberNeverNegative)
{
    // The text form is number and the numeric one asInt. They part for "1234": the text form
    // rejects four characters, the numeric one takes the first two and gives 120.
    struct Case {
        QString list;
        bool ardvel;
        QString main;
        QString number;
        qint32 asInt;
    };
    // "31c" wins only with ardvel set and only over a leading "31a" or "31b". In "31/" the slash
    // is the separator, so the stored code is just "31".
    const Case cases[] = {
        {QString(), false, QString(), QString(), 0},
        {QStringLiteral("10"), false, QStringLiteral("10"), QStringLiteral("100"), 100},
        {QStringLiteral("32a/10"), false, QStringLiteral("32a"), QStringLiteral("321"), 321},
        {QStringLiteral("31b/31c"), false, QStringLiteral("31b"), QStringLiteral("312"), 312},
        {QStringLiteral("31b/31c"), true, QStringLiteral("31c"), QStringLiteral("313"), 313},
        {QStringLiteral("31A/31C"), true, QStringLiteral("31c"), QStringLiteral("313"), 313},
        {QStringLiteral("32a/31c"), true, QStringLiteral("32a"), QStringLiteral("321"), 321},
        // Damaged codes: a third character before "A" adds nothing, odd
        // lengths give no number text.
        {QStringLiteral("00!"), false, QStringLiteral("00!"), QStringLiteral("0"), 0},
        {QStringLiteral("31/"), false, QStringLiteral("31"), QStringLiteral("310"), 310},
        {QStringLiteral("1234"), false, QStringLiteral("1234"), QString(), 120},
        {QStringLiteral("x"), false, QStringLiteral("x"), QString(), 0},
    };
    for (const Case& c : cases) {
        // The flag is looked at on each reading, not when the list is written, so it must hold
        // through the checks below.
        lhc->m_c.FVerzeProArdvel = c.ardvel;
        Write(stand->Kategorie1Mn(), "NovaKategorieVcetnePrekryvu", c.list);
        EXPECT_EQ(Read(stand, "HlavniKATEGORIE"), c.main) << c.list.toStdString();
        EXPECT_EQ(Read(stand, "CisHlKATEG"), c.number) << c.list.toStdString();
        EXPECT_EQ(stand->Kategorie1Mn()->KATEGORIEint(), c.asInt) << c.list.toStdString();
        EXPECT_GE(stand->Kategorie1Mn()->GetPropertyLongIntByName(QStringLiteral("KATEGORIEint")), 0);
    }
    // A row reads the stand's special category.
    stand->m_c.FKAT_SPEC = 7;
    Write(stand->Kategorie1Mn(), "NovaKategorieVcetnePrekryvu", QStringLiteral("10"));
    // The 7 is held by the stand; the row finds it through its owner.
    EXPECT_EQ(stand->GetIKategorie1(0)->GetPropertyLongIntByName(QStringLiteral("KAT_SPEC")), 7);
    TKategorie1 loose;
    // With no stand above it the row reads 0.
    EXPECT_EQ(loose.GetPropertyLongIntByName(QStringLiteral("KAT_SPEC")), 0);
    // The storage layer writing the computed column changes nothing.
    WriteColumnValue(&loose, FindColumn(&TKategorie1::StaticClass(), "KAT_SPEC"), TPropValue(qint64(5)));
    EXPECT_EQ(loose.GetPropertyLongIntByName(QStringLiteral("KAT_SPEC")), 0);
}

TEST_F(Categories, PositionalStatusesMakePlaceholdersOnlyWhenNeeded)
{
    // Blank text at the first position makes no row in an empty list.
    Write(stand, "ZVL_STATUT", QStringLiteral("  "));
    EXPECT_TRUE(Statuses().isEmpty());
    // For the second position the first is filled with "0" before the blank text is looked at, so
    // one row is left.
    Write(stand, "ZVL_STATUT2", QString());
    EXPECT_EQ(Statuses(), QStringList {QStringLiteral("0")});
    // A position past the end reads as the empty text.
    EXPECT_EQ(Read(stand, "ZVL_STATUT2"), QString());

    Write(stand, "ZVL_STATUTLom", QStringLiteral("x"));  // read-only: ignored
    // Empties the list again, so the write to the third position has to make both placeholders.
    Write(stand->ZvlStMn(), "NovaZvlStVcetnePrekryvu", QString());
    Write(stand, "ZVL_STATUT3", QStringLiteral("7"));
    EXPECT_EQ(Statuses(), (QStringList {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("7")}));
    EXPECT_EQ(stand->GetIZvlSt(2)->GetName(), QStringLiteral("ZVLST 7"));

    Write(stand->ZvlStMn(), "NovaZvlStVcetnePrekryvuSCarkama", QStringLiteral("2,10"));
    EXPECT_EQ(Read(stand, "ZVL_STATUT2"), QStringLiteral("10"));
    EXPECT_EQ(Read(stand, "ZVL_STATUT3"), QString());
    EXPECT_EQ(Read(stand, "HlavniZVL_STATUT"), QStringLiteral("2"));
    Write(stand, "ZVL_STATUT", QString());  // empties the first code, keeps the row
    EXPECT_EQ(Statuses(), (QStringList {QString(), QStringLiteral("10")}));
    // The emptied row is passed over when joining, so no leading slash appears.
    EXPECT_EQ(Read(stand, "ZVL_STATUTLom"), QStringLiteral("10"));
    Write(stand, "ZVL_STATUT", QStringLiteral("6"));
    EXPECT_EQ(Read(stand, "ZVL_STATUTMezery"), QStringLiteral("6 10"));
    EXPECT_TRUE(stand->EZvl_st(QStringLiteral(" 10 ")));
    EXPECT_FALSE(stand->EZvl_st(QStringLiteral("1")));

    // Adding one status: blanks removed, a present code not added again.
    Write(stand, "ZVL_ST_Pridej", QStringLiteral(" 5 5 "));
    // The write before stored " 5 5 " as "55", so this one finds the code listed and adds nothing.
    Write(stand, "ZVL_ST_Pridej", QStringLiteral("55"));
    Write(stand, "ZVL_ST_Pridej", QStringLiteral("   "));
    EXPECT_EQ(Statuses(), (QStringList {QStringLiteral("6"), QStringLiteral("10"), QStringLiteral("55")}));
}

TEST_F(Categories, ExportFormOfStatusesDropsRepeatsAndMaps29)
{
    Write(stand, "ZVL_STATUT_XML", QStringLiteral("29$29"));
    EXPECT_EQ(Statuses(), (QStringList {QStringLiteral("29"), QStringLiteral("29")}));
    EXPECT_EQ(Read(stand->GetIZvlSt(0), "ZVL_STATUT_P"), QStringLiteral("53"));
    // With the flag off both rows export "53". The second counts as a repeat and reads empty here,
    // although ZVL_STATUT_P, which ignores repeats, would still give "53".
    EXPECT_EQ(Read(stand->GetIZvlSt(1), "ZVL_STATUT_XML"), QString());
    EXPECT_EQ(Read(stand, "ZVL_STATUT_XML"), QStringLiteral("53"));
    // The stored codes are untouched; the flag alone turns the next reading from "53" into "29".
    lhc->m_c.FExportProQVT = true;
    EXPECT_EQ(Read(stand, "ZVL_STATUT_XML"), QStringLiteral("29"));
    // Empty pieces give empty codes, a trailing "$" adds nothing, a blank
    // text empties the list.
    Write(stand, "ZVL_STATUT_XML", QStringLiteral("$2$$10$"));
    EXPECT_EQ(Statuses(), (QStringList {QString(), QStringLiteral("2"), QString(), QStringLiteral("10")}));
    EXPECT_EQ(Read(stand, "ZVL_STATUT_XML"), QStringLiteral("2$10"));
    Write(stand, "ZVL_STATUT_XML", QStringLiteral("  "));
    EXPECT_TRUE(Statuses().isEmpty());
    // A status outside any stand exports itself (no unit: 29 becomes 53).
    TZvlSt loose;
    Write(&loose, "ZVL_STATUT", QStringLiteral("29"));
    // In no set there is no prefix to take, so writing the code leaves the name as it was.
    EXPECT_EQ(loose.GetName(), QStringLiteral("TZvlSt"));
    EXPECT_EQ(Read(&loose, "ZVL_STATUT_XML"), QStringLiteral("53"));
}

TEST_F(Categories, MergeKeepsOldRowsWithTheirMarks)
{
    Write(stand->ZvlStMn(), "NovaZvlStVcetnePrekryvu", QStringLiteral("10"));
    TZvlSt* old = stand->GetIZvlSt(0);
    old->VlastnostiMNCreate();
    SetBarva(old, QStringLiteral("ZVL_STATUT"), clAqua);
    // A second value besides the colour that would be lost if the merge kept the new row for "10".
    old->m_c.FZ_porostu = true;
    // The new "10" is dropped and the old row is added after "2"; sorting as text then puts "10"
    // first.
    Write(stand->ZvlStMn(), "ZvlStVcetnePrekryvuBezMazani", QStringLiteral("2/10"));
    EXPECT_EQ(Read(stand->ZvlStMn(), "ZvlStVcetnePrekryvu"), QStringLiteral("10/2"));
    // Pointer equality shows that the same object stayed, not a copy of it.
    EXPECT_EQ(stand->GetIZvlSt(0), old);
    EXPECT_EQ(GetBarva(old, QStringLiteral("ZVL_STATUT")), clAqua);
    EXPECT_TRUE(old->m_c.FZ_porostu);
    // A repeated new code stays repeated; an old one stays once.
    Write(stand->ZvlStMn(), "ZvlStVcetnePrekryvuBezMazani", QStringLiteral("7/7/10"));
    EXPECT_EQ(Statuses(),
        (QStringList {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("7"), QStringLiteral("7")}));

    // Only blue-marked statuses survive the clean-up; a row without marks
    // or with an odd colour goes (the odd colour reports itself).
    TZvlSt* odd = stand->GetIZvlSt(1);
    odd->VlastnostiMNCreate();
    SetBarva(odd, QStringLiteral("ZVL_STATUT"), clRed);
    stand->ZvlStMn()->SmazBileZvlStatuty();
    EXPECT_EQ(Statuses(), QStringList {QStringLiteral("10")});
    // One message exactly: the red row reports its colour, while the two "7" rows have no marks
    // and their colour is not read.
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message).size(), 1u);
}

TEST_F(Categories, SortKeyPutsTheFourLeadingStatusesFirst)
{
    // The four leading codes are lowered by 50, so 2 gives -48 and 11 gives -39; 55 is not among
    // them and stays.
    EXPECT_EQ(StatusSortKey(QStringLiteral("2")), -48);
    EXPECT_EQ(StatusSortKey(QStringLiteral("11")), -39);
    EXPECT_EQ(StatusSortKey(QStringLiteral("55")), 55);
    EXPECT_EQ(StatusSortKey(QStringLiteral("x")), 0);
    // The keys are 55, -40 and -48, so the list is out of order and the sort turns it round.
    Write(stand->ZvlStMn(), "NovaZvlStVcetnePrekryvu", QStringLiteral("55/10/2"));
    stand->ZvlStMn()->SetridInduktDopredu();
    EXPECT_EQ(Statuses(), (QStringList {QStringLiteral("2"), QStringLiteral("10"), QStringLiteral("55")}));
    EXPECT_EQ(stand->ZvlStMn()->AktualniPrvek(), stand->GetIZvlSt(0));
    EXPECT_EQ(stand->GetIZvlSt(2)->GetPropertyLongIntByName(QStringLiteral("CisloZvlStInduktDopredu")), 55);
}

TEST_F(Categories, StatusTextsFromTheCodeListOrEmptyWithAProtocolLine)
{
    // Code "2" is put into the tables below and "99" is not, so one list serves both the found and
    // the missing case.
    Write(stand->ZvlStMn(), "NovaZvlStVcetnePrekryvu", QStringLiteral("2/99"));
    {
        // No SQLite code-list object in SQLite mode: the list is out of reach.
        ProtocolLines protocol;
        ModeGuard sqlite(DBlite);
        // Kept aside and put back at the end of the block, because the object is global and
        // outlives this test.
        tciselnikVCL* before = GlobalniCiselnikVCL();
        SetGlobalniCiselnikVCL(nullptr);
        EXPECT_EQ(Read(stand->GetIZvlSt(0), "ZVL_STATUT_nazev"), QString());
        // Both rows give empty texts, and joining skips them, so no stray separator is left.
        EXPECT_EQ(Read(stand, "ZVL_STATUT_nazev"), QString());
        const QStringList lines = protocol.Take();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].contains(QStringLiteral("TB_ZVL_Stat"))) << lines[0].toStdString();
        SetGlobalniCiselnikVCL(before);
    }
    // With the lists: the long and the short texts; a missing code is marked.
    QTemporaryDir dir;
    // Declared after dir and before the queries, so the queries are destroyed first, then the
    // connection, and the directory goes last.
    dx::tables::TSqlConnection db(dir.filePath(QStringLiteral("c.s3db")));
    db.Open();
    // Both tables have the Kod and POPIS columns that CodeListText asks for by name; the differing
    // texts show which list was read.
    for (const char* t : {"zvl", "zkr"}) {
        db.ExecSQL(QStringLiteral("CREATE TABLE %1 (Kod TEXT, POPIS TEXT)").arg(QLatin1String(t)));
        db.ExecSQL(QStringLiteral("INSERT INTO %1 VALUES ('2', ?)").arg(QLatin1String(t)),
            {QString::fromUtf8(qstrcmp(t, "zvl") == 0 ? "lesy ochranné dlouhé" : "ochr.")});
    }
    dx::tables::TQuery zvl(&db), zkr(&db);
    zvl.SetSQL(QStringLiteral("SELECT * FROM zvl"));
    zkr.SetSQL(QStringLiteral("SELECT * FROM zkr"));
    zvl.Open();
    zkr.Open();
    tciselnikVCL vcl;
    tciselnikVCL* before = GlobalniCiselnikVCL();
    SetGlobalniCiselnikVCL(&vcl);
    vcl.Setfd_ZVL_Stat(&zvl);
    vcl.Setfd_ZVL_StatZkr(&zkr);
    // Held by pointer so that reset() can end the mode at a chosen point, after the global object
    // is restored.
    auto sqlite = std::make_unique<ModeGuard>(DBlite);
    EXPECT_EQ(Read(stand->GetIZvlSt(0), "ZVL_ST_naz"), QString::fromUtf8("lesy ochranné dlouhé"));
    EXPECT_EQ(Read(stand->GetIZvlSt(0), "ZVL_ST_Zkr"), QStringLiteral("ochr."));
    EXPECT_TRUE(Read(stand->GetIZvlSt(1), "ZVL_STATUT_nazevZkr").startsWith(QLatin1Char('*')));
    // The stand joins the short texts with " /". The marked text of "99" is not blank, so it stays
    // in the result.
    EXPECT_TRUE(Read(stand, "ZVL_STATUT_nazev").startsWith(QStringLiteral("ochr. /*")));
    // The queries and vcl are local, so the links are cleared and the former global object is put
    // back before they go out of scope.
    vcl.Setfd_ZVL_Stat(nullptr);
    vcl.Setfd_ZVL_StatZkr(nullptr);
    SetGlobalniCiselnikVCL(before);
    sqlite.reset();
}

TEST_F(Categories, ScriptsSetAndReadCategoriesAndStatusesByName)
{
    // What a script line does: properties by name through the unit's
    // navigation to the stand.
    TPorost* p = lhc->PorostVzdy();
    // The navigation must reach the very stand made in SetUp, or the checks below would look at
    // another one.
    ASSERT_EQ(p, stand);
    // A class-typed property reads as the element's reference number.
    TElement* categories = ElementFromHandleText(p->GetPropertyStringByName(QStringLiteral("Kategorie1Mn")));
    ASSERT_NE(categories, nullptr);
    // The lower-case name still finds NovaKategorieVcetnePrekryvu, as lookup by name ignores case.
    categories->SetPropertyStringByName(
        QStringLiteral("novakategorievcetneprekryvu"), QStringLiteral("32a/10"));
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("HlavniKATEGORIE")), QStringLiteral("32a"));
    EXPECT_EQ(categories->GetPropertyLongIntByName(QStringLiteral("KATEGORIEint")), 321);
    p->SetPropertyStringByName(QStringLiteral("ZVL_STATUT"), QStringLiteral("55"));
    EXPECT_EQ(p->GetPropertyStringByName(QStringLiteral("zvl_statutlom")), QStringLiteral("55"));
    // Computed values are not stored with the record.
    const TPropInfo* lom = p->ClassType().Prop(QStringLiteral("ZVL_STATUT"));
    // The next check dereferences the pointer, so a missing property must end the test here.
    ASSERT_NE(lom, nullptr);
    EXPECT_EQ(lom->stored, TStoredRule::Never);
}

}  // namespace
