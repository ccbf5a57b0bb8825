#include "forest/storage/lhp160/source160.h"

#include "forest/records/records.h"
#include "forest/storage/lhp160/lhp160fixture_test.h"

#include <gtest/gtest.h>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

std::string L(const char* odd, const char* dil = "a", const char* psk = " 1")
{
    return SpeciesLine(odd, dil, "201", psk, "0100", " 30", "SM ", "10");
}

class Source160 : public ::testing::Test {
protected:
    Source160() { RegisterForestRecordClasses(); }
    std::unique_ptr<TLhp160UnitSource> Open()
    {
        return std::make_unique<TLhp160UnitSource>(
            files.Folder(), 123, files.Folder(), files.Path(S("none.s3db")));
    }
    // The numbers of the compartments a walk from First reads; one that
    // cannot be read is left out and its message kept in refused.
    static QList<int> Walk(TLhp160UnitSource& s, QStringList* refused = nullptr)
    {
        QList<int> numbers;
        s.First();
        for (int guard = 0; !s.AtEnd() && guard < 100; ++guard) {
            try {
                if (auto c = s.ReadAndAdvance(TVcetneBarev {})) numbers.append(c->ODD());
            } catch (const TCompartmentUnreadable& e) {
                if (refused) refused->append(e.Message());
            }
        }
        return numbers;
    }
    TLhp160Files files;
};

TEST_F(Source160, WalkGoesOverTheDistrictFilesInOrder)
{
    files.Write(S("123.01V"), {L("  1"), L("  1", "b"), L("  2")});
    files.Write(S("123.02V"), {L("  3"), L("  4")});
    files.Write(S("123.04V"), {L("  5")});
    files.Write(S("124.03V"), {L("  9")});  // another unit
    files.Write(S("123.0xV"), {L("  8")});  // no district file
    auto s = Open();
    EXPECT_EQ(s->MinCisloPolesi160(), 1);
    EXPECT_EQ(s->maxCisloPolesi160(), 4);
    EXPECT_EQ(s->HowRead(), S("LHP160"));
    EXPECT_EQ(Walk(*s), (QList<int> {1, 2, 3, 4, 5}));
    EXPECT_TRUE(s->souborLHPJePosledni());
    EXPECT_EQ(s->ReadAndAdvance(TVcetneBarev {}), nullptr);
    EXPECT_EQ(s->SeznamLHP160().value(S("  4")), S("02"));
    EXPECT_EQ(s->SeznamLHP160().value(S("  5")), S("04"));
    EXPECT_EQ(s->CompartmentNumbers(), (QStringList {S("1"), S("2"), S("3"), S("4"), S("5")}));
    EXPECT_TRUE(files.Messages().isEmpty()) << files.Messages().join(S("\n")).toStdString();
}

TEST_F(Source160, ByNumberReadsFromTheIndexedFile)
{
    files.Write(S("123.01V"), {L("  1"), L("  2")});
    files.Write(S("123.02V"), {L("  3"), L("  3", "a", " 2"), L("  4")});
    files.Write(S("123.04V"), {L("  5")});
    auto s = Open();
    s->First();
    auto three = s->ReadByNumber(S(" 3 "), TVcetneBarev {});
    ASSERT_TRUE(three);
    EXPECT_EQ(three->DilecMN()->At(0)->PorostMN()->At(0)->PorostniSkupinaMN()->Count(), 2);
    // The walk goes on after it.
    auto next = s->ReadAndAdvance(TVcetneBarev {});
    ASSERT_TRUE(next);
    EXPECT_EQ(next->ODD(), 4);
    // An unknown number: nothing, the position kept.
    EXPECT_EQ(s->ReadByNumber(S("77"), TVcetneBarev {}), nullptr);
    auto last = s->ReadAndAdvance(TVcetneBarev {});
    ASSERT_TRUE(last);
    EXPECT_EQ(last->ODD(), 5);
    EXPECT_TRUE(s->AtEnd());
}

// A compartment whose lines are not together would be read as a part of
// itself (a walk meeting it twice, a read by number losing the lines
// elsewhere): it is refused, naming where its lines lie, and no part of it
// is handed out.
TEST_F(Source160, CompartmentWhoseLinesAreNotTogetherIsNotReadInPart)
{
    struct Case {
        const char* what;
        std::vector<std::pair<QString, std::vector<std::string>>> files;
        QList<int> walked;
        QStringList places;
    };
    const Case cases[] = {
        {"two runs in one file",
            {{S("123.01V"), {L("  1"), L("  2"), L("  1", "b"), L("  3")}}, {S("123.02V"), {L("  4")}}},
            {2, 3, 4}, {S("123.01V, řádek 1"), S("123.01V, řádek 3")}},
        {"continued in the next district file",
            {{S("123.01V"), {L("  2"), L("  1")}}, {S("123.02V"), {L("  1", "b"), L("  3")}},
                {S("123.03V"), {L("  4")}}},
            {2, 3, 4}, {S("123.01V, řádek 2"), S("123.02V, řádek 1")}},
    };
    for (const Case& c : cases) {
        TLhp160Files f;
        for (const auto& [name, lines] : c.files) f.Write(name, lines);
        TLhp160UnitSource s(f.Folder(), 123, f.Folder(), f.Path(S("none.s3db")));
        // A walk tells it once and goes on with the others.
        QStringList refused;
        EXPECT_EQ(Walk(s, &refused), c.walked) << c.what;
        ASSERT_EQ(refused.size(), 1) << c.what;
        for (const QString& place : c.places)
            EXPECT_TRUE(refused[0].contains(place)) << c.what << ": " << refused[0].toStdString();
        EXPECT_TRUE(refused[0].startsWith(S("Oddělení 1 "))) << refused[0].toStdString();
        EXPECT_TRUE(s.AtEnd()) << c.what;
        // By number: refused, the position kept (after 2, where a part of
        // 1 comes next).
        s.First();
        ASSERT_TRUE(s.ReadByNumber(S("2"), TVcetneBarev {})) << c.what;
        EXPECT_THROW(s.ReadByNumber(S("1"), TVcetneBarev {}), TCompartmentUnreadable) << c.what;
        EXPECT_THROW(s.ReadAndAdvance(TVcetneBarev {}), TCompartmentUnreadable) << c.what;
        auto after = s.ReadAndAdvance(TVcetneBarev {});
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->ODD(), 3) << c.what;
        // It is listed: the user can ask for it and be told.
        EXPECT_TRUE(s.CompartmentNumbers().contains(S("1"))) << c.what;
    }
}

TEST_F(Source160, EmptyUnitHasNothingToRead)
{
    files.Write(S("123.01V"), {});
    files.Write(S("123.02V"), {});
    auto s = Open();
    EXPECT_EQ(Walk(*s), QList<int> {});
    EXPECT_TRUE(s->CompartmentNumbers().isEmpty());
    EXPECT_EQ(s->ReadByNumber(S("1"), TVcetneBarev {}), nullptr);

    TLhp160Files none;
    TLhp160UnitSource without(none.Folder(), 123, none.Folder(), none.Path(S("none.s3db")));
    EXPECT_EQ(without.MinCisloPolesi160(), 1000);
    EXPECT_EQ(without.maxCisloPolesi160(), -1);
    without.First();
    EXPECT_TRUE(without.AtEnd());
    EXPECT_THROW(OpenLhp160UnitSource(none.Folder(), {}), Exception);
}

TEST_F(Source160, DamagedFileStopsItsOwnReadOnce)
{
    std::string junk = L("  2");
    junk[50] = '\x01';
    files.Write(S("123.01V"), {L("  1"), junk, L("  2")});
    files.Write(S("123.02V"), {L("  3")});
    auto s = Open();
    EXPECT_EQ(Walk(*s), (QList<int> {1, 3}));
    // Reported once, as an error: the walk left lines out.
    QList<dx::ui::MessageKind> damaged;
    for (const auto& m : files.ui.interactions(dx::ui::Interaction::Kind::Message))
        if (m.text.contains(S("123.01V\", řádek 2"))) damaged.append(m.messageKind);
    EXPECT_EQ(damaged, QList<dx::ui::MessageKind> {dx::ui::MessageKind::Error})
        << files.Messages().join(S("\n")).toStdString();
}

TEST_F(Source160, ReadOnly)
{
    files.Write(S("123.01V"), {L("  1")});
    auto s = Open();
    s->First();
    auto c = s->ReadAndAdvance(TVcetneBarev {});
    ASSERT_TRUE(c);
    EXPECT_FALSE(s->Resave(*c, TVcetneBarev {}));
    EXPECT_FALSE(s->Delete(*c));
    TLHC unit;
    EXPECT_THROW(s->WriteHeader(unit), Exception);
    EXPECT_TRUE(files.Messages().last().contains(S("se jen čtou")));
}

}  // namespace
