/*
 * Exercises the letter functions from the outside: button places, field names, template listing,
 * filling, map placing, annual report text and the whole button click. Tests that produce a letter
 * work in a temporary folder, write a real document there and open it again, so the checks read
 * what was saved and not what was in memory. The writable root and the user-interaction service
 * are shared by the whole process; a test that changes them does so before the call that uses
 * them, and puts the root back right after it. Reports are checked twice, first as typed text with
 * its tabs and marks, then as part of a saved letter.
 */
#include "app/letters/letters.h"

#include "forest/codes/ciselnik.h"
#include "forest/records/owners.h"
#include "forest/records/recordbook.h"
#include "platform/document/templatebuilder.h"
#include "platform/paths/paths.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace dx::letters;

namespace {

// The macro is a string literal given by the build, so the two adjacent literals join into one
// path at compile time.
QString LetterTemplate() { return QStringLiteral(DX_DOCUMENT_TEMPLATES "/dopis_vlastnikovi.dotx"); }

}  // namespace

// Index i falls in column i div n and row i mod n, where n is the number of buttons that fit in a
// column. With height 241 and top 12, n = (241 − 12 − 12) div 25 = 8, so index 17 is column 2, row
// 1: left 5 + 2·129 = 263, top 12 + 25 = 37.
TEST(Letters, TemplateButtonsFillColumns)
{
    struct Case {
        // The third value is the top of the first row; it both shifts the buttons down and takes
        // room from the column. From 40 only (241 − 40 − 12) div 25 = 7 fit, so index 7 already
        // opens the second column at left 134, while from 22 there is still room for 8.
        int index, height, from, left, top;
    };
    // From 12 (the original look's title) or from below a taller title:
    // the columns hold as many as fit under it.
    for (const Case& c : {Case {0, 241, 12, 5, 12}, Case {7, 241, 12, 5, 187}, Case {8, 241, 12, 134, 12},
             Case {17, 241, 12, 263, 37}, Case {3, 30, 12, 392, 12}, Case {0, 241, 22, 5, 22},
             Case {7, 241, 22, 5, 197}, Case {8, 241, 22, 134, 22}, Case {7, 241, 40, 134, 40},
             Case {2, 40, 22, 263, 22}}) {
        SCOPED_TRACE(c.index);
        SCOPED_TRACE(c.from);
        const TButtonPlace p = TemplateButtonPlace(c.index, c.height, c.from);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
    }
}

// Covers both sides of the map test and of the suffix rule. Blanks and letter case do not count,
// so " m A p a" is a map field, but the word has to stand at the beginning, so "xMAPA" is an
// ordinary column name. The cut is at the first "__": "LHC_NAZ__b__c" gives "LHC_NAZ", not
// "LHC_NAZ__b".
TEST(Letters, FieldNamesNameColumns)
{
    struct Case {
        const char* field;
        bool map;
        const char* column;
    };
    for (const Case& c : {Case {"Mapa 1", true, ""}, Case {" m A p a", true, ""},
             Case {"xMAPA", false, "xMAPA"}, Case {"LHC_NAZ__a", false, "LHC_NAZ"},
             Case {"LHC_NAZ__b__c", false, "LHC_NAZ"}, Case {"MAJ_NAZ_C", false, "MAJ_NAZ_C"}}) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(IsMapField(QString::fromUtf8(c.field)), c.map);
        EXPECT_EQ(FieldColumn(QString::fromUtf8(c.field)), QString::fromUtf8(c.column));
    }
}

TEST(Letters, TemplatesOfTheFolder)
{
    QTemporaryDir dir;
    // The files stay empty, since only the name decides what is listed. The name with Czech
    // letters must come back unchanged, and the other two extensions must be left out.
    for (const char* name : {"b.dotx", "Roční výkaz.dotx", "c.txt", "d.xltx"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList found = LetterTemplates(dir.path());
    // The listing keeps the order of the file system, which differs between machines, so it is
    // sorted before comparing. The sort goes by character code, which puts the capital "R" before
    // the small "b".
    found.sort();
    EXPECT_EQ(found, QStringList({QStringLiteral("Roční výkaz.dotx"), QStringLiteral("b.dotx")}));
    EXPECT_TRUE(LetterTemplates(dir.filePath(QStringLiteral("none"))).isEmpty());
}

// Map fields: the renderer is asked once a map field, in document order,
// with the map its default text names and the map file in the writable
// root; each map lands embedded at its field, whose result becomes empty.
// A field whose name has anything before "MAPA" is no map field, and a map
// the renderer could not draw leaves its field as it was.
TEST(Letters, MapFieldsGetTheirMapsInOrder)
{
    QTemporaryDir dir;
    // Has to come before WriteLetter, because the path handed to the renderer lies in the writable
    // root; the folder "root" itself is not made by the test.
    dx::paths::setWritableRoot(dir.filePath(QStringLiteral("root")));
    const QString templatePath = dir.filePath(QStringLiteral("mapy.dotx"));
    // In braces stand the field's name and, after the bar, its default text, which is also the
    // map's name. The numbers in the names run against the order in the document (2, 1, 3), so a
    // placing sorted by name would show in the order asked.
    dx::document::BuildDocumentFile(QStringLiteral("p {mapa_2|Typologická mapa}\n"
                                                   "p {xMAPA|tabulka} {LHC_NAZ|celek}\n"
                                                   "p {MAPA_1|Porostní mapa} {MAPA_3|Chybná mapa}\n"),
        templatePath);
    QStringList asked;
    QString file;
    const TMapRenderer render = [&](const QString& map, const QString& path) {
        asked << map;
        file = path;
        if (map == QStringLiteral("Chybná mapa")) return false;
        // The name was already added to the list, so the first map is 100 pixels wide and the
        // second 200. The widths tell the two pictures apart later, although both are drawn into
        // the same file.
        QImage image(100 * asked.size(), 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image.save(path, "JPEG");
    };
    const QString out = dir.filePath(QStringLiteral("dopis.docx"));
    const TLetterResult result = WriteLetter(templatePath, out, {}, {}, render);
    // Done before the first ASSERT, which leaves the test at once on failure; otherwise later
    // tests of the process would keep a root inside a deleted folder.
    dx::paths::setWritableRoot(QString());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(asked,
        (QStringList {QStringLiteral("Typologická mapa"), QStringLiteral("Porostní mapa"),
            QStringLiteral("Chybná mapa")}));
    EXPECT_EQ(file, dir.filePath(QStringLiteral("root/KK.jpg")));
    EXPECT_EQ(result.maps, 2);
    EXPECT_EQ(result.failedMaps, QStringList {QStringLiteral("Chybná mapa")});

    auto letter = dx::document::TDocument::FromFile(out);
    // Keyed by field name, which works because the names in this template are unique.
    QHash<QString, QString> shown;
    for (const auto& f : letter->fields()) shown.insert(f.name, f.result);
    EXPECT_EQ(shown.value(QStringLiteral("mapa_2")), QString());
    EXPECT_EQ(shown.value(QStringLiteral("MAPA_1")), QString());
    EXPECT_EQ(shown.value(QStringLiteral("MAPA_3")), QStringLiteral("Chybná mapa"));
    EXPECT_EQ(shown.value(QStringLiteral("xMAPA")), QStringLiteral("tabulka"));
    // The two maps, each embedded right after its field's bookmark start:
    // the first 100 pixels wide, the second 200.
    const QString xml = QString::fromUtf8(letter->part(QStringLiteral("word/document.xml")));
    for (const auto& [field, width] : {std::pair {"mapa_2", 100}, {"MAPA_1", 200}}) {
        SCOPED_TRACE(field);
        const qsizetype at = xml.indexOf(QStringLiteral("w:name=\"%1\"/>").arg(QLatin1String(field)));
        ASSERT_GE(at, 0);
        // Starts just behind the closing bracket of the bookmark's start tag, so the next check
        // demands that the drawing is the very next element, with no leftover run of the default
        // text in between.
        const QString rest = xml.mid(xml.indexOf(QLatin1Char('>'), at) + 1);
        EXPECT_TRUE(rest.startsWith(QStringLiteral("<w:r><w:drawing><wp:inline")))
            << rest.left(80).toStdString();
        // Picture sizes are in EMU, 914400 to an inch; at 96 pixels an inch that is 9525 a pixel,
        // so 100 pixels give 952500 and 200 give 1905000. The text is cut at the first closing
        // drawing tag, so the width of the other picture cannot satisfy the check.
        EXPECT_TRUE(rest.section(QStringLiteral("</w:drawing>"), 0, 0)
                        .contains(QStringLiteral("cx=\"%1\"").arg(width * 9525)));
    }
    EXPECT_EQ(xml.count(QStringLiteral("<w:drawing>")), 2);
    // Both maps went through one overwritten file, so two readable parts show that each picture
    // was taken into the letter before the next one was drawn.
    for (const char* media : {"word/media/image1.jpeg", "word/media/image2.jpeg"}) {
        const QImage image = QImage::fromData(letter->part(QString::fromLatin1(media)), "JPEG");
        EXPECT_FALSE(image.isNull()) << media;
    }
    // The map that failed leaves no picture part behind, just as it leaves no drawing in the text.
    EXPECT_TRUE(letter->part(QStringLiteral("word/media/image3.jpeg")).isEmpty());

    // Without a renderer the map fields stay as they are.
    const TLetterResult plain = WriteLetter(templatePath, out, {});
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.maps, 0);
    EXPECT_EQ(
        dx::document::TDocument::FromFile(out)->fields().first().result, QStringLiteral("Typologická mapa"));
}

// A click on a template with map fields hands the renderer on: a map that
// could not be drawn is told as a warning naming it, and the letter is
// written all the same with the maps that could.
TEST(Letters, TemplateButtonTellsAMapNotPlaced)
{
    dx::ui::HeadlessUi ui;
    // From here to the end of the test, messages go to the recording service instead of the
    // screen; it has to be in place before the click.
    dx::ui::ScopedUi scope(ui);
    QTemporaryDir dir;
    dx::paths::setWritableRoot(dir.filePath(QStringLiteral("root")));
    const QString templates = dir.filePath(QStringLiteral("sablony"));
    ASSERT_TRUE(QDir().mkpath(templates));
    dx::document::BuildDocumentFile(QStringLiteral("p {MAPA_1|Porostní mapa}\np {MAPA_2|Chybná mapa}\n"),
        QDir(templates).filePath(QStringLiteral("mapy.dotx")));
    TLetterRequest request;
    request.templateFolder = templates;
    request.caption = QStringLiteral("mapy.dotx");
    request.outFolder = dir.filePath(QStringLiteral("dopisy"));
    request.show = false;
    // Refuses by name, so that one of the two fields succeeds and the other fails within the same
    // letter.
    request.map = [](const QString& map, const QString& path) {
        if (map != QStringLiteral("Porostní mapa")) return false;
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::gray);
        return image.save(path, "JPEG");
    };
    const TLetterResult result = ButWordClick(request);
    dx::paths::setWritableRoot(QString());
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.maps, 1);
    // A failed map yields one message and leaves ok true: it is a warning, not a failure of the
    // letter.
    ASSERT_EQ(ui.interactions().size(), 1u);
    EXPECT_EQ(
        ui.interactions().back().text, QStringLiteral("Mapu „Chybná mapa“ se nepodařilo vložit do dopisu."));
    EXPECT_FALSE(dx::document::TDocument::FromFile(result.path)
                     ->part(QStringLiteral("word/media/image1.jpeg"))
                     .isEmpty());
}

// A letter to an owner: every field whose column the owner has is filled
// with it (also under a suffixed name), the others keep their text.
TEST(Letters, LetterToAnOwner)
{
    Tmajetky owner;
    owner.SetText(Tmajetky::kMAJ_NAZ_C, QStringLiteral("Marie Černá"));
    owner.SetText(Tmajetky::kAdrUlice_C, QStringLiteral("Polní"));
    owner.SetText(Tmajetky::kAdrCDomu_C, QStringLiteral("7"));
    owner.SetText(Tmajetky::kAdrObec_C, QStringLiteral("Jihlava"));
    owner.SetText(Tmajetky::kODB_SPR_C, QStringLiteral("Ing. Petr Malý"));
    // The postcode and the area are numeric columns, set directly in the record's data; the
    // filling has to turn them into text.
    owner.m_c.FPSC_C = 58601;
    owner.m_c.FLesniPoz_C = 3.25;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("dopis.docx"));
    // The null entry stands first on purpose of the search order: records are asked from the
    // front, so it must be passed over for the owner behind it to be reached.
    const TLetterResult result = WriteLetter(LetterTemplate(), out, {nullptr, &owner});
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Counts fields, not columns: MAJ_NAZ_C and MAJ_NAZ_C__1 take the same column and count as
    // two.
    EXPECT_EQ(result.filled, 8);
    auto letter = dx::document::TDocument::FromFile(out);
    QHash<QString, QString> shown;
    for (const auto& f : letter->fields()) shown.insert(f.name, f.result);
    EXPECT_EQ(shown.value(QStringLiteral("MAJ_NAZ_C")), QStringLiteral("Marie Černá"));
    EXPECT_EQ(shown.value(QStringLiteral("MAJ_NAZ_C__1")), QStringLiteral("Marie Černá"));
    EXPECT_EQ(shown.value(QStringLiteral("AdrObec_C")), QStringLiteral("Jihlava"));
    EXPECT_EQ(shown.value(QStringLiteral("PSC_C")), QStringLiteral("58601"));
    EXPECT_EQ(shown.value(QStringLiteral("ODB_SPR_C")), QStringLiteral("Ing. Petr Malý"));
    // Only the beginning is compared, which leaves the number of decimals open.
    EXPECT_TRUE(shown.value(QStringLiteral("LesniPoz_C")).startsWith(QStringLiteral("3.25")))
        << shown.value(QStringLiteral("LesniPoz_C")).toStdString();
    EXPECT_EQ(shown.value(QStringLiteral("LHC_NAZ")), QStringLiteral("celek"));  // no record has it

    const TLetterResult missing = WriteLetter(dir.filePath(QStringLiteral("neni.dotx")), out, {&owner});
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message,
        QStringLiteral("chyba při otvírání dokumentu ") + dir.filePath(QStringLiteral("neni.dotx")));
}

// The annual report: nothing for an owner without places, one block for up
// to ten places, a second block for the eleventh and twelfth, each block
// ended by a page break.
TEST(Letters, AnnualReportBlocks)
{
    TAnnualOwner owner {QStringLiteral("Jan Novák"), 12.345, QStringLiteral("OLH"), QStringLiteral("5"),
        QStringLiteral("3"), QStringLiteral("2024")};
    // Makes n columns, that is n − 1 places, because column 0 belongs to the owner's totals and
    // stays zero here.
    auto columns = [](int n) {
        std::vector<TAnnualColumn> c(static_cast<size_t>(n));
        for (int i = 1; i < n; ++i) {
            c[size_t(i)].place = QStringLiteral("%1A1").arg(i);
            c[size_t(i)].zalesneni = i * 0.5;
            c[size_t(i)].pu = i * 10;
        }
        return c;
    };
    EXPECT_TRUE(AnnualReportText(owner, columns(1)).isEmpty());
    EXPECT_TRUE(AnnualReportText(owner, {}).isEmpty());

    // Four columns fit into one block of 11: the totals and three places.
    const QString three = AnnualReportText(owner, columns(4));
    EXPECT_TRUE(
        three.startsWith(QStringLiteral("\r\rVlastník \t\t\tJan Novák\rVelikost lesního majetku \t12.35\r")))
        << three.toStdString();
    EXPECT_TRUE(three.contains(QStringLiteral("Datum : \t\t\t5.3.  2024\rPoznámka: \r\r\r\r")));
    EXPECT_TRUE(three.contains(
        QStringLiteral("\t\t\tCelkem\t     1\t     2\t     3\rPorost\t\t\t\t1A1\t2A1\t3A1\r")));
    // The totals print as 0.00 although the places add up to 3.00: the text takes column 0 as
    // given and does no adding itself. Areas are typed with two decimals, the wood volumes in the
    // next check as whole numbers.
    EXPECT_TRUE(three.contains(QStringLiteral("Zalesnění(ha)\t\t0.00\t0.50\t1.00\t1.50\r")));
    EXPECT_TRUE(three.contains(QStringLiteral("Težba dřeva\t    PÚ\t\t0\t10\t20\t30\r")));
    EXPECT_EQ(three.count(QLatin1Char('\f')), 1);
    EXPECT_TRUE(three.endsWith(QStringLiteral("\r\f")));

    // Thirteen columns split into 11 and 2: the first block holds the totals and places 1 to 10,
    // the second places 11 and 12.
    const QString twelve = AnnualReportText(owner, columns(13));
    EXPECT_EQ(twelve.count(QLatin1Char('\f')), 2);
    // The second block begins right after the page break, without the owner's head, and its place
    // numbers run on from the first block.
    EXPECT_TRUE(twelve.contains(QStringLiteral("\f\t\t\t     11\t     12\rPorost\t\t\t11A1\t12A1\r")))
        << twelve.toStdString();
    // Only the first block has the totals column ("Těžba celkem" is lower-case).
    EXPECT_EQ(twelve.count(QStringLiteral("Celkem")), 1);
}

// The annual report over a records book: an owner with counted records at
// three places gets one block of those places, an owner without records of
// the year nothing; the letter holds the report after its fields.
TEST(Letters, AnnualReportOfABook)
{
    RegisterCodeListClasses();
    RegisterRecordBookClasses();
    TRadekLHEvidenceMN book;
    struct Row {
        const char* por;
        const char* maj;
        qint32 rok;
        double plocha;
    };
    // Owner A has three places in 2023; owner C has a record too, but of 2022, so C drops out by
    // the year and not for lack of records.
    for (const Row& row : {Row {"1", "A", 2023, 1.5}, Row {"2", "A", 2023, 0.25}, Row {"3", "A", 2023, 2.0},
             Row {"4", "C", 2022, 3.0}}) {
        // The count before adding serves as the key, giving r0, r1 and so on without repeats. The
        // new record becomes the current one, which the next line relies on to fetch it.
        book.SetNovyPrvekVzdy(QStringLiteral("r%1").arg(book.Count()));
        TElement* r = book.AktualniPrvek();
        ASSERT_NE(r, nullptr);
        r->SetPropertyLongIntByName(QStringLiteral("ODD"), 7);
        r->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("b"));
        // The stand is the only part of the place that changes from row to row, which is enough to
        // give each record its own column.
        r->SetPropertyStringByName(QStringLiteral("POR"), QString::fromLatin1(row.por));
        r->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
        r->SetPropertyStringByName(QStringLiteral("MAJ_KOD"), QString::fromLatin1(row.maj));
        r->SetPropertyLongIntByName(QStringLiteral("Vykon"), 10);
        r->SetPropertyLongIntByName(QStringLiteral("Rok"), row.rok);
        r->SetPropertyLongIntByName(QStringLiteral("Mesic"), 3);
        r->SetPropertyLongIntByName(QStringLiteral("Den"), 1);
        r->SetPropertyFloatByName(QStringLiteral("Plocha"), row.plocha);
    }
    Tmajetky a, c;
    a.SetText(Tmajetky::kMAJ_KOD_C, QStringLiteral("A"));
    a.SetText(Tmajetky::kMAJ_NAZ_C, QStringLiteral("Obec Lhota"));
    c.SetText(Tmajetky::kMAJ_KOD_C, QStringLiteral("C"));
    c.SetText(Tmajetky::kMAJ_NAZ_C, QStringLiteral("Jiný vlastník"));

    // Three places and the totals make four columns. Each record's Plocha is counted in
    // vznikHoliny, so column 0 holds 1.5 + 0.25 + 2.0 = 3.75.
    const std::vector<TAnnualColumn> columns = AnnualColumns(&book, 2023, QStringLiteral("A"));
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_DOUBLE_EQ(columns[0].vznikHoliny, 3.75);
    // The owner without counted records comes first, so the test also shows that such an owner is
    // skipped and does not end the report.
    const QString text
        = AnnualReportOfOwners(&book, {&c, &a}, 2023, QStringLiteral("1"), QStringLiteral("2"));
    EXPECT_TRUE(text.contains(QStringLiteral("Obec Lhota")));
    EXPECT_FALSE(text.contains(QStringLiteral("Jiný vlastník")));
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1);
    // Totals first, then the places in the order their records were added.
    EXPECT_TRUE(text.contains(QStringLiteral("Vznik holiny v daném roce(ha)\t3.75\t1.50\t0.25\t2.00\r")))
        << text.toStdString();

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("vykaz.docx"));
    const TLetterResult result = WriteLetter(LetterTemplate(), out, {&a}, text);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    const QString xml = QString::fromUtf8(
        dx::document::TDocument::FromFile(out)->part(QStringLiteral("word/document.xml")));
    // The closing words come from the template, so their earlier position shows that the report
    // was typed after the template's own text.
    EXPECT_LT(xml.indexOf(QStringLiteral("S pozdravem")), xml.indexOf(QStringLiteral("Vlastník ")));
    // The "\f" of the report text has become a real page break in the document.
    EXPECT_TRUE(xml.contains(QStringLiteral("w:type=\"page\"")));
}

// A click on a template button: the letter is written into the output
// folder (made when missing); the annual-report template gets the report
// only for a year that is a number; a template that does not open is said
// and writes nothing.
TEST(Letters, TemplateButtonClick)
{
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    RegisterCodeListClasses();
    RegisterRecordBookClasses();
    TRadekLHEvidenceMN book;
    book.SetNovyPrvekVzdy(QStringLiteral("r0"));
    TElement* r = book.AktualniPrvek();
    ASSERT_NE(r, nullptr);
    r->SetPropertyLongIntByName(QStringLiteral("ODD"), 3);
    r->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("a"));
    r->SetPropertyStringByName(QStringLiteral("POR"), QStringLiteral("1"));
    r->SetPropertyStringByName(QStringLiteral("PSK"), QStringLiteral("1"));
    r->SetPropertyStringByName(QStringLiteral("MAJ_KOD"), QStringLiteral("A"));
    r->SetPropertyLongIntByName(QStringLiteral("Vykon"), 10);
    r->SetPropertyLongIntByName(QStringLiteral("Rok"), 2024);
    r->SetPropertyFloatByName(QStringLiteral("Plocha"), 0.5);
    Tmajetky owner;
    owner.SetText(Tmajetky::kMAJ_KOD_C, QStringLiteral("A"));
    owner.SetText(Tmajetky::kMAJ_NAZ_C, QStringLiteral("Obec Lhota"));

    QTemporaryDir dir;
    const QString templates = dir.filePath(QStringLiteral("sablony"));
    ASSERT_TRUE(QDir().mkpath(templates));
    // Both templates are copies of the same letter under different names, so any difference in the
    // results comes from the caption alone.
    ASSERT_TRUE(QFile::copy(LetterTemplate(), QDir(templates).filePath(kAnnualReportTemplate)));
    ASSERT_TRUE(QFile::copy(LetterTemplate(), QDir(templates).filePath(QStringLiteral("dopis.dotx"))));
    // One request serves all the clicks below; only caption and year change between them.
    TLetterRequest request;
    request.templateFolder = templates;
    request.outFolder = dir.filePath(QStringLiteral("dopisy"));
    request.records = {&owner};
    request.book = &book;
    request.owners = {&owner};
    request.day = QStringLiteral("1");
    request.month = QStringLiteral("2");
    request.show = false;
    auto letterText = [](const QString& path) {
        return QString::fromUtf8(
            dx::document::TDocument::FromFile(path)->part(QStringLiteral("word/document.xml")));
    };

    struct Case {
        const char* caption;
        const char* year;
        bool report;
        const char* message;  // the start of the one message, "" for none
    };
    // The second and third case write to the same output file. Finding no report after the third
    // shows that the letter was written anew and the earlier one, with its report, is gone.
    for (const Case& c : {Case {"dopis.dotx", "2024", false, ""}, Case {"Roční výkaz.dotx", "2024", true, ""},
             Case {"Roční výkaz.dotx", "20x4", false, "„20x4“ není platný rok"}}) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.year);
        // The service keeps the messages of earlier cases, so each case compares with the count
        // before its own click.
        const size_t before = ui.interactions().size();
        request.caption = QString::fromUtf8(c.caption);
        request.year = QString::fromUtf8(c.year);
        const TLetterResult result = ButWordClick(request);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        // Only the last extension is replaced: "Roční výkaz.dotx" becomes "Roční výkaz.docx" in
        // the output folder.
        EXPECT_EQ(result.path,
            QDir(request.outFolder)
                .filePath(QFileInfo(request.caption).completeBaseName() + QStringLiteral(".docx")));
        const QString xml = letterText(result.path);
        // The brackets on both sides demand that the name fills a whole text element. It must be
        // there in each case, so a bad year costs the report but not the filled fields.
        EXPECT_TRUE(xml.contains(QStringLiteral(">Obec Lhota<")));
        EXPECT_EQ(xml.contains(QStringLiteral("Vlastník ")), c.report);
        const auto said = ui.interactions();
        if (*c.message) {
            ASSERT_EQ(said.size(), before + 1);
            EXPECT_TRUE(said.back().text.startsWith(QString::fromUtf8(c.message)))
                << said.back().text.toStdString();
        } else {
            EXPECT_EQ(said.size(), before);
        }
    }

    // The year is still the invalid "20x4", yet the single message expected below is about the
    // template.
    request.caption = QStringLiteral("neni.dotx");
    const size_t before = ui.interactions().size();
    EXPECT_FALSE(ButWordClick(request).ok);
    ASSERT_EQ(ui.interactions().size(), before + 1);
    EXPECT_EQ(ui.interactions().back().text,
        QStringLiteral("chyba při otvírání dokumentu ")
            + QDir(templates).filePath(QStringLiteral("neni.dotx")));
    EXPECT_FALSE(QFileInfo::exists(QDir(request.outFolder).filePath(QStringLiteral("neni.docx"))));
}
