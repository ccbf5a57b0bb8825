#pragma once
// The areas and points that planning adds to a stand group: the areas a
// user draws inside a stand group, planned felling areas and points,
// special-regime areas and points and forest-type areas, all as map
// objects; and the user area dialog, whose form the host supplies through
// its event.
#include "core/tools/tool.h"
#include "gis/exchange/orvikelements.h"
#include "gis/units/forestunits.h"

#include <functional>

class TDynamicProperties;

// An area the user draws inside a stand group. It sits in the stand
// group's user collection; its name is its number, its group its kind.
class Tgis_UserAreaElement : public Tgis_PorostniSkupina {
    KAVRA_CLASS(Tgis_UserAreaElement, Tgis_PorostniSkupina)
public:
    static void DescribeClass(TClassBuilder<Tgis_UserAreaElement>& b);

    qint32 UserID() const { return m_userID; }
    virtual void SetUserID(qint32 v) { m_userID = v; }
    QString GetName() const override { return QString::number(m_userID); }
    // A decimal number becomes the element's number; other text is ignored.
    void SetName(const QString& name) override;
    bool StoreName() const override { return false; }
    qint32 GetGroup() override { return Druh; }
    void SetGroup(qint32 v) override { Druh = v; }
    bool GetMultiElement() override { return false; }

    // The stand group that owns the collection that holds the element.
    virtual Tgis_PorostniSkupina* GetSkupinaUnit() const;
    // Moves the element into the first collection of its kind of g (made
    // when g has none); none takes it out of its collection. Another user
    // area is no stand group and is not taken.
    virtual void SetSkupinaUnit(Tgis_PorostniSkupina* g);

    // The stand of its stand group; none without one.
    Tgis_Porost* GetPorost() const override;
    // A user area is no stand group of a stand: it is not moved so.
    void SetPorost(Tgis_Porost*) override { }
    // The stand group's designation; empty without one. Not written.
    QString GetSkupina() const override;
    void SetSkupina(const QString&) override { }

    qint32 Druh = 0;

protected:
    // The class of the collection that holds elements of this kind.
    virtual TElementClass CollectionClass() const;

private:
    qint32 m_userID = 0;
};

// A planned felling area; it sits in the stand group's felling collection.
class TTEZPlocha : public Tgis_UserAreaElement {
    KAVRA_CLASS(TTEZPlocha, Tgis_UserAreaElement)
public:
    static void DescribeClass(TClassBuilder<TTEZPlocha>& b);
    // "TEZ " + Zpusob + ":" + Nalehavost.
    QString GetName() const override;
    qint32 GetGroup() override { return 135; }
    void SetGroup(qint32) override { }

    qint32 Nalehavost = 0;
    qint32 Zpusob = 0;

protected:
    TElementClass CollectionClass() const override;
};

// A planned felling point.
class TTEZBod : public TOrvikPointElement {
    KAVRA_CLASS(TTEZBod, TOrvikPointElement)
public:
    static void DescribeClass(TClassBuilder<TTEZBod>& b);
    qint32 Nalehavost = 0;
};

// A special-regime (hatch) area.
class TSRFPlocha : public Tgis_ForestUnit {
    KAVRA_CLASS(TSRFPlocha, Tgis_ForestUnit)
public:
    qint32 GetGroup() override { return 144; }
    void SetGroup(qint32) override { }
};

// A special-regime point.
class TSRFBod : public TOrvikPointElement {
    KAVRA_CLASS(TSRFBod, TOrvikPointElement)
public:
    static void DescribeClass(TClassBuilder<TSRFBod>& b);
    qint32 VEK_ST = 0;
};

// A forest-type area with its typological codes.
class Tgis_LT : public Tgis_ForestUnit {
    KAVRA_CLASS(Tgis_LT, Tgis_ForestUnit)
public:
    static void DescribeClass(TClassBuilder<Tgis_LT>& b);
    // The area of its shape (square metres); 0 without one.
    double GetPlocha() override;
    double GetVymera() override { return FVymera; }
    void SetVymera(double v) override { FVymera = v; }
    // PLT up to its first "-", all of it without one.
    QString PLT_() const { return FPLT.section(QLatin1Char('-'), 0, 0); }

    double FVymera = 0;
    double FPlocha = 0;
    qint32 FLES_OBL = 0;
    QString FSLT;
    QString FLT;
    QString FLO_CAST;
    qint32 FUdrzba = 0;
    QString FZmena;
    QString FTVL;
    QString FPLT;
    QString FPLT_Nazev;
    qint32 FCHS = 0;
    QString FPCHS;
};

// The values the host's user area form shows and returns.
struct TUserLHCAreaValues {
    bool NewObject = false;
    double Area = 0;
    TElement* Skupina = nullptr;
    qint32 UserID = 0;
    qint32 Group = 0;
    qint32 Color = 0;
    qint32 Symbol = 0;
    // 1 accepted, 2 cancelled (the value the form starts with).
    qint32 aresult = 2;
    // The attributes to edit: the dialog's copy, which the form may change
    // in place or replace (the dialog frees what it holds at the end).
    TDynamicProperties* Props = nullptr;
};
// The host's form: shows the values and writes the answer back.
using TOnUserLHCAreaDialog = std::function<void(TUserLHCAreaValues&)>;

// The attributes of a newly drawn or edited user area, asked through the
// host's form. Without a form the dialog is cancelled.
class TUserLHCAreaDialog : public TTool {
    KAVRA_CLASS(TUserLHCAreaDialog, TTool)
public:
    static void DescribeClass(TClassBuilder<TUserLHCAreaDialog>& b);

    // Input: an area shape (a new object) or a map object whose shape is
    // taken (an existing one). Result 1 accepted, 2 cancelled; Output the
    // user area once accepted (a new one is owned by the stand group's
    // user collection, or by the caller without a stand group).
    void DoIt() override;

    TElement* BigFrame() const { return ElementFromHandle(m_bigFrame); }
    void SetBigFrame(TElement* e) { m_bigFrame = ElementHandle(e); }
    TElement* Frame() const { return ElementFromHandle(m_frame); }
    void SetFrame(TElement* e) { m_frame = ElementHandle(e); }

    TOnUserLHCAreaDialog OnUserLHCAreaDialog;
    qint32 Result = 0;
    bool CarryAreaFromFrame = false;
    QString FrameAreaPropertyName;

private:
    quint32 m_bigFrame = 0;
    quint32 m_frame = 0;
};
