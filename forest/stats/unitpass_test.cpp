// The unit's statistics pass (TLesniCelek::ProvedVypocty and companions)
// over copies of the sample unit: the progress texts of a compartment, the
// sets it fills or leaves alone by their switches and by the unit's kind,
// two passes against one, and the tables UlozVypocty writes for each kind,
// read back with ogrinfo and pxlib.
#include "forest/stats/unitpass.h"

#include "core/model/properties.h"
#include "forest/stats/ageclasses.h"
#include "forest/stats/categorylists.h"
#include "forest/stats/registration.h"
#include "forest/stats/seedstands.h"
#include "forest/stats/sitestats.h"
#include "forest/stats/statistics.h"
#include "forest/stats/stattables_test.h"
#include "forest/unit/unitfixture_test.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace {

class UnitPass : public SampleUnitTest {
protected:
    QStringList m_texts;

    void SetUp() override
    {
        SampleUnitTest::SetUp();
        RegisterForestStatsClasses();
    }
    std::unique_ptr<TLesniCelek> OpenWatched(const QString& data)
    {
        auto u = Open(data);
        u->infoEdit = [this](const QString& text) { m_texts << text; };
        return u;
    }
    static TStatistikaMN* Set(TLesniCelek& u, const QString& property)
    {
        return dynamic_cast<TStatistikaMN*>(u.StatistickaMnozina(property));
    }
    static void SwitchOn(TLesniCelek& u, const QStringList& properties)
    {
        for (const QString& p : properties) {
            TStatistikaMN* set = Set(u, p);
            ASSERT_TRUE(set) << p.toStdString();
            if (auto* ktg = dynamic_cast<TEtazeDleKtgHSMN*>(set)) {
                ktg->SetProvadetVypocetEt(true);
                ktg->SetProvadetVypocetSum(true);
            }
            set->ProvadetVypocet = true;
        }
    }
    // Every item of the set with every published value but references.
    static std::string Snapshot(TLesniCelek& u, const QString& property)
    {
        QStringList out;
        TLesniMnozina* set = u.StatistickaMnozinaKdyzJe(property);
        if (!set) return {};
        for (int i = 0; i < set->Count(); ++i) {
            TElement* item = set->Get(i);
            QStringList values;
            for (int k = 0; k < GetPublishedPropCount(item); ++k) {
                const TTypeKind kind = GetPublishedPropKind(item, k);
                if (kind == tkClass || kind == tkPointer || kind == tkMethod) continue;
                // The element's own number differs from set to set.
                if (GetPublishedPropName(item, k) == QLatin1String("ID")) continue;
                values << GetPublishedPropName(item, k) + QLatin1Char('=')
                        + GetPublishedPropTextByIndex(item, k);
            }
            out << values.join(QLatin1Char(';'));
        }
        return out.join(QLatin1Char('\n')).toStdString();
    }
    QStringList Errors() const
    {
        QStringList out;
        for (const auto& i : m_ui.interactions(dx::ui::Interaction::Kind::Message))
            if (i.messageKind != dx::ui::MessageKind::Information) out << i.text;
        return out;
    }
    // The compartment numbers named by the pass's progress texts, in order
    // of first appearance.
    QStringList PassedCompartments() const
    {
        QStringList numbers;
        const QString prefix = QString::fromUtf8("Zpracovávám oddělení ");
        for (const QString& t : m_texts) {
            if (!t.startsWith(prefix)) continue;
            const QString n = t.mid(prefix.size()).section(QLatin1Char(' '), 0, 0);
            if (!numbers.contains(n)) numbers << n;
        }
        return numbers;
    }
};

// The step texts of one compartment, in order: the 57 steps that show one
// (steps 23 and 30 to 33 show none), the sets' own texts not among them
// while every set is switched off.
TEST_F(UnitPass, ProgressTextsOfACompartment)
{
    auto u = OpenWatched(LiteData());
    TOddeleni* c = u->LHC()->OddeleniKdyzJe();
    ASSERT_TRUE(c);
    c->SetODD(12);
    m_texts.clear();
    u->AddOddeleniToStatistics();
    ASSERT_EQ(m_texts.size(), 57) << m_texts.join('\n').toStdString();
    const QString p = QString::fromUtf8("Zpracovávám oddělení 12");
    struct Case {
        int index;  // among the texts shown, from 0
        const char* after;
    };
    const Case cases[] = {
        {0, " do tabulky OddOrgUr.db"},
        {1, " do tabulky CHS_LT.db"},
        {2, " do tabulky CHS_LT.db"},
        {14, " do  PlochyVEK_Vyska "},
        {16, " do tabulky ttt8.db"},
        {21, " do tabulky CilHS.db"},
        {22, " do tabulky CilHSDr.db"},  // step 24: step 23 shows nothing
        {27, " do tabulky LViceEtazStup1.db"},
        {28, " do tabulky LSeznDrevinHmotn.db"},  // step 34: steps 30 to 33 show nothing
        {39, " do tabulky PlanovaneProrezavkyNal1 "},
        {45, " do tabulky UkolyTV "},
        {49, " do tabulky UkolyZalesneni"},
        {50, " do tabulky KubTezDr"},
        {56, " do tabulky SkOchrPrir.db"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(m_texts.value(k.index), p + QString::fromUtf8(k.after)) << "text " << k.index;
    // Every set of a step was made, and none of them added anything.
    for (const QString& name : StatisticSetProperties()) {
        if (name == QLatin1String("UznanePorostyMN")) {
            EXPECT_EQ(u->StatistickaMnozinaKdyzJe(name), nullptr);
            continue;
        }
        ASSERT_TRUE(u->StatistickaMnozinaKdyzJe(name)) << name.toStdString();
    }
    // Without a held compartment nothing is shown or added.
    u->LHC()->OddeleniMN()->FreeAll();
    m_texts.clear();
    u->AddOddeleniToStatistics();
    EXPECT_TRUE(m_texts.isEmpty());
}

// With every set switched off the pass still reads every compartment of
// the unit (each is named by its texts) and every set stays empty.
TEST_F(UnitPass, EverySwitchOffReadsEveryCompartmentAndFillsNothing)
{
    auto u = OpenWatched(LiteData());
    const int held = u->LHC()->Oddeleni()->ODD();
    m_texts.clear();
    u->ProvedVypocty();
    EXPECT_EQ(
        PassedCompartments(), Sqlite3(LitePlan(), QStringLiteral("select ODD from Oddeleni order by ODD")));
    // Each set as a fresh one is (some are made with a row per class).
    TLesniCelek fresh;
    int made = 0;
    for (const QString& name : StatisticSetProperties()) {
        if (!u->StatistickaMnozinaKdyzJe(name)) continue;
        ++made;
        fresh.StatistickaMnozina(name);
        EXPECT_EQ(Snapshot(*u, name), Snapshot(fresh, name)) << name.toStdString();
    }
    EXPECT_EQ(made, 62);
    EXPECT_EQ(u->LHC()->Oddeleni()->ODD(), held);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// A unit kept in the exchange files or in LHP 160 files has no folder for
// result tables: no compartment is counted by the pass, nothing is written.
TEST_F(UnitPass, KindsWithoutTablesCountNoCompartment)
{
    for (const bool lhp160 : {false, true}) {
        SCOPED_TRACE(lhp160 ? "LHP 160" : "exchange files");
        const QString data = lhp160 ? Copy160(QStringLiteral("G")) : CopyFst(QStringLiteral("F"));
        auto u = OpenWatched(data);
        SwitchOn(*u, {QStringLiteral("PlochyVEK_STMN"), QStringLiteral("OddeleniPoOrgUrovnichMN")});
        const auto before = TreeHashes(Path(QStringLiteral("root")));
        m_texts.clear();
        u->ProvedVypocty();
        EXPECT_TRUE(PassedCompartments().isEmpty()) << m_texts.join('\n').toStdString();
        TLesniCelek fresh;
        for (const QString& name :
            {QStringLiteral("PlochyVEK_STMN"), QStringLiteral("OddeleniPoOrgUrovnichMN")}) {
            fresh.StatistickaMnozina(name);
            EXPECT_EQ(Snapshot(*u, name), Snapshot(fresh, name)) << name.toStdString();
        }
        // The save shows its texts and writes nothing, anywhere.
        m_texts.clear();
        u->UlozVypocty();
        EXPECT_EQ(m_texts.size(), 122);
        EXPECT_EQ(TreeHashes(Path(QStringLiteral("root"))), before);
    }
}

// The sets a pass fills, the six that smazVypocty keeps among them.
const QStringList kPassSets {QStringLiteral("OddeleniPoOrgUrovnichMN"), QStringLiteral("PlochyVEK_STMN"),
    QStringLiteral("PlochyObmytObnDobaMN"), QStringLiteral("VybLHPBolvekMN"),
    QStringLiteral("VybLHPBolvekDrevinyMN"), QStringLiteral("LDuvodyTezbyVsechnyMN"),
    QStringLiteral("LDuvodyTezbyPod80letMN"), QStringLiteral("LDuvodyTezbyVetsi1HaMN"),
    QStringLiteral("LUkolyZalesneni"), QStringLiteral("LEtazeDleKtgHSMN"),
    QStringLiteral("PlochyLesnichTypuKelmarekMN"), QStringLiteral("PlochyCilHSDrevMN"),
    QStringLiteral("LProbirkaDo40"), QStringLiteral("KategPorMN")};

// A second pass gives the totals of the first, with or without smazVypocty
// between them (the sets it keeps included); the switches stay on.
TEST_F(UnitPass, TwoPassesGiveTheTotalsOfOne)
{
    auto u = OpenWatched(LiteData());
    SwitchOn(*u, kPassSets);
    u->ProvedVypocty();
    std::map<QString, std::string> first;
    int filled = 0;
    TLesniCelek fresh;
    for (const QString& name : kPassSets) {
        first[name] = Snapshot(*u, name);
        fresh.StatistickaMnozina(name);
        if (first[name] != Snapshot(fresh, name)) ++filled;
    }
    // Enough of them hold something for the comparison to mean anything.
    EXPECT_GE(filled, 10);
    ASSERT_FALSE(first[QStringLiteral("LDuvodyTezbyVsechnyMN")].empty());
    ASSERT_FALSE(first[QStringLiteral("OddeleniPoOrgUrovnichMN")].empty());

    u->ProvedVypocty();
    for (const QString& name : kPassSets) {
        EXPECT_EQ(Snapshot(*u, name), first[name]) << name.toStdString();
        EXPECT_TRUE(Set(*u, name)->ProvadetVypocet) << name.toStdString();
    }
    auto* ktg = dynamic_cast<TEtazeDleKtgHSMN*>(Set(*u, QStringLiteral("LEtazeDleKtgHSMN")));
    EXPECT_TRUE(ktg->ProvadetVypocetEt() && ktg->ProvadetVypocetSum());

    // smazVypocty frees all but six; the freed come back switched off.
    u->smazVypocty();
    EXPECT_EQ(u->StatistickaMnozinaKdyzJe(QStringLiteral("OddeleniPoOrgUrovnichMN")), nullptr);
    EXPECT_EQ(Snapshot(*u, QStringLiteral("LDuvodyTezbyVsechnyMN")),
        first[QStringLiteral("LDuvodyTezbyVsechnyMN")]);
    SwitchOn(*u, kPassSets);
    u->ProvedVypocty();
    for (const QString& name : kPassSets) EXPECT_EQ(Snapshot(*u, name), first[name]) << name.toStdString();
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

// The seed stands: fed only by their own pass, which also starts anew.
TEST_F(UnitPass, SeedStandPassTwiceGivesOnePass)
{
    auto u = OpenWatched(LiteData());
    SwitchOn(*u, {QStringLiteral("UznanePorostyMN"), QStringLiteral("PlochyVEK_STMN")});
    const auto* seed = dynamic_cast<TUznanePorostyMN*>(Set(*u, QStringLiteral("UznanePorostyMN")));
    for (const bool tiskAB : {true, false}) {
        SCOPED_TRACE(tiskAB ? "A and B" : "C");
        m_texts.clear();
        u->provedVypoctyProUznanePorosty(tiskAB);
        const std::string once = Snapshot(*u, QStringLiteral("UznanePorostyMN"));
        EXPECT_EQ(PassedCompartments(),
            Sqlite3(LitePlan(), QStringLiteral("select ODD from Oddeleni order by ODD")));
        // Each compartment's text names the seed stands.
        const QStringList steps = m_texts.filter(QString::fromUtf8("Zpracovávám oddělení "));
        ASSERT_FALSE(steps.isEmpty());
        for (const QString& t : steps)
            EXPECT_TRUE(t.endsWith(QStringLiteral(" do uznanych porostu "))) << t.toStdString();
        u->provedVypoctyProUznanePorosty(tiskAB);
        EXPECT_EQ(Snapshot(*u, QStringLiteral("UznanePorostyMN")), once);
        seed
            = dynamic_cast<TUznanePorostyMN*>(u->StatistickaMnozinaKdyzJe(QStringLiteral("UznanePorostyMN")));
        ASSERT_TRUE(seed);
        EXPECT_EQ(seed->TiskAB, tiskAB);
        // Only the seed stands were fed.
        TLesniCelek fresh;
        fresh.StatistickaMnozina(QStringLiteral("PlochyVEK_STMN"));
        EXPECT_EQ(Snapshot(*u, QStringLiteral("PlochyVEK_STMN")),
            Snapshot(fresh, QStringLiteral("PlochyVEK_STMN")));
    }
}

// The save by the unit's kind: which files, in which format, with every
// row's two texts shown whether it writes or not.
TEST_F(UnitPass, SavedFilesByKind)
{
    struct Case {
        const char* name;
        int kind;  // 0 SQLite, 1 the 1998 Paradox set, 2 the older Paradox set
        QStringList files;
    };
    const Case cases[] = {
        {"SQLite", 0, {"OddOrgUr.cpg", "OddOrgUr.dbf", "PlochyOLH.cpg", "PlochyOLH.dbf"}},
        {"Paradox 1998", 1, {"OddOrgUr.db", "OddOrgUr.PX", "PlochyOLH.db", "PlochyOLH.PX"}},
        // PlochyOLH is not among the older set's tables.
        {"Paradox 1997", 2, {"OddOrgUr.db", "OddOrgUr.PX"}},
    };
    std::map<QString, TReadTable> byKind;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString name = QStringLiteral("S") + QString::number(k.kind);
        const QString data = k.kind == 0 ? CopyLite(name) : k.kind == 1 ? CopyP98(name) : CopyP97(name);
        auto u = OpenWatched(data);
        SwitchOn(*u, {QStringLiteral("PlochyOLHMN"), QStringLiteral("OddeleniPoOrgUrovnichMN")});
        u->ProvedVypocty();
        m_texts.clear();
        u->UlozVypocty();
        const QString vypocty = QDir(data).filePath(QStringLiteral("vypocty"));
        QStringList files = QDir(vypocty).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        files.sort(Qt::CaseInsensitive);
        EXPECT_EQ(files.join(' ').toStdString(), k.files.join(' ').toStdString());
        // The first and last texts of the save and of rows 1, 34 and 60.
        EXPECT_EQ(m_texts.value(0), QString::fromUtf8("Vytvářím TbOddeleniPoOrgUrovnich "));
        EXPECT_EQ(m_texts.last(), QString::fromUtf8("Výsledky uloženy "));
        for (const char* t : {"Ukládám TbEtazStup1 ", "Ruším TbEtazStup1 ", "Ukládám PlochOLH.db ",
                 "Ruším TbPlochyOLH ", "Ukládám SkOchrPrir.db ", "Ruším TbSkOchrPrir "})
            EXPECT_TRUE(m_texts.contains(QString::fromUtf8(t))) << t;
        // Rows 55 and 56 show the same closing text.
        EXPECT_EQ(m_texts.count(QString::fromUtf8("Ruším TbPorostyPoKategoriichBzlJp ")), 2);

        // The tables as the independent readers see them: one row per item.
        const QString ext = k.kind == 0 ? QStringLiteral(".dbf") : QStringLiteral(".db");
        const TReadTable org = ReadResultTable(QDir(vypocty).filePath(QStringLiteral("OddOrgUr") + ext));
        ASSERT_TRUE(org.ok);
        EXPECT_EQ(int(org.rows.size()), Set(*u, QStringLiteral("OddeleniPoOrgUrovnichMN"))->Count());
        EXPECT_GT(org.rows.size(), 0u);
        byKind[k.name] = org;
        if (k.kind != 2) {
            const TReadTable olh = ReadResultTable(QDir(vypocty).filePath(QStringLiteral("PlochyOLH") + ext));
            ASSERT_TRUE(olh.ok);
            EXPECT_EQ(int(olh.rows.size()), Set(*u, QStringLiteral("PlochyOLHMN"))->Count());
        }
    }
    // The same unit in each kind gives the same rows (a Paradox table comes
    // in the order of its key, a dBase table in the order of the set).
    const auto sorted = [](const TReadTable& t) {
        std::vector<std::vector<QVariant>> rows = t.rows;
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            for (size_t f = 0; f < std::min<size_t>(3, a.size()); ++f)
                if (a[f].toDouble() != b[f].toDouble()) return a[f].toDouble() < b[f].toDouble();
            return false;
        });
        return rows;
    };
    const auto lite = sorted(byKind["SQLite"]);
    for (const char* other : {"Paradox 1998", "Paradox 1997"}) {
        SCOPED_TRACE(other);
        ASSERT_EQ(byKind[other].fields, byKind["SQLite"].fields);
        const auto rows = sorted(byKind[other]);
        ASSERT_EQ(rows.size(), lite.size());
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t f = 0; f < rows[r].size(); ++f)
                EXPECT_NEAR(rows[r][f].toDouble(), lite[r][f].toDouble(), 1e-6)
                    << "row " << r << " field " << f;
    }
}

// A second save replaces every table: an item taken out of a set between
// the saves is gone from its table, and the age classes (completed before
// their row) are written and held as the first save left them.
TEST_F(UnitPass, SecondSaveReplacesTables)
{
    auto u = OpenWatched(LiteData());
    SwitchOn(*u,
        {QStringLiteral("OddeleniPoOrgUrovnichMN"), QStringLiteral("PlochyVEK_STMN"),
            QStringLiteral("PlochyObmytObnDobaMN")});
    u->ProvedVypocty();
    const QStringList first = UlozVypoctyCelku(*u);
    ASSERT_EQ(first.size(), 3) << Errors().join('\n').toStdString();
    const QString org = first.filter(QStringLiteral("OddOrgUr")).value(0);
    const TReadTable before = ReadResultTable(org);
    ASSERT_GT(before.rows.size(), 1u);
    const std::string vek = Snapshot(*u, QStringLiteral("PlochyVEK_STMN"));
    const TReadTable plVek = ReadResultTable(first.filter(QStringLiteral("plVek")).value(0));
    ASSERT_TRUE(plVek.ok);

    TLesniMnozina* set = u->StatistickaMnozinaKdyzJe(QStringLiteral("OddeleniPoOrgUrovnichMN"));
    set->FreeElement(set->Get(set->Count() - 1));
    EXPECT_EQ(UlozVypoctyCelku(*u), first);
    const TReadTable after = ReadResultTable(org);
    ASSERT_EQ(after.rows.size(), before.rows.size() - 1);
    for (size_t r = 0; r < after.rows.size(); ++r) EXPECT_EQ(after.rows[r], before.rows[r]) << r;
    EXPECT_EQ(Snapshot(*u, QStringLiteral("PlochyVEK_STMN")), vek);
    EXPECT_EQ(ReadResultTable(first.filter(QStringLiteral("plVek")).value(0)).rows, plVek.rows);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();
}

}  // namespace
