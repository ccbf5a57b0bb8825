#pragma once
// The map objects of Orvik blocks as data: points, texts, lines and areas
// that keep the values of their block records (number, kind, colour, mark,
// symbol, accuracy and the values of each type) as published properties.
// The block reader, the object registers and the attribute tables of a
// block come with the exchange subsystem itself; until an element stands
// in a register it answers as an unregistered one (no number, no block,
// no attribute fields).
#include "gis/geometry/geoelement.h"
#include "gis/geometry/textcodes.h"

#include <QChar>

class TCoordinate;
class TBlockRegister;
class TObjectRegister;

// A map object that may stand in a slot of an object register.
class TRegisteredGeometryElement : public TPropertyGeometryElement {
    KAVRA_CLASS(TRegisteredGeometryElement, TPropertyGeometryElement)
public:
    static void DescribeClass(TClassBuilder<TRegisteredGeometryElement>& b);

    // Its slot's object register; none when it stands in no slot.
    virtual TObjectRegister* ObjectRegister() const;
    virtual TBlockRegister* BlockRegister() const;
    // The element that stands for its slot: itself when alone there, else
    // the slot's first object when that is a registered one; none without
    // a slot.
    virtual TRegisteredGeometryElement* FirstRegisteredObject() const;
    // The number under which the element is registered (its slot's
    // position); -1 when it stands in no register.
    virtual qint32 GetOrigNo() const;
    // The name of the block of its register; empty when not registered.
    virtual QString GetBlockName() const;
    bool IsDone() const { return m_isDone; }
    void SetIsDone(bool v) { m_isDone = v; }

private:
    bool m_isDone = false;
};

// The type letter of a shape: ' ' for none, 'B' point, 'T' text, 'L'
// polyline, 'P' area, 'X' anything else.
QChar OrvikTypeLetter(const TGeometry* geometry);

// The common part of the block objects. Its number is the element's data
// space, its kind the element's group.
class TOrvikElement : public TRegisteredGeometryElement {
    KAVRA_CLASS(TOrvikElement, TRegisteredGeometryElement)
public:
    static void DescribeClass(TClassBuilder<TOrvikElement>& b);

    // The letter of the element's class: the shape's letter here, the
    // fixed letter of each kind in the subclasses.
    virtual QChar ObjectType() const { return PhysicalObjectType(); }
    QChar PhysicalObjectType() const { return OrvikTypeLetter(GetGeometry()); }
    // The element whose attributes stand for this one: itself.
    virtual TOrvikElement* SourceOrvikElement() { return this; }
    // The path of its attribute table (OrvikDbfFileName of its block, its
    // class letter and the kind of its slot's first registered object);
    // empty while not registered.
    virtual QString DBFName() const;

    qint32 GetSpaceID() override { return Cislo; }
    qint32 GetGroup() override { return Druh; }
    void SetGroup(qint32 v) override { Druh = qint16(v); }

    qint32 Cislo = 0;
    qint16 Druh = 0;
    qint16 Barva = 0;
    qint16 Znacka = 0;
    bool Vyber = false;
    quint8 Presnost = 0;
    qint16 Symbol = 0;
};

class TOrvikPointElement : public TOrvikElement {
    KAVRA_CLASS(TOrvikPointElement, TOrvikElement)
public:
    QChar ObjectType() const override { return QLatin1Char('B'); }
};

// A point that reads what it lacks from another element (neither owned
// nor freed).
class TOrvikExportPointElement : public TOrvikPointElement {
    KAVRA_CLASS(TOrvikExportPointElement, TOrvikPointElement)
public:
    static void DescribeClass(TClassBuilder<TOrvikExportPointElement>& b);
    TElement* ExportProperties() const { return ElementFromHandle(m_export); }
    void SetExportProperties(TElement* e) { m_export = ElementHandle(e); }
    TOrvikElement* SourceOrvikElement() override;
    QString GetPropertyStringByName(const QString& name) override;

private:
    quint32 m_export = 0;
};

// The code page of a stored text (textcodes.h).
template <> struct TEnumTraits<TCodePage> {
    static const TEnumInfo& info();
};
// The bits of a text's flags (TTextAtribBit, textcodes.h).
const TEnumInfo& TextAtribInfo();

class TOrvikTextElement : public TOrvikElement {
    KAVRA_CLASS(TOrvikTextElement, TOrvikElement)
public:
    static void DescribeClass(TClassBuilder<TOrvikTextElement>& b);
    ~TOrvikTextElement() override;
    QChar ObjectType() const override { return QLatin1Char('T'); }

    // The text of its text shape; empty without one.
    QString Text() const;
    // Sets the text of its text shape; nothing without one.
    void SetText(const QString& text);
    // The anchor point, made at the first read and owned by the element.
    TCoordinate* StartPoint();
    // Frees the anchor held and takes value (owned from now on).
    void SetStartPoint(TCoordinate* value);

    quint8 TextAtrib = 0;  // TTextAtribBit
    TCodePage CodePage = cpIBM;
    quint8 OrvikFont = 0;
    double Height = 0;
    double WidthCoef = 0;
    double Direction = 0;
    double Slope = 0;
    double Distance = 0;
    quint8 TextMode = 0;

private:
    TCoordinate* m_startPoint = nullptr;
};

class TOrvikLineElement : public TOrvikElement {
    KAVRA_CLASS(TOrvikLineElement, TOrvikElement)
public:
    static void DescribeClass(TClassBuilder<TOrvikLineElement>& b);
    QChar ObjectType() const override { return QLatin1Char('L'); }
    // The length of its shape; 0 without one.
    double Delka() const;
    // The area number at the line's start side: LeftArea for the
    // beginning, RightArea otherwise.
    qint32 GetRightAreaNoForBegin(bool aBegin) const { return aBegin ? LeftArea : RightArea; }

    qint32 LeftArea = 0;
    qint32 RightArea = 0;
};

class TAreaElement;

class TOrvikAreaElement : public TOrvikElement {
    KAVRA_CLASS(TOrvikAreaElement, TOrvikElement)
public:
    static void DescribeClass(TClassBuilder<TOrvikAreaElement>& b);
    QChar ObjectType() const override { return QLatin1Char('P'); }
    // The area shape; none for any other shape.
    TAreaElement* AreaGeometry() const;
    // The shape's area in hectares; 0 for a shape that is no area.
    double Hektars() const;
    double FixedArea() const;
    void SetFixedArea(double v);
    quint8 FixedAreaIndex() const;
    void SetFixedAreaIndex(quint8 v);

    qint32 LineNo = 0;
    qint32 PaterNo = 0;
    bool HasChildren = false;
};

class TOrvikExportAreaElement : public TOrvikAreaElement {
    KAVRA_CLASS(TOrvikExportAreaElement, TOrvikAreaElement)
public:
    static void DescribeClass(TClassBuilder<TOrvikExportAreaElement>& b);
    TElement* ExportProperties() const { return ElementFromHandle(m_export); }
    void SetExportProperties(TElement* e) { m_export = ElementHandle(e); }
    TOrvikElement* SourceOrvikElement() override;
    QString GetPropertyStringByName(const QString& name) override;

private:
    quint32 m_export = 0;
};

// Whether an area record of a block's area file is one the reader takes:
// none of the three lowest attribute bits (not surveyed, without links,
// deleted) set, and an area above 0.001.
bool IsUsableAreaRecord(quint8 attributes, double vymera);

// Registers the block object classes after the geometry and topology
// classes, and installs the block objects' answers to line joining and
// cleaning (the object register of a shape).
void RegisterExchangeClasses();
