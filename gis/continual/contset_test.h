#pragma once
// A continual set over a grid of units for the tests and the benchmark:
// units side by side along X, each a square of parts x parts compartment
// parts of side metres, with one map-text part and one generalised part per
// unit; the part files written into the project directory's "CONTINUAL"
// folder, the set "CONT" built in the object model as the continual script
// builds it, the map layers "Porosty", "TXT" and "GEN" in "DATA" and the
// forest-unit model "LHC".
#include "core/stream/saver.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapmodel/projects.h"
#include "gis/units/forestmodel.h"

#include <QDir>
#include <QString>

namespace contset {

struct Grid {
    int units = 2;
    int parts = 4;
    double side = 100;
    // Map objects of each compartment part's layer.
    int objects = 3;
    qint32 firstUnit = 601000;
    qint32 year = 2020;
};

inline TEntity* NewEntity(TEntity* parent, const QString& name)
{
    auto* e = new TOwnerEntity();
    e->SetName(name);
    if (parent) parent->AddElement(e);
    return e;
}

inline TRectEntity* NewRect(TEntity* parent, const QString& name, const TDoubleRect& r)
{
    auto* e = new TRectEntity();
    e->SetName(name);
    e->SetByDoubleRect(r);
    if (parent) parent->AddElement(e);
    return e;
}

inline QString UnitName(const Grid& g, int u)
{
    return QStringLiteral("%1_%2").arg(g.firstUnit + u).arg(g.year);
}
inline qint32 Compartment(const Grid& g, int i, int j) { return 1 + j * g.parts + i; }
inline TDoubleRect PartRect(const Grid& g, int u, int i, int j)
{
    const double x = (u * g.parts + i) * g.side;
    const double y = j * g.side;
    return {x, y, x + g.side, y + g.side};
}
inline TDoubleRect UnitRect(const Grid& g, int u)
{
    return {u * g.parts * g.side, 0, (u + 1) * g.parts * g.side, g.parts * g.side};
}
// The part names: relative to the "CONTINUAL" folder, in a folder per unit.
inline QString OddPart(const Grid& g, int u, qint32 odd)
{
    return UnitName(g, u) + "\\ODD_" + QString::number(odd) + ".kvr";
}
inline QString KartPart(const Grid& g, int u) { return UnitName(g, u) + "\\KART.kvr"; }
inline QString GenPart(const Grid& g, int u) { return UnitName(g, u) + "\\G.kvr"; }

// A compartment part's file: its layer "Porosty" of small rect entities,
// the compartment in "OD" and its district in "LS" (the district of the
// third compartment of each row is written as text, which counts as 1).
inline void WriteCompartment(const Grid& g, int u, int i, int j, const QString& file)
{
    const TDoubleRect r = PartRect(g, u, i, j);
    TRectEntity root;
    root.SetName(QStringLiteral("ODD"));
    root.SetByDoubleRect(r);
    TEntity* layer = NewEntity(NewEntity(&root, "LAYERS"), "Porosty");
    for (int k = 0; k < g.objects; ++k) {
        const double d = g.side / (g.objects + 1);
        NewRect(layer, QString::number(k),
            {r.MinX + k * d, r.MinY + k * d, r.MinX + (k + 1) * d, r.MinY + (k + 1) * d});
    }
    auto* odd = new Tgis_Oddeleni();
    odd->Cislo = Compartment(g, i, j);
    NewEntity(&root, "OD")->AddElement(odd);
    TEntity* ls = NewEntity(&root, "LS");
    if (i == 2)
        ls->AddElement(TStringElement::CreateAll(QStringLiteral("LS"), QStringLiteral("x")));
    else
        ls->AddElement(TIntegerElement::CreateAll(QStringLiteral("LS"), 2 + j % 2));
    SaveElementFile(&root, file);
}

inline void WriteLayerRoot(const TDoubleRect& r, const char* layerName, bool wrapped, const QString& file)
{
    TRectEntity root;
    root.SetName(QStringLiteral("ROOT"));
    root.SetByDoubleRect(r);
    TEntity* holder = wrapped ? NewEntity(&root, "KART") : &root;
    NewRect(NewEntity(holder, layerName), "text", r);
    SaveElementFile(&root, file);
}

// The files, the registry entries (continual) of the units with one
// left out when withoutEntry is that unit, the map layers, the forest model
// and "CONT"; the continual folder is returned.
inline QString Build(TWorld& world, const QString& projectDir, const Grid& g, int withoutEntry = -1)
{
    const QString folder = projectDir + QStringLiteral("/CONTINUAL/");
    TObjectModel* model = world.ObjectModel();
    auto file = [&](const QString& part) {
        QString f = folder + part;
        f.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QDir().mkpath(f.left(f.lastIndexOf(QLatin1Char('/'))));
        return f;
    };
    auto* registry = model->FindChild<TKavra01Projects>();
    if (!registry) {
        registry = new TKavra01Projects();
        registry->SetName(QStringLiteral("PROJECTS"));
        model->AddElement(registry);
    }
    TEntity* data = NewEntity(model, "DATA");
    TEntity* layers = NewEntity(data, "LAYERS");
    for (const char* name : {"Porosty", "TXT", "GEN"}) NewEntity(layers, name);
    auto* forest = new Tgis_ForestModel();
    forest->SetName(QStringLiteral("LHC"));
    data->AddElement(forest);

    TEntity* cont = NewEntity(model, "CONT");
    TEntity* units = NewEntity(cont, "LHC");
    TEntity* load = NewEntity(cont, "LOAD");
    for (const char* name : {"ODD", "USER", "KART", "G"}) NewEntity(load, name);
    for (const char* name : {"LOADLOCK", "LOCK", "LID", "ActiveLHC"}) NewEntity(cont, name);
    for (int u = 0; u < g.units; ++u) {
        if (u != withoutEntry) {
            TKavra01LHCInfo* entry = registry->NewLHCInfo();
            entry->SetLHCNumber(g.firstUnit + u);
            entry->SetLHCYear(g.year);
            entry->Continual = true;
        }
        TRectEntity* unit = NewRect(units, UnitName(g, u), UnitRect(g, u));
        TEntity* r = NewEntity(unit, "R");
        TEntity* oddList = NewEntity(r, "ODD");
        TEntity* byNumber = NewEntity(unit, "ODD");
        for (int j = 0; j < g.parts; ++j)
            for (int i = 0; i < g.parts; ++i) {
                const qint32 n = Compartment(g, i, j);
                TRectEntity* part = NewRect(oddList, OddPart(g, u, n), PartRect(g, u, i, j));
                NewEntity(byNumber, QString::number(n))->AddElement(part);
                WriteCompartment(g, u, i, j, file(OddPart(g, u, n)));
            }
        NewRect(NewEntity(r, "KART"), KartPart(g, u), UnitRect(g, u));
        WriteLayerRoot(UnitRect(g, u), "TXT", true, file(KartPart(g, u)));
        NewRect(NewEntity(r, "G"), GenPart(g, u), UnitRect(g, u));
        WriteLayerRoot(UnitRect(g, u), "GEN", false, file(GenPart(g, u)));
    }
    return folder;
}

}  // namespace contset
