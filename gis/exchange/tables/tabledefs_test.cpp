// Table definitions read from ".CRT" files and template headers, and the
// dBase tables made from them, read back by python3 from their bytes.
#include "gis/exchange/tables/tabledefs.h"

#include "core/registration.h"
#include "gis/exchange/fielddefs.h"
#include "gis/exchange/tables/dbfcheck_test.h"
#include "gis/exchange/tables/registration.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::exchange;
using dx::ui::Interaction;

namespace tabledefs_test {

// Gives each test its own temporary directory and a headless UI, so messages raised by the code
// under test are collected instead of shown. Tests write definition files into the directory, run
// the calls, then check the table bytes and the collected messages.
class TableDefs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so both registrations are repeated within one process.
        RegisterCoreClasses();
        RegisterExchangeTableClasses();
        // A fatal failure here makes gtest skip the test body, so no test runs without a
        // directory.
        ASSERT_TRUE(dir.isValid());
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        // ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, not
        // the calling test.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, so a caller comparing bytes must first check
    // that it got some.
    QByteArray Read(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList Errors() const { return ui.texts(Interaction::Kind::Message); }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    // Declared after ui, so it is destroyed first and never outlives the object it refers to.
    dx::ui::ScopedUi scoped {ui};
};

// Joins one "name type" entry per field with bars, in definition order. Each element must be a
// TFieldDefElement, since the cast result is used at once.
QString Describe(TEntity& def)
{
    QStringList out;
    for (int i = 0; i < def.Count(); ++i) {
        auto* f = dynamic_cast<TFieldDefElement*>(def.Get(i));
        out << QStringLiteral("%1 %2").arg(f->GetName(), f->SQLType());
    }
    return out.join(QLatin1Char('|'));
}

// Each line holds a name, a type letter and, for C and N, a width with optional decimals. CISLO is
// deliberately absent: the expectations below show that it gets added.
const QByteArray kCrt("; attributes of the stands\nNAZEV C 30\nPLOCHA N 12 2\nDATUM D\nPLATNY L\n");

TEST_F(TableDefs, ACrtFileMakesTheTableItDescribes)
{
    Write(QStringLiteral("P.CRT"), kCrt);
    // The file was written as P.CRT, so this also shows that reading finds it whatever the letter
    // case.
    const auto def = ReadFieldDefsFromFile(Path(QStringLiteral("p.crt")));
    ASSERT_TRUE(def);
    EXPECT_EQ(Describe(*def),
        QStringLiteral("NAZEV char(30)|PLOCHA decimal(12,2)|DATUM date|PLATNY boolean|"
                       "CISLO decimal(8,0)"));
    // Starts false, so the later check proves that the call set it.
    bool fieldsRead = false;
    EXPECT_TRUE(CreateTableFromDefinitionFile(
        Path(QStringLiteral("P.CRT")), Path(QStringLiteral("P0110.DBF")), fieldsRead));
    EXPECT_TRUE(fieldsRead);
    // Created straight from the file, the key field is six wide.
    EXPECT_EQ(DbfByPython(Path(QStringLiteral("P0110.DBF"))),
        QStringList({"NAZEV C 30 0", "PLOCHA N 12 2", "DATUM D 8 0", "PLATNY L 1 0", "CISLO N 6 0", "--"}));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
    // No staging folder is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

    // Rows written through the table layer land in those fields.
    dx::tables::TTable t;
    t.SetDatabaseName(dir.path());
    t.SetTableName(QStringLiteral("P0110.DBF"));
    t.Open();
    t.Append();
    // The accented letter also checks that the text encoding survives the round trip.
    t.FieldByName(QStringLiteral("NAZEV")).SetAsString(QStringLiteral("Hájek"));
    t.FieldByName(QStringLiteral("PLOCHA")).SetAsFloat(12.5);
    t.FieldByName(QStringLiteral("DATUM")).SetValue(QDate(2024, 5, 1));
    t.FieldByName(QStringLiteral("PLATNY")).SetAsBoolean(true);
    t.FieldByName(QStringLiteral("CISLO")).SetAsInteger(110);
    t.Post();
    t.Close();
    // Rows follow the "--" separator, so last() is the record just posted. 12.5 comes back as
    // 12.50 because PLOCHA has two decimals.
    EXPECT_EQ(
        DbfByPython(Path(QStringLiteral("P0110.DBF"))).last(), QStringLiteral("Hájek|12.50|20240501|T|110"));
}

TEST_F(TableDefs, DefinitionsTheTableCannotTakeLeaveTheOldTableWhole)
{
    bool fieldsRead = false;
    Write(QStringLiteral("P.CRT"), kCrt);
    ASSERT_TRUE(CreateTableFromCrt(Path(QStringLiteral("P.CRT")), Path(QStringLiteral("T.DBF")), fieldsRead));
    const QByteArray before = Read(QStringLiteral("T.DBF"));
    // Read also returns empty bytes for a missing file; without this check the comparisons below
    // could pass with no table at all.
    ASSERT_FALSE(before.isEmpty());
    const char* bad[] = {
        "NAZEV C 30\nX\"); drop C 5\n",  // a name that is no field name
        "NAZEV C 30\nnazev C 5\n",       // the same name twice
        "NAZEV C 0\n",                   // no width
        "DLOUHE_JMENO C 5\n",            // longer than a dBase name
        "PLOCHA N 40 2\n",               // wider than a number field
    };
    for (const char* text : bad) {
        // Drops the previous round's message, so the count of one below belongs to this definition
        // alone.
        ui.clear();
        Write(QStringLiteral("BAD.CRT"), text);
        EXPECT_FALSE(
            CreateTableFromCrt(Path(QStringLiteral("BAD.CRT")), Path(QStringLiteral("T.DBF")), fieldsRead))
            << text;
        // The flag tells a definition that was read but refused from one that could not be read.
        EXPECT_TRUE(fieldsRead);
        ASSERT_EQ(Errors().size(), 1) << text;
        EXPECT_TRUE(Errors()[0].startsWith(QStringLiteral("Nemohu vytvořit tabulku ")
            + Path(QStringLiteral("T.DBF")) + QStringLiteral("\r\nChybové hlášení: \r\n")))
            << Errors()[0].toStdString();
        EXPECT_EQ(Read(QStringLiteral("T.DBF")), before) << text;
    }
    // A definition of one field only makes no table, though it was read.
    Write(QStringLiteral("ONE.CRT"), "CISLO N 6\n");
    // CISLO is the key field itself, so nothing is added to it. KOD alone succeeds below because
    // CISLO joins it as a second field.
    EXPECT_FALSE(
        CreateTableFromCrt(Path(QStringLiteral("ONE.CRT")), Path(QStringLiteral("T.DBF")), fieldsRead));
    EXPECT_TRUE(fieldsRead);
    EXPECT_EQ(Read(QStringLiteral("T.DBF")), before);
    // A good definition replaces the table.
    Write(QStringLiteral("NEW.CRT"), "KOD N 4\n");
    // The target is spelled in lower case, yet the existing T.DBF must be the one replaced, with
    // no second file beside it. The last check can tell the two names apart only on a
    // case-sensitive file system.
    EXPECT_TRUE(
        CreateTableFromCrt(Path(QStringLiteral("NEW.CRT")), Path(QStringLiteral("t.dbf")), fieldsRead));
    EXPECT_EQ(DbfByPython(Path(QStringLiteral("T.DBF"))), QStringList({"KOD N 4 0", "CISLO N 6 0", "--"}));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("t.dbf"))));
}

TEST_F(TableDefs, RefusedCrtLinesAreReportedAndTheRestRead)
{
    Write(QStringLiteral("POLE.CRT"), "A C 5\nB N 3\n   \nD X 4\nE N 6 1\n");
    const auto def = ReadFieldDefsFromCrt(Path(QStringLiteral("POLE.CRT")));
    ASSERT_TRUE(def);
    EXPECT_EQ(Describe(*def), QStringLiteral("A char(5)|B decimal(3,0)|E decimal(6,1)|CISLO decimal(8,0)"));
    // Line numbers count from 1, and the blank line counts too.
    EXPECT_EQ(Errors(),
        QStringList({QStringLiteral("POLE.CRT: Spatne jmeno polozky, radek c.3"),
            QStringLiteral("POLE.CRT: Spatny typ polozky, radek c.4")}));
    EXPECT_FALSE(ReadFieldDefsFromCrt(Path(QStringLiteral("MISSING.CRT"))));
    EXPECT_FALSE(ReadFieldDefsFromFile(Path(QStringLiteral("POLE.TXT"))));
}

TEST_F(TableDefs, ATemplateHeaderGivesItsFieldsAndOnlyExactExtensionsCreate)
{
    Write(QStringLiteral("P.CRT"), kCrt);
    bool fieldsRead = false;
    ASSERT_TRUE(
        CreateTableFromCrt(Path(QStringLiteral("P.CRT")), Path(QStringLiteral("TPL.DBF")), fieldsRead));
    // CISLO comes out six wide, not the eight a CRT reading gives, so the width is taken from the
    // header.
    const auto def = ReadFieldDefsFromFile(Path(QStringLiteral("TPL.DBF")));
    ASSERT_TRUE(def);
    EXPECT_EQ(Describe(*def),
        QStringLiteral("NAZEV char(30)|PLOCHA decimal(12,2)|DATUM date|PLATNY boolean|"
                       "CISLO decimal(6,0)"));
    EXPECT_TRUE(CreateTableFromDefinitionFile(
        Path(QStringLiteral("TPL.DBF")), Path(QStringLiteral("COPY.DBF")), fieldsRead));
    EXPECT_EQ(DbfByPython(Path(QStringLiteral("COPY.DBF"))),
        QStringList({"NAZEV C 30 0", "PLOCHA N 12 2", "DATUM D 8 0", "PLATNY L 1 0", "CISLO N 6 0", "--"}));

    // Lower-case extensions do nothing.
    Write(QStringLiteral("low.crt"), kCrt);
    // Reading accepted p.crt in the first test, but creating does not accept low.crt. The flag
    // must end up false whatever earlier calls left in it.
    EXPECT_FALSE(CreateTableFromDefinitionFile(
        Path(QStringLiteral("low.crt")), Path(QStringLiteral("L.DBF")), fieldsRead));
    EXPECT_FALSE(fieldsRead);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("L.DBF"))));

    // A template shorter than its header claims raises.
    QByteArray cut = Read(QStringLiteral("TPL.DBF")).left(100);
    Write(QStringLiteral("CUT.DBF"), cut);
    EXPECT_ANY_THROW(ReadFieldDefsFromDbfHeader(Path(QStringLiteral("CUT.DBF"))));
    // A missing template gives null, while a damaged one throws.
    EXPECT_FALSE(ReadFieldDefsFromDbfHeader(Path(QStringLiteral("NONE.DBF"))));
}

}  // namespace tabledefs_test
