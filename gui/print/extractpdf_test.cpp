// The owner extracts of the sample unit printed through the printer object
// into PDF files, as the bulk print does: one file per part, read back
// with poppler's tools, the owner's numbers compared with what the sqlite3
// program sums over the plan database, the same bytes for the same print,
// and the unit's files untouched by printing. The parcel list read from a
// dBase table written here byte by byte.
#include "gui/print/extractform.h"
#include "gui/print/ownerparcels.h"

#include "gui/canvas/pdftools_test.h"
#include "gui/canvas/printer.h"

#include "core/text/textutils.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/unit/unitfixture_test.h"
#include "platform/errors/exception.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableWidget>

#include <memory>

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }

// The text with every run of blanks and line ends made one blank (the
// reader of the PDF spaces words by their distance).
QString Simple(const QString& text) { return text.simplified(); }

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A number of hectares as the printed forms write it.
QString Ha(const QString& sqliteValue)
{
    return QString::number(sqliteValue.toDouble(), 'f', 2).replace(QLatin1Char('.'), DecimalSeparator());
}

// A dBase III table written directly: character fields ('C') and numeric
// ones ('N', integers), one row per list of values.
struct TDbfField {
    const char* name;
    char type;
    int length;
};
void WriteDbf(const QString& path, const std::vector<TDbfField>& fields, const std::vector<QStringList>& rows)
{
    QByteArray out;
    auto le16 = [&](int v) { out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto le32 = [&](int v) {
        le16(v & 0xFFFF);
        le16((v >> 16) & 0xFFFF);
    };
    int recordLength = 1;
    for (const TDbfField& f : fields) recordLength += f.length;
    out.append(char(0x03)).append(char(124)).append(char(1)).append(char(1));
    le32(int(rows.size()));
    le16(32 + 32 * int(fields.size()) + 1);
    le16(recordLength);
    out.append(QByteArray(20, '\0'));
    for (const TDbfField& f : fields) {
        QByteArray name(f.name);
        name.resize(11, '\0');
        out.append(name).append(f.type).append(QByteArray(4, '\0'));
        out.append(char(f.length)).append(char(0)).append(QByteArray(14, '\0'));
    }
    out.append(char(0x0D));
    for (const QStringList& row : rows) {
        out.append(' ');
        for (size_t i = 0; i < fields.size(); ++i) {
            QByteArray v = row.value(int(i)).toLatin1().left(fields[i].length);
            const QByteArray padding(fields[i].length - v.size(), ' ');
            out.append(fields[i].type == 'N' ? padding + v : v + padding);
        }
    }
    out.append(char(0x1A));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out);
}

class ExtractPdf : public SampleUnitTest {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        m_unit = Open(LiteData());
        m_unit->NactiSeznamMajitelu();
        ASSERT_TRUE(m_out.isValid());
    }
    void TearDown() override
    {
        canvastest::ResetGlobalPrinter();
        m_unit.reset();
        SampleUnitTest::TearDown();
    }
    TmajetkyMN* Owners() { return m_unit->CiselKavra()->majetkyMN(); }
    Tmajetky* Owner(int i) { return dynamic_cast<Tmajetky*>(Owners()->Get(i)); }
    // A form made only to print, as the bulk print makes it.
    std::unique_ptr<TFWieSep> Form(Tmajetky* owner)
    {
        auto form = std::make_unique<TFWieSep>();
        form->ukladatTextyDoPropert = false;
        form->lesniCelek = m_unit.get();
        form->Majetky = owner;
        form->NactiMajitele();
        return form;
    }
    // Prints the full extract of the owner into folder/<code>.pdf.
    QString PrintExtract(Tmajetky* owner, const QString& folder)
    {
        QDir().mkpath(folder);
        const QString base = QDir(folder).filePath(owner->Text(Tmajetky::kMAJ_KOD_C).trimmed() + S(".pdf"));
        GetGlobalPrinter().FileName = base;
        Form(owner)->tiskJednohoSeparatu(true, true, true, false);
        EXPECT_EQ(GetGlobalPrinter().FileName, base) << "the part files did not restore the name";
        EXPECT_FALSE(GetGlobalPrinter().Printing());
        return base;
    }
    QStringList Sql(const QString& sql) { return Sqlite3(LitePlan(), sql); }

    std::unique_ptr<TLesniCelek> m_unit;
    QTemporaryDir m_out;
};

TEST_F(ExtractPdf, EveryOwnerGetsThreeFilesWhoseNumbersAgreeWithTheDatabase)
{
    SKIP_WITHOUT_POPPLER();
    ASSERT_GE(Owners()->Count(), 2);
    const auto before = TreeHashes(Path(S("root/A")));
    for (int i = 0; i < Owners()->Count(); ++i) {
        Tmajetky* owner = Owner(i);
        ASSERT_NE(owner, nullptr);
        const QString code = owner->Text(Tmajetky::kMAJ_KOD_C).trimmed();
        SCOPED_TRACE(code.toStdString());
        const QString base = PrintExtract(owner, m_out.filePath(S("all")));
        const QString dir = m_out.filePath(S("all/"));
        EXPECT_FALSE(QFile::exists(base)) << "a part wrote the unchanged name";

        // The area table: one compartment total per compartment of the owner,
        // the stand land summed by sqlite3.
        const QString table = dir + code + S("Ploch.pdf");
        ASSERT_TRUE(QFile::exists(table));
        const QString tableText = canvastest::PdfText(table, 1, 999);
        EXPECT_TRUE(tableText.contains(S("Přehledné sestavení ploch a výměr")));
        EXPECT_TRUE(Simple(tableText).contains(QRegularExpression(S("Číslo: ") + code + S("\\b"))));
        const QStringList compartments
            = Sql(S("select ps.ODD, round(sum(round(ps.PSK_P, 2)), 2) from ps join porost p "
                    "on p.ODD = ps.ODD and p.DIL = ps.DIL and p.POR = ps.POR "
                    "where trim(p.MAJ_KOD) = '%1' group by ps.ODD order by ps.ODD")
                      .arg(code));
        ASSERT_FALSE(compartments.isEmpty());
        EXPECT_EQ(tableText.count(S("Celkem za oddělení")), compartments.size());
        for (const QString& row : compartments) {
            const QStringList f = row.split(QLatin1Char('|'));
            EXPECT_TRUE(tableText.contains(Ha(f.value(1))))
                << "compartment " << f.value(0).toStdString() << " stand land " << f.value(1).toStdString();
        }
        EXPECT_EQ(canvastest::PdfInfoField(table, S("Page size")).contains(S("842")), true);

        // The book: every stand of the owner on a sheet of its own.
        const QString book = dir + code + S("Hosp.pdf");
        ASSERT_TRUE(QFile::exists(book));
        const int stands
            = Sql(S("select count(*) from porost where trim(MAJ_KOD) = '%1'").arg(code)).value(0).toInt();
        EXPECT_GE(canvastest::PdfInfoField(book, S("Pages")).toInt(), stands);
        EXPECT_TRUE(canvastest::PdfText(book, 1, 1).contains(S("Strana:")));

        // The protocol: one page with the owner's number and its PUPFL area
        // (stand land, non-forest and other land of the owner's stands).
        const QString protocol = dir + code + S("Prot.pdf");
        ASSERT_TRUE(QFile::exists(protocol));
        EXPECT_EQ(canvastest::PdfInfoField(protocol, S("Pages")), S("1"));
        const QString protText = canvastest::PdfText(protocol, 1, 1);
        EXPECT_TRUE(Simple(protText).contains(S("Protokol o předání a převzetí vlastnického separátu")))
            << protText.toStdString();
        EXPECT_TRUE(Simple(protText).contains(QRegularExpression(S("Čís.maj.: ") + code + S("\\b"))));
        const QString landSum
            = S("(select coalesce(sum(round(x.%2, 2)), 0) from %1 x join porost p on p.ODD = x.ODD "
                "and p.DIL = x.DIL and p.POR = x.POR where trim(p.MAJ_KOD) = '%3')");
        const QString pupfl = Sql(
            S("select round(%1 + %2 + %3, 2)")
                .arg(landSum.arg(S("ps"), S("PSK_P"), code), landSum.arg(S("bezlesi"), S("BZL_P"), code),
                    landSum.arg(S("jine_poz"), S("JP_P"), code)))
                                  .value(0);
        EXPECT_TRUE(protText.contains(Ha(pupfl))) << "PUPFL " << pupfl.toStdString();
    }
    // Printing wrote nothing into the unit: neither its data nor PHS.ini
    // (the book's numbering from page 2 is not stored there).
    EXPECT_EQ(TreeHashes(Path(S("root/A"))), before);
}

TEST_F(ExtractPdf, TheSameExtractTwiceGivesTheSameBytes)
{
    SKIP_WITHOUT_POPPLER();
    Tmajetky* owner = Owner(1);
    ASSERT_NE(owner, nullptr);
    const QString code = owner->Text(Tmajetky::kMAJ_KOD_C).trimmed();
    PrintExtract(owner, m_out.filePath(S("one")));
    PrintExtract(owner, m_out.filePath(S("two")));
    for (const char* part : {"Ploch", "Hosp", "Prot"}) {
        const QByteArray a = Bytes(m_out.filePath(S("one/") + code + S(part) + S(".pdf")));
        EXPECT_FALSE(a.isEmpty()) << part;
        EXPECT_EQ(a, Bytes(m_out.filePath(S("two/") + code + S(part) + S(".pdf")))) << part;
    }
}

TEST_F(ExtractPdf, AreaTableAloneEndsItsDocumentAndTheFormLeavesTheOwnerRecordAlone)
{
    Tmajetky* owner = Owner(0);
    ASSERT_NE(owner, nullptr);
    const QString name = owner->Text(Tmajetky::kMAJ_NAZ_C);
    auto form = Form(owner);
    form->FormShow();
    form->MemJmePrijm->setPlainText(S("Někdo jiný"));
    GetGlobalPrinter().FileName = m_out.filePath(S("t.pdf"));
    form->tiskJednohoSeparatu(true, false, false, false);
    EXPECT_FALSE(GetGlobalPrinter().Printing());
    EXPECT_TRUE(QFile::exists(m_out.filePath(S("tPloch.pdf"))));
    form->UlozTextyDoPropert();
    EXPECT_EQ(owner->Text(Tmajetky::kMAJ_NAZ_C), name);
    EXPECT_TRUE(owner->Text(Tmajetky::kJmePrijm_C).isEmpty()
        || owner->Text(Tmajetky::kJmePrijm_C) != S("Někdo jiný"));
}

// The parcel table of the unit's common data folder, with owners 3, 31,
// 125 and a co-owner row without shares.
class OwnerParcels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        WriteDbf(m_dir.filePath(S(kParcelTableName)),
            {{"MAJ_KOD", 'N', 6}, {"KATUZE_KOD", 'C', 6}, {"KATUZE_NAZ", 'C', 20}, {"LV", 'C', 6},
                {"PARCELA", 'C', 10}, {"PARCIS", 'N', 6}, {"PARPOD", 'N', 4}, {"PARCELA_PK", 'C', 10},
                {"PODLOM_PK", 'C', 4}, {"SUBJEKT", 'C', 20}, {"PODIL_CITA", 'C', 4}, {"PODIL_JMEN", 'C', 4}},
            {{"3", "600001", "Horni Ves", "12", "210/2", "210", "2", "", "", "Novak Jan", "1", "2"},
                {"31", "600001", "Horni Ves", "40", "5", "5", "0", "", "", "Cizi", "1", "1"},
                {"3", "600002", "Dolni Ves", "7", "9", "9", "0", "88", "1", "Novak Jan", "1", "1"},
                {"125", "600001", "Horni Ves", "12", "77", "77", "0", "", "", "Jiny", "1", "1"},
                {"3", "600001", "Horni Ves", "12", "210/1", "210", "1", "", "", "Novakova Eva", "", ""}});
    }
    QStringList Parcels(const char* code)
    {
        QStringList out;
        for (const TOwnerParcel& p : ReadOwnerParcels(m_dir.path(), S(code))) out << p.PARCELA.trimmed();
        return out;
    }
    QTemporaryDir m_dir;
};

TEST_F(OwnerParcels, RowsOfTheOwnerInParcelOrderAndCodesAreValuesNotStatements)
{
    EXPECT_EQ(Parcels("3"), (QStringList {S("9"), S("210/1"), S("210/2")}));
    EXPECT_EQ(Parcels(" 3 "), Parcels("3"));
    EXPECT_EQ(Parcels("3.0"), Parcels("3"));
    // A code that would widen a statement matches nothing.
    EXPECT_TRUE(Parcels("3 or MAJ_KOD > 0").isEmpty());
    EXPECT_TRUE(Parcels("3' or '1'='1").isEmpty());
    // "12.5" is twelve and a half, not 125.
    EXPECT_TRUE(Parcels("12.5").isEmpty());
    EXPECT_EQ(Parcels("125"), QStringList {S("77")});
}

TEST_F(OwnerParcels, MissingTableIsAnError)
{
    QTemporaryDir empty;
    EXPECT_THROW(ReadOwnerParcels(empty.path(), S("3")), std::exception);
}

}  // namespace
