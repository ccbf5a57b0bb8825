#pragma once
// Area layers rebuilt from line work, the identity and attributes of their
// elements carried by the reference point (label point) of each area: an
// area layer repaired after its boundary lines were edited, two area layers
// merged into one, and area elements of a chosen class built from lines
// and label points.
#include "core/tools/tool.h"

class TStringListElement;

// Cleans Lines, builds fresh areas from them and gives each element of
// Areas the new area that holds its (part's) reference point.
class TAreaLayerReconstruction : public TTool {
    KAVRA_CLASS(TAreaLayerReconstruction, TTool)
public:
    static void DescribeClass(TClassBuilder<TAreaLayerReconstruction>& b);
    void DoIt() override;
    TEntity* Lines() const;
    void SetLines(TEntity* e);
    TEntity* Areas() const;
    void SetAreas(TEntity* e);

    QString Comment;

private:
    quint32 m_lines = 0;
    quint32 m_areas = 0;
};

// Builds the areas of the boundaries of both layers and gives each a clone
// of the element of Areas2 (else Areas1) that holds its reference point,
// into Output.
class TIntegrateAreaLayers : public TTool {
    KAVRA_CLASS(TIntegrateAreaLayers, TTool)
public:
    static void DescribeClass(TClassBuilder<TIntegrateAreaLayers>& b);
    void DoIt() override;
    TEntity* Areas1() const;
    void SetAreas1(TEntity* e);
    TEntity* Areas2() const;
    void SetAreas2(TEntity* e);
    TEntity* Lines1() const;
    void SetLines1(TEntity* e);
    TEntity* Lines2() const;
    void SetLines2(TEntity* e);
    // The lines the areas are built from (made from the layers' boundaries
    // when neither line layer is given).
    TEntity* Lines() const;
    void SetLines(TEntity* e);
    // The areas built, held as the tool's child.
    TEntity* Areas() const;
    void SetAreas(TEntity* e);

    bool CHangeGeometryOnly = false;
    QString Comment;
    bool NoLines = false;

private:
    quint32 m_areas1 = 0;
    quint32 m_areas2 = 0;
    quint32 m_lines1 = 0;
    quint32 m_lines2 = 0;
    quint32 m_lines = 0;
    quint32 m_areas = 0;
};

// Builds the areas of the input's lines and one element of AreaClassName
// per area that a point of PointsEntity lies in (the first such point),
// with the point's attributes named in TransferModel. Error: 1 no lines,
// 2 no points, 3 no such class of map objects, 4 an output that is no
// entity, 0 done.
class TCreateAreasFromLinesAndPoints : public TTool {
    KAVRA_CLASS(TCreateAreasFromLinesAndPoints, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateAreasFromLinesAndPoints>& b);
    void DoIt() override;
    TEntity* PointsEntity() const;
    void SetPointsEntity(TEntity* e);
    // Made empty on first read, the tool's child: items "point=element".
    TStringListElement* TransferModel();
    TEntity* Areas() const;
    void SetAreas(TEntity* e);
    TEntity* Lines() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_lines)); }
    TEntity* AreasEntity() const { return dynamic_cast<TEntity*>(Output()); }

    QString AreaClassName;
    QString Comment;
    QString CommentAreas = QStringLiteral("Areas");
    QString CommentModel = QStringLiteral("Model");
    bool NoLines = false;
    TElementClass AreaClass = nullptr;

private:
    quint32 m_points = 0;
    quint32 m_transfer = 0;
    quint32 m_areas = 0;
    quint32 m_lines = 0;
};
