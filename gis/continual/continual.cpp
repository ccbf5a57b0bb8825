#include "gis/continual/continual.h"

#include "core/model/messages.h"
#include "core/stream/loader.h"
#include "core/tools/world.h"
#include "core/values/values.h"
#include "gis/app/maintool.h"
#include "gis/engine/options.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapmodel/projects.h"
#include "gis/projects/userdata.h"
#include "gis/units/forestmodel.h"
#include "platform/paths/paths.h"
#include "platform/paths/rootpaths.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr int tm_ReViewByElement = 35;
constexpr int tm_FileExists = 85;
constexpr double kDefaultGScale = 50000;

TEntity* ChildEntity(TEntity* parent, const QString& name)
{
    return parent ? dynamic_cast<TEntity*>(parent->FindElementName(name)) : nullptr;
}

TEntity* ChildEntity(TEntity* parent, const char* name)
{
    return ChildEntity(parent, QString::fromLatin1(name));
}

TObjectModel* Model()
{
    TWorld* world = World();
    return world ? world->ObjectModel() : nullptr;
}

TEntity* ModelEntity(const char* name) { return ChildEntity(Model(), name); }

TEntity* Cont() { return ModelEntity("CONT"); }

TKavra01Projects* Registry()
{
    TObjectModel* model = Model();
    return model ? model->FindChild<TKavra01Projects>() : nullptr;
}

// The map layers: "LAYERS" of "DATA".
TEntity* MapLayers() { return ChildEntity(ModelEntity("DATA"), "LAYERS"); }

Tgis_ForestModel* ForestModel()
{
    TEntity* data = ModelEntity("DATA");
    return data ? data->FindChild<Tgis_ForestModel>() : nullptr;
}

// Each entity of the list joins the map layer of its name; a name with no
// map layer is not attached.
void AttachLayers(TEntity* layers)
{
    TEntity* map = MapLayers();
    if (!layers || !map) return;
    for (int i = 0; i < layers->Count(); ++i) {
        auto* layer = dynamic_cast<TEntity*>(layers->Get(i));
        if (!layer) continue;
        if (auto* target = dynamic_cast<TEntity*>(map->FindElementName(layer->GetName())))
            if (!layer->IsMyOwner(target)) target->AddElement(layer);
    }
}

void DetachLayers(TEntity* layers)
{
    TEntity* map = MapLayers();
    if (!layers || !map) return;
    for (int i = 0; i < layers->Count(); ++i) {
        TElement* layer = layers->Get(i);
        if (auto* target = dynamic_cast<TEntity*>(map->FindElementName(layer->GetName())))
            target->RemoveElement(layer);
    }
}

// The rectangle a loaded element is tested by: its own, else that of the
// part that holds it.
bool Overlaps(TElement* e, const TDoubleRect& view)
{
    auto test
        = [&](const TRectEntity* r) { return r->IsOverRegion(view.MinX, view.MinY, view.MaxX, view.MaxY); };
    auto* r = dynamic_cast<TRectEntity*>(e);
    if (r && r->IsValid()) return test(r);
    for (int i = 0; e && i < e->GetOwnersCount(); ++i)
        if (auto* part = dynamic_cast<TRectEntity*>(e->GetOwnerEntity(i)); part && part->IsValid())
            return test(part);
    // Nothing to place it by: kept while the view is a detail view.
    return true;
}

// Frees a loaded root: every list that holds it lets it go first, so that
// its part is empty again and no list keeps it.
void FreeRoot(TElement* root, TEntity* loadList)
{
    if (loadList) loadList->RemoveElement(root);
    while (root->GetOwnersCount() > 0) {
        TEntity* owner = root->GetOwnerEntity(0);
        if (!owner) break;
        owner->RemoveElement(root);
    }
    delete root;
}

void HardFreeTree(TEntity* e)
{
    if (!e) return;
    for (int i = 0; i < e->Count(); ++i)
        if (auto* child = dynamic_cast<TEntity*>(e->Get(i))) child->HardFreeAll();
    e->HardFreeAll();
}

bool IsIntegerElement(TElement* e, qint32& value)
{
    auto* t = dynamic_cast<TTypeElement*>(e);
    if (!t || (t->GetTyp() != _Integer && t->GetTyp() != _Byte)) return false;
    value = t->GetAsInteger();
    return true;
}

// Reads a part's file; its root becomes the part's only child. None when
// the file does not load, or its root cannot say which lists hold it (it
// could not be freed safely later).
TElement* ReadPart(TMainTool& tool, TEntity* part)
{
    const QString file = TContinualLoader::PartFileName(tool, part->GetName());
    if (dx::paths::isLink(file) || !QFileInfo(file).isFile()) return nullptr;
    TElement* root = nullptr;
    try {
        TLoad load;
        load.FileName = file;
        load.SetStatusBit(TTool::stNoProgress, true);
        load.DoIt();
        root = load.Output();
    } catch (...) {
        return nullptr;  // the reader freed what it built; the part stays empty
    }
    if (!root) return nullptr;
    part->AddElement(root);
    if (!root->IsMyOwner(part)) {
        part->RemoveElement(root);
        tool.PostTextMsg(tm_AddToProtocol, QStringLiteral("Continual: ") + file);
        delete root;
        return nullptr;
    }
    return root;
}

// The compartments of a compartment file into the forest model: each
// compartment of "OD" under the unit of the entry's number and the
// district "LS" gives at the same index (1 when none or no integer).
void AddCompartments(TEntity* root, TKavra01LHCInfo* entry)
{
    TEntity* od = ChildEntity(root, "OD");
    TEntity* ls = ChildEntity(root, "LS");
    Tgis_ForestModel* model = ForestModel();
    if (!od || !ls || !model || !entry) return;
    for (int i = 0; i < od->Count(); ++i) {
        auto* odd = dynamic_cast<Tgis_Oddeleni*>(od->Get(i));
        if (!odd) continue;
        qint32 number = 1;
        if (i >= ls->Count() || !IsIntegerElement(ls->Get(i), number)) number = 1;
        model->CreateLHCCislo(entry->LHCNumber());
        Tgis_LS* district = model->CreateLSCislo(number);
        if (!district) continue;
        district->CheckItems();
        if (Tgis_ForestModelCollection* items = district->Items()) items->AddElement(odd);
        district->UpdateRect(odd);
    }
}

// A compartment file read into its part: listed in LOAD "ODD", its layers
// attached, its compartments in the forest model.
bool LoadCompartmentPart(TMainTool& tool, TEntity* part, TKavra01LHCInfo* entry)
{
    auto* root = dynamic_cast<TEntity*>(ReadPart(tool, part));
    if (!root) return false;
    if (TEntity* load = ChildEntity(ChildEntity(Cont(), "LOAD"), "ODD")) load->AddElement(root);
    AttachLayers(ChildEntity(root, "LAYERS"));
    AddCompartments(root, entry);
    return true;
}

bool LoadTextPart(TMainTool& tool, TEntity* part)
{
    auto* root = dynamic_cast<TEntity*>(ReadPart(tool, part));
    if (!root) return false;
    if (TEntity* load = ChildEntity(ChildEntity(Cont(), "LOAD"), "KART")) load->AddElement(root);
    if (root->Count() > 0) AttachLayers(dynamic_cast<TEntity*>(root->Get(0)));
    return true;
}

// Generalised data are read once and then only attached and detached.
bool AttachGeneralisedPart(TMainTool& tool, TEntity* part)
{
    auto* root = dynamic_cast<TEntity*>(part->Count() > 0 ? part->Get(0) : ReadPart(tool, part));
    TEntity* load = ChildEntity(ChildEntity(Cont(), "LOAD"), "G");
    if (!root || !load || load->IndexOf(root) >= 0) return false;
    load->AddElement(root);
    AttachLayers(root);
    return true;
}

// One pass: its cancel flag, held by reference number so that a flag freed
// with the set (continual mode switched off meanwhile) reads as cancelled.
class Pass {
public:
    Pass(TMainTool& tool, const TContinualView& view, TElement* receiver)
        : m_tool(tool), m_view(view.rect), m_receiver(ElementHandle(receiver))
    {
    }

    // Cancels the older passes and adds this one's flag; a set without
    // "LID" runs its pass without one.
    void Start()
    {
        TEntity* lid = ChildEntity(Cont(), "LID");
        if (!lid) return;
        for (int i = 0; i < lid->Count(); ++i)
            if (auto* flag = dynamic_cast<TBooleanElement*>(lid->Get(i))) flag->SetAsBoolean(true);
        auto* own = new TBooleanElement();
        lid->AddElement(own);
        m_flag = ElementHandle(own);
        m_flagged = true;
    }

    // Lets pending messages run, then reads the flag; a cancelled pass has
    // freed its flag.
    bool Go()
    {
        ProcessPendingMessages();
        if (!m_flagged) return true;
        auto* flag = dynamic_cast<TBooleanElement*>(ElementFromHandle(m_flag));
        if (flag && !flag->GetAsBoolean()) return true;
        FreeFlag();
        return false;
    }

    void FreeFlag()
    {
        TElement* flag = ElementFromHandle(m_flag);
        m_flag = 0;
        if (!flag) return;
        if (TEntity* lid = ChildEntity(Cont(), "LID"); lid && lid->IndexOf(flag) >= 0)
            lid->FreeElement(flag);
        else if (flag->NoOwners())
            delete flag;
    }

    void Review(TElement* element)
    {
        if (TElement* receiver = ElementFromHandle(m_receiver))
            m_tool.PostMsg(tm_ReViewByElement, receiver, element, false);
    }

    // Frees what the view no longer shows; false when cancelled.
    bool Unload(bool overview)
    {
        auto unloadList = [&](const char* name, const std::function<void(TElement*, TEntity*)>& freeIt) {
            TEntity* list = ChildEntity(ChildEntity(Cont(), "LOAD"), name);
            for (int i = list ? list->Count() - 1 : -1; i >= 0; --i) {
                list = ChildEntity(ChildEntity(Cont(), "LOAD"), name);
                if (!list) return true;
                if (i >= list->Count()) continue;
                TElement* e = list->Get(i);
                TEntity* lock = ChildEntity(Cont(), "LOCK");
                const bool locked = lock && lock->IndexOf(e) >= 0;
                if (e && !locked && (overview || !Overlaps(e, m_view))) freeIt(e, list);
                if (!Go()) return false;
            }
            return true;
        };
        const bool done = unloadList("ODD", [](TElement* e, TEntity* list) {
            if (auto* root = dynamic_cast<TEntity*>(e)) {
                TEntity* od = ChildEntity(root, "OD");
                if (od) od->HardFreeAll();
                HardFreeTree(ChildEntity(root, "LAYERS"));
            }
            FreeRoot(e, list);
        }) && unloadList("USER", [](TElement* e, TEntity* list) {
            list->RemoveElement(e);
            if (auto* entity = dynamic_cast<TEntity*>(e)) entity->HardFreeAll();
            if (e->NoOwners()) delete e;
        }) && unloadList("KART", [](TElement* e, TEntity* list) {
            auto* root = dynamic_cast<TEntity*>(e);
            if (root && root->Count() > 0)
                if (auto* first = dynamic_cast<TEntity*>(root->Get(0))) first->HardFreeAll();
            FreeRoot(e, list);
        });
        if (!done) return false;
        if (overview) return true;
        // A detail view shows no generalised data: they leave the map
        // layers and stay read.
        TEntity* g = ChildEntity(ChildEntity(Cont(), "LOAD"), "G");
        for (int i = g ? g->Count() - 1 : -1; i >= 0; --i) {
            g = ChildEntity(ChildEntity(Cont(), "LOAD"), "G");
            if (!g) break;
            if (i >= g->Count()) continue;
            auto* root = dynamic_cast<TEntity*>(g->Get(i));
            g->RemoveElementIndex(i);
            DetachLayers(root);
            if (!Go()) return false;
        }
        return true;
    }

    // Reads what came into view; false when cancelled.
    bool Load(bool overview)
    {
        TEntity* units = ChildEntity(Cont(), "LHC");
        for (int u = units ? units->Count() - 1 : -1; u >= 0; --u) {
            units = ChildEntity(Cont(), "LHC");
            if (!units) return true;
            if (u >= units->Count()) continue;
            auto* unit = dynamic_cast<TRectEntity*>(units->Get(u));
            if (!unit || !unit->IsOverRegion(m_view.MinX, m_view.MinY, m_view.MaxX, m_view.MaxY)) continue;
            const quint32 unitHandle = ElementHandle(unit);
            TKavra01LHCInfo* entry = SetActiveEntry(unit->GetName());
            const quint32 entryHandle = ElementHandle(entry);
            auto r = [&]() -> TEntity* {
                auto* still = dynamic_cast<TEntity*>(ElementFromHandle(unitHandle));
                return ChildEntity(still, "R");
            };
            auto entryNow = [&]() { return dynamic_cast<TKavra01LHCInfo*>(ElementFromHandle(entryHandle)); };
            if (!r()) continue;
            if (overview) {
                if (!LoadList(
                        r, "G", false, [&](TEntity* part) { return AttachGeneralisedPart(m_tool, part); }))
                    return false;
                continue;
            }
            // Compartment files need the registry entry: its unit number.
            if (entryNow() && !LoadList(r, "ODD", true, [&](TEntity* part) {
                    return LoadCompartmentPart(m_tool, part, entryNow());
                }))
                return false;
            if (TEntity* rr = r(); rr && entryNow() && !rr->FindElementName(QStringLiteral("USERDATA"))) {
                TUserData::UserDataSplitted = entryNow()->UserDataSplitted;
                TUserData::LoadUserDataCheckSplit(m_tool);
                if (TEntity* again = r(); again && !again->FindElementName(QStringLiteral("USERDATA"))) {
                    auto* none = new TRectEntity();
                    none->SetName(QStringLiteral("USERDATA"));
                    again->AddElement(none);
                }
                if (!Go()) return false;
            }
            if (!LoadList(r, "KART", true, [&](TEntity* part) { return LoadTextPart(m_tool, part); }))
                return false;
        }
        return true;
    }

private:
    TKavra01LHCInfo* SetActiveEntry(const QString& unitName)
    {
        TKavra01Projects* registry = Registry();
        auto* entry = registry ? dynamic_cast<TKavra01LHCInfo*>(registry->LHCs()->FindElementName(unitName))
                               : nullptr;
        if (TEntity* active = ChildEntity(Cont(), "ActiveLHC")) {
            while (active->Count() > 0) active->RemoveElementIndex(active->Count() - 1);
            if (entry) active->AddElement(entry);
        }
        return entry;
    }

    // The parts of one list of R in view, first to last: each not being
    // read by an outer pass (and, with emptyOnly, not read yet) is locked,
    // read, unlocked, drawn when something came of it; false when
    // cancelled.
    bool LoadList(const std::function<TEntity*()>& r, const char* name, bool emptyOnly,
        const std::function<bool(TEntity*)>& read)
    {
        TEntity* list = ChildEntity(r(), name);
        for (int i = 0; list && i < list->Count(); ++i) {
            auto* part = dynamic_cast<TRectEntity*>(list->Get(i));
            TEntity* lock = ChildEntity(Cont(), "LOADLOCK");
            if (!part || !lock || lock->IndexOf(part) >= 0 || (emptyOnly && part->Count() > 0)
                || !part->IsOverRegion(m_view.MinX, m_view.MinY, m_view.MaxX, m_view.MaxY))
                continue;
            lock->AddElement(part);
            const bool shown = read(part);
            if (TEntity* stillLock = ChildEntity(Cont(), "LOADLOCK")) stillLock->RemoveElement(part);
            if (shown) Review(part);
            if (!Go()) return false;
            list = ChildEntity(r(), name);
        }
        return true;
    }

    TMainTool& m_tool;
    TDoubleRect m_view;
    quint32 m_receiver;
    quint32 m_flag = 0;
    bool m_flagged = false;
};

}  // namespace

double TContinualLoader::GScale()
{
    auto* setup = dynamic_cast<TStringListElement*>(ChildEntity(Cont(), "Setup"));
    if (setup && setup->GetStringElementByName(QStringLiteral("GScale"))) {
        const double g = setup->GetDoubleByName(QStringLiteral("GScale"));
        if (g > 0) return g;
    }
    return kDefaultGScale;
}

QString TContinualLoader::PartFileName(TMainTool& tool, const QString& partName)
{
    QString dir = tool.Options()->ProjectDirectory;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('\\')) && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    QString name = partName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder
        = dx::paths::resolve(ExpandRootPath(dir + QStringLiteral("CONTINUAL"))) + QLatin1Char('/');
    return name.isEmpty() ? folder : dx::paths::resolve(folder + name);
}

void TContinualLoader::Pass(TMainTool& tool, const TContinualView& view, TElement* reviewReceiver)
{
    TEntity* cont = Cont();
    if (!cont || !ChildEntity(cont, "LOAD")) return;
    const bool overview = IsOverview(view.scale);
    if (OnLoadStart) OnLoadStart();
    ::Pass pass(tool, view, reviewReceiver);
    pass.Start();
    if (!pass.Unload(overview) || !pass.Load(overview)) return;
    pass.FreeFlag();
    if (OnLoadEnd) OnLoadEnd();
}

void TContinualLoader::LoadCompartment(TMainTool& tool, TKavra01LHCInfo* entry, qint32 compartment)
{
    if (!entry) return;
    TEntity* units = ChildEntity(Cont(), "LHC");
    auto* unit = units ? dynamic_cast<TEntity*>(units->FindElementName(entry->GetName())) : nullptr;
    TEntity* holder = ChildEntity(ChildEntity(unit, "ODD"), QString::number(compartment));
    auto* part = holder && holder->Count() > 0 ? dynamic_cast<TEntity*>(holder->Get(0)) : nullptr;
    if (part && part->Count() == 0) LoadCompartmentPart(tool, part, entry);
}

bool TContinualLoader::DeleteLHC_Continual(TMainTool& tool, qint32 lhc, qint32 year, int& error)
{
    error = 0;
    TKavra01Projects* registry = Registry();
    if (!registry) {
        error = 4;
        return false;
    }
    TKavra01LHCInfo* entry = registry->GetLHCInfo(lhc, year, true);
    if (!entry) {
        error = 2;
        return false;
    }
    if (!entry->Continual) return false;
    const quint32 entryHandle = ElementHandle(entry);
    const QString name = year > 0 ? QStringLiteral("%1_%2").arg(lhc).arg(year) : QString::number(lhc);
    const QString folder = PartFileName(tool, QString());
    TUserData::DelFil(tool, folder + name + QStringLiteral(".kvr"));
    const QString dir = folder + name;
    // The owner sees the mask before the files go.
    tool.PostTextMsg(tm_FileExists, dir + QStringLiteral("/*.*"), &tool);
    ProcessPendingMessages();
    if (!dx::paths::isLink(dir)) {
        const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& f : files) TUserData::DelFil(tool, dir + QLatin1Char('/') + f);
    }
    if (auto* still = dynamic_cast<TKavra01LHCInfo*>(ElementFromHandle(entryHandle)))
        still->Continual = false;
    if (TMainToolProjects* projects = MainToolProjects()) projects->SaveProjects(tool);
    return true;
}
