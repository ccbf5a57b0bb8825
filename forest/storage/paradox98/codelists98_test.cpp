/*
 * Tests the PHS code lists against Paradox table files: the round trip, the all-or-nothing write,
 * the territory names, the optional rules and a new set made from the template. SetUp lays out
 * small tables with OLH.DB in an older layout, so the first write has to add its columns. Each
 * test opens a module with Create, fills or changes a TCiselKavra, and checks the outcome in the
 * container, through separate table objects or by the files' bytes. The last test builds folders
 * of its own and does not use the tables made in SetUp.
 */
#include "forest/storage/paradox98/codelists98.h"
#include "forest/storage/paradox98/paradox98fixture_test.h"

#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"

#include <QDirIterator>

using namespace p98test;

namespace {

class CodeListsTest : public Paradox98Test {
protected:
    void SetUp() override
    {
        Paradox98Test::SetUp();
        RegisterCodeItemClasses();
        // The settings tables with their layouts of the 1998 set; OLH of an
        // older layout (no ICO_RC).
        MakeTable(m_phs, QStringLiteral("OLH.DB"), {S("Kod", 10), S("POPIS", 60), S("OLH_LIC", 20)},
            QStringLiteral("Kod"),
            {{"7", QString::fromUtf8("Novák"), "L-7"}, {"9", QString::fromUtf8("Dvořák"), "L-9"}});
        // SEST_DTO is present from the start, so reading adds no column here and OLH.DB is the
        // table whose layout changes.
        MakeTable(m_phs, QStringLiteral("TAB_HS.DB"),
            {S("CISLO_HS", 2), S("NAZEV_HS", 60), I("OBMYTI"), I("OBN_DOBA"), I("POD_MEL_DR"),
                S("ODVOZ_TEZ", 1), S("SEST_DTO", 2)},
            QStringLiteral("CISLO_HS"),
            {{"41", QString::fromUtf8("kyselá"), 110, 30, 25, "A", "A"},
                {"43", "bohata", 120, 20, 20, "N", "N"}});
        // All three levels start empty, then ORGUR1.DB is made again with one unit. ORGUR3.DB
        // exists without rows, which lets a test see that it stays so.
        for (const char* f : {"ORGUR1.DB", "ORGUR2.DB", "ORGUR3.DB"})
            MakeTable(m_phs, QLatin1String(f), {S("KOD", 10), S("POPIS", 60)}, QStringLiteral("KOD"));
        MakeTable(m_phs, QStringLiteral("ORGUR1.DB"), {S("KOD", 10), S("POPIS", 60)}, QStringLiteral("KOD"),
            {{"1", QString::fromUtf8("Lesní správa")}});
        // KOD is a number here, so the writer has to pass the code's text through a number column.
        // ReadPHSCiselnikyDB98 does not load this table, so row 1001 is only there to be replaced.
        MakeTable(m_phs, QStringLiteral("KATASTRY.DB"), {I("KOD"), S("POPIS", 40)}, QStringLiteral("KOD"),
            {{1001, "Horni"}});
        // MAJ_KOD takes numbers only; the failing write below relies on an owner code such as "x1"
        // being refused.
        MakeTable(m_phs, QStringLiteral("MAJETKY.DB"), {I("MAJ_KOD"), S("MAJ_NAZ", 60), I("MAJ_DRUH")},
            QStringLiteral("MAJ_KOD"), {{101, "Obec", 1}});
    }

    // Gives null when the record is of another class, and the index is not checked, so the tests
    // assert the count first.
    static TOLH* Manager(TCiselKavra& k, int i) { return dynamic_cast<TOLH*>(k.OLHMN()->Get(i)); }

    // Opens a table object of its own, so it shows what is in the file and leaves the module's
    // cursor alone. Values come back as text (110 as "110"), in the table's order, on which the
    // expected lists depend.
    std::vector<std::vector<QString>> Rows(const QString& file, const QStringList& columns)
    {
        TTable t;
        t.SetDatabaseName(m_phs);
        t.SetTableName(file);
        t.Open();
        std::vector<std::vector<QString>> out;
        for (t.First(); !t.Eof(); t.Next()) {
            std::vector<QString> row;
            for (const QString& c : columns) row.push_back(t.FieldByName(c).AsString());
            out.push_back(row);
        }
        return out;
    }

    // Every file of the PHS folder with its bytes.
    std::map<QString, QByteArray> Snapshot()
    {
        // Keyed by file name, so the order of the directory walk does not matter. Hidden files
        // count too: a file left behind by a failed write, or one gone missing, shows as a
        // difference just like changed bytes.
        std::map<QString, QByteArray> out;
        QDirIterator it(m_phs, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString f = it.next();
            QFile file(f);
            file.open(QIODevice::ReadOnly);
            out[QFileInfo(f).fileName()] = file.readAll();
        }
        return out;
    }

    // Takes the code as text, so a test can also build an owner that the number column refuses.
    static Tmajetky* Owner(const char* kod, const char* druh, const char* nazev)
    {
        auto* o = new Tmajetky();
        o->SetText(Tmajetky::kMAJ_KOD_C, QString::fromUtf8(kod));
        o->SetText(Tmajetky::kMAJ_DRUH_C, QString::fromUtf8(druh));
        o->SetText(Tmajetky::kMAJ_NAZ_C, QString::fromUtf8(nazev));
        return o;
    }
    static TKodPopis* Katastr(const char* kod, const char* popis)
    {
        auto* k = new TKodPopis();
        k->SetKod(QString::fromUtf8(kod));
        k->SetPopis(QString::fromUtf8(popis));
        return k;
    }
};

}  // namespace

// Goes through reading, a second read, a write with awkward records, and a read into a fresh
// container.
TEST_F(CodeListsTest, CodeListsRoundTripKeepingTheManagersOwnCodes)
{
    auto m = Create();
    TCiselKavra k;
    ReadPHSCiselnikyDB98(k, *m);
    ASSERT_EQ(k.OLHMN()->Count(), 2);
    EXPECT_EQ(Manager(k, 0)->m_texts.Get(TOLH::kKOD), QStringLiteral("7"));
    EXPECT_EQ(Manager(k, 1)->m_texts.Get(TOLH::kJMENO), QString::fromUtf8("Dvořák"));
    // The licence comes from OLH_LIC, the older column name, as CIS_LIC does not exist yet.
    EXPECT_EQ(Manager(k, 1)->m_texts.Get(TOLH::kCIS_LIC), QStringLiteral("L-9"));
    EXPECT_EQ(k.cisHsMN()->Count(), 2);
    EXPECT_EQ(k.OrgUr1MN()->Count(), 1);
    EXPECT_TRUE(k.OrgUr1MN()->Get(0)->GetName().endsWith(QString::fromUtf8("1 - Lesní správa")));
    // No table made in SetUp holds this row; ZajistiNulovouSCHU adds it during the read.
    ASSERT_EQ(k.CisSCHUMN()->Count(), 1);
    // A second read keeps the managers and sets but appends the units.
    ReadPHSCiselnikyDB98(k, *m);
    EXPECT_EQ(k.OLHMN()->Count(), 2);
    EXPECT_EQ(k.cisHsMN()->Count(), 2);
    EXPECT_EQ(k.OrgUr1MN()->Count(), 2);
    // The second read left unit 1 in the set twice. ORGUR1.DB is keyed on KOD, so the repeated row
    // would be refused and the whole write would fail.
    k.OrgUr1MN()->FreeElement(k.OrgUr1MN()->Get(1));

    k.OrgUr2MN()->AddElement(new TOrgUr());
    dynamic_cast<TOrgUr*>(k.OrgUr2MN()->Get(0))->SetKod(QStringLiteral("11"));  // POPIS blank: "-"
    k.KatastryMN()->AddElement(Katastr("1002", "Dolni"));
    // Has a name but no code, so it must not reach the table.
    k.KatastryMN()->AddElement(Katastr("", "bez kodu"));
    // Two owners share code 101 under different names, which shows whether the first or the last
    // one is kept.
    k.majetkyMN()->AddElement(Owner("101", "1", "Obec"));
    k.majetkyMN()->AddElement(Owner("101", "2", "Obec podruhe"));
    k.majetkyMN()->AddElement(Owner("102", "3", "Novak"));
    WritePHSCiselnikyDB98(k, *m);
    // The message appears because OLH.DB had no ICO_RC; it proves that the upgrade ran as part of
    // the write.
    EXPECT_TRUE(
        Messages().contains(QStringLiteral("Do tabulky OLH se přidávají kolonky ICO_RC,OKR_URAD,CIS_LIC.")));

    // Managers keep their codes 7 and 9, in Kod and in ICO_RC.
    const QStringList olhColumns = {
        QStringLiteral("Kod"), QStringLiteral("ICO_RC"), QStringLiteral("POPIS"), QStringLiteral("CIS_LIC")};
    const auto olh = Rows(QStringLiteral("OLH.DB"), olhColumns);
    ASSERT_EQ(olh.size(), 2u);
    EXPECT_EQ(olh[0], (std::vector<QString> {"7", "7", QString::fromUtf8("Novák"), "L-7"}));
    EXPECT_EQ(olh[1], (std::vector<QString> {"9", "9", QString::fromUtf8("Dvořák"), "L-9"}));
    const auto hs = Rows(QStringLiteral("TAB_HS.DB"), {QStringLiteral("CISLO_HS"), QStringLiteral("OBMYTI")});
    EXPECT_EQ(hs, (std::vector<std::vector<QString>> {{"41", "110"}, {"43", "120"}}));
    EXPECT_EQ(Rows(QStringLiteral("ORGUR2.DB"), {QStringLiteral("KOD"), QStringLiteral("POPIS")}),
        (std::vector<std::vector<QString>> {{"11", "-"}}));
    EXPECT_EQ(dynamic_cast<TOrgUr*>(k.OrgUr2MN()->Get(0))->Popis(), QStringLiteral("-"));
    // Only the container's territory with a code is left. The old row 1001 was never read into the
    // container, so emptying the table removed it.
    EXPECT_EQ(Rows(QStringLiteral("KATASTRY.DB"), {QStringLiteral("KOD")}),
        (std::vector<std::vector<QString>> {{"1002"}}));
    // Owners of one code: the first owner's row.
    EXPECT_EQ(Rows(QStringLiteral("MAJETKY.DB"), {QStringLiteral("MAJ_KOD"), QStringLiteral("MAJ_NAZ")}),
        (std::vector<std::vector<QString>> {{"101", "Obec"}, {"102", "Novak"}}));
    // The level-3 table was left alone (no level-3 units).
    EXPECT_TRUE(Rows(QStringLiteral("ORGUR3.DB"), {QStringLiteral("KOD")}).empty());

    // A fresh container proves that the values come from the tables and not from the records still
    // in memory.
    TCiselKavra back;
    ReadPHSCiselnikyDB98(back, *m);
    ASSERT_EQ(back.OLHMN()->Count(), 2);
    EXPECT_EQ(Manager(back, 0)->m_texts.Get(TOLH::kKOD), QStringLiteral("7"));
    EXPECT_EQ(Manager(back, 1)->m_texts.Get(TOLH::kKOD), QStringLiteral("9"));
    // This time the licence is read from CIS_LIC, the column the writer prefers over OLH_LIC.
    EXPECT_EQ(Manager(back, 1)->m_texts.Get(TOLH::kCIS_LIC), QStringLiteral("L-9"));
}

// Each case spoils a container in another way, expects the write to throw, and compares the folder
// byte for byte with its state before.
TEST_F(CodeListsTest, AFailureWhileWritingLeavesEveryTableAsItWas)
{
    auto m = Create();
    TCiselKavra k;
    ReadPHSCiselnikyDB98(k, *m);
    // Written once, so that OLH has its new columns before the snapshot.
    WritePHSCiselnikyDB98(k, *m);
    const auto before = Snapshot();
    // The two management sets of SetUp, counted through the module's own table object, which is
    // looked at again after each failure.
    const int hsRows = m->SettingsTable(QStringLiteral("TAB_HS"))->RecordCount();

    // The cases fail at different depths. The owner is refused after the other tables have been
    // rewritten, while the repeated unit stops the write at ORGUR2.DB, after TAB_HS.DB and
    // ORGUR1.DB.
    const struct {
        const char* name;
        std::function<void(TCiselKavra&)> damage;
    } cases[] = {
        // MAJETKY, written last, takes only numbers.
        {"owner code that is no number",
            [](TCiselKavra& c) { c.majetkyMN()->AddElement(Owner("x1", "1", "?")); }},
        // ORGUR2 is keyed on KOD: the second unit of a code is refused.
        {"repeated unit",
            [](TCiselKavra& c) {
                // The first unit of code 5 is accepted and the second is refused, so the table
                // already has a new row when the write fails.
                for (int i = 0; i < 2; ++i) {
                    auto* o = new TOrgUr();
                    o->SetKod(QStringLiteral("5"));
                    o->SetPopis(QStringLiteral("znovu"));
                    c.OrgUr2MN()->AddElement(o);
                }
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a newly read container, so the damage of one does not carry over
        // to the next.
        TCiselKavra damaged;
        ReadPHSCiselnikyDB98(damaged, *m);
        damaged.cisHsMN()->SmazVsechnyPrvkyVMnozine();  // would empty TAB_HS
        c.damage(damaged);
        EXPECT_THROW(WritePHSCiselnikyDB98(damaged, *m), Exception);
        EXPECT_EQ(Snapshot(), before);
        // The file being right is not enough: the module's open table must show the old rows again
        // too, and not the emptied state it passed through.
        m->SettingsTable(QStringLiteral("TAB_HS"))->First();
        EXPECT_EQ(m->SettingsTable(QStringLiteral("TAB_HS"))->RecordCount(), hsRows);
    }
    // The module goes on writing afterwards.
    WritePHSCiselnikyDB98(k, *m);
    // Writing the undamaged container again succeeds, so the failed batches left nothing behind
    // that blocks the next one.
    EXPECT_EQ(Rows(QStringLiteral("OLH.DB"), {QStringLiteral("Kod")}).size(), 2u);
}

TEST_F(CodeListsTest, CadastralNamesComeFromTheProgramsList)
{
    // The list has 1001 and 1003 but not 1002, so one of the three territories below finds no
    // name.
    MakeTable(m_prog + QStringLiteral("/CISELNIK"), QStringLiteral("KatasCel.DB"), {I("Kod"), S("POPIS", 40)},
        QStringLiteral("Kod"),
        {{1001, QString::fromUtf8("Horní Ves")}, {1003, QString::fromUtf8("Dolní Ves")}});
    auto m = Create();
    TCiselKavra k;
    // The codes are added in the reverse of the table's order, so the right names can only come
    // from matching codes, not positions.
    for (const char* code : {"1003", "1002", "1001"}) k.KatastryMN()->AddElement(Katastr(code, ""));
    LookUpKatastrNames(k, *m);
    QStringList names;
    for (int i = 0; i < k.KatastryMN()->Count(); ++i)
        names << dynamic_cast<TKodPopis*>(k.KatastryMN()->Get(i))->Popis();
    EXPECT_EQ(names,
        (QStringList {QString::fromUtf8("Dolní Ves"), QString::fromUtf8("Není v seznamu."),
            QString::fromUtf8("Horní Ves")}));
}

TEST_F(CodeListsTest, OptionalRuleTablesAreReadWhenPresent)
{
    // Thinning rules of the older layout: percentages by age classes.
    std::vector<TFieldDef> fields = {S("DREVINA", 3), S("PODMINKA", 20)};
    std::vector<QVariant> row = {"SM", "x"};
    // Runs from 6 to 96 in steps of 5, which makes 19 columns. The lower bound is padded to two
    // digits: 6 gives Proc06_10, and 96 gives Proc96_100.
    for (int from = 6; from <= 96; from += 5) {
        fields.push_back({QStringLiteral("Proc%1_%2").arg(from, 2, 10, QLatin1Char('0')).arg(from + 4),
            TFieldType::ftInteger, 0, false});
        // Each column holds its own lower bound, so slot i must read back as 6 + 5 * i, and a
        // shifted column would show.
        row.push_back(from);
    }
    MakeTable(m_phs, QStringLiteral("probir.DB"), fields, QStringLiteral("DREVINA"), {row});
    auto m = Create();
    TCiselKavra k;
    ReadPHSCiselnikyDB98(k, *m);
    ASSERT_EQ(k.ProbirkaPhsMN()->Count(), 1);
    auto* p = dynamic_cast<TProbirkaPhs*>(k.ProbirkaPhsMN()->Get(0));
    // The first and last slots are checked: 6 + 5 * 0 = 6 and 6 + 5 * 18 = 96.
    EXPECT_EQ(p->m_c.FProcTV[0], 6);
    EXPECT_EQ(p->m_c.FProcTV[18], 96);
}

#include "forest/storage/paradox98/header98.h"
#include "forest/storage/template98/template98.h"

#include "forest/records/records.h"

// The empty table set a new unit receives: the header and the code lists
// go in and come back out.
TEST_F(CodeListsTest, EmptyTemplateTakesTheHeaderAndTheCodeLists)
{
    RegisterForestRecordClasses();
    const QString root = m_tmp.filePath(QStringLiteral("new"));
    const QString cis = root + QStringLiteral("/prog/CISELNIK");
    // The folders mirror a real unit: data and PHS side by side, with the code lists below the
    // program folder that the options name further down.
    dx::template98::CreateTemplate(dx::template98::ReadTemplate(QStringLiteral(DX_TEMPLATE98_TABLES)),
        root + QStringLiteral("/unit/data"), root + QStringLiteral("/unit/PHS"), cis);
    // Code lists the template leaves to the program's own folder.
    for (const char* f : {"CISLOB99.DB", "IMISE99.DB", "ZP_TEZBY.DB", "ODV_TEZ.DB", "RustTab.db"})
        if (!QFileInfo::exists(dx::paths::resolve(cis + QLatin1Char('/') + QLatin1String(f))))
            MakeTable(cis, QLatin1String(f), {I("KOD"), S("POPIS", 30)}, QStringLiteral("KOD"));
    // Only the two folders are changed; the other options stay those of the fixture.
    TOvr98Options o = Options();
    o.dataDirectory = root + QStringLiteral("/unit/data");
    o.programDirectory = root + QStringLiteral("/prog");
    {
        // The module lives in this block only, so it is gone before the second one opens and the
        // later checks read what reached the files.
        auto m = Create(o);
        TLHC unit;
        // The header table is still empty, and reading it must pass without an error.
        ReadLHCHeaderDB98(unit, *m);  // no row: nothing
        unit.SetRId(1);
        unit.SetPropertyLongIntByName(QStringLiteral("LHC_KOD"), 601000);
        unit.SetPropertyStringByName(QStringLiteral("LHC_NAZ"), QString::fromUtf8("Nový celek"));
        unit.SetPropertyStringByName(QStringLiteral("LHO"), QStringLiteral("A"));
        // The value set here is not the one expected after reading: PUVOD_DAT comes back as "VYR
        // 98".
        unit.SetPropertyStringByName(QStringLiteral("PUVOD_DAT"), QStringLiteral("0"));
        WriteLHCHeaderDB98(unit, m.get());

        TCiselKavra k;
        for (const char* code : {"7", "9"}) {
            auto* olh = new TOLH();
            olh->m_texts.Set(TOLH::kKOD, QLatin1String(code));
            olh->m_texts.Set(TOLH::kJMENO, QStringLiteral("Hajny ") + QLatin1String(code));
            k.OLHMN()->AddElement(olh);
        }
        k.majetkyMN()->AddElement(Owner("101", "1", "Obec"));
        k.KatastryMN()->AddElement(Katastr("1001", "Horni"));
        WritePHSCiselnikyDB98(k, *m);
    }
    // No message at all means, among other things, that the template's OLH.DB already has ICO_RC
    // and needed no added columns.
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();
    auto m = Create(o);
    TLHC unit;
    ReadLHCHeaderDB98(unit, *m);
    EXPECT_EQ(unit.RId(), 1);
    EXPECT_EQ(unit.GetPropertyLongIntByName(QStringLiteral("LHC_KOD")), 601000);
    EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("LHC_NAZ")), QString::fromUtf8("Nový celek"));
    EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("LHO")), QStringLiteral("A"));
    EXPECT_EQ(unit.GetPropertyStringByName(QStringLiteral("PUVOD_DAT")), QStringLiteral("VYR 98"));
    TCiselKavra back;
    ReadPHSCiselnikyDB98(back, *m);
    ASSERT_EQ(back.OLHMN()->Count(), 2);
    EXPECT_EQ(Manager(back, 0)->m_texts.Get(TOLH::kKOD), QStringLiteral("7"));
    EXPECT_EQ(Manager(back, 1)->m_texts.Get(TOLH::kKOD), QStringLiteral("9"));
    TTable katastry;
    katastry.SetDatabaseName(root + QStringLiteral("/unit/PHS"));
    katastry.SetTableName(QStringLiteral("KATASTRY.DB"));
    katastry.Open();
    ASSERT_EQ(katastry.RecordCount(), 1);
    // The template names the column KU_KOD where SetUp uses KOD, so this covers the second name
    // the writer tries.
    EXPECT_EQ(katastry.FieldByName(QStringLiteral("KU_KOD")).AsInteger(), 1001);
}
