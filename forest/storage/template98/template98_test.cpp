/*
 * Checks the template parser, the table creation and the filling of a created table against real
 * files in a temporary folder. The created files are opened with pxlib directly, so that what was
 * written is judged by a reader other than the table classes. The first two tests run on the
 * shipped template, the other two on short texts of their own, where the expected outcome can be
 * read off the text.
 */
#include "forest/storage/template98/template98.h"

#include "platform/tables/paradoxfill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

using namespace dx::template98;
using dx::tables::TFieldType;

namespace {

// The Paradox type letter and byte length the template asks for.
void ExpectedType(const dx::tables::TFieldDef& f, char& type, int& length)
{
    // Covers the types the parser can produce. Only text takes its length from the field, the
    // others have a fixed one; a type missing here gives 0 and so fails the comparison in the
    // caller.
    switch (f.DataType) {
    case TFieldType::ftString: type = pxfAlpha; length = f.Size; return;
    case TFieldType::ftSmallint: type = pxfShort; length = 2; return;
    case TFieldType::ftInteger: type = pxfLong; length = 4; return;
    case TFieldType::ftFloat: type = pxfNumber; length = 8; return;
    case TFieldType::ftCurrency: type = pxfCurrency; length = 8; return;
    case TFieldType::ftDate: type = pxfDate; length = 4; return;
    case TFieldType::ftDateTime: type = pxfTimestamp; length = 8; return;
    case TFieldType::ftBoolean: type = pxfLogical; length = 1; return;
    default: type = 0; length = 0; return;
    }
}

// Holds one pxlib document for a scope, so it is closed and then freed even when an ASSERT leaves
// the test early. The order matters, as PX_delete frees the handle that PX_close still uses.
struct TPx {
    pxdoc_t* px = PX_new();
    ~TPx()
    {
        PX_close(px);
        PX_delete(px);
    }
};

// Must name the same three folders that the first test passes to CreateTemplate, or the files are
// looked for in the wrong place.
QString FolderOf(const QString& root, TFolder folder)
{
    return root + (folder == TFolder::Data ? "/data" : folder == TFolder::Phs ? "/PHS" : "/CISELNIK");
}

} // namespace

// Every table of the shipped template is created and reads back through
// pxlib itself with the template's names, types, widths and key count.
TEST(Template98, EveryTableOpensWithPxlibAsDeclared)
{
    const auto tables = ReadTemplate(QStringLiteral(DX_TEMPLATE98_TABLES));
    // Guards the loop below, which would pass without checking anything if the template came out
    // empty.
    ASSERT_GT(tables.size(), 20u);
    QTemporaryDir dir;
    CreateTemplate(tables, dir.path() + "/data", dir.path() + "/PHS", dir.path() + "/CISELNIK");
    for (const TTemplateTable& t : tables) {
        SCOPED_TRACE(t.file.toStdString());
        const QString path = FolderOf(dir.path(), t.folder) + "/" + t.file;
        TPx doc;
        ASSERT_EQ(PX_open_file(doc.px, QFile::encodeName(path).constData()), 0);
        // An ASSERT, not an EXPECT: the field loop indexes pxlib's array by the template's count
        // and would run past its end if the file had fewer fields.
        ASSERT_EQ(PX_get_num_fields(doc.px), int(t.fields.size()));
        EXPECT_EQ(doc.px->px_head->px_numrecords, 0);
        // The file type in the header tells a keyed table from one without a key, so it has to
        // follow keyFields.
        EXPECT_EQ(doc.px->px_head->px_filetype, t.keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB);
        if (t.keyFields > 0) {
            EXPECT_EQ(doc.px->px_head->px_primarykeyfields, t.keyFields);
        }
        pxfield_t* pf = PX_get_fields(doc.px);
        for (size_t i = 0; i < t.fields.size(); ++i) {
            char type = 0;
            int length = 0;
            ExpectedType(t.fields[i], type, length);
            EXPECT_EQ(QString::fromLatin1(pf[i].px_fname), t.fields[i].Name);
            EXPECT_EQ(pf[i].px_ftype, type) << t.fields[i].Name.toStdString();
            EXPECT_EQ(pf[i].px_flen, length) << t.fields[i].Name.toStdString();
        }
        // The primary index of a keyed table is a file of its own beside it: ODDELENI.DB goes with
        // ODDELENI.PX.
        if (t.keyFields > 0) {
            EXPECT_TRUE(QFile::exists(FolderOf(dir.path(), t.folder) + "/" + QFileInfo(t.file).completeBaseName() + ".PX"));
        }
    }
}

// What makes a folder a 1998 unit: OST_POZ.DB, LHC_PN_PRO in LHC.DB and
// PODIL_ET in ETAZ.DB; the counter table keys 8-character names.
TEST(Template98, ShippedTemplateHasTheColumnsDetectionNeeds)
{
    const auto tables = ReadTemplate(QStringLiteral(DX_TEMPLATE98_TABLES));
    // Lower case on purpose, here and for podil_et below: both lookups ignore letter case.
    ASSERT_NE(FindTable(tables, TFolder::Data, "ost_poz.db"), nullptr);
    ASSERT_NE(FindTable(tables, TFolder::Data, "LHC.DB"), nullptr);
    EXPECT_NE(FindTable(tables, TFolder::Data, "LHC.DB")->Field("LHC_PN_PRO"), nullptr);
    EXPECT_NE(FindTable(tables, TFolder::Data, "ETAZ.DB")->Field("podil_et"), nullptr);
    const TTemplateTable* id = FindTable(tables, TFolder::Data, "ID.DB");
    ASSERT_NE(id, nullptr);
    // With one key field, and key fields always leading, fields[0] below is the key itself.
    EXPECT_EQ(id->keyFields, 1);
    EXPECT_EQ(id->fields[0].Size, 8);
    // Every level table but damage is keyed by VAZBA first and ends its key with ID.
    for (const TTemplateTable& t : tables) {
        if (t.folder != TFolder::Data || !t.Field("VAZBA") || t.file == "POSKOZ.DB")
            continue;
        SCOPED_TRACE(t.file.toStdString());
        EXPECT_EQ(t.fields[0].Name, "VAZBA");
        // Key fields lead the list, so the last of them stands at keyFields - 1: with the key
        // VAZBA, DIL, ID that is fields[2].
        EXPECT_EQ(t.fields[size_t(t.keyFields - 1)].Name, "ID");
    }
}

TEST(Template98, ParseRejectsFaultyText)
{
    // Each text breaks one rule and is otherwise well formed, so the exception can be put down to
    // that rule; the second string only labels a failure.
    const struct {
        const char* text;
        const char* what;
    } cases[] = {
        {"table A.DB\nfield X I\n", "table before a folder"},
        {"folder elsewhere\n", "unknown folder"},
        {"folder data\nfield X I\n", "field outside a table"},
        {"folder data\ntable A.DB\nfield X Q\n", "unknown type"},
        {"folder data\ntable A.DB\nfield X A0\n", "zero width"},
        {"folder data\ntable A.DB\nfield X A256\n", "width above 255"},
        {"folder data\ntable A.DB\nfield X I\nkey Y I\n", "key after a plain field"},
        {"folder data\ntable A.DB\nfield X I\nfield x N\n", "name given twice"},
        {"folder data\ntable A.DB\ntable B.DB\nfield X I\n", "table without fields"},
        {"folder data\ntable A.DB\nfield X I\ntable a.db\nfield Y I\n", "table given twice"},
        {"folder data\ntable A.DB\nfield X\n", "field without a type"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(ParseTemplate(QString::fromUtf8(c.text)), ETemplateError) << c.what;

    // The accepted counterpart: a comment line, a trailing comment, and A.DB given in two folders,
    // which makes two tables. V appears in both, as field names are compared within one table
    // only.
    const auto ok = ParseTemplate("# comment\nfolder phs\ntable A.DB  # trailing\nkey K A8\nfield V N\n"
                                  "folder data\ntable A.DB\nfield V $\n");
    ASSERT_EQ(ok.size(), 2u);
    EXPECT_EQ(ok[0].folder, TFolder::Phs);
    EXPECT_EQ(ok[0].keyFields, 1);
    EXPECT_EQ(ok[0].fields[0].DataType, TFieldType::ftString);
    EXPECT_EQ(ok[0].fields[0].Size, 8);
    EXPECT_EQ(ok[1].fields[0].DataType, TFieldType::ftCurrency);
}

// Filling a created table: rows land in key order with their values, a
// duplicate key or an over-long text is refused and leaves the table as it
// was.
TEST(Template98, FillWritesRowsInKeyOrderAndRefusesBadRows)
{
    const auto tables = ParseTemplate("folder data\ntable T.DB\nkey VAZBA N\nkey DIL A2\nkey ID N\n"
                                      "field TXT A5\nfield N I\n");
    QTemporaryDir dir;
    // The empty PHS and CISELNIK folders are skipped; the text has only a data table.
    CreateTemplate(tables, dir.path(), {}, {});
    const QString path = dir.path() + "/T.DB";
    // Given in the reverse of key order. By VAZBA, then DIL, then ID the rows sort as (1, a, 3),
    // (1, b, 4), (2, a, 5), so the IDs must read back as 3, 4, 5.
    dx::tables::FillParadoxTable(path, {{2, "a", 5, "pět", 5}, {1, "b", 4, "čtyři", 4}, {1, "a", 3, {}, 3}});
    {
        // The document and the table live in a block of their own, so both are gone before the
        // file's bytes are read and it is filled again.
        TPx doc;
        ASSERT_EQ(PX_open_file(doc.px, QFile::encodeName(path).constData()), 0);
        ASSERT_EQ(PX_get_num_records(doc.px), 3);
        dx::tables::TTable t;
        t.SetDatabaseName(dir.path());
        t.SetTableName("T.DB");
        t.Open();
        std::vector<int> ids;
        for (t.First(); !t.Eof(); t.Next())
            ids.push_back(t.FieldByName("ID").AsInteger());
        EXPECT_EQ(ids, (std::vector<int>{3, 4, 5}));
        t.First();
        t.Next();
        // The second row in key order. Its text has five letters and fills A5 exactly, which works
        // only when an accented letter takes one byte; in UTF-8 it would need seven.
        EXPECT_EQ(t.FieldByName("TXT").AsString(), QStringLiteral("čtyři"));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Taken after the good fill, so the comparison at the end covers the whole file, header
    // included, and not just the rows.
    const QByteArray before = f.readAll();
    f.close();
    // The key (1, a, 3) is given twice here, and the first fill has already stored it too.
    EXPECT_THROW(dx::tables::FillParadoxTable(path, {{1, "a", 3}, {1, "a", 3}}), dx::tables::EDatabaseError);
    // Ten letters for a field of width 5.
    EXPECT_THROW(dx::tables::FillParadoxTable(path, {{1, "a", 3, "šestiznaků"}}), dx::tables::EDatabaseError);
    // Closed above and opened anew, so that reading starts at the beginning of the file as it is
    // now.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
