#pragma once
// The forest-unit model's geometry of a higher level (stands by default)
// made from the detail lines of its stand groups, and the tests that tell
// whether a line is a border that matters: between two units, between two
// hatch or harvest areas that differ, from a layer, of an accuracy. The
// tests are boolean tools: Result true means the line runs inside, false
// that it is such a border. A test looks at the owners of its input
// polyline: the Orvik lines that carry it and the polyline-areas built from
// it.
#include "core/tools/tool.h"

#include <QStringList>

#include <vector>

class TEntity;
class Tgis_ForestModel;
class TPolyLineElement;

// Whether the line borders units of the frame class: the areas built from
// it lead to their reference units (stand groups by default), each taken up
// to its unit of the frame class (stands by default). False for an outer
// edge (one side only) and for a line between two units, with KURespect
// also between two stand groups of different cadastral areas; true when
// both sides are one unit or when no unit is on either side.
class TForestBorderTestTool : public TBooleanTool {
    KAVRA_CLASS(TForestBorderTestTool, TBooleanTool)
public:
    static void DescribeClass(TClassBuilder<TForestBorderTestTool>& b);
    void DoIt() override;
    // A name not registered is reported once written and leaves the class
    // to its default at the next run.
    void SetFrameClassName(const QString& name);
    void SetRefFrameClassName(const QString& name);
    // The classes as the next run takes them: the ones set, else the ones
    // named, else stands and stand groups.
    TElementClass ResolvedFrameClass();
    TElementClass ResolvedRefFrameClass();

    QString FrameClassName;
    QString RefFrameClassName;
    TElementClass FrameClass = nullptr;
    TElementClass RefFrameClass = nullptr;
    bool KURespect = false;
};

// Whether a line was not taken from the plan's line layer: false when one
// of the Orvik lines carrying it lies in a layer named "LIN_ZAK".
class TPolyLineISFromZAKTool : public TBooleanTool {
    KAVRA_CLASS(TPolyLineISFromZAKTool, TBooleanTool)
public:
    void DoIt() override;
};

// False when one of the Orvik lines carrying the line lies in a layer of
// one of the listed names (comma or line separated).
class TPolyLineISFromLayerTool : public TBooleanTool {
    KAVRA_CLASS(TPolyLineISFromLayerTool, TBooleanTool)
public:
    static void DescribeClass(TClassBuilder<TPolyLineISFromLayerTool>& b);
    void DoIt() override;
    QStringList Layers;
};

// False for a line between hatch areas of different hatch codes (harvest
// areas with TEZ: of different way, urgency, code or stand group) and for
// the edge of one such area; true inside one or away from them.
class TSRFBorderTestTool : public TBooleanTool {
    KAVRA_CLASS(TSRFBorderTestTool, TBooleanTool)
public:
    static void DescribeClass(TClassBuilder<TSRFBorderTestTool>& b);
    void DoIt() override;
    bool TEZ = false;
};

// False when one of the Orvik lines carrying the line lies in the layer of
// that name and its accuracy code is one of the listed values.
class TPresnostTestTool : public TBooleanTool {
    KAVRA_CLASS(TPresnostTestTool, TBooleanTool)
public:
    static void DescribeClass(TClassBuilder<TPresnostTestTool>& b);
    void DoIt() override;
    QString LayerName;
    std::vector<qint32> Values;
};

// The Orvik lines of the input whose lines border units of the frame class,
// added to the output (a new line collection when none is given).
class TSelectForestBorderLines : public TTool {
    KAVRA_CLASS(TSelectForestBorderLines, TTool)
public:
    static void DescribeClass(TClassBuilder<TSelectForestBorderLines>& b);
    void DoIt() override;
    QString FrameClassName;
    QString RefFrameClassName;
};

// The stand groups with a shape among the input's children whose name
// begins (after blanks) with a number from Min to Max, added to the output
// (a new area collection when none is given).
class TSelectPorostniSkupinaNumber : public TTool {
    KAVRA_CLASS(TSelectPorostniSkupinaNumber, TTool)
public:
    static void DescribeClass(TClassBuilder<TSelectPorostniSkupinaNumber>& b);
    void DoIt() override;
    QString NumberToPropertyName(int number) override;
    // The leading number of a stand-group name: the digits after leading
    // blanks, 0 without any.
    static qint32 LeadingNumber(const QString& name);
    qint32 Min = 0;
    qint32 Max = 0;
};

// Gives every unit of the unit class (stands by default) the areas that
// the detail lines bounding units of that class enclose: the lines that
// border them are selected by the forest-border test, built into areas,
// and each area goes to the unit whose stand group lies under its label
// point. The border lines are copied into LIN_Unit when it is given.
class TCreateLHCGeometry : public TTool {
    KAVRA_CLASS(TCreateLHCGeometry, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateLHCGeometry>& b);
    void DoIt() override;
    // Empties the target layers and prepares every unit of the unit class
    // (its shape gone, colour and symbol set, in ARE_Unit); with
    // DontRemoveOldGeometry only adds the units ARE_Unit lacks.
    void ResetAll();

    TEntity* LIN_DET() const;
    void SetLIN_DET(TEntity* e) { m_linDet = ElementHandle(e); }
    TEntity* ARE_Unit() const;
    void SetARE_Unit(TEntity* e) { m_areUnit = ElementHandle(e); }
    TEntity* LIN_Unit() const;
    void SetLIN_Unit(TEntity* e) { m_linUnit = ElementHandle(e); }
    Tgis_ForestModel* ForestModel() const;
    void SetForestModel(Tgis_ForestModel* m);

    QString UnitClassName;
    QString FrameClassName;
    QString Comment;
    qint32 UnitColor = 0;
    bool FreeEmptyUnit = false;
    bool WithoutFinishPrompt = false;
    bool DontRemoveOldGeometry = false;
    bool KURespect = false;

private:
    TElementClass m_unitClass = nullptr;
    quint32 m_linDet = 0;
    quint32 m_areUnit = 0;
    quint32 m_linUnit = 0;
    quint32 m_model = 0;
};
