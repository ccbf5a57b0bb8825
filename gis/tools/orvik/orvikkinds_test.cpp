// The catalogue of Orvik object kinds read from an Orvik folder's
// "znacky.dbf": kinds sorted by the first letter of their type into the
// line, area and point collections, the searches by code and name, and a
// missing or damaged table that leaves the catalogue as it was.
#include "gis/tools/orvik/orvikkinds.h"

#include "core/registration.h"
#include "gis/tools/orvik/registration.h"
#include "platform/tables/tables.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>

namespace {

using dx::tables::TFieldType;
using dx::tables::TTable;

struct Row {
    const char* nazev;
    int kod, barva, znacka;
    const char* typ;
    const char* trida;
    int rezerva;
};

// The kinds of a small Orvik folder: line kinds with a longer type word
// among them, an area kind, two point kinds and kinds of no or another
// letter.
const Row kRows[] = {
    {"hranice porostu", 12, 3, 0, "L", "HR", 0},
    {"cesta", 15, 6, 2, "Linie", "KOM", 1},
    {"bod", 30, 13, 104, "B", "BOD", 0},
    {"plocha", 40, 2, 7, "P", "PL", 0},
    {"potok", 14, 1, 5, "L", "VOD", 0},
    {"text", 50, 0, 0, "T", "TX", 0},
    {"bez typu", 60, 0, 0, "", "", 0},
    {"znacka", 31, 4, 210, "B", "BOD", 2},
};

// Writes znacky.dbf into the folder with the rows.
void WriteKinds(const QString& folder, const std::vector<Row>& rows, const char* fileName = "znacky.dbf")
{
    TTable t;
    t.SetDatabaseName(folder);
    t.SetTableName(QString::fromLatin1(fileName));
    t.SetTableType(TTable::TTableType::ttDBase);
    t.SetFieldDefs({
        {"NAZEV", TFieldType::ftString, 30, false},
        {"KOD_OBJEKT", TFieldType::ftInteger, 0, false},
        {"DISP_BARVA", TFieldType::ftInteger, 0, false},
        {"DISP_ZNAC", TFieldType::ftInteger, 0, false},
        {"TYP_OBJEKT", TFieldType::ftString, 10, false},
        {"TRIDA", TFieldType::ftString, 10, false},
        {"REZERVA", TFieldType::ftInteger, 0, false},
    });
    t.CreateTable();
    t.Open();
    for (const Row& r : rows) {
        t.Append();
        t.FieldByName("NAZEV").SetAsString(QString::fromUtf8(r.nazev));
        t.FieldByName("KOD_OBJEKT").SetAsInteger(r.kod);
        t.FieldByName("DISP_BARVA").SetAsInteger(r.barva);
        t.FieldByName("DISP_ZNAC").SetAsInteger(r.znacka);
        t.FieldByName("TYP_OBJEKT").SetAsString(QString::fromUtf8(r.typ));
        t.FieldByName("TRIDA").SetAsString(QString::fromUtf8(r.trida));
        t.FieldByName("REZERVA").SetAsInteger(r.rezerva);
        t.Post();
    }
}

// A znacky.dbf of many kinds written byte by byte as a dBase III table of
// the columns above: first `others` kinds of the letter "T", then `lines`
// kinds of "L" and "B" in turn; kind i is named "druh i" with the code i.
void WriteManyKinds(const QString& folder, int others, int lines)
{
    struct Column {
        const char* name;
        char type;
        int width;
    };
    const Column columns[] = {{"NAZEV", 'C', 30}, {"KOD_OBJEKT", 'N', 10}, {"DISP_BARVA", 'N', 10},
        {"DISP_ZNAC", 'N', 10}, {"TYP_OBJEKT", 'C', 10}, {"TRIDA", 'C', 10}, {"REZERVA", 'N', 10}};
    const int count = others + lines;
    int recordLength = 1;
    for (const Column& c : columns) recordLength += c.width;
    const int headerLength = 32 + 32 * int(std::size(columns)) + 1;
    QByteArray bytes(32, '\0');
    bytes[0] = 0x03;
    bytes[1] = char(124);
    bytes[2] = 1;
    bytes[3] = 1;
    for (int i = 0; i < 4; ++i) bytes[4 + i] = char((count >> (8 * i)) & 0xFF);
    bytes[8] = char(headerLength & 0xFF);
    bytes[9] = char(headerLength >> 8);
    bytes[10] = char(recordLength & 0xFF);
    bytes[11] = char(recordLength >> 8);
    for (const Column& c : columns) {
        QByteArray field(32, '\0');
        field.replace(0, int(qstrlen(c.name)), c.name);
        field[11] = c.type;
        field[16] = char(c.width);
        bytes += field;
    }
    bytes += char(0x0D);
    for (int i = 0; i < count; ++i) {
        const QByteArray typ = i < others ? "T" : (i - others) % 2 ? "B" : "L";
        const QByteArray values[]
            = {"druh " + QByteArray::number(i), QByteArray::number(i), "0", "0", typ, "", "0"};
        bytes += ' ';
        for (size_t k = 0; k < std::size(columns); ++k) {
            const int width = columns[k].width;
            bytes += columns[k].type == 'N' ? values[k].rightJustified(width, ' ', true)
                                            : values[k].leftJustified(width, ' ', true);
        }
    }
    bytes += char(0x1A);
    QFile f(folder + QStringLiteral("/znacky.dbf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList Names(TOrvikDruhCollection* c)
{
    QStringList names;
    for (int i = 0; i < c->DruhCount(); ++i) names << c->DruhAt(i)->GetName();
    return names;
}

class OrvikKindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterOrvikToolClasses();
        ASSERT_TRUE(dir.isValid());
        WriteKinds(dir.path(), std::vector<Row>(std::begin(kRows), std::end(kRows)));
    }
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir dir;
    TOrvikDruhy catalogue;
};

TEST_F(OrvikKindsTest, SortsTheKindsByTheFirstLetterOfTheirType)
{
    catalogue.SetPropertyStringByName(QStringLiteral("DBFPath"), dir.path());
    EXPECT_EQ(Names(catalogue.L()), QStringList({"hranice porostu", "cesta", "potok"}));
    EXPECT_EQ(Names(catalogue.P()), QStringList({"plocha"}));
    EXPECT_EQ(Names(catalogue.B()), QStringList({"bod", "znacka"}));
    // Another letter and none stay with the catalogue.
    EXPECT_EQ(Names(&catalogue), QStringList({"text", "bez typu"}));
    // Every column in its property.
    TOrvikDruh* cesta = catalogue.L()->DruhAt(1);
    EXPECT_EQ(cesta->KOD, 15);
    EXPECT_EQ(cesta->Barva, 6);
    EXPECT_EQ(cesta->Znacka, 2);
    EXPECT_EQ(cesta->Typ, QLatin1Char('L'));
    EXPECT_EQ(cesta->Trida, QStringLiteral("KOM"));
    EXPECT_EQ(cesta->Zaloha, 1);
    TOrvikDruh* znacka = catalogue.B()->DruhAt(1);
    EXPECT_EQ(znacka->GetPropertyStringByName(QStringLiteral("Znacka")), QStringLiteral("210"));
    EXPECT_EQ(znacka->GetPropertyStringByName(QStringLiteral("Zaloha")), QStringLiteral("2"));
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());

    // Loading again replaces what the catalogue held.
    WriteKinds(dir.path(), {{"jen jedna", 99, 1, 1, "L", "", 0}});
    catalogue.SetDBFPath(dir.path() + QStringLiteral("/"));
    EXPECT_EQ(Names(catalogue.L()), QStringList({"jen jedna"}));
    EXPECT_EQ(catalogue.B()->DruhCount(), 0);
    EXPECT_EQ(catalogue.DruhCount(), 0);
}

// A large table whose kinds of other letters stay with the catalogue is
// read at once: each row goes to its collection without a search among
// all the catalogue's children.
TEST_F(OrvikKindsTest, ALargeTableIsReadAtOnce)
{
    constexpr int kOthers = 30000, kLines = 30000;
    QTemporaryDir large;
    ASSERT_TRUE(large.isValid());
    WriteManyKinds(large.path(), kOthers, kLines);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(catalogue.LoadTable(large.path()));
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(catalogue.DruhCount(), kOthers);
    EXPECT_EQ(catalogue.L()->DruhCount(), kLines / 2);
    ASSERT_EQ(catalogue.B()->DruhCount(), kLines / 2);
    TOrvikDruh* last = catalogue.B()->DruhAt(kLines / 2 - 1);
    EXPECT_EQ(last->GetName(), QStringLiteral("druh %1").arg(kOthers + kLines - 1));
    EXPECT_EQ(last->KOD, kOthers + kLines - 1);
    // Only the collections of letters the table has are made.
    EXPECT_EQ(catalogue.FindElementName(QStringLiteral("P")), nullptr);
    EXPECT_LT(ms, 20000) << "reading " << kOthers + kLines << " rows took " << ms << " ms";
}

TEST_F(OrvikKindsTest, FindsKindsByCodeAndNameInTheirCollection)
{
    catalogue.SetDBFPath(dir.path());
    TOrvikDruhCollection* lines = catalogue.L();
    struct {
        const char* property;
        const char* value;
        const char* name;
        int kod;
    } cases[] = {
        {"FindDruhKod", "15", "cesta", 15},
        {"FindDruhKod", "14", "potok", 14},
        {"FindDruhName", "HRANICE POROSTU", "hranice porostu", 12},
        // A point kind is no line kind.
        {"FindDruhKod", "30", " ", 0},
        {"FindDruhName", "bod", " ", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.property) + " " + k.value);
        lines->SetPropertyStringByName(QString::fromLatin1(k.property), QString::fromUtf8(k.value));
        EXPECT_EQ(
            lines->GetPropertyStringByName(QStringLiteral("ActualDruhName")), QString::fromUtf8(k.name));
        EXPECT_EQ(lines->GetPropertyLongIntByName(QStringLiteral("ActualDruhKod")), k.kod);
    }
    // The catalogue's searches through "L" and "B" give it their result.
    catalogue.SetPropertyStringByName(QStringLiteral("FindLDruhKod"), QStringLiteral("12"));
    EXPECT_EQ(catalogue.ActualDruhName(), QStringLiteral("hranice porostu"));
    catalogue.SetPropertyStringByName(QStringLiteral("FindBDruhName"), QStringLiteral("znacka"));
    EXPECT_EQ(catalogue.ActualDruhKod(), 31);
    catalogue.FindBDruhKod(12);
    EXPECT_EQ(catalogue.ActualDruh(), nullptr);
    catalogue.FindLDruhName(QStringLiteral("potok"));
    EXPECT_EQ(catalogue.ActualDruhKod(), 14);
    // Its own searches do nothing.
    catalogue.SetPropertyStringByName(QStringLiteral("FindDruhKod"), QStringLiteral("50"));
    EXPECT_EQ(catalogue.ActualDruhKod(), 14);
}

TEST_F(OrvikKindsTest, AMissingOrDamagedTableLeavesTheCatalogueAsItWas)
{
    catalogue.SetDBFPath(dir.path());
    ASSERT_EQ(catalogue.L()->DruhCount(), 3);
    QTemporaryDir empty;
    catalogue.SetDBFPath(empty.path());
    const QString expected = QStringLiteral("Soubor ") + empty.path()
        + QStringLiteral("/znacky.dbf asi neexistuje... nelze načíst druhy z Orviku");
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList({expected}));
    EXPECT_EQ(catalogue.L()->DruhCount(), 3);

    // A table cut short after its header is reported and changes nothing.
    QFile cut(empty.path() + QStringLiteral("/ZNACKY.DBF"));
    QFile whole(dir.path() + QStringLiteral("/znacky.dbf"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(20));
    cut.close();
    ui.clear();
    EXPECT_FALSE(catalogue.LoadTable(empty.path()));
    const QStringList messages = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(
        QStringLiteral("Soubor ") + empty.path() + QStringLiteral("/znacky.dbf nelze")))
        << messages[0].toStdString();
    EXPECT_EQ(Names(catalogue.L()), QStringList({"hranice porostu", "cesta", "potok"}));
}

// A table made by another program than ours (GDAL's ogr2ogr, from a CSV
// text) reads the same: the reader does not lean on how our writer lays
// out a dBase file. The name's case is the folder's.
TEST_F(OrvikKindsTest, ReadsATableWrittenByAnotherProgram)
{
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty()) GTEST_SKIP() << "ogr2ogr is not installed";
    QTemporaryDir other;
    QFile csv(other.path() + QStringLiteral("/kinds.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("NAZEV,KOD_OBJEKT,DISP_BARVA,DISP_ZNAC,TYP_OBJEKT,TRIDA,REZERVA\n"
              "plot,21,5,3,L,OST,0\n"
              "studna,33,9,120,B,VOD,4\n"
              "les,41,2,11,Plocha,LES,0\n");
    csv.close();
    QFile types(other.path() + QStringLiteral("/kinds.csvt"));
    ASSERT_TRUE(types.open(QIODevice::WriteOnly));
    types.write("String(20),Integer(6),Integer(4),Integer(6),String(10),String(10),Integer(4)\n");
    types.close();
    QProcess p;
    p.start(ogr2ogr,
        {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), other.path() + QStringLiteral("/Znacky.dbf"),
            other.path() + QStringLiteral("/kinds.csv")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(catalogue.LoadTable(other.path()))
        << ui.texts(dx::ui::Interaction::Kind::Message).join("\n").toStdString();
    ASSERT_EQ(catalogue.L()->DruhCount(), 1);
    TOrvikDruh* plot = catalogue.L()->DruhAt(0);
    EXPECT_EQ(plot->GetName(), QStringLiteral("plot"));
    EXPECT_EQ(plot->KOD, 21);
    EXPECT_EQ(plot->Barva, 5);
    EXPECT_EQ(plot->Znacka, 3);
    ASSERT_EQ(catalogue.B()->DruhCount(), 1);
    EXPECT_EQ(catalogue.B()->DruhAt(0)->Znacka, 120);
    EXPECT_EQ(catalogue.B()->DruhAt(0)->Zaloha, 4);
    EXPECT_EQ(catalogue.B()->DruhAt(0)->Trida, QStringLiteral("VOD"));
    ASSERT_EQ(catalogue.P()->DruhCount(), 1);
    EXPECT_EQ(catalogue.P()->DruhAt(0)->KOD, 41);
}

// The fixture our writer makes holds what the tests above take it for,
// read by GDAL's reader.
TEST_F(OrvikKindsTest, TheFixtureReadsTheSameWithAnotherReader)
{
    const QString ogrinfo = QStandardPaths::findExecutable(QStringLiteral("ogrinfo"));
    if (ogrinfo.isEmpty()) GTEST_SKIP() << "ogrinfo is not installed";
    QProcess p;
    p.start(ogrinfo,
        {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"),
            dir.path() + QStringLiteral("/znacky.dbf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(out.count(QStringLiteral("OGRFeature")), int(std::size(kRows)));
    EXPECT_TRUE(out.contains(QStringLiteral("TYP_OBJEKT (String) = Linie"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("DISP_ZNAC \\(\\w+\\) = 210\\b"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("KOD_OBJEKT \\(\\w+\\) = 31\\b"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("NAZEV (String) = hranice porostu"))) << out.toStdString();
}

}  // namespace
