// The clear-cut balance and its table read back by pxlib alone, merging
// rows, placing a new row by the book's order, sorting, and whole numbers
// of code rows.
#include "forest/recordwork/recordwork.h"

#include "forest/codes/ciselnik.h"
#include "platform/errors/exception.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
extern "C" {
#include <paradox.h>
}

#include <map>
#include <memory>
#include <ostream>

using namespace dx::recordwork;

// Texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Defaults fill whatever a test leaves out, so a test names only the values it is about.
// Designated initialisers must follow the order of the fields here, so moving a field can break
// the tests that name it.
struct RowSpec {
    qint32 odd = 1;
    const char* dil = "a";
    const char* por = "1";
    const char* psk = "1";
    qint32 prirustek = 0;
    double plocha = 0;
    const char* maj = "";
    const char* poznamka = "";
    qint32 rok = 2024, mesic = 1, vykon = 0;
    qint32 zadani = 0;  // the second of entry
};

// Members are built in declaration order and destroyed in reverse, so ui exists before scope takes
// it and outlives it. Moving scope above ui would break both.
class RecordWork : public ::testing::Test {
protected:
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scope {ui};
    QTemporaryDir tmp;

    // Runs before each test, so both registrations are called again for each test in the process.
    // A failed assertion here keeps googletest from running the test body.
    void SetUp() override
    {
        RegisterCodeListClasses();
        RegisterRecordBookClasses();
        ASSERT_TRUE(tmp.isValid());
    }
    // The row returned belongs to no book yet. Add and the placing tests hand it on, and nothing
    // here deletes it.
    static TRadekLHEvidence* Row(const RowSpec& s)
    {
        auto* r = new TRadekLHEvidence();
        r->m_c.FODD = s.odd;
        r->Texts().Set(TRadek_FDIL, QString::fromUtf8(s.dil));
        r->Texts().Set(TRadek_FPOR, QString::fromUtf8(s.por));
        r->Texts().Set(TRadek_FPSK, QString::fromUtf8(s.psk));
        r->Texts().Set(TRadek_FMAJ_KOD, QString::fromUtf8(s.maj));
        r->Texts().Set(TRadek_FPoznamka, QString::fromUtf8(s.poznamka));
        r->m_c.FPrirustekHoliny = s.prirustek;
        r->m_c.FPlocha = s.plocha;
        r->m_c.FRok = s.rok;
        r->m_c.FMesic = s.mesic;
        r->m_c.FVykon = s.vykon;
        // The year of entry is the same for each row, so among the values set here only zadani
        // tells two times of entry apart.
        r->m_c.FRokZadani = 2024;
        r->m_c.FZadaniVterina = s.zadani;
        return r;
    }
    // Rows named by their place, so that two books name rows alike.
    static void Add(TRadekLHEvidenceMN& book, const RowSpec& s)
    {
        TRadekLHEvidence* r = Row(s);
        // The count is read before the row goes in, so names start at x0. A book of two rows and a
        // loaded set of five therefore both hold x0 and x1, the clash the merging test needs.
        r->SetName(QStringLiteral("x%1").arg(book.Count()));
        book.AddElement(r);
    }
    // Gives one text per row in the present order of the book. Compartment 2 with the default
    // marks reads "---2a111" and compartment 10 reads "--10a111": the dashes that pad the number
    // stay, only blanks go.
    static QStringList Keys(TRadekLHEvidenceMN& book, const char* property = "OddDilPorPskEtMinus")
    {
        QStringList keys;
        // The marks as padded in the key, blanks left out.
        for (int i = 0; i < book.Count(); ++i)
            keys << book.Get(i)->GetPropertyStringByName(QLatin1String(property)).remove(QLatin1Char(' '));
        return keys;
    }
};

// ---- the balance ------------------------------------------------------------------------------

TEST_F(RecordWork, BalanceSignsAreasAndTotalsEachCompartmentAndTheUnit)
{
    TRadekLHEvidenceMN book;
    // Compartment 3 comes to 0.5 - 0.2 = 0.3. Had the area 9 of the row without a change been
    // counted, the total would show it at once.
    Add(book, {.odd = 3, .prirustek = 1, .plocha = 0.5});
    Add(book, {.odd = 3, .dil = "b", .prirustek = -1, .plocha = 0.2});
    // A row without a change is not written, but the change of compartment
    // after it still closes the run before it.
    Add(book, {.odd = 3, .dil = "c", .prirustek = 0, .plocha = 9});
    // Only the sign of the change matters, not its size: a change of 2 on 1.25 is expected as
    // 1.25, not 2.5. The unit then totals 0.3 + 1.25 = 1.55.
    Add(book, {.odd = 12, .prirustek = 2, .plocha = 1.25});
    const std::vector<TRadekBilance> rows = BilanceHolin(book);
    struct Expected {
        const char* odd;
        const char* dil;
        double plocha;
    };
    const Expected expected[] = {{"3", "a", 0.5}, {"3", "b", -0.2}, {"3", "Cel:", 0.3}, {"12", "a", 1.25},
        {"12", "Cel:", 1.25}, {"LHC", "Cel:", 1.55}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].ODD, QLatin1String(expected[i].odd)) << i;
        EXPECT_EQ(rows[i].DIL, QLatin1String(expected[i].dil)) << i;
        // The totals are sums of binary fractions and need not equal the decimal text exactly,
        // hence a tolerance.
        EXPECT_NEAR(rows[i].Plocha, expected[i].plocha, 1e-9) << i;
    }
    EXPECT_FALSE(rows[2].PrirustekHoliny.isValid());  // a total row has no other values
    // The temporary book lives until the end of the whole expression, long enough for the call
    // that takes it by reference.
    EXPECT_TRUE(BilanceHolin(*std::make_unique<TRadekLHEvidenceMN>()).empty());
}

// Every record of a Paradox table by pxlib alone: field name -> value
// (texts as stored, empty fields left out).
std::vector<std::map<QString, QVariant>> PxRead(const QString& path, QStringList* fields = nullptr)
{
    std::vector<std::map<QString, QVariant>> out;
    pxdoc_t* px = PX_new();
    if (PX_open_file(px, QFile::encodeName(path).constData()) < 0) {
        PX_delete(px);
        // Records a failure but lets the test go on. Without it an unreadable file would pass for
        // an empty table where the caller expects no rows.
        ADD_FAILURE() << "pxlib cannot open " << path.toStdString();
        return out;
    }
    pxfield_t* f = PX_get_fields(px);
    const int n = PX_get_num_fields(px);
    // Each field is described as name:type:length, for example "ODD:1:4", so one list comparison
    // covers names, types, lengths and order.
    if (fields)
        for (int i = 0; i < n; ++i)
            *fields << QString::fromLatin1(f[i].px_fname) + QLatin1Char(':') + QString::number(f[i].px_ftype)
                    + QLatin1Char(':') + QString::number(f[i].px_flen);
    for (int r = 0; r < PX_get_num_records(px); ++r) {
        pxval_t** vals = PX_retrieve_record(px, r);
        // A record that cannot be fetched is skipped and shows up in the caller as a row count
        // that is too small.
        if (!vals) continue;
        std::map<QString, QVariant> row;
        for (int i = 0; i < n; ++i) {
            pxval_t* v = vals[i];
            const QString name = QString::fromLatin1(f[i].px_fname);
            // A null field makes no entry, and at() throws on a missing one, so a caller that
            // allows an empty field must ask count() first.
            if (!v->isnull) {
                if (f[i].px_ftype == pxfAlpha) {
                    row[name] = QString::fromLatin1(v->value.str.val, int(v->value.str.len));
                    // The QString has its own copy of the characters by now. The text is a
                    // separate allocation from v, so it has to be freed before v itself is.
                    px->free(px, v->value.str.val);
                } else if (f[i].px_ftype == pxfLong || f[i].px_ftype == pxfShort) {
                    // Both integer widths are kept as qint64, so callers compare them through
                    // toLongLong().
                    row[name] = qint64(v->value.lval);
                } else if (f[i].px_ftype == pxfNumber) {
                    row[name] = v->value.dval;
                }
            }
            px->free(px, v);
        }
        px->free(px, vals);
        out.push_back(std::move(row));
    }
    PX_close(px);
    PX_delete(px);
    return out;
}

TEST_F(RecordWork, BalanceTableHasItsFieldsAndRowsAsAnIndependentReaderSeesThem)
{
    TRadekLHEvidenceMN book;
    // Quotes, a semicolon and two dashes must arrive in the table as plain text. The two rows
    // share one compartment, so four records are expected: rows 0 and 1, the compartment total 2
    // and the unit total 3.
    Add(book, {.odd = 7, .prirustek = 1, .plocha = 0.5, .maj = "12.5", .poznamka = "O'Neil \"x\"; --"});
    Add(book, {.odd = 7, .prirustek = -1, .plocha = 0.2, .maj = "A7"});
    ZapisBilanciHolin(BilanceHolin(book), tmp.path());
    QStringList fields;
    const auto rows = PxRead(QDir(tmp.path()).filePath(SouborBilance()), &fields);
    const QStringList expected = {QStringLiteral("ODD:1:4"), QStringLiteral("DIL:1:4"),
        QStringLiteral("POR:1:2"), QStringLiteral("PSK:1:15"), QStringLiteral("MAJ_KOD:6:8"),
        QStringLiteral("MAJ_DRUH:4:4"), QStringLiteral("CisloDokladu:6:8"), QStringLiteral("DruhUkonu:1:15"),
        QStringLiteral("DruhPohybu:4:4"), QStringLiteral("Vykon:4:4"), QStringLiteral("PodVykon:4:4"),
        QStringLiteral("Rok:4:4"), QStringLiteral("Mesic:4:4"), QStringLiteral("Plocha:6:8"),
        QStringLiteral("Mnozstvi:6:8"), QStringLiteral("Drevina:1:4"), QStringLiteral("Poznamka:1:255"),
        QStringLiteral("PrirustekHoliny:4:4")};
    EXPECT_EQ(fields, expected);
    // Fatal on purpose: the checks below index up to rows[3] and would read past the end of a
    // shorter result.
    ASSERT_EQ(rows.size(), 4u);
    // The owner code is the number it reads as, its decimal point kept;
    // a code that is no number stays empty.
    EXPECT_DOUBLE_EQ(rows[0].at(QStringLiteral("MAJ_KOD")).toDouble(), 12.5);
    // (An empty number field reads as 0 in pxlib.)
    EXPECT_TRUE(rows[1].count(QStringLiteral("MAJ_KOD")) == 0
        || rows[1].at(QStringLiteral("MAJ_KOD")).toDouble() == 0);
    EXPECT_EQ(rows[0].at(QStringLiteral("Poznamka")).toString(), QStringLiteral("O'Neil \"x\"; --"));
    EXPECT_DOUBLE_EQ(rows[1].at(QStringLiteral("Plocha")).toDouble(), -0.2);
    EXPECT_EQ(rows[1].at(QStringLiteral("PrirustekHoliny")).toLongLong(), -1);
    EXPECT_EQ(rows[3].at(QStringLiteral("ODD")).toString(), QStringLiteral("LHC"));
    EXPECT_EQ(rows[3].at(QStringLiteral("DIL")).toString(), QStringLiteral("Cel:"));
    EXPECT_NEAR(rows[3].at(QStringLiteral("Plocha")).toDouble(), 0.3, 1e-9);

    // An empty book makes an empty table in place of the former one.
    ZapisBilanciHolin({}, tmp.path());
    // PxRead also reports a file it cannot open, so this asks for a readable table without
    // records, not for a missing one.
    EXPECT_TRUE(PxRead(QDir(tmp.path()).filePath(SouborBilance())).empty());
}

TEST_F(RecordWork, BalanceTableIsWrittenWholeOrNotAtAll)
{
    TRadekLHEvidenceMN book;
    // One row with a change makes three records: the row, the total of its compartment and the
    // total of the unit.
    Add(book, {.odd = 1, .prirustek = 1, .plocha = 2});
    ZapisBilanciHolin(BilanceHolin(book), tmp.path());
    const QString path = QDir(tmp.path()).filePath(SouborBilance());
    ASSERT_EQ(PxRead(path).size(), 3u);

    // A row the table refuses after good ones: the former table stays
    // whole and nothing is left beside it.
    std::vector<TRadekBilance> rows = BilanceHolin(book);
    // Doubling the first row puts a good row ahead of the bad one, so the writer fails with a
    // record already accepted. MAJ_DRUH is a whole-number field and cannot take the text set
    // below.
    rows.insert(rows.begin(), rows.front());
    rows[1].MAJ_DRUH = QStringLiteral("není číslo");
    EXPECT_THROW(ZapisBilanciHolin(rows, tmp.path()), std::exception);
    const auto back = PxRead(path);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_DOUBLE_EQ(back[0].at(QStringLiteral("Plocha")).toDouble(), 2);
    // Hidden entries and folders are listed too, so a working folder left behind would fail the
    // test as surely as a stray file.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {SouborBilance()});

    EXPECT_THROW(ZapisBilanciHolin(rows, tmp.filePath(QStringLiteral("chybí"))), Exception);
}

// ---- merging, placing and sorting ------------------------------------------------------------

TEST_F(RecordWork, MergedRowsComeAfterTheBookInTheirOrderWithNamesOfTheirOwn)
{
    TRadekLHEvidenceMN book, loaded;
    for (int i : {5, 1}) Add(book, {.odd = i});
    // The numbers are out of order on purpose: a merge that sorted would give another sequence
    // than 5, 1, 9, 2, 7, 3, 8.
    for (int i : {9, 2, 7, 3, 8}) Add(loaded, {.odd = i});
    EXPECT_EQ(PripojRadky(book, loaded), 5);
    EXPECT_EQ(Keys(book, "ODD"), (QStringList {"5", "1", "9", "2", "7", "3", "8"}));
    EXPECT_EQ(loaded.Count(), 0);
    // Two rows plus five moved ones make 6 the index of the last row moved.
    EXPECT_EQ(book.AktualniPrvek(), book.Get(6));
    QSet<QString> names;
    // Upper-casing first makes names that differ only in case count as one, so seven entries prove
    // the names differ regardless of case.
    for (int i = 0; i < book.Count(); ++i) names.insert(book.Get(i)->GetName().toUpper());
    EXPECT_EQ(names.size(), 7);
}

TEST_F(RecordWork, NewRowGoesAfterItsNearestRowByTheBooksOrder)
{
    // Against rows 2, 5 and 9, compartment 4 lands after 2, the closest key not above its own, and
    // 10 lands last. The padding is what puts 10 after 9; as bare text "10" would sort before "2".
    const struct {
        qint32 odd;
        QStringList expected;
    } cases[] = {
        {4, {"---2a111", "---4a111", "---5a111", "---9a111"}},
        {1, {"---1a111", "---2a111", "---5a111", "---9a111"}},  // before the first, not after it
        {10, {"---2a111", "---5a111", "---9a111", "--10a111"}},
        {5, {"---2a111", "---5a111", "---5a111", "---9a111"}},
    };
    for (const auto& c : cases) {
        TRadekLHEvidenceMN book;
        for (int i : {2, 5, 9}) Add(book, {.odd = i});
        TRadekLHEvidence* row = Row({.odd = c.odd});
        VlozDleTrideni(book, row);
        EXPECT_EQ(Keys(book), c.expected) << c.odd;
        // Compares pointers: the book must hold the very row it was given, not a copy.
        EXPECT_EQ(book.AktualniPrvek(), row);
    }
    TRadekLHEvidenceMN empty;
    // With no row to stand next to, the new row simply becomes the only one.
    VlozDleTrideni(empty, Row({.odd = 3}));
    EXPECT_EQ(Keys(empty), QStringList {"---3a111"});
}

TEST_F(RecordWork, SortingByEachOrderAndNotAgainInTheSameOrder)
{
    TRadekLHEvidenceMN book;
    Add(book, {.odd = 7, .rok = 2023, .zadani = 30});
    Add(book, {.odd = 2, .rok = 2024, .zadani = 10});
    Add(book, {.odd = 5, .rok = 2022, .zadani = 20});
    // The rows start as 7, 2, 5, which none of the three orders gives. Seconds 10, 20, 30 make it
    // 2, 5, 7, and the years 2022 to 2024 make it 5, 7, 2.
    EXPECT_TRUE(Setrid(book, EvDleCasuZadani));
    EXPECT_EQ(Keys(book, "ODD"), (QStringList {"2", "5", "7"}));
    EXPECT_TRUE(Setrid(book, EvDleDatumu));
    EXPECT_EQ(Keys(book, "ODD"), (QStringList {"5", "7", "2"}));
    // The order already set does not sort again: rows moved since stay.
    book.PreradPrvky({book.Get(2), book.Get(0), book.Get(1)});
    // The move above turned 5, 7, 2 into 2, 5, 7. A repeated sort by date would bring 5 back to
    // the front.
    EXPECT_FALSE(Setrid(book, EvDleDatumu));
    EXPECT_EQ(Keys(book, "ODD"), (QStringList {"2", "5", "7"}));
    // The rows already stand in this order, yet the order kept by the book is still the date, so
    // the call counts as a sort and returns true.
    EXPECT_TRUE(Setrid(book, EvDlePSK));
    EXPECT_EQ(Keys(book, "ODD"), (QStringList {"2", "5", "7"}));
    EXPECT_EQ(book.Druhtrideni, EvDlePSK);
    for (TtrideniEvidence o : {EvDlePSK, EvDleDatumu, EvDleCasuZadani})
        EXPECT_EQ(TrideniZTextu(TextTrideni(o)), o);
    EXPECT_FALSE(TrideniZTextu(QStringLiteral("jinak")).has_value());
}

TEST_F(RecordWork, WholeNumbersKeepTheirDecimalPoint)
{
    // A decimal comma is read like a point and blanks around a number are ignored. 1e12 is whole
    // but does not fit in qint32, whose largest value is 2147483647, so it gives none.
    const std::pair<QVariant, std::optional<qint32>> cases[] = {
        {QVariant(12.0), 12},
        {QVariant(12.5), std::nullopt},
        {QVariant(QStringLiteral("12.0")), 12},
        {QVariant(QStringLiteral("12,0")), 12},
        {QVariant(QStringLiteral("12.5")), std::nullopt},
        {QVariant(QStringLiteral(" -1 ")), -1},
        {QVariant(qint64(301)), 301},
        {QVariant(QStringLiteral("1a2")), std::nullopt},
        {QVariant(QString()), std::nullopt},
        {QVariant(), std::nullopt},
        {QVariant(1e12), std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(CeleCislo(value), expected) << value.toString().toStdString();
}

}  // namespace
