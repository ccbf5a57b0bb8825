// The engine's options, their INI file and the setters that reach beyond the
// options element.
#include "gis/engine/options.h"

#include "core/model/properties.h"
#include "gis/engine/enginedirs.h"
#include "gis/engine/palette.h"
#include "gis/engine/registration.h"
#include "platform/encoding/codepage.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a temporary directory of its own as the engine root, so the relative names and
// INI files it uses resolve there. The setters under test also change state shared by the whole
// process: the service and store directories, the raster switch and the palette with its file
// name. TearDown puts that state back, so that a test can count on it whichever test ran before. A
// new option that reaches beyond its element needs its reset there too.
class OptionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        RegisterEngineClasses();
        ASSERT_TRUE(m_dir.isValid());
        // The old root and store directory have to be read before the root is replaced below, as
        // TearDown has no other source for them.
        m_savedRoot = GetRootDirectory();
        m_savedStore = GetStoreDirectory();
        SetRootDirectory(m_dir.path() + QLatin1Char('/'));
    }
    void TearDown() override
    {
        SetRootDirectory(m_savedRoot);
        SetStoreDirectory(m_savedStore);
        ResetEngineServiceDirectory();
        SetRasterSupport(false);
        // Setting the name alone neither loads nor clears colours, so the palette is refilled by a
        // separate call.
        SetPaletteFileName(QString());
        InitDefaultPalette();
    }
    QString Path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // The text goes out as CP1250 bytes and without newline translation, so a test spells out each
    // "\r\n" itself. A failed open ends this helper only; the test goes on.
    void Write(const QString& name, const QString& text)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dx::encoding::toCodePage(text, "CP1250"));
    }
    // Gives the lines trimmed and without the blank ones. A test therefore cannot see blanks at a
    // line's ends here, but blanks inside quotes survive. The open is checked with EXPECT because
    // gtest's ASSERT macros need a function that returns void.
    QStringList FileLines(const QString& name)
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = dx::encoding::fromCodePage(f.readAll(), "CP1250").split(QLatin1Char('\n'));
        for (QString& l : lines) l = l.trimmed();
        lines.removeAll(QString());
        return lines;
    }

    QTemporaryDir m_dir;
    QString m_savedRoot;
    QString m_savedStore;
};

// The order is the contract: it is compared index by index with the published properties.
// ServiceDirectory, StoreDirectory, PaletteFile and RASTER, which have setters with wider effects,
// keep their places among the plain fields.
const char* const kOptionNames[] = {"StartScript", "EndScript", "ImportScript", "ImportXMLScript",
    "ImportSkupinParcelScript", "ImportParcelScript", "SaveContinualScript", "CreateContinualProjectsScript",
    "AfterLoadKatastrScript", "BeforeSaveUserDataScript", "AfterLoadUserDataScript", "ImportREVScript",
    "ImportZAKScript", "ImportDETScript", "ImportDetLinesScript", "ImportSLUScript", "ImportSRFScript",
    "ImportTEZScript", "ExportParScript", "ExportSKPScript", "ExportZAKScript", "ExportDETScript",
    "ExportSLUScript", "ExportSRFScript", "ExportTEZScript", "ExportScript", "EditorScript",
    "EditorDataScript", "ExportControlDirectory", "ServiceDirectory", "DataDirectory", "ScriptDirectory",
    "StoreDirectory", "TemplateDirectory", "ProjectDirectory", "PaletteFile", "ProjectFile",
    "DontViewProjectIntroDialog", "AutoOpenLastProject", "EditorOn", "NewEditor", "AutoSave",
    "AutoSaveInterval", "RASTER", "ActualKatastr", "AutoSaveUserData", "AllowContinual", "AutoSaveContinual",
    "Continual", "NoQuestions"};

}  // namespace

// The fifty options follow the entity base's LastIndex in the order of the
// INI file's keys; a fresh element holds empty texts, 0 and False.
TEST_F(OptionsTest, OptionsFollowLastIndexInKeyOrder)
{
    TOptions o;
    const int last = FindPublishedPropIndex(&o, QStringLiteral("LastIndex"));
    ASSERT_GE(last, 0);
    // The options start one past LastIndex: were that at index 9, the element would need 60
    // properties, as 60 - 9 - 1 = 50. The check is fatal because the loop below indexes by this
    // count.
    ASSERT_EQ(GetPublishedPropCount(&o) - last - 1, 50);
    for (int i = 0; i < 50; ++i) {
        const QString name = GetPublishedPropName(&o, last + 1 + i);
        EXPECT_EQ(name, QString::fromLatin1(kOptionNames[i]));
        const QString text = GetPublishedPropTextByIndex(&o, last + 1 + i);
        const TTypeKind kind = GetPublishedPropKind(&o, last + 1 + i);
        // The enumeration kind stands for the Booleans here. PaletteFile and RASTER show
        // process-wide values even on a fresh element, so their defaults hold only while no
        // earlier test leaves them changed.
        const QString expected = kind == tkInteger ? QStringLiteral("0")
            : kind == tkEnumeration                ? QStringLiteral("False")
                                                   : QString();
        EXPECT_EQ(text, expected) << name.toStdString();
    }
}

TEST_F(OptionsTest, StoredAndReadBack)
{
    TOptions o;
    // The "$SCRIPT" prefix has to reach the file as it stands, not expanded. The directory below
    // has a letter outside ASCII, to take the code page through both writing and reading.
    o.StartScript = QStringLiteral("$SCRIPT\\Start.oil");
    o.ProjectDirectory = QStringLiteral("Projekty\\Šumava");
    o.AutoOpenLastProject = true;
    o.ActualKatastr = 712;
    StoreOptions(&o, Path(QStringLiteral("Kavra01.ini")));

    // The file as another reader sees it: one section, every key in order.
    const QStringList lines = FileLines(QStringLiteral("Kavra01.ini"));
    // One section line and fifty keys make 51, which puts the last key at lines[50]. Keys with
    // empty values count as well, since "EndScript=" is not a blank line.
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines[0], QStringLiteral("[Options]"));
    EXPECT_EQ(lines[1], QStringLiteral("StartScript=$SCRIPT\\Start.oil"));
    EXPECT_EQ(lines[2], QStringLiteral("EndScript="));
    EXPECT_TRUE(lines.contains(QStringLiteral("ProjectDirectory=Projekty\\Šumava")));
    EXPECT_TRUE(lines.contains(QStringLiteral("AutoOpenLastProject=True")));
    EXPECT_TRUE(lines.contains(QStringLiteral("EditorOn=False")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ActualKatastr=712")));
    EXPECT_EQ(lines[50], QStringLiteral("NoQuestions=False"));

    // A fresh element starts with empty texts, 0 and False, so the values found in it below can
    // only have come from the file.
    TOptions back;
    LoadOptions(&back, Path(QStringLiteral("Kavra01.ini")));
    EXPECT_EQ(back.StartScript, o.StartScript);
    EXPECT_EQ(back.ProjectDirectory, o.ProjectDirectory);
    EXPECT_TRUE(back.AutoOpenLastProject);
    EXPECT_EQ(back.ActualKatastr, 712);
}

// A missing file or key leaves the option as it is; Booleans read as names
// or as 0 and 1.
TEST_F(OptionsTest, ReadingKeepsWhatTheFileDoesNotSay)
{
    TOptions o;
    o.EndScript = QStringLiteral("konec.oil");
    o.AutoSave = true;
    LoadOptions(&o, Path(QStringLiteral("missing.ini")));
    EXPECT_EQ(o.EndScript, QStringLiteral("konec.oil"));
    EXPECT_TRUE(o.AutoSave);
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("missing.ini"))));

    // The three refused texts stand in the order Continual, ActualKatastr, AllowContinual, which
    // differs from the order of the properties. The reports checked below follow the properties,
    // because reading walks the options and looks up each key, not the file's lines.
    Write(QStringLiteral("Kavra01.ini"),
        QStringLiteral("[Options]\r\nScriptDirectory=Skripty\r\nEditorOn=1\r\nNewEditor=true\r\n"
                       "AutoSave=0\r\nAutoSaveInterval=15\r\nContinual=maybe\r\nActualKatastr=12a\r\n"
                       "AllowContinual=2\r\n"));
    // Values other than the defaults show that a refused text keeps the old value; with False and
    // 0 here, a reset to the default would pass unnoticed.
    o.Continual = true;
    o.ActualKatastr = 5;
    // The recording interface must be in place before LoadOptions runs, as refused texts are
    // reported through the user-interaction service.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped(ui);
    LoadOptions(&o, Path(QStringLiteral("Kavra01.ini")));
    EXPECT_EQ(o.EndScript, QStringLiteral("konec.oil"));
    EXPECT_EQ(o.ScriptDirectory, QStringLiteral("Skripty"));
    EXPECT_TRUE(o.EditorOn);
    EXPECT_TRUE(o.NewEditor);
    EXPECT_FALSE(o.AutoSave);
    EXPECT_EQ(o.AutoSaveInterval, 15);
    // A text an option does not take leaves it and is reported.
    EXPECT_TRUE(o.Continual);
    EXPECT_EQ(o.ActualKatastr, 5);
    // A Boolean takes 0 and 1 as numbers but not 2, so "2" is not read as True.
    EXPECT_FALSE(o.AllowContinual);
    const auto messages = ui.interactions(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Error filling property ActualKatastr by string 12a"));
    EXPECT_EQ(messages[1].text, QStringLiteral("Error filling property AllowContinual by string 2"));
    EXPECT_EQ(messages[2].text, QStringLiteral("Error filling property Continual by string maybe"));

    LoadOptions(nullptr, Path(QStringLiteral("Kavra01.ini")));  // nothing to read into
}

// A number is taken only when it fits the option's 32 bits: a larger one is
// refused and reported like any other text the option does not take, never
// stored cut to a different number.
TEST_F(OptionsTest, NumbersBeyondThirtyTwoBitsAreRefused)
{
    struct Case {
        const char* text;
        bool taken;
        qint32 value;  // when taken
    };
    // The accepted cases sit on both limits of 32 bits and cover both hexadecimal prefixes, "$"
    // and "0x". The refused ones would turn into plausible numbers if cut: 4294967311 is 2^32 + 15
    // and would become 15, "$100000000" would become 0 and "$FFFFFFFF" would become -1. The
    // twenty-digit number does not fit 64 bits either.
    const Case cases[] = {
        {"2147483647", true, 2147483647},
        {"-2147483648", true, qint32(-2147483647 - 1)},
        {"$7FFFFFFF", true, 2147483647},
        {"0x10", true, 16},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"4294967311", false, 0},
        {"$100000000", false, 0},
        {"$FFFFFFFF", false, 0},
        {"99999999999999999999", false, 0},
    };
    for (const Case& c : cases) {
        Write(QStringLiteral("Kavra01.ini"),
            QStringLiteral("[Options]\r\nAutoSaveInterval=") + QLatin1String(c.text)
                + QStringLiteral("\r\n"));
        TOptions o;
        // No case has 7 as its value, so finding 7 afterwards means that the option was left
        // alone.
        o.AutoSaveInterval = 7;
        // Created anew for each case, so that the list compared below holds the reports of this
        // one reading.
        dx::ui::HeadlessUi ui;
        dx::ui::ScopedUi scoped(ui);
        LoadOptions(&o, Path(QStringLiteral("Kavra01.ini")));
        EXPECT_EQ(o.AutoSaveInterval, c.taken ? c.value : 7) << c.text;
        const QStringList reports = ui.texts(dx::ui::Interaction::Kind::Message);
        if (c.taken)
            EXPECT_TRUE(reports.isEmpty()) << c.text;
        else
            EXPECT_EQ(reports,
                QStringList {QStringLiteral("Error filling property AutoSaveInterval by string ")
                    + QLatin1String(c.text)})
                << c.text;
    }
}

// Texts that reading the file would change (blanks at their ends, quotes
// around them) are written so that they read back as they were; others are
// written as they are.
TEST_F(OptionsTest, TextsReadBackAsWritten)
{
    struct Case {
        const char* value;
        const char* line;  // as written into the file
    };
    // Only a text with a matching quote at both ends, or a blank or tab at an end, gets the extra
    // pair of double quotes. A lone quote, an opening quote without its partner and the mixed pair
    // 'a" go out bare, since reading does not strip them.
    const Case cases[] = {
        {"Skripty", "ScriptDirectory=Skripty"},
        {"", "ScriptDirectory="},
        {"\"C:\\Data\"", "ScriptDirectory=\"\"C:\\Data\"\""},
        {"'x'", "ScriptDirectory=\"'x'\""},
        {"\"", "ScriptDirectory=\""},
        {"\"a", "ScriptDirectory=\"a"},
        {"a \"b\"", "ScriptDirectory=a \"b\""},
        {"'a\"", "ScriptDirectory='a\""},
        {" Skripty ", "ScriptDirectory=\" Skripty \""},
        {"\tSkripty", "ScriptDirectory=\"\tSkripty\""},
    };
    for (const Case& c : cases) {
        TOptions o;
        o.ScriptDirectory = QString::fromUtf8(c.value);
        StoreOptions(&o, Path(QStringLiteral("Kavra01.ini")));
        EXPECT_TRUE(FileLines(QStringLiteral("Kavra01.ini")).contains(QString::fromUtf8(c.line))) << c.value;
        TOptions back;
        // The preset text matters for the empty case: a key that is present but empty must
        // overwrite it with an empty text, whereas a missing key would leave it.
        back.ScriptDirectory = QStringLiteral("jiny");
        dx::ui::HeadlessUi ui;
        dx::ui::ScopedUi scoped(ui);
        LoadOptions(&back, Path(QStringLiteral("Kavra01.ini")));
        EXPECT_EQ(back.ScriptDirectory, o.ScriptDirectory) << c.value;
        EXPECT_TRUE(ui.interactions().empty()) << c.value;
    }
}

TEST_F(OptionsTest, OptionTextsByName)
{
    TOptions o;
    o.AutoSave = true;
    o.ScriptDirectory = QStringLiteral("Skripty");
    o.AutoSaveInterval = 1;
    EXPECT_EQ(OptionPropString(&o, QStringLiteral("scriptdirectory")), QStringLiteral("Skripty"));
    EXPECT_EQ(OptionPropString(&o, QStringLiteral("NoSuchOption")), QString());
    EXPECT_EQ(OptionPropString(nullptr, QStringLiteral("ScriptDirectory")), QString());
    struct Case {
        const char* name;
        bool value;
    };
    // Only the first letter of the option's text decides. An integer option holding 1 therefore
    // counts as false, although the INI file accepts 1 for a Boolean, and "Skripty" fails because
    // it begins with "S".
    const Case cases[] = {
        {"AutoSave", true},
        {"autosave", true},
        {"EditorOn", false},
        {"AutoSaveInterval", false},  // "1"
        {"ScriptDirectory", false},
        {"NoSuchOption", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OptionBooleanProp(&o, QString::fromLatin1(c.name)), c.value) << c.name;
    // The rule looks at the text and not at the property's kind, so a text option beginning with
    // "t" counts as true.
    o.ScriptDirectory = QStringLiteral("true");
    EXPECT_TRUE(OptionBooleanProp(&o, QStringLiteral("ScriptDirectory")));
    EXPECT_FALSE(OptionBooleanProp(nullptr, QStringLiteral("AutoSave")));
}

TEST_F(OptionsTest, DirectoriesReachTheProcess)
{
    const QString root = m_dir.path() + QLatin1Char('/');
    // With nothing set, the service directory follows the current root, given without its trailing
    // separator. This relies on the reset in TearDown, as other tests may have set the directory.
    EXPECT_EQ(EngineServiceDirectory(), m_dir.path());  // the root until set
    TOptions o;
    struct Case {
        const char* value;
        QString directory;
    };
    // The cases cover a relative name, a trailing backslash taken as a separator, the empty value,
    // a path absolute from "/" and one with a drive letter, which counts as absolute too.
    const Case cases[] = {
        {"Znacky", root + QStringLiteral("Znacky")},
        {"Znacky\\", root + QStringLiteral("Znacky")},
        {"", m_dir.path()},
        {"/opt/znacky/", QStringLiteral("/opt/znacky")},
        {"C:\\TTRIZENI", QStringLiteral("C:\\TTRIZENI")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(
            SetPublishedPropText(&o, QStringLiteral("ServiceDirectory"), QString::fromLatin1(c.value)));
        // The element keeps the text exactly as given, trailing separator included; only the
        // process-wide copy is made absolute and shortened.
        EXPECT_EQ(o.GetServiceDirectory(), QString::fromLatin1(c.value));
        EXPECT_EQ(EngineServiceDirectory(), c.directory) << c.value;
    }
    EXPECT_TRUE(SetPublishedPropText(&o, QStringLiteral("StoreDirectory"), QStringLiteral("Sklad")));
    EXPECT_EQ(GetStoreDirectory(), QStringLiteral("Sklad"));
    EXPECT_EQ(o.GetStoreDirectory(), QStringLiteral("Sklad"));

    EXPECT_TRUE(SetPublishedPropText(&o, QStringLiteral("RASTER"), QStringLiteral("True")));
    EXPECT_TRUE(RasterSupport());
    // A second element that was never assigned reads True as well, because the switch has no copy
    // in the element.
    TOptions other;
    EXPECT_EQ(GetPublishedPropText(&other, QStringLiteral("RASTER")), QStringLiteral("True"));
}

TEST_F(OptionsTest, PaletteFileLoadsThePalette)
{
    // File components run from 0 to 63: 63 times 4 is 252, and 3 more make 255, so the second line
    // is full green at index 1.
    Write(QStringLiteral("PALETA.TXT"), QStringLiteral("63 0 0 červená\r\n0 63 0 zelená\r\n"));
    TOptions o;
    EXPECT_TRUE(SetPublishedPropText(&o, QStringLiteral("PaletteFile"), Path(QStringLiteral("PALETA.TXT"))));
    EXPECT_EQ(EnginePalette()->Count(), 2);
    EXPECT_EQ(ColorIndexToColor(1), RGBToColor(0, 255, 0));
    EXPECT_EQ(o.GetPaletteFile(), Path(QStringLiteral("PALETA.TXT")));

    // The same name again does not read the file again.
    EnginePalette()->SetNextColor(0);
    o.SetPaletteFile(Path(QStringLiteral("PALETA.TXT")));
    EXPECT_EQ(EnginePalette()->Count(), 3);

    // An empty name brings the default colours back.
    o.SetPaletteFile(QString());
    EXPECT_EQ(EnginePalette()->Count(), 16);
    EXPECT_EQ(o.GetPaletteFile(), QString());

    // A relative name is the engine root's file.
    o.SetPaletteFile(QStringLiteral("paleta.txt"));
    EXPECT_EQ(EnginePalette()->Count(), 2);
    EXPECT_EQ(o.GetPaletteFile(), QStringLiteral("paleta.txt"));
    // Back to the 16 default colours, so that the count after the failed load below can be told
    // from the 2 colours of the file.
    o.SetPaletteFile(QString());

    // A file that cannot be read leaves the palette and no file name.
    o.SetPaletteFile(Path(QStringLiteral("missing.txt")));
    EXPECT_EQ(EnginePalette()->Count(), 16);
    // LoadPalette itself clears the name when the file cannot be opened, so the setter must not
    // put the failed name back after the call.
    EXPECT_EQ(PaletteFileName(), QString());
}

TEST_F(OptionsTest, IniFileNumbersAndSections)
{
    Write(QStringLiteral("real.ini"),
        QStringLiteral("[S]\r\na=2,5\r\nb=2.5\r\nc=\r\nd=x\r\ne=1,5,3\r\nold=1\r\n"));
    TRealIniFile ini(Path(QStringLiteral("real.ini")));
    struct Case {
        const char* key;
        double value;
    };
    // The default 7 marks what could not be read. Only the first comma is replaced, so "1,5,3"
    // becomes "1.5,3", which is still no number.
    const Case cases[] = {{"a", 2.5}, {"b", 2.5}, {"c", 7}, {"d", 7}, {"e", 7}, {"missing", 7}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ini.ReadDouble("S", QString::fromLatin1(c.key), 7), c.value) << c.key;
    ini.WriteDouble(QStringLiteral("S"), QStringLiteral("w"), 0.125);
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("w"), QString()), QStringLiteral("0.125"));

    // The three lines cover blanks around the name and value, a line without "=" and a second "=",
    // which stays in the value: "x=1=2" is key x with the value "1=2".
    ini.WriteSection(QStringLiteral("S"),
        {QStringLiteral(" jmeno = Les A "), QStringLiteral("bez"), QStringLiteral("x=1=2")});
    QStringList keys;
    ini.ReadSection(QStringLiteral("S"), keys);
    // The exact list also proves that the earlier keys of the section, such as "old" and "w", were
    // erased before the new ones were written.
    EXPECT_EQ(keys, QStringList({"jmeno", "bez", "x"}));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("S"), QStringLiteral("jmeno"), QString()), QStringLiteral("Les A"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("x"), QString()), QStringLiteral("1=2"));
}

TEST_F(OptionsTest, IniFileNames)
{
    const QString root = m_dir.path() + QLatin1Char('/');
    EXPECT_EQ(EngineIniFileName(), root + QStringLiteral("Kavra01.ini"));
    // The name in between depends on the running test program, so only the directory and the
    // extension can be checked.
    EXPECT_TRUE(ProgramIniFileName().startsWith(root));
    EXPECT_TRUE(ProgramIniFileName().endsWith(QStringLiteral(".INI")));
}
