#pragma once
// Model scripts: the text form of a map's layers (one "KIND=path" line a
// layer, the items "!name", "-name", "@name", "+name", "<name", ">name"
// below it) parsed into a model script with its paths resolved, written
// back as lines, and built into a map model of interpret layers whose
// sources are Orvik block layers, rasters, tables, files, registered
// elements and the layers of other projects; the dynamic model that keeps
// one model script per data folder and builds the model of a folder only
// when it is asked for.
#include "core/tools/tool.h"
#include "gis/geometry/doublecoord.h"

#include <QString>

#include <functional>

class TElement;
class TEntity;
class TInterpretLayer;
class TLayerScript;
class TModelScript;
class TRectEntity;
class TStringListElement;

class TModelScriptCreator : public TTool {
    KAVRA_CLASS(TModelScriptCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TModelScriptCreator>& b);
    ~TModelScriptCreator() override;

    QString DataDirectory;
    // A layer line (a kind of LIN, ARE, PNT, TXT, LINSYM, ELEMENT, RAS,
    // FILE or TAB in any case) or an item line; anything else is dropped.
    void NextLayer(const QString& line);
    // An item of the current layer; dropped before the first layer.
    void NextLayerProperty(const QString& line);
    // Every entry of the list as a line (name "=" value).
    void Layers(TStringListElement* list);
    // Resolves the paths; the model script becomes the output (none when
    // no layer line was taken).
    void DoIt() override;

private:
    TModelScript* Script() const;
    quint32 m_script = 0;
    quint32 m_current = 0;
};

// A model script back as "name=value" lines: each layer, then its items.
class TStringListFromModelScript : public TTool {
    KAVRA_CLASS(TStringListFromModelScript, TTool)
public:
    void DoIt() override;
};

class TModelByScriptCreator : public TTool {
    KAVRA_CLASS(TModelByScriptCreator, TTool)
public:
    static void DescribeClass(TClassBuilder<TModelByScriptCreator>& b);

    // The region: set only when none of the four is 0.
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    bool RegionSet() const { return MinX != 0 && MinY != 0 && MaxX != 0 && MaxY != 0; }
    // Blocks read only within the region.
    bool CutLayer = false;
    // Sources of an opaque layer (not VAV, not RAS) go straight into the
    // model instead of into an interpret layer.
    bool Compatibility30 = false;
    std::function<void(TElement*)> OnNewObject;

    void DoIt() override;

    // The source of one path of a layer; none when it cannot be made.
    TElement* CreateLayerSource(const QString& kind, const QString& path, TEntity* items);
    TElement* ReadBlockLayer(const QString& kind, const QString& path, TEntity* items);
    TElement* FindProjectLayer(const QString& path, TEntity* items);
};

// The model scripts of the data folders of one model script; while Active,
// child i read through ModelAt is the model built from script i (one model
// held at a time).
class TDynamicModel : public TOwnerEntity {
    KAVRA_CLASS(TDynamicModel, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TDynamicModel>& b);
    ~TDynamicModel() override;

    bool Active = false;
    qint32 ActualIndex() const { return m_index; }
    void SetActualIndex(qint32 index);
    TElement* ActualModel() const { return m_model; }
    // Frees the model held and the world's object register, then holds
    // the given one.
    void SetActualModel(TElement* model);
    // The model script i, or while Active the model built from it.
    TElement* ModelAt(int index);

private:
    TElement* m_model = nullptr;
    qint32 m_index = -1;
};

class TModelScriptToDynamicModel : public TTool {
    KAVRA_CLASS(TModelScriptToDynamicModel, TTool)
public:
    void DoIt() override;
};

// The renderer and element class of a layer of another project, by the
// layer's name; empty when the name asks for none.
struct TProjectLayerClasses {
    QString InterpretName;
    QString LayerClassName;
};
TProjectLayerClasses ProjectLayerClasses(const QString& vrstva);

void RegisterExchangeModelScriptClasses();
