#pragma once
// The parcel groups of every cadastral area of a parcel model made anew
// from its parcel parts: one group for each combination of the chosen
// values of a part (reference area, category, grouping number, forest-land
// flag, further properties and owner), numbered per area; parts that are
// not included go to group 0 "NPZ". Messages go through the user
// interaction; a run stops with a message when a required layer or the
// model is missing or the layer holds no parcel parts.
#include "core/tools/tool.h"

class TEntity;
class TRectEntityQTree;
class Tgis_ParcelModel;
class Tgis_ParcelaCast;

class TCreateSKPfromPAR : public TTool {
    KAVRA_CLASS(TCreateSKPfromPAR, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateSKPfromPAR>& b);
    void DoIt() override;

    TEntity* ARE_PAR() const;
    void SetARE_PAR(TEntity* v);
    TEntity* LIN_PAR() const;
    void SetLIN_PAR(TEntity* v);
    TEntity* ARE_SKP() const;
    void SetARE_SKP(TEntity* v);
    TEntity* LIN_SKP() const;
    void SetLIN_SKP(TEntity* v);
    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* v);
    TEntity* FrameAreas() const;
    void SetFrameAreas(TEntity* v);
    // The index of the reference areas of the last run, a child of the
    // tool; setting it frees the one before.
    TRectEntityQTree* QT() const;
    void SetQT(TRectEntityQTree* v);

    // The group key of a part, as the regrouping builds it for an
    // included part.
    QString KeyOf(Tgis_ParcelaCast* part);

    QString Comment;
    qint32 SKPColor = 0;
    bool SimpleKatparMode = false;
    bool ResetParZar = false;
    bool SolveParZar = false;
    bool ParzarByKATPAR_KOD13 = false;
    bool UseKATPAR_KOD = false;
    bool UseSuperID = false;
    bool UsePUPFLc = false;
    bool UsePUPFL = false;
    QString ByPropertyList;
    QString NumberByProperty;

private:
    void Say(const QString& text);
    // The group areas built from the parcel lines that border groups; a
    // group drawn as separate areas is split.
    void BuildGroupAreas(Tgis_ParcelModel* model);
    quint32 m_arePar = 0, m_linPar = 0, m_areSkp = 0, m_linSkp = 0, m_model = 0, m_frame = 0, m_qt = 0;
};

// Frees the parcels of one colour from an area layer (from its end), then
// the lines of a line layer (from its end back to its first element that
// is not an Orvik line) that no area uses any longer.
class TTestTool : public TTool {
    KAVRA_CLASS(TTestTool, TTool)
public:
    static void DescribeClass(TClassBuilder<TTestTool>& b);
    void DoIt() override;
    TEntity* AreasEntity() const;
    void SetAreasEntity(TEntity* v);
    TEntity* LinesEntity() const;
    void SetLinesEntity(TEntity* v);
    // Whether an area is built from the line's shape.
    static bool UsedByArea(TElement* line);

    qint32 AreaColor = 0;
    // What the last run freed.
    int FreedAreas = 0;
    int FreedLines = 0;

private:
    quint32 m_areas = 0, m_lines = 0;
};
