#pragma once
// The selectors that pick inside a frame: the frame selector the link tool
// gives the selector (by its FrameName) finds the area unit under a click,
// then a pick-up walk finds the line, area or point inside that unit (or
// inside its child named LocalLevelName) within PixelTolerance pixels. The
// picked shape is selected (a selection layer or the output) and reported
// to the owners (message 7). The walks are the snapping tools' pick-up
// walkers, made by their class names: a program without them picks
// nothing.
#include "gis/maptools/selectors.h"

class TFramePickSelector : public TGraphicSelector {
    KAVRA_CLASS(TFramePickSelector, TGraphicSelector)
public:
    // Left button with a frame selector only; errors go to the protocol
    // with the selector's prefix, and the click then does nothing.
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;

protected:
    // The class name of the pick-up walker (none here: nothing is picked),
    // the prefix of its errors and whether its tolerance is none (areas are
    // hit inside).
    virtual QString WalkerClassName() const { return QString(); }
    virtual QString ErrorPrefix() const { return QString(); }
    virtual bool WithoutTolerance() const { return false; }

private:
    void Pick(double x, double y, TShiftState shift);
};

class TPolyLineSelector : public TFramePickSelector {
    KAVRA_CLASS(TPolyLineSelector, TFramePickSelector)
public:
    void RegisterCursors() override;

protected:
    QString WalkerClassName() const override { return QStringLiteral("TPickUpPolyLineElement"); }
    QString ErrorPrefix() const override { return QStringLiteral("Line selector: "); }
};

class TAreaSelector : public TFramePickSelector {
    KAVRA_CLASS(TAreaSelector, TFramePickSelector)
public:
    void RegisterCursors() override;

protected:
    QString WalkerClassName() const override { return QStringLiteral("TPickUpAreaElement"); }
    QString ErrorPrefix() const override { return QStringLiteral("Area selector: "); }
    bool WithoutTolerance() const override { return true; }
};

class TPointSelector : public TFramePickSelector {
    KAVRA_CLASS(TPointSelector, TFramePickSelector)
public:
    void RegisterCursors() override;

protected:
    QString WalkerClassName() const override { return QStringLiteral("TPickUpPointElement"); }
    QString ErrorPrefix() const override { return QStringLiteral("Point selector: "); }
};
