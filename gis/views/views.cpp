/*
 * Implements map frames on a sheet and the linear mapping between frame and model coordinates. A
 * view keeps its model and projection as children but remembers them by reference number, so a
 * lookup answers null once the element is gone. Changes of centre and scale end in
 * ChangeProjection, which derives the offsets from the frame's current size. Reading a centre also
 * writes: a view with a control view stores the followed centre in its own projection, and
 * ModelRect relies on this before it computes the covered rectangle. ReadGraphics passes that
 * rectangle and the model script to a builder tool and takes the tool's output as the new model.
 */
#include "gis/views/views.h"

#include "core/model/properties.h"
#include "core/model/registry.h"
#include "core/tools/tool.h"
#include "core/tools/world.h"
#include "gis/mapmodel/layerscripts.h"
#include "gis/views/drawstyles.h"

#include <QSet>

#include <memory>

namespace {
const char* const kUnit = "E_view";
}  // namespace

// ---------------------------------------------------------------- TViewProjection

KAVRA_IMPLEMENT(TViewProjection, kUnit)

void TViewProjection::DescribeClass(TClassBuilder<TViewProjection>& b)
{
    b.prop("View", &TViewProjection::View, &TViewProjection::SetView).never();
}

TView* TViewProjection::View() const { return dynamic_cast<TView*>(ElementFromHandle(m_view)); }

void TViewProjection::SetView(TView* view) { ChangeProjection(m_center, view, m_scale); }

// The offsets put the centre in the middle of the frame. With centre X 1000, width 0.2 and scale
// 5000, m_addX is 1000 - 0.1 * 5000 = 500, so the frame runs from 500 to 1500. The size is read
// only at this moment: after a resize the factors are stale until the next call. Without a view
// the call returns before storing anything, so values set on an unbound projection are lost.
void TViewProjection::ChangeProjection(TDoubleCoord center, TView* view, double scale)
{
    if (!view) return;
    m_center = center;
    m_scale = scale;
    m_view = ElementHandle(view);
    m_multX = scale;
    m_multY = scale;
    const double w = view->Width();
    const double h = view->Height();
    m_addX = center.X - w / 2 * m_multX;
    m_addY = center.Y - h / 2 * m_multY;
}

void TViewProjection::ChangeProjectionByRect(const TDoubleRect& modelRect, TView* view)
{
    // The view has to be bound first, since SetModelView works on the bound one. A null view
    // leaves the former binding, and the rectangle is then fitted into that view.
    ChangeProjection(m_center, view, m_scale);
    SetModelView(modelRect);
}

void TViewProjection::SetCenterPoint(TDoubleCoord c) { ChangeProjection(c, View(), m_scale); }

void TViewProjection::SetCenter_X(double x) { ChangeProjection({x, m_center.Y}, View(), m_scale); }

void TViewProjection::SetCenter_Y(double y) { ChangeProjection({m_center.X, y}, View(), m_scale); }

// The centre stays put, so the frame grows or shrinks around its middle in model units.
void TViewProjection::SetScale(double scale) { ChangeProjection(m_center, View(), scale); }

TDoubleRect TViewProjection::GetModelRect(double minX, double minY, double maxX, double maxY) const
{
    return {GetModelX(minX), GetModelY(minY), GetModelX(maxX), GetModelY(maxY)};
}

TDoubleRect TViewProjection::GetViewRect(double minX, double minY, double maxX, double maxY) const
{
    // The conversion divides by the scale, so it needs one that is not 0.
    return {GetViewX(minX), GetViewY(minY), GetViewX(maxX), GetViewY(maxY)};
}

TDoubleRect TViewProjection::ModelView() const
{
    TView* view = View();
    if (m_scale == 0 || !view) return {0, 0, 0, 0};
    return GetModelRect(0, 0, view->Width(), view->Height());
}

void TViewProjection::SetModelView(const TDoubleRect& r)
{
    TView* view = View();
    if (!view) return;
    const double dx = r.MaxX - r.MinX;
    const double dy = r.MaxY - r.MinY;
    const double kx = dx / view->Width();
    const double ky = dy / view->Height();
    // The larger scale makes the whole rectangle visible. A rectangle of 1000 by 600 in a frame of
    // 0.2 by 0.1 gives kx 5000 and ky 6000; at 6000 the frame covers 1200 by 600, leaving spare
    // room on the X axis only.
    ChangeProjection({r.MinX + dx / 2, r.MinY + dy / 2}, view, ky >= kx ? ky : kx);
}

// ---------------------------------------------------------------- TView

KAVRA_IMPLEMENT(TView, kUnit)

void TView::DescribeClass(TClassBuilder<TView>& b)
{
    b.prop("Model", &TView::Model, &TView::SetModel).never();
    b.readOnly("ModelScript", &TView::GetModelScript).never();
    b.prop("ModelCenterX", &TView::ModelCenterX, &TView::SetModelCenterX);
    b.prop("ModelCenterY", &TView::ModelCenterY, &TView::SetModelCenterY);
    // These four limits go through ModelRect, so merely reading one makes the projection follow
    // the control view.
    b.readOnly("ModelMinX", [](TView* v) { return v->ModelRect().MinX; }).never();
    b.readOnly("ModelMaxX", [](TView* v) { return v->ModelRect().MaxX; }).never();
    b.readOnly("ModelMinY", [](TView* v) { return v->ModelRect().MinY; }).never();
    b.readOnly("ModelMaxY", [](TView* v) { return v->ModelRect().MaxY; }).never();
    b.prop("Scale", &TView::Scale, &TView::SetScale);
    b.prop("Angle", &TView::Angle, &TView::SetAngle);
    b.prop("RotateCenterX", &TView::RotateCenterX, &TView::SetRotateCenterX);
    b.prop("RotateCenterY", &TView::RotateCenterY, &TView::SetRotateCenterY);
    b.prop("VirtualScale", &TView::VirtualScale, &TView::SetVirtualScale);
    b.prop(
        "ControlViewName", [](TView* v) { return v->ControlViewName; },
        [](TView* v, const QString& s) { v->ControlViewName = s; });
    b.prop(
        "ModelDeltaX", [](TView* v) { return v->ModelDeltaX; },
        [](TView* v, double d) { v->ModelDeltaX = d; });
    b.prop(
        "ModelDeltaY", [](TView* v) { return v->ModelDeltaY; },
        [](TView* v, double d) { v->ModelDeltaY = d; });
    // Works as a command: writing true reads the model at once, and there is no value to read
    // back.
    b.writeOnly("ReadModel", [](TView* v, bool on) { v->SetReadModel(on); }).never();
    b.prop(
        "ReadAfter", [](TView* v) { return v->ReadAfter; }, [](TView* v, bool on) { v->ReadAfter = on; });
    b.prop(
        "DataDirectory", [](TView* v) { return v->DataDirectory; },
        [](TView* v, const QString& s) { v->DataDirectory = s; });
    b.prop(
        "NoMIND", [](TView* v) { return v->NoMIND; }, [](TView* v, bool on) { v->NoMIND = on; });
}

TView::TView()
{
    auto* projection = new TViewProjection();
    m_projection = ElementHandle(projection);
    TDrawRectangle::AddElement(projection);
    // Binding computes the first factors from the size the new rectangle has now; ModelRect
    // computes them again for the size the frame has later.
    projection->SetView(this);
    BrushColor = kColorWhite;
    BrushStyle = kBrushClear;
    PenStyle = kPenDot;
    PenColor = kColorSilver;
}

// Answers null after the projection has been removed, which is why the callers check it and the
// getters have a fallback value.
TViewProjection* TView::Projection() const
{
    return dynamic_cast<TViewProjection*>(ElementFromHandle(m_projection));
}

TElement* TView::Model() const
{
    TElement* model = ElementFromHandle(m_model);
    // A model taken out of the view by somebody else is no longer its own.
    return model && const_cast<TView*>(this)->IndexOf(model) >= 0 ? model : nullptr;
}

void TView::SetModel(TElement* value)
{
    // Model() answers null for an element that is no longer a child, so giving that same element
    // again passes the equality check below and adds it back. For the current model the early
    // return matters: going on would release the very model being set.
    TElement* old = Model();
    if (old == value) {
        if (value && IndexOf(value) < 0) TDrawRectangle::AddElement(value);
        return;
    }
    m_model = ElementHandle(value);
    // The former model goes with the view's hold on it: freed when the view
    // was its only owner, so that reading a model again and again keeps
    // one model, not every one ever read.
    if (old) FreeElement(old);
    if (value) TDrawRectangle::AddElement(value);
}

void TView::AddToModel(TElement* element)
{
    TElement* model = Model();
    if (!model) {
        auto* fresh = new TRectEntity();
        fresh->SetName(QStringLiteral("VIEWMODEL"));
        model = fresh;
    }
    if (auto* rect = dynamic_cast<TRectEntity*>(model))
        rect->AddAndUpdateRect(element);
    else if (auto* entity = dynamic_cast<TEntity*>(model))
        entity->AddElement(element);
    // For a model already held this returns at once. A fresh one is recorded and added here, after
    // it was offered the element.
    SetModel(model);
}

// Asking for the script changes a view that has none, because the new script becomes its child.
// ReadGraphics searches for the child itself and so leaves such a view without one.
TModelScript* TView::GetModelScript()
{
    if (auto* script = FindChild<TModelScript>()) return script;
    auto* script = new TModelScript();
    script->SetName(QStringLiteral("Model Script"));
    TDrawRectangle::AddElement(script);
    return script;
}

void TView::AddToModelScript(TElement* layerScript)
{
    // The check comes first so that a null layer script does not leave an empty model script
    // behind.
    if (layerScript) GetModelScript()->AddElement(layerScript);
}

// The former model is released by SetModel, so pointers to it may be invalid afterwards. The
// returned one belongs to the view.
TRectEntity* TView::CreateInterestModel()
{
    auto* model = new TRectEntity();
    model->SetName(QStringLiteral("Předmět zájmu"));
    SetModel(model);
    return model;
}

TView* TView::DirectControlView()
{
    // Siblings are searched under the first owner only, even when the view has several.
    if (ControlViewName.isEmpty() || GetOwnersCount() < 1) return nullptr;
    TEntity* owner = GetOwnerEntity(0);
    auto* control = owner ? dynamic_cast<TView*>(owner->FindElementName(ControlViewName)) : nullptr;
    return control == this ? nullptr : control;
}

TView* TView::ControlView()
{
    TView* control = DirectControlView();
    // Views that name each other in a ring have no centre to follow.
    QSet<const TView*> seen {this};
    // A ring is found even when it does not pass through this view: if A follows B, B follows C
    // and C follows B, the walk meets B twice and A has no control view. CenterOf depends on this,
    // since its recursion along the chain would otherwise not end.
    for (TView* v = control; v; v = v->DirectControlView()) {
        if (seen.contains(v)) return nullptr;
        seen.insert(v);
    }
    return control;
}

double TView::CenterOf(bool x)
{
    TViewProjection* projection = Projection();
    if (!projection) return 0;
    TView* control = ControlView();
    if (!control) return x ? projection->Center_X() : projection->Center_Y();
    // The recursion brings each view along the chain up to date, starting from the one that
    // follows nobody. A control centre of 1000 with a ModelDeltaX of 200 gives 1200, which is
    // stored here and returned. A control view without a projection counts as 0.
    const double value = control->CenterOf(x) + (x ? ModelDeltaX : ModelDeltaY);
    if (x)
        projection->SetCenter_X(value);
    else
        projection->SetCenter_Y(value);
    return value;
}

double TView::ModelCenterX() { return CenterOf(true); }

double TView::ModelCenterY() { return CenterOf(false); }

// In a view with a control view the value lasts only until the centre is next read, when the
// followed centre overwrites it.
void TView::SetModelCenterX(double v)
{
    if (TViewProjection* p = Projection()) p->SetCenter_X(v);
}

void TView::SetModelCenterY(double v)
{
    if (TViewProjection* p = Projection()) p->SetCenter_Y(v);
}

TDoubleRect TView::ModelRect()
{
    TViewProjection* p = Projection();
    if (!p || Scale() == 0) return {0, 0, 0, 0};
    // Setting the centre is needed even when it has not moved: it recomputes the offsets for the
    // frame's present width and height.
    p->SetCenter_X(ModelCenterX());
    p->SetCenter_Y(ModelCenterY());
    return p->GetModelRect(0, 0, Width(), Height());
}

double TView::Scale() const
{
    TViewProjection* p = Projection();
    return p ? p->Scale() : 0;
}

void TView::SetScale(double v)
{
    if (TViewProjection* p = Projection()) p->SetScale(v);
}

double TView::Angle() const
{
    TViewProjection* p = Projection();
    return p ? p->Angle() : 0;
}

void TView::SetAngle(double v)
{
    if (TViewProjection* p = Projection()) p->SetAngle(v);
}

double TView::RotateCenterX() const
{
    TViewProjection* p = Projection();
    return p ? p->RotateCenter_X() : 0;
}

void TView::SetRotateCenterX(double v)
{
    if (TViewProjection* p = Projection()) p->SetRotateCenter_X(v);
}

double TView::RotateCenterY() const
{
    TViewProjection* p = Projection();
    return p ? p->RotateCenter_Y() : 0;
}

void TView::SetRotateCenterY(double v)
{
    if (TViewProjection* p = Projection()) p->SetRotateCenter_Y(v);
}

double TView::VirtualScale() const
{
    TViewProjection* p = Projection();
    // Without a projection this answers 5000, unlike the other getters, which answer 0.
    return p ? p->VirtualScale() : 5000;
}

void TView::SetVirtualScale(double v)
{
    if (TViewProjection* p = Projection()) p->SetVirtualScale(v);
}

void TView::ReadGraphics()
{
    // Taken before anything else, so the projection follows its control view even when there is no
    // script to read.
    const TDoubleRect window = ModelRect();
    TModelScript* script = FindChild<TModelScript>();
    if (!script) return;
    // The builder is looked up by name at run time. A missing class and a class that is not a tool
    // both raise EClassNotFound, and the view keeps its model in either case.
    TElementClass cls = GetKavraClass(QLatin1String(kModelBuilderClass));
    if (!cls) throw EClassNotFound(QLatin1String(kModelBuilderClass));
    std::unique_ptr<TElement> builder(cls->create());
    auto* tool = dynamic_cast<TTool*>(builder.get());
    if (!tool) throw EClassNotFound(QLatin1String(kModelBuilderClass));
    tool->SetInput(script);
    TViewProjection* projection = Projection();
    // Without a valid projection the builder gets no limits, and the view is centred on the
    // finished model at the end instead.
    const bool valid = projection && projection->IsOK();
    if (valid) {
        tool->SetPropertyFloatByName(QStringLiteral("MinX"), window.MinX);
        tool->SetPropertyFloatByName(QStringLiteral("MinY"), window.MinY);
        tool->SetPropertyFloatByName(QStringLiteral("MaxX"), window.MaxX);
        tool->SetPropertyFloatByName(QStringLiteral("MaxY"), window.MaxY);
    }
    tool->SetPropertyBooleanByName(QStringLiteral("CutLayer"), true);
    tool->SetPropertyBooleanByName(QStringLiteral("Compatibility30"), true);
    tool->DoIt();
    // The output is fetched while the tool still exists, because the tool is freed on the next
    // line and the model is used after that. A null output leaves the view without a model.
    TElement* model = tool->Output();
    builder.reset();
    SetModel(model);
    if (model) model->SetName(QStringLiteral("VIEWMODEL"));
    // Only the centre is taken from the model, and only from a rect entity; the scale stays as it
    // was.
    if (!valid && projection)
        if (auto* rect = dynamic_cast<TRectEntity*>(model))
            projection->SetCenterPoint({rect->CenterX(), rect->CenterY()});
}

void TView::SetReadModel(bool value)
{
    if (value) ReadGraphics();
    // This part runs for false as well: a view with this name hands its current model, which may
    // be null, to the world without reading it again.
    if (Name() == QLatin1String("VEKTOR") && World())
        SetPublishedObjectProp(World(), QStringLiteral("TestElement"), Model());
}

void TView::AddElement(TElement* element)
{
    auto* projection = dynamic_cast<TViewProjection*>(element);
    TViewProjection* own = Projection();
    if (!projection || projection == own) {
        TDrawRectangle::AddElement(element);
        return;
    }
    // A projection serves one view: one a model file shares with another
    // view stays that view's, and this view keeps its own.
    if (TView* other = projection->View(); other && other != this && other->Projection() == projection)
        return;
    // A projection comes with the view's model file: it takes the place of
    // the view's own one with the values the view's stored properties gave
    // that one (its own were set while it was bound to no view, which
    // keeps nothing).
    if (own) {
        // The values must be copied before the own projection is freed. ChangeProjection comes
        // with this view as argument because the incoming projection may be bound to none, and
        // would then ignore a new centre or scale.
        projection->SetAngle(own->Angle());
        projection->SetRotateCenter_X(own->RotateCenter_X());
        projection->SetRotateCenter_Y(own->RotateCenter_Y());
        projection->SetVirtualScale(own->VirtualScale());
        projection->ChangeProjection(own->CenterPoint(), this, own->Scale());
        // Cleared before the release, so that Projection() cannot answer the old projection while
        // it is being freed.
        m_projection = 0;
        FreeElement(own);
    }
    m_projection = ElementHandle(projection);
    TDrawRectangle::AddElement(projection);
    // When the view had no projection this is the first binding, made with the incoming centre and
    // scale. After a replacement it repeats the binding with the same values.
    projection->SetView(this);
}

// Takes the first child that is neither the projection nor a model script as the model, so the
// order of the children decides. Only the reference number is set, since SetModel would add the
// child a second time.
bool TView::ChildrenLoaded()
{
    if (!Model()) {
        TViewProjection* projection = Projection();
        for (int i = 0; i < Count(); ++i) {
            TElement* child = Get(i);
            if (child == projection || dynamic_cast<TModelScript*>(child)) continue;
            m_model = ElementHandle(child);
            break;
        }
    }
    return false;
}

void TView::RemoveElement(TElement* element)
{
    // A removed projection may live on with another owner, and its number would still find it, so
    // the number is cleared. The model needs no such step because Model() checks that it is still
    // a child.
    if (element && element == ElementFromHandle(m_projection)) m_projection = 0;
    TDrawRectangle::RemoveElement(element);
}

void RegisterViewProjectionClasses()
{
    RegisterKavraClass<TViewProjection>();
    RegisterKavraClass<TView>();
}
