// The seed-stand selections over hand-made sets, and the forms of the three
// outputs written from the sample unit's seed stands, read back with
// openpyxl and compared with what sqlite3 finds in the plan database.
#include "forest/xlsreports/seedforms.h"

#include "core/model/properties.h"
#include "forest/stats/registration.h"
#include "forest/stats/seedstands.h"
#include "forest/stats/unitpass.h"
#include "forest/xlsreports/careplan.h"
#include "forest/xlsreports/xlsxread_test.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

using namespace dx::xlsreports;

// Checks the seed-stand selections on small hand-made sets, then the written forms by finding
// their anchors and reading cells at fixed offsets from them. The tests work on the one set a unit
// holds: Sada fetches it, Pridej fills it, the selections remove records from it in place, and an
// output writes what remains. Because the set is shared and only shrinks under selection, a test
// that needs the full records again has to empty and refill it. Sequence numbers given at
// insertion survive the narrowing, so they tell which records were kept.
QString S(const char* t) { return QString::fromUtf8(t); }

// Gives null when the unit has no such set or holds it as another type, so the tests assert on the
// result before using it. The pointer is borrowed from the unit.
TUznanePorostyMN* Sada(TLesniCelek& u)
{
    return dynamic_cast<TUznanePorostyMN*>(u.StatistickaMnozina(QStringLiteral("UznanePorostyMN")));
}

TUznanePorosty* Pridej(TUznanePorostyMN& sada, const QString& drevina, qint32 kraj)
{
    auto* p = new TUznanePorosty();
    sada.AddElement(p);
    p->Drevina = drevina;
    p->Kraj = kraj;
    // Count already includes the new record, so numbering starts at 1, and starts at 1 again after
    // the set is emptied. Reading Count before AddElement would shift every expected number by
    // one.
    p->poradoveCisloPorostu = sada.Count();
    return p;
}

// Lists the sequence numbers in the set's current order, so one comparison checks both which
// records remain and that their order is unchanged. Each element must be a TUznanePorosty, as the
// cast is used without a null check.
QList<qint32> Poradi(TUznanePorostyMN& sada)
{
    QList<qint32> out;
    for (int i = 0; i < sada.Count(); ++i)
        out << dynamic_cast<TUznanePorosty*>(sada.Get(i))->poradoveCisloPorostu;
    return out;
}

class SeedStandSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterForestStatsClasses();
        // The statistics classes are registered before the set is asked for. The assertion that
        // follows is fatal, and after a fatal failure in SetUp googletest does not run the test
        // body, so the tests may use the pointer directly.
        sada = Sada(unit);
        ASSERT_TRUE(sada);
        // The records get numbers 1 to 5. Numbers 1, 2 and 4 are the same species SM written three
        // ways, and numbers 1, 3 and 4 lie in region 5, so the two selections give different
        // results.
        for (auto [drevina, kraj] : {std::pair {"SM", 5}, std::pair {" s m", 7}, std::pair {"BK", 5},
                 std::pair {"sm ", 5}, std::pair {"JD", 7}})
            Pridej(*sada, S(drevina), kraj);
    }
    // The scope refers to m_ui and so must be declared after it. The unit comes after both:
    // members are destroyed in reverse order, so it goes while the headless interface is still in
    // place.
    dx::ui::HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};
    TLesniCelek unit;
    TUznanePorostyMN* sada = nullptr;
};

TEST_F(SeedStandSelection, RegionKeepsItsRecordsInOrder)
{
    // A value other than 0 beforehand shows that selecting region 0 really writes the set's region
    // while it leaves the records alone.
    sada->Kraj = 9;
    VyberKrajZUznPor(unit, 0);
    EXPECT_EQ(sada->Kraj, 0);
    EXPECT_EQ(Poradi(*sada), (QList<qint32> {1, 2, 3, 4, 5}));
    VyberKrajZUznPor(unit, 5);
    EXPECT_EQ(sada->Kraj, 5);
    EXPECT_EQ(Poradi(*sada), (QList<qint32> {1, 3, 4}));
    // Selections add up: the set is already down to records 1, 3 and 4. Region 6 matches none of
    // them, and the set still takes 6 as its region when it ends up empty.
    VyberKrajZUznPor(unit, 6);
    EXPECT_EQ(sada->Kraj, 6);
    EXPECT_EQ(sada->Count(), 0);
}

TEST_F(SeedStandSelection, SpeciesComparedUpperCasedWithoutBlanks)
{
    struct Case {
        const char* drevina;
        QList<qint32> zbyva;
    };
    // The first four texts reduce to "*" or to nothing and keep everything. "sm" and "S M" both
    // reduce to SM and match records 1, 2 and 4, whose own texts are reduced the same way. An
    // unknown species empties the set.
    const Case cases[] = {
        {"*", {1, 2, 3, 4, 5}},
        {"", {1, 2, 3, 4, 5}},
        {"   ", {1, 2, 3, 4, 5}},
        {" * ", {1, 2, 3, 4, 5}},
        {"sm", {1, 2, 4}},
        {"S M", {1, 2, 4}},
        {"xx", {}},
    };
    for (const Case& c : cases) {
        // The previous case has removed records for good, so each case starts from a rebuilt set,
        // numbered from 1 again.
        sada->SmazVsechnyPrvkyVMnozine();
        for (auto [drevina, kraj] : {std::pair {"SM", 5}, std::pair {" s m", 7}, std::pair {"BK", 5},
                 std::pair {"sm ", 5}, std::pair {"JD", 7}})
            Pridej(*sada, S(drevina), kraj);
        VyberDrevinuZUznPor(unit, S(c.drevina));
        EXPECT_EQ(Poradi(*sada), c.zbyva) << c.drevina;
    }
}

// ---- the forms --------------------------------------------------------------------------------

class SeedForms : public ReportUnitTest {
protected:
    void SetUp() override
    {
        ReportUnitTest::SetUp();
        RegisterForestStatsClasses();
    }
    // Builds the path a form is expected at from the unit's source name; the name is passed
    // without its extension.
    QString Vypocty(const TLesniCelek& u, const QString& name) const
    {
        return const_cast<TLesniCelek&>(u).ZdrojNazev() + QStringLiteral("/vypocty/") + name
            + QStringLiteral(".xlsx");
    }
    // The row and column of a defined name ("List1!$B$5").
    static std::pair<int, int> Misto(const TXlsxList& s, const QString& name)
    {
        // "List1!$B$5" becomes "$B$5", then "B5", and gives row 5, column 2. A name the workbook
        // lacks gives an empty text and so {0, 0}, which is why callers can test the row for being
        // above 0. Only a single cell is understood: for a range the row part is no number and
        // comes out as 0.
        QString ref = s.names.value(name).section(QLatin1Char('!'), 1).remove(QLatin1Char('$'));
        int column = 0;
        int i = 0;
        // Letters count in base 26 with A as 1, so "B" is 2 and "AA" is 1 * 26 + 1 = 27.
        for (; i < ref.size() && ref[i].isLetter(); ++i)
            column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        return {ref.mid(i).toInt(), column};
    }
};

// The offsets from "Zacatek" of a few properties in each form (a form
// without one: none).
struct TSloupce {
    const char* forma;
    // Offsets are in columns and may be negative, for a column left of the anchor. Zero is a real
    // offset, the anchor's own column; only an empty optional turns the check off.
    std::optional<int> poradi, drevina, oddeleni, plochaSkupiny;
};
// Looked up by form name. A form that an output lists but this table lacks fails the test, so a
// new form needs a row here.
const TSloupce kFormy[] = {
    {"UznPor23", 0, 1, 6, 12},
    {"UznPor25", 0, 1, 6, 12},
    {"UznPor27b", 0, {}, 3, {}},
    {"posudek", 3, 0, {}, 8},
    {"uznani_identif", {}, {}, {}, 6},
    {"uznani_selekt", 1, {}, {}, 6},
    {"posudek_Brenik", 3, 0, {}, 11},
    {"posudek10", -1, 0, 2, 13},
    {"uznani_identif10", {}, -1, 5, 10},
};

TEST_F(SeedForms, SampleFormsHoldTheSeedStandsOfTheChosenSpecies)
{
    auto u = Open(CopyP98(QStringLiteral("P")));
    ASSERT_TRUE(Sada(*u));
    Sada(*u)->ProvadetVypocet = true;
    ProvedVypoctyUznanychPorostu(*u, false);
    // The set is fetched anew after the pass, so the test does not rely on the pass keeping the
    // same object.
    TUznanePorostyMN* sada = Sada(*u);
    ASSERT_TRUE(sada);
    ASSERT_GT(sada->Count(), 100);
    // The lower-case text also exercises the comparison without regard to case. Region 0 then
    // removes nothing but sets the set's region to 0, the value expected later in the "kraj"
    // cells.
    VyberDrevinuZUznPor(*u, S("ol"));
    VyberKrajZUznPor(*u, 0);
    const QStringList sql = Sqlite3(LitePlan(),
        S("select d.ODD, d.DIL, d.POR, d.PSK, round(p.PSK_P, 2) from drevina d join ps p on p.ODD = d.ODD "
          "and "
          "p.DIL = d.DIL and p.POR = d.POR and p.PSK = d.PSK where d.DR_ZKR = 'OL'"));
    // The class of a species also follows from its age: the set holds some
    // of the plan's OL species, each a species row of the plan.
    ASSERT_GT(sada->Count(), 2);
    ASSERT_LE(sada->Count(), sql.size());
    QStringList ocekavane;
    for (const QString& line : sql) {
        const QStringList f = line.split(QLatin1Char('|'));
        // The key is compartment, the three trimmed parts below it and the area in whole
        // hundredths, so 12.5 becomes 1250. Converting to integers keeps padding, decimal
        // separators and trailing zeros out of the comparison.
        ocekavane << QStringLiteral("%1|%2|%3|%4|%5")
                         .arg(f[0].toInt())
                         .arg(f[1].trimmed(), f[2].trimmed(), f[3].trimmed())
                         .arg(std::llround(f[4].toDouble() * 100));
    }
    ocekavane.sort();
    const QString nazev = Sqlite3(LitePlan(), S("select LHC_NAZ from lhc")).value(0);
    // Filled from "UznPor23" and compared with the area sums of the later forms, so that form has
    // to be written before any other form with an area column.
    double plochy23 = 0;

    for (TUznanePorostyForma vystup : {TUznanePorostyForma::Vyhl29_2004PlZn2014,
             TUznanePorostyForma::Vyhl29_2004, TUznanePorostyForma::Vyhl44_2010}) {
        // Cleared for each output, so the check for no messages speaks of this output alone.
        m_ui.clear();
        const QStringList saved = VystupDoExceluProUznanePorosty(*u, vystup, ProgramFolder());
        EXPECT_TRUE(MessageTexts().isEmpty()) << MessageTexts().join(QLatin1Char('\n')).toStdString();
        const QStringList formy = FormyUznanychPorostu(vystup);
        // The sizes must agree before saved[f] is indexed below. The count of open workbooks is
        // likewise that of the current output, so those of the previous output must no longer be
        // among them.
        ASSERT_EQ(saved.size(), formy.size());
        // The forms stay open together.
        EXPECT_EQ(int(dx::workbook::ExcelApp->workbooks.size()), formy.size());
        for (int f = 0; f < formy.size(); ++f) {
            SCOPED_TRACE(formy[f].toStdString());
            EXPECT_EQ(saved[f], Vypocty(*u, formy[f]));
            const TXlsxList s = ReadXlsx(saved[f]);
            ASSERT_TRUE(s.read) << s.error.toStdString();
            const auto [zr, zc] = Misto(s, S("Zacatek"));
            // The templates spell the end anchor in two ways, and the lookup of names is
            // case-sensitive.
            const QString konecName = s.names.contains(S("konec")) ? S("konec") : S("Konec");
            ASSERT_GT(zr, 0);
            // The end anchor moved down by one row a record.
            EXPECT_EQ(Misto(s, konecName).first, zr + 1 + sada->Count());
            const TSloupce* sl = nullptr;
            for (const TSloupce& k : kFormy)
                if (formy[f] == QLatin1String(k.forma)) sl = &k;
            ASSERT_TRUE(sl);
            QStringList radky;
            double plochy = 0;
            for (int i = 0; i < sada->Count(); ++i) {
                const auto* p = dynamic_cast<TUznanePorosty*>(sada->Get(i));
                const int r = zr + 1 + i;
                if (sl->poradi) {
                    EXPECT_EQ(s.At(r, zc + *sl->poradi), QString::number(p->poradoveCisloPorostu));
                }
                if (sl->drevina) {
                    EXPECT_EQ(s.At(r, zc + *sl->drevina).trimmed().toUpper(), S("OL"));
                }
                if (sl->oddeleni) {
                    EXPECT_EQ(s.At(r, zc + *sl->oddeleni), QString::number(p->Oddeleni));
                }
                // An empty cell counts as 0, so an area missing from a row shows up as a
                // difference in the sum.
                if (sl->plochaSkupiny) plochy += CisloZTextu(s.At(r, zc + *sl->plochaSkupiny));
                if (formy[f] == QLatin1String("UznPor23"))
                    radky << QStringLiteral("%1|%2|%3|%4|%5")
                                 .arg(s.At(r, zc + 6).toInt())
                                 .arg(s.At(r, zc + 7).trimmed(), s.At(r, zc + 8).trimmed(),
                                     s.At(r, zc + 9).trimmed())
                                 .arg(std::llround(CisloZTextu(s.At(r, zc + 12)) * 100));
            }
            if (formy[f] == QLatin1String("UznPor23")) {
                // Each row a stand group of the plan with an OL species, at its area.
                ASSERT_EQ(radky.size(), sada->Count());
                for (const QString& r : radky) EXPECT_TRUE(ocekavane.contains(r)) << r.toStdString();
                plochy23 = plochy;
            } else if (sl->plochaSkupiny) {
                // The same areas in every form that shows them.
                EXPECT_NEAR(plochy, plochy23, 0.0001);
            }
            // Nothing below the rows but the end anchor's row.
            EXPECT_TRUE(s.At(zr + 1 + sada->Count(), zc).isEmpty());
            // The unit's fields and the region.
            const auto [nr, nc] = Misto(s, S("LHC_NAZ"));
            EXPECT_EQ(s.At(nr, nc), nazev);
            const auto [dr, dc] = Misto(s, S("ZkrUznDr"));
            EXPECT_EQ(s.At(dr, dc), sada->ZkrUznanychDrevin());
            if (vystup != TUznanePorostyForma::Vyhl44_2010) {
                const auto [kr, kc] = Misto(s, S("kraj"));
                EXPECT_EQ(s.At(kr, kc), S("0"));
            }
        }
    }
}

// Three hand-made records land at offsets 1 to 3 of each form; an empty
// set gives forms without rows but with their fields filled and saved.
TEST_F(SeedForms, ThreeRecordsAndAnEmptySet)
{
    auto u = Open(LiteData());
    TUznanePorostyMN* sada = Sada(*u);
    ASSERT_TRUE(sada);
    // Emptying first makes the three records 1, 2 and 3, which the expected compartments 11, 12
    // and 13 are derived from.
    sada->SmazVsechnyPrvkyVMnozine();
    for (const char* d : {"SM", "BK", "DB"}) {
        TUznanePorosty* p = Pridej(*sada, S(d), 3);
        p->Oddeleni = 10 + p->poradoveCisloPorostu;
        // The third decimal is there to be lost: the form is expected to show 1.23.
        p->PlochaSkupiny = 1.234;
        p->Poznamka = S("pozn. ") + S(d);
    }
    // All three records are of region 3, so none is removed; the call matters for the region it
    // leaves in the set.
    VyberKrajZUznPor(*u, 3);
    QStringList saved = VystupDoExceluProUznanePorosty(*u, TUznanePorostyForma::Vyhl44_2010, ProgramFolder());
    ASSERT_EQ(saved.size(), 2);
    {
        const TXlsxList s = ReadXlsx(saved[0]);
        ASSERT_TRUE(s.read) << s.error.toStdString();
        const auto [zr, zc] = Misto(s, S("Zacatek"));
        // posudek10: the sequence number left of the anchor.
        EXPECT_EQ((QStringList {s.At(zr + 1, zc - 1), s.At(zr + 2, zc - 1), s.At(zr + 3, zc - 1)}),
            (QStringList {S("1"), S("2"), S("3")}));
        EXPECT_EQ((QStringList {s.At(zr + 1, zc), s.At(zr + 2, zc), s.At(zr + 3, zc)}),
            (QStringList {S("SM"), S("BK"), S("DB")}));
        EXPECT_EQ(s.At(zr + 2, zc + 2), S("12"));
        EXPECT_EQ(CisloZTextu(s.At(zr + 3, zc + 13)), 1.23);
        EXPECT_EQ(s.At(zr + 3, zc + 17), S("pozn. DB"));
        // Three records push the end anchor from zr + 1 to zr + 1 + 3.
        EXPECT_EQ(Misto(s, S("konec")).first, zr + 4);
    }
    {
        const TXlsxList s = ReadXlsx(saved[1]);
        ASSERT_TRUE(s.read) << s.error.toStdString();
        const auto [zr, zc] = Misto(s, S("Zacatek"));
        // uznani_identif10: the species left of the anchor.
        EXPECT_EQ((QStringList {s.At(zr + 1, zc - 1), s.At(zr + 2, zc - 1), s.At(zr + 3, zc - 1)}),
            (QStringList {S("SM"), S("BK"), S("DB")}));
        EXPECT_EQ(s.At(zr + 1, zc + 5), S("11"));
        EXPECT_EQ(Misto(s, S("Konec")).first, zr + 4);
    }

    // Only the records go. The set's region stays 3 from the selection above, and the empty forms
    // below must still show it.
    sada->SmazVsechnyPrvkyVMnozine();
    saved = VystupDoExceluProUznanePorosty(*u, TUznanePorostyForma::Vyhl29_2004, ProgramFolder());
    ASSERT_EQ(saved.size(), 4);
    for (const QString& path : saved) {
        const TXlsxList s = ReadXlsx(path);
        ASSERT_TRUE(s.read) << s.error.toStdString();
        const auto [zr, zc] = Misto(s, S("Zacatek"));
        const QString konec = s.names.contains(S("konec")) ? S("konec") : S("Konec");
        EXPECT_EQ(Misto(s, konec).first, zr + 1) << path.toStdString();
        const auto [kr, kc] = Misto(s, S("kraj"));
        EXPECT_EQ(s.At(kr, kc), S("3"));
        const auto [nr, nc] = Misto(s, S("LHC_KOD"));
        EXPECT_EQ(s.At(nr, nc), S(DX_SAMPLE_UNIT));
        const auto [dr, dc] = Misto(s, S("ZkrUznDr"));
        EXPECT_TRUE(s.At(dr, dc).isEmpty());
    }
}

// A first form whose template is missing ends after the layer's messages:
// the unit is read again all the same and the later forms are written.
TEST_F(SeedForms, MissingFirstTemplateLeavesTheOtherForms)
{
    auto u = Open(CopyP98(QStringLiteral("P")));
    const QStringList list = *u->SeznamOddeleni();
    ASSERT_GT(list.size(), 3);
    // The third compartment is loaded on purpose, so that finding the first one held at the end
    // proves the unit was read again.
    ASSERT_TRUE(u->OddeleniDleCisla1(list[2].trimmed().toInt()));
    TUznanePorostyMN* sada = Sada(*u);
    Pridej(*sada, S("SM"), 0);

    QTemporaryDir program;
    QDir().mkpath(program.filePath(S("sablony")));
    // Only three of the output's four templates are provided; "posudek", its first form, is the
    // one left out.
    for (const QString& f : {S("uznani_identif"), S("uznani_selekt"), S("posudek_Brenik")})
        ASSERT_TRUE(QFile::copy(S(DX_REPORT_PROGRAM_FOLDER "/sablony/") + f + S(".xltx"),
            program.filePath(S("sablony/")) + f + S(".xltx")));
    m_ui.clear();
    const QStringList saved
        = VystupDoExceluProUznanePorosty(*u, TUznanePorostyForma::Vyhl29_2004, program.path());
    // A failed form adds no path, so the result is shorter than the list of forms and its
    // positions no longer match that list.
    EXPECT_EQ(saved,
        (QStringList {Vypocty(*u, S("uznani_identif")), Vypocty(*u, S("uznani_selekt")),
            Vypocty(*u, S("posudek_Brenik"))}));
    EXPECT_FALSE(QFileInfo::exists(Vypocty(*u, S("posudek"))));
    // The 1998 copy has no list of municipalities: the forms' fields tell
    // that once, apart from what the missing template brings.
    QStringList shown = MessageTexts();
    shown.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("Číselník ")); });
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[1].startsWith(S("Nepodařilo se uložení do souboru ")));
    // Read again: the first compartment is held.
    ASSERT_TRUE(u->LHC()->OddeleniKdyzJe());
    EXPECT_EQ(u->LHC()->OddeleniKdyzJe()->ODD(), list[0].trimmed().toInt());
}

}  // namespace

namespace {

// A form as the office program prints it: its title, heads and records.
TEST_F(SeedForms, PrintsAsAForm)
{
    auto u = Open(LiteData());
    TUznanePorostyMN* sada = Sada(*u);
    ASSERT_TRUE(sada);
    for (const char* d : {"SM", "BK", "DB"}) {
        TUznanePorosty* p = Pridej(*sada, S(d), 0);
        p->Oddeleni = 10 + p->poradoveCisloPorostu;
        p->PlochaSkupiny = 2.5;
        p->Poznamka = S("pozn. ") + S(d);
    }
    const QStringList saved
        = VystupDoExceluProUznanePorosty(*u, TUznanePorostyForma::Vyhl29_2004, ProgramFolder());
    ASSERT_EQ(saved.size(), 4);
    QString png;
    // PdfText gives an empty text when there is no office program, so the skip below has to come
    // before the texts are checked. The saved forms have been counted by then.
    const QString text = PdfText(saved[0], Path(QStringLiteral("pdf")), png);
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "no office program";
    for (const char* t : {"Posudek porostů navržených k uznání", "Dřevina", "Ločenice", "pozn. DB", "BK"})
        EXPECT_TRUE(text.contains(S(t))) << t << "\n" << text.left(2000).toStdString();
    // PdfText returns only a prefix for the picture, to which pdftoppm adds the page number.
    // QFile::copy does not overwrite, so an existing file at the chosen place stays as it is.
    if (qEnvironmentVariableIsSet("DX_KEEP_REPORT_PNG"))
        QFile::copy(png + QStringLiteral("-1.png"), qEnvironmentVariable("DX_KEEP_REPORT_PNG"));
}

}  // namespace

namespace {

// Scripts run the selections and the outputs by the unit's properties.
TEST_F(SeedForms, ScriptPropertiesRunTheOperations)
{
    RegisterCarePlanAndSeedStandOperations();
    auto u = Open(LiteData());
    TUznanePorostyMN* sada = Sada(*u);
    ASSERT_TRUE(sada);
    for (auto [drevina, kraj] : {std::pair {"SM", 5}, std::pair {"BK", 7}, std::pair {"BK", 5}})
        Pridej(*sada, S(drevina), kraj);
    // Writing the property runs the selection with the text as its argument. Region 5 drops record
    // 2, so the species selection that follows finds only record 3, although record 2 was BK as
    // well.
    ASSERT_TRUE(SetPublishedPropText(u.get(), S("VyberKrajZUznPor"), S("5")));
    EXPECT_EQ(sada->Kraj, 5);
    EXPECT_EQ(Poradi(*sada), (QList<qint32> {1, 3}));
    ASSERT_TRUE(SetPublishedPropText(u.get(), S("VyberDrevinuZUznPor"), S(" b k")));
    EXPECT_EQ(Poradi(*sada), QList<qint32> {3});
    // The outputs use the running program's templates: this test program
    // has none beside it, so the layer tells which template it misses.
    for (const char* output :
        {"VystupDoExceluProUznanePorosty_44_2010sb", "VystupDoExceluProPlanPeceDleVyhl11"}) {
        m_ui.clear();
        // Setting the property succeeds even when the output cannot write its form; the failure is
        // seen only in the messages.
        ASSERT_TRUE(SetPublishedPropText(u.get(), S(output), S("True"))) << output;
        EXPECT_FALSE(MessageTexts().isEmpty()) << output;
        EXPECT_TRUE(
            MessageTexts()
                .join(QLatin1Char('\n'))
                .contains(QLatin1String(output).contains(QLatin1String("PlanPece")) ? S("PlanPeceVyh11")
                                                                                    : S("posudek10")))
            << MessageTexts().join(QLatin1Char('\n')).toStdString();
    }
}

}  // namespace

namespace {

// A held compartment with changes not saved is not read over: the forms
// are written with the unit as it is held, and the changes stay.
TEST_F(SeedForms, UnsavedChangesAreNotReadOver)
{
    auto u = Open(CopyP98(QStringLiteral("P")));
    const QStringList list = *u->SeznamOddeleni();
    ASSERT_GT(list.size(), 3);
    TOddeleni* held = u->OddeleniDleCisla1(list[2].trimmed().toInt());
    ASSERT_TRUE(held);
    ASSERT_GT(held->DilecMN()->Count(), 0);
    // Marking one part of the compartment is enough: the compartment's recursive check, used at
    // the end, reports the change from below.
    held->DilecMN()->At(0)->NastavBylEditovan();
    Pridej(*Sada(*u), S("SM"), 0);
    const QStringList saved
        = VystupDoExceluProUznanePorosty(*u, TUznanePorostyForma::Vyhl44_2010, ProgramFolder());
    EXPECT_EQ(saved.size(), 2);
    TOddeleni* now = u->LHC()->OddeleniKdyzJe();
    // The same object must still be held, not merely an equal one. A fresh read would have put the
    // first compartment in its place and lost the edited mark.
    ASSERT_EQ(now, held);
    EXPECT_TRUE(now->BylEditovanNeboNoveVytvorenRekurz());
}

}  // namespace
