#pragma once
// Map objects: an identity that survives editing and exchange (UUID, last
// editor, time stamp) and one shape, a geometry child, through which the
// object answers every spatial question (its rectangle and reference point
// are the shape's). When the shape is cut in two, the object clones itself
// for the new piece and hands the clone to its owners.
#include "gis/geometry/geometry.h"

class TProperties;

class TGeometryElement : public TRectEntity {
    KAVRA_CLASS(TGeometryElement, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TGeometryElement>& b);

    // A new identity: a GUID in braces, upper-case hexadecimal.
    void CreateUUID();
    const QString& UUID() const { return m_uuid; }
    void SetUUID(const QString& v) { m_uuid = v; }
    // Days since 30 December 1899, local time.
    double TimeStamp() const { return m_timeStamp; }
    void SetTimeStamp(double v) { m_timeStamp = v; }
    const QString& UID() const { return m_uid; }
    void SetUID(const QString& v) { m_uid = v; }
    // Records a change now by the world's user or station.
    void Touch();

    // The data space (source file or layer) of the element: none here.
    virtual qint32 GetSpaceID() { return -1; }
    virtual qint32 GetGroup() { return -1; }
    virtual void SetGroup(qint32) { }
    // Whether added shapes are merged into a multi-geometry of the class
    // MultiElementClass.
    virtual bool GetMultiElement() { return false; }
    virtual TElementClass MultiElementClass() { return nullptr; }
    // The shape was cut: clones the element for the new piece (see
    // HandleMessage).
    virtual void on_tm_DivideGeometry(TKavraMessage* message);
    // Called on the clone made for a new piece: descendants carry their
    // extra data over. Nothing here.
    virtual void AfterCopy(TGeometryElement* newElement);
    // Sets the shape, or with MultiElement merges it into a multi-geometry.
    virtual void AddGeometry(TGeometry* value);
    virtual TGeometry* GetSimpleGeometryByXY(double x, double y, double tolerance);

    // The first geometry child.
    TGeometry* GetGeometry() const;
    // Frees the current shape (as far as its other owners allow) and takes
    // value as the shape; none leaves the element without one.
    void SetGeometry(TGeometry* value);
    bool NoGeometry() const { return !GetGeometry(); }

    TRectEntity* RectHolder() const override;
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    void RemoveElement(TElement* element) override;
    void RemoveElementIndex(int index) override;
    void FreeAll() override;
    TElement* FindElementName(const QString& name) override;
    bool IsOverRegionEx(double minX, double minY, double maxX, double maxY) override;
    bool IsHit(TCoordinate* coordEl, double tolerance) override;
    bool IsHitByXY(double x, double y, double tolerance) override;
    void Update() override;
    void ResetAndUpdate() override;

private:
    QString m_uuid;
    QString m_uid;
    double m_timeStamp = 0;
    // The shape once looked up; trusted only while it is still listed.
    mutable TGeometry* m_geometry = nullptr;
    bool m_ownRect = false;  // the element's own rectangle is meant
};

// A map object with an attribute set (a TProperties child, typically
// dynamic properties); names that the element does not publish reach the
// attributes.
class TPropertyGeometryElement : public TGeometryElement {
    KAVRA_CLASS(TPropertyGeometryElement, TGeometryElement)
public:
    static void DescribeClass(TClassBuilder<TPropertyGeometryElement>& b);

    TProperties* Properties() const;
    // Exchanges the attribute child.
    void SetProperties(TProperties* value);
    bool NoProperties() const { return !Properties(); }

    bool HasPropertyByName(const QString& name) override;
    QString GetPropertyStringByName(const QString& name) override;
    void SetPropertyStringByName(const QString& name, const QString& value) override;
    void AfterCopy(TGeometryElement* newElement) override;
};
