#pragma once
// Model building from layers: TCreateModelFromLayer reads the layers of a
// layer list into its data entity and hands each collection (lines, areas,
// points, texts) to a target layer, copying attribute values by transfer
// lists on the way; TCreateParcelModel builds the cadastre's parcel model
// from the areas of a cadastral map. The forest-model builders derive from
// the same frame.
//
// A transfer list holds name=value entries: S=T writes the source's S into
// the target's T; "DYNAMIC"=X stores the source's X as the target's dynamic
// property X; "@S"=T stores the source's S as the target's dynamic
// property T.
#include "core/tools/tool.h"

class TStringListElement;
class TRectEntity;
class Tgis_ParcelModel;
class Tgis_Majitele;
class TGis_OLHs;

class TCreateModelFromLayer : public TTool {
    KAVRA_CLASS(TCreateModelFromLayer, TTool)
public:
    static void DescribeClass(TClassBuilder<TCreateModelFromLayer>& b);

    // Reads, then builds: CreateModelScript, ReadData, CreateModel.
    void DoIt() override;
    // The model script of DataModel through the registered model-script
    // creator; Error 1 without a layer list or a creator.
    virtual void CreateModelScript();
    // The layers of the model script into Data, one child per layer named
    // by the class of its collection ("ARE", "LIN", "PNT", "TXT").
    virtual void ReadData();
    // The plain transfer of every collection into its target layer.
    virtual void CreateModel();

    // Moves the collection's elements into the layer, applying the group
    // list named by each element's group, else the kind's list.
    void CreateSimpleModel(TEntity* source, TEntity* target, TEntity* groupLists, bool noGroupLists,
        TStringListElement* list, bool noList);
    // The child of the set named by the text when it is a transfer list.
    static TStringListElement* GetGroupTransferModel(TEntity* groupLists, const QString& text);
    // Applies every entry of the list (all three forms) from source to
    // target.
    static void ApplyTransfer(TStringListElement* list, TElement* source, TElement* target);
    // Only plain entries; with dynamic, "DYNAMIC" entries write the source's
    // X into the target's X after making sure the target has a dynamic list.
    static void ApplyPlainTransfer(
        TStringListElement* list, TElement* source, TElement* target, bool dynamic);

    // The child of Data of that name when it is a non-empty entity whose
    // first child is a collection of the class; none otherwise.
    TEntity* UsableCollection(const QString& name, TElementClass cls) const;
    // Adds the element to the layer once: growing a rect layer's rectangle.
    static void AddToLayer(TEntity* layer, TElement* element);
    // All elements of the collection into the layer at once.
    static void AddAll(TEntity* layer, TEntity* collection);
    // Progress every 50th element; pumps the message loop.
    void StepProgress(int index);
    // The message box of a kind's missing target layer.
    void ShowMissing(const char* what);

    TStringListElement* TransferModel();
    TStringListElement* LineTransferModel();
    TStringListElement* AreaTransferModel();
    TStringListElement* PointTransferModel();
    TEntity* LineGroupTransferModel();
    TEntity* AreaGroupTransferModel();
    TEntity* PointGroupTransferModel();
    bool NoTransferModel() const;
    bool NoLineTransferModel() const;
    bool NoAreaTransferModel() const;
    bool NoPointTransferModel() const;
    bool NoLineGroupTransferModel() const;
    bool NoAreaGroupTransferModel() const;
    bool NoPointGroupTransferModel() const;
    TOwnerEntity* Errs();

    TStringListElement* DataModel() const;
    void SetDataModel(TStringListElement* v);
    TEntity* LinesLayer() const { return Layer(m_lines); }
    TEntity* AreasLayer() const { return Layer(m_areas); }
    TEntity* PointsLayer() const { return Layer(m_points); }
    TEntity* TextsLayer() const { return Layer(m_texts); }
    void SetLinesLayer(TEntity* v) { m_lines = ElementHandle(v); }
    void SetAreasLayer(TEntity* v) { m_areas = ElementHandle(v); }
    void SetPointsLayer(TEntity* v) { m_points = ElementHandle(v); }
    void SetTextsLayer(TEntity* v) { m_texts = ElementHandle(v); }
    // Owned; setting one frees the previous.
    TEntity* ModelScript() const { return m_modelScript; }
    void SetModelScript(TEntity* v);
    TEntity* Data() const { return m_data; }
    void SetData(TEntity* v);

    QString Comment;
    QString Directory;
    bool FreeRegisterIfPossible = false;
    bool UseRectFilter = false;
    double FilterMinX = 0;
    double FilterMinY = 0;
    double FilterMaxX = 0;
    double FilterMaxY = 0;

protected:
    static TEntity* Layer(quint32 handle);
    TStringListElement* NamedList(TStringListElement*& field, const char* name);
    static bool Empty(TEntity* e);

    quint32 m_dataModel = 0;
    quint32 m_lines = 0;
    quint32 m_areas = 0;
    quint32 m_points = 0;
    quint32 m_texts = 0;
    TEntity* m_modelScript = nullptr;
    TEntity* m_data = nullptr;
    TStringListElement* m_transfer = nullptr;
    TStringListElement* m_lineTransfer = nullptr;
    TStringListElement* m_areaTransfer = nullptr;
    TStringListElement* m_pointTransfer = nullptr;
    TStringListElement* m_lineGroups = nullptr;
    TStringListElement* m_areaGroups = nullptr;
    TStringListElement* m_pointGroups = nullptr;
    TOwnerEntity* m_errs = nullptr;
};

// The cadastre's parcel model from the area layer of a cadastral map: each
// area of the cadastral-area, parcel-group or parcel group becomes geometry
// of that model object; parcels are numbered from the attributes and get
// their owners and forest managers.
class TCreateParcelModel : public TCreateModelFromLayer {
    KAVRA_CLASS(TCreateParcelModel, TCreateModelFromLayer)
public:
    static void DescribeClass(TClassBuilder<TCreateParcelModel>& b);
    void CreateModel() override;

    Tgis_ParcelModel* ParcelModel() const;
    void SetParcelModel(Tgis_ParcelModel* v);
    // Only a register of the right class is kept.
    TElement* Majitele() const { return ElementFromHandle(m_majitele); }
    void SetMajitele(TElement* v) { m_majitele = ElementHandle(v); }
    TElement* OLHs() const { return ElementFromHandle(m_olhs); }
    void SetOLHs(TElement* v) { m_olhs = ElementHandle(v); }
    void SetPARSKUKNasText(bool v);

    // "125/3" into 125 and 3; a stem that does not begin with a digit is
    // negative (a building plot), letters only give 0.
    static void SplitParcelNumber(const QString& text, qint32& parcis, qint32& parpod);

    qint32 KatastrGroup = 0;
    qint32 SkupinaParcelGroup = 0;
    qint32 ParcelaGroup = 0;
    qint32 KatastrID = 0;
    QString KatastrPropertyName;
    QString KatastrPropertyName1;
    QString SkupinaParcelPropertyName;
    bool SKPByComment = false;
    QString ParcisPropertyName;
    QString ParpodPropertyName;
    bool ParcisPodInOne = false;
    QString KATUZE_KOD_PUVPropertyName;
    QString PARSKUKNPropertyName;
    bool PARSKUKNasText = false;
    QString PKText;
    QString GPText;
    QString VlastnikPropertyName;
    QString OLHPropertyName;
    QString OLH_PR_TITPropertyName;
    bool ChangeLinesToOrvik = false;
    bool FindLinesInAreas = false;
    bool DontSumVym = false;
    qint32 StavebniParcelaValue = 0;
    QString KatastrNazevPropertyName;
    qint32 LineGroup = 0;
    qint32 LineColor = 0;
    qint32 LineSymbol = 0;

private:
    // The lines into LinesLayer; false when there is no usable line layer.
    bool BuildLines();
    quint32 m_majitele = 0;
    quint32 m_olhs = 0;
};

// Registers the model builders and the parcel-model selector.
void RegisterModelBuilderClasses();
