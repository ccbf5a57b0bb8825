#pragma once
// The base of every tool that owns an output device and takes the user's
// mouse and key input through it: it holds the device (a child while it is
// attached) and shows the device's map scale.
#include "core/tools/technology.h"

#include <Qt>

class TDevice;

class TDeviceTool : public TTechnology {
    KAVRA_CLASS(TDeviceTool, TTechnology)
public:
    static void DescribeClass(TClassBuilder<TDeviceTool>& b);

    TDevice* Device() const;
    // The previous device leaves the children, the new one joins them (and
    // is freed with the tool unless another owner holds it).
    void SetDevice(TDevice* device);
    // The scale of the device's projection; 0 without a device.
    double Scale() const;
    // Re-derives the projection at the new scale about the same centre;
    // nothing without a device.
    void SetScale(double scale);

    // Window input turned into engine messages; the interface tools and the
    // interactive map tools post them, this base does nothing.
    virtual void PostMouseEvent(int msg, TElement* receiver, Qt::MouseButton button,
        Qt::KeyboardModifiers shift, qint32 x, qint32 y, bool active);
    virtual void PostKeyEvent(int msg, TElement* receiver, int key, Qt::KeyboardModifiers shift);

private:
    quint32 m_device = 0;  // reference number: a device freed elsewhere is none
};
