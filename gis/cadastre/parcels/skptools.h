#pragma once
// Script tools that check, tidy and balance the parcel groups of a parcel
// model: colouring of the groups by cadastral area, renumbering of the
// groups of each area, the walk over every group of a model with its marks
// (groups with parcels of no area, groups drawn as several areas, groups
// whose recorded area strays from their drawn area), and the balancing of
// the fixed areas of the stand groups linked to a group to the group's
// recorded area. Flagged objects are collected in lists under the tool's
// result entity; the model keeps owning them.
#include "core/tools/tool.h"

#include <vector>

class TAreaElement;
class TPolyLineElement;
class Tgis_ParcelaCast;
class TEntity;
class TRectEntity;
class TRectEntityQTree;
class Tgis_Katastr;
class Tgis_ParcelModel;
class Tgis_SkupinaParcel;

// Every parcel group of a cadastral area gets the area's colour: 1 to 12,
// then 14, then 1 again, one step an area (areas without groups too).
class TSetPSKColorByKatastr : public TTool {
    KAVRA_CLASS(TSetPSKColorByKatastr, TTool)
public:
    static void DescribeClass(TClassBuilder<TSetPSKColorByKatastr>& b);
    void DoIt() override;
    // The colour after c.
    static qint32 NextColor(qint32 c) { return c == 12 ? 14 : c >= 14 ? 1 : c + 1; }

    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* v);

private:
    quint32 m_model = 0;
};

// Per cadastral area: groups with no parcels, no parts and no shape are
// freed, the others numbered 1, 2, ... in their order, a group 0 keeps its
// number and the last of them moves to the head of the list.
class TRenumberSkupinyParcel : public TTool {
    KAVRA_CLASS(TRenumberSkupinyParcel, TTool)
public:
    static void DescribeClass(TClassBuilder<TRenumberSkupinyParcel>& b);
    void DoIt() override;

    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* v);
    // What the last run did: groups freed and groups whose number changed.
    int Freed = 0;
    int Renumbered = 0;

private:
    quint32 m_model = 0;
};

// Whether a line runs inside one parcel group: the parts of the areas
// built from it (for a hole, of the area holding it) are looked at until a
// second is found. True without any part and for two parts of one group of
// one cadastral area; false for an outer edge (one part) and for a line
// between groups or areas. With UseParZar a part not included counts as
// none.
class THraniceSKPTestTool : public TBooleanTool {
    KAVRA_CLASS(THraniceSKPTestTool, TBooleanTool)
public:
    static void DescribeClass(TClassBuilder<THraniceSKPTestTool>& b);
    void DoIt() override;
    bool UseParZar = false;
};

// False when the line is carried by an Orvik line of a layer named
// "LIN_PAR".
class TPolyLineISFromPARTool : public TBooleanTool {
    KAVRA_CLASS(TPolyLineISFromPARTool, TBooleanTool)
public:
    void DoIt() override;
};

// The parcel part that holds an area (directly or through a multi-area);
// none.
Tgis_ParcelaCast* ParcelPartOfArea(TAreaElement* area);
// The boundary lines of one area: the lines of its border chain, then
// those of each of its holes.
std::vector<TPolyLineElement*> BoundaryLinesOf(TAreaElement* area);

// Parts of the input layer too small to count: a part drawn or recorded
// under MinArea square metres, together with the neighbours of its group it
// touches across lines inside the group, is excluded (ParZar false, listed
// in "PARZAR-") unless that island reaches MinArea. Without Test every
// part tested is included first.
class TFindParcelyNoParZar : public TTool {
    KAVRA_CLASS(TFindParcelyNoParZar, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindParcelyNoParZar>& b);
    void DoIt() override;
    // Tests one part and excludes its island when it is small.
    void TestPart(Tgis_ParcelaCast* part);
    // Whether no line of the part's areas runs inside its group.
    bool IsIslandArea(Tgis_ParcelaCast* part);

    TEntity* Parcely() const { return dynamic_cast<TEntity*>(Input()); }
    TRectEntity* OE();
    void SetOE(TRectEntity* v);

    bool Test = false;
    double MinArea = 0;
    QString Comment;

private:
    quint32 m_oe = 0;
};

// The areas of a layer one of whose boundary lines is carried by a line of
// the line layer with that accuracy code, listed in "ATR_PUV <code>".
class TFindAreasWithLinePresnost : public TTool {
    KAVRA_CLASS(TFindAreasWithLinePresnost, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindAreasWithLinePresnost>& b);
    void DoIt() override;
    TEntity* Areas() const;
    void SetAreas(TEntity* v);
    TEntity* Lines() const;
    void SetLines(TEntity* v);
    TRectEntity* OE();

    qint32 Presnost = 0;
    QString Comment;

private:
    quint32 m_areas = 0, m_lines = 0, m_oe = 0;
};

// The map objects of the input drawn as more than one area, listed in
// "Multi-Areas ".
class TFindMultiAreas : public TTool {
    KAVRA_CLASS(TFindMultiAreas, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindMultiAreas>& b);
    void DoIt() override;
    TRectEntity* OE();
    QString Comment;

private:
    quint32 m_oe = 0;
};

// The walk over every cadastral area and parcel group of the parcel model
// given as input, with the marks of the groups.
class TFindSKPInParcelModel : public TTool {
    KAVRA_CLASS(TFindSKPInParcelModel, TTool)
public:
    static void DescribeClass(TClassBuilder<TFindSKPInParcelModel>& b);
    void DoIt() override;
    virtual void ProcessSKP(Tgis_SkupinaParcel* g);
    virtual void ProcessKU(Tgis_Katastr*) { }
    virtual void ProcessBefore() { }

    // The result entity "SKP" (made on first use, the tool's output) and
    // its lists, each made on first use.
    TOwnerEntity* OE();
    TRectEntity* List(const QString& name);
    TRectEntity* SKPZero()
    {
        return List(ByMultiParcela ? QStringLiteral("Multi Parcela") : QStringLiteral("Zero Parcela"));
    }
    TRectEntity* SKPMulti() { return List(QStringLiteral("Multi")); }
    TRectEntity* SKPDeviation() { return List(QStringLiteral("Deviation")); }
    // Whether a recorded area deviates from a drawn area (square metres):
    // by more than 2.5 square root of the recorded plus half a per cent.
    static bool Deviates(double recordedM2, double drawnM2);

    QString Comment;
    qint32 aSKPDigit = 0;
    qint32 aPlochaDigit = 0;
    bool ByZeroParcela = false;
    bool ByMultiParcela = false;
    bool ByMultiArea = false;
    bool ByDeviation = false;
    bool Reset_KVALP_Vymera = false;
    bool DontUsePARVYM = false;
    QString PText;

private:
    quint32 m_oe = 0;
};

// Gives the stand groups linked to each parcel group fixed areas (hectares)
// in proportion to their drawn areas that add up to the group's recorded
// area, stamped with the group's area code. Groups that cannot be balanced
// are listed: without stand groups "CHybí DET", of no drawn area or of
// stand groups of no drawn area "Plocha 0"; groups covered only in part by
// their stand groups are balanced by the share covered and listed in
// "Část SKP".
class TVyrovnani_SKP_DET : public TFindSKPInParcelModel {
    KAVRA_CLASS(TVyrovnani_SKP_DET, TFindSKPInParcelModel)
public:
    static void DescribeClass(TClassBuilder<TVyrovnani_SKP_DET>& b);
    void ProcessSKP(Tgis_SkupinaParcel* g) override;
    // The single areas of the stand groups linked to the group, each once.
    static std::vector<TAreaElement*> LinkedAreas(Tgis_SkupinaParcel* g);

    TRectEntity* SKPNoDet() { return List(QStringLiteral("CHybí DET")); }
    TRectEntity* SKPPart() { return List(QStringLiteral("Část SKP")); }
    TRectEntity* SKPZeroArea() { return List(QStringLiteral("Plocha 0")); }

    qint32 aDigit = 0;
    bool FillVymeraByPlocha = false;
};

// The consistency check of a parcel model before it serves a forest plan:
// the parts of a layer without area or group, areas without groups or
// parcels or with gaps in their group numbers, parcels whose parts do not
// add up, groups without parcels, without stand groups, with excluded
// parts, of the wrong area code or whose areas disagree with their
// parcels', and a group 0 that holds what it should not. Each fault goes to
// its list under the result entity "SKP".
class TKontrola_SKP : public TFindSKPInParcelModel {
    KAVRA_CLASS(TKontrola_SKP, TFindSKPInParcelModel)
public:
    static void DescribeClass(TClassBuilder<TKontrola_SKP>& b);
    void ProcessBefore() override;
    void ProcessKU(Tgis_Katastr* k) override;
    void ProcessSKP(Tgis_SkupinaParcel* g) override;

    TEntity* ARE_PAR() const;
    void SetARE_PAR(TEntity* v);
    TEntity* ARE_DET() const;
    void SetARE_DET(TEntity* v);

    // The list of parts without area; it is renamed to tell what is wrong
    // with the layer itself.
    TRectEntity* Er_PARNoKU();
    TRectEntity* Er_PARNoSKP() { return List(QStringLiteral("PAR bez SKP!")); }
    TRectEntity* Er_EmptyKU() { return List(QStringLiteral("Prázdné KU!")); }
    TRectEntity* Er_KUNoPAR() { return List(QStringLiteral("KU bez PARcel!")); }
    TRectEntity* Er_KUNoSKP() { return List(QStringLiteral("KU bez SKP!")); }
    TRectEntity* Er_KUNumbering() { return List(QStringLiteral("Číslování SKP!")); }
    TRectEntity* Er_MultiPARCheckSum() { return List(QStringLiteral("MultiPAR SUM!")); }
    TRectEntity* Er_EmptySKP() { return List(QStringLiteral("Prázdná SKP!")); }
    TRectEntity* Er_SKPNoPar() { return List(QStringLiteral("SKP neobsahuje PARcely!")); }
    TRectEntity* Er_SKPNoDET() { return List(QStringLiteral("SKP nemá DET!")); }
    TRectEntity* Er_SKPParzar() { return List(QStringLiteral("SKP obsahuje PARZAR NE!")); }
    TRectEntity* Er_SKP_PARCheckSum() { return List(QStringLiteral("SKP:PAR SUM!")); }
    TRectEntity* Er_SKPKvalp() { return List(QStringLiteral("SKP Chybná KVAL_P!")); }
    TRectEntity* Er_SKP0Parzar() { return List(QStringLiteral("SKP0 obsahuje PARZAR ANO!")); }
    TRectEntity* Er_SKP0Geometry() { return List(QStringLiteral("SKP0 má Geometrii!")); }
    TRectEntity* Er_SKP0DET() { return List(QStringLiteral("SKP0 má DET!")); }
    TRectEntity* Er_SKPPart() { return List(QStringLiteral("SKP část!")); }
    TRectEntity* Er_SKPDETKvalp() { return List(QStringLiteral("SKP:DET nesoulad KVAL_P!")); }
    TRectEntity* Er_SKP_DETCheckSum() { return List(QStringLiteral("SKP:DET SUM!")); }

private:
    // A new list of that name holding the elements, entered in the list.
    void SubList(TRectEntity* list, const QString& name, const std::vector<TElement*>& elements);
    quint32 m_arePar = 0;
    quint32 m_areDet = 0;
    quint32 m_parNoKU = 0;
};

// The same balancing over the areas of a layer whose label points lie in
// each group. Areas in no group are listed in "Neošetřené plochy"; a group
// whose fixed areas still miss its recorded area is listed in "Post
// Error" under a list named by the difference.
class TVyrovnani_SKP_ARES : public TFindSKPInParcelModel {
    KAVRA_CLASS(TVyrovnani_SKP_ARES, TFindSKPInParcelModel)
public:
    static void DescribeClass(TClassBuilder<TVyrovnani_SKP_ARES>& b);
    void DoIt() override;
    void ProcessSKP(Tgis_SkupinaParcel* g) override;
    void FindNotSolvedAres();

    TEntity* Ares() const;
    void SetAres(TEntity* v);
    TRectEntityQTree* QTree() const;

    TRectEntity* SKPNoARES() { return List(QStringLiteral("CHybí AREs")); }
    TRectEntity* SKPPart() { return List(QStringLiteral("Část SKP")); }
    TRectEntity* SKPZeroArea() { return List(QStringLiteral("Plocha 0")); }
    TRectEntity* SKPPostError() { return List(QStringLiteral("Post Error")); }
    TRectEntity* SKPNotSolvedAres() { return List(QStringLiteral("Neošetřené plochy")); }
    TRectEntity* SKPSolvedAres() { return List(QStringLiteral("Solved")); }

    qint32 aDigit = 0;
    bool FillVymeraByPlocha = false;

private:
    quint32 m_ares = 0;
    quint32 m_qtree = 0;
};
