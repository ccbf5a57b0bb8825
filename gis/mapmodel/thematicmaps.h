#pragma once
// Thematic maps: the set "MAPS" of a project's maps, each map an ordered
// list of thematic layers that name the data layers they show, connections
// that join in the layers of another set, and saved map profiles.
//
// A map does not own its data: a reset finds the layers entity by a script
// line and links the data layer each thematic layer names under that
// layer; clearing drops those links again, so that the maps file never
// holds the data. The thematic layer itself is a map layer of the renderers
// (above this module): it registers its class by the name "TThematicLayer"
// and answers through TThematicLayerFace.
#include "gis/geometry/rectentity.h"

class TThematicConnection;
class TThematicMap;

// What the maps ask of a thematic layer.
class TThematicLayerFace {
public:
    virtual ~TThematicLayerFace() = default;
    // The name of the data layer shown.
    virtual QString ThematicLayerName() const = 0;
    virtual void SetThematicLayerName(const QString& name) = 0;
    // The layer shows its data as texts.
    virtual bool ThematicAsText() const = 0;
    // Drops the data layer linked under it (freed when nobody else holds
    // it); what the layer keeps of its own stays.
    virtual void ReleaseData() = 0;
};

// The thematic layer of an element, or none.
TThematicLayerFace* ThematicLayerOf(TElement* element);

// The common base of the set, the maps and the connections.
class TThematicMapEntity : public TRectEntity {
    KAVRA_CLASS(TThematicMapEntity, TRectEntity)
public:
    static void DescribeClass(TClassBuilder<TThematicMapEntity>& b);

    QString LayersPath;
    QString Comment;
    // The layers entity found at the last reset (none when not found).
    TEntity* Layers() const;

    // Rebuilds the transient content; here: the rectangle from the children.
    virtual void SetReset(bool value);
    // Drops the transient content; nothing here.
    virtual void Clear() { }
    void SetClearIt(bool v)
    {
        if (v) Clear();
    }

    // Runs the text as one script line and takes its result as an element's
    // reference number: that element when it is an entity, else none.
    // Errors of the line reach the caller.
    static TEntity* FindEntity(const QString& Value);

protected:
    void SetLayers(TEntity* layers) { m_layers = ElementHandle(layers); }

private:
    quint32 m_layers = 0;
};

// A connection: the joined layers inside a map (type 1), or the joined set
// in the set's "_CONNECT" (type 0).
class TThematicConnection : public TThematicMapEntity {
    KAVRA_CLASS(TThematicConnection, TThematicMapEntity)
public:
    static void DescribeClass(TClassBuilder<TThematicConnection>& b);
    void SetReset(bool value) override;
    // Releases the children.
    void Clear() override;
    qint32 ConnectionType = 0;
};

// A map: thematic layers in drawing order with connections among them.
class TThematicMap : public TThematicMapEntity {
    KAVRA_CLASS(TThematicMap, TThematicMapEntity)
public:
    static void DescribeClass(TClassBuilder<TThematicMap>& b);
    // Finds the layers entity and links each layer's data layer under it.
    void SetReset(bool value) override;
    // Last to first: a joining connection emptied, any other connection
    // freed, a layer's data released.
    void Clear() override;
    // A new thematic layer of that name showing the data layer of that name
    // (none while no thematic layer class is registered).
    TElement* NewLayer(const QString& name);
    TElement* LastLayer() { return Count() > 0 ? Get(Count() - 1) : nullptr; }
    bool UserMap = false;
};

// The set of thematic maps ("MAPS").
class TThematicMaps : public TThematicMapEntity {
    KAVRA_CLASS(TThematicMaps, TThematicMapEntity)
public:
    static void DescribeClass(TClassBuilder<TThematicMaps>& b);

    // True: resets every map, then joins the user's own maps (each once).
    void SetReset(bool value) override;
    // Clears every connection and every map.
    void Clear() override;
    TThematicMap* NewMap(const QString& name);
    TElement* LastMap() { return Count() > 0 ? Get(Count() - 1) : nullptr; }
    TThematicMap* ActualMap();
    // Joins the maps of another set layer by layer (nothing unless it is a
    // set with children); DisConnectMaps takes them out again.
    void ConnectMaps(TElement* other);
    void DisConnectMaps(TElement* other);

    QString UserMapsPath;
    QString MapName;
    QString Version;

private:
    TThematicConnection* SetConnection(bool create);
};

// A saved map profile; its content is what the profile scripts store.
class TMapProfile : public TOwnerEntity {
    KAVRA_CLASS(TMapProfile, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TMapProfile>& b);
    QString MapName;
    QString Comment;
    QString Time;
};
