#pragma once
// Views: rectangular map frames placed on a sheet (a page of a print
// composition, a map sheet, any rectangle model). A view shows a model of
// its own at its own centre, scale, rotation and virtual scale, whatever
// the scale the sheet is drawn at. Its view projection converts between
// the frame's own coordinates (sheet units from the frame's lower left
// corner, Y up) and model coordinates:
//
//   ModelX = MultX * ViewX + AddX,   ModelY = MultY * ViewY + AddY
//
// with MultX = MultY = Scale (model units per sheet unit) and the factors
// chosen so that the frame's middle shows the centre.
//
// A view may follow another view of the same sheet, its control view: its
// centre is then the control view's centre moved by ModelDeltaX and
// ModelDeltaY. Without a control view the offsets have nothing to be
// measured from and the centre is the projection's own, so that reading,
// drawing, saving and loading a view never move it.
//
// The model is usually read from the view's model script (the layers of
// its data files) through the model builder of the exchange formats,
// looked up by its class name "TModelByScriptCreator": only what falls in
// the frame is read.
#include "gis/geometry/page.h"
#include "gis/geometry/rectentity.h"

class TModelScript;
class TView;

class TViewProjection : public TProjection {
    KAVRA_CLASS(TViewProjection, TProjection)
public:
    static void DescribeClass(TClassBuilder<TViewProjection>& b);

    // The view whose rectangle the projection maps; binding one runs
    // ChangeProjection with the stored centre and scale.
    TView* View() const;
    void SetView(TView* view);

    // Without a view nothing changes at all. Otherwise the centre, scale
    // and view are stored and the factors follow from the view's width and
    // height (UniMult stays as it was).
    void ChangeProjection(TDoubleCoord center, TView* view, double scale);
    // Binds the view, then fits the model rectangle into it.
    void ChangeProjectionByRect(const TDoubleRect& modelRect, TView* view);

    void SetCenterPoint(TDoubleCoord c) override;
    void SetCenter_X(double x) override;
    void SetCenter_Y(double y) override;
    void SetScale(double scale) override;
    // The model rectangle the frame covers; all zero while the scale is 0.
    TDoubleRect ModelView() const override;
    // Fits the rectangle into the frame: the larger of the two scales, the
    // rectangle's centre as the centre. Nothing without a view.
    void SetModelView(const TDoubleRect& r) override;

    double GetModelX(double viewX) const { return m_multX * viewX + m_addX; }
    double GetModelY(double viewY) const { return m_multY * viewY + m_addY; }
    TDoubleCoord GetModelPoint(double viewX, double viewY) const
    {
        return {GetModelX(viewX), GetModelY(viewY)};
    }
    TDoubleRect GetModelRect(double minX, double minY, double maxX, double maxY) const;
    double GetViewX(double modelX) const { return (modelX - m_addX) / m_multX; }
    double GetViewY(double modelY) const { return (modelY - m_addY) / m_multY; }
    TDoubleCoord GetViewPoint(double modelX, double modelY) const
    {
        return {GetViewX(modelX), GetViewY(modelY)};
    }
    TDoubleRect GetViewRect(double minX, double minY, double maxX, double maxY) const;
    double GetViewLength(double modelLength) const { return modelLength / m_multX; }

private:
    quint32 m_view = 0;  // reference number: a view freed elsewhere is none
};

class TView : public TDrawRectangle {
    KAVRA_CLASS(TView, TDrawRectangle)
public:
    // Makes and binds the projection; white clear brush, silver dotted pen.
    TView();
    static void DescribeClass(TClassBuilder<TView>& b);

    TViewProjection* Projection() const;

    // The drawn model, also a child of the view. Setting another one lets
    // go of the former model (freed unless somebody else holds it).
    TElement* Model() const;
    void SetModel(TElement* value);
    // Adds the element to the model (a new TRectEntity "VIEWMODEL" when
    // there is none): a rect entity model grows by the element's rectangle.
    void AddToModel(TElement* element);
    // The first model script child, a new one "Model Script" when missing.
    TModelScript* GetModelScript();
    void AddToModelScript(TElement* layerScript);
    // Replaces the model by a new empty rect entity and answers it.
    virtual TRectEntity* CreateInterestModel();

    // The centre: the control view's centre plus the offsets, written into
    // this view's projection; without a control view the projection's own.
    double ModelCenterX();
    double ModelCenterY();
    void SetModelCenterX(double v);
    void SetModelCenterY(double v);
    // The model rectangle the frame covers, the projection made to follow
    // the control view first; all zero while the scale is 0.
    TDoubleRect ModelRect();
    void ResetBoundary() { (void)ModelRect(); }
    double Scale() const;
    void SetScale(double v);
    double Angle() const;
    void SetAngle(double v);
    double RotateCenterX() const;
    void SetRotateCenterX(double v);
    double RotateCenterY() const;
    void SetRotateCenterY(double v);
    double VirtualScale() const;
    void SetVirtualScale(double v);
    // The control view: the view named ControlViewName among the children
    // of this view's first owner; none without a name or owner, and none
    // when following the chain of control views would come back here.
    TView* ControlView();

    // Reads the model from the model script (see the class comment).
    void ReadGraphics();
    virtual void SetReadModel(bool value);

    QString ControlViewName;
    double ModelDeltaX = 0;
    double ModelDeltaY = 0;
    bool ReadAfter = false;
    QString DataDirectory;
    bool NoMIND = false;

    // A projection the file brings while the view has its own is dropped:
    // the view's stored values are already in its own one.
    void AddElement(TElement* element) override;
    // A model the file brings is the view's model again.
    bool ChildrenLoaded() override;
    void RemoveElement(TElement* element) override;

private:
    double CenterOf(bool x);
    // The view of the name among the siblings, whether or not it leads
    // back here.
    TView* DirectControlView();

    quint32 m_model = 0;
    quint32 m_projection = 0;
};

// The model builder's class name and the properties a view gives it.
inline constexpr const char* kModelBuilderClass = "TModelByScriptCreator";

// Registers the view classes (once).
void RegisterViewProjectionClasses();
