#pragma once
// Areas: a closed ring of vertices with optional holes, which are areas
// themselves and hang on a holder of their own (not among the area's
// children, so that the children stay the vertices), a fixed (registered)
// area value, and the inside tests of hit testing and label placement.
#include "gis/geometry/geometry.h"

class TAreaElement;

// The holes of an area: its children are the hole areas; its rectangle
// grows with every hole added.
class THolesEntity : public TRectEntity {
    KAVRA_CLASS(THolesEntity, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<THolesEntity>& b);
    TAreaElement* OwnerArea() const { return m_ownerArea; }
    void SetOwnerArea(TAreaElement* area) { m_ownerArea = area; }

private:
    TAreaElement* m_ownerArea = nullptr;  // the area that holds this holder
};

class TAreaElement : public TPolyElement {
    KAVRA_CLASS(TAreaElement, TPolyElement)
public:
    static void DescribeClass(TClassBuilder<TAreaElement>& b);
    ~TAreaElement() override;

    // ---- holes
    THolesEntity* Holes() const { return dynamic_cast<THolesEntity*>(ElementFromHandle(m_holes)); }
    // Takes a holder (the model files hand it over this way); another holder
    // of this area goes. Anything but a holder is ignored.
    void SetHoles(TElement* value);
    // Adds the hole to the holder (made on first use) and marks it a hole;
    // the area's own rectangle stays.
    void AddHole(TAreaElement* hole);
    bool IsHole() const { return m_isHole; }
    void SetIsHole(bool v) { m_isHole = v; }
    // For a hole: the area whose holder lists it; none otherwise.
    TAreaElement* HoleOwnerArea() const;
    // The first hole whose rectangle (closed) and ring hold the point.
    TAreaElement* GetHoleByXY(double x, double y);

    // ---- area values
    // The signed area of the outer ring: positive for a clockwise ring.
    double RealWholeArea();
    // The outer ring's area less every hole's, with the outer ring's sign.
    double RealArea();
    // The unsigned area of the outer ring; remembered as SavedArea.
    double WholeArea();
    double SavedArea() const { return m_savedArea; }
    // WholeArea less the holes' WholeArea: never signed.
    double Area() override;
    virtual double GetFixedArea() { return m_fixedArea; }
    void SetFixedArea(double v) { m_fixedArea = v; }
    virtual quint8 GetFixedAreaIndex() { return m_fixedAreaIndex; }
    void SetFixedAreaIndex(quint8 v) { m_fixedAreaIndex = v; }
    // Whether every part has the same fixed area index: one area has.
    virtual bool GetSameFAI() { return true; }
    // Reverses the ring (any value written).
    virtual void SetSwapBorder(bool);

    // ---- inside tests
    // Strictly inside the outer ring; a point on the boundary is outside.
    virtual bool XYIsInsideNoHoles(double x, double y);
    // Inside the outer ring and in no hole.
    virtual bool XYIsInside(double x, double y);
    // The whole tolerance square within the rectangle, and inside.
    bool IsHitByXY(double x, double y, double tolerance) override;

    // The holder is written in place as the Holes value (ID -2): its tree is
    // numbered after the area's own.
    void ResetIDs() override;
    // Old format: the hole rings follow the area's record.
    void Save(TValueWriter& writer) override;
    void Load(TValueReader& reader, TEntity* index) override;

private:
    void DropHolder();

    // The holder by reference number: one freed by somebody who took it in
    // reads as none.
    quint32 m_holes = 0;
    bool m_isHole = false;
    double m_savedArea = 0;
    double m_fixedArea = 0;
    quint8 m_fixedAreaIndex = 0;
};
