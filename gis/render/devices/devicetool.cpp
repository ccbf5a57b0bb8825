/*
 * Keeps an output device as a child element of the tool and passes the scale of its projection in
 * and out. The device is remembered by handle alone and looked up on each use, so Scale and
 * SetScale go through Device and must cope with null.
 */
#include "gis/render/devices/devicetool.h"

#include "gis/render/devices/device.h"

namespace {
const char* const kUnit = "Devices";
}

KAVRA_IMPLEMENT(TDeviceTool, kUnit)

void TDeviceTool::DescribeClass(TClassBuilder<TDeviceTool>& b)
{
    b.prop("Device", &TDeviceTool::Device, &TDeviceTool::SetDevice).never();
    b.prop("Scale", &TDeviceTool::Scale, &TDeviceTool::SetScale).never();
}

TDevice* TDeviceTool::Device() const { return dynamic_cast<TDevice*>(ElementFromHandle(m_device)); }

void TDeviceTool::SetDevice(TDevice* device)
{
    // The old device is looked up through m_device, so it must be removed before the handle is
    // overwritten.
    if (TDevice* old = Device()) RemoveElement(old);
    m_device = ElementHandle(device);
    if (device) AddElement(device);
}

double TDeviceTool::Scale() const
{
    try {
        TDevice* device = Device();
        return device && device->Projection() ? device->Projection()->Scale() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void TDeviceTool::SetScale(double scale)
{
    try {
        if (TDevice* device = Device())
            if (TPageProjection* projection = device->Projection()) projection->SetScale(scale);
    } catch (const std::exception&) {
    }
}

void TDeviceTool::PostMouseEvent(int, TElement*, Qt::MouseButton, Qt::KeyboardModifiers, qint32, qint32, bool)
{
}

void TDeviceTool::PostKeyEvent(int, TElement*, int, Qt::KeyboardModifiers) { }
