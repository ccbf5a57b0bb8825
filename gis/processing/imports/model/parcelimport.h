#pragma once
// The parcel model of the cadastre built from the drawings and files a
// forest office receives: a design-file drawing of a cadastral map
// (TCreateParcelModelFromDGN), the text drawings of the digital cadastral
// map in their object and level dialects (TCreateParcelModelFromDKM) and
// the cadastral exchange file with its parcels, owners and ownership
// (TCreateParcelModelFromISKN). Each is a tool run from scripts: it reads
// its file, puts the boundary lines into LIN_PAR, and makes parcels with
// one part each, whose shape is the area the parcel's number text lies in
// (or, in the object dialect, the rings the file gives the parcel), into
// ARE_PAR and the parcel model.
#include "core/tools/tool.h"
#include "gis/geometry/rectentity.h"

#include <QByteArray>
#include <QString>

#include <memory>

class TAreaElement;
class TDevice;
class TEntity;
class TOrvikLineElement;
class TPolyLineAreaElement;
class TPolyLineElement;
class Tgis_Majitele;
class Tgis_ParcelModel;
class Tgis_People;
class TMaps_SK;
class TTransformationTable;
class TTransformation_Kolinearni2D;

namespace dx::vgi {
struct TVgiState;
}
namespace dx::vfk {
class TVfkReader;
}

// A text handed from a reader to the parcel builders, placed at its
// reference point (X, Y).
class TtmpText : public TRectEntity {
    KAVRA_CLASS(TtmpText, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TtmpText>& b);
    // Places the text at a point.
    void PlaceAt(double x, double y);

    QString Text;
    qint32 FontCode = 0;
    QString FontName;
    quint8 FontStyle = 0;
    qint32 TextColor = 0;
    double TextHeight = 0;
    double TextSize = 0;
    double TextAngle = 0;
};

class TCreateParcelModelFromDGN : public TTool {
    KAVRA_CLASS(TCreateParcelModelFromDGN, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateParcelModelFromDGN>& b);
    void DoIt() override;

    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(TElement* v);
    TEntity* ARE_PAR() const;
    void SetARE_PAR(TEntity* v);
    TEntity* LIN_PAR() const;
    void SetLIN_PAR(TEntity* v);
    TEntity* LIN_PARSLU() const;
    void SetLIN_PARSLU(TEntity* v);
    // The drawing read, its level entities "Level n" as children.
    TRectEntity* DGN() const;
    // The texts the parcels are made from.
    TEntity* Texts() const;
    // The areas traced from the parcel lines.
    TEntity* Areas() const;
    // The level entity of the drawing named by its number, or none.
    TEntity* GetLevel(const QString& level) const;
    TMaps_SK* Gusterberg() const;
    void SetGusterberg(TMaps_SK* v);
    TMaps_SK* Stepan() const;
    void SetStepan(TMaps_SK* v);
    // The corners of the current sheet and their transformation, made on
    // first use and owned by the tool.
    TTransformationTable* TrafoTable();
    TTransformation_Kolinearni2D* Trafo();
    // Moves the parcel lines and texts from sheet coordinates into the
    // national grid, sheet by sheet, when the drawing needs it.
    void Transform();

    virtual void PrepareParcelLines();
    virtual void BuildAreas();
    virtual void BuildParcels();
    virtual void AssignParcelText(TtmpText* text, qint32 number, TAreaElement* area, qint32 subnumber);
    virtual void CHeckProperties();
    virtual void OpenFile();
    virtual void ReadData();
    virtual void CreateModel();
    virtual void Finish() { }

    QString ParcelyLevels;
    QString KatastrLevels;
    QString TextParcelyLevel;
    QString TextStavebniLevel;
    QString TextKatastrLevel;
    QString FileName;
    bool WithOutDialog = false;
    qint32 Lin_ParcelaGroup = 0, Lin_ParcelaColor = 0, Lin_ParcelaSymbol = 0;
    qint32 Lin_KatastrGroup = 0, Lin_KatastrColor = 0, Lin_KatastrSymbol = 0;
    qint32 Lin_BudovaGroup = 0, Lin_BudovaColor = 0, Lin_BudovaSymbol = 0;
    qint32 Lin_DPMGroup = 0, Lin_DPMColor = 0, Lin_DPMSymbol = 0;
    qint32 Are_ParcelaColor = 0;
    qint32 KU_KOD = 0;
    qint32 CoordinateSystem = 0;
    bool TrafoRequired = false;
    bool TrafoFinished = false;
    QString UserDialog;
    bool Test = false;
    qint32 TXErr = 0;

protected:
    // Sets the error and shows the text.
    void Fail(const QString& text);
    // Replaces an owned working entity.
    void SetOwned(quint32& handle, TElement* value);
    // A line of the given kind, colour and symbol over the shape.
    static TOrvikLineElement* WrapLine(TPolyLineElement* shape, qint32 druh, qint32 barva, qint32 znacka);
    // Runs the user's script command before the transformation.
    void RunUserDialog();
    void Pump();

    quint32 m_model = 0, m_arePar = 0, m_linPar = 0, m_linParslu = 0;
    quint32 m_dgn = 0, m_texts = 0, m_areas = 0;
    quint32 m_gusterberg = 0, m_stepan = 0, m_trafoTable = 0, m_trafo = 0;
};

class TCreateParcelModelFromDKM : public TCreateParcelModelFromDGN {
    KAVRA_CLASS(TCreateParcelModelFromDKM, TCreateParcelModelFromDGN)
public:
    static void DescribeClass(TClassBuilder<TCreateParcelModelFromDKM>& b);
    TCreateParcelModelFromDKM();
    ~TCreateParcelModelFromDKM() override;

    virtual void ProcessAfterRead() { }
    // One line of the file.
    virtual void ProcessLine(const QByteArray& line);
    virtual void FinishLineTest() { }

    void PrepareParcelLines() override { }
    void BuildAreas() override;
    void BuildParcels() override;
    void OpenFile() override;
    void ReadData() override;

    bool RCoord = false;
    QString FileName1;
    bool VGI = false;
    qint32 KVAL_B = 3;
    double X0 = 0, Y0 = 0;
    bool LostPoint = false;
    bool RealLostPoint = false;
    qint32 TestID = 0;

protected:
    // Reads one file through ProcessLine, with progress.
    bool ReadFile(const QString& path);
    // Puts a finished line into a layer (none: LIN_PAR, as a parcel or
    // cadastre line by its code).
    void FinishLine(TPolyLineElement* shape, int accuracy, int code, TEntity* layer, qint32 druh,
        qint32 barva, qint32 znacka);

    std::unique_ptr<dx::vgi::TVgiState> m_state;
    quint32 m_lastArea = 0, m_lastHole = 0;
    struct Sink;
    friend struct Sink;
};

class TCreateParcelModelFromISKN : public TCreateParcelModelFromDKM {
    KAVRA_CLASS(TCreateParcelModelFromISKN, TCreateParcelModelFromDKM)
public:
    static void DescribeClass(TClassBuilder<TCreateParcelModelFromISKN>& b);
    TCreateParcelModelFromISKN();
    ~TCreateParcelModelFromISKN() override;

    Tgis_Majitele* Majitele() const;
    void SetMajitele(TElement* v);
    Tgis_People* Lide() const;
    void SetLide(TElement* v);
    TEntity* PNT() const;
    void SetPNT(TElement* v);
    TEntity* DPMTextLayer() const;
    void SetDPMTextLayer(TElement* v);
    TEntity* DPMTextFilter() const;
    void SetDPMTextFilter(TElement* v);
    // Type codes of map-element texts the filter does not know.
    TEntity* DPMTextErr() const;
    // The device the map-element texts are measured on; none leaves them
    // unmeasured at their points.
    TDevice* Device() const;
    void SetDevice(TElement* v);

    void CHeckProperties() override;
    void CreateModel() override;
    void AssignParcelText(TtmpText* text, qint32 number, TAreaElement* area, qint32 subnumber) override;
    void ReadData() override;
    void ProcessAfterRead() override;
    void ProcessLine(const QByteArray& line) override;
    void FinishLineTest() override { }

    void PrepareData();
    void FinishData();

    bool NoPar = false;
    bool NoMaj = false;
    qint32 TXNopar = 0;
    bool ParcelyFromModel = false;
    bool DPMOnly = false;
    bool UTF8 = false;

private:
    // One line of the exchange file, read with its block's columns.
    void ReadRow(const dx::vfk::TVfkReader& r);

    struct Data;
    std::unique_ptr<Data> d;
    quint32 m_majitele = 0, m_lide = 0, m_pnt = 0, m_dpmLayer = 0, m_dpmFilter = 0, m_dpmErr = 0,
            m_device = 0;
};

// Registers the classes of the parcel-model builders.
void RegisterParcelImportClasses();
