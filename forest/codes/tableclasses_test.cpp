// Tables as classes: rows as reusable elements, addresses, finding by
// name and key, field access, row creation and deletion, the source kinds.
#include "forest/codes/tableclasses.h"

#include "core/model/registry.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace dx::tables;
using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Each test gets a fresh temporary directory holding one table with rows A to D, plus a class
// bound to that table. Member order matters: members are destroyed in reverse, so cls goes before
// the directory that holds its table, and scoped goes before the ui it refers to.
class TablesAsClasses : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(QStringLiteral("KODY.DB"));
        t.SetFieldDefs({{QStringLiteral("KOD"), TFieldType::ftString, 5, false},
            {QStringLiteral("POPIS"), TFieldType::ftString, 30, false},
            {QStringLiteral("POCET"), TFieldType::ftInteger, 0, false}});
        // The primary index is on KOD, the same field that serves as the row address below.
        t.CreateTable({{QString(), QStringLiteral("KOD"), ixPrimary, QString()}});
        t.Open();
        const char* rows[][2] = {{"A", "alfa"}, {"B", "beta"}, {"C", "gama"}, {"D", "delta"}};
        int n = 1;
        // POCET numbers the rows in order of insertion, A=1 to D=4; later tests rely on these
        // numbers to tell which row they read.
        for (auto& r : rows) {
            t.Append();
            t.FieldByName(QStringLiteral("KOD")).SetAsString(QString::fromLatin1(r[0]));
            t.FieldByName(QStringLiteral("POPIS")).SetAsString(QString::fromLatin1(r[1]));
            t.FieldByName(QStringLiteral("POCET")).SetAsInteger(n++);
            t.Post();
        }
        // The writing table is closed first, so the tests reach the stored rows through cls alone.
        t.Close();

        // Only settings are made here. The tests ask for rows or fields straight away, with no
        // separate call to open the source.
        cls.SetName(QStringLiteral("Kody"));
        cls.SetDataSourceType(dstTable);
        cls.SetDataSourcePath(dir.path());
        cls.SetDataSource(QStringLiteral("KODY.DB"));
        cls.SetAdressField(QStringLiteral("KOD"));
        cls.SetNameField(QStringLiteral("POPIS"));
    }

    QTemporaryDir dir;
    TDatabaseClass cls;
    HeadlessUi ui;
    ScopedUi scoped {ui};
};

TEST_F(TablesAsClasses, RowsAsElements)
{
    EXPECT_EQ(cls.Count(), 4);
    EXPECT_FALSE(cls.NoElements());
    EXPECT_EQ(cls.PropertyCount(), 3);
    EXPECT_GT(cls.RecordSize(), 0);
    // The whole size is rows times record size, so it has to be compared with the same class's
    // RecordSize and not with a fixed number.
    EXPECT_EQ(cls.GetWholeSize(), 4 * cls.RecordSize());

    // Get hands back a general element; the cast both proves that it is a row element and gives
    // access to its address.
    auto* row = dynamic_cast<TVirtualElement*>(cls.Get(0));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetName(), QStringLiteral("alfa"));
    // An address is the value of the address field followed by a semicolon, hence "A;" and not
    // "A".
    EXPECT_EQ(row->ElementAdress(), QStringLiteral("A;"));
    EXPECT_EQ(row->ElementClass(), &cls);
    EXPECT_EQ(row->PropertyCount(), 3);
    EXPECT_EQ(row->GetSize(), cls.RecordSize());
    EXPECT_EQ(row->VirtualClassName(), QStringLiteral("Kody"));

    // Consecutive indexes step, a jump moves by the difference; nobody holds
    // the row element, so it comes back with new contents.
    EXPECT_EQ(cls.Get(1), row);
    // The pointer obtained for row 0 now reads row 1. Code that keeps such a pointer across
    // another Get without holding the element sees its contents change.
    EXPECT_EQ(row->ElementAdress(), QStringLiteral("B;"));
    // From row 1 this jumps two rows forward, and the next call goes one row back, so both
    // directions are covered.
    EXPECT_EQ(cls.Get(3)->GetName(), QStringLiteral("delta"));
    EXPECT_EQ(cls.Get(2)->GetName(), QStringLiteral("gama"));
    // With four rows the valid indexes are 0 to 3; the first index past the end and a negative one
    // both give null.
    EXPECT_EQ(cls.Get(4), nullptr);
    EXPECT_EQ(cls.Get(-1), nullptr);

    // A held row element stays; the next row gets a new one.
    TOwnerEntity holder;
    // Being added to an owner is what counts as holding the element, so the next Get must not
    // reuse it.
    holder.AddElement(cls.Get(0));
    TElement* second = cls.Get(1);
    EXPECT_NE(second, holder.Get(0));
    // The held element still gives the first row's name although the class has since moved on to
    // the second row.
    EXPECT_EQ(holder.Get(0)->GetName(), QStringLiteral("alfa"));
    EXPECT_EQ(second->GetName(), QStringLiteral("beta"));
    // Row fields read by name through the element; other names are published properties.
    EXPECT_EQ(holder.Get(0)->GetPropertyStringByName(QStringLiteral("popis")), QStringLiteral("alfa"));
    // The table has no field of this name, so the read falls through to the element's own
    // property.
    EXPECT_EQ(holder.Get(0)->GetPropertyStringByName(QStringLiteral("ElementAdress")), QStringLiteral("A;"));
    EXPECT_EQ(static_cast<TVirtualElement*>(holder.Get(0))->GetPropertyStringByIndex(2), QStringLiteral("1"));
}

// The text is matched against the address field KOD, ignoring case, and not against the POPIS text
// that GetName returns: "c" finds the row named "gama".
TEST_F(TablesAsClasses, FindByNameStartsAtTheCurrentRow)
{
    TElement* c = cls.FindElementName(QStringLiteral("c"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), QStringLiteral("gama"));
    // The cursor is now on C: rows above it are not searched.
    EXPECT_EQ(cls.FindElementName(QStringLiteral("A")), nullptr);
    // Getting row 0 puts the cursor back at the top, so row A is within reach of the search again.
    cls.Get(0);
    EXPECT_NE(cls.FindElementName(QStringLiteral("a")), nullptr);
    EXPECT_EQ(cls.FindElementName(QStringLiteral("X")), nullptr);
}

// Positions count from 0 in the order of the field definitions: KOD 0, POPIS 1, POCET 2. Names are
// matched without regard to case, and an unknown name gives -1.
TEST_F(TablesAsClasses, FieldsByPositionNameAndKey)
{
    EXPECT_EQ(cls.GetPropertyName(1), QStringLiteral("POPIS"));
    EXPECT_EQ(cls.GetPropertyIndex(QStringLiteral("pocet")), 2);
    EXPECT_EQ(cls.GetPropertyIndex(QStringLiteral("NENI")), -1);
    EXPECT_EQ(cls.GetPropertyTypeI(2), int(TFieldType::ftInteger));
    EXPECT_EQ(cls.GetPropertySizeI(1), 30);
    EXPECT_FALSE(cls.GetPropertyRequiredI(0));

    EXPECT_EQ(cls.GetPropertyValueN(QStringLiteral("POPIS"), QStringLiteral("C;")), QStringLiteral("gama"));
    // The key is accepted without its closing semicolon too: "B" reaches the same row as "B;".
    EXPECT_EQ(cls.GetPropertyValueI(2, QStringLiteral("B")), QStringLiteral("2"));
    // An unknown key gives an empty text, which a caller cannot tell from an empty field.
    EXPECT_EQ(cls.GetPropertyValueN(QStringLiteral("POPIS"), QStringLiteral("X;")), QString());

    cls.SetPropertyValueN(QStringLiteral("POPIS"), QStringLiteral("B;"), QStringLiteral("BETA"));
    cls.SetPropertyValueI(2, QStringLiteral("D;"), QStringLiteral("40"));
    // Writing to a key that no row has changes nothing and adds no row; the full list compared
    // below would show either.
    cls.SetPropertyValueN(QStringLiteral("POPIS"), QStringLiteral("X;"), QStringLiteral("nic"));
    // A value the field cannot hold is refused quietly; the row keeps its value.
    cls.SetPropertyValueI(2, QStringLiteral("A;"), QStringLiteral("neni cislo"));

    // A separate table object reads the rows back, so the check covers what was stored and not
    // what cls may still hold in memory.
    TTable check;
    check.SetDatabaseName(dir.path());
    check.SetTableName(QStringLiteral("KODY.DB"));
    check.Open();
    QStringList seen;
    for (check.First(); !check.Eof(); check.Next())
        seen << check.FieldByName(QStringLiteral("POPIS")).AsString() + QLatin1Char('/')
                + check.FieldByName(QStringLiteral("POCET")).AsString();
    EXPECT_EQ(seen,
        (QStringList {QStringLiteral("alfa/1"), QStringLiteral("BETA/2"), QStringLiteral("gama/3"),
            QStringLiteral("delta/40")}));
}

TEST_F(TablesAsClasses, CreatingAndDeletingRows)
{
    TElement* made = cls._Create();
    ASSERT_NE(made, nullptr);
    // The new row has no KOD yet, and its address is then wholly empty, not a lone semicolon.
    EXPECT_TRUE(static_cast<TVirtualElement*>(made)->ElementAdress().isEmpty());
    EXPECT_EQ(cls.Count(), 5);

    // The probe never came from cls. Setting its address is enough, because rows are matched by
    // address and not by object identity.
    TVirtualElement probe;
    probe.SetElementAdress(QStringLiteral("c;"));
    // IndexOf counts from the cursor, so the expected number holds only after this return to the
    // first row.
    cls.Get(0);
    EXPECT_EQ(cls.IndexOf(&probe), 4);  // counted from the current row, case ignored
    cls.Get(0);
    EXPECT_TRUE(cls._Destroy(&probe));
    EXPECT_EQ(cls.Count(), 4);
    // Starting from the top again makes the false below mean that the row is gone, not that it
    // lies above the cursor.
    cls.Get(0);
    EXPECT_FALSE(cls._Destroy(&probe));
    // An element that is no row has no address to look for, and the answer is -1.
    TOwnerEntity notARow;
    EXPECT_EQ(cls.IndexOf(&notARow), -1);
}

TEST_F(TablesAsClasses, SourcesThatCannotOpen)
{
    TDatabaseClass missing;
    missing.SetDataSourcePath(dir.path());
    missing.SetDataSource(QStringLiteral("NENI.DB"));
    // Count reports a source that cannot open as 0 rows. The sound is checked right after it,
    // before the later calls could try to open again.
    EXPECT_EQ(missing.Count(), 0);
    EXPECT_EQ(ui.interactions(Interaction::Kind::Beep).size(), 1u);  // one sound per failed open
    EXPECT_TRUE(missing.NoElements());
    EXPECT_EQ(missing.Get(0), nullptr);

    // The file named here exists, so the zeros come from the source kind and not from a missing
    // table.
    for (TDSType kind : {dstQBE, dstText}) {
        TDatabaseClass other;
        other.SetDataSourceType(kind);
        other.SetDataSourcePath(dir.path());
        other.SetDataSource(QStringLiteral("KODY.DB"));
        EXPECT_EQ(other.Count(), 0);
        EXPECT_EQ(other.PropertyCount(), 0);
        EXPECT_EQ(other.GetPropertyIndex(QStringLiteral("KOD")), -1);
    }
}

TEST_F(TablesAsClasses, SqlSourcesWithCompositeAddresses)
{
    const QString dbPath = dir.filePath(QStringLiteral("p.s3db"));
    {
        // The inner block ends this connection's life before the class opens the same database
        // file.
        TSqlConnection c(dbPath);
        c.Open();
        c.ExecSQL(QStringLiteral("create table POR (ODD integer, DIL text, POPIS text)"));
        // ODD 1 and DIL 'a' each occur twice, so only the two fields together identify a row.
        c.ExecSQL(
            QStringLiteral("insert into POR values (1, 'a', 'prvni'), (1, 'b', 'druhy'), (2, 'a', 'treti')"));
    }
    TDatabaseClass q;
    q.SetDataSourceType(dstSQL);
    q.SetDataSourcePath(dbPath);
    // The ordering fixes the indexes used below: 1;a is row 0, 1;b is row 1 and 2;a is row 2.
    q.SetDSSQL({QStringLiteral("select * from POR"), QStringLiteral("order by ODD, DIL")});
    q.SetAdressField(QStringLiteral("ODD;DIL"));
    q.SetNameField(QStringLiteral("POPIS"));
    EXPECT_EQ(q.Count(), 3);
    EXPECT_EQ(q.Get(2)->GetName(), QStringLiteral("treti"));
    EXPECT_EQ(static_cast<TVirtualElement*>(q.Get(1))->ElementAdress(), QStringLiteral("1;b;"));
    // The read by name wraps to the first row.
    EXPECT_EQ(q.GetPropertyValueN(QStringLiteral("POPIS"), QStringLiteral("1;a;")), QStringLiteral("prvni"));
    // The read by position does not.
    q.Get(2);
    // Row 1;a; lies above the cursor left on row 2, so the result is empty, just as for an unknown
    // key.
    EXPECT_EQ(q.GetPropertyValueI(2, QStringLiteral("1;a;")), QString());
    // Queries take no new rows and no writes.
    EXPECT_EQ(q._Create(), nullptr);
    // The write is dropped without an error; only reading the value back shows it.
    q.SetPropertyValueN(QStringLiteral("POPIS"), QStringLiteral("2;a;"), QStringLiteral("zmena"));
    EXPECT_EQ(q.GetPropertyValueN(QStringLiteral("POPIS"), QStringLiteral("2;a;")), QStringLiteral("treti"));
    EXPECT_TRUE(q.DSIndexNames().isEmpty());
}

TEST_F(TablesAsClasses, AttachedDatasetActsAsATable)
{
    // The table is declared before the class attached to it, so it is still alive when the class
    // is destroyed.
    TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("KODY.DB"));
    t.Open();
    TDatabaseClass att;
    att.AttachDataSet(&t);
    att.SetAdressField(QStringLiteral("KOD"));
    att.SetNameField(QStringLiteral("POPIS"));
    EXPECT_EQ(att.Count(), 4);
    EXPECT_EQ(att.GetPropertyValueN(QStringLiteral("POCET"), QStringLiteral("D;")), QStringLiteral("4"));
    // The class works on the very dataset it was given, so both share one cursor.
    EXPECT_EQ(att.OpenedDataSet(), &t);
}

// A closing semicolon ends the last part and does not start another, so "ODD;DIL;" has two parts.
// Parts are numbered from 1, and a number past the last gives an empty text.
TEST(TablesAsClassesStatic, AddressParts)
{
    EXPECT_EQ(TDatabaseClass::AddressPartCount(QString()), 0);
    EXPECT_EQ(TDatabaseClass::AddressPartCount(QStringLiteral("KOD")), 1);
    EXPECT_EQ(TDatabaseClass::AddressPartCount(QStringLiteral("ODD;DIL;")), 2);
    EXPECT_EQ(TDatabaseClass::GetAddressPart(QStringLiteral("1;a;x"), 3), QStringLiteral("x"));
    EXPECT_EQ(TDatabaseClass::GetAddressPart(QStringLiteral("1;a;"), 2), QStringLiteral("a"));
    EXPECT_EQ(TDatabaseClass::GetAddressPart(QStringLiteral("1;a;"), 5), QString());
}

TEST(TablesAsClassesStatic, RegisteredForScripts)
{
    // Registration has to come first, since the next line creates the class by its name alone.
    RegisterForestCodesHelperClasses();
    std::unique_ptr<TElement> e(CreateRegisteredElement(QStringLiteral("TDatabaseClass")));
    auto* c = dynamic_cast<TDatabaseClass*>(e.get());
    ASSERT_NE(c, nullptr);
    // A script sets the kind by the text of the enum name, and the typed getter below must return
    // the matching value.
    c->SetPropertyStringByName(QStringLiteral("DataSourceType"), QStringLiteral("dstSQL"));
    c->SetPropertyStringByName(QStringLiteral("AdressField"), QStringLiteral("KOD"));
    EXPECT_EQ(c->DataSourceType(), dstSQL);
    EXPECT_EQ(c->AdressField(), QStringLiteral("KOD"));
    EXPECT_EQ(c->GetPropertyStringByName(QStringLiteral("PropertyCount")), QStringLiteral("0"));
}

}  // namespace
