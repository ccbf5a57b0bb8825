/*
 * Checks the structural operations in two settings: on compartments built in memory, and on a
 * sample unit that is changed, saved, closed and opened again. The save scenarios are written once
 * in a fixture and take a flag choosing SQLite or Paradox storage. There the result is judged from
 * two sides: the records as the program reads them back, and the raw table rows, which TStored
 * fetches without going through the unit. The raw counts are taken before and after the operation,
 * so rows lost, doubled or left without a parent show up.
 */
#include "forest/operations/structure.h"

#include "forest/operations/optable.h"
#include "forest/operations/stockfixture_test.h"
#include "forest/operations/walk.h"
#include "forest/records/areas.h"
#include "forest/unit/pxnumbers_test.h"
#include "forest/unit/unitfixture_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace {

// ---- in memory ------------------------------------------------------------------

QStringList Dils(TOddeleni& o)
{
    // Writes the compartment as one text per sub-compartment, DIL, a colon, then the PORs of its
    // stands, so a whole layout compares as a string: a sub-compartment 2B holding stand 2b gives
    // "2B:2b", one holding stands 1 and 2 gives "A:1,2". Set order is kept, so callers that don't
    // care about it must sort.
    QStringList out;
    for (int i = 0; i < o.DilecMN()->Count(); ++i) {
        TDilec* d = o.DilecMN()->At(i);
        QStringList stands;
        for (int j = 0; j < d->PorostMN()->Count(); ++j) stands << d->PorostMN()->At(j)->POR();
        out << d->DIL() + QLatin1Char(':') + stands.join(QLatin1Char(','));
    }
    return out;
}

TEST(StructureOpsTest, StandsGetSubCompartmentsOfTheirOwn)
{
    TStockCompartment c;
    c.AddStand(c.dilec, "2b");
    // The storey's address is remembered to prove that the stand is moved with its own records,
    // not rebuilt from copies.
    TEtaz* kept = c.storey;
    vytvorDilceDlePorostu(*c.o);
    EXPECT_EQ(Dils(*c.o).join(QLatin1Char(' ')), QStringLiteral("1:1 2B:2b"));
    // The stand moved whole; the old sub-compartment waits for the save.
    EXPECT_EQ(c.o->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->EtazMN()->At(0), kept);
    // Being marked new is what makes the next save append the sub-compartment as a row.
    EXPECT_TRUE(c.o->DilecMN()->At(0)->BylNoveVytvoren());
    ASSERT_EQ(c.o->SmazanyDilecMN()->Count(), 1);
    // The removed sub-compartment must hold no stands by now; one still in it would be deleted
    // along with it.
    EXPECT_EQ(static_cast<TDilec*>(c.o->SmazanyDilecMN()->Get(0))->PorostMN()->Count(), 0);

    // Two sub-compartments: told, nothing changed.
    vytvorDilceDlePorostu(*c.o);
    // The split left two sub-compartments, so the count test stops this second call, and the
    // message is the sole effect.
    EXPECT_EQ(c.Messages().join(QLatin1Char('|')), QStringLiteral("V oddeleni 7 je vice dilcu"));
    EXPECT_EQ(Dils(*c.o).join(QLatin1Char(' ')), QStringLiteral("1:1 2B:2b"));

    // The other form splits the first one only.
    c.AddStand(c.o->DilecMN()->At(0), "3");
    // The first sub-compartment now holds stands 1 and 3. Both get new sub-compartments at the end
    // of the set and the old one is taken out, so 2B, which is not touched, comes to the front.
    doplnDilceKPorostum(*c.o);
    EXPECT_EQ(Dils(*c.o).join(QLatin1Char(' ')), QStringLiteral("2B:2b 1:1 3:3"));

    // Without sub-compartments neither does anything.
    TOddeleni empty;
    // With an empty set the count test passes and At(0) yields no record to split, so both calls
    // end without a message; the one counted below is from the earlier refusal.
    vytvorDilceDlePorostu(empty);
    doplnDilceKPorostum(empty);
    EXPECT_EQ(empty.DilecMN()->Count(), 0);
    EXPECT_EQ(c.Messages().size(), 1);
}

TEST(StructureOpsTest, StandNumbersFromSubCompartmentLetters)
{
    TStockCompartment c;
    c.dilec->SetDIL(QStringLiteral("C"));
    TPorost* blank = c.AddStand(c.AddDilec("A"), "5");
    // The blank is written straight into the text field, giving a DIL with no letter to pass on.
    // The stand must then keep its 5, and without a message, since a single stand under a blank
    // DIL is not the case that is reported.
    blank->OwnerDilec()->Texts().Set(TDilec_FDIL, QStringLiteral(" "));
    PorostyDleDilcu(*c.o);
    EXPECT_EQ(c.stand->POR(), QStringLiteral("c"));
    EXPECT_EQ(blank->POR(), QStringLiteral("5"));
    EXPECT_TRUE(c.Messages().empty());

    // Two stands of one sub-compartment would both become "c".
    TPorost* second = c.AddStand(c.dilec, "2");
    // The first run turned this POR into "c". It is set back to 1 so that an unwanted renaming in
    // the second run would be visible.
    c.stand->SetPOR(QStringLiteral("1"));
    PorostyDleDilcu(*c.o);
    EXPECT_EQ(c.stand->POR(), QStringLiteral("1"));
    EXPECT_EQ(second->POR(), QStringLiteral("2"));
    EXPECT_EQ(c.Messages().size(), 1u);
}

TEST(StructureOpsTest, EmptyRowsAddedOnceAndNew)
{
    TStockCompartment c;
    // A second storey shows that the rows are added below each storey, not just the first.
    c.AddStorey(c.group, "2");
    DoplnDrevineRadkyDoHolin(*c.o);
    ASSERT_EQ(c.stand->JinyPozemekMN()->Count(), 1);
    EXPECT_EQ(c.stand->JinyPozemekMN()->At(0)->GetPropertyStringByName(QStringLiteral("JP_DRUH")),
        QStringLiteral("DJ"));
    ASSERT_EQ(c.stand->BezlesiMN()->Count(), 1);
    EXPECT_EQ(c.stand->BezlesiMN()->At(0)->m_c.FBZL, 1);
    EXPECT_EQ(c.stand->OstatniMN()->Count(), 1);
    for (int i = 0; i < 2; ++i) {
        TEtaz* e = c.group->EtazMN()->At(i);
        ASSERT_EQ(e->DrevinaMN()->Count(), 1);
        EXPECT_EQ(e->ZalesneniMN()->Count(), 1);
        // The species itself was added in this run, so its damage row exists only because the
        // species pass comes after the storey pass.
        EXPECT_EQ(e->DrevinaMN()->At(0)->PoskozeniMN()->Count(), 1);
        EXPECT_TRUE(e->DrevinaMN()->At(0)->BylNoveVytvoren());
        EXPECT_TRUE(e->DrevinaMN()->At(0)->PoskozeniMN()->At(0)->BylNoveVytvoren());
    }
    EXPECT_TRUE(c.stand->BezlesiMN()->At(0)->BylNoveVytvoren());
    // Each set now holds a record, so a repeated run finds nothing to fill.
    DoplnDrevineRadkyDoHolin(*c.o);
    EXPECT_EQ(c.stand->BezlesiMN()->Count(), 1);
    EXPECT_EQ(c.group->EtazMN()->At(0)->DrevinaMN()->Count(), 1);
    EXPECT_EQ(c.group->EtazMN()->At(1)->ZalesneniMN()->Count(), 1);
}

TBezlesi* AddNonForest(TPorost* p, int number, int ku, double area)
{
    // Adds a non-forest record marked as new, so a save appends it. Number, cadastral area and
    // area are the values the merge reads; Plocha0 and Vymera are not set here, so what a test
    // finds in them afterwards comes from the merge.
    p->BezlesiMN()->SetNovyPrvekVzdy(QStringLiteral("x"));
    TBezlesi* b = p->BezlesiMN()->Current();
    b->SetPuvodni_oznaceni(QString::fromLatin1(kNoveVytvorenyPrvek));
    b->m_c.FBZL = number;
    b->m_cPlosny.FKU_KOD1 = ku;
    b->m_cPlosny.FPlocha = area;
    return b;
}

TEST(StructureOpsTest, NonForestOfOneNumberAndCadastreMerged)
{
    TStockCompartment c;
    // Three of the four records share number 1 and cadastral area 100. The merge looks for
    // partners from the end: 0.3 joins 0.1 to make 0.4, then 0.2 makes 0.6. The record in
    // cadastral area 200 has the same number but stays apart.
    TBezlesi* first = AddNonForest(c.stand, 1, 100, 0.1);
    AddNonForest(c.stand, 1, 100, 0.2);
    TBezlesi* elsewhere = AddNonForest(c.stand, 1, 200, 0.4);
    AddNonForest(c.stand, 1, 100, 0.3);
    c.stand->JinyPozemekMN()->SetNovyPrvekVzdy(QStringLiteral("j"));
    TJinyPozemek* j = c.stand->JinyPozemekMN()->Current();
    j->m_c.FJP = 1;
    j->m_cPlosny.FKU_KOD1 = 100;
    j->m_cPlosny.FPlocha = 0.5;
    // Four non-forest records and one other-land record make 5; the stand group brings the next
    // count to 6, and the largest single kind is the 4 non-forest records.
    EXPECT_EQ(pocetBeslesiaJP(*c.o), 5);
    EXPECT_EQ(PocetSkupinBezlaJPaOst(*c.stand), 6);
    EXPECT_EQ(NejvyssiPocetzBzlJPOst(*c.stand), 4);

    SectiBezlesiaJP(*c.o);
    ASSERT_EQ(c.stand->BezlesiMN()->Count(), 2);
    EXPECT_EQ(c.stand->BezlesiMN()->At(0), first);
    EXPECT_DOUBLE_EQ(Plocha(first), 0.6);
    EXPECT_NEAR(first->m_cPlosny.FPlocha0, 0.6, 1e-9);
    EXPECT_NEAR(first->m_cPlosny.FVymera, 0.6, 1e-9);
    EXPECT_EQ(c.stand->BezlesiMN()->At(1), elsewhere);
    EXPECT_DOUBLE_EQ(Plocha(elsewhere), 0.4);
    EXPECT_EQ(c.stand->JinyPozemekMN()->Count(), 1);  // other land is merged on its own

    // Going through the operation table also covers the registration: the kind must be Count and
    // the number must arrive in args.result, here 2 non-forest records plus 1 other-land record.
    const TOperation* count = FindOperation(QStringLiteral("pocetBeslesiaJP"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->kind, TOperationKind::Count);
    TOperationArgs args;
    count->run(*c.o, args);
    EXPECT_EQ(args.result, 3);
}

// ---- saved and read back ----------------------------------------------------------

// What the test reads of the stored unit: the ID and parent ID (VAZBA) of
// every row of a level's table.
struct TStored {
    // The readers are owned through a pointer to this base, so its destructor has to be virtual.
    virtual ~TStored() = default;
    virtual std::vector<std::pair<qint64, qint64>> Rows(const char* level) const = 0;
    int Count(const char* level) const { return int(Rows(level).size()); }
    // Rows of a level whose parent row does not exist: lost in a move.
    int Orphans(const char* level, const char* parentLevel) const
    {
        std::set<qint64> parents;
        for (const auto& [id, vazba] : Rows(parentLevel)) {
            EXPECT_GT(id, 0) << parentLevel;  // the IDs were read, not defaulted
            parents.insert(id);
        }
        int lost = 0;
        // A row is lost when its VAZBA is not among the parent IDs: with parents 10 and 11, rows
        // pointing to 10 and 12 give a result of 1.
        for (const auto& [id, vazba] : Rows(level)) lost += parents.count(vazba) ? 0 : 1;
        return lost;
    }
};

struct TStoredLite : TStored {
    QString db;
    std::vector<std::pair<qint64, qint64>> Rows(const char* level) const override
    {
        std::vector<std::pair<qint64, qint64>> out;
        // Damage rows have no ID of their own.
        const QString table = QString::fromLatin1(level).toLower();
        // The constant 0 keeps both queries at two columns. It also means damage rows can be
        // counted but not used as a parent level, as Orphans expects parent IDs above 0.
        const QString sql = table == QLatin1String("poskoz")
            ? QStringLiteral("select 0, VAZBA from poskoz")
            : QStringLiteral("select ID, VAZBA from \"%1\"").arg(table);
        for (const QString& l : Sqlite3(db, sql)) {
            // Each result line holds its cells separated by a bar; a missing or unreadable cell
            // becomes 0.
            const QStringList cells = l.split(QLatin1Char('|'));
            out.emplace_back(cells.value(0).toLongLong(), cells.value(1).toLongLong());
        }
        return out;
    }
};

struct TStored98 : TStored {
    QString folder;
    static const char* File(const char* level)
    {
        // Maps the level names used by the tests to Paradox table files; afforestation rows are in
        // NAVRH.DB. A level not listed here makes at() throw, so a new level needs an entry.
        static const std::map<QString, const char*> files = {{QStringLiteral("Oddeleni"), "ODDELENI.DB"},
            {QStringLiteral("Dilec"), "DILEC.DB"}, {QStringLiteral("Porost"), "POROST.DB"},
            {QStringLiteral("PS"), "PS.DB"}, {QStringLiteral("Etaz"), "ETAZ.DB"},
            {QStringLiteral("Drevina"), "DREVINA.DB"}, {QStringLiteral("Bezlesi"), "BEZLESI.DB"},
            {QStringLiteral("Jine_poz"), "JINE_POZ.DB"}, {QStringLiteral("Ost_poz"), "OST_POZ.DB"},
            {QStringLiteral("Zalesneni"), "NAVRH.DB"}, {QStringLiteral("Poskoz"), "POSKOZ.DB"}};
        return files.at(QString::fromLatin1(level));
    }
    std::vector<std::pair<qint64, qint64>> Rows(const char* level) const override
    {
        std::vector<std::pair<qint64, qint64>> out;
        for (const auto& row : PxNumbers(folder, File(level))) {
            auto value = [&](const char* column) {
                const auto it = row.find(QLatin1String(column));
                // A column missing from the row gives -1, which matches no valid parent and fails
                // the ID check in Orphans instead of passing as a real value.
                return it == row.end() ? qint64(-1) : qint64(std::llround(it->second));
            };
            out.emplace_back(value("ID"), value("VAZBA"));
        }
        return out;
    }
};

class StructureSaveTest : public SampleUnitTest {
protected:
    std::unique_ptr<TStored> Stored(bool p98, QString& folder)
    {
        // Returns the raw reader for the chosen storage and sets folder to the data the unit must
        // be opened from, so both look at the same tables.
        if (p98) {
            folder = CopyP98(QStringLiteral("P"));
            auto s = std::make_unique<TStored98>();
            s->folder = folder;
            return s;
        }
        folder = LiteData();
        auto s = std::make_unique<TStoredLite>();
        s->db = LitePlan();
        return s;
    }
    // Runs the operation as a unit-wide run does: the compartment marked
    // edited throughout, then written back.
    void RunAndSave(TLesniCelek& u, void (*op)(TOddeleni&))
    {
        TOddeleni* c = u.LHC()->Oddeleni();
        op(*c);
        // The operations set no edited flag themselves, so the compartment is marked here, after
        // the change and before the save.
        c->NastavBylEditovan();
        // A failed assertion leaves just this helper; the calling scenario goes on with its own
        // checks.
        ASSERT_TRUE(u.UlozZnovuOddeleni(c));
    }
    void StandsMoveToNewSubCompartments(bool p98)
    {
        QString folder;
        const auto stored = Stored(p98, folder);
        // Sub-compartments are left out because their row count is meant to change: one goes and
        // two come.
        const char* levels[] = {"Porost", "PS", "Etaz", "Drevina", "Bezlesi"};
        std::map<QString, int> before;
        for (const char* l : levels) before[QLatin1String(l)] = stored->Count(l);
        auto u = Open(folder);
        TOddeleni* c = u->LHC()->Oddeleni();
        ASSERT_TRUE(c);
        const QStringList was = Dils(*c);
        // A second sub-compartment is needed to show that the others stay as they were. It is also
        // why the form without the count test is used.
        ASSERT_GE(was.size(), 2);
        ASSERT_EQ(was[0], QStringLiteral("A:1,2"));
        // A record of each kind below the moved stands, to compare after.
        const QString firstGroup = c->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->PSK();
        RunAndSave(*u, doplnDilceKPorostum);
        // The unit is closed first, so the next one is filled from storage and not from records
        // still in memory.
        u.reset();

        auto again = Open(folder);
        TOddeleni* read = again->LHC()->Oddeleni();
        ASSERT_TRUE(read);
        // The expected layout is the old one without "A:1,2", plus one sub-compartment per stand.
        // Both lists are sorted because the order of reading is not under test.
        QStringList want = was.mid(1);
        want << QStringLiteral("1:1") << QStringLiteral("2:2");
        QStringList got = Dils(*read);
        want.sort();
        got.sort();
        EXPECT_EQ(got.join(QLatin1Char(' ')).toStdString(), want.join(QLatin1Char(' ')).toStdString());
        TDilec* one = read->DilecJmenem(QStringLiteral("1"));
        ASSERT_TRUE(one && one->PorostMN()->Count() == 1);
        EXPECT_EQ(one->PorostMN()->At(0)->PorostniSkupinaMN()->At(0)->PSK(), firstGroup);
        // Every row once: none lost with the old sub-compartment, none left
        // behind under it, none written twice.
        for (const char* l : levels) EXPECT_EQ(stored->Count(l), before[QLatin1String(l)]) << l;
        EXPECT_EQ(stored->Orphans("Dilec", "Oddeleni"), 0);
        EXPECT_EQ(stored->Orphans("Porost", "Dilec"), 0);
        EXPECT_EQ(stored->Orphans("PS", "Porost"), 0);
        EXPECT_EQ(stored->Orphans("Etaz", "PS"), 0);
        EXPECT_EQ(stored->Orphans("Drevina", "Etaz"), 0);
        EXPECT_EQ(Messages(), 0);
    }
    // Empty rows are stored once: a second run after reading them back adds
    // no more. An empty damage row (kind and degree 0) would read back as no
    // damage, so it is not stored at all: the damage rows stay as they were,
    // and no save meets a second row of one kind under a species.
    void EmptyRowsStoredOnce(bool p98)
    {
        QString folder;
        const auto stored = Stored(p98, folder);
        const char* levels[] = {"Bezlesi", "Jine_poz", "Ost_poz", "Drevina", "Zalesneni", "Poskoz"};
        const int damageBefore = stored->Count("Poskoz");
        ASSERT_GT(damageBefore, 0);
        auto u = Open(folder);
        int speciesWithoutDamage = 0;
        ForEachSpecies(*u->LHC()->Oddeleni(),
            [&](TDrevina& d) { speciesWithoutDamage += d.PoskozeniMN()->Count() == 0; });
        // Without such a species the run would add no empty damage row, and the unchanged damage
        // count would prove nothing.
        ASSERT_GT(speciesWithoutDamage, 0);
        RunAndSave(*u, DoplnDrevineRadkyDoHolin);
        u.reset();
        std::map<QString, int> once;
        for (const char* l : levels) once[QLatin1String(l)] = stored->Count(l);
        EXPECT_EQ(once[QStringLiteral("Poskoz")], damageBefore);
        u = Open(folder);
        TOddeleni* c = u->LHC()->Oddeleni();
        int stands = 0;
        ForEachStand(*c, [&](TPorost& p) {
            ++stands;
            EXPECT_GE(p.BezlesiMN()->Count(), 1);
            EXPECT_GE(p.JinyPozemekMN()->Count(), 1);
            EXPECT_GE(p.OstatniMN()->Count(), 1);
        });
        ASSERT_GT(stands, 0);
        EXPECT_EQ(Messages(), 0)
            << m_ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('|')).toStdString();
        RunAndSave(*u, DoplnDrevineRadkyDoHolin);
        u.reset();
        for (const char* l : levels) EXPECT_EQ(stored->Count(l), once[QLatin1String(l)]) << l;
        EXPECT_EQ(Messages(), 0)
            << m_ui.texts(dx::ui::Interaction::Kind::Message).join(QLatin1Char('|')).toStdString();
    }
    void MergedNonForestStoredOnce(bool p98)
    {
        QString folder;
        const auto stored = Stored(p98, folder);
        const int rowsBefore = stored->Count("Bezlesi");
        auto u = Open(folder);
        TOddeleni* c = u->LHC()->Oddeleni();
        TPorost* p = c->DilecMN()->At(0)->PorostMN()->At(0);
        const int own = p->BezlesiMN()->Count();
        // Number 91 with cadastral area 999 serves as a marker that keeps these three records
        // apart from the stand's own when they are looked up after reading back.
        AddNonForest(p, 91, 999, 0.1);
        AddNonForest(p, 91, 999, 0.2);
        AddNonForest(p, 91, 999, 0.3);
        ASSERT_TRUE(u->UlozZnovuOddeleni(c));
        EXPECT_EQ(stored->Count("Bezlesi"), rowsBefore + 3);

        // The merge of rows now stored, in the compartment still held.
        RunAndSave(*u, SectiBezlesiaJP);
        u.reset();
        auto again = Open(folder);
        TPorost* read = again->LHC()->Oddeleni()->DilecMN()->At(0)->PorostMN()->At(0);
        int merged = 0;
        for (int i = 0; i < read->BezlesiMN()->Count(); ++i) {
            TBezlesi* b = read->BezlesiMN()->At(i);
            if (b->m_c.FBZL != 91) continue;
            ++merged;
            EXPECT_NEAR(Plocha(b), 0.6, 1e-9);
        }
        EXPECT_EQ(merged, 1);
        // The stand's own rows may merge among themselves too; whatever is
        // read back is exactly what is stored.
        const int ownAfter = read->BezlesiMN()->Count() - 1;
        EXPECT_LE(ownAfter, own);
        // Rows the stand lost by merging its own are subtracted and the single merged row is
        // added: with 10 rows before and own records going from 3 to 2, 10 - 1 + 1 = 10 are
        // expected.
        EXPECT_EQ(stored->Count("Bezlesi"), rowsBefore - (own - ownAfter) + 1);
        EXPECT_EQ(Messages(), 0);
    }
};

// A stand moved with a deletion still pending below it: the deleted row
// goes with the old sub-compartment, and the next save of the compartment
// held in memory does not look for it again.
TEST_F(StructureSaveTest, PendingDeletionBelowAMovedStandDoesNotBlockLaterSaves)
{
    auto u = Open(LiteData());
    TOddeleni* c = u->LHC()->Oddeleni();
    TPorost* p = c->DilecMN()->At(0)->PorostMN()->At(0);
    ASSERT_GE(p->PorostniSkupinaMN()->Count(), 1);
    TPorostniSkupina* g = p->PorostniSkupinaMN()->At(0);
    // The ID is read while the group is still there: the move empties the deletion sets, after
    // which g must not be used.
    const qint32 goneId = g->RId();
    const int groups = p->PorostniSkupinaMN()->Count();
    ASSERT_TRUE(OdeberZaznam(g));
    RunAndSave(*u, doplnDilceKPorostum);
    // The stand object survives the move, so p is still valid. Editing it gives the second save
    // something to write under the new sub-compartment.
    p->SetPropertyStringByName(QStringLiteral("POR_TEXT"), QStringLiteral("znovu"));
    p->SetBylEditovan(true);
    EXPECT_TRUE(u->UlozZnovuOddeleni(c));
    u.reset();
    auto again = Open(LiteData());
    // Stand 1 is now found under the sub-compartment named after it.
    TPorost* read = again->LHC()->Oddeleni()->DilecJmenem(QStringLiteral("1"))->PorostMN()->At(0);
    EXPECT_EQ(read->GetPropertyStringByName(QStringLiteral("POR_TEXT")), QStringLiteral("znovu"));
    EXPECT_EQ(read->PorostniSkupinaMN()->Count(), groups - 1);
    EXPECT_TRUE(Sqlite3(LitePlan(), QStringLiteral("select ID from ps where ID = %1").arg(goneId)).isEmpty());
    EXPECT_EQ(Messages(), 0);
}

// In these pairs false runs the scenario on SQLite and true on Paradox.
TEST_F(StructureSaveTest, MovedStandsStoredOnceSqlite) { StandsMoveToNewSubCompartments(false); }
TEST_F(StructureSaveTest, MovedStandsStoredOnceParadox) { StandsMoveToNewSubCompartments(true); }
TEST_F(StructureSaveTest, EmptyRowsStoredOnceSqlite) { EmptyRowsStoredOnce(false); }
TEST_F(StructureSaveTest, EmptyRowsStoredOnceParadox) { EmptyRowsStoredOnce(true); }
TEST_F(StructureSaveTest, MergedNonForestStoredOnceSqlite) { MergedNonForestStoredOnce(false); }
TEST_F(StructureSaveTest, MergedNonForestStoredOnceParadox) { MergedNonForestStoredOnce(true); }

}  // namespace
