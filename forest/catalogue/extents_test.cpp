// Map extents of the units (overlap, the overlap query over the items, the
// folder test, the file Obdelni.Kvr) and the colours of raster folders.
#include "forest/catalogue/extents.h"

#include "core/registration.h"
#include "core/stream/registration.h"
#include "forest/catalogue/catalogueitem.h"
#include "gis/geometry/rectentity.h"
#include "platform/ui/headlessui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace {

using dx::ui::HeadlessUi;
using dx::ui::Interaction;
using dx::ui::ScopedUi;

// Called at the start of each test or by the fixture, so that a test can run alone and in any
// order.
void RegisterAll()
{
    RegisterCoreClasses();
    RegisterStreamClasses();
    RegisterCatalogueItemClasses();
}

TDoubleRect Rect(double x1, double y1, double x2, double y2) { return TDoubleRect {x1, y1, x2, y2}; }

// Makes an extent that the caller owns until a set takes it through AddElement. With r none,
// RecEnti is not called and the extent has no rectangle child yet; passing kEmptyDoubleRect
// instead makes the child and sets it to the empty rectangle.
TObdelniky* Extent(const QString& folder, const TDoubleRect* r)
{
    auto* o = new TObdelniky();
    o->AdresarMapy1 = folder;
    if (r) o->RecEnti()->SetByDoubleRect(*r);
    return o;
}

// A set of none gives an empty list, just as an empty set does, so a test that must tell the two
// apart checks the pointer itself.
QStringList Folders(TObdelnikyMN* set)
{
    QStringList out;
    for (int i = 0; set && i < set->Count(); ++i) out << set->At(i)->AdresarMapy1;
    return out;
}

TEST(Extents, OverlapNeedsACommonPoint)
{
    RegisterAll();
    const TDoubleRect base = Rect(0, 0, 10, 10);
    struct Case {
        const char* what;
        TDoubleRect other;
        bool overlaps;
    };
    // The touching cases pin the inclusive comparison: the edge case has MinX 10 against the
    // base's MaxX 10 and counts as overlap, while 10.001 in "beside" does not.
    const std::vector<Case> cases = {
        {"inside", Rect(2, 2, 3, 3), true},
        {"covering", Rect(-5, -5, 20, 20), true},
        {"crossing", Rect(5, -5, 15, 5), true},
        {"touching along an edge", Rect(10, 0, 20, 10), true},
        {"touching in a corner", Rect(-10, -10, 0, 0), true},
        {"beside", Rect(10.001, 0, 20, 10), false},
        {"above", Rect(0, 11, 10, 20), false},
        {"never set", kEmptyDoubleRect, false},
    };
    std::unique_ptr<TObdelniky> a(Extent(QStringLiteral("A"), &base));
    for (const Case& c : cases) {
        std::unique_ptr<TObdelniky> b(Extent(QStringLiteral("B"), &c.other));
        EXPECT_EQ(ObdelnikyPrekryvajiSe(a.get(), b.get()), c.overlaps) << c.what;
        // Asked the other way round as well, because the answer must not depend on the order of
        // the arguments.
        EXPECT_EQ(ObdelnikyPrekryvajiSe(b.get(), a.get()), c.overlaps) << c.what;
    }
    // No rectangle was given here, so the first query makes an empty one through RecEnti and must
    // still answer false.
    std::unique_ptr<TObdelniky> unset(Extent(QStringLiteral("U"), nullptr));
    EXPECT_FALSE(ObdelnikyPrekryvajiSe(unset.get(), unset.get()));
    EXPECT_FALSE(ObdelnikyPrekryvajiSe(nullptr, a.get()));
    EXPECT_FALSE(ObdelnikyPrekryvajiSe(a.get(), nullptr));
}

TEST(Extents, RectEntityIsMadeOnce)
{
    RegisterAll();
    TObdelniky o;
    TRectEntity* first = o.RecEnti();
    EXPECT_EQ(o.RecEnti(), first);
    // Two calls leave a single child: the first call added the rectangle and the second found it
    // again.
    EXPECT_EQ(o.Count(), 1);
    EXPECT_FALSE(first->IsValid());
}

TEST(Extents, OverlapQueryWalksTheItemsInOrder)
{
    RegisterAll();
    const TDoubleRect near = Rect(0, 0, 10, 10);
    // The probe used below spans 5 to 6 on both axes, inside the near rectangle and well short of
    // this one, which starts at 100.
    const TDoubleRect far = Rect(100, 100, 110, 110);
    // Units: 1 (continuous display, one near and one far block), 2 (not in
    // the continuous display, one near block), 3 (no extents).
    std::vector<std::unique_ptr<TpolozkaSeznamuCelku>> owned;
    for (int code : {1, 2, 3}) {
        owned.push_back(std::make_unique<TpolozkaSeznamuCelku>());
        owned.back()->LHC_KOD_Sc = code;
    }
    owned[0]->SouvisleZobrazeni_SC = true;
    auto* set1 = new TObdelnikyMN();
    set1->AddElement(Extent(QStringLiteral("L1/B1"), &near));
    set1->AddElement(Extent(QStringLiteral("L1/B2"), &far));
    // A near block after the far one shows that the query skips a block without ending the walk
    // and keeps the order of the rest.
    set1->AddElement(Extent(QStringLiteral("L1/B3"), &near));
    owned[0]->SetObdelnikyMN(set1);
    auto* set2 = new TObdelnikyMN();
    set2->AddElement(Extent(QStringLiteral("L2/B1"), &near));
    owned[1]->SetObdelnikyMN(set2);
    // Plain pointers for the query; the items stay owned by the vector above, which must outlive
    // them.
    std::vector<TpolozkaSeznamuCelku*> items;
    for (auto& i : owned) items.push_back(i.get());

    const TDoubleRect probe = Rect(5, 5, 6, 6);
    std::unique_ptr<TObdelniky> wanted(Extent(QStringLiteral("probe"), &probe));
    struct Case {
        bool onlyContinuous;
        QStringList folders;
    };
    // With the flag set, unit 2 drops out because its SouvisleZobrazeni_SC is still false. Without
    // it, unit 3 is reached too and is passed over for having no extents.
    for (const Case& c : {Case {true, {"L1/B1", "L1/B3"}}, Case {false, {"L1/B1", "L1/B3", "L2/B1"}}}) {
        // The answer is freed at the end of each pass while the units live on, which the checks
        // after the loop rely on.
        std::unique_ptr<TObdelnikyMN> found(PrekryvajiciSeObdelniky(items, wanted.get(), c.onlyContinuous));
        EXPECT_EQ(Folders(found.get()), c.folders);
        // Shared, not copied.
        if (!c.onlyContinuous) {
            // Index 2 exists only in the pass over all units, where the third hit is the one block
            // of unit 2.
            EXPECT_EQ(found->At(2), set2->At(0));
        }
    }
    // Freeing the answers left every extent with its unit.
    EXPECT_EQ(Folders(owned[0]->ObdelnikyMN()), (QStringList {"L1/B1", "L1/B2", "L1/B3"}));
    // The extent was also a member of an answer that is now gone, and must still find its own unit
    // above it.
    EXPECT_EQ(set2->At(0)->OwnerpolozkaSeznamuCelku(), owned[1].get());

    std::unique_ptr<TObdelniky> unset(Extent(QStringLiteral("U"), nullptr));
    std::unique_ptr<TObdelnikyMN> none(PrekryvajiciSeObdelniky(items, unset.get(), false));
    // A probe without a rectangle gives a set that exists but holds nothing.
    EXPECT_EQ(none->Count(), 0);
}

TEST(Extents, FolderIsCoveredByItselfAndWhatLiesBelowIt)
{
    RegisterAll();
    struct Case {
        const char* extent;
        const char* asked;
        bool covered;
    };
    const Case cases[] = {
        // Itself and below it, either separator, any case, trailing and
        // repeated separators not counting.
        {"d:\\mapy\\lhc12", "D:\\MAPY\\LHC12\\BLOK3", true},
        {"D:\\MAPY\\LHC12", "D:\\MAPY\\LHC12", true},
        {"D:\\MAPY\\LHC12\\", "d:/mapy/lhc12", true},
        {"/data/LHC/60100", "/data/LHC/60100/blok1", true},
        {"/data/LHC/60100/", "/data//LHC\\60100\\blok1\\", true},
        {"/data/lhc/60100", "/DATA/LHC/60100", true},
        // A folder whose name merely starts the same way is another folder.
        {"/data/LHC/60100", "/data/LHC/601000", false},
        {"/data/LHC/60100", "/data/LHC/601000/blok1", false},
        {"D:\\MAPY\\LHC1", "D:\\MAPY\\LHC12\\BLOK3", false},
        // A part of the text that is no folder above it.
        {"LHC12", "D:\\MAPY\\LHC12\\BLOK3", false},
        {"BLOK3", "D:\\MAPY\\LHC12\\BLOK3", false},
        {"MAPY\\LHC12", "D:\\MAPY\\LHC12\\BLOK3", false},
        // Below is not above.
        {"D:\\MAPY\\LHC12\\BLOK3", "D:\\MAPY\\LHC12", false},
        {"D:\\MAPY\\LHC13", "D:\\MAPY\\LHC12\\BLOK3", false},
        {"", "D:\\MAPY\\LHC12\\BLOK3", false},
    };
    for (const Case& c : cases) {
        // A fresh set for each case, so that no extent of an earlier row can cover the folder
        // asked about.
        TObdelnikyMN set;
        set.AddElement(Extent(QString::fromLatin1(c.extent), nullptr));
        EXPECT_EQ(set.AdresarJeVObdelnikach(QString::fromLatin1(c.asked)), c.covered)
            << c.extent << " for " << c.asked;
    }
    // One extent of several that covers is enough.
    TObdelnikyMN several;
    several.AddElement(Extent(QStringLiteral("/data/LHC/6010"), nullptr));
    several.AddElement(Extent(QStringLiteral("/data/LHC/60100"), nullptr));
    // Both stored paths are prefixes of "/data/LHC/601000" as text, but each is followed there by
    // '0' and not by a separator, so neither covers it.
    EXPECT_FALSE(several.AdresarJeVObdelnikach(QStringLiteral("/data/LHC/601000")));
    // Only the second extent covers this folder, so the search has to go on past the first.
    EXPECT_TRUE(several.AdresarJeVObdelnikach(QStringLiteral("/data/LHC/60100/b")));
    TObdelnikyMN empty;
    EXPECT_FALSE(empty.AdresarJeVObdelnikach(QStringLiteral("D:\\MAPY\\LHC12\\BLOK3")));
}

TEST(Extents, RasterColourGainsItsDollar)
{
    RegisterAll();
    struct Case {
        const char* stored;
        const char* read;
    };
    // The three rows are a text that lacks the "$", one that has it and an empty one, which must
    // not turn into a lone "$".
    for (const Case& c : {Case {"FF0000", "$FF0000"}, Case {"$00FF00", "$00FF00"}, Case {"", ""}}) {
        TAdresarRastru r;
        r.SetBarvaRastru(QString::fromLatin1(c.stored));
        EXPECT_EQ(r.BarvaRastru(), QString::fromLatin1(c.read)) << c.stored;
        // This second read, by property name, also shows that the "$" added by the first is not
        // added again.
        EXPECT_EQ(r.GetPropertyStringByName(QStringLiteral("BarvaRastru")), QString::fromLatin1(c.read));
    }
}

// Gives each test a temporary directory of its own and a headless user interface that records the
// messages shown.
class ExtentsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterAll();
        ASSERT_TRUE(m_dir.isValid());
        m_pom = m_dir.path() + QStringLiteral("/12_1.pom");
        // Only the path is set here; the folder is not created, so a test can show that saving
        // makes it, including the missing "sdilene" level.
        m_shared = m_dir.path() + QStringLiteral("/sdilene/12");
        ASSERT_TRUE(QDir().mkpath(m_pom));
    }
    QTemporaryDir m_dir;
    QString m_pom;
    QString m_shared;
    HeadlessUi m_ui;
    // Declared after m_ui and therefore destroyed before it, so the interface it refers to
    // outlives it.
    ScopedUi m_scoped {m_ui};
};

TEST_F(ExtentsFile, SavedWithTheSettingsAndReadBack)
{
    // Negative and fractional coordinates; .5 and .25 have exact binary forms, which suits the
    // exact comparisons after reading back.
    const TDoubleRect a = Rect(-740000.5, -1050000, -730000, -1040000.25);
    const TDoubleRect b = Rect(1, 2, 3, 4);
    {
        // The item lives only in this block, so what is read later can come only from the files.
        TpolozkaSeznamuCelku item;
        item.AdresarPomDat_SC = m_pom;
        item.AdresarSpolecnychPomDat_SC = m_shared;
        auto* set = new TObdelnikyMN();
        set->AddElement(Extent(QStringLiteral("D:\\MAPY\\B1"), &a));
        set->AddElement(Extent(QStringLiteral("D:\\MAPY\\B2"), &b));
        // An extent without a rectangle must survive the round trip and still count as never set.
        set->AddElement(Extent(QStringLiteral("D:\\MAPY\\B3"), nullptr));
        item.SetObdelnikyMN(set);
        ASSERT_TRUE(item.UlozDoPomDat());
    }
    // The file lies in the shared folder (made by the save), alone.
    EXPECT_EQ(
        QDir(m_shared).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("Obdelni.Kvr")});
    EXPECT_TRUE(QFile(m_shared + QStringLiteral("/Obdelni.Kvr")).open(QIODevice::ReadOnly));

    TpolozkaSeznamuCelku back;
    // Only the unit's own folder is given; the shared folder has to come out of identifi.ini
    // before the extents can be found.
    back.AdresarPomDat_SC = m_pom;
    back.NactizAdresarePomDat();
    EXPECT_EQ(back.AdresarSpolecnychPomDat_SC, m_shared);
    TObdelnikyMN* set = back.ObdelnikyMN();
    // Stops the test here, since the set is used directly further down.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(Folders(set), (QStringList {"D:\\MAPY\\B1", "D:\\MAPY\\B2", "D:\\MAPY\\B3"}));
    const TDoubleRect ra = set->At(0)->RecEnti()->DoubleRect();
    EXPECT_EQ(ra.MinX, a.MinX);
    EXPECT_EQ(ra.MinY, a.MinY);
    EXPECT_EQ(ra.MaxX, a.MaxX);
    EXPECT_EQ(ra.MaxY, a.MaxY);
    // RecEnti has already run on this extent, so a count of 2 would mean that it missed the loaded
    // rectangle and added another.
    EXPECT_EQ(set->At(0)->Count(), 1);  // the loaded extent, not a new one
    EXPECT_FALSE(set->At(2)->RecEnti()->IsValid());
    EXPECT_EQ(set->At(1)->OwnerpolozkaSeznamuCelku(), &back);
    // A successful save and read show no message.
    EXPECT_TRUE(m_ui.texts(Interaction::Kind::Message).isEmpty());

    // Read again without the file: the unit has no extents of its own.
    QFile::remove(m_shared + QStringLiteral("/Obdelni.Kvr"));
    // The item still holds the three extents of the first read, so none afterwards shows that
    // reading drops the old set instead of leaving it.
    back.NactizAdresarePomDat();
    EXPECT_EQ(back.ObdelnikyMN(), nullptr);
}

TEST_F(ExtentsFile, ADamagedFileIsReportedAndGivesNoExtents)
{
    ASSERT_TRUE(QDir().mkpath(m_shared));
    QFile f(m_shared + QStringLiteral("/Obdelni.Kvr"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("KVR0 this is not a model file");
    // Closing writes out the buffered bytes before the item opens the same file.
    f.close();
    TpolozkaSeznamuCelku item;
    item.AdresarPomDat_SC = m_pom;
    item.AdresarSpolecnychPomDat_SC = m_shared;
    // The save is needed to put the shared folder into identifi.ini, from which the read below
    // takes it.
    ASSERT_TRUE(item.UlozDoPomDat());  // no extents: the file stays as it is
    item.NactizAdresarePomDat();
    EXPECT_EQ(item.ObdelnikyMN(), nullptr);
    const QStringList shown = m_ui.texts(Interaction::Kind::Message);
    // Checked first because last() must not be called on an empty list.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().contains(QStringLiteral("Obdelni.Kvr"))) << shown.last().toStdString();
}

}  // namespace
