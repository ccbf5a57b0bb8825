#pragma once
// What the tests of the raster tools share: the link tool's map of the map
// tools' tests (400 by 300 metres from (1000, 2000) on a frame of 400 by
// 300 pixels) with rasters switched on, a folder of GeoTIFFs made by
// gdal_translate, the main tool's projects reduced to their changed flag,
// and the data entity "Data" of the object model holding the raster layer
// "RAS".
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/rectentity.h"
#include "gis/maptools/maptools_test.h"
#include "gis/raster/raster.h"
#include "gis/tools/raster/registration.h"
#include "platform/raster/gdaltools_test.h"

#include <QDir>
#include <QTemporaryDir>

class ChangeNotingProjects : public TMainToolProjects {
public:
    void HandleMessage(TMainTool&, TKavraMessage*&, bool&) override { }
    void LoadProjectFromFile(TMainTool&, const QString&) override { }
    void SaveProjectData(TMainTool&) override { }
    void SaveProjects(TMainTool&) override { }
    bool ProjectChanged(TMainTool&) override { return changed; }
    void SetProjectChanged(TMainTool&, bool v) override { changed = v; }
    QString ProjectDataDirectoryEx(TMainTool&) override { return QString(); }
    bool changed = false;
};

class RasterToolsTest : public LinkToolTest {
protected:
    void SetUp() override
    {
        if (!dx::raster::test::HaveGdalTools())
            GTEST_SKIP() << "GDAL's programs (gdal-bin) are not installed";
        LinkToolTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        RegisterRasterToolClasses();
        rasters = RasterSupport();
        SetRasterSupport(true);
        previousProjects = SetMainToolProjects(&projects);
        auto* data = new TOwnerEntity();
        data->SetName(QStringLiteral("Data"));
        world->ObjectModel()->AddElement(data);
        layer = new TRectEntity();
        layer->SetName(QStringLiteral("RAS"));
        data->AddElement(layer);
    }
    void TearDown() override
    {
        if (!previousProjects && !layer) return;
        DrainEngineMessages();
        SetMainToolProjects(previousProjects);
        SetRasterSupport(rasters);
        LinkToolTest::TearDown();
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // A GeoTIFF of the pattern, one metre a pixel, its upper-left corner at
    // (x, y) of the map.
    QString MakeAt(const QString& name, int w, int h, double x, double y, QStringList options = {})
    {
        options << QStringLiteral("-a_ullr") << QString::number(x) << QString::number(y)
                << QString::number(x + w) << QString::number(y - h);
        dx::raster::test::MakeRaster(Path(name), w, h, dx::raster::test::PatternAt, options);
        return Path(name);
    }
    QStringList LayerNames() const
    {
        QStringList names;
        for (int i = 0; i < layer->Count(); ++i) names << QFileInfo(layer->Get(i)->GetName()).fileName();
        return names;
    }
    TRaster* LayerRaster(const QString& fileName) const
    {
        for (int i = 0; i < layer->Count(); ++i)
            if (QFileInfo(layer->Get(i)->GetName()).fileName() == fileName)
                return dynamic_cast<TRaster*>(layer->Get(i));
        return nullptr;
    }

    QTemporaryDir dir;
    ChangeNotingProjects projects;
    TMainToolProjects* previousProjects = nullptr;
    TRectEntity* layer = nullptr;
    bool rasters = false;
};
