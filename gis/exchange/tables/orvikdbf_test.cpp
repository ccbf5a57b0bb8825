// The attribute tables of Orvik objects: the record index and its rebuild,
// table selection, qualified field names, transfers steered by name pairs,
// the record numbers of the dataset element and the No_BDE choice.
#include "gis/exchange/tables/orvikdbf.h"

#include "core/registration.h"
#include "core/values/dynprops.h"
#include "gis/exchange/orvikelements.h"
#include "gis/exchange/switches.h"
#include "gis/exchange/tables/dbfcheck_test.h"
#include "gis/exchange/tables/namepairs.h"
#include "gis/exchange/tables/registration.h"
#include "gis/exchange/tables/tabledefs.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using dx::ui::Interaction;

namespace orvikdbf_test {

// Each test works in a temporary folder of its own, with a headless user interface that records
// the boxes shown and takes queued answers. The scoped holder is declared after the interface it
// refers to, so it is destroyed first.
class OrvikTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        // Runs before every test; the registration keeps a static flag, so only the first call in
        // the process registers anything.
        RegisterExchangeTableClasses();
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A table NAZEV C 20, CISLO N 6 with rows (CISLO, NAZEV) in this order;
    // a CISLO of -999 is left empty.
    void MakeTable(const QString& name, const std::vector<std::pair<int, QString>>& rows)
    {
        // CISLO is ten digits wide so that 2000000000 fits. If the line were left out, the key
        // would be appended with width 6.
        Write(QStringLiteral("DEF.CRT"), "NAZEV C 20\nCISLO N 10\n");
        bool fieldsRead = false;
        ASSERT_TRUE(
            dx::exchange::CreateTableFromCrt(Path(QStringLiteral("DEF.CRT")), Path(name), fieldsRead));
        dx::tables::TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName(name);
        t.Open();
        // Rows are appended in list order, so a pair's place in the list, counted from 1, is the
        // record number the index must hold.
        for (const auto& [cislo, nazev] : rows) {
            t.Append();
            t.FieldByName(QStringLiteral("NAZEV")).SetAsString(nazev);
            if (cislo != -999) t.FieldByName(QStringLiteral("CISLO")).SetAsInteger(cislo);
            t.Post();
        }
        t.Close();
    }
    QString Nazev(TOrvikDBFTable& t) { return t.GetFieldAsString(QStringLiteral("NAZEV")); }
    // Just the yes/no questions, in the order asked; error boxes are left out, so a test can count
    // the misses reported.
    QStringList Questions() const { return ui.texts(Interaction::Kind::AskYesNo); }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
};

TEST_F(OrvikTables, TheIndexMapsNumbersToRecordsWithGapsOfFF)
{
    MakeTable(QStringLiteral("P0110.DBF"), {{5, "pět"}, {2, "dva"}});
    TOrvikDBFTable t;
    ASSERT_TRUE(t.SetForNameCislo(Path(QStringLiteral("P0110.DBF")), 2));
    EXPECT_EQ(Nazev(t), QStringLiteral("dva"));
    const QByteArray index = Read(QStringLiteral("P0110.IND"));
    // Six entries, 0 to 5, of four bytes. CISLO 2 sits in record 2, so entry 2 at byte 8 holds 2;
    // CISLO 5 sits in record 1, so entry 5 at byte 20 holds 1. The other entries keep their 0xFF
    // bytes.
    QByteArray expected(24, char(0xFF));
    expected.replace(8, 4, QByteArray("\x02\x00\x00\x00", 4));
    expected.replace(20, 4, QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(index.toHex(), expected.toHex());
    EXPECT_TRUE(t.LocateCislo(5));
    EXPECT_EQ(Nazev(t), QStringLiteral("pět"));
    // Building an index where none existed does not count as the rebuild of a stale one, so the
    // flag is still clear.
    EXPECT_FALSE(t.NewIndexFile());
    // Writing Cislo positions the table too.
    t.SetPropertyStringByName(QStringLiteral("Cislo"), QStringLiteral("2"));
    EXPECT_EQ(Nazev(t), QStringLiteral("dva"));
}

TEST_F(OrvikTables, RepeatedEmptyAndHugeNumbers)
{
    MakeTable(QStringLiteral("P0001.DBF"),
        {{3, "první"}, {-999, "prázdné"}, {3, "druhé"}, {2000000000, "obří"}, {-4, "záporné"}});
    TOrvikDBFTable t;
    ASSERT_TRUE(t.SetForNameCislo(Path(QStringLiteral("P0001.DBF")), 3));
    EXPECT_EQ(Nazev(t), QStringLiteral("druhé"));  // the later of two rows
    // An empty CISLO counts as 0, so entry 0 points to record 2.
    EXPECT_TRUE(t.LocateCislo(0));
    EXPECT_EQ(Nazev(t), QStringLiteral("prázdné"));
    // A number beyond what an index holds gets no entry: the index stays
    // four bytes a number up to the largest number it holds.
    EXPECT_EQ(Read(QStringLiteral("P0001.IND")).size(), 16);
    // Neither number can be found even after a rebuild, so the first miss uses up the one rebuild,
    // sets the flag checked below and then asks.
    ui.queueYesNo(true);
    EXPECT_FALSE(t.LocateCislo(2000000000));
    EXPECT_FALSE(t.LocateCislo(-4));
    EXPECT_TRUE(t.NewIndexFile());
}

TEST_F(OrvikTables, AStaleIndexIsRebuiltOnceThenMissesAsk)
{
    MakeTable(QStringLiteral("L0007.DBF"), {{1, "a"}, {2, "b"}});
    {
        // This object is here to leave an index behind: entry 1 names record 1, entry 2 record 2.
        // Making the table again does not touch that index, which stays on disk.
        TOrvikDBFTable t;
        ASSERT_TRUE(t.SetForNameCislo(Path(QStringLiteral("L0007.DBF")), 1));
    }
    // Another program writes the table anew, in another order.
    MakeTable(QStringLiteral("L0007.DBF"), {{9, "z"}, {2, "b"}, {1, "a"}});
    // A new object, because the single rebuild is counted per object. Entry 1 still names record
    // 1, which now has CISLO 9; the mismatch triggers the rebuild, after which CISLO 1 is found in
    // record 3.
    TOrvikDBFTable t;
    ASSERT_TRUE(t.SetForNameCislo(Path(QStringLiteral("L0007.DBF")), 1));
    EXPECT_EQ(Nazev(t), QStringLiteral("a"));
    EXPECT_TRUE(t.NewIndexFile());
    // The old index ended at entry 2, so 9 is found only through the rebuilt one. No question has
    // been asked so far, since a rebuild that finds the row is silent.
    EXPECT_TRUE(t.LocateCislo(9));
    EXPECT_TRUE(Questions().isEmpty());

    // Yes keeps the reports coming, so the miss of 5 asks again; No then sets WrongDB, and the
    // miss of 6 passes silently. Three misses therefore give two questions.
    ui.queueYesNo(true);
    EXPECT_FALSE(t.LocateCislo(4));
    ui.queueYesNo(false);
    EXPECT_FALSE(t.LocateCislo(5));
    EXPECT_TRUE(t.WrongDB());
    EXPECT_FALSE(t.LocateCislo(6));
    const QString path = Path(QStringLiteral("L0007.DBF"));
    EXPECT_EQ(Questions(),
        QStringList({QStringLiteral("Pro objekt č. 4 nenalezen odpovídající záznam v\r(") + path
                + QStringLiteral(")\r\rVypisovat další nesrovnalosti?"),
            QStringLiteral("Pro objekt č. 5 nenalezen odpovídající záznam v\r(") + path
                + QStringLiteral(")\r\rVypisovat další nesrovnalosti?")}));
}

TEST_F(OrvikTables, AnEmptyTableGetsAnEmptyIndexAndEveryLookupMisses)
{
    MakeTable(QStringLiteral("B0003.DBF"), {});
    TOrvikDBFTable t;
    // The index is created empty, the miss triggers the rebuild, and the row is still absent, so
    // one question follows.
    EXPECT_FALSE(t.SetForNameCislo(Path(QStringLiteral("B0003.DBF")), 1));
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("B0003.IND"))));
    EXPECT_EQ(Read(QStringLiteral("B0003.IND")).size(), 0);
    EXPECT_TRUE(t.NewIndexFile());
    EXPECT_EQ(Questions().size(), 1);
    // A missing table leaves the current one.
    EXPECT_FALSE(t.SetForName(Path(QStringLiteral("NONE.DBF"))));
    EXPECT_EQ(t.TableName(), Path(QStringLiteral("B0003.DBF")));
}

TEST_F(OrvikTables, OrvikObjectsFindTheirTableAndQualifiedNamesTheirField)
{
    MakeTable(QStringLiteral("P0110.DBF"), {{12, "dvanáct"}});
    TOrvikDBFTable t;
    // The table name is the type letter and the kind padded to four digits: P and 110 give P0110.
    ASSERT_TRUE(t.SetForOrvikObject(dir.path(), QLatin1Char('P'), 110, 12));
    EXPECT_EQ(t.ShortTableName(), QStringLiteral("P0110"));
    // The qualifier matches in any case, and FieldExists strips it from the variable passed in.
    // With another table's name the check fails, although this table has a field NAZEV.
    QString name = QStringLiteral("p0110.NAZEV");
    EXPECT_TRUE(t.FieldExists(name));
    EXPECT_EQ(name, QStringLiteral("NAZEV"));
    name = QStringLiteral("P0111.NAZEV");
    EXPECT_FALSE(t.FieldExists(name));
    EXPECT_EQ(t.GetFieldAsString(QStringLiteral("P0110.NAZEV")), QStringLiteral("dvanáct"));
    // Reading a missing field as text gives an empty string, whereas FieldAsStringAndInteger
    // further down raises for the same name.
    EXPECT_EQ(t.GetFieldAsString(QStringLiteral("NEMA")), QString());
    EXPECT_EQ(t.IntegerFieldAsFormatedString(QStringLiteral("CISLO"), QStringLiteral("%4.4d")),
        QStringLiteral("0012"));
    // Text around the conversion is kept; the left-aligned width of 4 turns 12 into 12 and two
    // spaces.
    EXPECT_EQ(t.IntegerFieldAsFormatedString(QStringLiteral("CISLO"), QStringLiteral("č.%-4d|")),
        QStringLiteral("č.12  |"));
    // A format is never handed to the formatting routine as it stands.
    for (const char* bad : {"%s", "%n", "%d %d", "%4.4f", "plain", "%99999d"})
        EXPECT_ANY_THROW(t.IntegerFieldAsFormatedString(QStringLiteral("CISLO"), QString::fromLatin1(bad)))
            << bad;
    QString s;
    qint32 v = -1;
    bool ok = false;
    // Text that is no number is not an error here: the string comes back, and the flag tells that
    // there is no integer.
    t.FieldAsStringAndInteger(QStringLiteral("NAZEV"), s, v, ok);
    EXPECT_EQ(s, QStringLiteral("dvanáct"));
    EXPECT_FALSE(ok);
    EXPECT_ANY_THROW(t.FieldAsStringAndInteger(QStringLiteral("NEMA"), s, v, ok));
    // Table P0111 does not exist, and a plain owner entity is no Orvik element; both give false
    // without raising.
    EXPECT_FALSE(t.SetForOrvikObject(dir.path(), QLatin1Char('P'), 111, 12));
    TOwnerEntity other;
    EXPECT_FALSE(t.SetForOrvikEntity(&other));
}

TEST_F(OrvikTables, TransfersFollowTheNamePairs)
{
    MakeTable(QStringLiteral("P0110.DBF"), {{4, "Hájek"}});
    // No CISLO is named here, so creation appends it with width 6 as the last field, as the
    // expected listing shows.
    Write(QStringLiteral("OUT.CRT"), "JMENO C 20\nDRUH N 4\nPOZN C 10\nNAZEV C 10\n");
    // NAZEV goes to JMENO, and the star makes the second pair read the element property Druh
    // instead of a field. The source has no field NEMA. All four lines count as pairs, the one
    // opening with a semicolon too.
    Write(QStringLiteral("P0110.TDS"), "NAZEV JMENO\n*Druh DRUH\n; POZN\nNEMA POZN\n");

    TOrvikDBFTable source;
    ASSERT_TRUE(source.SetForNameCislo(Path(QStringLiteral("P0110.DBF")), 4));

    TOrvikDBFTable out;
    out.CreateFileName = Path(QStringLiteral("OUT.CRT"));
    ASSERT_TRUE(out.OKCreateTableFromCreateFile(Path(QStringLiteral("OUT.DBF"))));
    // Opened through Table() and not through SetForName, which would leave the table read-only and
    // unable to take a row.
    out.SetTableName(Path(QStringLiteral("OUT.DBF")));
    out.Table().Open();
    out.Table().Append();
    out.SetTransferScript(Path(QStringLiteral("P0110.TDS")));
    ASSERT_TRUE(out.TransferPairs());
    EXPECT_EQ(out.TransferPairs()->Count(), 4);
    out.TransferFieldsFromDBF(source);
    TOrvikAreaElement area;
    area.Druh = 110;
    out.TransferFieldsFromProperties(&area);
    TDynamicProperties dyn;
    // This property reaches the field POZN in spite of its case; chybi matches no field and leaves
    // no trace in the row.
    dyn.SetPropertyStringByName(QStringLiteral("pozn"), QStringLiteral("ručně"));
    dyn.SetPropertyStringByName(QStringLiteral("chybi"), QStringLiteral("x"));
    out.TransferFieldsFromDynamicProperties(&area, &dyn);
    out.SetObjectNo(31);
    out.Table().Post();

    // Without pairs: fields of the same name, CISLO aside.
    out.SetTransferScript(QString());
    EXPECT_FALSE(out.TransferPairs());
    out.Table().Append();
    // NAZEV is the one field besides CISLO that both tables have. The source row has CISLO 4, yet
    // the new row's CISLO stays empty.
    out.TransferFieldsFromDBF(source);
    out.TransferFieldsFromProperties(&area);  // writes nothing without pairs
    out.Table().Post();
    // The listing is read from the file itself, so the table is closed first. In the first row
    // NAZEV is empty because its pair sent the value to JMENO instead.
    out.Table().Close();
    EXPECT_EQ(DbfByPython(Path(QStringLiteral("OUT.DBF"))),
        QStringList({"JMENO C 20 0", "DRUH N 4 0", "POZN C 10 0", "NAZEV C 10 0", "CISLO N 6 0", "--",
            "Hájek|110|ručně||31", "|||Hájek|"}));
}

TEST_F(OrvikTables, ATransferScriptIsReadOnceForItsName)
{
    Write(QStringLiteral("A.TDS"), "X Y\n");
    TOrvikDBFTable t;
    t.SetTransferScript(Path(QStringLiteral("A.TDS")));
    // The file grows to two pairs, but the name given next is the one already loaded, so the count
    // stays 1. The fresh container below reads both.
    Write(QStringLiteral("A.TDS"), "X Y\nZ W\n");
    t.SetTransferScript(Path(QStringLiteral("A.TDS")));
    ASSERT_TRUE(t.TransferPairs());
    EXPECT_EQ(t.TransferPairs()->Count(), 1);

    TMovedItemContainer c;
    c.ReadItems(Path(QStringLiteral("A.TDS")));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.GetSourceItem(1), QStringLiteral("Z"));
    // Items count from 0, so 2 is past the end and gives an empty string rather than an error.
    EXPECT_EQ(c.GetTargetItem(2), QString());
    // A name whose file does not exist is refused: the pairs and the name of the last file read
    // both stay.
    c.SetPropertyStringByName(QStringLiteral("FileName"), Path(QStringLiteral("MISSING.TDS")));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.FileName(), Path(QStringLiteral("A.TDS")));
}

TEST_F(OrvikTables, AppendingMakesAMissingTableFromItsDefinition)
{
    // One field is enough, since the appended CISLO brings the definition to the two fields that
    // table creation asks for.
    Write(QStringLiteral("L.CRT"), "POPIS C 8\n");
    TOrvikDBFTable t;
    EXPECT_FALSE(t.AddForOrvikObject(dir.path(), QLatin1Char('L'), 3, 1));  // no definition yet
    t.CreateFileName = Path(QStringLiteral("L.CRT"));
    ASSERT_TRUE(t.AddForOrvikObject(dir.path(), QLatin1Char('L'), 3, 1));
    t.SetFieldAsString(QStringLiteral("POPIS"), QStringLiteral("hrana"));
    t.SetObjectNo(1);
    t.Table().Post();
    TOrvikLineElement line;
    EXPECT_FALSE(t.AddForOrvikEntity(&line));  // not registered: no table name
    t.Table().Close();
    EXPECT_EQ(DbfByPython(Path(QStringLiteral("L0003.DBF"))),
        QStringList({"POPIS C 8 0", "CISLO N 6 0", "--", "hrana|1"}));
    // A table left read-only by a selection refuses the append.
    ASSERT_TRUE(t.SetForName(Path(QStringLiteral("L0003.DBF"))));
    // The refusal comes from the read-only selection, not from the table: the same object appended
    // to it above.
    EXPECT_FALSE(t.AddForOrvikObject(dir.path(), QLatin1Char('L'), 3, 2));
}

TEST_F(OrvikTables, RecordNumbersAndTheNoBdeChoice)
{
    MakeTable(QStringLiteral("T.DBF"), {{1, "a"}, {2, "b"}});
    TDatasetElement d;
    EXPECT_EQ(d.RecNo(), -1);
    EXPECT_NE(d.Error(), 0);
    d.SetTableName(Path(QStringLiteral("T.DBF")));
    d.Table().Open();
    EXPECT_EQ(d.RecordCount(), 2);
    EXPECT_EQ(d.RecNo(), 1);
    EXPECT_EQ(d.Error(), 0);
    // Records count from 1 and there are two, so 7 is out of range and sets Error; the next valid
    // move clears it.
    d.SetRecNo(7);
    EXPECT_NE(d.Error(), 0);
    d.SetRecNo(2);
    EXPECT_EQ(d.Error(), 0);
    EXPECT_EQ(d.Table().FieldByName(QStringLiteral("NAZEV")).AsString(), QStringLiteral("b"));

    EXPECT_FALSE(d.No_BDE());
    // The switch is read when an element is constructed, so the later one keeps true after it is
    // cleared, and the one made before stays false.
    dx::exchange::NoBdeSwitch() = true;
    TDatasetElement later;
    dx::exchange::NoBdeSwitch() = false;
    EXPECT_TRUE(later.No_BDE());
    EXPECT_FALSE(d.No_BDE());
}

}  // namespace orvikdbf_test
