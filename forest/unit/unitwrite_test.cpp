// Writing a stand's categories, statuses and protection into the unit's
// assignment tables, on copies of both sample units: the rows are read back
// by readers independent of the program (the sqlite3 program for the SQLite
// unit, pxlib for the 1998 Paradox set).
#include "forest/unit/unitfixture_test.h"

#include "forest/codes/ciselnik.h"
#include "forest/records/unittables.h"
#include "forest/records/unitwrite.h"
#include "platform/encoding/codepage.h"
#include "platform/tables/tables.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

// googletest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace, where QString lives, and not in the unnamed one below. With it a failed comparison
// prints the text itself.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

extern "C" {
#include <paradox.h>
}

namespace {

using dx::ui::Interaction;

// The test parameter: each TEST_P below runs once per value, with the same expectations except
// where a store lacks a column.
enum class Store { Lite, Paradox };

// The tables written, with the columns compared (in this order) after the
// place, group key and ID.
struct TTableColumns {
    // Serves both as the SQL table name and as the base name of the .DB file, so one entry covers
    // both readers.
    const char* table;
    // The same table as the program's own dataset; DatasetCounts counts through it, while Rows
    // never touches it.
    TCodeList list;
    // The order here is the order of the values in a row's text, so the expected strings of the
    // tests depend on it.
    const char* columns;  // ";"-separated
    // Adds the group key between the place and the ID. A grouped stand row therefore has two bars
    // after the mark, as in "z||1|2", where an ungrouped one reads "z|1|32a".
    bool grouped;         // has PSKBzlJP
};
// AllRows and DatasetCounts walk this list, so the checks that nothing else changed reach just the
// tables named here.
const TTableColumns kTables[] = {
    {"PorKtg", TCodeList::TB_PorKtg, "KTG", false},
    {"PorZvl", TCodeList::TB_PorZvl, "ZVL_KOD", false},
    {"PorPO", TCodeList::TB_PorPO, "PO_KOD;NAZEV", true},
    {"PorPP", TCodeList::TB_PorPP, "PP_KOD;NAZEV", true},
    {"PorPR", TCodeList::TB_PorPR, "PR_KOD;NAZEV", true},
    {"PorSCHU", TCodeList::TB_PorSCHU, "SCHU_KOD;NAZEV", true},
    {"PorCHKO", TCodeList::TB_PorCHKO, "CHKO_KOD;CHKO_Z_KOD;NAZEV", true},
    {"PorNP", TCodeList::TB_PorNP, "NP_KOD;NP_Z_KOD;NP_Z_KOD_2020;NAZEV", true},
    {"PorEVL", TCodeList::TB_PorEVL, "EVL_KOD;NAZEV", true},
    {"PorNPP", TCodeList::TB_PorNPP, "NPP_KOD;NAZEV", true},
    {"PorNPR", TCodeList::TB_PorNPR, "NPR_KOD;NAZEV", true},
};

// Each test calls OpenUnit, builds a stand in memory with NewStand, lets the program write it, and
// compares what the independent readers then find in the files. The parameter picks the unit's
// folder and the reader; the tests themselves rarely need to ask which store they run on.
class UnitWrite : public SampleUnitTest, public ::testing::WithParamInterface<Store> {
protected:
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        if (GetParam() == Store::Paradox) {
            CopyP98(QStringLiteral("P"));
            CopyProtectionListsToParadox();
        }
    }
    // The 1998 sample has no nature-protection code lists: the lists of
    // the SQLite sample, as Paradox tables of the national folder.
    void CopyProtectionListsToParadox()
    {
        // The descriptions copied from here are what the tests expect in NAZEV, so both stores can
        // share one set of expected names.
        const QString lite = Path(QStringLiteral("root/CiselLITE/ciselniky.s3db"));
        for (const char* list : {"c_ochr_po", "c_ochr_evl", "c_ochr_chko", "c_ochr_np", "c_ochr_npp",
                 "c_ochr_npr", "c_ochr_pp", "c_ochr_pr", "c_ochr_schu"}) {
            dx::tables::TTable t;
            t.SetDatabaseName(Path(QStringLiteral("root/CISELNIK")));
            t.SetTableName(QString::fromLatin1(list).toUpper() + QStringLiteral(".DB"));
            t.SetFieldDefs({{QStringLiteral("Kod"), dx::tables::TFieldType::ftInteger, 0, false},
                {QStringLiteral("POPIS"), dx::tables::TFieldType::ftString, 40, false}});
            // The code is the primary key, so a list holding the same code twice would fail on
            // Post instead of passing unnoticed.
            t.CreateTable({{QString(), QStringLiteral("Kod"), dx::tables::ixPrimary, QString()}});
            t.Open();
            const QStringList rows
                = Sqlite3(lite, QStringLiteral("select Kod || '|' || POPIS from ") + QLatin1String(list));
            // An assertion leaves only this helper, but a fatal failure during SetUp also makes
            // googletest skip the test body, so no test runs on half-copied lists.
            ASSERT_FALSE(rows.isEmpty()) << list;
            for (const QString& row : rows) {
                t.Append();
                // Each row is "code|description": from "1|Novohradské hory" the first section
                // gives "1". The description takes everything from the second section on, so a bar
                // inside it would survive.
                t.FieldByName(QStringLiteral("Kod")).SetAsString(row.section(QLatin1Char('|'), 0, 0));
                t.FieldByName(QStringLiteral("POPIS")).SetAsString(row.section(QLatin1Char('|'), 1));
                t.Post();
            }
        }
    }
    void TearDown() override
    {
        // The unit is a member of this class and would otherwise be destroyed only after the base
        // teardown had run. The raw pointers into it dangle from here on.
        m_unit.reset();
        SampleUnitTest::TearDown();
    }

    bool Lite() const { return GetParam() == Store::Lite; }
    // "P" has to match the name SetUp gives to CopyP98, or the Paradox runs would look for a unit
    // that was never copied.
    QString Root() const { return Path(Lite() ? QStringLiteral("root/A") : QStringLiteral("root/P")); }
    QString PhsDatabase() const { return Root() + QStringLiteral("/PHS/PHS.s3db"); }
    QString ParadoxTable(const char* table) const
    {
        return dx::paths::resolve(
            Root() + QStringLiteral("/PHS/") + QLatin1String(table) + QStringLiteral(".DB"));
    }

    void OpenUnit()
    {
        // Opening is left to the tests and not done in SetUp, so that a test can change the files
        // first, as the failure test does with its trigger. It must come before NewStand, which
        // works on m_sub.
        m_unit = Open(Root() + QStringLiteral("/data"));
        ASSERT_TRUE(m_unit && m_unit->LHC()->Oddeleni());
        m_compartment = m_unit->LHC()->Oddeleni();
        ASSERT_GT(m_compartment->DilecMN()->Count(), 0);
        m_sub = m_compartment->DilecMN()->At(0);
    }

    // A new stand "z" in the first sub-compartment with stand groups 1 and
    // 2 and non-forest land 3, without protection.
    TPorost* NewStand()
    {
        // SetNovyPrvek adds the element and makes it the current one, which Porost() then returns.
        // The groups below rely on the same pairing, so each SetPSK has to follow its own
        // SetNovyPrvek.
        m_sub->PorostMN()->SetNovyPrvek(QStringLiteral("z"));
        TPorost* p = m_sub->Porost();
        p->SetPOR(QStringLiteral("z"));
        p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
        p->PorostniSkupina()->SetPSK(QStringLiteral("1"));
        p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("2"));
        p->PorostniSkupina()->SetPSK(QStringLiteral("2"));
        p->BezlesiMN()->SetNovyPrvek(QStringLiteral("3"));
        p->Bezlesi()->m_c.FBZL = 3;
        p->VynulujOchrprir();
        // Confirms that the group keys are the plain marks the expected rows are built from. These
        // are EXPECTs because googletest's ASSERT macros cannot be used in a function that returns
        // a value.
        EXPECT_EQ(dx::unittab::GroupKey(p->GetIPorostniSkupina(1)), QStringLiteral("2"));
        EXPECT_EQ(dx::unittab::GroupKey(p->GetIBezlesi(0)), QStringLiteral("3"));
        return p;
    }

    // Every row of the table as the independent reader gives it:
    // ODDELENI|DILEC|POROST|PSKBzlJP|ID|columns..., sorted. A column the
    // table lacks reads "-".
    QStringList Rows(const TTableColumns& t) const
    {
        // For stand group 2 of stand z in compartment 1, sub-compartment D, a PorPO row with code
        // 2 comes out as "1|D|z|2|1|2|Třeboňsko": place, group key, ID, code, name.
        QStringList columns = {QStringLiteral("ODDELENI"), QStringLiteral("DILEC"), QStringLiteral("POROST")};
        if (t.grouped) columns << QStringLiteral("PSKBzlJP");
        columns << QStringLiteral("ID");
        columns << QString::fromLatin1(t.columns).split(QLatin1Char(';'));
        QStringList rows = Lite() ? LiteRows(t.table, columns) : ParadoxRows(t.table, columns);
        // The readers give rows in whatever order the store returns them; sorting the texts makes
        // lists from both stores comparable with one expected list. Expected lists must therefore
        // be written in sorted order too.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    QStringList Rows(const char* table) const
    {
        for (const TTableColumns& t : kTables)
            if (qstrcmp(t.table, table) == 0) return Rows(t);
        // A mistyped table name has to fail here, since the empty list alone would look like a
        // table without rows.
        ADD_FAILURE() << table;
        return {};
    }
    // The rows of the stand's place only.
    QStringList StandRows(const char* table, TPorost* stand) const
    {
        const dx::unittab::TStandPlace p = dx::unittab::PlaceOf(stand);
        // The closing bar keeps mark "z" from matching "zz", and the anchor below keeps
        // compartment 1 from matching 11. The prefix is escaped because the bar is an alternation
        // sign in a regular expression.
        const QString prefix
            = QString::number(p.odd) + QLatin1Char('|') + p.dil + QLatin1Char('|') + p.por + QLatin1Char('|');
        return Rows(table).filter(
            QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }
    // Every table's rows.
    QMap<QString, QStringList> AllRows() const
    {
        QMap<QString, QStringList> out;
        for (const TTableColumns& t : kTables) out.insert(QLatin1String(t.table), Rows(t));
        return out;
    }
    // The same rows as the program's datasets hold them.
    QMap<QString, int> DatasetCounts(TPorost* any) const
    {
        QMap<QString, int> out;
        for (const TTableColumns& t : kTables) {
            TMujTFDQueryTTable ref = any->Ciselnik()->Get(t.list);
            // -1 tells a table the unit does not offer from an empty one, which counts 0.
            out.insert(QLatin1String(t.table), ref ? ref->RecordCount() : -1);
        }
        return out;
    }

    QStringList LiteRows(const char* table, const QStringList& wanted) const
    {
        // The columns are looked up first because a select naming a column the table lacks would
        // fail as a whole.
        const QStringList have = Sqlite3(PhsDatabase(),
            QStringLiteral("select name from pragma_table_info('") + QLatin1String(table)
                + QStringLiteral("')"));
        QStringList select;
        for (const QString& c : wanted) {
            // SQLite column names ignore case, so the comparison does as well; the tables may
            // spell a name differently from the list here.
            const bool has = std::any_of(have.begin(), have.end(),
                [&](const QString& h) { return h.compare(c, Qt::CaseInsensitive) == 0; });
            // In SQL, joining NULL to a text gives NULL, so one empty column would blank the whole
            // row without ifnull. A missing column becomes the constant '-', which keeps the
            // number of parts the same: PO_KOD present and NAZEV missing gives "2|-".
            select << (has ? QStringLiteral("ifnull(") + c + QStringLiteral(",'')") : QStringLiteral("'-'"));
        }
        return Sqlite3(PhsDatabase(),
            QStringLiteral("select ") + select.join(QStringLiteral(" || '|' || ")) + QStringLiteral(" from ")
                + QLatin1String(table));
    }

    QStringList ParadoxRows(const char* table, const QStringList& wanted) const
    {
        QStringList out;
        pxdoc_t* px = PX_new();
        // A file that does not open is reported as a failure as well as giving no rows, so a test
        // expecting an empty table cannot pass because of it.
        if (PX_open_file(px, QFile::encodeName(ParadoxTable(table)).constData()) < 0) {
            PX_delete(px);
            ADD_FAILURE() << "pxlib cannot open " << table;
            return out;
        }
        const int n = PX_get_num_fields(px);
        pxfield_t* fields = PX_get_fields(px);
        // One buffer of the record size is reused for each row; the values are copied into
        // QStrings before the next read overwrites it.
        std::vector<char> buf(size_t(PX_get_recordsize(px)));
        for (int r = 0; r < PX_get_num_records(px); ++r) {
            if (!PX_get_record(px, r, buf.data())) {
                ADD_FAILURE() << "pxlib cannot read row " << r << " of " << table;
                break;
            }
            QMap<QString, QString> values;
            // Fields lie one after another in the raw record, so a field starts where the widths
            // of those before it end: after an alpha field of 5 bytes and a long of 4, the next
            // begins at 9.
            int offset = 0;
            for (int f = 0; f < n; ++f) {
                const pxfield_t& fd = fields[f];
                char* data = buf.data() + offset;
                QString v;
                if (fd.px_ftype == pxfAlpha) {
                    char* text = nullptr;
                    // The getters return a positive number only for a value that is present. A
                    // null field leaves v empty, which matches what ifnull gives on the SQLite
                    // side.
                    if (PX_get_data_alpha(px, data, fd.px_flen, &text) > 0 && text) {
                        v = dx::encoding::fromCodePage(QByteArray(text), "CP1250");
                        // The text was allocated by pxlib with the document's allocator, so it is
                        // released by the document's own free function, after the conversion has
                        // made a copy.
                        px->free(px, text);
                    }
                } else if (fd.px_ftype == pxfLong || fd.px_ftype == pxfAutoInc) {
                    long x = 0;
                    if (PX_get_data_long(px, data, fd.px_flen, &x) > 0) v = QString::number(x);
                } else if (fd.px_ftype == pxfShort) {
                    short x = 0;
                    if (PX_get_data_short(px, data, fd.px_flen, &x) > 0) v = QString::number(x);
                } else if (fd.px_ftype == pxfNumber) {
                    double x = 0;
                    // The default format drops a trailing fraction, so 55.0 reads "55" like the
                    // integer of the other store. It keeps six significant digits, which is enough
                    // for the small codes used here.
                    if (PX_get_data_double(px, data, fd.px_flen, &x) > 0) v = QString::number(x);
                }
                values.insert(QString::fromLatin1(fd.px_fname).toUpper(), v);
                // This has to advance for field types that no branch above reads too; otherwise
                // every later field would be taken from the wrong bytes.
                offset += fd.px_flen;
            }
            QStringList row;
            // The default applies only to a column the table does not have. One that exists but is
            // null was inserted as an empty text, so "-" and "" stay distinct, as in LiteRows.
            for (const QString& c : wanted) row << values.value(c.toUpper(), QStringLiteral("-"));
            out << row.join(QLatin1Char('|'));
        }
        PX_close(px);
        PX_delete(px);
        return out;
    }

    QStringList ErrorMessages() const
    {
        QStringList out;
        for (const Interaction& i : m_ui.interactions(Interaction::Kind::Message))
            if (i.messageKind == dx::ui::MessageKind::Error) out << i.text;
        return out;
    }

    // Owns the whole unit. The two pointers below are borrowed from it and are valid only while it
    // lives.
    std::unique_ptr<TLesniCelek> m_unit;
    TOddeleni* m_compartment = nullptr;
    TDilec* m_sub = nullptr;
};

// What the stand of the tests holds: the same protected landscape area and
// EVL list everywhere, bird areas, national parks and reserves that differ.
void GiveProtection(TPorost* p)
{
    // Lists are written with slashes. The row of 32a is expected with ID 1, its position in this
    // list, although no row is written for the 10 before it.
    p->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(QStringLiteral("10/32a"));
    p->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(QStringLiteral("29/55"));
    TPorostniSkupina* g1 = p->GetIPorostniSkupina(0);
    TPorostniSkupina* g2 = p->GetIPorostniSkupina(1);
    TBezlesi* b = p->GetIBezlesi(0);
    // Equal values on all three records are what makes the writer use stand rows. A new areal
    // record in NewStand would need them too, or CHKO and EVL would turn into element rows.
    for (TLesniPlosnyPrvek* r : std::initializer_list<TLesniPlosnyPrvek*> {g1, g2, b}) {
        r->m_cPlosny.FCHKO_KOD = 1;
        r->m_cPlosny.FCHKO_Z_KOD = 2;
        r->SetPropertyStringByName(QStringLiteral("EVL_KODLom"), QStringLiteral("1/2"));
    }
    g1->m_cPlosny.FPO_KOD = 1;
    // The non-forest land gets no bird area, so the three records hold 1, 2 and nothing: they
    // differ, and the two with a code get rows of their own.
    g2->m_cPlosny.FPO_KOD = 2;
    // The first group's park has a 2020 zone, the second's none.
    g1->m_cPlosny.FNP_KOD = 1;
    g1->Texts().Set(TLesniPlosnyPrvek_FNP_Z_KOD_2020, QStringLiteral("A"));
    g2->m_cPlosny.FNP_KOD = 1;
    g2->m_cPlosny.FNP_Z_KOD1 = 0;
    g1->SetPropertyStringByName(QStringLiteral("NPP_KODLom"), QStringLiteral("1"));
    // The 0 gets no row but still counts as a position, so the code 1 after it is expected with ID
    // 1, where the lone NPP code above gets ID 0.
    g2->SetPropertyStringByName(QStringLiteral("NPR_KODLom"), QStringLiteral("0/1"));
    g1->m_cPlosny.FPR_KOD = 2;
}

TEST_P(UnitWrite, StandRowsForWhatIsTheSameElementRowsForTheRest)
{
    OpenUnit();
    TPorost* p = NewStand();
    GiveProtection(p);
    const dx::unittab::TStandPlace place = dx::unittab::PlaceOf(p);
    const QString at = QString::number(place.odd) + QLatin1Char('|') + place.dil + QStringLiteral("|z|");
    const QMap<QString, QStringList> before = AllRows();

    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p))
        << ErrorMessages().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ErrorMessages().isEmpty());

    // Numbers as each store holds them; the Paradox set has no 2020 zone.
    const QString noZone = Lite() ? QString() : QStringLiteral("-");
    // "-" is the readers' sign for a missing column, while an empty text means the column is there
    // without a value.
    const QString zoneA = Lite() ? QStringLiteral("A") : QStringLiteral("-");
    struct Expected {
        const char* table;
        QStringList rows;
    };
    // After the place come ID and code for PorKtg and PorZvl, and group key, ID and codes for the
    // others, so a leading bar marks a stand row. IDs of list kinds such as EVL count from 0;
    // kinds with a single code, such as PO or CHKO, have ID 1.
    const Expected expected[] = {
        // Category 10 is left out; IDs are positions in the stand's lists.
        {"PorKtg", {at + QStringLiteral("1|32a")}},
        {"PorZvl", {at + QStringLiteral("0|29"), at + QStringLiteral("1|55")}},
        // The same on every record: stand rows (empty group key).
        {"PorCHKO", {at + QString::fromUtf8("|1|1|2|Třeboňsko")}},
        {"PorEVL",
            {at + QString::fromUtf8("|0|1|Novohradské hory"), at + QString::fromUtf8("|1|2|Hojná Voda")}},
        // Different: each record's own row, none for a code 0; each row
        // carries its own record's code, zone and name.
        {"PorPO",
            {at + QString::fromUtf8("1|1|1|Novohradské hory"), at + QString::fromUtf8("2|1|2|Třeboňsko")}},
        {"PorNP",
            {at + QString::fromUtf8("1|1|1|0|") + zoneA + QString::fromUtf8("|Šumava"),
                at + QString::fromUtf8("2|1|1|0|") + noZone + QString::fromUtf8("|Šumava")}},
        {"PorNPP", {at + QString::fromUtf8("1|0|1|Hojná Voda")}},
        {"PorNPR", {at + QString::fromUtf8("2|1|1|Žofínský prales")}},
        {"PorPR", {at + QString::fromUtf8("1|1|2|Myslivna")}},
        {"PorPP", {}},
        {"PorSCHU", {}},
    };
    for (const Expected& e : expected) EXPECT_EQ(StandRows(e.table, p), e.rows) << e.table;

    // Rows of other stands stay as they were.
    const QMap<QString, QStringList> after = AllRows();
    for (auto it = after.begin(); it != after.end(); ++it) {
        // The stand's own rows are taken out of both lists before comparing, so what remains must
        // be equal whatever was written for stand z.
        QStringList others = it.value(), othersBefore = before.value(it.key());
        const QRegularExpression ours(QStringLiteral("^") + QRegularExpression::escape(at));
        others.removeIf([&](const QString& r) { return ours.match(r).hasMatch(); });
        othersBefore.removeIf([&](const QString& r) { return ours.match(r).hasMatch(); });
        EXPECT_EQ(others, othersBefore) << it.key().toStdString();
    }

    // Written again: the same rows, not a second set or a key violation.
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    EXPECT_EQ(AllRows(), after);
    EXPECT_TRUE(ErrorMessages().isEmpty());

    // Notes written to rows (as the note editing does, through the unit's
    // datasets) stay with the rows of their code.
    auto note = [&](TCodeList list, const QString& group, const QString& text) {
        dx::tables::TDataSet* ds = p->Ciselnik()->Get(list).DataSet();
        // The row is sought by stand mark and group key only, without the compartment; "z" is the
        // mark given to the new stand. An empty group finds the stand row.
        ASSERT_TRUE(ds->Locate(QStringLiteral("POROST;PSKBzlJP"), {QStringLiteral("z"), group}));
        ds->Edit();
        ds->FieldByName(QStringLiteral("TEXT")).SetAsString(text);
        ds->Post();
    };
    note(TCodeList::TB_PorPO, QStringLiteral("1"), QString::fromUtf8("hnízdiště"));
    note(TCodeList::TB_PorCHKO, QString(), QStringLiteral("plan"));
    note(TCodeList::TB_PorNPR, QStringLiteral("2"), QStringLiteral("gone"));
    // These variants read TEXT in place of NAZEV, which kTables leaves out, so the notes can be
    // checked without changing the rows the other comparisons use.
    const TTableColumns poNotes {"PorPO", TCodeList::TB_PorPO, "PO_KOD;TEXT", true};
    const TTableColumns chkoNotes {"PorCHKO", TCodeList::TB_PorCHKO, "CHKO_KOD;TEXT", true};
    const TTableColumns nprNotes {"PorNPR", TCodeList::TB_PorNPR, "NPR_KOD;TEXT", true};

    // Changed protection replaces the stand's rows: all groups now in the
    // same bird area, so the two element rows become one stand row, which
    // takes the note of its code; the reserve is gone, with its note.
    p->GetIPorostniSkupina(1)->m_cPlosny.FPO_KOD = 1;
    // The non-forest land has to get the code as well: with 0 on one record the three would still
    // differ and the element rows would stay.
    p->GetIBezlesi(0)->m_cPlosny.FPO_KOD = 1;
    p->GetIPorostniSkupina(1)->NPR_KODmn()->SmazVsechnyPrvkyVMnozine();
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    EXPECT_EQ(StandRows("PorPO", p), QStringList {at + QString::fromUtf8("|1|1|Novohradské hory")});
    // A plain-text filter matches anywhere in the row; the place prefix makes it precise enough
    // here.
    EXPECT_EQ(Rows(poNotes).filter(at), QStringList {at + QString::fromUtf8("|1|1|hnízdiště")});
    EXPECT_EQ(Rows(chkoNotes).filter(at), QStringList {at + QStringLiteral("|1|1|plan")});
    EXPECT_TRUE(Rows(nprNotes).filter(at).isEmpty());
}

TEST_P(UnitWrite, ListsThatDifferAndALoneRecord)
{
    OpenUnit();
    TPorost* p = NewStand();
    const QString at = QString::number(dx::unittab::PlaceOf(p).odd) + QLatin1Char('|') + m_sub->DIL()
        + QStringLiteral("|z|");
    // EVL lists 1/2, 1 and none: a row per number of each record.
    p->GetIPorostniSkupina(0)->SetPropertyStringByName(QStringLiteral("EVL_KODLom"), QStringLiteral("1/2"));
    p->GetIPorostniSkupina(1)->SetPropertyStringByName(QStringLiteral("EVL_KODLom"), QStringLiteral("1"));
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    // IDs start again at 0 for each record: group 1 has 0 and 1 for its two numbers, group 2 has 0
    // for its one. The land without a list has no row.
    EXPECT_EQ(StandRows("PorEVL", p),
        (QStringList {at + QString::fromUtf8("1|0|1|Novohradské hory"),
            at + QString::fromUtf8("1|1|2|Hojná Voda"), at + QString::fromUtf8("2|0|1|Novohradské hory")}));

    // A stand of one areal record writes everything as stand rows.
    p->PresunDoSmazPorostniSkupinu(p->GetIPorostniSkupina(1));
    p->PresunDoSmazBezlesi(p->GetIBezlesi(0));
    TPorostniSkupina* g = p->GetIPorostniSkupina(0);
    g->m_cPlosny.FPO_KOD = 2;
    g->m_cPlosny.FSCHU_KOD = 1;
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    // With one record left there is nothing to differ from, so the rows of group 1 move to the
    // empty key and the former element rows of both groups are gone.
    EXPECT_EQ(StandRows("PorEVL", p),
        (QStringList {
            at + QString::fromUtf8("|0|1|Novohradské hory"), at + QString::fromUtf8("|1|2|Hojná Voda")}));
    EXPECT_EQ(StandRows("PorPO", p), QStringList {at + QString::fromUtf8("|1|2|Třeboňsko")});
    EXPECT_EQ(StandRows("PorSCHU", p), QStringList {at + QString::fromUtf8("|1|1|Smluvní území Ločenice")});
    EXPECT_TRUE(ErrorMessages().isEmpty());
}

TEST_P(UnitWrite, TheOperationsEachReplaceOnlyTheirOwnRows)
{
    OpenUnit();
    TPorost* p = NewStand();
    GiveProtection(p);
    const QString at = QString::number(dx::unittab::PlaceOf(p).odd) + QLatin1Char('|') + m_sub->DIL()
        + QStringLiteral("|z|");
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    const QMap<QString, QStringList> all = AllRows();

    // One record's rows again: the same rows; the other records' stay.
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulek_OchrPrir(p->GetIPorostniSkupina(0)));
    // This also shows that the write for one record adds no element rows for CHKO and EVL, which
    // the stand rows already hold.
    EXPECT_EQ(AllRows(), all);
    // Its bird area removed: only its row goes.
    p->GetIPorostniSkupina(0)->m_cPlosny.FPO_KOD = 0;
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulek_OchrPrir(p->GetIPorostniSkupina(0)));
    EXPECT_EQ(StandRows("PorPO", p), QStringList {at + QString::fromUtf8("2|1|2|Třeboňsko")});
    EXPECT_EQ(StandRows("PorNPR", p), all.value(QStringLiteral("PorNPR")).filter(at));

    // The stand rows alone leave the element rows.
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekOchrPrirKdyzJsouVCelemPorostu(p));
    // The bird areas are now 0, 2 and 0, so they are not the same in the whole stand and no stand
    // row appears beside the row of group 2.
    EXPECT_EQ(StandRows("PorPO", p), QStringList {at + QString::fromUtf8("2|1|2|Třeboňsko")});
    EXPECT_EQ(StandRows("PorCHKO", p), all.value(QStringLiteral("PorCHKO")).filter(at));

    // Categories and statuses alone.
    p->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(QStringLiteral("32b"));
    p->ZvlStMn()->SetNovaZvlStVcetnePrekryvu(QString());
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt(p));
    // The new list has one category, so its ID is 0, and neither row nor ID of the former "10/32a"
    // is left.
    EXPECT_EQ(StandRows("PorKtg", p), QStringList {at + QStringLiteral("0|32b")});
    EXPECT_TRUE(StandRows("PorZvl", p).isEmpty());
    EXPECT_EQ(StandRows("PorEVL", p), all.value(QStringLiteral("PorEVL")).filter(at));
    EXPECT_TRUE(ErrorMessages().isEmpty());
}

TEST_P(UnitWrite, AFailureInTheMiddleLeavesEveryTableAsItWas)
{
    // The trigger raises the same text as the listener set further down for Paradox, so one check
    // of the message serves both stores.
    if (Lite())  // the database itself refuses rows of PorNP
        Sqlite3(PhsDatabase(),
            QStringLiteral("create trigger refuse_np before insert on PorNP "
                           "begin select raise(abort, 'PorNP refuses rows'); end"));
    OpenUnit();
    TPorost* p = NewStand();
    GiveProtection(p);
    // The first write stores rows that a failing write would have to
    // delete, and the Paradox table refuses from now on.
    p->GetIPorostniSkupina(0)->m_cPlosny.FNP_KOD = 0;
    // With no park on either group the first write inserts nothing into PorNP and so succeeds
    // although the SQLite trigger is already in place.
    p->GetIPorostniSkupina(1)->m_cPlosny.FNP_KOD = 0;
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    TMujTFDQueryTTable np = p->Ciselnik()->Get(TCodeList::TB_PorNP);
    ASSERT_TRUE(np);
    if (!Lite())
        np->AddListener(dx::tables::TDataSet::TDataSetEvent::BeforePost,
            [](dx::tables::TDataSet&) { throw Exception(QStringLiteral("PorNP refuses rows")); });
    const QMap<QString, QStringList> stored = AllRows();
    // The rows in the files and those the program's datasets hold are noted separately, because a
    // failed write has to leave both unchanged.
    const QMap<QString, int> held = DatasetCounts(p);
    // Without stored rows of the stand, the comparison after the failure would prove nothing about
    // deleted rows coming back.
    ASSERT_FALSE(stored.value(QStringLiteral("PorPO")).filter(QStringLiteral("|z|")).isEmpty());

    // Now national parks, written after categories, statuses, SCHU and
    // CHKO rows were deleted and inserted again.
    p->Kategorie1Mn()->SetNovaKategorieVcetnePrekryvu(QStringLiteral("21"));
    // Only group 1 gets the park, so the records differ and the write tries an element row in
    // PorNP, which is refused.
    p->GetIPorostniSkupina(0)->m_cPlosny.FNP_KOD = 1;
    ASSERT_FALSE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    const QStringList errors = ErrorMessages();
    // A failed write gives false and reports one error, not one per table; the text carries both
    // the cause and the stand's full mark.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("PorNP refuses rows"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(p->CeleOznaceni())) << errors[0].toStdString();
    EXPECT_EQ(AllRows(), stored);
    EXPECT_EQ(DatasetCounts(p), held);

    // The compartment-wide write fails whole as well.
    ASSERT_FALSE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(m_compartment));
    EXPECT_EQ(AllRows(), stored);
    EXPECT_EQ(DatasetCounts(p), held);
}

TEST_P(UnitWrite, TheCompartmentWritesEachStandAsTheStandWriteDoes)
{
    OpenUnit();
    QMap<QString, QStringList> before = AllRows();
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(m_compartment));
    const QMap<QString, QStringList> whole = AllRows();
    // Shows that the compartment write does change the tables; the comparisons after it would also
    // hold for a write that did nothing.
    EXPECT_NE(whole, before);
    // Rows of other compartments stay.
    const QString ours = QString::number(m_compartment->ODD()) + QLatin1Char('|');
    for (auto it = whole.begin(); it != whole.end(); ++it) {
        QStringList others = it.value(), othersBefore = before.value(it.key());
        others.removeIf([&](const QString& r) { return r.startsWith(ours); });
        othersBefore.removeIf([&](const QString& r) { return r.startsWith(ours); });
        EXPECT_EQ(others, othersBefore) << it.key().toStdString();
    }
    for (int i = 0; i < m_compartment->DilecMN()->Count(); ++i) {
        TDilec* d = m_compartment->DilecMN()->At(i);
        for (int j = 0; j < d->PorostMN()->Count(); ++j)
            ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(d->PorostMN()->At(j)));
    }
    // Writing the stands one by one over the compartment's result must change nothing, and neither
    // must the compartment write repeated below.
    EXPECT_EQ(AllRows(), whole);
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(m_compartment));
    EXPECT_EQ(AllRows(), whole);
    EXPECT_TRUE(ErrorMessages().isEmpty());
}

TEST_P(UnitWrite, RecordValuesAreNeverPartOfAStatement)
{
    OpenUnit();
    TPorost* p = NewStand();
    GiveProtection(p);
    // A stand-group mark that would end a quoted value in a statement.
    const QString mark = QStringLiteral("1');--");
    p->GetIPorostniSkupina(0)->Texts().Set(TPorostniSkupina_FPSK, mark);
    // The mark has to reach the group key unchanged, or the rows below would be tested with a
    // harmless value.
    ASSERT_EQ(dx::unittab::GroupKey(p->GetIPorostniSkupina(0)), mark);
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    const QString at = QString::number(dx::unittab::PlaceOf(p).odd) + QLatin1Char('|') + m_sub->DIL()
        + QStringLiteral("|z|");
    EXPECT_EQ(StandRows("PorPO", p),
        (QStringList {at + mark + QString::fromUtf8("|1|1|Novohradské hory"),
            at + QString::fromUtf8("2|1|2|Třeboňsko")}));
    // Written again, the row of that mark is found and replaced.
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    // Two rows, not three: the second write matched the old row by the same mark and removed it
    // before inserting.
    EXPECT_EQ(StandRows("PorPO", p).size(), 2);
    EXPECT_TRUE(ErrorMessages().isEmpty());
}

TEST_P(UnitWrite, AStandWithoutAFullMarkIsRefused)
{
    OpenUnit();
    TPorost* p = NewStand();
    GiveProtection(p);
    // The mark is part of the key of every assignment row. The snapshot is taken after clearing
    // it, so it shows what the refused write itself did, which must be nothing.
    p->Texts().Set(TPorost_FPOR, QString());
    const QMap<QString, QStringList> stored = AllRows();
    EXPECT_FALSE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    EXPECT_EQ(ErrorMessages().size(), 1);
    EXPECT_EQ(AllRows(), stored);
}

INSTANTIATE_TEST_SUITE_P(Stores, UnitWrite, ::testing::Values(Store::Lite, Store::Paradox),
    [](const ::testing::TestParamInfo<Store>& info) {
        // The names become part of the test names and have to be unique and made of letters,
        // digits and underscores.
        return info.param == Store::Lite ? std::string("Sqlite") : std::string("Paradox1998");
    });

// A unit made before the tables had NAZEV: the rest of each row is written.
TEST_F(SampleUnitTest, AnOlderSqliteUnitWithoutNamesGetsItsCodes)
{
    const QString phs = Path(QStringLiteral("root/A/PHS/PHS.s3db"));
    Sqlite3(phs, QStringLiteral("alter table PorPO drop column NAZEV"));
    // Makes sure the column is really gone before the unit is opened; with it still there the test
    // would pass without meeting the older layout.
    ASSERT_TRUE(
        Sqlite3(phs, QStringLiteral("select name from pragma_table_info('PorPO') where name = 'NAZEV'"))
            .isEmpty());
    auto u = Open(LiteData());
    TDilec* d = u->LHC()->Oddeleni()->DilecMN()->At(0);
    d->PorostMN()->SetNovyPrvek(QStringLiteral("z"));
    TPorost* p = d->Porost();
    p->SetPOR(QStringLiteral("z"));
    p->PorostniSkupinaMN()->SetNovyPrvek(QStringLiteral("1"));
    p->PorostniSkupina()->SetPSK(QStringLiteral("1"));
    p->VynulujOchrprir();
    // One areal record only, so the code is expected as a stand row: empty group key, ID 1, code
    // 2, which gives the ending "z||1|2" below.
    p->GetIPorostniSkupina(0)->m_cPlosny.FPO_KOD = 2;
    ASSERT_TRUE(dx::unitwrite::doplnDoTabulekKtg_ZvlSt_OchrPrir(p));
    EXPECT_EQ(Sqlite3(phs,
                  QStringLiteral("select ODDELENI, DILEC, POROST, ifnull(PSKBzlJp, ''), ID, PO_KOD "
                                 "from PorPO where POROST = 'z'")),
        QStringList {QString::number(u->LHC()->Oddeleni()->ODD()) + QLatin1Char('|') + d->DIL()
            + QStringLiteral("|z||1|2")});
}

}  // namespace
