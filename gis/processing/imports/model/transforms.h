#pragma once
// The identical-point transformations and the old cadastral sheet grid as
// elements that scripts create and model files store: the identical point
// TIDBod and its table TTransformationTable, the transformation tools
// (affine of six, collinear of eight parameters) over the plain solver,
// and the sheets TMap_SK of a grid TMaps_SK over the plain sheet geometry.
#include "core/tools/tool.h"
#include "gis/geometry/rectentity.h"
#include "gis/processing/imports/idtransform.h"
#include "gis/processing/imports/sheetgrid.h"

#include <memory>

class TGeometry;

class TIDBod : public TOwnerElement {
    KAVRA_CLASS(TIDBod, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TIDBod>& b);
    // The decimal point number; writing it sets the number (0 when the
    // text is none).
    QString GetName() const override { return QString::number(Cislo); }
    void SetName(const QString& name) override;

    double zX = 0, zY = 0, zZ = 0;
    double cX = 0, cY = 0, cZ = 0;
    double OdchX = 0, OdchY = 0, OdchZ = 0;
    qint32 Cislo = 0;
    double Vaha = 1;
    QString Comment;
    bool Active = true;
};

class TTransformationTable : public TOwnerEntity {
    KAVRA_CLASS(TTransformationTable, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TTransformationTable>& b);
    TIDBod* GetIDBod(int index) const;
    int ActivePointsCount() const;

    QString TransformationName;
    double mX = 0, mY = 0, mZ = 0, mP = 0;
};

class TTransformation : public TTool {
    KAVRA_CLASS(TTransformation, TTool)
public:
    static void DescribeClass(TClassBuilder<TTransformation>& b);
    void DoIt() override;

    TTransformationTable* TransformationTable() const;
    // The table becomes a child (the one before is let go) and the key is
    // computed from it.
    void SetTransformationTable(TTransformationTable* table);

    virtual void Initialize();
    virtual void TransformXY(double x, double y, double& X, double& Y) const;
    virtual void InvTransformXY(double X, double Y, double& x, double& y) const;
    virtual void TransformXYZ(double x, double y, double z, double& X, double& Y, double& Z) const;
    virtual void InvTransformXYZ(double X, double Y, double Z, double& x, double& y, double& z) const;
    // Residuals of every point and the mean errors into the table.
    void EvaluateDifferences();

    virtual int DostatecnyPocetDvojic() const { return 0; }
    bool KlicVypocten() const { return m_solver && m_solver->KlicVypocten(); }

    double X = 0, Y = 0, Z = 0;
    double Tr_X = 0, Tr_Y = 0, Tr_Z = 0;
    QString TransformationName;
    QString TransformationTableName;
    bool Invert = false;
    quint8 Dimense = 2;
    qint32 PocetIdentBodu = 0;
    bool NelzeVypocistKlic = false;

protected:
    std::unique_ptr<dx::idtrans::TPlaneTransformation> m_solver;
    quint32 m_table = 0;
};

class TTransformation2D : public TTransformation {
    KAVRA_CLASS(TTransformation2D, TTransformation)
public:
    void Initialize() override;
    void TransformXY(double x, double y, double& X, double& Y) const override;
    void InvTransformXY(double X, double Y, double& x, double& y) const override;
    void TransformXYZ(double x, double y, double z, double& X, double& Y, double& Z) const override;
    void InvTransformXYZ(double X, double Y, double Z, double& x, double& y, double& z) const override;

protected:
    virtual dx::idtrans::TTransformationKind Kind() const { return dx::idtrans::TTransformationKind::Affine; }
};

class TTransformation_Afinni2D : public TTransformation2D {
    KAVRA_CLASS(TTransformation_Afinni2D, TTransformation2D)
public:
    int DostatecnyPocetDvojic() const override { return 3; }

protected:
    dx::idtrans::TTransformationKind Kind() const override
    {
        return dx::idtrans::TTransformationKind::Affine;
    }
};

class TTransformation_Kolinearni2D : public TTransformation2D {
    KAVRA_CLASS(TTransformation_Kolinearni2D, TTransformation2D)
public:
    int DostatecnyPocetDvojic() const override { return 4; }

protected:
    dx::idtrans::TTransformationKind Kind() const override
    {
        return dx::idtrans::TTransformationKind::Collinear;
    }
};

// One sheet of an old cadastral sheet system with its corners in model
// coordinates.
class TMap_SK : public TRectEntity {
    KAVRA_CLASS(TMap_SK, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TMap_SK>& b);
    QString GetName() const override;
    void SetName(const QString& name) override;
    bool StoreName() const override { return false; }
    bool IsHitByXY(double x, double y, double tolerance) override;
    void Update() override;

    dx::sheets::TSheetSK& Sheet() { return m_sheet; }
    const dx::sheets::TSheetSK& Sheet() const { return m_sheet; }
    // Section n (1..20) as a new sheet; none for another n.
    TMap_SK* CreateSection(int n) const;
    void SectionByXY(double x, double y);
    bool XY_SK_IsInside(double x, double y) const;
    // The corners from the extreme vertices of a polyline or area.
    void SetByGeometry(TGeometry* g);

private:
    dx::sheets::TSheetSK m_sheet;
};

// A grid of sheets: quadrant entities holding column entities holding the
// sheets, sorted.
class TMaps_SK : public TRectEntity {
    KAVRA_CLASS(TMaps_SK, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TMaps_SK>& b);

    void NextMap(TMap_SK* sheet);
    void Sort();
    void UpdateAll();
    void ResetSections();
    TMap_SK* ActualMap() const;
    void SetActualMap(TMap_SK* sheet);
    TMap_SK* GetMapByName(const QString& name);
    TMap_SK* GetMapByXY(double x, double y);
    TMap_SK* GetMapByXY_SK(double x, double y);
    TMap_SK* GetMapByQXRS(int q, int c, int r, int s);

    qint32 Klad_Code = 0;
    bool Sections = false;
    double FindX = 0, FindY = 0;

private:
    quint32 m_actual = 0;
};

void RegisterTransformationClasses();
