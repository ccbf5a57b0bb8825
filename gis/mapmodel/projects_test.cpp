// The project registry: the lookups of unit entries, the names entries take
// from their numbers, how an imported project and a cadastre are entered,
// the project's data file, the record classes' computed values, and the
// registry of a generated data root read back from its model file.
#include "gis/mapmodel/mapmodelfixture_test.h"
#include "gis/mapmodel/projects.h"
#include "gis/mapmodel/testroot_test.h"

#include "core/model/properties.h"
#include "core/stream/loader.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "platform/paths/rootpaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using Registry = MapModelTest;

// The number and the year go in through their setters, so the entry also gets its name, 7 and 2015
// giving "7_2015". Entries stand in the list in the order of these calls, which the lookups below
// depend on.
TKavra01LHCInfo* Entry(TKavra01Projects& r, qint32 unit, qint32 year)
{
    TKavra01LHCInfo* info = r.NewLHCInfo();
    info->SetLHCNumber(unit);
    info->SetLHCYear(year);
    return info;
}

// "DATA" with the forest-unit model "LHC" holding one unit of that number
// and year.
void DataWithUnit(TWorld& world, qint32 unit, qint32 year)
{
    // AddProject finds the unit by the names "DATA" and "LHC", so both elements must be named
    // exactly so and hang in the object model of the world passed in.
    auto* data = new TOwnerEntity();
    data->SetName(QStringLiteral("DATA"));
    world.ObjectModel()->AddElement(data);
    auto* model = new Tgis_ForestModel();
    model->SetName(QStringLiteral("LHC"));
    data->AddElement(model);
    Tgis_LHC* lhc = model->CreateLHCCislo(unit);
    // The year is set after the unit is made, as creation takes the number alone; 0 stands for a
    // unit without a plan year.
    lhc->ROK = year;
}

// Text and Code stay unset, so a lookup can find the result by its element name or its string
// value alone.
TKavra01Enum* Enum(const QString& name, const QString& value)
{
    auto* e = new TKavra01Enum();
    e->SetName(name);
    e->SetAsString(value);
    return e;
}

TEST_F(Registry, UnitLookupsStrictAndNot)
{
    // The entry of 2015 is entered before the yearless one on purpose: a search for year 0 that is
    // not strict then has to give 2015, while a strict one has to pass over it and give the
    // yearless entry.
    TKavra01Projects r;
    TKavra01LHCInfo* y2015 = Entry(r, 7, 2015);
    TKavra01LHCInfo* y0 = Entry(r, 7, 0);
    TKavra01LHCInfo* y2020 = Entry(r, 7, 2020);
    TKavra01LHCInfo* other = Entry(r, 8, 2018);
    struct Case {
        qint32 unit, year;
        bool strict;
        TKavra01LHCInfo* expected;
    };
    // For unit 7 and year 2018 the search passes 2015, keeps the yearless entry in mind, passes
    // 2020 and falls back on the kept one. Strict, the same search has no fallback and gives none.
    const Case cases[] = {
        {7, 2018, false, y0},  // no entry of the year: the yearless one
        {7, 0, false, y2015},  // year 0: the first entry of the unit
        {7, 2018, true, nullptr},
        {7, 2020, false, y2020},
        {7, 2020, true, y2020},
        {7, 0, true, y0},
        {8, 2018, false, other},
        {8, 2019, false, nullptr},  // no yearless entry to fall back on
        {9, 0, false, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.GetLHCInfo(c.unit, c.year, c.strict), c.expected)
            << c.unit << " " << c.year << " " << c.strict;
    // A fresh registry has no list yet; the lookup makes an empty one on the way and finds nothing
    // in it.
    EXPECT_EQ(TKavra01Projects().GetLHCInfo(7, 0), nullptr);
}

TEST_F(Registry, EntriesAreNamedByTheirNumbers)
{
    TKavra01LHCInfo info;
    // Writing by property name goes through the setter, as a script's write does, so the name is
    // built anew after each write.
    info.SetPropertyStringByName("LHCNumber", "12");
    EXPECT_EQ(info.GetName(), "12");
    info.SetPropertyStringByName("LHCYear", "2020");
    EXPECT_EQ(info.GetName(), "12_2020");
    // Going back to a year below 1 must drop the suffix again, so "12_2020" becomes "12" and not
    // "12_0" or "12_-3".
    info.SetPropertyStringByName("LHCYear", "0");
    EXPECT_EQ(info.GetName(), "12");
    info.SetPropertyStringByName("LHCYear", "-3");
    EXPECT_EQ(info.GetName(), "12");
    TKavra01KatastrInfo k;
    k.SetPropertyStringByName("KatastrNumber", "705");
    EXPECT_EQ(k.GetName(), "705");

    TKavra01Projects r;
    // Reading the property is itself the first use that makes the list, hence one child
    // afterwards. Both sides of the comparison reach the same list, whichever is evaluated first.
    EXPECT_EQ(r.GetPropertyStringByName("LHCs"), ElementHandleText(r.LHCs()));
    EXPECT_EQ(r.Count(), 1);
    r.NewKatastrInfo()->SetKatastrNumber(705);
    r.NewKatastrInfo()->SetKatastrNumber(706);
    // The registry's own children are its two lists; the two cadastres are counted inside the
    // second one.
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.GetKatastrInfo(706)->GetName(), "706");
    EXPECT_EQ(r.GetKatastrInfo(707), nullptr);
}

TEST_F(Registry, AnImportedProjectReplacesTheEntryOfItsUnitAndYear)
{
    DataWithUnit(*world, 411, 2018);
    TKavra01Projects r;
    // One entry shares just the unit with the project and the next shares unit and year, so the
    // test shows that both numbers must match before an entry is replaced.
    TKavra01LHCInfo* older = Entry(r, 411, 2015);
    Entry(r, 411, 2018)->ProjectName = QStringLiteral("LHP_411_2018");
    TKAVRALHCProject project;
    project.SetName(QStringLiteral("LHPtmp"));
    project.Comment = QStringLiteral("KVR3");
    project.ExternalDataDirectory = QStringLiteral("C:\\X\\");
    // Filled beforehand, so that the empty text found later must come from AddProject.
    QString oldName = QStringLiteral("x");
    TKavra01LHCInfo* info = r.AddProject(&project, oldName, true, QStringLiteral("Profil"));
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(oldName.isEmpty());
    EXPECT_EQ(project.GetName(), "LHP_411_2018");
    EXPECT_EQ(project.Year, 2018);
    EXPECT_EQ(info->GetName(), "411_2018");
    // The source type is the project's Comment and the source path its ExternalDataDirectory, so
    // both must be set before the project is entered.
    EXPECT_EQ(info->SourceTyp, "KVR3");
    EXPECT_EQ(info->SourcePath, "C:\\X\\");
    EXPECT_EQ(info->ProjectName, "LHP_411_2018");
    EXPECT_TRUE(info->UserDataSplitted);
    // No argument carries this flag; AddProject sets it by itself, unlike the split flag and the
    // profile name, which are passed in.
    EXPECT_TRUE(info->UserDataUUIDExists);
    EXPECT_EQ(info->DataProfileName, "Profil");
    // The older entry of 2018 gave way; the one of 2015 stays.
    ASSERT_EQ(r.LHCs()->Count(), 2);
    EXPECT_EQ(r.LHCs()->Get(0), older);
    // The new entry stands behind the one of 2015: it is a new element at the end of the list, so
    // pointers to the replaced entry must not be used after the call.
    EXPECT_EQ(r.LHCs()->Get(1), info);
    EXPECT_EQ(r.GetLHCInfo(411, 2018, true), info);
}

// A unit without a plan year looks up the first entry of its unit, which
// may be of another year: that entry is not taken for an older one of the
// same year.
TEST_F(Registry, AProjectWithoutYearLeavesTheEntriesOfOtherYears)
{
    DataWithUnit(*world, 411, 0);
    TKavra01Projects r;
    TKavra01LHCInfo* y2015 = Entry(r, 411, 2015);
    TKAVRALHCProject project;
    QString oldName;
    TKavra01LHCInfo* info = r.AddProject(&project, oldName, false, QString());
    ASSERT_NE(info, nullptr);
    // The project's name keeps the 0 as its year, whereas an entry's name leaves out a year below
    // 1.
    EXPECT_EQ(project.GetName(), "LHP_411_0");
    // A search for unit 411 and year 0 that is not strict gives the entry of 2015. Had that been
    // replaced, one entry would be left here instead of two.
    ASSERT_EQ(r.LHCs()->Count(), 2);
    EXPECT_EQ(r.LHCs()->Get(0), y2015);
}

TEST_F(Registry, NothingIsEnteredWithoutTheUnitModel)
{
    TKavra01Projects r;
    TKAVRALHCProject project;
    project.SetName(QStringLiteral("LHPtmp"));
    QString oldName;
    EXPECT_EQ(r.AddProject(&project, oldName, false, QString()), nullptr);
    EXPECT_EQ(r.LHCs()->Count(), 0);
    // The project keeps its former name, so a failed call leaves both the registry and the project
    // as they were.
    EXPECT_EQ(project.GetName(), "LHPtmp");
    EXPECT_EQ(r.AddKatastr(QStringLiteral("S"), QStringLiteral("K.kvr"), QStringLiteral("P")), 0);
}

TEST_F(Registry, CadastresAreEnteredAndTheirFormerDataFileGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString projects = dir.path() + QStringLiteral("/PROJEKTY");
    ASSERT_TRUE(QDir().mkpath(projects));
    // One file to be deleted, one that is the new data file itself, and one that no entry names
    // and that must therefore survive.
    for (const char* name : {"/KATASTR_OLD.kvr", "/KATASTR_706.KVR", "/keep.kvr"}) {
        QFile f(projects + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    auto* data = ModelEntity(QStringLiteral("DATA"));
    auto* parcels = new Tgis_ParcelModel();
    parcels->SetName(QStringLiteral("PARCELY"));
    data->AddElement(parcels);
    // Of the five cadastres, 707 has no entry beforehand, so it must be added while the other four
    // are found and updated.
    for (qint32 n : {705, 706, 707, 708, 709}) parcels->CreateKatastrCislo(n);

    TKavra01Projects r;
    TKavra01KatastrInfo* k705 = r.NewKatastrInfo();
    k705->SetKatastrNumber(705);
    k705->ProjectName = QStringLiteral("KATASTR_OLD.kvr");
    TKavra01KatastrInfo* k706 = r.NewKatastrInfo();
    k706->SetKatastrNumber(706);
    // Were the names compared with case, this would count as another file, and on a file system
    // that ignores case its deletion would take the new data file with it.
    k706->ProjectName = QStringLiteral("katastr_706.kvr");  // the same file but for case
    // Names from a registry file that reach out of the project directory:
    // those files stay.
    r.NewKatastrInfo()->SetKatastrNumber(708);
    r.GetKatastrInfo(708)->ProjectName = QStringLiteral("../outside.kvr");
    r.NewKatastrInfo()->SetKatastrNumber(709);
    // The backslash form is tried too, since Windows takes either separator as a step out of the
    // directory.
    r.GetKatastrInfo(709)->ProjectName = QStringLiteral("..\\outside.kvr");
    {
        QFile f(dir.path() + QStringLiteral("/outside.kvr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    // The result counts updated entries as well as added ones: four were there, one is new, five
    // are entered.
    EXPECT_EQ(r.AddKatastr(QStringLiteral("C:\\SHP"), QStringLiteral("KATASTR_706.KVR"), projects), 5);
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/outside.kvr")));
    EXPECT_FALSE(QFile::exists(projects + QStringLiteral("/KATASTR_OLD.kvr")));
    EXPECT_TRUE(QFile::exists(projects + QStringLiteral("/KATASTR_706.KVR")));
    EXPECT_TRUE(QFile::exists(projects + QStringLiteral("/keep.kvr")));
    ASSERT_EQ(r.Katastrs()->Count(), 5);
    // Cadastre entries are updated in place and keep their pointers, unlike unit entries, which
    // AddProject replaces.
    EXPECT_EQ(r.GetKatastrInfo(705), k705);
    EXPECT_EQ(r.GetKatastrInfo(706), k706);
    for (qint32 n : {705, 706, 707, 708, 709}) {
        TKavra01KatastrInfo* k = r.GetKatastrInfo(n);
        ASSERT_NE(k, nullptr) << n;
        EXPECT_EQ(k->SourceTyp, "SHP");
        EXPECT_EQ(k->SourcePath, "C:\\SHP");
        // The entries of 708 and 709 take the new file name too; their old names merely lead to no
        // deletion.
        EXPECT_EQ(k->ProjectName, "KATASTR_706.KVR");
    }
}

TEST_F(Registry, TheDataFileIsAskedForAfterMessage85)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The root directory is set outside the project object and outlives it, so the former one is
    // kept here and put back at the end for the tests that follow.
    const QString previousRoot = GetRootDirectory();
    SetRootDirectory(dir.path());
    // mkpath makes "DET.BLK" a directory inside PROJ, and in this form ExternalDataExists accepts
    // it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("PROJ/DET.BLK")));
    TKAVRALHCProject p;
    p.SetName(QStringLiteral("LHP_7_2015"));
    // The directory is relative and has no closing separator, so DataFileName has to add both the
    // root and the separator.
    p.SetPropertyStringByName("DataDirectory", "PROJ");
    const QString file = dir.path() + QStringLiteral("/PROJ/LHP_7_2015.kvr");
    EXPECT_EQ(p.GetPropertyStringByName("DataFileName"), file);
    // Reading this property has a side effect: it posts message 85 before it looks for the file.
    EXPECT_EQ(p.GetPropertyStringByName("DataFileExists"), "False");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(p.GetPropertyStringByName("DataFileExists"), "True");
    const auto& messages = Posted();
    // Two reads of DataFileExists give two messages; reading DataFileName posts none.
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& m : messages) {
        EXPECT_EQ(m.first, 85);
        EXPECT_EQ(m.second, file);
    }
    p.ExternalDataDirectory = dir.path() + QStringLiteral("/PROJ");
    EXPECT_TRUE(p.ExternalDataExists());
    // The block lies one level deeper, in PROJ, and the search does not go down into
    // subdirectories.
    p.ExternalDataDirectory = dir.path();
    EXPECT_FALSE(p.ExternalDataExists());
    // An absolute data directory is taken as it is.
    p.DataDirectory = QStringLiteral("/data/x/");
    // The closing separator already there is not doubled.
    EXPECT_EQ(p.DataFileName(), "/data/x/LHP_7_2015.kvr");
    SetRootDirectory(previousRoot);
}

TEST_F(Registry, ChangesMarkTheProjectNotExported)
{
    TKAVRALHCProject p;
    p.LastChangesExported = true;
    // The value written equals the one already held, yet the write still clears the export mark.
    p.SetPropertyStringByName("Modified", "False");
    EXPECT_FALSE(p.LastChangesExported);
    p.LastChangesExported = true;
    p.SetModified(true);
    EXPECT_TRUE(p.Modified());
    EXPECT_FALSE(p.LastChangesExported);
}

TEST_F(Registry, RecordValuesByTheirTexts)
{
    struct TypeCase {
        const char* written;
        TKavra01Type kind;
        const char* read;
    };
    // The first letter alone decides, so "Datum" is read back as "datetime" and "int" as
    // "integer": the text read need not be the text written.
    const TypeCase types[] = {{"float", otFloat, "float"}, {"F", otFloat, "float"},
        {"b", otBoolean, "boolean"}, {"Datum", otDateTime, "datetime"}, {"int", otInteger, "integer"},
        {"s", otString, "string"}, {"?", otUnknown, "Unknown"}, {"", otUnknown, "Unknown"}};
    for (const TypeCase& c : types) {
        TKavra01Property p;
        p.SetPropertyStringByName("TypeString", c.written);
        EXPECT_EQ(p.Typekind, c.kind) << c.written;
        EXPECT_EQ(p.GetPropertyStringByName("TypeString"), c.read) << c.written;
    }

    TKavra01_42Info t;
    // Blanks around a number are ignored, so " -4 " gives -4, but "1.5" is no whole number and
    // falls to 13 like the empty text.
    const std::pair<const char*, qint32> numbers[]
        = {{"x", 13}, {"7", 7}, {" -4 ", -4}, {"", 13}, {"1.5", 13}};
    for (const auto& [text, value] : numbers) {
        t.SetPropertyStringByName("TYPZ_String", text);
        t.SetPropertyStringByName("Color_String", text);
        t.SetPropertyStringByName("Symbol_String", text);
        EXPECT_EQ(t.TYPZ, value) << text;
        EXPECT_EQ(t.Color, value) << text;
        EXPECT_EQ(t.Symbol, value) << text;
    }
    t.Symbol = 1200;
    EXPECT_EQ(t.GetPropertyStringByName("Symbol_String"), "1200");
    // An element without a name gives 0 here, not the 13 of the three text properties.
    EXPECT_EQ(t.GetPropertyStringByName("TYPH"), "0");
    t.SetPropertyStringByName("TYPH", "42");
    EXPECT_EQ(t.GetName(), "42");
    EXPECT_EQ(t.TYPH(), 42);
}

TEST_F(Registry, RasterListsMoveAndInsertTheirItems)
{
    TKavra01RasterInfo info;
    TKavra01RasterEntity* r1 = info.R(QStringLiteral("R1"));
    EXPECT_EQ(info.GetPropertyStringByName("R1"), ElementHandleText(r1));
    EXPECT_EQ(info.R(QStringLiteral("R1")), r1);
    EXPECT_EQ(r1->GetName(), "R1");
    TKavra01RasterEntity* r2 = info.R(QStringLiteral("R2"));
    EXPECT_EQ(info.Count(), 2);
    auto* a = new TOwnerEntity();
    auto* b = new TOwnerEntity();
    auto* c = new TOwnerEntity();
    // In an empty list even index 0 lies beyond the last child, so this appends; with the next two
    // calls the order is a, b, c.
    r1->SetRC(0, a);
    r1->SetRC(-1, b);
    r1->SetRC(5, c);  // beyond the last: appended
    EXPECT_EQ(r1->GetRC(2), c);
    // The item leaves the list first, which makes it a, b, and then goes in at 0, giving c, a, b.
    // Without the first step it would be listed twice.
    r1->SetRC(0, c);  // inserted in front, taken from where it was
    ASSERT_EQ(r1->Count(), 3);
    EXPECT_EQ(r1->GetRC(0), c);
    EXPECT_EQ(r1->GetRC(1), a);
    EXPECT_EQ(r1->GetRC(2), b);
    EXPECT_EQ(r1->GetRC(3), nullptr);
    EXPECT_EQ(r1->GetRC(-1), nullptr);
    r2->SetRC(0, a);  // moves to the other list
    EXPECT_EQ(r1->Count(), 2);
    EXPECT_EQ(r2->GetRC(0), a);
    // A single owner shows that the move took the item out of the first list and did not just add
    // it to the second.
    EXPECT_EQ(a->GetOwnersCount(), 1);
    r2->SetRC(0, nullptr);
    EXPECT_EQ(r2->Count(), 1);
}

TEST_F(Registry, CodeBooksFindTheirValues)
{
    TKavra01Property p;
    // Finding none must not be remembered, since the book added next has to be found by the same
    // call.
    EXPECT_EQ(p.Enums(), nullptr);
    auto* book = new TKavra01Enums();
    p.AddElement(book);
    auto* one = Enum(QStringLiteral("jedna"), QStringLiteral("1"));
    auto* two = Enum(QStringLiteral("dvě"), QStringLiteral("2"));
    book->AddElement(one);
    // An element of another class between the two values: it takes up index 1, where GetEnums
    // gives none, and the searches must pass over it to reach index 2.
    book->AddElement(new TStringElement());
    book->AddElement(two);
    EXPECT_EQ(p.Enums(), book);
    EXPECT_EQ(p.CodeBook(), book);  // an enumeration list is a code book
    EXPECT_EQ(book->GetEnums(0), one);
    EXPECT_EQ(book->GetEnums(1), nullptr);
    EXPECT_EQ(book->GetEnums(7), nullptr);
    EXPECT_EQ(book->GetEnumByValue(QStringLiteral("2")), two);
    EXPECT_EQ(book->GetEnumByCode(QStringLiteral("2")), two);
    // Values are compared exactly, without dropping blanks as the number texts do.
    EXPECT_EQ(book->GetEnumByValue(QStringLiteral(" 2")), nullptr);
    EXPECT_EQ(book->GetEnumByText(QStringLiteral("dvě")), two);
    EXPECT_EQ(book->GetEnumByText(QStringLiteral("tři")), nullptr);
}

TEST_F(Registry, MapInfoKeepsOneUserLayerList)
{
    TKavra01MapInfo info;
    // Even this question makes the list when there is none, so the later calls find it already in
    // place.
    EXPECT_TRUE(info.NoULayers());
    TKavra01MapInfoULayers* layers = info.ULayers();
    EXPECT_EQ(layers->GetName(), "ULAYERS");
    EXPECT_EQ(info.ULayers(), layers);
    EXPECT_EQ(info.Count(), 1);
    layers->AddElement(new TKavra01MapInfoULayer());
    EXPECT_FALSE(info.NoULayers());
    // Handle 0 names no child, so the next read falls back on the first child of the class and
    // must not add a second list.
    info.SetPropertyStringByName("ULayers", "0");
    EXPECT_EQ(info.ULayers(), layers);
}

TEST_F(Registry, EmptyingACadastreRepositoryFreesWhatItHolds)
{
    TOwnerEntity elsewhere;
    TKavra01KRElement kr;
    EXPECT_EQ(kr.GetPropertyStringByName("Empty"), "True");
    auto* parcels = new Tgis_ParcelModel();
    kr.AddElement(parcels);
    // The parcel model gets a child of its own, so that emptying has something to free on the
    // inner level as well.
    parcels->CreateKatastrCislo(705);
    auto* shared = new TOwnerEntity();
    elsewhere.AddElement(shared);
    // The element now has two owners; emptying frees it all the same, although the other list
    // still holds it.
    kr.AddElement(shared);
    EXPECT_EQ(kr.GetPropertyStringByName("Empty"), "False");
    // The handle is taken while the element lives. Afterwards the pointer may not be used, but the
    // handle can still be asked and gives none.
    const quint32 sharedHandle = ElementHandle(shared);
    kr.SetPropertyStringByName("Empty", "False");  // any value empties
    EXPECT_EQ(kr.Count(), 0);
    EXPECT_EQ(ElementFromHandle(sharedHandle), nullptr);
    elsewhere.Clear();
}

TEST_F(Registry, AGeneratedRootIsReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const TTestRoot root = WriteTestRoot(dir.path());
    ASSERT_EQ(root.projectFiles.size(), 20);
    // The loaded tree belongs to this pointer; the registry and its entries are views into it and
    // end with it.
    std::unique_ptr<TElement> loaded(LoadElementFile(root.registryFile));
    auto* r = dynamic_cast<TKavra01Projects*>(loaded.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetName(), "PROJECTS");
    EXPECT_EQ(r->LHCs()->Count(), 20);
    EXPECT_EQ(r->Count(), 2);  // the lists were read, not made again
    for (int i = 0; i < 20; ++i) {
        // The strict search rules out the fallback on a yearless entry, so each generated year
        // must have been read back exactly.
        TKavra01LHCInfo* info = r->GetLHCInfo(TestRootUnit(i), TestRootYear(i), true);
        ASSERT_NE(info, nullptr) << i;
        EXPECT_EQ(info->ProjectName, QStringLiteral("LHP_%1_%2").arg(TestRootUnit(i)).arg(TestRootYear(i)));
        EXPECT_TRUE(info->UserDataUUIDExists);
        std::unique_ptr<TElement> project(LoadElementFile(root.projectFiles[i]));
        auto* p = dynamic_cast<TKAVRALHCProject*>(project.get());
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(p->GetName(), info->ProjectName);
        EXPECT_EQ(p->Year, TestRootYear(i));
        EXPECT_EQ(p->Author, "KAVRA01");
        // The name is joined to the directory directly, so projectDirectory must end with a
        // separator.
        EXPECT_EQ(p->DataFileName(), root.projectDirectory + info->ProjectName + QStringLiteral(".kvr"));
    }
    EXPECT_NE(r->GetKatastrInfo(705), nullptr);
}

}  // namespace
