#pragma once
// The forest-model builders: the forest-unit map model from the areas (or
// the lines and label points) of a forest-management map whose attributes
// carry the plan designation, and the side layers of a forest map: unit
// outlines, hatch areas, harvest areas, forest types, districts and their
// LU units. Each overrides only the model step of TCreateModelFromLayer.
#include "gis/processing/builders/modelbuild.h"

class Tgis_ForestModel;
class Tgis_ForestUnit;
class TForestModelSelector;
class TParcelModelSelector;
class TGeometryElement;
class TGeometry;

class TCreateForestModel : public TCreateModelFromLayer {
    KAVRA_CLASS(TCreateForestModel, TCreateModelFromLayer)
public:
    static void DescribeClass(TClassBuilder<TCreateForestModel>& b);
    void CreateModel() override;
    // Areas from the line layer, each named by the label point inside it.
    void CreateModelFromLinesAndPoints();

    Tgis_ForestModel* ForestModel() const;
    void SetForestModel(Tgis_ForestModel* v);
    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* v);
    // Made on first read as children of the tool.
    TForestModelSelector* FMSelector();
    TParcelModelSelector* PMSelector();

    // The designation rules.
    qint32 UnitNumber(TElement* source);
    qint32 DistrictNumber(TElement* source) const;
    QString StandText(TElement* source) const;
    QString SubCompartmentText(TElement* source, const QString& stand, bool jprl) const;
    QString StandGroupText(TElement* source, bool jprl) const;

    qint32 SkupinaGroup = 0;
    qint32 PorostGroup = 0;
    QString LHCPropertyName;
    QString LSPropertyName;
    QString OddeleniPropertyName;
    QString DilecPropertyName;
    QString PorostPropertyName;
    QString SkupinaPropertyName;
    QString KatastrPropertyName;
    QString SkupinaParcelPropertyName;
    bool LHCTranslate = false;
    QString LHCTranslateString;
    bool JPRL_Translate_SK = false;
    bool CreateByLinesAndPoints = false;
    bool UseAttributes = false;
    bool SKPByComment = false;

protected:
    // The lines into LinesLayer with the plain line entries; false without
    // a usable line collection.
    bool BuildForestLines();
    // The general list's entries from the source to the unit: plain ones
    // (but the special values, kept instead), dynamic ones by name.
    void ApplyForestTransfer(TElement* source, TElement* unit, TGeometry* shape);
    // Links the unit to the parcel group of the source's attributes.
    void LinkToParcelModel(TElement* source, Tgis_ForestUnit* unit, TGeometryElement* area, bool fill);
    // The pair list of LHCTranslateString, built once per run.
    void PrepareTranslation();

    QString m_fixedArea;
    QString m_fixedAreaIndex;
    QString m_katparKod;
    TStringListElement* m_translation = nullptr;
    TForestModelSelector* m_fmSelector = nullptr;
    TParcelModelSelector* m_pmSelector = nullptr;
    quint32 m_parcelModel = 0;
};

// The outlines of units, compartments and sub-compartments.
class TCreateSimpleHighLevelForestModel : public TCreateForestModel {
    KAVRA_CLASS(TCreateSimpleHighLevelForestModel, TCreateForestModel)
public:
    static void DescribeClass(TClassBuilder<TCreateSimpleHighLevelForestModel>& b);
    void CreateModel() override;
    qint32 LHCGroup = 0;
    qint32 OddeleniGroup = 0;
    qint32 DilecGroup = 0;
};

// Harvest areas tied to the stand group under them or named by their
// attributes, and harvest points.
class TCreateTEZModel : public TCreateForestModel {
    KAVRA_CLASS(TCreateTEZModel, TCreateForestModel)
public:
    static void DescribeClass(TClassBuilder<TCreateTEZModel>& b);
    void CreateModel() override;
    qint32 AreasGroup = 0;
};

// Districts as outlines named by an attribute.
class TCreateREV : public TCreateForestModel {
    KAVRA_CLASS(TCreateREV, TCreateForestModel)
public:
    static void DescribeClass(TClassBuilder<TCreateREV>& b);
    void CreateModel() override;
    qint32 AreasGroup = 0;
    QString RevPropertyName;

protected:
    // The district of that name in the layer, or a new one (made) that the
    // caller adds.
    Tgis_ForestUnit* District(TRectEntity* layer, const QString& name, bool& made);
};

// LU units inside their districts.
class TCreateLU : public TCreateREV {
    KAVRA_CLASS(TCreateLU, TCreateREV)
public:
    static void DescribeClass(TClassBuilder<TCreateLU>& b);
    void CreateModel() override;
    QString LUPropertyName;
};

// Hatch areas and points.
class TCreateSRFModel : public TCreateModelFromLayer {
    KAVRA_CLASS(TCreateSRFModel, TCreateModelFromLayer)
public:
    static void DescribeClass(TClassBuilder<TCreateSRFModel>& b);
    void CreateModel() override;
    qint32 AreasGroup = 0;
};

// Forest-type areas.
class TCreateTYPModel : public TCreateModelFromLayer {
    KAVRA_CLASS(TCreateTYPModel, TCreateModelFromLayer)
public:
    static void DescribeClass(TClassBuilder<TCreateTYPModel>& b);
    void CreateModel() override;
    qint32 AreasGroup = 0;
};
