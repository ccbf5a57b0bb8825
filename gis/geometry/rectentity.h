#pragma once
// Entities that keep the bounding rectangle of their content.
#include "core/model/entity.h"

// A plain rectangle; empty (invalid) while its minimum exceeds its maximum.
struct TRectangle {
    double MinX = 1;
    double MinY = 1;
    double MaxX = 0;
    double MaxY = 0;
    bool IsValid() const { return MinX <= MaxX && MinY <= MaxY; }
    void Extend(double x, double y);
    void Extend(const TRectangle& r);
};

class TRectEntity : public TOwnerEntity {
    KAVRA_CLASS(TRectEntity, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TRectEntity>& b);
    const TRectangle& Rect() const { return m_rect; }
    void SetRect(const TRectangle& r) { m_rect = r; }

private:
    TRectangle m_rect;
};

// Widens the entity's rectangle so that it also covers the element; the
// element is not added and nothing is reported. Elements without a
// rectangle of their own leave it unchanged.
void UpdateRect(TRectEntity* entity, TElement* element);

// Registers the geometry classes in their module order.
void RegisterGeometryClasses();
