/*
 * Turns projection messages of a map window into a list of views, and steps or named picks back
 * into projection settings. HandleMessage passes a changed projection to the history, which fills
 * its unset view or pushes a new one. Keys and properties move the history's index and hand the
 * view found there to MoveMapTo, which writes it to the projection and posts a redraw. The getters
 * for the history, the named views and the current view can add elements. The button flags are
 * cached, so UpdateButtons has to follow a step or a recorded change.
 */
#include "gis/tools/viewhistory.h"

#include "core/stream/loader.h"
#include "core/stream/saver.h"
#include "gis/geometry/page.h"
#include "gis/tools/graphicform.h"
#include "gis/tools/interaction.h"
#include "platform/errors/exception.h"
#include "platform/ui/userinteraction.h"

namespace {
const char* const kUnit = "t_ProjectionInfo";
enum : quint16 { kF8 = 119 };
// The model finds its two children by these names, ignoring case, and the names are stored with
// them. A changed name would leave a saved history unfound, and Projections would add an empty one
// beside it.
const char* const kHistoryName = "Projections";
const char* const kNamedName = "Named Projections";
}  // namespace

// ---------------------------------------------------------------- TProjectionInfo

KAVRA_IMPLEMENT(TProjectionInfo, kUnit)

void TProjectionInfo::DescribeClass(TClassBuilder<TProjectionInfo>& b)
{
    b.prop(
        "Y", [](TProjectionInfo* p) { return p->Y; }, [](TProjectionInfo* p, double v) { p->Y = v; });
    b.prop(
        "Scale", [](TProjectionInfo* p) { return p->Scale; },
        [](TProjectionInfo* p, double v) { p->Scale = v; });
    b.prop(
        "X", [](TProjectionInfo* p) { return p->X; }, [](TProjectionInfo* p, double v) { p->X = v; });
    b.prop(
        "VirtualScale", [](TProjectionInfo* p) { return p->VirtualScale; },
        [](TProjectionInfo* p, double v) { p->VirtualScale = v; });
}

void TProjectionInfo::SetView(double x, double y, double scale, double virtualScale)
{
    X = x;
    Y = y;
    Scale = scale;
    VirtualScale = virtualScale;
}

// ---------------------------------------------------------------- TProjectionInfoEntity

KAVRA_IMPLEMENT(TProjectionInfoEntity, kUnit)

void TProjectionInfoEntity::DescribeClass(TClassBuilder<TProjectionInfoEntity>& b)
{
    b.prop("ActualInfoIndex", &TProjectionInfoEntity::ActualInfoIndex,
        &TProjectionInfoEntity::SetActualInfoIndex);
    b.readOnly("NoNext", &TProjectionInfoEntity::NoNext);
    b.readOnly("NoPrevious", &TProjectionInfoEntity::NoPrevious);
    b.writeOnly("NewProjection", &TProjectionInfoEntity::SetNewProjection).never();
    b.readOnly("ActualProjectionInfo", &TProjectionInfoEntity::ActualProjectionInfo).never();
}

TProjectionInfo* TProjectionInfoEntity::ActualProjectionInfo()
{
    // The added view has X and Y at 0, so IsSet is false and the first recorded change overwrites
    // it instead of leaving an empty entry behind.
    if (Count() == 0) {
        auto* first = new TProjectionInfo();
        first->VirtualScale = 5000;
        AddElement(first);
    }
    // The index is tested before Get is called. With three views, 0 to 2 pass, while -1 and 3 give
    // null, which the recording methods treat as a reason to push.
    if (m_actual < 0 || m_actual > LastIndex()) return nullptr;
    return dynamic_cast<TProjectionInfo*>(Get(m_actual));
}

void TProjectionInfoEntity::ProjectionChange(double x, double y, double scale, double virtualScale)
{
    TProjectionInfo* current = ActualProjectionInfo();
    // A current index outside the history (a damaged file) records a new
    // view rather than losing the change.
    if (!current || current->IsSet())
        Push(x, y, scale, virtualScale);
    else
        current->SetView(x, y, scale, virtualScale);
}

// Goes straight to Push without looking at IsSet, so it adds a view even over an unset one; a
// caller that wants the unset view filled tests that first, as OnProjectionChanged does.
void TProjectionInfoEntity::SetNewProjection(TProjection* projection)
{
    if (!projection) return;
    Push(projection->Center_X(), projection->Center_Y(), projection->Scale(), projection->VirtualScale());
}

void TProjectionInfoEntity::Push(double x, double y, double scale, double virtualScale)
{
    // The views ahead of the current one are forgotten; an index outside
    // the history (a damaged file) has none ahead and loses no view.
    const int ahead = (m_actual > 0 && m_actual <= LastIndex()) ? m_actual : 0;
    // Freeing counts down so that the lower indexes still to be freed don't shift. With views 30,
    // 20, 10 and index 2, ahead is 2: indexes 1 and 0 go, 10 remains, and the new view lands in
    // front of it.
    for (int i = ahead - 1; i >= 0; --i) FreeElementIndex(i);
    auto* info = new TProjectionInfo();
    info->SetView(x, y, scale, virtualScale);
    InsertElement(0, info);
    // The index must return to 0, because a former index above 0 would now point at an older view
    // or past the end.
    m_actual = 0;
}

void TProjectionInfoEntity::Next()
{
    // Index 0 is the newest view, so forward lowers the index; at the newest it stays.
    if (!NoNext()) --m_actual;
}

void TProjectionInfoEntity::Previous()
{
    if (!NoPrevious()) ++m_actual;
}

// ---------------------------------------------------------------- TProjectionInfoModel

KAVRA_IMPLEMENT(TProjectionInfoModel, kUnit)

void TProjectionInfoModel::DescribeClass(TClassBuilder<TProjectionInfoModel>& b)
{
    b.readOnly("Projections", &TProjectionInfoModel::Projections).never();
    b.readOnly("NamedProjections", &TProjectionInfoModel::NamedProjections).never();
}

namespace {
// The first child of that name and class; a child of the name but of
// another class (a damaged file) is passed over, so that the model does not
// make a new one at every read.
template <class T> T* NamedChildOf(TEntity& owner, const QString& name)
{
    for (int i = 0; i < owner.Count(); ++i) {
        auto* child = dynamic_cast<T*>(owner.Get(i));
        if (child && child->GetName().compare(name, Qt::CaseInsensitive) == 0) return child;
    }
    return nullptr;
}
}  // namespace

TProjectionInfoEntity* TProjectionInfoModel::Projections()
{
    if (auto* history = NamedChildOf<TProjectionInfoEntity>(*this, kHistoryName)) return history;
    auto* history = new TProjectionInfoEntity();
    history->SetName(kHistoryName);
    // The child is added to the model at once, so the next call finds it and returns the same
    // pointer.
    AddElement(history);
    return history;
}

TOwnerEntity* TProjectionInfoModel::NamedProjections()
{
    if (auto* named = NamedChildOf<TOwnerEntity>(*this, kNamedName)) return named;
    auto* named = new TOwnerEntity();
    named->SetName(kNamedName);
    AddElement(named);
    return named;
}

TProjectionInfoModel* LoadProjectionInfoModel(const QString& fileName)
{
    TElement* root = LoadElementFile(fileName);
    // Ownership passes to the caller only on a match. A root of another class is deleted here, and
    // deleting a null root does nothing.
    if (auto* model = dynamic_cast<TProjectionInfoModel*>(root)) return model;
    delete root;
    return nullptr;
}

void SaveProjectionInfoModel(TProjectionInfoModel* model, const QString& fileName)
{
    // Raised before the file is touched, so an existing file keeps its content.
    if (!model) throw Exception(QStringLiteral("Není co uložit: ") + fileName);
    SaveElementFile(model, fileName);
}

// ---------------------------------------------------------------- TProjectionsFrame

KAVRA_IMPLEMENT(TProjectionsFrame, "t_ProjectionsFrame")

void TProjectionsFrame::DescribeClass(TClassBuilder<TProjectionsFrame>& b)
{
    b.prop("Projections", &TProjectionsFrame::Projections, &TProjectionsFrame::SetProjections);
    b.writeOnly("Next", [](TProjectionsFrame* f, const QString&) { f->Next(); }).never();
    b.writeOnly("Previous", [](TProjectionsFrame* f, const QString&) { f->Previous(); }).never();
    b.writeOnly("SetUserProjections", &TProjectionsFrame::SetUserProjections).never();
    b.writeOnly("NewNamedProjection", &TProjectionsFrame::NewNamedProjection).never();
    b.writeOnly("DeleteNamedProjection", &TProjectionsFrame::DeleteNamedProjection).never();
    b.writeOnly("ShowNamedProjection", &TProjectionsFrame::ShowNamedProjection).never();
}

TProjectionInfoModel* TProjectionsFrame::Projections() const
{
    return dynamic_cast<TProjectionInfoModel*>(ElementFromHandle(m_model));
}

void TProjectionsFrame::SetProjections(TProjectionInfoModel* model)
{
    m_model = ElementHandle(model);
    if (!model) {
        UpdateButtons();
        return;
    }
    TProjectionInfo* current = model->Projections()->ActualProjectionInfo();
    // An unset view would put the map at centre 0, 0 with scale 0, so in that case the map stays
    // where it is.
    if (current && current->IsSet()) MoveMapTo(current);
    UpdateButtons();
}

void TProjectionsFrame::Next()
{
    TProjectionInfoModel* model = Projections();
    if (!model) return;
    TProjectionInfoEntity* history = model->Projections();
    history->Next();
    MoveMapTo(history->ActualProjectionInfo());
    UpdateButtons();
}

void TProjectionsFrame::Previous()
{
    TProjectionInfoModel* model = Projections();
    if (!model) return;
    TProjectionInfoEntity* history = model->Projections();
    history->Previous();
    MoveMapTo(history->ActualProjectionInfo());
    UpdateButtons();
}

void TProjectionsFrame::SetUserProjections(bool show)
{
    m_userProjections = show;
    // The list is a copy of the names, rebuilt from the model at each opening and left empty while
    // the window is closed.
    m_list.clear();
    if (show) {
        if (TProjectionInfoModel* model = Projections()) {
            TOwnerEntity* named = model->NamedProjections();
            for (int i = 0; i < named->Count(); ++i)
                if (TElement* e = named->Get(i)) m_list << e->GetName();
        }
    }
    StateChanged();
}

void TProjectionsFrame::NewNamedProjection(const QString& name)
{
    TProjectionInfoModel* model = Projections();
    if (!model) return;
    TProjectionInfo* current = model->Projections()->ActualProjectionInfo();
    auto* view = new TProjectionInfo();
    view->SetName(name);
    // The values are copied, so recording over the current view later doesn't change the named
    // one.
    if (current) view->SetView(current->X, current->Y, current->Scale, current->VirtualScale);
    model->NamedProjections()->AddElement(view);
    if (m_userProjections) m_list << name;
    StateChanged();
}

void TProjectionsFrame::DeleteNamedProjection(const QString& name)
{
    if (TProjectionInfoModel* model = Projections()) {
        TOwnerEntity* named = model->NamedProjections();
        if (TElement* view = named->FindElementName(name)) named->FreeElement(view);
    }
    // Only the first matching name is removed, to go with the one view freed above; stopping there
    // also avoids running on with shifted indexes.
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_list.removeAt(i);
            break;
        }
    }
    StateChanged();
}

void TProjectionsFrame::ShowNamedProjection(const QString& name)
{
    TProjectionInfoModel* model = Projections();
    if (!model) return;
    if (auto* view = dynamic_cast<TProjectionInfo*>(model->NamedProjections()->FindElementName(name)))
        MoveMapTo(view);
}

bool TProjectionsFrame::AddCurrentView(const QString& text)
{
    if (text.isEmpty()) {
        dx::ui::ui().message(QStringLiteral("Zadejte Název !"));
        return false;
    }
    // Compared without regard to case because lookup by name also ignores it: with Sever listed,
    // sever is refused.
    for (const QString& listed : m_list) {
        if (listed.compare(text, Qt::CaseInsensitive) == 0) {
            dx::ui::ui().message(QStringLiteral("Název ") + text + QStringLiteral(" již existuje!"));
            return false;
        }
    }
    NewNamedProjection(text);
    return true;
}

void TProjectionsFrame::DeleteSelected(const QString& selected)
{
    if (!selected.isEmpty()) DeleteNamedProjection(selected);
}

void TProjectionsFrame::HandleMessage(TKavraMessage*& message, bool& handled)
{
    // The base class goes first and receives message by reference, so both handled and a null
    // message are checked before the switch.
    TKavraFrame::HandleMessage(message, handled);
    if (handled || !message) return;
    switch (message->Message) {
    case tm_ProjectionChanged:
        // Other tools follow the view too: the message stays unhandled.
        OnProjectionChanged(dynamic_cast<TProjection*>(message->Data()));
        break;
    case tm_Hide:
        if (message->Sender() == this) {
            SetUserProjections(false);
            handled = true;
        }
        break;
    default:
        break;
    }
}

void TProjectionsFrame::On_tm_Keydown(TKavraMessage*& message, bool& handled)
{
    auto* key = dynamic_cast<TKavraKeyEvent*>(message);
    // Without a model F8 stays unhandled and is free for other tools.
    if (!key || key->FKey != kF8 || !Projections()) return;
    if (key->FShift & ssShift)
        Next();
    else
        Previous();
    // Set even when the history is at its end, so the key is used up whether or not the index
    // moved.
    handled = true;
}

void TProjectionsFrame::OnProjectionChanged(TProjection* projection)
{
    TProjectionInfoModel* model = Projections();
    if (!model || !projection) return;
    TProjectionInfoEntity* history = model->Projections();
    TProjectionInfo* current = history->ActualProjectionInfo();
    // The same choice as in ProjectionChange, but taking the values from the projection: the first
    // message fills the unset view, and later ones push.
    if (!current || current->IsSet())
        history->SetNewProjection(projection);
    else
        current->SetView(
            projection->Center_X(), projection->Center_Y(), projection->Scale(), projection->VirtualScale());
    UpdateButtons();
}

void TProjectionsFrame::UpdateButtons()
{
    TProjectionInfoModel* model = Projections();
    if (!model) {
        m_previousEnabled = m_nextEnabled = false;
    } else {
        TProjectionInfoEntity* history = model->Projections();
        m_previousEnabled = !history->NoPrevious();
        m_nextEnabled = !history->NoNext();
    }
    StateChanged();
}

void TProjectionsFrame::StateChanged()
{
    if (OnStateChanged) OnStateChanged();
}

std::function<std::unique_ptr<TWindowPart>(TProjectionsFrame*)>& TProjectionsFrame::FrameMaker()
{
    static std::function<std::unique_ptr<TWindowPart>(TProjectionsFrame*)> maker;
    return maker;
}

std::unique_ptr<TWindowPart> TProjectionsFrame::CreateFrame()
{
    // An empty std::function tests false, so the base class frame is used until a maker is
    // assigned.
    if (FrameMaker()) return FrameMaker()(this);
    return TKavraFrame::CreateFrame();
}

TGraphicForm* TProjectionsFrame::MapWindow() const
{
    // The frame sits among the tools of the map window or of one of its
    // technologies (its monitors): the window is up its chain of owners,
    // through the tool lists that hold each level.
    TElement* e = const_cast<TProjectionsFrame*>(this);
    // Each pass climbs one link and then tests it, so the frame itself is not tested. From a tool
    // of a technology the links are tool list, technology, tool list, window: four passes. The
    // limit of 8 ends the walk should the owners form a loop.
    for (int depth = 0; depth < 8 && e; ++depth) {
        if (auto* list = dynamic_cast<TEnvelopeEntity*>(e))
            e = list->Owner();
        else
            e = e->GetOwnersCount() > 0 ? e->GetOwnerEntity(0) : nullptr;
        if (auto* window = dynamic_cast<TGraphicForm*>(e)) return window;
    }
    return nullptr;
}

void TProjectionsFrame::MoveMapTo(TProjectionInfo* info)
{
    if (!info) return;
    TGraphicForm* window = MapWindow();
    TPageProjection* projection = window ? window->Projection() : nullptr;
    if (!projection) return;
    projection->SetCenter_X(info->X);
    projection->SetCenter_Y(info->Y);
    projection->SetScale(info->Scale);
    projection->SetVirtualScale(info->VirtualScale);
    // Posted after all four values are set, so the redraw finds the complete view.
    PostMsg(tm_BreakAndReView, window, nullptr, false);
}
