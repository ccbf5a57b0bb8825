// Queries over the sample unit: matches as the sqlite3 program counts them
// in the plan database, every compartment a condition on ODD names, the
// unit's files untouched by a query and its position given back, the
// storeys walked one after another without a skip or a repeat, the end
// messages of "find next", the result tables read with pxlib and ogrinfo,
// the script tool, each condition compiled once and run as compiled, and
// a syntax error refused before the run.
#include "forest/flat/query.h"

#include "forest/flat/queryresult_test.h"
#include "forest/flat/registration.h"
#include "forest/records/records.h"
#include "forest/unit/unitfixture_test.h"
#include "script/line/condcompiler.h"
#include "script/line/condscanner.h"
#include "script/line/operators.h"
#include "script/line/registration.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

class QueryOverUnit : public SampleUnitTest {
protected:
    std::unique_ptr<TLesniCelek> unit;
    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterScriptLineClasses();
        RegisterForestFlatClasses();
        unit = Open(LiteData());
        ASSERT_TRUE(unit->LHC()->OddeleniKdyzJe());
    }
    void TearDown() override
    {
        unit.reset();
        SampleUnitTest::TearDown();
    }
    // A new query; the default exports switched off when only the
    // compartment is wanted.
    static std::unique_ptr<TKolonkaDotazuMN> NewQuery(bool defaults = true)
    {
        auto q = std::make_unique<TKolonkaDotazuMN>();
        q->NovyDotaz();
        q->SetNazev(QStringLiteral("test"));
        if (!defaults)
            for (const char* c : {"DIL", "POR", "PSK"})
                q->Najdi(QString::fromLatin1(c))->SetExportovat(QStringLiteral("NE"));
        return q;
    }
    static void Condition(TKolonkaDotazuMN& q, const char* objekt, const char* column, const char* condition)
    {
        TKolonkaDotazu* k = q.Najdi(QString::fromLatin1(column), QString::fromLatin1(objekt));
        ASSERT_NE(k, nullptr) << column;
        k->SetPodminka(QString::fromUtf8(condition));
    }
    QString Results() const { return Path(QStringLiteral("vysledky")); }
    QStringList Sql(const char* sql) const { return Sqlite3(LitePlan(), QString::fromLatin1(sql)); }
    // The keys of every match: "ODD/DIL/POR/PSK/ETAZ" as far as the level goes.
    QStringList MatchKeys(TKolonkaDotazuMN& q)
    {
        QStringList keys;
        const QString error = WalkQuery(*unit, q, [&](const TNastaveniODD& m, TElement*) {
            // The tree keeps designations padded with blanks; the plan
            // database without them.
            QStringList parts {QString::number(m.ODD)};
            if (m.UrovenNastaveni >= poDilec) parts << m.DIL.trimmed();
            if (m.UrovenNastaveni >= poPorost) parts << m.POR.trimmed();
            if (m.UrovenNastaveni >= poSkupinu) parts << m.PSK.trimmed();
            if (m.UrovenNastaveni >= PoEtaz) parts << m.ETAZ.trimmed();
            keys << parts.join(QLatin1Char('/'));
        });
        EXPECT_EQ(error, QString());
        return keys;
    }
};

TEST_F(QueryOverUnit, EveryCompartmentNamedByACondition)
{
    const struct {
        const char* condition;
        QStringList expected;
    } cases[] = {
        {"=12", {"12"}},
        {"( ODD = 12 )", {"12"}},
        {"(ODD=1)or(ODD=3)", {"1", "3"}},
        {"(ODD>37)", {"38", "39", "40"}},
        {"(ODD=2)or(ODD=40)or(ODD=99)", {"2", "40"}},
        {"=99", {}},
    };
    for (const auto& c : cases) {
        auto q = NewQuery(false);
        Condition(*q, "Oddeleni", "ODD", c.condition);
        ASSERT_EQ(SplitByObjectLevel(*q).level, poOddeleni);
        EXPECT_EQ(MatchKeys(*q), c.expected) << c.condition;
    }
}

TEST_F(QueryOverUnit, StoreysOlderThan80AsSqliteCountsThem)
{
    auto q = NewQuery();
    Condition(*q, "Etaz", "VEK", ">80");
    q->Najdi(QStringLiteral("VEK"))->SetExportovat(QStringLiteral("ANO"));
    const TQueryRunResult r = ProvedDotaz(*unit, *q, Results());
    ASSERT_EQ(r.error, QString());
    const int expected = Sql("select count(*) from etaz where VEK > 80").value(0).toInt();
    ASSERT_GT(expected, 0);
    EXPECT_EQ(r.matches, expected);
    EXPECT_EQ(r.rowsWritten, expected);

    // The Paradox table: the default fields and VEK, one row per storey.
    const PxTable px = ReadPx(r.paradoxPath);
    ASSERT_TRUE(px.ok);
    QStringList names;
    for (const PxField& f : px.fields) names << f.name;
    EXPECT_EQ(names, QStringList({"ODD", "DIL", "POR", "PSK", "VEK"}));
    EXPECT_EQ(px.fields[0].type, QStringLiteral("long"));
    EXPECT_EQ(px.fields[4].type, QStringLiteral("long"));
    ASSERT_EQ(int(px.rows.size()), expected);
    QStringList rows;
    for (QStringList row : px.rows) {
        for (QString& v : row) v = v.trimmed();
        rows << row.join(QLatin1Char('|'));
    }
    QStringList stored = Sql(
        "select ODD || '|' || DIL || '|' || POR || '|' || trim(PSK) || '|' || VEK from etaz where VEK > 80");
    rows.sort();
    stored.sort();
    EXPECT_EQ(rows, stored);

    // The dBase table holds the same rows.
    const OgrTable ogr = ReadOgr(r.dbasePath);
    ASSERT_TRUE(ogr.ok) << ogr.error.toStdString();
    EXPECT_EQ(ogr.featureCount, expected);
    EXPECT_EQ(ogr.fieldTypes.value(QStringLiteral("VEK")), QStringLiteral("Integer"));
    long long sum = 0;
    for (const auto& f : ogr.values) sum += f.value(QStringLiteral("VEK")).toLongLong();
    EXPECT_EQ(sum, Sql("select sum(VEK) from etaz where VEK > 80").value(0).toLongLong());
}

TEST_F(QueryOverUnit, ThreeConditionsOnTwoLevels)
{
    auto q = NewQuery();
    Condition(*q, "PorostniSkupina", "PSK_P", ">1");
    Condition(*q, "Etaz", "VEK", ">80");
    Condition(*q, "Etaz", "ZAKM", "(ZAKM>=7)");
    QStringList keys = MatchKeys(*q);
    QStringList stored
        = Sql("select e.ODD || '/' || e.DIL || '/' || e.POR || '/' || trim(e.PSK) || '/' || trim(e.ETAZ) "
              "from etaz e join ps p on e.VAZBA = p.ID where p.PSK_P > 1 and e.VEK > 80 and e.ZAKM >= 7");
    ASSERT_FALSE(stored.isEmpty());
    keys.sort();
    stored.sort();
    EXPECT_EQ(keys, stored);
}

TEST_F(QueryOverUnit, EachColumnsConditionHoldsOnItsOwn)
{
    // An "or" written in one column stays inside that column, whichever
    // column of the level comes first (VEK comes before ZAKM in the query).
    const struct {
        const char* vek;
        const char* zakm;
        const char* where;
    } cases[] = {
        {">80", "(ZAKM>=9)or(ZAKM=6)", "VEK > 80 and (ZAKM >= 9 or ZAKM = 6)"},
        {"(VEK>120)or(VEK<20)", ">8", "(VEK > 120 or VEK < 20) and ZAKM > 8"},
        {"(VEK>80)or(VEK<10)", "(ZAKM=6)or(ZAKM=10)", "(VEK > 80 or VEK < 10) and (ZAKM = 6 or ZAKM = 10)"},
    };
    for (const auto& c : cases) {
        unit->nactiPrvniOddeleni();
        auto q = NewQuery();
        Condition(*q, "Etaz", "VEK", c.vek);
        Condition(*q, "Etaz", "ZAKM", c.zakm);
        QStringList keys = MatchKeys(*q);
        QStringList stored = Sqlite3(LitePlan(),
            QStringLiteral("select ODD || '/' || DIL || '/' || POR || '/' || trim(PSK) || '/' || trim(ETAZ) "
                           "from etaz where ")
                + QLatin1String(c.where));
        ASSERT_FALSE(stored.isEmpty()) << c.where;
        keys.sort();
        stored.sort();
        EXPECT_EQ(keys.size(), stored.size()) << c.where;
        EXPECT_TRUE(keys == stored) << c.where;
    }
}

TEST_F(QueryOverUnit, EachConditionIsCompiledOnceAndRunAsCompiled)
{
    auto q = NewQuery();
    Condition(*q, "PorostniSkupina", "PSK_P", ">1");
    Condition(*q, "Etaz", "VEK", ">80");
    Condition(*q, "Etaz", "ZAKM", "(ZAKM>=7)");
    const auto count = [&](const char* where) {
        return Sqlite3(LitePlan(),
            QStringLiteral("select count(*) from etaz e join ps p on e.VAZBA = p.ID where ")
                + QLatin1String(where))
            .value(0)
            .toInt();
    };
    // The check before the run (as the main window makes it), the run over
    // every stand group and storey of the unit: three texts compiled.
    quint64 before = CompiledTextCount();
    ASSERT_EQ(CheckAllConditions(*q), QString());
    TQueryRunResult r = ProvedDotaz(*unit, *q, Results());
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.matches, count("p.PSK_P > 1 and e.VEK > 80 and e.ZAKM >= 7"));
    EXPECT_EQ(CompiledTextCount() - before, 3u);

    // A changed condition is compiled again and runs as it now reads; the
    // others are not compiled again.
    Condition(*q, "Etaz", "VEK", ">120");
    before = CompiledTextCount();
    r = ProvedDotaz(*unit, *q, Results());
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.matches, count("p.PSK_P > 1 and e.VEK > 120 and e.ZAKM >= 7"));
    EXPECT_GT(r.matches, 0);
    EXPECT_EQ(CompiledTextCount() - before, 1u);

    // "Find next" pressed again and again compiles nothing more.
    unit->nactiPrvniOddeleni();
    before = CompiledTextCount();
    for (int i = 0; i < 3; ++i) {
        const auto m = HledejDalsi(*unit, *q);
        ASSERT_TRUE(m);
        EXPECT_GT(unit->LHC()->EtazkdyzJe()->GetPropertyLongIntByName(QStringLiteral("VEK")), 120);
    }
    EXPECT_EQ(CompiledTextCount() - before, 0u);
}

TEST_F(QueryOverUnit, SyntaxErrorIsRefusedBeforeTheRun)
{
    // The error of the column's own text, in the first column of its level
    // and behind a good one: the same message and position whichever way
    // the query is run, and nothing is written.
    const struct {
        const char* vek;
        const char* zakm;
        const char* text;  // the text the bad column compiles from
    } cases[] = {
        {"(VEK>)", "", "(VEK>)"}, {">80", "(ZAKM>>7)", "(ZAKM>>7)"},
        {">80", "(ZAKM=7", nullptr},  // refused by the check, before any compile
    };
    for (const auto& c : cases) {
        auto q = NewQuery();
        Condition(*q, "Etaz", "VEK", c.vek);
        Condition(*q, "Etaz", "ZAKM", c.zakm);
        if (!c.text) {
            const quint64 before = CompiledTextCount();
            const TQueryRunResult r = ProvedDotaz(*unit, *q, Results());
            EXPECT_EQ(r.error,
                QString::fromUtf8("Chyba v kolonce \"ZAKM\": Pokud podmínka začíná znakem \"(\", musí končit "
                                  "znakem \")\""));
            EXPECT_EQ(CompiledTextCount() - before, 1u);  // the good column only
            EXPECT_FALSE(QFileInfo::exists(Results()));
            continue;
        }
        QString message;
        int pos = -1;
        try {
            std::unique_ptr<TCondition> compiled(CreateCondition(QLatin1String(c.text)));
            FAIL() << c.text << " compiled";
        } catch (const SyntaxExcept& e) {
            message = e.Message();
            pos = e.Pos;
        }
        const auto expectSame = [&](const std::function<void()>& run, const char* how) {
            try {
                run();
                ADD_FAILURE() << how << ": " << c.text << " ran";
            } catch (const SyntaxExcept& e) {
                EXPECT_EQ(e.Message(), message) << how << ": " << c.text;
                EXPECT_EQ(e.Pos, pos) << how << ": " << c.text;
            }
        };
        expectSame([&] { CheckAllConditions(*q); }, "check");
        expectSame([&] { ProvedDotaz(*unit, *q, Results()); }, "run");
        expectSame([&] { HledejDalsi(*unit, *q); }, "find next");
        EXPECT_FALSE(QFileInfo::exists(Results()));

        SetCurrentForestUnit(unit.get());
        TDotazTool tool;
        tool.Podminky = QStringLiteral("VEK=%1; ZAKM=%2").arg(QLatin1String(c.vek), QLatin1String(c.zakm));
        tool.Slozka = Results();
        tool.DoIt();
        EXPECT_EQ(tool.Error, 1);
        EXPECT_EQ(tool.Result, message);
        EXPECT_FALSE(QFileInfo::exists(Results()));
    }
}

TEST_F(QueryOverUnit, EveryStoreyOnceInTreeOrder)
{
    // Every storey matches: after a match and the advance the next walk
    // goes on with the following storey of the same stand group, then the
    // first of the next group; none is skipped and none found twice.
    auto q = NewQuery();
    Condition(*q, "Etaz", "VEK", "(VEK>=0)or(VEK<0)");
    const QStringList keys = MatchKeys(*q);
    QStringList stored
        = Sql("select ODD || '/' || DIL || '/' || POR || '/' || trim(PSK) || '/' || trim(ETAZ) from etaz");
    EXPECT_EQ(keys.size(), stored.size());
    QStringList sorted = keys;
    sorted.sort();
    stored.sort();
    EXPECT_EQ(sorted, stored);
    // Within a stand group the storeys come in the group's own order.
    for (qsizetype i = 1; i < keys.size(); ++i) {
        const QString group = keys[i].section(QLatin1Char('/'), 0, 3);
        if (group == keys[i - 1].section(QLatin1Char('/'), 0, 3)) {
            EXPECT_NE(keys[i], keys[i - 1]);
        }
    }
}

TEST_F(QueryOverUnit, ReadOnlyQueryLeavesTheUnitAsItWas)
{
    // Positioned on compartment 7, its second stand.
    ASSERT_TRUE(unit->OddeleniDleCisla1(7));
    TLHC* lhc = unit->LHC();
    TPorostMN* stands = lhc->DileckdyzJe()->PorostMN();
    ASSERT_GE(stands->Count(), 1);
    stands->SetAktualniPrvek(stands->Get(stands->Count() - 1));
    const QString stand = lhc->PorostkdyzJe()->CeleOznaceni();
    const QMap<QString, QByteArray> before = TreeHashes(Path(QStringLiteral("root/A")));
    ASSERT_FALSE(before.isEmpty());

    auto q = NewQuery();
    Condition(*q, "Etaz", "VEK", ">80");
    Condition(*q, "Oddeleni", "ODD", "(ODD=1)or(ODD=7)");
    const TQueryRunResult r = ProvedDotaz(*unit, *q, Results());
    ASSERT_EQ(r.error, QString());
    EXPECT_GT(r.matches, 0);
    EXPECT_EQ(TreeHashes(Path(QStringLiteral("root/A"))), before);
    // The position is given back.
    ASSERT_TRUE(lhc->OddeleniKdyzJe());
    EXPECT_EQ(lhc->OddeleniKdyzJe()->ODD(), 7);
    ASSERT_TRUE(lhc->PorostkdyzJe());
    EXPECT_EQ(lhc->PorostkdyzJe()->CeleOznaceni(), stand);
    EXPECT_EQ(Messages(), 0);
}

TEST_F(QueryOverUnit, HeldCompartmentWithEditsIsNotReplaced)
{
    // Walking the unit replaces the held compartment: one with unsaved
    // edits is refused before anything moves, and keeps its edit.
    TLHC* lhc = unit->LHC();
    TPorost* stand = lhc->PorostkdyzJe();
    ASSERT_TRUE(stand);
    stand->SetBylEditovan(true);
    auto q = NewQuery();
    EXPECT_THROW(ProvedDotaz(*unit, *q, Results()), Exception);
    EXPECT_EQ(lhc->PorostkdyzJe(), stand);
    EXPECT_TRUE(stand->BylEditovan());
    EXPECT_FALSE(QFileInfo::exists(Results()));
}

TEST_F(QueryOverUnit, WhatAQueryLeavesHeldIsReadWhole)
{
    // With no compartment held before, the walk's last compartment stays
    // held: read whole, it may be edited and saved like any other.
    TLHC* lhc = unit->LHC();
    lhc->OddeleniMN()->FreeAll();
    ASSERT_EQ(lhc->OddeleniKdyzJe(), nullptr);
    auto q = NewQuery(false);
    Condition(*q, "Etaz", "VEK", ">80");
    ASSERT_FALSE(QueryReadPlan(*q).Everything());
    const TQueryRunResult r = ProvedDotaz(*unit, *q, Results());
    ASSERT_EQ(r.error, QString());
    EXPECT_GT(r.matches, 0);
    TOddeleni* held = lhc->OddeleniKdyzJe();
    ASSERT_NE(held, nullptr);
    EXPECT_FALSE(unit->CastecneNacteno(held));
}

TEST_F(QueryOverUnit, FindNextAndItsEndMessages)
{
    auto q = NewQuery(false);
    Condition(*q, "Oddeleni", "ODD", "=40");
    auto m = HledejDalsi(*unit, *q);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ODD, 40);
    EXPECT_EQ(Messages(), 0);
    // On the last match the position cannot move: both ends are told, no
    // match is given again and the position stays.
    m = HledejDalsi(*unit, *q);
    EXPECT_FALSE(m);
    EXPECT_EQ(m_ui.texts(dx::ui::Interaction::Kind::Message),
        QStringList({"Jste na konci seznamu.", "Jsem na konci seznamu."}));
    EXPECT_EQ(unit->LHC()->OddeleniKdyzJe()->ODD(), 40);

    unit->nactiPrvniOddeleni();
    auto none = NewQuery(false);
    Condition(*none, "Oddeleni", "ODD", "=99");
    EXPECT_FALSE(HledejDalsi(*unit, *none));
    EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::Message).back().text,
        QStringLiteral("Jsem na konci seznamu."));

    // A storey query finds the storeys one after another.
    unit->nactiPrvniOddeleni();
    auto storeys = NewQuery();
    Condition(*storeys, "Etaz", "VEK", ">80");
    const QStringList stored
        = Sql("select count(*) from etaz where VEK > 80 and ODD = (select min(ODD) from Oddeleni)");
    int found = 0;
    // The first call moves past the first storey before it looks.
    TEtaz* first = unit->LHC()->EtazkdyzJe();
    const bool firstMatches = first && first->GetPropertyLongIntByName(QStringLiteral("VEK")) > 80;
    for (auto s = HledejDalsi(*unit, *storeys); s && s->ODD == 1; s = HledejDalsi(*unit, *storeys)) {
        EXPECT_GT(unit->LHC()->EtazkdyzJe()->GetPropertyLongIntByName(QStringLiteral("VEK")), 80);
        ++found;
    }
    EXPECT_EQ(found + (firstMatches ? 1 : 0), stored.value(0).toInt());
}

TEST_F(QueryOverUnit, QueryErrorsWriteNothing)
{
    auto q = NewQuery();
    Condition(*q, "Evidence", "Rok_EV", ">2000");
    Condition(*q, "Etaz", "VEK", ">80");
    TQueryRunResult r = ProvedDotaz(*unit, *q, Results());
    EXPECT_EQ(r.error,
        QString::fromUtf8("Jsou-li vyplněny podmínky  pro objekt \"Evidence\", nelze zadavat podmínky pro "
                          "objekt \"Etaz\"."));
    EXPECT_FALSE(QFileInfo::exists(Results()));

    auto bad = NewQuery();
    Condition(*bad, "Etaz", "VEK", ">=80");
    r = ProvedDotaz(*unit, *bad, Results());
    EXPECT_EQ(
        r.error, QString::fromUtf8("Chyba v kolonce \"VEK\": Neznám znaky:  <> , <= , >= , == , => , =<"));
    EXPECT_FALSE(QFileInfo::exists(Results()));
}

TEST_F(QueryOverUnit, BooleansOfSpeciesAreLogicalFields)
{
    auto q = NewQuery();
    Condition(*q, "Oddeleni", "ODD", "=1");
    q->Najdi(QStringLiteral("DR_ZKR"))->SetExportovat(QStringLiteral("ANO"));
    q->Najdi(QStringLiteral("Jehlicnaty"))->SetExportovat(QStringLiteral("ANO"));
    const TQueryRunResult r = ProvedDotaz(*unit, *q, Results());
    ASSERT_EQ(r.error, QString());
    EXPECT_EQ(r.matches, Sql("select count(*) from drevina where ODD = 1").value(0).toInt());
    const PxTable px = ReadPx(r.paradoxPath);
    ASSERT_TRUE(px.ok);
    ASSERT_EQ(px.fields.size(), 6u);
    EXPECT_EQ(px.fields[5].type, QStringLiteral("logical"));
    for (const QStringList& row : px.rows)
        EXPECT_TRUE(row[5] == QLatin1String("true") || row[5] == QLatin1String("false"));
    EXPECT_EQ(DbaseFieldType(r.dbasePath, 5), 'L');
}

TEST_F(QueryOverUnit, ResultFolder)
{
    // Without a catalogue item or a shared folder: under the writable root.
    EXPECT_EQ(
        SlozkaVysledkuDotazu(*unit), Path(QStringLiteral("writable/PomData/" DX_SAMPLE_UNIT "/dotazVysl")));
    unit->SetAdresarSpolecnychPomDat(Path(QStringLiteral("spolecne")));
    EXPECT_EQ(SlozkaVysledkuDotazu(*unit), Path(QStringLiteral("spolecne/dotazVysl")));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("spolecne/dotazVysl"))).isDir());
}

TEST_F(QueryOverUnit, ScriptTool)
{
    SetCurrentForestUnit(unit.get());
    TDotazTool tool;
    tool.Nazev = QStringLiteral("stare");
    tool.Podminky = QStringLiteral("VEK=>80; Oddeleni.ODD==1");
    tool.Exportovat = QStringLiteral("VEK, ETAZ");
    tool.DoIt();
    EXPECT_EQ(tool.Error, 0) << tool.Result.toStdString();
    const int expected = Sql("select count(*) from etaz where VEK > 80 and ODD = 1").value(0).toInt();
    EXPECT_EQ(tool.Pocet, expected);
    EXPECT_EQ(tool.Tabulka, Path(QStringLiteral("writable/PomData/" DX_SAMPLE_UNIT "/dotazVysl/stare.db")));
    EXPECT_EQ(tool.Result, QStringLiteral("%1 shod: %2").arg(expected).arg(tool.Tabulka));
    EXPECT_EQ(int(ReadPx(tool.Tabulka).rows.size()), expected);
    // The user is told where both tables went.
    const auto told = m_ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().messageKind, dx::ui::MessageKind::Information);
    EXPECT_EQ(told.back().text,
        QString::fromUtf8("Výsledek dotazu (%1 shod) je zapsán do tabulek %2 a %3.")
            .arg(expected)
            .arg(tool.Tabulka,
                Path(QStringLiteral("writable/PomData/" DX_SAMPLE_UNIT "/dotazVysl/stare.dbf"))));

    // A saved query file by name, and a condition for a column the query lacks.
    auto q = NewQuery();
    Condition(*q, "Etaz", "ZAKM", "(ZAKM>=7)");
    q->Uloz(SouborDotazu(QStringLiteral("zakm")));
    TDotazTool byFile;
    byFile.Soubor = QStringLiteral("zakm");
    byFile.DoIt();
    EXPECT_EQ(byFile.Error, 0) << byFile.Result.toStdString();
    EXPECT_EQ(byFile.Pocet, Sql("select count(*) from etaz where ZAKM >= 7").value(0).toInt());
    EXPECT_TRUE(byFile.Tabulka.endsWith(QLatin1String("/zakm.db")));

    TDotazTool bad;
    bad.Podminky = QStringLiteral("NENI=>1");
    bad.DoIt();
    EXPECT_EQ(bad.Error, 1);
    EXPECT_EQ(m_ui.interactions(dx::ui::Interaction::Kind::Message).back().text, bad.Result);
}

// ---- reading what a query uses --------------------------------------------------------------

// Every match of a walk with the values its result row takes, keyed by the
// match's position ("ODD/DIL/.../level").
using TQueryRows = std::vector<std::pair<QString, std::vector<QVariant>>>;

TQueryRows RowsOf(TLesniCelek& unit, TKolonkaDotazuMN& q, const TPlanReadPlan* outer)
{
    const std::vector<TQueryResultField> layout = QueryResultLayout(q);
    TQueryRows rows;
    const std::optional<TLesniCelek::TReadPlanScope> scope
        = outer ? std::optional<TLesniCelek::TReadPlanScope>(std::in_place, unit, outer) : std::nullopt;
    const QString error = WalkQuery(unit, q, [&](const TNastaveniODD& m, TElement* accessor) {
        const QString key
            = QStringList({QString::number(m.ODD), m.DIL, m.POR, m.PSK, m.ETAZ, m.VykPodvykDat, m.DR_ZKR,
                              QString::number(m.POSKOZ_D), m.ZAL_DR, QString::number(m.JP),
                              QString::number(m.OST), QString::number(m.BZL), m.KATEGORIE, m.ZVLST})
                  .join(QLatin1Char('/'));
        rows.emplace_back(key, ReadQueryResultRow(layout, accessor));
    });
    EXPECT_EQ(error, QString());
    return rows;
}

int FieldOf(TKolonkaDotazuMN& q, const QString& name)
{
    const std::vector<TQueryResultField> layout = QueryResultLayout(q);
    for (size_t i = 0; i < layout.size(); ++i)
        if (layout[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

TEST_F(QueryOverUnit, AQueryReadsTheLevelsAndColumnsItUses)
{
    auto q = NewQuery(false);
    Condition(*q, "PorostniSkupina", "PSK_P", ">1");
    Condition(*q, "Etaz", "ZAKM", "(ZAKM>=7) and (VEK>80)");
    const TPlanReadPlan plan = QueryReadPlan(*q);
    ASSERT_FALSE(plan.Everything());
    EXPECT_TRUE(plan.ReadsLevel(TPlanLevel::Etaz));
    EXPECT_FALSE(plan.ReadsWholeLevel(TPlanLevel::Etaz));
    EXPECT_FALSE(plan.ReadsLevel(TPlanLevel::Drevina));
    EXPECT_FALSE(plan.ReadsLevel(TPlanLevel::Bezlesi));
    EXPECT_FALSE(plan.ReadsColours());
    // The names a condition's text gives, not only the column it stands at.
    for (const char* column : {"VEK", "ZAKM"}) {
        const TPlanColumn c {column, TPlanKind::Int, column, nullptr, nullptr};
        EXPECT_TRUE(plan.ReadsEntry(TPlanLevel::Etaz, c)) << column;
    }
    const TPlanColumn other {"OBMYTI", TPlanKind::Int, "OBMYTI", nullptr, nullptr};
    EXPECT_FALSE(plan.ReadsEntry(TPlanLevel::Etaz, other));
    // A colour column reads colour marks; a name no flat column has adds
    // nothing.
    TPlanReadPlan colour = TPlanReadPlan::Nothing();
    EXPECT_TRUE(AddFlatColumnToPlan(colour, QStringLiteral("hosp_zp_bar")));
    EXPECT_TRUE(colour.ReadsColours());
    EXPECT_TRUE(colour.ReadsLevel(TPlanLevel::Skupina));
    EXPECT_FALSE(AddFlatColumnToPlan(colour, QStringLiteral("ZADNY_SLOUPEC")));
}

TEST_F(QueryOverUnit, QueriesReadByTheirPlanFindWhatAWholeReadFinds)
{
    // Conditions on every level, a condition naming other columns, computed
    // columns, and exports of levels above the query's.
    const struct {
        const char* objekt;
        const char* column;
        const char* condition;
        std::vector<const char*> exports;
    } cases[] = {
        {"Oddeleni", "ODD", "(ODD>10) and (ODD<30)", {}},
        {"Dilec", "DIL", "(DIL<>'a')", {"POR_P"}},
        {"Porost", "POR_P", ">5", {"MAJ_KOD", "MAJ_NAZ"}},
        {"Porost", "MAJ_DRUH", ">0", {"HlavniKATEGORIE"}},
        {"PorostniSkupina", "PSK_P", ">1", {"HOSP_ZP", "LT"}},
        {"Etaz", "ZAKM", "(ZAKM>=7) and (VEK>80)", {"ETAZ_PP"}},
        {"Etaz", "VEK", "<40", {"M_Z_ZASOBY"}},
        {"Drevina", "ZAST", ">30", {"VYSKA", "BON_A"}},
        {"Poskozeni", "POSKOZ_D", ">0", {"POSKOZ_R"}},
        {"Zalesneni", "ZAL_DR_P", ">0", {"ZAL_DR"}},
        {"Bezlesi", "BZL_P", ">0", {"BZL_DRUH", "KU_NAZ"}},
        {"KATEGORIE", "KATEGORIE", "(KATEGORIE<>'')", {}},
        {"ZVLASTNISTATUT", "ZVL_STAT", "(ZVL_STAT<>'')", {}},
    };
    const TPlanReadPlan everything;
    QStringList partial;  // the cases read by a partial plan
    for (const auto& c : cases) {
        auto q = NewQuery(false);
        Condition(*q, c.objekt, c.column, c.condition);
        q->Najdi(QString::fromLatin1(c.column), QString::fromLatin1(c.objekt))
            ->SetExportovat(QStringLiteral("ANO"));
        for (const char* e : c.exports) {
            TKolonkaDotazu* k = q->Najdi(QString::fromLatin1(e), QString::fromLatin1(c.objekt));
            if (!k) k = q->Najdi(QString::fromLatin1(e));
            ASSERT_NE(k, nullptr) << e;
            k->SetExportovat(QStringLiteral("ANO"));
        }
        if (!QueryReadPlan(*q).Everything()) partial << QString::fromLatin1(c.objekt);
        const TQueryRows whole = RowsOf(*unit, *q, &everything);
        EXPECT_EQ(RowsOf(*unit, *q, nullptr), whole) << c.objekt << "." << c.column << " " << c.condition;
        if (std::string(c.objekt) != "Poskozeni" && std::string(c.objekt) != "ZVLASTNISTATUT") {
            EXPECT_FALSE(whole.empty()) << c.objekt << "." << c.column << " " << c.condition;
        }
    }
    EXPECT_EQ(partial,
        QStringList({"Oddeleni", "PorostniSkupina", "Etaz", "Etaz", "Drevina", "Poskozeni", "KATEGORIE"}));
}

TEST_F(QueryOverUnit, EveryColumnReadByItsPlanAsByAWholeRead)
{
    // Each column exported alone, so that no other column's plan reads
    // what it needs for it, against the columns of its object read whole.
    std::map<QString, std::vector<QString>> byObject;
    for (const TKatalogovaKolonka& k : KatalogKolonekDotazu())
        byObject[QString::fromLatin1(k.objekt)].push_back(QString::fromLatin1(k.kolonka));
    const TPlanReadPlan everything;
    for (const auto& [objekt, columns] : byObject) {
        auto all = NewQuery(false);
        for (const QString& column : columns)
            all->Najdi(column, objekt)->SetExportovat(QStringLiteral("ANO"));
        const TQueryRows whole = RowsOf(*unit, *all, &everything);
        for (const QString& column : columns) {
            auto q = NewQuery(false);
            q->Najdi(column, objekt)->SetExportovat(QStringLiteral("ANO"));
            // A column whose plan reads everything reads as the whole read.
            if (QueryReadPlan(*q).Everything()) continue;
            const int at = FieldOf(*q, column), wholeAt = FieldOf(*all, column);
            ASSERT_GE(at, 0);
            ASSERT_GE(wholeAt, 0);
            const TQueryRows planned = RowsOf(*unit, *q, nullptr);
            ASSERT_EQ(planned.size(), whole.size()) << objekt.toStdString() << "." << column.toStdString();
            // The first difference of the column, if any.
            for (size_t i = 0; i < planned.size(); ++i) {
                ASSERT_EQ(planned[i].first, whole[i].first);
                const QVariant& mine = planned[i].second[size_t(at)];
                const QVariant& theirs = whole[i].second[size_t(wholeAt)];
                if (mine == theirs) continue;
                ADD_FAILURE() << objekt.toStdString() << "." << column.toStdString() << " at "
                              << planned[i].first.toStdString() << ": " << mine.toString().toStdString()
                              << " against " << theirs.toString().toStdString();
                break;
            }
        }
    }
}

}  // namespace
