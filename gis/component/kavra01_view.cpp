// The embedded map component's forest units, parcels, selection sets and
// view, and its drawing onto a canvas. What needs the map link tool does
// nothing but report Error 1 while the component has none.
#include "core/model/element.h"
#include "core/model/messages.h"
#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/tools/world.h"
#include "gis/app/maintool.h"
#include "gis/component/kavra01.h"
#include "gis/continual/continual.h"
#include "gis/exchange/orvikelements.h"
#include "gis/geometry/doublecoord.h"
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"
#include "gis/mapmodel/projects.h"
#include "gis/maptools/linktool.h"
#include "gis/projects/engineprojects.h"
#include "gis/projects/mapsandcodes.h"
#include "gis/projects/userdata.h"
#include "gis/projects/userlayersync.h"
#include "gis/tools/frameselect.h"
#include "gis/tools/interaction.h"
#include "gis/tools/viewhistory.h"
#include "gis/units/forestmodel.h"
#include "gis/units/forestunits.h"
#include "gis/units/parcels.h"
#include "gis/window/graphicframe.h"

#include <QImageWriter>
#include <QSaveFile>

#include <QMap>

#include <exception>
#include <memory>

namespace {

// The element is looked up by name on each call and not cached. The result is null without a
// world, and also when the element named DATA is not an entity.
TEntity* Data()
{
    TWorld* world = World();
    return world ? dynamic_cast<TEntity*>(world->ObjectModel()->FindElementName(QStringLiteral("DATA")))
                 : nullptr;
}

// Only the direct children of DATA are tried, in order, and the first whose dynamic type fits is
// returned. Deeper elements are not searched, and a second model of the same class would be
// ignored.
template <class T> T* DataChildOfClass()
{
    TEntity* data = Data();
    if (!data) return nullptr;
    for (int i = 0; i < data->Count(); ++i)
        if (auto* e = dynamic_cast<T*>(data->Get(i))) return e;
    return nullptr;
}

}  // namespace

// Null covers three cases alike: component inactive, no DATA, and no such model in DATA. Callers
// that must tell them apart check m_active themselves.
Tgis_ForestModel* TKavra01::ForestModel() const
{
    return m_active ? DataChildOfClass<Tgis_ForestModel>() : nullptr;
}

Tgis_ParcelModel* TKavra01::ParcelModel() const
{
    return m_active ? DataChildOfClass<Tgis_ParcelModel>() : nullptr;
}

// Searched among the top-level elements of the object model, not below DATA as the forest and
// parcel models are.
TProjectionInfoModel* TKavra01::Projections() const
{
    if (!m_active || !World()) return nullptr;
    TObjectModel* model = World()->ObjectModel();
    for (int i = 0; i < model->Count(); ++i)
        if (auto* p = dynamic_cast<TProjectionInfoModel*>(model->Get(i))) return p;
    return nullptr;
}

TInterpret* TKavra01::Interpret() const
{
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    return link ? link->Interpret() : nullptr;
}

// Sets Error as well as returning the tool: not active is assumed first and replaced by OK once a
// tool is found. Every caller, plain getters such as CenterX included, therefore overwrites the
// code left by an earlier operation, so the host has to read that code first.
TGraphicLinkTool* TKavra01::ViewTool()
{
    Error = err_NotActive;
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (link) Error = err_OK;
    return link;
}

// ---- forest units ----

void TKavra01::CHeckTheForest()
{
    // Only failures are written to Error here, so callers set it to OK beforehand. With
    // ClearIfLHCNotFound set, a failed lookup also drops the loaded data, so a later search cannot
    // find a place in the previous project.
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    if (LHC <= 0) {
        Error = err_NoNumber;
        if (ClearIfLHCNotFound) ClearData();
        return;
    }
    TKavra01Projects* registry = Projects();
    if (!registry) {
        Error = err_NoRegistry;
        if (ClearIfLHCNotFound) ClearData();
        return;
    }
    TKavra01LHCInfo* entry = registry->GetLHCInfo(LHC, m_rok);
    if (!entry) {
        Error = err_NotRegistered;
        // In continual mode the loaded data survives an unregistered number even when
        // ClearIfLHCNotFound is set.
        if (ClearIfLHCNotFound && !Continual()) ClearData();
        return;
    }
    // Continual mode does not switch projects. The entry only has to be marked continual, and
    // LocateForest reads missing compartments itself.
    if (Continual()) {
        if (!entry->Continual) Error = err_NotContinual;
        return;
    }
    TKAVRALHCProject* open = Project();
    // The project already open is recognised by its name, so repeated calls for places in one
    // project do not reload it.
    if (open && open->GetName() == entry->ProjectName) return;
    QString path = Directory_Project();
    // A separator is added only to a non-empty directory that lacks one. For example C:\data with
    // project A1 gives C:\data\A1.opr, while an empty directory gives the relative name A1.opr.
    if (!path.isEmpty() && !path.endsWith(u'\\') && !path.endsWith(u'/')) path += u'\\';
    path += entry->ProjectName + QStringLiteral(".opr");
    TEngineProjects::CheckLHCYear(LHC, entry->LHCYear(), true);
    // This is a shared setting and not an argument of LoadProject, so it has to carry this entry's
    // value before the load starts.
    TUserData::NextUserDataSplitted = entry->UserDataSplitted;
    LoadProject(path);
    main->DataProfileName = entry->DataProfileName;
}

// FindPlace moves the model's Actual... markers as it searches, and the place fields are then
// rewritten from those markers. continualLoad permits reading a missing compartment from disk, and
// writeYear lets the year follow the unit found.
Tgis_ForestUnit* TKavra01::LocateForest(bool continualLoad, bool writeYear)
{
    Tgis_ForestModel* model = ForestModel();
    if (!model) return nullptr;
    Tgis_ForestUnit* target = model->FindPlace(LHC, ODDELENI, DILEC, POROST, SKUPINA);
    // In continual mode a compartment not in memory yet is read from its
    // part file, and the place is looked up again.
    if (continualLoad && Continual() && model->ActualLHC() && !model->ActualOddeleni()) {
        TMainTool* main = EngineMainTool();
        TKavra01Projects* registry = Projects();
        if (TKavra01LHCInfo* entry = registry ? registry->GetLHCInfo(LHC, m_rok) : nullptr; main && entry) {
            TContinualLoader::LoadCompartment(*main, entry, ODDELENI);
            // The first search ran before the compartment existed in memory, so both the target
            // and the markers have to be refreshed.
            target = model->FindPlace(LHC, ODDELENI, DILEC, POROST, SKUPINA);
        }
    }
    // Not even the unit: the place stays as the host wrote it.
    if (!target) return nullptr;
    // The place is cut back to what the model holds.
    LHC = model->ActualLHC()->Cislo;
    if (writeYear) SetROK(model->ActualLHC()->ROK);
    // Levels below the deepest one found are emptied. If the host asked for compartment 12, DILEC
    // A, POROST x and the search stopped at A, then 12 and A stay while POROST and SKUPINA become
    // empty. A missing compartment is written as -1.
    ODDELENI = model->ActualOddeleni() ? model->ActualOddeleni()->Cislo : -1;
    DILEC = model->ActualDilec() ? model->ActualDilec()->GetName() : QString();
    POROST = model->ActualPorost() ? model->ActualPorost()->GetName() : QString();
    SKUPINA = model->ActualSkupina() ? model->ActualSkupina()->GetName() : QString();
    return target;
}

// The search runs even when CHeckTheForest has reported a failure, so a place in data still loaded
// can be returned together with an error code. Callers should judge the pointer and Error
// separately.
Tgis_ForestUnit* TKavra01::FindTheForest()
{
    Error = err_OK;
    if (!m_active) {
        Error = err_NotActive;
        return nullptr;
    }
    CHeckTheForest();
    Tgis_ForestUnit* target = LocateForest(true, true);
    ProcessPendingMessages();
    return target;
}

// The view is moved to the target and drawn to the end before the pattern is set, so the highlight
// goes onto the new view. With pattern false the view moves without a highlight.
void TKavra01::ShowTheForest(bool pattern)
{
    Tgis_ForestUnit* target = FindTheForest();
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (!target || !link) return;
    link->SetElementForProjection(target);
    FinishDrawing();
    if (pattern) link->SetElementForPattern(target);
}

void TKavra01::HighlightTheForest()
{
    Error = err_OK;
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    CHeckTheForest();
    // Highlighting does not read a missing compartment from disk and leaves the host's year as it
    // was. The view is not moved either.
    Tgis_ForestUnit* target = LocateForest(false, false);
    FinishDrawing();
    TGraphicLinkTool* link = Tool();
    if (target && link) link->SetElementForPattern(target);
}

// Finds a group by map coordinates and, on a hit, writes its place into the host's fields. On a
// miss those fields and SkupinaSelected keep their earlier values, so the caller must test the
// returned pointer. Error is not touched.
Tgis_PorostniSkupina* TKavra01::FindPSKByXY(double x, double y)
{
    if (!World()) return nullptr;
    auto selector = std::make_unique<TForestModelSelector>();
    selector->FindInput();
    // The frame class named here must agree with the cast below, otherwise the selector's result
    // would be dropped as null.
    selector->SetFrameClassName(QStringLiteral("Tgis_PorostniSkupina"));
    selector->X = x;
    selector->Y = y;
    selector->DoIt();
    auto* group = dynamic_cast<Tgis_PorostniSkupina*>(selector->ActualFrame());
    if (group) {
        LHC = group->GetLHC() ? group->GetLHC()->Cislo : 0;
        ODDELENI = group->GetOddeleni() ? group->GetOddeleni()->Cislo : 0;
        // DILEC and POROST take only the first character of the name, so Ab becomes A, while
        // SKUPINA takes the whole name. LocateForest writes full names to the same fields.
        DILEC = group->GetDilec() ? group->GetDilec()->GetName().left(1) : QString();
        POROST = group->GetPorost() ? group->GetPorost()->GetName().left(1) : QString();
        SKUPINA = group->GetName();
        SkupinaSelected = true;
    }
    return group;
}

namespace {

TEntity* TextLayer(TEntity* layers)
{
    return layers ? dynamic_cast<TEntity*>(layers->FindElementName(QStringLiteral("TXT_TXT"))) : nullptr;
}

}  // namespace

// The text must match exactly, case included, and the first matching element wins. False means
// that the component is inactive, the layer is absent or empty, or no text matched.
bool TKavra01::ShowKartoText(const QString& text)
{
    TEntity* layer = m_active ? TextLayer(Layers()) : nullptr;
    if (!layer || layer->Count() == 0) return false;
    for (int i = 0; i < layer->Count(); ++i) {
        auto* element = dynamic_cast<TOrvikTextElement*>(layer->Get(i));
        if (!element || element->Text() != text) continue;
        // The two setters change the projection and raise ManualProjectionChange without drawing.
        // The single ReView after them redraws once and reports the new view to the host once.
        SetCenterX(element->StartPoint()->GetX());
        SetCenterY(element->StartPoint()->GetY());
        ReView();
        ProcessPendingMessages();
        return true;
    }
    return false;
}

void TKavra01::FillKartoTextsList(QStringList* list)
{
    if (!m_active || !list) return;
    // Emptied before the layer is looked up, so a missing layer leaves an empty list. An inactive
    // component leaves the host's list as it was.
    list->clear();
    TEntity* layer = TextLayer(Layers());
    if (!layer || layer->Count() == 0) return;
    // Sorted, without duplicates regardless of case.
    QMap<QString, QString> texts;
    for (int i = 0; i < layer->Count(); ++i) {
        auto* element = dynamic_cast<TOrvikTextElement*>(layer->Get(i));
        if (!element) continue;
        const QString text = element->Text();
        if (text.size() == 1) continue;
        bool number = false;
        const int value = text.toInt(&number);
        // Whole positive numbers are left out: 12 is dropped, while 12a and -3 are kept. Single
        // characters were already dropped above, but an empty text passes both tests.
        if (number && value > 0) continue;
        const QString key = text.toUpper();
        // The upper-case form is only the key, and the first spelling met is the one listed: Les
        // followed by LES gives Les.
        if (!texts.contains(key)) texts.insert(key, text);
    }
    QStringList sorted = texts.values();
    sorted.sort(Qt::CaseInsensitive);
    *list = sorted;
}

// ---- cadastre ----

void TKavra01::LoadKatastr(const QString& fileName)
{
    // Needs the main tool but not an active component. Without the tool it returns and leaves
    // Error unchanged.
    TMainTool* main = EngineMainTool();
    if (!main) return;
    TEngineMaps::LoadKatastrData(*main, fileName);
    ReactivateMonitor();
}

void TKavra01::LoadKatastrID(qint32 id)
{
    TMainTool* main = EngineMainTool();
    if (!main) return;
    TEngineMaps::LoadKatastr(*main, id);
    // The main tool's own code is passed on as it is, whereas NewKatastr turns a positive one into
    // err_MainTool.
    Error = main->Error;
    ReactivateMonitor();
}

void TKavra01::CHeckTheKatastr()
{
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    if (par_KATASTR <= 0) {
        Error = err_NoNumber;
        return;
    }
    // A cadastre already in memory ends the check before the registry is needed, so it works even
    // without one. The call also makes that cadastre the model's actual one.
    if (Tgis_ParcelModel* model = ParcelModel(); model && model->GetKatastrCislo(par_KATASTR)) return;
    TKavra01Projects* registry = Projects();
    if (!registry) {
        Error = err_NoRegistry;
        return;
    }
    if (registry->GetKatastrInfo(par_KATASTR)) {
        LoadKatastrID(par_KATASTR);
        return;
    }
    Error = err_NotRegistered;
}

// Falls back from the parcel to its cadastre. With writeBack, asking for parcel 15/2 that does not
// exist returns the cadastre and sets par_CISLO and par_PODLOMENI to 0. When not even the cadastre
// is found, all three fields are zeroed whatever writeBack says.
TElement* TKavra01::LocateKatastr(bool writeBack)
{
    Tgis_ParcelModel* model = ParcelModel();
    if (!model) return nullptr;
    model->GetKatastrCislo(par_KATASTR);
    if (model->ActualKatastr()) model->GetParcelaCislo(par_CISLO, par_PODLOMENI, 0);
    TElement* target = model->ActualParcela();
    if (!target) target = model->ActualKatastr();
    if (!target) {
        par_KATASTR = par_CISLO = par_PODLOMENI = 0;
        return nullptr;
    }
    if (writeBack) {
        // A target at this point means the cadastre was found, since parcels are searched only
        // below an actual cadastre.
        par_KATASTR = model->ActualKatastr()->Cislo;
        Tgis_Parcela* parcel = model->ActualParcela();
        par_CISLO = parcel ? parcel->Cislo : 0;
        par_PODLOMENI = parcel ? parcel->PARPOD : 0;
    }
    return target;
}

void TKavra01::ShowTheKatastr(bool pattern)
{
    Error = err_OK;
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    // A failed check does not stop the search. LocateKatastr then looks in what is loaded and
    // zeroes the host's fields if it finds nothing.
    CHeckTheKatastr();
    TElement* target = LocateKatastr(true);
    TGraphicLinkTool* link = Tool();
    if (!target || !link) return;
    link->SetElementForProjection(target);
    FinishDrawing();
    if (pattern) link->SetElementForPattern(target);
}

void TKavra01::HighlightTheKatastr()
{
    Error = err_OK;
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    CHeckTheKatastr();
    TElement* target = LocateKatastr(true);
    // Pending drawing, which a load in the check may have caused, is finished before the pattern
    // is set, and the view stays where it is.
    FinishDrawing();
    TGraphicLinkTool* link = Tool();
    if (target && link) link->SetElementForPattern(target);
}

void TKavra01::NewKatastr(const QString& path, qint32 id)
{
    Error = err_OK;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return;
    }
    // Cleared first because only the value after the call is examined, and a code left by an
    // earlier operation would look like a failure of this one.
    main->Error = 0;
    TEngineMaps::NewKatastr(*main, path, id);
    if (main->Error > 0) Error = err_MainTool;
    ReactivateMonitor();
}

// ---- selection sets ----

void TKavra01::SetActualSelectName(const QString& name)
{
    // The name is kept even when the lookup fails, but the handle is cleared first, so a failed
    // change leaves no set selected instead of the previous one.
    m_selectName = name;
    m_select = 0;
    if (!m_active) {
        Error = err_NotActive;
        return;
    }
    Error = err_NoSelectSet;
    TEntity* data = Data();
    auto* layers = data ? dynamic_cast<TEntity*>(data->FindElementName(QStringLiteral("Layers"))) : nullptr;
    auto* set = layers ? dynamic_cast<TEntity*>(layers->FindElementName(name)) : nullptr;
    if (set) {
        m_select = ElementHandle(set);
        Error = err_OK;
    }
}

// The set is held as a handle and resolved at each use. When that gives no entity, adding,
// clearing and showing do nothing and leave Error unchanged.
TEntity* TKavra01::ActualSelect() const { return dynamic_cast<TEntity*>(ElementFromHandle(m_select)); }

void TKavra01::SetActualSelect(TEntity* set) { m_select = ElementHandle(set); }

void TKavra01::AddToSelect(Tgis_ForestUnit* unit)
{
    TEntity* set = ActualSelect();
    if (!set || !unit) return;
    set->AddElement(unit);
    // A set with its own rectangle has it updated for the new unit, and ClearTheSelect resets it.
    // Code that changes the contents directly must keep the two in step.
    if (auto* rect = dynamic_cast<TRectEntity*>(set)) rect->UpdateRect(unit);
}

void TKavra01::ClearTheSelect()
{
    TEntity* set = ActualSelect();
    if (!set) return;
    set->FreeAll();
    if (auto* rect = dynamic_cast<TRectEntity*>(set)) rect->ResetAndUpdate();
}

void TKavra01::HighlightTheSelect()
{
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (!link) {
        Error = err_NotActive;
        return;
    }
    // Without a set, null is passed on to the tool as the pattern element, whereas ShowTheSelect
    // returns before touching the view.
    link->SetElementForPattern(ActualSelect());
}

void TKavra01::ShowTheSelect(bool pattern)
{
    TEntity* set = ActualSelect();
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (!set || !link) return;
    link->SetElementForProjection(set);
    FinishDrawing();
    if (pattern) link->SetElementForPattern(set);
}

// ---- the view: every operation needs the active link tool ----

namespace {

// Reported by VirtualScale when there is no link tool; the centre and scale getters return 0 in
// that case.
constexpr double kDefaultVirtualScale = 5000;

}  // namespace

void TKavra01::ViewAll()
{
    if (TGraphicLinkTool* link = ViewTool()) {
        link->SetViewAll(true);
        FinishDrawing();
    }
}

void TKavra01::ZoomIn()
{
    if (TGraphicLinkTool* link = ViewTool()) {
        link->SetZoom(QStringLiteral("IN"));
        FinishDrawing();
    }
}

void TKavra01::ZoomOut()
{
    if (TGraphicLinkTool* link = ViewTool()) {
        link->SetZoom(QStringLiteral("OUT"));
        FinishDrawing();
    }
}

double TKavra01::CenterX()
{
    TGraphicLinkTool* link = ViewTool();
    return link ? link->Projection()->Center_X() : 0;
}

void TKavra01::SetCenterX(double value)
{
    if (TGraphicLinkTool* link = ViewTool()) {
        // The projection takes the centre as a whole point, so the other coordinate is read back
        // and passed unchanged. Nothing is redrawn until ReView, which the flag tells to report
        // the change.
        link->Projection()->SetCenterPoint({value, link->Projection()->Center_Y()});
        ManualProjectionChange = true;
    }
}

double TKavra01::CenterY()
{
    TGraphicLinkTool* link = ViewTool();
    return link ? link->Projection()->Center_Y() : 0;
}

void TKavra01::SetCenterY(double value)
{
    if (TGraphicLinkTool* link = ViewTool()) {
        link->Projection()->SetCenterPoint({link->Projection()->Center_X(), value});
        ManualProjectionChange = true;
    }
}

double TKavra01::Scale()
{
    TGraphicLinkTool* link = ViewTool();
    return link ? link->Projection()->Scale() : 0;
}

void TKavra01::SetScale(double value)
{
    if (TGraphicLinkTool* link = ViewTool()) {
        link->Projection()->SetScale(value);
        ManualProjectionChange = true;
    }
}

double TKavra01::VirtualScale()
{
    TGraphicLinkTool* link = ViewTool();
    return link ? link->Projection()->VirtualScale() : kDefaultVirtualScale;
}

void TKavra01::SetVirtualScale(double value)
{
    if (TGraphicLinkTool* link = ViewTool()) {
        link->Projection()->SetVirtualScale(value);
        ManualProjectionChange = true;
    }
}

void TKavra01::SetShiftView(const QString& direction)
{
    if (TGraphicLinkTool* link = ViewTool()) {
        link->SetShiftView(direction);
        FinishDrawing();
    }
}

void TKavra01::ReView()
{
    TGraphicLinkTool* link = ViewTool();
    if (!link) return;
    // The message is posted, so FinishDrawing has to come before the projection is read for the
    // host.
    link->PostMsg(tm_BreakAndReView, link, nullptr, false);
    FinishDrawing();
    if (ManualProjectionChange) {
        // Lowered before ViewChanged, so if the host's handler calls ReView again the same change
        // is not reported twice, and a flag it raises by setting the view is not lost.
        ManualProjectionChange = false;
        TPageProjection* projection = link->Projection();
        ViewChanged(
            projection->Center_X(), projection->Center_Y(), projection->Scale(), projection->VirtualScale());
    }
}

bool TKavra01::Projection_Move(bool next)
{
    TProjectionInfoModel* model = Projections();
    if (!model) {
        // An active component without a view history also returns false, but then Error keeps its
        // earlier value.
        if (!m_active) Error = err_NotActive;
        return false;
    }
    TProjectionInfoEntity* history = model->Projections();
    if (next)
        history->Next();
    else
        history->Previous();
    // The stored view goes through the ordinary setters, which need the link tool and each raise
    // ManualProjectionChange. If the history has no actual view, the projection stays as it is,
    // but the redraw still runs and true is returned.
    if (TProjectionInfo* view = history->ActualProjectionInfo()) {
        SetScale(view->Scale);
        SetVirtualScale(view->VirtualScale);
        SetCenterX(view->X);
        SetCenterY(view->Y);
    }
    if (TGraphicLinkTool* link = Tool()) link->PostMsg(tm_BreakAndReView, link, nullptr, false);
    FinishDrawing();
    // Cleared after the setters so that the next ReView does not report a step through the history
    // as a manual change.
    ManualProjectionChange = false;
    return true;
}

// On false both output flags are left untouched, so the caller must check the result before using
// them.
bool TKavra01::Projection_Status(bool& noNext, bool& noPrevious)
{
    TProjectionInfoModel* model = Projections();
    if (!model) {
        if (!m_active) Error = err_NotActive;
        return false;
    }
    noNext = model->Projections()->NoNext();
    noPrevious = model->Projections()->NoPrevious();
    return true;
}

QString TKavra01::ActiveToolName() const
{
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    return link ? link->ActiveToolName() : QString();
}

void TKavra01::SetActiveToolName(const QString& name)
{
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (!link) {
        Error = err_NotActive;
        return;
    }
    link->SetActiveToolName(name);
}

void TKavra01::OnKeyDown(QObject*, quint16& key, Qt::KeyboardModifiers shift)
{
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (!link) {
        Error = err_NotActive;
        return;
    }
    link->PostKeyEvent(tm_KeyDown, link, key, shift);
}

quint16 TKavra01::KeyCode(const QKeyEvent* event) { return event ? quint16(VirtualKey(event)) : 0; }

namespace {

void PostWheel(TKavra01& k, int message, Qt::KeyboardModifiers shift, QPoint mousePos)
{
    TGraphicLinkTool* link = k.Tool();
    if (!link) return;
    // The wheel position arrives in screen coordinates, while the tool gets them relative to the
    // map frame. With the frame's corner at (100, 50), a wheel event at (130, 90) is posted as
    // (30, 40).
    const QPoint at = k.MapFrame()->mapFromGlobal(mousePos);
    link->PostMouseEvent(message, link, Qt::MiddleButton, shift, at.x(), at.y(), k.Active());
}

}  // namespace

void TKavra01::OnWheelDown(QObject*, Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled)
{
    // Reported as handled even when there is no link tool to post to.
    handled = true;
    PostWheel(*this, tm_MouseWheelDown, shift, mousePos);
}

void TKavra01::OnWheelUp(QObject*, Qt::KeyboardModifiers shift, QPoint mousePos, bool& handled)
{
    handled = true;
    PostWheel(*this, tm_MouseWheelUp, shift, mousePos);
}

void TKavra01::StartSizeMove() { m_frame->StartSizeMove(); }

void TKavra01::EndSizeMove() { m_frame->EndSizeMove(); }

void TKavra01::ShowMap(const QString& map)
{
    TEntity* maps = Maps();
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (!link) Error = err_NotActive;
    if (!maps || !link) return;
    TElement* element = maps->FindElementName(map);
    // The new thematic input is posted ahead of the redraw request, because the redraw has to show
    // the new map. The map's name is recorded after the drawing is finished.
    link->PostMsg(tm_ChangeThematicInput, link, element, false);
    link->PostMsg(tm_BreakAndReView, link, nullptr, false);
    FinishDrawing();
    SetActualMap(map);
}

void TKavra01::SetupMaps()
{
    TEntity* maps = Maps();
    if (!m_active) Error = err_NotActive;
    if (!maps) return;
    // The thematic-maps editor, when the program has one.
    std::unique_ptr<TElement> editor(CreateRegisteredElement(QStringLiteral("TThematicMapsEditor")));
    auto* tool = dynamic_cast<TTool*>(editor.get());
    if (!tool) return;
    tool->SetInput(maps);
    tool->SetPropertyStringByName(QStringLiteral("DirectPost"), QStringLiteral("True"));
    if (TGraphicLinkTool* link = Tool()) SetPublishedObjectProp(tool, QStringLiteral("PostTool"), link);
    tool->DoIt();
}

void TKavra01::Print()
{
    TGraphicLinkTool* link = m_active ? Tool() : nullptr;
    if (!link) {
        Error = err_NotActive;
        return;
    }
    link->PostMsg(tm_Print, link, nullptr, false);
    ProcessPendingMessages();
}

// ---- user data operations that other parts of the engine provide ----

int TKavra01::Synchronize_with_mobile_user_data_layer(const QString& layer, const QString& mobileFile,
    const QString& desktopFile, const QString& mediaFile, int& added, int& deleted, int& changed,
    int& resurrected)
{
    // Zeroed before any check, so the host does not see counts from an earlier call when the
    // component is inactive.
    added = deleted = changed = resurrected = 0;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        // Error has to be read along with this result, since it is what marks the call as refused
        // for an inactive component.
        return usNothing;
    }
    Error = err_OK;
    try {
        return TUserLayerSync::Synchronize_with_mobile_user_data_layer(
            *main, layer, mobileFile, desktopFile, mediaFile, added, deleted, changed, resurrected);
    } catch (const std::exception& e) {
        // Nothing reaches the host: the failure is its code and the protocol's line.
        main->PostTextMsg(tm_AddToProtocol, QString::fromUtf8(e.what()));
        Error = err_MainTool;
        return usBadDesktop;
    }
}

// Follows the same contract as the mobile synchronisation above: counts zeroed first, usNothing
// when inactive, and usBadDesktop with err_MainTool when a standard exception is caught.
int TKavra01::Synchronize_with_New_user_data_layer(const QString& layer, const QString& newFile,
    const QString& desktopFile, const QString& mediaFile, int& added, int& deleted, int& changed,
    int& resurrected)
{
    added = deleted = changed = resurrected = 0;
    TMainTool* main = m_active ? EngineMainTool() : nullptr;
    if (!main) {
        Error = err_NotActive;
        return usNothing;
    }
    Error = err_OK;
    try {
        return TUserLayerSync::Synchronize_with_New_user_data_layer(
            *main, layer, newFile, desktopFile, mediaFile, added, deleted, changed, resurrected);
    } catch (const std::exception& e) {
        // The exception's text goes only to the protocol; the host gets just the result and the
        // error code.
        main->PostTextMsg(tm_AddToProtocol, QString::fromUtf8(e.what()));
        Error = err_MainTool;
        return usBadDesktop;
    }
}

void TKavra01::FillAreSymbolsList(QStringList* list)
{
    if (list) list->clear();
}

void TKavra01::FillAreSymbolsComboBoxEx(QComboBox*, QStringList* list, int, int)
{
    if (list) list->clear();
}
