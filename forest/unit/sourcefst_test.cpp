// The unit source over the institute's exchange files.
#include "forest/storage/exchange/sourcefst.h"

#include "forest/catalogue/catalogueitem.h"
#include "forest/records/owners.h"
#include "forest/rules/codeitems.h"
#include "forest/rules/mgmtsetrules.h"
#include "forest/unit/unitfixture_test.h"

#include "forest/records/records.h"
#include "forest/storage/exchange/exchangetest_test.h"
#include "platform/ui/headlessui.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;

class ExchangeSource : public ::testing::Test {
protected:
    QTemporaryDir m_tmp;
    QDir m_dir {m_tmp.path()};
    HeadlessUi m_ui;
    dx::ui::ScopedUi m_scope {m_ui};

    void SetUp() override { RegisterForestRecordClasses(); }

    // PP.FST rows "ODD;DIL;POR;PSK", BZL.FST "ODD;DIL;POR;BZL;BZL_P",
    // JP.FST "ODD;DIL;POR;JP".
    void Files(const QStringList& pp, const QStringList& bzl, const QStringList& jp)
    {
        WriteFst(
            m_dir, QStringLiteral("PP.FST"), FstHeader({"ODD", "DIL", "POR", "PSK"}, int(pp.size())) + pp);
        WriteFst(m_dir, QStringLiteral("BZL.FST"),
            FstHeader({"ODD", "DIL", "POR", "BZL", "BZL_P"}, int(bzl.size())) + bzl);
        WriteFst(
            m_dir, QStringLiteral("JP.FST"), FstHeader({"ODD", "DIL", "POR", "JP"}, int(jp.size())) + jp);
    }
    // Counts of the compartment's records: stand groups, non-forest, other land.
    static std::array<int, 3> Counts(TOddeleni& c)
    {
        std::array<int, 3> n {0, 0, 0};
        for (int i = 0; i < c.DilecMN()->Count(); ++i)
            for (int j = 0; j < c.DilecMN()->At(i)->PorostMN()->Count(); ++j) {
                TPorost* p = c.DilecMN()->At(i)->PorostMN()->At(j);
                n[0] += p->PorostniSkupinaMN()->Count();
                n[1] += p->BezlesiMN()->Count();
                n[2] += p->JinyPozemekMN()->Count();
            }
        return n;
    }
    // The walk: each compartment's number and counts.
    static std::vector<std::pair<int, std::array<int, 3>>> Walk(TExchangeUnitSource& s)
    {
        std::vector<std::pair<int, std::array<int, 3>>> out;
        s.First();
        for (int guard = 0; !s.AtEnd() && guard < 100; ++guard) {
            auto c = s.ReadAndAdvance(BezBarvy1);
            if (!c) break;
            out.emplace_back(c->ODD(), Counts(*c));
        }
        return out;
    }
};

using Walked = std::vector<std::pair<int, std::array<int, 3>>>;

TEST_F(ExchangeSource, TheSmallestNumberOfTheThreeFilesComesNext)
{
    // PP starts at 4, BZL at 3, JP at 5; 6 is only in BZL.
    Files({"4;A;1;1", "4;A;1;2", "5;A;1;1"}, {"3;A;1;1;0.5", "4;A;1;1;0.2", "6;B;2;1;0.1"},
        {"5;A;1;1", "5;A;2;1"});
    TExchangeUnitSource s(IsKvo99a, m_tmp.path());
    EXPECT_EQ(s.HowRead(), QStringLiteral("IsKvo99"));
    s.First();
    EXPECT_EQ(s.NextNumber(), 3);
    EXPECT_EQ(Walk(s), (Walked {{3, {0, 1, 0}}, {4, {2, 1, 0}}, {5, {1, 0, 2}}, {6, {0, 1, 0}}}));
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(s.NextNumber(), 30000);
    EXPECT_EQ(s.ReadAndAdvance(BezBarvy1), nullptr);
    EXPECT_EQ(s.CompartmentNumbers(), (QStringList {"3", "4", "5", "6"}));
    EXPECT_TRUE(m_ui.interactions(Interaction::Kind::Message).empty());
}

TEST_F(ExchangeSource, ByNumberJumpsAndTheWalkGoesOnAfterIt)
{
    Files({"1;A;1;1", "2;A;1;1", "4;A;1;1"}, {"1;A;1;1;0.5", "4;A;1;1;0.2"}, {"3;A;1;1", "4;A;1;1"});
    TExchangeUnitSource s(IsKvo98, m_tmp.path());
    // Only in JP: PP and BZL go on from their next compartment.
    auto c = s.ReadByNumber(QStringLiteral(" 3"), BezBarvy1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ODD(), 3);
    EXPECT_EQ(Counts(*c), (std::array<int, 3> {0, 0, 1}));
    auto next = s.ReadAndAdvance(BezBarvy1);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->ODD(), 4);
    EXPECT_EQ(Counts(*next), (std::array<int, 3> {1, 1, 1}));
    EXPECT_TRUE(s.AtEnd());
    // None such: nothing, and the position stays.
    EXPECT_EQ(s.ReadByNumber(QStringLiteral("9"), BezBarvy1), nullptr);
    EXPECT_TRUE(s.AtEnd());
    c = s.ReadByNumber(QStringLiteral("1"), BezBarvy1);
    ASSERT_TRUE(c);
    EXPECT_EQ(Counts(*c), (std::array<int, 3> {1, 1, 0}));
}

TEST_F(ExchangeSource, StartPositionsGoToTheSideListsAndBack)
{
    Files({"1;A;1;1", "2;A;1;1", "2;A;1;2"}, {}, {"2;A;1;1"});
    QStringList pp, bzl, jp;
    {
        TExchangeUnitSource s(IsKvo99a, m_tmp.path());
        ASSERT_TRUE(s.StartPositions(pp, bzl, jp));
    }
    ASSERT_EQ(pp.size(), 2);
    EXPECT_TRUE(pp[1].startsWith(QStringLiteral("  2=")));
    EXPECT_TRUE(bzl.isEmpty());
    ASSERT_EQ(jp.size(), 1);
    // A source given the lists reads by them; a position outside the
    // file's rows is no start.
    TExchangeUnitSource s(IsKvo99a, m_tmp.path());
    s.SetStartPositions(pp, QStringList {QStringLiteral("  7=99999")}, jp);
    EXPECT_EQ(s.CompartmentNumbers(), (QStringList {"1", "2"}));
    auto c = s.ReadByNumber(QStringLiteral("2"), BezBarvy1);
    ASSERT_TRUE(c);
    EXPECT_EQ(Counts(*c), (std::array<int, 3> {2, 0, 1}));

    // Lists kept from files that changed since: a kept position that is
    // not where its compartment starts makes the index anew.
    Files({"0;A;1;1", "1;A;1;1", "1;A;1;2", "2;A;1;1"}, {}, {});
    TExchangeUnitSource changed(IsKvo99a, m_tmp.path());
    changed.SetStartPositions(pp, {}, {});
    c = changed.ReadByNumber(QStringLiteral("2"), BezBarvy1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ODD(), 2);
    EXPECT_EQ(Counts(*c), (std::array<int, 3> {1, 0, 0}));
    EXPECT_EQ(changed.CompartmentNumbers(), (QStringList {"0", "1", "2"}));
}

// A compartment whose rows are not together would be read as a part of
// itself (a walk meeting it twice, a read by number losing the rows
// elsewhere): it is refused, naming the file and line of each part, and no
// part of it is handed out.
TEST_F(ExchangeSource, CompartmentWhoseRowsAreNotTogetherIsNotReadInPart)
{
    struct Case {
        const char* what;
        QStringList pp, bzl;
        QList<int> walked;
        QStringList places;
        bool wholeByNumber;  // each file holds its rows together: by number it is whole
    };
    const Case cases[] = {
        {"two runs in PP.FST", {"1;A;1;1", "2;A;1;1", "1;A;1;2"}, {"3;A;1;1;0.5"}, {2, 3},
            {"PP.FST, řádek 9", "PP.FST, řádek 11"}, false},
        {"files out of order", {"2;A;1;1", "1;A;1;1"}, {"1;A;1;1;0.5"}, {2},
            {"PP.FST, řádek 10", "BZL.FST, řádek 10"}, true},
    };
    for (const Case& c : cases) {
        Files(c.pp, c.bzl, {});
        TExchangeUnitSource s(IsKvo99a, m_tmp.path());
        QList<int> walked;
        QStringList refused;
        s.First();
        for (int guard = 0; !s.AtEnd() && guard < 20; ++guard) {
            try {
                if (auto odd = s.ReadAndAdvance(BezBarvy1)) walked << odd->ODD();
            } catch (const TCompartmentUnreadable& e) {
                refused << e.Message();
            }
        }
        EXPECT_EQ(walked, c.walked) << c.what;
        ASSERT_EQ(refused.size(), 1) << c.what;
        EXPECT_TRUE(refused[0].startsWith(QString::fromUtf8("Oddělení 1 "))) << refused[0].toStdString();
        for (const QString& place : c.places)
            EXPECT_TRUE(refused[0].contains(place)) << c.what << ": " << refused[0].toStdString();
        EXPECT_TRUE(s.CompartmentNumbers().contains(QStringLiteral("1"))) << c.what;
        if (c.wholeByNumber) {
            auto one = s.ReadByNumber(QStringLiteral("1"), BezBarvy1);
            ASSERT_TRUE(one) << c.what;
            EXPECT_EQ(Counts(*one), (std::array<int, 3> {1, 1, 0})) << c.what;
            continue;
        }
        // By number: refused with the same message, the position kept.
        s.First();
        ASSERT_TRUE(s.ReadByNumber(QStringLiteral("2"), BezBarvy1));
        try {
            s.ReadByNumber(QStringLiteral("1"), BezBarvy1);
            ADD_FAILURE() << c.what << ": read by number";
        } catch (const TCompartmentUnreadable& e) {
            EXPECT_EQ(e.Message(), refused[0]);
        }
        EXPECT_THROW(s.ReadAndAdvance(BezBarvy1), TCompartmentUnreadable) << c.what;
        auto three = s.ReadAndAdvance(BezBarvy1);
        ASSERT_TRUE(three) << c.what;
        EXPECT_EQ(three->ODD(), 3);

        // The side lists name each part, so a source opened on them knows
        // without reading the files again.
        QStringList pp, bzl, jp;
        ASSERT_TRUE(s.StartPositions(pp, bzl, jp));
        EXPECT_EQ(pp.filter(QStringLiteral("  1=")).size(), 2) << pp.join(' ').toStdString();
        // Sorted as text, as the unit keeps them: the later part may come first.
        std::sort(pp.begin(), pp.end(), [](const QString& a, const QString& b) { return a > b; });
        TExchangeUnitSource kept(IsKvo99a, m_tmp.path());
        kept.SetStartPositions(pp, bzl, jp);
        EXPECT_THROW(kept.ReadByNumber(QStringLiteral("1"), BezBarvy1), TCompartmentUnreadable);
        auto two = kept.ReadByNumber(QStringLiteral("2"), BezBarvy1);
        ASSERT_TRUE(two);
        EXPECT_EQ(Counts(*two), (std::array<int, 3> {1, 0, 0}));
    }
}

TEST_F(ExchangeSource, ADamagedFileIsToldOnceAndTheOthersAreRead)
{
    // The second BZL row runs past its line: BZL stops there, PP and JP
    // are read whole, and the walk ends.
    Files({"1;A;1;1", "2;A;1;1"}, {"1;A;1;1;0.5", "2;A;1;1", "2;A;1;2;0.1"}, {});
    TExchangeUnitSource s(IsKvo99a, m_tmp.path());
    const Walked walked = Walk(s);
    ASSERT_EQ(walked.size(), 2u);
    EXPECT_EQ(walked[0].second, (std::array<int, 3> {1, 1, 0}));
    EXPECT_EQ(walked[1].second, (std::array<int, 3> {1, 0, 0}));
    const auto messages = m_ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("BZL.FST"))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8("řádek 11:"))) << messages[0].text.toStdString();
    // A value that is no number: told with its file and line, the row's
    // other values and the other rows are read.
    WriteFst(m_dir, QStringLiteral("BZL.FST"),
        FstHeader({"ODD", "DIL", "POR", "BZL"}, 2) + QStringList {"1;A;1;x", "2;A;1;1"});
    TExchangeUnitSource t(IsKvo99a, m_tmp.path());
    EXPECT_EQ(Walk(t).size(), 2u);
    const auto more = m_ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(more.size(), 2u);
    EXPECT_TRUE(more[1].text.contains(QString::fromUtf8("BZL.FST, řádek 9:"))) << more[1].text.toStdString();
}

// The lines of a compartment are rows of the plan's levels: what a row
// gives is read as every storage kind reads it, a species named twice in
// one storey is told and read once, and the quality of barren and other
// land reaches their records.
TEST_F(ExchangeSource, RepeatedSpeciesIsToldAndLandQualityIsRead)
{
    WriteFst(m_dir, QStringLiteral("PP.FST"),
        FstHeader({"ODD", "DIL", "POR", "PSK", "ETAZ", "DR_ZKR", "ZAST"}, 3)
            + QStringList {"1;A;1;1;1;SM;60", "1;A;1;1;1;BK;30", "1;A;1;1;1;SM;10"});
    WriteFst(m_dir, QStringLiteral("BZL.FST"),
        FstHeader({"ODD", "DIL", "POR", "BZL", "KVAL_P"}, 1) + QStringList {"1;A;1;1; 2"});
    WriteFst(m_dir, QStringLiteral("JP.FST"),
        FstHeader({"ODD", "DIL", "POR", "JP", "KVAL_P"}, 1) + QStringList {"1;A;1;1;3a"});
    TExchangeUnitSource s(IsKvo99a, m_tmp.path());
    auto c = s.ReadByNumber(QStringLiteral("1"), BezBarvy1);
    ASSERT_TRUE(c);
    TPorost* p = c->DilecMN()->At(0)->PorostMN()->At(0);
    ASSERT_EQ(p->BezlesiMN()->Count(), 1);
    EXPECT_EQ(p->BezlesiMN()->Get(0)->GetPropertyLongIntByName(QStringLiteral("KVAL_P")), 2);
    ASSERT_EQ(p->JinyPozemekMN()->Count(), 1);
    EXPECT_EQ(p->JinyPozemekMN()->Get(0)->GetPropertyLongIntByName(QStringLiteral("KVAL_P")), 3);
    auto* e = dynamic_cast<TEtaz*>(
        dynamic_cast<TPorostniSkupina*>(p->PorostniSkupinaMN()->Get(0))->EtazMN()->Get(0));
    ASSERT_TRUE(e);
    ASSERT_EQ(e->DrevinaMN()->Count(), 2);
    EXPECT_EQ(
        e->DrevinaMN()->Get(0)->GetPropertyStringByName(QStringLiteral("DR_ZKR")), QStringLiteral("SM"));
    EXPECT_EQ(e->DrevinaMN()->Get(0)->GetPropertyLongIntByName(QStringLiteral("ZAST")), 60);
    const QStringList told = m_ui.texts(Interaction::Kind::Message);
    ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(told[0].contains(QString::fromUtf8("duplicitní drevina"))) << told[0].toStdString();
}

// A file of the unit named by a link to another place is not read through
// it: told as an error, once, and the unit is read without it.
TEST_F(ExchangeSource, AFileNamedByALinkIsToldAndLeftOut)
{
    Files({"1;A;1;1", "2;A;1;1"}, {}, {"1;A;1;1"});
    QTemporaryDir elsewhere;
    const QString outside = WriteFst(QDir(elsewhere.path()), QStringLiteral("BZL.FST"),
        FstHeader({"ODD", "DIL", "POR", "BZL", "BZL_P"}, 1) + QStringList {"2;A;1;1;0.5"});
    ASSERT_TRUE(QFile::remove(m_dir.filePath(QStringLiteral("BZL.FST"))));
    ASSERT_TRUE(QFile::link(outside, m_dir.filePath(QStringLiteral("BZL.FST"))));
    TExchangeUnitSource s(IsKvo99a, m_tmp.path());
    EXPECT_EQ(Walk(s), (Walked {{1, {1, 0, 1}}, {2, {1, 0, 0}}}));
    const auto messages = m_ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].messageKind, dx::ui::MessageKind::Error);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("BZL.FST"))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("odkaz"))) << messages[0].text.toStdString();
}

TEST_F(ExchangeSource, OnlyRead)
{
    Files({"1;A;1;1"}, {}, {});
    TExchangeUnitSource s(isKvo2000, m_tmp.path());
    EXPECT_EQ(s.HowRead(), QStringLiteral("IsKvo2000"));
    auto c = s.ReadByNumber(QStringLiteral("1"), BezBarvy1);
    ASSERT_TRUE(c);
    EXPECT_FALSE(s.Resave(*c, BezBarvy1));
    EXPECT_FALSE(s.Delete(*c));
    const auto messages = m_ui.interactions(Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, QString::fromUtf8("Data typu IsKvo2000 se jen čtou; změny nelze uložit."));
    EXPECT_THROW(TExchangeUnitSource(IsKvo98, m_dir.filePath(QStringLiteral("nic"))), Exception);
}

class ExchangeSampleUnit : public SampleUnitTest { };

TEST_F(ExchangeSampleUnit, TheSampleCopyOpensWithItsHeaderCodeListsAndOwners)
{
    CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHCFST/" DX_SAMPLE_UNIT), Path(QStringLiteral("root/F")));
    auto unit = Open(Path(QStringLiteral("root/F/data")));
    ASSERT_EQ(unit->TypDatLHP(), IsKvo99a);
    EXPECT_EQ(unit->JakBylNacten(), QStringLiteral("IsKvo99"));
    EXPECT_EQ(unit->LHC()->GetPropertyStringByName(QStringLiteral("LHC_NAZ")), QString::fromUtf8("Ločenice"));
    EXPECT_EQ(unit->LHC()->GetPropertyStringByName(QStringLiteral("PUVOD_DAT")), QStringLiteral("IS 98"));
    EXPECT_EQ(unit->CiselKavra()->majetkyMN()->Count(), 5);
    EXPECT_GT(unit->CiselKavra()->cisHsMN()->Count(), 0);
    EXPECT_EQ(Messages(), 0);
    // Every land record carries its stand's owner after transformation.
    TOddeleni* c = unit->LHC()->Oddeleni();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ODD(), 1);
    TPorost* p = c->DilecMN()->At(0)->PorostMN()->At(0);
    TElement* g = p->PorostniSkupinaMN()->Get(0);
    EXPECT_EQ(g->GetPropertyStringByName(QStringLiteral("MAJ_KODtransf")),
        p->GetPropertyStringByName(QStringLiteral("MAJ_KOD")));
    EXPECT_FALSE(g->GetPropertyStringByName(QStringLiteral("MAJ_KODtransf")).isEmpty());
    // Read only: a save is refused with a message, nothing written.
    const auto before = TreeHashes(Path(QStringLiteral("root/F/data")));
    EXPECT_FALSE(unit->UlozZnovuOddeleni(c));
    EXPECT_EQ(TreeHashes(Path(QStringLiteral("root/F/data"))), before);
}

TEST_F(ExchangeSampleUnit, StartPositionsAreKeptInTheSideFilesAndReadBack)
{
    CopyTree(QStringLiteral(DX_SAMPLE_ROOT "/LHCFST/" DX_SAMPLE_UNIT), Path(QStringLiteral("root/F")));
    const QString aux = Path(QStringLiteral("aux.pom"));
    QDir().mkpath(aux);
    auto openWithItem = [&] {
        auto* item = new TpolozkaSeznamuCelku();
        item->AdresarPomDat_SC = aux;
        auto u = std::make_unique<TLesniCelek>();
        u->SetPolozkaSeznamuCelkuOdkudPochazi(item);
        u->AddElement(item);
        u->NajdiTypDatLHP(false, Path(QStringLiteral("root/F/data")), true, false, true, false);
        u->nactiPrvniOddeleni();
        return u;
    };
    QStringList pp;
    {
        auto u = openWithItem();
        for (const char* f : {"PPFST.KVR", "BZLFST.KVR", "JPFST.KVR", "OddSezn.KVR"})
            EXPECT_TRUE(QFileInfo::exists(aux + QLatin1Char('/') + QLatin1String(f))) << f;
        ASSERT_TRUE(u->SeznamPPFST());
        pp = *u->SeznamPPFST();
        EXPECT_EQ(pp.size(), u->SeznamOddeleni()->size());
    }
    // Opened again, the source reads by the kept lists: a compartment by
    // number is the one the lists point at.
    auto u = openWithItem();
    ASSERT_TRUE(u->SeznamPPFST());
    EXPECT_EQ(*u->SeznamPPFST(), pp);
    std::unique_ptr<TOddeleni> c = u->OddeleniDleCislaBezTransformace(17);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ODD(), 17);
    EXPECT_GT(c->DilecMN()->Count(), 0);
    EXPECT_EQ(Messages(), 0);
}

}  // namespace
