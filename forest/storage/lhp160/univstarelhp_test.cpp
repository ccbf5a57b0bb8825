#include "forest/storage/lhp160/univstarelhp.h"

#include "forest/storage/lhp160/lhp160fixture_test.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString S(const char* t) { return QString::fromUtf8(t); }

TEST(UnivStareLhp, FieldsOfFullShortAndLongLines)
{
    TLhp160Files files;
    std::string full = SpeciesLine("  7", "b", "215", " 3", "0125", " 45", "SM ", "  120");
    std::string longer = full + "ZZZZ";  // beyond column 160: ignored
    files.Write(S("601000.01V"), {longer, "VZOR 601000 1 12c1", "VZOR 6"});
    TUnivStareLHP c;
    c.Soubor_LHP = files.Path(S("601000.01V"));
    c.Open();
    c.First();
    EXPECT_EQ(c.D(7), S("  7"));
    EXPECT_EQ(c.D(8), S("b"));
    EXPECT_EQ(c.D(17), S("0125"));
    EXPECT_EQ(c.D(65), S(" "));
    EXPECT_EQ(c.Line().size(), 160);
    EXPECT_EQ(c.N(10), 215);
    c.Next();
    // A line ending inside D7: D7 shortened, D8 and later empty.
    EXPECT_EQ(c.D(7), S(" 12"));
    EXPECT_EQ(c.D(8), S("c"));
    EXPECT_EQ(c.D(9), S("1"));
    EXPECT_EQ(c.D(10), QString());
    // The published properties read the same; writing one changes nothing.
    c.SetPropertyStringByName(S("D7"), S("999"));
    EXPECT_EQ(c.GetPropertyStringByName(S("D7")), S(" 12"));
    EXPECT_FALSE(c.Eof1());
    c.Next();
    // A line too short to hold a compartment number is no record: the
    // read ends there, told with the file and the line.
    EXPECT_TRUE(c.Eof1());
    EXPECT_TRUE(c.Damaged());
    EXPECT_EQ(c.D(7), S(" 12"));  // the last good line stays current
    ASSERT_EQ(files.Messages().size(), 1);
    EXPECT_TRUE(files.Messages()[0].contains(S("601000.01V\", řádek 3")))
        << files.Messages()[0].toStdString();
}

TEST(UnivStareLhp, EofOnlyAfterTheNextPastTheLastLine)
{
    TLhp160Files files;
    files.Write(S("601000.01V"),
        {SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "   10"),
            SpeciesLine("  2", "a", "201", " 1", "0100", " 30", "BK ", "   20")});
    files.WriteRaw(S("601000.02V"), "");
    files.WriteRaw(S("601000.03V"),
        std::string(SpeciesLine("  3", "a", "201", " 1", "0100", " 1", "SM ", "1")) + "\r\n\r\n  \r\n\x1a");
    TUnivStareLHP c;
    c.Soubor_LHP = files.Path(S("601000.01V"));
    c.Open();
    c.First();
    EXPECT_FALSE(c.Eof1());
    c.Next();
    EXPECT_FALSE(c.Eof1());
    EXPECT_EQ(c.D(23), S("BK "));
    c.Next();
    EXPECT_TRUE(c.Eof1());
    EXPECT_EQ(c.D(23), S("BK "));
    c.First();
    EXPECT_EQ(c.D(23), S("SM "));

    c.Soubor_LHP = files.Path(S("601000.02V"));
    c.Open();
    EXPECT_TRUE(c.Eof1());  // an empty file
    // Blank lines and an end-of-file mark after the last record end the
    // file quietly.
    c.Soubor_LHP = files.Path(S("601000.03V"));
    c.Open();
    c.Next();
    EXPECT_TRUE(c.Eof1());
    EXPECT_FALSE(c.Damaged());
    EXPECT_TRUE(files.Messages().isEmpty());
}

TEST(UnivStareLhp, DescriptionRecordPerSubCompartmentRun)
{
    TLhp160Files files;
    auto line = [](const char* odd, const char* dil) {
        return SpeciesLine(odd, dil, "201", " 1", "0100", " 30", "SM ", "10");
    };
    files.Write(S("601000.05V"),
        {line("  1", "a"), line("  1", "a"), line("  1", "a"), line("  1", "b"), line("  1", "b"),
            line("  2", "b")});
    files.WritePopis(S("60100005.tlh"), {{{2, "prvni"}}, {{2, "druhy"}, {9, "zamer"}}});
    TUnivStareLHP c;
    c.Soubor_LHP = files.Path(S("601000.05V"));
    c.Open();
    c.First();
    ASSERT_TRUE(c.PopisFileExistuje());
    QStringList seen;
    for (; !c.Eof1(); c.Next()) seen.append(c.SPopis(2));
    EXPECT_EQ(seen, (QStringList {S("prvni"), S("prvni"), S("prvni"), S("druhy"), S("druhy"), S("druhy")}));
    // The third run finds no record: told once, the previous one kept.
    EXPECT_EQ(files.Messages().size(), 1);

    // A description file that is not a whole number of records is not used.
    files.WriteRaw(S("60100005.tlh"), std::string(900, 'x'));
    TUnivStareLHP d;
    d.Soubor_LHP = files.Path(S("601000.05V"));
    d.Open();
    EXPECT_FALSE(d.PopisFileExistuje());
    EXPECT_EQ(d.SPopis(2), QString());
    EXPECT_TRUE(files.Messages().last().contains(S("60100005.tlh")));
}

// Back to a marked line: its fields and description record, and the lines
// after it as they were, nothing told again.
TEST(UnivStareLhp, BackToAMarkedLine)
{
    TLhp160Files files;
    auto line = [](const char* odd, const char* dil, const char* species) {
        return SpeciesLine(odd, dil, "201", " 1", "0100", " 30", species, "10");
    };
    files.Write(S("601000.05V"),
        {line("  1", "a", "SM "), line("  1", "b", "BK "), line("  2", "a", "JD "), line("  3", "a", "DB ")});
    files.WritePopis(S("60100005.tlh"), {{{2, "prvni"}}, {{2, "druhy"}}, {{2, "treti"}}});
    TUnivStareLHP c;
    c.Soubor_LHP = files.Path(S("601000.05V"));
    c.Open();
    c.Next();
    const TUnivStareLHP::TMark mark = c.Mark();
    auto rest = [&] {
        QStringList seen;
        for (; !c.Eof1(); c.Next()) seen.append(c.D(23) + c.SPopis(2));
        return seen;
    };
    const QStringList first = rest();
    EXPECT_EQ(first, (QStringList {S("BK druhy"), S("JD treti"), S("DB treti")}));
    const qsizetype told = files.Messages().size();
    c.BackTo(mark);
    EXPECT_FALSE(c.Eof1());
    EXPECT_EQ(c.LineNumber(), 2);
    EXPECT_EQ(rest(), first);
    EXPECT_EQ(files.Messages().size(), told);
}

TEST(UnivStareLhp, BinaryJunkEndsTheFileRead)
{
    TLhp160Files files;
    std::string junk = SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "10");
    junk[40] = '\0';
    files.Write(S("601000.01V"),
        {SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "10"), junk,
            SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "BK ", "10")});
    TUnivStareLHP c;
    c.Soubor_LHP = files.Path(S("601000.01V"));
    c.Open();
    int lines = 0;
    for (; !c.Eof1(); c.Next()) ++lines;
    EXPECT_EQ(lines, 1);
    ASSERT_EQ(files.Messages().size(), 1);
    EXPECT_TRUE(files.Messages()[0].contains(S("řádek 2")));
    // The lines from there on are left out: an error, not a warning.
    EXPECT_EQ(
        files.ui.interactions(dx::ui::Interaction::Kind::Message)[0].messageKind, dx::ui::MessageKind::Error);
}

TEST(UnivStareLhp, FileNames)
{
    struct Case {
        const char* name;
        bool ok;
        int unit, district;
    } cases[] = {{"1234.05V", true, 1234, 5}, {"601000.12V", true, 601000, 12}, {"1234.5AV", false, 0, 0},
        {"1234.05", false, 0, 0}, {"12 4.05V", false, 0, 0}, {"abc.01V", false, 0, 0}, {".01V", false, 0, 0}};
    for (const Case& c : cases) {
        int unit = 0, district = 0;
        EXPECT_EQ(TUnivStareLHP::ParseLHP160FileName(S(c.name), unit, district), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(unit, c.unit) << c.name;
            EXPECT_EQ(district, c.district) << c.name;
        }
    }
    // The description file lies beside the plan file and takes its name
    // from the plan file's name alone, whatever dots the folders have.
    struct Popis {
        const char* plan;
        const char* popis;
    } popis[] = {{"/d/1234.05V", "/d/123405.tlh"}, {"/d.x/1234.05V", "/d.x/123405.tlh"},
        {"/home/u/.local/share/LHP.2020/601000.12V", "/home/u/.local/share/LHP.2020/60100012.tlh"},
        {"C:\\LHP.2020\\1234.05V", "C:\\LHP.2020\\123405.tlh"},
        {"D:\\a.b/c.d\\1234.05V", "D:\\a.b/c.d\\123405.tlh"}, {"1234.05V", "123405.tlh"},
        {"/d.x/1234", "/d.x/1234.tlh"}};
    for (const Popis& p : popis) EXPECT_EQ(TUnivStareLHP::PopisFileName(S(p.plan)), S(p.popis)) << p.plan;
}

TEST(UnivStareLhp, DescriptionsFoundUnderAFolderWithADot)
{
    TLhp160Files files;
    ASSERT_TRUE(QDir(files.Folder()).mkpath(S("LHP.2020")));
    const std::string line = SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "10");
    files.Write(S("LHP.2020/601000.05V"), {line});
    files.WritePopis(S("LHP.2020/60100005.tlh"), {{{1, "vlastni"}}});
    // Where the first dot of the whole path would look: outside the folder.
    files.WritePopis(S("LHP20.tlh"), {{{1, "cizi"}}});
    TUnivStareLHP c;
    c.Soubor_LHP = files.Path(S("LHP.2020/601000.05V"));
    c.Open();
    c.First();
    ASSERT_TRUE(c.PopisFileExistuje());
    EXPECT_EQ(c.SPopis(1), S("vlastni"));
    EXPECT_TRUE(files.Messages().isEmpty()) << files.Messages().join(S("\n")).toStdString();
}

// A plan or description file whose name is a link to another place is not
// read through it: the plan file reads as empty, told as an error (its
// lines are left out), the descriptions are not used (told).
TEST(UnivStareLhp, FilesNamedByALinkAreNotReadThroughIt)
{
    TLhp160Files elsewhere;
    const std::string line = SpeciesLine("  1", "a", "201", " 1", "0100", " 30", "SM ", "10");
    const QString plan = elsewhere.Write(S("601000.05V"), {line});
    const QString popis = elsewhere.WritePopis(S("60100005.tlh"), {{{1, "cizi"}}});
    TLhp160Files files;
    for (const QString& target : {plan, popis})
        ASSERT_TRUE(QFile::link(target, files.Path(QFileInfo(target).fileName())));

    TUnivStareLHP linked;
    linked.Soubor_LHP = files.Path(S("601000.05V"));
    linked.Open();
    linked.First();
    EXPECT_TRUE(linked.Eof1());
    EXPECT_FALSE(linked.PopisFileExistuje());
    QList<dx::ui::MessageKind> kinds;
    for (const auto& m : files.ui.interactions(dx::ui::Interaction::Kind::Message)) {
        EXPECT_TRUE(m.text.contains(S("odkaz"))) << m.text.toStdString();
        kinds << m.messageKind;
    }
    // Told at each opening: Open, First.
    EXPECT_EQ(kinds.count(dx::ui::MessageKind::Error), 2);
    EXPECT_EQ(kinds.count(dx::ui::MessageKind::Warning), 2);

    // A plan file of its own beside a linked description file.
    QFile::remove(files.Path(S("601000.05V")));
    files.Write(S("601000.05V"), {line});
    TUnivStareLHP own;
    own.Soubor_LHP = files.Path(S("601000.05V"));
    own.Open();
    EXPECT_FALSE(own.Eof1());
    EXPECT_EQ(own.D(23), S("SM "));
    EXPECT_FALSE(own.PopisFileExistuje());
    EXPECT_EQ(own.SPopis(1), QString());
}

}  // namespace
