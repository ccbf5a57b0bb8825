// Map sheet templates read from their files with their ".MSI" files, and
// the filler that centres the target view on a grid sheet and fills the
// views' model scripts.
#include "gis/mapsheets/registration.h"
#include "gis/mapsheets/sheetfiller.h"

#include "core/registration.h"
#include "core/values/values.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/mapspaces/registration.h"
#include "gis/mapspaces/smo.h"
#include "gis/render/print/desktop.h"
#include "gis/views/views.h"
#include "platform/ui/headlessui.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test its own temporary directory and a headless user interface that records messages
// and questions, so a test can count what the user would have been shown or asked.
class SheetTemplates : public ::testing::Test {
protected:
    // Runs before each test, so the registrations may be repeated within one process. Template
    // sections name their classes as text, so the classes have to be registered before a sheet is
    // generated.
    void SetUp() override
    {
        RegisterCoreClasses();
        RegisterMapSheetClasses();
        RegisterMapSpaceModuleClasses();
    }
    QString Write(const QString& name, const QByteArray& text)
    {
        // The file is flushed and closed when f goes out of scope, so the caller gets the path of
        // a complete file. EXPECT is used because a gtest ASSERT cannot stand in a function that
        // returns a value.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    // Takes over the sheet that DoIt leaves to its caller. No output gives a null pointer, which
    // is what the failure cases look for.
    std::unique_ptr<TDesktop> Generate(const QString& file, double dx = 0, double dy = 0)
    {
        TMSTemplateGenerator g;
        g.TemplateFileName = file;
        g.DeltaX = dx;
        g.DeltaY = dy;
        g.DoIt();
        return std::unique_ptr<TDesktop>(dynamic_cast<TDesktop*>(g.Output()));
    }
    // Lists the layer scripts of a view in script order as name=description, for instance
    // "ARE=*.ARE"; entries of other classes are left out.
    QStringList Layers(TView* view)
    {
        QStringList out;
        TModelScript* s = view->GetModelScript();
        for (int i = 0; i < s->Count(); ++i)
            if (auto* l = dynamic_cast<TLayerScript*>(s->Get(i)))
                out << l->GetName() + QLatin1Char('=') + l->Description;
        return out;
    }
    int Messages() { return int(ui.interactions(dx::ui::Interaction::Kind::Message).size()); }

    // Has to be declared before scoped, whose initializer refers to it. Members are destroyed in
    // reverse order, so scoped goes first.
    dx::ui::HeadlessUi ui;
    dx::ui::ScopedUi scoped {ui};
    QTemporaryDir dir;
};

// The sections exercise different rules: the TText before TMAPA belongs to no sheet, NeniTo is no
// property of TText, TNeznamaTrida is no known class, and SMO10 sets a scale while MAIN and SMO5
// leave it open. The first and the unknown section have no END, so the next section header has to
// close them.
const QByteArray kTemplate
    = "; a sheet\n"
      "[TText]\nName=pred\nText=zahozen\n"
      "[TMAPA]\nName=list\nMinX=0\nMinY=0\nMaxX=0.2\nMaxY=0.3\nEND\n"
      "[TText]\nName=nadpis\nText=Mapa\nMinX=0.01\nMinY=0.28\nMaxX=0.1\nMaxY=0.29\nNeniTo=1\nEND\n"
      "[TView]\nName=MAIN\nMinX=0.01\nMinY=0.01\nMaxX=0.19\nMaxY=0.27\nARE=*.ARE\nLIN=lesy\\*.LIN\nEND\n"
      "[TView]\nName=SMO10\nMinX=0.01\nMinY=0.01\nMaxX=0.05\nMaxY=0.05\nScale=20000\nEND\n"
      "[TView]\nName=SMO5\nMinX=0.01\nMinY=0.01\nMaxX=0.05\nMaxY=0.05\nEND\n"
      "[TNeznamaTrida]\nX=1\n"
      "[TDrawRectangle]\nName=ramecek\nMinX=0.0\nMinY=0.0\nMaxX=0.2\nMaxY=0.3\nEND\n";

}  // namespace

TEST_F(SheetTemplates, ATemplateBuildsItsSheetAfterTheFirstSheetSection)
{
    const auto sheet = Generate(Write(QStringLiteral("a.tpl"), kTemplate), 1, 2);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetName(), QStringLiteral("list"));
    // The offsets 1 and 2 are added to both corners: 0..0.2 becomes 1..1.2 in x and 0..0.3 becomes
    // 2..2.3 in y.
    EXPECT_EQ(sheet->DoubleRect(), (TDoubleRect {1, 2, 1.2, 2.3}));
    EXPECT_EQ(sheet->FindElementName(QStringLiteral("pred")), nullptr);
    QStringList names;
    for (int i = 0; i < sheet->Count(); ++i) names << sheet->Get(i)->GetName();
    // Children keep the order of their sections. The section of the unknown class is skipped
    // without stopping the ones after it.
    EXPECT_EQ(names, (QStringList {"nadpis", "MAIN", "SMO10", "SMO5", "ramecek"}));
    auto* main = dynamic_cast<TView*>(sheet->FindElementName(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    EXPECT_DOUBLE_EQ(main->MinX(), 1.01);
    EXPECT_EQ(Layers(main), (QStringList {"ARE=*.ARE", "LIN=lesy\\*.LIN"}));
    // The one property the text does not have, told once.
    ASSERT_EQ(Messages(), 1);
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::Message)[0].text,
        QStringLiteral("TText: Neregistrovaná vlastnost NENITO"));

    // Neither a template without a TMAPA section nor a file that does not exist gives a sheet.
    EXPECT_EQ(Generate(Write(QStringLiteral("bez.tpl"), "[TText]\nText=x\n")), nullptr);
    EXPECT_EQ(Generate(dir.filePath(QStringLiteral("chybi.tpl"))), nullptr);
}

TEST_F(SheetTemplates, NestedTemplatesAndTheMsiFile)
{
    Write(
        QStringLiteral("vnoreny.tpl"), "[TMAPA]\nName=vnoreny\nMinX=0\nMinY=0\nMaxX=0.05\nMaxY=0.05\nEND\n");
    const QString main = Write(QStringLiteral("hlavni.tpl"),
        "[TMAPA]\nName=list\nMinX=0\nMinY=0\nMaxX=0.2\nMaxY=0.3\nEND\n"
        "[TText]\nName=a\n[TText]\nName=b\n[TText]\nName=c\n"
        "[TDeskTopFile]\nFileName="
            + dir.filePath(QStringLiteral("vnoreny.tpl")).toUtf8() + "\nDeltaX=0.1\nDeltaY=0.1\nEND\n");
    // Found through the template's base name, "hlavni". The digits of ARE1 and ARE2 only keep the
    // keys apart: both become layers named ARE. ELEMENT keys are followed from 0 up to the first
    // gap.
    Write(QStringLiteral("hlavni.MSI"),
        "[INFOVIEW]\nARE1=*.ARE\nARE2=lesy\\*.ARE\nScale=2500\n"
        "[REMOVE]\nELEMENT0=a\nELEMENT2=c\n");
    const auto sheet = Generate(main);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->FindElementName(QStringLiteral("a")), nullptr);
    EXPECT_NE(sheet->FindElementName(QStringLiteral("b")), nullptr);
    EXPECT_NE(sheet->FindElementName(QStringLiteral("c")), nullptr);  // ELEMENT1 is missing
    auto* nested = dynamic_cast<TDesktop*>(sheet->FindElementName(QStringLiteral("vnoreny")));
    ASSERT_NE(nested, nullptr);
    // The nested sheet's own MinX of 0 plus the DeltaX of 0.1 from its section.
    EXPECT_DOUBLE_EQ(nested->MinX(), 0.1);
    auto* info = dynamic_cast<TView*>(sheet->FindElementName(QStringLiteral("INFOVIEW")));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Layers(info), (QStringList {"ARE=*.ARE", "ARE=lesy\\*.ARE"}));
    EXPECT_DOUBLE_EQ(info->Scale(), 2500);
}

TEST_F(SheetTemplates, TheFillerCentresTheTargetViewOfTheGridSheet)
{
    const QString templ = Write(QStringLiteral("a.tpl"), kTemplate);
    TSMO root;
    TSMO_50* s50 = root.Add_SMO_50_ByName(10, 20, QStringLiteral("A"), QStringLiteral("Ahoj"));
    s50->MakeDetail();
    TSMO_25* s25 = s50->Get_SMO_25_ByCR(0, 0);
    TSMO_5* s5 = s50->Add_SMO_5_ByCR(3, 3);
    // SMO10 sets 20000 in the template and keeps it. SMO5 sets no scale, so it takes that of the
    // grid sheet: 25000 for s25 and 5000 for s5.
    const struct {
        TRectEntity* space;
        const char* view;
        double scale;
    } cases[] = {{s50, "SMO10", 20000}, {s25, "SMO5", 25000}, {s5, "SMO5", 5000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        TMapSheetFiller filler;
        filler.NoMIND = true;
        // Creating through the run-time class lets one loop serve three sheet classes, and the
        // filler gets an object separate from the one in root's tree.
        auto* copy = dynamic_cast<TRectEntity*>(c.space->ClassType().create());
        copy->Assign(c.space);
        copy->SetName(c.space->GetName());
        filler.SetInput(copy);
        // A parameter is filed under its element's name, so the name is set before SetInput.
        auto* t = new TStringElement();
        t->SetName(QStringLiteral("TEMPLATE"));
        t->SetAsString(templ);
        filler.SetInput(t);
        auto* d = new TStringElement();
        d->SetName(QStringLiteral("DATADIR"));
        d->SetAsString(dir.path());
        filler.SetInput(d);
        filler.DoIt();
        std::unique_ptr<TDesktop> sheet(dynamic_cast<TDesktop*>(filler.Output()));
        ASSERT_NE(sheet, nullptr);
        auto* view = dynamic_cast<TView*>(sheet->FindElementName(QLatin1String(c.view)));
        ASSERT_NE(view, nullptr);
        EXPECT_DOUBLE_EQ(view->Projection()->Center_X(), c.space->CenterX());
        EXPECT_DOUBLE_EQ(view->Projection()->Center_Y(), c.space->CenterY());
        // A view whose scale is set keeps it.
        EXPECT_DOUBLE_EQ(view->Scale(), c.scale);
        ASSERT_NE(sheet->MapSpace(), nullptr);
        EXPECT_EQ(sheet->MapSpace()->GetName(), c.space->GetName());
    }
}

TEST_F(SheetTemplates, ViewsGetTheDataFilesAndNoIndexIsAskedForWhenTold)
{
    const QString templ = Write(QStringLiteral("a.tpl"), kTemplate);
    // Both names match the *.ARE pattern of MAIN and give the two path names expected below. Empty
    // files are enough, as only the names are counted.
    Write(QStringLiteral("jedna.ARE"), "");
    Write(QStringLiteral("dva.ARE"), "");
    TMapCreator creator;
    creator.TemplateName = templ;
    creator.DataDirectory = dir.path();
    creator.FillGraphics = false;
    creator.NoMIND = true;
    auto* space = new TUserMapSpace();
    space->SetByDoubleRect({-1000, -1000, 1000, 1000});
    space->SetScale(10000);
    creator.SetInput(space);
    creator.DoIt();
    // The input still belongs to the caller after DoIt. It is freed before the sheet is examined,
    // so the checks below must hold without it.
    delete space;
    std::unique_ptr<TDesktop> sheet(dynamic_cast<TDesktop*>(creator.Output()));
    ASSERT_NE(sheet, nullptr);
    auto* main = dynamic_cast<TView*>(sheet->FindElementName(QStringLiteral("MAIN")));
    ASSERT_NE(main, nullptr);
    // MAIN has no Scale line in the template, so it takes the 10000 of the map space.
    EXPECT_DOUBLE_EQ(main->Scale(), 10000);
    auto* layer = dynamic_cast<TLayerScript*>(main->GetModelScript()->Get(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->PathNames().size(), 2);
    EXPECT_TRUE(ui.interactions(dx::ui::Interaction::Kind::AskYesNo).empty());

    // Without NoMIND the missing index is asked for; a no leaves it out.
    TMapSheetFiller filler;
    EXPECT_EQ(filler.MindList(dir.path()), nullptr);
    // The log covers the whole test and held no question above, so this one comes from MindList.
    EXPECT_EQ(ui.interactions(dx::ui::Interaction::Kind::AskYesNo).size(), 1u);
}

TEST_F(SheetTemplates, ATemplateThatNamesItselfEnds)
{
    const QString self = dir.filePath(QStringLiteral("sam.tpl"));
    Write(QStringLiteral("sam.tpl"),
        "[TMAPA]\nName=list\nMinX=0\nMinY=0\nMaxX=0.1\nMaxY=0.1\nEND\n[TDeskTopFile]\nFileName="
            + self.toUtf8() + "\nEND\n");
    const auto sheet = Generate(self);
    ASSERT_NE(sheet, nullptr);
    int depth = 0;
    // Follows the first nested sheet of each sheet. The count rises once per sheet, the outermost
    // included, so 17 means the template's own sheet and 16 more nested inside it.
    for (TDesktop* d = sheet.get(); d; ++depth) {
        TDesktop* next = nullptr;
        for (int i = 0; i < d->Count() && !next; ++i) next = dynamic_cast<TDesktop*>(d->Get(i));
        d = next;
    }
    EXPECT_EQ(depth, 17);

    // Only what lies on a sheet is made; a reference is no value.
    const auto other = Generate(Write(QStringLiteral("cizi.tpl"),
        "[TMAPA]\nName=list\n[TStringListElement]\nSaveToFile="
            + dir.filePath(QStringLiteral("ven.txt")).toUtf8() + "\n[TView]\nName=V\nModel=1\n"));
    ASSERT_NE(other, nullptr);
    // A file here would mean that a parameter had been applied to an element whose class does not
    // lie on a sheet.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ven.txt"))));
    EXPECT_EQ(other->Count(), 1);
    auto* view = dynamic_cast<TView*>(other->Get(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model(), nullptr);
}
