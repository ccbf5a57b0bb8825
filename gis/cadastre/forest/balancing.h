#pragma once
// Balancing of the stand groups' fixed areas to their stand's official
// area: each area part of each stand group gets a fixed area in hectares
// in proportion to its drawn area, rounded to a chosen place, so that the
// parts of a stand add up exactly to the stand's area; the largest parts
// take up what the rounding leaves. The stand's fixed-area index goes to
// the parts. Stands without stand groups and stands whose drawn area is
// out of tolerance are collected in the tool's "OE".
#include "core/tools/tool.h"

#include <vector>

class TAreaElement;
class TRectEntity;
class Tgis_Porost;

class TVyrovnani_ZAK_DET : public TTool {
    KAVRA_CLASS(TVyrovnani_ZAK_DET, TTool)
public:
    static void DescribeClass(TClassBuilder<TVyrovnani_ZAK_DET>& b);
    // Every stand of the forest-unit model of the input, in its order.
    void DoIt() override;
    void ProcessPorost(Tgis_Porost* stand);
    // The same per area part of the stand's own shape, over the stand
    // groups' parts whose label point lies in it.
    void ProcessPorostByGeometry(Tgis_Porost* stand);
    // The stands (or parts) set aside: made on first use as a child named
    // "OE".
    TRectEntity* OE();
    // Whether a drawn area (hectares) is too far from the official area
    // (hectares): by more than 2.5 square root of it plus half a per cent,
    // both taken in square metres.
    static bool OutOfTolerance(double officialHa, double drawnHa);

    // The least time between two progress texts of the walk.
    static constexpr qint64 kProgressMs = 50;

    QString Comment;
    qint32 aDigit = 0;
    bool FillVymeraByPlocha = false;
    bool ByGeometry = false;

private:
    double Round(double value);
    // An area part with its drawn area, measured once: a part made of lines
    // assembles its ring for every measure.
    struct TDrawnPart {
        TAreaElement* area;
        double drawn;
    };
    // The fixed areas of the parts by their drawn areas, adding up to the
    // official area (steps after the first pass).
    void Distribute(const std::vector<TDrawnPart>& parts, double official, double drawnSum);
    quint32 m_oe = 0;
};
