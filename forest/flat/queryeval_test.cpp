// Query evaluation without a stored unit: the checks of a column's
// condition, the compartment-number rewrite, the conditions of a level,
// the query level and its messages, and the walk of compartments built in
// memory (one without sub-compartments, stored positions).
#include "forest/flat/queryeval.h"

#include "forest/flat/flataccessor.h"
#include "forest/flat/querycolumns.h"
#include "forest/flat/registration.h"
#include "platform/ui/headlessui.h"
#include "script/line/condscanner.h"
#include "script/line/operators.h"
#include "script/line/registration.h"

#include <gtest/gtest.h>

namespace {

// gtest builds a new fixture for each test, so no query, unit or message state passes from one
// test to the next. The script line and forest classes are registered before a test body runs,
// because the tests reach columns and properties by name.
class QueryEval : public ::testing::Test {
protected:
    // Must be declared before scoped, which takes it in its constructor: members are built in this
    // order and destroyed in reverse, so the ui outlives the scope that refers to it.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    // Runs before each test, so both registrations are called many times in one process and have
    // to bear being repeated.
    void SetUp() override
    {
        RegisterScriptLineClasses();
        RegisterForestFlatClasses();
    }
    // A new query with only the compartment number exported.
    static std::unique_ptr<TKolonkaDotazuMN> CompartmentQuery()
    {
        auto q = std::make_unique<TKolonkaDotazuMN>();
        q->NovyDotaz();
        // A new query exports these three columns, and an exported column pulls the query level
        // down just as a condition does. With them off, only what a test adds decides the level.
        for (const char* c : {"DIL", "POR", "PSK"})
            q->Najdi(QString::fromLatin1(c))->SetExportovat(QStringLiteral("NE"));
        return q;
    }
};

TEST_F(QueryEval, ConditionChecks)
{
    // This message is for a condition that begins with a two-character operator. The same operator
    // inside brackets is accepted: ">=5" is refused, "(VEK>=5)" passes.
    const QString twoChar = QString::fromUtf8("Neznám znaky:  <> , <= , >= , == , => , =<");
    const QString start = QString::fromUtf8("Podmínka musí začínat jedním z těchto znaků: (,>,<,=");
    const QString paren = QString::fromUtf8("Pokud podmínka začíná znakem \"(\", musí končit znakem \")\"");
    // Two forms are accepted: a short one starting with an operator, which is completed with the
    // column name and brackets (">5" becomes "(VEK>5)"), and a whole bracketed expression, which
    // is kept as written apart from the compartment number's name. An empty condition is no error
    // and compiles to an empty text.
    const struct {
        const char* column;
        const char* condition;
        QString error;
        const char* stored;  // the condition stored back (trimmed)
        const char* text;    // the condition text the column compiles
    } cases[] = {
        {"VEK", ">5", {}, ">5", "(VEK>5)"},
        {"VEK", "  >5  ", {}, ">5", "(VEK>5)"},
        {"VEK", ">=5", twoChar, ">=5", ""},
        {"VEK", "<>5", twoChar, "<>5", ""},
        {"VEK", "==5", twoChar, "==5", ""},
        {"VEK", "(VEK>=5)", {}, "(VEK>=5)", "(VEK>=5)"},
        {"VEK", "5", start, "5", ""},
        {"VEK", "VEK>5", start, "VEK>5", ""},
        {"VEK", "(VEK>5", paren, "(VEK>5", ""},
        {"VEK", "", {}, "", ""},
        {"ODD", "=12", {}, "=12", "(ODDEL=12)"},
        {"ODD", "( ODD = 12 )", {}, "( ODD = 12 )", "( ODDEL = 12 )"},
        {"DIL", "='a'", {}, "='a'", "(DIL='a')"},
    };
    for (const auto& c : cases) {
        TKolonkaDotazu k;
        k.SetKolonka(QString::fromLatin1(c.column));
        k.SetObjekt(QStringLiteral("Etaz"));
        k.SetPodminka(QString::fromLatin1(c.condition));
        EXPECT_EQ(CheckKolonkaCondition(k), c.error) << c.condition;
        // Read only after the check, since the check itself writes the trimmed text back into the
        // column: "  >5  " is stored as ">5". A refused condition stays stored as well, so the
        // user's text is not lost.
        EXPECT_EQ(k.Podminka(), QLatin1String(c.stored)) << c.condition;
        // The text is compiled only for accepted conditions; in the refused rows the last member
        // of the case is not used.
        if (c.error.isEmpty()) {
            EXPECT_EQ(KolonkaConditionText(k), QLatin1String(c.text)) << c.condition;
        }
    }
    // A text the condition language cannot compile is its syntax error.
    TKolonkaDotazu bad;
    bad.SetKolonka(QStringLiteral("VEK"));
    // The brackets match, so the checks of form pass and the missing right operand shows only when
    // the text is compiled. The error then comes as an exception, not as the returned string, and
    // a caller has to handle both.
    bad.SetPodminka(QStringLiteral("(VEK>)"));
    EXPECT_THROW(CheckKolonkaCondition(bad), SyntaxExcept);
}

TEST_F(QueryEval, EveryCompartmentNumberIsRewritten)
{
    // The name is replaced only as a whole word, in either letter case, with something before it
    // and no opening bracket after it. Thus "odd" in "(odd>3)" changes, while ODD_ID, PODD and the
    // quoted 'ODD' stay.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"(ODD=12)", "(ODDEL=12)"},
        {"( ODD = 12 )", "( ODDEL = 12 )"},
        {"(ODD=1)or(ODD=3)", "(ODDEL=1)or(ODDEL=3)"},
        {"(odd>3)and(odd<7)", "(ODDEL>3)and(ODDEL<7)"},
        {"(VEK>5)and(ODD=2)", "(VEK>5)and(ODDEL=2)"},
        {"(ODD+1=3)", "(ODDEL+1=3)"},
        {"(ODDEL=3)", "(ODDEL=3)"},
        {"(ODD_ID=3)", "(ODD_ID=3)"},
        {"(PODD=3)", "(PODD=3)"},
        {"ODD=3", "ODD=3"},            // nothing before it
        {"(ODD(VEK))", "(ODD(VEK))"},  // the function
        {"(DIL='ODD')", "(DIL='ODD')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrepisCisloOddeleni(QString::fromLatin1(c.in)), QLatin1String(c.out)) << c.in;
}

TEST_F(QueryEval, ConditionOfALevelIsEveryColumnsCondition)
{
    TKolonkaDotazu vek, zakm, hs;
    vek.SetKolonka(QStringLiteral("VEK"));
    vek.SetPodminka(QStringLiteral(">5"));
    zakm.SetKolonka(QStringLiteral("ZAKM"));
    zakm.SetPodminka(QStringLiteral(" (ZAKM<8)or(ZAKM>9) "));
    hs.SetKolonka(QStringLiteral("HS"));
    // A column without a condition adds nothing, so a level made only of such columns is empty.
    EXPECT_TRUE(BuildLevelCondition({&hs}).IsEmpty());
    const TLevelCondition level = BuildLevelCondition({&vek, &hs, &zakm});
    // Three columns go in and two are counted, as HS has no condition. Building the level also
    // trims the stored text of ZAKM, which the next check relies on.
    EXPECT_EQ(level.Count(), 2);
    EXPECT_EQ(zakm.Podminka(), QStringLiteral("(ZAKM<8)or(ZAKM>9)"));

    // Against a storey's values: the "or" of ZAKM does not reach VEK.
    const struct {
        int vek;
        int zakm;
        // The row 3, 10 is the telling one: joined without grouping, (VEK>5)and(ZAKM<8)or(ZAKM>9)
        // would hold through 10>9 although VEK fails. In the row 10, 8 VEK passes, but 8 is
        // neither below 8 nor above 9.
        bool holds;
    } cases[] = {{10, 7, true}, {10, 10, true}, {10, 8, false}, {3, 7, false}, {3, 10, false}};
    for (const auto& c : cases) {
        TEtaz storey;
        storey.SetPropertyLongIntByName(QStringLiteral("VEK"), c.vek);
        storey.SetPropertyLongIntByName(QStringLiteral("ZAKM"), c.zakm);
        EXPECT_EQ(level.Holds(&storey), c.holds) << c.vek << " " << c.zakm;
    }
}

TEST_F(QueryEval, QueryLevelAndItsMessages)
{
    const auto combination = [](const char* reached, const char* level) {
        return QString::fromUtf8(
            "Jsou-li vyplněny podmínky  pro objekt \"%1\", nelze zadavat podmínky pro objekt \"%2\".")
            .arg(QLatin1String(reached), QLatin1String(level));
    };
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> conditions;  // (level name, column)
        bool defaults;                                                // DIL, POR, PSK exported
        // The deepest level that a condition or an exported column reaches. It is expected also in
        // the rows with an error, so a plan's level alone does not tell that the query can run.
        TUrovenPlneni level;
        // Empty when the levels may be combined. Exported columns count here too: "category with a
        // stand group" has no condition on the group, yet the default exports are enough to refuse
        // it.
        QString error;
    } cases[] = {
        {"defaults", {}, true, poSkupinu, {}},
        {"compartment only", {{"Oddeleni", "ODD"}}, false, poOddeleni, {}},
        {"storey", {{"Etaz", "VEK"}}, true, PoEtaz, {}},
        {"storey and species", {{"Etaz", "VEK"}, {"Drevina", "ZAST"}}, true, PoDrevinu, {}},
        {"damage", {{"Poskozeni", "POSKOZ_D"}}, true, PoPoskoz, {}},
        {"evidence and storey", {{"Evidence", "Rok_EV"}, {"Etaz", "VEK"}}, true, PoEtaz,
            combination("Evidence", "Etaz")},
        {"afforestation and species", {{"Zalesneni", "ZAL_DR"}, {"Drevina", "ZAST"}}, true, PoDrevinu,
            combination("Zalesneni", "Drevina")},
        {"category below the stand", {{"KATEGORIE", "KATEGORIE"}}, false, poKategorii1, {}},
        {"category with a stand group", {{"KATEGORIE", "KATEGORIE"}}, true, poKategorii1,
            combination("PorostniSkupina", "Kategorie")},
        {"non-forest land", {{"Bezlesi", "BZL"}}, false, PoBezlesi, {}},
    };
    for (const auto& c : cases) {
        TKolonkaDotazuMN q;
        q.NovyDotaz();
        if (!c.defaults)
            for (const char* n : {"DIL", "POR", "PSK"})
                q.Najdi(QString::fromLatin1(n))->SetExportovat(QStringLiteral("NE"));
        // The pairs hold the level name first, while Najdi takes the column first.
        for (const auto& [objekt, column] : c.conditions)
            q.Najdi(QString::fromLatin1(column), QString::fromLatin1(objekt))
                ->SetPodminka(QStringLiteral(">0"));
        TQueryPlan plan = SplitByObjectLevel(q);
        EXPECT_EQ(plan.level, c.level) << c.what;
        EXPECT_EQ(plan.error, c.error) << c.what;
        for (const auto& [objekt, column] : c.conditions) {
            TUrovenPlneni l;
            // Has to stop the test on failure, because l has no value until the lookup succeeds
            // and the next line uses it.
            ASSERT_TRUE(UrovenZNazvuObjektu(QString::fromLatin1(objekt), l));
            // Each condition is filed under its own level, even when the plan as a whole is
            // refused.
            EXPECT_EQ(plan.Condition(l).Count(), 1) << c.what << " " << objekt;
        }
    }
    // A level name the query does not know.
    TKolonkaDotazuMN q;
    q.NovyDotaz();
    // Not exported, so the condition alone is what brings the unknown level into the plan.
    q.pridej(QStringLiteral("VEK"), QStringLiteral("Navrh"), QStringLiteral(">5"), tkInteger, 10,
        QStringLiteral("NE"));
    EXPECT_EQ(SplitByObjectLevel(q).error, QString::fromUtf8("Neumím pracovat s objektem \"Navrh\""));
    // The first bad column is named and becomes current.
    q.Najdi(QStringLiteral("ZAKM"))->SetPodminka(QStringLiteral(">=7"));
    EXPECT_EQ(CheckAllConditions(q),
        QString::fromUtf8("Chyba v kolonce \"ZAKM\": Neznám znaky:  <> , <= , >= , == , => , =<"));
    EXPECT_EQ(q.AktualniPrvek(), q.Najdi(QStringLiteral("ZAKM")));
}

// Compartments built in memory: 5 with sub-compartment "a" holding stands
// "1" and "2"; 6 without sub-compartments.
class QueryWalk : public QueryEval {
protected:
    // Declared before acc, which is made over this unit, so that the accessor is destroyed first.
    std::unique_ptr<TLHC> lhc = std::make_unique<TLHC>();
    std::unique_ptr<TElement> acc;
    void SetUp() override
    {
        // This override hides the base one, and gtest calls only the override; without this call
        // nothing would be registered.
        QueryEval::SetUp();
        acc = NewFlatAccessor(lhc.get());
    }
    TOddeleni* Compartment(int number, bool withStands)
    {
        TOddeleni* o = lhc->OddeleniVzdy();
        o->SetPropertyLongIntByName(QStringLiteral("ODD"), number);
        if (withStands) {
            TDilec* d = lhc->DilecVzdy();
            d->SetPropertyStringByName(QStringLiteral("DIL"), QStringLiteral("a"));
            for (const char* p : {"1", "2"}) {
                // PorostVzdy gives the current stand if there is one and makes a new one
                // otherwise. Without clearing it, the second round would rename stand "1" to "2"
                // and leave a single stand.
                d->PorostMN()->SetAktualniPrvek(nullptr);
                TPorost* s = lhc->PorostVzdy();
                s->SetPropertyStringByName(QStringLiteral("POR"), QString::fromLatin1(p));
            }
            // The loop leaves stand "2" current, and the walk starts from the current records, so
            // it would miss stand "1".
            o->nastavAktualniNaPrvni();
        }
        return o;
    }
};

TEST_F(QueryWalk, CompartmentWithoutSubCompartmentsMatchesOnlyItself)
{
    Compartment(6, false);
    auto q = CompartmentQuery();
    q->Najdi(QStringLiteral("ODD"))->SetPodminka(QStringLiteral("=6"));
    TQueryPlan plan = SplitByObjectLevel(*q);
    ASSERT_EQ(plan.level, poOddeleni);
    auto m = FindNextMatchInOddeleni(lhc.get(), plan, acc.get());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ODD, 6);
    EXPECT_EQ(m->UrovenNastaveni, poOddeleni);

    // Down to the stand there is nothing to find, and the walk makes no record.
    q->Najdi(QStringLiteral("POR"))->SetExportovat(QStringLiteral("ANO"));
    // A plan reflects the query as it was when split, so it is made again after the export
    // changes.
    plan = SplitByObjectLevel(*q);
    ASSERT_EQ(plan.level, poPorost);
    // The accessors that create a missing record would raise this count if the walk used them on
    // the way down.
    const int before = lhc->WholeCount();
    EXPECT_FALSE(FindNextMatchInOddeleni(lhc.get(), plan, acc.get()));
    EXPECT_EQ(lhc->WholeCount(), before);
}

TEST_F(QueryWalk, StandMatchesResumeAndPositionsComeBack)
{
    TOddeleni* o = Compartment(5, true);
    auto q = CompartmentQuery();
    q->Najdi(QStringLiteral("POR"))->SetExportovat(QStringLiteral("ANO"));
    TQueryPlan plan = SplitByObjectLevel(*q);
    ASSERT_EQ(plan.level, poPorost);
    QStringList seen;
    // The search begins at the current stand and leaves a match current, so calling it again
    // without moving on would find the same stand.
    for (auto m = FindNextMatchInOddeleni(lhc.get(), plan, acc.get()); m;) {
        seen << m->DIL + QLatin1Char('/') + m->POR;
        // The caller's advance at the stand level.
        TPorostMN* stands = lhc->DileckdyzJe()->PorostMN();
        const int at = stands->PoradiAktualnihoPrvku();
        // With two stands, at is 0 and the second becomes current; then at is 1, 2 >= 2 ends the
        // loop, and stand "2" stays current for the capture below.
        if (at + 1 >= stands->Count()) break;
        stands->SetAktualniPrvek(stands->Get(at + 1));
        m = FindNextMatchInOddeleni(lhc.get(), plan, acc.get());
    }
    EXPECT_EQ(seen, QStringList({"a/1", "a/2"}));

    // A stored position is made current again; a key that is gone is not.
    TNastaveniODD r;
    // Set before the capture, as it tells how deep the position is to be read.
    r.UrovenNastaveni = poPorost;
    ASSERT_TRUE(CaptureNastaveniODD(o, r));
    EXPECT_EQ(r.POR, QStringLiteral("2"));
    // Moves away from the captured stand, so that the apply has something to restore.
    o->nastavAktualniNaPrvni();
    EXPECT_EQ(lhc->PorostkdyzJe()->GetPropertyStringByName(QStringLiteral("POR")), QStringLiteral("1"));
    EXPECT_TRUE(ApplyNastaveniODD(o, r));
    EXPECT_EQ(lhc->PorostkdyzJe()->GetPropertyStringByName(QStringLiteral("POR")), QStringLiteral("2"));
    TNastaveniODD gone = r;
    gone.POR = QStringLiteral("9");
    EXPECT_FALSE(ApplyNastaveniODD(o, gone));
    TNastaveniODD other = r;
    // A position belongs to one compartment: number 7 is refused on compartment 5 although its
    // other keys exist there.
    other.ODD = 7;
    EXPECT_FALSE(ApplyNastaveniODD(o, other));
    // A position below a level without a current record is not whole.
    TNastaveniODD deep;
    deep.UrovenNastaveni = PoEtaz;
    EXPECT_FALSE(CaptureNastaveniODD(o, deep));
    // The keys above the missing storey are filled in despite the false result. The stand is "1",
    // not the "2" restored earlier, so a refused position does not leave the former one in place.
    EXPECT_EQ(deep.POR, QStringLiteral("1"));
}

}  // namespace
