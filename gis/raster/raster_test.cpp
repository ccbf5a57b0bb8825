// Raster elements: a raster is opened only while the option RASTER is on,
// takes its rectangle from its georeference (the outer edges of its outer
// pixels) or from its pixels, answers nothing of its file while inactive,
// reports missing and unreadable files by their error numbers and texts,
// reopens when its file changes; picture paths; the collections' directory
// and filter and the repository's lookups.
#include "gis/raster/raster.h"

#include "core/model/registry.h"
#include "core/stream/loader.h"
#include "core/stream/registration.h"
#include "core/stream/saver.h"
#include "gis/engine/options.h"
#include "platform/raster/gdaltools_test.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

using namespace dx::raster::test;

namespace {

// Gives each test its own temporary directory and switches the option RASTER on for its duration.
// The option outlives the fixture object, so TearDown switches it off again, even after a failed
// ASSERT has ended the test body early.
class RasterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before every test of the fixture, so both registrations have to bear being
        // called repeatedly in one process.
        RegisterRasterClasses();
        RegisterStreamClasses();
        SetRasterSupport(true);
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { SetRasterSupport(false); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A pattern raster; without tools the test is skipped.
    QString Make(const QString& name, int w, int h, const QStringList& options = {})
    {
        // GTEST_SKIP leaves only the function it stands in, so Make cannot skip by itself. It
        // returns an empty name, and the test body checks for that and skips.
        if (!HaveGdalTools()) return QString();
        MakeRaster(Path(name), w, h, PatternAt, options);
        return Path(name);
    }
    // The directory and its files are deleted with the fixture. The rasters are locals of the test
    // bodies, so their files are closed by then.
    QTemporaryDir dir;
};

// The four numbers after -a_ullr are the left, top, right and bottom edges: an area 60 units wide
// and 40 high. The pixel size follows from the raster made with it: 0.5 x 0.5 for 120 x 80 pixels,
// but 6 x 4 for 10 x 10.
const QStringList kPlaced {QStringLiteral("-a_ullr"), QStringLiteral("-740000"), QStringLiteral("-1040000"),
    QStringLiteral("-739940"), QStringLiteral("-1040040"), QStringLiteral("-co"),
    QStringLiteral("TILED=YES")};

TEST_F(RasterTest, ActiveRasterLiesWhereItsGeoreferenceSays)
{
    const QString file = Make(QStringLiteral("orto.tif"), 120, 80, kPlaced);
    if (file.isEmpty()) GTEST_SKIP() << "GDAL's programs are not installed";
    TRaster r;
    r.SetFileName(file);
    EXPECT_FALSE(r.Active());
    EXPECT_EQ(r.PixelWidth(), 0);
    EXPECT_FALSE(r.GeoRaster());

    r.SetActive(true);
    ASSERT_TRUE(r.Active()) << r.ErrorDetail().toStdString();
    // The test never calls SetWarmUp: activation makes the library ready on its own, and the
    // deactivation below lets go of it again.
    EXPECT_TRUE(r.WarmUp());
    EXPECT_EQ(r.Error(), 0);
    EXPECT_EQ(r.ErrorText(), QString());
    EXPECT_TRUE(r.GeoRaster());
    EXPECT_EQ(r.PixelWidth(), 120);
    EXPECT_EQ(r.PixelHeight(), 80);
    // 60 units over 120 pixels, and 40 units over 80 pixels in the next line.
    EXPECT_DOUBLE_EQ(r.HorizRes(), 0.5);
    EXPECT_DOUBLE_EQ(r.VertRes(), 0.5);
    EXPECT_EQ(r.RasTyp(), TRaster::rtColour);
    EXPECT_TRUE(r.Tiled());
    EXPECT_EQ(r.FileSize(), QFileInfo(file).size());
    // TDoubleRect takes MinX, MinY, MaxX, MaxY, so the top edge -1040000, second in kPlaced, comes
    // last here.
    EXPECT_EQ(r.DoubleRect(), (TDoubleRect {-740000, -1040040, -739940, -1040000}));

    // Deactivated, it answers nothing of the file and keeps its rectangle.
    r.SetActive(false);
    EXPECT_FALSE(r.Active());
    EXPECT_FALSE(r.WarmUp());
    // The resolutions belong in this list too: 1 is their answer for an open file without a
    // georeference, 0 the one for a raster that is not open.
    for (double v : {double(r.PixelWidth()), double(r.PixelHeight()), double(r.FileSize()),
             double(r.RasTyp()), double(r.Compres()), r.HorizRes(), r.VertRes()})
        EXPECT_EQ(v, 0);
    EXPECT_FALSE(r.Tiled());
    EXPECT_FALSE(r.GeoRaster());
    EXPECT_EQ(r.DoubleRect(), (TDoubleRect {-740000, -1040040, -739940, -1040000}));
}

TEST_F(RasterTest, WithoutGeoreferenceOneModelUnitAPixelFromTheOrigin)
{
    const QString file = Make(QStringLiteral("sken.tif"), 2540, 10);
    if (file.isEmpty()) GTEST_SKIP() << "GDAL's programs are not installed";
    TRaster r;
    r.SetFileName(file);
    r.SetActive(true);
    ASSERT_TRUE(r.Active()) << r.ErrorDetail().toStdString();
    EXPECT_FALSE(r.GeoRaster());
    EXPECT_EQ(r.DoubleRect(), (TDoubleRect {0, 0, 2540, 10}));
    // A scanning resolution turns pixels into metres: 2540 pixels at 254
    // dots per inch are 10 inches.
    r.SetHorizDPI(254);
    // 10 inches of 0.0254 m each make 0.254.
    EXPECT_DOUBLE_EQ(r.Width(), 0.254);
    EXPECT_EQ(r.HorizDPI(), 254);
    // 0 takes the height back to one unit a pixel, thus 10. The two resolutions work separately,
    // and the left edge has stayed at 0 while the width changed.
    r.SetVertDPI(0);
    EXPECT_DOUBLE_EQ(r.Height(), 10);
    EXPECT_EQ(r.MinX(), 0);

    // On a raster that is not open the resolution is only kept.
    TRaster closed;
    closed.SetByDoubleRect({1, 2, 3, 4});
    closed.SetHorizDPI(300);
    EXPECT_EQ(closed.HorizDPI(), 300);
    EXPECT_EQ(closed.DoubleRect(), (TDoubleRect {1, 2, 3, 4}));
}

TEST_F(RasterTest, FailuresAreKeptAsErrorNumbersAndTexts)
{
    // This raster is used again at the end of the test, once its file has been made, so it must
    // keep its name and its error until then.
    TRaster missing;
    missing.SetFileName(Path(QStringLiteral("none.tif")));
    missing.SetActive(true);
    EXPECT_FALSE(missing.Active());
    EXPECT_EQ(missing.Error(), 2);
    EXPECT_EQ(missing.ErrorText(), QStringLiteral("File not exists"));
    EXPECT_FALSE(missing.WarmUp());

    // The file exists but holds no image, which separates error 3 from error 2.
    WriteFile(Path(QStringLiteral("text.tif")), "no image");
    TRaster unreadable;
    unreadable.SetFileName(Path(QStringLiteral("text.tif")));
    unreadable.SetActive(true);
    EXPECT_FALSE(unreadable.Active());
    EXPECT_EQ(unreadable.Error(), 3);
    EXPECT_EQ(unreadable.ErrorText(), QStringLiteral("File open error"));
    // The reason is worded in Czech. Only a part of it is compared, so the rest of the sentence
    // may change, but this part may not.
    EXPECT_TRUE(unreadable.ErrorDetail().contains(QStringLiteral("neumíme číst")))
        << unreadable.ErrorDetail().toStdString();
    EXPECT_FALSE(unreadable.WarmUp());

    // With the option off nothing is tried.
    SetRasterSupport(false);
    TRaster off;
    off.SetFileName(Path(QStringLiteral("none.tif")));
    off.SetActive(true);
    EXPECT_FALSE(off.Active());
    // The file named here is missing, so an attempt would have left error 2. The 0 shows that
    // activation stopped at the option.
    EXPECT_EQ(off.Error(), 0);
    SetRasterSupport(true);

    // The next attempt forgets the last failure: the file is there now.
    if (!HaveGdalTools()) return;
    // Writes the file under the very path that the raster "missing" already names, so activating
    // it again is enough.
    Make(QStringLiteral("none.tif"), 4, 4, kPlaced);
    missing.SetActive(true);
    EXPECT_TRUE(missing.Active());
    EXPECT_EQ(missing.Error(), 0);
    EXPECT_EQ(missing.ErrorText(), QString());
}

TEST_F(RasterTest, ANewFileNameReopensAnActiveRaster)
{
    const QString first = Make(QStringLiteral("a.tif"), 10, 10, kPlaced);
    if (first.isEmpty()) GTEST_SKIP() << "GDAL's programs are not installed";
    // 20 x 10 pixels on an area of 20 x 10 units, so a pixel measures 1 x 1 and the georeference
    // shows in the origin alone. The name is in capitals to make the lookup of "b.tif" below
    // depend on ignoring the letter case.
    const QString second = Make(QStringLiteral("B.TIF"), 20, 10,
        {QStringLiteral("-a_ullr"), QStringLiteral("100"), QStringLiteral("50"), QStringLiteral("120"),
            QStringLiteral("40")});
    TRaster r;
    r.SetFileName(first);
    r.SetActive(true);
    ASSERT_TRUE(r.Active());
    // Any letter case and either separator find the file.
    QString other = dir.path() + QStringLiteral("\\b.tif");
    // There is no SetActive after this: changing the name of an active raster must itself close
    // a.tif and open the new file.
    r.SetFileName(other);
    // The name is kept as it was written, not as the disk spells it. DisplayName below therefore
    // gives "b.tif" and not "B.TIF".
    EXPECT_EQ(r.FileName(), other);
    ASSERT_TRUE(r.Active()) << r.ErrorDetail().toStdString();
    EXPECT_EQ(r.PixelWidth(), 20);
    EXPECT_EQ(r.DoubleRect(), (TDoubleRect {100, 40, 120, 50}));
    EXPECT_EQ(r.DisplayName(), QStringLiteral("b.tif"));
    // An inactive raster stays inactive.
    r.SetActive(false);
    r.SetFileName(first);
    EXPECT_FALSE(r.Active());
}

// Needs no GDAL programs: the raster is never activated, and the file it names is not opened.
TEST_F(RasterTest, StoredSettingsSurviveAModelFileOfAnInactiveRaster)
{
    auto repository = std::make_unique<TRasterRepository>();
    repository->SetName(QStringLiteral("RASTERS"));
    auto* collection = new TRasterCollection();
    collection->SetName(QStringLiteral("Ortofoto"));
    collection->SetDirectoryAndFilter(QStringLiteral("C:\\maps\\*.tif"));
    collection->Color = 255;
    repository->AddElement(collection);
    auto* raster = new TRaster();
    raster->SetFileName(QStringLiteral("C:\\maps\\a.tif"));
    // The numbers differ from one another, so two settings swapped in saving or loading would be
    // noticed.
    raster->SetColor(0xFF00);
    raster->SetRCS(7);
    raster->SetHorizDPI(300);
    raster->SetVertDPI(400);
    raster->SetError(3);
    raster->SetInvert(true);
    raster->SetByDoubleRect({1, 2, 3, 4});
    collection->AddElement(raster);

    const QString file = Path(QStringLiteral("rasters.kvr"));
    SaveElementFile(repository.get(), file);
    std::unique_ptr<TElement> back(LoadElementFile(file));
    auto* r = dynamic_cast<TRasterRepository*>(back.get());
    ASSERT_TRUE(r);
    // The other letter case and separators test the lookup, and a hit also proves that directory
    // and filter came through the file.
    auto* c = r->GetCollectionByDirectoryAndFilter(QStringLiteral("c:/MAPS/*.TIF"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Color, 255);
    ASSERT_EQ(c->Count(), 1);
    auto* loaded = dynamic_cast<TRaster*>(c->Get(0));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->Active());
    EXPECT_EQ(loaded->FileName(), QStringLiteral("C:\\maps\\a.tif"));
    EXPECT_EQ(loaded->Color(), 0xFF00);
    // The setting of an inactive raster is kept, not read as 0 and lost.
    EXPECT_EQ(loaded->RCS(), 7);
    EXPECT_EQ(loaded->HorizDPI(), 300);
    EXPECT_EQ(loaded->VertDPI(), 400);
    // Set by hand above without any failure. It survives because only an activation attempt clears
    // it.
    EXPECT_EQ(loaded->Error(), 3);
    EXPECT_TRUE(loaded->Invert());
    EXPECT_EQ(loaded->DoubleRect(), (TDoubleRect {1, 2, 3, 4}));
}

TEST(PictureFile, PathIsTheDirectoryOfTheFileName)
{
    TGraphicFileElement e;
    e.SetFileName(QStringLiteral("C:\\data\\maps\\sheet.bmp"));
    EXPECT_EQ(e.Path(), QStringLiteral("C:\\data\\maps\\"));
    // This directory lacks a separator at its end but has a backslash inside, so a backslash is
    // added. "plain" below has none at all and gets "/".
    e.SetPath(QStringLiteral("D:\\other"));
    EXPECT_EQ(e.FileName(), QStringLiteral("D:\\other\\sheet.bmp"));
    e.SetPath(QStringLiteral("/srv/maps/"));
    EXPECT_EQ(e.FileName(), QStringLiteral("/srv/maps/sheet.bmp"));
    e.SetPath(QStringLiteral("plain"));
    EXPECT_EQ(e.FileName(), QStringLiteral("plain/sheet.bmp"));
    e.SetFileName(QStringLiteral("sheet.bmp"));
    EXPECT_EQ(e.Path(), QString());
    // The name has no directory to replace, so the new one is put in front of it.
    e.SetPath(QStringLiteral("C:\\x"));
    EXPECT_EQ(e.FileName(), QStringLiteral("C:\\x\\sheet.bmp"));
}

TEST(RasterCollection, DirectoryAndFilter)
{
    // The filter starts after the first dot of the name, so "sheet.v2.cit" gives "V2.CIT" and not
    // "CIT". A name without a dot, such as "all", is dropped and leaves "*".
    const struct {
        const char* value;
        const char* directory;
        const char* filter;
    } cases[] = {
        {"C:\\maps\\*.tif", "C:\\maps\\", "TIF"},
        {"C:\\maps\\all", "C:\\maps\\", "*"},
        {"/srv/maps/sheet.v2.cit", "/srv/maps/", "V2.CIT"},
        {"*.Rak", "", "RAK"},
    };
    for (const auto& c : cases) {
        TRasterCollection col;
        col.SetDirectoryAndFilter(QString::fromUtf8(c.value));
        EXPECT_EQ(col.Directory(), QString::fromUtf8(c.directory)) << c.value;
        EXPECT_EQ(col.Filter(), QString::fromUtf8(c.filter)) << c.value;
        // The joined text is not always the one that was set: "C:\maps\all" comes back as
        // "C:\maps\*.*".
        EXPECT_EQ(col.DirectoryAndFilter(), QString::fromUtf8(c.directory) + "*." + c.filter) << c.value;
    }
    TRasterCollection col;
    col.SetDirectory(QStringLiteral("C:\\maps"));
    EXPECT_EQ(col.Directory(), QStringLiteral("C:\\maps\\"));
    col.SetDirectory(QStringLiteral("/srv/maps"));
    EXPECT_EQ(col.Directory(), QStringLiteral("/srv/maps/"));
}

TEST(RasterRepository, FindsCollectionsAndRemembersTheLastOne)
{
    RegisterRasterClasses();
    TRasterRepository repo;
    auto add = [&](const char* dirAndFilter) {
        auto* c = new TRasterCollection();
        c->SetDirectoryAndFilter(QString::fromUtf8(dirAndFilter));
        repo.AddElement(c);
        return c;
    };
    TRasterCollection* tif = add("C:\\maps\\*.tif");
    TRasterCollection* all = add("C:\\maps\\any");
    TRasterCollection* other = add("D:\\scans\\*.cit");
    // Its filter stays empty, which is not the same as "*". The lookup with an empty QString below
    // has to find this one.
    auto* empty = new TRasterCollection();
    empty->SetDirectory(QStringLiteral("E:\\x"));
    repo.AddElement(empty);

    // The texts are compared as a whole, not as wildcards: "*.*" passes over the TIF collection,
    // which lies in the same directory and comes first, and finds the one whose filter is "*".
    EXPECT_EQ(repo.GetCollectionByDirectoryAndFilter(QStringLiteral("c:\\MAPS\\*.*")), all);
    EXPECT_EQ(repo.ActualCollection(), all);
    // The directory comes without its last separator and with a forward slash. Both have to be
    // evened out before it equals "C:\maps\".
    EXPECT_EQ(repo.GetCollectionByDirectoryAndFilter(QStringLiteral("C:/maps"), QStringLiteral("tif")), tif);
    EXPECT_EQ(repo.ActualCollection(), tif);
    EXPECT_EQ(
        repo.GetCollectionByDirectoryAndFilter(QStringLiteral("D:\\scans\\"), QStringLiteral("CIT")), other);
    EXPECT_EQ(repo.GetCollectionByDirectoryAndFilter(QStringLiteral("e:\\X"), QString()), empty);
    // None found: none, and no collection is the actual one any more.
    EXPECT_EQ(repo.GetCollectionByDirectoryAndFilter(QStringLiteral("C:\\maps\\*.png")), nullptr);
    EXPECT_EQ(repo.ActualCollection(), nullptr);
    // The script's way: a text written to FindDirectoryAndFilter.
    repo.SetPropertyStringByName(
        QStringLiteral("FindDirectoryAndFilter"), QStringLiteral("D:\\SCANS\\*.CIT"));
    EXPECT_EQ(repo.ActualCollection(), other);
    // The actual collection is asked first: of two equal ones it wins.
    TRasterCollection* twin = add("C:\\maps\\*.tif");
    // The twin is the last child and equals the first one. Were it not the actual collection, the
    // search in order would return tif.
    repo.SetActualCollection(twin);
    EXPECT_EQ(repo.GetCollectionByDirectoryAndFilter(QStringLiteral("C:\\maps\\*.TIF")), twin);
    // A collection freed elsewhere is no longer the actual one.
    repo.RemoveElement(twin);
    delete twin;
    EXPECT_EQ(repo.ActualCollection(), nullptr);
}

}  // namespace
