// Command files run on a sheet-like entity with two texts: values with
// their quotes and prefixes, children and properties that are not there,
// a tool run on an element the value names, and the texts marked "?:".
#include "gis/mapsheets/commandfile.h"

#include "core/model/registry.h"
#include "core/registration.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapsheets/registration.h"
#include "platform/ui/headlessui.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Names its input "marked".
class TMarkTool : public TTool {
    KAVRA_CLASS(TMarkTool, TTool)
public:
    void DoIt() override
    {
        // The new name is the trace the test looks for on the sheet once the run is over.
        if (Input()) Input()->SetName(QStringLiteral("marked"));
    }
};
KAVRA_IMPLEMENT(TMarkTool, "CommandFileTest")

class CommandFile : public ::testing::Test {
protected:
    // Classes are registered before any command file runs, since lines such as TMarkTool=... name
    // a class by text.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterMapSheetClasses();
        RegisterKavraClass<TMarkTool>();
        ASSERT_TRUE(dir.isValid());
        scope = std::make_unique<dx::ui::ScopedUi>(ui);
        sheet.SetName(QStringLiteral("List 24-12"));
        for (const char* name : {"Nadpis", "Pozn"}) {
            auto* t = new TText();
            t->SetName(QString::fromLatin1(name));
            sheet.AddElement(t);
        }
    }
    void TearDown() override
    {
        // The texts were made with new in SetUp; they are freed through the sheet while the
        // headless ui is still installed.
        sheet.FreeAll();
        scope.reset();
    }
    // Runs the lines as a command file on the sheet.
    void Run(const QByteArray& lines)
    {
        // The same path serves every run. WriteOnly truncates the file, so a run sees its own
        // lines and none of the run before.
        const QString path = dir.filePath(QStringLiteral("list.MSC"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
        f.close();
        std::unique_ptr<TMSCInterpret> msc(TMSCInterpret::CreateAll(path));
        msc->SetInput(&sheet);
        msc->DoIt();
        EXPECT_EQ(msc->Output(), &sheet);
        // The sheet belongs to the fixture, so both links to it are cut before msc is destroyed.
        msc->SetInput(nullptr);
        msc->SetOutput(nullptr);
    }
    // The cast is unchecked, so ask for names of text children alone; a name not found gives null.
    TText* Text(const char* name)
    {
        return static_cast<TText*>(sheet.FindElementName(QString::fromLatin1(name)));
    }

    QTemporaryDir dir;
    dx::ui::HeadlessUi ui;
    // Declared after ui, which it refers to, so that it is destroyed first even when TearDown did
    // not reset it.
    std::unique_ptr<dx::ui::ScopedUi> scope;
    TOwnerEntity sheet;
};

TEST_F(CommandFile, ValuesAreStoredAsTheLinesMeanThem)
{
    struct Case {
        const char* line;
        const char* text;
    };
    // All cases run in turn on one sheet, each overwriting the same text. Quotes keep outer
    // blanks, "LIST:" is dropped while "?:" stays, "!:Name" yields the sheet's own name, and the
    // first "=" alone splits the line, so "a=b" survives whole.
    const Case cases[] = {
        {"Nadpis.Text=' Lesni mapa '", " Lesni mapa "},
        {"Nadpis.Text = ?:Nazev listu", "?:Nazev listu"},
        {"Nadpis.Text=LIST:x", "x"},
        // A drive or a folder before a colon stays with the value.
        {"Nadpis.Text=C:\\mapy\\a.txt", "C:\\mapy\\a.txt"},
        {"Nadpis.Text=?:D:\\mapy", "?:D:\\mapy"},
        {"Nadpis.Text=!:Name", "List 24-12"},
        {"Nadpis.Text=a=b", "a=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Run(QByteArray(c.line) + "\r\n");
        EXPECT_EQ(Text("Nadpis")->Text, QString::fromLatin1(c.text));
    }
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
}

TEST_F(CommandFile, MissingObjectsAndPropertiesAreReportedLineByLine)
{
    Run("; a "
        "comment\n\nChybi.Text=1\nNadpis.Nic=2\nNeznamyNastroj=FINDELEMENTBYNAME(Nadpis)\nPozn.Text=dal\n");
    EXPECT_EQ(Text("Pozn")->Text, QStringLiteral("dal"));
    const QStringList messages = ui.texts(dx::ui::Interaction::Kind::Message);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Chyba na řádku 3: neznámý objekt (Chybi)")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Čtení souboru ")));
    EXPECT_TRUE(messages[1].endsWith(QStringLiteral("Chyba na řádku 5: neznámá vlastnost (NeznamyNastroj)")))
        << messages[1].toStdString();
}

TEST_F(CommandFile, AToolRunsOnceOnTheElementTheValueNames)
{
    Run("TMarkTool=FINDELEMENTBYNAME(Pozn)\n");
    // The tool got the text and not the sheet: the child once called Pozn now answers to "marked".
    EXPECT_NE(sheet.FindElementName(QStringLiteral("marked")), nullptr);
    EXPECT_EQ(Text("Pozn"), nullptr);
}

TEST_F(CommandFile, MarkedTextsLoseTheirMarkWhenOffered)
{
    Run("Nadpis.Text=?:Nazev listu\nPozn.Text=bez znacky\nQUERYTEXTDLG\n");
    EXPECT_EQ(Text("Nadpis")->Text, QStringLiteral("Nazev listu"));
    EXPECT_EQ(Text("Pozn")->Text, QStringLiteral("bez znacky"));
}

TEST_F(CommandFile, AMissingFileDoesNothing)
{
    // CreateAll gives an interpreter even when the file is absent; DoIt then ends without a
    // message.
    std::unique_ptr<TMSCInterpret> msc(TMSCInterpret::CreateAll(dir.filePath(QStringLiteral("none.MSC"))));
    msc->SetInput(&sheet);
    msc->DoIt();
    EXPECT_TRUE(ui.texts(dx::ui::Interaction::Kind::Message).isEmpty());
    msc->SetInput(nullptr);
    msc->SetOutput(nullptr);
}

}  // namespace
