// The statistics framework on compartments built in memory: the set's
// switch, key lookup and compartment walk, and the writing of result
// tables checked with pxlib and ogrinfo.
#include "forest/stats/statistics.h"

#include "forest/stats/ageclasses.h"
#include "forest/stats/registration.h"
#include "forest/stats/stattables_test.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace {

using dx::tables::TFieldType;

// Fixture shared by the tests below: a temporary folder for the tables, and a headless user
// interface that records the messages the writer reports, so a test can count and read them after
// a write.
class Statistics : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    dx::ui::HeadlessUi m_ui;
    // Declared after m_ui because members are destroyed in reverse order: the scope, which is
    // built on m_ui, goes before the object it refers to.
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // Registration comes before a test makes a set, since PrvekKlice promises an item only for
        // a registered item class.
        RegisterForestStatsClasses();
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
    }
    // Picks the error messages out of the recorded ones and keeps their order, so errors[0]
    // belongs to the first row refused and errors[1] to the next.
    QStringList Errors() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind == dx::ui::MessageKind::Error) out << i.text;
        return out;
    }
    TCilTabulky Cil(bool paradox, const QString& name = QStringLiteral("tab")) const
    {
        // The folder is only named here, not made, so the first write of a test also has to create
        // it.
        return {m_tmp.filePath(QStringLiteral("vypocty")),
            name + (paradox ? QStringLiteral(".db") : QStringLiteral(".dbf"))};
    }
    QString Path(const TCilTabulky& c) const { return QDir(c.folder).filePath(c.fileName); }
};

// A small table of one text key, a number and a Boolean.
TStatTabulka Tabulka(std::vector<std::vector<QVariant>> rows)
{
    TStatTabulka t;
    t.label = QStringLiteral("Tab");
    // DIL asks for a single character, which makes a longer value such as "12ab" depend on the
    // writer widening the field.
    t.fields = {{QStringLiteral("DIL"), TFieldType::ftString, 1},
        {QStringLiteral("ID"), TFieldType::ftInteger, 0}, {QStringLiteral("PLOCHA"), TFieldType::ftFloat, 0},
        {QStringLiteral("OK"), TFieldType::ftBoolean, 0}};
    // The key spans the two leading fields, so rows clash only when both DIL and ID agree: "a", 1
    // and "a", 2 could stand side by side.
    t.primaryIndex = QStringLiteral("DIL;ID");
    t.rows = std::move(rows);
    return t;
}

// ---- writing tables -------------------------------------------------------------------------

class StatTableWrite : public Statistics, public ::testing::WithParamInterface<bool> { };

TEST_P(StatTableWrite, EmptySetWritesItsFieldsAndIndex)
{
    // The parameter is true for Paradox and false for dBase; it selects the file extension, and
    // from that the writer takes the format.
    const TCilTabulky cil = Cil(GetParam());
    ZapisStatTabulku(cil, Tabulka({}), {});
    const TReadTable t = ReadResultTable(Path(cil));
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(t.fields, (QStringList {"DIL", "ID", "PLOCHA", "OK"}));
    EXPECT_EQ(t.types, (QList<char> {'A', 'I', 'F', 'L'}));  // the Boolean is a logical field
    EXPECT_TRUE(t.rows.empty());
    if (GetParam()) {
        // Two key fields, from "DIL;ID". Only the Paradox run looks for them and for the index
        // file beside the table, because dBase tables get no index.
        EXPECT_EQ(t.primaryKeys, 2);
        EXPECT_TRUE(QFileInfo::exists(QDir(cil.folder).filePath(QStringLiteral("tab.PX"))));
    }
    // Nothing of the temporary folder is left.
    EXPECT_EQ(QDir(cil.folder)
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .filter(QStringLiteral("nova")),
        QStringList());
}

TEST_P(StatTableWrite, RowsKeepLongDesignationsAndBooleans)
{
    const TCilTabulky cil = Cil(GetParam());
    ZapisStatTabulku(
        cil, Tabulka({{QStringLiteral("12ab"), 1, 2.5, true}, {QStringLiteral("b"), 2, 0.25, false}}), {});
    const TReadTable t = ReadResultTable(Path(cil));
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_GE(t.widths[0], 4);  // wider than the one character asked for
    EXPECT_EQ(t.At(0, "DIL").toString(), QStringLiteral("12ab"));
    EXPECT_DOUBLE_EQ(t.At(0, "PLOCHA").toDouble(), 2.5);
    // The logical field reads back differently by format: as a Boolean from Paradox, as the letter
    // T or F from dBase.
    if (GetParam()) {
        EXPECT_EQ(t.At(0, "OK"), QVariant(true));
        EXPECT_EQ(t.At(1, "OK"), QVariant(false));
    } else {
        EXPECT_EQ(t.At(0, "OK").toString(), QStringLiteral("T"));
        EXPECT_EQ(t.At(1, "OK").toString(), QStringLiteral("F"));
    }
    // Widening a field is not an error, so nothing may have been reported to the user.
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

TEST_P(StatTableWrite, SecondWriteReplacesTheTable)
{
    const TCilTabulky cil = Cil(GetParam());
    ZapisStatTabulku(cil, Tabulka({{"a", 1, 1.0, true}, {"b", 2, 2.0, true}, {"c", 3, 3.0, true}}), {});
    // The key "z", 9 is absent from the first table, so rows merged into the old content would
    // give four rows instead of one.
    ZapisStatTabulku(cil, Tabulka({{"z", 9, 9.0, false}}), {});
    const TReadTable t = ReadResultTable(Path(cil));
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.At(0, "DIL").toString(), QStringLiteral("z"));
}

TEST_P(StatTableWrite, RowThatCannotBeWrittenIsReportedAndTheOthersWritten)
{
    const TCilTabulky cil = Cil(GetParam());
    // A text longer than any field of the format, and a repeated key.
    const QString tooLong(300, QLatin1Char('x'));
    // Row 2 holds 300 characters, above the limit of both formats (255 and 254). Row 4 repeats the
    // key "a", 1 of row 1 with other values. No row labels are given, so the messages name rows by
    // number, counted from 1.
    ZapisStatTabulku(cil,
        Tabulka({{"a", 1, 1.0, true}, {tooLong, 2, 2.0, true}, {"c", 3, 3.0, true}, {"a", 1, 4.0, false}}),
        {});
    const TReadTable t = ReadResultTable(Path(cil));
    const QStringList errors = Errors();
    if (GetParam()) {
        EXPECT_EQ(t.rows.size(), 2u);  // the long text and the repeated key are left out
        // Stops the test on a wrong count, because errors[1] is read next and must exist.
        ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors[1].contains(QStringLiteral("Řádek 4"))) << errors[1].toStdString();
    } else {
        EXPECT_EQ(t.rows.size(), 3u);  // dBase tables have no key
        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    }
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Řádek 2"))) << errors[0].toStdString();
    // The text "tab." with its dot matches both tab.db and tab.dbf, so one check serves both
    // formats.
    EXPECT_TRUE(errors[0].contains(QStringLiteral("tab."))) << errors[0].toStdString();
}

TEST_P(StatTableWrite, FailedWriteLeavesTheOldTable)
{
    const TCilTabulky cil = Cil(GetParam());
    ZapisStatTabulku(cil, Tabulka({{"a", 1, 1.0, true}}), {});
    // The file is opened inside the lambda so that it is closed again before the second write,
    // which would replace it.
    const QByteArray before = [&] {
        QFile f(Path(cil));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The writing stops after the rows were put into the new table.
    const TStatusText stop = [](const QString& text) {
        // The progress callback serves as the point of failure: its exception passes through
        // ZapisStatTabulku while the new table is still in the temporary folder, before the
        // renaming.
        if (text.startsWith(QStringLiteral("Pred close"))) throw Exception(QStringLiteral("stopped"));
    };
    EXPECT_THROW(ZapisStatTabulku(cil, Tabulka({{"x", 1, 1.0, true}, {"y", 2, 2.0, true}}), stop), Exception);
    QFile f(Path(cil));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(ReadResultTable(Path(cil)).rows.size(), 1u);
    // Hidden folders are listed too, so a temporary folder left behind by the failed write would
    // show up here.
    EXPECT_EQ(QDir(cil.folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Formats, StatTableWrite, ::testing::Values(true, false),
    [](const auto& info) { return info.param ? std::string("Paradox") : std::string("dBase"); });

// ---- the set -----------------------------------------------------------------------------------

TEST_F(Statistics, SwitchedOffSetStaysEmptyAndWritesNoTable)
{
    TTestOddeleni c(1);
    TPorostniSkupina* s = c.Skupina(QStringLiteral("1a"));
    c.Etaz(s, QStringLiteral("1"), 45, 2.0);
    TKubikyVEK_STdrevMN kubiky;
    TPlochyVEK_STMN vek;
    int n = 0;
    // The two sets differ in kind: kubiky makes items by key as it is fed, while vek has its fixed
    // items from the start. Hence the different counts expected below.
    for (TStatistikaMN* set : std::initializer_list<TStatistikaMN*> {&kubiky, &vek}) {
        set->SetInputOddeleni(c.odd.get());
        for (int i = 0; i < 3; ++i) set->PripoctiOddeleni();
        const TCilTabulky cil = Cil(true, QStringLiteral("off%1").arg(++n));
        EXPECT_TRUE(set->DoTabulky(&cil).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(Path(cil)));
    }
    EXPECT_EQ(kubiky.Count(), 0);
    // Checked with ASSERT because the loop reads the classes 1 to kVekoveTridy and needs them all
    // to be there.
    ASSERT_EQ(vek.Count(), kVekoveTridy);  // only its fixed items, at zero
    for (int q = 1; q <= kVekoveTridy; ++q) EXPECT_EQ(vek.Trida(q)->nPlocha1, 0.0);
    // Switched on but given no table: nothing is written and nothing fails.
    vek.ProvadetVypocet = true;
    EXPECT_TRUE(vek.DoTabulky(nullptr).isEmpty());
}

TEST_F(Statistics, KeysDifferingInCaseAddToOneItem)
{
    TTestOddeleni c(1);
    TEtaz* e = c.Etaz(c.Skupina(QStringLiteral("1")), QStringLiteral("1"), 25, 1.0);
    c.Drevina(e, QStringLiteral("SM"), 60)->m_c.FDR_ZAS_CEL2 = 100;
    TDrevina* lower = c.Drevina(e, QStringLiteral("SM"), 40);
    lower->m_c.FDR_ZAS_CEL2 = 30;
    lower->Texts().Set(TDrevina_FDR_ZKR, QStringLiteral("sm"));  // as stored, past the normalising write
    TKubikyVEK_STdrevMN kubiky;
    kubiky.ProvadetVypocet = true;
    kubiky.SetInputOddeleni(c.odd.get());
    kubiky.PripoctiOddeleni();
    ASSERT_EQ(kubiky.Count(), 1);
    auto* item = dynamic_cast<TKubikyVEK_STdrev*>(kubiky.Get(0));
    // Both records belong to the same storey, made with 25, and land under index 3: 100 + 30 =
    // 130. Had case mattered, there would be two items with 100 and 30.
    EXPECT_EQ(item->nVEK_ST_kubiky[3], 130);
    EXPECT_EQ(item->nDrev, QStringLiteral("sm"));  // the spelling of the last one added
}

TEST_F(Statistics, CompartmentWithoutStandGroupsAddsNothing)
{
    TTestOddeleni bare(7);
    TOddeleni empty;
    for (TOddeleni* c : {bare.odd.get(), &empty}) {
        // The sets are made anew for each compartment, so the counts below come from that one
        // alone.
        TPlochyVEK_STMN vek;
        TPlochyObmytObnDobaMN obmyti;
        TKubikySousiMN sousi;
        for (TStatistikaMN* set : std::initializer_list<TStatistikaMN*> {&vek, &obmyti, &sousi}) {
            set->ProvadetVypocet = true;
            set->SetInputOddeleni(c);
            set->PripoctiOddeleni();
        }
        EXPECT_EQ(vek.Count(), kVekoveTridy);
        for (int q = 1; q <= kVekoveTridy; ++q) EXPECT_EQ(vek.Trida(q)->nPlocha1, 0.0);
        // These two sets have no fixed items, so without a storey to add they stay empty.
        EXPECT_EQ(obmyti.Count(), 0);
        EXPECT_EQ(sousi.Count(), 0);
    }
}

TEST_F(Statistics, CompartmentOrderGivesTheSameSums)
{
    TTestOddeleni a(1), b(2);
    TEtaz* ea = a.Etaz(a.Skupina(QStringLiteral("1")), QStringLiteral("1"), 35, 1.5);
    a.Drevina(ea, QStringLiteral("BK"), 100)->m_c.FDR_ZAS_CEL2 = 50;
    TEtaz* eb = b.Etaz(b.Skupina(QStringLiteral("1")), QStringLiteral("1"), 85, 2.5);
    b.Drevina(eb, QStringLiteral("SM"), 70)->m_c.FDR_ZAS_CEL2 = 200;
    b.Drevina(eb, QStringLiteral("BK"), 30)->m_c.FDR_ZAS_CEL2 = 80;
    // Feeds a fresh set in the given order and returns its sums by species. The map sorts by key,
    // so the comparison ignores the order in which the items were made, which changes with the
    // order of the compartments.
    auto run = [](std::initializer_list<TOddeleni*> order) {
        TKubikyVEK_STdrevMN kubiky;
        kubiky.ProvadetVypocet = true;
        for (TOddeleni* c : order) {
            // The input is set before each call, since PripoctiOddeleni adds whichever compartment
            // was set last.
            kubiky.SetInputOddeleni(c);
            kubiky.PripoctiOddeleni();
        }
        QMap<QString, QList<int>> sums;
        for (int i = 0; i < kubiky.Count(); ++i) {
            auto* item = dynamic_cast<TKubikyVEK_STdrev*>(kubiky.Get(i));
            sums.insert(item->nDrev, QList<int>(item->nVEK_ST_kubiky.begin(), item->nVEK_ST_kubiky.end()));
        }
        return sums;
    };
    const auto forward = run({a.odd.get(), b.odd.get()});
    EXPECT_EQ(forward, run({b.odd.get(), a.odd.get()}));
    // BK occurs in both compartments and its sums must stay apart: 50 from the storey made with 35
    // under index 4, 80 from the one made with 85 under index 9. A missing species or index would
    // read as 0 and fail the check rather than crash.
    EXPECT_EQ(forward.value(QStringLiteral("BK")).value(4), 50);
    EXPECT_EQ(forward.value(QStringLiteral("BK")).value(9), 80);
}

}  // namespace
