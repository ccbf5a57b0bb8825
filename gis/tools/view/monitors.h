#pragma once
// The coordinate and scale monitors: two small frame tools a script puts
// into the monitors of a map's link tool, so that they see every mouse move
// and every drawing of the map. The coordinate monitor shows the pointer's
// place in the national grid (the map's own coordinates, or the grid's with
// their true signs) or as latitude and longitude on WGS84; the scale
// monitor shows the view's scale and virtual scale and takes new ones
// typed into its two boxes.
#include "gis/tools/formtool.h"
#include "gis/tools/view/gridconversion.h"

#include <QStringList>
#include <functional>

// What the coordinate monitor's frame shows: two captions and two values.
// Clicking a caption switches between the grid and latitude and longitude,
// clicking a value between the two forms of each (minutes or seconds; the
// map's signs or the grid's).
class TCoordMonitor_Frame {
public:
    QString Label1 = QStringLiteral("X:");
    QString l_X = QStringLiteral("0");
    QString Label2 = QStringLiteral("Y:");
    QString l_Y = QStringLiteral("0");

    bool WGS84() const { return m_wgs84; }
    void SetWGS84(bool v);
    bool Mod2() const { return m_mod2; }
    void SetMod2(bool v);
    // Label1 and Label2 toggle WGS84, l_X and l_Y toggle Mod2.
    void Label1Click() { SetWGS84(!m_wgs84); }
    void l_XClick() { SetMod2(!m_mod2); }
    // The captions of the mode: "N:" and "E:" for latitude and longitude,
    // "X:" and "Y:" for the map's coordinates, "Y:" and "X:" for the grid's.
    void SetLabels();

    // A window showing the frame hears of every change of its texts.
    std::function<void()> OnChanged;

private:
    void Changed()
    {
        if (OnChanged) OnChanged();
    }
    friend class TCoordMonitorFrame;
    bool m_wgs84 = false;
    bool m_mod2 = false;
};

class TCoordMonitorFrame : public TKavraFrame {
    KAVRA_CLASS(TCoordMonitorFrame, TKavraFrame)
public:
    static void DescribeClass(TClassBuilder<TCoordMonitorFrame>& b);

    TCoordMonitor_Frame& CoordFrame() { return m_frame; }
    // Both show the place of the event; neither handles it, so the map's
    // tools still get it.
    void On_tm_MouseMove(TKavraMessage*& message, bool& handled) override;
    void On_tm_DragOver(TKavraMessage*& message, bool& handled) override;
    bool IKnowIDontHaveAnyCursors() override { return true; }
    // Only with a device: the pixel and its model point are kept and shown
    // in the frame's mode.
    void Process(qint32 x, qint32 y);

    qint32 iX = 0;
    qint32 iY = 0;
    double rX = 0;
    double rY = 0;

private:
    TCoordMonitor_Frame m_frame;
};

// What the scale monitor's frame holds: the two boxes, each offering the
// usual scales, and their two confirming buttons.
class TScaleMonitor_Frame {
public:
    QString ed_Scale;
    QString ed_VirtualScale;
    // The items of both boxes.
    static QStringList Items();

    // A window showing the frame hears of every change of its texts.
    std::function<void()> OnChanged;

private:
    friend class TScaleMonitorFrame;
};

class TScaleMonitorFrame : public TKavraFrame {
    KAVRA_CLASS(TScaleMonitorFrame, TKavraFrame)
public:
    static void DescribeClass(TClassBuilder<TScaleMonitorFrame>& b);

    TScaleMonitor_Frame& ScaleFrame() { return m_frame; }
    // After every drawing (34): the boxes show the view's scale ("0.##"
    // below 100, whole from 100 up) and virtual scale (whole). The drawing
    // is not handled here: the map draws on.
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    bool IKnowIDontHaveAnyCursors() override { return true; }
    // The text of the box becomes the projection's scale (or virtual
    // scale) as a script would write it; then 36 and 56 with the projection
    // to the owners, so that the map draws again and reports its view.
    // Nothing without a device.
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void Confirm(const QString& property, const QString& text);
    TScaleMonitor_Frame m_frame;
};
