// The scripts' INI tools on files in a temporary root, the file and folder
// choice answered by the headless service or by a stand-in folder window,
// and the message box.
#include "gis/scripttools/scripttools.h"

#include "core/registration.h"
#include "core/values/values.h"
#include "platform/ini/inifile.h"
#include "platform/paths/rootpaths.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Every test runs with its own temporary directory as the program's root and with the headless
// service in place of the user. The root and the folder window are set through free functions and
// outlast a test, so TearDown has to put them back.
class ScriptTools : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterScriptToolClasses();
        ASSERT_TRUE(root.isValid());
        previousRoot = GetRootDirectory();
        SetRootDirectory(root.path());
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
    }
    void TearDown() override
    {
        SetFolderWindow(nullptr);
        scope.reset();
        SetRootDirectory(previousRoot);
    }
    QString Path(const char* name) const { return QDir(root.path()).filePath(QString::fromLatin1(name)); }

    QTemporaryDir root;
    QString previousRoot;
    dx::ui::HeadlessUi ui;
    std::unique_ptr<dx::ui::ScopedUi> scope;
};

TEST_F(ScriptTools, AnIniFileOfTheRootIsWrittenAndReadThroughTheTools)
{
    T_IniFile file;
    file.SetFileName(QStringLiteral("settings.ini"));
    // The relative name has been completed with the root. Both sides are cleaned so that a
    // difference in separators or redundant parts does not count.
    EXPECT_EQ(QDir::cleanPath(file.FileName()), QDir::cleanPath(Path("settings.ini")));
    T_IniWrite write;
    write.SetInput(&file);
    write.Section = QStringLiteral("Mapa");
    write.Ident = QStringLiteral("Meritko");
    write.Value = QStringLiteral("5000");
    write.DoIt();
    // Another reader of the file sees it at once.
    EXPECT_EQ(dx::ini::TIniFile(Path("settings.ini"))
                  .ReadString(QStringLiteral("Mapa"), QStringLiteral("Meritko"), {}),
        QStringLiteral("5000"));
    T_IniRead read;
    read.SetInput(&file);
    read.Section = QStringLiteral("Mapa");
    read.Ident = QStringLiteral("Meritko");
    read.DoIt();
    EXPECT_EQ(read.Result, QStringLiteral("5000"));
    // The same tool is used again with a key the section lacks, so Result must change from 5000 to
    // the default and not keep the earlier value.
    read.Ident = QStringLiteral("Chybi");
    read.DefaultValue = QStringLiteral("nic");
    read.DoIt();
    EXPECT_EQ(read.Result, QStringLiteral("nic"));
    // Positions: section, key, then the value or the default.
    EXPECT_EQ(write.NumberToPropertyName(2), QStringLiteral("Value"));
    // Both tools share positions 0 and 1; position 2 differs, as a write needs the value there and
    // a read the default.
    EXPECT_EQ(read.NumberToPropertyName(2), QStringLiteral("DefaultValue"));
}

TEST_F(ScriptTools, ASectionIsReplacedByAListOrByTheNamesOfAnEntitysChildren)
{
    T_IniFile file;
    file.SetFileName(Path("sections.ini"));
    file.Section = QStringLiteral("S");
    // This key is in the section beforehand so that the check below can tell replacing from
    // adding: after the replacement only a, b and c may be left.
    file.Ident = QStringLiteral("old");
    file.SetValue(QStringLiteral("1"));
    TOwnerEntity names;
    for (const char* n : {"a", "b", "c"}) {
        auto* e = new TOwnerEntity();
        e->SetName(QString::fromLatin1(n));
        names.AddElement(e);
    }
    file.SetSectionElement(&names);
    QStringList keys;
    dx::ini::TIniFile check(Path("sections.ini"));
    check.ReadSection(QStringLiteral("S"), keys);
    EXPECT_EQ(keys, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The default "x" tells a key with an empty value from a missing one: a missing key would give
    // "x", the written one gives an empty string.
    EXPECT_EQ(check.ReadString(QStringLiteral("S"), QStringLiteral("b"), QStringLiteral("x")), QString());

    std::unique_ptr<TStringListElement> list(new TStringListElement());
    list->AddNameString(QStringLiteral("k"), QStringLiteral("v"));
    // A second replacement of the same section, now with name and value. A count of 1 afterwards
    // shows that a, b and c are gone.
    file.SetSectionElement(list.get());
    TStringListElement* read = file.SectionElement();
    ASSERT_EQ(read->Count(), 1);
    EXPECT_EQ(read->GetNameAtIndex(0), QStringLiteral("k"));
    EXPECT_EQ(read->GetString(0), QStringLiteral("v"));
    names.FreeAll();
}

// Follows one element from a file that does not exist, through its making by SetValuesElement, to
// single keys read and written by property name.
TEST_F(ScriptTools, TheKeysOfASectionAreTheElementsProperties)
{
    TIniFileElement e;
    e.SetFileName(Path("keys.ini"));
    // No file: empty values and no lists.
    EXPECT_EQ(e.GetPropertyStringByName(QStringLiteral("Barva")), QString());
    EXPECT_EQ(e.IdentsElement(), nullptr);
    EXPECT_EQ(e.ValuesElement(), nullptr);
    // Writing a single key does not make the file: the value is dropped, which the check for the
    // file confirms.
    e.SetPropertyStringByName(QStringLiteral("Barva"), QStringLiteral("3"));
    EXPECT_FALSE(QFile::exists(Path("keys.ini")));
    // Writing the values makes the file.
    std::unique_ptr<TStringListElement> values(new TStringListElement());
    values->AddNameString(QStringLiteral("Barva"), QStringLiteral("12"));
    values->AddNameString(QStringLiteral("Styl"), QStringLiteral("plny"));
    e.SetValuesElement(values.get());
    ASSERT_TRUE(QFile::exists(Path("keys.ini")));
    EXPECT_EQ(e.GetPropertyStringByName(QStringLiteral("Barva")), QStringLiteral("12"));
    // The same kind of call that was dropped above now writes, since the file exists. It is read
    // back through a separate reader, so the value must be in the file and not just in the
    // element.
    e.SetPropertyStringByName(QStringLiteral("Styl"), QStringLiteral("carkovany"));
    EXPECT_EQ(dx::ini::TIniFile(Path("keys.ini")).ReadString(QString(), QStringLiteral("Styl"), {}),
        QStringLiteral("carkovany"));
    // No preset list was given, so the list is a new one owned by the caller, hence the
    // unique_ptr.
    std::unique_ptr<TStringListElement> idents(e.IdentsElement());
    ASSERT_NE(idents, nullptr);
    ASSERT_EQ(idents->Count(), 2);
    EXPECT_EQ(idents->GetNameAtIndex(1), QStringLiteral("Styl"));
    EXPECT_EQ(idents->GetString(1), QStringLiteral("carkovany"));
    // Its own properties stay its own.
    e.SetPropertyStringByName(QStringLiteral("DefaultValue"), QStringLiteral("d"));
    EXPECT_EQ(e.DefaultValue, QStringLiteral("d"));
    // A section the file does not have is no section: the defaults come.
    e.SetSection(QStringLiteral("Nic"));
    EXPECT_EQ(e.Section(), QString());
    // The key is missing as well, so the value comes from DefaultValue, set to "d" above.
    EXPECT_EQ(e.GetPropertyStringByName(QStringLiteral("Chybi")), QStringLiteral("d"));
}

// Answers are queued before each DoIt that uses the service. An empty optional stands for a
// cancelled choice.
TEST_F(ScriptTools, FilesAndFoldersChosenOrNot)
{
    TSelectFileDialog files;
    files.FileName = QStringLiteral("before.txt");
    files.Filter = QStringLiteral("Texty|*.txt|Vse|*.*");
    ui.queueInput(std::nullopt);
    files.DoIt();
    EXPECT_FALSE(files.Result);
    // A cancelled choice leaves the earlier file name in place and only Result tells that nothing
    // was chosen.
    EXPECT_EQ(files.FileName, QStringLiteral("before.txt"));
    ui.queueInput(Path("chosen.txt"));
    files.DoIt();
    EXPECT_TRUE(files.Result);
    EXPECT_EQ(files.FileName, Path("chosen.txt"));
    ASSERT_EQ(files.Files()->Count(), 1);

    // With MultiSelect every chosen file is listed, the first one is the
    // file name; the list is emptied before each choice.
    files.MultiSelect = true;
    ui.queueFiles(QStringList {Path("a.txt"), Path("b.txt"), Path("c.txt")});
    files.DoIt();
    EXPECT_TRUE(files.Result);
    EXPECT_EQ(files.FileName, Path("a.txt"));
    ASSERT_EQ(files.Files()->Count(), 3);
    EXPECT_EQ(files.Files()->GetString(0), Path("a.txt"));
    EXPECT_EQ(files.Files()->GetString(2), Path("c.txt"));
    const auto multi = ui.interactions(dx::ui::Interaction::Kind::ChooseFiles);
    // Just one, because the two earlier choices ran without MultiSelect and are recorded as
    // another kind. The recorded text is the first pattern of the filter, "*.txt", without its
    // label.
    ASSERT_EQ(multi.size(), 1u);
    EXPECT_EQ(multi[0].text, QStringLiteral("*.txt"));
    ui.queueFiles(std::nullopt);
    files.DoIt();
    EXPECT_FALSE(files.Result);
    EXPECT_EQ(files.FileName, Path("a.txt"));
    // A cancelled multiple choice keeps FileName but leaves the list empty, as it was emptied
    // before the question. The two can therefore disagree: a.txt against no files.
    EXPECT_EQ(files.Files()->Count(), 0);
    files.MultiSelect = false;

    // The folder window opens centred (0, 0), then where it was left.
    std::vector<std::pair<int, int>> opened;
    SetFolderWindow([&](TFolderWindowRequest& r) {
        opened.emplace_back(r.left, r.top);
        EXPECT_EQ(r.caption, QStringLiteral("Výběr složky"));
        r.left = 40;
        r.top = 30;
        r.directory = QStringLiteral("/tmp");
        return true;
    });
    TSelectDirDialog dir;
    // A start folder that does not exist does not stop the window from being shown.
    dir.Directory = Path("no/such/folder");
    dir.DoIt();
    EXPECT_TRUE(dir.result);
    EXPECT_EQ(dir.Directory, QStringLiteral("/tmp"));
    dir.DoIt();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], std::make_pair(0, 0));
    // The place left by the first run went into the tool's Left and Top and came back with the
    // second request.
    EXPECT_EQ(opened[1], std::make_pair(40, 30));
    // Cancelled: the folder stays.
    SetFolderWindow([](TFolderWindowRequest&) { return false; });
    dir.DoIt();
    EXPECT_FALSE(dir.result);
    EXPECT_EQ(dir.Directory, QStringLiteral("/tmp"));
}

TEST_F(ScriptTools, AMessageBoxShowsItsText)
{
    TShowMessage box;
    box.Text = QStringLiteral("Hotovo");
    box.DoIt();
    EXPECT_EQ(ui.texts(dx::ui::Interaction::Kind::Message), QStringList {QStringLiteral("Hotovo")});
}

}  // namespace
