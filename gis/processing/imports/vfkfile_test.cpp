// The exchange-file reader on small files written for the case at hand:
// fields, quotes, rows shorter and longer than their block, blocks defined
// again, the numbers and the texts of the file.
#include "gis/processing/imports/vfkfile.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

using namespace dx::vfk;

namespace {

// Every data row of the file as its values, one text a value.
std::vector<QStringList> Rows(const QByteArray& file, const char* block)
{
    std::vector<QStringList> out;
    TVfkReader r(file);
    while (r.Next()) {
        if (r.Kind() != TVfkLineKind::Data || r.Name() != block) continue;
        QStringList row;
        for (int i = 0; i < r.ValueCount(); ++i) row << QString::fromLatin1(r.Value(i));
        out.push_back(row);
    }
    return out;
}

TEST(VfkFile, ShortRowsLeaveTheirLastColumnsEmpty)
{
    // The second row stops after its first value, the third after two:
    // nothing of the first row's values reaches them.
    const QByteArray file = "&HVERZE;\"3.2\"\n"
                            "&BPAR;ID N30;KMENOVE_CISLO_PAR N5;VYMERA_PARCELY N9;TEL_ID N30\n"
                            "&DPAR;1;12;1234;77\n"
                            "&DPAR;2\n"
                            "&DPAR;3;14\n"
                            "&DPAR;4;15;99;88;extra;more\n";
    const std::vector<QStringList> rows = Rows(file, "PAR");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (QStringList {"1", "12", "1234", "77"}));
    EXPECT_EQ(rows[1], (QStringList {"2", "", "", ""}));
    EXPECT_EQ(rows[2], (QStringList {"3", "14", "", ""}));
    // Values beyond the last column are dropped.
    EXPECT_EQ(rows[3], (QStringList {"4", "15", "99", "88"}));
}

TEST(VfkFile, SemicolonInsideQuotesIsText)
{
    const QByteArray file = "&BOPSUB;ID N30;NAZEV T100;OBEC T48\n"
                            "&DOPSUB;5;\"Lesy; s.r.o.\";\"Brno\"\n"
                            "&DOPSUB;6;\"a\"\"b;c\";x\n";
    const std::vector<QStringList> rows = Rows(file, "OPSUB");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList {"5", "\"Lesy; s.r.o.\"", "\"Brno\""}));
    EXPECT_EQ(rows[1], (QStringList {"6", "\"a\"\"b;c\"", "x"}));
    EXPECT_EQ(Unquote(QByteArrayView("\"Lesy; s.r.o.\"")), QByteArrayView("Lesy; s.r.o."));
}

TEST(VfkFile, BlocksHeadersAndLineEnds)
{
    // A byte order mark, CRLF line ends, the cadastral areas' columns in
    // their header, a block defined again with other columns, and a row
    // of a block never defined.
    const QByteArray file = "\xEF\xBB\xBF&HCODEPAGE;\"UTF-8\"\r\n"
                            "&HKATUZE;KOD N6;NAZEV T48\r\n"
                            "&DKATUZE;600001;\"Horn\xC3\xAD Les\"\r\n"
                            "&BX;A T1;B T1\r\n"
                            "&DX;1;2\r\n"
                            "&BX;B T1\r\n"
                            "&DX;3;4\r\n"
                            "&DY;1;2\r\n"
                            "&K\r\n";
    ASSERT_TRUE(IdentifyVfk(file));
    EXPECT_FALSE(IdentifyVfk("&DPAR;1"));
    EXPECT_FALSE(IdentifyVfk(""));
    TVfkReader r(file);
    std::vector<TVfkLineKind> kinds;
    while (r.Next()) kinds.push_back(r.Kind());
    EXPECT_EQ(kinds,
        (std::vector<TVfkLineKind> {TVfkLineKind::Header, TVfkLineKind::Header, TVfkLineKind::Data,
            TVfkLineKind::Block, TVfkLineKind::Data, TVfkLineKind::Block, TVfkLineKind::Data,
            TVfkLineKind::Data, TVfkLineKind::End}));
    const std::vector<QStringList> katuze = Rows(file, "KATUZE");
    ASSERT_EQ(katuze.size(), 1u);
    EXPECT_EQ(katuze[0][0], QStringLiteral("600001"));
    EXPECT_EQ(Rows(file, "X"), (std::vector<QStringList> {{"1", "2"}, {"3"}}));
    EXPECT_EQ(Rows(file, "Y"), std::vector<QStringList>(1));

    TVfkReader columns(file);
    while (columns.Next()) {
        if (columns.Kind() == TVfkLineKind::Block) {
            EXPECT_EQ(columns.Block()->Column("B"), int(columns.Block()->columns.size()) - 1);
        }
    }
}

TEST(VfkFile, NumbersAndTexts)
{
    struct Case {
        const char* text;
        int integer;
        double real;
    };
    const Case cases[] = {
        {"12", 12, 12},
        {" -7 ", -7, -7},
        {"600000.25", 0, 600000.25},
        {"600000,25", 0, 600000.25},
        {"\"12\"", 0, 0},
        {"", 0, 0},
        {"1e400", 0, 0},
        {"12a", 0, 0},
        {"99999999999", 0, 99999999999.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VfkInt(QByteArrayView(c.text)), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(VfkReal(QByteArrayView(c.text)), c.real) << c.text;
    }
    // "Šíma" in ISO 8859-2 and in UTF-8.
    EXPECT_EQ(DecodeVfkText("\xA9\xEDma", false), QStringLiteral("Šíma"));
    EXPECT_EQ(DecodeVfkText("\xC5\xA0\xC3\xADma", true), QStringLiteral("Šíma"));
}

}  // namespace
