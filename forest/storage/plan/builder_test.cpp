/*
 * Builds compartment trees from rows held in memory and checks the records, their order and the
 * messages told to the user. TMemorySource picks a level's rows by parent ID and answers values by
 * column place, throwing EPlanBadValue where a number cannot be read. The PlanBuilder fixture
 * fills one chain of rows from a compartment down to a storey; tests add or damage rows, then
 * build. A headless UI collects the messages for comparison. Column places stay with the source
 * between builds, so a test that changes a table's columns after a build calls ForgetColumns. The
 * last group repeats the walk under read plans and counts which levels were started.
 */
#include "forest/storage/plan/builder.h"

#include "forest/element/columns.h"
#include "forest/records/colourmarks.h"
#include "forest/records/records.h"

#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Relies on SetNovyPrvek making the new record current, since it fetches the record back through
// AktualniPrvek. The share is written by column name, so one helper serves both species (ZAST) and
// afforestation (ZAL_DR_P).
TElement* Add(TLesniMnozina* set, const char* key, const char* share, qint64 value)
{
    set->SetNovyPrvek(QString::fromLatin1(key));
    TElement* r = set->AktualniPrvek();
    EXPECT_NE(r, nullptr) << key;
    WriteColumnValue(r, FindColumn(&r->ClassType(), share), TPropValue(value));
    return r;
}

// The short names in the set's present order, trimmed so that padding of the codes does not enter
// the comparison.
QStringList Names(TLesniMnozina* set)
{
    QStringList out;
    for (int i = 0; i < set->Count(); ++i) out << set->KratkeJmeno(set->Get(i)).trimmed();
    return out;
}

// Shares 20, 50, 30 for BK, SM, JD must come out as SM, JD, BK; shares 30, 70, 50 for DB, BK, LP
// as BK, LP, DB. The records are put together by hand, so the ordering is tested apart from the
// reading of rows.
TEST(PlanOrder, SpeciesAndAfforestationGoByShareGreatestFirst)
{
    // The record classes are registered before the first record is made, because Add looks columns
    // up through the record's class.
    RegisterForestRecordClasses();
    TOddeleni odd;
    auto* dil = new TDilec;
    odd.DilecMN()->AddElement(dil);
    auto* por = new TPorost;
    dil->PorostMN()->AddElement(por);
    auto* psk = new TPorostniSkupina;
    por->PorostniSkupinaMN()->AddElement(psk);
    auto* e = new TEtaz;
    psk->EtazMN()->AddElement(e);
    Add(e->DrevinaMN(), "BK", "ZAST", 20);
    Add(e->DrevinaMN(), "SM", "ZAST", 50);
    Add(e->DrevinaMN(), "JD", "ZAST", 30);
    Add(e->ZalesneniMN(), "DB", "ZAL_DR_P", 30);
    auto* bk = Add(e->ZalesneniMN(), "BK", "ZAL_DR_P", 70);
    Add(e->ZalesneniMN(), "LP", "ZAL_DR_P", 50);
    // LP was added last, so BK has to be made current by hand before the ordering can show that it
    // stays current.
    e->ZalesneniMN()->SetAktualniPrvek(bk);

    PlanOrderCompartment(odd);
    EXPECT_EQ(Names(e->DrevinaMN()), QStringList({"SM", "JD", "BK"}));
    // JD was the species added last; after the ordering the current species is the first one, SM.
    EXPECT_EQ(e->DrevinaMN()->AktualniPrvek(), e->DrevinaMN()->At(0));
    EXPECT_EQ(Names(e->ZalesneniMN()), QStringList({"BK", "LP", "DB"}));
    EXPECT_EQ(e->ZalesneniMN()->AktualniPrvek(), bk);  // the current record stays
}

}  // namespace

// ---- the builder over rows held in memory ------------------------------------------------------

namespace {

using TRow = std::map<QString, QVariant>;  // column (upper case) -> value

// Rows of every level in memory, as a storage gives them: the rows of one
// parent in their stored order, the columns a table has given apart (a
// table lacks every column not listed).
class TMemorySource : public TPlanRowSource {
public:
    // Holds the rows of all parents together in the order they were added; Start sorts out those
    // of one parent by VAZBA.
    std::map<TPlanLevel, std::vector<TRow>> rows;
    std::map<TPlanLevel, QStringList> columns;
    // Missing columns are told once per source key, so a test that counts such messages sets a key
    // of its own.
    QString key = QStringLiteral("memory");
    bool colours = false;
    int columnLookups = 0;             // ColumnIndex calls
    // A level the builder did not start has no entry, and reading it with [] gives 0, which the
    // read-plan tests rely on.
    std::map<TPlanLevel, int> starts;  // Start calls by level

    // The compartment row the builder starts on.
    void StandOnCompartment(int index) { m_cursor[TPlanLevel::Oddeleni] = {{index}, 0}; }

    // Collects the indices of the rows whose VAZBA equals the parent's ID; for parent 50 that is
    // the rows of storey 50, not one with VAZBA 99. A row without VAZBA belongs to no parent. The
    // level has its own cursor, so the parents' rows stay current meanwhile. No matching rows
    // still gives true, and the first Step then ends the level.
    bool Start(TPlanLevel level, qint64 parentId) override
    {
        ++starts[level];
        TCursor& c = m_cursor[level];
        c = {};
        // One place before the first row, because Step advances before it tests: the first Step
        // lands on 0.
        c.pos = -1;
        const std::vector<TRow>& all = rows[level];
        for (int i = 0; i < int(all.size()); ++i)
            if (all[size_t(i)].count(QStringLiteral("VAZBA"))
                && all[size_t(i)].at(QStringLiteral("VAZBA")).toLongLong() == parentId)
                c.rows.push_back(i);
        return true;
    }
    // After the last row the position equals the number of rows, so values of the level may not be
    // read again until another Start.
    bool Step(TPlanLevel level) override
    {
        TCursor& c = m_cursor[level];
        return ++c.pos < int(c.rows.size());
    }
    // The place is the position in the level's column list, not in a row. With a name listed twice
    // the first position answers. The call is counted even when the column is lacking, so the
    // counter shows whether the builder asked again.
    int ColumnIndex(TPlanLevel level, const char* column) override
    {
        ++columnLookups;
        const QStringList& names = columns[level];
        for (int i = 0; i < int(names.size()); ++i)
            if (names[i].compare(QLatin1String(column), Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // Null means that the table lacks the column, the row has no entry for it, or the entry is an
    // invalid QVariant. An empty QString is a valid QVariant and so is not null here.
    bool IsNull(TPlanLevel level, TPlanField column) override
    {
        return column.index < 0 || !Raw(level, column).isValid();
    }
    QString Text(TPlanLevel level, TPlanField column) override
    {
        return column.index >= 0 ? Raw(level, column).toString() : QString();
    }
    // No value gives 0 without an error; a value that does not convert throws. Text such as "30"
    // would read as 30, while "sedmdesát" raises EPlanBadValue with the column's name.
    double Number(TPlanLevel level, TPlanField column) override
    {
        // The index is tested before Raw, which would otherwise look up place -1 in the column
        // list.
        const QVariant v = column.index >= 0 ? Raw(level, column) : QVariant();
        if (!v.isValid()) return 0;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) Bad(level, column.name, v.toString());
        return d;
    }
    // Follows the same rule as Number: a missing value is 0, and text that is no whole number,
    // such as "x", throws.
    qint64 Integer(TPlanLevel level, TPlanField column) override
    {
        const QVariant v = column.index >= 0 ? Raw(level, column) : QVariant();
        if (!v.isValid()) return 0;
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (!ok) Bad(level, column.name, v.toString());
        return n;
    }
    // The level's own name serves as the table name, which is why the expected messages speak of
    // Drevina, Skupina or Poskozeni.
    QString TableName(TPlanLevel level) const override { return QString::fromLatin1(PlanLevel(level).name); }
    QString SourceKey() const override { return key; }
    // The builder honours a partial read plan only for the Lite and P98 formats; with another
    // format the read-plan tests would read everything.
    TPlanFormat Format() const override { return TPlanFormat::Lite; }
    quint32 Editions() const override { return 0; }
    // Off unless a test turns it on, since colour twins give records mark sets that the other
    // tests do not look at.
    bool Colours() const override { return colours; }
    bool ReadsThroughWriteRoutine() const override { return true; }

private:
    // rows holds indices into the level's full row list and pos is a place in that selection, so a
    // row is reached in two steps.
    struct TCursor {
        std::vector<int> rows;
        int pos = 0;
    };
    std::map<TPlanLevel, TCursor> m_cursor;

    // Needs a row to be current at the level and an index within the column list; callers test for
    // -1 first. The place is turned back into a name and looked up in upper case, so the column
    // ZAST_br finds the entry ZAST_BR. A row without the entry gives an invalid QVariant, which
    // callers take as no value.
    QVariant Raw(TPlanLevel level, TPlanField column)
    {
        const TCursor& c = m_cursor[level];
        const TRow& row = rows[level][size_t(c.rows[size_t(c.pos)])];
        const auto it = row.find(columns[level].at(column.index).toUpper());
        return it == row.end() ? QVariant() : it->second;
    }
    // The text starts with level and column, for example Etaz.VEK, and the tests search for that
    // part in the final message to see that the cause was passed on.
    [[noreturn]] void Bad(TPlanLevel level, const char* column, const QString& value)
    {
        throw EPlanBadValue(QStringLiteral("%1.%2: \"%3\" is no number")
                                .arg(QLatin1String(PlanLevel(level).name), QLatin1String(column), value));
    }
};

class PlanBuilder : public ::testing::Test {
protected:
    // Declared before m_scope, so it is destroyed after it and outlives the scope that refers to
    // it.
    dx::ui::HeadlessUi m_ui;
    std::unique_ptr<dx::ui::ScopedUi> m_scope;
    TMemorySource m_src;

    void SetUp() override
    {
        RegisterForestRecordClasses();
        // Installed before the first build, so that what the builder tells the user is recorded
        // and can be compared.
        m_scope = std::make_unique<dx::ui::ScopedUi>(m_ui);
        // Every table has its level's plan columns, ID and VAZBA.
        for (int i = 0; i < int(TPlanLevel::Count); ++i) {
            const auto level = TPlanLevel(i);
            // Starts with ID at place 0 and VAZBA at place 1, ahead of the plan's columns. A name
            // may enter twice when two tables share it; lookups take the first.
            QStringList& cols = m_src.columns[level];
            cols << QStringLiteral("ID") << QStringLiteral("VAZBA");
            // The header level takes no part in these builds and gets no plan columns.
            if (level == TPlanLevel::Header) continue;
            // A level's columns can come from two plan tables, its own and the areal one;
            // TPlanTable::Count marks that one of them does not exist.
            for (TPlanTable t : {TableOfLevel(level), ArealOfLevel(level)}) {
                if (t == TPlanTable::Count) continue;
                const TPlanTableInfo& info = PlanColumns(t);
                for (int j = 0; j < info.count; ++j) {
                    // An entry may have no stored column or no twin; a null name is left out, as
                    // it could not be turned into a string.
                    if (info.cols[j].column) cols << QString::fromLatin1(info.cols[j].column);
                    if (info.cols[j].twin) cols << QString::fromLatin1(info.cols[j].twin);
                }
            }
        }
        // Compartment 7 / A / 1 / 1 / 1.
        Row(TPlanLevel::Oddeleni, {{"ID", 10}, {"VAZBA", 1}, {"ODD", 7}});
        // Each row's VAZBA repeats the ID of the row above it: compartment 10, sub-compartment 20,
        // stand 30, stand group 40, storey 50. The tests hang their own rows on 30 for the stand
        // and 50 for the storey.
        Row(TPlanLevel::Dilec, {{"ID", 20}, {"VAZBA", 10}, {"DIL", "A"}});
        Row(TPlanLevel::Porost, {{"ID", 30}, {"VAZBA", 20}, {"POR", "1"}});
        Row(TPlanLevel::Skupina, {{"ID", 40}, {"VAZBA", 30}, {"PSK", "1"}});
        Row(TPlanLevel::Etaz, {{"ID", 50}, {"VAZBA", 40}, {"ETAZ", "1"}, {"VEK", 60}});
    }

    // Pairs a level with its plan table by comparing names, not by enum value; Count means that no
    // table bears the level's name.
    static TPlanTable TableOfLevel(TPlanLevel level)
    {
        for (int t = 0; t < int(TPlanTable::Count); ++t)
            if (QLatin1String(PlanColumns(TPlanTable(t)).name) == QLatin1String(PlanLevel(level).name))
                return TPlanTable(t);
        return TPlanTable::Count;
    }
    // The four levels whose records carry forest-type and protection columns, which lie in a table
    // of their own; other levels answer Count.
    static TPlanTable ArealOfLevel(TPlanLevel level)
    {
        switch (level) {
        case TPlanLevel::Skupina:
            return TPlanTable::ArealPS;
        case TPlanLevel::Bezlesi:
            return TPlanTable::ArealBZL;
        case TPlanLevel::JinyPozemek:
            return TPlanTable::ArealJP;
        case TPlanLevel::Ostatni:
            return TPlanTable::ArealOST;
        default:
            return TPlanTable::Count;
        }
    }

    // Names are stored in upper case because Raw looks them up that way. The order of calls is the
    // storage's row order, which decides which of two repeated rows is the first. The row's place
    // in the tree comes from its VAZBA alone.
    void Row(TPlanLevel level, std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        TRow row;
        for (const auto& [column, value] : values) row[QString::fromLatin1(column).toUpper()] = value;
        m_src.rows[level].push_back(row);
    }

    // Makes a new builder each time over the same source, so whatever carries over between two
    // builds is kept by the source and not by the builder.
    std::unique_ptr<TOddeleni> Build()
    {
        // The builder takes the compartment row as already current and does not start that level,
        // so the cursor has to be set here.
        m_src.StandOnCompartment(0);
        return TPlanBuilder(m_src).BuildCompartment();
    }

    // The texts in the order they were told, gathered over all builds of the test.
    QStringList Said() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions()) out << i.text;
        return out;
    }
    // Looks for a part of a message, for texts whose ending holds details of the failed value.
    bool Said(const QString& part) const
    {
        for (const QString& m : Said())
            if (m.contains(part)) return true;
        return false;
    }
    std::string All() const { return Said().join(QStringLiteral(" | ")).toStdString(); }

    // Takes the first record at each step, so it suits trees that have at least one stand; Storey
    // also needs a stand group and a storey.
    static TPorost* Stand(TOddeleni* odd) { return odd->DilecMN()->At(0)->PorostMN()->At(0); }
    static TEtaz* Storey(TOddeleni* odd) { return Stand(odd)->PorostniSkupinaMN()->At(0)->EtazMN()->At(0); }
};

// Gives integers and reals in one textual form, so 70 reads "70" whether held as qint64 or double,
// and 2.5 reads "2.5". A property that is absent or cannot be read gives a text that no expected
// value equals.
QString Prop(TElement* e, const char* name)
{
    const TPropInfo* p = e->ClassType().Prop(QString::fromLatin1(name));
    if (!p || !p->CanRead()) return QStringLiteral("<no property>");
    const TPropValue v = p->get(e);
    if (const qint64* i = std::get_if<qint64>(&v)) return QString::number(*i);
    if (const double* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 15);
    return PropValueString(v);
}

// Checks a tree without faults: IDs and VAZBA come from the rows, designations are kept as text,
// and children are ordered by share although their rows come as 20, 50, 30.
TEST_F(PlanBuilder, IdentitiesDesignationsAndTheOrderOfChildren)
{
    Row(TPlanLevel::Drevina, {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 20}});
    Row(TPlanLevel::Drevina, {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 50}});
    Row(TPlanLevel::Drevina, {{"ID", 62}, {"VAZBA", 50}, {"DR_ZKR", "JD"}, {"ZAST", 30}});
    Row(TPlanLevel::Zalesneni, {{"ID", 70}, {"VAZBA", 50}, {"ZAL_DR", "DB"}, {"ZAL_DR_P", 30}});
    Row(TPlanLevel::Zalesneni, {{"ID", 71}, {"VAZBA", 50}, {"ZAL_DR", "BK"}, {"ZAL_DR_P", 70}});
    // Hangs on species 61, so the damage must be found below SM wherever the ordering by share
    // puts that species.
    Row(TPlanLevel::Poskozeni, {{"VAZBA", 61}, {"Druh_poskozeni", 3}, {"Stupen_poskozeni", 2}});
    // A row of another parent is not this storey's.
    Row(TPlanLevel::Drevina, {{"ID", 63}, {"VAZBA", 99}, {"DR_ZKR", "LP"}, {"ZAST", 90}});
    auto odd = Build();
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->ODD(), 7);
    EXPECT_EQ(odd->RId(), 10);
    // The compartment's number 7 is kept as the text "7".
    EXPECT_EQ(odd->Puvodni_oznaceni(), QStringLiteral("7"));
    TPorost* stand = Stand(odd.get());
    EXPECT_EQ(stand->RId(), 30);
    EXPECT_EQ(stand->Vazba(), 20);
    EXPECT_EQ(stand->Puvodni_oznaceni(), QStringLiteral("1"));
    TEtaz* e = Storey(odd.get());
    EXPECT_EQ(Prop(e, "VEK"), QStringLiteral("60"));
    EXPECT_EQ(Names(e->DrevinaMN()), QStringList({"SM", "JD", "BK"}));
    EXPECT_EQ(e->DrevinaMN()->AktualniPrvek(), e->DrevinaMN()->At(0));
    EXPECT_EQ(Names(e->ZalesneniMN()), QStringList({"BK", "DB"}));
    TDrevina* sm = e->DrevinaMN()->At(0);
    EXPECT_EQ(sm->RId(), 61);
    ASSERT_EQ(sm->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(sm->PoskozeniMN()->At(0)->RId(), 0);  // damage rows have no ID
    EXPECT_EQ(sm->PoskozeniMN()->At(0)->Vazba(), 61);
    EXPECT_EQ(Prop(sm->PoskozeniMN()->At(0), "POSKOZ_R"), QStringLiteral("2"));
    // With all plan columns present and sound rows the builder has nothing to tell the user.
    EXPECT_TRUE(Said().isEmpty()) << All();
}

// Puts repeated rows on most levels at once and then compares the complete set of messages, so
// both a lost report and an extra one fail the test.
TEST_F(PlanBuilder, RepeatedRowsAreReportedOrKeptApart)
{
    Row(TPlanLevel::Porost, {{"ID", 31}, {"VAZBA", 20}, {"POR", "1"}});   // a second stand 1
    // Its parent is the repeated stand 31, whose row is skipped; the group must vanish without a
    // message of its own.
    Row(TPlanLevel::Skupina, {{"ID", 41}, {"VAZBA", 31}, {"PSK", "9"}});  // ... with a group below it
    Row(TPlanLevel::Etaz, {{"ID", 51}, {"VAZBA", 40}, {"ETAZ", "1"}});
    Row(TPlanLevel::Prekryv, {{"ID", 80}, {"VAZBA", 30}, {"KTG_STR", "21a"}});
    Row(TPlanLevel::Prekryv, {{"ID", 81}, {"VAZBA", 30}, {"KTG_STR", "21a"}});
    // Three rows numbered 5 stay as 5, 5a and 5b without a report; the fourth row, numbered 0, is
    // reported and skipped.
    Row(TPlanLevel::Bezlesi, {{"ID", 90}, {"VAZBA", 30}, {"BZL", 5}});
    Row(TPlanLevel::Bezlesi, {{"ID", 91}, {"VAZBA", 30}, {"BZL", 5}});
    Row(TPlanLevel::Bezlesi, {{"ID", 92}, {"VAZBA", 30}, {"BZL", 5}});
    Row(TPlanLevel::Bezlesi, {{"ID", 93}, {"VAZBA", 30}, {"BZL", 0}});
    // SM with its 100 % snag row; a second living BK is a repeated species.
    Row(TPlanLevel::Drevina, {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 70}, {"PROC_SOUS", 100}});
    // SM is already taken by the 100 % snag row 60. That record makes way under the snag key, and
    // this living row becomes plain SM with share 10.
    Row(TPlanLevel::Drevina, {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 10}});
    Row(TPlanLevel::Drevina, {{"ID", 62}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 20}});
    // Neither BK row is a snag, so this one is a true repeat: it is reported, and the first row
    // with share 20 stays.
    Row(TPlanLevel::Drevina, {{"ID", 63}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 25}});
    Row(TPlanLevel::Poskozeni, {{"VAZBA", 62}, {"Druh_poskozeni", 3}, {"Stupen_poskozeni", 1}});
    Row(TPlanLevel::Poskozeni, {{"VAZBA", 62}, {"Druh_poskozeni", 3}, {"Stupen_poskozeni", 2}});
    // A row of kind 0 and degree 0 makes no record and is not reported: one damage record is
    // expected below, and the messages name only kind 3.
    Row(TPlanLevel::Poskozeni, {{"VAZBA", 62}, {"Druh_poskozeni", 0}, {"Stupen_poskozeni", 0}});
    Row(TPlanLevel::Zalesneni, {{"ID", 70}, {"VAZBA", 50}, {"ZAL_DR", "DB"}, {"ZAL_DR_P", 60}});
    Row(TPlanLevel::Zalesneni, {{"ID", 71}, {"VAZBA", 50}, {"ZAL_DR", "DB"}, {"ZAL_DR_P", 40}});
    auto odd = Build();
    ASSERT_TRUE(odd);
    TPorost* stand = Stand(odd.get());
    ASSERT_EQ(odd->DilecMN()->At(0)->PorostMN()->Count(), 1);
    EXPECT_EQ(stand->RId(), 30);
    EXPECT_EQ(Names(stand->PorostniSkupinaMN()), QStringList({"1"}));  // group 9 went with its stand
    EXPECT_EQ(stand->Kategorie1Mn()->Count(), 1);
    EXPECT_EQ(Names(stand->BezlesiMN()), QStringList({"5", "5a", "5b"}));
    // The lettered record still carries the ID of its own row: 5a comes from row 91.
    EXPECT_EQ(stand->BezlesiMN()->At(1)->RId(), 91);
    TEtaz* e = Storey(odd.get());
    EXPECT_EQ(e->RId(), 50);
    QStringList species;
    for (int i = 0; i < e->DrevinaMN()->Count(); ++i)
        species << e->DrevinaMN()->KratkeJmeno(e->DrevinaMN()->At(i)).trimmed() + QLatin1Char('=')
                + Prop(e->DrevinaMN()->At(i), "ZAST");
    // The order by share 70, 20, 10 puts the snag SM first and the living SM last, with BK between
    // them.
    EXPECT_EQ(species, QStringList({"SM s DREV=70", "BK=20", "SM=10"}));
    TDrevina* bk = e->DrevinaMN()->At(1);
    EXPECT_EQ(bk->RId(), 62);  // the first BK keeps its own row
    ASSERT_EQ(bk->PoskozeniMN()->Count(), 1);
    EXPECT_EQ(Prop(bk->PoskozeniMN()->At(0), "POSKOZ_R"), QStringLiteral("1"));
    ASSERT_EQ(e->ZalesneniMN()->Count(), 1);
    EXPECT_EQ(Prop(e->ZalesneniMN()->At(0), "ZAL_DR_P"), QStringLiteral("60"));

    const QString dil = odd->DilecMN()->At(0)->CeleOznaceni();
    // Labels are taken from the built records, so only the message text and row identity are fixed
    // here. The row text differs by level: a repeated stand has no space after the full stop, a
    // species has one, and a damage row ends with an empty id.
    const QString expected[] = {
        dil + QStringLiteral("1 vyskytuje se duplicitní označení porostu.vazba=20  id=31"),
        Stand(odd.get())->PorostniSkupinaMN()->At(0)->CeleOznaceni()
            + QStringLiteral("1 vyskytuje se duplicitní označení etáže.vazba=40  id=51"),
        stand->CeleOznaceni()
            + QStringLiteral("21a vyskytuje se duplicitní označení kategorie v překryvu.vazba=30  id=81"),
        stand->CeleOznaceni() + QStringLiteral(" vyskytuje se chybné označení bezlesi."),
        e->CeleOznaceni() + QStringLiteral("BK vyskytuje se duplicitní drevina. vazba=50  id=63"),
        bk->CeleOznaceni() + QStringLiteral("3 vyskytuje se duplicitní označení poškození. vazba=62  id="),
        e->CeleOznaceni() + QStringLiteral("DB vyskytuje se duplicitní drevina k zalesnění. vazba=50  id=71"),
    };
    for (const QString& text : expected)
        EXPECT_TRUE(Said().contains(text)) << text.toStdString() << "\n" << All();
    // Together with the loop above this shows that nothing beyond the listed messages was told.
    EXPECT_EQ(Said().size(), int(std::size(expected))) << All();
}

// The source answers -1 for a removed column, so the records keep their own value although the
// rows still hold one.
TEST_F(PlanBuilder, AMissingColumnIsToldOnceAndLeavesTheValue)
{
    // A separate key keeps what was told under another key from silencing the message expected
    // here.
    m_src.key = QStringLiteral("missing column");
    m_src.columns[TPlanLevel::Drevina].removeAll(QStringLiteral("ZAST"));
    // An entry read only when present is not told.
    m_src.columns[TPlanLevel::Skupina].removeAll(QStringLiteral("StareOzn"));
    Row(TPlanLevel::Drevina, {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 40}, {"VYSKA", 30}});
    Row(TPlanLevel::Drevina, {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 60}});
    auto odd = Build();
    // A second builder over the same source meets the same gap again; the message must still have
    // been told once.
    auto again = Build();
    for (TOddeleni* o : {odd.get(), again.get()}) {
        TEtaz* e = Storey(o);
        ASSERT_EQ(e->DrevinaMN()->Count(), 2);
        TDrevina* sm = e->DrevinaMN()->At(0);
        EXPECT_EQ(sm->DR_ZKR().trimmed(), QStringLiteral("SM"));  // no share read: the order read stays
        // The row holds 40, but without the column it is out of reach. Both shares are therefore
        // 0, and SM stays ahead of BK as read.
        EXPECT_EQ(Prop(sm, "ZAST"), QStringLiteral("0"));
        EXPECT_EQ(Prop(sm, "VYSKA"), QStringLiteral("30"));
    }
    EXPECT_EQ(Said(),
        QStringList({QStringLiteral("V tabulce Drevina chybí sloupec ZAST; jeho hodnoty nebudou načteny.")}))
        << All();
}

// Covers the outcomes of a damaged value: the record kept, the row skipped, the areal columns
// guarded apart, and the whole compartment refused.
TEST_F(PlanBuilder, DamagedValuesSkipTheRowKeepTheRecordOrFailTheCompartment)
{
    // A damaged share: the species is kept with what was read before it.
    Row(TPlanLevel::Drevina, {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", "sedmdesát"}});
    // A damaged damage kind: the row is skipped.
    Row(TPlanLevel::Poskozeni, {{"VAZBA", 60}, {"Druh_poskozeni", "x"}, {"Stupen_poskozeni", 1}});
    // A damaged forest type of a stand group: told, the rest is read.
    Row(TPlanLevel::Drevina, {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 30}});
    m_src.rows[TPlanLevel::Skupina][0][QStringLiteral("LVS")] = QStringLiteral("x");
    m_src.rows[TPlanLevel::Skupina][0][QStringLiteral("CHKO_KOD")] = 12;
    // An empty text is a value, not a null; it must bring no message, as the count of three below
    // shows.
    m_src.rows[TPlanLevel::Skupina][0][QStringLiteral("EVL_KOD")] = QString();
    auto odd = Build();
    ASSERT_TRUE(odd);
    TEtaz* e = Storey(odd.get());
    ASSERT_EQ(e->DrevinaMN()->Count(), 2);
    // The share of SM could not be read and stays 0, so BK with 30 comes first and SM stands at
    // place 1.
    TDrevina* sm = e->DrevinaMN()->At(1);
    EXPECT_EQ(sm->DR_ZKR().trimmed(), QStringLiteral("SM"));
    EXPECT_EQ(sm->RId(), 60);
    EXPECT_EQ(sm->PoskozeniMN()->Count(), 0);
    EXPECT_TRUE(Said(QStringLiteral("Chyba při načítání dřeviny : ") + sm->CeleOznaceni())) << All();
    EXPECT_TRUE(Said(
        QStringLiteral("Řádek tabulky Poskozeni nelze načíst a bude vynechán.\nPoskozeni.Druh_poskozeni")))
        << All();
    EXPECT_TRUE(
        Said(QStringLiteral("NactiPolozkyOchrPrirSltLtPlt_DBVCL - chyba v tabulce Skupina\nSkupina.LVS")))
        << All();
    // LVS fails among the forest-type columns, yet the protection code beside it is still read.
    EXPECT_EQ(Prop(Stand(odd.get())->PorostniSkupinaMN()->At(0), "CHKO_KOD"), QStringLiteral("12"));
    // One message each for the species, the damage row and the forest type of the stand group.
    EXPECT_EQ(Said().size(), 3) << All();

    // A damaged storey fails the compartment.
    m_src.rows[TPlanLevel::Etaz][0][QStringLiteral("VEK")] = QStringLiteral("staré");
    // EPlanBadValue derives from Exception, so its handler comes first; otherwise the general one
    // would take it and the test could not tell a raw value error from the compartment's failure.
    try {
        Build();
        ADD_FAILURE() << "the damaged storey was read";
    } catch (const EPlanBadValue&) {
        ADD_FAILURE() << "a damaged storey is not a row to skip";
    } catch (const Exception& x) {
        EXPECT_TRUE(x.Message().startsWith(QStringLiteral("Chyba při načítání etáže : ")))
            << x.Message().toStdString();
        // The failure of the storey still carries the source's text, so the user learns which
        // column was at fault.
        EXPECT_TRUE(x.Message().contains(QStringLiteral("Etaz.VEK"))) << x.Message().toStdString();
    }
}

// Counts ColumnIndex calls to show that columns are resolved on first use and then read by place,
// colour twins included.
TEST_F(PlanBuilder, ColumnsArePlacedOncePerSourceUntilItForgetsThem)
{
    m_src.key = QStringLiteral("placed once");
    m_src.colours = true;
    for (int i = 0; i < 3; ++i)
        Row(TPlanLevel::Drevina,
            {{"ID", 60 + i}, {"VAZBA", 50},
                {"DR_ZKR",
                    i == 0       ? "SM"
                        : i == 1 ? "BK"
                                 : "JD"},
                {"ZAST", 10 * (i + 1)}, {"ZAST_br", 5}});
    auto odd = Build();
    // Taken after one full build, when the columns this tree needs have been placed.
    const int first = m_src.columnLookups;
    EXPECT_GT(first, 0);
    auto again = Build();
    // Every value of the second compartment is read by place.
    EXPECT_EQ(m_src.columnLookups, first);
    for (TOddeleni* o : {odd.get(), again.get()}) {
        TEtaz* e = Storey(o);
        // The shares are 10, 20 and 30 for SM, BK and JD, so the order by share turns the order of
        // the rows round.
        ASSERT_EQ(Names(e->DrevinaMN()), QStringList({"JD", "BK", "SM"}));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(GetBarva(e->DrevinaMN()->At(i), QStringLiteral("ZAST")), clAqua);
    }

    // A table whose columns changed: its columns are placed anew once the
    // source forgets the old places.
    m_src.columns[TPlanLevel::Drevina].removeAll(QStringLiteral("ZAST"));
    // ZAST moves to place 0 and the columns formerly ahead of it shift by one, ID from 0 to 1.
    // Reading by the old places would take values from neighbouring columns.
    m_src.columns[TPlanLevel::Drevina].prepend(QStringLiteral("ZAST"));
    // Has to come between the change of the columns and the next build, because the source goes on
    // using its resolved places until then.
    m_src.ForgetColumns();
    auto moved = Build();
    EXPECT_GT(m_src.columnLookups, first);
    TEtaz* e = Storey(moved.get());
    ASSERT_EQ(Names(e->DrevinaMN()), QStringList({"JD", "BK", "SM"}));
    EXPECT_EQ(Prop(e->DrevinaMN()->At(0), "ZAST"), QStringLiteral("30"));
    EXPECT_TRUE(Said().isEmpty()) << All();
}

// ---- reading by a plan --------------------------------------------------------------------

// A compartment with rows on every level below the storey and on the
// stand's land levels, colour twins included.
class PlanBuilderReadPlan : public PlanBuilder {
protected:
    void SetUp() override
    {
        // The base rows must exist first, since the lines below change storey and stand-group row
        // 0 in place.
        PlanBuilder::SetUp();
        m_src.key = QStringLiteral("read plan");
        m_src.colours = true;
        m_src.rows[TPlanLevel::Etaz][0][QStringLiteral("ZAKM")] = 8;
        m_src.rows[TPlanLevel::Skupina][0][QStringLiteral("PSK_P")] = 2.5;
        Row(TPlanLevel::Drevina,
            {{"ID", 60}, {"VAZBA", 50}, {"DR_ZKR", "SM"}, {"ZAST", 30}, {"ZAST_br", 5}, {"VYSKA", 25}});
        // The snag row comes before the living BK, so the snag record ends up under "BK s DREV"
        // and row 62 takes the plain code.
        Row(TPlanLevel::Drevina,
            {{"ID", 61}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 70}, {"VYSKA", 28}, {"PROC_SOUS", 100}});
        Row(TPlanLevel::Drevina, {{"ID", 62}, {"VAZBA", 50}, {"DR_ZKR", "BK"}, {"ZAST", 5}, {"VYSKA", 21}});
        Row(TPlanLevel::Poskozeni, {{"VAZBA", 60}, {"Druh_poskozeni", 3}, {"Stupen_poskozeni", 2}});
        Row(TPlanLevel::Zalesneni, {{"ID", 70}, {"VAZBA", 50}, {"ZAL_DR", "DB"}, {"ZAL_DR_P", 30}});
        Row(TPlanLevel::Zalesneni, {{"ID", 71}, {"VAZBA", 50}, {"ZAL_DR", "LP"}, {"ZAL_DR_P", 70}});
        Row(TPlanLevel::Bezlesi, {{"ID", 90}, {"VAZBA", 30}, {"BZL", 5}});
        Row(TPlanLevel::Prekryv, {{"ID", 80}, {"VAZBA", 30}, {"KTG_STR", "21a"}});
    }

    // Clears the start counts so that they describe this build alone, and takes the plan off again
    // afterwards because the source does not own it and the tests' plans are local variables.
    std::unique_ptr<TOddeleni> BuildBy(const TPlanReadPlan* plan)
    {
        m_src.SetReadPlan(plan);
        m_src.starts.clear();
        auto odd = Build();
        m_src.SetReadPlan(nullptr);
        return odd;
    }

    // One text per species, name=ZAST/VYSKA, such as "SM=30/25", so a single comparison covers
    // order, snag naming and both values.
    static QStringList Species(TEtaz* e)
    {
        QStringList out;
        for (int i = 0; i < e->DrevinaMN()->Count(); ++i)
            out << e->DrevinaMN()->KratkeJmeno(e->DrevinaMN()->At(i)).trimmed() + QLatin1Char('=')
                    + Prop(e->DrevinaMN()->At(i), "ZAST") + QLatin1Char('/')
                    + Prop(e->DrevinaMN()->At(i), "VYSKA");
        return out;
    }
};

// A default-made plan must take the same path as no plan: the same levels started equally often
// and the same tree.
TEST_F(PlanBuilderReadPlan, EverythingReadsAsWithoutAPlan)
{
    const TPlanReadPlan everything;
    EXPECT_TRUE(everything.Everything());
    auto none = BuildBy(nullptr);
    // A copy, because the next BuildBy clears the counts.
    const std::map<TPlanLevel, int> started = m_src.starts;
    auto all = BuildBy(&everything);
    EXPECT_EQ(m_src.starts, started);
    for (TOddeleni* o : {none.get(), all.get()}) {
        TEtaz* e = Storey(o);
        EXPECT_EQ(Species(e), QStringList({"BK s DREV=70/28", "SM=30/25", "BK=5/21"}));
        EXPECT_EQ(Prop(e, "ZAKM"), QStringLiteral("8"));
        EXPECT_EQ(GetBarva(e->DrevinaMN()->At(1), QStringLiteral("ZAST")), clAqua);
        EXPECT_EQ(e->ZalesneniMN()->Count(), 2);
        EXPECT_EQ(e->DrevinaMN()->At(1)->PoskozeniMN()->Count(), 1);
        EXPECT_EQ(Stand(o)->BezlesiMN()->Count(), 1);
        EXPECT_EQ(Stand(o)->Kategorie1Mn()->Count(), 1);
    }
}

// Asks for one storey column. The levels above it are walked to reach it, and its side branches
// and the levels below are never started.
TEST_F(PlanBuilderReadPlan, LevelsNotReadAreNotStartedNorAnythingBelowThem)
{
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.Column(TPlanLevel::Etaz, QStringLiteral("VEK"));
    EXPECT_TRUE(plan.ReadsLevel(TPlanLevel::Skupina));  // the way down to the storey
    EXPECT_FALSE(plan.ReadsLevel(TPlanLevel::Drevina));
    auto odd = BuildBy(&plan);
    ASSERT_TRUE(odd);
    for (TPlanLevel level : {TPlanLevel::Dilec, TPlanLevel::Porost, TPlanLevel::Skupina, TPlanLevel::Etaz})
        EXPECT_EQ(m_src.starts[level], 1) << PlanLevel(level).name;
    for (TPlanLevel level :
        {TPlanLevel::Prekryv, TPlanLevel::ZvlSt, TPlanLevel::Bezlesi, TPlanLevel::JinyPozemek,
            TPlanLevel::Ostatni, TPlanLevel::Zalesneni, TPlanLevel::Drevina, TPlanLevel::Poskozeni})
        EXPECT_EQ(m_src.starts[level], 0) << PlanLevel(level).name;
    TEtaz* e = Storey(odd.get());
    // ID and designation are read although the plan named only VEK; a record on the way keeps its
    // identity.
    EXPECT_EQ(e->RId(), 50);
    EXPECT_EQ(e->Puvodni_oznaceni(), QStringLiteral("1"));
    EXPECT_EQ(Prop(e, "VEK"), QStringLiteral("60"));
    EXPECT_EQ(Prop(e, "ZAKM"), QStringLiteral("0"));  // not asked for
    // The row holds 2.5, but the stand group is only passed through, so its area must not arrive
    // in the record.
    EXPECT_NE(Prop(Stand(odd.get())->PorostniSkupinaMN()->At(0), "PSK_P"), QStringLiteral("2.5"));
    EXPECT_EQ(e->DrevinaMN()->Count(), 0);
    EXPECT_EQ(e->ZalesneniMN()->Count(), 0);
    EXPECT_EQ(Stand(odd.get())->BezlesiMN()->Count(), 0);
    // No colours asked for: no mark set is made.
    EXPECT_EQ(e->VlastnostiMN(), nullptr);
    EXPECT_EQ(odd->VlastnostiMN(), nullptr);
    TPlanReadPlan species = TPlanReadPlan::Nothing();
    // Level asks for the species without naming columns; it does not bring colours with it.
    species.Level(TPlanLevel::Drevina);
    auto plain = BuildBy(&species);
    ASSERT_EQ(Storey(plain.get())->DrevinaMN()->Count(), 3);
    // Place 1 is SM, whose row has a ZAST_br value. No mark set is made because the plan did not
    // ask for colours, although the source offers them.
    EXPECT_EQ(Storey(plain.get())->DrevinaMN()->At(1)->VlastnostiMN(), nullptr);
    EXPECT_TRUE(Said().isEmpty()) << All();
}

TEST_F(PlanBuilderReadPlan, ColumnsByStoredNameOrPropertyAndWhatTheBuilderWorksWith)
{
    // Species by a property they feed: the shares that order them and the
    // snag share that keeps a snag row apart are read all the same.
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    // Written in lower case on purpose of the comparison: the name must match VYSKA whatever its
    // case.
    plan.Column(TPlanLevel::Drevina, QStringLiteral("vyska"));
    plan.Column(TPlanLevel::Skupina, QStringLiteral("PSK_P"));
    plan.Colours();
    auto odd = BuildBy(&plan);
    TEtaz* e = Storey(odd.get());
    // Only the height was named, yet the order 70, 30, 5 and the separate snag record come out as
    // in a full read.
    EXPECT_EQ(Species(e), QStringList({"BK s DREV=70/28", "SM=30/25", "BK=5/21"}));
    EXPECT_EQ(e->DrevinaMN()->At(1)->PoskozeniMN()->Count(), 0);
    // Naming a column of the species does not pull in the damage below them.
    EXPECT_EQ(m_src.starts[TPlanLevel::Poskozeni], 0);
    EXPECT_EQ(Prop(Stand(odd.get())->PorostniSkupinaMN()->At(0), "PSK_P"), QStringLiteral("2.5"));
    EXPECT_EQ(Prop(e, "VEK"), QStringLiteral("0"));
    EXPECT_EQ(GetBarva(e->DrevinaMN()->At(1), QStringLiteral("ZAST")), clAqua);  // colours asked for

    // Afforestation keeps its order by share.
    TPlanReadPlan afforestation = TPlanReadPlan::Nothing();
    afforestation.Level(TPlanLevel::Zalesneni);
    auto again = BuildBy(&afforestation);
    EXPECT_EQ(Names(Storey(again.get())->ZalesneniMN()), QStringList({"LP", "DB"}));
    EXPECT_EQ(Storey(again.get())->DrevinaMN()->Count(), 0);
}

// Checks how names widen a plan. A property whose value does not come straight from one stored
// entry makes the plan read everything; a plainly stored one keeps it partial.
TEST_F(PlanBuilderReadPlan, APropertyTheLevelDoesNotReadAsStoredReadsMore)
{
    // Computed by the record (none of its entries), written from its read
    // routine, or only written: everything.
    for (const auto& [level, name] : {std::pair {TPlanLevel::Etaz, "VekovyStupen"},
             {TPlanLevel::Drevina, "BON_R"}, {TPlanLevel::Etaz, "PROC_HS"}}) {
        TPlanReadPlan plan = TPlanReadPlan::Nothing();
        plan.Column(level, QString::fromLatin1(name));
        EXPECT_TRUE(plan.Everything()) << name;
    }
    // A stored column is named by the property it feeds: the species'
    // DR_CBP is computed, its stored column feeds ffDR_CBP.
    TPlanReadPlan byColumn = TPlanReadPlan::Nothing();
    byColumn.Column(TPlanLevel::Drevina, QStringLiteral("DR_CBP"));
    EXPECT_TRUE(byColumn.Everything());
    byColumn = TPlanReadPlan::Nothing();
    byColumn.Column(TPlanLevel::Drevina, QStringLiteral("ffDR_CBP"));
    EXPECT_FALSE(byColumn.Everything());
    // The stand group's area reads as its stored column.
    TPlanReadPlan area = TPlanReadPlan::Nothing();
    area.Column(TPlanLevel::Skupina, QStringLiteral("PSK_P"));
    EXPECT_TRUE(area.ReadsLevel(TPlanLevel::Skupina));
    // Naming one column reads the level partly, and the stand above it is likewise only partly
    // read on the way down.
    EXPECT_FALSE(area.ReadsWholeLevel(TPlanLevel::Skupina));
    EXPECT_FALSE(area.ReadsWholeLevel(TPlanLevel::Porost));
    EXPECT_FALSE(area.ReadsLevel(TPlanLevel::Etaz));
    auto odd = BuildBy(&area);
    EXPECT_EQ(Prop(Stand(odd.get())->PorostniSkupinaMN()->At(0), "PSK_P"), QStringLiteral("2.5"));
    EXPECT_EQ(Stand(odd.get())->PorostniSkupinaMN()->At(0)->EtazMN()->Count(), 0);
    // A caller reading the stored value itself names just its entries.
    TPlanReadPlan stored = TPlanReadPlan::Nothing();
    // Stored, unlike Column, does not widen the plan to the whole level.
    stored.Stored(TPlanLevel::Drevina, QStringLiteral("DR_ZAS_CEL"));
    EXPECT_FALSE(stored.ReadsWholeLevel(TPlanLevel::Drevina));
    // The entry goes by two names, DR_ZAS_CELK and DR_ZAS_CEL. The plan was given the second one,
    // so the match cannot depend on the first.
    const TPlanColumn stock {"DR_ZAS_CELK", TPlanKind::Int, "DR_ZAS_CEL", nullptr, nullptr, kPlanR};
    EXPECT_TRUE(stored.ReadsEntry(TPlanLevel::Drevina, stock));

    // Two plans together read what either reads.
    TPlanReadPlan land = TPlanReadPlan::Nothing();
    land.Column(TPlanLevel::Bezlesi, QStringLiteral("BZL"));
    // Adding keeps both requests: barren land from this plan and the stand group from the other,
    // still without reading everything.
    land.Add(area);
    EXPECT_TRUE(land.ReadsLevel(TPlanLevel::Bezlesi));
    EXPECT_TRUE(land.ReadsLevel(TPlanLevel::Skupina));
    EXPECT_FALSE(land.Everything());
    // A default plan reads everything, and joining it to a partial one gives everything as well.
    land.Add(TPlanReadPlan());
    EXPECT_TRUE(land.Everything());
}

// Uses one damaged ZAKM under two plans: without that column the build succeeds silently, and once
// it is added the same row fails the compartment.
TEST_F(PlanBuilderReadPlan, OnlyTheColumnsReadCanFailARow)
{
    // A damaged value the plan does not read is never converted; one it
    // reads fails the compartment as in a full read.
    m_src.rows[TPlanLevel::Etaz][0][QStringLiteral("ZAKM")] = QStringLiteral("hodně");
    TPlanReadPlan plan = TPlanReadPlan::Nothing();
    plan.Column(TPlanLevel::Etaz, QStringLiteral("VEK"));
    auto odd = BuildBy(&plan);
    ASSERT_TRUE(odd);
    EXPECT_EQ(Prop(Storey(odd.get()), "VEK"), QStringLiteral("60"));
    EXPECT_TRUE(Said().isEmpty()) << All();
    // Extends the same plan, so VEK is still read and ZAKM is the one difference between the two
    // builds.
    plan.Column(TPlanLevel::Etaz, QStringLiteral("ZAKM"));
    EXPECT_THROW(BuildBy(&plan), Exception);
}

}  // namespace
