// The device tool holds one device among its children and reads and sets
// its scale, quietly when there is none.
#include "gis/render/devices/devicetool.h"

#include "gis/render/devices/device.h"
#include "gis/render/devices/registration.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(DeviceTool, HoldsOneDeviceAsAChild)
{
    RegisterDeviceClasses();
    auto tool = std::make_unique<TDeviceTool>();
    auto* first = new TDevice();
    auto* second = new TDevice();
    tool->SetDevice(first);
    EXPECT_GE(tool->IndexOf(first), 0);
    // The swap takes first out of the children, so the tool no longer frees it and the test
    // deletes it at the end; second is left to the tool.
    tool->SetDevice(second);
    EXPECT_LT(tool->IndexOf(first), 0);
    EXPECT_GE(tool->IndexOf(second), 0);
    EXPECT_EQ(tool->Device(), second);
    delete first;
}

TEST(DeviceTool, ScaleOfTheDeviceKeepsTheCentre)
{
    RegisterDeviceClasses();
    TDeviceTool tool;
    EXPECT_EQ(tool.Scale(), 0);
    tool.SetScale(2000);  // no device: nothing

    // Made with new because the tool, which takes it as a child, frees it.
    auto* device = new TDevice();
    device->Page()->SetRect(0, 0, 400, 300);
    device->Page()->SetResolution(4000, 4000);
    device->Projection()->ChangeProjection({-600000, -1100000}, 5000, device->Page());
    tool.SetDevice(device);
    EXPECT_EQ(tool.Scale(), 5000);
    tool.SetScale(2000);
    EXPECT_EQ(device->Projection()->Scale(), 2000);
    EXPECT_EQ(device->Projection()->CenterPoint(), (TDoubleCoord {-600000, -1100000}));
    // The factor is scale over resolution: 2000 / 4000 = 0.5; at scale 5000 it would be 1.25.
    EXPECT_DOUBLE_EQ(device->Projection()->MultX(), 2000.0 / 4000);
    // Marking the property never() in DescribeClass does not keep it from being read by name.
    EXPECT_EQ(tool.GetPropertyStringByName("Scale").toDouble(), 2000);
}

}  // namespace
