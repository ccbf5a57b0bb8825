// Adding and widening columns of a Paradox table: the result is read with
// pxlib alone, and every failure leaves the old file byte for byte.
#include "platform/tables/fixtures_test.h"
#include "platform/tables/tables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

using namespace dx::tables;
using fixtures::Column;

namespace {

// Runs RestructureTable on a small table of three rows and judges the outcome from the file
// itself, not through the table layer that wrote it. A test first calls write(), which creates the
// file and points the still closed t at it, then restructures through t. After a success,
// readPxlib decodes the fields, key count and rows for comparison; after a refusal, the raw bytes
// and the folder listing must equal those taken before.
struct PxField {
    std::string name;
    int type, len;
    bool operator==(const PxField&) const = default;
};

// The fields, primary key count, encryption and rows (all values as text:
// alpha fields decoded from CP1250, numbers printed) of a table, read
// straight through pxlib.
struct PxTable {
    std::vector<PxField> fields;
    int primaryKeys = 0;
    unsigned long encryption = 0;
    std::vector<QStringList> rows;
};

PxTable readPxlib(const QString& file)
{
    PxTable out;
    pxdoc_t* px = PX_new();
    // A file that does not open is reported as a test failure and gives an empty table, so callers
    // check the row count before indexing rows.
    if (PX_open_file(px, QFile::encodeName(file).constData()) < 0) {
        ADD_FAILURE() << "pxlib cannot open " << file.toStdString();
        PX_delete(px);
        return out;
    }
    // Set before any record is read, since the alpha values below are decoded with fromUtf8.
    PX_set_targetencoding(px, "UTF-8");
    out.primaryKeys = px->px_head->px_primarykeyfields;
    out.encryption = px->px_head->px_encryption;
    const int n = PX_get_num_fields(px);
    pxfield_t* pf = PX_get_fields(px);
    for (int i = 0; i < n; ++i) out.fields.push_back({pf[i].px_fname, pf[i].px_ftype, pf[i].px_flen});
    std::vector<char> buf(PX_get_recordsize(px));
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        PX_get_record(px, r, buf.data());
        QStringList row;
        // Fields lie packed in column order, so the offset is the sum of the lengths before: 0, 4
        // and 24 for the table write() creates, 0, 4, 74, 82 and 88 after widening.
        int off = 0;
        for (int i = 0; i < n; ++i) {
            char* p = buf.data() + off;
            off += pf[i].px_flen;
            // Must come before the type branches: a stored zero is not all zero bytes in this
            // format, so only a null matches here, while pxlib would turn a null number into a
            // value.
            if (std::all_of(p, p + pf[i].px_flen, [](char c) { return c == 0; })) {
                row << QString();  // null, whatever the type
            } else if (pf[i].px_ftype == pxfAlpha) {
                char* v = nullptr;
                row << (PX_get_data_alpha(px, p, pf[i].px_flen, &v) > 0 ? QString::fromUtf8(v) : QString());
                // The text is pxlib's own allocation and goes back through the document's free
                // once the QString has copied it.
                if (v) px->free(px, v);
            } else if (pf[i].px_ftype == pxfLong) {
                long v = 0;
                row << (PX_get_data_long(px, p, 4, &v) > 0 ? QString::number(v) : QString());
            } else if (pf[i].px_ftype == pxfNumber) {
                double v = 0;
                row << (PX_get_data_double(px, p, 8, &v) > 0 ? QString::number(v) : QString());
            } else {
                // Marks a type not decoded here, so that it cannot pass for a null in a
                // comparison.
                row << QStringLiteral("?");
            }
        }
        out.rows.push_back(row);
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has a letter outside ASCII, so the text must survive the code page conversion.
const QString kDub = QString::fromUtf8("dubový les");

class Restructure : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file;
    TTable t;

    // Called by each test instead of SetUp because one of them needs a password. The rows include
    // a null in each non-key column and a text that fills all 20 characters.
    void write(const char* password = nullptr)
    {
        // Row order is the key order, so pxlib reads the rows as written.
        fixtures::writeParadox(file,
            {{"ID", pxfLong, 4}, {"BZL_VYUZ", pxfAlpha, 20}, {"PLOCHA", pxfNumber, 8}},
            {{1, kDub, 1.5}, {2, QVariant(), 0.25}, {3, "12345678901234567890", QVariant()}}, 1250, 1,
            password);
        t.SetDatabaseName(dir.path());
        // Differs from the file name in case and lacks the extension, so the table layer has to
        // find BEZLESI.DB by itself.
        t.SetTableName("Bezlesi");
    }

    void SetUp() override { file = dir.path() + "/BEZLESI.DB"; }

    // ID stays first with its type, as the primary key must. BZL_VYUZ grows from 20 to 70, and the
    // last two names match no old column, so they start out empty.
    std::vector<TFieldDef> widened() const
    {
        return {{"ID", TFieldType::ftInteger, 0, false}, {"BZL_VYUZ", TFieldType::ftString, 70, false},
            {"PLOCHA", TFieldType::ftFloat, 0, false}, {"INV_CIS", TFieldType::ftString, 6, false},
            {"INV_CIS_br", TFieldType::ftInteger, 0, false}};
    }

    // Only the table's own files are left in the folder.
    QStringList folder() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

TEST_F(Restructure, AddsAndWidensColumnsKeepingEveryRow)
{
    write();
    t.RestructureTable(widened());

    const PxTable px = readPxlib(file);
    EXPECT_EQ(px.fields,
        (std::vector<PxField> {{"ID", pxfLong, 4}, {"BZL_VYUZ", pxfAlpha, 70}, {"PLOCHA", pxfNumber, 8},
            {"INV_CIS", pxfAlpha, 6}, {"INV_CIS_br", pxfLong, 4}}));
    EXPECT_EQ(px.primaryKeys, 1);
    ASSERT_EQ(px.rows.size(), 3u);
    // A null QString equals an empty one, so "" here stands for a null column.
    EXPECT_EQ(px.rows[0], (QStringList {"1", kDub, "1.5", "", ""}));
    EXPECT_EQ(px.rows[1], (QStringList {"2", "", "0.25", "", ""}));
    EXPECT_EQ(px.rows[2], (QStringList {"3", "12345678901234567890", "", "", ""}));
    // Hidden files are listed too, so a leftover .dxrestruct work file or .old copy would show up.
    EXPECT_EQ(folder(), (QStringList {"BEZLESI.DB", "BEZLESI.PX"}));

    // The table layer reads it too, and the wider column takes long texts.
    t.Open();
    ASSERT_TRUE(t.FindKey({3}));
    // Exactly the new width, and 50 characters more than the old column could hold.
    const QString longText(70, QLatin1Char('x'));
    t.Edit();
    t.FieldByName("BZL_VYUZ").SetAsString(longText);
    t.FieldByName("INV_CIS").SetAsString("A12");
    t.Post();
    t.Close();
    EXPECT_EQ(readPxlib(file).rows[2], (QStringList {"3", longText, "", "A12", ""}));
}

TEST_F(Restructure, AnEncryptedTableKeepsItsPassword)
{
    // Passwords belong to the whole session, so the list is cleared before and after to keep the
    // tests independent.
    Session::RemoveAllPasswords();
    Session::AddPassword("81K7P04");
    write("81K7P04");
    const unsigned long encryption = readPxlib(file).encryption;
    ASSERT_NE(encryption, 0u);
    t.RestructureTable(widened());
    const PxTable px = readPxlib(file);
    // The header value is derived from the password, so an equal value means the new file is
    // encrypted with the same one.
    EXPECT_EQ(px.encryption, encryption);
    ASSERT_EQ(px.rows.size(), 3u);
    EXPECT_EQ(px.rows[0][1], kDub);
    Session::RemoveAllPasswords();
}

TEST_F(Restructure, AFailureLeavesTheTableAsItWas)
{
    write();
    const QByteArray before = fileBytes(file);
    const QStringList files = folder();

    struct Case {
        const char* what;
        std::vector<TFieldDef> fields;
    };
    // The cases stop at different stages. Duplicate names (compared without case) and an empty
    // list are refused before the table is opened, the key cases before any row is copied, and the
    // number case at the first row's text. The memo column is new, so it passes all of these and
    // fails only once a work file name has been taken, which also tests the cleanup.
    const Case cases[] = {
        {"a text that is no number",
            {{"ID", TFieldType::ftInteger, 0, false}, {"BZL_VYUZ", TFieldType::ftInteger, 0, false}}},
        {"the primary key changes type", {{"ID", TFieldType::ftString, 5, false}}},
        {"the primary key is no longer leading",
            {{"PLOCHA", TFieldType::ftFloat, 0, false}, {"ID", TFieldType::ftInteger, 0, false}}},
        {"a field named twice",
            {{"ID", TFieldType::ftInteger, 0, false}, {"id", TFieldType::ftInteger, 0, false}}},
        {"a memo field", {{"ID", TFieldType::ftInteger, 0, false}, {"POZN", TFieldType::ftMemo, 0, false}}},
        {"no fields", {}},
    };
    // The table is not written anew between cases; each relies on the one before having left it
    // intact.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(t.RestructureTable(c.fields), EDatabaseError);
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_EQ(folder(), files);
    }

    // Nobody else may have the table open.
    TTable other;
    other.SetDatabaseName(dir.path());
    other.SetTableName("BEZLESI.DB");
    other.Open();
    // The same fields succeed in the first test, so the refusal comes from the other dataset,
    // which blocks the exclusive open.
    EXPECT_THROW(t.RestructureTable(widened()), EDatabaseError);
    EXPECT_EQ(fileBytes(file), before);
    other.Close();

    // Nor may the dataset itself.
    t.Open();
    // Refused by the check that t is inactive, before any file is touched.
    EXPECT_THROW(t.RestructureTable(widened()), EDatabaseError);
    t.Close();
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(folder(), files);
}

}  // namespace
