// The compartment, sub-compartment, stand, category and special-status
// columns and the owner columns of the flat accessor.
#include "forest/flat/flataccessor.h"
#include "forest/flat/flattree_test.h"

#include "forest/records/colourmarks.h"
#include "forest/records/owners.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads and writes the flat accessor's columns by name and compares the results with the records
// underneath. Values go in and out through acc, while many checks look at the stand, its
// sub-compartment, its compartment or an owner row directly, so both ends of a column are covered.
// Owner rows are built on demand below lhc. A few tests walk the column tables themselves. The
// last part runs the status columns over a sample unit, where the current sub-compartment and
// stand must be set before a read, because the columns answer for the current records.
class FlatStandColumns : public FlatTreeTest {
protected:
    // Gives the value as text whatever the column's type, which is why the tests below expect "0",
    // "-1" or "False" for numeric and boolean columns.
    QString Get(const char* name) { return acc->GetPropertyStringByName(QLatin1String(name)); }
    void Set(const char* name, const QString& v) { acc->SetPropertyStringByName(QLatin1String(name), v); }
    bool Flag(const char* name) { return acc->GetPropertyBooleanByName(QLatin1String(name)); }

    // The unit's code-list holder with an owner list of the given rows
    // (kind, code, then property/value pairs).
    TmajetkyMN* Owners()
    {
        // Made once per test, since gtest builds a new fixture object for each one. Later rows
        // must join this same list: OwnerRow searches the first TmajetkyMN it meets and returns,
        // so rows in a second list would not be found.
        if (m_owners) return m_owners;
        auto* lists = new TObecnyLesniPrvek();
        lists->SetName(QStringLiteral("CiselKavra"));
        lhc->AddElement(lists);
        // Unnamed, as the unit's code-list holder makes it.
        m_owners = new TmajetkyMN();
        lists->AddElement(m_owners);
        return m_owners;
    }
    Tmajetky* AddOwner(const QString& kind, const QString& code)
    {
        auto* row = new Tmajetky();
        row->SetPropertyStringByName(QStringLiteral("MAJ_DRUH_C"), kind);
        row->SetPropertyStringByName(QStringLiteral("MAJ_KOD_C"), code);
        // The number is the row count before the row is added: "CiMaj 0", then "CiMaj 1". Two rows
        // with the same kind and code therefore still have different names.
        row->SetName(QStringLiteral("CiMaj ") + QString::number(Owners()->Count()));
        Owners()->AddElement(row);
        return row;
    }
    QStringList StatusCodes()
    {
        // Taken from the status records in set order and untrimmed, without going through acc, so
        // a test sees what was really stored.
        QStringList out;
        TZvlStMN* set = stand->ZvlStMn();
        for (int i = 0; i < set->Count(); ++i) out << set->At(i)->Texts().Get(TZvlSt_FZVL_STATUT);
        return out;
    }

private:
    // A borrowed pointer: the list hangs in the tree below lhc and the fixture does not delete it.
    TmajetkyMN* m_owners = nullptr;
};

// Every readable column of these tables, read on a stand that has no
// statuses, categories, organisational levels or stand groups, and on a
// sub-compartment without stands: nothing is added to the unit.
TEST_F(FlatStandColumns, ReadingEveryColumnMakesNothing)
{
    const TClassInfo& cls = TLHCPrezCele::StaticClass();
    auto readAll = [&] {
        for (const TFlatColumnTable& t : {FlatColumnsOfStand(), FlatColumnsOfOwner()})
            for (const TFlatColumn& col : t)
                if (col.access & kFlatRead) {
                    // Goes through the accessor's published property, so a table column that was
                    // not published fails here by name.
                    const TPropInfo* p = cls.Prop(QString::fromLatin1(col.name));
                    // Inside a lambda this ASSERT leaves just the lambda; the test itself goes on
                    // to the count checks.
                    ASSERT_NE(p, nullptr) << col.name;
                    (void)p->get(acc.get());
                }
    };
    // Counted before the first read. A reader that gave the stand so much as an empty status set
    // would raise the number.
    const int before = ElementCount();
    readAll();
    EXPECT_EQ(ElementCount(), before);
    // Asked after the element counts were compared, so this access cannot influence them.
    EXPECT_EQ(stand->PorostniSkupinaMN()->Count(), 0);

    dilec->PorostMN()->SmazVsechnyPrvkyVMnozine();
    // Counted afresh, because removing the stands has itself changed the total. The second pass
    // then meets the stand columns with no stand record.
    const int noStands = ElementCount();
    readAll();
    EXPECT_EQ(ElementCount(), noStands);
    EXPECT_EQ(dilec->PorostMN()->Count(), 0);
}

TEST_F(FlatStandColumns, DefaultsWhereTheLevelHasNoRecord)
{
    // From here the unit has a compartment and a sub-compartment but no stand, so ODD and DIL
    // still give real values while the stand columns fall back to their defaults.
    dilec->PorostMN()->SmazVsechnyPrvkyVMnozine();
    struct Case {
        const char* name;
        QString expected;
    };
    // The default follows the column's type: Text reads empty, Int 0, Bool False. MAJ_KOD_BAR is
    // the exception, as its own reader answers -1 for no colour. ICO_C and PSC_C take the path of
    // a missing owner row.
    const Case cases[] = {{"POR", QString()}, {"MAJ_DRUH", QStringLiteral("0")}, {"ZVL_STATUT", QString()},
        {"MAJ_KOD_BAR", QStringLiteral("-1")}, {"ExistujeZVL_ST_5", QStringLiteral("False")},
        {"KATEGORIE", QString()}, {"ICO_C", QString()}, {"PSC_C", QStringLiteral("0")},
        {"ODD", QStringLiteral("1")}, {"DIL", QStringLiteral("a")}};
    for (const Case& c : cases) EXPECT_EQ(Get(c.name), c.expected) << c.name;
}

TEST_F(FlatStandColumns, AliasesShareTheirField)
{
    struct Case {
        const char* written;
        const char* read;
        QString value;
    };
    const Case cases[] = {
        {"ODDEL", "ODD", QStringLiteral("12")},
        {"ORG_UR1", "ORG_UROVEN1", QStringLiteral("4")},
        {"ORG_UROVEN2", "ORG_UR2", QStringLiteral("8")},
        {"NP_ZONA_2020", "ZONACE", QString()},  // read-only: writing changes nothing
        {"POR_TEXT_string", "POR_TEXT_string", QStringLiteral("popis")},
        {"OLH", "OLH", QStringLiteral("123")},
    };
    for (const Case& c : cases) {
        Set(c.written, c.value);
        EXPECT_EQ(Get(c.read), c.value) << c.written;
        EXPECT_EQ(Get(c.written), c.value) << c.written;
    }
    // A write through the alias must do all that the key write does, renaming included. The
    // expected name comes from the set's own JmenoProKlic, so the test does not depend on the
    // name's format.
    EXPECT_EQ(compartment->GetName(), lhc->OddeleniMN()->JmenoProKlic(QStringLiteral("12")));
    // The last two cases write and read one and the same column, which cannot show where the value
    // went. These two lines check that it landed in the field the table names.
    EXPECT_EQ(stand->GetPropertyStringByName(QStringLiteral("OLH_98")), QStringLiteral("123"));
    EXPECT_EQ(stand->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("popis"));
}

TEST_F(FlatStandColumns, OrganisationalLevelWrites)
{
    // Level 3 goes first, while the stand has no levels at all, so this one write has to fill in
    // both 1 and 2. Had level 1 been written earlier, it would not have been a missing level.
    Set("ORG_UR3", QStringLiteral("7"));  // the lower levels appear with 0
    EXPECT_EQ(Get("ORG_UROVEN1"), QStringLiteral("0"));
    EXPECT_EQ(Get("ORG_UROVEN2"), QStringLiteral("0"));
    EXPECT_EQ(Get("ORG_UROVEN3"), QStringLiteral("7"));
    Set("ORG_UROVEN1", QStringLiteral("  "));  // a blank write does nothing
    EXPECT_EQ(Get("ORG_UR1"), QStringLiteral("0"));
    Set("ORG_UROVEN1", QStringLiteral("5"));
    EXPECT_EQ(Get("ORG_UR1"), QStringLiteral("5"));
}

TEST_F(FlatStandColumns, KeyWritesRenameAndABlankStandMarkChangesNothing)
{
    Set("DIL", QStringLiteral("c"));
    EXPECT_EQ(dilec->GetName(), compartment->DilecMN()->JmenoProKlic(QStringLiteral("c")));
    Set("POR", QStringLiteral("3"));
    EXPECT_EQ(stand->GetName(), dilec->PorostMN()->JmenoProKlic(QStringLiteral("3")));
    Set("POR", QStringLiteral("  "));
    // The previous key is still there, so the blank was ignored and not stored as an empty mark.
    EXPECT_EQ(Get("POR"), QStringLiteral("3"));
    // A plain write leaves the edited flag alone; so does a key write.
    stand->SetBylEditovan(false);
    Set("HOS", QStringLiteral("x"));
    // Differs from the current "3", so this is a real rename and not a repeat of the same key.
    Set("POR", QStringLiteral("4"));
    EXPECT_FALSE(stand->BylEditovan());
}

TEST_F(FlatStandColumns, ColourCodes)
{
    struct Case {
        TColor colour;  // 0: no mark of the field
        bool sqliteSwitch;
        int expected;
    };
    // A colour without a code and a missing mark both give -1, or 0 with the switch on. With the
    // switch on, that 0 cannot be told from the 0 that clInfoBk gives.
    const Case cases[]
        = {{clYellow, false, 2}, {clFuchsia, false, 42}, {clAqua, false, 5}, {clWhite, false, 1},
            {clInfoBk, false, 0}, {clRed, false, -1}, {clRed, true, 0}, {0, false, -1}, {0, true, 0}};
    // The switch outlives this test, so its value is put back at the end. The checks in between
    // are EXPECTs, which do not leave the function; a failing ASSERT would skip the restoring
    // line.
    const bool was = SQLiteStorage();
    // A stand without marks at all.
    EXPECT_EQ(acc->GetPropertyLongIntByName(QStringLiteral("MAJ_KOD_BAR")), -1);
    SetSQLiteStorage(true);
    EXPECT_EQ(acc->GetPropertyLongIntByName(QStringLiteral("MAJ_KOD_BAR")), 0);
    SetSQLiteStorage(false);
    // The reads above need a stand without marks, so they have to come before this call.
    VlastnostiMNCreateKdyzNejsou(stand);
    for (const Case& c : cases) {
        SetSQLiteStorage(c.sqliteSwitch);
        if (c.colour) {
            SetBarva(stand, QStringLiteral("MAJ_KOD"), c.colour);
        } else {
            // Another field marked, this one not.
            SetBarva(stand, QStringLiteral("HOS"), clYellow);
            // The case before left a mark on MAJ_KOD, so the marks are emptied and HOS is marked
            // again. A reader that took any mark it found would see the yellow one and answer 2
            // where -1 or 0 is expected.
            if (auto* m = MarksOf(stand)) m->SmazVsechnyPrvkyVMnozine();
            SetBarva(stand, QStringLiteral("HOS"), clYellow);
        }
        EXPECT_EQ(acc->GetPropertyLongIntByName(QStringLiteral("MAJ_KOD_BAR")), c.expected)
            << std::hex << c.colour << " " << c.sqliteSwitch;
    }
    SetSQLiteStorage(was);
}

TEST_F(FlatStandColumns, OwnerNameSlices)
{
    // 300 characters: the first slice takes 0 to 254, the second the remaining 45, and the third
    // would start at 510, past the end, so it is empty.
    const QString name = QString(255, QLatin1Char('a')) + QString(45, QLatin1Char('b'));
    struct Case {
        QString name;
        QString s1, s2, s3;
    };
    // 769 characters, four more than three slices hold. The third slice covers 510 to 764, so
    // "tail" appears in none of them.
    const QString longName = QString(255, QLatin1Char('x')) + QString(255, QLatin1Char('y'))
        + QString(255, QLatin1Char('z')) + QStringLiteral("tail");
    const Case cases[] = {
        {name, QString(255, QLatin1Char('a')), QString(45, QLatin1Char('b')), QString()},
        {QStringLiteral("Obec"), QStringLiteral("Obec"), QString(), QString()},
        {longName, QString(255, QLatin1Char('x')), QString(255, QLatin1Char('y')),
            QString(255, QLatin1Char('z'))},
    };
    Tmajetky* row = AddOwner(QStringLiteral("1"), QStringLiteral("77"));
    Set("MAJ_KOD", QStringLiteral("77"));
    for (const Case& c : cases) {
        row->SetPropertyStringByName(QStringLiteral("MAJ_NAZ_C"), c.name);
        // The slices are cut from this same column, so when it is wrong their results would mean
        // nothing and the test stops.
        ASSERT_EQ(Get("MAJ_NAZ"), c.name);
        EXPECT_EQ(Get("MAJ_NAZ1"), c.s1);
        EXPECT_EQ(Get("MAJ_NAZ2"), c.s2);
        EXPECT_EQ(Get("MAJ_NAZ3"), c.s3);
    }
}

TEST_F(FlatStandColumns, SpecialStatusesAsAList)
{
    // "$" separates the codes, and their order is kept: three statuses, with 12 first, which is
    // the one ZVL_STATUT gives.
    Set("ZVL_STATUT_XML", QStringLiteral("12$5$30"));
    EXPECT_EQ(Get("ZVL_STATUT_XML"), QStringLiteral("12$5$30"));
    EXPECT_EQ(Get("ZVL_STATUT"), QStringLiteral("12"));
    struct Case {
        const char* flag;
        bool expected;
    };
    // Codes are compared whole, not by their beginning: 12 does not set flag 1, and 5 does not set
    // flag 51.
    const Case flags[]
        = {{"ExistujeZVL_ST_5", true}, {"ExistujeZVL_ST_12", true}, {"ExistujeZVL_ST_30", true},
            {"ExistujeZVL_ST_1", false}, {"ExistujeZVL_ST_51", false}, {"ExistujeZVL_ST_62", false}};
    for (const Case& c : flags) EXPECT_EQ(Flag(c.flag), c.expected) << c.flag;

    // The current special status: the last one when none is current.
    stand->ZvlStMn()->SetAktualniPrvek(nullptr);
    // ZVL_STAT follows the current status and ZVL_STATUT the first one, so on the same stand they
    // give 30 and 12.
    EXPECT_EQ(Get("ZVL_STAT"), QStringLiteral("30"));

    // Adding: blanks removed, a code the stand has is not added again.
    Set("ZVL_ST_Pridej", QStringLiteral(" 5 "));
    // Inner blanks go too, so " 6 2" is the single code 62. The " 5 " before it is already present
    // and the blank text after it adds nothing, which leaves one new row at the end.
    Set("ZVL_ST_Pridej", QStringLiteral(" 6 2"));
    Set("ZVL_ST_Pridej", QStringLiteral("   "));
    EXPECT_EQ(StatusCodes(),
        (QStringList {
            QStringLiteral("12"), QStringLiteral("5"), QStringLiteral("30"), QStringLiteral("62")}));
    EXPECT_TRUE(Flag("ExistujeZVL_ST_62"));

    // An empty list leaves the stand without statuses.
    Set("ZVL_STATUT_XML", QStringLiteral("  "));
    EXPECT_EQ(stand->ZvlStMn()->Count(), 0);
    EXPECT_EQ(Get("ZVL_STATUT"), QString());
    EXPECT_FALSE(Flag("ExistujeZVL_ST_5"));
    // The first code written on a stand without statuses makes one.
    Set("ZVL_STATUT", QStringLiteral(" "));
    EXPECT_EQ(stand->ZvlStMn()->Count(), 0);
    // With the set empty there is no first row to change, so the write has to make one; the blank
    // write before it must not.
    Set("ZVL_STATUT", QStringLiteral("5"));
    EXPECT_EQ(StatusCodes(), QStringList {QStringLiteral("5")});
    EXPECT_TRUE(Flag("ExistujeZVL_ST_5"));
}

TEST_F(FlatStandColumns, CategoriesAsAList)
{
    EXPECT_EQ(Get("KategorieVcetnePrekryvu"), QString());
    Set("KategorieVcetnePrekryvu", QStringLiteral("32a/10"));
    EXPECT_EQ(Get("KategorieVcetnePrekryvu"), QStringLiteral("32a/10"));
    EXPECT_EQ(stand->Kategorie1Mn()->Count(), 2);
    // KATEGORIE reads the current category, so the test chooses the first row itself and does not
    // rely on which one the write left current.
    stand->Kategorie1Mn()->SetAktualniPrvek(stand->Kategorie1Mn()->At(0));
    EXPECT_EQ(Get("KATEGORIE"), QStringLiteral("32a"));
    // A write replaces the whole list. If it added instead, the count below would be more than 1.
    Set("KategorieVcetnePrekryvu", QStringLiteral("10"));
    EXPECT_EQ(Get("KategorieVcetnePrekryvu"), QStringLiteral("10"));
    EXPECT_EQ(stand->Kategorie1Mn()->Count(), 1);
}

TEST_F(FlatStandColumns, OwnerRowOfTheStand)
{
    // Kind and code are compared trimmed, the stand's kind in decimal; of
    // two rows alike the later one is used.
    Tmajetky* padded = AddOwner(QStringLiteral(" 3 "), QStringLiteral(" 0815 "));
    padded->SetPropertyStringByName(QStringLiteral("ICO_C"), QStringLiteral("111"));
    // Same kind, different code, and added later. As the last match wins, a search that ignored
    // the code would return this row and its 999.
    Tmajetky* other = AddOwner(QStringLiteral("3"), QStringLiteral("0816"));
    other->SetPropertyStringByName(QStringLiteral("ICO_C"), QStringLiteral("999"));
    acc->SetPropertyLongIntByName(QStringLiteral("MAJ_DRUH"), 3);
    Set("MAJ_KOD", QStringLiteral("0815"));
    EXPECT_EQ(Get("ICO_C"), QStringLiteral("111"));

    // Two rows now match kind 3 and code 0815, the padded one and this one, and the later one must
    // answer.
    Tmajetky* later = AddOwner(QStringLiteral("3"), QStringLiteral("0815"));
    later->SetPropertyStringByName(QStringLiteral("ICO_C"), QStringLiteral("222"));
    // The column LES_URAD_nazev_C reads the row's property LES_URAD_nazev_C1, so the value is
    // written under that other name.
    later->SetPropertyStringByName(QStringLiteral("LES_URAD_nazev_C1"), QStringLiteral("Úřad"));
    EXPECT_EQ(Get("ICO_C"), QStringLiteral("222"));
    EXPECT_EQ(Get("LES_URAD_nazev_C"), QStringLiteral("Úřad"));

    struct Case {
        const char* field;  // written on the row
        QString written;
        const char* column;
        QString expected;
    };
    // The order matters for PSC_txt_C: it falls back to PSC_C only while the row has no text of
    // its own, so both PSC_C cases must run before the one that writes the text.
    const Case cases[] = {
        {"LesniPoz_C", QStringLiteral("1.23456"), "LesniPoz_C", QStringLiteral("1.2346")},
        {"PSC_C", QStringLiteral("0"), "PSC_txt_C", QString()},
        {"PSC_C", QStringLiteral("53002"), "PSC_txt_C", QStringLiteral("53002")},
        {"PSC_txt_C", QStringLiteral("530 02"), "PSC_txt_C", QStringLiteral("530 02")},
        {"TEZB_VYP_C", QStringLiteral("40"), "TEZB_VYP_C", QStringLiteral("40")},
        {"LV_C", QStringLiteral("12"), "LV_C", QStringLiteral("12")},
    };
    for (const Case& c : cases) {
        // Written on the row because the owner columns are read-only in the table; the accessor is
        // used just for reading back.
        later->SetPropertyStringByName(QLatin1String(c.field), c.written);
        EXPECT_EQ(Get(c.column), c.expected) << c.column;
    }
    EXPECT_DOUBLE_EQ(acc->GetPropertyFloatByName(QStringLiteral("LesniPoz_C")), 1.2346);

    // A stand whose owner has no row.
    acc->SetPropertyLongIntByName(QStringLiteral("MAJ_DRUH"), 4);
    // The code 0815 still matches two rows, but their kind is 3 and the stand's is now 4. Both
    // parts must agree, so no row is found and the type's default is read.
    EXPECT_EQ(Get("ICO_C"), QString());
    EXPECT_EQ(acc->GetPropertyLongIntByName(QStringLiteral("PSC_C")), 0);
    EXPECT_EQ(acc->GetPropertyFloatByName(QStringLiteral("LesniPoz_C")), 0.0);
}

TEST_F(FlatStandColumns, OwnerColumnsNameFieldsOfTheOwnerRow)
{
    const TClassInfo& row = Tmajetky::StaticClass();
    for (const TFlatColumn& col : FlatColumnsOfOwner()) {
        // The same choice the read makes: the named field if there is one, else the column's own
        // name. A misspelt entry in the table is caught here without needing any row.
        const TPropInfo* p = row.Prop(QString::fromLatin1(col.field ? col.field : col.name));
        ASSERT_NE(p, nullptr) << col.name;
        EXPECT_TRUE(p->CanRead()) << col.name;
        EXPECT_EQ(QString::fromLatin1(col.name).endsWith(QLatin1String("_C")), true) << col.name;
    }
}

TEST_F(FlatStandColumns, SixtyTwoStatusFlags)
{
    int flags = 0;
    for (const TFlatColumn& col : FlatColumnsOfStand()) {
        const QString name = QString::fromLatin1(col.name);
        if (!name.startsWith(QLatin1String("ExistujeZVL_ST_"))) continue;
        ++flags;
        // The counter is raised before the comparison, so the nth flag met must end in n. This
        // rules out gaps, repeats and a wrong order, as well as leading zeros such as "05".
        EXPECT_EQ(name, QStringLiteral("ExistujeZVL_ST_") + QString::number(flags));
        EXPECT_EQ(col.typ, TColTyp::Bool);
    }
    EXPECT_EQ(flags, 62);
}

}  // namespace

// ---- on the sample unit ----------------------------------------------------------------

#include "forest/unit/unitfixture_test.h"

namespace {

// Works on a unit opened through SampleUnitTest instead of the small tree built for the tests
// above.
class FlatStandSampleUnit : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestFlatClasses();
    }
};

// Every stand with special statuses, in every compartment: the list, the
// flags of its codes and the text of its first status, with the unit's
// code lists.
TEST_F(FlatStandSampleUnit, SpecialStatusColumnsOfEveryStand)
{
    // Declared before the accessor, so that the accessor, which is pointed at this unit's LHC, is
    // destroyed first.
    std::unique_ptr<TLesniCelek> unit = Open(LiteData());
    auto acc = std::make_unique<TLHCPrezCele>();
    acc->SetLHCpc(unit->LHC());
    int withStatuses = 0, named = 0;
    TOddeleni* previous = nullptr;
    for (;;) {
        TOddeleni* c = unit->LHC()->OddeleniKdyzJe();
        // Stops when there is no compartment, or when loading the next one left the same one in
        // place; without the second check that would loop forever.
        if (!c || c == previous) break;
        previous = c;
        for (int d = 0; d < c->DilecMN()->Count(); ++d) {
            TDilec* dil = c->DilecMN()->At(d);
            // The accessor reads the current records, so the sub-compartment and then the stand
            // are made current before anything is compared. Without this the columns would answer
            // for another stand than por.
            c->DilecMN()->SetAktualniPrvek(dil);
            for (int p = 0; p < dil->PorostMN()->Count(); ++p) {
                TPorost* por = dil->PorostMN()->At(p);
                dil->PorostMN()->SetAktualniPrvek(por);
                const std::string where = por->CeleOznaceni().toStdString();
                TZvlStMN* set = por->ZvlStMn();
                if (set->Count() == 0) {
                    EXPECT_EQ(acc->GetPropertyStringByName(QStringLiteral("ZVL_STATUT_XML")), QString())
                        << where;
                    continue;
                }
                ++withStatuses;
                QStringList codes;
                for (int i = 0; i < set->Count(); ++i) codes << set->At(i)->Texts().Get(TZvlSt_FZVL_STATUT);
                EXPECT_EQ(acc->GetPropertyStringByName(QStringLiteral("ZVL_STATUT")), codes.first()) << where;
                EXPECT_EQ(acc->GetPropertyStringByName(QStringLiteral("ZVL_STATUT_XML")),
                    por->GetPropertyStringByName(QStringLiteral("ZVL_STATUT_XML")))
                    << where;
                // All 62 flags are checked on the stand, so a flag that is wrongly set is found as
                // well as one that is missing.
                for (int n = 1; n <= 62; ++n)
                    EXPECT_EQ(acc->GetPropertyBooleanByName(QStringLiteral("ExistujeZVL_ST_%1").arg(n)),
                        codes.contains(QString::number(n)))
                        << where << " " << n;
                const QString first = set->At(0)->GetPropertyStringByName(QStringLiteral("ZVL_STATUT_nazev"));
                EXPECT_EQ(acc->GetPropertyStringByName(QStringLiteral("ZVL_STATUT_nazev")), first) << where;
                if (!first.isEmpty()) ++named;
            }
        }
        // Asked after the compartment has been worked through, so the last one is checked too
        // before the loop ends.
        if (unit->KonecOddeleni()) break;
        unit->nactiOddeleni();
    }
    // Guards against passing with nothing checked: in a unit without special statuses the
    // comparisons above would be skipped.
    EXPECT_GT(withStatuses, 0);
    EXPECT_GT(named, 0);  // the code lists give the texts
}

}  // namespace
