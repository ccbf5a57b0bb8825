/*
 * Checks TIniFile from both sides: what it answers for given file bytes, and which bytes it leaves
 * on disk after a write. Each test works in a temporary folder of its own, seeds a file with raw
 * bytes where it needs one, then drives one or two TIniFile objects over that path. The bytes are
 * mostly read back while the object is still alive, so a write held back until destruction would
 * fail. Expected files have CRLF throughout, because a write also converts the line endings of
 * lines it did not change.
 */
#include "platform/encoding/codepage.h"
#include "platform/ini/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dx::ini;
using namespace dx::encoding;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. Callers compare
// with non-empty content, so a missing file still fails the check.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Replaces the whole file. Without the Text flag "\n" stays a single byte on every platform, and
// QFile closes on return, before a TIniFile looks at the path. The assertion leaves only this
// helper, not the calling test.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// GoogleTest builds a new fixture for each test, so tmp is a fresh folder every time and is
// deleted with its files afterwards.
class IniFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString file(const char* name) const { return tmp.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir tmp;
};

} // namespace

TEST_F(IniFileTest, CzechTextIsStoredInCp1250)
{
    const QString path = file("cesky.ini");
    const QString value = QStringLiteral("Lesní hospodářský celek č. 5 – Žďár");
    {
        // The block ends the writer's life first, so the later read can only come from the file.
        TIniFile ini(path);
        ini.WriteString(QStringLiteral("Údaje"), QStringLiteral("Název"), value);
    }
    const QByteArray bytes = readBytes(path);
    EXPECT_EQ(bytes, QByteArray("[") + toCodePage(QStringLiteral("Údaje"), "CP1250")
                         + QByteArray("]\r\n") + toCodePage(QStringLiteral("Název"), "CP1250")
                         + QByteArray("=") + toCodePage(value, "CP1250") + QByteArray("\r\n"));
    EXPECT_TRUE(bytes.contains('\xE8')); // č
    EXPECT_FALSE(bytes.contains("\xC4\x8D")); // not UTF-8

    TIniFile again(path);
    // Case folding has to reach beyond ASCII: "ÚDAJE" must find the stored "Údaje".
    EXPECT_EQ(again.ReadString(QStringLiteral("ÚDAJE"), QStringLiteral("NÁZEV"), QString()), value);

    // Cross-check with the system's iconv tool when there is one.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("iconv"));
    // Skipping returns from the test at this point; the byte checks above have already run.
    if (tool.isEmpty())
        GTEST_SKIP() << "no iconv tool";
    QProcess iconv;
    iconv.start(tool, {QStringLiteral("-f"), QStringLiteral("CP1250"), QStringLiteral("-t"),
                       QStringLiteral("UTF-8"), path});
    ASSERT_TRUE(iconv.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()),
              QStringLiteral("[Údaje]\r\nNázev=") + value + QStringLiteral("\r\n"));
}

TEST_F(IniFileTest, ReadsWhatWindowsWouldRead)
{
    const QString path = file("Settings.INI");
    // The line endings are mixed on purpose: LF, CRLF and, after Quoted, a lone CR, which must end
    // a line too or Single would be swallowed.
    writeBytes(path,
               "; top comment\n"
               "orphan=before any section\r\n"
               "[General]\r\n"
               "  Path  =  C:\\Data\\Cis_LT.db  \r\n"
               "Quoted=\"  spaced  \"\r"
               "Single='x'\n"
               "Unmatched=\"abc'\n"
               "Lone=\"\n"
               "Empty=\n"
               "Eq=a=b\n"
               "Dup=first\n"
               "Dup=second\n"
               "[\xC8\xED" "slo]\n" // "Číslo" in cp1250
               "Dec=42\n"
               "Neg=-17\n"
               "Hex1=0x1F\n"
               "Hex2=$ff\n"
               "HexAll=$FFFFFFFF\n"
               "Word=abc\n"
               "Trail=12abc\n"
               "Big=99999999999\n"
               "F1=1.5\n"
               "F2=2,25\n"
               "Zero=0\n");
    // FileName must give the spelling found on disk, "Settings.INI", not the one asked for.
    TIniFile ini(file("settings.ini")); // found whatever the case
    EXPECT_EQ(ini.FileName(), path);

    const QString g = QStringLiteral("general");
    struct StringCase {
        const char* key;
        const char* expected;
    };
    // Quotes go only as a matching pair: 'x' gives x, while "abc' and a lone quote stay raw. Empty
    // returns an empty text, not the default, since the key is there. Eq splits at its first '=',
    // and the first Dup wins.
    const StringCase strings[] = {
        {"path", "C:\\Data\\Cis_LT.db"}, {"QUOTED", "  spaced  "}, {"single", "x"},
        {"Unmatched", "\"abc'"},          {"Lone", "\""},          {"Empty", ""},
        {"Eq", "a=b"},                    {"Dup", "first"},        {"Missing", "<def>"},
    };
    for (const StringCase& c : strings)
        EXPECT_EQ(ini.ReadString(g, QLatin1String(c.key), QStringLiteral("<def>")),
                  QString::fromUtf8(c.expected))
            << c.key;
    // Keys outside every section are not found.
    EXPECT_EQ(ini.ReadString(QString(), QStringLiteral("orphan"), QStringLiteral("-")),
              QStringLiteral("-"));

    const QString n = QStringLiteral("ČÍSLO");
    struct IntCase {
        const char* key;
        int expected;
    };
    // The default -5 is stored nowhere, so getting it proves a rejection. $FFFFFFFF fills 32 bits
    // and reads as -1, but decimal 99999999999 does not fit an int and is refused; 12abc is not
    // cut down to 12.
    const IntCase ints[] = {
        {"Dec", 42}, {"Neg", -17}, {"Hex1", 31}, {"Hex2", 255}, {"HexAll", -1},
        {"Word", -5}, {"Trail", -5}, {"Big", -5}, {"Missing", -5},
    };
    for (const IntCase& c : ints)
        EXPECT_EQ(ini.ReadInteger(n, QLatin1String(c.key), -5), c.expected) << c.key;

    // Each default is the opposite of the stored value here and in the next check, so neither can
    // pass by falling back.
    EXPECT_TRUE(ini.ReadBool(n, QStringLiteral("Dec"), false));
    EXPECT_FALSE(ini.ReadBool(n, QStringLiteral("Zero"), true));
    EXPECT_TRUE(ini.ReadBool(n, QStringLiteral("Missing"), true));
    EXPECT_TRUE(ini.ReadBool(n, QStringLiteral("Word"), true));

    EXPECT_DOUBLE_EQ(ini.ReadFloat(n, QStringLiteral("F1"), 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(n, QStringLiteral("F2"), 0), 2.25);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(n, QStringLiteral("Word"), 7.5), 7.5);

    QStringList list;
    ini.ReadSections(list);
    EXPECT_EQ(list, QStringList({QStringLiteral("General"), QStringLiteral("Číslo")}));
    // The list still holds two section names. Eleven entries starting with Dec show that the call
    // replaces the content; appending would give thirteen, starting with General.
    ini.ReadSection(QStringLiteral("číslo"), list);
    EXPECT_EQ(list.first(), QStringLiteral("Dec"));
    EXPECT_EQ(list.size(), 11);
    ini.ReadSectionValues(g, list);
    EXPECT_EQ(list.mid(0, 3), QStringList({QStringLiteral("Path=C:\\Data\\Cis_LT.db"),
                                           QStringLiteral("Quoted=  spaced  "),
                                           QStringLiteral("Single=x")}));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("GENERAL")));
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("Nothing")));
    // A key with an empty value still exists.
    EXPECT_TRUE(ini.ValueExists(g, QStringLiteral("empty")));
    EXPECT_FALSE(ini.ValueExists(g, QStringLiteral("orphan")));
}

TEST_F(IniFileTest, WritesKeepOrderAndCommentsAndAppendInPlace)
{
    const QString path = file("order.ini");
    writeBytes(path,
               "; keep me\n"
               "[B]\n"
               "z=1\n"
               "; inside B\n"
               "a=2\n"
               "\n"
               "[A]\n"
               "m=3\n");
    TIniFile ini(path);
    // Matches key "a" of [B], not the later section [A]; the file's own spelling of both names is
    // kept.
    ini.WriteString(QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("20")); // existing key
    // A new key goes right after the last key of its section, ahead of the blank line that
    // separates it from [A].
    ini.WriteString(QStringLiteral("B"), QStringLiteral("new"), QStringLiteral("x"));
    // A new section goes to the end of the file after a blank line, and the next two writes add to
    // it in call order.
    ini.WriteInteger(QStringLiteral("C"), QStringLiteral("n"), -7);
    ini.WriteBool(QStringLiteral("C"), QStringLiteral("flag"), true);
    ini.WriteFloat(QStringLiteral("C"), QStringLiteral("f"), 0.1);
    EXPECT_EQ(readBytes(path), QByteArray("; keep me\r\n"
                                          "[B]\r\n"
                                          "z=1\r\n"
                                          "; inside B\r\n"
                                          "a=20\r\n"
                                          "new=x\r\n"
                                          "\r\n"
                                          "[A]\r\n"
                                          "m=3\r\n"
                                          "\r\n"
                                          "[C]\r\n"
                                          "n=-7\r\n"
                                          "flag=1\r\n"
                                          "f=0.1\r\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("c"), QStringLiteral("N"), 0), -7);
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("c"), QStringLiteral("FLAG"), false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(QStringLiteral("c"), QStringLiteral("f"), 0), 0.1);
    ini.UpdateFile();
}

TEST_F(IniFileTest, UntouchedLinesKeepTheirBytes)
{
    // Bytes cp1250 does not define must survive a rewrite of another line.
    const QString path = file("raw.ini");
    // The endings are CRLF already, so the only byte allowed to change is the 1 of k.
    writeBytes(path, "[S]\r\nodd=a\x81z\r\nk=1\r\n");
    TIniFile ini(path);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("2"));
    EXPECT_EQ(readBytes(path), QByteArray("[S]\r\nodd=a\x81z\r\nk=2\r\n"));
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndFirstWriteCreatesFolderAndFile)
{
    const QString path = file("Sub/Deeper/new.ini");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Seeded so that a read of a missing file is seen to clear the list.
    QStringList list{QStringLiteral("stale")};
    ini.ReadSections(list);
    EXPECT_TRUE(list.isEmpty());
    // Deleting from a missing file must neither throw nor create it.
    ini.EraseSection(QStringLiteral("S"));
    ini.DeleteKey(QStringLiteral("S"), QStringLiteral("k"));
    EXPECT_FALSE(QFileInfo::exists(path)); // reading and deleting create nothing

    ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(readBytes(path), QByteArray("[S]\r\nk=v\r\n"));
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    const QString path = file("erase.ini");
    // [A] and [a] are the same section to a lookup. DeleteKey has to take x from both, or x=4
    // would show up once x=1 is gone, while x=3 in [B] stays.
    writeBytes(path, "[A]\nx=1\n; about A\ny=2\n[B]\nx=3\n[a]\nx=4\n[C]\n");
    TIniFile ini(path);
    ini.DeleteKey(QStringLiteral("a"), QStringLiteral("X"));
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("A"), QStringLiteral("x")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("B"), QStringLiteral("x"), QString()),
              QStringLiteral("3"));
    EXPECT_EQ(readBytes(path), QByteArray("[A]\r\n; about A\r\ny=2\r\n[B]\r\nx=3\r\n[a]\r\n[C]\r\n"));

    // Both spellings go, together with the comment inside.
    ini.EraseSection(QStringLiteral("A"));
    EXPECT_EQ(readBytes(path), QByteArray("[B]\r\nx=3\r\n[C]\r\n"));
    // A section without keys does not count as existing.
    EXPECT_FALSE(ini.SectionExists(QStringLiteral("C")));
    QStringList sections;
    // An empty section is still listed here, although SectionExists denies it.
    ini.ReadSections(sections);
    EXPECT_EQ(sections, QStringList({QStringLiteral("B"), QStringLiteral("C")}));
}

TEST_F(IniFileTest, SeesChangesMadeByOthersAndRejectsForgedLines)
{
    const QString path = file("shared.ini");
    // Both objects exist before the file does, so neither can rely on what it saw at construction.
    TIniFile one(path);
    TIniFile two(path);
    one.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(two.ReadString(QStringLiteral("S"), QStringLiteral("a"), QString()),
              QStringLiteral("1"));
    two.WriteString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("2"));
    // Writing from an older copy of the file would lose the b=2 just added through the other
    // object.
    one.WriteString(QStringLiteral("S"), QStringLiteral("a"), QStringLiteral("3"));
    EXPECT_EQ(readBytes(path), QByteArray("[S]\r\na=3\r\nb=2\r\n"));

    // A line break in a value must not create new keys or sections.
    one.WriteString(QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("x\r\n[Evil]\nk=v"));
    QStringList sections;
    two.ReadSections(sections);
    EXPECT_EQ(sections, QStringList({QStringLiteral("S")}));
    // Each break becomes one space, CRLF counting as a single break.
    EXPECT_EQ(two.ReadString(QStringLiteral("S"), QStringLiteral("c"), QString()),
              QStringLiteral("x [Evil] k=v"));
}

TEST_F(IniFileTest, FailedWriteThrows)
{
    const QString blocker = file("blocker");
    writeBytes(blocker, "x");
    // Construction stands outside EXPECT_THROW: a bad path must not throw until the first write.
    TIniFile ini(blocker + QStringLiteral("/inside.ini")); // folder is a plain file
    EXPECT_THROW(ini.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v")),
                 EIniFileException);
}
