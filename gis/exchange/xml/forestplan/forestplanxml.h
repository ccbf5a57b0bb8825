#pragma once
// The import of a forest management plan delivered as forest-plan exchange
// XML (TLHC_XMLLoader). The file is streamed through the XML reader
// (xmlstream.h): no document tree is built, every element is handed at its
// start tag, with its attributes, to the handler of its name, and the
// memory a run takes does not grow with the file.
//
// With a target unit data set (LesniCelek) the handlers build the forest
// records: the unit header, then one compartment at a time. A compartment
// is stored when the next one begins and, for the last one, when the data
// set is finished (UkonciLesniCelek) after a run that read the whole file.
// Storing a compartment replaces the stored compartment of its number in
// one transaction (SQLite) or one write batch (the 1998 Paradox set), so
// that an interrupted import leaves every compartment whole, as it was or
// as imported. The target is not emptied beforehand: the compartments the
// file does not bring are deleted only once the whole file has been read
// and its last compartment stored. A file that cannot be read to its end
// stores nothing more and deletes nothing; the user is told why.
//
// With map targets (LHCModel, ParcelModel, Layers) the same elements also
// build map objects: the units of the forest-unit map model, the parcel
// parts of the parcel model and the exchange blocks' points, lines, areas
// and texts in named layers, whose shapes come from the P, L and B elements
// that follow them. After the last element a finishing pass updates the
// layers, colours the stand groups and derives their boundary lines. The
// map side shows no message: a step whose target is missing is skipped.
#include "core/stream/loader.h"

#include <QSet>
#include <QString>

class TLesniCelek;
class TStringListElement;
class TSortedEntity;
class TOddeleni;
class TEntity;
class TGeometryElement;
class TPolyLineElement;
class TAreaElement;
class TOrvikLineElement;
class TOrvikPointElement;
class TOrvikTextElement;
class Tgis_ForestModel;
class Tgis_ParcelModel;

// Which map object the geometry elements P, L and B work on.
enum TGeometryStatus : quint8 { gsNil, gsArea, gsLine, gsPoint, gsText };
// Whether the next ring is a polygon's outline or one of its holes.
enum TAreaStatus : quint8 { asNil, asMain, asHole };

namespace dx::xml {
class TXmlStream;
}

class TLHC_XMLLoader : public TKavraLoader {
    KAVRA_CLASS(TLHC_XMLLoader, TKavraLoader)
public:
    TLHC_XMLLoader();
    ~TLHC_XMLLoader() override;
    static void DescribeClass(TClassBuilder<TLHC_XMLLoader>& b);

    // The run: nothing for an empty FileName or "0"; a message for a file
    // that does not exist; else the file read to its end.
    void DoIt() override;
    qint64 GetGaugeMax() override { return m_size; }
    void UpdateGauge() override;

    // The target data set (not owned unless prepared here).
    TLesniCelek* LesniCelek() const;
    void SetLesniCelek(TLesniCelek* unit);
    // Prepares a new data set on the folder (empty: asks for one) and makes
    // it the target; a folder without plan data leaves no target.
    void PripravLesniCelekZAdresare(const QString& folder);
    // Stores the last compartment of a run that read its whole file,
    // deletes the compartments the file did not bring, writes the header
    // and the code lists, and frees the data set.
    void UkonciLesniCelek();

    // Dispatches one element to its handler.
    void ProcessElement(TStringListElement* e);

    // Handlers of the elements with forest records.
    void Load_XML(TStringListElement* e);
    void Load_LHC(TStringListElement* e);
    void Load_ODD(TStringListElement* e);
    void Load_DIL(TStringListElement* e);
    void Load_POR(TStringListElement* e);
    void Load_KAT(TStringListElement* e);
    void Load_PSK(TStringListElement* e);
    void Load_ETZ(TStringListElement* e);
    void Load_ZAL(TStringListElement* e);
    void Load_DRV(TStringListElement* e);
    void Load_BZL(TStringListElement* e);
    void Load_JP(TStringListElement* e);
    void Load_OST(TStringListElement* e);
    void Load_OP(TStringListElement* e);

    // Handlers with only a map side.
    void Load_KBO(TStringListElement* e);
    void Load_KLO(TStringListElement* e);
    void Load_KPO(TStringListElement* e);
    void Load_KTO(TStringListElement* e);
    void Load_CES(TStringListElement* e);
    void Load_L_KN_KAT(TStringListElement* e);
    // kind: 1 (P_KN_LHP), 0 (P_KN_0), -1 (P_KN_MIMOLHP).
    void Load_PAR(TStringListElement* e, int kind);
    void Load_PAR_B(TStringListElement* e);
    void Load_P(TStringListElement* e);
    void Load_L(TStringListElement* e);
    void Load_B(TStringListElement* e);
    void Load_QVT(TStringListElement* e);
    void Load_Test(TStringListElement* e);
    void LoadLast_PSK();

    // The finishing pass after the last element, and its steps.
    void UpdateLayers();
    void UpdatePSKByWorkLevel();
    void FindDetLines();

    // The map targets (none owned).
    Tgis_ForestModel* LHCModel() const;
    void SetLHCModel(Tgis_ForestModel* model);
    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* model);
    TEntity* Layers() const;
    void SetLayers(TEntity* layers);
    TEntity* TestLayer() const;
    void SetTestLayer(TEntity* layer);
    // The kind-to-layer tables (owned): text elements named by an object
    // kind whose values name the layer of that kind.
    TEntity* KindTable(QChar letter);

    // The map layer of that name in Layers, made of that class when missing.
    TEntity* Layer(const QString& name, TElementClass cls);
    // Adds the object to that layer; frees it when there is no such layer.
    bool AddToLayer(const QString& name, TElementClass cls, TElement* object);

    bool NewFormat = false;
    bool Format2013 = false;
    bool IgnoreL_ = false;
    bool PAR = false;
    bool G_DIL = false;
    bool Test = false;
    QString TestElement;
    bool DilecBYPorost = false;
    QString LHC_KOD;
    TGeometryStatus GeometryStatus = gsNil;
    TAreaStatus AreaStatus = asNil;

    // The current map objects (weak: an object freed elsewhere reads none).
    TGeometryElement* Actual_Area() const;
    TAreaElement* Actual_GArea() const;
    TAreaElement* Actual_Hole() const;
    TPolyLineElement* Actual_GLine() const;
    TOrvikLineElement* Actual_Line() const;
    TOrvikPointElement* Actual_Point() const;
    TOrvikTextElement* Actual_Text() const;

    bool utf8 = false;
    QString Skip;
    bool Qvt = false;
    QString TestType;
    QString TempDirectory;
    bool PerPartes = false;

    // Called after each compartment stored (tests interrupt a run there).
    static void (*&CompartmentStored())(int number);

private:
    TOddeleni* StoreCurrentCompartment();
    void StoreCompartment(TOddeleni& c);
    void Fail(const QString& why);
    template <class Record, class Set>
    Record* AddRecord(TStringListElement* e, const char* key, Set* set, const char* message);

    quint32 m_unit = 0;
    bool m_ownUnit = false;
    qint64 m_size = 0;
    qint64 m_lastReported = 0;
    dx::xml::TXmlStream* m_in = nullptr;
    TSortedEntity* m_skip = nullptr;
    // Whether the held compartment was read whole (the next one began or
    // the file ended well); one cut short is never stored.
    bool m_heldWhole = false;
    // A run read its file to the end; the compartments it brought.
    bool m_readWhole = false;
    QSet<QString> m_imported;
    // The plan's journal is kept between the compartments' transactions.
    bool m_journalKept = false;

    // The map side.
    TEntity* KindTableOwned(int index);
    QString ObjectLayer(TStringListElement* e, QChar letter, const QString& kind, const QString& fallback);
    void MapStandGroup(const QString& name);
    void BoundaryLines(const QString& target, const QString& source, bool parcels);
    quint32 m_lhcModel = 0;
    quint32 m_parcelModel = 0;
    quint32 m_layers = 0;
    quint32 m_testLayer = 0;
    quint32 m_kindTables[4] = {};
    quint32 m_actualArea = 0;
    quint32 m_actualGArea = 0;
    quint32 m_actualHole = 0;
    quint32 m_actualGLine = 0;
    quint32 m_actualLine = 0;
    quint32 m_actualPoint = 0;
    quint32 m_actualText = 0;
};

void RegisterExchangeForestPlanClasses();
