#pragma once
// The views a map window has shown and the views the user has named. Every
// change of the window's projection is recorded in a history, newest first,
// through which the user steps back and forward; stepping back and then
// moving the map forgets the views ahead. TProjectionsFrame is the window's
// toolbar tool that records the changes, steps the history (its buttons, F8
// and Shift+F8) and keeps the named views; moving the map to a recorded
// view is not itself recorded.
#include "core/model/entity.h"
#include "gis/tools/formtool.h"

#include <QStringList>

#include <functional>

class TProjection;
class TGraphicForm;

// One view: the centre in model units, the scale and the virtual scale. A
// named view carries its name as the element's name.
class TProjectionInfo : public TOwnerElement {
    KAVRA_CLASS(TProjectionInfo, TOwnerElement)
public:
    static void DescribeClass(TClassBuilder<TProjectionInfo>& b);
    void SetView(double x, double y, double scale, double virtualScale);
    // Both X and Y non-zero: a view that has been set.
    bool IsSet() const { return X != 0 && Y != 0; }

    double X = 0;
    double Y = 0;
    double Scale = 0;
    double VirtualScale = 0;
};

// The history: index 0 is the newest view, ActualInfoIndex the current one.
class TProjectionInfoEntity : public TOwnerEntity {
    KAVRA_CLASS(TProjectionInfoEntity, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TProjectionInfoEntity>& b);

    qint32 ActualInfoIndex() const { return m_actual; }
    void SetActualInfoIndex(qint32 index) { m_actual = index; }
    // No newer view to step to.
    bool NoNext() { return m_actual <= 0; }
    // No older view to step to.
    bool NoPrevious() { return m_actual >= LastIndex(); }
    // The current view; an empty history first gets one unset view (virtual
    // scale 5000). None when the index lies outside the history.
    TProjectionInfo* ActualProjectionInfo();
    // Records a change: a new view when the current one has been set,
    // otherwise the current one takes the values.
    void ProjectionChange(double x, double y, double scale, double virtualScale);
    // Records the projection's centre, scale and virtual scale as a new view.
    void SetNewProjection(TProjection* projection);
    // Pushes a view: the views newer than the current one are freed first,
    // the new one becomes index 0 and current.
    void Push(double x, double y, double scale, double virtualScale);
    void Next();
    void Previous();

private:
    qint32 m_actual = 0;
};

// The views of a project: the history "Projections" and the named views
// "Named Projections", each made on first read.
class TProjectionInfoModel : public TOwnerEntity {
    KAVRA_CLASS(TProjectionInfoModel, TOwnerEntity)
public:
    static void DescribeClass(TClassBuilder<TProjectionInfoModel>& b);
    TProjectionInfoEntity* Projections();
    TOwnerEntity* NamedProjections();
};

// The views of a project's file (".OPP"); none when the file cannot be read
// or holds something else. The caller owns the model.
TProjectionInfoModel* LoadProjectionInfoModel(const QString& fileName);
// Writes the model to the file under a temporary name and renames it over
// the file only when complete; failures raise Exception.
void SaveProjectionInfoModel(TProjectionInfoModel* model, const QString& fileName);

// The map window's toolbar tool for the history and the named views. It
// keeps what its buttons and its named-views window show: whether back and
// forward can be pressed, whether the window is open and its list of names.
class TProjectionsFrame : public TKavraFrame {
    KAVRA_CLASS(TProjectionsFrame, TKavraFrame)
public:
    static void DescribeClass(TClassBuilder<TProjectionsFrame>& b);

    TProjectionInfoModel* Projections() const;
    // Moves the map to the model's current view when that has been set.
    void SetProjections(TProjectionInfoModel* model);

    // Step the history and move the map there; nothing without a model.
    void Next();
    void Previous();
    // Opens (true) or closes the named-views window.
    void SetUserProjections(bool show);
    // Adds the current view under the name; nothing without a model.
    void NewNamedProjection(const QString& name);
    // Frees the named view of that name (any case); nothing when none.
    void DeleteNamedProjection(const QString& name);
    // Moves the map to the named view; nothing when none.
    void ShowNamedProjection(const QString& name);

    // ---- the named-views window's actions ----
    // "Přidat aktuální výřez" with the edit's text: an empty text or a name
    // already listed is refused with a message; false then.
    bool AddCurrentView(const QString& text);
    // "Odstranit vybraný": nothing without a selection (empty name).
    void DeleteSelected(const QString& selected);

    // ---- what the buttons and the window show ----
    bool PreviousEnabled() const { return m_previousEnabled; }
    bool NextEnabled() const { return m_nextEnabled; }
    bool UserProjectionsDown() const { return m_userProjections; }
    bool NamedViewsOpen() const { return m_userProjections; }
    QStringList NamedViewsList() const { return m_list; }

    // The frame with the buttons, made by the windowed programs' maker; a
    // plain frame from the window factory without one.
    std::unique_ptr<TWindowPart> CreateFrame() override;
    static std::function<std::unique_ptr<TWindowPart>(TProjectionsFrame*)>& FrameMaker();
    // Called whenever what the buttons or the window show may have changed.
    std::function<void()> OnStateChanged;

    // 56 records the view, 55 from the tool itself closes the window.
    void HandleMessage(TKavraMessage*& message, bool& handled) override;
    // F8 steps back, Shift+F8 forward.
    void On_tm_Keydown(TKavraMessage*& message, bool& handled) override;

private:
    void UpdateButtons();
    void StateChanged();
    void MoveMapTo(TProjectionInfo* info);
    TGraphicForm* MapWindow() const;
    void OnProjectionChanged(TProjection* projection);

    quint32 m_model = 0;
    bool m_previousEnabled = false;
    bool m_nextEnabled = false;
    bool m_userProjections = false;
    QStringList m_list;
};
