// Model scripts: which names make entries and properties, the subdirectory
// flag, the layer kinds of file extensions, the expansion of descriptions
// over a directory tree made by the test (and over an index of it), the
// walk's order and its refusal to follow links, the property helpers and
// the text form.
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapmodel/mapmodelfixture_test.h"

#include "platform/encoding/codepage.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

using ModelScripts = MapModelTest;

// A set forgets order and repeats, so these comparisons prove which paths were found, but neither
// their order nor that each came once. Tests that care about the order compare the lists
// themselves.
QSet<QString> AsSet(const QStringList& l) { return QSet<QString>(l.begin(), l.end()); }

// Opening a file for writing does not create missing directories, so the parent path is made
// first. The file stays empty, since only its name matters to the tests. A failed assertion leaves
// only this helper, and the caller goes on with the next path.
void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// D/x.ARE D/plain.ARE D/DATA/{b.ARE,a.are,c.LIN} D/DATA/sub/d.ARE
// D/DATA/sub/deeper/e.ARE D/BLOKY/{B1.BLK/,b2.blk/,n.BLK} and a link
// D/DATA/loop back to D.
class Tree : public MapModelTest {
protected:
    void SetUp() override
    {
        // The base class registers the element classes and installs the world, which has to happen
        // before a test creates scripts and entries.
        MapModelTest::SetUp();
        // A fatal failure in the set-up keeps the test body from running, so no test works on half
        // a tree.
        ASSERT_TRUE(dir.isValid());
        // The expected paths are built by appending to this string, so links inside the temporary
        // directory's own path are resolved once here.
        d = QDir(dir.path()).canonicalPath();
        for (const char* f : {"/x.ARE", "/plain.ARE", "/DATA/b.ARE", "/DATA/a.are", "/DATA/c.LIN",
                 "/DATA/sub/d.ARE", "/DATA/sub/deeper/e.ARE", "/BLOKY/n.BLK"})
            Touch(d + QLatin1String(f));
        QDir().mkpath(d + QStringLiteral("/BLOKY/B1.BLK"));
        QDir().mkpath(d + QStringLiteral("/BLOKY/b2.blk"));
        // Both links are traps. Following "loop" would list the tree again from its root, and
        // "linked.ARE" fits the mask *.ARE, so counting it would give three files in DATA instead
        // of two.
        ASSERT_TRUE(QFile::link(d, d + QStringLiteral("/DATA/loop")));
        ASSERT_TRUE(QFile::link(d + QStringLiteral("/x.ARE"), d + QStringLiteral("/DATA/linked.ARE")));
    }
    // Each call works on a script of its own, so no path or property is carried from one
    // expectation to the next. The names are returned by value, because the script is gone when
    // the call ends. Without an index the description is looked up on the disk.
    QStringList Expand(const char* kind, const QString& description, TEntity* index = nullptr)
    {
        TModelScript script;
        TLayerScript* entry = script.AddLayerScript(QString::fromLatin1(kind), description);
        script.FillWildNames(d, index);
        return entry->PathNames();
    }
    QTemporaryDir dir;
    QString d;
};

TEST_F(ModelScripts, NamesMakeEntriesOrProperties)
{
    TModelScript script;
    script.AddLayerOrParameter(QStringLiteral("@Color"), QStringLiteral("1"));  // no entry yet: nothing
    script.AddLayerOrParameter(QStringLiteral("ARE"), QStringLiteral("DATA\\*.ARE"));
    // Each of the six prefixes marks a property, which goes to the entry added last, here ARE.
    for (const char* name : {"@Color", "!Filter", "+Plus", "-Minus", "<Min", ">Max"})
        script.AddLayerOrParameter(QString::fromLatin1(name), QStringLiteral("v"));
    // None of these may add an entry or a property: "Color" lacks a prefix, "are" and "Are" show
    // that kinds are compared with their letter case, "#" is no property prefix and the empty name
    // has no first character to look at.
    for (const char* name : {"Color", "are", "Are", "#x", ""})
        script.AddLayerOrParameter(QString::fromLatin1(name), QStringLiteral("ignored"));
    // The new entry becomes the current one, so the following @Width belongs to LINSYM and no
    // longer to ARE.
    script.AddLayerOrParameter(QStringLiteral("LINSYM"), QStringLiteral("L"));
    script.AddLayerOrParameter(QStringLiteral("@Width"), QStringLiteral("2"));
    ASSERT_EQ(script.Count(), 2);
    auto* are = dynamic_cast<TLayerScript*>(script.Get(0));
    auto* lin = dynamic_cast<TLayerScript*>(script.Get(1));
    ASSERT_NE(are, nullptr);
    ASSERT_NE(lin, nullptr);
    EXPECT_EQ(are->GetName(), "ARE");
    EXPECT_EQ(are->Description, "DATA\\*.ARE");
    ASSERT_NE(are->GetProperties(), nullptr);
    // The names come back in the order they were added, and the first @Color, given before any
    // entry existed, has left no trace.
    EXPECT_EQ(are->GetProperties()->GetNamesString(), "@Color,!Filter,+Plus,-Minus,<Min,>Max");
    EXPECT_EQ(lin->GetProperties()->GetStringByName(QStringLiteral("@Width")), "2");
    EXPECT_EQ(script.Current(), lin);
    // A fresh script for each kind makes a count of one prove that this very kind was accepted.
    for (const char* kind : {"VAV", "LIN", "ARE", "PNT", "TXT", "LINSYM", "ELEMENT", "RAS"}) {
        TModelScript s;
        s.AddLayerOrParameter(QString::fromLatin1(kind), QStringLiteral("x"));
        EXPECT_EQ(s.Count(), 1) << kind;
    }
}

TEST_F(ModelScripts, TheSubdirectoryFlagIsALeadingPlus)
{
    struct Case {
        const char* before;
        bool value;
        QString after;
    };
    // Setting the flag adds a plus only where none leads, and clearing it takes away just one.
    // That is why "++X" becomes "+X", whose flag still reads as set.
    const Case cases[] = {
        {"DATA\\*.ARE", true, QStringLiteral("+DATA\\*.ARE")},
        {"+DATA\\*.ARE", true, QStringLiteral("+DATA\\*.ARE")},  // twice: one plus
        {"", true, QStringLiteral("+")},
        {"+DATA", false, QStringLiteral("DATA")},
        {"DATA", false, QStringLiteral("DATA")},
        {"++X", false, QStringLiteral("+X")},
    };
    for (const Case& c : cases) {
        TLayerScript e;
        e.Description = QString::fromLatin1(c.before);
        // The flag is written as text through the published property, which tests the registration
        // along with the setter.
        e.SetPropertyStringByName("GoIntoDirs", c.value ? "True" : "False");
        EXPECT_EQ(e.Description, c.after) << c.before;
        // The expected flag is taken from the resulting description and not from the value
        // written: after writing False to "++X" it reads True.
        EXPECT_EQ(e.GetPropertyStringByName("GoIntoDirs"), c.after.startsWith('+') ? "True" : "False");
    }
    TLayerScript e;
    // The description starts with 301 characters. Taking the plus away would leave 300, and the
    // result is cut to 255.
    e.Description = QLatin1Char('+') + QString(300, QLatin1Char('a'));
    e.SetGoIntoDirs(false);
    EXPECT_EQ(e.Description.size(), 255);
}

TEST_F(ModelScripts, LayerKindsByExtension)
{
    // Extensions are compared with their dot and letter case: ".DB" is a table while ".db" and
    // "ARE" fall back to FILE, as does an extension that is not known.
    const std::pair<const char*, const char*> kinds[] = {{".ARE", "ARE"}, {".SHP", "ARE"}, {".LIN", "LIN"},
        {".CRD", "LIN"}, {".PNT", "PNT"}, {".TBX", "TXT"}, {".TTX", "TXT"}, {".RAS", "RAS"}, {".RAK", "RAS"},
        {".TIF", "RAS"}, {".CIT", "RAS"}, {".BMP", "RAS"}, {".DBF", "TAB"}, {".DB", "TAB"}, {".db", "FILE"},
        {"ARE", "FILE"}, {"", "FILE"}, {".KVR", "FILE"}};
    for (const auto& [ext, kind] : kinds)
        EXPECT_EQ(GetLayerKindByExtension(QString::fromLatin1(ext)), kind) << ext;
    // The layer kind does not decide this: .SHP and .ARE both make ARE layers, yet only .ARE is a
    // block extension.
    for (const char* ext : {".ARE", ".LIN", ".PNT", ".TBX", ".TTX", ".CRD"})
        EXPECT_TRUE(IsOrvikBlockExtension(QString::fromLatin1(ext))) << ext;
    for (const char* ext : {".SHP", ".are", ".TIF", ""})
        EXPECT_FALSE(IsOrvikBlockExtension(QString::fromLatin1(ext)));
}

TEST_F(Tree, DescriptionsExpandOverTheDisk)
{
    // One directory with a mask, either separator, any letter case of the
    // mask; no directories and no links.
    EXPECT_EQ(
        AsSet(Expand("ARE", QStringLiteral("DATA\\*.ARE"))), AsSet({d + "/DATA/a.are", d + "/DATA/b.ARE"}));
    // The forward slash and the lower-case mask find the same two files as the description before.
    EXPECT_EQ(
        AsSet(Expand("ARE", QStringLiteral("DATA/*.are"))), AsSet({d + "/DATA/a.are", d + "/DATA/b.ARE"}));
    // Without a leading plus only x.ARE and plain.ARE in the root count, and those in DATA stay
    // out.
    EXPECT_EQ(Expand("ARE", QStringLiteral("*.ARE")).size(), 2);
    // Without a star: the one file below the data directory, whether or not
    // it exists.
    EXPECT_EQ(Expand("ARE", QStringLiteral("plain.ARE")), QStringList {d + "/plain.ARE"});
    EXPECT_EQ(Expand("ARE", QStringLiteral("DATA\\none.ARE")), QStringList {d + "/DATA/none.ARE"});
    // An absolute description stays as written.
    EXPECT_EQ(Expand("ARE", QStringLiteral("C:\\X\\*.ARE")), QStringList {"C:\\X\\*.ARE"});
    // A leading separator is enough to make a description absolute, even without a drive.
    EXPECT_EQ(Expand("ARE", QStringLiteral("\\X\\*.ARE")), QStringList {"\\X\\*.ARE"});
    // Blocks of the exchange format are directories.
    EXPECT_EQ(AsSet(Expand("LIN", QStringLiteral("BLOKY\\*.BLK"))),
        AsSet({d + "/BLOKY/B1.BLK", d + "/BLOKY/b2.blk"}));
    // The kind decides what a mask may match: the same mask gives LIN the two directories and VAV
    // only the plain file n.BLK.
    EXPECT_EQ(Expand("VAV", QStringLiteral("BLOKY\\*.BLK")), QStringList {d + "/BLOKY/n.BLK"});
    // The mask would fit two files in the root, but an ELEMENT entry is not expanded to paths.
    EXPECT_TRUE(Expand("ELEMENT", QStringLiteral("*.ARE")).isEmpty());
    EXPECT_TRUE(Expand("ARE", QString()).isEmpty());
    EXPECT_TRUE(Expand("ARE", QStringLiteral("NONE\\*.ARE")).isEmpty());
}

TEST_F(Tree, SubdirectoriesComeAfterTheFilesOfTheirParent)
{
    // Six paths are expected: two in the root, two in DATA, one in sub and one in deeper.
    const QStringList deep = Expand("ARE", QStringLiteral("+*.ARE"));
    // The root's files sorted, then each subdirectory's (in the order the
    // file system gives the subdirectories); the link back to the root is
    // not entered and the linked file not listed.
    ASSERT_EQ(deep.size(), 6) << deep.join(' ').toStdString();
    EXPECT_EQ(deep.mid(0, 2), (QStringList {d + "/plain.ARE", d + "/x.ARE"}));
    // The position is looked up instead of assumed. The assertion also stops the test when the
    // path is missing, since indexOf then gives -1 and the reads below would be meaningless.
    const int data = deep.indexOf(d + "/DATA/a.are");
    ASSERT_GE(data, 2);
    EXPECT_EQ(deep.at(data + 1), d + "/DATA/b.ARE");
    EXPECT_EQ(deep.at(data + 2), d + "/DATA/sub/d.ARE");
    EXPECT_EQ(deep.at(data + 3), d + "/DATA/sub/deeper/e.ARE");
    // The walk starts in the directory the description names, so nothing from DATA itself appears.
    EXPECT_EQ(Expand("ARE", QStringLiteral("+DATA\\sub\\*.ARE")),
        (QStringList {d + "/DATA/sub/d.ARE", d + "/DATA/sub/deeper/e.ARE"}));
    // With the flag set an absolute description is walked: the answer is the file found, not the
    // text as written.
    EXPECT_EQ(Expand("ARE", QLatin1Char('+') + d + QStringLiteral("/DATA/sub/deeper/*.ARE")),
        QStringList {d + "/DATA/sub/deeper/e.ARE"});
    // A directory that does not exist gives an empty list.
    EXPECT_TRUE(FindFilesDeep(d + QStringLiteral("/none"), QStringLiteral("*"), kFaAnyFile).isEmpty());
}

// A walker of its own filters the names through its hook.
class TSkippingSurfer : public TDirSurfer {
public:
    TSkippingSurfer(const QString& dir) : TDirSurfer(dir, QStringLiteral("*.ARE"), kFaAnyFile, true)
    {
        // The walk has to start in this constructor. During the base constructor a virtual call
        // would still reach the base version of OKFilter and the filter below would be passed
        // over.
        Walk();
    }

protected:
    // The test looks at the whole path, so it rejects files in "sub" and also those deeper down,
    // such as sub/deeper/e.ARE.
    bool OKFilter(const QString& aPath) override { return !aPath.contains(QLatin1String("/sub/")); }
};

TEST_F(Tree, AWalkerOfItsOwnFiltersTheNames)
{
    const QStringList names = TSkippingSurfer(d + QStringLiteral("/DATA")).Paths;
    EXPECT_EQ(names, (QStringList {d + "/DATA/a.are", d + "/DATA/b.ARE"}));
}

TEST_F(Tree, ExpandingAgainReplacesThePaths)
{
    TModelScript script;
    TLayerScript* entry = script.AddLayerScript(QStringLiteral("ARE"), QStringLiteral("DATA\\*.ARE"));
    // Setting a property creates the property list as a further child of the entry, next to the
    // paths the expansion adds.
    entry->SetIntegerProp(QStringLiteral("@Color"), 5);
    script.FillWildNames(d, nullptr);
    script.FillWildNames(d, nullptr);
    EXPECT_EQ(entry->PathNames().size(), 2);
    // Two paths and the property list make three. Had the second expansion added to the first,
    // there would be five.
    EXPECT_EQ(entry->Count(), 3);  // the property list stays
    // An empty description still clears the earlier paths, while the properties survive.
    entry->Description.clear();
    script.FillWildNames(d, nullptr);
    EXPECT_TRUE(entry->PathNames().isEmpty());
    EXPECT_EQ(entry->GetIntegerProp(QStringLiteral("@Color")), 5);
}

TEST_F(Tree, AnIndexIsMatchedInsteadOfTheDisk)
{
    TOwnerEntity index;
    const char* files[][2] = {{"ARE", "D:\\Mapy\\DATA\\A1.ARE"}, {"ARE", "D:\\Mapy\\DATA\\SUB\\A2.ARE"},
        {"ARE", "D:\\Mapy\\B.ARE"}, {"ARE", "D:\\Mapy\\DATA\\A3.ARE"}, {"LIN", "D:\\Mapy\\DATA\\L.LIN"}};
    for (const auto& f : files) {
        // The index has two levels, an entity for each kind and the files below it. The entity is
        // made when its kind first turns up and reused later, which leaves four files under ARE
        // and one under LIN.
        auto* kind = dynamic_cast<TEntity*>(index.FindElementName(QString::fromLatin1(f[0])));
        if (!kind) {
            kind = new TOwnerEntity();
            kind->SetName(QString::fromLatin1(f[0]));
            index.AddElement(kind);
        }
        auto* file = new TPathRectInfoElement();
        // The full path is the element's name, and the description is matched against it.
        file->SetName(QString::fromLatin1(f[1]));
        kind->AddElement(file);
    }
    // Matches come in reverse order; the disk is not asked.
    EXPECT_EQ(Expand("ARE", QStringLiteral("DATA\\*.ARE"), &index),
        (QStringList {"D:\\Mapy\\DATA\\A3.ARE", "D:\\Mapy\\DATA\\SUB\\A2.ARE", "D:\\Mapy\\DATA\\A1.ARE"}));
    // The mask before this one reached DATA\SUB without a plus, which the disk walk would not do.
    // This one takes all four ARE files, B.ARE outside DATA included.
    EXPECT_EQ(Expand("ARE", QStringLiteral("+*.ARE"), &index).size(), 4);
    // Letter case is ignored here too, for the directory as well as the extension.
    EXPECT_EQ(Expand("LIN", QStringLiteral("data\\*.lin"), &index), QStringList {"D:\\Mapy\\DATA\\L.LIN"});
    // A kind without an entity in the index gives no paths.
    EXPECT_TRUE(Expand("PNT", QStringLiteral("*.PNT"), &index).isEmpty());
    EXPECT_TRUE(Expand("ARE", QStringLiteral("DATA(\\*.ARE"), &index).isEmpty());  // not an expression
    // An absolute description goes to the disk even with an index.
    EXPECT_EQ(Expand("ARE", QStringLiteral("C:\\X\\*.ARE"), &index), QStringList {"C:\\X\\*.ARE"});
    // The index keeps its elements when the entry lets them go.
    TModelScript script;
    TLayerScript* entry = script.AddLayerScript(QStringLiteral("ARE"), QStringLiteral("DATA\\*.ARE"));
    script.FillWildNames(d, &index);
    entry->ClearPaths();
    EXPECT_EQ(entry->Count(), 0);
    EXPECT_EQ(dynamic_cast<TEntity*>(index.FindElementName(QStringLiteral("ARE")))->Count(), 4);
}

TEST_F(ModelScripts, PropertiesOfAnEntry)
{
    TLayerScript e;
    // Reading creates no property list: a missing property reads as zero and GetProperties stays
    // null until the first write.
    EXPECT_EQ(e.GetProperties(), nullptr);
    EXPECT_EQ(e.GetIntegerProp(QStringLiteral("@Color")), 0);
    EXPECT_EQ(e.GetDoubleProp(QStringLiteral("@Width")), 0);
    e.SetIntegerProp(QStringLiteral("@Color"), 12);
    e.SetDoubleProp(QStringLiteral("@Width"), 0.25);
    // Writing a name again replaces its value, so the count below is two and not three.
    e.SetIntegerProp(QStringLiteral("@Color"), 13);
    ASSERT_NE(e.GetProperties(), nullptr);
    EXPECT_EQ(e.GetProperties()->Count(), 2);
    EXPECT_EQ(e.GetIntegerProp(QStringLiteral("@Color")), 13);
    EXPECT_DOUBLE_EQ(e.GetDoubleProp(QStringLiteral("@Width")), 0.25);
    EXPECT_EQ(e.GetIntegerProp(QString()), 0);
    EXPECT_EQ(e.AddPropertyByName(QStringLiteral("@New"))->GetName(), "@New");
    e.Description = QStringLiteral("x");
    // Freeing everything also clears the description and forgets the property list, so
    // GetProperties gives null rather than a pointer to a freed list. The next write makes a new
    // one.
    e.FreeAll();
    EXPECT_EQ(e.Count(), 0);
    EXPECT_TRUE(e.Description.isEmpty());
    EXPECT_EQ(e.GetProperties(), nullptr);
    e.SetIntegerProp(QStringLiteral("@Color"), 1);
    EXPECT_EQ(e.GetIntegerProp(QStringLiteral("@Color")), 1);
}

TEST_F(ModelScripts, TheTextFormIsReadLineByLine)
{
    // The text mixes all three line ends, \r\n, \n and a lone \r. Spaces around the first equals
    // sign are dropped, and only the first one splits a line, so "RAS=a=b" has the value "a=b".
    QByteArray text
        = dx::encoding::toCodePage(QStringLiteral("; komentář\r\nARE = DATA\\Plochy*.ARE\r\n"
                                                  "@Popis=Žluťoučký kůň\r\nbez rovnítka\n=x\nLIN=\rRAS=a=b"),
            "CP1250");
    TModelScript script;
    // ARE, @Popis, LIN and RAS are counted. The comment line, the line without an equals sign and
    // the one with an empty name are not. Three of the four are entries, and @Popis is a property
    // of ARE.
    EXPECT_EQ(script.ReadText(text), 4);
    ASSERT_EQ(script.Count(), 3);
    auto* are = static_cast<TLayerScript*>(script.Get(0));
    EXPECT_EQ(are->Description, "DATA\\Plochy*.ARE");
    EXPECT_EQ(
        are->GetProperties()->GetStringByName(QStringLiteral("@Popis")), QStringLiteral("Žluťoučký kůň"));
    EXPECT_EQ(static_cast<TLayerScript*>(script.Get(1))->Description, "");
    EXPECT_EQ(static_cast<TLayerScript*>(script.Get(2))->Description, "a=b");
    TModelScript utf8;
    // The byte order mark switches the reading from the code page to UTF-8. Without it the two
    // bytes of "č" would come out as two other characters.
    EXPECT_EQ(utf8.ReadText(QByteArray("\xEF\xBB\xBF") + QStringLiteral("PNT=Body\\č*.PNT").toUtf8()), 1);
    EXPECT_EQ(static_cast<TLayerScript*>(utf8.Get(0))->Description, QStringLiteral("Body\\č*.PNT"));
    TModelScript none;
    EXPECT_EQ(none.ReadText(QByteArray()), 0);
    EXPECT_EQ(none.Count(), 0);
}

}  // namespace
