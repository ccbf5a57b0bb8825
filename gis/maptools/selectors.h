#pragma once
// The selectors of the embedded map's stand-group and parcel actions: a
// left click picks the stand group or the parcel part under it (through the
// quadtree of their rectangles), outlines it on the map and reports it to
// the owners with message 7, which the link tool turns into its OnSelect. A
// client selector reports only the point, with itself as the message's
// data. Another button calls OnDialog.
#include "gis/maptools/unitindex.h"
#include "gis/tools/frameselect.h"

#include <functional>

class TGraphicSelector : public TFrameTool {
    KAVRA_CLASS(TGraphicSelector, TFrameTool)
public:
    static void DescribeClass(TClassBuilder<TGraphicSelector>& b);
    void RegisterCursors() override;
    // Nothing is selected while the tool is taken up, after a redraw and
    // when it is put away.
    void On_Activate() override;
    void On_DeActivate() override;
    void On_tm_Review(TKavraMessage*& message, bool& handled) override;
    void On_tm_MouseUp(TKavraMessage*& message, bool& handled) override;

    // The unit under the point of the selector's kind; none here.
    virtual TRectEntity* FindAt(double, double) { return nullptr; }

    double SelX = 0;
    double SelY = 0;
    TShiftState Shift = 0;
    std::function<void()> OnDialog;

private:
    // Outlines the found unit in XOR: a second time restores the picture.
    void XORDraw(TRectEntity* unit);
};

class Tgis_PorostniSkupinaSelector : public TGraphicSelector {
    KAVRA_CLASS(Tgis_PorostniSkupinaSelector, TGraphicSelector)
public:
    TRectEntity* FindAt(double x, double y) override;

private:
    TStandGroupIndex m_index;
};

class Tgis_ParcelaCastSelector : public TGraphicSelector {
    KAVRA_CLASS(Tgis_ParcelaCastSelector, TGraphicSelector)
public:
    TRectEntity* FindAt(double x, double y) override;

private:
    TParcelPartIndex m_index;
};
